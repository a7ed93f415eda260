/*
 * Builds a report's result sheet from its template sheet, row by row from the top. CollectBands
 * orders the bands, links group headers to their footers and finds the repeating area; Compile
 * then parses and checks every placeholder cell. Run lays out plain rows, the first band and the
 * summary once, and hands the repeating area to Detail, which walks the data set and emits
 * headers, data bands and footers as group values change. EmitBlock copies template rows below
 * Out, evaluating placeholders against live, noted or no field values. Totals become SUBTOTAL
 * formulas over result rows, and after recalculation they are replaced by their values unless
 * LiveFormulas is set.
 */
#include "xl/EXLBandBuilder.h"

#include "xl/FormulaTokens.h"
#include "xl/LongNumberText.h"
#include "xl/TemplateNotation.h"

#include "db/DataSet.h"
#include "db/Fields.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Strings.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace xl {

namespace {

using TPart = TTemplatePart;

// Where the values of data fields come from for a band: the current record, or the
// values noted from the last record of a group (footers, the summary).
enum class TSource { Live, Noted, None };

// One entry per template cell, in the same order as the template row's Cells, because EmitBlock
// pairs them by position. Fields and TotalCols are filled only for expression cells in rows that
// get evaluated.
struct TCompiledCell {
    int Col = 0;
    bool Expression = false;
    TTemplateText Text;
    std::vector<db::TField*> Fields;  // per part (data fields only)
    std::vector<int> TotalCols;       // per part (totals only): the data column totalled
};

// A text as a string literal of a formula ("a ""b""" for a "b").
std::string FormulaString(const std::string& text) {
    std::string q = "\"";
    for (char ch : text) {
        q += ch;
        if (ch == '"') q += '"';
    }
    return q + "\"";
}

// Level stays -1 for bands that are not group bands and for footers that no header names.
struct TBandInfo {
    TEXLReportBand* Band = nullptr;
    TRange Rows;
    int Level = -1;  // group headers and footers: the group's level
};

}  // namespace

struct TBandBuilder::TImpl {
    TEXLReport& Rep;
    TSheet& Tpl;
    TSheet& Res;
    TWorkbook& Book;
    db::TDataSet* Ds;

    // Sized to the larger of the template's last row and the lowest band row, so that every band
    // row has an entry.
    std::vector<std::vector<TCompiledCell>> Rows;  // per template row (index row-1)
    std::vector<TRange> Merges;
    std::vector<TRange> LeftRows;    // rows left by bands taken away
    // Headers, Footers and DataBands point into Ordered, so Ordered must not change size after
    // CollectBands.
    std::vector<TBandInfo> Ordered;  // by top row
    std::vector<const TBandInfo*> Headers, Footers, DataBands;
    std::vector<db::TField*> GroupFields;
    std::vector<db::TField*> NotedFields;
    // Maps a noted field to its slot in NotedFields and Noted.
    std::unordered_map<db::TField*, std::size_t> NotedIndex;
    std::vector<rtl::Variant> Noted;
    // Caches the date-formatted copy of each style, so a style gains at most one added date style.
    std::unordered_map<std::uint32_t, std::uint32_t> DateStyles;
    // The result cells holding a single total formula, whose formulas are replaced by values after
    // recalculation.
    std::vector<std::pair<int, int>> TotalCells;
    // Columns where a field standing alone in its cell was written as text: a count there
    // counts the cells showing a value, not the numbers (a card number is written as text).
    std::unordered_set<int> TextFieldCols;
    // The last result row written, 0 before any.
    int Out = 0;
    // The starting pair 0,-1 means there is no repeating area.
    int DetailTop = 0, DetailBottom = -1;
    // The result row of each template row laid out once (0: none or repeated), so the
    // frozen rows and print titles of the template find their rows in the result.
    std::vector<int> Placed;
    bool PlaceOnce = true;

