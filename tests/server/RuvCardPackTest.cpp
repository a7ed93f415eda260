// RUV_CARD_PACK: the servicings of the report's cards, the written-off bonuses and the
// servicings by discount and scheme, each against the same rows counted and summed with
// SQL on the database; the kinds of service points, the period, and the refusals.
#include "ora/OraStoredProc.h"
#include "rtl/DateTime.h"
#include "server/Packages.h"

#include "ServerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

namespace {

// Fixture run once per engine. When the base has skipped the engine, no session is opened.
class RuvCardPackTest : public servertest::TEngineTest {
protected:
    void SetUp() override {
        servertest::TEngineTest::SetUp();
        if (IsSkipped()) return;
        s = servertest::Session(owner.c);
    }

    // The report's cards: the first `count` cards that have servicings in March.
    std::string SendCards(int count, const std::string& extraCondition = "1 = 1") {
        // Picks cards by their March servicings of any kind. DISTINCT and ORDER BY NAME keep the
        // first count cards stable. extraCondition is ANDed in as text.
        auto st = servertest::Prep(s, 
            "SELECT DISTINCT c.NAME FROM CARD c JOIN SERVICING t ON t.ID_CARD = c.ID_CARD WHERE t.DATEOF >= ?1 AND t.DATEOF <= ?2 AND " +
            extraCondition + " ORDER BY c.NAME LIMIT " + std::to_string(count));
        st->Bind(1, begin);
        st->Bind(2, end);
        std::string list;
        // One prepared insert call is reused for every card, and each ExecProc adds that card
        // under the report's cards type. Nothing is cleared first, so successive calls add up.
        auto* ins = Proc("RUV.RUV_REPORT_TEMP_PACK.INS_X$ARRAY");
        while (st->Step()) {
            const long long card = st->ColumnInt(0);
            list += (list.empty() ? "" : ",") + std::to_string(card);
            ins->ParamByName("PNAME").SetAsString(std::to_string(card));
            ins->ParamByName("PDATA_TYPE").SetAsString(server::kReportCardsType);
            ins->ExecProc();
        }
        return list;
    }
    // Takes the fully qualified procedure name.
    ora::TOraStoredProc* Proc(const std::string& name) {
        auto* p = vcl::Create<ora::TOraStoredProc>(owner.c);
        p->SetSession(s);
        p->SetStoredProcName(name);
        p->Prepare();
        return p;
    }
    // The query must use ?1 and ?2 for the period, which is bound to March. Reads the first column
    // of the first row.
    double Sum(const std::string& sql) {
        auto st = servertest::Prep(s, sql);
        st->Bind(1, begin);
        st->Bind(2, end);
        st->Step();
        return st->ColumnFloat(0);
    }
    // goods 1 keeps the IS_IBS servicings and 0 drops them, as the first test checks. The client
    // group is always 1.
    ora::TOraStoredProc* CardTrn(const std::string& kind, int goods) {
        auto* p = Proc("RUV.RUV_CARD_PACK.GET_CARD_TRN");
        p->ParamByName("PTYPETRN").SetAsString(kind);
        p->ParamByName("PGROUP_OF_CLIENT").SetAsFloat(1);
        p->ParamByName("PDATEOFSTART").SetAsDateTime(begin);
        p->ParamByName("PDATEOFEND").SetAsDateTime(end);
        p->ParamByName("P_SEPARATE_IBS_TRN").SetAsFloat(goods);
        p->Open();
        p->FetchRemaining();
        return p;
    }
    // Adds up a field over every row, leaving the cursor at its end.
    static double Total(ora::TOraStoredProc* p, const char* field) {
        double sum = 0;
        for (p->First(); !p->Eof(); p->Next()) sum += p->FieldByName(field)->GetAsFloat();
        return sum;
    }

