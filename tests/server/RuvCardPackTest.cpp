// RUV_CARD_PACK: the servicings of the report's cards, the written-off bonuses and the
// servicings by discount and scheme, each against the same rows counted and summed with
// SQL on the database; the kinds of service points, the period, and the refusals.
#include "ora/OraStoredProc.h"
#include "rtl/DateTime.h"
#include "server/Packages.h"

#include "ServerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class RuvCardPackTest : public servertest::TEngineTest {
protected:
    void SetUp() override {
        servertest::TEngineTest::SetUp();
        if (IsSkipped()) return;
        s = servertest::Session(owner.c);
    }

    // The report's cards: the first `count` cards that have servicings in March.
    std::string SendCards(int count, const std::string& extraCondition = "1 = 1") {
        auto st = servertest::Prep(s, 
            "SELECT DISTINCT c.NAME FROM CARD c JOIN SERVICING t ON t.ID_CARD = c.ID_CARD WHERE t.DATEOF >= ?1 AND t.DATEOF <= ?2 AND " +
            extraCondition + " ORDER BY c.NAME LIMIT " + std::to_string(count));
        st->Bind(1, begin);
        st->Bind(2, end);
        std::string list;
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
    ora::TOraStoredProc* Proc(const std::string& name) {
        auto* p = vcl::Create<ora::TOraStoredProc>(owner.c);
        p->SetSession(s);
        p->SetStoredProcName(name);
        p->Prepare();
        return p;
    }
    double Sum(const std::string& sql) {
        auto st = servertest::Prep(s, sql);
        st->Bind(1, begin);
        st->Bind(2, end);
        st->Step();
        return st->ColumnFloat(0);
    }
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
    static double Total(ora::TOraStoredProc* p, const char* field) {
        double sum = 0;
        for (p->First(); !p->Eof(); p->Next()) sum += p->FieldByName(field)->GetAsFloat();
        return sum;
    }

    oratest::TOwner owner;
    ora::TOraSession* s = nullptr;
    const double begin = rtl::EncodeDate(2025, 3, 1).Value();
    const double end = rtl::EncodeDate(2025, 3, 31).Value() + 0.99999;
};

TEST_P(RuvCardPackTest, ServicingsOfTheReportsCardsInThePeriodWithTheirColumns) {
    const std::string cards = SendCards(4);
    const std::string where = " FROM SERVICING t JOIN CARD c ON c.ID_CARD = t.ID_CARD WHERE c.NAME IN (" + cards +
                              ") AND t.DATEOF >= ?1 AND t.DATEOF <= ?2";
    auto* p = CardTrn("ALL", 1);
    EXPECT_EQ(p->RecordCount(), static_cast<int>(Sum("SELECT count(*)" + where)));
    EXPECT_NEAR(Total(p, "AFTER_SUMPRICE"), Sum("SELECT sum(t.AFTER_SUMPRICE)" + where), 1e-6);
    EXPECT_NEAR(Total(p, "BONUS"), Sum("SELECT sum(t.BONUS)" + where), 1e-6);
    for (const char* column : {"CLIENT_ID", "WHO", "CLNT_FIELD_FOR_FIND", "CLIENT_NAME", "GRAPH_NUM", "DATEOF", "POS_FULLNAME",
                               "ID_SERVICE", "SERVICE", "AMOUNT", "BASE_PRICE", "BEFORE_SUMPRICE", "AFTER_PRICE", "AFTER_SUMPRICE",
                               "DISCOUNT", "DISCOUNT_PERCENT", "TYPE_DISCOUNT", "TERMINAL", "bonus", "CURRENT_BONUS", "owner",
                               "POS_ADDRESS"})
        EXPECT_NE(p->FindField(column), nullptr) << column;
    // Card by card, and by time within a card.
    double lastCard = 0, lastTime = 0;
    for (p->First(); !p->Eof(); p->Next()) {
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
    EXPECT_EQ(fuel->RecordCount(), static_cast<int>(Sum("SELECT count(*)" + where + " AND t.IS_IBS = 0")));
    EXPECT_LT(fuel->RecordCount(), p->RecordCount());
}

TEST_P(RuvCardPackTest, TheKindOfServicePointsNarrowsTheRows) {
    const std::string cards = SendCards(30);
    const std::string from = " FROM SERVICING t JOIN CARD c ON c.ID_CARD = t.ID_CARD JOIN POS p ON p.ID_POS = t.ID_POS WHERE c.NAME IN (" +
                             cards + ") AND t.DATEOF >= ?1 AND t.DATEOF <= ?2";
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
    EXPECT_EQ(parts, all);
    try {
        CardTrn("MARS", 1);
        ADD_FAILURE() << "an unknown kind was taken";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("'MARS'"), std::string::npos) << e.what();
    }
}

