// A small demo database made once for the server tests, and sessions attached to it.
#pragma once

#include "OraTestSupport.h"
#include "PgTestSupport.h"
#include "DemoDatabaseOnce.h"

#include "ora/OraQuery.h"
#include "server/DemoData.h"
#include "server/ServerObjects.h"

namespace servertest {

// The engine the running test works on; a parameterised test sets it (TEngineTest).
inline std::string& CurrentEngine() {
    static std::string engine = "SQLite";
    return engine;
}

// A test run once on each engine over the same demo data; the server's case is skipped
// when the tests have no server.
class TEngineTest : public ::testing::TestWithParam<std::string> {
protected:
    TEngineTest() { CurrentEngine() = GetParam(); }
    ~TEngineTest() override { CurrentEngine() = "SQLite"; }
    void SetUp() override { CR_SKIP_WITHOUT_SERVER(GetParam()); }
};

inline const std::string& DemoFile() { return DemoDatabaseOnce(300, 3000, 7, CurrentEngine()); }

// A session on the demo database with the server objects attached.
inline ora::TOraSession* Session(vcl::TComponent* owner, const std::string& user = "RUV") {
    auto* s = vcl::Create<ora::TOraSession>(owner);
    s->SetServer(DemoFile());
    s->SetUsername(user);
    s->SetSchema("RUV");
    server::Attach(*s);
    s->Connect();
    return s;
}

inline ora::TOraQuery* Query(vcl::TComponent* owner, ora::TOraSession* s, const std::string& name, const std::string& text) {
    auto* q = vcl::Create<ora::TOraQuery>(owner);
    q->SetName(name);
    q->SetSession(s);
    q->SetSQLText(text);
    return q;
}

// A statement in the server's own words (?1 binds, LIMIT) on the session's engine.
inline std::unique_ptr<ora::IEngineStatement> Prep(ora::TOraSession* s, const std::string& sql) {
    return s->Connection().Prepare(s->ServerSql(sql));
}

inline long long Count(ora::TOraSession* s, const std::string& sql) {
    auto st = Prep(s, sql);
    st->Step();
    return st->ColumnInt(0);
}

inline std::string Text(ora::TOraSession* s, const std::string& sql) {
    auto st = s->Connection().Prepare(sql);
    return st->Step() ? std::string(st->ColumnText(0)) : std::string();
}

}  // namespace servertest
