/*
 * Decides by variant type whether a whole number in the 1e15 to 1e18 range gets digit text: 64-bit
 * integers give their own text, and floating values only when whole, printed with "%.0f".
 */
#include "xl/LongNumberText.h"

#include <cmath>
#include <cstdio>

namespace xl {

namespace {
constexpr double kShortest = 1e15, kBeyond = 1e18;
}

bool TryLongNumberText(const rtl::Variant& value, std::string& text) {
    const rtl::TVarType type = value.VarType();
    if (type == rtl::varInt64 || type == rtl::varUInt64) {
        const double magnitude = std::fabs(value.AsDouble());
        if (magnitude < kShortest || magnitude >= kBeyond) return false;
        text = value.AsString();  // the integer's own digits: a double rounds past 2^53
        return true;
    }
    if (type != rtl::varDouble && type != rtl::varSingle) return false;
    const double v = value.AsDouble();
    const double magnitude = std::fabs(v);
    // A NaN fails both comparisons.
    if (!(magnitude >= kShortest && magnitude < kBeyond) || std::floor(v) != v) return false;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    text = buf;
    return true;
}

}  // namespace xl
