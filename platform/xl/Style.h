// Cell styles: font, fill, borders per edge, number format, alignment and wrap. A
// workbook keeps each distinct style once in its TStyleTable; a cell carries only the
// style's index, so a million cells of a few dozen looks cost a few dozen styles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace xl {

// Colours are 0xRRGGBB; kAutoColor means "the program's automatic colour".
inline constexpr std::uint32_t kAutoColor = 0xFF000000u;

// Line styles and weights as the spreadsheet's automation interface names them
// (a continuous line of weight thin is the common cell border).
enum class TLineStyle : std::uint8_t { None, Continuous, Dash, Dot, Double, DashDot, DashDotDot, SlantDashDot };
enum class TBorderWeight : std::uint8_t { Hairline, Thin, Medium, Thick };

// Border edges, numbered as the automation interface numbers them.
enum class TBorderIndex : int { Left = 7, Top = 8, Bottom = 9, Right = 10 };

struct TBorderEdge {
    TLineStyle LineStyle = TLineStyle::None;
    TBorderWeight Weight = TBorderWeight::Thin;
    std::uint32_t Color = kAutoColor;
    friend bool operator==(const TBorderEdge&, const TBorderEdge&) = default;
};

struct TFont {
    std::string Name = "Arial";
    double Size = 10.0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strike = false;
    std::uint32_t Color = kAutoColor;
    friend bool operator==(const TFont&, const TFont&) = default;
};

enum class THAlign : std::uint8_t { General, Left, Center, Right, Fill, Justify, CenterAcross };
enum class TVAlign : std::uint8_t { Top, Center, Bottom, Justify };

struct TStyle {
    TFont Font;
    // Solid fill colour; kAutoColor is no fill.
    std::uint32_t FillColor = kAutoColor;
    TBorderEdge Left, Top, Bottom, Right;
    // The number format code, "General" when none.
    std::string NumberFormat = "General";
    THAlign HAlign = THAlign::General;
    TVAlign VAlign = TVAlign::Bottom;
    bool Wrap = false;
    friend bool operator==(const TStyle&, const TStyle&) = default;

    // The edge of a border index; an index other than 7–10 raises rtl::ERangeError.
    TBorderEdge& Edge(TBorderIndex index);
    const TBorderEdge& Edge(TBorderIndex index) const;
};

// True for a number format that shows a date or time (day, month, year, hour or second
// codes outside quoted text and brackets).
bool IsDateFormat(const std::string& code);

// The distinct styles of a workbook. Index 0 is always the default style.
class TStyleTable {
public:
    TStyleTable();
    // The index of the style, adding it when new.
    std::uint32_t Add(const TStyle& style);
    const TStyle& Get(std::uint32_t index) const;
    std::size_t Count() const noexcept { return styles_.size(); }
    // Whether the style's number format shows dates (kept per style, asked per cell).
    bool IsDate(std::uint32_t index) const { return isDate_.at(index); }

private:
    struct Hash {
        std::size_t operator()(const TStyle& s) const noexcept;
    };
    std::vector<TStyle> styles_;
    std::vector<bool> isDate_;
    std::unordered_map<TStyle, std::uint32_t, Hash> index_;
};

}  // namespace xl
