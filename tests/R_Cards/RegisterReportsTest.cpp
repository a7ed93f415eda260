// The card register, the monthly turnover by services, the card group history and the
// unserved cards end to end over the demo database: options, the server procedures (the
// register's cursor laid out as it stands, the others read into their data sets), the
// sheets with groups, totals and legends, columns hidden or deleted as the options say,
// the workbooks written as .xlsx and .xls, checked and read back by an independent
// reader; rows and totals against SQL, and the reports against their neighbours (the
// monthly turnover against the turnover by services, the unserved cards against the
// servicings).
#include "R_Cards/uEXLReestrCard.h"
#include "R_Cards/uEXLRuvCrd_Trn.h"
#include "R_Cards/uEXLRuvCrd_TurnOver_Services.h"
#include "R_Cards/udmEXLRuvCrd_CardGroupHistory.h"
#include "R_Cards/udmEXLRuvCrd_MonthTurnoverSRV.h"
#include "R_Cards/udmexlUnservedCards.h"

#include "db/ClientDataSet.h"
#include "db/Fields.h"
#include "res/Ucomrepresources.h"

#include "CardReportFixture.h"

#include <cmath>
#include <map>
#include <set>

namespace {

using namespace cardreports;

// Fixture helpers shared by the four report tests: they fill the "X$ARRAY" lists that the report
// procedures read, and they query the demo database for expected values. The test bodies then run
// a report module, save it in both formats and compare the sheet read back against those values.
class RegisterReportsTest : public TCardReportTest {
protected:
    // Reads the report dictionary's "res" + key value, so that header and total cells are checked
    // against the captions the module itself uses rather than against fixed text.
    static std::string Caption(TEXLBaseReportDM& dm, const std::string& key) {
        return dm.EXLReport->Dictionary().FieldByName("res" + key)->Value;
    }
    // The condition is spliced into the SQL as is. Results come ordered by NAME, and the register
    // test expects its rows in that same order.
    std::vector<long long> Numbers(const std::string& condition) {
        auto st = session->Connection().Prepare("SELECT c.NAME FROM CARD c WHERE " + condition + " ORDER BY c.NAME");
        std::vector<long long> out;
        while (st->Step()) out.push_back(st->ColumnInt(0));
        return out;
    }
    // The register's cards, as the window sends them (data type of dtCARD).
    void SendRegisterCards(const std::vector<long long>& cards) {
        // Clearing first keeps cards from an earlier send in the same session from adding to this
        // one. After that, one row is inserted per card number.
        reporttest::Exec(session, "DELETE FROM \"X$ARRAY\" WHERE DATA_TYPE = 'CARD'");
        for (long long c : cards)
            reporttest::Exec(session,
                             "INSERT INTO \"X$ARRAY\"(DATA_TYPE, ID) VALUES ('CARD', " + std::to_string(c) + ")");
    }
    // Every service point, as the window sends them when none is chosen.
    void SendPoints() {
        // A run needs the service points in the list. Copying every POS row stands in for a window
        // where nothing was picked.
        reporttest::Exec(session, "DELETE FROM \"X$ARRAY\" WHERE DATA_TYPE = 'POS'");
        reporttest::Exec(session, "INSERT INTO \"X$ARRAY\"(DATA_TYPE, ID) SELECT 'POS', ID_POS FROM POS");
    }
    // The condition picks the services. Passing "1 = 1" sends every row of SERVICE.
    void SendServices(const std::string& condition) {
        reporttest::Exec(session, "DELETE FROM \"X$ARRAY\" WHERE DATA_TYPE = 'SERVICE'");
        reporttest::Exec(
            session,
            "INSERT INTO \"X$ARRAY\"(DATA_TYPE, ID) SELECT 'SERVICE', ID_SERVICE FROM SERVICE WHERE " + condition);
    }
    long long Count(const std::string& sql) { return reporttest::Count(session, sql); }
    // Each result row comes back as the text of its columns, so values can be compared with sheet
    // text directly. A null column yields whatever ColumnText gives, which is why the callers wrap
    // nullable columns in coalesce.
    std::vector<std::vector<std::string>> Rows(const std::string& sql) {
        auto st = session->Connection().Prepare(sql);
        std::vector<std::vector<std::string>> rows;
        while (st->Step()) {
            rows.emplace_back();
            for (int c = 0; c < st->ColumnCount(); ++c) rows.back().emplace_back(st->ColumnText(c));
        }
        return rows;
    }
    // The fleets' cards: every state, months without servicings, moves between subgroups.
    const std::string fleet = "c.NAME > 7826030000000000";
    const rtl::TDateTime year = rtl::EncodeDate(2025, 1, 1);
    // The fraction 86399/86400 is 23:59:59 of a day, so the period covers the whole of 31 December
    // rather than stopping at its midnight.
    const rtl::TDateTime yearEnd = rtl::TDateTime(rtl::EncodeDate(2025, 12, 31).Value() + 86399.0 / 86400.0);
};

// ---- the card register (entry 7)

TEST_F(RegisterReportsTest, RegisterOfTheCardsInWorkLaidOutFromTheCursorItself) {
    // The fleet plus the first twenty cards by ID, giving a mix of states from which only those in
    // work should survive.
    const std::vector<long long> cards = Numbers(fleet + " OR c.ID_CARD <= 20");
    SendRegisterCards(cards);
    params.CreateParam(ptString, "CmBoxTypeCard")->SetAsString("IN_WORK");
    auto dm = Run<TEXLReestrCard>([](TEXLReestrCard& r) {
        r.ShowINN = true;
        r.ShowFax = true;
    });
    EXPECT_EQ(dm->CardType, "IN_WORK");
    EXPECT_EQ(dm->ospGET_CARDS_LIST->ParamByName("PCARD_TYPE").AsString(), "IN_WORK");
    // The workbook lays out the procedure's cursor: nothing is copied.
    EXPECT_EQ(dm->ExlRep->DataSet, dm->ospGET_CARDS_LIST);
    EXPECT_EQ(dm->DS->FieldCount(), 0);
    EXPECT_FALSE(dm->DS->Active());
    std::string list;
    for (long long c : cards) list += (list.empty() ? "" : ",") + std::to_string(c);
    // State 1 is the state these cards must have for the IN_WORK kind; the expected list is
    // recomputed from the database, not taken from the report.
    const std::string inWork = "c.NAME IN (" + list + ") AND c.ID_CARD_STATE = 1";
    const std::vector<long long> expected = Numbers(inWork);
    // Guards against a vacuous loop if the demo data ever held too few such cards.
    ASSERT_GT(expected.size(), 5u);
    EXPECT_EQ(dm->ospGET_CARDS_LIST->RecordCount(), static_cast<int>(expected.size()));
    // Both formats are written and read back, and every check below runs for each; SCOPED_TRACE
    // tags a failure with the extension.
    for (const char* ext : {".xlsx", ".xls"}) {
        SCOPED_TRACE(ext);
        const TSheetRows sheet = ReadSheet(Save(*dm, std::string("register") + ext), "ReestrCard");
        EXPECT_EQ(sheet.Text("B", 6), Caption(*dm, "CardNum"));
        EXPECT_EQ(sheet.Text("I", 7), Caption(*dm, "INN"));
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // Data rows start at row 9, below the two header rows 6 and 7, so the first card (i =
            // 0) lands on row 9.
            const int row = 9 + static_cast<int>(i);
            const std::string card = std::to_string(expected[i]);
            ASSERT_EQ(sheet.Text("B", row), card);
            // The card number must be a text cell, not a number cell, even though its content is
            // all digits.
            EXPECT_EQ(sheet.Cell("B", row).Type, "s");
            EXPECT_EQ(sheet.Number("A", row), static_cast<double>(i + 1));
            EXPECT_EQ(sheet.Text("C", row), "В работе");
            // The coalesce calls turn a missing phone or fax into an empty string, which is what
            // an empty sheet cell reads back as.
            const auto client = Rows(
                "SELECT cl.NAME, cl.ADDRESS, coalesce(cl.PHONE, ''), coalesce(cl.FAX, ''), cl.VATNUMBER, "
                "cl.IN_WORK FROM CARD c JOIN CLIENT cl ON cl.ID = c.CLIENT_ID WHERE c.NAME = " +
                card);
            ASSERT_EQ(client.size(), 1u);
            EXPECT_EQ(sheet.Text("D", row), client[0][0]);
            EXPECT_EQ(sheet.Text("F", row), client[0][1]);
            EXPECT_EQ(sheet.Text("G", row), client[0][2]);
            EXPECT_EQ(sheet.Text("H", row), client[0][3]);
            EXPECT_EQ(sheet.Text("I", row), client[0][4]);
            EXPECT_EQ(sheet.Number("E", row), std::stod(client[0][5]));
        }
        // The total row follows the last data row directly: with six cards, rows 9–14 hold data
        // and row 15 holds the total.
        const int total = 9 + static_cast<int>(expected.size());
        EXPECT_EQ(sheet.Text("A", total), Caption(*dm, "AllCard") + ":");
        EXPECT_EQ(sheet.Number("C", total), static_cast<double>(expected.size()));
        EXPECT_FALSE(sheet.Hidden("H"));
        EXPECT_FALSE(sheet.Hidden("I"));
    }
}