    TImpl(TEXLReport& rep)
        : Rep(rep), Tpl(*rep.TemplateSheet()), Res(*rep.ResultSheet()), Book(Tpl.Book()), Ds(rep.DataSet) {}

    // A row of 0 leaves the cell out of the message, for errors about bands.
    [[noreturn]] void Fail(int row, int col, const std::string& text, const std::string& why) const {
        std::string where = "\"" + Rep.Template + "\", sheet \"" + Tpl.Name() + "\"";
        if (row > 0) where += ", cell " + CellName(row, col) + " \"" + text + "\"";
        throw rtl::EConvertError(where + ": " + why);
    }

    const TBandInfo* BandOfRow(int row) const {
        for (const TBandInfo& b : Ordered)
            if (row >= b.Rows.Row1 && row <= b.Rows.Row2) return &b;
        return nullptr;
    }

    // Sorts bands by top row and rejects overlaps. Example: rows 3-5 and 5-6 overlap, because 5 <=
    // 5.
    void CollectBands() {
        TEXLReportBands& bands = Rep.Bands();
        std::vector<TEXLReportGroupHeaderBand*> headers;
        for (int i = 0; i < bands.Count(); ++i) {
            TEXLReportBand* b = bands.Items(i);
            TBandInfo info{b, b->Bounds(), -1};
            Ordered.push_back(info);
        }
        std::sort(Ordered.begin(), Ordered.end(), [](const TBandInfo& a, const TBandInfo& b) { return a.Rows.Row1 < b.Rows.Row1; });
        const TBandInfo* previous = nullptr;
        for (const TBandInfo& b : Ordered) {
            if (!b.Band->HasRows()) continue;
            if (previous && b.Rows.Row1 <= previous->Rows.Row2)
                Fail(0, 0, {},
                     "the bands " + previous->Band->Name + " (" + previous->Band->Range() + ") and " + b.Band->Name +
                         " (" + b.Band->Range() + ") overlap");
            previous = &b;
        }
        // Group levels follow the collection order of the headers (GroupHeader1 outermost).
        for (int i = 0; i < bands.Count(); ++i) {
            auto* h = dynamic_cast<TEXLReportGroupHeaderBand*>(bands.Items(i));
            if (!h || h->BandType() != xlrbtGroupHeader) continue;
            // Levels count the headers seen so far, so the first header is level 0.
            int level = static_cast<int>(Headers.size());
            TBandInfo* info = Find(h);
            info->Level = level;
            Headers.push_back(info);
            db::TField* f = Ds ? Ds->FindField(h->GroupField) : nullptr;
            if (!f) Fail(0, 0, {}, "band " + h->Name + " groups on \"" + h->GroupField + "\", which is not a field of the data set");
            GroupFields.push_back(f);
            const TBandInfo* footer = nullptr;
            // The footer is matched by name and type; if several match, the last one wins. A
            // missing footer pushes nullptr, which keeps Footers parallel to Headers.
            if (!h->FooterBand.empty())
                for (TBandInfo& o : Ordered)
                    if (o.Band->Name == h->FooterBand && o.Band->BandType() == xlrbtGroupFooter) {
                        o.Level = level;
                        footer = &o;
                    }
            Footers.push_back(footer);
        }
        // Widens the repeating area to cover first..last; the first call sets it. Rows between
        // repeating bands thus belong to the area and are not laid out on their own.
        auto repeating = [&](int first, int last) {
            if (!HasDetail()) {
                DetailTop = first;
                DetailBottom = last;
            } else {
                DetailTop = std::min(DetailTop, first);
                DetailBottom = std::max(DetailBottom, last);
            }
        };
        for (TBandInfo& b : Ordered) {
            std::uint8_t t = b.Band->BandType();
            if (t == xlrbtMasterData) DataBands.push_back(&b);
            // A footer is repeating only if a header linked it.
            if (b.Band->HasRows() &&
                (t == xlrbtGroupHeader || t == xlrbtMasterData || (t == xlrbtGroupFooter && b.Level >= 0)))
                repeating(b.Rows.Row1, b.Rows.Row2);
        }
        // Rows that repeating bands taken away left stay in the repeating area (rows
        // between them and the remaining bands separated them in the template); rows
        // of any band taken away are not laid out.
        for (const TEXLReportBands::TLeftRows& left : bands.LeftRows()) {
            if (left.Repeating) repeating(left.First, left.Last);
            LeftRows.push_back(TRange{left.First, 1, left.Last, 1});
        }
        // Run skips straight from DetailTop to past DetailBottom, so a first band or summary
        // inside that span would never be laid out.
        for (const TBandInfo& b : Ordered) {
            std::uint8_t t = b.Band->BandType();
            if ((t == xlrbtFirst || t == xlrbtSummary) && b.Band->HasRows() && HasDetail() &&
                b.Rows.Row1 <= DetailBottom && b.Rows.Row2 >= DetailTop)
                Fail(0, 0, {}, "band " + b.Band->Name + " (" + b.Band->Range() + ") lies inside the repeating rows " +
                                   std::to_string(DetailTop) + "-" + std::to_string(DetailBottom));
        }
    }

