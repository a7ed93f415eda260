// Queries on a real database file: macros and bound parameters, field types, reading in
// blocks, filters and Locate over unread rows, master and detail, local and server
// updates, refreshing a record, and the errors that name the query.
#include "OraTestSupport.h"

#include "db/DataSource.h"
#include "ora/OraQuery.h"

namespace {

using namespace oratest;

// Each test gets a new file with 60 cards in a temporary folder and a session as RUV. The query is
// named OraQuery1 because every error text checked below starts with that name.
struct QueryFixture : ::testing::Test {
    TTempDir dir;
    TOwner o;
    ora::TOraSession* s = nullptr;
    ora::TOraQuery* q = nullptr;
    void SetUp() override {
        MakeDatabase(dir / "cards.db", 60);
        s = Connect(o.c, dir / "cards.db");
        q = vcl::Create<ora::TOraQuery>(o.c);
        q->SetName("OraQuery1");
        q->SetSession(s);
    }
};

TEST_F(QueryFixture, MacrosAreExpandedAndParametersBoundNeverSpliced) {
    // Three macros (&shema, &ORDER, &FIELD) and one bound parameter (:PCLIENT) in one text spread
    // over three lines.
    q->SetSQLText("SELECT * FROM &shema.CARD\nWHERE CLIENT_ID = :PCLIENT\n&ORDER &FIELD");
    q->MacroByName("Shema").SetValue("RUV");  // macro names match without regard to case
    q->MacroByName("ORDER").SetValue("ORDER BY");
    q->MacroByName("FIELD").SetValue("ID DESC");
    q->ParamByName("pclient").SetAsInteger(1);
    q->SetFetchAll(true);
    q->Open();
    // MakeDatabase gives CLIENT_ID = (i % 2) + 1, so client 1 owns the even IDs 2..60: 30 rows. ID
    // DESC puts 60 first.
    EXPECT_EQ(q->RecordCount(), 30);
    EXPECT_EQ(q->FieldByName("ID")->GetAsInteger(), 60);
    EXPECT_EQ(q->FieldByName("ID")->DataType(), db::TFieldType::ftLargeint);  // NUMBER(10)
    EXPECT_EQ(q->FieldByName("NAME")->DataType(), db::TFieldType::ftString);
    EXPECT_EQ(q->FieldByName("NAME")->Size(), 20);
    EXPECT_EQ(q->FieldByName("BONUS")->DataType(), db::TFieldType::ftFloat);
    EXPECT_EQ(q->FieldByName("EXPIRY")->DataType(), db::TFieldType::ftDateTime);
    // EXPIRY was bound as 45000.0 + i, so card 60 holds 45060.0.
    EXPECT_DOUBLE_EQ(q->FieldByName("EXPIRY")->GetAsDateTime().Value(), 45060.0);
    q->Close();
    q->MacroByName("ORDER").SetActive(false);
    q->MacroByName("FIELD").SetActive(false);
    // Each inactive macro turns into nothing, so "&ORDER &FIELD" leaves only the space between
    // them. Line breaks come out as "\r\n", and the parameter stays as :PCLIENT rather than its
    // value.
    EXPECT_EQ(q->FinalSQL(), "SELECT * FROM RUV.CARD\r\nWHERE CLIENT_ID = :PCLIENT\r\n \r\n");
    // Bound as a value, the text is compared with CLIENT_ID as a whole and matches no card, so the
    // result is empty.
    q->ParamByName("PCLIENT").SetAsString("1 OR 1=1");  // a value, not text of the statement
    q->Open();
    EXPECT_TRUE(q->IsEmpty());
    EXPECT_NE(ErrorOf([&] { q->MacroByName("NOPE"); }).find("OraQuery1: Macro 'NOPE' not found"), std::string::npos);
}

// Without FetchAll, rows are read 25 at a time. Open reads rows 1-25. SetRecNo(26) reads 26-50,
// and Last reads 51-60. AfterFetch fires for those two later reads and not for the read inside
// Open, so the count is 2.
TEST_F(QueryFixture, RowsAreReadInBlocksAsTheCursorMovesOn) {
    q->SetSQLText("SELECT ID, NOTE FROM CARD ORDER BY ID");
    int fetches = 0;
    q->AfterFetch = db::TDataSetNotifyEvent::FromFunction([&](db::TDataSet*) { ++fetches; });
    q->Open();
    EXPECT_EQ(q->RecordCount(), 25);
    EXPECT_TRUE(q->HasPendingRows());
    q->SetRecNo(26);
    EXPECT_EQ(q->RecordCount(), 50);
    EXPECT_EQ(q->FieldByName("ID")->GetAsInteger(), 26);
    q->Last();
    EXPECT_EQ(q->RecordCount(), 60);
    EXPECT_EQ(fetches, 2);
    EXPECT_FALSE(q->HasPendingRows());
    // Only card 2 has a NULL note, so card 60's note is set.
    EXPECT_TRUE(q->FieldByName("NOTE")->IsNull() == false);
    // A filter and Locate look at every row, read or not.
    q->Close();
    q->Open();
    // After reopening only 25 rows are read, so Locate has to read on until it reaches ID 55.
    ASSERT_TRUE(q->Locate("ID", 55));
    EXPECT_EQ(q->RecNo(), 55);
    q->Close();
    // The filter also covers rows not yet read. Only card 59 has 'note 59', so one row remains.
    q->SetFilter("NOTE = 'note 59'");
    q->SetFiltered(true);
    q->Open();
    EXPECT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("ID")->GetAsInteger(), 59);
}

