// The syntax tree of a statement and the parser that builds it from the tokens, shared
// by the writers of every engine (SqlWriter.h). Private to the translator: only the
// translator's own sources include it.
#pragma once

#include "ora/SqlLexer.h"
#include "ora/Translator.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ora::sql {

// Used to fold names before the kReserved lookup and to normalise bind names and cast types.
std::string Upper(std::string_view s);

// ------------------------------------------------------------------ syntax tree

struct TQuery;
struct TNode;
using PNode = std::unique_ptr<TNode>;

// The kind decides which fields of TNode carry meaning and how Kids is laid out.
enum class TNodeKind {
    Num,
    Str,
    Null,
    Bind,
    Col,
    Star,
    Call,
    Neg,
    Not,
    Bin,
    Between,
    In,
    Like,
    IsNull,
    Case,
    Exists,
    SubQ,
    Cast,
    DateLit,
    List
};

// Kids layout by kind: Bin holds two. Between holds value, low and high. Like holds value, pattern
// and an optional escape. In holds the value, then the list items unless Query is set. Case holds
// the optional operand, then WHEN/THEN pairs, then the else value when HasElse. Neg, Not, IsNull
// and Cast hold one. Call holds its arguments.
struct TNode {
    TNodeKind Kind = TNodeKind::Null;
    std::string Text;                // number, string, bind name, operator, cast type
    std::vector<std::string> Parts;  // names (Col, Call, Star qualifier)
    // Parallel to Parts: entry i tells whether Parts[i] was written in double quotes.
    std::vector<bool> Quoted;
    bool Outer = false;       // a column marked (+)
    bool Negated = false;     // NOT IN, NOT LIKE, NOT BETWEEN, IS NOT NULL
    bool Distinct = false;    // COUNT(DISTINCT x)
    bool CountStar = false;   // COUNT(*)
    bool SimpleCase = false;  // CASE e WHEN …
    bool HasElse = false;
    std::vector<PNode> Kids;
    // Set for SubQ, Exists, and In with a subquery.
    std::shared_ptr<TQuery> Query;
    // Position of the token that opened or marked the node (the operator for Bin), used in error
    // messages.
    int Line = 0, Column = 0;
};

struct TSelectItem {
    PNode Expr;  // null for a bare *
    std::string Alias;
    bool AliasQuoted = false;
};

// The first item has an empty JoinType. On or Using is filled only on ANSI-joined items, never on
// CROSS JOIN.
struct TFromItem {
    std::vector<std::string> Parts;  // a table
    std::vector<bool> Quoted;
    std::shared_ptr<TQuery> Sub;  // or a subquery
    std::string Alias;
    std::string JoinType;  // ANSI join to the items before: "JOIN", "LEFT JOIN" …; empty for a comma
    PNode On;
    std::vector<std::string> Using;
    int Line = 0, Column = 0;
};

struct TOrderItem {
    PNode Expr;
    std::string Dir;    // "", "ASC", "DESC"
    std::string Nulls;  // "", "NULLS FIRST", "NULLS LAST"
};

// One SELECT … HAVING block. ORDER BY and LIMIT belong to the enclosing TQuery.
struct TCore {
    bool Distinct = false;
    std::vector<TSelectItem> Items;
    std::vector<TFromItem> From;
    PNode Where;
    std::vector<PNode> GroupBy;
    PNode Having;
};

// SetOps has one entry fewer than Cores: SetOps[i] joins Cores[i] and Cores[i + 1].
struct TQuery {
    std::vector<TCore> Cores;
    std::vector<std::string> SetOps;  // between cores
    std::vector<TOrderItem> OrderBy;
    PNode Limit, Offset;  // the server's own statements: LIMIT n [OFFSET m]
};

// ------------------------------------------------------------------ parser

inline const std::set<std::string> kReserved = {
    "SELECT", "FROM",    "WHERE", "GROUP", "HAVING",    "ORDER", "UNION",   "MINUS", "INTERSECT", "CONNECT",
    "START",  "FOR",     "JOIN",  "INNER", "LEFT",      "RIGHT", "FULL",    "CROSS", "ON",        "USING",
    "AND",    "OR",      "NOT",   "IN",    "IS",        "LIKE",  "BETWEEN", "AS",    "BY",        "SET",
    "VALUES", "INTO",    "WHEN",  "THEN",  "ELSE",      "END",   "CASE",    "NULL",  "EXISTS",    "DISTINCT",
    "ESCAPE", "NATURAL", "OUTER", "WITH",  "RETURNING", "LIMIT", "OFFSET"};

