// The writer for the embedded engine: the Oracle built-ins become the functions this
// layer registers on every connection (OraDialect.h), server functions are called
// in the statement, and the schema's statements are taken nearly as written.
#include "ora/SqlWriter.h"

#include <sqlite3.h>

namespace ora::sql {

namespace {

// Joins already-written argument texts into a call: Fn("ORA_MOD", {"x", "3"}) gives "ORA_MOD(x,
// 3)", and an empty list gives "ORA_MOD()".
std::string Fn(const std::string& name, const std::vector<std::string>& args) {
    std::string r = name + "(";
    for (std::size_t i = 0; i < args.size(); ++i) r += (i ? ", " : "") + args[i];
    return r + ")";
}

// The cast to unsigned char keeps bytes at or above 0x80 from reaching std::tolower as negative
// values, which it does not accept.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Writer for the embedded engine. Each override returns the engine's text for one construct that
// the shared writer asks about. Built only through MakeSQLiteWriter, since the class sits in an
// unnamed namespace.
class TSQLiteWriter final : public TSqlWriter {
public:
    using TSqlWriter::TSqlWriter;

    // sqlite3_keyword_check takes an explicit byte length, so the string is read only up to its
    // size and needs no terminator there. It returns nonzero when those bytes are one of the
    // library's keywords.
    bool IsKeyword(const std::string& upperName) const override {
        return sqlite3_keyword_check(upperName.data(), static_cast<int>(upperName.size())) != 0;
    }

    // Looks the name up by exact string, so it must arrive upper-cased like the keys. A hit writes
    // the mapped function with the arguments in their order: NVL(a, b) becomes IFNULL(a, b) and
    // GREATEST(a, b, c) becomes MAX(a, b, c). A name not in the table gives nullopt, leaving the
    // choice to the caller.
    std::optional<std::string> OracleBuiltin(const std::string& name, const std::vector<std::string>& args,
                                             const TNode&) override {
        // A function-local static, built once on first use. Names mapped to themselves are listed
        // so that the lookup accepts them at all.
        static const std::map<std::string, std::string> m = {{"TO_CHAR", "ORA_TO_CHAR"},
                                                             {"TO_DATE", "ORA_TO_DATE"},
                                                             {"TO_NUMBER", "ORA_TO_NUMBER"},
                                                             {"TRUNC", "ORA_TRUNC"},
                                                             {"ROUND", "ORA_ROUND"},
                                                             {"ADD_MONTHS", "ORA_ADD_MONTHS"},
                                                             {"LAST_DAY", "ORA_LAST_DAY"},
                                                             {"MONTHS_BETWEEN", "ORA_MONTHS_BETWEEN"},
                                                             {"UPPER", "ORA_UPPER"},
                                                             {"LOWER", "ORA_LOWER"},
                                                             {"INITCAP", "ORA_INITCAP"},
                                                             {"MOD", "ORA_MOD"},
                                                             {"CEIL", "ORA_CEIL"},
                                                             {"FLOOR", "ORA_FLOOR"},
                                                             {"LPAD", "ORA_LPAD"},
                                                             {"RPAD", "ORA_RPAD"},
                                                             {"INSTR", "ORA_INSTR"},
                                                             {"SUBSTR", "ORA_SUBSTR"},
                                                             {"CONCAT", "ORA_CONCAT"},
                                                             {"POWER", "ORA_POWER"},
                                                             {"SQRT", "ORA_SQRT"},
                                                             {"GREATEST", "MAX"},
                                                             {"LEAST", "MIN"},
                                                             {"CHR", "CHAR"},
                                                             {"ASCII", "UNICODE"},
                                                             {"LENGTH", "ORA_LENGTH"},
                                                             {"TRIM", "TRIM"},
                                                             {"LTRIM", "LTRIM"},
                                                             {"RTRIM", "RTRIM"},
                                                             {"REPLACE", "REPLACE"},
                                                             {"ABS", "ABS"},
                                                             {"SIGN", "SIGN"},
                                                             {"COALESCE", "COALESCE"},
                                                             {"NULLIF", "NULLIF"},
                                                             {"COUNT", "COUNT"},
                                                             {"SUM", "SUM"},
                                                             {"AVG", "AVG"},
                                                             {"MIN", "MIN"},
                                                             {"MAX", "MAX"},
                                                             {"NVL", "IFNULL"}};
        auto it = m.find(name);
        if (it == m.end()) return std::nullopt;
        return Fn(it->second, args);
    }
    // Server built-ins keep their own name, lowered: "NOW" with no arguments becomes "now()".
    std::string ServerBuiltin(const std::string& name, const std::vector<std::string>& args, const TNode&) override {
        return Fn(Lower(name), args);
    }
    // Each part of an Oracle concatenation is one argument, so a || b || c is written as
    // ORA_CONCAT(a, b, c).
    std::string OracleConcat(const std::vector<std::string>& parts) override { return Fn("ORA_CONCAT", parts); }
    // The engine's IS compares with NULL equal to NULL, so "a IS b" holds when both sides are
    // NULL.
    std::string NullSafeEqual(const std::string& a, const std::string& b) override { return a + " IS " + b; }
    std::string Sysdate() override { return "ORA_SYSDATE()"; }
    std::string SessionUser() override { return "ORA_USER()"; }
    // rowid is the engine's implicit row key. Temporary tables that Ddl turns WITHOUT ROWID have
    // none.
    std::string Rowid(const TNode&) override { return "rowid"; }
    // The literal's text is passed to ORA_TO_DATE with a fixed year-month-day mask.
    std::string DateLiteral(const std::string& text) override {
        return "ORA_TO_DATE(" + Literal(text) + ", 'YYYY-MM-DD')";
    }
    // The type is written as the parser left it: upper-cased, with any length or precision already
    // dropped.
    std::string CastType(const std::string& type, const TNode&) override { return type; }
    // Each argument node is written through Expr first. The call then takes the engine function
    // name the catalog gives for this schema and object.
    std::string ServerFunctionCall(const std::string& schema, const std::string& object, const TNode& call) override {
        std::vector<std::string> args;
        for (const auto& k : call.Kids) args.push_back(Expr(*k));
        return Fn(*catalog_.SqlFunction(schema, object), args);
    }
    // INSERT OR IGNORE skips rows that break a constraint. Nothing has to follow the values, so
    // the tail is empty.
    std::string InsertIgnoreHead() override { return "INSERT OR IGNORE INTO "; }
    std::string InsertIgnoreTail() override { return ""; }

