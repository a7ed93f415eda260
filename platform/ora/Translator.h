// The dialect translator: an Oracle statement as the system's texts write it becomes a
// statement the engine runs. The text is tokenized and parsed into a syntax tree; the
// tree is written out again for the engine with the dialect's constructs mapped —
// DECODE and NVL as CASE and IFNULL, (+) outer joins as LEFT JOINs, DUAL, ROWNUM limits,
// SYSDATE, date TRUNC and TO_CHAR/TO_DATE, || with Oracle's NULL rule, schema-qualified
// names resolved through the catalog, '' as NULL — and an anonymous begin … end; block
// becomes a list of server procedure calls with their argument expressions. Whatever the
// translator does not know fails with ETranslateError naming the construct and where it
// stands, never by passing text through unchecked.
#pragma once

#include "ora/Engine.h"
#include "ora/OraError.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ora {

// A construct the translator does not understand; Message() is "<construct> (line L,
// column C)". The components add the statement's name.
class ETranslateError : public EOraError {
public:
    ETranslateError(const std::string& construct, int line, int column);
    const char* ClassName() const noexcept override { return "ETranslateError"; }
    const std::string& Construct() const noexcept { return construct_; }

private:
    std::string construct_;
};

// What the translator asks the session about names. Schema and object names are given
// in upper case.
class ICatalog {
public:
    virtual ~ICatalog() = default;
    // The table-name prefix of a known schema ("" for the processing schema), or none.
    virtual std::optional<std::string> SchemaPrefix(std::string_view schema) const = 0;
    // The schema unqualified server objects belong to.
    virtual std::string DefaultSchema() const = 0;
    // The engine function behind a server function ("PKG.FUNC" or "FUNC"), or none.
    virtual std::optional<std::string> SqlFunction(std::string_view schema, std::string_view object) const = 0;
    // Whether a server procedure or function is registered under that name.
    virtual bool HasProcedure(std::string_view schema, std::string_view object) const = 0;
};

enum class TStatementKind { Unknown, Select, Insert, Update, Delete, Block, Commit, Rollback, Ddl };

enum class TValueHint { Unknown, Text, Number, Date };

// What the translator knows of a result column's type from the expression that makes it.
struct TColumnHint {
    std::string Name;  // upper case
    TValueHint Type = TValueHint::Unknown;
    int Size = 0;      // texts of known length (a DECODE of one-character literals: 1)
};

// One argument of a procedure call in a block.
struct TCallArg {
    std::string Name;     // for name => value; empty when positional
    std::string Sql;      // the value as an engine expression
    std::string BareBind; // the bind name when the argument is just a bind (it may receive a value)
};

struct TBlockStep {
    enum class TKind { Null, Call, Assign, Commit, Rollback } Kind = TKind::Null;
    std::string Schema;   // Call, and Assign of a procedure call: the resolved schema
    std::string Object;   // "PKG.PROC" or "PROC"
    std::vector<TCallArg> Args;
    std::string Target;   // Assign: the bind receiving the value
    std::string Sql;      // Assign of an expression: the engine expression
};

// A server function an engine cannot call inside a statement (its code runs in this
// process, the engine elsewhere): it is called before the statement with its arguments'
// values, and its value is bound as Bind.
struct TPreCall {
    std::string Bind;                // the bind name (upper case) the statement reads it from
    std::string Schema, Object;
    std::vector<std::string> Args;   // engine expressions of the arguments (no columns)
};

struct TTranslation {
    TStatementKind Kind = TStatementKind::Unknown;
    std::string Sql;                   // the engine's statement (not for blocks)
    std::vector<std::string> Binds;    // bind names (upper case) in order of first use
    std::vector<TColumnHint> Columns;  // hints for named result columns of a query
    std::vector<TBlockStep> Steps;     // a block's steps
    std::vector<TPreCall> PreCalls;    // server functions to call first
};

// Translates one statement of the Oracle dialect for the engine. Raises ETranslateError.
TTranslation Translate(std::string_view oracleSql, const ICatalog& catalog, TSqlDialect dialect = TSqlDialect::SQLite);

// Translates one of the server's own statements (the packages' queries, the schema's
// CREATE statements) for the engine. They are written in the words of the embedded
// engine — positional binds ?1, LIMIT, INSERT OR IGNORE, CAST AS TEXT or INTEGER,
// round, max of two values, ifnull — and keep its rules: || gives NULL with a NULL, ''
// is a text, NULL sorts first. Raises ETranslateError.
TTranslation TranslateServerSql(std::string_view sql, const ICatalog& catalog, TSqlDialect dialect);

// The statements of a script, split at the semicolons outside literals and comments.
std::vector<std::string> SplitStatements(std::string_view script);

// The server's own statement (or each of a script's) for a bare connection, before any
// session knows its schemas: the schema's CREATE statements, the demo data's inserts.
// Raises EOraError naming the statement.
std::string ServerSqlFor(const IEngineConnection& db, std::string_view sql);
void ExecServerScript(IEngineConnection& db, std::string_view script);

// The statement's kind from its first word, without a full parse (Unknown for none).
TStatementKind StatementKindOf(std::string_view sql);

}  // namespace ora