TEST_F(RegisterReportsTest, RegisterWithoutINNAndFaxHidesColumnsHAndIWhileTheirDataStay) {
    SendRegisterCards(Numbers(fleet));
    // With no kind given the module falls back to NOTFREE. The count excludes state 100, so that
    // state is the one this kind leaves out.
    auto dm = Run<TEXLReestrCard>();  // every issued card (the default kind)
    EXPECT_EQ(dm->CardType, "NOTFREE");
    EXPECT_EQ(dm->ospGET_CARDS_LIST->RecordCount(),
              static_cast<int>(Count("SELECT count(*) FROM CARD c WHERE " + fleet + " AND c.ID_CARD_STATE <> 100")));
    for (const char* ext : {".xlsx", ".xls"}) {
        SCOPED_TRACE(ext);
        const TSheetRows sheet = ReadSheet(Save(*dm, std::string("register-hidden") + ext), "ReestrCard");
        EXPECT_TRUE(sheet.Hidden("H"));
        EXPECT_TRUE(sheet.Hidden("I"));
        EXPECT_FALSE(sheet.Hidden("G"));
        EXPECT_FALSE(sheet.Text("H", 9).empty());
        EXPECT_EQ(sheet.Text("I", 9).size(), 10u);
        // The states of every issued kind are there.
        std::set<std::string> states;
        // Collects column C of every data row; the fleet's cards must span exactly four distinct
        // state texts.
        for (int r = 9; r < 9 + dm->ospGET_CARDS_LIST->RecordCount(); ++r) states.insert(sheet.Text("C", r));
        EXPECT_EQ(states.size(), 4u);
    }
    // An unknown kind given without the window is named.
    params.CreateParam(ptString, "CmBoxTypeCard")->SetAsString("SOLD");
    try {
        Run<TEXLReestrCard>();
        ADD_FAILURE();
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("\"SOLD\""), std::string::npos) << e.what();
    }
}

