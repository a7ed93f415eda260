// RUV_CARD_PACK's bonus and discount procedures against the same rows read straight from
// the tables: the bonus accounts in both orders, the servicings summed per discount level
// (grouped and rounded here, not in SQL) with and without the services, the servicings
// with their client one by one, the written-off bonuses; and what each refuses.
#include "ora/OraStoredProc.h"
#include "rtl/DateTime.h"
#include "server/Packages.h"

#include "ServerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <tuple>

namespace {

// Compares each RUV_CARD_PACK procedure, row by row, with a reference query over the same tables.
// The cards and services are sent first through X$ARRAY, the same way the report window sends
// them.
class RuvCardBonusTest : public ::testing::Test {
protected:
    void SetUp() override { s = servertest::Session(owner.c); }

    // The report's cards: the sample's first cards with servicings in the period and every
    // loyalty card (their discount level changes).
    std::string SendCards(int count) {
        // The UNION joins the first `count` non-loyalty cards by number that have servicings in
        // the period with all the loyalty cards, and drops duplicates. Each card goes into X$ARRAY
        // under the report's data type. The comma list returned lets the reference queries use the
        // same cards in an IN clause.
        auto st = s->Connection().Prepare(
            "SELECT NAME FROM (SELECT DISTINCT c.NAME FROM CARD c JOIN SERVICING t ON t.ID_CARD = c.ID_CARD WHERE "
            "t.DATEOF >= ?1 AND t.DATEOF <= ?2 AND c.RUV_TYPE <> 6 ORDER BY c.NAME LIMIT " +
            std::to_string(count) + ") UNION SELECT NAME FROM CARD WHERE RUV_TYPE = 6");
        // The period is bound as day numbers. The card choice therefore uses begin and end as they
        // stand at the time of the call.
        st->Bind(1, begin);
        st->Bind(2, end);
        std::string list;
        auto* ins = Proc("RUV.RUV_REPORT_TEMP_PACK.INS_X$ARRAY");
        while (st->Step()) {
            const std::string card = std::to_string(st->ColumnInt(0));
            list += (list.empty() ? "" : ",") + card;
            ins->ParamByName("PNAME").SetAsString(card);
            ins->ParamByName("PDATA_TYPE").SetAsString(server::kReportCardsType);
            ins->ExecProc();
        }
        return list;
    }
    // The services the window sends for the discount report (every one when none is chosen).
    void SendServices(const std::string& condition = "1 = 1") {
        // The old SERVICE rows are deleted first, so each call replaces the list instead of adding
        // to it. The condition is spliced into the SQL text as it is.
        s->Connection().Execute("DELETE FROM \"X$ARRAY\" WHERE DATA_TYPE = 'SERVICE'");
        s->Connection().Execute(
            "INSERT INTO \"X$ARRAY\"(DATA_TYPE, ID) SELECT 'SERVICE', ID_SERVICE FROM SERVICE s WHERE " + condition);
    }
    ora::TOraStoredProc* Proc(const std::string& name) {
        auto* p = vcl::Create<ora::TOraStoredProc>(owner.c);
        p->SetSession(s);
        p->SetStoredProcName(name);
        // Prepared right away so that ParamByName can find the procedure's parameters before any
        // value is set.
        p->Prepare();
        return p;
    }
    // Parameters are set through the callback before Open. FetchRemaining brings in every row, so
    // RecordCount is the full count and not just the rows fetched so far.
    ora::TOraStoredProc* Open(const std::string& name, const std::function<void(ora::TOraStoredProc&)>& set) {
        auto* p = Proc("RUV.RUV_CARD_PACK." + name);
        set(*p);
        p->Open();
        p->FetchRemaining();
        return p;
    }
    // The range ends are Variants so that a test can pass Null. The default range of 0 to 100
    // takes in every percent.
    ora::TOraStoredProc* Discounts(int detail, int digits, rtl::Variant from = 0.0, rtl::Variant to = 100.0) {
        return Open("GET_CARD_DISCOUNT_BALANSE", [&](ora::TOraStoredProc& p) {
            p.ParamByName("IS_DETAILSERVICE").SetAsFloat(detail);
            p.ParamByName("PDATEOFSTART").SetAsDateTime(rtl::TDateTime(begin));
            p.ParamByName("PDATEOFEND").SetAsDateTime(rtl::TDateTime(end));
            p.ParamByName("PROUND").SetAsFloat(digits);
            p.ParamByName("P_DIS_PER_FROM").SetValue(from);
            p.ParamByName("P_DIS_PER_TO").SetValue(to);
        });
    }
    // Returns "no error" when nothing is thrown, so an EXPECT_NE(... .find(...), npos) check fails
    // unless the call really threw.
    std::string ErrorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "no error";
    }

