// A block of a sheet seen through the cell range interface, so code that reads blocks
// (the template cell parser) can read a sheet's cells.
#pragma once

#include "xl/CellRangeSource.h"
#include "xl/Range.h"
#include "xl/Sheet.h"

namespace xl {

class TSheetRange : public TCellRangeSource {
public:
    TSheetRange(const TSheet& sheet, const TRange& range) : sheet_(sheet), range_(range) {}
    int FirstRow() const override { return range_.Row1; }
    int FirstColumn() const override { return range_.Col1; }
    int RowCount() const override { return range_.Rows(); }
    int ColumnCount() const override { return range_.Columns(); }
    // A formula cell gives its formula text, as the automation interface's Formula does;
    // other cells their values.
    rtl::Variant Cell(int row, int column) const override;

private:
    const TSheet& sheet_;
    TRange range_;
};

}  // namespace xl
