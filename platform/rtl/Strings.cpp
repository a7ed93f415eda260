/*
 * Implements the rtl text functions over UTF-8 held in std::string. Byte-level helpers (trimming,
 * ASCII case, ordinal comparison, quoting, byte search) work on chars directly. The Ansi* variants
 * decode code points with Utf8Next, map them through ICU case functions and re-encode them with
 * Utf8Append. Linguistic ordering goes through one process-wide pair of ru_RU collators made on
 * first use. AnsiCompareText, AnsiCompareStr and AppendAnsiSortKey all share that pair, so sort
 * keys and pairwise comparisons agree. Positions returned are 1-based byte offsets, with 0 meaning
 * not found.
 */
#include "rtl/Strings.h"

#include "rtl/Utf8.h"

#include <unicode/coll.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

namespace rtl {
namespace {

// Compares as unsigned so UTF-8 lead and continuation bytes (0x80 and up) are never trimmed; as a
// signed char they would be negative and would pass the test.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Rebuilds s one code point at a time: Utf8Next decodes the code point at pos and moves pos past
// it, map gives the replacement, and Utf8Append encodes it. The reserve is only a guess, since a
// mapped code point may encode in a different number of bytes.
template <class Map>
std::string MapCodePoints(std::string_view s, Map map) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t pos = 0; pos < s.size();) Utf8Append(out, map(Utf8Next(s, pos)));
    return out;
}

// Simple case folding of each code point with ICU's default rules, one code point in and one out.
// It backs the case-insensitive equality, prefix, suffix and search functions, where "Ё" and "ё"
// fold alike but different letters such as "е" and "ё" stay different.
std::string Fold(std::string_view s) {
    return MapCodePoints(s, [](char32_t c) { return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT)); });
}

// One collator per strength for the process; the Russian rules put "ё" beside "е".
icu::Collator& RussianCollator(icu::Collator::ECollationStrength strength) {
    struct Holder {
        std::unique_ptr<icu::Collator> primary, tertiary;
    };
    // A function-local static initializer runs once, and thread-safely, on the first call, so both
    // collators exist before any caller uses them. Each status is reset before the next ICU call
    // because ICU functions do nothing when handed a status that already reports failure.
    static Holder holder = [] {
        Holder h;
        UErrorCode status = U_ZERO_ERROR;
        h.primary.reset(icu::Collator::createInstance(icu::Locale("ru", "RU"), status));
        status = U_ZERO_ERROR;
        h.tertiary.reset(icu::Collator::createInstance(icu::Locale("ru", "RU"), status));
        // The member named primary is given SECONDARY strength, which ignores case differences;
        // TERTIARY counts them.
        h.primary->setStrength(icu::Collator::SECONDARY);
        h.tertiary->setStrength(icu::Collator::TERTIARY);
        // The Russian tailoring moves Cyrillic ahead of Latin; the workstation's
        // collation keeps Latin first ("apple" before "арбуз"), so the scripts stay
        // in their standard order.
        const int32_t noReorder = UCOL_REORDER_CODE_NONE;
        status = U_ZERO_ERROR;
        h.primary->setReorderCodes(&noReorder, 1, status);
        status = U_ZERO_ERROR;
        h.tertiary->setReorderCodes(&noReorder, 1, status);
        return h;
    }();
    // Any strength other than TERTIARY gets the SECONDARY collator.
    return strength == icu::Collator::TERTIARY ? *holder.tertiary : *holder.primary;
}

// Returns -1, 0 or 1. If ICU reports a failure, the texts fall back to plain byte order. At
// SECONDARY strength collation equality is final, so "Apple" and "apple" give 0. At TERTIARY
// strength equal results are split by bytes, so only identical texts give 0.
int Collate(std::string_view a, std::string_view b, icu::Collator::ECollationStrength strength) {
    UErrorCode status = U_ZERO_ERROR;
    const auto r = RussianCollator(strength).compareUTF8(
        icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
        icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (U_FAILURE(status)) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    if (r == UCOL_EQUAL && strength == icu::Collator::SECONDARY) return 0;
    if (r == UCOL_EQUAL) {
        // Collation-equal but different texts are ordered by bytes so sorting is total.
        const int c = a.compare(b);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return r == UCOL_LESS ? -1 : 1;
}

}  // namespace

// Scans from both ends toward each other. The second loop stops at b, so an all-blank input gives
// an empty string: for " \t\n", b reaches 3 and e stays 3.
std::string Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsTrimmed(s[b])) ++b;
    while (e > b && IsTrimmed(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

std::string TrimLeft(std::string_view s) {
    std::size_t b = 0;
    while (b < s.size() && IsTrimmed(s[b])) ++b;
    return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s) {
    std::size_t e = s.size();
    while (e > 0 && IsTrimmed(s[e - 1])) --e;
    return std::string(s.substr(0, e));
}

// ASCII only: the bytes of multibyte UTF-8 characters lie outside a–z and pass through unchanged,
// so "ёa" becomes "ёA".
std::string UpperCase(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

std::string LowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

// Maps each code point through u_toupper, a one-to-one simple mapping, so no character expands
// into several.
std::string AnsiUpperCase(std::string_view s) {
    return MapCodePoints(s, [](char32_t c) { return static_cast<char32_t>(u_toupper(static_cast<UChar32>(c))); });
}

std::string AnsiLowerCase(std::string_view s) {
    return MapCodePoints(s, [](char32_t c) { return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))); });
}