    oratest::TOwner owner;
    ora::TOraSession* s = nullptr;
    // begin and end are day numbers covering March 2025; the 0.99999 keeps almost all of the 31st
    // inside.
    const double begin = rtl::EncodeDate(2025, 3, 1).Value();
    const double end = rtl::EncodeDate(2025, 3, 31).Value() + 0.99999;
};

TEST_P(RuvCardPackTest, ServicingsOfTheReportsCardsInThePeriodWithTheirColumns) {
    const std::string cards = SendCards(4);
    const std::string where = " FROM SERVICING t JOIN CARD c ON c.ID_CARD = t.ID_CARD WHERE c.NAME IN (" + cards +
                              ") AND t.DATEOF >= ?1 AND t.DATEOF <= ?2";
    auto* p = CardTrn("ALL", 1);
    // count(*) comes back as a float and is cast to compare with RecordCount.
    EXPECT_EQ(p->RecordCount(), static_cast<int>(Sum("SELECT count(*)" + where)));
    EXPECT_NEAR(Total(p, "AFTER_SUMPRICE"), Sum("SELECT sum(t.AFTER_SUMPRICE)" + where), 1e-6);
    EXPECT_NEAR(Total(p, "BONUS"), Sum("SELECT sum(t.BONUS)" + where), 1e-6);
    // FindField yields null for an absent column. The names must match as listed, including the
    // lower-case bonus and owner.
    for (const char* column : {"CLIENT_ID", "WHO", "CLNT_FIELD_FOR_FIND", "CLIENT_NAME", "GRAPH_NUM", "DATEOF", "POS_FULLNAME",
                               "ID_SERVICE", "SERVICE", "AMOUNT", "BASE_PRICE", "BEFORE_SUMPRICE", "AFTER_PRICE", "AFTER_SUMPRICE",
                               "DISCOUNT", "DISCOUNT_PERCENT", "TYPE_DISCOUNT", "TERMINAL", "bonus", "CURRENT_BONUS", "owner",
                               "POS_ADDRESS"})
        EXPECT_NE(p->FindField(column), nullptr) << column;
    // Card by card, and by time within a card.
    double lastCard = 0, lastTime = 0;
    for (p->First(); !p->Eof(); p->Next()) {
        // lastCard starts at 0, below any card number, so the first row always passes the order
        // checks.
        const double card = p->FieldByName("GRAPH_NUM")->GetAsFloat(), time = p->FieldByName("DATEOF")->GetAsFloat();
        EXPECT_GE(card, lastCard);
        if (card == lastCard) {
            EXPECT_GE(time, lastTime);
        }
        lastCard = card;
        lastTime = time;
        EXPECT_GE(time, begin);
        EXPECT_LE(time, end);
    }
    // Without the goods transactions.
    auto* fuel = CardTrn("ALL", 0);
    // With goods 0 only IS_IBS = 0 rows remain. The next check needs at least one goods servicing
    // among the four cards in March.
    EXPECT_EQ(fuel->RecordCount(), static_cast<int>(Sum("SELECT count(*)" + where + " AND t.IS_IBS = 0")));
    EXPECT_LT(fuel->RecordCount(), p->RecordCount());
}

TEST_P(RuvCardPackTest, TheKindOfServicePointsNarrowsTheRows) {
    // Thirty cards, so that points of several kinds are reached.
    const std::string cards = SendCards(30);
    const std::string from = " FROM SERVICING t JOIN CARD c ON c.ID_CARD = t.ID_CARD JOIN POS p ON p.ID_POS = t.ID_POS WHERE c.NAME IN (" +
                             cards + ") AND t.DATEOF >= ?1 AND t.DATEOF <= ?2";
    // Each code comes with the point condition its rows must meet; the empty code behaves as ALL.
    const struct {
        const char* Code;
        const char* Condition;
    } kinds[] = {
        {"ALL", "1 = 1"},
        {"INT_EM", "p.ID_EMITENT = 1"},
        {"EXT_EM", "p.ID_EMITENT <> 1"},
        {"INT_FIL", "p.ID_EMITENT = 1 AND p.ID_FILIAL = 1"},
        {"EXT_FIL", "p.ID_EMITENT = 1 AND p.ID_FILIAL <> 1"},
        {"ALL_EXT", "NOT (p.ID_EMITENT = 1 AND p.ID_FILIAL = 1)"},
        {"", "1 = 1"},
    };
    int all = 0, parts = 0;
    for (const auto& k : kinds) {
        const int expected = static_cast<int>(Sum(std::string("SELECT count(*)") + from + " AND " + k.Condition));
        EXPECT_EQ(CardTrn(k.Code, 1)->RecordCount(), expected) << k.Code;
        if (std::string(k.Code) == "ALL") all = expected;
        if (std::string(k.Code) == "INT_EM" || std::string(k.Code) == "EXT_EM") parts += expected;
    }
    // INT_EM and EXT_EM split the rows by whether the emitent is 1, so together they must give
    // ALL. For example, 120 rows with 90 at emitent 1 leave 30 elsewhere.
    EXPECT_EQ(parts, all);
    try {
        CardTrn("MARS", 1);
        ADD_FAILURE() << "an unknown kind was taken";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("'MARS'"), std::string::npos) << e.what();
    }
}