// A recursive-descent parser over tokens made once in the constructor, with p_ as the cursor.
// Precedence rises from OR through AND, NOT, comparison, + - ||, * / % and unary signs to
// primaries. Every error is thrown as ETranslateError at a token's line and column. Nothing here
// checks that the tokens are used up, so that is left to the caller.
class TParser {
public:
    // Tokenize runs here, so lexer errors come from the constructor.
    explicit TParser(std::string_view text) : t_(Tokenize(text)) {}

    // Indexes past the end are clamped to the last token, which is always End. Lookahead past the
    // end therefore reads End, never out of range.
    const TToken& Peek(std::size_t ahead = 0) const { return t_[std::min(p_ + ahead, t_.size() - 1)]; }
    // p_ may move past the end; the clamp still returns End.
    const TToken& Next() { return t_[std::min(p_++, t_.size() - 1)]; }
    bool AtEnd() const { return Peek().Is(TTokenKind::End); }
    bool AcceptWord(std::string_view w) {
        if (!Peek().IsWord(w)) return false;
        ++p_;
        return true;
    }
    bool AcceptOp(std::string_view op) {
        if (!Peek().IsOp(op)) return false;
        ++p_;
        return true;
    }
    // Marked noreturn so callers such as the switch in ParsePrimary need no return after it.
    [[noreturn]] void Fail(const std::string& what, const TToken& at) const {
        throw ETranslateError(what, at.Line, at.Column);
    }

    // Each nested expression, sign, NOT and query takes a level of the stack here and in
    // the writer; a statement nested past any real one is refused before the stack runs out.
    static constexpr int kMaxDepth = 200;
    // Takes one level on construction and gives it back in the destructor, also while an error
    // unwinds. The check comes before the increment, so depth never exceeds kMaxDepth.
    class TLevel {
    public:
        explicit TLevel(TParser& p) : p_(p) {
            if (p_.depth_ >= kMaxDepth)
                p_.Fail("an expression nested deeper than " + std::to_string(kMaxDepth) + " levels", p_.Peek());
            ++p_.depth_;
        }
        ~TLevel() { --p_.depth_; }
        TLevel(const TLevel&) = delete;
        TLevel& operator=(const TLevel&) = delete;

    private:
        TParser& p_;
    };
    // A chain "a OR b OR c …" nests to the left as it is read: each link is a level too,
    // given back when the chain ends.
    class TChain {
    public:
        explicit TChain(TParser& p) : p_(p) {}
        // Checked like TLevel, but the level is only counted here, not given back per link.
        void Link() {
            if (p_.depth_ >= kMaxDepth)
                p_.Fail("an expression nested deeper than " + std::to_string(kMaxDepth) + " levels", p_.Peek());
            ++p_.depth_;
            ++links_;
        }
        // All links are given back together when the loop that built the chain returns. A
        // left-nested tree of n links is n deep when the writer walks it.
        ~TChain() { p_.depth_ -= links_; }
        TChain(const TChain&) = delete;
        TChain& operator=(const TChain&) = delete;

