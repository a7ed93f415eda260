// The writer for PostgreSQL. The Oracle built-ins become functions the engine makes in
// every session's temporary schema (PgDialect.cpp) or the server's own functions where
// they agree; a server function, whose code runs in this process, is called before the
// statement and its value bound; quoted names are case-sensitive, so a name that must be
// quoted takes the dialect's upper case, as the schema was made; the schema's column
// types become the server's (NUMBER(p) an integer or numeric, VARCHAR2 a text compared
// byte by byte as the embedded engine compares, DATE the day-number domain ORA_DATE).
#include "ora/SqlWriter.h"

#include "rtl/DateTime.h"

#include <cstdlib>

namespace ora::sql {

namespace {

// Joins the argument texts with ", " inside name(...); no arguments give "name()", and Fn("ceil",
// {"x"}) gives "ceil(x)".
std::string Fn(const std::string& name, const std::vector<std::string>& args) {
    std::string r = name + "(";
    for (std::size_t i = 0; i < args.size(); ++i) r += (i ? ", " : "") + args[i];
    return r + ")";
}

// Gives an expression the server type numeric, the exact type the numeric built-ins here take, so
// literals and binds of unknown type still pick one function.
std::string Num(const std::string& e) { return "CAST(" + e + " AS numeric)"; }
// Gives an expression the type double precision, the type of the day numbers and of the positions
// and counts passed to the pg_temp functions.
std::string Dbl(const std::string& e) { return "CAST(" + e + " AS double precision)"; }
// A quoted string literal is recognised only by its first and last character; an empty text is not
// one.
bool IsLiteral(const std::string& e) { return !e.empty() && e.front() == '\'' && e.back() == '\''; }

// A value as the dialect writes it into a text. The server cannot pick the function's
// type for a bare NULL or bind, which are texts here anyway.
std::string TextArg(const std::string& e) {
    // A literal stays as written, since the server gives an untyped quoted literal the type the
    // function's parameter asks for.
    if (IsLiteral(e)) return e;
    // NULL and binds, named with ':' or positional with '?', are cast to text; for example ":X"
    // becomes CAST(:X AS text).
    if (e == "NULL" || (!e.empty() && (e.front() == ':' || e.front() == '?'))) return "CAST(" + e + " AS text)";
    // Every other expression goes through the session function, so numbers and day numbers reach
    // the text as the dialect writes them.
    return "pg_temp.ora_text(" + e + ")";
}

// True when the tree reads a row: any column or any subquery. An unquoted one-part SYSDATE or USER
// counts as a constant, so F(SYSDATE, 1) gives false, while F(E.SAL), or F with a quoted
// "SYSDATE", gives true.
bool HasColumns(const TNode& n) {
    if (n.Kind == TNodeKind::Col) {
        const bool constant =
            n.Parts.size() == 1 && !n.Quoted[0] && (SameWord(n.Parts[0], "SYSDATE") || SameWord(n.Parts[0], "USER"));
        if (!constant) return true;
    }
    if (n.Query) return true;
    for (const auto& k : n.Kids)
        if (HasColumns(*k)) return true;
    return false;
}

// Fills the dialect hooks of TSqlWriter for the server; one writer serves one translation, writing
// its pre-calls into out_ and counting its subquery aliases.
class TPgWriter final : public TSqlWriter {
public:
    using TSqlWriter::TSqlWriter;

