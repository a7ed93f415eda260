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

enum class TStatementKind { Unknown, Select, Insert, Update, Delete, Block, Commit, Rollback };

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

struct TTranslation {
    TStatementKind Kind = TStatementKind::Unknown;
    std::string Sql;                   // the engine's statement (not for blocks)
    std::vector<std::string> Binds;    // bind names (upper case) in order of first use
    std::vector<TColumnHint> Columns;  // hints for named result columns of a query
    std::vector<TBlockStep> Steps;     // a block's steps
};

// Translates one statement. Raises ETranslateError.
TTranslation Translate(std::string_view oracleSql, const ICatalog& catalog);

// The statement's kind from its first word, without a full parse (Unknown for none).
TStatementKind StatementKindOf(std::string_view sql);

}  // namespace ora
