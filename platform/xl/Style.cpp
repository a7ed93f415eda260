/*
 * Resolves border indexes to a style's edges, recognises number formats that show dates, and keeps
 * each distinct style once. TStyleTable::Add looks a style up by its hash and equality. Only when
 * the style is new does it append it, record whether its format shows dates, and index it. The
 * vectors styles_ and isDate_ grow together, so one index reads both.
 */
#include "xl/Style.h"

#include "rtl/Exceptions.h"

#include <cctype>
#include <functional>

namespace xl {

// An index cast from any int outside 7–10 matches no case and reaches the throw after the switch.
TBorderEdge& TStyle::Edge(TBorderIndex index) {
    switch (index) {
        case TBorderIndex::Left: return Left;
        case TBorderIndex::Top: return Top;
        case TBorderIndex::Bottom: return Bottom;
        case TBorderIndex::Right: return Right;
    }
    throw rtl::ERangeError("Border index " + std::to_string(static_cast<int>(index)) + " is not an edge (7-10)");
}

// The non-const overload only returns a reference, so this one shares its lookup and its range
// error.
const TBorderEdge& TStyle::Edge(TBorderIndex index) const { return const_cast<TStyle*>(this)->Edge(index); }

bool IsDateFormat(const std::string& code) {
    bool quoted = false;
    int bracket = 0;
    // Example: "dd.mm.yyyy" is true at its first d. "General", "0.00", "[Red]0" and "0 \"days\""
    // are false, the last two because letters in brackets and quotes are skipped.
    for (std::size_t i = 0; i < code.size(); ++i) {
        char c = code[i];
        if (c == '"') quoted = !quoted;
        else if (quoted) continue;
        else if (c == '\\' || c == '_' || c == '*') ++i;  // the next character is literal
        else if (c == '[') ++bracket;
        else if (c == ']') --bracket;
        else if (bracket == 0) {
            char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (l == 'd' || l == 'm' || l == 'y' || l == 'h' || l == 's') return true;
        }
    }
    return false;
}

std::size_t TStyleTable::Hash::operator()(const TStyle& s) const noexcept {
    std::size_t h = std::hash<std::string>()(s.NumberFormat);
    // Each field's hash is folded into h with shifts and an added constant, so the order of the
    // fields affects the result.
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(std::hash<std::string>()(s.Font.Name));
    mix(std::hash<double>()(s.Font.Size));
    mix((s.Font.Bold ? 1u : 0u) | (s.Font.Italic ? 2u : 0u) | (s.Font.Underline ? 4u : 0u) | (s.Font.Strike ? 8u : 0u));
    mix(s.Font.Color);
    mix(s.FillColor);
    for (const TBorderEdge* e : {&s.Left, &s.Top, &s.Bottom, &s.Right})
        mix((static_cast<std::size_t>(e->LineStyle) << 40) | (static_cast<std::size_t>(e->Weight) << 32) | e->Color);
    mix((static_cast<std::size_t>(s.HAlign) << 8) | (static_cast<std::size_t>(s.VAlign) << 1) | (s.Wrap ? 1u : 0u));
    return h;
}

// Adding the default style first makes it index 0.
TStyleTable::TStyleTable() { Add(TStyle{}); }

std::uint32_t TStyleTable::Add(const TStyle& style) {
    auto it = index_.find(style);
    if (it != index_.end()) return it->second;
    auto index = static_cast<std::uint32_t>(styles_.size());
    styles_.push_back(style);
    isDate_.push_back(IsDateFormat(style.NumberFormat));
    index_.emplace(style, index);
    return index;
}

const TStyle& TStyleTable::Get(std::uint32_t index) const {
    if (index >= styles_.size()) throw rtl::ERangeError("Style index " + std::to_string(index) + " out of range");
    return styles_[index];
}

}  // namespace xl