    oratest::TOwner owner;
    ora::TOraSession* s = nullptr;
    // The first half of 2025. Adding 0.99999 to the last day takes in servicings up to just before
    // midnight on 30 June.
    double begin = rtl::EncodeDate(2025, 1, 1).Value();
    double end = rtl::EncodeDate(2025, 6, 30).Value() + 0.99999;
};

TEST_F(RuvCardBonusTest, BonusAccountsOfTheCardsByNumberOrByScheme) {
    const std::string cards = SendCards(12);
    for (const char* order : {"GRAPH_NUM", "RUV_TYPE"}) {
        SCOPED_TRACE(order);
        auto* p =
            Open("GET_CARDS_BONUS", [&](ora::TOraStoredProc& q) { q.ParamByName("P_ORDER_BY").SetAsString(order); });
        // The reference order follows the procedure's: by card number for GRAPH_NUM, and by scheme
        // and then number for RUV_TYPE.
        auto st = s->Connection().Prepare(
            "SELECT c.NAME, c.RUV_TYPE, b.NAME, c.MAX_BONUS, c.CURRENT_BONUS, c.OLD_BONUS, c.DISCONT_PERCENT, "
            "c.BONUS_REMAINED FROM CARD c JOIN BONUS_SCHEME b ON b.RUV_TYPE = c.RUV_TYPE WHERE c.NAME IN (" +
            cards + ") ORDER BY " + (std::string(order) == "RUV_TYPE" ? "c.RUV_TYPE, " : "") + "c.NAME");
        const char* const columns[] = {"GRAPH_NUM",     "RUV_TYPE",  "RUV_TYPE_NAME",   "MAX_BONUS",
                                       "CURRENT_BONUS", "OLD_BONUS", "DISCONT_PERCENT", "BONUS_REMAINED"};
        int rows = 0;
        std::set<double> schemes;
        // The cursor and the reference query advance together. The ASSERT catches a procedure with
        // too few rows, and the Eof check after the loop catches one with too many.
        for (p->First(); st->Step(); p->Next(), ++rows) {
            ASSERT_FALSE(p->Eof());
            EXPECT_EQ(p->FieldByName("RUV_TYPE_NAME")->GetAsString(), std::string(st->ColumnText(2)));
            // Index 2 is the scheme's name, already compared as text. Every other column is
            // numeric.
            for (int i : {0, 1, 3, 4, 5, 6, 7})
                EXPECT_NEAR(p->FieldByName(columns[i])->GetAsFloat(), st->ColumnFloat(i), 1e-9) << columns[i];
            schemes.insert(st->ColumnFloat(1));
        }
        EXPECT_TRUE(p->Eof());
        // The reference joins BONUS_SCHEME, which would drop a card without a scheme. Matching the
        // plain card count therefore also shows that every sent card has a scheme.
        EXPECT_EQ(rows,
                  static_cast<int>(servertest::Count(s, "SELECT count(*) FROM CARD WHERE NAME IN (" + cards + ")")));
        // More than two schemes among the cards, so ordering by RUV_TYPE really regroups the rows.
        EXPECT_GT(schemes.size(), 2u);
    }
    EXPECT_NE(ErrorOf([&] {
                  Open("GET_CARDS_BONUS",
                       [](ora::TOraStoredProc& q) { q.ParamByName("P_ORDER_BY").SetAsString("NAME"); });
              }).find("unknown order of the cards 'NAME'"),
              std::string::npos);
}

// What a row of the discount procedure sums, grouped here from the servicings themselves.
struct TLevelSums {
    // The number of servicings in the group and the sums of their four amounts.
    int Count = 0;
    double Amount = 0, Before = 0, Discount = 0, After = 0;
};
using TLevelKey = std::tuple<long long, long long, double>;  // card, service (0 without detail), level

