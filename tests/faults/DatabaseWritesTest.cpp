// Rows written while something stands in the way: the phrase collection's translation
// tables and the session's tick store. A write that fails leaves the rows as they were
// (no part of it stays), the database passes its integrity check, the error names the
// database and the cause, and the same write goes through once the obstacle is gone.
//
// The tick store is a session's own (temporary tables kept in memory), so no file fault
// and no other program's lock reaches it; what can fail it is a mass operation whose
// statement breaks off part-way. A read-only folder is not produced for the database: a session keeps the files
// it opened writable whatever the folder becomes, and a session opened on a read-only
// folder fails at connect, before any write.
#include "FaultInjection.h"

#include "OraTestSupport.h"
#include "ServerTestSupport.h"

#include "ora/Engine.h"
#include "ora/OraError.h"
#include "ora/OraParams.h"
#include "ora/OraSession.h"
#include "server/DemoData.h"
#include "server/ServerObjects.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using oratest::TOwner;
using oratest::TTempDir;

constexpr const char* kGuid = "{AAAABBBB-0000-1111-2222-333344445555}";

// Each test works on a copy of its own of the server tests' demo database.
std::string CopyOfDemo(const std::string& folder) {
    const std::string path = folder + "/processing.db";
    fs::copy_file(servertest::DemoFile(), path, fs::copy_options::overwrite_existing);
    return path;
}

ora::TOraSession* Session(vcl::TComponent* owner, const std::string& path, int busyMs = 300) {
    auto* s = vcl::Create<ora::TOraSession>(owner);
    s->SetServer(path);
    s->SetUsername("RUV");
    s->SetSchema("RUV");
    s->SetBusyTimeoutMs(busyMs);
    server::Attach(*s);
    s->Connect();
    return s;
}

long long Count(ora::TOraSession* s, const std::string& sql) {
    auto st = s->Connection().Prepare(sql);
    st->Step();
    return st->ColumnInt(0);
}

std::string IntegrityOf(const std::string& path) {
    auto db = ora::OpenSQLiteConnection(path);
    auto st = db->Prepare("PRAGMA integrity_check");
    st->Step();
    return std::string(st->ColumnText(0));
}

// The phrase collection's writes, as the interface translation makes them.
void MakeForm(ora::TOraSession* s) {
    ora::TOraParams none;
    s->ExecSQL("INSERT INTO oc_57xx.dpr (id_dpr, name) VALUES(1, 'R_Cards.dpr')", none, "");
    s->ExecSQL("INSERT INTO oc_57xx.dfm (fk_dpr, name, id_dfm,  is_translit) VALUES(1, 'TFrm_Cards', 1, 0)", none, "");
}

void SavePhrase(ora::TOraSession* s, const std::string& text) {
    ora::TOraParams p;
    p.CreateParam(ora::TOraDataType::String, "text", ora::TParamType::ptInput).SetAsString(text);
    s->ExecSQL("begin OC_57xx.lang_pack.SAVE_RUSSIAN_PHRASE(:text,1,''); end;", p, "SavePhrase");
}

const char* const kPhrases = "SELECT count(*) FROM \"OC_57XX$PHRASE\"";

TEST(TranslationTables, ALockHeldPastTheBusyTimeoutFailsEachWriteAndChangesNothing) {
    TTempDir dir;
    TOwner o;
    const std::string path = CopyOfDemo(dir.Path());
    ora::TOraSession* s = Session(o.c, path);
    MakeForm(s);
    SavePhrase(s, "Карты");
    const long long before = Count(s, kPhrases);

    auto other = ora::OpenSQLiteConnection(path);
    other->Execute("BEGIN IMMEDIATE; INSERT INTO \"OC_57XX$PHRASE\"(FK_DFM, RUSSIAN) VALUES (1, 'чужая фраза')");
    ora::TOraParams none;
    const std::vector<std::function<void()>> writes = {
        [&] { SavePhrase(s, "Клиенты"); },
        [&] { s->ExecSQL("INSERT INTO oc_57xx.dpr (id_dpr, name) VALUES(2, 'Other.dpr')", none, "NewProject"); },
        [&] { s->ExecSQL("UPDATE OC_57xx.DFM t SET t.IS_TRANSLIT = 1 WHERE t.ID_DFM = 1", none, "Translit"); },
    };
    for (const auto& write : writes) {
        const std::string error = oratest::ErrorOf([&] { write(); });
        EXPECT_NE(error.find("the database \"" + path + "\" is locked by another session (waited 300 ms)"), std::string::npos) << error;
    }
    other->Execute("ROLLBACK");
    EXPECT_EQ(Count(s, kPhrases), before);
    EXPECT_EQ(Count(s, "SELECT count(*) FROM \"OC_57XX$DPR\""), 1);
    EXPECT_EQ(Count(s, "SELECT IS_TRANSLIT FROM \"OC_57XX$DFM\""), 0);
    for (const auto& write : writes) write();
    EXPECT_EQ(Count(s, kPhrases), before + 1);
}