    bool HasDetail() const { return DetailBottom >= DetailTop; }

    // A row of no band that is not laid out: it lies in the repeating area, or a band
    // taken away left it.
    bool Dropped(int row) const {
        if (BandOfRow(row)) return false;
        if (HasDetail() && row >= DetailTop && row <= DetailBottom) return true;
        for (const TRange& left : LeftRows)
            if (row >= left.Row1 && row <= left.Row2) return true;
        return false;
    }

    TBandInfo* Find(TEXLReportBand* b) {
        for (TBandInfo& o : Ordered)
            if (o.Band == b) return &o;
        return nullptr;
    }

    // The column of the data band that shows the field alone; 0 when none does.
    int DataColumnOf(const std::string& field) const {
        for (const TBandInfo* d : DataBands)
            for (int r = d->Rows.Row1; r <= d->Rows.Row2; ++r)
                for (const TCompiledCell& c : Rows[static_cast<std::size_t>(r - 1)])
                    if (c.Expression && c.Text.IsSingle() && c.Text.Parts[0].Kind == TPart::TKind::DataField &&
                        rtl::SameText(c.Text.Parts[0].Text, field))
                        return c.Col;
        return 0;
    }

    // Only text cells containing '[' are parsed. A cell that parses without placeholders stays a
    // plain copy, and a missing template row leaves its entry empty.
    void Compile() {
        int last = Tpl.LastRow();
        for (const TBandInfo& b : Ordered) last = std::max(last, b.Rows.Row2);
        Rows.resize(static_cast<std::size_t>(std::max(last, 0)));
        for (int r = 1; r <= last; ++r) {
            const TRow* row = Tpl.RowAt(r);
            if (!row) continue;
            for (const TCell& cell : row->Cells) {
                TCompiledCell cc;
                cc.Col = cell.Col;
                if (cell.Kind == TCellKind::Text) {
                    const std::string& text = Book.Strings().Get(cell.Index);
                    if (text.find('[') != std::string::npos) {
                        try {
                            cc.Text = ParseTemplateText(text);
                        } catch (const rtl::EConvertError& e) {
                            Fail(r, cell.Col, text, e.Message());
                        }
                        cc.Expression = cc.Text.HasPlaceholders();
                    }
                }
                Rows[static_cast<std::size_t>(r - 1)].push_back(std::move(cc));
            }
        }
        // Checks need every cell parsed first (totals look up the data band's columns).
        for (int r = 1; r <= last; ++r) {
            const TBandInfo* band = BandOfRow(r);
            // Rows that are never laid out are never evaluated either.
            if (!band && Dropped(r)) continue;
            std::uint8_t type = band ? band->Band->BandType() : 0xFF;
            for (TCompiledCell& cc : Rows[static_cast<std::size_t>(r - 1)]) {
                if (!cc.Expression) continue;
                std::string text = Tpl.Text(r, cc.Col);
                cc.Fields.assign(cc.Text.Parts.size(), nullptr);
                cc.TotalCols.assign(cc.Text.Parts.size(), 0);
                for (std::size_t i = 0; i < cc.Text.Parts.size(); ++i) {
                    const TPart& p = cc.Text.Parts[i];
                    switch (p.Kind) {
                        case TPart::TKind::Literal:
                        case TPart::TKind::BandMarker: break;
                        case TPart::TKind::DictField:
                            if (!Rep.Dictionary().FindField(p.Text))
                                Fail(r, cc.Col, text, "\"" + p.Text + "\" is not an entry of the dictionary");
                            break;
                        case TPart::TKind::DataField: {
                            if (!band) Fail(r, cc.Col, text, "a data field outside every band");
                            db::TField* f = Ds ? Ds->FindField(p.Text) : nullptr;
                            if (!f) Fail(r, cc.Col, text, "\"" + p.Text + "\" is not a field of the data set");
                            cc.Fields[i] = f;
                            // A footer or summary runs after the data set has moved on, so its
                            // fields are noted and read from the group's last record.
                            if (type == xlrbtGroupFooter || type == xlrbtSummary) Note(f);
                            break;
                        }
                        case TPart::TKind::Total: {
                            if (type != xlrbtGroupFooter && type != xlrbtSummary)
                                Fail(r, cc.Col, text, "totals belong in a group footer or the summary band");
                            if (!Ds || !Ds->FindField(p.Text)) Fail(r, cc.Col, text, "\"" + p.Text + "\" is not a field of the data set");
                            int col = DataColumnOf(p.Text);
                            if (!col) Fail(r, cc.Col, text, "the data band shows no cell \"[" + p.Text + "]\" whose column could be totalled");
                            cc.TotalCols[i] = col;
                            break;
                        }
                    }
                }
            }
        }
        for (const TRange& m : Tpl.Merges()) Merges.push_back(m);
    }

