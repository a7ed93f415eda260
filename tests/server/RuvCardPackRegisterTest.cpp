// RUV_CARD_PACK's card register, monthly turnover, group history and unserved cards, each
// against the same rows read from the tables with SQL of its own: the cards of each
// kind, the month sums and shares, the moves between subgroups, the cards without
// servicings; and the refusals (an unknown card kind, a backward or too long period).
#include "ora/OraError.h"
#include "ora/OraStoredProc.h"
#include "rtl/DateTime.h"
#include "server/Packages.h"

#include "ServerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <set>

namespace {

// Fixture for the register tests. Each test gets its own session and fills the "X$ARRAY" lists
// with card numbers picked by SQL. It then opens an RUV_CARD_PACK procedure and compares the
// cursor, turned into texts, with rows read by a query of its own.
class RuvCardRegisterTest : public ::testing::Test {
protected:
    // The session belongs to the fixture's owner, and every helper below works through s, so SetUp
    // must run before any of them.
    void SetUp() override { s = servertest::Session(owner.c); }

    // Runs a statement with no result and no binds; the SQL text is sent exactly as given.
    void Exec(const std::string& sql) { s->Connection().Execute(sql); }
    // Card numbers the condition picks (on CARD c), as a comma list.
    std::string Cards(const std::string& condition, int limit = 1000) {
        // The condition is pasted into the SQL, so it may refer to CARD only as c. Ordering by
        // NAME makes the list, and what the LIMIT cuts off, the same on every run. Numbers are
        // read with ColumnInt, so the list holds plain integers that fit an IN (...) clause.
        auto st = s->Connection().Prepare("SELECT c.NAME FROM CARD c WHERE " + condition + " ORDER BY c.NAME LIMIT " +
                                          std::to_string(limit));
        std::string list;
        while (st->Step()) list += (list.empty() ? "" : ",") + std::to_string(st->ColumnInt(0));
        return list;
    }
    // The cards into a temporary list of the data type.
    void SendList(const std::string& type, const std::string& cards) {
        // Clearing the type's rows first makes each call replace that list instead of adding to
        // it. The register test relies on this when it later sends a shorter CARD list.
        Exec("DELETE FROM \"X$ARRAY\" WHERE DATA_TYPE = '" + type + "'");
        // The numbers pass through CARD, so a number that names no card adds no row.
        Exec("INSERT INTO \"X$ARRAY\"(DATA_TYPE, ID) SELECT '" + type + "', NAME FROM CARD WHERE NAME IN (" + cards +
             ")");
    }
    // Returns a prepared but unopened call. Callers set the parameters and open it themselves,
    // which lets the refusal tests catch the error thrown by Open.
    ora::TOraStoredProc* Proc(const std::string& name) {
        auto* p = vcl::Create<ora::TOraStoredProc>(owner.c);
        p->SetSession(s);
        p->SetStoredProcName("RUV.RUV_CARD_PACK." + name);
        p->Prepare();
        return p;
    }
    // Prepares the call, lets set fill its parameters, then opens it and fetches every row. After
    // that, RecordCount and repeated First/Next passes see the whole cursor.
    ora::TOraStoredProc* Open(const std::string& name, const std::function<void(ora::TOraStoredProc&)>& set) {
        auto* p = Proc(name);
        set(*p);
        p->Open();
        p->FetchRemaining();
        return p;
    }
    // Runs a query of its own and returns every column as the engine's text. Binds go to ?1, ?2, …
    // in order, so {from, to} fills ?1 and ?2.
    std::vector<std::vector<std::string>> Rows(const std::string& sql, const std::vector<rtl::Variant>& binds = {}) {
        auto st = s->Connection().Prepare(sql);
        for (std::size_t i = 0; i < binds.size(); ++i) st->Bind(static_cast<int>(i) + 1, binds[i]);
        std::vector<std::vector<std::string>> rows;
        while (st->Step()) {
            rows.emplace_back();
            for (int c = 0; c < st->ColumnCount(); ++c) rows.back().emplace_back(st->ColumnText(c));
        }
        return rows;
    }
    // The cursor's columns as texts, row by row (numbers as the engine writes them).
    static std::vector<std::vector<std::string>> Rows(ora::TOraStoredProc* p, const std::vector<std::string>& columns) {
        std::vector<std::vector<std::string>> rows;
        for (p->First(); !p->Eof(); p->Next()) {
            rows.emplace_back();
            for (const std::string& c : columns) {
                db::TField* f = p->FieldByName(c);
                std::string v = f->GetAsString();
                // Numeric fields are rewritten to match the text the engine's own query gives: a
                // whole value such as 42.0 becomes "42", anything else up to 15 significant
                // digits, such as "12.35". Strings, dates and nulls keep GetAsString. Card numbers
                // above 7826030000000000 are still below 2^53, so they pass through the double
                // exactly.
                if (!f->IsNull() && f->DataType() != db::TFieldType::ftString &&
                    f->DataType() != db::TFieldType::ftDateTime) {
                    const double d = f->GetAsFloat();
                    char text[32];
                    std::snprintf(text, sizeof text, "%.15g", d);
                    v = d == std::floor(d) ? std::to_string(static_cast<long long>(d)) : text;
                }
                rows.back().push_back(v);
            }
        }
        return rows;
    }
    // Reads the first column of the first row as a number, for count and sum queries. Binds fill
    // ?1, ?2, … as in Rows.
    double Sum(const std::string& sql, const std::vector<rtl::Variant>& binds) {
        auto st = s->Connection().Prepare(sql);
        for (std::size_t i = 0; i < binds.size(); ++i) st->Bind(static_cast<int>(i) + 1, binds[i]);
        st->Step();
        return st->ColumnFloat(0);
    }