TEST_P(RuvCardPackTest, NoCardsNoRowsAndABackwardPeriodIsRefused) {
    EXPECT_EQ(CardTrn("ALL", 1)->RecordCount(), 0);
    SendCards(2);
    auto* p = Proc("RUV.RUV_CARD_PACK.GET_CARD_TRN");
    p->ParamByName("PTYPETRN").SetAsString("ALL");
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
    auto* p = Proc("RUV.RUV_CARD_PACK.WRITTEN_BONUS_TRN");
    p->ParamByName("P_BEGINNING").SetAsDateTime(rtl::TDateTime(yearBegin));
    p->ParamByName("P_ENDING").SetAsDateTime(rtl::TDateTime(yearEnd));
    p->ParamByName("P_IS_GROUPPING").SetAsFloat(0);
    p->ParamByName("P_TYPE_EMITENT").SetAsString("ALL");
    p->Open();
    p->FetchRemaining();
    auto sql = [&](const std::string& what) {
        auto q = servertest::Prep(s, "SELECT " + what + " FROM WRITTEN_BONUS w JOIN CARD c ON c.ID_CARD = w.ID_CARD WHERE c.NAME IN (" + cards + ")");
        q->Step();
        return q->ColumnFloat(0);
    };
    EXPECT_EQ(p->RecordCount(), static_cast<int>(sql("count(*)")));
    EXPECT_NEAR(Total(p, "bonus"), -sql("sum(w.ADDED_BONUS)"), 1e-6);
    for (const char* column : {"CLIENT_ID", "WHO", "FIELD_FOR_FIND", "CLIENT_NAME", "GRAPH_NUM", "date_of", "pos_fullname", "terminal",
                               "bonus", "CURRENT_BONUS", "owner", "POS_ADDRESS"})
        EXPECT_NE(p->FindField(column), nullptr) << column;
    p->Close();
    p->ParamByName("P_IS_GROUPPING").SetAsFloat(1);
    p->Open();
    p->FetchRemaining();
    EXPECT_EQ(p->RecordCount(), static_cast<int>(sql("count(DISTINCT c.ID_CARD)")));
    EXPECT_NEAR(Total(p, "bonus"), -sql("sum(w.ADDED_BONUS)"), 1e-6);
}

TEST_P(RuvCardPackTest, ServicingsByDiscountRangeAndScheme) {
    const std::string cards = SendCards(40);
    const std::string from = " FROM SERVICING t JOIN CARD c ON c.ID_CARD = t.ID_CARD WHERE c.NAME IN (" + cards +
                             ") AND t.DATEOF >= ?1 AND t.DATEOF <= ?2";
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
    EXPECT_EQ(open(2, 3)->RecordCount(), static_cast<int>(Sum("SELECT count(*)" + from + " AND t.DISCOUNT_PERCENT BETWEEN 2 AND 3")));
    // A scheme list narrows the rows to its schemes.
    s->Connection().Execute("INSERT INTO \"X$ARRAY\"(DATA_TYPE, ID) VALUES ('SHEM', 3), ('SHEM', 5)");
    EXPECT_EQ(open(0, 100)->RecordCount(), static_cast<int>(Sum("SELECT count(*)" + from + " AND t.RUV_TYPE IN (3, 5)")));
}

INSTANTIATE_TEST_SUITE_P(Engines, RuvCardPackTest, ::testing::ValuesIn(pgtest::kEngines), pgtest::EngineName);

}  // namespace
