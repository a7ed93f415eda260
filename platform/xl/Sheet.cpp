/*
 * Keeps one worksheet as a list of rows, each holding cells sorted by column. Formula texts live
 * in a per-sheet table that cells point into by index, and they are computed through TSheetCalc.
 * Value setters go through At, which grows the rows and inserts the cell in column order, and then
 * through Release, which empties the text of a replaced formula entry so that entry is no longer
 * computed or shifted. Changes to values and formulas set dirty_, and AutoFitColumn and AutoFitRow
 * recalculate first when it is set. Row and column inserts, deletes and copies move cells, merges,
 * frozen panes and the selection, and ShiftAll then has every sheet of the workbook rewrite its
 * references.
 */
#include "xl/Sheet.h"

#include "xl/EXLRangeFunctions.h"
#include "xl/FormulaTokens.h"
#include "xl/LongNumberText.h"
#include "xl/Workbook.h"

#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/FloatToText.h"
#include "rtl/Utf8.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <unordered_map>

namespace xl {

namespace {

// Matches "SUBTOTAL(" without regard to case: only the formula character is upper-cased and then
// compared with the upper-case key. For example, "sum(subtotal(9,A1:A3))" matches.
bool HasSubtotal(const std::string& formula) {
    static const std::string key = "SUBTOTAL(";
    auto it = std::search(formula.begin(), formula.end(), key.begin(), key.end(),
                          [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
    return it != formula.end();
}

// A binary search that returns the first cell whose Col is at least col. It relies on Cells
// staying sorted by column.
std::vector<TCell>::iterator LowerCol(std::vector<TCell>& cells, int col) {
    return std::lower_bound(cells.begin(), cells.end(), col, [](const TCell& c, int v) { return c.Col < v; });
}
std::vector<TCell>::const_iterator LowerCol(const std::vector<TCell>& cells, int col) {
    return std::lower_bound(cells.begin(), cells.end(), col, [](const TCell& c, int v) { return c.Col < v; });
}

// Writes up to 10 significant digits. For example, 1/3 gives "0.3333333333" and 1e12 gives
// "1e+12".
std::string GeneralNumber(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

}  // namespace

// Where a sheet's formulas read cells while they are computed: formula cells of the same
// sheet are computed on demand, so the order of computing follows the references.
class TSheetCalc : public TCalcContext {
public:
    explicit TSheetCalc(TSheet& sheet) : sheet_(sheet) {}

    // An unknown sheet yields #REF!. A position with no cell yields an empty value.
    TCalcValue Cell(const std::string& sheetName, int row, int col) override {
        TSheet* target = Resolve(sheetName);
        if (!target) return TCalcValue::Err("#REF!");
        const TCell* c = target->Find(row, col);
        return c ? ValueOf(*target, *c) : TCalcValue{};
    }

    // Reversed corners are put in order. The last row is capped at the rows stored, so a reference
    // reaching far down walks only existing rows. Only cells that exist are visited, row by row
    // and then by column. The second argument tells whether the cell is a formula that contains
    // SUBTOTAL(.
    void ForEach(const TRef& r, const std::function<void(const TCalcValue&, bool)>& visit) override {
        TSheet* target = Resolve(r.Sheet);
        if (!target) {
            visit(TCalcValue::Err("#REF!"), false);
            return;
        }
        int r1 = std::min(r.Row1, r.Row2), r2 = std::max(r.Row1, r.Row2);
        int c1 = std::min(r.Col1, r.Col2), c2 = std::max(r.Col1, r.Col2);
        r2 = std::min(r2, static_cast<int>(target->rows_.size()));
        for (int row = r1; row <= r2; ++row) {
            const std::vector<TCell>& cells = target->rows_[row - 1].Cells;
            for (auto it = LowerCol(cells, c1); it != cells.end() && it->Col <= c2; ++it) {
                bool subtotal = it->Kind == TCellKind::Formula && HasSubtotal(target->formulas_[it->Index].Text);
                visit(ValueOf(*target, *it), subtotal);
            }
        }
    }

    // State 0 means not yet computed, 1 means being computed, and 2 means done. Meeting a formula
    // again in state 1 means its references lead back to it, so it gets #REF!. The depth cap stops
    // nested references at 2000 levels, since each reference recurses through ValueOf. A released
    // entry with empty text is skipped.
    void Compute(TFormulaCell& f) {
        if (f.State == 2 || f.Text.empty()) return;
        if (f.State == 1 || depth_ > 2000) {  // a cycle, or a chain too deep to follow
            f.Cached = TCalcValue::Err("#REF!");
            f.State = 2;
            return;
        }
        f.State = 1;
        ++depth_;
        TCalcValue v;
        try {
            // Parsed on the spot and dropped: a report's formulas are mostly distinct, and
            // keeping their trees would cost more memory than parsing them costs time.
            v = EvaluateFormula(*ParseFormula(f.Text), *this);
        } catch (const rtl::EConvertError&) {
            v = TCalcValue{};
        }
        --depth_;
        f.Cached = std::move(v);
        f.State = 2;
    }

private:
    // An empty name or the sheet's own name means this sheet. Any other name is looked up in the
    // workbook, and a missing sheet gives null.
    TSheet* Resolve(const std::string& name) {
        if (name.empty() || name == sheet_.name_) return &sheet_;
        return sheet_.Book().FindSheet(name);
    }
    TCalcValue ValueOf(TSheet& s, const TCell& c) {
        switch (c.Kind) {
            case TCellKind::Number:
            case TCellKind::Date: return TCalcValue::Num(c.Number);
            case TCellKind::Boolean: return TCalcValue::Boolean(c.Number != 0);
            case TCellKind::Text: return TCalcValue::Str(s.Book().Strings().Get(c.Index));
            case TCellKind::Error: return TCalcValue::Err(s.Book().Strings().Get(c.Index));
            case TCellKind::Formula: {
                TFormulaCell& f = s.formulas_[c.Index];
                // Only formulas of this sheet are computed on demand. A formula of another sheet
                // returns whatever it cached at that sheet's last recalculation.
                if (&s == &sheet_) Compute(f);
                return f.Cached;
            }
            case TCellKind::Empty: break;
        }
        return {};
    }

    TSheet& sheet_;
    int depth_ = 0;
};

TSheet::TSheet(TWorkbook& book, std::string name) : book_(&book), name_(std::move(name)) {}

// The workbook checks the name first, so a refused name leaves the old one in place.
void TSheet::SetName(const std::string& name) {
    book_->CheckSheetName(name, this);
    name_ = name;
}

// Rows and columns count from 1 up to the sheet limits. Anything outside raises ERangeError.
void TSheet::CheckCell(int row, int col) const {
    if (row < 1 || row > kMaxSheetRows || col < 1 || col > kMaxSheetColumns)
        throw rtl::ERangeError("Cell (" + std::to_string(row) + ", " + std::to_string(col) + ") is outside the sheet");
}

// Never grows the sheet. It returns null outside the stored rows or when the row has no cell at
// that column.
const TCell* TSheet::Find(int row, int col) const {
    if (row < 1 || row > static_cast<int>(rows_.size())) return nullptr;
    const std::vector<TCell>& cells = rows_[row - 1].Cells;
    auto it = LowerCol(cells, col);
    return it != cells.end() && it->Col == col ? &*it : nullptr;
}

TCell* TSheet::FindMutable(int row, int col) { return const_cast<TCell*>(Find(row, col)); }

// Grows the rows to reach row and inserts an Empty cell at its sorted position, which keeps the
// order LowerCol depends on. The returned reference points into the row's vector, so a later
// insert into the same row can move it.
TCell& TSheet::At(int row, int col) {
    CheckCell(row, col);
    if (row > static_cast<int>(rows_.size())) rows_.resize(row);
    std::vector<TCell>& cells = rows_[row - 1].Cells;
    auto it = LowerCol(cells, col);
    if (it != cells.end() && it->Col == col) return *it;
    TCell c;
    c.Col = static_cast<std::uint16_t>(col);
    return *cells.insert(it, c);
}

// Hands out a row for direct filling, so it is marked dirty. A stored row that already holds cells
// is refused.
TRow& TSheet::AppendRow(int row) {
    CheckCell(row, 1);
    if (row <= static_cast<int>(rows_.size()) && !rows_[row - 1].Cells.empty())
        throw rtl::EInvalidOperation("Row " + std::to_string(row) + " of sheet \"" + name_ + "\" is not empty");
    if (row > static_cast<int>(rows_.size())) rows_.resize(row);
    dirty_ = true;
    return rows_[row - 1];
}

// Entries are only ever appended, so the Index a cell holds stays valid after later formulas are
// added. A released entry keeps its slot with empty text.
std::uint32_t TSheet::AddFormulaEntry(std::string text) {
    formulas_.push_back(TFormulaCell{std::move(text), {}, 0});
    dirty_ = true;
    return static_cast<std::uint32_t>(formulas_.size() - 1);
}

// Emptying the formula text makes Compute and ShiftReferences skip the entry. The cell keeps its
// style.
void TSheet::Release(TCell& cell) {
    if (cell.Kind == TCellKind::Formula) formulas_[cell.Index].Text.clear();
    cell.Kind = TCellKind::Empty;
    cell.Number = 0;
}

// A formula gives its result as of the last Recalculate. A numeric result in a cell with a date
// style comes back as TDateTime.
rtl::Variant TSheet::Value(int row, int col) const {
    const TCell* c = Find(row, col);
    if (!c) return {};
    switch (c->Kind) {
        case TCellKind::Number: return c->Number;
        case TCellKind::Date: return rtl::TDateTime(c->Number);
        case TCellKind::Boolean: return c->Number != 0;
        case TCellKind::Text: return book_->Strings().Get(c->Index);
        case TCellKind::Error: return book_->Strings().Get(c->Index);
        case TCellKind::Formula: {
            const TCalcValue& v = formulas_[c->Index].Cached;
            switch (v.Kind) {
                case TCalcValue::TKind::Number:
                    if (book_->Styles().IsDate(c->Style)) return rtl::TDateTime(v.Number);
                    return v.Number;
                case TCalcValue::TKind::Bool: return v.Number != 0;
                case TCalcValue::TKind::Text:
                case TCalcValue::TKind::Error: return v.Text;
                case TCalcValue::TKind::Empty: return {};
            }
            return {};
        }
        case TCellKind::Empty: break;
    }
    return {};
}

std::string TSheet::Formula(int row, int col) const {
    const TCell* c = Find(row, col);
    // The text is stored without the leading '=' and is returned with it.
    return c && c->Kind == TCellKind::Formula ? "=" + formulas_[c->Index].Text : std::string();
}

std::string TSheet::Text(int row, int col) const {
    const TCell* c = Find(row, col);
    return c && c->Kind == TCellKind::Text ? book_->Strings().Get(c->Index) : std::string();
}

TCellKind TSheet::Kind(int row, int col) const {
    const TCell* c = Find(row, col);
    return c ? c->Kind : TCellKind::Empty;
}

// Booleans and dates are matched before the general numeric test. A value that TryLongNumberText
// turns into digits is stored as text before IsNumeric is tried. A string starting with '=' is a
// formula only when something follows, so "=" alone is stored as text.
void TSheet::SetValue(int row, int col, const rtl::Variant& v) {
    if (v.IsClear()) return ClearValue(row, col);
    if (v.IsArray()) throw rtl::EVariantTypeCastError("An array cannot be written into cell " + CellName(row, col));
    if (v.VarType() == rtl::varBoolean) return SetBoolean(row, col, v.AsBoolean());
    if (v.VarType() == rtl::varDate) return SetDate(row, col, v.AsDouble());
    if (std::string digits; TryLongNumberText(v, digits)) return SetText(row, col, digits);
    if (v.IsNumeric()) return SetNumber(row, col, v.AsDouble());
    std::string s = v.AsString();
    if (s.size() > 1 && s[0] == '=') return SetFormula(row, col, std::string_view(s).substr(1));
    SetText(row, col, s);
}

void TSheet::SetNumber(int row, int col, double value) {
    // The check comes before At, so a refused value neither creates nor changes the cell.
    if (!std::isfinite(value)) throw rtl::EConvertError("Cell " + CellName(row, col) + ": a number must be finite");
    TCell& c = At(row, col);
    Release(c);
    c.Kind = TCellKind::Number;
    c.Number = value;
    dirty_ = true;
}

void TSheet::SetText(int row, int col, std::string_view text) {
    TCell& c = At(row, col);
    Release(c);
    c.Kind = TCellKind::Text;
    // The text goes into the workbook's shared pool, and the cell keeps only the pool index.
    c.Index = book_->Strings().Add(text);
    dirty_ = true;
}

void TSheet::SetBoolean(int row, int col, bool value) {
    TCell& c = At(row, col);
    Release(c);
    c.Kind = TCellKind::Boolean;
    c.Number = value ? 1 : 0;
    dirty_ = true;
}

// A cell whose style has no date format gets a copy of that style with a date format. For example,
// 45000 gets "dd.mm.yyyy", and 45000.5 also shows the time because it has a fraction.
void TSheet::SetDate(int row, int col, double value) {
    if (!std::isfinite(value)) throw rtl::EConvertError("Cell " + CellName(row, col) + ": a date must be finite");
    TCell& c = At(row, col);
    Release(c);
    c.Kind = TCellKind::Date;
    c.Number = value;
    if (!book_->Styles().IsDate(c.Style)) {
        TStyle s = book_->Styles().Get(c.Style);
        s.NumberFormat = value != std::floor(value) ? "dd.mm.yyyy hh:mm:ss" : "dd.mm.yyyy";
        c.Style = book_->Styles().Add(s);
    }
    dirty_ = true;
}

// Takes the text without the leading '='. Parsing first means a refused text raises before the
// cell changes. dirty_ is set by AddFormulaEntry.
void TSheet::SetFormula(int row, int col, std::string_view text) {
    ParseFormula(text);  // refuses a text that is no formula before the cell changes
    TCell& c = At(row, col);
    Release(c);
    c.Kind = TCellKind::Formula;
    c.Index = AddFormulaEntry(std::string(text));
}

// Only an existing cell is touched. It stays in the row as an Empty cell with its style.
void TSheet::ClearValue(int row, int col) {
    if (TCell* c = FindMutable(row, col)) {
        Release(*c);
        dirty_ = true;
    }
}

std::uint32_t TSheet::StyleAt(int row, int col) const {
    const TCell* c = Find(row, col);
    return c ? c->Style : 0;
}

void TSheet::SetStyle(int row, int col, std::uint32_t style) {
    // The index is checked before At, so an unknown style does not create a cell.
    book_->Styles().Get(style);  // raises for an unknown index
    At(row, col).Style = style;
}

const TStyle& TSheet::CellStyle(int row, int col) const { return book_->Styles().Get(StyleAt(row, col)); }

// Scans from the last stored row upward. A row with only a height or a hidden flag does not count,
// and a sheet with no cells gives 0.
int TSheet::LastRow() const noexcept {
    for (int r = static_cast<int>(rows_.size()); r >= 1; --r)
        if (!rows_[r - 1].Cells.empty()) return r;
    return 0;
}

int TSheet::LastColumn() const noexcept {
    int last = 0;
    // Since cells are sorted, back() is the largest column of each row.
    for (const TRow& r : rows_)
        if (!r.Cells.empty()) last = std::max(last, static_cast<int>(r.Cells.back().Col));
    return last;
}

double TSheet::RowHeight(int row) const { return RowAt(row) ? rows_[row - 1].Height : -1; }

void TSheet::SetRowHeight(int row, double points) {
    CheckCell(row, 1);
    // Heights are in points from 0 to 409.5. The row is grown to exist even when it holds no
    // cells.
    if (points < 0 || points > 409.5) throw rtl::ERangeError("Row height " + std::to_string(points) + " is outside 0..409.5");
    if (row > static_cast<int>(rows_.size())) rows_.resize(row);
    rows_[row - 1].Height = static_cast<float>(points);
}

bool TSheet::RowHidden(int row) const { return RowAt(row) && rows_[row - 1].Hidden; }

void TSheet::SetRowHidden(int row, bool hidden) {
    CheckCell(row, 1);
    if (row > static_cast<int>(rows_.size())) rows_.resize(row);
    rows_[row - 1].Hidden = hidden;
}

// Gives -1 for a column with no setting and 0 for a hidden one, whatever width it has stored.
double TSheet::ColumnWidth(int col) const {
    if (col < 1 || col > static_cast<int>(cols_.size())) return -1;
    return cols_[col - 1].Hidden ? 0 : cols_[col - 1].Width;
}

void TSheet::SetColumnWidth(int col, double chars) {
    CheckCell(1, col);
    if (chars < 0 || chars > 255) throw rtl::ERangeError("Column width " + std::to_string(chars) + " is outside 0..255");
    if (col > static_cast<int>(cols_.size())) cols_.resize(col);
    // A width of 0 hides the column but keeps the stored width, so unhiding it brings back the
    // earlier width.
    if (chars == 0) cols_[col - 1].Hidden = true;
    else {
        cols_[col - 1].Width = chars;
        cols_[col - 1].Hidden = false;
    }
}

bool TSheet::ColumnHidden(int col) const { return col >= 1 && col <= static_cast<int>(cols_.size()) && cols_[col - 1].Hidden; }

void TSheet::SetColumnHidden(int col, bool hidden) {
    CheckCell(1, col);
    if (col > static_cast<int>(cols_.size())) cols_.resize(col);
    cols_[col - 1].Hidden = hidden;
}

void TSheet::ShiftAll(const TShift& shift) {
    // Frozen panes grow with rows (columns) inserted inside them and shrink with those
    // deleted there; print titles move as a merge of their rows does.
    int& frozen = shift.Rows ? view_.FrozenRows : view_.FrozenCols;
    if (shift.Count > 0) {
        if (shift.At <= frozen) frozen += shift.Count;
    } else if (frozen > 0) {
        const int deleted = std::max(0, std::min(frozen, shift.At - shift.Count - 1) - shift.At + 1);
        frozen -= deleted;
    }
    // Print titles are cleared when ShiftSpan returns false for their rows.
    if (shift.Rows && page_.PrintTitleFirst > 0 && !ShiftSpan(page_.PrintTitleFirst, page_.PrintTitleLast, shift))
        page_.PrintTitleFirst = page_.PrintTitleLast = 0;
    std::vector<TRange> kept;
    for (TRange m : merges_) {
        bool alive = shift.Rows ? ShiftSpan(m.Row1, m.Row2, shift) : ShiftSpan(m.Col1, m.Col2, shift);
        // A merge is dropped when ShiftSpan returns false for it, or when it shrinks to a single
        // cell.
        if (alive && !m.IsCell()) kept.push_back(m);
    }
    merges_ = std::move(kept);
    mergeBottomKnown_ = false;
    // Every sheet, this one included, rewrites its references to this sheet.
    for (int i = 0; i < book_->SheetCount(); ++i) book_->Sheets(i)->ShiftReferences(shift, name_);
    if (OnShift) OnShift(shift);
}

void TSheet::ShiftReferences(const TShift& shift, const std::string& changedSheet) {
    // own tells ShiftFormula whether the formulas being rewritten belong to the changed sheet.
    // dirty_ is set only when a text actually changes.
    bool own = changedSheet == name_;
    for (TFormulaCell& f : formulas_) {
        if (f.Text.empty()) continue;
        std::string moved = ShiftFormula(f.Text, shift, own, changedSheet);
        if (moved != f.Text) {
            f.Text = std::move(moved);
            dirty_ = true;
        }
    }
}

// Inserting past the stored rows leaves rows_ as it is, because missing rows are already empty. If
// the insert pushes a row with cells past the limit, the insert is undone and an error is raised
// before the selection or references move. Rows past the limit that hold only a height or a hidden
// flag are cut off.
void TSheet::InsertRows(int at, int count) {
    CheckCell(at, 1);
    if (count <= 0) return;
    if (at <= static_cast<int>(rows_.size())) rows_.insert(rows_.begin() + (at - 1), count, TRow{});
    if (static_cast<int>(rows_.size()) > kMaxSheetRows) {
        for (int r = kMaxSheetRows; r < static_cast<int>(rows_.size()); ++r)
            if (!rows_[r].Cells.empty()) {
                rows_.erase(rows_.begin() + (at - 1), rows_.begin() + (at - 1 + count));
                throw rtl::EInvalidOperation("Inserting " + std::to_string(count) + " rows would push cells off sheet \"" + name_ + "\"");
            }
        rows_.resize(kMaxSheetRows);
    }
    if (selRow_ >= at) selRow_ = std::min(selRow_ + count, kMaxSheetRows);
    ShiftAll(TShift{true, at, count});
    dirty_ = true;
}

// Cells are released before their rows are erased, so their formula entries stop computing. A
// selection below the deleted block moves up by count, and one inside it moves to first. For
// example, with first=3 and count=2, row 6 becomes 4 and row 4 becomes 3.
void TSheet::DeleteRows(int first, int count) {
    CheckCell(first, 1);
    if (count <= 0) return;
    int size = static_cast<int>(rows_.size());
    if (first <= size) {
        int last = std::min(size, first + count - 1);
        for (int r = first; r <= last; ++r)
            for (TCell& c : rows_[r - 1].Cells) Release(c);
        rows_.erase(rows_.begin() + (first - 1), rows_.begin() + last);
    }
    if (selRow_ >= first + count) selRow_ -= count;
    else if (selRow_ >= first) selRow_ = first;
    ShiftAll(TShift{true, first, -count});
    dirty_ = true;
}

// A formula gets a new entry whose references are offset by dRows and dCols, so the copy and the
// source never share an entry. The column number is not copied.
void TSheet::CopyCell(const TCell& from, TCell& to, int dRows, int dCols) {
    to.Style = from.Style;
    to.Kind = from.Kind;
    to.Number = from.Number;
    if (from.Kind == TCellKind::Formula) to.Index = AddFormulaEntry(OffsetFormula(formulas_[from.Index].Text, dRows, dCols));
}

// Inserts count*times rows at dest and then fills them. A source at or below dest has been pushed
// down by the insertion, which from takes into account. For example, with src=5, count=2, dest=3
// and times=2, the source moves to rows 9..10 and copies land in rows 3..4 and 5..6.
void TSheet::CopyRows(int src, int count, int dest, int times) {
    if (count <= 0 || times <= 0) return;
    CheckCell(src, 1);
    CheckCell(src + count - 1, 1);
    InsertRows(dest, count * times);
    int from = src >= dest ? src + count * times : src;
    std::vector<TRange> sourceMerges;
    for (const TRange& m : merges_)
        if (m.Row1 >= from && m.Row2 <= from + count - 1) sourceMerges.push_back(m);
    for (int t = 0; t < times; ++t) {
        for (int i = 0; i < count; ++i) {
            int sr = from + i, dr = dest + t * count + i;
            // Copies that would land past the sheet limit are dropped.
            if (dr > kMaxSheetRows) break;
            if (sr > static_cast<int>(rows_.size())) continue;
            if (dr > static_cast<int>(rows_.size())) rows_.resize(dr);
            const TRow& s = rows_[sr - 1];
            TRow& d = rows_[dr - 1];
            d.Height = s.Height;
            d.Hidden = s.Hidden;
            // The destination rows were just inserted and so are empty. They get the source row's
            // cells in the same column order.
            d.Cells.resize(s.Cells.size());
            for (std::size_t k = 0; k < s.Cells.size(); ++k) {
                d.Cells[k].Col = rows_[sr - 1].Cells[k].Col;
                CopyCell(rows_[sr - 1].Cells[k], rows_[dr - 1].Cells[k], dr - sr, 0);
            }
        }
        for (TRange m : sourceMerges) {
            int by = dest + t * count - from;
            m.Row1 += by;
            m.Row2 += by;
            if (m.Row2 <= kMaxSheetRows) merges_.push_back(m);
        }
    }
    mergeBottomKnown_ = false;
    dirty_ = true;
}

// All rows are checked before any cell moves, so a refused insert leaves the sheet unchanged.
// Every cell at or after at moves by the same count, which keeps each row sorted.
void TSheet::InsertColumns(int at, int count) {
    CheckCell(1, at);
    if (count <= 0) return;
    for (TRow& r : rows_) {
        for (TCell& c : r.Cells)
            if (c.Col >= at) {
                if (c.Col + count > kMaxSheetColumns)
                    throw rtl::EInvalidOperation("Inserting " + std::to_string(count) + " columns would push cells off sheet \"" + name_ + "\"");
            }
    }
    for (TRow& r : rows_)
        for (TCell& c : r.Cells)
            if (c.Col >= at) c.Col = static_cast<std::uint16_t>(c.Col + count);
    if (at <= static_cast<int>(cols_.size())) cols_.insert(cols_.begin() + (at - 1), count, TColumn{});
    // Column settings pushed past the last column are dropped.
    if (static_cast<int>(cols_.size()) > kMaxSheetColumns) cols_.resize(kMaxSheetColumns);
    if (selCol_ >= at) selCol_ = std::min(selCol_ + count, kMaxSheetColumns);
    ShiftAll(TShift{false, at, count});
    dirty_ = true;
}

void TSheet::DeleteColumns(int first, int count) {
    CheckCell(1, first);
    if (count <= 0) return;
    int last = first + count - 1;
    for (TRow& r : rows_) {
        // The two searches bound the deleted cells of the row. The cells after them are renumbered
        // down by count.
        auto b = LowerCol(r.Cells, first);
        auto e = LowerCol(r.Cells, last + 1);
        for (auto it = b; it != e; ++it) Release(*it);
        auto after = r.Cells.erase(b, e);
        for (; after != r.Cells.end(); ++after) after->Col = static_cast<std::uint16_t>(after->Col - count);
    }
    int size = static_cast<int>(cols_.size());
    if (first <= size) cols_.erase(cols_.begin() + (first - 1), cols_.begin() + std::min(size, last));
    // The selection follows the same rule as in DeleteRows.
    if (selCol_ > last) selCol_ -= count;
    else if (selCol_ >= first) selCol_ = first;
    ShiftAll(TShift{false, first, -count});
    dirty_ = true;
}

// Inserts count columns at dest and copies the source cells, column settings and merges lying
// wholly inside the source into them. A source at or right of dest has been pushed right by the
// insertion, which from takes into account.
void TSheet::CopyColumns(int src, int count, int dest) {
    if (count <= 0) return;
    CheckCell(1, src);
    CheckCell(1, src + count - 1);
    InsertColumns(dest, count);
    int from = src >= dest ? src + count : src;
    for (int r = 1; r <= static_cast<int>(rows_.size()); ++r) {
        for (int i = 0; i < count; ++i) {
            const TCell* s = Find(r, from + i);
            if (!s) continue;
            // The source cell is copied before At, because At can insert into the same row and
            // move the cell s points to.
            TCell copy = *s;
            TCell& d = At(r, dest + i);
            CopyCell(copy, d, 0, dest - from);
        }
    }
    for (int i = 0; i < count; ++i)
        if (from + i <= static_cast<int>(cols_.size())) {
            if (dest + i > static_cast<int>(cols_.size())) cols_.resize(dest + i);
            cols_[dest + i - 1] = cols_[from + i - 1];
        }
    std::vector<TRange> copies;
    for (TRange m : merges_)
        if (m.Col1 >= from && m.Col2 <= from + count - 1) {
            m.Col1 += dest - from;
            m.Col2 += dest - from;
            copies.push_back(m);
        }
    merges_.insert(merges_.end(), copies.begin(), copies.end());
    mergeBottomKnown_ = false;
    dirty_ = true;
}

// Dates, and numbers under a date format, show as dd.mm.yyyy, with the time added when the value
// has a fraction. "General" uses GeneralNumber. Any other format uses only its first section with
// FormatFloat and falls back to General if that raises. For example, "#,##0.00;-#,##0.00" formats
// with "#,##0.00".
std::string TSheet::ShownText(int row, int col) const {
    const TCell* c = Find(row, col);
    if (!c) return {};
    const TStyle& style = book_->Styles().Get(c->Style);
    auto number = [&](double v, bool date) -> std::string {
        if (date || IsDateFormat(style.NumberFormat)) {
            bool time = v != std::floor(v);
            return rtl::FormatDateTime(time ? "dd.mm.yyyy hh:nn:ss" : "dd.mm.yyyy", rtl::TDateTime(v));
        }
        if (style.NumberFormat == "General") return GeneralNumber(v);
        try {
            std::string code = style.NumberFormat.substr(0, style.NumberFormat.find(';'));
            return rtl::FormatFloat(code, v);
        } catch (const std::exception&) {
            return GeneralNumber(v);
        }
    };
    switch (c->Kind) {
        case TCellKind::Number: return number(c->Number, false);
        case TCellKind::Date: return number(c->Number, true);
        case TCellKind::Boolean: return c->Number != 0 ? "TRUE" : "FALSE";
        case TCellKind::Text:
        case TCellKind::Error: return book_->Strings().Get(c->Index);
        case TCellKind::Formula: {
            const TCalcValue& v = formulas_[c->Index].Cached;
            if (v.Kind == TCalcValue::TKind::Number) return number(v.Number, false);
            if (v.Kind == TCalcValue::TKind::Bool) return v.Number != 0 ? "TRUE" : "FALSE";
            return v.Text;
        }
        case TCellKind::Empty: break;
    }
    return {};
}

void TSheet::AutoFitColumn(int col) {
    CheckCell(1, col);
    if (dirty_) Recalculate();
    // A long column is measured without writing out every value: a date shows in one of
    // two fixed lengths, and a number under a format of digits, separators and a point
    // only gets longer with its magnitude, so per style only the largest positive and the
    // largest negative value are written out at the end.
    struct TStyleExtremes {
        bool Digits = false;  // the style's format is made of # 0 , . only
        bool HasPositive = false, HasNegative = false;
        double Positive = 0, Negative = 0;  // the largest magnitudes
    };
    std::unordered_map<std::uint32_t, TStyleExtremes> extremes;
    auto extremesOf = [&](std::uint32_t style) -> TStyleExtremes& {
        auto [it, fresh] = extremes.emplace(style, TStyleExtremes{});
        if (fresh) {
            const std::string& f = book_->Styles().Get(style).NumberFormat;
            const std::string code = f.substr(0, f.find(';'));
            // Only single-section formats made of # 0 , . with at least one 0 or #. For example,
            // "#,##0.00" qualifies, while "0%" or "General" does not.
            it->second.Digits = !code.empty() && f.find(';') == std::string::npos &&
                                code.find_first_not_of("#0,.") == std::string::npos && code.find_first_of("0#") != std::string::npos;
        }
        return it->second;
    };
    auto widthOf = [&](std::size_t chars, std::uint32_t style) {
        const TFont& font = book_->Styles().Get(style).Font;
        // Width is chars times font size over 10, times 1.1 when bold, plus 1.5. For example, 12
        // characters at size 10, not bold, give 13.5.
        return static_cast<double>(chars) * font.Size / 10.0 * (font.Bold ? 1.1 : 1.0) + 1.5;
    };
    auto longestLine = [](std::string_view text) {
        std::size_t longest = 0, start = 0;
        for (;;) {
            std::size_t nl = text.find('\n', start);
            // Utf8Length counts characters rather than bytes. Multi-line text is measured by its
            // longest line.
            longest = std::max(longest, rtl::Utf8Length(text.substr(start, nl == std::string::npos ? nl : nl - start)));
            if (nl == std::string::npos) return longest;
            start = nl + 1;
        }
    };
    std::vector<TRange> across;  // the merges over more than one column that take in this one
    for (const TRange& m : merges_)
        if (m.Col1 <= col && m.Col2 >= col && m.Columns() > 1) across.push_back(m);
    double best = -1;
    for (int r = 1; r <= static_cast<int>(rows_.size()); ++r) {
        const TCell* c = Find(r, col);
        if (!c || c->Kind == TCellKind::Empty) continue;
        bool merged = false;
        for (const TRange& m : across)
            if (m.Contains(r, col)) merged = true;
        // A cell under a merge spanning several columns does not widen this column.
        if (merged) continue;
        double number = 0;
        bool isNumber = false;
        if (c->Kind == TCellKind::Number) {
            number = c->Number;
            isNumber = true;
        } else if (c->Kind == TCellKind::Formula && formulas_[c->Index].Cached.Kind == TCalcValue::TKind::Number) {
            number = formulas_[c->Index].Cached.Number;
            isNumber = true;
        }
        if (isNumber) {
            TStyleExtremes& e = extremesOf(c->Style);
            if (e.Digits) {
                if (number < 0) {
                    e.Negative = e.HasNegative ? std::max(e.Negative, -number) : -number;
                    e.HasNegative = true;
                } else {
                    e.Positive = e.HasPositive ? std::max(e.Positive, number) : number;
                    e.HasPositive = true;
                }
                continue;
            }
        }
        std::size_t chars;
        if (c->Kind == TCellKind::Date || (isNumber && IsDateFormat(book_->Styles().Get(c->Style).NumberFormat))) {
            const double v = c->Kind == TCellKind::Date ? c->Number : number;
            chars = v != std::floor(v) ? 19 : 10;  // "dd.mm.yyyy hh:nn:ss" or "dd.mm.yyyy"
        }
        else if (c->Kind == TCellKind::Text || c->Kind == TCellKind::Error)
            chars = longestLine(book_->Strings().Get(c->Index));
        else
            chars = longestLine(ShownText(r, col));
        best = std::max(best, widthOf(chars, c->Style));
    }
    for (const auto& [style, e] : extremes) {
        if (!e.Digits) continue;
        const std::string code = book_->Styles().Get(style).NumberFormat;
        if (e.HasPositive) best = std::max(best, widthOf(longestLine(rtl::FormatFloat(code, e.Positive)), style));
        if (e.HasNegative) best = std::max(best, widthOf(longestLine(rtl::FormatFloat(code, -e.Negative)), style));
    }
    // A best of -1 means no cell was measured, and the width is left as it was.
    if (best < 0) return;
    if (col > static_cast<int>(cols_.size())) cols_.resize(col);
    // The width is capped at 255, and the column is shown again.
    cols_[col - 1].Width = std::min(best, 255.0);
    cols_[col - 1].Hidden = false;
}

// Lines are the newline count plus 1. A wrapped cell also estimates its lines from its character
// count times font size over 10, divided by the column width (8.43 when unset). Height is lines
// times size times 1.275; for example, 2 lines at size 10 give 25.5. The result is capped at
// 409.5, and a row without cells is left as it is.
void TSheet::AutoFitRow(int row) {
    CheckCell(row, 1);
    if (dirty_) Recalculate();
    const TRow* r = RowAt(row);
    if (!r) return;
    double best = 0;
    for (const TCell& c : r->Cells) {
        const TStyle& style = book_->Styles().Get(c.Style);
        std::string text = ShownText(row, c.Col);
        double lines = 1 + static_cast<double>(std::count(text.begin(), text.end(), '\n'));
        if (style.Wrap) {
            double width = ColumnWidth(c.Col) > 0 ? ColumnWidth(c.Col) : 8.43;
            lines = std::max(lines, std::ceil(static_cast<double>(rtl::Utf8Length(text)) * style.Font.Size / 10.0 / width));
        }
        best = std::max(best, lines * style.Font.Size * 1.275);
    }
    if (best <= 0) return;
    rows_[row - 1].Height = static_cast<float>(std::min(best, 409.5));
}

// A single-cell range is ignored. mergeBottom_ holds the lowest row of any merge and is recomputed
// only after an edit has reset mergeBottomKnown_. A range starting below every merge therefore
// skips the overlap scan, which makes merging from top to bottom cheap.
void TSheet::Merge(const TRange& range) {
    CheckCell(range.Row2, range.Col2);
    if (range.IsCell()) return;
    if (!mergeBottomKnown_) {
        mergeBottom_ = 0;
        for (const TRange& m : merges_) mergeBottom_ = std::max(mergeBottom_, m.Row2);
        mergeBottomKnown_ = true;
    }
    if (std::min(range.Row1, range.Row2) <= mergeBottom_)
        for (const TRange& m : merges_)
            if (m.Intersects(range))
                throw rtl::EInvalidOperation("Range " + range.Text() + " overlaps the merged range " + m.Text() +
                                             " of sheet \"" + name_ + "\"");
    merges_.push_back(range);
    mergeBottom_ = std::max({mergeBottom_, range.Row1, range.Row2});
}

void TSheet::Unmerge(const TRange& range) {
    // Removes every merge that touches the range, not only one that matches it exactly.
    merges_.erase(std::remove_if(merges_.begin(), merges_.end(), [&](const TRange& m) { return m.Intersects(range); }), merges_.end());
    mergeBottomKnown_ = false;
}

TBorderEdge TSheet::Border(int row, int col, TBorderIndex index) const { return CellStyle(row, col).Edge(index); }

// Sets only the outer edge on the chosen side. For example, Top changes the top edge of each cell
// in Row1 across the range's columns. Each cell gets a style of its own through Styles().Add.
void TSheet::SetBorder(const TRange& range, TBorderIndex index, const TBorderEdge& edge) {
    TStyle probe;
    // The probe raises for an index that is no edge before any cell changes.
    probe.Edge(index);  // raises for an index that is no edge
    auto apply = [&](int row, int col) {
        TStyle s = CellStyle(row, col);
        s.Edge(index) = edge;
        SetStyle(row, col, book_->Styles().Add(s));
    };
    switch (index) {
        case TBorderIndex::Top:
        case TBorderIndex::Bottom: {
            int row = index == TBorderIndex::Top ? range.Row1 : range.Row2;
            for (int c = range.Col1; c <= range.Col2; ++c) apply(row, c);
            break;
        }
        case TBorderIndex::Left:
        case TBorderIndex::Right: {
            int col = index == TBorderIndex::Left ? range.Col1 : range.Col2;
            for (int r = range.Row1; r <= range.Row2; ++r) apply(r, col);
            break;
        }
    }
}

void TSheet::Select(int row, int col) {
    CheckCell(row, col);
    selRow_ = row;
    selCol_ = col;
}

// Resets every state to 0 and then computes each formula in turn. Formulas already computed as
// dependencies of earlier ones are at state 2 and are skipped.
void TSheet::Recalculate() {
    for (TFormulaCell& f : formulas_) f.State = 0;
    TSheetCalc calc(*this);
    for (TFormulaCell& f : formulas_) calc.Compute(f);
    dirty_ = false;
}

}  // namespace xl
