// The writer half of the translator: the syntax tree of SqlParser.h written out as a
// statement of one engine. What every engine writes alike (joins made of (+) marks,
// ROWNUM limits, DECODE as CASE, names through the catalog, hints of column types) is
// here; what an engine spells its own way is a hook its writer fills in (SQLiteWriter.cpp,
// PgWriter.cpp). Private to the translator.
#pragma once

#include "ora/SqlParser.h"

#include <cctype>
#include <map>
#include <optional>
#include <set>

namespace ora::sql {

// Which statements are written: the Oracle texts of the windows and reports, with
// Oracle's rules ('' is NULL, || skips NULL, NULL sorts last), or the server's own
// statements, which keep the rules of the embedded engine they were written for.
enum class TSqlMode { Oracle, Server };

std::string Literal(const std::string& s);
// What the translator knows of the type a built-in function gives.
TValueHint CallHint(const std::string& name);
// Whether an Oracle built-in function of that (upper-case) name is known to the writers.
bool IsOracleBuiltin(const std::string& name);

class TSqlWriter {
public:
    TSqlWriter(const ICatalog& catalog, TTranslation& out, TSqlMode mode) : catalog_(catalog), out_(out), mode_(mode) {}
    virtual ~TSqlWriter() = default;
    TSqlWriter(const TSqlWriter&) = delete;
    TSqlWriter& operator=(const TSqlWriter&) = delete;

    TSqlMode Mode() const noexcept { return mode_; }

    // ---- what each engine spells its own way

    // Whether the engine reads the (upper-case) name as one of its words.
    virtual bool IsKeyword(const std::string& upperName) const = 0;
    // An Oracle built-in function (upper-case name) called with these argument texts, or
    // none when the engine's writer does not know it.
    virtual std::optional<std::string> OracleBuiltin(const std::string& name, const std::vector<std::string>& args,
                                                     const TNode& call) = 0;
    // A function of the server's own statements, which name the embedded engine's
    // functions (round, max of two, ifnull …).
    virtual std::string ServerBuiltin(const std::string& name, const std::vector<std::string>& args,
                                      const TNode& call) = 0;
    // Oracle's || (NULL counts as an empty text; an empty result is NULL).
    virtual std::string OracleConcat(const std::vector<std::string>& parts) = 0;
    // a = b where two NULLs are equal (DECODE's comparison).
    virtual std::string NullSafeEqual(const std::string& a, const std::string& b) = 0;
    virtual std::string Sysdate() = 0;
    virtual std::string SessionUser() = 0;
    virtual std::string Rowid(const TNode& at) = 0;
    // A date literal DATE 'YYYY-MM-DD' as a day number.
    virtual std::string DateLiteral(const std::string& text) = 0;
    // CAST(... AS type) for a type of the dialect (NUMBER, VARCHAR2, TEXT, INTEGER …).
    virtual std::string CastType(const std::string& type, const TNode& at) = 0;
    // The left side of LIKE (an engine that compares only texts makes it one).
    virtual std::string LikeOperand(const std::string& sql) { return sql; }
    // A subquery in FROM without a name of its own (an engine may insist on one).
    virtual std::string UnnamedSubquery(const std::string& sql) { return "(" + sql + ")"; }
    // A server function a statement calls (SqlFunction of the catalog).
    virtual std::string ServerFunctionCall(const std::string& schema, const std::string& object, const TNode& call) = 0;
    // INSERT OR IGNORE of the server's statements: the beginning and the end of it.
    virtual std::string InsertIgnoreHead() = 0;
    virtual std::string InsertIgnoreTail() = 0;
    // A CREATE statement of the server's schema (tables, temporary tables, views,
    // indexes), written with the server's column types (NUMBER(p,s), VARCHAR2(n), DATE),
    // in the engine's words.
    virtual std::string Ddl(std::string_view text) = 0;

    // A name the engine would read as one of its own words ("UPDATE", "KEY", "ABORT") is
    // quoted too: the dialect lets many of them stand as names, the engine's parser does not.
    bool NeedsQuotes(const std::string& name) const {
        if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return true;
        for (char c : name)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return true;
        return IsKeyword(Upper(name));
    }
    std::string Ident(const std::string& name, bool quoted = false) const {
        // "NAME" is NAME in the dialect; an engine that keeps quoted names apart from plain
        // ones is given the plain one.
        if (quoted && QuotedUpperIsPlain() && name == Upper(name) && !NeedsQuotes(name)) return name;
        if (!quoted && !NeedsQuotes(name)) return name;
        std::string r = "\"";
        for (char c : quoted ? name : UnquotedName(name)) r += c == '"' ? std::string("\"\"") : std::string(1, c);
        return r + "\"";
    }
    // How a name written without quotes is spelled once it must be quoted (an engine
    // whose quoted names are case-sensitive takes the dialect's upper case).
    virtual std::string UnquotedName(const std::string& name) const { return name; }
    virtual bool QuotedUpperIsPlain() const { return false; }

    [[noreturn]] static void Fail(const std::string& what, const TNode& at) {
        throw ETranslateError(what, at.Line, at.Column);
    }

