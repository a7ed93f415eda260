// The template cell expressions of the reports' own blocks ("Total: #Q.SUMMA") and the cell
// address helpers. Any text parses, or is refused with the unit's assertion (an unknown
// data set or field) or an invalid cast (a component that is no data set); a parsed cell
// keeps one placeholder per field at the positions it reports, and evaluates to a value.
// The same text is read as a cell and as a range address for the address helpers, whose
// results must read back as addresses.
#include "FuzzSupport.h"

#include "ComUnits/uEXLMyCellsParser.h"
#include "db/ClientDataSet.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/FormatSettings.h"
#include "rtl/Utf8.h"
#include "vcl/Component.h"

#include <cstdint>
#include <string>

namespace {

// Expressions see the data set as "Q" under the owner "DM", and "Btn" is a component that is no
// data set, so naming it takes the invalid-cast path. The one record has a value of each field
// type, a null in EMPTY, and 9007199254740993 (2^53 + 1), which a double cannot hold exactly.
struct TFixture {
    vcl::TComponent* Owner = vcl::Create<vcl::TComponent>(nullptr);
    db::TClientDataSet* Q = vcl::Create<db::TClientDataSet>(Owner);
    vcl::TComponent* NotADataSet = vcl::Create<vcl::TComponent>(Owner);

    TFixture() {
        Owner->SetName("DM");
        Q->SetName("Q");
        NotADataSet->SetName("Btn");
        using db::TFieldType;
        const db::TFieldDef defs[] = {{"SUMMA", TFieldType::ftFloat},  {"NAME", TFieldType::ftString, 30}, {"N", TFieldType::ftInteger},
                                      {"DAY", TFieldType::ftDate},     {"FLAG", TFieldType::ftBoolean},    {"EMPTY", TFieldType::ftString, 5},
                                      {"Card_1", TFieldType::ftLargeint}};
        for (const db::TFieldDef& d : defs) Q->FieldDefs().Add(d.Name, d.DataType, d.Size, d.Required);
        Q->CreateDataSet();
        Q->AppendRecord({1234.5, "Карта ~ #1", 7, rtl::EncodeDate(2025, 1, 31), true, rtl::Variant::Null(), 9007199254740993LL});
    }
};

void ParseAndEvaluate(TFixture& f, const std::string& text, char32_t mark) {
    TMyCellsParser parser;
    parser.SetMark(mark);
    TMyCellsParserItem* item = nullptr;
    try {
        // A refused text must leave the collection empty, whichever exception refuses it.
        item = parser.AddItem(f.Owner, text);
    } catch (const rtl::EAssertionFailed& e) {
        // Only the parser's own assertions count as a refusal; an assertion from any other unit
        // fails the check.
        fuzz::Check(e.Unit() == "ComUnits/uEXLMyCellsParser", "an assertion of another unit: " + e.Message());
        fuzz::Check(parser.Count() == 0, "a refused cell stays in the collection");
        return;
    } catch (const rtl::EInvalidCast&) {
        fuzz::Check(parser.Count() == 0, "a refused cell stays in the collection");
        return;
    }
    fuzz::Check(item->SourceText() == text, "the item lost its source text");
    const auto& fields = item->Fields();
    const auto& positions = item->Positions();
    fuzz::Check(fields.size() == positions.size(), "fields and placeholder positions differ in number");
    fuzz::Check(fields.empty() == item->WorkText().empty(), "a work text without fields, or fields without one");
    const std::string& work = item->WorkText();
    int last = 0;
    for (int p : positions) {
        // Since last starts at 0, positions must be at least 1, strictly increasing, and count
        // code points of the work text, not bytes.
        fuzz::Check(p > last && p <= static_cast<int>(rtl::Utf8Length(work)), "a placeholder position out of order or outside the text");
        // The 1-based code-point position becomes a byte offset, so the byte there must be the
        // placeholder '~'.
        const std::size_t at = rtl::Utf8Offset(work, static_cast<std::size_t>(p - 1));
        fuzz::Check(work[at] == '~', "a placeholder position that does not hold the placeholder");
        last = p;
    }
    const rtl::Variant value = item->Evaluate();
    fuzz::Check(value.IsEmpty() == fields.empty(), "a literal cell gave a value, or a cell with fields none");
}

void Addresses(std::string_view text) {
    try {
        const TCellRange first = FirstCellOf(text), last = LastCellOf(text);
        // The shifts include INT_MAX and -1,000,000 so that overflowing or negative rows are
        // exercised; the column must survive every one.
        for (int rows : {-1000000, -1, 0, 1, 2147483647}) {
            const std::string shifted = ShiftLastCell(text, rows);
            const TCellRange moved = LastCellOf(shifted);
            fuzz::Check(moved.Col == last.Col, "shifting the last cell changed its column: " + shifted);
            fuzz::Check(FirstCellOf(ShiftFirstCell(text, rows)).Col == first.Col, "shifting the first cell changed its column");
        }
    } catch (const rtl::EConvertError&) {
    }
    try {
        const int rows = RangeRowCount(text);
        const int firstCol = RangeFirstCol(text), lastCol = RangeLastCol(text);
        // A row count below 1 passes only when the last row comes before the first.
        fuzz::Check(rows >= 1 || RangeLastRow(text) < RangeFirstRow(text), "a range of no rows");
        fuzz::Check(firstCol >= 1 && lastCol >= 1, "a column before the first");
        const std::string letters = RangeFirstColLetters(text) + "1";
        fuzz::Check(ParseCell(letters).Row == 1, "column letters that do not read back: " + letters);
    } catch (const rtl::EConvertError&) {
    } catch (const rtl::ERangeError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Both statics are built once and shared by all inputs, so the Russian format settings and the
    // one-record data set stay in place for every run.
    static rtl::TFormatSettingsScope locale{rtl::RussianFormatSettings()};
    static TFixture f;
    const std::string text(fuzz::Text(data, size));
    // The same text is parsed with three marks, the last of which takes more than one byte in
    // UTF-8.
    ParseAndEvaluate(f, text, U'#');
    ParseAndEvaluate(f, text, U'~');
    ParseAndEvaluate(f, text, U'№');
    Addresses(text);
    return 0;
}