TEST_P(RuvCardPackTest, NoCardsNoRowsAndABackwardPeriodIsRefused) {
    // Before SendCards the report's card list is empty, so no rows come back.
    EXPECT_EQ(CardTrn("ALL", 1)->RecordCount(), 0);
    SendCards(2);
    auto* p = Proc("RUV.RUV_CARD_PACK.GET_CARD_TRN");
    p->ParamByName("PTYPETRN").SetAsString("ALL");
    // Start and end are swapped; PGROUP_OF_CLIENT and P_SEPARATE_IBS_TRN keep their defaults.
    p->ParamByName("PDATEOFSTART").SetAsDateTime(rtl::TDateTime(end));
    p->ParamByName("PDATEOFEND").SetAsDateTime(rtl::TDateTime(begin));
    try {
        p->Open();
        ADD_FAILURE() << "a backward period was taken";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("ends before it begins"), std::string::npos) << e.what();
    }
}

TEST_P(RuvCardPackTest, WrittenOffBonusesAreNegativeRowsOrOneSumPerCard) {
    // Cards with write-offs in the year.
    const double yearBegin = rtl::EncodeDate(2025, 1, 1).Value(), yearEnd = rtl::EncodeDate(2025, 12, 31).Value() + 0.99999;
    // The first five cards with any write-off; there is no date filter here.
    auto st = servertest::Prep(s, "SELECT DISTINCT c.NAME FROM WRITTEN_BONUS w JOIN CARD c ON c.ID_CARD = w.ID_CARD ORDER BY c.NAME LIMIT 5");
    auto* ins = Proc("RUV.RUV_REPORT_TEMP_PACK.INS_X$ARRAY");
    std::string cards;
    while (st->Step()) {
        cards += (cards.empty() ? "" : ",") + std::to_string(st->ColumnInt(0));
        ins->ParamByName("PNAME").SetAsString(std::to_string(st->ColumnInt(0)));
        ins->ParamByName("PDATA_TYPE").SetAsString(server::kReportCardsType);
        ins->ExecProc();
    }
    ASSERT_FALSE(cards.empty()) << "the demo database has no written-off bonuses";
    // P_IS_GROUPPING 0 asks for one row per write-off; ALL takes points of every emitent.
    auto* p = Proc("RUV.RUV_CARD_PACK.WRITTEN_BONUS_TRN");
    p->ParamByName("P_BEGINNING").SetAsDateTime(rtl::TDateTime(yearBegin));
    p->ParamByName("P_ENDING").SetAsDateTime(rtl::TDateTime(yearEnd));
    p->ParamByName("P_IS_GROUPPING").SetAsFloat(0);
    p->ParamByName("P_TYPE_EMITENT").SetAsString("ALL");
    p->Open();
    p->FetchRemaining();
    // The lambda has no date filter, so its counts and sums match the cursor only while every
    // write-off of these cards falls in 2025.
    auto sql = [&](const std::string& what) {
        auto q = servertest::Prep(s, "SELECT " + what + " FROM WRITTEN_BONUS w JOIN CARD c ON c.ID_CARD = w.ID_CARD WHERE c.NAME IN (" + cards + ")");
        q->Step();
        return q->ColumnFloat(0);
    };
    EXPECT_EQ(p->RecordCount(), static_cast<int>(sql("count(*)")));
    // The cursor's bonus is the negative of ADDED_BONUS: write-offs adding up to 150 give a bonus
    // total of -150.
    EXPECT_NEAR(Total(p, "bonus"), -sql("sum(w.ADDED_BONUS)"), 1e-6);
    for (const char* column : {"CLIENT_ID", "WHO", "FIELD_FOR_FIND", "CLIENT_NAME", "GRAPH_NUM", "date_of", "pos_fullname", "terminal",
                               "bonus", "CURRENT_BONUS", "owner", "POS_ADDRESS"})
        EXPECT_NE(p->FindField(column), nullptr) << column;
    // The cursor is closed before the grouping parameter changes, then reopened with the same list
    // and period.
    p->Close();
    p->ParamByName("P_IS_GROUPPING").SetAsFloat(1);
    p->Open();
    p->FetchRemaining();
    // Grouped mode gives one row per card, and its TRN_COUNT values add up to the number of
    // write-offs.
    EXPECT_EQ(p->RecordCount(), static_cast<int>(sql("count(DISTINCT c.ID_CARD)")));
    EXPECT_NEAR(Total(p, "bonus"), -sql("sum(w.ADDED_BONUS)"), 1e-6);
    EXPECT_NEAR(Total(p, "TRN_COUNT"), sql("count(*)"), 1e-6);
    for (const char* column : {"TRN_COUNT", "ID_GROUP", "GROUP_NAME", "owner"})
        EXPECT_NE(p->FindField(column), nullptr) << column;
}