    private:
        TParser& p_;
        int links_ = 0;
    };
    // At End the message says the statement ended. Otherwise it quotes the token in source-like
    // form.
    [[noreturn]] void Unexpected() const {
        const TToken& t = Peek();
        if (t.Is(TTokenKind::End)) Fail("an unexpected end of the statement", t);
        Fail("an unexpected \"" + Display(t) + "\"", t);
    }
    // Restores the prefix or quotes the lexer stripped, so a bind with Text "X" shows as ":X".
    // Quotes doubled inside strings are not doubled again.
    static std::string Display(const TToken& t) {
        switch (t.Kind) {
            case TTokenKind::String: return "'" + t.Text + "'";
            case TTokenKind::Bind: return ":" + t.Text;
            case TTokenKind::Macro: return "&" + t.Text;
            case TTokenKind::QuotedName: return "\"" + t.Text + "\"";
            default: return t.Text;
        }
    }
    void ExpectWord(std::string_view w) {
        if (!AcceptWord(w)) {
            if (Peek().Is(TTokenKind::End)) Fail("a missing " + std::string(w), Peek());
            Fail("\"" + std::string(w) + "\" expected where \"" + Display(Peek()) + "\" stands", Peek());
        }
    }
    void ExpectOp(std::string_view op) {
        if (!AcceptOp(op)) {
            if (Peek().Is(TTokenKind::End)) Fail("a missing \"" + std::string(op) + "\"", Peek());
            Fail("\"" + std::string(op) + "\" expected where \"" + Display(Peek()) + "\" stands", Peek());
        }
    }
    bool IsNameToken(const TToken& t) const { return t.Is(TTokenKind::Name) || t.Is(TTokenKind::QuotedName); }
    // Macros (&NAME) are expected to be expanded before parsing. One left in a name or operand
    // position is an error.
    void CheckNoMacro(const TToken& t) const {
        if (t.Is(TTokenKind::Macro)) Fail("the macro &" + t.Text + " that was not expanded", t);
    }

    // dotted name: a.b.c
    void ParseDotted(std::vector<std::string>& parts, std::vector<bool>& quoted) {
        // Reads name(.name)*. A dot followed by anything but a name, such as '*', is left for the
        // caller.
        for (;;) {
            const TToken& t = Peek();
            CheckNoMacro(t);
            if (!IsNameToken(t)) Unexpected();
            parts.push_back(t.Text);
            quoted.push_back(t.Is(TTokenKind::QuotedName));
            ++p_;
            if (!(Peek().IsOp(".") && IsNameToken(Peek(1)))) break;
            ++p_;
        }
    }

    // Reads members joined by set operators, then the ORDER BY, LIMIT and FOR UPDATE clauses, all
    // of which apply to the whole query. Each call takes a depth level.
    std::shared_ptr<TQuery> ParseQuery() {
        const TLevel level(*this);
        auto q = std::make_shared<TQuery>();
        for (;;) {
            // "(" opens a member only when SELECT or another "(" follows, so "((SELECT …))"
            // recurses once for each parenthesis.
            if (Peek().IsOp("(") && (Peek(1).IsWord("SELECT") || Peek(1).IsOp("("))) {
                // A parenthesised member: its own cores become this query's when it is a plain select.
                ++p_;
                auto inner = ParseQuery();
                ExpectOp(")");
                // The inner cores are merged into this query, so only one core without ORDER BY
                // fits. "(SELECT a FROM t) UNION SELECT b FROM u" becomes two cores.
                if (inner->Cores.size() != 1 || !inner->OrderBy.empty())
                    Fail("a parenthesised compound query inside a compound query", Peek());
                q->Cores.push_back(std::move(inner->Cores[0]));
            } else {
                q->Cores.push_back(ParseCore());
            }
            // MINUS is stored under the standard name EXCEPT. UNION ALL is kept as one string.
            if (AcceptWord("UNION"))
                q->SetOps.push_back(AcceptWord("ALL") ? "UNION ALL" : "UNION");
            else if (AcceptWord("MINUS"))
                q->SetOps.push_back("EXCEPT");
            else if (AcceptWord("INTERSECT"))
                q->SetOps.push_back("INTERSECT");
            else
                break;
        }
        if (Peek().IsWord("ORDER")) {
            ++p_;
            ExpectWord("BY");
            do {
                TOrderItem o;
                o.Expr = ParseExpr();
                if (AcceptWord("ASC"))
                    o.Dir = "ASC";
                else if (AcceptWord("DESC"))
                    o.Dir = "DESC";
                if (AcceptWord("NULLS")) {
                    if (AcceptWord("FIRST"))
                        o.Nulls = "NULLS FIRST";
                    else {
                        ExpectWord("LAST");
                        o.Nulls = "NULLS LAST";
                    }
                }
                q->OrderBy.push_back(std::move(o));
            } while (AcceptOp(","));
        }
        if (AcceptWord("LIMIT")) {
            q->Limit = ParseExpr();
            if (AcceptWord("OFFSET")) q->Offset = ParseExpr();
        }
        if (Peek().IsWord("FOR")) {
            // FOR UPDATE locks rows on the server; the embedded engine locks the whole
            // database on write anyway, so the clause has no work to do.
            ++p_;
            ExpectWord("UPDATE");
            // The column list of FOR UPDATE OF is read and dropped.
            if (AcceptWord("OF")) {
                std::vector<std::string> parts;
                std::vector<bool> quoted;
                do ParseDotted(parts, quoted);
                while (AcceptOp(","));
            }
            // NOWAIT needs nothing. WAIT takes the single next token, its wait time, without
            // checking it.
            if (AcceptWord("NOWAIT")) {
            } else if (AcceptWord("WAIT")) {
                Next();
            }
        }
        return q;
    }