TEST_F(RuvCardBonusTest, ServicingsSummedPerCardServiceAndRoundedLevel) {
    const std::string cards = SendCards(15);
    SendServices();
    // Rebuilds the expected rows from single servicings, leaving out IS_IBS ones. The level is
    // rounded half away from zero to `digits` decimals, for example 7.46 at one decimal:
    // round(74.6) / 10 = 7.5. Without detail, all services of a card share service 0, so only card
    // and level split the groups.
    auto raw = [&](const std::string& condition, int digits, bool detail) {
        auto st = s->Connection().Prepare(
            "SELECT c.NAME, t.ID_SERVICE, t.DISCOUNT_PERCENT, t.AMOUNT, t.BEFORE_SUMPRICE, t.DISCOUNT, "
            "t.AFTER_SUMPRICE "
            "FROM SERVICING t JOIN CARD c ON c.ID_CARD = t.ID_CARD WHERE c.NAME IN (" +
            cards + ") AND t.DATEOF BETWEEN ?1 AND ?2 AND t.IS_IBS = 0 AND " + condition);
        st->Bind(1, begin);
        st->Bind(2, end);
        std::map<TLevelKey, TLevelSums> sums;
        const double factor = std::pow(10.0, digits);
        while (st->Step()) {
            const double level = std::round(st->ColumnFloat(2) * factor) / factor;
            TLevelSums& g = sums[{st->ColumnInt(0), detail ? st->ColumnInt(1) : 0, level}];
            ++g.Count;
            g.Amount += st->ColumnFloat(3);
            g.Before += st->ColumnFloat(4);
            g.Discount += st->ColumnFloat(5);
            g.After += st->ColumnFloat(6);
        }
        return sums;
    };
    auto expect = [&](ora::TOraStoredProc* p, const std::map<TLevelKey, TLevelSums>& want, bool detail) {
        // There is one procedure row per group. Each row's key must match a group exactly, rounded
        // level included.
        ASSERT_EQ(p->RecordCount(), static_cast<int>(want.size()));
        // The starting card of 0 and level of −1 let the first row pass the order checks.
        TLevelKey last{0, 0, -1};
        std::string lastService;
        for (p->First(); !p->Eof(); p->Next()) {
            const auto card = static_cast<long long>(p->FieldByName("GRAPH_NUM")->GetAsFloat());
            const auto service = static_cast<long long>(p->FieldByName("SERVICE_ID")->GetAsFloat());
            const TLevelKey key{card, service, p->FieldByName("DISCOUNT_PERCENT")->GetAsFloat()};
            const auto it = want.find(key);
            ASSERT_NE(it, want.end()) << card << " " << service << " " << std::get<2>(key);
            EXPECT_EQ(p->FieldByName("TRN_COUNT")->GetAsFloat(), it->second.Count);
            EXPECT_NEAR(p->FieldByName("AMOUNT")->GetAsFloat(), it->second.Amount, 1e-6);
            EXPECT_NEAR(p->FieldByName("BEFORE_SUMPRICE")->GetAsFloat(), it->second.Before, 1e-6);
            EXPECT_NEAR(p->FieldByName("DISCOUNT")->GetAsFloat(), it->second.Discount, 1e-6);
            EXPECT_NEAR(p->FieldByName("AFTER_SUMPRICE")->GetAsFloat(), it->second.After, 1e-6);
            // The service name is filled only when the rows are split by service.
            EXPECT_EQ(p->FieldByName("SERVICE_NAME")->IsNull(), !detail);
            // A card's rows together, a service's rows together within its card.
            EXPECT_GE(card, std::get<0>(last));
            // Without detail, a card's levels strictly increase, so no level appears twice for one
            // card.
            if (!detail && card == std::get<0>(last)) {
                EXPECT_GT(std::get<2>(key), std::get<2>(last));
            }
            last = key;
        }
    };
    // One decimal, first summed per card and level, then split by service as well.
    expect(Discounts(0, 1), raw("1 = 1", 1, false), false);
    expect(Discounts(1, 1), raw("1 = 1", 1, true), true);
    // Rounded to whole percents 2.5 becomes 3 and 7.5 becomes 8.
    auto* whole = Discounts(0, 0);
    expect(whole, raw("1 = 1", 0, false), false);
    std::set<double> levels;
    for (whole->First(); !whole->Eof(); whole->Next())
        levels.insert(whole->FieldByName("DISCOUNT_PERCENT")->GetAsFloat());
    // At least one servicing had 2.5 percent, which appears only as 3 once rounded to whole
    // percents.
    EXPECT_TRUE(levels.count(3)) << "no level 2.5 among the servicings";
    EXPECT_FALSE(levels.count(2.5));
    // The range takes the servicings' own percents, both ends included.
    expect(Discounts(0, 2, 2.5, 5.0), raw("t.DISCOUNT_PERCENT BETWEEN 2.5 AND 5", 2, false), false);
    // Only the services of the list.
    SendServices("s.SERVICE_TYPE = 'oil' AND s.ID_SERVICE % 2 = 1");
    // Null range ends put no limit on the percent, which is why the reference applies no range.
    // Only the odd-numbered oil services are sent.
    expect(
        Discounts(1, 1, rtl::Variant::Null(), rtl::Variant::Null()),
        raw("t.ID_SERVICE IN (SELECT ID_SERVICE FROM SERVICE s WHERE s.SERVICE_TYPE = 'oil' AND s.ID_SERVICE % 2 = 1)",
            1, true),
        true);
    // With no services sent, the procedure returns no rows at all rather than every service.
    SendServices("0 = 1");
    EXPECT_EQ(Discounts(0, 1)->RecordCount(), 0);
}

