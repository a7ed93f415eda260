// Helpers of the Oracle-style layer's tests: a temporary folder with a database file made
// for the test, an owner that frees the components, and error checks.
#pragma once

#include "ora/Engine.h"
#include "ora/OraError.h"
#include "ora/OraSession.h"
#include "rtl/Exceptions.h"
#include "vcl/Component.h"

#include "ComUnits/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace oratest {

using TTempDir = TTempFolder;

// Frees the components made with it as owner.
struct TOwner {
    vcl::TComponent* c = vcl::Create<vcl::TComponent>(nullptr);
    ~TOwner() { rtl::TObject::Free(c); }
};

template <class E = ora::EOraError, class Fn>
std::string ErrorOf(Fn&& fn) {
    try {
        fn();
    } catch (const E& e) {
        return e.what();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "unexpected exception: " << e.what();
        return {};
    }
    ADD_FAILURE() << "no exception raised";
    return {};
}

// A database file with two schemas (RUV, the processing schema without a table prefix,
// and OC_57XX, whose tables carry the prefix OC_57XX$) and a small card table.
inline void MakeDatabase(const std::string& path, int cards = 3) {
    auto db = ora::OpenSQLiteConnection(path, {true, 2000});
    db->Execute(
        "CREATE TABLE \"ORA$SCHEMAS\"(NAME TEXT PRIMARY KEY, TABLE_PREFIX TEXT NOT NULL);"
        "INSERT INTO \"ORA$SCHEMAS\" VALUES ('RUV', ''), ('OC_57XX', 'OC_57XX$');"
        "CREATE TABLE CARD(ID NUMBER(10) PRIMARY KEY, NAME VARCHAR2(20), CLIENT_ID NUMBER(10), BONUS NUMBER(12,2),"
        " EXPIRY DATE, NOTE VARCHAR2(100));"
        "CREATE TABLE CLIENT(ID NUMBER(10) PRIMARY KEY, NAME VARCHAR2(60));"
        "CREATE TABLE \"OC_57XX$DPR\"(ID_DPR NUMBER(10), NAME VARCHAR2(60));"
        "CREATE TEMP TABLE IF NOT EXISTS X(ROWID_QUERY TEXT)");
    db->Execute("BEGIN");
    auto ins = db->Prepare("INSERT INTO CARD VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    for (int i = 1; i <= cards; ++i) {
        ins->Reset();
        ins->Bind(1, i);
        ins->Bind(2, "CARD" + std::to_string(i));
        ins->Bind(3, (i % 2) + 1);
        ins->Bind(4, i * 1.5);
        ins->Bind(5, 45000.0 + i);
        ins->Bind(6, i == 2 ? rtl::Variant::Null() : rtl::Variant("note " + std::to_string(i)));
        ins->Step();
    }
    db->Execute("INSERT INTO CLIENT VALUES (1, 'Иванов'), (2, 'ООО «Ромашка»'); COMMIT");
}

inline ora::TOraSession* Connect(vcl::TComponent* owner, const std::string& path, const std::string& user = "RUV",
                                 int busyTimeoutMs = 5000) {
    auto* s = vcl::Create<ora::TOraSession>(owner);
    s->SetServer(path);
    s->SetUsername(user);
    s->SetBusyTimeoutMs(busyTimeoutMs);
    s->Connect();
    return s;
}

}  // namespace oratest