    // Keeps each field once; its slot index is its position in NotedFields.
    void Note(db::TField* f) {
        if (NotedIndex.count(f)) return;
        NotedIndex[f] = NotedFields.size();
        NotedFields.push_back(f);
    }

    // Snapshots the current record's values of every noted field.
    void NoteRecord() {
        Noted.resize(NotedFields.size());
        for (std::size_t i = 0; i < NotedFields.size(); ++i) Noted[i] = NotedFields[i]->Value();
    }

    // A noted read gives Null when the field was not noted or no snapshot has been taken yet.
    rtl::Variant FieldValue(db::TField* f, TSource src) const {
        if (src == TSource::None) return rtl::Variant::Null();
        if (src == TSource::Noted) {
            auto it = NotedIndex.find(f);
            return it != NotedIndex.end() && it->second < Noted.size() ? Noted[it->second] : rtl::Variant::Null();
        }
        return f->Value();
    }

    // Compile has checked the entry exists for every evaluated cell. The event may replace the
    // value.
    rtl::Variant DictValue(const std::string& name) const {
        rtl::Variant v = Rep.Dictionary().FindField(name)->Value;
        if (Rep.FieldValueEvent) Rep.FieldValueEvent(&Rep, name, v);
        return v;
    }

    // A count over a column where a lone field was written as text uses function 3, which counts
    // non-empty cells. TextFieldCols fills as data rows are emitted, before any footer that totals
    // them. The range is col's name with rows first and last.
    std::string TotalFormula(const TPart& p, int col, int first, int last) const {
        std::string c = ColumnName(col);
        const int number = p.Total == TTotalKind::Count && TextFieldCols.count(col) ? 3 : SubtotalNumber(p.Total);
        return "SUBTOTAL(" + std::to_string(number) + "," + c + std::to_string(first) + ":" + c + std::to_string(last) +
               ")";
    }