// ---- the monthly turnover by services (entry 9)

TEST_F(RegisterReportsTest, PercentTextIsEmptyForZeroAndTheNumberWithAPercentSign) {
    // Zero gives an empty string, so the sheet shows no "0%" in months without turnover.
    EXPECT_EQ(PercentText(0), "");
    EXPECT_EQ(PercentText(12.5), "12,5%");  // the locale's decimal separator
    EXPECT_EQ(PercentText(100), "100%");
    EXPECT_EQ(PercentText(8.33), "8,33%");
    // The separator is read on each call: after switching it to '.', the same value formats with a
    // point.
    rtl::FormatSettings().DecimalSeparator = '.';
    EXPECT_EQ(PercentText(12.5), "12.5%");
}

TEST_F(RegisterReportsTest, MonthlyTurnoverPerCardAndServiceEqualsEachMonthsServicings) {
    SendCards(Numbers(fleet + " OR c.ID_CARD <= 6"));
    SendPoints();
    SendServices("1 = 1");
    Option("chbDetailServices", true);
    begin = year;
    end = yearEnd;
    auto dm = Run<TdmEXLRuvCrd_MonthTurnoverSRV>();
    EXPECT_TRUE(dm->DetailServices);
    EXPECT_EQ(dm->SP_CARD_MONTH_TURNOVER_SERVICES->ParamByName("P_SERVICE").AsInteger(), 1);
    EXPECT_EQ(dm->LegendFlags, 0x80);
    EXPECT_EQ(dm->ExlRep->Dictionary().FieldByName("SummaryDataInfo3")->Value, std::string(rrstr_smb_Client));
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::string amount = "t.AFTER_SUMPRICE";
    // Sums the paid amount of non-IBS servicings for one month. Adding 2415018.5 turns the stored
    // day count into a Julian day number so that strftime can extract the month.
    auto monthSum = [&](const std::string& condition, int m) {
        return Servicings("coalesce(sum(" + amount + "), 0)",
                          condition + " AND t.IS_IBS = 0 AND CAST(strftime('%m', t.DATEOF + 2415018.5) AS INTEGER) = " +
                              std::to_string(m));
    };
    int rows = 0;
    bool emptyPercent = false;
    // The row counter advances in the loop header together with Next, so after the loop it equals
    // the number of records.
    for (dm->DS->First(); !dm->DS->Eof(); dm->DS->Next(), ++rows) {
        // One record is one card and one service, so each of its twelve month fields must equal
        // that pair's servicings in that month.
        const std::string one =
            "c.NAME = " + std::to_string(static_cast<long long>(dm->DS->FieldByName("GRAFNUM")->GetAsFloat())) +
            " AND t.ID_SERVICE = " + dm->DS->FieldByName("ID_SERVICE")->GetAsString();
        for (int m = 1; m <= 12; ++m) {
            EXPECT_NEAR(dm->DS->FieldByName(months[m - 1])->GetAsFloat(), monthSum(one, m), 0.006) << one << " " << m;
            const std::string percent = dm->DS->FieldByName("PERCENT_" + std::to_string(m))->GetAsString();
            // A zero month must have an empty percent, matching PercentText(0); any other month
            // ends in '%'.
            if (dm->DS->FieldByName(months[m - 1])->GetAsFloat() == 0) {
                EXPECT_EQ(percent, "") << one << " " << m;
                emptyPercent = true;
            } else {
                EXPECT_EQ(percent.back(), '%') << one << " " << m;
            }
        }
    }
    EXPECT_EQ(rows, static_cast<int>(Servicings("count(DISTINCT c.NAME || '/' || t.ID_SERVICE)", "t.IS_IBS = 0")));
    // Makes sure at least one empty-percent case was actually exercised.
    EXPECT_TRUE(emptyPercent);
    for (const char* ext : {".xlsx", ".xls"}) {
        SCOPED_TRACE(ext);
        const TSheetRows sheet = ReadSheet(Save(*dm, std::string("months") + ext), "CardMonthTurnoverServices");
        // Row 6 holds the headers: the service in E, then each month's amount every other column
        // from F (January) to AB (December).
        EXPECT_EQ(sheet.Text("E", 6), Caption(*dm, "Service"));
        EXPECT_EQ(sheet.Text("F", 6), Caption(*dm, "Month01"));
        EXPECT_EQ(sheet.Text("AB", 6), Caption(*dm, "Month12"));
        // Each card's block is searched from the previous card's footer, so the blocks must appear
        // in cardNumbers order.
        int at = 1;
        for (long long c : cardNumbers) {
            const std::string card = std::to_string(c);
            // Cards without a non-IBS servicing produce no block, so they are skipped rather than
            // searched for.
            if (Servicings("count(*)", "c.NAME = " + card + " AND t.IS_IBS = 0") == 0) continue;
            const int header = sheet.Find("A", card, at);
            ASSERT_GT(header, 0) << card;
            // The footer is the first TotalCard row after the header; every row between the two
            // must name a service in E.
            const int footer = sheet.Find("A", Caption(*dm, "TotalCard"), header);
            ASSERT_GT(footer, header);
            for (int r = header + 1; r < footer; ++r) EXPECT_FALSE(sheet.Text("E", r).empty());
            for (int m = 1; m <= 12; ++m) {
                // Month amount columns skip one column each, leaving room for that month's percent
                // column beside them.
                const std::string col = std::vector<std::string>{
                    "F", "H", "J", "L", "N", "P", "R", "T", "V", "X", "Z", "AB"}[static_cast<std::size_t>(m - 1)];
                EXPECT_NEAR(sheet.Number(col, footer), monthSum("c.NAME = " + card, m), 0.006) << card << " " << m;
            }
            EXPECT_NEAR(sheet.Number("D", footer),
                        Servicings("sum(" + amount + ")", "c.NAME = " + card + " AND t.IS_IBS = 0"), 0.06);
            at = footer;
        }
        const int total = sheet.Find("A", Caption(*dm, "Total") + ":", at);
        ASSERT_GT(total, 0);
        EXPECT_NEAR(sheet.Number("D", total), Servicings("sum(" + amount + ")", "t.IS_IBS = 0"), 0.5);
        // On the grand total row, G is January's share of the year: F divided by D, times 100.
        EXPECT_NEAR(sheet.Number("G", total), 100 * sheet.Number("F", total) / sheet.Number("D", total), 1e-6);
        // The legend starts with the rrstrSymbols line somewhere below the grand total.
        EXPECT_EQ(sheet.Text("A", sheet.Find("A", std::string(rrstrSymbols), total)), std::string(rrstrSymbols));
    }
}