TEST_F(RuvCardBonusTest, TheDiscountProceduresRefuseABadRoundingRangeOrPeriod) {
    SendCards(3);
    SendServices();
    // The rounding must be a whole number of decimals from 0 to 5, and the message gives the value
    // received.
    EXPECT_NE(ErrorOf([&] { Discounts(0, 6); }).find("PROUND 6 is not a number of decimals from 0 to 5"),
              std::string::npos);
    EXPECT_NE(ErrorOf([&] { Discounts(0, -1); }).find("PROUND -1"), std::string::npos);
    // A percent range whose start, 50, is above its end, 40, is refused.
    EXPECT_NE(ErrorOf([&] { Discounts(0, 1, 50.0, 40.0); }).find("the discount range ends before it begins"),
              std::string::npos);
    // Swapping the ends makes the period end before it begins. GET_CARD_DISCOUNT_BALANSE_1 and
    // WRITTEN_OF_BONUS below refuse the same swapped period.
    std::swap(begin, end);
    EXPECT_NE(ErrorOf([&] { Discounts(0, 1); }).find("ends before it begins (PDATEOFEND < PDATEOFSTART)"),
              std::string::npos);
    EXPECT_NE(ErrorOf([&] {
                  Open("GET_CARD_DISCOUNT_BALANSE_1", [&](ora::TOraStoredProc& p) {
                      p.ParamByName("PDATEOFSTART").SetAsDateTime(rtl::TDateTime(begin));
                      p.ParamByName("PDATEOFEND").SetAsDateTime(rtl::TDateTime(end));
                      p.ParamByName("PROUND").SetAsFloat(1);
                  });
              }).find("ends before it begins"),
              std::string::npos);
    EXPECT_NE(ErrorOf([&] {
                  Open("WRITTEN_OF_BONUS", [&](ora::TOraStoredProc& p) {
                      p.ParamByName("P_BEGINNING").SetAsDateTime(rtl::TDateTime(begin));
                      p.ParamByName("P_ENDING").SetAsDateTime(rtl::TDateTime(end));
                  });
              }).find("(P_ENDING < P_BEGINNING)"),
              std::string::npos);
}

TEST_F(RuvCardBonusTest, ServicingsOneByOneWithTheirClientAndRoundedLevel) {
    const std::string cards = SendCards(6);
    auto* p = Open("GET_CARD_DISCOUNT_BALANSE_1", [&](ora::TOraStoredProc& q) {
        q.ParamByName("PDATEOFSTART").SetAsDateTime(rtl::TDateTime(begin));
        q.ParamByName("PDATEOFEND").SetAsDateTime(rtl::TDateTime(end));
        q.ParamByName("PROUND").SetAsFloat(0);
    });
    // The rows come one per servicing, in the order card, client, date, then ID_TRN. The coalesce
    // makes the test expect an empty PHONE field for a client without a telephone.
    auto st = s->Connection().Prepare(
        "SELECT c.NAME, t.CLIENT_ID, cl.NAME, cl.FIELD_FOR_FIND, coalesce(cl.PHONE, ''), cl.ADDRESS, t.DATEOF, "
        "t.AMOUNT, "
        "t.BEFORE_SUMPRICE, t.AFTER_SUMPRICE, t.DISCOUNT, t.DISCOUNT_PERCENT FROM SERVICING t JOIN CARD c ON c.ID_CARD "
        "= "
        "t.ID_CARD JOIN CLIENT cl ON cl.ID = t.CLIENT_ID WHERE c.NAME IN (" +
        cards + ") AND t.DATEOF BETWEEN ?1 AND ?2 AND t.IS_IBS = 0 ORDER BY c.NAME, t.CLIENT_ID, t.DATEOF, t.ID_TRN");
    st->Bind(1, begin);
    st->Bind(2, end);
    int rows = 0;
    std::set<std::size_t> phoneLengths;
    for (p->First(); st->Step(); p->Next(), ++rows) {
        ASSERT_FALSE(p->Eof()) << rows;
        EXPECT_EQ(p->FieldByName("GRAPH_NUM")->GetAsFloat(), st->ColumnFloat(0));
        EXPECT_EQ(p->FieldByName("CLIENT_ID")->GetAsFloat(), st->ColumnFloat(1));
        EXPECT_EQ(p->FieldByName("CLIENT_NAME")->GetAsString(), std::string(st->ColumnText(2)));
        EXPECT_EQ(p->FieldByName("CLIENT_FIELD_FOR_FIND")->GetAsString(), std::string(st->ColumnText(3)));
        EXPECT_EQ(p->FieldByName("PHONE")->GetAsString(), std::string(st->ColumnText(4)));
        EXPECT_EQ(p->FieldByName("ADDRESS")->GetAsString(), std::string(st->ColumnText(5)));
        EXPECT_NEAR(p->FieldByName("DATEOF")->GetAsFloat(), st->ColumnFloat(6), 1e-9);
        const char* const sums[] = {"AMOUNT", "BEFORE_SUMPRICE", "AFTER_SUMPRICE", "DISCOUNT"};
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(p->FieldByName(sums[i])->GetAsFloat(), st->ColumnFloat(7 + i), 1e-9);
        // With PROUND 0 the procedure's percent is the servicing's own percent rounded to a whole
        // number.
        EXPECT_EQ(p->FieldByName("DISCOUNT_PERCENT")->GetAsFloat(), std::round(st->ColumnFloat(11)));
        phoneLengths.insert(p->FieldByName("PHONE")->GetAsString().size());
    }
    EXPECT_TRUE(p->Eof());
    // More than 50 servicings, so the comparison covers many rows.
    EXPECT_GT(rows, 50);
    // The six cards plus the loyalty cards must include clients with 7-digit and 11-digit
    // telephones.
    EXPECT_TRUE(phoneLengths.count(7)) << "no client with a seven-digit telephone among the cards";
    EXPECT_TRUE(phoneLengths.count(11));
}