    rtl::Variant Evaluate(const TCompiledCell& cc, TSource src, int first, int last) const {
        const TTemplateText& t = cc.Text;
        // A lone part keeps its value's type (number, date, formula); any other mix is joined into
        // text.
        if (t.IsSingle()) {
            const TPart& p = t.Parts[0];
            switch (p.Kind) {
                case TPart::TKind::DataField: return FieldValue(cc.Fields[0], src);
                case TPart::TKind::DictField: return DictValue(p.Text);
                case TPart::TKind::Total:
                    // An empty range, such as a summary with no detail rows, totals to 0.
                    if (last < first) return 0.0;  // no rows to total
                    return "=" + TotalFormula(p, cc.TotalCols[0], first, last);
                default: return {};
            }
        }
        std::string out;
        bool any = false;
        for (std::size_t i = 0; i < t.Parts.size(); ++i) {
            const TPart& p = t.Parts[i];
            switch (p.Kind) {
                case TPart::TKind::Literal: out += p.Text; any = true; break;
                case TPart::TKind::BandMarker: break;
                case TPart::TKind::DataField: {
                    rtl::Variant v = FieldValue(cc.Fields[i], src);
                    // Long numbers go in as their digits. Live fields use the field's own text,
                    // and noted ones the variant's text.
                    if (std::string digits; TryLongNumberText(v, digits))
                        out += digits;
                    else if (!v.IsClear())
                        out += cc.Fields[i] && src == TSource::Live ? cc.Fields[i]->GetAsString() : v.AsString();
                    any = true;
                    break;
                }
                case TPart::TKind::DictField: {
                    rtl::Variant v = DictValue(p.Text);
                    if (std::string digits; TryLongNumberText(v, digits))
                        out += digits;
                    else if (!v.IsClear())
                        out += v.AsString();
                    any = true;
                    break;
                }
                case TPart::TKind::Total: {
                    // A total inside text: the text is joined by the formula itself.
                    std::string formula = last < first ? "0" : TotalFormula(p, cc.TotalCols[i], first, last);
                    // Text after the total is appended as a further literal.
                    std::string rest;
                    for (std::size_t k = i + 1; k < t.Parts.size(); ++k)
                        if (t.Parts[k].Kind == TPart::TKind::Literal) rest += t.Parts[k].Text;
                    return "=" + FormulaString(out) + "&" + formula + (rest.empty() ? std::string() : "&" + FormulaString(rest));
                }
            }
        }
        // When every part is a band marker, the result is clear and the cell is written empty.
        return any ? rtl::Variant(out) : rtl::Variant();
    }

    // A date value in a cell whose style is not a date gets a copy of that style with the
    // dd.mm.yyyy format.
    std::uint32_t DateStyle(std::uint32_t style) {
        if (Book.Styles().IsDate(style)) return style;
        auto it = DateStyles.find(style);
        if (it != DateStyles.end()) return it->second;
        TStyle s = Book.Styles().Get(style);
        s.NumberFormat = "dd.mm.yyyy";
        std::uint32_t d = Book.Styles().Add(s);
        DateStyles[style] = d;
        return d;
    }

