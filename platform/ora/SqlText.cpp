/*
 * Finds and rewrites the &macro and :bind names and the top-level ORDER BY and WHERE clauses of a
 * statement text. Scan walks the raw characters, skips quoted and commented stretches, and reports
 * the span of each name it finds. Names collects those names, and Replace splices substitutes into
 * the text by offset. The clause edits instead tokenize the text, tag each token with its
 * parenthesis depth in a TClauseMap, and look only at depth-0 tokens, so subqueries are left
 * untouched. Each edit copies the original text before and after the changed span unchanged.
 */
#include "ora/SqlText.h"

#include "ora/SqlLexer.h"

#include <cctype>

namespace ora {

namespace {

// Any byte with the high bit set also continues a name.
bool NameChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c >= 0x80; }

// Calls found(kind, start, end) for every &name and :name outside literals and comments;
// start is the offset of '&' or ':', end the offset after the name.
template <class F>
void Scan(std::string_view s, F found) {
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        // A quote with no closing partner ends the scan, so nothing after it is reported.
        if (c == '\'' || c == '"') {
            const std::size_t end = s.find(c, i + 1);
            if (end == std::string_view::npos) return;
            i = end + 1;
            continue;
        }
        if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            const std::size_t end = s.find('\n', i);
            if (end == std::string_view::npos) return;
            // Stops on the newline rather than past it; the next pass steps over it as an ordinary
            // character.
            i = end;
            continue;
        }
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            const std::size_t end = s.find("*/", i + 2);
            if (end == std::string_view::npos) return;
            i = end + 2;
            continue;
        }
        // A ':' directly after another ':' or a name character is skipped, so 'x::y' and 'a:b'
        // report nothing. In ':=' the next character is not a name character, so it fails too.
        // Example: in 'v := :id' only ':id' is found, with start at its ':' and end after 'd'.
        if ((c == '&' || c == ':') && i + 1 < s.size() && NameChar(static_cast<unsigned char>(s[i + 1])) &&
            !(c == ':' && i > 0 && (s[i - 1] == ':' || NameChar(static_cast<unsigned char>(s[i - 1]))))) {
            std::size_t j = i + 1;
            while (j < s.size() && NameChar(static_cast<unsigned char>(s[j]))) ++j;
            found(c, i, j);
            i = j;
            continue;
        }
        ++i;
    }
}

std::vector<std::string> Names(std::string_view text, char kind) {
    std::vector<std::string> out;
    Scan(text, [&](char k, std::size_t start, std::size_t end) {
        if (k != kind) return;
        const std::string name(text.substr(start + 1, end - start - 1));
        // Duplicates are compared with SameWord, and the first spelling seen is the one kept.
        for (const std::string& n : out)
            if (SameWord(n, name)) return;
        out.push_back(name);
    });
    return out;
}

// Top-level tokens of a statement (depth 0), with their offsets.
struct TClauseMap {
    std::vector<TToken> tokens;
    std::vector<int> depth;
};

// A ')' is pushed with the depth outside it, because the decrement comes first. A '(' is pushed
// before the increment, so it also gets the outer depth. The brackets of a top-level subquery are
// therefore at depth 0 and its contents at 1.
TClauseMap MapClauses(std::string_view sql) {
    TClauseMap m;
    m.tokens = Tokenize(sql);
    int d = 0;
    for (const TToken& t : m.tokens) {
        if (t.IsOp(")")) --d;
        m.depth.push_back(d);
        if (t.IsOp("(")) ++d;
    }
    return m;
}

bool EndsClause(const TToken& t) {
    // FOR, CONNECT and START also end a clause, so a WHERE condition stops before FOR UPDATE,
    // CONNECT BY or START WITH.
    static const char* const kWords[] = {"GROUP", "HAVING", "ORDER", "UNION", "MINUS", "INTERSECT", "FOR", "CONNECT", "START"};
    for (const char* w : kWords)
        if (t.IsWord(w)) return true;
    return t.Is(TTokenKind::End) || t.IsOp(";");
}

}  // namespace

std::vector<std::string> MacroNames(std::string_view text) { return Names(text, '&'); }
std::vector<std::string> ParamNames(std::string_view text) { return Names(text, ':'); }

namespace {
std::string Replace(std::string_view text, char which, const std::function<std::optional<std::string>(std::string_view)>& value) {
    std::string out;
    // last is the offset up to which text has been copied. A name that value() declines is not
    // copied here; it goes out with the next gap. Example: 'a &x b' with x giving '1' yields 'a '
    // then '1', and the final append adds ' b'.
    std::size_t last = 0;
    Scan(text, [&](char kind, std::size_t start, std::size_t end) {
        if (kind != which) return;
        const auto v = value(text.substr(start + 1, end - start - 1));
        if (!v) return;
        out.append(text.substr(last, start - last));
        out += *v;
        last = end;
    });
    out.append(text.substr(last));
    return out;
}
}  // namespace

std::string ExpandMacros(std::string_view text, const std::function<std::optional<std::string>(std::string_view)>& value) {
    return Replace(text, '&', value);
}

