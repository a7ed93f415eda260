/*
 * Turns the cell texts of a spreadsheet template into expressions over data-set fields. A mark
 * character followed by DataSet.Field names a field of a data set that the owner component finds
 * by name. When its text is set, each TMyCellsParserItem rewrites it once into a work text with a
 * one-byte placeholder per reference, plus the fields and their byte offsets. Evaluate then joins
 * the literals with the fields' current values on every call. TMyCellsParser holds the items, and
 * LoadFromRange adds one item per cell of a range with its sheet row and column. The remaining
 * functions convert and shift A1-style cell addresses.
 */
#include "ComUnits/uEXLMyCellsParser.h"

#include "db/DataSet.h"
#include "db/Fields.h"
#include "rtl/Exceptions.h"
#include "rtl/Utf8.h"
#include "xl/CellRangeSource.h"
#include "xl/EXLRangeFunctions.h"

#include <cstdint>
#include <limits>
#include <utility>

namespace {

constexpr const char* kEXLMyCellsParserUnit = "ComUnits/uEXLMyCellsParser";
// Fields are located by their stored offsets and never by searching for this byte, so a '~' typed
// in the literal text does no harm.
constexpr char kPlaceholder = '~';

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

bool OnlyBlanks(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// Numbers (and Booleans, which the platform counts among them) keep their type when they
// fill a cell alone; a date is written as its text like any other value.
bool KeepsItsType(const rtl::Variant& value) { return value.IsNumeric() && value.VarType() != rtl::varDate; }

}  // namespace

RTL_DEFINE_CLASS(TMyCellsParserItem, vcl::TCollectionItem)
RTL_DEFINE_CLASS(TMyCellsParser, vcl::TCollection)

// ---------------------------------------------------------------------------------------
// TMyCellsParserItem

bool TMyCellsParserItem::IsFieldNameChar(char32_t c) noexcept {
    // Only ASCII letters, digits and underscore qualify; any other character, non-ASCII letters
    // included, ends a field name.
    return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || c == U'_';
}

void TMyCellsParserItem::CollectionChanged() {
    const auto* parser = dynamic_cast<const TMyCellsParser*>(Collection());
    // An item outside a TMyCellsParser uses '#' as its mark.
    FMark = parser ? parser->Mark() : U'#';
}

void TMyCellsParserItem::SetText(const std::string& text) {
    // Parsed first: PrepareWorkText clears FSourceText, and a template error throws before this
    // assignment, so the item keeps its old text.
    PrepareWorkText(text);
    FSourceText = text;
}

void TMyCellsParserItem::PrepareWorkText(const std::string& text) {
    enum class TState { Literal, DataSetName, FieldName };

    // Everything is built aside and taken over at the end, so a template error leaves
    // the item as it was.
    std::string work;
    // Kept apart from work.size() because a non-ASCII character takes several bytes but counts as
    // one position.
    int workLength = 0;  // in characters: Positions count characters
    std::vector<db::TField*> fields;
    std::vector<int> positions;
    std::vector<std::size_t> offsets;
    int leadingSpaces = 0;
    std::string dataSetName, fieldName;
    db::TDataSet* dataSet = nullptr;
    TState state = TState::Literal;

    auto appendChar = [&](char32_t c) {
        rtl::Utf8Append(work, c);
        ++workLength;
    };
    // The field name is complete: look the field up and put the placeholder in its place.
    auto endField = [&]() {
        db::TField* field = dataSet->FindField(fieldName);
        if (!field)
            throw rtl::EAssertionFailed(Quoted(dataSet->Name() + "." + fieldName) + " field is not found", kEXLMyCellsParserUnit,
                                        __LINE__);
        fields.push_back(field);
        offsets.push_back(work.size());
        work += kPlaceholder;
        // Positions are 1-based character positions of the placeholders; offsets are 0-based byte
        // positions. Example: with mark '#', "  Sum: #Q.AMOUNT rub" gives work "Sum: ~ rub",
        // offset 5, position 6 and two leading spaces.
        positions.push_back(++workLength);
        fieldName.clear();
    };

    std::size_t pos = 0;
    // Leading blanks are counted and cut off here; Evaluate puts them back on text results.
    while (pos < text.size() && text[pos] == ' ') {
        ++pos;
        ++leadingSpaces;
    }
    while (pos < text.size()) {
        const char32_t c = rtl::Utf8Next(text, pos);
        switch (state) {
        case TState::Literal:
            // The mark itself is never copied; the characters that follow it, up to '.', are the
            // data set name.
            if (c == FMark) state = TState::DataSetName;
            else appendChar(c);
            break;
        case TState::DataSetName:
            if (c != U'.') {
                rtl::Utf8Append(dataSetName, c);
                break;
            }
            if (!FOwner)
                throw rtl::EAssertionFailed("TMyCellsParserItem.PrepareWorkText: " + dataSetName + ".Owner = nil", kEXLMyCellsParserUnit,
                                            __LINE__);
            {
                vcl::TComponent* component = FOwner->FindComponent(dataSetName);
                if (!component)
                    throw rtl::EAssertionFailed("TMyCellsParserItem.PrepareWorkText: " +
                                                    Quoted(FOwner->Name() + "." + dataSetName) + " component is not found",
                                                kEXLMyCellsParserUnit, __LINE__);
                dataSet = rtl::As<db::TDataSet>(component);  // another kind of component: an invalid cast
            }
            dataSetName.clear();
            state = TState::FieldName;
            break;
        case TState::FieldName:
            // The mark also ends a name, so two references may touch, as in "#Q.A#Q.B".
            if (IsFieldNameChar(c) && c != FMark) {
                rtl::Utf8Append(fieldName, c);
                break;
            }
            endField();
            if (c == FMark) {
                state = TState::DataSetName;
            } else {
                // The character that ended the name belongs to the literal text and is kept.
                appendChar(c);
                state = TState::Literal;
            }
            break;
        }
    }
    // The end of the text ends a field name like any other character would.
    if (state == TState::FieldName) endField();
    // A marker with no "name." after it is not a reference: it stays as written.
    if (state == TState::DataSetName) {
        // A dangling mark and its partial name are put back, so "#Q.A of #x" becomes "~ of #x".
        rtl::Utf8Append(work, FMark);
        work += dataSetName;
    }
    // Without a reference the cell is literal and left alone: no work text at all.
    if (fields.empty()) work.clear();

    FWorkText = std::move(work);
    FFields = std::move(fields);
    FPositions = std::move(positions);
    FOffsets = std::move(offsets);
    FLeadingSpaces = leadingSpaces;
    // Cleared here; SetText sets it again after this returns.
    FSourceText.clear();
}

rtl::Variant TMyCellsParserItem::Evaluate() const {
    rtl::Variant result;
    // An empty work text, as for a literal cell, yields an empty Variant.
    if (OnlyBlanks(FWorkText)) return result;

    // Byte offsets stand for the character positions: the literal parts lie between the
    // placeholders, each of which is one byte.
    std::size_t from = 0;
    for (std::size_t k = 0; k < FFields.size(); ++k) {
        const std::string_view literal = std::string_view(FWorkText).substr(from, FOffsets[k] - from);
        const rtl::Variant value = FFields[k]->GetAsVariant();
        // Only a field with nothing before it keeps its Variant type; every later piece is joined
        // as text. Example: "#Q.A" with A = 5 gives the number 5, while "N #Q.A" gives "N 5".
        if (result.IsEmpty() && literal.empty()) result = value;
        else result = rtl::Variant(result.AsString() + std::string(literal) + value.AsString());
        // Steps past the one-byte placeholder.
        from = FOffsets[k] + 1;
    }
    if (from < FWorkText.size()) result = rtl::Variant(result.AsString() + FWorkText.substr(from));

    // Leading blanks come back only on text. A number or Boolean that fills the cell alone drops
    // them, so "  #Q.A" with A = 5 still yields 5.
    if (result.IsEmpty() || !KeepsItsType(result))
        result = rtl::Variant(std::string(static_cast<std::size_t>(FLeadingSpaces), ' ') + result.AsString());
    return result;
}

// ---------------------------------------------------------------------------------------
// TMyCellsParser

TMyCellsParser::TMyCellsParser()
    : vcl::TCollection(TMyCellsParserItem::StaticClass(), [] { return new TMyCellsParserItem; }) {}

TMyCellsParserItem* TMyCellsParser::Items(int index) const {
    // The cast relies on the factory given in the constructor, which creates TMyCellsParserItem
    // objects.
    return static_cast<TMyCellsParserItem*>(vcl::TCollection::Items(index));
}

TMyCellsParserItem* TMyCellsParser::AddItem(vcl::TComponent* owner, const std::string& text) {
    auto* item = static_cast<TMyCellsParserItem*>(Add());
    try {
        // The owner is set first because parsing the text looks data sets up through it.
        item->SetOwner(owner);
        item->SetText(text);
    } catch (...) {
        // An item whose text fails to parse is freed before the error goes on.
        rtl::TObject::Free(item);
        throw;
    }
    return item;
}

void TMyCellsParser::LoadFromRange(vcl::TComponent* owner, const xl::TCellRangeSource& range) {
    // One less than the range's first row and column, so range cell (1, 1) gets the sheet's own
    // row and column. Example: a range starting at row 5 gives row 5 for r = 1.
    const int r0 = range.FirstRow() - 1;
    const int c0 = range.FirstColumn() - 1;
    const int rows = range.RowCount();
    const int columns = range.ColumnCount();
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            const rtl::Variant value = range.Cell(r, c);
            std::string text;
            try {
                text = value.AsString();
            } catch (const rtl::EVariantError&) {
                text.clear();  // a value without text is an empty cell: literal, left alone
            }
            TMyCellsParserItem* item = AddItem(owner, text);
            item->SetRow(r0 + r);
            item->SetCol(c0 + c);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Cell addresses

namespace {

[[noreturn]] void BadCell(std::string_view cell) {
    throw rtl::EConvertError("'" + std::string(cell) + "' is not a valid cell address");
}

std::string_view FirstPart(std::string_view range) { return range.substr(0, range.find(':')); }

std::string_view LastPart(std::string_view range) {
    const std::size_t colon = range.find(':');
    return colon == std::string_view::npos ? range : range.substr(colon + 1);
}

}  // namespace

std::string ColumnLetters(int column) {
    if (column < 1) throw rtl::ERangeError("Column " + std::to_string(column) + " has no letters");
    // Base 26 with the digits A..Z standing for 1..26: there is no zero letter.
    std::string letters;
    // Example: 28 gives 'B' from 27 % 26, then n = 1 gives 'A', so the result is "AB"; 26 gives
    // "Z" alone.
    for (int n = column; n > 0; n = (n - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters;
}

TCellRange ParseCell(std::string_view cell) {
    std::size_t i = 0;
    while (i < cell.size() && cell[i] >= 'A' && cell[i] <= 'Z') ++i;
    // Only upper-case letters count as the column, so "ab12" fails while "12" passes with no
    // letters.
    const std::string_view digits = cell.substr(i);
    if (digits.empty()) BadCell(cell);
    std::int64_t row = 0;
    for (const char d : digits) {
        if (d < '0' || d > '9') BadCell(cell);
        row = row * 10 + (d - '0');
        // Accumulated in 64 bits and checked at each digit, so a row above the int range fails as
        // a bad address instead of wrapping.
        if (row > std::numeric_limits<int>::max()) BadCell(cell);
    }
    return TCellRange{std::string(cell.substr(0, i)), static_cast<int>(row)};
}

TCellRange FirstCellOf(std::string_view range) { return ParseCell(FirstPart(range)); }

TCellRange LastCellOf(std::string_view range) { return ParseCell(LastPart(range)); }

std::string ShiftCell(const TCellRange& cell, int rows) {
    std::int64_t row = static_cast<std::int64_t>(cell.Row) + rows;
    // Rows are clamped at 1: "A3" shifted by -5 gives "A1".
    if (row < 1) row = 1;
    return cell.Col + std::to_string(row);
}

std::string ShiftLastCell(std::string_view range, int rows) {
    // A range without ':' counts as one cell at both ends: "A5" shifted by 2 gives "A5:A7".
    return std::string(FirstPart(range)) + ":" + ShiftCell(LastCellOf(range), rows);
}

std::string ShiftFirstCell(std::string_view range, int rows) {
    // Only the first cell moves: "A1:C5" shifted by 2 gives "A3:C5".
    return ShiftCell(FirstCellOf(range), rows) + ":" + std::string(LastPart(range));
}

int RangeFirstRow(std::string_view range) { return xl::EXLReportGetRangeRow(xl::EXLReportGetRangeFirst(range)); }

int RangeLastRow(std::string_view range) { return xl::EXLReportGetRangeRow(xl::EXLReportGetRangeLast(range)); }

int RangeFirstCol(std::string_view range) { return xl::EXLReportGetRangeColumn(xl::EXLReportGetRangeFirst(range)); }

int RangeLastCol(std::string_view range) { return xl::EXLReportGetRangeColumn(xl::EXLReportGetRangeLast(range)); }

std::string RangeFirstColLetters(std::string_view range) { return ColumnLetters(RangeFirstCol(range)); }

std::string RangeLastColLetters(std::string_view range) { return ColumnLetters(RangeLastCol(range)); }

// The count is inclusive, so a range within one row counts 1.
int RangeRowCount(std::string_view range) { return RangeLastRow(range) - RangeFirstRow(range) + 1; }