    TCore ParseCore() {
        TCore c;
        ExpectWord("SELECT");
        // UNIQUE is read as DISTINCT. ALL is the default and is accepted, then dropped.
        if (AcceptWord("DISTINCT") || AcceptWord("UNIQUE"))
            c.Distinct = true;
        else
            AcceptWord("ALL");
        do {
            TSelectItem item;
            // A bare star is an item with a null Expr. continue in a do-while jumps to the
            // condition, so a comma still follows as usual.
            if (AcceptOp("*")) {
                c.Items.push_back(std::move(item));
                continue;
            }
            // A qualified star may open the item only to be the whole of it.
            const TToken& start = Peek();
            // Only the first primary reached may be a qualified star, since ParsePrimary clears
            // starAllowed_ on entry. star_ is reset so that a star made during this item can be
            // detected.
            starAllowed_ = true;
            star_ = nullptr;
            item.Expr = ParseExpr();
            starAllowed_ = false;
            // A star that is not the whole item is refused: in "t.* + 1" the Star ends up inside a
            // Bin, so star_ differs from the item's root.
            if (star_ && star_ != item.Expr.get()) Fail("a qualified star (.*) inside an expression", start);
            // After AS, a name is required. Without AS, a quoted name or a non-reserved bare name
            // is taken as the alias, so "SELECT a b FROM t" names column a "b".
            if (AcceptWord("AS")) {
                const TToken& a = Next();
                if (!IsNameToken(a)) Fail("a column alias expected after AS", a);
                item.Alias = a.Text;
                item.AliasQuoted = a.Is(TTokenKind::QuotedName);
            } else if (Peek().Is(TTokenKind::QuotedName) ||
                       (Peek().Is(TTokenKind::Name) && !kReserved.count(Upper(Peek().Text)))) {
                item.Alias = Peek().Text;
                item.AliasQuoted = Peek().Is(TTokenKind::QuotedName);
                ++p_;
            }
            // t_[p_ - 1] is the alias token just consumed.
            if (star_ && !item.Alias.empty()) Fail("an alias of a qualified star (.*)", t_[p_ - 1]);
            c.Items.push_back(std::move(item));
        } while (AcceptOp(","));
        if (AcceptWord("INTO")) Fail("SELECT … INTO outside a block", Peek());
        // The server's own statements may compute a value without a table.
        if (allowNoFrom_ && !Peek().IsWord("FROM")) return c;
        ExpectWord("FROM");
        ParseFrom(c.From);
        if (AcceptWord("WHERE")) c.Where = ParseExpr();
        // Hierarchical clauses are caught only here, after WHERE.
        if (Peek().IsWord("START") || Peek().IsWord("CONNECT")) Fail("a hierarchical query (CONNECT BY)", Peek());
        if (Peek().IsWord("GROUP")) {
            ++p_;
            ExpectWord("BY");
            do c.GroupBy.push_back(ParseExpr());
            while (AcceptOp(","));
        }
        if (AcceptWord("HAVING")) c.Having = ParseExpr();
        return c;
    }