TEST_F(RegisterReportsTest, MonthlyTurnoverWithoutServicesLosesColumnEAndTheGroupOneRowPerCard) {
    SendCards(Numbers(fleet + " OR c.ID_CARD <= 6"));
    SendPoints();
    begin = year;
    end = yearEnd;
    auto dm = Run<TdmEXLRuvCrd_MonthTurnoverSRV>();
    // Without the option, P_SERVICE is 0 and DS holds one record per card with a servicing.
    EXPECT_FALSE(dm->DetailServices);
    EXPECT_EQ(dm->SP_CARD_MONTH_TURNOVER_SERVICES->ParamByName("P_SERVICE").AsInteger(), 0);
    const int cards = static_cast<int>(Servicings("count(DISTINCT c.NAME)", "t.IS_IBS = 0"));
    EXPECT_EQ(dm->DS->RecordCount(), cards);
    // Saving again rebuilds the same module. The layout must come out identical, so the service
    // column and the group band are removed once, not twice.
    for (int build = 0; build < 2; ++build)  // a second build of the same module finds the group gone
        for (const char* ext : {".xlsx", ".xls"}) {
            SCOPED_TRACE(ext);
            const TSheetRows sheet =
                ReadSheet(Save(*dm, std::string("months-cards") + ext), "CardMonthTurnoverServices");
            EXPECT_EQ(dm->FindBandByName("GroupHeader1"), nullptr);
            // With column E deleted, the master data band spans A14:AD14.
            EXPECT_EQ(dm->FindBandByType(xl::xlrbtMasterData, 1)->Range(), "A14:AD14");
            // Column E (the service) is gone: the months start in E.
            EXPECT_EQ(sheet.Text("D", 6), Caption(*dm, "Total"));
            EXPECT_EQ(sheet.Text("E", 6), Caption(*dm, "Month01"));
            // One row per card, under the header, each with its client.
            int row = 10;
            for (dm->DS->First(); !dm->DS->Eof(); dm->DS->Next(), ++row) {
                const std::string card =
                    std::to_string(static_cast<long long>(dm->DS->FieldByName("GRAFNUM")->GetAsFloat()));
                ASSERT_EQ(sheet.Text("A", row), card);
                EXPECT_EQ(sheet.Text("C", row), dm->DS->FieldByName("Name")->GetAsString());
                // January now sits in E with its percent in F, one column left of where it is with
                // services shown.
                EXPECT_NEAR(sheet.Number("E", row), dm->DS->FieldByName("Jan")->GetAsFloat(), 1e-9);
                EXPECT_EQ(sheet.Text("F", row), dm->DS->FieldByName("PERCENT_1")->GetAsString());
                EXPECT_NEAR(sheet.Number("D", row),
                            Servicings("sum(t.AFTER_SUMPRICE)", "c.NAME = " + card + " AND t.IS_IBS = 0"), 0.06);
            }
            // The grand total must still follow the last card row.
            EXPECT_GT(sheet.Find("A", Caption(*dm, "Total") + ":", row), 0);
        }
}