// Record 40 lies in the second block. Refresh must read that far again, land on the same record
// and show the update made through the session.
TEST_F(QueryFixture, RefreshReadsAgainAndKeepsThePlace) {
    q->SetSQLText("SELECT ID, NOTE FROM CARD ORDER BY ID");
    q->Open();
    q->SetRecNo(40);
    ora::TOraParams none;
    s->ExecSQL("UPDATE CARD SET NOTE = 'changed' WHERE ID = 40", none, "");
    q->Refresh();
    EXPECT_EQ(q->RecNo(), 40);
    EXPECT_EQ(q->FieldByName("NOTE")->GetAsString(), "changed");
}

// The master lists clients 1 and 2. The detail links the master's ID to its own CLIENT_ID. Client
// 1 owns 30 cards. After m->Next the detail follows client 2, whose lowest card is ID 1 (odd IDs
// belong to client 2).
TEST_F(QueryFixture, ADetailFollowsItsMastersCurrentRecord) {
    auto* m = vcl::Create<ora::TOraQuery>(o.c);
    m->SetSession(s);
    m->SetSQLText("SELECT * FROM CLIENT ORDER BY ID");
    auto* src = vcl::Create<db::TDataSource>(o.c);
    src->SetDataSet(m);
    q->SetSQLText("SELECT ID, CLIENT_ID FROM CARD ORDER BY ID");
    q->SetMasterSource(src);
    q->SetMasterFields("ID");
    q->SetDetailFields("CLIENT_ID");
    q->SetFetchAll(true);
    m->Open();
    q->Open();
    EXPECT_EQ(q->RecordCount(), 30);
    EXPECT_EQ(q->FieldByName("CLIENT_ID")->GetAsInteger(), 1);
    m->Next();
    EXPECT_EQ(q->FieldByName("CLIENT_ID")->GetAsInteger(), 2);
    EXPECT_EQ(q->FieldByName("ID")->GetAsInteger(), 1);
    // The link is added to the detail's text as a WHERE condition on a parameter named after the
    // master field.
    EXPECT_NE(q->FinalSQL().find("WHERE CLIENT_ID = :ID"), std::string::npos);
}

TEST_F(QueryFixture, EditsArePostedLocallyOrThroughTheUpdateStatement) {
    q->SetSQLText("SELECT ID, NOTE FROM CARD WHERE ID <= 3 ORDER BY ID");
    q->Open();
    q->Edit();
    q->FieldByName("NOTE")->SetAsString("x");
    // Without LocalUpdate and without SQLUpdate, Post has no way to write the row and fails,
    // naming the query.
    EXPECT_NE(ErrorOf([&] { q->Post(); }).find("OraQuery1: the query has no update statement"), std::string::npos);
    q->Cancel();
    q->SetLocalUpdate(true);
    q->Edit();
    q->FieldByName("NOTE")->SetAsString("local");
    q->Post();
    EXPECT_EQ(q->FieldByName("NOTE")->GetAsString(), "local");
    // SQLRefresh is given only a WHERE condition. RefreshRecord reads the current row from the
    // server again, so the local-only "local" is replaced by the stored "note 1".
    q->SQLRefresh().SetText("WHERE\nID = :ID");
    q->RefreshRecord();  // the server still has the old value
    EXPECT_EQ(q->FieldByName("NOTE")->GetAsString(), "note 1");

    q->SetLocalUpdate(false);
    // :NOTE takes the edited value, and :OLD_ID takes the value ID had before the edit.
    q->SQLUpdate().SetText("UPDATE CARD SET NOTE = :NOTE WHERE ID = :OLD_ID");
    q->Edit();
    q->FieldByName("NOTE")->SetAsString("server");
    q->Post();
    EXPECT_EQ(q->RowsAffected(), 1);
    // The field's DataSet is q itself, so this is a full refresh of q.
    q->FieldByName("NOTE")->DataSet()->Refresh();
    EXPECT_EQ(q->FieldByName("NOTE")->GetAsString(), "server");

    // On a read-only query, Edit and setting the field still succeed; only Post refuses.
    q->SetReadOnly(true);
    q->Edit();
    q->FieldByName("NOTE")->SetAsString("no");
    EXPECT_NE(ErrorOf([&] { q->Post(); }).find("read-only"), std::string::npos);
    q->Cancel();
}