    // Puts a value into a cell being built; false when nothing is to be written.
    bool Store(TCell& c, const rtl::Variant& v, int row) {
        if (v.IsClear()) {
            c.Kind = TCellKind::Empty;
            return true;
        }
        // Long number text is checked before numeric, so a long number becomes text instead of a
        // rounded double. A string starting with '=' and longer than one character must parse as a
        // formula; a lone "=" stays text.
        if (v.VarType() == rtl::varBoolean) {
            c.Kind = TCellKind::Boolean;
            c.Number = v.AsBoolean() ? 1 : 0;
        } else if (v.VarType() == rtl::varDate) {
            c.Kind = TCellKind::Date;
            c.Number = v.AsDouble();
            c.Style = DateStyle(c.Style);
        } else if (std::string digits; TryLongNumberText(v, digits)) {
            c.Kind = TCellKind::Text;
            c.Index = Book.Strings().Add(digits);
        } else if (v.IsNumeric()) {
            double d = v.AsDouble();
            if (!std::isfinite(d)) Fail(row, c.Col, {}, "a value that is not a finite number");
            c.Kind = TCellKind::Number;
            c.Number = d;
        } else if (v.IsArray()) {
            Fail(row, c.Col, {}, "an array value");
        } else {
            std::string s = v.AsString();
            if (s.size() > 1 && s[0] == '=') {
                // A value that reads as a formula is written as one, so it must be one.
                try {
                    ParseFormula(std::string_view(s).substr(1));
                } catch (const rtl::EConvertError& e) {
                    Fail(row, c.Col, {}, e.Message());
                }
                c.Kind = TCellKind::Formula;
                c.Index = Res.AddFormulaEntry(s.substr(1));
            } else {
                c.Kind = TCellKind::Text;
                c.Index = Book.Strings().Add(s);
            }
        }
        return true;
    }

    // Copies template rows r1..r2 below the result's last row, evaluating placeholders.
    void EmitBlock(int r1, int r2, TSource src, int first, int last) {
        int base = Out + 1;
        for (int r = r1; r <= r2; ++r) {
            ++Out;
            // Placement is recorded only outside Detail, so that repeated rows leave 0.
            if (PlaceOnce && r < static_cast<int>(Placed.size())) Placed[static_cast<std::size_t>(r)] = Out;
            const TRow* trow = Tpl.RowAt(r);
            std::vector<TCell> cells;
            if (trow) {
                const std::vector<TCompiledCell>& compiled = Rows[static_cast<std::size_t>(r - 1)];
                cells.reserve(trow->Cells.size());
                for (std::size_t k = 0; k < trow->Cells.size(); ++k) {
                    const TCell& tc = trow->Cells[k];
                    const TCompiledCell& cc = compiled[k];
                    TCell c;
                    c.Col = tc.Col;
                    c.Style = tc.Style;
                    if (!cc.Expression) {
                        c.Kind = tc.Kind;
                        c.Number = tc.Number;
                        if (tc.Kind == TCellKind::Formula) c.Index = Res.AddFormulaEntry(OffsetFormula(Tpl.FormulaOf(tc).Text, Out - r, 0));
                    } else {
                        rtl::Variant v = Evaluate(cc, src, first, last);
                        // The handler may change the value before Store.
                        if (Rep.OnSetCellValue) {
                            TEXLCellInfo info{r, tc.Col, Out, tc.Col, &Res};
                            Rep.OnSetCellValue(&Rep, info, v);
                        }
                        Store(c, v, r);
                        if (c.Kind == TCellKind::Text && cc.Text.IsSingle() &&
                            cc.Text.Parts[0].Kind == TPart::TKind::DataField)
                            TextFieldCols.insert(c.Col);
                        if (c.Kind == TCellKind::Formula && cc.Text.IsSingle() && cc.Text.Parts[0].Kind == TPart::TKind::Total)
                            TotalCells.emplace_back(Out, c.Col);
                    }
                    cells.push_back(c);
                }
            }
            TRow& out = Res.AppendRow(Out);
            out.Cells = std::move(cells);
            if (trow) {
                out.Height = trow->Height;
                out.Hidden = trow->Hidden;
            }
            if (Rep.OnFormatCell) {
                // Columns are listed before any handler runs, so cells a handler adds or removes
                // do not change which columns are visited.
                std::vector<int> cols;
                for (const TCell& c : Res.RowAt(Out)->Cells)
                    if (c.Kind != TCellKind::Empty) cols.push_back(c.Col);
                for (int col : cols) {
                    TEXLCellInfo info{r, col, Out, col, &Res};
                    Rep.OnFormatCell(&Rep, info);
                }
            }
        }
        // Only merges lying wholly inside r1..r2 are copied, moved by base - r1.
        for (const TRange& m : Merges)
            if (m.Row1 >= r1 && m.Row2 <= r2) {
                TRange copy = m;
                copy.Row1 += base - r1;
                copy.Row2 += base - r1;
                Res.Merge(copy);
            }
    }