    oratest::TOwner owner;
    // Stays null until SetUp sets it.
    ora::TOraSession* s = nullptr;
    // The fleets' cards (every state, months without servicings) and a few others.
    const std::string fleet = "c.NAME > 7826030000000000";
};

// ---- the card register

TEST_F(RuvCardRegisterTest, TheCardsOfEachKindWithTheirClients) {
    // The fleets' cards plus cards with ids up to 40, so the list covers several states.
    const std::string chosen = Cards(fleet + " OR c.ID_CARD <= 40");
    SendList("CARD", chosen);
    // The card kinds by the states' numbers: 1 in work, 2 blocked, 3 black-listed, 4 lost,
    // 100 not issued.
    const struct {
        const char* Kind;
        const char* States;
    } kinds[] = {{"NOTFREE", "1, 2, 3, 4"}, {"IN_WORK", "1"}, {"BLACKLIST", "3"}, {"LOST", "4"}, {"FREE", "100"}};
    const std::vector<std::string> columns = {"GRAPH_NUM", "CARD_STATE",   "CLIENT_NAME", "CLIENT_IN_WORK",
                                              "ADDRESS",   "CLIENT_PHONE", "VATNUMBER",   "FAX"};
    // For each kind, the cursor must hold exactly the listed cards in that kind's states, with
    // their client's columns and in card order. The LEFT JOIN keeps cards that have no client,
    // with null client fields. Checking that expected is not empty stops a kind from passing on
    // two empty sets.
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.Kind);
        auto* p =
            Open("GET_CARDS_LIST", [&](ora::TOraStoredProc& q) { q.ParamByName("PCARD_TYPE").SetAsString(k.Kind); });
        const auto expected = Rows(
            "SELECT c.NAME, st.NAME, cl.NAME, cl.IN_WORK, cl.ADDRESS, cl.PHONE, cl.VATNUMBER, cl.FAX FROM CARD c JOIN "
            "CARD_STATE st ON st.ID_CARD_STATE = c.ID_CARD_STATE LEFT JOIN CLIENT cl ON cl.ID = c.CLIENT_ID WHERE "
            "c.NAME IN (" +
            chosen + ") AND c.ID_CARD_STATE IN (" + k.States + ") ORDER BY c.NAME");
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(Rows(p, columns), expected);
    }
    // The fleets' firms show their INN and fax.
    auto* p =
        Open("GET_CARDS_LIST", [&](ora::TOraStoredProc& q) { q.ParamByName("PCARD_TYPE").SetAsString("in_work"); });
    // The kind is given in lower case here, and it must still yield at least six in-work cards
    // whose client has both a fax and a VAT number.
    int withFax = 0;
    for (p->First(); !p->Eof(); p->Next())
        if (!p->FieldByName("FAX")->IsNull() && !p->FieldByName("VATNUMBER")->IsNull()) ++withFax;
    EXPECT_GE(withFax, 6);
    // Only the list's cards: the cards of the report's other list are not the register's.
    SendList("CARD", Cards(fleet, 3));
    // Now the report's card list holds all the chosen cards while the CARD list holds three.
    // NOTFREE giving three rows shows the register reads only the CARD list.
    SendList(server::kReportCardsType, chosen);
    p = Open("GET_CARDS_LIST", [&](ora::TOraStoredProc& q) { q.ParamByName("PCARD_TYPE").SetAsString("NOTFREE"); });
    EXPECT_EQ(p->RecordCount(), 3);
}

