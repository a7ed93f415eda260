// A rectangular block of cells by its corners, rows and columns counted from 1.
#pragma once

#include <string>
#include <string_view>

namespace xl {

struct TRange {
    int Row1 = 1, Col1 = 1, Row2 = 1, Col2 = 1;

    // "B2:C3" or "B2"; the corners are put in order ("C3:B2" is B2:C3). A text that is
    // not a cell range raises rtl::EConvertError naming it.
    static TRange Parse(std::string_view address);
    std::string Text() const;  // "B2:C3", or "B2" for one cell
    int Rows() const noexcept { return Row2 - Row1 + 1; }
    int Columns() const noexcept { return Col2 - Col1 + 1; }
    bool Contains(int row, int col) const noexcept { return row >= Row1 && row <= Row2 && col >= Col1 && col <= Col2; }
    bool Intersects(const TRange& o) const noexcept {
        return Row1 <= o.Row2 && o.Row1 <= Row2 && Col1 <= o.Col2 && o.Col1 <= Col2;
    }
    bool IsCell() const noexcept { return Row1 == Row2 && Col1 == Col2; }
    friend bool operator==(const TRange&, const TRange&) = default;
};

}  // namespace xl
