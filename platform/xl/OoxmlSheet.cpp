// The worksheet part, written row by row straight into the zip stream.
#include "xl/EXLRangeFunctions.h"
#include "xl/FormulaTokens.h"
#include "xl/OoxmlParts.h"

#include <algorithm>
#include <string>
#include <vector>

namespace xl {

namespace {

// Groups neighbouring columns that have the same width and hidden flag into one col element
// spanning min..max. A run whose width is unset (negative) and that is not hidden is skipped. The
// cols wrapper opens only when the first col is written, so a sheet with no column settings writes
// none. Example: widths 10, 10 and unset for columns 1..3 give one col with min=1, max=2 and
// width=10.
void WriteCols(TXmlWriter& w, const TSheet& sheet) {
    bool open = false;
    int n = sheet.ColumnCapacity();
    for (int c = 1; c <= n;) {
        double width = sheet.ColumnWidth(c);
        bool hidden = sheet.ColumnHidden(c);
        int last = c;
        while (last < n && sheet.ColumnWidth(last + 1) == width && sheet.ColumnHidden(last + 1) == hidden) ++last;
        if (width >= 0 || hidden) {
            if (!open) w.Raw("<cols>");
            open = true;
            w.Start("col");
            w.Attr("min", c);
            w.Attr("max", last);
            // ColumnWidth reports 0 for a hidden column, so a hidden column falls back to 8.43
            // here. That is the same value used when no width is known, because a width attribute
            // is always written.
            double shown = hidden ? (width > 0 ? width : 8.43) : width;
            w.AttrNum("width", shown < 0 ? 8.43 : shown);
            if (hidden) w.Attr("hidden", 1);
            // customWidth is written for any width that is not negative, including the 0 of a
            // hidden column.
            if (width >= 0) w.Attr("customWidth", 1);
            w.EndEmpty();
        }
        c = last + 1;
    }
    if (open) w.Raw("</cols>");
}

}  // namespace

// Writes the worksheet children in the fixed order SpreadsheetML expects: sheetPr, dimension,
// sheetViews, sheetFormatPr, cols, sheetData, mergeCells, pageMargins, pageSetup. The whole part
// goes through one writer that is flushed at the end.
void WriteSheetPart(TXmlWriter& w, const TSheet& sheet, bool selected) {
    const TWorkbook& book = sheet.Book();
    int lastRow = sheet.LastRow(), lastCol = sheet.LastColumn();
    // Column names are built once per used column, so each cell reference is just a name plus its
    // row number. Index 0 stays unused because columns count from 1.
    std::vector<std::string> names(static_cast<std::size_t>(lastCol) + 1);
    for (int c = 1; c <= lastCol; ++c) names[c] = ColumnName(c);
    const TPageSetup& page = sheet.PageSetup();

    w.Declaration();
    w.Start("worksheet");
    w.Attr("xmlns", "http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    w.Attr("xmlns:r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships");
    w.EndStart();
    // Written only when a fit is requested. It pairs with the fitToWidth and fitToHeight
    // attributes that pageSetup writes further down.
    if (page.FitToWidth || page.FitToHeight) w.Raw("<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr>");
    w.Start("dimension");
    // An empty sheet (LastRow or LastColumn is 0) gets "A1". With lastRow 5 and lastCol 3 the ref
    // is "A1:C5".
    w.Attr("ref", lastRow && lastCol ? "A1:" + CellName(lastRow, lastCol) : std::string("A1"));
    w.EndEmpty();
    w.Raw(selected ? "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\">" : "<sheetViews><sheetView workbookViewId=\"0\">");
    const TSheetView& view = sheet.View();
    // The clamp keeps topLeftCell (frozen count + 1) inside the sheet.
    const int frozenRows = std::min(view.FrozenRows, kMaxSheetRows - 1), frozenCols = std::min(view.FrozenCols, kMaxSheetColumns - 1);
    // Gives bottomRight when both rows and columns are frozen, bottomLeft for rows only, and
    // topRight for columns only. It is worked out before the pane is written because the selection
    // below names the same pane.
    const char* pane = frozenRows && frozenCols ? "bottomRight" : (frozenRows ? "bottomLeft" : "topRight");
    if (frozenRows || frozenCols) {
        w.Start("pane");
        if (frozenCols) w.Attr("xSplit", frozenCols);
        if (frozenRows) w.Attr("ySplit", frozenRows);
        w.Attr("topLeftCell", CellName(frozenRows + 1, frozenCols + 1));
        w.Attr("activePane", pane);
        w.Attr("state", "frozen");
        w.EndEmpty();
    }
    // The selected cell is both the active cell and the whole one-cell selection.
    std::string active = CellName(sheet.SelectedRow(), sheet.SelectedCol());
    w.Start("selection");
    if (frozenRows || frozenCols) w.Attr("pane", pane);
    w.Attr("activeCell", active);
    w.Attr("sqref", active);
    w.EndEmpty();
    w.Raw("</sheetView></sheetViews><sheetFormatPr defaultRowHeight=\"12.75\"/>");
    WriteCols(w, sheet);
    w.Raw("<sheetData>");
    // The loop runs to RowCapacity rather than LastRow, because a row that has only a height or a
    // hidden flag still needs a row element.
    int rows = sheet.RowCapacity();
    const auto& progress = sheet.Book().OnWriteProgress;
    for (int r = 1; r <= rows; ++r) {
        // Progress is reported every 4096 rows (at 4096, 8192, …). A final call after the loop
        // reports rows of rows.
        if (progress && (r & 4095) == 0) progress(r, rows);
        const TRow* row = sheet.RowAt(r);
        // A row with no cells, no height and no hidden flag gets no element at all.
        if (row->Cells.empty() && row->Height < 0 && !row->Hidden) continue;
        w.Raw("<row r=\"");
        w.Int(r);
        w.Raw("\"");
        if (row->Height >= 0) {
            w.AttrNum("ht", row->Height);
            w.Raw(" customHeight=\"1\"");
        }
        if (row->Hidden) w.Raw(" hidden=\"1\"");
        w.Raw(">");
        // Cells are kept sorted by column, so they come out in ascending reference order within
        // the row.
        for (const TCell& c : row->Cells) {
            w.Raw("<c r=\"");
            w.Raw(names[c.Col]);
            w.Int(r);
            w.Raw("\"");
            // Style 0 is the first cell format and is left implicit.
            if (c.Style) {
                w.Raw(" s=\"");
                w.Int(c.Style);
                w.Raw("\"");
            }
            switch (c.Kind) {
                // Each case writes its own closing text. The continue inside the switch moves on
                // to the next cell of the row.
                case TCellKind::Empty: w.Raw("/>"); continue;
                case TCellKind::Number:
                // A date is stored as a serial number and is written like any number; its look
                // comes from the date format of its style.
                case TCellKind::Date:
                    w.Raw("><v>");
                    w.Number(c.Number);
                    w.Raw("</v></c>");
                    continue;
                case TCellKind::Text:
                    // A text cell refers to the shared string part by its pool index, the same
                    // index WriteSharedStrings writes each text at.
                    w.Raw(" t=\"s\"><v>");
                    w.Int(c.Index);
                    w.Raw("</v></c>");
                    continue;
                case TCellKind::Boolean: w.Raw(c.Number != 0 ? " t=\"b\"><v>1</v></c>" : " t=\"b\"><v>0</v></c>"); continue;
                case TCellKind::Error:
                    w.Raw(" t=\"e\"><v>");
                    w.Text(book.Strings().Get(c.Index));
                    w.Raw("</v></c>");
                    continue;
                case TCellKind::Formula: {
                    const TFormulaCell& f = sheet.FormulaOf(c);
                    using K = TCalcValue::TKind;
                    const TCalcValue& v = f.Cached;
                    // The t attribute is chosen from the cached result and has to be written
                    // before the f child. A number needs no t. An empty cached result writes the
                    // formula without any v.
                    w.Raw(v.Kind == K::Text ? " t=\"str\"><f>" : v.Kind == K::Bool ? " t=\"b\"><f>" : v.Kind == K::Error ? " t=\"e\"><f>" : "><f>");
                    w.Text(f.Text);
                    w.Raw("</f>");
                    if (v.Kind == K::Number) {
                        w.Raw("<v>");
                        w.Number(v.Number);
                        w.Raw("</v>");
                    } else if (v.Kind == K::Bool) {
                        w.Raw(v.Number != 0 ? "<v>1</v>" : "<v>0</v>");
                    } else if (v.Kind == K::Text || v.Kind == K::Error) {
                        w.Raw("<v>");
                        w.Text(v.Text);
                        w.Raw("</v>");
                    }
                    w.Raw("</c>");
                    continue;
                }
            }
        }
        w.Raw("</row>");
    }
    if (progress) progress(rows, rows);
    w.Raw("</sheetData>");
    // mergeCells is written only when merges exist, because an empty element with count 0 is left
    // out.
    if (!sheet.Merges().empty()) {
        w.Start("mergeCells");
        w.Attr("count", static_cast<long long>(sheet.Merges().size()));
        w.EndStart();
        for (const TRange& m : sheet.Merges()) {
            w.Start("mergeCell");
            w.Attr("ref", m.Text());
            w.EndEmpty();
        }
        w.End("mergeCells");
    }
    w.Start("pageMargins");
    w.AttrNum("left", page.LeftMargin);
    w.AttrNum("right", page.RightMargin);
    w.AttrNum("top", page.TopMargin);
    w.AttrNum("bottom", page.BottomMargin);
    w.AttrNum("header", page.HeaderMargin);
    w.AttrNum("footer", page.FooterMargin);
    w.EndEmpty();
    w.Start("pageSetup");
    w.Attr("paperSize", page.PaperSize);
    // A scale of 100 is the default and is left out.
    if (page.Scale != 100) w.Attr("scale", page.Scale);
    if (page.FitToWidth || page.FitToHeight) {
        w.Attr("fitToWidth", page.FitToWidth);
        w.Attr("fitToHeight", page.FitToHeight);
    }
    w.Attr("orientation", page.Landscape ? "landscape" : "portrait");
    w.EndEmpty();
    w.End("worksheet");
    w.Flush(true);
}

}  // namespace xl
