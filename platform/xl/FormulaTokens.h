// Formula text as tokens, and the reference arithmetic that row and column operations
// need. Formula texts are kept without the leading "=" ("SUM(E5:E9)*2").
//
// Tokenising raises rtl::EConvertError naming the formula when the text cannot be a
// formula (an unterminated string, a character that belongs to no token).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace xl {

// A cell reference or a range of cells; rows and columns count from 1.
struct TRef {
    int Row1 = 1, Col1 = 1, Row2 = 1, Col2 = 1;
    bool AbsRow1 = false, AbsCol1 = false, AbsRow2 = false, AbsCol2 = false;
    bool IsRange = false;  // written with ":"
    bool Broken = false;   // the cells it named were deleted: written as #REF!
    std::string Sheet;     // empty: the formula's own sheet
};

enum class TTokenKind { Number, String, Bool, Error, Ref, Func, Name, Op, LParen, RParen, Comma };

struct TFormulaToken {
    TTokenKind Kind = TTokenKind::Op;
    std::string Text;  // as written (function names upper-cased, strings unquoted)
    double Number = 0;
    TRef Ref;
};

std::vector<TFormulaToken> TokenizeFormula(std::string_view formula);
// The text of the tokens, references written from their current fields.
std::string FormulaText(const std::vector<TFormulaToken>& tokens);

// The column letters of a column number (1 "A", 27 "AA").
std::string ColumnName(int column);
// "K14" from (14, 11).
std::string CellName(int row, int column);

// How a sheet's structure changed: rows (or columns) inserted before position At
// (Count > 0), or the Count rows (columns) from At on deleted (Count < 0 means -Count
// deleted).
struct TShift {
    bool Rows = true;
    int At = 1;
    int Count = 0;
};

// Moves the span first..last of rows (columns) through the change as the spreadsheet
// moves a range: past the change it moves, an insertion inside widens it, a deletion
// inside shrinks it. False, leaving both unchanged, when every row of it was deleted.
bool ShiftSpan(int& first, int& last, const TShift& shift);

// The formula with its references to the changed sheet moved as the spreadsheet moves
// them: references past the change move, ranges that span it widen or shrink, references
// to deleted cells become #REF!. ownSheet tells whether references without a sheet name
// point at the changed sheet; changedSheet is its name. Returns the text unchanged when
// nothing moved.
std::string ShiftFormula(std::string_view formula, const TShift& shift, bool ownSheet, std::string_view changedSheet);

// The formula as copied by (rows, columns): relative parts move, absolute ones stay; a
// reference moved off the sheet becomes #REF!.
std::string OffsetFormula(std::string_view formula, int rows, int columns);

}  // namespace xl