    bool IsKeyword(const std::string& u) const override {
        // The server's reserved words and those it takes only after AS.
        static const std::set<std::string> words = {"ALL",
                                                    "ANALYSE",
                                                    "ANALYZE",
                                                    "AND",
                                                    "ANY",
                                                    "ARRAY",
                                                    "AS",
                                                    "ASC",
                                                    "ASYMMETRIC",
                                                    "AUTHORIZATION",
                                                    "BINARY",
                                                    "BOTH",
                                                    "CASE",
                                                    "CAST",
                                                    "CHECK",
                                                    "COLLATE",
                                                    "COLLATION",
                                                    "COLUMN",
                                                    "CONCURRENTLY",
                                                    "CONSTRAINT",
                                                    "CREATE",
                                                    "CROSS",
                                                    "CURRENT_CATALOG",
                                                    "CURRENT_DATE",
                                                    "CURRENT_ROLE",
                                                    "CURRENT_SCHEMA",
                                                    "CURRENT_TIME",
                                                    "CURRENT_TIMESTAMP",
                                                    "CURRENT_USER",
                                                    "DEFAULT",
                                                    "DEFERRABLE",
                                                    "DESC",
                                                    "DISTINCT",
                                                    "DO",
                                                    "ELSE",
                                                    "END",
                                                    "EXCEPT",
                                                    "FALSE",
                                                    "FETCH",
                                                    "FOR",
                                                    "FOREIGN",
                                                    "FREEZE",
                                                    "FROM",
                                                    "FULL",
                                                    "GRANT",
                                                    "GROUP",
                                                    "HAVING",
                                                    "ILIKE",
                                                    "IN",
                                                    "INITIALLY",
                                                    "INNER",
                                                    "INTERSECT",
                                                    "INTO",
                                                    "IS",
                                                    "ISNULL",
                                                    "JOIN",
                                                    "LATERAL",
                                                    "LEADING",
                                                    "LEFT",
                                                    "LIKE",
                                                    "LIMIT",
                                                    "LOCALTIME",
                                                    "LOCALTIMESTAMP",
                                                    "NATURAL",
                                                    "NOT",
                                                    "NOTNULL",
                                                    "NULL",
                                                    "OFFSET",
                                                    "ON",
                                                    "ONLY",
                                                    "OR",
                                                    "ORDER",
                                                    "OUTER",
                                                    "OVERLAPS",
                                                    "PLACING",
                                                    "PRIMARY",
                                                    "REFERENCES",
                                                    "RETURNING",
                                                    "RIGHT",
                                                    "SELECT",
                                                    "SESSION_USER",
                                                    "SIMILAR",
                                                    "SOME",
                                                    "SYMMETRIC",
                                                    "TABLE",
                                                    "TABLESAMPLE",
                                                    "THEN",
                                                    "TO",
                                                    "TRAILING",
                                                    "TRUE",
                                                    "UNION",
                                                    "UNIQUE",
                                                    "USER",
                                                    "USING",
                                                    "VARIADIC",
                                                    "VERBOSE",
                                                    "WHEN",
                                                    "WHERE",
                                                    "WINDOW",
                                                    "WITH",
                                                    "BETWEEN",
                                                    "BIGINT",
                                                    "BIT",
                                                    "BOOLEAN",
                                                    "CHAR",
                                                    "CHARACTER",
                                                    "COALESCE",
                                                    "DEC",
                                                    "DECIMAL",
                                                    "EXISTS",
                                                    "EXTRACT",
                                                    "FLOAT",
                                                    "GREATEST",
                                                    "GROUPING",
                                                    "INOUT",
                                                    "INT",
                                                    "INTEGER",
                                                    "INTERVAL",
                                                    "LEAST",
                                                    "NATIONAL",
                                                    "NCHAR",
                                                    "NONE",
                                                    "NORMALIZE",
                                                    "NULLIF",
                                                    "NUMERIC",
                                                    "OUT",
                                                    "OVERLAY",
                                                    "POSITION",
                                                    "PRECISION",
                                                    "REAL",
                                                    "ROW",
                                                    "SETOF",
                                                    "SMALLINT",
                                                    "SUBSTRING",
                                                    "TIME",
                                                    "TIMESTAMP",
                                                    "TREAT",
                                                    "TRIM",
                                                    "VALUES",
                                                    "VARCHAR"};
        // The set is case-sensitive, so the caller passes the word in upper case, as Ddl does
        // through Upper.
        return words.count(u) > 0;
    }
    // An unquoted name is taken in upper case, so emp, Emp and EMP all reach the quoted upper-case
    // name the schema was made with.
    std::string UnquotedName(const std::string& name) const override { return Upper(name); }
    // Tells the base writer that a quoted all-upper name names the same thing as the bare word,
    // since bare names fold to upper case here.
    bool QuotedUpperIsPlain() const override { return true; }

