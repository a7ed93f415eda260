// TSheet: one worksheet of a TWorkbook. Cells are kept sparse, row by row, in 16 bytes
// each (column, kind, style index and an 8-byte number or text index); texts live in the
// workbook's string pool and styles in its style table. Rows and columns count from 1.
//
// Structural operations (insert, delete and copy rows and columns) behave as the
// spreadsheet program's: cells, styles, row heights, column widths and merged ranges move
// with their rows and columns, and formula references everywhere in the workbook follow
// (references past the change move, ranges spanning it widen or shrink, references to
// deleted cells become #REF!).
#pragma once

#include "xl/FormulaCalc.h"
#include "xl/FormulaTokens.h"
#include "xl/Range.h"
#include "xl/Style.h"

#include "rtl/Method.h"
#include "rtl/Variant.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xl {

class TWorkbook;

enum class TCellKind : std::uint8_t { Empty, Number, Text, Boolean, Date, Formula, Error };

struct TCell {
    std::uint16_t Col = 0;
    TCellKind Kind = TCellKind::Empty;
    std::uint8_t Spare = 0;
    std::uint32_t Style = 0;
    union {
        double Number;
        std::uint32_t Index;  // text: string pool index; formula: formula index; error: pool index of its text
    };
    TCell() : Number(0) {}
};
static_assert(sizeof(TCell) == 16, "cells stay compact");

struct TFormulaCell {
    std::string Text;  // without "="
    TCalcValue Cached;
    std::uint8_t State = 0;  // 0 to compute, 1 computing, 2 computed
};

struct TRow {
    std::vector<TCell> Cells;  // ascending columns
    float Height = -1;         // points; below 0 the default height
    bool Hidden = false;
};

struct TColumn {
    double Width = -1;  // characters; below 0 the default width
    bool Hidden = false;
};

struct TPageSetup {
    bool Landscape = false;
    int PaperSize = 9;  // A4
    int Scale = 100;
    int FitToWidth = 0;  // pages; 0 with FitToHeight 0: no fitting
    int FitToHeight = 0;
    double LeftMargin = 0.7, RightMargin = 0.7, TopMargin = 0.75, BottomMargin = 0.75;  // inches
    double HeaderMargin = 0.3, FooterMargin = 0.3;
    // Rows repeated at the top of every printed page (0: none).
    int PrintTitleFirst = 0, PrintTitleLast = 0;
    friend bool operator==(const TPageSetup&, const TPageSetup&) = default;
};

// How the sheet is viewed: the rows at the top and the columns at the left that stay in
// place while the rest scrolls (0: none).
struct TSheetView {
    int FrozenRows = 0, FrozenCols = 0;
    friend bool operator==(const TSheetView&, const TSheetView&) = default;
};

class TSheet {
public:
    TSheet(TWorkbook& book, std::string name);
    TSheet(const TSheet&) = delete;
    TSheet& operator=(const TSheet&) = delete;

    TWorkbook& Book() const noexcept { return *book_; }
    const std::string& Name() const noexcept { return name_; }
    void SetName(const std::string& name);

    // ---- cells
    const TCell* Find(int row, int col) const;
    // The value as the automation interface gives it: numbers as doubles, dates as
    // dates, texts, Booleans; a formula gives its cached value; a blank cell is empty.
    rtl::Variant Value(int row, int col) const;
    // The formula with its "=", or "" for a cell without one.
    std::string Formula(int row, int col) const;
    // The text a cell holds ("" unless it is a text cell).
    std::string Text(int row, int col) const;
    TCellKind Kind(int row, int col) const;

    // Writes a value as the automation interface does: empty or null clears the value
    // (the style stays), a text beginning with "=" becomes a formula, a date is written
    // as a date (the cell gets a date format unless it has one). A whole number of
    // sixteen to eighteen digits is written as its text (LongNumberText.h); SetNumber
    // writes any number as a number.
    void SetValue(int row, int col, const rtl::Variant& value);
    void SetNumber(int row, int col, double value);
    void SetText(int row, int col, std::string_view text);
    void SetBoolean(int row, int col, bool value);
    void SetDate(int row, int col, double value);
    // text without "="; raises rtl::EConvertError when it is not a formula.
    void SetFormula(int row, int col, std::string_view text);
    void ClearValue(int row, int col);

    std::uint32_t StyleAt(int row, int col) const;
    void SetStyle(int row, int col, std::uint32_t style);
    const TStyle& CellStyle(int row, int col) const;

