// Whole numbers longer than a spreadsheet keeps. A spreadsheet program holds fifteen
// significant digits of a number and shows a longer one in exponent form, so a card number
// (sixteen digits) laid out as a number would lose its last digit and read
// "7,82601E+15". The workbook engine therefore writes such numbers as text, whatever the
// field or entry they come from, and joins them into text with every digit.
#pragma once

#include "rtl/Variant.h"

#include <string>

namespace xl {

// When the value is a whole number of sixteen to eighteen digits (1e15 <= |value| <
// 1e18, up to the longest a 64-bit integer always holds), its decimal digits (with a
// leading "-" when negative) go into text and the answer is true. Any other value —
// fractions, shorter or longer numbers, dates, Booleans, texts, null — answers false and
// leaves text alone. Never throws.
bool TryLongNumberText(const rtl::Variant& value, std::string& text);

}  // namespace xl