std::string ReplaceBinds(std::string_view text, const std::function<std::optional<std::string>(std::string_view)>& value) {
    return Replace(text, ':', value);
}

namespace {
// [begin, end) of the top-level ORDER BY clause, or nothing.
bool FindOrderBy(const TClauseMap& m, std::size_t& begin, std::size_t& end, std::size_t& listBegin) {
    for (std::size_t i = 0; i + 1 < m.tokens.size(); ++i) {
        if (m.depth[i] != 0 || !m.tokens[i].IsWord("ORDER") || !m.tokens[i + 1].IsWord("BY")) continue;
        begin = m.tokens[i].Offset;
        // The list starts right after BY, so the slice GetOrderBy returns excludes the keywords.
        listBegin = m.tokens[i + 1].Offset + m.tokens[i + 1].Length;
        std::size_t k = i + 2;
        while (!(m.depth[k] == 0 && (m.tokens[k].Is(TTokenKind::End) || m.tokens[k].IsWord("FOR") || m.tokens[k].IsOp(";"))))
            ++k;
        // With no tokens between BY and the stop token, end falls back to listBegin, which gives
        // an empty list.
        end = k > i + 2 ? m.tokens[k - 1].Offset + m.tokens[k - 1].Length : listBegin;
        return true;
    }
    return false;
}

std::string TrimText(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return std::string(s.substr(a, b - a));
}
}  // namespace

std::string GetOrderBy(std::string_view sql) {
    const TClauseMap m = MapClauses(sql);
    std::size_t begin = 0, end = 0, list = 0;
    if (!FindOrderBy(m, begin, end, list)) return "";
    return TrimText(sql.substr(list, end - list));
}

std::string SetOrderBy(std::string_view sql, std::string_view fields) {
    const TClauseMap m = MapClauses(sql);
    const std::string f = TrimText(fields);
    std::size_t begin = 0, end = 0, list = 0;
    // Everything from end onward, such as a FOR UPDATE clause, is kept. Blank fields remove the
    // keywords and the list but leave the spaces around them.
    if (FindOrderBy(m, begin, end, list))
        return std::string(sql.substr(0, begin)) + (f.empty() ? "" : "ORDER BY " + f) + std::string(sql.substr(end));
    if (f.empty()) return std::string(sql);
    // None yet: at the end, before FOR UPDATE or a closing semicolon.
    std::size_t at = sql.size();
    for (std::size_t i = 0; i < m.tokens.size(); ++i)
        if (m.depth[i] == 0 && (m.tokens[i].IsWord("FOR") || m.tokens[i].IsOp(";"))) {
            at = m.tokens[i].Offset;
            break;
        }
    std::string head = std::string(sql.substr(0, at));
    while (!head.empty() && std::isspace(static_cast<unsigned char>(head.back()))) head.pop_back();
    // Example: 'SELECT a FROM t FOR UPDATE' with fields 'a' becomes 'SELECT a FROM t ORDER BY a
    // FOR UPDATE'.
    return head + " ORDER BY " + f + (at < sql.size() ? " " + std::string(sql.substr(at)) : "");
}

std::string AddWhere(std::string_view sql, std::string_view condition) {
    const TClauseMap m = MapClauses(sql);
    const std::string cond = TrimText(condition);
    if (cond.empty()) return std::string(sql);
    bool afterFrom = false;
    for (std::size_t i = 0; i < m.tokens.size(); ++i) {
        if (m.depth[i] != 0) continue;
        const TToken& t = m.tokens[i];
        // WHERE or clause-ending tokens that come before the first top-level FROM are ignored.
        if (t.IsWord("FROM")) afterFrom = true;
        if (afterFrom && t.IsWord("WHERE")) {
            std::size_t k = i + 1;
            while (!(m.depth[k] == 0 && EndsClause(m.tokens[k]))) ++k;
            const std::size_t condBegin = t.Offset + t.Length;
            const std::size_t condEnd = m.tokens[k - 1].Offset + m.tokens[k - 1].Length;
            // Example: 'SELECT * FROM t WHERE a=1 OR b=2 ORDER BY c' with 'd=3' gives 'SELECT *
            // FROM t WHERE (a=1 OR b=2) AND (d=3) ORDER BY c'. The brackets stop the old OR from
            // taking in the new condition.
            return std::string(sql.substr(0, condBegin)) + " (" + TrimText(sql.substr(condBegin, condEnd - condBegin)) +
                   ") AND (" + cond + ")" + std::string(sql.substr(condEnd));
        }
        // The first clause-ending token after FROM, including End, is where a new WHERE goes.
        // Whitespace before it is dropped, and one space is put back after the condition.
        if (afterFrom && EndsClause(t)) {
            std::string head(sql.substr(0, t.Offset));
            while (!head.empty() && std::isspace(static_cast<unsigned char>(head.back()))) head.pop_back();
            return head + " WHERE " + cond + (t.Is(TTokenKind::End) ? "" : " " + std::string(sql.substr(t.Offset)));
        }
    }
    // Reached when neither branch above returned, for example a text with no top-level FROM; the
    // condition is then appended at the end.
    return std::string(sql) + " WHERE " + cond;
}

}  // namespace ora
