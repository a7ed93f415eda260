// The demo database: made the same from the same options, refused over an existing file
// or with bad options, and left nowhere when it fails.
#include "ServerTestSupport.h"

#include "server/Schema.h"

namespace {

using namespace oratest;

std::string Digest(const std::string& path) {
    auto db = ora::OpenSQLiteConnection(path);
    auto st = db->Prepare(
        "SELECT (SELECT count(*) FROM CLIENT) || '/' || (SELECT count(*) FROM CARD) || '/' || (SELECT count(*) FROM SERVICING)"
        " || '/' || (SELECT round(sum(AFTER_SUMPRICE), 2) FROM SERVICING) || '/' || (SELECT group_concat(NAME, ',') FROM"
        " (SELECT NAME FROM CLIENT ORDER BY ID LIMIT 5)) || '/' || (SELECT sum(CURRENT_BONUS) FROM CARD)");
    st->Step();
    return std::string(st->ColumnText(0));
}

TEST(DemoData, TheSameOptionsMakeTheSameDatabase) {
    TTempDir dir;
    server::TDemoOptions o;
    o.Cards = 60;
    o.Servicings = 500;
    o.Seed = 3;
    std::vector<std::string> phases;
    const server::TDemoSummary s = server::MakeDemoDatabase(dir / "a.db", o, [&](const std::string& p, long long d, long long t) {
        if (d == t) phases.push_back(p);
    });
    server::MakeDemoDatabase(dir / "b.db", o);
    o.Seed = 4;
    server::MakeDemoDatabase(dir / "c.db", o);
    EXPECT_EQ(Digest(dir / "a.db"), Digest(dir / "b.db"));
    EXPECT_NE(Digest(dir / "a.db"), Digest(dir / "c.db"));
    EXPECT_EQ(s.Cards, 60);
    EXPECT_EQ(s.Clients, 20);
    EXPECT_EQ(s.Servicings, 500);
    EXPECT_GT(s.Bytes, 0u);
    EXPECT_EQ(phases.back(), "indexes");
    auto db = ora::OpenSQLiteConnection(dir / "a.db");
    EXPECT_EQ(server::ProcessingSchema(*db), "RUV");
    // Every servicing's amounts add up: the discount is the difference, the bonus balance never falls below zero.
    auto bad = db->Prepare("SELECT count(*) FROM SERVICING WHERE abs(BEFORE_SUMPRICE - AFTER_SUMPRICE - DISCOUNT) > 0.011"
                           " OR CURRENT_BONUS < 0 OR AMOUNT <= 0");
    bad->Step();
    EXPECT_EQ(bad->ColumnInt(0), 0);
}

TEST(DemoData, RefusesAnExistingFileAndBadOptionsAndLeavesNothingBehind) {
    TTempDir dir;
    server::TDemoOptions o;
    o.Cards = 5;
    o.Servicings = 10;
    server::MakeDemoDatabase(dir / "a.db", o);
    EXPECT_EQ(ErrorOf([&] { server::MakeDemoDatabase(dir / "a.db", o); }), "the file \"" + (dir / "a.db") + "\" already exists");
    o.Cards = 0;
    EXPECT_EQ(ErrorOf([&] { server::MakeDemoDatabase(dir / "b.db", o); }), "the number of cards must be at least 1 (given 0)");
    o.Cards = 5;
    o.Schema = "RUV; DROP";
    EXPECT_NE(ErrorOf([&] { server::MakeDemoDatabase(dir / "b.db", o); }).find("may hold only letters"), std::string::npos);
    o.Schema = "RUV";
    EXPECT_THROW(server::MakeDemoDatabase(dir / "no/such/folder/b.db", o), ora::EOraError);
    EXPECT_FALSE(std::filesystem::exists(dir / "b.db"));
    EXPECT_FALSE(std::filesystem::exists(dir / "no/such/folder/b.db.part"));
}

}  // namespace