    // Comma-joined items get an empty JoinType; each ANSI join stores its normalised type. The
    // loop ends at the first token that is neither a comma nor a join word.
    void ParseFrom(std::vector<TFromItem>& from) {
        from.push_back(ParseTableRef());
        for (;;) {
            if (AcceptOp(",")) {
                from.push_back(ParseTableRef());
                continue;
            }
            std::string join;
            const TToken& at = Peek();
            if (AcceptWord("JOIN"))
                join = "JOIN";
            else if (AcceptWord("INNER")) {
                ExpectWord("JOIN");
                join = "JOIN";
            } else if (AcceptWord("LEFT")) {
                AcceptWord("OUTER");
                ExpectWord("JOIN");
                join = "LEFT JOIN";
            } else if (AcceptWord("CROSS")) {
                ExpectWord("JOIN");
                join = "CROSS JOIN";
            } else if (Peek().IsWord("RIGHT") || Peek().IsWord("FULL") || Peek().IsWord("NATURAL")) {
                // at is the join word itself, so the error points at RIGHT, FULL or NATURAL.
                Fail("a " + Upper(Peek().Text) + " join", at);
            } else {
                break;
            }
            TFromItem item = ParseTableRef();
            item.JoinType = join;
            // CROSS JOIN takes no condition; every other join must have ON or USING.
            if (join != "CROSS JOIN") {
                if (AcceptWord("ON"))
                    item.On = ParseExpr();
                else if (AcceptWord("USING")) {
                    ExpectOp("(");
                    do {
                        const TToken& n = Next();
                        if (!IsNameToken(n)) Fail("a column name expected in USING", n);
                        item.Using.push_back(n.Text);
                    } while (AcceptOp(","));
                    ExpectOp(")");
                } else {
                    Fail("a join without ON or USING", Peek());
                }
            }
            from.push_back(std::move(item));
        }
    }

    // The position is taken from the first token before anything is consumed, so errors about this
    // table point at its start.
    TFromItem ParseTableRef() {
        TFromItem item;
        item.Line = Peek().Line;
        item.Column = Peek().Column;
        if (AcceptOp("(")) {
            item.Sub = ParseQuery();
            ExpectOp(")");
        } else {
            CheckNoMacro(Peek());
            ParseDotted(item.Parts, item.Quoted);
            if (Peek().IsOp("@")) Fail("a database link", Peek());
        }
        // AS is optional. An alias is taken only from a quoted name or a non-reserved word, so in
        // "FROM t WHERE …" WHERE is left alone.
        AcceptWord("AS");
        if (Peek().Is(TTokenKind::QuotedName) ||
            (Peek().Is(TTokenKind::Name) && !kReserved.count(Upper(Peek().Text)))) {
            item.Alias = Peek().Text;
            ++p_;
        }
        return item;
    }

    // ---- expressions
    PNode Make(TNodeKind kind, const TToken& at) {
        // Every node carries the position of the token given, for later error messages.
        auto n = std::make_unique<TNode>();
        n->Kind = kind;
        n->Line = at.Line;
        n->Column = at.Column;
        return n;
    }
    PNode Bin(const std::string& op, PNode a, PNode b, const TToken& at) {
        auto n = Make(TNodeKind::Bin, at);
        n->Text = op;
        n->Kids.push_back(std::move(a));
        n->Kids.push_back(std::move(b));
        return n;
    }