// A phrase far larger than the room left, so the write breaks off after some pages.
const std::string kHugePhrase(600 * 1024, 'x');

TEST(TranslationTables, AFileSizeLimitReachedPartWayLeavesTheRowsAsTheyWere) {
    TTempDir dir;
    const std::string path = CopyOfDemo(dir.Path());
    {
        TOwner o;
        MakeForm(Session(o.c, path));
    }
    const std::string answer = faults::InChild([&]() -> std::string {
        TOwner o;
        ora::TOraSession* s = Session(o.c, path);
        const long long before = Count(s, kPhrases);
        // The log of the session's writes starts empty; it may grow to 64 KB.
        faults::LimitFileSize(64 * 1024);
        std::string error = "(no error)";
        try {
            SavePhrase(s, kHugePhrase);
        } catch (const ora::EOraError& e) {
            error = e.Message();
        }
        faults::LiftFileSizeLimit();
        const long long after = Count(s, kPhrases);
        SavePhrase(s, "Карты");  // the same session goes on once there is room
        return error + "\n" + std::to_string(after - before) + "\n" + std::to_string(Count(s, kPhrases) - before);
    });
    EXPECT_NE(answer.find("the database \"" + path + "\""), std::string::npos) << answer;
    EXPECT_NE(answer.find("File too large"), std::string::npos) << answer;
    EXPECT_NE(answer.find("\n0\n1"), std::string::npos) << "the failed write left a row, or the next one was refused: " << answer;
    EXPECT_EQ(IntegrityOf(path), "ok");
}

TEST(TranslationTables, AFullFileSystemLeavesTheRowsAsTheyWere) {
    TTempDir dir;
    const std::string path = CopyOfDemo(dir.Path());
    {
        TOwner o;
        MakeForm(Session(o.c, path));
    }
    const std::string disk = dir / "disk";
    fs::create_directories(disk);
    const std::string answer = faults::InChild([&]() -> std::string {
        const std::uintmax_t size = fs::file_size(path);
        if (std::string why = faults::MountSmallDisk(disk, static_cast<std::size_t>(size) + 256 * 1024); !why.empty()) return why;
        const std::string small = disk + "/processing.db";
        fs::copy_file(path, small);
        TOwner o;
        ora::TOraSession* s = Session(o.c, small);
        const long long before = Count(s, kPhrases);
        std::string error = "(no error)";
        try {
            SavePhrase(s, kHugePhrase);
        } catch (const ora::EOraError& e) {
            error = e.Message();
        }
        const long long after = Count(s, kPhrases);
        s->Disconnect();
        return error + "\n" + std::to_string(after - before) + "\n" + IntegrityOf(small) + "\n" + small;
    });
    if (answer.rfind(faults::kSkip, 0) == 0) GTEST_SKIP() << answer;
    EXPECT_NE(answer.find("the database \"" + disk + "/processing.db\""), std::string::npos) << answer;
    EXPECT_NE(answer.find("No space left on device"), std::string::npos) << answer;
    EXPECT_NE(answer.find("\n0\nok\n"), std::string::npos) << "rows changed or the database was damaged: " << answer;
}

