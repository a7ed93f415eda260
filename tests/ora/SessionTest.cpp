// Sessions on real database files: the errors of a bad file, a placeholder session, a
// database locked past the busy timeout, two sessions side by side, and transactions.
#include "OraTestSupport.h"

#include "ora/OraQuery.h"

#include <fstream>

namespace {

using namespace oratest;

// A missing file is refused rather than created. A file whose content is text, not a database, is
// refused too, and the session stays disconnected.
TEST(Session, RefusesAMissingFileAndAFileThatIsNoDatabase) {
    TTempDir dir;
    TOwner o;
    auto* s = vcl::Create<ora::TOraSession>(o.c);
    s->SetServer(dir / "none.db");
    EXPECT_EQ(ErrorOf([&] { s->Connect(); }), "the database file \"" + (dir / "none.db") + "\" does not exist");
    EXPECT_FALSE(std::filesystem::exists(dir / "none.db"));  // nothing is made by a failed connect
    {
        std::ofstream f(dir / "text.db");
        f << "this is a text file, long enough to have a header page of its own .......................................";
    }
    s->SetServer(dir / "text.db");
    EXPECT_NE(ErrorOf([&] { s->Connect(); }).find("is not a database"), std::string::npos);
    EXPECT_FALSE(s->Connected());
}

// With NeverConnect, opening a query still runs BeforeConnect once and then raises, naming the
// session. The query stays registered as the session's only data set.
TEST(Session, APlaceholderSessionRaisesBeforeConnectAndNeverConnects) {
    TOwner o;
    auto* s = vcl::Create<ora::TOraSession>(o.c);
    s->SetName("MainSession");
    s->SetNeverConnect(true);
    int asked = 0;
    s->BeforeConnect = vcl::TNotifyEvent::FromFunction([&](rtl::TObject*) { ++asked; });
    auto* q = vcl::Create<ora::TOraQuery>(o.c);
    q->SetName("OraQuery1");
    q->SetSession(s);
    q->SetSQLText("SELECT 1 FROM DUAL");
    EXPECT_NE(ErrorOf([&] { q->Open(); }).find("MainSession: this session is a placeholder that never connects"), std::string::npos);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(s->DataSetCount(), 1);
    EXPECT_EQ(s->DataSets(0), q);
}

// SetDefaultSession is picked up by queries created afterwards. Freeing that session clears both
// the query's Session and the default.
TEST(Session, TheDefaultSessionIsTakenByComponentsMadeLater) {
    TOwner o;
    auto* s = vcl::Create<ora::TOraSession>(o.c);
    ora::TOraSession::SetDefaultSession(s);
    auto* q = vcl::Create<ora::TOraQuery>(o.c);
    EXPECT_EQ(q->Session(), s);
    rtl::TObject::Free(s);
    EXPECT_EQ(q->Session(), nullptr);
    EXPECT_EQ(ora::TOraSession::DefaultSession(), nullptr);
}

// Session b waits at most 100 ms for a lock. Session a keeps its transaction open with an
// uncommitted update, so b still reads "note 1". b's own write gives up after 100 ms with a
// message that states the wait. Once a commits, b's write goes through and reopening q shows "b".
TEST(Session, TwoSessionsWorkSideBySideAndALockedDatabaseFailsClearly) {
    TTempDir dir;
    MakeDatabase(dir / "cards.db");
    TOwner o;
    auto* a = Connect(o.c, dir / "cards.db");
    auto* b = Connect(o.c, dir / "cards.db", "RUV", 100);
    ora::TOraParams none;
    a->StartTransaction();
    a->ExecSQL("UPDATE CARD SET NOTE = 'a' WHERE ID = 1", none, "");
    // The other session reads the last committed state while the first one writes.
    auto* q = vcl::Create<ora::TOraQuery>(o.c);
    q->SetSession(b);
    q->SetSQLText("SELECT NOTE FROM CARD WHERE ID = 1");
    q->Open();
    EXPECT_EQ(q->FieldByName("NOTE")->GetAsString(), "note 1");
    q->Close();
    const std::string locked = ErrorOf([&] { b->ExecSQL("UPDATE CARD SET NOTE = 'b' WHERE ID = 1", none, "upd"); });
    EXPECT_NE(locked.find("is locked by another session (waited 100 ms)"), std::string::npos) << locked;
    a->Commit();
    b->ExecSQL("UPDATE CARD SET NOTE = 'b' WHERE ID = 1", none, "");
    q->Open();
    EXPECT_EQ(q->FieldByName("NOTE")->GetAsString(), "b");
}

// 100 cards read 25 at a time leave rows pending after Open. The open cursor does not stop a's
// write from being committed, so b can write as well.
TEST(Session, AQueryStillReadingDoesNotHoldTheOtherSessionOff) {
    TTempDir dir;
    MakeDatabase(dir / "cards.db", 100);
    TOwner o;
    auto* a = Connect(o.c, dir / "cards.db");
    auto* b = Connect(o.c, dir / "cards.db", "RUV", 200);
    auto* q = vcl::Create<ora::TOraQuery>(o.c);
    q->SetSession(a);
    q->SetSQLText("SELECT ID, NOTE FROM CARD ORDER BY ID");
    q->Open();
    ASSERT_TRUE(q->HasPendingRows());
    // The first session writes while its cursor is still open; the write is committed at
    // once, so the second session can write too.
    ora::TOraParams none;
    a->ExecSQL("UPDATE CARD SET NOTE = 'a' WHERE ID = 100", none, "");
    b->ExecSQL("UPDATE CARD SET NOTE = 'b' WHERE ID = 99", none, "");
    q->Last();
    EXPECT_EQ(q->RecordCount(), 100);
    // A rollback with a cursor still open reads it to the end first.
    q->Close();
    q->Open();
    // Rolling back with q's cursor still open on session a reads it to the end first. That is why
    // no rows are pending afterwards and all 100 are counted.
    a->StartTransaction();
    a->ExecSQL("UPDATE CARD SET NOTE = 'gone' WHERE ID = 1", none, "");
    a->Rollback();
    EXPECT_FALSE(q->HasPendingRows());
    EXPECT_EQ(q->RecordCount(), 100);
}

// Both hooks are added after Connect. The INSERT on a relies on the table already existing, which
// means a hook added to a connected session has run by then. The table is TEMP, so b's copy stays
// empty: counts 1 and 0.
TEST(Session, TemporaryTablesArePrivateToTheirSession) {
    TTempDir dir;
    MakeDatabase(dir / "cards.db");
    TOwner o;
    auto hook = [](ora::TOraSession& s) { s.Connection().Execute("CREATE TEMP TABLE IF NOT EXISTS TICKS(ROWID_QUERY TEXT)"); };
    auto* a = Connect(o.c, dir / "cards.db");
    auto* b = Connect(o.c, dir / "cards.db");
    a->AddConnectHook(hook);
    b->AddConnectHook(hook);
    ora::TOraParams none;
    a->ExecSQL("INSERT INTO TICKS VALUES ('1')", none, "");
    auto count = [&](ora::TOraSession* s) {
        auto& st = s->Cached("SELECT count(*) FROM TICKS");
        st.Step();
        return st.ColumnInt(0);
    };
    EXPECT_EQ(count(a), 1);
    EXPECT_EQ(count(b), 0);
}

// RunInTransaction undoes the whole unit when the duplicate insert fails. The DELETE of card 1 is
// undone as well, so 3 cards remain and no transaction is left open.
TEST(Session, AFailedUnitOfWorkLeavesNothingHalfWritten) {
    TTempDir dir;
    MakeDatabase(dir / "cards.db");
    TOwner o;
    auto* s = Connect(o.c, dir / "cards.db");
    ora::TOraParams none;
    EXPECT_THROW(s->RunInTransaction([&] {
        s->ExecSQL("DELETE FROM CARD WHERE ID = 1", none, "");
        s->ExecSQL("INSERT INTO CARD (ID) VALUES (2)", none, "");  // a duplicate key
    }),
                 ora::EOraError);
    auto& st = s->Cached("SELECT count(*) FROM CARD");
    st.Step();
    EXPECT_EQ(st.ColumnInt(0), 3);
    EXPECT_FALSE(s->InTransaction());
    // Inside an open transaction the failed work is undone to its savepoint only.
    s->StartTransaction();
    s->ExecSQL("DELETE FROM CARD WHERE ID = 3", none, "");
    EXPECT_THROW(s->ExecSQL("INSERT INTO CARD (ID) VALUES (1)", none, ""), ora::EOraError);
    s->Rollback();
    auto& again = s->Cached("SELECT count(*) FROM CARD");
    again.Step();
    EXPECT_EQ(again.ColumnInt(0), 3);
}

}  // namespace