TEST_F(QueryFixture, ErrorsNameTheQueryAndWhatWentWrong) {
    q->SetSQLText("SELECT * FROM NOPE");
    // Each error is prefixed with the query's name and keeps the engine's own message.
    EXPECT_EQ(ErrorOf([&] { q->Open(); }), "OraQuery1: no such table: NOPE");
    q->SetSQLText("SELECT * FROM CARD\nCONNECT BY PRIOR ID = CLIENT_ID");
    // CONNECT BY is rejected at Prepare, before anything runs, and the message gives its position
    // in the text.
    EXPECT_EQ(ErrorOf([&] { q->Prepare(); }),
              "OraQuery1: the statement is not understood: a hierarchical query (CONNECT BY) (line 2, column 1)");
    q->SetSQLText("SELECT * FROM XXX.CARD");
    EXPECT_NE(ErrorOf([&] { q->Open(); }).find("the unknown schema XXX in XXX.CARD"), std::string::npos);
    q->SetSQLText("DELETE FROM CARD WHERE ID = :P");
    // Open rejects a statement that returns no rows, but ExecSQL runs the same text. Card 1
    // exists, so one row is deleted.
    EXPECT_NE(ErrorOf([&] { q->Open(); }).find("not a query"), std::string::npos);
    q->ParamByName("P").SetAsInteger(1);
    q->ExecSQL();
    EXPECT_EQ(q->RowsAffected(), 1);
}

TEST_F(QueryFixture, PreparedOnceAndTheOrderByClauseReplaced) {
    q->SetSQLText("SELECT ID FROM CARD WHERE ID <= 3 ORDER BY ID");
    // SQLType is known from the text alone, before Prepare.
    EXPECT_EQ(q->SQLType(), ora::TStatementKind::Select);
    q->Prepare();
    EXPECT_TRUE(q->Prepared());
    q->SetOrderBy("ID DESC");
    EXPECT_FALSE(q->Prepared());  // a new text is prepared again
    EXPECT_EQ(q->GetOrderBy(), "ID DESC");
    q->Open();
    // With IDs 1..3 in descending order, the first record is 3.
    EXPECT_EQ(q->FieldByName("ID")->GetAsInteger(), 3);
    q->SQLRefresh().SetText("WHERE ID = :ID");
    ora::TOraParams none;
    s->ExecSQL("DELETE FROM CARD WHERE ID = 3", none, "");
    // The current record (ID 3) was deleted through the session, so refreshing it finds no row and
    // raises.
    EXPECT_EQ(ErrorOf([&] { q->RefreshRecord(); }), "OraQuery1: the record is no longer on the server (refresh found no row)");
}

// Oracle rules checked here: '' is NULL, so nvl gives 'empty'. NULL vanishes in ||, so
// 'a'||NULL||5 is "a5". decode matches NULL to NULL. length counts characters, so 'Ёж' is 2. upper
// handles Cyrillic. trunc to 'MM' gives 01.03.2024, so the difference is 0.
TEST_F(QueryFixture, TheDialectFunctionsKeepOraclesRules) {
    q->SetSQLText(
        "SELECT to_char(to_date('31.12.2023 13:05', 'DD.MM.YYYY HH24:MI'), 'YYYY-MM-DD HH24:MI:SS') D, 'a' || NULL || 5 C,"
        " trunc(to_date('15.03.2024', 'DD.MM.YYYY'), 'MM') - to_date('01.03.2024', 'DD.MM.YYYY') Z,"
        " upper('иванов') U, nvl('', 'empty') E, decode(NULL, NULL, 'null matches', 'no') N, length('Ёж') L FROM dual");
    q->Open();
    EXPECT_EQ(q->FieldByName("D")->GetAsString(), "2023-12-31 13:05:00");
    EXPECT_EQ(q->FieldByName("C")->GetAsString(), "a5");
    EXPECT_EQ(q->FieldByName("Z")->GetAsFloat(), 0.0);
    EXPECT_EQ(q->FieldByName("U")->GetAsString(), "ИВАНОВ");
    EXPECT_EQ(q->FieldByName("E")->GetAsString(), "empty");
    EXPECT_EQ(q->FieldByName("N")->GetAsString(), "null matches");
    EXPECT_EQ(q->FieldByName("L")->GetAsInteger(), 2);
    q->Close();
    // 31 February fails the date check instead of rolling over into March.
    q->SetSQLText("SELECT to_date('31.02.2024', 'DD.MM.YYYY') FROM dual");
    EXPECT_NE(ErrorOf([&] { q->Open(); }).find("does not match the date format"), std::string::npos);
}

}  // namespace