    // Maps an Oracle built-in, named in upper case, whose arguments are already written as server
    // text; an unknown name gives nullopt, so the caller handles it. A wrong count fails by name
    // for TO_CHAR, TO_DATE, TRUNC and ROUND; elsewhere a.at throws std::out_of_range when an
    // argument is missing, and arguments beyond those read are dropped.
    std::optional<std::string> OracleBuiltin(const std::string& name, const std::vector<std::string>& a,
                                             const TNode& call) override {
        auto text = [](const std::string& e) { return TextArg(e); };
        // Casts every argument to numeric for the server function of the same meaning: POWER(2,
        // 10) becomes power(CAST(2 AS numeric), CAST(10 AS numeric)).
        auto numArgs = [&](const char* fn) {
            std::vector<std::string> v;
            for (const auto& e : a) v.push_back(Num(e));
            return Fn(fn, v);
        };
        if (name == "TO_CHAR") {
            // With one argument TO_CHAR is only a text conversion. With a format, the value goes
            // as a double, which covers both numbers and day numbers, and the format text goes as
            // written.
            if (a.size() == 1) return text(a[0]);
            if (a.size() == 2) return Fn("pg_temp.ora_to_char", {Dbl(a[0]), a[1]});
            Fail("TO_CHAR with " + std::to_string(a.size()) + " arguments", call);
        }
        if (name == "TO_DATE") {
            // Without a format the text is read as 'DD.MM.YYYY'.
            if (a.size() == 1) return Fn("pg_temp.ora_to_date", {text(a[0]), "'DD.MM.YYYY'"});
            if (a.size() == 2) return Fn("pg_temp.ora_to_date", {text(a[0]), a[1]});
            Fail("TO_DATE with " + std::to_string(a.size()) + " arguments", call);
        }
        if (name == "TO_NUMBER") return Fn("pg_temp.ora_to_number", {text(a.at(0))});
        if (name == "TRUNC" || name == "ROUND") {
            const std::string fn = name == "TRUNC" ? "pg_temp.ora_trunc" : "pg_temp.ora_round";
            if (a.size() == 1) return Fn(fn, {Dbl(a[0])});
            // A quoted second argument whose first character is not a digit is a date unit:
            // TRUNC(D, 'MM') becomes pg_temp.ora_trunc_date(CAST(D AS double precision), 'MM').
            // TRUNC(X, 2) takes the number form below, with both arguments as doubles.
            if (a.size() == 2 && IsLiteral(a[1]) && !std::isdigit(static_cast<unsigned char>(a[1][1])))
                return Fn(fn + "_date", {Dbl(a[0]), a[1]});
            if (a.size() == 2) return Fn(fn, {Dbl(a[0]), Dbl(a[1])});
            Fail(name + " with " + std::to_string(a.size()) + " arguments", call);
        }
        // Dates are day numbers, so the date functions take doubles.
        if (name == "ADD_MONTHS") return Fn("pg_temp.ora_add_months", {Dbl(a.at(0)), Dbl(a.at(1))});
        if (name == "LAST_DAY") return Fn("pg_temp.ora_last_day", {Dbl(a.at(0))});
        if (name == "MONTHS_BETWEEN") return Fn("pg_temp.ora_months_between", {Dbl(a.at(0)), Dbl(a.at(1))});
        // The chained choice picks the suffix, so INITCAP(X) becomes pg_temp.ora_initcap with X
        // passed through TextArg.
        if (name == "UPPER" || name == "LOWER" || name == "INITCAP" || name == "LENGTH")
            return Fn("pg_temp.ora_" + std::string(name == "UPPER"     ? "upper"
                                                   : name == "LOWER"   ? "lower"
                                                   : name == "INITCAP" ? "initcap"
                                                                       : "length"),
                      {text(a.at(0))});
        // MOD goes to a session function with both arguments cast to numeric.
        if (name == "MOD") return Fn("pg_temp.ora_mod", {Num(a.at(0)), Num(a.at(1))});
        if (name == "CEIL") return numArgs("ceil");
        if (name == "FLOOR") return numArgs("floor");
        if (name == "POWER") return numArgs("power");
        if (name == "SQRT") return numArgs("sqrt");
        // abs and sign get their argument unchanged; the server has a form of each for every
        // numeric type.
        if (name == "ABS") return "abs(" + a.at(0) + ")";
        if (name == "SIGN") return "sign(" + a.at(0) + ")";
        if (name == "LPAD" || name == "RPAD") {
            std::vector<std::string> v{text(a.at(0)), Dbl(a.at(1))};
            // The pad text defaults to one space, as in Oracle; LPAD('7', 3) becomes
            // pg_temp.ora_lpad('7', CAST(3 AS double precision), ' ').
            v.push_back(a.size() > 2 ? text(a[2]) : "' '");
            return Fn(name == "LPAD" ? "pg_temp.ora_lpad" : "pg_temp.ora_rpad", v);
        }
        if (name == "SUBSTR") {
            std::vector<std::string> v{text(a.at(0)), Dbl(a.at(1))};
            // The length is passed only when given, so the session function is called with two or
            // three arguments.
            if (a.size() > 2) v.push_back(Dbl(a[2]));
            return Fn("pg_temp.ora_substr", v);
        }
        if (name == "INSTR") {
            std::vector<std::string> v{text(a.at(0)), text(a.at(1))};
            // Start and occurrence default to 1, so the session function always receives four
            // arguments.
            v.push_back(a.size() > 2 ? Dbl(a[2]) : "1");
            v.push_back(a.size() > 3 ? Dbl(a[3]) : "1");
            return Fn("pg_temp.ora_instr", v);
        }
        if (name == "CONCAT") return OracleConcat(a);
        if (name == "GREATEST" || name == "LEAST") {
            // Oracle's answer is NULL when any value is; the server's skips the NULLs.
            std::string anyNull;
            // Builds one IS NULL test per argument, joined by OR: GREATEST(A, B) becomes CASE WHEN
            // A IS NULL OR B IS NULL THEN NULL ELSE greatest(A, B) END, with each argument text
            // written twice.
            for (const auto& e : a) anyNull += (anyNull.empty() ? "" : " OR ") + e + " IS NULL";
            return "CASE WHEN " + anyNull + " THEN NULL ELSE " + Fn(name == "GREATEST" ? "greatest" : "least", a) +
                   " END";
        }
        // The server's chr takes an integer code, so the argument is cast.
        if (name == "CHR") return "chr(CAST(" + a.at(0) + " AS integer))";
        if (name == "ASCII") return "ascii(" + text(a.at(0)) + ")";
        if (name == "TRIM" || name == "LTRIM" || name == "RTRIM") {
            std::vector<std::string> v{text(a.at(0))};
            if (a.size() > 1) v.push_back(text(a[1]));
            // The server gives an empty text where Oracle gives NULL, so NULLIF turns '' into
            // NULL: TRIM('  ') gives btrim('  '), which is '', and so NULL. The optional second
            // argument is the set of characters to trim.
            return "NULLIF(" + Fn(name == "TRIM" ? "btrim" : name == "LTRIM" ? "ltrim" : "rtrim", v) + ", '')";
        }
        if (name == "REPLACE") {
            std::vector<std::string> v{text(a.at(0)), text(a.at(1))};
            // Without a replacement, every match of the searched text is removed, as if the
            // replacement were ''.
            v.push_back(a.size() > 2 ? text(a[2]) : "''");
            return "NULLIF(" + Fn("replace", v) + ", '')";
        }
        // NVL has the meaning of coalesce over the same arguments.
        if (name == "NVL") return Fn("coalesce", a);
        // These names keep their case; the server folds unquoted function names to lower case, so
        // COUNT calls count.
        if (name == "COALESCE" || name == "NULLIF" || name == "COUNT" || name == "SUM" || name == "AVG" ||
            name == "MIN" || name == "MAX")
            return Fn(name, a);
        return std::nullopt;
    }

