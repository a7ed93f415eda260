// The server edition when the server is not as expected: a malformed address, a port
// nobody answers on, a login the server refuses, a database without the processing
// schema, and the server ending the session in the middle of a read — each named, and
// the session able to connect again.
#include "OraTestSupport.h"
#include "PgTestSupport.h"

#include "ora/OraQuery.h"
#include "ora/Translator.h"
#include "rtl/Strings.h"

namespace {

using namespace oratest;

class ServerFaults : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test here needs a real server. Without a configured address the whole group is
        // skipped.
        if (pgtest::ServerAddress().empty()) GTEST_SKIP() << pgtest::kSkipText;
    }
};

// The test server's host and port ("127.0.0.1:55439") from its URI.
std::string HostPort() {
    std::string a = pgtest::ServerAddress();
    a = a.substr(a.find("://") + 3);
    if (const std::size_t at = a.find('@'); at != std::string::npos) a = a.substr(at + 1);
    return a.substr(0, a.find('/'));
}

// Each address must fail in OpenEngineConnection with a message containing the expected part. Port
// 1 stands for a port with nobody listening. The last case checks that the password is masked as
// *** where the address is shown.
TEST_F(ServerFaults, BadAddressesAndRefusedLoginsAreNamed) {
    const struct {
        std::string Address, Expected;
    } cases[] = {
        {"postgresql://" + HostPort() + "/cards?no_such_option=1", "is malformed: invalid URI query parameter: \"no_such_option\""},
        {"postgresql://127.0.0.1:notaport/cards", "invalid integer value \"notaport\" for connection option \"port\""},
        {"postgresql://postgres@127.0.0.1:1/cards", "cannot connect to the server \"postgresql://postgres@127.0.0.1:1/cards\""},
        {"postgresql://nobody_here@" + HostPort() + "/cards", "role \"nobody_here\" does not exist"},
        {"postgresql://postgres@" + HostPort() + "/no_such_database", "database \"no_such_database\" does not exist"},
        {"postgresql://postgres:secret@" + HostPort() + "/no_such_database", "does not exist"},
        {"postgresql://postgres:secret@" + HostPort() + "/cards?bad_option=1", "postgres:***@"},
    };
    for (const auto& c : cases) {
        const std::string error = ErrorOf([&] { ora::OpenEngineConnection(c.Address); });
        EXPECT_NE(error.find(c.Expected), std::string::npos) << c.Address << "\n" << error;
        // This is checked for every case, including those without a password, so no message may
        // contain the text "secret".
        EXPECT_EQ(error.find("secret"), std::string::npos) << "a password is never shown: " << error;
    }
}

// A new server schema without ORA$SCHEMAS. The session is never connected explicitly; opening the
// query is what fails. The view's name is matched upper-cased so the check holds whatever case the
// server reports it in.
TEST_F(ServerFaults, ADatabaseWithoutTheSchemaIsNamedAsSuch) {
    pgtest::TPgSchema empty;
    auto db = ora::OpenEngineConnection(empty.Address());
    EXPECT_FALSE(db->TableExists("ORA$SCHEMAS"));
    TOwner o;
    auto* s = vcl::Create<ora::TOraSession>(o.c);
    s->SetServer(empty.Address());
    s->SetUsername("RUV");
    auto* q = vcl::Create<ora::TOraQuery>(o.c);
    q->SetName("OraQuery1");
    q->SetSession(s);
    q->SetSQLText("SELECT NAME FROM RUV.V_RUV_CARD");
    const std::string error = ErrorOf([&] { q->Open(); });
    EXPECT_NE(error.find("OraQuery1"), std::string::npos) << error;
    EXPECT_NE(rtl::UpperCase(error).find("V_RUV_CARD"), std::string::npos) << error;
}

TEST_F(ServerFaults, ASessionEndedByTheServerFailsNamingItAndConnectsAgain) {
    // 5000 rows are loaded through their own connection, which is closed at the end of this block
    // before the session connects.
    pgtest::TPgSchema schema;
    {
        auto db = ora::OpenEngineConnection(schema.Address());
        ora::ExecServerScript(*db, "CREATE TABLE T(ID NUMBER(10) PRIMARY KEY, NAME VARCHAR2(20))");
        auto load = db->BulkLoad("T", {"ID", "NAME"});
        for (int i = 1; i <= 5000; ++i) {
            const rtl::Variant row[] = {i, "row " + std::to_string(i)};
            load->AddRow(row);
        }
        load->Finish();
    }
    TOwner o;
    auto* s = vcl::Create<ora::TOraSession>(o.c);
    s->SetServer(schema.Address());
    s->SetUsername("RUV");
    s->Connect();
    auto* q = vcl::Create<ora::TOraQuery>(o.c);
    q->SetName("OraQuery1");
    q->SetSession(s);
    // With 100 rows per block, Open leaves most of the 5000 rows unread on the server.
    q->SetFetchRows(100);
    q->SetSQLText("SELECT ID, NAME FROM T ORDER BY ID");
    auto pid = s->Connection().Prepare("SELECT pg_backend_pid()");
    ASSERT_TRUE(pid->Step());
    // The server process behind the session's own connection is identified so that only it is
    // ended. pid.reset() then frees that statement before the query opens.
    const long long backend = pid->ColumnInt(0);
    pid.reset();
    q->Open();
    ASSERT_TRUE(q->HasPendingRows());  // read in blocks: the rest is still on the server
    // A separate connection ends the session's backend while the query still has rows to read.
    ora::OpenEngineConnection(pgtest::ServerAddress())->Execute("SELECT pg_terminate_backend(" + std::to_string(backend) + ")");
    // Turning on FetchAll triggers the read of the remaining rows, which is where the lost
    // connection shows.
    const std::string error = ErrorOf([&] { q->SetFetchAll(true); });
    EXPECT_NE(error.find("the connection to the server \"postgresql://"), std::string::npos) << error;
    EXPECT_NE(error.find("is lost"), std::string::npos) << error;
    // The operator's console connects again and works on.
    s->Disconnect();
    s->Connect();
    q->Open();
    q->SetFetchAll(true);
    EXPECT_EQ(q->RecordCount(), 5000);
}

}  // namespace
