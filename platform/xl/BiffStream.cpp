/*
 * Turns UTF-8 text into UTF-16 units and writes them as length-prefixed strings for the binary
 * workbook format.
 */
#include "xl/BiffStream.h"

#include "rtl/Utf8.h"

namespace xl {

std::u16string ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t cp = rtl::Utf8Next(text, pos);
        // Code points above the basic plane become a surrogate pair: U+1F600 gives D83D, then
        // DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

void PutUnicodeString(TBytes& out, const std::u16string& s, bool shortLength) {
    // The length counts UTF-16 units, not characters.
    if (shortLength) out.U8(static_cast<unsigned>(s.size()));
    else out.U16(static_cast<unsigned>(s.size()));
    out.U8(0x01);
    for (char16_t c : s) out.U16(c);
}

}  // namespace xl
