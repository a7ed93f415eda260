/*
 * Writes a workbook as a BIFF stream built in memory and stored as the "Workbook" stream of a
 * compound file. SaveXls checks each sheet against the format's limits, recalculates stale
 * formulas and counts text cells. It then writes the global records: styles, one sheet entry per
 * sheet with a zero position, print titles, and the shared string table taken from the workbook's
 * string pool. Each sheet's substream follows, and its entry is patched with the position where
 * that substream begins. The model counts rows and columns from 1; every record stores them from
 * 0.
 */
#include "xl/XlsWriter.h"

#include "xl/BiffFormula.h"
#include "xl/BiffStyles.h"
#include "xl/CompoundFile.h"
#include "xl/FormulaTokens.h"

#include "rtl/Exceptions.h"

#include <cmath>
#include <vector>

namespace xl {

namespace {

// kind tells the globals (0x0005, from SaveXls) from a worksheet substream (0x0010, from
// WriteSheet); the other fields are the same for both.
void Bof(TBytes& out, unsigned kind) {
    TBytes b;
    b.U16(0x0600);
    b.U16(kind);
    b.U16(0x0DBB);
    b.U16(0x07CC);
    b.U32(0);
    b.U32(6);
    out.Record(0x0809, b);
}

void Eof(TBytes& out) { out.Record(0x000A, TBytes{}); }

// Subtracting 1 turns the model's 1-based row and column into the file's 0-based ones; the style
// index is mapped through BiffXfIndex.
void CellHead(TBytes& b, int row, int col, std::uint32_t style) {
    b.U16(static_cast<unsigned>(row - 1));
    b.U16(static_cast<unsigned>(col - 1));
    b.U16(BiffXfIndex(style));
}

void CheckLimits(const TSheet& sheet) {
    int rows = sheet.LastRow(), cols = sheet.LastColumn();
    // Merged ranges count too, since a merge can reach past the last used cell: a merge down to
    // row 70000 on a ten-row sheet still raises.
    for (const TRange& m : sheet.Merges()) {
        rows = std::max(rows, m.Row2);
        cols = std::max(cols, m.Col2);
    }
    if (rows > kMaxXlsRows || cols > kMaxXlsColumns)
        throw rtl::EInvalidOperation("Sheet \"" + sheet.Name() + "\" has " + std::to_string(rows) + " rows and " + std::to_string(cols) +
                                     " columns; an .xls file holds at most 65,536 rows and 256 columns. "
                                     "Save the report as .xlsx or .xlsm instead");
}

// The shared string table, split over CONTINUE records, and its index for readers.
void WriteSst(TBytes& out, const TWorkbook& book, std::uint32_t total) {
    const TStringPool& pool = book.Strings();
    TBytes cur;
    bool first = true;
    // The first record takes the table's own type and every later one the continuation type; cur
    // then starts empty again.
    auto flush = [&] {
        out.Record(first ? 0x00FC : 0x003C, cur);
        cur.Data.clear();
        first = false;
    };
    // The header holds the number of text cells, gathered by SaveXls, followed by the number of
    // distinct strings.
    cur.U32(total);
    cur.U32(pool.Count());
    // The index has one entry per bucket strings, with bucket at least 8: 2000 strings give 2000 /
    // 128 + 1 = 16.
    unsigned bucket = std::max(8u, pool.Count() / 128 + 1);
    TBytes ext;
    ext.U16(bucket);
    for (std::uint32_t i = 0; i < pool.Count(); ++i) {
        std::u16string s = ToUtf16(pool.Get(i));
        // A string's length, its flag byte and its first character stay in one record, so a string
        // that cannot start here moves to the next record.
        if (cur.Size() + 3 + (s.empty() ? 0 : 2) > kMaxRecordBody) flush();
        if (i % bucket == 0) {
            // The entry's stream position is where the current record's body will start
            // (out.Size() plus its 4-byte header) plus what the body holds so far; the next value
            // is the offset within the record.
            ext.U32(static_cast<std::uint32_t>(out.Size() + 4 + cur.Size()));
            ext.U16(static_cast<unsigned>(4 + cur.Size()));
            ext.U16(0);
        }
        cur.U16(static_cast<unsigned>(s.size()));
        cur.U8(0x01);
        for (char16_t c : s) {
            // A long string breaks between characters, never inside one.
            if (cur.Size() + 2 > kMaxRecordBody) {
                flush();
                cur.U8(0x01);  // a string going on in a CONTINUE record restates its width
            }
            cur.U16(c);
        }
    }
    // Writes the last, partly filled record; the index record follows it.
    flush();
    out.Record(0x00FF, ext);
}

void WriteFormula(TBytes& out, const TSheet& sheet, int row, const TCell& c) {
    const TFormulaCell& f = sheet.FormulaOf(c);
    TBytes tokens;
    try {
        // A compile error gains the cell name and the sheet name so the message points at the
        // formula.
        tokens = CompileBiffFormula(f.Text);
    } catch (const rtl::EConvertError& e) {
        throw rtl::EConvertError("Cell " + CellName(row, c.Col) + " of sheet \"" + sheet.Name() + "\": " + e.Message());
    }
    TBytes b;
    CellHead(b, row, c.Col, c.Style);
    using K = TCalcValue::TKind;
    const TCalcValue& v = f.Cached;
    bool text = false;
    // The cached result takes eight bytes. A number fills all of them; every other kind writes a
    // byte chosen by its kind first and ends in 0xFFFF. A non-empty text only marks that a string
    // record follows the formula record.
    switch (v.Kind) {
        case K::Number: b.F64(v.Number); break;
        case K::Text:
            // An empty text result is written like an empty value, with no string record after it.
            if (v.Text.empty()) {
                b.U8(3);
                b.Zeros(5);
            } else {
                b.U8(0);
                b.Zeros(5);
                text = true;
            }
            b.U16(0xFFFF);
            break;
        case K::Bool:
        case K::Error:
            b.U8(v.Kind == K::Bool ? 1 : 2);
            b.U8(0);
            b.U8(v.Kind == K::Bool ? (v.Number != 0 ? 1 : 0) : BiffErrorCode(v.Text));
            b.Zeros(3);
            b.U16(0xFFFF);
            break;
        case K::Empty:  // no value the engine could compute: an empty text until the program recalculates
            b.U8(3);
            b.Zeros(5);
            b.U16(0xFFFF);
            break;
    }
    b.U16(0x0001);  // always recalculate
    b.U32(0);
    b.U16(static_cast<unsigned>(tokens.Size()));
    b.Bytes(tokens.Data.data(), tokens.Size());
    // Checked after the tokens are appended, because the whole record body, not only the formula,
    // must fit.
    if (b.Size() > kMaxRecordBody)
        throw rtl::EConvertError("Cell " + CellName(row, c.Col) + " of sheet \"" + sheet.Name() + "\": the formula is too long for .xls (an .xlsx file keeps it)");
    out.Record(0x0006, b);
    if (text) {
        std::u16string s = ToUtf16(v.Text);
        if (s.size() > 4000) s.resize(4000);  // the cached text only; the formula recomputes the whole one
        TBytes str;
        PutUnicodeString(str, s, false);
        out.Record(0x0207, str);
    }
}

// Records go out in a fixed order: BOF, sheet settings, margins, page setup, column widths,
// dimensions, rows and cells, window, pane, selection, merges and EOF.
void WriteSheet(TBytes& out, const TSheet& sheet, bool selected) {
    Bof(out, 0x0010);
    const TPageSetup& page = sheet.PageSetup();
    // When either fit count is set, the settings record takes its other value.
    bool fit = page.FitToWidth || page.FitToHeight;
    TBytes ws;
    ws.U16(fit ? 0x05C1 : 0x04C1);
    out.Record(0x0081, ws);
    const unsigned margins[] = {0x0026, 0x0027, 0x0028, 0x0029};
    const double values[] = {page.LeftMargin, page.RightMargin, page.TopMargin, page.BottomMargin};
    for (int i = 0; i < 4; ++i) {
        TBytes m;
        m.F64(values[i]);
        out.Record(margins[i], m);
    }
    TBytes setup;
    setup.U16(static_cast<unsigned>(page.PaperSize));
    setup.U16(static_cast<unsigned>(page.Scale));
    setup.U16(1);
    setup.U16(static_cast<unsigned>(page.FitToWidth));
    setup.U16(static_cast<unsigned>(page.FitToHeight));
    setup.U16(page.Landscape ? 0x00 : 0x02);
    setup.U16(600);
    setup.U16(600);
    setup.F64(page.HeaderMargin);
    setup.F64(page.FooterMargin);
    setup.U16(1);
    out.Record(0x00A1, setup);
    // Only columns within the format's limit are written. A column with no set width (negative) is
    // skipped unless hidden, and a hidden one without a width gets 8.43. Widths are stored in
    // 1/256 of a character, so 10 gives 2560.
    for (int c = 1; c <= std::min(sheet.ColumnCapacity(), kMaxXlsColumns); ++c) {
        double width = sheet.ColumnWidth(c);
        bool hidden = sheet.ColumnHidden(c);
        if (width < 0 && !hidden) continue;
        TBytes b;
        b.U16(static_cast<unsigned>(c - 1));
        b.U16(static_cast<unsigned>(c - 1));
        b.U16(static_cast<unsigned>(std::lround((width > 0 ? width : 8.43) * 256)));
        b.U16(15);
        b.U16(hidden ? 1 : 0);
        b.U16(0);
        out.Record(0x007D, b);
    }
    // Written unchanged, the 1-based last row and column equal one past the last 0-based row and
    // column.
    int lastRow = sheet.LastRow(), lastCol = sheet.LastColumn();
    TBytes dim;
    dim.U32(0);
    dim.U32(static_cast<std::uint32_t>(lastRow));
    dim.U16(0);
    dim.U16(static_cast<unsigned>(lastCol));
    dim.U16(0);
    out.Record(0x0200, dim);

    int rows = std::min(sheet.RowCapacity(), kMaxXlsRows);
    // Rows go in blocks of 32 (rows 1–32, 33–64 and so on): first the block's row records, then
    // all the cells of those rows.
    for (int block = 1; block <= rows; block += 32) {
        int end = std::min(rows, block + 31);
        for (int r = block; r <= end; ++r) {
            const TRow* row = sheet.RowAt(r);
            // A row with no cells, no set height and no hidden flag needs no record.
            if (row->Cells.empty() && row->Height < 0 && !row->Hidden) continue;
            TBytes b;
            b.U16(static_cast<unsigned>(r - 1));
            // The row's first and last cells give its column span; the last is written one past
            // its 0-based column.
            b.U16(row->Cells.empty() ? 0 : row->Cells.front().Col - 1u);
            b.U16(row->Cells.empty() ? 0 : row->Cells.back().Col);
            // Heights are stored in twentieths of a point, so 15 points give 300; an unset height
            // writes 255.
            b.U16(row->Height >= 0 ? static_cast<unsigned>(std::lround(row->Height * 20)) : 255u);
            b.U16(0);
            b.U16(0);
            b.U16(0x0100u | (row->Hidden ? 0x20u : 0u) | (row->Height >= 0 ? 0x40u : 0u));
            b.U16(15);
            out.Record(0x0208, b);
        }
        for (int r = block; r <= end; ++r) {
            for (const TCell& c : sheet.RowAt(r)->Cells) {
                TBytes b;
                // Dates go out as their stored number, just like numbers. A text cell stores its
                // string pool index, which is also its position in the shared string table because
                // WriteSst writes the pool in index order.
                switch (c.Kind) {
                    case TCellKind::Empty:
                        CellHead(b, r, c.Col, c.Style);
                        out.Record(0x0201, b);
                        break;
                    case TCellKind::Number:
                    case TCellKind::Date:
                        CellHead(b, r, c.Col, c.Style);
                        b.F64(c.Number);
                        out.Record(0x0203, b);
                        break;
                    case TCellKind::Text:
                        CellHead(b, r, c.Col, c.Style);
                        b.U32(c.Index);
                        out.Record(0x00FD, b);
                        break;
                    case TCellKind::Boolean:
                    case TCellKind::Error:
                        CellHead(b, r, c.Col, c.Style);
                        // An error's code is looked up from its text in the string pool; the next
                        // byte tells an error from a boolean.
                        b.U8(c.Kind == TCellKind::Boolean ? (c.Number != 0 ? 1 : 0) : BiffErrorCode(sheet.Book().Strings().Get(c.Index)));
                        b.U8(c.Kind == TCellKind::Error ? 1 : 0);
                        out.Record(0x0205, b);
                        break;
                    case TCellKind::Formula: WriteFormula(out, sheet, r, c); break;
                }
            }
        }
    }
    // Frozen rows and columns: a pane split that cannot be dragged, the bottom right (or
    // the only moving) pane active.
    const TSheetView& view = sheet.View();
    // The frozen counts are clamped so the split stays inside the format's grid.
    const int frozenRows = std::min(view.FrozenRows, kMaxXlsRows - 1), frozenCols = std::min(view.FrozenCols, kMaxXlsColumns - 1);
    const bool frozen = frozenRows > 0 || frozenCols > 0;
    // The active pane is 0 with both rows and columns frozen, 2 with rows only, 1 with columns
    // only and 3 with none.
    const unsigned pane = frozenRows && frozenCols ? 0 : (frozenRows ? 2 : (frozenCols ? 1 : 3));
    TBytes w2;
    w2.U16((selected ? 0x06B6u : 0x00B6u) | (frozen ? 0x0108u : 0u));
    w2.U16(0);
    w2.U16(0);
    w2.U32(64);
    w2.U16(0);
    w2.U16(0);
    w2.U32(0);
    out.Record(0x023E, w2);
    if (frozen) {
        TBytes p;
        // The split sits after frozenCols columns and frozenRows rows, and the moving pane's top
        // row and left column start right there.
        p.U16(static_cast<unsigned>(frozenCols));
        p.U16(static_cast<unsigned>(frozenRows));
        p.U16(static_cast<unsigned>(frozenRows));
        p.U16(static_cast<unsigned>(frozenCols));
        p.U8(pane);
        p.U8(0);
        out.Record(0x0041, p);
    }
    TBytes sel;
    sel.U8(pane);
    // The active cell, clamped to the format's limits, followed by one selected range that covers
    // only that cell.
    sel.U16(static_cast<unsigned>(std::min(sheet.SelectedRow(), kMaxXlsRows) - 1));
    sel.U16(static_cast<unsigned>(std::min(sheet.SelectedCol(), kMaxXlsColumns) - 1));
    sel.U16(0);
    sel.U16(1);
    sel.U16(static_cast<unsigned>(std::min(sheet.SelectedRow(), kMaxXlsRows) - 1));
    sel.U16(static_cast<unsigned>(std::min(sheet.SelectedRow(), kMaxXlsRows) - 1));
    sel.U8(static_cast<unsigned>(std::min(sheet.SelectedCol(), kMaxXlsColumns) - 1));
    sel.U8(static_cast<unsigned>(std::min(sheet.SelectedCol(), kMaxXlsColumns) - 1));
    out.Record(0x001D, sel);
    const auto& merges = sheet.Merges();
    // Each record holds at most 1026 ranges of eight bytes each: 2500 merges make records of 1026,
    // 1026 and 448.
    for (std::size_t i = 0; i < merges.size(); i += 1026) {
        std::size_t n = std::min<std::size_t>(1026, merges.size() - i);
        TBytes b;
        b.U16(static_cast<unsigned>(n));
        for (std::size_t k = i; k < i + n; ++k) {
            b.U16(static_cast<unsigned>(merges[k].Row1 - 1));
            b.U16(static_cast<unsigned>(merges[k].Row2 - 1));
            b.U16(static_cast<unsigned>(merges[k].Col1 - 1));
            b.U16(static_cast<unsigned>(merges[k].Col2 - 1));
        }
        out.Record(0x00E5, b);
    }
    Eof(out);
}

// The rows printed on every page: a built-in name Print_Titles per sheet that has them,
// referring to the rows through the workbook's own sheets (SUPBOOK, EXTERNSHEET).
void WritePrintTitles(TBytes& out, const TWorkbook& book) {
    std::vector<int> sheets;
    for (int i = 0; i < book.SheetCount(); ++i) {
        const TPageSetup& page = book.Sheets(i)->PageSetup();
        // A sheet qualifies only when its title range starts at row 1 or later, is not reversed
        // and ends within the format's rows.
        if (page.PrintTitleFirst >= 1 && page.PrintTitleLast >= page.PrintTitleFirst && page.PrintTitleLast <= kMaxXlsRows)
            sheets.push_back(i);
    }
    if (sheets.empty()) return;
    TBytes supbook;
    supbook.U16(static_cast<unsigned>(book.SheetCount()));
    supbook.U16(0x0401);  // the workbook's own sheets
    out.Record(0x01AE, supbook);
    TBytes extern_;
    extern_.U16(static_cast<unsigned>(sheets.size()));
    // There is one reference entry per qualifying sheet, in sheet order; the name for sheets[k]
    // refers through entry k.
    for (int i : sheets) {
        extern_.U16(0);
        extern_.U16(static_cast<unsigned>(i));
        extern_.U16(static_cast<unsigned>(i));
    }
    out.Record(0x0017, extern_);
    for (std::size_t k = 0; k < sheets.size(); ++k) {
        const TPageSetup& page = book.Sheets(sheets[k])->PageSetup();
        TBytes name;
        name.U16(0x0020);  // built in
        name.U8(0);
        name.U8(1);        // the name is one character: the built-in code
        name.U16(11);      // the formula: one tArea3d
        name.U16(0);
        // The name is scoped to its own sheet, numbered from 1.
        name.U16(static_cast<unsigned>(sheets[k] + 1));
        name.Zeros(4);
        name.U8(0);     // compressed characters
        name.U8(0x07);  // Print_Titles
        name.U8(0x3B);  // tArea3d, reference class
        name.U16(static_cast<unsigned>(k));
        name.U16(static_cast<unsigned>(page.PrintTitleFirst - 1));
        name.U16(static_cast<unsigned>(page.PrintTitleLast - 1));
        name.U16(0);
        name.U16(static_cast<unsigned>(kMaxXlsColumns - 1));
        out.Record(0x0018, name);
    }
}

}  // namespace

void SaveXls(TWorkbook& book, const std::string& path) {
    std::uint32_t texts = 0;
    for (int i = 0; i < book.SheetCount(); ++i) {
        TSheet& s = *book.Sheets(i);
        CheckLimits(s);
        // Recalculating first makes each formula's cached value current before WriteFormula stores
        // it.
        if (s.NeedsRecalc()) s.Recalculate();
        // Every text cell is counted, repeats included, for the string table's header.
        for (int r = 1; r <= s.RowCapacity(); ++r)
            for (const TCell& c : s.RowAt(r)->Cells)
                if (c.Kind == TCellKind::Text) ++texts;
    }
    TBytes out;
    Bof(out, 0x0005);
    TBytes cp;
    cp.U16(1200);
    out.Record(0x0042, cp);
    TBytes w1;
    w1.U16(0);
    w1.U16(0);
    w1.U16(0x4000);
    w1.U16(0x2000);
    w1.U16(0x0038);
    w1.U16(0);
    w1.U16(0);
    w1.U16(1);
    w1.U16(0x0258);
    out.Record(0x003D, w1);
    TBytes dm;
    dm.U16(0);
    out.Record(0x0022, dm);
    WriteBiffStyles(out, book.Styles());
    std::vector<std::size_t> offsets;
    for (int i = 0; i < book.SheetCount(); ++i) {
        TBytes b;
        // This zero is the position of the sheet's substream, patched once that position is known.
        b.U32(0);
        b.U8(0);
        b.U8(0);
        PutUnicodeString(b, ToUtf16(book.Sheets(i)->Name()), true);
        // out.Size() + 4 is where this record's body, and so that zero, will sit after the
        // record's 4-byte header.
        offsets.push_back(out.Size() + 4);
        out.Record(0x0085, b);
    }
    WritePrintTitles(out, book);
    WriteSst(out, book, texts);
    Eof(out);
    for (int i = 0; i < book.SheetCount(); ++i) {
        // Patched just before the sheet is written, so the entry holds the position of the sheet's
        // BOF.
        out.Patch32(offsets[static_cast<std::size_t>(i)], static_cast<std::uint32_t>(out.Size()));
        // Only the first sheet is written as selected.
        WriteSheet(out, *book.Sheets(i), i == 0);
    }
    WriteCompoundFile(path, "Workbook", std::move(out.Data));
}

}  // namespace xl
