// The style records of a binary workbook: fonts, number formats, cell formats (XF),
// the Normal style and the colour palette (the format keeps 56 colours; the styles'
// colours take palette places, and colours past 56 use the nearest one).
#pragma once

#include "xl/BiffStream.h"
#include "xl/Style.h"

namespace xl {

// The XF index of a style index: 15 style formats come first.
inline unsigned BiffXfIndex(std::uint32_t style) { return 15 + style; }
// The format keeps at most this many cell formats in a file that opens everywhere.
inline constexpr std::size_t kMaxBiffStyles = 4000;

// Appends FONT, FORMAT, XF, STYLE and PALETTE records for the table. More styles than
// kMaxBiffStyles raise rtl::EInvalidOperation naming the limit.
void WriteBiffStyles(TBytes& out, const TStyleTable& styles);

}  // namespace xl
