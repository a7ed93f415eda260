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
    // The cards asked for, two of the loyalty programme and two fleets of seven, each
    // loyalty card and fleet with a client of its own.
    EXPECT_EQ(s.Cards, 76);
    EXPECT_EQ(s.Clients, 24);
    EXPECT_GT(s.Bytes, 0u);
    EXPECT_EQ(phases.back(), "indexes");
    auto db = ora::OpenSQLiteConnection(dir / "a.db");
    EXPECT_EQ(server::ProcessingSchema(*db), "RUV");
    // Every servicing's amounts add up: the discount is the difference, the bonus balance never falls below zero.
    auto bad = db->Prepare("SELECT count(*) FROM SERVICING WHERE abs(BEFORE_SUMPRICE - AFTER_SUMPRICE - DISCOUNT) > 0.011"
                           " OR CURRENT_BONUS < 0 OR AMOUNT <= 0");
    bad->Step();
    EXPECT_EQ(bad->ColumnInt(0), 0);
    // The servicings asked for, and the loyalty cards' and the fleets' on top.
    auto count = [&](const std::string& sql) {
        auto st = db->Prepare(sql);
        st->Step();
        return st->ColumnInt(0);
    };
    EXPECT_EQ(
        count("SELECT count(*) FROM SERVICING t JOIN CARD c ON c.ID_CARD = t.ID_CARD WHERE c.NAME < 7826020000000000"),
        500);
    EXPECT_EQ(count("SELECT count(*) FROM SERVICING"), s.Servicings);
    EXPECT_EQ(count("SELECT count(*) FROM WRITTEN_BONUS"), s.WrittenBonuses);
}

// What the bonus and discount reports need to show: cards whose discount level rises
// through the year, bonus accounts with their maximum and what is left, write-offs of
// several kinds whose balances add up, clients with telephones of seven digits and more.
TEST(DemoData, TheLoyaltyCardsChangeTheirDiscountLevelAndWriteOffBonuses) {
    auto db = ora::OpenSQLiteConnection(servertest::DemoFile());
    auto count = [&](const std::string& sql) {
        auto st = db->Prepare(sql);
        st->Step();
        return st->ColumnInt(0);
    };
    const std::string loyal = "SELECT ID_CARD FROM CARD WHERE RUV_TYPE = 6";
    EXPECT_EQ(count("SELECT count(*) FROM (" + loyal + ")"), 3);
    // Every loyalty card passes through the levels in time order and ends on the card's own.
    EXPECT_EQ(count("SELECT count(*) FROM (" + loyal +
                    ") l WHERE (SELECT count(DISTINCT DISCOUNT_PERCENT) FROM SERVICING t"
                    " WHERE t.ID_CARD = l.ID_CARD) < 3"),
              0);
    EXPECT_EQ(count("SELECT count(*) FROM SERVICING a JOIN SERVICING b ON b.ID_CARD = a.ID_CARD AND b.DATEOF > a.DATEOF"
                    " WHERE a.RUV_TYPE = 6 AND b.DISCOUNT_PERCENT < a.DISCOUNT_PERCENT"),
              0);
    EXPECT_EQ(
        count("SELECT count(*) FROM CARD c WHERE c.RUV_TYPE = 6 AND (c.DISCONT_PERCENT <> (SELECT t.DISCOUNT_PERCENT"
              " FROM SERVICING t WHERE t.ID_CARD = c.ID_CARD ORDER BY t.DATEOF DESC LIMIT 1) OR"
              " abs(c.MAX_BONUS - c.CURRENT_BONUS - c.BONUS_REMAINED) > 0.001 OR c.CURRENT_BONUS > c.MAX_BONUS)"),
        0);
    EXPECT_GE(
        count("SELECT count(DISTINCT DISCONT_TYPE) FROM WRITTEN_BONUS w JOIN CARD c ON c.ID_CARD = w.ID_CARD WHERE"
              " c.RUV_TYPE = 6"),
        2);
    EXPECT_EQ(count("SELECT count(*) FROM WRITTEN_BONUS WHERE abs(BEFORE_BONUS - ADDED_BONUS - CURRENT_BONUS) > 0.001"),
              0);
    // Telephones of seven digits and of ten or eleven, each with an address.
    EXPECT_GE(count("SELECT count(*) FROM CLIENT WHERE length(PHONE) = 7 AND ADDRESS IS NOT NULL"), 1);
    EXPECT_GE(count("SELECT count(*) FROM CLIENT c JOIN CARD k ON k.CLIENT_ID = c.ID WHERE k.RUV_TYPE = 6 AND"
                    " length(c.PHONE) >= 10"),
              1);
}