TEST_F(RuvCardBonusTest, WrittenOffBonusesOneByOneAsTheyWereWrittenOff) {
    const std::string cards = SendCards(40);
    // The cards were chosen by servicings in the half year, and the period is widened to the whole
    // year only for the write-offs.
    end = rtl::EncodeDate(2025, 12, 31).Value() + 0.99999;
    auto* p = Open("WRITTEN_OF_BONUS", [&](ora::TOraStoredProc& q) {
        q.ParamByName("P_BEGINNING").SetAsDateTime(rtl::TDateTime(begin));
        q.ParamByName("P_ENDING").SetAsDateTime(rtl::TDateTime(end));
    });
    auto st = s->Connection().Prepare(
        "SELECT c.NAME, w.BEFORE_BONUS, w.ADDED_BONUS, w.CURRENT_BONUS, p.FULLNAME, w.BONUS_FOR_PRMES, w.DATE_OF, "
        "w.DISCONT_TYPE FROM WRITTEN_BONUS w JOIN CARD c ON c.ID_CARD = w.ID_CARD JOIN POS p ON p.ID_POS = w.ID_POS "
        "WHERE c.NAME IN (" +
        cards + ") AND w.DATE_OF BETWEEN ?1 AND ?2 ORDER BY c.NAME, w.DATE_OF, w.ID");
    st->Bind(1, begin);
    st->Bind(2, end);
    // The first four reference columns in order: the card, then the balance before, the amount
    // added, and the balance after.
    const char* const numbers[] = {"GRAPH_NUM", "before_bonus", "added_bonus", "current_bonus"};
    int rows = 0;
    std::set<std::string> kinds;
    for (p->First(); st->Step(); p->Next(), ++rows) {
        ASSERT_FALSE(p->Eof()) << rows;
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(p->FieldByName(numbers[i])->GetAsFloat(), st->ColumnFloat(i), 1e-9);
        EXPECT_EQ(p->FieldByName("pos_name")->GetAsString(), std::string(st->ColumnText(4)));
        EXPECT_NEAR(p->FieldByName("bonus_for_prmes")->GetAsFloat(), st->ColumnFloat(5), 1e-9);
        EXPECT_NEAR(p->FieldByName("date_of")->GetAsFloat(), st->ColumnFloat(6), 1e-9);
        EXPECT_EQ(p->FieldByName("discont_type")->GetAsString(), std::string(st->ColumnText(7)));
        kinds.insert(std::string(st->ColumnText(7)));
    }
    EXPECT_TRUE(p->Eof());
    EXPECT_GT(rows, 3);
    // Write-offs of more than one kind among the chosen cards.
    EXPECT_GT(kinds.size(), 1u);
}

}  // namespace
