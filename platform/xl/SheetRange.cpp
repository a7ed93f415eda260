/*
 * Maps a block position such as (1,1), the range's top-left cell, onto sheet coordinates, giving
 * formula text for formula cells.
 */
#include "xl/SheetRange.h"

#include "rtl/Exceptions.h"

namespace xl {

rtl::Variant TSheetRange::Cell(int row, int column) const {
    if (row < 1 || row > RowCount() || column < 1 || column > ColumnCount())
        throw rtl::ERangeError("Cell (" + std::to_string(row) + ", " + std::to_string(column) + ") is outside the block " + range_.Text());
    int r = range_.Row1 + row - 1, c = range_.Col1 + column - 1;
    if (sheet_.Kind(r, c) == TCellKind::Formula) return sheet_.Formula(r, c);
    return sheet_.Value(r, c);
}

}  // namespace xl