// What the card register, the group history and the unserved cards need to show: the
// fleets' cards in every state, their firms with INN and fax, moves between the subgroups
// of one group through the year kept in the history and ending where the card sits now,
// months without servicings, cards served no more after they stopped, expired cards.
TEST(DemoData, TheFleetsCardsAreOfEveryKindMoveBetweenSubgroupsAndMissMonths) {
    auto db = ora::OpenSQLiteConnection(servertest::DemoFile());
    auto count = [&](const std::string& sql) {
        auto st = db->Prepare(sql);
        st->Step();
        return st->ColumnInt(0);
    };
    const std::string fleet = "SELECT ID_CARD FROM CARD WHERE NAME > 7826030000000000";
    EXPECT_EQ(count("SELECT count(*) FROM (" + fleet + ")"), 14);
    EXPECT_EQ(count("SELECT count(DISTINCT s.REGISTER_CODE) FROM CARD c JOIN CARD_STATE s ON s.ID_CARD_STATE ="
                    " c.ID_CARD_STATE WHERE c.ID_CARD IN (" +
                    fleet + ")"),
              4);  // IN_WORK, BLACKLIST, LOST, FREE; and the blocked ones without a code
    EXPECT_EQ(count("SELECT count(*) FROM CARD WHERE ID_CARD_STATE = 2 AND ID_CARD IN (" + fleet + ")"), 2);
    // Not issued: no client; issued: a firm with INN and fax.
    EXPECT_EQ(count("SELECT count(*) FROM CARD WHERE ID_CARD IN (" + fleet +
                    ") AND (CLIENT_ID IS NULL) <>"
                    " (ID_CARD_STATE = 100)"),
              0);
    EXPECT_EQ(count("SELECT count(*) FROM CARD c JOIN CLIENT cl ON cl.ID = c.CLIENT_ID WHERE c.ID_CARD IN (" + fleet +
                    ") AND (cl.WHO <> 1 OR length(cl.VATNUMBER) <> 10 OR cl.FAX IS NULL)"),
              0);
    // Every issued card moved at least once in 2025, within one group; the last move is
    // where the card sits now.
    EXPECT_EQ(count("SELECT count(*) FROM CARD c WHERE c.ID_CARD IN (" + fleet +
                    ") AND c.CLIENT_ID IS NOT NULL AND"
                    " (SELECT count(*) FROM CARD_GROUP_HISTORY h WHERE h.ID_CARD = c.ID_CARD AND h.OLD_GROUP_ID IS NOT"
                    " NULL AND h.DATEOF >= 45658) = 0"),
              0);
    EXPECT_EQ(count("SELECT count(*) FROM CARD_GROUP_HISTORY h JOIN CARD_SUBGROUP a ON a.ID_SUBGROUP = h.GROUP_ID"
                    " JOIN CARD_SUBGROUP b ON b.ID_SUBGROUP = h.OLD_GROUP_ID WHERE h.ID_CARD IN (" +
                    fleet + ") AND a.ID_SUPERGROUP <> b.ID_SUPERGROUP"),
              0);
    EXPECT_EQ(count("SELECT count(*) FROM CARD c WHERE c.ID_CARD IN (" + fleet +
                    ") AND c.CLIENT_ID IS NOT NULL AND"
                    " (SELECT GROUP_ID FROM CARD_GROUP_HISTORY h WHERE h.ID_CARD = c.ID_CARD ORDER BY h.DATEOF DESC"
                    " LIMIT 1) <> (SELECT ID_SUBGROUP FROM CARD_SUBGROUP_ITEM i WHERE i.ID_CARD = c.ID_CARD)"),
              0);
    // Cards in work missing months; stopped cards served only before they stopped; none
    // for the card not issued.
    EXPECT_GE(count("SELECT count(*) FROM CARD c WHERE c.ID_CARD IN (" + fleet +
                    ") AND c.ID_CARD_STATE = 1 AND"
                    " (SELECT count(DISTINCT strftime('%m', t.DATEOF + 2415018.5)) FROM SERVICING t WHERE t.ID_CARD ="
                    " c.ID_CARD) BETWEEN 1 AND 11"),
              1);
    EXPECT_EQ(count("SELECT count(*) FROM SERVICING t JOIN CARD c ON c.ID_CARD = t.ID_CARD WHERE c.ID_CARD IN (" +
                    fleet + ") AND (c.ID_CARD_STATE = 100 OR c.CLIENT_ID <> t.CLIENT_ID)"),
              0);
    EXPECT_EQ(count("SELECT count(*) FROM CARD WHERE ID_CARD IN (" + fleet + ") AND EXPIRY_DATE < 46023"), 2);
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