    // A null band, such as a header without a footer, emits nothing.
    void EmitBand(const TBandInfo* b, TSource src, int first, int last) {
        if (b) EmitBlock(b->Rows.Row1, b->Rows.Row2, src, first, last);
    }

    // prev holds each level's group value from when its header opened, and start holds the first
    // result row after that header. On a change at level k, footers close from the innermost level
    // out to k with the noted values of the previous record. Headers then reopen from k inward
    // with the new record. Example: levels Region and City going from (N,A) to (N,B) close and
    // reopen only City; going from (N,B) to (S,C) closes City then Region and reopens Region then
    // City. A footer's SUBTOTAL range includes inner footer rows, and the spreadsheet's SUBTOTAL
    // skips nested SUBTOTAL cells.
    void Detail() {
        int n = static_cast<int>(Headers.size());
        std::vector<int> start(static_cast<std::size_t>(n), 0);
        std::vector<rtl::Variant> prev(static_cast<std::size_t>(n));
        auto open = [&](int from) {
            for (int k = from; k < n; ++k) {
                prev[static_cast<std::size_t>(k)] = GroupFields[static_cast<std::size_t>(k)]->Value();
                EmitBand(Headers[static_cast<std::size_t>(k)], TSource::Live, 0, -1);
                start[static_cast<std::size_t>(k)] = Out + 1;
            }
        };
        auto close = [&](int downTo) {
            for (int k = n - 1; k >= downTo; --k)
                EmitBand(Footers[static_cast<std::size_t>(k)], TSource::Noted, start[static_cast<std::size_t>(k)], Out);
        };
        auto data = [&] {
            for (const TBandInfo* d : DataBands) EmitBand(d, TSource::Live, 0, -1);
        };
        // Ds is non-null here, because Run calls Detail only when haveRecords holds.
        int total = Ds->RecordCount(), done = 0;
        Ds->First();
        if (Ds->Eof()) return;
        PlaceOnce = false;
        open(0);
        data();
        for (;;) {
            // The snapshot is taken before Next, so footers closed by the next record's change,
            // and close(0) after the last record, see the group's last record.
            NoteRecord();
            Ds->Next();
            if (Ds->Eof()) break;
            ++done;
            // Reports progress every 512 records.
            if ((done & 511) == 0 && (Rep.Options & xlroShowProgress) && Rep.OnProgress) Rep.OnProgress(&Rep, done, total);
            int changed = n;
            for (int k = 0; k < n; ++k)
                if (!(GroupFields[static_cast<std::size_t>(k)]->Value() == prev[static_cast<std::size_t>(k)])) {
                    changed = k;
                    break;
                }
            if (changed < n) {
                close(changed);
                open(changed);
            }
            data();
        }
        close(0);
        PlaceOnce = true;
        if ((Rep.Options & xlroShowProgress) && Rep.OnProgress) Rep.OnProgress(&Rep, total, total);
    }

    // The template's frozen rows and print titles, moved to where their rows went; those
    // that fall into repeated rows are dropped.
    void PlaceViewAndTitles() {
        // Returns 0 for rows out of range and for rows not placed exactly once.
        auto placed = [&](int row) { return row >= 1 && row < static_cast<int>(Placed.size()) ? Placed[static_cast<std::size_t>(row)] : 0; };
        TSheetView view = Tpl.View();
        if (view.FrozenRows > 0) view.FrozenRows = placed(view.FrozenRows);
        Res.View() = view;
        TPageSetup& page = Res.PageSetup();
        if (page.PrintTitleFirst > 0) {
            page.PrintTitleFirst = placed(page.PrintTitleFirst);
            page.PrintTitleLast = placed(page.PrintTitleLast);
            // Print titles are cleared when the first row was not placed or the range ends up
            // inverted.
            if (!page.PrintTitleFirst || page.PrintTitleLast < page.PrintTitleFirst) page.PrintTitleFirst = page.PrintTitleLast = 0;
        }
    }