    void UseBind(const std::string& name) {
        if (std::find(out_.Binds.begin(), out_.Binds.end(), name) == out_.Binds.end()) out_.Binds.push_back(name);
    }

    // A table name as the engine knows it.
    std::string Table(const std::vector<std::string>& parts, const std::vector<bool>& quoted, int line, int col) {
        if (parts.size() == 1) return Ident(parts[0], quoted[0]);
        if (parts.size() == 2) {
            const std::string schema = Upper(parts[0]);
            const auto prefix = catalog_.SchemaPrefix(schema);
            if (!prefix)
                throw ETranslateError("the unknown schema " + parts[0] + " in " + parts[0] + "." + parts[1], line, col);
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
            case TNodeKind::Str:
                if (n.Text.empty() && mode_ == TSqlMode::Oracle) return "NULL";  // Oracle's '' is NULL
                return Literal(n.Text);
            case TNodeKind::Null: return "NULL";
            case TNodeKind::Bind:
                // A positional bind (?1) of the server's statements keeps its number.
                if (n.Text.front() == '?') return n.Text;
                UseBind(n.Text);
                return ":" + n.Text;
            case TNodeKind::DateLit: return DateLiteral(n.Text);
            case TNodeKind::Col: return Column(n);
            case TNodeKind::Star: return Qualifier(n.Parts, n.Quoted, n) + ".*";
            case TNodeKind::Neg: return "(-" + Expr(*n.Kids[0]) + ")";
            case TNodeKind::Not: return "(NOT " + Expr(*n.Kids[0]) + ")";
            case TNodeKind::Bin: {
                if (n.Text == "||" && mode_ == TSqlMode::Oracle) {
                    std::vector<const TNode*> chain;
                    Flatten(n, chain);
                    std::vector<std::string> parts;
                    for (const TNode* k : chain) parts.push_back(Expr(*k));
                    return OracleConcat(parts);
                }
                return "(" + Expr(*n.Kids[0]) + " " + n.Text + " " + Expr(*n.Kids[1]) + ")";
            }
            case TNodeKind::Between:
                return "(" + Expr(*n.Kids[0]) + (n.Negated ? " NOT" : "") + " BETWEEN " + Expr(*n.Kids[1]) + " AND " +
                       Expr(*n.Kids[2]) + ")";
            case TNodeKind::In: {
                std::string r = "(" + Expr(*n.Kids[0]) + (n.Negated ? " NOT" : "") + " IN (";
                if (n.Query)
                    r += Query(*n.Query);
                else
                    for (std::size_t i = 1; i < n.Kids.size(); ++i) r += (i > 1 ? ", " : "") + Expr(*n.Kids[i]);
                return r + "))";
            }
            case TNodeKind::Like:
                return "(" + LikeOperand(Expr(*n.Kids[0])) + (n.Negated ? " NOT" : "") + " LIKE " + Expr(*n.Kids[1]) +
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
                const std::string& t = n.Text;
                if (mode_ == TSqlMode::Server && (t == "INTEGER" || t == "INT"))
                    type = "INTEGER";
                else if (mode_ == TSqlMode::Server && t == "REAL")
                    type = "REAL";
                else if (t == "NUMBER" || t == "INTEGER" || t == "INT" || t == "FLOAT" || t == "NUMERIC")
                    type = "NUMERIC";
                else if (t == "VARCHAR2" || t == "VARCHAR" || t == "CHAR" || t == "NVARCHAR2" || t == "TEXT")
                    type = "TEXT";
                else
                    Fail("CAST to " + t, n);
                return "CAST(" + Expr(*n.Kids[0]) + " AS " + CastType(type, n) + ")";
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
            if (u == "SYSDATE" || u == "CURRENT_DATE") return Sysdate();
            if (u == "USER") return SessionUser();
            if (u == "ROWNUM") {
                if (inSelectList_) return "ROW_NUMBER() OVER ()";
                Fail("ROWNUM other than as a limit on the rows (ROWNUM <= n)", n);
            }
            if (u == "ROWID") return Rowid(n);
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
                    r += " WHEN " + NullSafeEqual(e, Expr(*n.Kids[i])) + " THEN " + Expr(*n.Kids[i + 1]);
                if (i < n.Kids.size()) r += " ELSE " + Expr(*n.Kids[i]);
                return r + " END";
            }
            if (name == "NVL2") {
                if (n.Kids.size() != 3) Fail("NVL2 without three arguments", n);
                return "CASE WHEN " + Expr(*n.Kids[0]) + " IS NOT NULL THEN " + Expr(*n.Kids[1]) + " ELSE " +
                       Expr(*n.Kids[2]) + " END";
            }
            if (name == "NVL" && n.Kids.size() != 2) Fail("NVL without two arguments", n);
            if (name == "SYSDATE") return Sysdate();
            if (n.CountStar) {
                if (name != "COUNT") Fail(name + "(*)", n);
                return "count(*)";
            }
            std::vector<std::string> args;
            for (const auto& k : n.Kids) args.push_back(Expr(*k));
            if (n.Distinct) {
                if (args.size() != 1) Fail(name + " (DISTINCT …) of more than one argument", n);
                args[0] = "DISTINCT " + args[0];
            }
            if (mode_ == TSqlMode::Server) return ServerBuiltin(name, args, n);
            if (auto r = OracleBuiltin(name, args, n)) return *r;
        }
        const auto [schema, object] = Resolve(n.Parts, n);
        const auto fn = catalog_.SqlFunction(schema, object);
        if (!fn) {
            if (catalog_.HasProcedure(schema, object))
                Fail("the server procedure " + schema + "." + object + " called inside a statement", n);
            Fail("the unknown function " + Join(n.Parts), n);
        }
        return ServerFunctionCall(schema, object, n);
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
            if (op == "<")
                op = ">";
            else if (op == ">")
                op = "<";
            else if (op == "<=")
                op = ">=";
            else if (op == ">=")
                op = "<=";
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
        if (!from.empty()) r += " FROM " + from;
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
            if (compoundMember) return "SELECT * FROM " + UnnamedSubquery(r + " LIMIT " + *split.limit);
            r += " LIMIT " + *split.limit;
        }
        return r;
    }

    std::string FromItem(const TFromItem& f) {
        std::string r;
        if (IsDual(f))
            r = "(SELECT 'X' AS DUMMY)";
        else if (f.Sub)
            r = f.Alias.empty() ? UnnamedSubquery(Query(*f.Sub)) : "(" + Query(*f.Sub) + ")";
        else
            r = Table(f.Parts, f.Quoted, f.Line, f.Column);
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
                // Oracle sorts NULL as the largest value, the server's own statements as the
                // smallest (as they were written for the embedded engine); every engine is told.
                const bool nullsLargest = mode_ == TSqlMode::Oracle;
                if (!o.Nulls.empty())
                    r += " " + o.Nulls;
                else
                    r += (o.Dir == "DESC") == nullsLargest ? " NULLS FIRST" : " NULLS LAST";
            }
        }
        if (q.Limit) {
            r += " LIMIT " + Expr(*q.Limit);
            if (q.Offset) r += " OFFSET " + Expr(*q.Offset);
        }
        return r;
    }

    // ---- hints
    TColumnHint Hint(const TNode& n) {
        TColumnHint h;
        switch (n.Kind) {
            case TNodeKind::Str:
                h.Type = TValueHint::Text;
                h.Size = static_cast<int>(n.Text.size());
                break;
            case TNodeKind::Num: h.Type = TValueHint::Number; break;
            case TNodeKind::DateLit: h.Type = TValueHint::Date; break;
            case TNodeKind::Col:
                if (n.Parts.size() == 1 && (SameWord(n.Parts[0], "SYSDATE") || SameWord(n.Parts[0], "CURRENT_DATE")))
                    h.Type = TValueHint::Date;
                else if (n.Parts.size() == 1 && SameWord(n.Parts[0], "ROWNUM"))
                    h.Type = TValueHint::Number;
                break;
            case TNodeKind::Bin:
                if (n.Text == "||")
                    h.Type = TValueHint::Text;
                else if (n.Text == "+" || n.Text == "-") {
                    const TColumnHint a = Hint(*n.Kids[0]), b = Hint(*n.Kids[1]);
                    if (a.Type == TValueHint::Date && b.Type == TValueHint::Date)
                        h.Type = TValueHint::Number;
                    else if (a.Type == TValueHint::Date || b.Type == TValueHint::Date)
                        h.Type = TValueHint::Date;
                    else if (a.Type == TValueHint::Number || b.Type == TValueHint::Number)
                        h.Type = TValueHint::Number;
                } else if (n.Text == "*" || n.Text == "/")
                    h.Type = TValueHint::Number;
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
                    for (std::size_t i = name == "NVL2" ? 1 : 0; i < n.Kids.size(); ++i)
                        results.push_back(n.Kids[i].get());
                    h = Merge(results);
                } else if (name == "TRUNC" || name == "ROUND") {
                    h.Type = !n.Kids.empty() && Hint(*n.Kids[0]).Type == TValueHint::Date ? TValueHint::Date
                                                                                          : TValueHint::Number;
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
            if (k.Type == TValueHint::Text && r->Kind == TNodeKind::Str)
                h.Size = std::max(h.Size, k.Size);
            else if (k.Type == TValueHint::Text)
                h.Size = -1;  // not known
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
            if (!it.Alias.empty())
                h.Name = Upper(it.Alias);
            else if (it.Expr->Kind == TNodeKind::Col)
                h.Name = Upper(it.Expr->Parts.back());
            else
                continue;
            out_.Columns.push_back(std::move(h));
        }
    }

protected:
    const ICatalog& catalog_;
    TTranslation& out_;
    TSqlMode mode_;
    bool allowOuter_ = false;
    bool inSelectList_ = false;
};

// The writer for the engine. Raises ETranslateError for an engine it has none for.
std::unique_ptr<TSqlWriter> MakeSQLiteWriter(const ICatalog& catalog, TTranslation& out, TSqlMode mode);
std::unique_ptr<TSqlWriter> MakePgWriter(const ICatalog& catalog, TTranslation& out, TSqlMode mode);

}  // namespace ora::sql