TEST_F(RuvCardRegisterTest, AnUnknownOrMissingCardKindIsNamed) {
    // The CARD list is filled, so the refusal can come only from the kind.
    SendList("CARD", Cards(fleet));
    // For the empty kind *kind is zero, so the check below looks for the empty-parameter message
    // instead of the quoted kind.
    for (const char* kind : {"SOLD", ""}) {
        auto* p = Proc("GET_CARDS_LIST");
        p->ParamByName("PCARD_TYPE").SetAsString(kind);
        try {
            p->Open();
            // Reached only when Open did not throw.
            ADD_FAILURE() << kind;
        } catch (const ora::EOraError& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find(*kind ? "'SOLD'" : "PCARD_TYPE is empty"), std::string::npos) << text;
        }
    }
}

// ---- the monthly turnover

class RuvCardMonthTurnoverTest : public RuvCardRegisterTest {
protected:
    // Base SetUp runs first, for the session. Then the report's cards and every service point are
    // listed, because MonthSum counts only servicings at points in the POS list.
    void SetUp() override {
        RuvCardRegisterTest::SetUp();
        cards = Cards(fleet + " OR c.ID_CARD <= 12");
        SendList(server::kReportCardsType, cards);
        Exec("INSERT INTO \"X$ARRAY\"(DATA_TYPE, ID) SELECT 'POS', ID_POS FROM POS");
    }
    // services 0 asks for one row per card, 1 for one row per card and listed service, as the two
    // tests below check. The dates go in as TDateTime day numbers.
    ora::TOraStoredProc* Turnover(double from, double to, int services) {
        return Open("CARD_MONTH_TURNOVER_SERVICES", [&](ora::TOraStoredProc& q) {
            q.ParamByName("P_DATE_BEGIN").SetAsDateTime(rtl::TDateTime(from));
            q.ParamByName("P_DATE_END").SetAsDateTime(rtl::TDateTime(to));
            q.ParamByName("P_SERVICE").SetAsFloat(services);
        });
    }
    // The sum paid per row and month in SQL: the calendar month of the servicing's day.
    double MonthSum(const std::string& rowCondition, int month, double from, double to) {
        // Only the month number is compared, not the year. A period crossing into a second year
        // would merge equal months, and the refusal test keeps periods to twelve months, where
        // each month number occurs once.
        return Sum(
            "SELECT coalesce(sum(t.AFTER_SUMPRICE), 0) FROM SERVICING t JOIN CARD c ON c.ID_CARD = t.ID_CARD WHERE " +
                rowCondition +
                " AND t.IS_IBS = 0 AND t.ID_POS IN (SELECT ID FROM \"X$ARRAY\" WHERE DATA_TYPE = "
                "'POS') AND t.DATEOF BETWEEN ?1 AND ?2 AND CAST(strftime('%m', t.DATEOF + 2415018.5) AS "
                "INTEGER) = " +
                std::to_string(month),
            {from, to});
    }
    void ExpectMonths(ora::TOraStoredProc* p, const std::string& rowCondition, double from, double to) {
        // The total of the twelve amounts is the base of every share. For example, 300 in March
        // and 100 in April give a total of 400 and shares of 75 and 25.
        double total = 0;
        for (int m = 1; m <= 12; ++m) total += p->FieldByName("AMOUNT_" + std::to_string(m))->GetAsFloat();
        double shares = 0;
        for (int m = 1; m <= 12; ++m) {
            const double amount = p->FieldByName("AMOUNT_" + std::to_string(m))->GetAsFloat();
            EXPECT_NEAR(amount, MonthSum(rowCondition, m, from, to), 0.006) << rowCondition << " month " << m;
            const double percent = p->FieldByName("PERCENT_" + std::to_string(m))->GetAsFloat();
            // The tolerance 0.0051 admits a share rounded to two decimals.
            EXPECT_NEAR(percent, amount * 100 / total, 0.0051) << rowCondition << " month " << m;
            shares += percent;
        }
        // Twelve shares each off by up to 0.005 can miss 100 by 0.06, which is inside the 0.07
        // allowed.
        EXPECT_NEAR(shares, 100, 0.07) << rowCondition;
    }
    std::string cards;
    // Day numbers. Adding 0.99999 to 31 December keeps almost the whole last day inside the
    // BETWEEN.
    const double year = rtl::EncodeDate(2025, 1, 1).Value(), yearEnd = rtl::EncodeDate(2025, 12, 31).Value() + 0.99999;
};