    // Writes a call that uses the embedded engine's function names (IFNULL, GROUP_CONCAT, TOTAL,
    // MAX or MIN with several arguments) in the server's terms. A name with no rule is lower-cased
    // and passed with its arguments as they are.
    std::string ServerBuiltin(const std::string& name, const std::vector<std::string>& a, const TNode& call) override {
        if (name == "ROUND") {
            // The server's two-argument round takes a numeric and an integer count of places,
            // hence both casts.
            if (a.size() == 1) return "round(" + Num(a[0]) + ")";
            if (a.size() == 2) return "round(" + Num(a[0]) + ", CAST(" + a[1] + " AS integer))";
            Fail("round with " + std::to_string(a.size()) + " arguments", call);
        }
        // With one argument MAX and MIN are aggregates and fall through to the lower-cased call at
        // the end; with more they compare their arguments.
        if ((name == "MAX" || name == "MIN") && a.size() > 1) {
            // max(a, b) of the embedded engine: the greater value, NULL when either is.
            std::string anyNull;
            for (const auto& e : a) anyNull += (anyNull.empty() ? "" : " OR ") + e + " IS NULL";
            return "CASE WHEN " + anyNull + " THEN NULL ELSE " + Fn(name == "MAX" ? "greatest" : "least", a) + " END";
        }
        if (name == "IFNULL") return Fn("coalesce", a);
        // strpos, like INSTR in the embedded engine, gives the 1-based position of the first match
        // and 0 when there is none.
        if (name == "INSTR") return Fn("strpos", {"CAST(" + a.at(0) + " AS text)", "CAST(" + a.at(1) + " AS text)"});
        if (name == "SUBSTR" || name == "LENGTH" || name == "UPPER" || name == "LOWER") {
            std::vector<std::string> v{"CAST(" + a.at(0) + " AS text)"};
            // The value is taken as text and every further argument as an integer, the types that
            // the server's substr, length, upper and lower take.
            for (std::size_t i = 1; i < a.size(); ++i) v.push_back("CAST(" + a[i] + " AS integer)");
            std::string fn = name;
            for (char& c : fn) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return Fn(fn, v);
        }
        if (name == "GROUP_CONCAT")
            return Fn("string_agg", {"CAST(" + a.at(0) + " AS text)", a.size() > 1 ? a[1] : "','"});
        // TOTAL gives 0 where SUM would give NULL, that is over no rows or over only NULLs.
        if (name == "TOTAL") return "coalesce(sum(" + a.at(0) + "), 0)";
        std::string fn = name;
        // Any other name is lower-cased, the form of the server's own function names.
        for (char& c : fn) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return Fn(fn, a);
    }

