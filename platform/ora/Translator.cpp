#include "ora/Translator.h"

#include "ora/SqlLexer.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace ora {

ETranslateError::ETranslateError(const std::string& construct, int line, int column)
    : EOraError("", construct + " (line " + std::to_string(line) + ", column " + std::to_string(column) + ")"),
      construct_(construct) {}

namespace {

std::string Upper(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

// ------------------------------------------------------------------ syntax tree

struct TQuery;
struct TNode;
using PNode = std::unique_ptr<TNode>;

enum class TNodeKind { Num, Str, Null, Bind, Col, Star, Call, Neg, Not, Bin, Between, In, Like, IsNull, Case, Exists, SubQ, Cast, DateLit, List };

struct TNode {
    TNodeKind Kind = TNodeKind::Null;
    std::string Text;                // number, string, bind name, operator, cast type
    std::vector<std::string> Parts;  // names (Col, Call, Star qualifier)
    std::vector<bool> Quoted;
    bool Outer = false;              // a column marked (+)
    bool Negated = false;            // NOT IN, NOT LIKE, NOT BETWEEN, IS NOT NULL
    bool Distinct = false;           // COUNT(DISTINCT x)
    bool CountStar = false;          // COUNT(*)
    bool SimpleCase = false;         // CASE e WHEN …
    bool HasElse = false;
    std::vector<PNode> Kids;
    std::shared_ptr<TQuery> Query;
    int Line = 0, Column = 0;
};

struct TSelectItem {
    PNode Expr;  // null for a bare *
    std::string Alias;
    bool AliasQuoted = false;
};

struct TFromItem {
    std::vector<std::string> Parts;  // a table
    std::vector<bool> Quoted;
    std::shared_ptr<TQuery> Sub;     // or a subquery
    std::string Alias;
    std::string JoinType;            // ANSI join to the items before: "JOIN", "LEFT JOIN" …; empty for a comma
    PNode On;
    std::vector<std::string> Using;
    int Line = 0, Column = 0;
};

struct TOrderItem {
    PNode Expr;
    std::string Dir;    // "", "ASC", "DESC"
    std::string Nulls;  // "", "NULLS FIRST", "NULLS LAST"
};

struct TCore {
    bool Distinct = false;
    std::vector<TSelectItem> Items;
    std::vector<TFromItem> From;
    PNode Where;
    std::vector<PNode> GroupBy;
    PNode Having;
};

struct TQuery {
    std::vector<TCore> Cores;
    std::vector<std::string> SetOps;  // between cores
    std::vector<TOrderItem> OrderBy;
};

// ------------------------------------------------------------------ parser

const std::set<std::string> kReserved = {
    "SELECT", "FROM", "WHERE", "GROUP", "HAVING", "ORDER", "UNION", "MINUS", "INTERSECT", "CONNECT", "START", "FOR",
    "JOIN", "INNER", "LEFT", "RIGHT", "FULL", "CROSS", "ON", "USING", "AND", "OR", "NOT", "IN", "IS", "LIKE", "BETWEEN",
    "AS", "BY", "SET", "VALUES", "INTO", "WHEN", "THEN", "ELSE", "END", "CASE", "NULL", "EXISTS", "DISTINCT", "ESCAPE",
    "NATURAL", "OUTER", "WITH", "RETURNING"};

class TParser {
public:
    explicit TParser(std::string_view text) : t_(Tokenize(text)) {}

    const TToken& Peek(std::size_t ahead = 0) const { return t_[std::min(p_ + ahead, t_.size() - 1)]; }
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
    [[noreturn]] void Fail(const std::string& what, const TToken& at) const { throw ETranslateError(what, at.Line, at.Column); }

    // Each nested expression, sign, NOT and query takes a level of the stack here and in
    // the writer; a statement nested past any real one is refused before the stack runs out.
    static constexpr int kMaxDepth = 200;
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
        void Link() {
            if (p_.depth_ >= kMaxDepth)
                p_.Fail("an expression nested deeper than " + std::to_string(kMaxDepth) + " levels", p_.Peek());
            ++p_.depth_;
            ++links_;
        }
        ~TChain() { p_.depth_ -= links_; }
        TChain(const TChain&) = delete;
        TChain& operator=(const TChain&) = delete;

    private:
        TParser& p_;
        int links_ = 0;
    };
    [[noreturn]] void Unexpected() const {
        const TToken& t = Peek();
        if (t.Is(TTokenKind::End)) Fail("an unexpected end of the statement", t);
        Fail("an unexpected \"" + Display(t) + "\"", t);
    }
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
    void CheckNoMacro(const TToken& t) const {
        if (t.Is(TTokenKind::Macro)) Fail("the macro &" + t.Text + " that was not expanded", t);
    }

    // dotted name: a.b.c
    void ParseDotted(std::vector<std::string>& parts, std::vector<bool>& quoted) {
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

    std::shared_ptr<TQuery> ParseQuery() {
        const TLevel level(*this);
        auto q = std::make_shared<TQuery>();
        for (;;) {
            if (Peek().IsOp("(") && (Peek(1).IsWord("SELECT") || Peek(1).IsOp("("))) {
                // A parenthesised member: its own cores become this query's when it is a plain select.
                ++p_;
                auto inner = ParseQuery();
                ExpectOp(")");
                if (inner->Cores.size() != 1 || !inner->OrderBy.empty())
                    Fail("a parenthesised compound query inside a compound query", Peek());
                q->Cores.push_back(std::move(inner->Cores[0]));
            } else {
                q->Cores.push_back(ParseCore());
            }
            if (AcceptWord("UNION")) q->SetOps.push_back(AcceptWord("ALL") ? "UNION ALL" : "UNION");
            else if (AcceptWord("MINUS")) q->SetOps.push_back("EXCEPT");
            else if (AcceptWord("INTERSECT")) q->SetOps.push_back("INTERSECT");
            else break;
        }
        if (Peek().IsWord("ORDER")) {
            ++p_;
            ExpectWord("BY");
            do {
                TOrderItem o;
                o.Expr = ParseExpr();
                if (AcceptWord("ASC")) o.Dir = "ASC";
                else if (AcceptWord("DESC")) o.Dir = "DESC";
                if (AcceptWord("NULLS")) {
                    if (AcceptWord("FIRST")) o.Nulls = "NULLS FIRST";
                    else {
                        ExpectWord("LAST");
                        o.Nulls = "NULLS LAST";
                    }
                }
                q->OrderBy.push_back(std::move(o));
            } while (AcceptOp(","));
        }
        if (Peek().IsWord("FOR")) {
            // FOR UPDATE locks rows on the server; the embedded engine locks the whole
            // database on write anyway, so the clause has no work to do.
            ++p_;
            ExpectWord("UPDATE");
            if (AcceptWord("OF")) {
                std::vector<std::string> parts;
                std::vector<bool> quoted;
                do ParseDotted(parts, quoted);
                while (AcceptOp(","));
            }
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
        if (AcceptWord("DISTINCT") || AcceptWord("UNIQUE")) c.Distinct = true;
        else AcceptWord("ALL");
        do {
            TSelectItem item;
            if (AcceptOp("*")) {
                c.Items.push_back(std::move(item));
                continue;
            }
            // A qualified star may open the item only to be the whole of it.
            const TToken& start = Peek();
            starAllowed_ = true;
            star_ = nullptr;
            item.Expr = ParseExpr();
            starAllowed_ = false;
            if (star_ && star_ != item.Expr.get()) Fail("a qualified star (.*) inside an expression", start);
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
            if (star_ && !item.Alias.empty()) Fail("an alias of a qualified star (.*)", t_[p_ - 1]);
            c.Items.push_back(std::move(item));
        } while (AcceptOp(","));
        if (AcceptWord("INTO")) Fail("SELECT … INTO outside a block", Peek());
        ExpectWord("FROM");
        ParseFrom(c.From);
        if (AcceptWord("WHERE")) c.Where = ParseExpr();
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

    void ParseFrom(std::vector<TFromItem>& from) {
        from.push_back(ParseTableRef());
        for (;;) {
            if (AcceptOp(",")) {
                from.push_back(ParseTableRef());
                continue;
            }
            std::string join;
            const TToken& at = Peek();
            if (AcceptWord("JOIN")) join = "JOIN";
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
                Fail("a " + Upper(Peek().Text) + " join", at);
            } else {
                break;
            }
            TFromItem item = ParseTableRef();
            item.JoinType = join;
            if (join != "CROSS JOIN") {
                if (AcceptWord("ON")) item.On = ParseExpr();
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
        AcceptWord("AS");
        if (Peek().Is(TTokenKind::QuotedName) || (Peek().Is(TTokenKind::Name) && !kReserved.count(Upper(Peek().Text)))) {
            item.Alias = Peek().Text;
            ++p_;
        }
        return item;
    }

    // ---- expressions
    PNode Make(TNodeKind kind, const TToken& at) {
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

    PNode ParseExpr() {
        const TLevel level(*this);
        return ParseOr();
    }
    PNode ParseOr() {
        PNode a = ParseAnd();
        TChain chain(*this);
        while (Peek().IsWord("OR")) {
            chain.Link();
            const TToken& at = Next();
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
    PNode ParseCmp() {
        PNode a = ParseAdd();
        const TToken& at = Peek();
        static const char* const kCmp[] = {"=", "<>", "!=", "^=", "<", ">", "<=", ">="};
        for (const char* op : kCmp)
            if (at.IsOp(op)) {
                ++p_;
                if (Peek().IsWord("ANY") || Peek().IsWord("ALL") || Peek().IsWord("SOME"))
                    Fail("a comparison with " + Upper(Peek().Text), Peek());
                std::string o = op;
                if (o == "!=" || o == "^=") o = "<>";
                return Bin(o, std::move(a), ParseAdd(), at);
            }
        bool negated = false;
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
            ExpectWord("AND");
            n->Kids.push_back(ParseAdd());
            return n;
        }
        if (AcceptWord("IN")) {
            auto n = Make(TNodeKind::In, at);
            n->Negated = negated;
            n->Kids.push_back(std::move(a));
            ExpectOp("(");
            if (Peek().IsWord("SELECT")) n->Query = ParseQuery();
            else
                do n->Kids.push_back(ParseExpr());
                while (AcceptOp(","));
            ExpectOp(")");
            return n;
        }
        if (AcceptWord("IS")) {
            auto n = Make(TNodeKind::IsNull, at);
            n->Negated = AcceptWord("NOT");
            ExpectWord("NULL");
            n->Kids.push_back(std::move(a));
            return n;
        }
        return a;
    }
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
            if (at.IsOp("*") || at.IsOp("/")) {
                chain.Link();
                ++p_;
                a = Bin(at.Text, std::move(a), ParseUnary(), at);
            } else if (at.IsOp("**")) {
                Fail("the ** operator", at);
            } else {
                return a;
            }
        }
    }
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
            n->Text = Upper(t.Text);
            if (Peek().IsWord("INDICATOR") || Peek().Is(TTokenKind::Bind)) Fail("an indicator variable", Peek());
            return n;
        }
        case TTokenKind::Op:
            if (t.IsOp("(")) {
                ++p_;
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
            if (t.IsWord("CAST") && Peek(1).IsOp("(")) {
                p_ += 2;
                auto n = Make(TNodeKind::Cast, t);
                n->Kids.push_back(ParseExpr());
                ExpectWord("AS");
                const TToken& ty = Next();
                if (!ty.Is(TTokenKind::Name)) Fail("a type name expected in CAST", ty);
                n->Text = Upper(ty.Text);
                if (AcceptOp("(")) {
                    while (!AcceptOp(")")) {
                        if (AtEnd()) Unexpected();
                        ++p_;
                    }
                }
                ExpectOp(")");
                return n;
            }
            if (t.IsWord("DATE") && Peek(1).Is(TTokenKind::String)) {
                ++p_;
                auto n = Make(TNodeKind::DateLit, t);
                n->Text = Next().Text;
                return n;
            }
            if (t.IsWord("PRIOR") || (t.IsWord("LEVEL") && !Peek(1).IsOp("."))) Fail("the hierarchical " + Upper(t.Text), t);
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
        if (Peek().IsOp("(") && !(Peek(1).IsOp("+") && Peek(2).IsOp(")"))) {
            ++p_;
            auto call = Make(TNodeKind::Call, t);
            call->Parts = std::move(parts);
            call->Quoted = std::move(quoted);
            if (AcceptOp("*")) {
                call->CountStar = true;
            } else if (!Peek().IsOp(")")) {
                if (AcceptWord("DISTINCT")) call->Distinct = true;
                else AcceptWord("ALL");
                do {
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
        if (Peek().IsOp("(") && Peek(1).IsOp("+") && Peek(2).IsOp(")")) {
            p_ += 3;
            col->Outer = true;
        }
        return col;
    }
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

private:
    std::vector<TToken> t_;
    std::size_t p_ = 0;
    // Set while the first operand of a select item is read: only there may "X.*" stand.
    bool starAllowed_ = false;
    const TNode* star_ = nullptr;
    int depth_ = 0;
};

// ------------------------------------------------------------------ writer

// A name the engine would read as one of its own words ("UPDATE", "KEY", "ABORT") is
// quoted too: the dialect lets many of them stand as names, the engine's parser does not.
bool NeedsQuotes(const std::string& name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return true;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return true;
    return sqlite3_keyword_check(name.data(), static_cast<int>(name.size())) != 0;
}

std::string Ident(const std::string& name, bool quoted = false) {
    if (!quoted && !NeedsQuotes(name)) return name;
    std::string r = "\"";
    for (char c : name) r += c == '"' ? std::string("\"\"") : std::string(1, c);
    return r + "\"";
}

std::string Literal(const std::string& s) {
    std::string r = "'";
    for (char c : s) r += c == '\'' ? std::string("''") : std::string(1, c);
    return r + "'";
}

// Builtins that keep their name or take the layer's own function.
const std::map<std::string, std::string>& Builtins() {
    static const std::map<std::string, std::string> m = {
        {"TO_CHAR", "ORA_TO_CHAR"}, {"TO_DATE", "ORA_TO_DATE"}, {"TO_NUMBER", "ORA_TO_NUMBER"},
        {"TRUNC", "ORA_TRUNC"}, {"ROUND", "ORA_ROUND"}, {"ADD_MONTHS", "ORA_ADD_MONTHS"},
        {"LAST_DAY", "ORA_LAST_DAY"}, {"MONTHS_BETWEEN", "ORA_MONTHS_BETWEEN"}, {"UPPER", "ORA_UPPER"},
        {"LOWER", "ORA_LOWER"}, {"INITCAP", "ORA_INITCAP"}, {"MOD", "ORA_MOD"}, {"CEIL", "ORA_CEIL"},
        {"FLOOR", "ORA_FLOOR"}, {"LPAD", "ORA_LPAD"}, {"RPAD", "ORA_RPAD"}, {"INSTR", "ORA_INSTR"},
        {"SUBSTR", "ORA_SUBSTR"}, {"CONCAT", "ORA_CONCAT"}, {"POWER", "ORA_POWER"}, {"SQRT", "ORA_SQRT"},
        {"GREATEST", "MAX"}, {"LEAST", "MIN"}, {"CHR", "CHAR"}, {"ASCII", "UNICODE"}, {"LENGTH", "ORA_LENGTH"},
        {"TRIM", "TRIM"}, {"LTRIM", "LTRIM"}, {"RTRIM", "RTRIM"}, {"REPLACE", "REPLACE"}, {"ABS", "ABS"},
        {"SIGN", "SIGN"}, {"COALESCE", "COALESCE"}, {"NULLIF", "NULLIF"}, {"COUNT", "COUNT"}, {"SUM", "SUM"},
        {"AVG", "AVG"}, {"MIN", "MIN"}, {"MAX", "MAX"}, {"NVL", "IFNULL"}};
    return m;
}

TValueHint CallHint(const std::string& name) {
    static const std::set<std::string> text = {"TO_CHAR", "SUBSTR", "UPPER", "LOWER", "INITCAP", "TRIM", "LTRIM",
                                               "RTRIM", "LPAD", "RPAD", "REPLACE", "CONCAT", "CHR"};
    static const std::set<std::string> number = {"TO_NUMBER", "COUNT", "SUM", "AVG", "ROUND", "MOD", "CEIL", "FLOOR",
                                                 "ABS", "SIGN", "LENGTH", "INSTR", "POWER", "SQRT", "MONTHS_BETWEEN",
                                                 "ASCII"};
    static const std::set<std::string> date = {"TO_DATE", "ADD_MONTHS", "LAST_DAY"};
    if (text.count(name)) return TValueHint::Text;
    if (number.count(name)) return TValueHint::Number;
    if (date.count(name)) return TValueHint::Date;
    return TValueHint::Unknown;
}

class TWriter {
public:
    TWriter(const ICatalog& catalog, TTranslation& out) : catalog_(catalog), out_(out) {}

    [[noreturn]] static void Fail(const std::string& what, const TNode& at) { throw ETranslateError(what, at.Line, at.Column); }

    void UseBind(const std::string& name) {
        if (std::find(out_.Binds.begin(), out_.Binds.end(), name) == out_.Binds.end()) out_.Binds.push_back(name);
    }

    // A table name as the engine knows it.
    std::string Table(const std::vector<std::string>& parts, const std::vector<bool>& quoted, int line, int col) {
        if (parts.size() == 1) return Ident(parts[0], quoted[0]);
        if (parts.size() == 2) {
            const std::string schema = Upper(parts[0]);
            const auto prefix = catalog_.SchemaPrefix(schema);
            if (!prefix) throw ETranslateError("the unknown schema " + parts[0] + " in " + parts[0] + "." + parts[1], line, col);
            return Ident(*prefix + (quoted[1] ? parts[1] : Upper(parts[1])), quoted[1]);
        }
        throw ETranslateError("the name " + Join(parts) + " with more than one qualifier", line, col);
    }
    static std::string Join(const std::vector<std::string>& parts) {
        std::string r;
        for (const auto& p : parts) r += (r.empty() ? "" : ".") + p;
        return r;
    }
    static bool IsDual(const TFromItem& f) {
        if (f.Sub) return false;
        if (f.Parts.size() == 1) return SameWord(f.Parts[0], "DUAL");
        return f.Parts.size() == 2 && SameWord(f.Parts[0], "SYS") && SameWord(f.Parts[1], "DUAL");
    }

    // Resolves a server object name (function or procedure) to schema and object.
    std::pair<std::string, std::string> Resolve(const std::vector<std::string>& parts, const TNode& at) {
        const std::string def = Upper(catalog_.DefaultSchema());
        if (parts.size() == 1) return {def, Upper(parts[0])};
        if (parts.size() == 2) {
            const std::string a = Upper(parts[0]), b = Upper(parts[1]);
            if (catalog_.SchemaPrefix(a) && catalog_.HasProcedure(a, b)) return {a, b};
            if (catalog_.HasProcedure(def, a + "." + b)) return {def, a + "." + b};
            if (catalog_.SchemaPrefix(a)) return {a, b};
            return {def, a + "." + b};
        }
        if (parts.size() == 3) {
            const std::string s = Upper(parts[0]);
            if (!catalog_.SchemaPrefix(s)) Fail("the unknown schema " + parts[0] + " in " + Join(parts), at);
            return {s, Upper(parts[1]) + "." + Upper(parts[2])};
        }
        Fail("the name " + Join(parts), at);
    }

    std::string Expr(const TNode& n) {
        switch (n.Kind) {
        case TNodeKind::Num: return n.Text;
        case TNodeKind::Str: return n.Text.empty() ? "NULL" : Literal(n.Text);  // Oracle's '' is NULL
        case TNodeKind::Null: return "NULL";
        case TNodeKind::Bind: UseBind(n.Text); return ":" + n.Text;
        case TNodeKind::DateLit: return "ORA_TO_DATE(" + Literal(n.Text) + ", 'YYYY-MM-DD')";
        case TNodeKind::Col: return Column(n);
        case TNodeKind::Star: return Qualifier(n.Parts, n.Quoted, n) + ".*";
        case TNodeKind::Neg: return "(-" + Expr(*n.Kids[0]) + ")";
        case TNodeKind::Not: return "(NOT " + Expr(*n.Kids[0]) + ")";
        case TNodeKind::Bin: {
            if (n.Text == "||") {
                std::vector<const TNode*> chain;
                Flatten(n, chain);
                std::string r = "ORA_CONCAT(";
                for (std::size_t i = 0; i < chain.size(); ++i) r += (i ? ", " : "") + Expr(*chain[i]);
                return r + ")";
            }
            return "(" + Expr(*n.Kids[0]) + " " + n.Text + " " + Expr(*n.Kids[1]) + ")";
        }
        case TNodeKind::Between:
            return "(" + Expr(*n.Kids[0]) + (n.Negated ? " NOT" : "") + " BETWEEN " + Expr(*n.Kids[1]) + " AND " +
                   Expr(*n.Kids[2]) + ")";
        case TNodeKind::In: {
            std::string r = "(" + Expr(*n.Kids[0]) + (n.Negated ? " NOT" : "") + " IN (";
            if (n.Query) r += Query(*n.Query);
            else
                for (std::size_t i = 1; i < n.Kids.size(); ++i) r += (i > 1 ? ", " : "") + Expr(*n.Kids[i]);
            return r + "))";
        }
        case TNodeKind::Like:
            return "(" + Expr(*n.Kids[0]) + (n.Negated ? " NOT" : "") + " LIKE " + Expr(*n.Kids[1]) +
                   (n.Kids.size() > 2 ? " ESCAPE " + Expr(*n.Kids[2]) : "") + ")";
        case TNodeKind::IsNull: return "(" + Expr(*n.Kids[0]) + (n.Negated ? " IS NOT NULL)" : " IS NULL)");
        case TNodeKind::Case: {
            std::string r = "CASE";
            std::size_t i = 0;
            if (n.SimpleCase) r += " " + Expr(*n.Kids[i++]);
            const std::size_t pairsEnd = n.HasElse ? n.Kids.size() - 1 : n.Kids.size();
            for (; i + 1 < pairsEnd + 1 && i + 1 < n.Kids.size() && i < pairsEnd; i += 2)
                r += " WHEN " + Expr(*n.Kids[i]) + " THEN " + Expr(*n.Kids[i + 1]);
            if (n.HasElse) r += " ELSE " + Expr(*n.Kids.back());
            return r + " END";
        }
        case TNodeKind::Exists: return "EXISTS (" + Query(*n.Query) + ")";
        case TNodeKind::SubQ: return "(" + Query(*n.Query) + ")";
        case TNodeKind::List: {
            std::string r = "(";
            for (std::size_t i = 0; i < n.Kids.size(); ++i) r += (i ? ", " : "") + Expr(*n.Kids[i]);
            return r + ")";
        }
        case TNodeKind::Cast: {
            std::string type;
            if (n.Text == "NUMBER" || n.Text == "INTEGER" || n.Text == "INT" || n.Text == "FLOAT") type = "NUMERIC";
            else if (n.Text == "VARCHAR2" || n.Text == "VARCHAR" || n.Text == "CHAR" || n.Text == "NVARCHAR2")
                type = "TEXT";
            else Fail("CAST to " + n.Text, n);
            return "CAST(" + Expr(*n.Kids[0]) + " AS " + type + ")";
        }
        case TNodeKind::Call: return Call(n);
        }
        Fail("an expression", n);
    }

    static void Flatten(const TNode& n, std::vector<const TNode*>& out) {
        if (n.Kind == TNodeKind::Bin && n.Text == "||") {
            Flatten(*n.Kids[0], out);
            Flatten(*n.Kids[1], out);
        } else {
            out.push_back(&n);
        }
    }

    std::string Qualifier(const std::vector<std::string>& parts, const std::vector<bool>& quoted, const TNode& at) {
        if (parts.size() == 1) return Ident(parts[0], quoted[0]);
        if (parts.size() == 2) {
            // schema.table.* or schema.table qualifier
            std::vector<std::string> p(parts.begin(), parts.end());
            std::vector<bool> q(quoted.begin(), quoted.end());
            return Table(p, q, at.Line, at.Column);
        }
        Fail("the qualifier " + Join(parts), at);
    }

    std::string Column(const TNode& n) {
        if (n.Outer && !allowOuter_) Fail("the outer join mark (+) outside a WHERE condition", n);
        if (n.Parts.size() == 1 && !n.Quoted[0]) {
            const std::string u = Upper(n.Parts[0]);
            if (u == "SYSDATE" || u == "CURRENT_DATE") return "ORA_SYSDATE()";
            if (u == "USER") return "ORA_USER()";
            if (u == "ROWNUM") {
                if (inSelectList_) return "ROW_NUMBER() OVER ()";
                Fail("ROWNUM other than as a limit on the rows (ROWNUM <= n)", n);
            }
            if (u == "ROWID") return "rowid";
        }
        if (n.Parts.size() == 1) return Ident(n.Parts[0], n.Quoted[0]);
        if (n.Parts.size() == 2) return Ident(n.Parts[0], n.Quoted[0]) + "." + Ident(n.Parts[1], n.Quoted[1]);
        if (n.Parts.size() == 3) {
            std::vector<std::string> t(n.Parts.begin(), n.Parts.begin() + 2);
            std::vector<bool> q(n.Quoted.begin(), n.Quoted.begin() + 2);
            return Table(t, q, n.Line, n.Column) + "." + Ident(n.Parts[2], n.Quoted[2]);
        }
        Fail("the name " + Join(n.Parts), n);
    }

    std::string Args(const TNode& n, std::size_t from = 0) {
        std::string r;
        for (std::size_t i = from; i < n.Kids.size(); ++i) r += (i > from ? ", " : "") + Expr(*n.Kids[i]);
        return r;
    }

    std::string Call(const TNode& n) {
        if (n.Parts.size() == 1) {
            const std::string name = Upper(n.Parts[0]);
            if (name == "DECODE") {
                if (n.Kids.size() < 3) Fail("DECODE with fewer than three arguments", n);
                const std::string e = Expr(*n.Kids[0]);
                std::string r = "CASE";
                std::size_t i = 1;
                for (; i + 1 < n.Kids.size(); i += 2)
                    r += " WHEN " + e + " IS " + Expr(*n.Kids[i]) + " THEN " + Expr(*n.Kids[i + 1]);
                if (i < n.Kids.size()) r += " ELSE " + Expr(*n.Kids[i]);
                return r + " END";
            }
            if (name == "NVL2") {
                if (n.Kids.size() != 3) Fail("NVL2 without three arguments", n);
                return "CASE WHEN " + Expr(*n.Kids[0]) + " IS NOT NULL THEN " + Expr(*n.Kids[1]) + " ELSE " +
                       Expr(*n.Kids[2]) + " END";
            }
            if (name == "NVL" && n.Kids.size() != 2) Fail("NVL without two arguments", n);
            if (name == "SYSDATE") return "ORA_SYSDATE()";
            const auto& b = Builtins();
            if (auto it = b.find(name); it != b.end()) {
                if (n.CountStar) return it->second + "(*)";
                return it->second + "(" + (n.Distinct ? "DISTINCT " : "") + Args(n) + ")";
            }
        }
        const auto [schema, object] = Resolve(n.Parts, n);
        const auto fn = catalog_.SqlFunction(schema, object);
        if (!fn) {
            if (catalog_.HasProcedure(schema, object))
                Fail("the server procedure " + schema + "." + object + " called inside a statement", n);
            Fail("the unknown function " + Join(n.Parts), n);
        }
        return *fn + "(" + Args(n) + ")";
    }

    // ---- queries
    struct TOuterSplit {
        std::vector<const TNode*> where;
        std::map<std::string, std::vector<const TNode*>> on;  // by alias (upper)
        std::optional<std::string> limit;
    };

    static void Conjuncts(const TNode* n, std::vector<const TNode*>& out) {
        if (!n) return;
        if (n->Kind == TNodeKind::Bin && n->Text == "AND") {
            Conjuncts(n->Kids[0].get(), out);
            Conjuncts(n->Kids[1].get(), out);
        } else {
            out.push_back(n);
        }
    }
    static void OuterAliases(const TNode& n, std::set<std::string>& out) {
        if (n.Kind == TNodeKind::Col && n.Outer) {
            if (n.Parts.size() < 2) Fail("the outer join mark (+) on an unqualified column", n);
            out.insert(Upper(n.Parts[n.Parts.size() - 2]));
        }
        for (const auto& k : n.Kids) OuterAliases(*k, out);
    }
    static bool IsRownum(const TNode& n) {
        return n.Kind == TNodeKind::Col && n.Parts.size() == 1 && !n.Quoted[0] && SameWord(n.Parts[0], "ROWNUM");
    }
    // ROWNUM <= n, ROWNUM < n, ROWNUM = 1, n >= ROWNUM …: the number of rows, or none.
    static std::optional<std::string> RownumLimit(const TNode& n) {
        if (n.Kind != TNodeKind::Bin) return std::nullopt;
        const TNode* a = n.Kids[0].get();
        const TNode* b = n.Kids[1].get();
        std::string op = n.Text;
        if (IsRownum(*b) && !IsRownum(*a)) {
            std::swap(a, b);
            if (op == "<") op = ">";
            else if (op == ">") op = "<";
            else if (op == "<=") op = ">=";
            else if (op == ">=") op = "<=";
        }
        if (!IsRownum(*a) || (b->Kind != TNodeKind::Num && b->Kind != TNodeKind::Bind)) return std::nullopt;
        std::string value = b->Kind == TNodeKind::Num ? b->Text : ":" + b->Text;
        if (op == "<=") return value;
        if (op == "<") return "(" + value + ") - 1";
        if (op == "=" && b->Kind == TNodeKind::Num && b->Text == "1") return std::string("1");
        return std::nullopt;
    }

    std::string Core(const TCore& c, bool compoundMember, bool hasOrder) {
        std::string r = "SELECT ";
        if (c.Distinct) r += "DISTINCT ";
        inSelectList_ = true;
        for (std::size_t i = 0; i < c.Items.size(); ++i) {
            const TSelectItem& it = c.Items[i];
            if (i) r += ", ";
            if (!it.Expr) {
                r += "*";
                continue;
            }
            r += Expr(*it.Expr);
            if (!it.Alias.empty()) r += " AS " + Ident(it.Alias, it.AliasQuoted || NeedsQuotes(it.Alias));
            // A qualified column is named for itself, so ORDER BY NAME finds it as Oracle
            // does, even when another table of the query has a NAME as well.
            else if (it.Expr->Kind == TNodeKind::Col && it.Expr->Parts.size() >= 2 && !it.Expr->Outer)
                r += " AS " + Ident(it.Expr->Parts.back(), it.Expr->Quoted.back());
        }
        inSelectList_ = false;
        // WHERE: the (+) conditions go to the ON clause of their table; a ROWNUM limit
        // becomes LIMIT.
        std::vector<const TNode*> conj;
        Conjuncts(c.Where.get(), conj);
        TOuterSplit split;
        for (const TNode* n : conj) {
            std::set<std::string> aliases;
            OuterAliases(*n, aliases);
            if (aliases.size() > 1) Fail("an outer join mark (+) on two tables in one condition", *n);
            if (aliases.size() == 1) {
                split.on[*aliases.begin()].push_back(n);
                continue;
            }
            if (auto lim = RownumLimit(*n)) {
                if (split.limit) Fail("a second ROWNUM limit", *n);
                split.limit = lim;
                if (lim->front() == ':') UseBind(lim->substr(1));
                continue;
            }
            split.where.push_back(n);
        }
        std::vector<const TFromItem*> outer;
        std::string from;
        bool hasAnsi = false;
        for (const TFromItem& f : c.From) hasAnsi = hasAnsi || !f.JoinType.empty();
        if (hasAnsi && !split.on.empty()) Fail("an outer join mark (+) together with ANSI joins", *conj.front());
        std::set<std::string> known;
        for (const TFromItem& f : c.From) {
            const std::string alias = Upper(!f.Alias.empty() ? f.Alias : (f.Parts.empty() ? "" : f.Parts.back()));
            known.insert(alias);
            if (split.on.count(alias)) {
                outer.push_back(&f);
                continue;
            }
            if (!from.empty()) from += f.JoinType.empty() ? ", " : " ";
            from += FromItem(f);
        }
        for (const auto& [alias, conds] : split.on)
            if (!known.count(alias)) Fail("the outer join mark (+) on the unknown table " + alias, *conds.front());
        if (from.empty() && !outer.empty()) Fail("an outer join (+) on every table of the query", *conj.front());
        allowOuter_ = true;
        for (const TFromItem* f : outer) {
            const std::string alias = Upper(!f->Alias.empty() ? f->Alias : f->Parts.back());
            from += " LEFT JOIN " + FromItem(*f) + " ON (";
            const auto& conds = split.on[alias];
            for (std::size_t i = 0; i < conds.size(); ++i) from += (i ? " AND " : "") + Expr(*conds[i]);
            from += ")";
        }
        allowOuter_ = false;
        r += " FROM " + from;
        if (!split.where.empty()) {
            r += " WHERE ";
            for (std::size_t i = 0; i < split.where.size(); ++i) r += (i ? " AND " : "") + Expr(*split.where[i]);
        }
        if (!c.GroupBy.empty()) {
            r += " GROUP BY ";
            for (std::size_t i = 0; i < c.GroupBy.size(); ++i) r += (i ? ", " : "") + Expr(*c.GroupBy[i]);
        }
        if (c.Having) r += " HAVING " + Expr(*c.Having);
        if (split.limit) {
            // ROWNUM counts rows before ORDER BY sorts them; a LIMIT after the sort would
            // give other rows, so the two together are refused rather than changed.
            if (hasOrder) Fail("ROWNUM together with ORDER BY", *conj.front());
            if (compoundMember) return "SELECT * FROM (" + r + " LIMIT " + *split.limit + ")";
            r += " LIMIT " + *split.limit;
        }
        return r;
    }

    std::string FromItem(const TFromItem& f) {
        std::string r;
        if (IsDual(f)) r = "(SELECT 'X' AS DUMMY)";
        else if (f.Sub) r = "(" + Query(*f.Sub) + ")";
        else r = Table(f.Parts, f.Quoted, f.Line, f.Column);
        std::string alias = f.Alias;
        if (alias.empty() && IsDual(f)) alias = "DUAL";
        if (alias.empty() && !f.Sub && f.Parts.size() > 1) alias = f.Parts.back();  // schema.T keeps T as its name
        if (!alias.empty()) r += " " + Ident(alias, NeedsQuotes(alias));
        if (!f.JoinType.empty()) {
            r = f.JoinType + " " + r;
            if (f.On) r += " ON " + Expr(*f.On);
            if (!f.Using.empty()) {
                r += " USING (";
                for (std::size_t i = 0; i < f.Using.size(); ++i) r += (i ? ", " : "") + Ident(f.Using[i]);
                r += ")";
            }
        }
        return r;
    }

    std::string Query(const TQuery& q) {
        std::string r;
        const bool compound = q.Cores.size() > 1;
        for (std::size_t i = 0; i < q.Cores.size(); ++i) {
            if (i) r += " " + q.SetOps[i - 1] + " ";
            r += Core(q.Cores[i], compound, !q.OrderBy.empty());
        }
        if (!q.OrderBy.empty()) {
            r += " ORDER BY ";
            for (std::size_t i = 0; i < q.OrderBy.size(); ++i) {
                const TOrderItem& o = q.OrderBy[i];
                r += (i ? ", " : "") + Expr(*o.Expr);
                if (!o.Dir.empty()) r += " " + o.Dir;
                // Oracle sorts NULL as the largest value; SQLite as the smallest.
                if (!o.Nulls.empty()) r += " " + o.Nulls;
                else r += o.Dir == "DESC" ? " NULLS FIRST" : " NULLS LAST";
            }
        }
        return r;
    }

    // ---- hints
    TColumnHint Hint(const TNode& n) {
        TColumnHint h;
        switch (n.Kind) {
        case TNodeKind::Str: h.Type = TValueHint::Text; h.Size = static_cast<int>(n.Text.size()); break;
        case TNodeKind::Num: h.Type = TValueHint::Number; break;
        case TNodeKind::DateLit: h.Type = TValueHint::Date; break;
        case TNodeKind::Col:
            if (n.Parts.size() == 1 && (SameWord(n.Parts[0], "SYSDATE") || SameWord(n.Parts[0], "CURRENT_DATE")))
                h.Type = TValueHint::Date;
            else if (n.Parts.size() == 1 && SameWord(n.Parts[0], "ROWNUM")) h.Type = TValueHint::Number;
            break;
        case TNodeKind::Bin:
            if (n.Text == "||") h.Type = TValueHint::Text;
            else if (n.Text == "+" || n.Text == "-") {
                const TColumnHint a = Hint(*n.Kids[0]), b = Hint(*n.Kids[1]);
                if (a.Type == TValueHint::Date && b.Type == TValueHint::Date) h.Type = TValueHint::Number;
                else if (a.Type == TValueHint::Date || b.Type == TValueHint::Date) h.Type = TValueHint::Date;
                else if (a.Type == TValueHint::Number || b.Type == TValueHint::Number) h.Type = TValueHint::Number;
            } else if (n.Text == "*" || n.Text == "/") h.Type = TValueHint::Number;
            break;
        case TNodeKind::Case: {
            std::size_t i = n.SimpleCase ? 2 : 1;
            std::vector<const TNode*> results;
            for (; i < n.Kids.size() - (n.HasElse ? 1 : 0); i += 2) results.push_back(n.Kids[i].get());
            if (n.HasElse) results.push_back(n.Kids.back().get());
            h = Merge(results);
            break;
        }
        case TNodeKind::Call: {
            const std::string name = n.Parts.size() == 1 ? Upper(n.Parts[0]) : "";
            if (name == "DECODE") {
                std::vector<const TNode*> results;
                std::size_t i = 2;
                for (; i < n.Kids.size(); i += 2) results.push_back(n.Kids[i].get());
                if (n.Kids.size() % 2 == 0) results.push_back(n.Kids.back().get());
                h = Merge(results);
            } else if (name == "NVL" || name == "COALESCE" || name == "NVL2") {
                std::vector<const TNode*> results;
                for (std::size_t i = name == "NVL2" ? 1 : 0; i < n.Kids.size(); ++i) results.push_back(n.Kids[i].get());
                h = Merge(results);
            } else if (name == "TRUNC" || name == "ROUND") {
                h.Type = !n.Kids.empty() && Hint(*n.Kids[0]).Type == TValueHint::Date ? TValueHint::Date : TValueHint::Number;
            } else if (name == "SYSDATE") {
                h.Type = TValueHint::Date;
            } else if (name == "MIN" || name == "MAX") {
                if (!n.Kids.empty()) h.Type = Hint(*n.Kids[0]).Type;
            } else {
                h.Type = CallHint(name);
            }
            break;
        }
        default: break;
        }
        return h;
    }
    TColumnHint Merge(const std::vector<const TNode*>& results) {
        TColumnHint h;
        for (const TNode* r : results) {
            if (r->Kind == TNodeKind::Null) continue;
            const TColumnHint k = Hint(*r);
            if (k.Type == TValueHint::Unknown) return TColumnHint{};
            if (h.Type != TValueHint::Unknown && h.Type != k.Type) return TColumnHint{};
            h.Type = k.Type;
            if (k.Type == TValueHint::Text && r->Kind == TNodeKind::Str) h.Size = std::max(h.Size, k.Size);
            else if (k.Type == TValueHint::Text) h.Size = -1;  // not known
        }
        if (h.Size < 0) h.Size = 0;
        return h;
    }
    void Hints(const TQuery& q) {
        if (q.Cores.empty()) return;
        for (const TSelectItem& it : q.Cores[0].Items) {
            if (!it.Expr) continue;
            TColumnHint h = Hint(*it.Expr);
            if (h.Type == TValueHint::Unknown) continue;
            if (!it.Alias.empty()) h.Name = Upper(it.Alias);
            else if (it.Expr->Kind == TNodeKind::Col) h.Name = Upper(it.Expr->Parts.back());
            else continue;
            out_.Columns.push_back(std::move(h));
        }
    }

    const ICatalog& catalog_;
    TTranslation& out_;
    bool allowOuter_ = false;
    bool inSelectList_ = false;
};

// ------------------------------------------------------------------ statements

void EndOfStatement(TParser& p) {
    p.AcceptOp(";");
    if (!p.AtEnd()) p.Fail("more text after the end of the statement (\"" + TParser::Display(p.Peek()) + "\")", p.Peek());
}

void TranslateSelect(TParser& p, TWriter& w, TTranslation& out) {
    auto q = p.ParseQuery();
    EndOfStatement(p);
    out.Kind = TStatementKind::Select;
    out.Sql = w.Query(*q);
    w.Hints(*q);
}

void TranslateInsert(TParser& p, TWriter& w, TTranslation& out) {
    p.ExpectWord("INSERT");
    p.ExpectWord("INTO");
    std::vector<std::string> parts;
    std::vector<bool> quoted;
    const TToken& at = p.Peek();
    p.ParseDotted(parts, quoted);
    std::string r = "INSERT INTO " + w.Table(parts, quoted, at.Line, at.Column);
    if (p.Peek().Is(TTokenKind::Name) && !p.Peek().IsWord("VALUES") && !p.Peek().IsWord("SELECT")) p.Next();  // alias
    if (p.AcceptOp("(")) {
        if (p.Peek().IsWord("SELECT")) {
            auto q = p.ParseQuery();
            p.ExpectOp(")");
            out.Kind = TStatementKind::Insert;
            out.Sql = r + " " + w.Query(*q);
            EndOfStatement(p);
            return;
        }
        r += " (";
        bool first = true;
        do {
            const TToken& c = p.Next();
            if (!p.IsNameToken(c)) p.Fail("a column name expected in the INSERT column list", c);
            std::string name = c.Text;
            if (p.AcceptOp(".")) name = p.Next().Text;  // t.col
            r += (first ? "" : ", ") + Ident(name, c.Is(TTokenKind::QuotedName));
            first = false;
        } while (p.AcceptOp(","));
        p.ExpectOp(")");
        r += ")";
    }
    if (p.AcceptWord("VALUES")) {
        p.ExpectOp("(");
        r += " VALUES (";
        bool first = true;
        do {
            r += (first ? "" : ", ") + w.Expr(*p.ParseExpr());
            first = false;
        } while (p.AcceptOp(","));
        p.ExpectOp(")");
        r += ")";
    } else if (p.Peek().IsWord("SELECT")) {
        r += " " + w.Query(*p.ParseQuery());
    } else {
        p.Fail("VALUES or SELECT expected in INSERT", p.Peek());
    }
    if (p.Peek().IsWord("RETURNING")) p.Fail("RETURNING … INTO", p.Peek());
    EndOfStatement(p);
    out.Kind = TStatementKind::Insert;
    out.Sql = r;
}

std::string TargetAndAlias(TParser& p, TWriter& w) {
    std::vector<std::string> parts;
    std::vector<bool> quoted;
    const TToken& at = p.Peek();
    p.ParseDotted(parts, quoted);
    std::string r = w.Table(parts, quoted, at.Line, at.Column);
    if (p.Peek().Is(TTokenKind::QuotedName) ||
        (p.Peek().Is(TTokenKind::Name) && !p.Peek().IsWord("SET") && !p.Peek().IsWord("WHERE"))) {
        r += " AS " + Ident(p.Peek().Text, p.Peek().Is(TTokenKind::QuotedName));
        p.Next();
    } else if (parts.size() > 1) {
        r += " AS " + Ident(parts.back(), quoted.back());
    }
    return r;
}

void TranslateUpdate(TParser& p, TWriter& w, TTranslation& out) {
    p.ExpectWord("UPDATE");
    std::string r = "UPDATE " + TargetAndAlias(p, w) + " SET ";
    p.ExpectWord("SET");
    bool first = true;
    do {
        std::vector<std::string> parts;
        std::vector<bool> quoted;
        p.ParseDotted(parts, quoted);  // t.col: the engine takes the bare column
        p.ExpectOp("=");
        r += (first ? "" : ", ") + Ident(parts.back(), quoted.back()) + " = " + w.Expr(*p.ParseExpr());
        first = false;
    } while (p.AcceptOp(","));
    if (p.AcceptWord("WHERE")) r += " WHERE " + w.Expr(*p.ParseExpr());
    EndOfStatement(p);
    out.Kind = TStatementKind::Update;
    out.Sql = r;
}

void TranslateDelete(TParser& p, TWriter& w, TTranslation& out) {
    p.ExpectWord("DELETE");
    p.AcceptWord("FROM");
    std::string r = "DELETE FROM " + TargetAndAlias(p, w);
    if (p.AcceptWord("WHERE")) r += " WHERE " + w.Expr(*p.ParseExpr());
    EndOfStatement(p);
    out.Kind = TStatementKind::Delete;
    out.Sql = r;
}

void TranslateBlock(TParser& p, TWriter& w, TTranslation& out, const ICatalog& catalog) {
    if (p.Peek().IsWord("DECLARE")) p.Fail("a block with declarations (DECLARE)", p.Peek());
    p.ExpectWord("BEGIN");
    out.Kind = TStatementKind::Block;
    while (!p.Peek().IsWord("END")) {
        if (p.AtEnd()) p.Fail("a block without END", p.Peek());
        const TToken& at = p.Peek();
        TBlockStep step;
        if (p.AcceptWord("NULL")) {
            step.Kind = TBlockStep::TKind::Null;
        } else if (p.AcceptWord("COMMIT")) {
            p.AcceptWord("WORK");
            step.Kind = TBlockStep::TKind::Commit;
        } else if (p.AcceptWord("ROLLBACK")) {
            p.AcceptWord("WORK");
            step.Kind = TBlockStep::TKind::Rollback;
        } else if (at.Is(TTokenKind::Bind) && p.Peek(1).IsOp(":=")) {
            p.Next();
            p.Next();
            step.Kind = TBlockStep::TKind::Assign;
            step.Target = Upper(at.Text);
            w.UseBind(step.Target);
            // A lone call of a server function is run as a procedure call; any other
            // expression is evaluated by the engine.
            PNode e = p.ParseExpr();
            const bool bareName = e->Kind == TNodeKind::Col && !e->Outer &&
                                  !(e->Parts.size() == 1 && (SameWord(e->Parts[0], "SYSDATE") || SameWord(e->Parts[0], "USER")));
            if ((e->Kind == TNodeKind::Call || bareName) && !(e->Parts.size() == 1 && Builtins().count(Upper(e->Parts[0])))) {
                const auto [schema, object] = w.Resolve(e->Parts, *e);
                if (catalog.HasProcedure(schema, object) && (bareName || !catalog.SqlFunction(schema, object))) {
                    step.Schema = schema;
                    step.Object = object;
                    for (const auto& k : e->Kids) {
                        TCallArg a;
                        a.Sql = w.Expr(*k);
                        if (k->Kind == TNodeKind::Bind) a.BareBind = k->Text;
                        step.Args.push_back(std::move(a));
                    }
                }
            }
            if (step.Object.empty()) step.Sql = w.Expr(*e);
        } else if (p.IsNameToken(at)) {
            step.Kind = TBlockStep::TKind::Call;
            std::vector<std::string> parts;
            std::vector<bool> quoted;
            p.ParseDotted(parts, quoted);
            TNode where;
            where.Line = at.Line;
            where.Column = at.Column;
            const auto [schema, object] = w.Resolve(parts, where);
            if (!catalog.HasProcedure(schema, object))
                p.Fail("the unknown server procedure " + schema + "." + object, at);
            step.Schema = schema;
            step.Object = object;
            if (p.AcceptOp("(") && !p.AcceptOp(")")) {
                do {
                    TCallArg a;
                    if (p.IsNameToken(p.Peek()) && p.Peek(1).IsOp("=>")) {
                        a.Name = Upper(p.Next().Text);
                        p.Next();
                    }
                    PNode e = p.ParseExpr();
                    a.Sql = w.Expr(*e);
                    if (e->Kind == TNodeKind::Bind) a.BareBind = e->Text;
                    step.Args.push_back(std::move(a));
                } while (p.AcceptOp(","));
                p.ExpectOp(")");
            }
        } else if (at.IsWord("IF") || at.IsWord("FOR") || at.IsWord("LOOP") || at.IsWord("WHILE") ||
                   at.IsWord("SELECT") || at.IsWord("INSERT") || at.IsWord("UPDATE") || at.IsWord("DELETE") ||
                   at.IsWord("EXECUTE") || at.IsWord("BEGIN") || at.IsWord("EXCEPTION")) {
            p.Fail("the block statement " + Upper(at.Text), at);
        } else {
            p.Unexpected();
        }
        p.ExpectOp(";");
        out.Steps.push_back(std::move(step));
    }
    p.ExpectWord("END");
    EndOfStatement(p);
}

}  // namespace

TStatementKind StatementKindOf(std::string_view sql) {
    std::vector<TToken> t;
    try {
        t = Tokenize(sql);
    } catch (const ETranslateError&) {
        return TStatementKind::Unknown;
    }
    std::size_t i = 0;
    while (t[i].IsOp("(")) ++i;
    const TToken& w = t[i];
    if (w.IsWord("SELECT") || w.IsWord("WITH")) return TStatementKind::Select;
    if (w.IsWord("INSERT")) return TStatementKind::Insert;
    if (w.IsWord("UPDATE")) return TStatementKind::Update;
    if (w.IsWord("DELETE")) return TStatementKind::Delete;
    if (w.IsWord("BEGIN") || w.IsWord("DECLARE")) return TStatementKind::Block;
    if (w.IsWord("COMMIT")) return TStatementKind::Commit;
    if (w.IsWord("ROLLBACK")) return TStatementKind::Rollback;
    return TStatementKind::Unknown;
}

TTranslation Translate(std::string_view oracleSql, const ICatalog& catalog) {
    TParser p(oracleSql);
    TTranslation out;
    TWriter w(catalog, out);
    const TToken& first = p.Peek();
    std::size_t k = 0;
    while (p.Peek(k).IsOp("(")) ++k;
    const TToken& word = p.Peek(k);
    if (word.IsWord("SELECT")) TranslateSelect(p, w, out);
    else if (word.IsWord("WITH")) p.Fail("a WITH clause", word);
    else if (first.IsWord("INSERT")) TranslateInsert(p, w, out);
    else if (first.IsWord("UPDATE")) TranslateUpdate(p, w, out);
    else if (first.IsWord("DELETE")) TranslateDelete(p, w, out);
    else if (first.IsWord("BEGIN") || first.IsWord("DECLARE")) TranslateBlock(p, w, out, catalog);
    else if (first.IsWord("COMMIT") || first.IsWord("ROLLBACK")) {
        out.Kind = first.IsWord("COMMIT") ? TStatementKind::Commit : TStatementKind::Rollback;
        p.Next();
        p.AcceptWord("WORK");
        EndOfStatement(p);
    } else if (first.Is(TTokenKind::End)) p.Fail("an empty statement", first);
    else if (first.Is(TTokenKind::Macro)) p.Fail("the macro &" + first.Text + " that was not expanded", first);
    else p.Fail("the statement " + TParser::Display(first) + " …", first);
    return out;
}

}  // namespace ora