    // The schema's statements are the embedded engine's own; a temporary table with a
    // primary key keeps its rows in the key's order alone (WITHOUT ROWID), which halves
    // the work of the tick store.
    std::string Ddl(std::string_view text) override {
        // The tokens only recognise the statement's shape. The text returned is the original, with
        // the suffix possibly added.
        const std::vector<TToken> t = Tokenize(text);
        // Trailing semicolons and white space are trimmed so that a suffix lands right after the
        // closing parenthesis: "... PRIMARY KEY);\n" becomes "... PRIMARY KEY) WITHOUT ROWID".
        std::string r(text);
        while (!r.empty() && (r.back() == ';' || std::isspace(static_cast<unsigned char>(r.back())))) r.pop_back();
        // Only tokens 1 and 2 are tested (CREATE TEMP TABLE). The size check keeps index 2 in
        // range, with the End token counted.
        const bool temp = t.size() > 2 && (t[1].IsWord("TEMP") || t[1].IsWord("TEMPORARY")) && t[2].IsWord("TABLE");
        bool key = false;
        // Any PRIMARY KEY pair anywhere sets the flag, except INTEGER PRIMARY KEY. That key
        // already is the engine's rowid, so its rows are kept in key order without the suffix.
        for (std::size_t i = 0; i + 1 < t.size(); ++i)
            if (t[i].IsWord("PRIMARY") && t[i + 1].IsWord("KEY") && !(i > 0 && t[i - 1].IsWord("INTEGER"))) key = true;
        // WITHOUT ROWID needs a primary key, so it is added only when both the TEMP form and a key
        // were seen.
        if (temp && key) r += " WITHOUT ROWID";
        return r;
    }
};

}  // namespace

// The only way to build the writer. It is handed back through the base interface, with the
// catalog, output and mode passed to the base constructor.
std::unique_ptr<TSqlWriter> MakeSQLiteWriter(const ICatalog& catalog, TTranslation& out, TSqlMode mode) {
    return std::make_unique<TSQLiteWriter>(catalog, out, mode);
}

}  // namespace ora::sql