    // Oracle's concatenation ignores NULL parts. A bare NULL is dropped, every other part goes
    // through TextArg, and concat, which itself skips NULLs, joins them; NULLIF makes an empty
    // result NULL. 'A' || NULL gives NULLIF(concat('A'), ''), which is 'A', and parts that are all
    // NULL give a typed NULL text.
    std::string OracleConcat(const std::vector<std::string>& parts) override {
        std::vector<std::string> v;
        for (const auto& p : parts)
            if (p != "NULL") v.push_back(TextArg(p));
        if (v.empty()) return "CAST(NULL AS text)";
        return "NULLIF(" + Fn("concat", v) + ", '')";
    }
    // Two NULLs compare as equal here, unlike with =.
    std::string NullSafeEqual(const std::string& a, const std::string& b) override {
        return a + " IS NOT DISTINCT FROM " + b;
    }
    std::string Sysdate() override { return "pg_temp.ora_sysdate()"; }
    std::string SessionUser() override { return "pg_temp.ora_user()"; }
    // Always fails, because the server keeps no row address to offer.
    [[noreturn]] std::string Rowid(const TNode& at) override { Fail("ROWID (the server has no row addresses)", at); }
    // Reads year, month and day from the literal's text, checks them with rtl::TryEncodeDate, and
    // writes the day number, the whole part of the TDateTime value, as a double to match the
    // ORA_DATE domain. Text that is not three numbers, or that names no real day such as month 13,
    // fails with a position of 0, 0.
    std::string DateLiteral(const std::string& text) override {
        int y = 0, m = 0, d = 0;
        rtl::TDateTime date;
        if (std::sscanf(text.c_str(), "%d-%d-%d", &y, &m, &d) != 3 || !rtl::TryEncodeDate(y, m, d, date))
            throw ETranslateError("the date literal DATE '" + text + "'", 0, 0);
        return "CAST(" + std::to_string(static_cast<long long>(date.Value())) + " AS double precision)";
    }
    // The embedded engine's type names map to the server's, and every other name, NUMERIC among
    // them, becomes numeric.
    std::string CastType(const std::string& type, const TNode&) override {
        if (type == "INTEGER") return "bigint";
        if (type == "REAL") return "double precision";
        if (type == "TEXT") return "text";
        return "numeric";
    }
    // The server's LIKE works on text, so numbers and day numbers are cast first.
    std::string LikeOperand(const std::string& sql) override { return "CAST(" + sql + " AS text)"; }
    std::string UnnamedSubquery(const std::string& sql) override {
        // Each subquery without a name gets the next alias from the writer's counter: ora_q1, then
        // ora_q2, and so on.
        return "(" + sql + ") AS ora_q" + std::to_string(++subqueries_);
    }
    std::string ServerFunctionCall(const std::string& schema, const std::string& object, const TNode& call) override {
        // The function runs once before the statement, so its arguments may hold constants and
        // binds but no column and no subquery.
        if (HasColumns(call)) Fail("the server function " + schema + "." + object + " called with columns", call);
        TPreCall pre;
        // The bind name is built before the push, so the nth pre-call is named ORA$Fn, starting
        // with ORA$F1.
        pre.Bind = "ORA$F" + std::to_string(out_.PreCalls.size() + 1);
        pre.Schema = schema;
        pre.Object = object;
        // The arguments are written as server expressions, to be worked out by the pre-call ahead
        // of the statement.
        for (const auto& k : call.Kids) pre.Args.push_back(Expr(*k));
        // Registered as a bind of the statement, so the value found before the statement runs
        // fills its placeholder.
        UseBind(pre.Bind);
        out_.PreCalls.push_back(std::move(pre));
        return ":" + out_.PreCalls.back().Bind;
    }
    std::string InsertIgnoreHead() override { return "INSERT INTO "; }
    // The plain INSERT gets ON CONFLICT DO NOTHING, which skips any row that would break a unique
    // or primary key instead of failing.
    std::string InsertIgnoreTail() override { return " ON CONFLICT DO NOTHING"; }