TEST_F(RuvCardMonthTurnoverTest, PerCardEachMonthsSumAndShare) {
    auto* p = Turnover(year, yearEnd, 0);
    // Expected rows: the chosen cards with at least one non-goods servicing in 2025. The POS list
    // holds every point here, so it narrows nothing.
    const auto expected = Rows(
        "SELECT c.NAME, c.CARRIER, cl.NAME FROM CARD c LEFT JOIN CLIENT cl ON cl.ID = c.CLIENT_ID "
        "WHERE c.NAME IN (" +
            cards +
            ") AND EXISTS (SELECT 1 FROM SERVICING t WHERE t.ID_CARD = c.ID_CARD AND t.IS_IBS = 0 AND "
            "t.DATEOF BETWEEN ?1 AND ?2) ORDER BY c.NAME",
        {year, yearEnd});
    EXPECT_EQ(Rows(p, {"GRAPH_NUM", "OWNER", "CLIENT_NAME"}), expected);
    int gaps = 0;
    for (p->First(); !p->Eof(); p->Next()) {
        const std::string card = p->FieldByName("GRAPH_NUM")->GetAsString();
        // In per-card mode SERVICE_ID is null on every row.
        EXPECT_TRUE(p->FieldByName("SERVICE_ID")->IsNull());
        ExpectMonths(p, "c.NAME = " + card, year, yearEnd);
        // Counts the months with a zero amount across all rows; each comparison adds 1 or 0.
        for (int m = 1; m <= 12; ++m) gaps += p->FieldByName("AMOUNT_" + std::to_string(m))->GetAsFloat() == 0;
    }
    EXPECT_GT(gaps, 0);  // the fleets' cards miss months
}

TEST_F(RuvCardMonthTurnoverTest, PerCardAndListedServiceOverListedPointsWithinAPartPeriod) {
    // Replaces the point list with odd ids only and lists services 1, 2 and 5, so both lists
    // narrow the rows.
    Exec("DELETE FROM \"X$ARRAY\" WHERE DATA_TYPE = 'POS'");
    Exec("INSERT INTO \"X$ARRAY\"(DATA_TYPE, ID) SELECT 'POS', ID_POS FROM POS WHERE ID_POS % 2 = 1");
    Exec("INSERT INTO \"X$ARRAY\"(DATA_TYPE, ID) VALUES ('SERVICE', 1), ('SERVICE', 2), ('SERVICE', 5)");
    // From the middle of February to the middle of November: its first and last month
    // count only the days inside.
    const double from = rtl::EncodeDate(2025, 2, 15).Value(), to = rtl::EncodeDate(2025, 11, 10).Value() + 0.5;
    // services 1: one row per card and listed service.
    auto* p = Turnover(from, to, 1);
    const auto expected = Rows(
        "SELECT c.NAME, t.ID_SERVICE, s.NAME FROM SERVICING t JOIN CARD c ON c.ID_CARD = t.ID_CARD "
        "JOIN SERVICE s ON s.ID_SERVICE = t.ID_SERVICE WHERE c.NAME IN (" +
            cards +
            ") AND t.ID_SERVICE IN (1, 2, 5) AND t.ID_POS % 2 = 1 AND t.IS_IBS = 0 AND t.DATEOF "
            "BETWEEN ?1 AND ?2 GROUP BY c.NAME, t.ID_SERVICE ORDER BY c.NAME, s.CODE, s.ID_SERVICE",
        {from, to});
    // Requiring more than three rows makes the check cover several cards or services.
    ASSERT_GT(expected.size(), 3u);
    EXPECT_EQ(Rows(p, {"GRAPH_NUM", "SERVICE_ID", "SERVICE"}), expected);
    for (p->First(); !p->Eof(); p->Next()) {
        ExpectMonths(p,
                     "c.NAME = " + p->FieldByName("GRAPH_NUM")->GetAsString() +
                         " AND t.ID_SERVICE = " + p->FieldByName("SERVICE_ID")->GetAsString(),
                     from, to);
        // January and December fall outside 15 February to 10 November, so their amounts must be
        // zero. The February and November amounts, checked by ExpectMonths, count only the days
        // from the 15th and up to noon of the 10th.
        EXPECT_EQ(p->FieldByName("AMOUNT_1")->GetAsFloat(), 0);
        EXPECT_EQ(p->FieldByName("AMOUNT_12")->GetAsFloat(), 0);
    }
}

