// The servicings reports end to end over the demo database: options, the server
// procedures read into the data set, the sheet laid out from the template with groups,
// totals and legend, the workbook written as .xlsx and .xls, checked, and read back by
// an independent reader; every row, group total and report total against the same rows
// counted and summed with SQL.
#include "R_Cards/uEXLRuvCrd_Trn.h"
#include "R_Cards/uEXLRuvCrd_TrnFlat.h"
#include "R_Cards/uEXLRuvCrd_TrnNotFlat.h"

#include "ComUnits/uParams.h"
#include "db/ClientDataSet.h"
#include "db/Fields.h"
#include "ora/OraStoredProc.h"
#include "res/Ucomlanguages.h"
#include "res/Ucomrepresources.h"
#include "res/Ucomresources.h"
#include "rtl/DateTime.h"
#include "rtl/FormatSettings.h"
#include "server/Packages.h"
#include "vcl/ScriptedUI.h"

#include "CardReportFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

using reporttest::TModulePtr;

namespace {

using namespace cardreports;

// All helpers and members used below (Cards, SendCards, Run, Servicings, WriteOffs, Save,
// ReadSheet, params, ui, cardList, begin, end) come from TCardReportTest.
class ServicingsReportsTest : public TCardReportTest {};

TEST_F(ServicingsReportsTest, ServicingsReportShowsEveryServicingAndTotalsEqualToSQL) {
    SendCards(Cards(5));
    auto dm = Run<TEXLRuvCrd_Trn>();
    // The SQL count keeps only rows with IS_IBS = 0, and the data set must hold exactly that many
    // rows.
    const int count = static_cast<int>(Servicings("count(*)", "t.IS_IBS = 0"));
    ASSERT_GT(count, 0);
    EXPECT_EQ(dm->DS->RecordCount(), count);
    // A normal run shows no message box.
    EXPECT_TRUE(ui.Boxes().empty());
    // Both formats are laid out from the same data set and must read back alike, except for the
    // formula check below.
    for (const char* ext : {".xlsx", ".xls"}) {
        const TSheetRows sheet = ReadSheet(Save(*dm, std::string("trn") + ext), "TrnDetail_Flat");
        EXPECT_EQ(sheet.Text("A", 1), dm->Title) << ext;
        EXPECT_EQ(sheet.Text("A", 2), dm->ExlRep->Dictionary().FindField("DateCaption")->Value);
        EXPECT_NE(sheet.Text("A", 3).find("[0012]ООО «Карт-Сервис»"), std::string::npos);
        EXPECT_EQ(sheet.Text("C", 8), std::string(rrstrCardNum));
        EXPECT_EQ(sheet.Text("K", 8), std::string(rrstrCount));
        // Data begins at row 11, so with 40 servicings the rows must run 11 to 50. That is why the
        // last must be 10 + count.
        const std::vector<int> rows = sheet.Rows("D", "d", 11, sheet.Last);
        ASSERT_EQ(static_cast<int>(rows.size()), count) << ext;
        EXPECT_EQ(rows.front(), 11);
        EXPECT_EQ(rows.back(), 10 + count);
        // Card numbers as text with all sixteen digits.
        std::set<std::string> cards;
        for (int r : rows) {
            EXPECT_EQ(sheet.Cell("C", r).Type, "s");
            cards.insert(sheet.Text("C", r));
        }
        // The sheet's card numbers must be exactly the chosen cards: none missing and none extra.
        std::set<std::string> chosen;
        for (long long c : cardNumbers) chosen.insert(std::to_string(c));
        EXPECT_EQ(cards, chosen);
        // The total is searched for in column A from the last data row on, so a label above the
        // data cannot match.
        const int total = sheet.Find("A", std::string(rrstrTotal), rows.back());
        ASSERT_GT(total, 0) << ext;
        EXPECT_NEAR(sheet.Number("K", total), Servicings("sum(t.AMOUNT)", "t.IS_IBS = 0"), 1e-6);
        EXPECT_NEAR(sheet.Number("L", total), Servicings("sum(t.BEFORE_SUMPRICE)", "t.IS_IBS = 0"), 1e-6);
        EXPECT_NEAR(sheet.Number("M", total), Servicings("sum(t.AFTER_SUMPRICE)", "t.IS_IBS = 0"), 1e-6);
        EXPECT_NEAR(sheet.Number("N", total), Servicings("sum(t.DISCOUNT)", "t.IS_IBS = 0"), 1e-6);
        EXPECT_NEAR(sheet.Number("P", total), Servicings("sum(t.BONUS)", "t.IS_IBS = 0"), 1e-6);
        // Only .xlsx is checked for the formula. With 40 rows it reads =SUBTOTAL(9,K11:K50), a sum
        // over the data rows.
        if (std::string(ext) == ".xlsx") {
            EXPECT_EQ(sheet.Cell("K", total).Formula, "=SUBTOTAL(9,K11:K" + std::to_string(10 + count) + ")");
        }
        // The "formed" line must come after the total row.
        EXPECT_NE(sheet.Find("A", std::string(rrstrFormed) + ":", total), 0);
    }
}

TEST_F(ServicingsReportsTest, WrittenOffBonusesFallAmongTheServicingsOfTheirCardByTime) {
    SendCards(Cards(3, true));
    params.CreateParam(ptBoolean, "chkRealizedTurnoverBonus0")->SetAsBoolean(true);
    auto dm = Run<TEXLRuvCrd_Trn>([](TEXLRuvCrd_Trn& r) { r.UseIBSTrn = true; });
    ASSERT_TRUE(dm->WithWrittenBonus);
    // Here servicings are counted without the IS_IBS filter, unlike the first test, and write-offs
    // are added on top.
    const int servicings = static_cast<int>(Servicings("count(*)")), writeOffs = static_cast<int>(WriteOffs("count(*)"));
    ASSERT_GT(writeOffs, 0);
    EXPECT_EQ(dm->DS->RecordCount(), servicings + writeOffs);
    EXPECT_EQ(dm->DS->IndexFieldNames(), "GRAPH_NUM;CLNT_FIELD_FOR_FIND;DATEOF");
    // In data-set order: by card, then (one client per card here) by time; the
    // written-off rows carry no service and no amounts.
    db::TField *card = dm->DS->FieldByName("GRAPH_NUM"), *date = dm->DS->FieldByName("DATEOF"), *service = dm->DS->FieldByName("SERVICE");
    // lastCard starts at 0, so the first card only has to be greater than 0. After that, a
    // repeated card must not go back in time, and a new card must have a higher number.
    double lastCard = 0, lastDate = 0;
    int empty = 0;
    for (dm->DS->First(); !dm->DS->Eof(); dm->DS->Next()) {
        if (card->GetAsFloat() == lastCard) {
            EXPECT_GE(date->GetAsFloat(), lastDate);
        } else {
            EXPECT_GT(card->GetAsFloat(), lastCard);
        }
        lastCard = card->GetAsFloat();
        lastDate = date->GetAsFloat();
        // Rows without a service are the write-offs. They have no amount and a negative bonus.
        if (service->IsNull()) {
            ++empty;
            EXPECT_TRUE(dm->DS->FieldByName("AMOUNT")->IsNull());
            EXPECT_LT(dm->DS->FieldByName("bonus")->GetAsFloat(), 0);
        }
    }
    EXPECT_EQ(empty, writeOffs);
    const TSheetRows sheet = ReadSheet(Save(*dm, "written.xlsx"), "TrnDetail_Flat");
    const int total = sheet.Find("A", std::string(rrstrTotal), 11);
    ASSERT_GT(total, 0);
    EXPECT_EQ(static_cast<int>(sheet.Rows("D", "d", 11, total - 1).size()), servicings + writeOffs);
    // The bonus total is earned bonus minus written-off bonus, for example 120 - 30 = 90. The
    // amount total stays the plain servicing sum, because write-off rows have no amount.
    EXPECT_NEAR(sheet.Number("P", total), Servicings("sum(t.BONUS)") - WriteOffs("sum(w.ADDED_BONUS)"), 1e-6);
    EXPECT_NEAR(sheet.Number("K", total), Servicings("sum(t.AMOUNT)"), 1e-6);
}

TEST_F(ServicingsReportsTest, QuantityTotalOnlyWhenAskedForAndPercentsInTheLocale) {
    SendCards(Cards(4));
    // With SUMAmount off, the quantity column must get no total.
    params.ParamByName("SUMAmount")->SetAsBoolean(false);
    auto dm = Run<TEXLRuvCrd_Trn>();
    // A servicing with 5 % and TYPE_DISCOUNT "%" reads "5,00%".
    std::set<std::string> percents;
    for (dm->DS->First(); !dm->DS->Eof(); dm->DS->Next()) percents.insert(dm->DS->FieldByName("TYPE_DISCOUNT")->GetAsString());
    // Only the discounts 0, 2, 3, 4 and 5 are expected. They must use a comma, two decimals and a
    // % sign right after the number.
    for (const std::string& p : percents) EXPECT_TRUE(p == "0,00%" || p == "2,00%" || p == "3,00%" || p == "4,00%" || p == "5,00%") << p;
    const TSheetRows sheet = ReadSheet(Save(*dm, "noquantity.xls"), "TrnDetail_Flat");
    const int total = sheet.Find("A", std::string(rrstrTotal), 11);
    ASSERT_GT(total, 0);
    // The quantity total cell is left empty, while the other totals are still written.
    EXPECT_EQ(sheet.Cell("K", total).Type, "none");
    EXPECT_NEAR(sheet.Number("M", total), Servicings("sum(t.AFTER_SUMPRICE)", "t.IS_IBS = 0"), 1e-6);
}

TEST_F(ServicingsReportsTest, AClientWithoutANameIsNamedSoButAWrittenOffRowKeepsItsName) {
    TTempFolder dir;
    // The data is changed below, so it is done on a copy with its own session.
    ora::TOraSession* s = reporttest::Session(owner.c, reporttest::DemoCopy(dir));
    const std::vector<long long> cards = Cards(1, true, s);
    ASSERT_EQ(cards.size(), 1u);
    SendCards(cards, s);
    reporttest::Exec(s, "UPDATE CLIENT SET NAME = '' WHERE ID = (SELECT CLIENT_ID FROM CARD WHERE NAME = " + cardList + ")");
    // The card's servicings are moved to the card's client, so they pick up the emptied name.
    reporttest::Exec(s, "UPDATE SERVICING SET CLIENT_ID = (SELECT CLIENT_ID FROM CARD WHERE NAME = " + cardList +
                            ") WHERE ID_CARD = (SELECT ID_CARD FROM CARD WHERE NAME = " + cardList + ")");
    params.CreateParam(ptBoolean, "chkRealizedTurnoverBonus0")->SetAsBoolean(true);
    auto dm = Run<TEXLRuvCrd_Trn>({}, s);
    const std::string noName = TranslateAplText(rstr_ClientNameNotExists);
    int named = 0, kept = 0;
    // Servicing rows must show the placeholder for a nameless client, and write-off rows must keep
    // the empty name. Both kinds must occur.
    for (dm->DS->First(); !dm->DS->Eof(); dm->DS->Next()) {
        const std::string name = dm->DS->FieldByName("CLIENT_NAME")->GetAsString();
        if (dm->DS->FieldByName("SERVICE")->IsNull()) {
            EXPECT_EQ(name, "");
            ++kept;
        } else {
            EXPECT_EQ(name, noName);
            ++named;
        }
    }
    EXPECT_GT(named, 0);
    EXPECT_GT(kept, 0);
}

TEST_F(ServicingsReportsTest, TurnoverGroupsByCardAndClientWithCardTotalsEqualToSQL) {
    const std::vector<long long> cards = Cards(4);
    SendCards(cards);
    params.CreateParam(ptBoolean, "ChBoxClientDetail1")->SetAsBoolean(true);
    auto dm = Run<TEXLRuvCrd_TrnNotFlat>([](TEXLRuvCrd_TrnNotFlat& r) {
        r.ShowHolders = true;
        r.ShowPOSAddress = true;
    });
    const int count = static_cast<int>(Servicings("count(*)", "t.IS_IBS = 0"));
    EXPECT_EQ(dm->DS->RecordCount(), count);
    // GroupHeader2 is the client-level band; it exists only with client detail (compare
    // TurnoverWithoutClientDetailAddressAndHoldersLosesThoseParts).
    EXPECT_NE(dm->FindBandByName("GroupHeader2"), nullptr);
    for (const char* ext : {".xlsx", ".xls"}) {
        const TSheetRows sheet = ReadSheet(Save(*dm, std::string("turnover") + ext), "TrnDetail");
        EXPECT_EQ(sheet.Text("A", 1), dm->Title);
        EXPECT_EQ(sheet.Text("H", 7), std::string(rrstrPOSAddress));
        // at moves to each card's footer, so the cards must appear in the order given, and each
        // search starts after the previous group.
        int data = 0, at = 1;
        for (long long c : cards) {
            const std::string number = std::to_string(c);
            const int header = sheet.Find("D", number, at);
            ASSERT_GT(header, 0) << number << ext;
            EXPECT_EQ(sheet.Text("A", header), std::string(rrstrCard) + ":");
            EXPECT_NE(sheet.Text("P", header).find(std::string(rrstrHolder) + ": "), std::string::npos);
            EXPECT_NE(sheet.Text("A", header + 1).find(std::string(rrstrClient) + ": "), std::string::npos);
            const int footer = sheet.Find("A", std::string(rrstrTotalCard), header);
            ASSERT_GT(footer, header) << number;
            EXPECT_EQ(sheet.Text("G", footer), number);
            // Data rows lie strictly between a card's header and its footer. Their count and sums
            // must match SQL for that card alone.
            const std::vector<int> rows = sheet.Rows("B", "d", header + 1, footer - 1);
            data += static_cast<int>(rows.size());
            const std::string one = "c.NAME = " + number + " AND t.IS_IBS = 0";
            EXPECT_EQ(static_cast<int>(rows.size()), static_cast<int>(Servicings("count(*)", one))) << number;
            EXPECT_NEAR(sheet.Number("K", footer), Servicings("sum(t.AMOUNT)", one), 1e-6) << number << ext;
            EXPECT_NEAR(sheet.Number("M", footer), Servicings("sum(t.AFTER_SUMPRICE)", one), 1e-6) << number << ext;
            EXPECT_NEAR(sheet.Number("P", footer), Servicings("sum(t.BONUS)", one), 1e-6) << number << ext;
            EXPECT_FALSE(sheet.Text("H", rows.front()).empty());
            at = footer;
        }
        // The groups together must hold every row, so no data row lies outside a group.
        EXPECT_EQ(data, count);
        const int total = sheet.Find("A", std::string(rrstrTotalReport), at);
        ASSERT_GT(total, 0);
        EXPECT_NEAR(sheet.Number("K", total), Servicings("sum(t.AMOUNT)", "t.IS_IBS = 0"), 1e-6);
        EXPECT_NEAR(sheet.Number("L", total), Servicings("sum(t.BEFORE_SUMPRICE)", "t.IS_IBS = 0"), 1e-6);
        EXPECT_NEAR(sheet.Number("N", total), Servicings("sum(t.DISCOUNT)", "t.IS_IBS = 0"), 1e-6);
    }
}

TEST_F(ServicingsReportsTest, TurnoverWithoutClientDetailAddressAndHoldersLosesThoseParts) {
    const std::vector<long long> cards = Cards(3, true);
    SendCards(cards);
    params.ParamByName("SUMAmount")->SetAsBoolean(false);
    params.CreateParam(ptBoolean, "chkRealizedTurnoverBonus")->SetAsBoolean(true);
    auto dm = Run<TEXLRuvCrd_TrnNotFlat>();
    // Without ClientDetail there is no client band. Every row then has client 0 and an empty find
    // field, so the index drops the client field.
    EXPECT_FALSE(dm->ClientDetail);
    EXPECT_EQ(dm->FindBandByName("GroupHeader2"), nullptr);
    for (dm->DS->First(); !dm->DS->Eof(); dm->DS->Next()) {
        EXPECT_EQ(dm->DS->FieldByName("CLIENT_ID")->GetAsFloat(), 0);
        EXPECT_EQ(dm->DS->FieldByName("CLNT_FIELD_FOR_FIND")->GetAsString(), "");
    }
    EXPECT_EQ(dm->DS->IndexFieldNames(), "GRAPH_NUM;DATEOF");
    EXPECT_EQ(dm->ExlRep->Dictionary().FieldByName("SummaryDataInfo2")->Value, std::string(rrstr_fieldBonusMinusPlus));
    const TSheetRows sheet = ReadSheet(Save(*dm, "turnover-plain.xlsx"), "TrnDetail");
    // The address column is gone: the price is now in H, the quantity in J.
    EXPECT_EQ(sheet.Text("H", 7), std::string(rrstrPrice));
    EXPECT_EQ(sheet.Text("J", 7), std::string(rrstrCount));
    const int header = sheet.Find("D", std::to_string(cards[0]));
    ASSERT_GT(header, 0);
    // With the address column gone, every later column moves one place left. The holder would now
    // be in O and the after-discount sum in L.
    EXPECT_EQ(sheet.Cell("O", header).Type, "none");  // no holder
    EXPECT_EQ(sheet.Text("A", header + 1).find(std::string(rrstrClient) + ": "), std::string::npos);  // no client row
    const int footer = sheet.Find("A", std::string(rrstrTotalCard), header);
    ASSERT_GT(footer, 0);
    EXPECT_EQ(sheet.Cell("J", footer).Type, "none");  // no quantity total
    const std::string one = "c.NAME = " + std::to_string(cards[0]);
    EXPECT_NEAR(sheet.Number("L", footer), Servicings("sum(t.AFTER_SUMPRICE)", one + " AND t.IS_IBS = 0"), 1e-6);
    const int total = sheet.Find("A", std::string(rrstrTotalReport), footer);
    ASSERT_GT(total, 0);
    EXPECT_EQ(sheet.Cell("J", total).Type, "none");
    // The legend named in SummaryDataInfo2 must appear below the report total.
    EXPECT_NE(sheet.Find("A", std::string(rrstr_fieldBonusMinusPlus), total), 0);
}

TEST_F(ServicingsReportsTest, FlatReportCountsCardsPerTypeAndKeepsToTheDiscountRange) {
    TTempFolder dir;
    ora::TOraSession* s = reporttest::Session(owner.c, reporttest::DemoCopy(dir));
    const std::vector<long long> cards = Cards(12, false, s);
    SendCards(cards, s);
    // One card's later servicings under another scheme: it counts under its first.
    const std::string moved = std::to_string(cards[0]);
    // Swaps scheme 1 and 2 (any other scheme becomes 1) for this card's rows after its first
    // servicing in the period. The card must still count under its first scheme.
    reporttest::Exec(s, "UPDATE SERVICING SET RUV_TYPE = CASE RUV_TYPE WHEN 1 THEN 2 ELSE 1 END WHERE ID_CARD = (SELECT ID_CARD FROM CARD "
                        "WHERE NAME = " + moved + ") AND ID_TRN > (SELECT min(ID_TRN) FROM SERVICING t WHERE t.ID_CARD = "
                        "(SELECT ID_CARD FROM CARD WHERE NAME = " + moved + ") AND t.DATEOF >= " + std::to_string(begin.Value()) + ")");
    // The range 0 to 4 leaves out the 5 % servicings. SQL's BETWEEN is inclusive, as the range is.
    params.CreateParam(ptFloat, "numedtDscntRangeB12")->SetValue(0.0);
    params.CreateParam(ptFloat, "numedtDscntRangeE12")->SetValue(4.0);
    auto dm = Run<TEXLRuvCrd_TrnFlat>({}, s);
    const std::string range = "t.DISCOUNT_PERCENT BETWEEN 0 AND 4";
    const int count = static_cast<int>(Servicings("count(*)", range, s));
    EXPECT_EQ(dm->DS->RecordCount(), count);
    // Cards per type: each card under the scheme of its first row in the range.
    auto st = s->Connection().Prepare(
        "SELECT b.NAME, count(*) FROM (SELECT t.ID_CARD, (SELECT t2.RUV_TYPE FROM SERVICING t2 WHERE t2.ID_CARD = t.ID_CARD AND "
        "t2.DATEOF >= ?1 AND t2.DATEOF <= ?2 AND t2.DISCOUNT_PERCENT BETWEEN 0 AND 4 ORDER BY t2.DATEOF, t2.ID_TRN LIMIT 1) AS TYPE "
        "FROM SERVICING t JOIN CARD c ON c.ID_CARD = t.ID_CARD WHERE c.NAME IN (" + cardList + ") AND t.DATEOF >= ?1 AND "
        "t.DATEOF <= ?2 AND " + range + " GROUP BY t.ID_CARD) x JOIN BONUS_SCHEME b ON b.RUV_TYPE = x.TYPE GROUP BY b.NAME");
    st->Bind(1, begin.Value());
    st->Bind(2, end.Value());
    std::map<std::string, double> expected;
    while (st->Step()) expected[std::string(st->ColumnText(0))] = static_cast<double>(st->ColumnInt(1));
    std::map<std::string, double> counted;
    for (dm->DS2->First(); !dm->DS2->Eof(); dm->DS2->Next())
        counted[dm->DS2->FieldByName("RUV_TYPE_NAME")->GetAsString()] = dm->DS2->FieldByName("COUNT")->GetAsFloat();
    EXPECT_EQ(counted, expected);
    std::set<std::string> whos, percents;
    for (dm->DS->First(); !dm->DS->Eof(); dm->DS->Next()) {
        whos.insert(dm->DS->FieldByName("WHO")->GetAsString());
        percents.insert(dm->DS->FieldByName("TYPE_DISCOUNT")->GetAsString());
    }
    for (const std::string& w : whos) EXPECT_TRUE(w == std::string(rrstrFirm) || w == TranslateAplText(rstrPrivatePersonSmall)) << w;
    // This report writes percents as "4,00  %", with two spaces before the sign, unlike the
    // "4,00%" of TEXLRuvCrd_Trn. 5,00 is absent because of the range.
    for (const std::string& p : percents) EXPECT_TRUE(p == "0,00  %" || p == "2,00  %" || p == "3,00  %" || p == "4,00  %") << p;
    for (const char* ext : {".xlsx", ".xls"}) {
        const TSheetRows sheet = ReadSheet(Save(*dm, std::string("flat") + ext), "TrnFlat");
        EXPECT_EQ(static_cast<int>(sheet.Rows("G", "d", 11, sheet.Last).size()), count);
        const int total = sheet.Find("A", std::string(rrstrTotal), 11);
        ASSERT_GT(total, 0);
        EXPECT_NEAR(sheet.Number("I", total), Servicings("sum(t.AFTER_SUMPRICE)", range, s), 1e-6);
        EXPECT_NEAR(sheet.Number("J", total), Servicings("sum(t.DISCOUNT)", range, s), 1e-6);
        // The card-type table starts right after the total: a heading row, then one row per
        // scheme. An empty cell after the last scheme shows there are no extra rows.
        EXPECT_EQ(sheet.Text("C", total + 1), std::string(rrstrTypeCard));
        std::map<std::string, double> table;
        for (int r = total + 2; r < total + 2 + static_cast<int>(expected.size()); ++r) table[sheet.Text("C", r)] = sheet.Number("D", r);
        EXPECT_EQ(table, expected) << ext;
        EXPECT_EQ(sheet.Text("C", total + 2 + static_cast<int>(expected.size())), "");
    }
}

}  // namespace