    std::string Ddl(std::string_view text) override;

private:
    // Counts the aliases that UnnamedSubquery hands out; it starts at 0, so the first alias is
    // ora_q1.
    int subqueries_ = 0;
};

// The schema's types in the server's words; everything else is copied token by token.
std::string TPgWriter::Ddl(std::string_view text) {
    // The whole statement is tokenized first, so the loop can look back and ahead at a token's
    // neighbours.
    const std::vector<TToken> t = Tokenize(text);
    std::string r;
    // Dates are day numbers under a type of their own, made with the first table that
    // needs it.
    std::string prelude;
    // Separates tokens with one space, except after '(' or '.' and before ')', ',' or '.': the
    // tokens (, A, integer, ",", B give "(A integer, B".
    auto add = [&](const std::string& s) {
        if (!r.empty() && r.back() != '(' && s != ")" && s != "," && s != "." && !(r.back() == '.')) r += ' ';
        r += s;
    };
    // A type's (p[, s]) after the token at i: the numbers, and how many tokens they take.
    auto sizes = [&](std::size_t i, int& p, int& s) -> std::size_t {
        // -1 marks a missing size, and with no '(' nothing is consumed. NUMBER(10,2) gives p 10, s
        // 2 and 5 tokens; NUMBER(9) gives p 9 and 3 tokens. The skip ends on the ')', so the
        // type's own parentheses never change depth.
        p = s = -1;
        if (!t[i + 1].IsOp("(")) return 0;
        p = std::atoi(t[i + 2].Text.c_str());
        if (t[i + 3].IsOp(",")) {
            s = std::atoi(t[i + 4].Text.c_str());
            return 5;
        }
        return 3;
    };
    // Column types are rewritten only when TABLE is the second or third token (CREATE TABLE,
    // CREATE TEMP TABLE and the like); every other statement is copied as it is.
    bool inTable = t.size() > 1 && (t[1].IsWord("TABLE") || (t.size() > 2 && t[2].IsWord("TABLE")));
    int depth = 0;
    // The loop stops at the End token or at the end of the list.
    for (std::size_t i = 0; i < t.size() && !t[i].Is(TTokenKind::End); ++i) {
        const TToken& k = t[i];
        // depth counts open parentheses, and depth 1 is the table's column list.
        if (k.IsOp("(")) ++depth;
        if (k.IsOp(")")) --depth;
        // Column types stand after a column name at the table's own level.
        const bool typePlace = inTable && depth == 1 && i > 0 &&
                               (t[i - 1].Is(TTokenKind::Name) || t[i - 1].Is(TTokenKind::QuotedName)) && i > 1 &&
                               (t[i - 2].IsOp("(") || t[i - 2].IsOp(","));
        if (typePlace && k.IsWord("NUMBER")) {
            int p, s;
            const std::size_t n = sizes(i, p, s);
            // A precision with a scale of 0 or less is a whole number: up to 9 digits gives
            // integer, up to 18 gives bigint, and more gives numeric(p). NUMBER(12) gives bigint,
            // NUMBER(8,2) gives numeric(8,2), and NUMBER with no size gives numeric.
            if (p > 0 && s <= 0)
                add(p <= 9 ? "integer" : p <= 18 ? "bigint" : "numeric(" + std::to_string(p) + ")");
            else if (p > 0)
                add("numeric(" + std::to_string(p) + "," + std::to_string(s) + ")");
            else
                add("numeric");
            if (n) i += n;
            continue;
        }
        if (typePlace && (k.IsWord("VARCHAR2") || k.IsWord("VARCHAR") || k.IsWord("CHAR") || k.IsWord("TEXT"))) {
            int p, s;
            const std::size_t n = sizes(i, p, s);
            // A size keeps its limit as varchar(n), otherwise the type is text; COLLATE "C" makes
            // comparisons and sorting go byte by byte.
            add(p > 0 ? "varchar(" + std::to_string(p) + ")" : "text");
            add("COLLATE \"C\"");
            if (n) i += n;
            continue;
        }
        if (typePlace && k.IsWord("DATE")) {
            // The quoted upper-case name matches the domain the prelude creates. The prelude is
            // the same text however many DATE columns there are, and its DO block creates the
            // domain only when to_regtype cannot find it.
            add("\"ORA_DATE\"");
            prelude = "DO $$BEGIN IF to_regtype('\"ORA_DATE\"') IS NULL THEN CREATE DOMAIN \"ORA_DATE\" AS double precision; "
                      "END IF; END$$; ";
            continue;
        }
        if (typePlace && k.IsWord("INTEGER")) {
            // In the embedded engine, INTEGER PRIMARY KEY numbers rows on its own; the identity
            // column does the same when an INSERT leaves the key out, and still accepts a value
            // that is given.
            if (t[i + 1].IsWord("PRIMARY"))
                add("bigint GENERATED BY DEFAULT AS IDENTITY");
            else
                add("bigint");
            continue;
        }
        if (typePlace && k.IsWord("REAL")) {
            // REAL is the embedded engine's 8-byte float, which is the server's double precision.
            add("double precision");
            continue;
        }
        // The embedded engine keeps references as documentation and checks none; the
        // server does the same, so a load may fill the tables in any order and both
        // editions accept the same data.
        if (k.IsWord("REFERENCES")) {
            // Steps over the word and the table name, then each '.' part of a qualified name, then
            // a column list up to its ')'. REFERENCES S.DEPT(ID) leaves i on the ')', and the
            // clause's parentheses are never counted in depth.
            ++i;
            while (t[i + 1].IsOp(".")) i += 2;
            if (t[i + 1].IsOp("(")) {
                i += 2;
                while (!t[i].IsOp(")") && !t[i].Is(TTokenKind::End)) ++i;
            }
            continue;
        }
        // A generated column's VIRTUAL after its closing ')' is written as STORED, the form the
        // server's generated columns take.
        if (k.IsWord("VIRTUAL") && i > 0 && t[i - 1].IsOp(")")) {
            add("STORED");
            continue;
        }
        switch (k.Kind) {
            // String literals are written again through the writer's quoting, and quoted names as
            // quoted identifiers.
            case TTokenKind::String: add(Literal(k.Text)); break;
            case TTokenKind::QuotedName: add(Ident(k.Text, true)); break;
            case TTokenKind::Name: {
                // A column named by one of the server's words is quoted, as every statement names it.
                static const std::set<std::string> constraints = {"PRIMARY", "UNIQUE", "CHECK", "FOREIGN",
                                                                  "CONSTRAINT"};
                // A name right after '(' or ',' at the table's level is a column name, unless it
                // starts a table constraint; a column named ORDER or USER is therefore quoted.
                const bool namePlace = inTable && depth == 1 && i > 0 && (t[i - 1].IsOp("(") || t[i - 1].IsOp(","));
                const std::string u = Upper(k.Text);
                add(namePlace && IsKeyword(u) && !constraints.count(u) ? Ident(k.Text) : k.Text);
                break;
            }
            // Semicolons are dropped, and the space that add leaves for them is trimmed below.
            case TTokenKind::Op: add(k.IsOp(";") ? "" : k.Text); break;
            default: add(k.Text); break;
        }
    }
    while (!r.empty() && r.back() == ' ') r.pop_back();
    // The prelude goes first, so the domain exists before the table that uses it is created.
    return prelude + r;
}

}  // namespace

// Makes the server's writer over the given catalog, writing its result into out in the given mode.
std::unique_ptr<TSqlWriter> MakePgWriter(const ICatalog& catalog, TTranslation& out, TSqlMode mode) {
    return std::make_unique<TPgWriter>(catalog, out, mode);
}

}  // namespace ora::sql