TEST_P(RuvCardPackTest, ServicingsByDiscountRangeAndScheme) {
    const std::string cards = SendCards(40);
    const std::string from = " FROM SERVICING t JOIN CARD c ON c.ID_CARD = t.ID_CARD WHERE c.NAME IN (" + cards +
                             ") AND t.DATEOF >= ?1 AND t.DATEOF <= ?2";
    // The lambda's from and to are the discount percent bounds and hide the outer from string. The
    // period is always March.
    auto open = [&](double from, double to) {
        auto* p = Proc("RUV.RUV_CARD_PACK.GET_CARD_TRN_1");
        p->ParamByName("PTYPETRN").SetAsString("ALL");
        p->ParamByName("PDATEOFSTART").SetAsDateTime(rtl::TDateTime(begin));
        p->ParamByName("PDATEOFEND").SetAsDateTime(rtl::TDateTime(end));
        p->ParamByName("P_DIS_PER_FROM").SetAsFloat(from);
        p->ParamByName("P_DIS_PER_TO").SetAsFloat(to);
        p->Open();
        p->FetchRemaining();
        return p;
    };
    auto* all = open(0, 100);
    EXPECT_EQ(all->RecordCount(), static_cast<int>(Sum("SELECT count(*)" + from)));
    for (const char* column : {"CLIENT_ID", "WHO", "CLNT_FIELD_FOR_FIND", "CLIENT_NAME", "GRAPH_NUM", "RUV_TYPE", "RUV_TYPE_NAME",
                               "DATE_FORMAT", "bonus", "CURRENT_BONUS", "DISCOUNT_PERCENT", "DISCOUNT", "BEFORE_SUMPRICE", "AFTER_SUMPRICE"})
        EXPECT_NE(all->FindField(column), nullptr) << column;
    // The bounds are inclusive: 2 and 3 keep discounts of exactly 2 and 3 percent.
    EXPECT_EQ(open(2, 3)->RecordCount(), static_cast<int>(Sum("SELECT count(*)" + from + " AND t.DISCOUNT_PERCENT BETWEEN 2 AND 3")));
    // A scheme list narrows the rows to its schemes.
    s->Connection().Execute("INSERT INTO \"X$ARRAY\"(DATA_TYPE, ID) VALUES ('SHEM', 3), ('SHEM', 5)");
    // While there is no SHEM list the schemes do not narrow the rows. Once schemes 3 and 5 are
    // listed, only servicings of those RUV_TYPE values remain.
    EXPECT_EQ(open(0, 100)->RecordCount(), static_cast<int>(Sum("SELECT count(*)" + from + " AND t.RUV_TYPE IN (3, 5)")));
}

// Runs every RuvCardPackTest once per engine in pgtest::kEngines, named by pgtest::EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, RuvCardPackTest, ::testing::ValuesIn(pgtest::kEngines), pgtest::EngineName);

}  // namespace

// ---- the turnover procedures