    // ---- extent
    int LastRow() const noexcept;     // 0 for an empty sheet
    int LastColumn() const noexcept;  // 0 for an empty sheet
    const TRow* RowAt(int row) const { return row >= 1 && row <= static_cast<int>(rows_.size()) ? &rows_[row - 1] : nullptr; }
    int RowCapacity() const noexcept { return static_cast<int>(rows_.size()); }

    // ---- rows and columns
    double RowHeight(int row) const;  // below 0 for the default
    void SetRowHeight(int row, double points);
    bool RowHidden(int row) const;
    void SetRowHidden(int row, bool hidden);
    double ColumnWidth(int col) const;  // below 0 for the default
    // A width of 0 hides the column, as the automation interface does.
    void SetColumnWidth(int col, double chars);
    bool ColumnHidden(int col) const;
    void SetColumnHidden(int col, bool hidden);
    int ColumnCapacity() const noexcept { return static_cast<int>(cols_.size()); }

    void InsertRows(int at, int count);
    void DeleteRows(int first, int count);
    // Copies of the rows src..src+count-1 are inserted before row dest: values, styles,
    // heights and merges, formulas moved by the distance as a paste moves them.
    // With times above 1 the block is copied that many times, one copy under the other.
    void CopyRows(int src, int count, int dest, int times = 1);
    void InsertColumns(int at, int count);
    void DeleteColumns(int first, int count);
    void CopyColumns(int src, int count, int dest);

    // Width (height) from the text the cells show; a column without text keeps its width.
    void AutoFitColumn(int col);
    void AutoFitRow(int row);

    // ---- merges
    const std::vector<TRange>& Merges() const noexcept { return merges_; }
    // Raises rtl::EInvalidOperation naming both ranges when it overlaps a merge.
    void Merge(const TRange& range);
    void Unmerge(const TRange& range);

    // ---- borders, as the automation interface's Borders(index) of a range: the top edge
    // of a range is the top edge of its first row's cells, and so on.
    TBorderEdge Border(int row, int col, TBorderIndex index) const;
    void SetBorder(const TRange& range, TBorderIndex index, const TBorderEdge& edge);

    // ---- view and print
    void Select(int row, int col);
    int SelectedRow() const noexcept { return selRow_; }
    int SelectedCol() const noexcept { return selCol_; }
    TPageSetup& PageSetup() noexcept { return page_; }
    const TPageSetup& PageSetup() const noexcept { return page_; }
    // Frozen rows and columns and the print titles move with inserted and deleted rows
    // and columns as the spreadsheet program moves them.
    TSheetView& View() noexcept { return view_; }
    const TSheetView& View() const noexcept { return view_; }

    // ---- formulas
    const TFormulaCell& FormulaOf(const TCell& cell) const { return formulas_[cell.Index]; }
    // Computes the cached value of every formula of the sheet (other sheets' cells are
    // read as they stand). Runs in the order cells need each other; a cycle gives #REF!.
    void Recalculate();
    bool NeedsRecalc() const noexcept { return dirty_; }
    // Moves this sheet's formula references for a change in the named sheet.
    void ShiftReferences(const TShift& shift, const std::string& changedSheet);
    // Told of every insertion and deletion of this sheet's rows or columns once the
    // workbook has moved its cells, merges and references: whoever names rows of the
    // sheet from outside (a report's bands) follows them here.
    rtl::TMethod<void(const TShift&)> OnShift;

    // The text a cell shows, as far as the engine can tell: used for auto-fitting.
    std::string ShownText(int row, int col) const;

    // Appends a whole row at the end (the band engine's fast path). row must be past
    // every existing row.
    TRow& AppendRow(int row);
    std::uint32_t AddFormulaEntry(std::string text);

private:
    friend class TSheetCalc;
    TCell& At(int row, int col);
    TCell* FindMutable(int row, int col);
    void Release(TCell& cell);
    void CheckCell(int row, int col) const;
    void ShiftAll(const TShift& shift);
    void CopyCell(const TCell& from, TCell& to, int dRows, int dCols);

    TWorkbook* book_;
    std::string name_;
    std::vector<TRow> rows_;
    std::vector<TColumn> cols_;
    std::vector<TRange> merges_;
    // The lowest row any merge reaches, while known: a merge below it cannot overlap one,
    // so a sheet laid out downwards merges without comparing every earlier merge.
    int mergeBottom_ = 0;
    bool mergeBottomKnown_ = true;
    std::vector<TFormulaCell> formulas_;
    TPageSetup page_;
    TSheetView view_;
    int selRow_ = 1, selCol_ = 1;
    bool dirty_ = false;
};

}  // namespace xl
