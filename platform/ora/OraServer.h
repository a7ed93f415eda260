// What a session knows of the server behind it besides tables and views: the server's
// procedures and functions (C++ code registered by name under a schema, run in-process
// on the session's own connection), functions that SQL texts may call, package
// variables, object types, and the cursors procedures hand back.
#pragma once

#include "ora/OraParams.h"
#include "ora/OraTypes.h"
#include "ora/Translator.h"
#include "rtl/Variant.h"

#include <functional>
#include <string>
#include <vector>

namespace ora {

class TOraSession;
class IEngineConnection;

// A cursor a server procedure hands back: an engine statement with its values, and
// what is known of its columns' types.
struct TCursorResult {
    std::string Sql;                   // one of the server's own statements (TOraSession::ServerSql)
    std::vector<rtl::Variant> Binds;   // for ?1, ?2 …
    std::vector<TColumnHint> Columns;  // types of columns the statement computes
};

struct TProcParamDesc {
    std::string Name;  // upper case; "RESULT" for a function's value
    TOraDataType Type = TOraDataType::String;
    TParamType Direction = TParamType::ptInput;
    std::string ObjectType;  // object parameters: the type's name (without schema)
};

class TCallContext;
using TServerProcedure = std::function<void(TCallContext&)>;

struct TProcedureDesc {
    std::string Schema;  // upper case
    std::string Object;  // "PACKAGE.PROC" or "FUNC", upper case
    std::vector<TProcParamDesc> Params;  // a function's RESULT first
    TServerProcedure Body;
    std::string FullName() const { return Schema + "." + Object; }
    bool IsFunction() const { return !Params.empty() && Params.front().Direction == TParamType::ptResult; }
};

// What a running server procedure sees: its arguments by name, its out parameters, the
// session and the connection it runs on (inside the call's transaction).
class TCallContext {
public:
    TCallContext(TOraSession& session, const TProcedureDesc& desc, TOraParams& params)
        : session_(session), desc_(desc), params_(params) {}

    TOraSession& Session() const noexcept { return session_; }
    IEngineConnection& Db() const;
    const TProcedureDesc& Procedure() const noexcept { return desc_; }
    // An argument's value (NULL when the caller gave none).
    const rtl::Variant& Arg(std::string_view name) const;
    std::string ArgText(std::string_view name) const;
    double ArgFloat(std::string_view name) const;
    bool ArgIsNull(std::string_view name) const { return Arg(name).IsClear(); }
    // An object argument, or nullptr.
    const TOraObject* ArgObject(std::string_view name) const;
    void SetOut(std::string_view name, const rtl::Variant& value);
    void SetResult(const rtl::Variant& value) { SetOut("RESULT", value); }
    void SetCursor(std::string_view name, TCursorResult cursor);
    // Raises the server error the caller sees (EOraError naming the procedure).
    [[noreturn]] void Raise(const std::string& message) const;

private:
    TOraParam& Param(std::string_view name) const;
    TOraSession& session_;
    const TProcedureDesc& desc_;
    TOraParams& params_;
};

}  // namespace ora
