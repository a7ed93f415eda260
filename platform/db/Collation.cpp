/*
 * Compares texts for the data layer. Ordering is passed to the rtl Ansi comparison and sort-key
 * functions, while equality and prefix tests walk UTF-8 code points from both sides and fold case
 * with a small table.
 */
#include "db/Collation.h"

#include "rtl/Strings.h"
#include "rtl/Utf8.h"

namespace db {
namespace {

// Lowers ASCII capitals, Cyrillic А..Я, Cyrillic Ѐ..Џ (0x0401 Ё becomes 0x0451 ё) and Latin-1
// capitals except 0x00D7; any other code point is returned unchanged.
char32_t Fold(char32_t c) noexcept {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0x0410 && c <= 0x042F) return c + 32;  // А..Я
    if (c >= 0x0400 && c <= 0x040F) return c + 80;  // Ѐ..Џ (Ё among them)
    if (c >= 0x00C0 && c <= 0x00DE && c != 0x00D7) return c + 32;
    return c;
}

}  // namespace

int CollateTexts(std::string_view a, std::string_view b, bool ignoreCase) {
    // Identical texts return 0 without calling the collation.
    if (a == b) return 0;
    return ignoreCase ? rtl::AnsiCompareText(a, b) : rtl::AnsiCompareStr(a, b);
}

bool SameTexts(std::string_view a, std::string_view b, bool ignoreCase) noexcept {
    if (!ignoreCase) return a == b;
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // Equal bytes below 0x80 advance without decoding; anything else decodes one code point
        // from each side.
        if (a[i] == b[j] && static_cast<unsigned char>(a[i]) < 0x80) {
            ++i, ++j;
            continue;
        }
        const char32_t ca = rtl::Utf8Next(a, i), cb = rtl::Utf8Next(b, j);
        if (ca != cb && Fold(ca) != Fold(cb)) return false;
    }
    // Both texts must end together, so "ab" against "abc" is false.
    return i == a.size() && j == b.size();
}

bool StartsWithText(std::string_view text, std::string_view prefix, bool ignoreCase) noexcept {
    std::size_t i = 0, j = 0;
    while (j < prefix.size()) {
        if (i >= text.size()) return false;
        const char32_t ct = rtl::Utf8Next(text, i);
        const char32_t cp = rtl::Utf8Next(prefix, j);
        if (ct == cp) continue;
        if (!ignoreCase || Fold(ct) != Fold(cp)) return false;
    }
    return true;
}

void AppendSortKey(std::string& key, std::string_view text, bool ignoreCase) {
    rtl::AppendAnsiSortKey(key, text, ignoreCase);
}

}  // namespace db