namespace {

// Adds helpers for the turnover procedures. Each returns grouped sums that are checked row by row
// against a GROUP BY query over the same servicings.
class RuvCardTurnoverTest : public RuvCardPackTest {
protected:
    // The period is set before set runs, so a callback may override it. set may be empty, and then
    // only the period is given.
    ora::TOraStoredProc* Open(const std::string& name, const std::function<void(ora::TOraStoredProc&)>& set = {}) {
        auto* p = Proc("RUV.RUV_CARD_PACK." + name);
        p->ParamByName("PDATEOFSTART").SetAsDateTime(rtl::TDateTime(begin));
        p->ParamByName("PDATEOFEND").SetAsDateTime(rtl::TDateTime(end));
        if (set) set(*p);
        p->Open();
        p->FetchRemaining();
        return p;
    }
    // The cursor's rows, in order, against the rows of an independent query: its first
    // columns the keys, then the sums, in the order the names give them.
    void ExpectRows(ora::TOraStoredProc* p, const std::vector<std::string>& keys, const std::vector<std::string>& sums,
                    const std::string& sql) {
        // Walks the cursor and the query side by side. The query's columns must come as the keys,
        // then the sums, in the same order as the names.
        auto st = servertest::Prep(s, sql);
        st->Bind(1, begin);
        st->Bind(2, end);
        int row = 0;
        p->First();
        while (st->Step()) {
            // A failed ASSERT ends only ExpectRows, not the test.
            ASSERT_FALSE(p->Eof()) << "the cursor ends after " << row << " rows\n" << sql;
            int col = 0;
            for (const std::string& k : keys) {
                db::TField* f = p->FieldByName(k);
                // Text keys are compared as text and other keys exactly as numbers. Sums are
                // allowed a difference of 1e-6.
                if (f->DataType() == db::TFieldType::ftString) {
                    EXPECT_EQ(f->GetAsString(), std::string(st->ColumnText(col))) << k << " row " << row;
                } else {
                    EXPECT_EQ(f->GetAsFloat(), st->ColumnFloat(col)) << k << " row " << row;
                }
                ++col;
            }
            for (const std::string& v : sums)
                EXPECT_NEAR(p->FieldByName(v)->GetAsFloat(), st->ColumnFloat(col++), 1e-6) << v << " row " << row;
            ++row;
            p->Next();
        }
        EXPECT_TRUE(p->Eof()) << "the cursor has more than " << row << " rows";
        // Requiring a row stops the check from passing when both sides are empty.
        EXPECT_GT(row, 0) << sql;
    }
    // The servicings of the chosen cards in the period, for the independent queries.
    std::string From(const std::string& cards, const std::string& condition = "t.IS_IBS = 0") const {
        // The default condition drops goods servicings; passing another condition replaces that
        // filter entirely.
        return " FROM SERVICING t JOIN CARD c ON c.ID_CARD = t.ID_CARD JOIN POS p ON p.ID_POS = t.ID_POS JOIN SERVICE "
               "s ON "
               "s.ID_SERVICE = t.ID_SERVICE WHERE c.NAME IN (" +
               cards + ") AND t.DATEOF BETWEEN ?1 AND ?2 AND " + condition;
    }
    // The five aggregates line up one to one with the names in sums.
    static constexpr const char* kSums =
        "count(*), sum(t.AMOUNT), sum(t.BEFORE_SUMPRICE), sum(t.DISCOUNT), sum(t.AFTER_SUMPRICE)";
    const std::vector<std::string> sums = {"TRN_COUNT", "AMOUNT", "BEFORE_SUMPRICE", "DISCOUNT", "AFTER_SUMPRICE"};
    // Takes a copy, so sums itself never changes.
    std::vector<std::string> With(std::vector<std::string> v, const std::string& more) const {
        v.push_back(more);
        return v;
    }
};

TEST_P(RuvCardTurnoverTest, PerCardAndClientTheServicingsWithoutGoodsAtThePointsOfTheKind) {
    const std::string cards = SendCards(12);
    auto* p = Open("GET_CARD_BALANSE", [](ora::TOraStoredProc& q) {
        q.ParamByName("PTYPETRN").SetAsString("ALL");
        q.ParamByName("PGROUP_OF_CLIENT").SetAsFloat(1);
    });
    for (const char* column :
         {"CLIENT_ID", "WHO", "FIELD_FOR_FIND", "CLIENT_NAME", "GRAPH_NUM", "TRN_COUNT", "AMOUNT", "BEFORE_SUMPRICE",
          "DISCOUNT", "AFTER_SUMPRICE", "ID_GROUP", "GROUP_NAME", "BONUS", "owner"})
        EXPECT_NE(p->FindField(column), nullptr) << column;
    // One row per card and client, ordered by both, with the bonus sum after the five sums.
    ExpectRows(p, {"GRAPH_NUM", "CLIENT_ID"}, With(sums, "BONUS"),
               std::string("SELECT c.NAME, t.CLIENT_ID, ") + kSums + ", sum(t.BONUS)" + From(cards) +
                   " GROUP BY c.NAME, t.CLIENT_ID ORDER BY c.NAME, t.CLIENT_ID");
    // The points of the own emitent only.
    p = Open("GET_CARD_BALANSE", [](ora::TOraStoredProc& q) { q.ParamByName("PTYPETRN").SetAsString("INT_EM"); });
    // Grouped by card only; PGROUP_OF_CLIENT is left unset in this call.
    ExpectRows(p, {"GRAPH_NUM"}, sums,
               std::string("SELECT c.NAME, ") + kSums + From(cards, "t.IS_IBS = 0 AND p.ID_EMITENT = 1") +
                   " GROUP BY c.NAME ORDER BY c.NAME");
}

TEST_P(RuvCardTurnoverTest, TheCardsSubgroupIsTheOneItWasChosenThroughElseItsOwn) {
    // One card chosen through a subgroup it is not in, the others without one.
    auto st = servertest::Prep(s, 
        "SELECT c.NAME, (SELECT min(ID_SUBGROUP) FROM CARD_SUBGROUP_ITEM i WHERE i.ID_CARD = c.ID_CARD) FROM CARD c "
        "WHERE EXISTS (SELECT 1 "
        "FROM SERVICING t WHERE t.ID_CARD = c.ID_CARD AND t.DATEOF BETWEEN ?1 AND ?2 AND t.IS_IBS = 0) ORDER BY c.NAME "
        "LIMIT 30");
    st->Bind(1, begin);
    st->Bind(2, end);
    // Maps each card to its lowest own subgroup, or -1 if it has none.
    std::map<double, double> own;
    while (st->Step()) own[st->ColumnFloat(0)] = st->ColumnType(1) == ora::TEngineType::Null ? -1 : st->ColumnFloat(1);
    ASSERT_GT(own.size(), 2u);
    // The smallest card number is the one chosen through a subgroup.
    const double chosen = own.begin()->first;
    // Lists that card under card_sel with subgroup 2 and a group name. The other cards follow with
    // GROUP_ID -1, meaning no subgroup is chosen for them.
    s->Connection().Execute("INSERT INTO \"X$ARRAY\"(DATA_TYPE, ID, GROUP_ID, GROUP_NAME) VALUES ('card_sel', " +
                            std::to_string(static_cast<long long>(chosen)) + ", 2, 'Смена 2')");
    for (auto it = std::next(own.begin()); it != own.end(); ++it)
        s->Connection().Execute("INSERT INTO \"X$ARRAY\"(DATA_TYPE, ID, GROUP_ID) VALUES ('card_sel', " +
                                std::to_string(static_cast<long long>(it->first)) + ", -1)");
    // The chosen card must now show subgroup 2, whatever its own subgroup is.
    own[chosen] = 2;
    auto* p = Open("GET_CARD_BALANSE", [](ora::TOraStoredProc& q) { q.ParamByName("PTYPETRN").SetAsString("ALL"); });
    int inGroups = 0;
    for (p->First(); !p->Eof(); p->Next()) {
        const double card = p->FieldByName("GRAPH_NUM")->GetAsFloat();
        // at throws if the cursor holds a card outside these thirty.
        const double group = own.at(card);
        if (group < 0) {
            EXPECT_TRUE(p->FieldByName("ID_GROUP")->IsNull()) << card;
            EXPECT_EQ(p->FieldByName("GROUP_NAME")->GetAsString(), "") << card;
            continue;
        }
        ++inGroups;
        EXPECT_EQ(p->FieldByName("ID_GROUP")->GetAsFloat(), group) << card;
        // A group name is the supergroup's name, ': ' and the subgroup's name.
        EXPECT_EQ(p->FieldByName("GROUP_NAME")->GetAsString(),
                  std::string(servertest::Text(
                      s,
                      "SELECT g.NAME || ': ' || sg.NAME FROM CARD_SUBGROUP sg JOIN CARD_SUPERGROUP g ON "
                      "g.ID_SUPERGROUP = sg.ID_SUPERGROUP WHERE sg.ID_SUBGROUP = " +
                          std::to_string(static_cast<long long>(group)))))
            << card;
    }
    // The chosen card plus at least one card shown with its own subgroup.
    EXPECT_GT(inGroups, 1);
}

TEST_P(RuvCardTurnoverTest, PerCardAndServiceWithOrWithoutGoodsAndBonuses) {
    const std::string cards = SendCards(10);
    // Four runs: without and with goods, each without and with the bonus sum.
    for (const int goods : {0, 1})
        for (const bool bonus : {false, true}) {
            SCOPED_TRACE(testing::Message() << "goods " << goods << ", bonus " << bonus);
            auto* p =
                Open(bonus ? "GET_CARD_SERVICE_BONUS_BLNS" : "GET_CARD_SERVICE_BALANSE", [&](ora::TOraStoredProc& q) {
                    q.ParamByName("PTYPETRN").SetAsString("ALL");
                    q.ParamByName("P_SEPARATE_IBS_TRN").SetAsFloat(goods);
                });
            EXPECT_EQ(p->FindField("SUMBONUS") != nullptr, bonus);
            // For the procedures without a bonus, the query's extra sum(t.BONUS) column lies past
            // the columns read and is never compared.
            ExpectRows(p, {"GRAPH_NUM", "ID_SERVICE", "SERVICE"}, bonus ? With(sums, "SUMBONUS") : sums,
                       std::string("SELECT c.NAME, s.CODE, s.NAME, ") + kSums + ", sum(t.BONUS)" +
                           From(cards, goods ? "1 = 1" : "t.IS_IBS = 0") +
                           " GROUP BY c.NAME, s.ID_SERVICE ORDER BY c.NAME, s.CODE");
        }
}

TEST_P(RuvCardTurnoverTest, PerCardAndServicePointOnlyAtTheListedPoints) {
    const std::string cards = SendCards(10);
    // No list: no rows.
    EXPECT_EQ(Open("GET_CARD_POS_BALANSE")->RecordCount(), 0);
    // Lists the points whose id is not a multiple of 3. Unlike the scheme list, a missing point
    // list gives no rows at all.
    s->Connection().Execute(
        "INSERT INTO \"X$ARRAY\"(DATA_TYPE, ID) SELECT 'POS', ID_POS FROM POS WHERE ID_POS % 3 <> 0");
    // The same point filter written for the query, together with the default non-goods filter.
    const std::string listed = "t.IS_IBS = 0 AND p.ID_POS % 3 <> 0";
    ExpectRows(Open("GET_CARD_POS_BONUS_BLNS"), {"GRAPH_NUM", "POS_FIELD_FOR_FIND", "POS_FULLNAME"},
               With(sums, "SUMBONUS"),
               std::string("SELECT c.NAME, p.FIELD_FOR_FIND, p.FULLNAME, ") + kSums + ", sum(t.BONUS)" +
                   From(cards, listed) + " GROUP BY c.NAME, p.ID_POS ORDER BY c.NAME, p.FIELD_FOR_FIND");
    auto* plain = Open("GET_CARD_POS_BALANSE");
    // Only the _BONUS_BLNS procedures return SUMBONUS.
    EXPECT_EQ(plain->FindField("SUMBONUS"), nullptr);
    ExpectRows(plain, {"GRAPH_NUM", "POS_FIELD_FOR_FIND"}, sums,
               std::string("SELECT c.NAME, p.FIELD_FOR_FIND, ") + kSums + From(cards, listed) +
                   " GROUP BY c.NAME, p.ID_POS ORDER BY c.NAME, p.FIELD_FOR_FIND");
    // One row per card, point and service, ordered by the point's search field and the service
    // code.
    ExpectRows(Open("GET_CARD_POSSERVICE_BONUS_BLNS"), {"GRAPH_NUM", "POS_FIELD_FOR_FIND", "ID_SERVICE", "SERVICE"},
               With(sums, "SUMBONUS"),
               std::string("SELECT c.NAME, p.FIELD_FOR_FIND, s.ID_SERVICE, s.NAME, ") + kSums + ", sum(t.BONUS)" +
                   From(cards, listed) +
                   " GROUP BY c.NAME, p.ID_POS, s.ID_SERVICE ORDER BY c.NAME, p.FIELD_FOR_FIND, s.CODE");
    EXPECT_EQ(Open("GET_CARD_POSSERVICE_BALANSE")->FindField("SUMBONUS"), nullptr);
}

TEST_P(RuvCardTurnoverTest, OilAndGoodsPerCardByTheListedServices) {
    const std::string cards = SendCards(15);
    // Petrol and diesel as oil products, coffee and car wash as goods; gas and the rest in neither.
    s->Connection().Execute(
        "INSERT INTO \"X$ARRAY\"(DATA_TYPE, ID) SELECT 'oil', ID_SERVICE FROM SERVICE WHERE CODE IN ('АИ-92', 'АИ-95', "
        "'ДТ');"
        "INSERT INTO \"X$ARRAY\"(DATA_TYPE, ID) SELECT 'good', ID_SERVICE FROM SERVICE WHERE CODE IN ('КОФЕ', "
        "'МОЙКА')");
    const std::string oil = "s.CODE IN ('АИ-92', 'АИ-95', 'ДТ')", good = "s.CODE IN ('КОФЕ', 'МОЙКА')";
    // Builds the aggregates for one kind: count, the amount (oil only), the sum before discount,
    // the discount, and the discount percent rounded to two decimals. The percent is 0 when the
    // before-sum is 0, since nullif avoids a division by zero. For example, a discount of 30 on
    // 1000 gives 3.
    auto part = [](const std::string& in, bool amount) {
        const std::string when = "CASE WHEN " + in + " THEN ";
        return "sum(" + when + "1 ELSE 0 END), " + (amount ? "sum(" + when + "t.AMOUNT ELSE 0 END), " : std::string()) +
               "sum(" + when + "t.BEFORE_SUMPRICE ELSE 0 END), sum(" + when +
               "t.DISCOUNT ELSE 0 END), coalesce(round(100.0 * sum(" + when + "t.DISCOUNT ELSE 0 END) / nullif(sum(" +
               when + "t.BEFORE_SUMPRICE ELSE 0 END), 0), 2), 0)";
    };
    auto* p = Open("GET_CARD_TURN_GOODS_AND_OIL");
    std::vector<std::string> columns;
    // Gives 13 sum columns: five for OIL and four each for GOOD and ALL, which have no _AMOUNT.
    for (const char* prefix : {"OIL", "GOOD", "ALL"})
        for (const char* what : {"_AMOUNT_TRN", "_AMOUNT", "_BEFORE_SUMPRICE", "_DISCOUNT", "_DIS_PERCENT"})
            if (std::string(what) != "_AMOUNT" || std::string(prefix) == "OIL")
                columns.push_back(std::string(prefix) + what);
    // The condition replaces the non-goods filter, so goods servicings count. ALL sums only the
    // rows that are oil or goods.
    ExpectRows(p, {"GRAPH_NUM"}, columns,
               "SELECT c.NAME, " + part(oil, true) + ", " + part(good, false) + ", " + part("1 = 1", false) +
                   From(cards, "(" + oil + " OR " + good + ")") + " GROUP BY c.NAME ORDER BY c.NAME");
}

TEST_P(RuvCardTurnoverTest, ABackwardPeriodIsRefusedByEachProcedure) {
    SendCards(2);
    // Every procedure must refuse a swapped period with the same full message.
    for (const char* name : {"GET_CARD_BALANSE", "GET_CARD_SERVICE_BALANSE", "GET_CARD_POS_BONUS_BLNS",
                             "GET_CARD_POSSERVICE_BALANSE", "GET_CARD_TURN_GOODS_AND_OIL"}) {
        auto* p = Proc(std::string("RUV.RUV_CARD_PACK.") + name);
        p->ParamByName("PDATEOFSTART").SetAsDateTime(rtl::TDateTime(end));
        p->ParamByName("PDATEOFEND").SetAsDateTime(rtl::TDateTime(begin));
        EXPECT_NE(
            oratest::ErrorOf([&] { p->Open(); }).find("the period ends before it begins (PDATEOFEND < PDATEOFSTART)"),
            std::string::npos)
            << name;
    }
}

// Runs every RuvCardTurnoverTest once per engine in pgtest::kEngines.
INSTANTIATE_TEST_SUITE_P(Engines, RuvCardTurnoverTest, ::testing::ValuesIn(pgtest::kEngines), pgtest::EngineName);

}  // namespace
