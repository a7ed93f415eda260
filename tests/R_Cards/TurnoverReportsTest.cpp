// The turnover reports end to end over the demo database: options, the server
// procedures read into the data sets, the sheets laid out from the template with groups,
// totals, service totals and legend, columns cleared, hidden or deleted as the options
// say, the workbooks written as .xlsx and .xls, checked and read back by an independent
// reader; rows, group totals and report totals against the same sums in SQL, and the
// reports' grand totals against each other.
#include "R_Cards/uEXLRuvCrdOth_TrnResult.h"
#include "R_Cards/uEXLRuvCrd_Trn.h"
#include "R_Cards/uEXLRuvCrd_TrnNotFlat.h"
#include "R_Cards/uEXLRuvCrd_TurnOilGoods.h"
#include "R_Cards/uEXLRuvCrd_TurnOver_POS.h"
#include "R_Cards/uEXLRuvCrd_TurnOver_POS_Services.h"
#include "R_Cards/uEXLRuvCrd_TurnOver_Services.h"

#include "db/ClientDataSet.h"
#include "db/Fields.h"

#include "CardReportFixture.h"

#include <cmath>
#include <map>
#include <set>

namespace {

using namespace cardreports;

// Fixture for the turnover reports on top of the card report fixture. Caption reads a report's own
// label text, SendPoints fills the list of service points the window would send, and ExpectSums
// holds the cells of one sheet row against SQL aggregates over the servicings of a condition.
class TurnoverReportsTest : public TCardReportTest {
protected:
    // The caption of a key as the report's dictionary holds it.
    static std::string Caption(TEXLBaseReportDM& dm, const std::string& key) {
        // The key is prefixed with "res", so "TotalReport" reads the dictionary field
        // "resTotalReport". Sheets are compared with this value rather than with a literal, so a
        // change to a label's wording does not break the tests.
        return dm.EXLReport->Dictionary().FieldByName("res" + key)->Value;
    }
    // The points the window sends for entry 3: every point, or those named.
    void SendPoints(const std::string& condition = "1 = 1") {
        // The old POS rows are cleared first, so a second call in one test replaces the list
        // instead of adding to it. Without this, points from an earlier call would stay in the
        // report.
        reporttest::Exec(session, "DELETE FROM \"X$ARRAY\" WHERE DATA_TYPE = 'POS'");
        // The condition is pasted into the SQL as it stands, with p as the alias of POS. The
        // default "1 = 1" sends every point, and "p.ID_POS % 2 = 1" sends only the odd ids.
        reporttest::Exec(session,
                         "INSERT INTO \"X$ARRAY\"(DATA_TYPE, ID) SELECT 'POS', ID_POS FROM POS p WHERE " + condition);
    }
    // The sums of a row of the sheet in the columns given (count, quantity, sums,
    // bonus), against the same sums in SQL over the servicings of the condition.
    void ExpectSums(const TSheetRows& sheet, int row, const std::map<std::string, std::string>& columns,
                    const std::string& condition) {
        // Each entry maps a column letter to an SQL aggregate, such as "H" to "sum(t.AMOUNT)". The
        // tolerance of 1e-6 absorbs floating rounding, and the message names the cell and the
        // condition, so a failure shows which sum disagreed.
        for (const auto& [col, sql] : columns)
            EXPECT_NEAR(sheet.Number(col, row), Servicings(sql, condition), 1e-6) << col << row << " " << condition;
    }
    // The filter for servicings that are not goods transactions. Most checks below count these,
    // and some add a narrower condition to it.
    const std::string noGoods = "t.IS_IBS = 0";
};

// ---- the turnover per card (entry 1, totals only)

TEST_F(TurnoverReportsTest, TotalsPerCardEqualSQLWithWriteOffsBesideTheirCard) {
    SendCards(Cards(5, true));
    Option("ChBoxClientDetail1", true);
    Option("chkRealizedTurnoverBonus", true);
    // The lambda runs on the report object before it is built, here to switch on the holders
    // column F.
    auto dm = Run<TEXLRuvCrdOth_TrnResult>([](TEXLRuvCrdOth_TrnResult& r) { r.ShowHolders = true; });
    // With write-offs asked for, the rows are sorted by card and then FIELD_FOR_FIND, which keeps
    // each write-off row right after its card's balance row. The run without write-offs further
    // down has no index at all.
    EXPECT_EQ(dm->DS->IndexFieldNames(), "GRAPH_NUM;FIELD_FOR_FIND");
    // With realized bonuses on, the second summary line carries the bonus legend. It is looked for
    // again below the total row.
    EXPECT_EQ(dm->ExlRep->Dictionary().FieldByName("SummaryDataInfo2")->Value, std::string(rrstr_fieldBonusMinusPlus));
    const int cards = static_cast<int>(cardNumbers.size());
    for (const char* ext : {".xlsx", ".xls"}) {
        SCOPED_TRACE(ext);
        const TSheetRows sheet = ReadSheet(Save(*dm, std::string("result") + ext), "TrnResult");
        EXPECT_EQ(sheet.Text("C", 7), Caption(*dm, "NumberOfTransactions"));
        for (const char* col : {"D", "F", "H", "L"}) EXPECT_FALSE(sheet.Hidden(col)) << col;
        // Each card's balance row, then its write-offs' row.
        for (int i = 0; i < cards; ++i) {
            // Rows start at 10 and take two per card: the balance row at 10 + 2i and its
            // write-offs at 11 + 2i. For the third card (i = 2), these are rows 14 and 15.
            const int row = 10 + 2 * i;
            const std::string card = std::to_string(cardNumbers[static_cast<std::size_t>(i)]);
            const std::string one = "c.NAME = " + card + " AND " + noGoods;
            ASSERT_EQ(sheet.Text("A", row), card);
            // A text cell keeps the whole card number. As a number it would be held as a double,
            // and a spreadsheet shows only fifteen significant digits.
            EXPECT_EQ(sheet.Cell("A", row).Type, "s");                     // all sixteen digits
            EXPECT_NE(sheet.Text("D", row).find(']'), std::string::npos);  // "[id] name"
            EXPECT_FALSE(sheet.Text("F", row).empty());
            ExpectSums(sheet, row,
                       {{"C", "count(*)"},
                        {"H", "sum(t.AMOUNT)"},
                        {"I", "sum(t.BEFORE_SUMPRICE)"},
                        {"J", "sum(t.DISCOUNT)"},
                        {"K", "sum(t.AFTER_SUMPRICE)"},
                        {"L", "sum(t.BONUS)"}},
                       one);
            // Column E is the discount in percent of the sum before discount. A discount of 50 on
            // 1000 gives 5.
            EXPECT_NEAR(sheet.Number("E", row), 100 * Servicings("sum(t.DISCOUNT) / sum(t.BEFORE_SUMPRICE)", one),
                        1e-6);
            EXPECT_NEAR(sheet.Number("G", row), Servicings("avg(t.AFTER_SUMPRICE)", one), 1e-6);
            ASSERT_EQ(sheet.Text("A", row + 1), card);
            // The write-off row shows the written-off bonus as a negative amount, so the L column
            // of a card's two rows nets to its bonus balance.
            EXPECT_NEAR(sheet.Number("L", row + 1), -WriteOffs("sum(w.ADDED_BONUS)", "c.NAME = " + card), 1e-6);
            EXPECT_NEAR(sheet.Number("C", row + 1), WriteOffs("count(*)", "c.NAME = " + card), 1e-6);
            for (const char* col : {"E", "G", "H", "I", "J", "K"}) EXPECT_EQ(sheet.Text(col, row + 1), "") << col;
        }
        // The total row comes directly after the last write-off row. Five cards fill rows 10 to
        // 19, so the total sits on row 20.
        const int total = 10 + 2 * cards;
        EXPECT_EQ(sheet.Text("A", total), Caption(*dm, "TotalReport") + ":");
        ExpectSums(sheet, total,
                   {{"H", "sum(t.AMOUNT)"}, {"I", "sum(t.BEFORE_SUMPRICE)"}, {"K", "sum(t.AFTER_SUMPRICE)"}}, noGoods);
        // Write-offs are counted in the transaction count and subtracted from the bonus total. No
        // other total includes them.
        EXPECT_NEAR(sheet.Number("C", total), Servicings("count(*)", noGoods) + WriteOffs("count(*)"), 1e-6);
        EXPECT_NEAR(sheet.Number("L", total), Servicings("sum(t.BONUS)", noGoods) - WriteOffs("sum(w.ADDED_BONUS)"),
                    1e-6);
        // Find returns 0 when the text is absent, so this only holds if the legend appears at or
        // below the total row.
        EXPECT_NE(sheet.Find("A", std::string(rrstr_fieldBonusMinusPlus), total), 0);
    }
}

TEST_F(TurnoverReportsTest, TotalsWithoutClientDetailCarryClientZeroAndHideTheUnaskedColumns) {
    SendCards(Cards(6, true));
    // Quantity totals are switched off here, which is why column H is expected hidden and empty
    // below.
    params.ParamByName("SUMAmount")->SetAsBoolean(false);
    Option("chkRealizedTurnoverBonus", true);
    auto dm = Run<TEXLRuvCrdOth_TrnResult>();
    // Without client detail, every row carries client 0 and an empty FIELD_FOR_FIND.
    for (dm->DS->First(); !dm->DS->Eof(); dm->DS->Next()) {
        EXPECT_EQ(dm->DS->FieldByName("CLIENT_ID")->GetAsFloat(), 0);
        EXPECT_EQ(dm->DS->FieldByName("FIELD_FOR_FIND")->GetAsString(), "");
    }
    // The write-offs still sit right after their card's balance row.
    db::TField *card = dm->DS->FieldByName("GRAPH_NUM"), *before = dm->DS->FieldByName("BEFORE_SUMPRICE");
    std::vector<std::pair<double, bool>> order;
    // Each row is recorded as its card number and whether BEFORE_SUMPRICE is null. A null marks a
    // write-off row, since write-offs have no sums.
    for (dm->DS->First(); !dm->DS->Eof(); dm->DS->Next()) order.emplace_back(card->GetAsFloat(), before->IsNull());
    // Exactly two rows per card means every chosen card has both a balance row and a write-off
    // row.
    ASSERT_EQ(order.size(), 2 * cardNumbers.size());
    // Even positions must be balance rows in the order of cardNumbers, and each odd position must
    // be the same card's write-off row.
    for (std::size_t i = 0; i < order.size(); i += 2) {
        EXPECT_EQ(order[i].first, static_cast<double>(cardNumbers[i / 2]));
        EXPECT_FALSE(order[i].second);
        EXPECT_EQ(order[i + 1].first, order[i].first);
        EXPECT_TRUE(order[i + 1].second);
    }
    const TSheetRows sheet = ReadSheet(Save(*dm, "result-plain.xlsx"), "TrnResult");
    EXPECT_TRUE(sheet.Hidden("D"));  // no client detail
    EXPECT_TRUE(sheet.Hidden("F"));  // no holders
    EXPECT_TRUE(sheet.Hidden("H"));  // no quantity totals
    EXPECT_FALSE(sheet.Hidden("L"));
    EXPECT_EQ(sheet.Cell("D", 10).Type, "none");
    EXPECT_EQ(sheet.Cell("H", 10).Type, "none");
    // The total row is 10 plus the number of data rows. Six cards give twelve rows, so the total
    // is on row 22.
    EXPECT_EQ(sheet.Cell("H", 10 + static_cast<int>(order.size())).Type, "none");
    const int total = 10 + static_cast<int>(order.size());
    ExpectSums(sheet, total,
               {{"I", "sum(t.BEFORE_SUMPRICE)"}, {"J", "sum(t.DISCOUNT)"}, {"K", "sum(t.AFTER_SUMPRICE)"}}, noGoods);

    // Without the write-offs their column goes too, and the rows are one per card.
    Option("chkRealizedTurnoverBonus", false);
    auto plain = Run<TEXLRuvCrdOth_TrnResult>();
    // Without write-offs there is one row per card and no sort index.
    EXPECT_EQ(plain->DS->RecordCount(), static_cast<int>(cardNumbers.size()));
    EXPECT_EQ(plain->DS->IndexFieldNames(), "");
    const TSheetRows less = ReadSheet(Save(*plain, "result-less.xls"), "TrnResult");
    EXPECT_TRUE(less.Hidden("L"));
    EXPECT_EQ(less.Cell("L", 10).Type, "none");
}

// ---- the turnover by services (entry 2)

TEST_F(TurnoverReportsTest, ServicesPerCardWithTotalsPerServiceAddingUpEveryCard) {
    SendCards(Cards(5));
    // Bonus detail on keeps column K, the bonuses, which is checked in the sheet below.
    params.ParamByName("BNSDetail")->SetAsBoolean(true);
    auto dm = Run<TEXLRuvCrd_TurnOver_Services>([](TEXLRuvCrd_TurnOver_Services& r) {
        r.ShowTotalOfService = true;
        r.UseIBSTrn = true;
    });
    // Each service's total adds up every card's row of it and keeps the first card's number.
    std::map<std::string, double> firstCard;
    // emplace never overwrites an existing key, so firstCard keeps the card number of the first DS
    // row of each service code.
    for (dm->DS->First(); !dm->DS->Eof(); dm->DS->Next())
        firstCard.emplace(dm->DS->FieldByName("ID_SERVICE")->GetAsString(),
                          dm->DS->FieldByName("GRAPH_NUM")->GetAsFloat());
    // The totals per service hold one row for each distinct service that appears in the detail.
    ASSERT_EQ(dm->DS_2->RecordCount(), static_cast<int>(firstCard.size()));
    bool shared = false;
    for (dm->DS_2->First(); !dm->DS_2->Eof(); dm->DS_2->Next()) {
        const std::string code = dm->DS_2->FieldByName("ID_SERVICE")->GetAsString();
        // DS_2's ID_SERVICE holds the service code, so it is matched against s.CODE. There is no
        // card or IS_IBS filter, because each total must add up every card's rows of that service.
        const std::string one = "s.CODE = '" + code + "'";
        EXPECT_EQ(dm->DS_2->FieldByName("GRAPH_NUM")->GetAsFloat(), firstCard.at(code)) << code;
        EXPECT_NEAR(dm->DS_2->FieldByName("TRN_COUNT")->GetAsFloat(), Servicings("count(*)", one), 1e-6) << code;
        EXPECT_NEAR(dm->DS_2->FieldByName("AFTER_SUMPRICE")->GetAsFloat(), Servicings("sum(t.AFTER_SUMPRICE)", one),
                    1e-6)
            << code;
        EXPECT_NEAR(dm->DS_2->FieldByName("SUMBONUS")->GetAsFloat(), Servicings("sum(t.BONUS)", one), 1e-6) << code;
        // At least one service must be used by two or more cards. Otherwise "adds up every card"
        // would only ever compare single rows.
        shared = shared || Servicings("count(DISTINCT c.ID_CARD)", one) > 1;
    }
    EXPECT_TRUE(shared) << "no two cards share a service";
    for (const char* ext : {".xlsx", ".xls"}) {
        SCOPED_TRACE(ext);
        const TSheetRows sheet = ReadSheet(Save(*dm, std::string("services") + ext), "TurnOver_Services");
        EXPECT_EQ(sheet.Text("K", 7), Caption(*dm, "Bonuses"));
        const std::map<std::string, std::string> sums = {
            {"F", "count(*)"},        {"G", "sum(t.AMOUNT)"},         {"H", "sum(t.BEFORE_SUMPRICE)"},
            {"I", "sum(t.DISCOUNT)"}, {"J", "sum(t.AFTER_SUMPRICE)"}, {"K", "sum(t.BONUS)"}};
        // Each card's search starts at the previous card's footer. The blocks are therefore found
        // in cardNumbers order, and a number inside another block is not taken for this card's
        // header.
        int at = 1;
        for (long long c : cardNumbers) {
            const std::string card = std::to_string(c);
            const int header = sheet.Find("D", card, at);
            ASSERT_GT(header, 0) << card;
            EXPECT_EQ(sheet.Text("A", header), Caption(*dm, "Card") + ":");
            const int footer = sheet.Find("A", Caption(*dm, "TotalCard"), header);
            ASSERT_GT(footer, header);
            // The rows between a card's header and its footer are one per distinct service of that
            // card.
            EXPECT_EQ(footer - header - 1,
                      static_cast<int>(Servicings("count(DISTINCT t.ID_SERVICE)", "c.NAME = " + card)));
            for (int r = header + 1; r < footer; ++r)
                ExpectSums(sheet, r, sums, "c.NAME = " + card + " AND s.CODE = '" + sheet.Text("D", r) + "'");
            ExpectSums(sheet, footer, sums, "c.NAME = " + card);
            at = footer;
        }
        const int total = sheet.Find("A", Caption(*dm, "TotalReport"), at);
        ASSERT_GT(total, 0);
        ExpectSums(sheet, total, sums, "1 = 1");
        // The totals per service, one row each, under their heading and titles.
        const int block = sheet.Find("A", Caption(*dm, "TotalServices"), total);
        ASSERT_GT(block, total);
        EXPECT_EQ(sheet.Text("E", block + 1), Caption(*dm, "Service"));
        std::set<std::string> services;
        for (int r = block + 2; r < block + 2 + dm->DS_2->RecordCount(); ++r) {
            const std::string name = sheet.Text("E", r);
            services.insert(name);
            ExpectSums(sheet, r, sums, "s.NAME = '" + name + "'");
        }
        EXPECT_EQ(static_cast<int>(services.size()), dm->DS_2->RecordCount());
        // The cell just past the last service row is empty, so no extra or leftover template row
        // follows the totals.
        EXPECT_EQ(sheet.Cell("E", block + 2 + dm->DS_2->RecordCount()).Type, "none");
    }
}

TEST_F(TurnoverReportsTest, ServicesWithoutBonusesOrQuantityTotalsLoseTheBonusColumnAndTheQuantityTotals) {
    SendCards(Cards(4));
    params.ParamByName("SUMAmount")->SetAsBoolean(false);
    // Bonus detail is not set here, so every SUMBONUS comes back 0 and the K column is dropped.
    auto dm = Run<TEXLRuvCrd_TurnOver_Services>([](TEXLRuvCrd_TurnOver_Services& r) { r.ShowTotalOfService = true; });
    for (dm->DS->First(); !dm->DS->Eof(); dm->DS->Next()) EXPECT_EQ(dm->DS->FieldByName("SUMBONUS")->GetAsFloat(), 0);
    const TSheetRows sheet = ReadSheet(Save(*dm, "services-less.xlsx"), "TurnOver_Services");
    // Column K (the bonuses) is gone from the table and the service totals.
    EXPECT_EQ(sheet.Text("J", 7), Caption(*dm, "CostAtDiscount"));
    EXPECT_EQ(sheet.Cell("K", 7).Type, "none");
    const int footer = sheet.Find("A", Caption(*dm, "TotalCard"));
    const int total = sheet.Find("A", Caption(*dm, "TotalReport"), footer);
    ASSERT_GT(footer, 0);
    ASSERT_GT(total, footer);
    for (int row : {footer, total}) {
        EXPECT_EQ(sheet.Cell("G", row).Type, "none") << row;  // no quantity total
        EXPECT_EQ(sheet.Cell("K", row).Type, "none") << row;
    }
    ExpectSums(sheet, total, {{"H", "sum(t.BEFORE_SUMPRICE)"}, {"J", "sum(t.AFTER_SUMPRICE)"}}, noGoods);
    const int block = sheet.Find("A", Caption(*dm, "TotalServices"), total);
    ASSERT_GT(block, 0);
    // block + 2 is the first service total row. It must have no bonus cell but keep its quantity.
    EXPECT_EQ(sheet.Cell("K", block + 2).Type, "none");
    EXPECT_GT(sheet.Number("G", block + 2), 0);  // the service's quantity stays
}

// Without the totals per service the template's rows 18 to 21 go before the build: the
// report's total is followed by the legend, with nothing of the totals block between.
TEST_F(TurnoverReportsTest, ServicesWithoutTotalsPerServiceLoseTheirRows) {
    SendCards(Cards(4));
    auto dm = Run<TEXLRuvCrd_TurnOver_Services>();
    // Without the totals per service, their data set stays empty.
    EXPECT_EQ(dm->DS_2->RecordCount(), 0);
    for (const char* ext : {".xlsx", ".xls"}) {
        SCOPED_TRACE(ext);
        const TSheetRows sheet = ReadSheet(Save(*dm, std::string("services-plain") + ext), "TurnOver_Services");
        const int total = sheet.Find("A", Caption(*dm, "TotalReport"));
        ASSERT_GT(total, 0);
        ExpectSums(sheet, total, {{"F", "count(*)"}, {"G", "sum(t.AMOUNT)"}, {"J", "sum(t.AFTER_SUMPRICE)"}}, noGoods);
        EXPECT_EQ(sheet.Find("A", Caption(*dm, "TotalServices"), total), 0);
        // No "#DS_2" placeholder of the removed rows may survive anywhere after the total.
        for (int r = total + 1; r <= sheet.Last; ++r)
            EXPECT_EQ(sheet.Text("E", r).find("#DS_2"), std::string::npos) << r;
        // The summary's rows follow the total as the template has them after its four rows.
        EXPECT_EQ(sheet.Find("A", std::string(rrstrFormed) + ":", total), total + 7);
    }
}

// ---- the turnover by service points (entry 3)

TEST_F(TurnoverReportsTest, ServicePointsOnlyTheListedOnesWithCardTotals) {
    SendCards(Cards(5));
    // Only the odd point ids are sent, and the listed condition below repeats the same filter for
    // SQL.
    SendPoints("p.ID_POS % 2 = 1");
    params.ParamByName("BNSDetail")->SetAsBoolean(true);
    auto dm = Run<TEXLRuvCrd_TurnOver_POS>();
    // For entry 3, the third summary line carries the service points legend.
    EXPECT_EQ(dm->ExlRep->Dictionary().FieldByName("SummaryDataInfo3")->Value, std::string(rrstr_smb_POS));
    const std::string listed = noGoods + " AND p.ID_POS % 2 = 1";
    const std::map<std::string, std::string> sums = {
        {"E", "count(*)"},        {"F", "sum(t.AMOUNT)"},         {"G", "sum(t.BEFORE_SUMPRICE)"},
        {"H", "sum(t.DISCOUNT)"}, {"I", "sum(t.AFTER_SUMPRICE)"}, {"J", "sum(t.BONUS)"}};
    for (const char* ext : {".xlsx", ".xls"}) {
        SCOPED_TRACE(ext);
        const TSheetRows sheet = ReadSheet(Save(*dm, std::string("pos") + ext), "TurnOver_POS");
        int at = 1, points = 0;
        for (long long c : cardNumbers) {
            const std::string card = std::to_string(c);
            const int header = sheet.Find("C", card, at);
            // A card with no servicings at the listed points has no block in the sheet. The test
            // checks that SQL agrees before skipping it.
            if (header == 0) {
                EXPECT_EQ(Servicings("count(*)", "c.NAME = " + card + " AND " + listed), 0) << card;
                continue;
            }
            const int footer = sheet.Find("A", Caption(*dm, "TotalCard"), header);
            ASSERT_GT(footer, header);
            // Each row between header and footer is one point of the card, named in column C by
            // its FIELD_FOR_FIND. The points counter adds them up across all cards.
            for (int r = header + 1; r < footer; ++r, ++points)
                ExpectSums(sheet, r, sums,
                           "c.NAME = " + card + " AND p.FIELD_FOR_FIND = '" + sheet.Text("C", r) + "' AND " + listed);
            ExpectSums(sheet, footer, sums, "c.NAME = " + card + " AND " + listed);
            at = footer;
        }
        // The card and point ids are joined with '/' so that distinct pairs stay distinct: card 12
        // with point 3 gives "12/3", while card 1 with point 23 gives "1/23".
        EXPECT_EQ(points, static_cast<int>(Servicings("count(DISTINCT t.ID_CARD || '/' || t.ID_POS)", listed)));
        const int total = sheet.Find("A", Caption(*dm, "TotalReport"), at);
        ASSERT_GT(total, 0);
        ExpectSums(sheet, total, sums, listed);
    }
}

TEST_F(TurnoverReportsTest, ServicePointsWithoutBonusesAndQuantitiesLoseColumnsJThenF) {
    SendCards(Cards(3));
    SendPoints();
    params.ParamByName("SUMAmount")->SetAsBoolean(false);
    auto dm = Run<TEXLRuvCrd_TurnOver_POS>();
    const TSheetRows sheet = ReadSheet(Save(*dm, "pos-less.xlsx"), "TurnOver_POS");
    // Count, then the three sums where the quantity and the sums stood.
    EXPECT_EQ(sheet.Text("E", 7), Caption(*dm, "CountOfServices"));
    EXPECT_EQ(sheet.Text("F", 7), Caption(*dm, "CostWithOutDiscount"));
    EXPECT_EQ(sheet.Text("G", 7), Caption(*dm, "Discount"));
    EXPECT_EQ(sheet.Text("H", 7), Caption(*dm, "CostAtDiscount"));
    EXPECT_EQ(sheet.Cell("I", 7).Type, "none");
    EXPECT_EQ(sheet.Cell("J", 7).Type, "none");
    const int total = sheet.Find("A", Caption(*dm, "TotalReport"));
    ASSERT_GT(total, 0);
    ExpectSums(
        sheet, total,
        {{"E", "count(*)"}, {"F", "sum(t.BEFORE_SUMPRICE)"}, {"G", "sum(t.DISCOUNT)"}, {"H", "sum(t.AFTER_SUMPRICE)"}},
        noGoods);
}

TEST_F(TurnoverReportsTest, ServicePointsAndServicesWithPointCardAndReportTotals) {
    SendCards(Cards(4));
    SendPoints();
    params.ParamByName("SUMAmount")->SetAsBoolean(false);
    auto dm = Run<TEXLRuvCrd_TurnOver_POS_Services>();
    const std::map<std::string, std::string> sums = {
        {"F", "count(*)"}, {"H", "sum(t.BEFORE_SUMPRICE)"}, {"I", "sum(t.DISCOUNT)"}, {"J", "sum(t.AFTER_SUMPRICE)"}};
    for (const char* ext : {".xlsx", ".xls"}) {
        SCOPED_TRACE(ext);
        const TSheetRows sheet = ReadSheet(Save(*dm, std::string("posservices") + ext), "TurnOver_POS_Services");
        EXPECT_EQ(sheet.Cell("K", 7).Type, "none");  // no bonus column
        // rows counts the service rows under every point of every card, and it is compared with
        // the distinct triples below.
        int at = 1, rows = 0;
        for (long long c : cardNumbers) {
            const std::string card = std::to_string(c);
            const int header = sheet.Find("D", card, at);
            ASSERT_GT(header, 0) << card;
            EXPECT_GT(sheet.Number("G", header + 2), 0);  // a row's quantity stays
            const int cardFooter = sheet.Find("A", Caption(*dm, "TotalCard"), header);
            ASSERT_GT(cardFooter, header);
            // The loop visits each "point:" heading inside the card's block. It stops when Find
            // returns 0 or when the next heading lies past the card's footer, because that heading
            // belongs to the next card.
            for (int point = sheet.Find("A", Caption(*dm, "abrPOS") + ":", header); point > 0 && point < cardFooter;
                 point = sheet.Find("A", Caption(*dm, "abrPOS") + ":", point + 1)) {
                const std::string where =
                    "c.NAME = " + card + " AND p.FIELD_FOR_FIND = '" + sheet.Text("D", point) + "' AND " + noGoods;
                // The rows between a point heading and its total are that point's services, with
                // the service id in column D.
                const int footer = sheet.Find("A", Caption(*dm, "TotalPOS"), point);
                for (int r = point + 1; r < footer; ++r, ++rows)
                    ExpectSums(sheet, r, sums, where + " AND s.ID_SERVICE = " + sheet.Text("D", r));
                ExpectSums(sheet, footer, sums, where);
                EXPECT_EQ(sheet.Cell("G", footer).Type, "none");  // no quantity totals
            }
            ExpectSums(sheet, cardFooter, sums, "c.NAME = " + card + " AND " + noGoods);
            EXPECT_EQ(sheet.Cell("G", cardFooter).Type, "none");
            at = cardFooter;
        }
        EXPECT_EQ(rows, static_cast<int>(Servicings(
                            "count(DISTINCT t.ID_CARD || '/' || t.ID_POS || '/' || t.ID_SERVICE)", noGoods)));
        const int total = sheet.Find("A", Caption(*dm, "TotalReport"), at);
        ASSERT_GT(total, 0);
        ExpectSums(sheet, total, sums, noGoods);
        EXPECT_EQ(sheet.Cell("G", total).Type, "none");
    }
}

// ---- oil products and goods (entry 13)

TEST_F(TurnoverReportsTest, OilAndGoodsRowsNumberedInServerOrderWithTotals) {
    SendCards(Cards(8));
    // Every oil service is sent under the type 'oil' and, on the next statement, every goods
    // service under 'good'. All of them are therefore in the report's lists.
    reporttest::Exec(
        session,
        "INSERT INTO \"X$ARRAY\"(DATA_TYPE, ID) SELECT 'oil', ID_SERVICE FROM SERVICE WHERE SERVICE_TYPE = 'oil'");
    reporttest::Exec(
        session,
        "INSERT INTO \"X$ARRAY\"(DATA_TYPE, ID) SELECT 'good', ID_SERVICE FROM SERVICE WHERE SERVICE_TYPE = 'goods'");
    auto dm = Run<TEXLRuvCrd_TurnOilGoods>();
    // There is one row per card, numbered 1, 2, … in the order of cardNumbers.
    ASSERT_EQ(dm->DS->RecordCount(), static_cast<int>(cardNumbers.size()));
    double n = 0;
    for (dm->DS->First(); !dm->DS->Eof(); dm->DS->Next()) {
        EXPECT_EQ(dm->DS->FieldByName("NUM")->GetAsFloat(), ++n);
        EXPECT_EQ(dm->DS->FieldByName("GRAPH_NUM")->GetAsFloat(),
                  static_cast<double>(cardNumbers[static_cast<std::size_t>(n - 1)]));
    }
    const std::string oil = "s.SERVICE_TYPE = 'oil'", goods = "s.SERVICE_TYPE = 'goods'";
    for (const char* ext : {".xlsx", ".xls"}) {
        SCOPED_TRACE(ext);
        const TSheetRows sheet = ReadSheet(Save(*dm, std::string("oilgoods") + ext), "TurnOilGoods");
        for (int i = 0; i < static_cast<int>(cardNumbers.size()); ++i) {
            // Card rows start at 11, one per card, in the same order as the data set.
            const int row = 11 + i;
            const std::string card = "c.NAME = " + std::to_string(cardNumbers[static_cast<std::size_t>(i)]);
            EXPECT_EQ(sheet.Number("A", row), i + 1);
            ExpectSums(
                sheet, row,
                {{"C", "count(*)"}, {"D", "sum(t.AMOUNT)"}, {"E", "sum(t.BEFORE_SUMPRICE)"}, {"F", "sum(t.DISCOUNT)"}},
                card + " AND " + oil);
            ExpectSums(sheet, row, {{"H", "count(*)"}, {"I", "sum(t.BEFORE_SUMPRICE)"}, {"J", "sum(t.DISCOUNT)"}},
                       card + " AND " + goods);
            // Columns L to N total every servicing of the card, with no type filter.
            ExpectSums(sheet, row, {{"L", "count(*)"}, {"M", "sum(t.BEFORE_SUMPRICE)"}, {"N", "sum(t.DISCOUNT)"}},
                       card);
        }
        // The total row leaves one row after the last card. Eight cards fill rows 11 to 18, so the
        // total is on row 20.
        const int total = 11 + static_cast<int>(cardNumbers.size()) + 1;
        ExpectSums(sheet, total, {{"C", "count(*)"}, {"D", "sum(t.AMOUNT)"}, {"E", "sum(t.BEFORE_SUMPRICE)"}}, oil);
        ExpectSums(sheet, total, {{"H", "count(*)"}, {"I", "sum(t.BEFORE_SUMPRICE)"}}, goods);
        ExpectSums(sheet, total, {{"L", "count(*)"}, {"M", "sum(t.BEFORE_SUMPRICE)"}, {"N", "sum(t.DISCOUNT)"}},
                   "1 = 1");
        // Column O is the discount percent rounded to two decimals. A ratio of 0.123456 becomes
        // 1234.56, rounds to 1235, and is shown as 12.35.
        EXPECT_NEAR(sheet.Number("O", total),
                    std::round(10000 * Servicings("sum(t.DISCOUNT) / sum(t.BEFORE_SUMPRICE)")) / 100, 1e-6);
    }
}

// ---- the reports together

// Over the same cards and period, counting the same servicings (no goods transactions,
// every service point), the servicings, the turnover by servicing in both forms, by
// services and by service points in both forms end with the same grand totals of
// quantity, sums without discount, discount and sums with it.
TEST_F(TurnoverReportsTest, TheReportsAgreeOnTheirGrandTotals) {
    SendCards(Cards(10));
    SendPoints();
    params.ParamByName("BNSDetail")->SetAsBoolean(true);
    Option("ChBoxClientDetail1", true);
    struct TGrand {
        std::string Name;
        double Amount, Before, Discount, After;
    };
    std::vector<TGrand> grands;
    // The generic lambda accepts any report's data module. It saves the workbook as .xlsx, finds
    // the total label in column A from row 10, and reads the four grand totals from the columns
    // given, since each report places them differently.
    auto read = [&](auto& dm, const std::string& sheetName, const std::string& totalLabel, const char* amount,
                    const char* before, const char* discount, const char* after) {
        const TSheetRows sheet = ReadSheet(Save(dm, sheetName + ".xlsx"), sheetName);
        const int row = sheet.Find("A", totalLabel, 10);
        // A failing ASSERT returns only from the lambda. The missing entry then shows up as a
        // wrong count at the size check below.
        ASSERT_GT(row, 0) << sheetName;
        grands.push_back({sheetName, sheet.Number(amount, row), sheet.Number(before, row), sheet.Number(discount, row),
                          sheet.Number(after, row)});
    };
    auto trn = Run<TEXLRuvCrd_Trn>();
    // The flat detail report labels its total with rrstrTotal instead of a dictionary caption, and
    // its discount and after-discount columns stand in the order N then M.
    read(*trn, "TrnDetail_Flat", std::string(rrstrTotal), "K", "L", "N", "M");
    auto detail = Run<TEXLRuvCrd_TrnNotFlat>([](TEXLRuvCrd_TrnNotFlat& r) { r.ShowPOSAddress = true; });
    read(*detail, "TrnDetail", Caption(*detail, "TotalReport"), "K", "L", "N", "M");
    auto result = Run<TEXLRuvCrdOth_TrnResult>();
    read(*result, "TrnResult", Caption(*result, "TotalReport"), "H", "I", "J", "K");
    auto services = Run<TEXLRuvCrd_TurnOver_Services>();
    read(*services, "TurnOver_Services", Caption(*services, "TotalReport"), "G", "H", "I", "J");
    auto points = Run<TEXLRuvCrd_TurnOver_POS>();
    read(*points, "TurnOver_POS", Caption(*points, "TotalReport"), "F", "G", "H", "I");
    auto pointServices = Run<TEXLRuvCrd_TurnOver_POS_Services>();
    read(*pointServices, "TurnOver_POS_Services", Caption(*pointServices, "TotalReport"), "G", "H", "I", "J");
    ASSERT_EQ(grands.size(), 6u);
    // The first grand total must be nonzero and must equal SQL. Otherwise the equalities that
    // follow could pass with every report empty or equally wrong.
    EXPECT_GT(grands[0].After, 0);
    EXPECT_NEAR(grands[0].After, Servicings("sum(t.AFTER_SUMPRICE)", noGoods), 1e-6);
    for (const TGrand& g : grands) {
        EXPECT_NEAR(g.Amount, grands[0].Amount, 1e-6) << g.Name;
        EXPECT_NEAR(g.Before, grands[0].Before, 1e-6) << g.Name;
        EXPECT_NEAR(g.Discount, grands[0].Discount, 1e-6) << g.Name;
        EXPECT_NEAR(g.After, grands[0].After, 1e-6) << g.Name;
    }
}

}  // namespace