    // The entry for any full expression. Taking a level here counts parenthesised and nested
    // expressions toward the depth limit.
    PNode ParseExpr() {
        const TLevel level(*this);
        return ParseOr();
    }
    PNode ParseOr() {
        PNode a = ParseAnd();
        // The chain starts after the first operand, whose own levels have already been given back.
        TChain chain(*this);
        while (Peek().IsWord("OR")) {
            chain.Link();
            const TToken& at = Next();
            // Builds to the left: "a OR b OR c" becomes OR(OR(a, b), c).
            a = Bin("OR", std::move(a), ParseAnd(), at);
        }
        return a;
    }
    PNode ParseAnd() {
        PNode a = ParseNot();
        TChain chain(*this);
        while (Peek().IsWord("AND")) {
            chain.Link();
            const TToken& at = Next();
            a = Bin("AND", std::move(a), ParseNot(), at);
        }
        return a;
    }
    // Each NOT is its own node and level, so "NOT NOT x" gives two Not nodes.
    PNode ParseNot() {
        if (Peek().IsWord("NOT")) {
            const TLevel level(*this);
            const TToken& at = Next();
            auto n = Make(TNodeKind::Not, at);
            n->Kids.push_back(ParseNot());
            return n;
        }
        return ParseCmp();
    }
    // At most one comparison is read, so in "a = b = c" parsing stops after "a = b" and leaves "=
    // c" to the caller.
    PNode ParseCmp() {
        PNode a = ParseAdd();
        const TToken& at = Peek();
        // The lexer already made "<=" one token and IsOp compares the whole text, so "<" earlier
        // in the list cannot match it.
        static const char* const kCmp[] = {"=", "<>", "!=", "^=", "<", ">", "<=", ">="};
        for (const char* op : kCmp)
            if (at.IsOp(op)) {
                ++p_;
                if (Peek().IsWord("ANY") || Peek().IsWord("ALL") || Peek().IsWord("SOME"))
                    Fail("a comparison with " + Upper(Peek().Text), Peek());
                std::string o = op;
                // The three spellings of not-equal all become "<>".
                if (o == "!=" || o == "^=") o = "<>";
                return Bin(o, std::move(a), ParseAdd(), at);
            }
        bool negated = false;
        // NOT directly before LIKE, IN or BETWEEN sets Negated on that node, as in "a NOT LIKE b".
        // Any other NOT after an operand is left untouched.
        if (at.IsWord("NOT") && (Peek(1).IsWord("LIKE") || Peek(1).IsWord("IN") || Peek(1).IsWord("BETWEEN"))) {
            ++p_;
            negated = true;
        }
        if (AcceptWord("LIKE")) {
            auto n = Make(TNodeKind::Like, at);
            n->Negated = negated;
            n->Kids.push_back(std::move(a));
            n->Kids.push_back(ParseAdd());
            if (AcceptWord("ESCAPE")) n->Kids.push_back(ParseAdd());
            return n;
        }
        if (AcceptWord("BETWEEN")) {
            auto n = Make(TNodeKind::Between, at);
            n->Negated = negated;
            n->Kids.push_back(std::move(a));
            n->Kids.push_back(ParseAdd());
            // The bounds are read with ParseAdd, so this AND is taken as the BETWEEN separator,
            // not as a logical AND.
            ExpectWord("AND");
            n->Kids.push_back(ParseAdd());
            return n;
        }
        if (AcceptWord("IN")) {
            auto n = Make(TNodeKind::In, at);
            n->Negated = negated;
            n->Kids.push_back(std::move(a));
            ExpectOp("(");
            // With a subquery, Kids holds only the left operand. Otherwise the list items follow
            // it in Kids.
            if (Peek().IsWord("SELECT"))
                n->Query = ParseQuery();
            else
                do n->Kids.push_back(ParseExpr());
                while (AcceptOp(","));
            ExpectOp(")");
            return n;
        }
        if (AcceptWord("IS")) {
            auto n = Make(TNodeKind::IsNull, at);
            // Only IS [NOT] NULL is known; any other word after IS fails at ExpectWord.
            n->Negated = AcceptWord("NOT");
            ExpectWord("NULL");
            n->Kids.push_back(std::move(a));
            return n;
        }
        return a;
    }
    // || shares the level of + and -, left to right, so "a || b + c" is (a || b) + c.
    PNode ParseAdd() {
        PNode a = ParseMul();
        TChain chain(*this);
        for (;;) {
            const TToken& at = Peek();
            if (at.IsOp("+") || at.IsOp("-") || at.IsOp("||")) {
                chain.Link();
                ++p_;
                a = Bin(at.Text, std::move(a), ParseMul(), at);
            } else {
                return a;
            }
        }
    }
    PNode ParseMul() {
        PNode a = ParseUnary();
        TChain chain(*this);
        for (;;) {
            const TToken& at = Peek();
            if (at.IsOp("*") || at.IsOp("/") || at.IsOp("%")) {  // % of the server's own statements
                chain.Link();
                ++p_;
                a = Bin(at.Text, std::move(a), ParseUnary(), at);
            } else if (at.IsOp("**")) {
                // The power operator is refused rather than parsed.
                Fail("the ** operator", at);
            } else {
                return a;
            }
        }
    }
    // Unary signs bind tighter than * and /, so "-a * b" is Neg(a) * b. A plus makes no node. "-
    // -x" gives Neg(Neg(x)); "--" would start a comment.
    PNode ParseUnary() {
        const TToken& at = Peek();
        if (at.IsOp("-") || at.IsOp("+")) {
            const TLevel level(*this);
            if (AcceptOp("+")) return ParseUnary();
            ++p_;
            auto n = Make(TNodeKind::Neg, at);
            n->Kids.push_back(ParseUnary());
            return n;
        }
        return ParsePrimary();
    }
    PNode ParsePrimary() {
        const TToken& t = Peek();
        CheckNoMacro(t);
        // Reads and clears the flag in one step, so primaries nested inside this one see false,
        // for example "(t.*)".
        const bool starHere = std::exchange(starAllowed_, false);
        switch (t.Kind) {
            case TTokenKind::Number: {
                ++p_;
                auto n = Make(TNodeKind::Num, t);
                n->Text = t.Text;
                return n;
            }
            case TTokenKind::String: {
                ++p_;
                auto n = Make(TNodeKind::Str, t);
                n->Text = t.Text;
                return n;
            }
            case TTokenKind::Bind: {
                ++p_;
                auto n = Make(TNodeKind::Bind, t);
                // Bind names are upper-cased, so :x and :X name the same bind. "?1" has no letters
                // to change.
                n->Text = Upper(t.Text);
                // A bind followed by INDICATOR or by a second bind (":v :i") is the indicator
                // form, which is refused.
                if (Peek().IsWord("INDICATOR") || Peek().Is(TTokenKind::Bind)) Fail("an indicator variable", Peek());
                return n;
            }
            case TTokenKind::Op:
                if (t.IsOp("(")) {
                    ++p_;
                    // A parenthesised operand is a subquery, a single expression returned without
                    // a node of its own, or a List of two or more items such as (a, b).
                    if (Peek().IsWord("SELECT") || Peek().IsWord("WITH")) {
                        auto n = Make(TNodeKind::SubQ, t);
                        if (Peek().IsWord("WITH")) Fail("a WITH clause", Peek());
                        n->Query = ParseQuery();
                        ExpectOp(")");
                        return n;
                    }
                    PNode first = ParseExpr();
                    if (AcceptOp(")")) return first;
                    auto list = Make(TNodeKind::List, t);
                    list->Kids.push_back(std::move(first));
                    while (AcceptOp(",")) list->Kids.push_back(ParseExpr());
                    ExpectOp(")");
                    return list;
                }
                Unexpected();
            case TTokenKind::Name:
            case TTokenKind::QuotedName: break;
            default: Unexpected();
        }
        if (t.Is(TTokenKind::Name)) {
            if (t.IsWord("NULL")) {
                ++p_;
                return Make(TNodeKind::Null, t);
            }
            if (t.IsWord("CASE")) return ParseCase();
            if (t.IsWord("EXISTS")) {
                ++p_;
                auto n = Make(TNodeKind::Exists, t);
                ExpectOp("(");
                n->Query = ParseQuery();
                ExpectOp(")");
                return n;
            }
            // CAST is special only when "(" follows; otherwise it is read as an ordinary name.
            if (t.IsWord("CAST") && Peek(1).IsOp("(")) {
                p_ += 2;
                auto n = Make(TNodeKind::Cast, t);
                n->Kids.push_back(ParseExpr());
                ExpectWord("AS");
                const TToken& ty = Next();
                if (!ty.Is(TTokenKind::Name)) Fail("a type name expected in CAST", ty);
                n->Text = Upper(ty.Text);
                // Size and precision after the type, as in VARCHAR2(20) or NUMBER(10, 2), are
                // skipped token by token up to ")". Reaching End fails.
                if (AcceptOp("(")) {
                    while (!AcceptOp(")")) {
                        if (AtEnd()) Unexpected();
                        ++p_;
                    }
                }
                ExpectOp(")");
                return n;
            }
            // DATE followed by a string becomes a DateLit holding the string's text. DATE alone is
            // read as a name.
            if (t.IsWord("DATE") && Peek(1).Is(TTokenKind::String)) {
                ++p_;
                auto n = Make(TNodeKind::DateLit, t);
                n->Text = Next().Text;
                return n;
            }
            // LEVEL followed by a dot is a qualifier and is allowed.
            if (t.IsWord("PRIOR") || (t.IsWord("LEVEL") && !Peek(1).IsOp(".")))
                Fail("the hierarchical " + Upper(t.Text), t);
            // Reserved words cannot be operands, except LEFT and RIGHT, which stay usable as
            // function or column names.
            if (kReserved.count(Upper(t.Text)) && !t.IsWord("LEFT") && !t.IsWord("RIGHT")) Unexpected();
        }
        // a column, a qualified star, or a function call
        std::vector<std::string> parts;
        std::vector<bool> quoted;
        for (;;) {
            const TToken& n = Peek();
            if (!IsNameToken(n)) Unexpected();
            parts.push_back(n.Text);
            quoted.push_back(n.Is(TTokenKind::QuotedName));
            ++p_;
            if (!Peek().IsOp(".")) break;
            // Allowed only where starHere is true. "t.*" gives a Star with Parts {"t"}, and
            // "s.t.*" gives two parts.
            if (Peek(1).IsOp("*")) {
                if (!starHere) Fail("a qualified star (.*) inside an expression", t);
                p_ += 2;
                auto s = Make(TNodeKind::Star, t);
                star_ = s.get();
                s->Parts = std::move(parts);
                s->Quoted = std::move(quoted);
                return s;
            }
            ++p_;
        }
        // "(" after a name starts a call, unless it is the outer-join marker "(+)", which leaves
        // "c(+)" a column.
        if (Peek().IsOp("(") && !(Peek(1).IsOp("+") && Peek(2).IsOp(")"))) {
            ++p_;
            auto call = Make(TNodeKind::Call, t);
            call->Parts = std::move(parts);
            call->Quoted = std::move(quoted);
            // A star argument sets CountStar for any function name and leaves no arguments. Empty
            // parentheses also leave Kids empty.
            if (AcceptOp("*")) {
                call->CountStar = true;
            } else if (!Peek().IsOp(")")) {
                if (AcceptWord("DISTINCT"))
                    call->Distinct = true;
                else
                    AcceptWord("ALL");
                do {
                    // A token followed by "=>" marks a named argument, which is refused here.
                    if (Peek(1).IsOp("=>")) Fail("a named argument outside a block", Peek());
                    call->Kids.push_back(ParseExpr());
                } while (AcceptOp(","));
            }
            ExpectOp(")");
            if (Peek().IsWord("OVER")) Fail("an analytic function (OVER)", Peek());
            if (Peek().IsWord("KEEP") || Peek().IsWord("WITHIN")) Fail("an ordered aggregate", Peek());
            return call;
        }
        auto col = Make(TNodeKind::Col, t);
        col->Parts = std::move(parts);
        col->Quoted = std::move(quoted);
        // The Oracle outer-join marker is consumed and recorded as Outer on the column.
        if (Peek().IsOp("(") && Peek(1).IsOp("+") && Peek(2).IsOp(")")) {
            p_ += 3;
            col->Outer = true;
        }
        return col;
    }
    // If a token other than WHEN follows CASE, it is read as the operand and SimpleCase is set. At
    // least one WHEN/THEN pair must follow.
    PNode ParseCase() {
        const TToken& at = Next();
        auto n = Make(TNodeKind::Case, at);
        if (!Peek().IsWord("WHEN")) {
            n->SimpleCase = true;
            n->Kids.push_back(ParseExpr());
        }
        if (!Peek().IsWord("WHEN")) Fail("CASE without WHEN", Peek());
        while (AcceptWord("WHEN")) {
            n->Kids.push_back(ParseExpr());
            ExpectWord("THEN");
            n->Kids.push_back(ParseExpr());
        }
        if (AcceptWord("ELSE")) {
            n->HasElse = true;
            n->Kids.push_back(ParseExpr());
        }
        ExpectWord("END");
        return n;
    }

    // Must be called before parsing. It holds for every core read afterwards, subqueries included.
    void AllowSelectWithoutFrom() noexcept { allowNoFrom_ = true; }

private:
    bool allowNoFrom_ = false;
    // Always ends with the End token from Tokenize, so it is never empty and t_.size() - 1 is a
    // valid index.
    std::vector<TToken> t_;
    std::size_t p_ = 0;
    // Set while the first operand of a select item is read: only there may "X.*" stand.
    bool starAllowed_ = false;
    // Non-owning pointer to the last Star node made. ParseCore only compares it by address.
    const TNode* star_ = nullptr;
    // Shared by TLevel and TChain. It returns to zero once all the levels and chains taking part
    // have been destroyed.
    int depth_ = 0;
};

}  // namespace ora::sql