// The tick store: a few ticked cards, then a mass operation meets an obstacle.
struct TickStore : ::testing::Test {
    TTempDir dir;
    TOwner o;
    std::string path = CopyOfDemo(dir.Path());
    ora::TOraSession* s = Session(o.c, path);

    void Call(const std::string& proc, std::initializer_list<std::pair<const char*, std::string>> args) {
        ora::TOraParams p;
        std::string list;
        for (const auto& [name, value] : args) {
            p.CreateParam(ora::TOraDataType::String, name, ora::TParamType::ptInput).SetAsString(value);
            list += (list.empty() ? ":" : ", :") + std::string(name);
        }
        s->ExecSQL("begin RUV.TEMP_SELECT_PACK." + proc + "(" + list + "); end;", p, proc);
    }
    void Tick(const std::string& rowid) { Call("INS_ORDER_LINES_REPORT", {{"G", kGuid}, {"Q", "OraQuery1"}, {"R", rowid}}); }
    void Invert(const std::string& statement) {
        Call("RCHECK_ALL", {{"G", kGuid}, {"Q", "OraQuery1"}, {"S", statement}, {"T", "INVERT"}});
    }
    std::set<std::string> Ticks() {
        std::set<std::string> rows;
        auto st = s->Connection().Prepare("SELECT ROWID_QUERY FROM \"X$ORDER_LINES_REPORT\" WHERE NAME_QUERY = 'OraQuery1'");
        while (st->Step()) rows.insert(std::string(st->ColumnText(0)));
        return rows;
    }
    std::vector<std::string> Cards() {
        std::vector<std::string> rows;
        auto st = s->Connection().Prepare("SELECT ROWID_QUERY FROM V_RUV_CARD ORDER BY NAME");
        while (st->Step()) rows.push_back(std::string(st->ColumnText(0)));
        return rows;
    }
};

TEST_F(TickStore, AMassOperationWhoseStatementBreaksOffPartWayChangesNoTick) {
    const std::vector<std::string> cards = Cards();
    for (std::size_t i = 0; i < cards.size(); i += 7) Tick(cards[i]);
    const std::set<std::string> before = Ticks();
    // The first 60 cards pass; the statement then fails on the next one
    // (a date read from each card's own text, so it is not worked out once beforehand).
    const std::string sixtyFirst =
        std::to_string(Count(s, "SELECT NAME FROM V_RUV_CARD ORDER BY NAME LIMIT 1 OFFSET 60"));
    const std::string error = oratest::ErrorOf([&] {
        Invert("SELECT ROWID_QUERY FROM RUV.V_RUV_CARD WHERE NAME < " + sixtyFirst +
               " OR TO_DATE('x' || NAME, 'DD.MM.YYYY') IS NULL");
    });
    EXPECT_NE(error.find("DD.MM.YYYY"), std::string::npos) << error;
    EXPECT_EQ(Ticks(), before);
    Invert("SELECT ROWID_QUERY FROM RUV.V_RUV_CARD WHERE NAME < " + sixtyFirst);
    EXPECT_EQ(Ticks().size(), before.size() + 60 - 2 * 9);  // 9 of the first 60 cards were ticked
}

// The store is the session's own: another program holding the database's write lock
// past the busy timeout (another console writing its own rows) stops neither a tick nor
// a mass operation, which only read the shared tables.
TEST_F(TickStore, AnotherProgramsWriteLockStopsNeitherTicksNorTheMassOperation) {
    const std::vector<std::string> cards = Cards();
    Tick(cards[0]);
    auto other = ora::OpenSQLiteConnection(path);
    other->Execute("BEGIN IMMEDIATE; INSERT INTO \"OC_57XX$PHRASE\"(FK_DFM, RUSSIAN) VALUES (1, 'чужая фраза')");
    Tick(cards[1]);
    EXPECT_EQ(Ticks(), (std::set<std::string>{cards[0], cards[1]}));
    Invert("SELECT ROWID_QUERY FROM RUV.V_RUV_CARD");
    EXPECT_EQ(Ticks().size(), cards.size() - 2);
    other->Execute("ROLLBACK");
}

}  // namespace
