// The one database error of the Oracle-style layer: a failure of the server (the engine,
// a server procedure, the dialect translator) carrying where it happened — the statement,
// component or procedure name — and the engine's own text.
#pragma once

#include "db/DB.h"

#include <string>

namespace ora {

class EOraError : public db::EDatabaseError {
public:
    // The message is "<where>: <engine message>" (just the engine message when where is
    // empty). code: the engine's error code, 0 when the layer itself refused.
    EOraError(std::string where, std::string engineMessage, int code = 0);
    const char* ClassName() const noexcept override { return "EOraError"; }
    const std::string& Where() const noexcept { return where_; }
    const std::string& EngineMessage() const noexcept { return engineMessage_; }
    int ErrorCode() const noexcept { return code_; }

private:
    std::string where_;
    std::string engineMessage_;
    int code_;
};

}  // namespace ora