TEST_F(RegisterReportsTest, TwelveMonthsOfTheMonthlyTurnoverAddUpToTheTurnoverByServicesOfTheYear) {
    SendCards(Numbers(fleet + " OR c.ID_CARD <= 10"));
    SendPoints();
    SendServices("1 = 1");
    Option("chbDetailServices", true);
    begin = year;
    end = yearEnd;
    // Both modules run over the same cards, points, services and whole-year period, so their sums
    // must agree.
    auto months = Run<TdmEXLRuvCrd_MonthTurnoverSRV>();
    auto services = Run<TEXLRuvCrd_TurnOver_Services>();
    // Several rows of the turnover by services can share a card and service, so their amounts are
    // added together.
    std::map<std::pair<double, std::string>, double> byService;  // (card, service name) → the year's sum paid
    for (services->DS->First(); !services->DS->Eof(); services->DS->Next())
        byService[{services->DS->FieldByName("GRAPH_NUM")->GetAsFloat(),
                   services->DS->FieldByName("SERVICE")->GetAsString()}] +=
            services->DS->FieldByName("AFTER_SUMPRICE")->GetAsFloat();
    // Equal counts together with the lookups below mean each card and service pair appears in the
    // monthly report exactly once.
    ASSERT_EQ(months->DS->RecordCount(), static_cast<int>(byService.size()));
    for (months->DS->First(); !months->DS->Eof(); months->DS->Next()) {
        double year = 0;
        for (const char* m : {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"})
            year += months->DS->FieldByName(m)->GetAsFloat();
        const auto key = std::make_pair(months->DS->FieldByName("GRAFNUM")->GetAsFloat(),
                                        months->DS->FieldByName("SERVICE")->GetAsString());
        ASSERT_TRUE(byService.count(key)) << key.second;
        EXPECT_NEAR(year, byService[key], 0.05) << key.second;
    }
}

// ---- the card group history (entry 10)

TEST_F(RegisterReportsTest, GroupHistoryIsTheSameForAnyPeriodWithItsTwoLegendLines) {
    // The fleet plus the cards among IDs up to 30 that have group history.
    SendCards(Numbers(fleet + " OR c.ID_CARD IN (SELECT ID_CARD FROM CARD_GROUP_HISTORY WHERE ID_CARD <= 30)"));
    // The first run uses the fixture's own period; the second uses two days in 2020. Equal results
    // show that the history ignores the period.
    auto march = Run<TdmEXLRuvCrd_CardGroupHistory>();
    begin = rtl::EncodeDate(2020, 1, 1);
    end = rtl::EncodeDate(2020, 1, 2);
    auto other = Run<TdmEXLRuvCrd_CardGroupHistory>();
    // The expected record count is every history row of the sent cards, with no date filter.
    const long long moves = Count(
        "SELECT count(*) FROM CARD_GROUP_HISTORY h JOIN CARD c ON c.ID_CARD = h.ID_CARD WHERE c.NAME "
        "IN (" +
        cardList + ")");
    ASSERT_GT(moves, 20);
    EXPECT_EQ(march->DS->RecordCount(), moves);
    EXPECT_EQ(other->DS->RecordCount(), moves);
    // The two data sets are walked in step, so they must match in order as well as content.
    for (march->DS->First(), other->DS->First(); !march->DS->Eof(); march->DS->Next(), other->DS->Next())
        for (const char* f : {"GRAFNUM", "dateof", "group_id", "old_group_id", "subgroup", "oldsubgroup", "name"})
            EXPECT_EQ(march->DS->FieldByName(f)->GetAsString(), other->DS->FieldByName(f)->GetAsString()) << f;
    EXPECT_EQ(march->LegendFlags, 0);
    auto& dict = march->ExlRep->Dictionary();
    EXPECT_EQ(dict.FieldByName("SummaryDataInfo1")->Value, std::string(rrstrSymbols));
    EXPECT_EQ(dict.FieldByName("SummaryDataInfo2")->Value, std::string(rrstr_smb_GroupSubGroup));
    EXPECT_EQ(dict.FieldByName("SummaryDataInfo3")->Value, "");
    for (const char* ext : {".xlsx", ".xls"}) {
        SCOPED_TRACE(ext);
        const TSheetRows sheet = ReadSheet(Save(*other, std::string("history") + ext), "CardsGroupsHistory");
        // Card by card: its header, then its moves in time order.
        int row = 9, shown = 0;
        double card = 0;
        for (other->DS->First(); !other->DS->Eof(); other->DS->Next()) {
            const double next = other->DS->FieldByName("GRAFNUM")->GetAsFloat();
            if (next != card) {
                ASSERT_EQ(sheet.Text("B", row), std::to_string(static_cast<long long>(next))) << row;
                EXPECT_EQ(sheet.Text("A", row), Caption(*other, "Card") + ":");
                card = next;
                ++row;
            }
            EXPECT_EQ(sheet.Text("F", row), other->DS->FieldByName("subgroup")->GetAsString()) << row;
            EXPECT_EQ(sheet.Text("D", row), other->DS->FieldByName("oldsubgroup")->GetAsString()) << row;
            EXPECT_EQ(sheet.Number("E", row), other->DS->FieldByName("group_id")->GetAsFloat()) << row;
            EXPECT_EQ(sheet.Text("B", row), other->DS->FieldByName("name")->GetAsString()) << row;
            EXPECT_EQ(sheet.Cell("A", row).Type, ext == std::string(".xls") ? "d" : "d") << row;
            ++row;
            ++shown;
        }
        EXPECT_EQ(shown, moves);
        // The total row is searched after the last move, and its B cell must count every move.
        row = sheet.Find("A", Caption(*other, "Total") + ":", row);
        ASSERT_GT(row, 0);
        EXPECT_EQ(sheet.Number("B", row), static_cast<double>(moves));
        // The second legend line follows the symbols line directly.
        const int legend = sheet.Find("A", std::string(rrstrSymbols), row);
        ASSERT_GT(legend, row);
        EXPECT_EQ(sheet.Text("A", legend + 1), std::string(rrstr_smb_GroupSubGroup));
    }
}

// ---- the unserved cards (entry 11)

TEST_F(RegisterReportsTest, UnservedCardsAreExactlyTheTickedOnesTheServicingsReportDoesNotShow) {
    const std::vector<long long> ticked = Numbers(fleet + " OR c.ID_CARD <= 25");
    SendCards(ticked);
    auto unserved = Run<TdmexlUnservedCards>([](TdmexlUnservedCards& r) { r.ShowFax = true; });
    // The servicings report, including IBS servicings, gives the set of cards that did have a
    // servicing.
    auto servicings = Run<TEXLRuvCrd_Trn>([](TEXLRuvCrd_Trn& r) { r.UseIBSTrn = true; });
    std::set<double> listed, served;
    for (unserved->DS->First(); !unserved->DS->Eof(); unserved->DS->Next())
        listed.insert(unserved->DS->FieldByName("GRAFNUM")->GetAsFloat());
    for (servicings->DS->First(); !servicings->DS->Eof(); servicings->DS->Next())
        served.insert(servicings->DS->FieldByName("GRAPH_NUM")->GetAsFloat());
    EXPECT_GE(listed.size(), 5u);
    // No listed card may appear among the served ones, and the two sets together must number
    // exactly as many as the ticked cards.
    for (double c : listed) EXPECT_FALSE(served.count(c)) << c;
    EXPECT_EQ(listed.size() + served.size(), ticked.size());
    // The validity is the text of the card's last valid day.
    unserved->DS->First();
    const std::string first =
        std::to_string(static_cast<long long>(unserved->DS->FieldByName("GRAFNUM")->GetAsFloat()));
    // EXPIRY_DATE comes as text in the dd.mm.yyyy form, built here from the stored day count with
    // the same Julian day shift.
    EXPECT_EQ(unserved->DS->FieldByName("EXPIRY_DATE")->GetAsString(),
              Rows("SELECT strftime('%d.%m.%Y', EXPIRY_DATE + 2415018.5) FROM CARD WHERE NAME = " + first)[0][0]);
    for (const char* ext : {".xlsx", ".xls"}) {
        SCOPED_TRACE(ext);
        const TSheetRows sheet = ReadSheet(Save(*unserved, std::string("unserved") + ext), "UnservedCards");
        EXPECT_FALSE(sheet.Hidden("E"));
        // Data rows start at row 11, so the running number in A is row − 10: 1 on row 11.
        int row = 11;
        for (unserved->DS->First(); !unserved->DS->Eof(); unserved->DS->Next(), ++row) {
            const std::string card =
                std::to_string(static_cast<long long>(unserved->DS->FieldByName("GRAFNUM")->GetAsFloat()));
            ASSERT_EQ(sheet.Text("B", row), card);
            EXPECT_EQ(sheet.Number("A", row), row - 10.0);
            EXPECT_EQ(sheet.Text("D", row), unserved->DS->FieldByName("CARD_STATE")->GetAsString());
            EXPECT_EQ(sheet.Text("E", row), unserved->DS->FieldByName("FAX")->GetAsString());
            EXPECT_EQ(sheet.Text("F", row), unserved->DS->FieldByName("EXPIRY_DATE")->GetAsString());
        }
        // The total row counts the listed cards in C and sums their CURRENT_BONUS in G. The
        // coalesce gives 0 when no card is listed.
        row = sheet.Find("A", Caption(*unserved, "AllCard") + ":", row);
        ASSERT_GT(row, 0);
        EXPECT_EQ(sheet.Number("C", row), static_cast<double>(listed.size()));
        std::string names;
        for (double c : listed) names += (names.empty() ? "" : ",") + std::to_string(static_cast<long long>(c));
        EXPECT_NEAR(
            sheet.Number("G", row),
            std::stod(Rows("SELECT coalesce(sum(CURRENT_BONUS), 0) FROM CARD WHERE NAME IN (" + names + ")")[0][0]),
            1e-6);
    }
    // The option is read when the workbook is built, so switching it off and saving again hides
    // column E.
    unserved->ShowFax = false;
    EXPECT_TRUE(ReadSheet(Save(*unserved, "unserved-nofax.xlsx"), "UnservedCards").Hidden("E"));
}

}  // namespace