TEST_F(RuvCardMonthTurnoverTest, APeriodOfMoreThanTwelveMonthsOrBackwardIsRefused) {
    // July to June holds each calendar month once; July to July twice.
    EXPECT_NO_THROW(Turnover(rtl::EncodeDate(2024, 7, 1).Value(), rtl::EncodeDate(2025, 6, 30).Value(), 0));
    // Each case pairs a period with the text its error must contain. 1 July to 1 July reaches a
    // thirteenth month; yearEnd to year runs backward.
    for (auto [from, to, text] : {std::tuple{rtl::EncodeDate(2024, 7, 1).Value(), rtl::EncodeDate(2025, 7, 1).Value(),
                                             "01.07.2024 - 01.07.2025 spans 13 months"},
                                  std::tuple{yearEnd, year, "P_DATE_END < P_DATE_BEGIN"}}) {
        try {
            Turnover(from, to, 0);
            ADD_FAILURE() << text;
        } catch (const ora::EOraError& e) {
            EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
        }
    }
}

// ---- the group history and the unserved cards

TEST_F(RuvCardRegisterTest, TheChosenCardsMovesBetweenSubgroupsWheneverTheyWere) {
    // The fleets' cards plus those cards with ids below 60 that have any group history.
    const std::string cards =
        Cards(fleet + " OR c.ID_CARD IN (SELECT ID_CARD FROM CARD_GROUP_HISTORY WHERE ID_CARD < 60)");
    SendList(server::kReportCardsType, cards);
    // No parameters are set; the procedure reads the report's card list.
    auto* p = Open("GET_CARDS_GROUPS_HISTORY", [](ora::TOraStoredProc&) {});
    // Expected rows: one per history entry, ordered by card, day and entry. Both subgroups are
    // LEFT JOINed, so an entry with only a new or only an old subgroup still finds its supergroup
    // through coalesce. An entry whose two subgroups are both unknown drops out.
    const auto expected = Rows(
        "SELECT c.NAME, g.ID_SUPERGROUP, g.NAME, h.GROUP_ID, h.OLD_GROUP_ID, strftime('%d.%m.%Y', h.DATEOF + "
        "2415018.5), "
        "a.NAME, b.NAME FROM CARD_GROUP_HISTORY h JOIN CARD c ON c.ID_CARD = h.ID_CARD LEFT JOIN CARD_SUBGROUP a ON "
        "a.ID_SUBGROUP = h.GROUP_ID LEFT JOIN CARD_SUBGROUP b ON b.ID_SUBGROUP = h.OLD_GROUP_ID JOIN CARD_SUPERGROUP g "
        "ON "
        "g.ID_SUPERGROUP = coalesce(a.ID_SUPERGROUP, b.ID_SUPERGROUP) WHERE c.NAME IN (" +
        cards + ") ORDER BY c.NAME, h.DATEOF, h.ID");
    ASSERT_GT(expected.size(), 20u);
    auto got = Rows(p, {"gr_number", "id_supergroup", "NAME_supergroup", "group_id", "old_group_id", "membership_date",
                        "group_name", "old_group_name"});
    // The procedure's membership_date text carries more than the day. Its first ten characters are
    // the dd.mm.yyyy that the expected query formats.
    for (auto& row : got) row[5] = row[5].substr(0, 10);  // the day
    EXPECT_EQ(got, expected);
}

