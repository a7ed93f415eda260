/*
 * Converts between a TRange and its A1 text: Parse reads both corners through the range helper
 * functions and puts them in order, and Text writes them back, giving just one cell name when both
 * corners match.
 */
#include "xl/Range.h"

#include "xl/EXLRangeFunctions.h"
#include "xl/FormulaTokens.h"

#include <algorithm>
#include <utility>

namespace xl {

TRange TRange::Parse(std::string_view address) {
    std::string first = EXLReportGetRangeFirst(address), last = EXLReportGetRangeLast(address);
    TRange r{EXLReportGetRangeRow(first), EXLReportGetRangeColumn(first), EXLReportGetRangeRow(last),
             EXLReportGetRangeColumn(last)};
    if (r.Row1 > r.Row2) std::swap(r.Row1, r.Row2);
    if (r.Col1 > r.Col2) std::swap(r.Col1, r.Col2);
    return r;
}

std::string TRange::Text() const {
    std::string a = CellName(Row1, Col1);
    return IsCell() ? a : a + ":" + CellName(Row2, Col2);
}

}  // namespace xl