int CompareStr(std::string_view a, std::string_view b) noexcept {
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Folds a–z to A–Z on both sides and then compares unsigned bytes, so letters sort as capitals.
// For example, "a" (0x41 after folding) orders before "_" (0x5F), although the raw 'a' is 0x61. On
// a common prefix the shorter text is less.
int CompareText(std::string_view a, std::string_view b) noexcept {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto ca = static_cast<unsigned char>(a[i]);
        auto cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'a' && ca <= 'z') ca -= 32;
        if (cb >= 'a' && cb <= 'z') cb -= 32;
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// The size check lets texts of different lengths return without a scan; CompareText gives 0 only
// for equal lengths anyway.
bool SameText(std::string_view a, std::string_view b) noexcept {
    return a.size() == b.size() && CompareText(a, b) == 0;
}

// Case-insensitive linguistic order. Texts equal apart from case return 0 with no byte tie-break,
// so distinct strings can compare equal here.
int AnsiCompareText(std::string_view a, std::string_view b) { return Collate(a, b, icu::Collator::SECONDARY); }
int AnsiCompareStr(std::string_view a, std::string_view b) { return Collate(a, b, icu::Collator::TERTIARY); }

// Writes at the end of key and leaves what is already there, so a caller can build a composite key
// field by field. The first attempt reserves 64 bytes plus 4 per input byte (72 for "ab").
// getSortKey returns the length it needs; only when that exceeds the space is the buffer grown to
// exactly that length and the key made again.
void AppendAnsiSortKey(std::string& key, std::string_view s, bool ignoreCase) {
    const icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
    icu::Collator& collator = RussianCollator(ignoreCase ? icu::Collator::SECONDARY : icu::Collator::TERTIARY);
    const std::size_t at = key.size();
    key.resize(at + 64 + 4 * s.size());
    int32_t n = collator.getSortKey(u, reinterpret_cast<uint8_t*>(key.data() + at), static_cast<int32_t>(key.size() - at));
    if (n > static_cast<int32_t>(key.size() - at)) {
        key.resize(at + static_cast<std::size_t>(n));
        n = collator.getSortKey(u, reinterpret_cast<uint8_t*>(key.data() + at), n);
    }
    // The key ends with a zero byte and holds none before it; it is dropped so keys
    // compare with shorter-first on a common prefix, as the collator does.
    key.resize(at + static_cast<std::size_t>(n > 0 ? n - 1 : 0));
    // The separating zero sorts below every key byte, so a text whose collation key is a prefix of
    // another's still orders first.
    if (!ignoreCase) {
        // Collation-equal texts are ordered by their bytes, as AnsiCompareStr orders them.
        key.push_back('\0');
        key.append(s);
    }
}

// A quick match with ASCII folding comes first. If that fails and neither text has a byte of 128
// or more, full folding could not change the answer, so folding both texts is skipped.
bool AnsiSameText(std::string_view a, std::string_view b) {
    if (a.size() == b.size() && SameText(a, b)) return true;
    if (!HasHighBytes(a) && !HasHighBytes(b)) return false;
    return Fold(a) == Fold(b);
}

bool AnsiSameStr(std::string_view a, std::string_view b) noexcept { return a == b; }

// Folds both whole texts and matches the prefix on folded bytes; a folded prefix longer than the
// folded text compares unequal.
bool AnsiStartsText(std::string_view prefix, std::string_view s) {
    const std::string fp = Fold(prefix), fs = Fold(s);
    return fs.compare(0, fp.size(), fp) == 0;
}

bool AnsiContainsText(std::string_view s, std::string_view part) { return AnsiPosText(part, s) != 0; }

// offset is 1-based like the result. Pos("b", "abcb", 3) searches from index 2, finds index 3 and
// returns 4. An empty sub, an offset of 0 or an offset past the end gives 0.
std::size_t Pos(std::string_view sub, std::string_view s, std::size_t offset) noexcept {
    if (sub.empty() || offset == 0 || offset > s.size()) return 0;
    const auto p = s.find(sub, offset - 1);
    return p == std::string_view::npos ? 0 : p + 1;
}

// Tries each code-point start of s. The window folds characters from pos until it holds at least
// as many bytes as the folded pattern, then compares bytes. In "xЁж" with sub "ё", the window at
// pos 0 grows to "xё" (3 bytes) and fails; at pos 1 it is "ё", so the result is 2.
std::size_t AnsiPosText(std::string_view sub, std::string_view s) {
    if (sub.empty()) return 0;
    // Fold character by character so the position found maps back to the original text.
    const std::string fsub = Fold(sub);
    for (std::size_t pos = 0; pos < s.size();) {
        std::string window;
        std::size_t scan = pos;
        while (scan < s.size() && window.size() < fsub.size()) {
            const char32_t c = Utf8Next(s, scan);
            Utf8Append(window, static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT)));
        }
        if (window == fsub) return pos + 1;
        // Advances pos by one whole code point so the next window never starts inside a multibyte
        // character.
        Utf8Next(s, pos);
    }
    return 0;
}