    // The order matters: CollectBands sets the bands and the repeating area that Compile needs,
    // and Compile must finish before any row is emitted. The page setup is copied before
    // PlaceViewAndTitles rewrites its title rows.
    int Run() {
        CollectBands();
        Compile();
        Res.PageSetup() = Tpl.PageSetup();
        for (int c = 1; c <= Tpl.ColumnCapacity(); ++c) {
            if (Tpl.ColumnWidth(c) > 0) Res.SetColumnWidth(c, Tpl.ColumnWidth(c));
            if (Tpl.ColumnHidden(c)) Res.SetColumnHidden(c, true);
        }
        bool haveRecords = Ds && Ds->Active() && !Ds->IsEmpty();
        if (haveRecords) {
            Ds->First();
            // Without a repeating area, the noted values stay those of the first record.
            NoteRecord();  // the summary of a report sees the last record; set below
        }
        int last = static_cast<int>(Rows.size());
        Placed.assign(static_cast<std::size_t>(last) + 1, 0);
        int detailFirst = 0, detailLast = -1;
        // The summary needs the last record's values; they are noted as the detail runs.
        for (int r = 1; r <= last;) {
            // The repeating area is checked before BandOfRow, because the bands inside it are laid
            // out only through Detail. detailFirst..detailLast give the summary's total range.
            if (HasDetail() && r == DetailTop) {
                detailFirst = Out + 1;
                if (haveRecords) Detail();
                detailLast = Out;
                r = DetailBottom + 1;
                continue;
            }
            const TBandInfo* b = BandOfRow(r);
            if (b && r == b->Rows.Row1) {
                std::uint8_t t = b->Band->BandType();
                if (t == xlrbtFirst) {
                    // The first band is moved back to the first record so that it shows live
                    // values from that record.
                    if (haveRecords) Ds->First();
                    EmitBand(b, haveRecords ? TSource::Live : TSource::None, 0, -1);
                } else if (t == xlrbtSummary) {
                    EmitBand(b, haveRecords ? TSource::Noted : TSource::None, detailFirst, detailLast);
                }
                // a footer without its header is not laid out
                r = b->Rows.Row2 + 1;
                continue;
            }
            if (Dropped(r)) {
                ++r;
                continue;
            }
            // Consecutive plain rows form one block, ending before a band, a dropped row or the
            // repeating area, so merges spanning them are copied.
            int end = r;
            while (end + 1 <= last && !BandOfRow(end + 1) && !Dropped(end + 1) &&
                   !(HasDetail() && end + 1 == DetailTop))
                ++end;
            EmitBlock(r, end, TSource::None, 0, -1);
            r = end + 1;
        }
        PlaceViewAndTitles();
        // Placed is moved out, so it is empty afterwards.
        Rep.placed_ = std::move(Placed);
        // Totals are computed here; unless LiveFormulas is set, each total cell's formula is then
        // replaced by its computed value.
        Res.Recalculate();
        if (!Rep.LiveFormulas)
            for (auto [row, col] : TotalCells) {
                // A total stays a number however long (SetValue would write a long one as text).
                const rtl::Variant v = Res.Value(row, col);
                if (v.VarType() == rtl::varDouble)
                    Res.SetNumber(row, col, v.AsDouble());
                else
                    Res.SetValue(row, col, v);
            }
        // The number of result rows written.
        return Out;
    }
};

TBandBuilder::TBandBuilder(TEXLReport& report) : impl_(std::make_unique<TImpl>(report)) {}
TBandBuilder::~TBandBuilder() = default;
int TBandBuilder::Build() { return impl_->Run(); }

}  // namespace xl
