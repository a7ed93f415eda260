// The tokenizer of the Oracle dialect the system's SQL texts are written in: names,
// double-quoted names, string literals (quotes doubled inside), numbers, bind variables
// (:NAME), macros (&NAME) and operators; comments and white space are skipped. Every
// token knows where it stands (offset, line, column) so errors can point at it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ora {

enum class TTokenKind { Name, QuotedName, String, Number, Bind, Macro, Op, End };

struct TToken {
    TTokenKind Kind = TTokenKind::End;
    std::string Text;        // names as written; strings without quotes; binds and macros without ':' '&' (?N keeps its '?')
    std::size_t Offset = 0;  // where the token begins in the text
    std::size_t Length = 0;  // how many bytes of the text it covers
    int Line = 1, Column = 1;

    bool Is(TTokenKind kind) const noexcept { return Kind == kind; }
    // A name token that reads as the keyword (case ignored); quoted names never do.
    bool IsWord(std::string_view word) const noexcept;
    bool IsOp(std::string_view op) const noexcept { return Kind == TTokenKind::Op && Text == op; }
};

// Splits the text into tokens, ending with an End token. Raises ETranslateError (an
// EOraError) for an unterminated string, name or comment, for a NUL byte and for a
// character the dialect does not know, naming the line and column.
std::vector<TToken> Tokenize(std::string_view text);

// Case-insensitive comparison of ASCII keywords.
bool SameWord(std::string_view a, std::string_view b) noexcept;

}  // namespace ora