// An empty oldPattern returns s unchanged; the loop could make no progress on it. Without
// rfReplaceAll only the first match is replaced. With it, scanning resumes after each replacement,
// so inserted text is never searched again.
std::string StringReplace(std::string_view s, std::string_view oldPattern, std::string_view newPattern,
                          unsigned flags) {
    if (oldPattern.empty()) return std::string(s);
    std::string out;
    out.reserve(s.size());
    const bool ignoreCase = (flags & rfIgnoreCase) != 0;
    std::size_t pos = 0;
    while (pos < s.size()) {
        std::size_t found;
        std::size_t matchLen = oldPattern.size();
        if (ignoreCase) {
            // Searches the rest of s from pos and turns the 1-based result p into an absolute
            // index: pos 5 and p 3 give found 7.
            const std::size_t p = AnsiPosText(oldPattern, s.substr(pos));
            found = p == 0 ? std::string_view::npos : pos + p - 1;
            if (found != std::string_view::npos) {
                // The match spans as many characters as the pattern has.
                const std::size_t chars = Utf8Length(oldPattern);
                matchLen = Utf8Offset(s.substr(found), chars);
            }
        } else {
            found = s.find(oldPattern, pos);
        }
        if (found == std::string_view::npos) break;
        out.append(s.substr(pos, found - pos));
        out.append(newPattern);
        pos = found + matchLen;
        if (!(flags & rfReplaceAll)) break;
    }
    // Clamps pos to the end before appending the unmatched tail.
    out.append(s.substr(std::min(pos, s.size())));
    return out;
}

std::string QuotedStr(std::string_view s) { return AnsiQuotedStr(s, '\''); }

// Each occurrence of quote inside the text is doubled, and the whole is enclosed in a pair: with
// '\'' the text it's becomes 'it''s'.
std::string AnsiQuotedStr(std::string_view s, char quote) {
    std::string out;
    out.reserve(s.size() + 2);
    out += quote;
    for (char c : s) {
        out += c;
        if (c == quote) out += quote;
    }
    out += quote;
    return out;
}

// Reverses AnsiQuotedStr: "'it''s' more" gives "it's", and everything after the closing quote is
// dropped. An opening quote with no closing one returns the input as given, quotes included.
std::string AnsiDequotedStr(std::string_view s, char quote) {
    if (s.empty() || s.front() != quote) return std::string(s);
    std::string out;
    std::size_t i = 1;
    for (; i < s.size(); ++i) {
        if (s[i] == quote) {
            if (i + 1 < s.size() && s[i + 1] == quote) {
                out += quote;
                ++i;
            } else {
                return out;  // closing quote; the rest is dropped as the platform does
            }
        } else {
            out += s[i];
        }
    }
    return std::string(s);  // no closing quote: not a quoted text
}

std::string StringOfChar(char ch, std::size_t count) { return std::string(count, ch); }

// substr clamps to the length of s, so a prefix longer than s compares unequal instead of
// throwing.
bool StartsStr(std::string_view prefix, std::string_view s) noexcept { return s.substr(0, prefix.size()) == prefix; }
bool EndsStr(std::string_view suffix, std::string_view s) noexcept {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}
// Folds both texts, then compares their tails as bytes.
bool EndsText(std::string_view suffix, std::string_view s) {
    const std::string fs = Fold(s), fx = Fold(suffix);
    return fs.size() >= fx.size() && fs.compare(fs.size() - fx.size(), fx.size(), fx) == 0;
}

bool HasHighBytes(std::string_view s) noexcept {
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Checks the Cyrillic, Cyrillic Supplement and Cyrillic Extended-A and -B blocks. A code point
// counts only when u_isalpha accepts it, so non-letters inside those blocks are skipped.
bool HasCyrillic(std::string_view s) noexcept {
    for (std::size_t pos = 0; pos < s.size();) {
        const char32_t c = Utf8Next(s, pos);
        if ((c >= 0x0400 && c <= 0x052F) || (c >= 0x2DE0 && c <= 0x2DFF) || (c >= 0xA640 && c <= 0xA69F)) {
            if (u_isalpha(static_cast<UChar32>(c))) return true;
        }
    }
    return false;
}

}  // namespace rtl
