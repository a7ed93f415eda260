/*
 * Splits SQL text into tokens in one pass from left to right, keeping a running line number and
 * line start so each token gets its offset, line and column. Before the pass, the whole text is
 * refused at its first NUL byte. Comments and white space give no tokens, and every other byte
 * must begin a token or an error is thrown at once. The list always ends with an End token placed
 * just past the text, which the parser relies on as a sentinel. SameWord and TToken::IsWord do the
 * case-insensitive keyword tests used by the parser and writers.
 */
#include "ora/SqlLexer.h"

#include "ora/Translator.h"

#include <algorithm>
#include <cctype>

namespace ora {

// Lengths are compared first, then byte by byte after std::toupper, so "temp" matches "TEMP" but
// "tem" never matches "TEMP".
bool SameWord(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

bool TToken::IsWord(std::string_view word) const noexcept { return Kind == TTokenKind::Name && SameWord(Text, word); }

namespace {

// Bytes at or above 0x80 may start and continue a name, so the bytes of a multi-byte UTF-8 letter
// stay inside one name. Digits, '$' and '#' may continue a name but not start one.
bool IsNameStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool IsNameChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c >= 0x80; }

}  // namespace

std::vector<TToken> Tokenize(std::string_view s) {
    std::vector<TToken> out;
    std::size_t i = 0;
    int line = 1;
    std::size_t lineStart = 0;
    // Recounts line and column from the start of the text up to the offset instead of using the
    // running counters. This makes the NUL check, run before the pass, report the right place too.
    auto fail = [&](std::size_t at, const std::string& what) {
        int l = 1;
        std::size_t ls = 0;
        for (std::size_t k = 0; k < at && k < s.size(); ++k)
            if (s[k] == '\n') ++l, ls = k + 1;
        throw ETranslateError(what, l, static_cast<int>(at - ls) + 1);
    };
    // The engine reads a statement only up to a NUL byte: whatever followed would be lost
    // without a word, so the text is refused where the byte stands.
    if (const std::size_t nul = s.find('\0'); nul != std::string_view::npos) fail(nul, "a NUL character");
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // Newlines are taken before the general white-space case so that the line counter and line
        // start advance.
        if (c == '\n') {
            ++line;
            lineStart = ++i;
            continue;
        }
        if (std::isspace(c)) {
            ++i;
            continue;
        }
        // A line comment stops before its newline, which the newline branch then counts.
        if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            while (i < s.size() && s[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            const std::size_t end = s.find("*/", i + 2);
            if (end == std::string_view::npos) fail(i, "an unterminated comment");
            for (std::size_t k = i; k < end; ++k)
                if (s[k] == '\n') ++line, lineStart = k + 1;
            i = end + 2;
            continue;
        }
        TToken t;
        t.Offset = i;
        t.Line = line;
        t.Column = static_cast<int>(i - lineStart) + 1;
        if (IsNameStart(c)) {
            std::size_t j = i + 1;
            while (j < s.size() && IsNameChar(static_cast<unsigned char>(s[j]))) ++j;
            t.Kind = TTokenKind::Name;
            t.Text.assign(s.substr(i, j - i));
            i = j;
        } else if (c == '"') {
            const std::size_t end = s.find('"', i + 1);
            if (end == std::string_view::npos) fail(i, "an unterminated quoted name");
            t.Kind = TTokenKind::QuotedName;
            t.Text.assign(s.substr(i + 1, end - i - 1));
            i = end + 1;
        } else if (c == '\'') {
            std::string v;
            std::size_t j = i + 1;
            for (;;) {
                if (j >= s.size()) fail(i, "an unterminated string literal");
                if (s[j] == '\'') {
                    if (j + 1 < s.size() && s[j + 1] == '\'') {
                        v += '\'';
                        j += 2;
                        continue;
                    }
                    break;
                }
                if (s[j] == '\n') ++line, lineStart = j + 1;
                v += s[j++];
            }
            t.Kind = TTokenKind::String;
            t.Text = std::move(v);
            i = j + 1;
        } else if (std::isdigit(c) || (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            std::size_t j = i;
            while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
            // A dot is a decimal point unless another dot follows, so "1..5" gives 1, the ".."
            // operator and 5.
            if (j < s.size() && s[j] == '.' && !(j + 1 < s.size() && s[j + 1] == '.')) {
                ++j;
                while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
            }
            // The exponent is taken only when a digit follows, after an optional sign. In "1e" the
            // number is 1 and "e" becomes the next name.
            if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
                std::size_t k = j + 1;
                if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
                if (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) {
                    j = k;
                    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
                }
            }
            t.Kind = TTokenKind::Number;
            t.Text.assign(s.substr(i, j - i));
            i = j;
        } else if ((c == ':' || c == '&') && i + 1 < s.size() &&
                   (IsNameChar(static_cast<unsigned char>(s[i + 1])) || s[i + 1] == '"')) {
            // Digits count as name characters here, so ":1" is a bind named "1". The quoted form
            // takes the text between the double quotes.
            std::size_t j = i + 1;
            if (s[j] == '"') {
                const std::size_t end = s.find('"', j + 1);
                if (end == std::string_view::npos) fail(i, "an unterminated quoted name");
                t.Text.assign(s.substr(j + 1, end - j - 1));
                j = end + 1;
            } else {
                while (j < s.size() && IsNameChar(static_cast<unsigned char>(s[j]))) ++j;
                t.Text.assign(s.substr(i + 1, j - i - 1));
            }
            t.Kind = c == ':' ? TTokenKind::Bind : TTokenKind::Macro;
            // A bind keeps its name on the way to the engine, whose names hold no "#",
            // blank or punctuation.
            if (c == ':' && (t.Text.empty() || std::any_of(t.Text.begin(), t.Text.end(), [](char ch) {
                                 // Allowed are letters, digits, '_', '$' and bytes at or above
                                 // 0x80. So :A#B is refused, and so are :"A B" and the empty :"".
                                 const auto u = static_cast<unsigned char>(ch);
                                 return !(std::isalnum(u) || u == '_' || u == '$' || u >= 0x80);
                             })))
                fail(i, "the bind variable :" + t.Text);
            i = j;
        } else if (c == '?' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
            // A numbered bind of the server's own statements: ?1, ?2 …
            std::size_t j = i + 1;
            while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
            // Text keeps the '?' so "?1" stays apart from a bind written ":1". A '?' without a
            // digit falls to the operator list, which lacks it, and fails.
            t.Kind = TTokenKind::Bind;
            t.Text.assign(s.substr(i, j - i));
            i = j;
        } else {
            // Two-byte operators come first and the first match wins, so "<=" is never split into
            // "<" and "=". A lone ':' or '&' reaches this list only when no name follows it.
            static const char* const kOps[] = {"||", ":=", "<>", "!=", "^=", "<=", ">=", "=>", "**", "..", "(", ")",
                                                ",", ".", ";", "+", "-", "*", "/", "=", "<", ">", "%", "@", "&", ":"};
            bool found = false;
            for (const char* op : kOps) {
                const std::string_view o(op);
                if (s.substr(i, o.size()) == o) {
                    t.Kind = TTokenKind::Op;
                    t.Text.assign(o);
                    i += o.size();
                    found = true;
                    break;
                }
            }
            if (!found) fail(i, std::string("the character '") + static_cast<char>(c) + "'");
        }
        // Length covers the raw source, quotes and prefixes included: 'it''s' has Length 7 while
        // its Text has 4 bytes.
        t.Length = i - t.Offset;
        out.push_back(std::move(t));
    }
    // The End token sits at the text's size, one column past the last character, so an error at
    // the end points just after the text.
    TToken end;
    end.Kind = TTokenKind::End;
    end.Offset = s.size();
    end.Line = line;
    end.Column = static_cast<int>(s.size() - lineStart) + 1;
    out.push_back(end);
    return out;
}

}  // namespace ora