TEST_F(RuvCardRegisterTest, TheCardsNotServedAreTheChosenOnesWithoutAServicingInThePeriod) {
    const std::string cards = Cards(fleet + " OR c.ID_CARD <= 30");
    SendList(server::kReportCardsType, cards);
    const double from = rtl::EncodeDate(2025, 3, 1).Value(), to = rtl::EncodeDate(2025, 3, 31).Value() + 0.99999;
    auto* p = Open("GET_NOT_SERVED_CARDS", [&](ora::TOraStoredProc& q) {
        q.ParamByName("P_DATE_OF_START").SetAsDateTime(rtl::TDateTime(from));
        q.ParamByName("P_DATE_OF_END").SetAsDateTime(rtl::TDateTime(to));
    });
    // Expected rows: chosen cards with no servicing at all in March. Goods servicings count here
    // too, since IS_IBS is not filtered.
    const auto expected = Rows(
        "SELECT c.NAME, c.CARRIER, st.NAME, strftime('%d.%m.%Y', c.EXPIRY_DATE + 2415018.5), c.CURRENT_BONUS, "
        "c.BONUS_REMAINED, cl.FAX FROM CARD c JOIN CARD_STATE st ON st.ID_CARD_STATE = c.ID_CARD_STATE LEFT JOIN "
        "CLIENT cl "
        "ON cl.ID = c.CLIENT_ID WHERE c.NAME IN (" +
            cards +
            ") AND c.ID_CARD NOT IN (SELECT ID_CARD FROM SERVICING WHERE DATEOF BETWEEN ?1 AND ?2) ORDER BY c.NAME",
        {from, to});
    auto got = Rows(p, {"GRAPH_NUM", "OWNER", "CARD_STATE", "EXPIRY_DATE", "CURRENT_BONUS", "BONUS_REMAINED", "FAX"});
    // The expiry date is cut to its day, as with membership_date.
    for (auto& row : got) row[3] = row[3].substr(0, 10);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        // Number, owner, state, expiry and fax are compared as text. The two bonus columns are
        // compared as numbers, because their text form may differ between the cursor and SQL.
        for (int c : {0, 1, 2, 3, 6})
            EXPECT_EQ(got[i][static_cast<std::size_t>(c)], expected[i][static_cast<std::size_t>(c)]);
        for (int c : {4, 5})
            EXPECT_NEAR(std::stod(got[i][static_cast<std::size_t>(c)]),
                        std::stod(expected[i][static_cast<std::size_t>(c)]), 1e-9);
    }
    // Every chosen card is either served in March or listed here; cards of every kind are.
    std::set<std::string> listed;
    for (const auto& row : got) listed.insert(row[0]);
    // Listed and served cards must split the chosen ones exactly. For example, 40 chosen with 31
    // served in March leaves 9 listed.
    EXPECT_EQ(listed.size() + Rows("SELECT DISTINCT c.NAME FROM SERVICING t JOIN CARD c ON c.ID_CARD = t.ID_CARD WHERE "
                                   "c.NAME IN (" +
                                       cards + ") AND t.DATEOF BETWEEN ?1 AND ?2",
                                   {from, to})
                                  .size(),
              Rows("SELECT NAME FROM CARD c WHERE c.NAME IN (" + cards + ")").size());
    std::set<std::string> states;
    for (const auto& row : got) states.insert(row[2]);
    // At least three states among the unserved cards, so the list is not limited to one kind.
    EXPECT_GE(states.size(), 3u);
    // A backward period is refused.
    auto* back = Proc("GET_NOT_SERVED_CARDS");
    // Start and end are swapped, so the period runs backward.
    back->ParamByName("P_DATE_OF_START").SetAsDateTime(rtl::TDateTime(to));
    back->ParamByName("P_DATE_OF_END").SetAsDateTime(rtl::TDateTime(from));
    EXPECT_THROW(back->Open(), ora::EOraError);
}

}  // namespace
