// The bonus and discount reports end to end over the demo database (with its loyalty
// cards, whose discount level rises through the year): options, the server procedures
// read into the data sets, the sheets laid out with their groups, totals and columns as
// the options say, written as .xlsx and .xls, checked and read back by an independent
// reader; rows and totals against the same rows and sums in SQL, the discount totals
// against the servicings report's, and the edge cases on a copy of the database with rows
// of their own.
#include "R_Cards/uEXLRuvCrd_CurrentBonus.h"
#include "R_Cards/uEXLRuvCrd_DiscountPercent.h"
#include "R_Cards/uEXLRuvCrd_Trn.h"
#include "R_Cards/uEXLRuvCrd_TrnOfLevelDiscount.h"
#include "R_Cards/uEXLWrittenOfBonus.h"

#include "db/ClientDataSet.h"
#include "db/Fields.h"
#include "res/Ucomrepresources.h"

#include "CardReportFixture.h"

#include <cmath>
#include <map>
#include <set>

namespace {

using namespace cardreports;

// Fixture for the card bonus and discount reports. Its helpers build the window's options in
// params, run a report module over a chosen period and session, and fetch reference rows from SQL,
// so each test can compare the data set and the saved sheet with the database.
class BonusReportsTest : public TCardReportTest {
protected:
    // Reads the caption from the report dictionary field named "res" plus the key. Sheets are
    // matched against these captions rather than fixed strings, so the assertions follow whatever
    // text the resources supply.
    static std::string Caption(TEXLBaseReportDM& dm, const std::string& key) {
        return dm.EXLReport->Dictionary().FieldByName("res" + key)->Value;
    }
    // The loyalty cards and the sample's first cards with servicings in March.
    std::vector<long long> SomeCards(int count, ora::TOraSession* s = nullptr) {
        // The sample comes first and the loyalty cards (RUV_TYPE 6) are appended in name order, so
        // tests that walk the list cover both kinds.
        std::vector<long long> cards = Cards(count, false, s);
        // Uses the given session when there is one, so a test working on a database copy reads
        // that copy's cards.
        auto st = (s ? s : session)->Connection().Prepare("SELECT NAME FROM CARD WHERE RUV_TYPE = 6 ORDER BY NAME");
        while (st->Step()) cards.push_back(st->ColumnInt(0));
        return cards;
    }
    // The services the window sends for the discount report.
    void SendServices(ora::TOraSession* s = nullptr) {
        // Clears earlier SERVICE entries first; without this, a second call in one test would send
        // each service twice.
        reporttest::Exec(s ? s : session, "DELETE FROM \"X$ARRAY\" WHERE DATA_TYPE = 'SERVICE'");
        // Sends every service in the table, so the discount report is never narrowed by service.
        reporttest::Exec(s ? s : session,
                         "INSERT INTO \"X$ARRAY\"(DATA_TYPE, ID) SELECT 'SERVICE', ID_SERVICE FROM SERVICE");
    }
    // The window's protocol over a period of the test's own.
    template <class T>
    reporttest::TModulePtr<T> RunOver(rtl::TDateTime from, rtl::TDateTime to, ora::TOraSession* s = nullptr) {
        // The module is created with no owner on the chosen session; the smart pointer frees it
        // when the test ends.
        reporttest::TModulePtr<T> dm(vcl::Create<T>(nullptr, s ? s : session, "RUV"));
        dm->Params = &params;
        dm->SetTitle("Отчет (" + TranslateAplText(rstr_ClientCards) + ")");
        // The period has to be set before Execute, because Execute runs the server procedures that
        // read it.
        dm->SetPeriod(from, to);
        dm->Execute();
        return dm;
    }
    // A query's rows, column by column.
    std::vector<std::vector<std::string>> Rows(const std::string& sql, rtl::TDateTime from, rtl::TDateTime to,
                                               ora::TOraSession* s = nullptr) {
        // Both period ends are always bound to ?1 and ?2. Queries that need no period still place
        // them in a harmless "?1 < ?2" condition, which is true only while the start precedes the
        // end.
        auto st = (s ? s : session)->Connection().Prepare(sql);
        st->Bind(1, from.Value());
        st->Bind(2, to.Value());
        std::vector<std::vector<std::string>> rows;
        while (st->Step()) {
            rows.emplace_back();
            // Every column is read as text, whatever its type. Callers parse numbers with Num and
            // compare names and percents as strings.
            for (int i = 0; i < st->ColumnCount(); ++i) rows.back().emplace_back(st->ColumnText(i));
        }
        return rows;
    }
    // Finds the integer option or creates it, so calling it twice with one name updates a single
    // parameter.
    void Set(const std::string& name, int value) {
        if (TMyParam* p = params.FindParam(name))
            p->SetAsInteger(value);
        else
            params.CreateParam(ptInteger, name)->SetAsInteger(value);
    }
    // Float counterpart of Set, used for the discount range edits.
    void SetNumber(const std::string& name, double value) {
        if (TMyParam* p = params.FindParam(name))
            p->SetValue(value);
        else
            params.CreateParam(ptFloat, name)->SetValue(value);
    }
    // Parses SQL text with std::stod, which throws on an empty or non-numeric column.
    static double Num(const std::string& text) { return std::stod(text); }

    const rtl::TDateTime yearBegin = rtl::EncodeDate(2025, 1, 1);
    // Adds 86399/86400 of a day, which is 23:59:59, so BETWEEN also keeps servicings from late in
    // the last day of the year.
    const rtl::TDateTime yearEnd = rtl::TDateTime(rtl::EncodeDate(2025, 12, 31).Value() + (86399.0 / 86400.0));
};

// ---- current bonuses (entry 4)

TEST_F(BonusReportsTest, CurrentBonusesByCardNumberShowEveryCardWithoutSchemeGroups) {
    // Eight sample cards plus the loyalty cards, in the default order.
    SendCards(SomeCards(8));
    auto dm = Run<TEXLRuvCrd_CurrentBonus>();
    // With no order option set, the report sorts by card number and builds no scheme group bands.
    EXPECT_EQ(dm->OrderBy, "GRAPH_NUM");
    EXPECT_EQ(dm->FindBandByName("GroupHeader1"), nullptr);
    EXPECT_EQ(dm->FindBandByName("GroupFooter1"), nullptr);
    // Reference rows in card order, each joined to its scheme name.
    const auto cards = Rows(
        "SELECT c.NAME, b.NAME, c.DISCONT_PERCENT, c.MAX_BONUS, c.OLD_BONUS, c.CURRENT_BONUS, "
        "c.BONUS_REMAINED FROM CARD c JOIN BONUS_SCHEME b ON b.RUV_TYPE = c.RUV_TYPE WHERE ?1 < ?2 "
        "AND c.NAME IN (" +
            cardList + ") ORDER BY c.NAME",
        begin, end);
    // One data set record per card: the scheme join neither adds nor drops cards.
    ASSERT_EQ(dm->DS->RecordCount(), static_cast<int>(cards.size()));
    double current = 0, max = 0;
    // Totals of the current bonus (c[5]) and maximum bonus (c[3]), checked against columns J and H
    // of the report total.
    for (const auto& c : cards) current += Num(c[5]), max += Num(c[3]);
    // The same checks run on both file formats, since each format is written and read by separate
    // code.
    for (const char* ext : {".xlsx", ".xls"}) {
        SCOPED_TRACE(ext);
        const TSheetRows sheet = ReadSheet(Save(*dm, std::string("bonus") + ext), "CurrentBonus");
        // Row 2 carries the "on date" caption followed by the report's DTReport value.
        EXPECT_EQ(sheet.Text("A", 2),
                  Caption(*dm, "OnDate") + ": " + dm->ExlRep->Dictionary().FieldByName("DTReport")->Value);
        EXPECT_FALSE(sheet.Hidden("F"));
        // Cards must take consecutive rows starting at the first card's row; a group heading or
        // total between them would break the ASSERT on column C.
        int row = sheet.Find("C", cards.front()[0]);
        ASSERT_GT(row, 0);
        for (const auto& c : cards) {
            ASSERT_EQ(sheet.Text("C", row), c[0]);
            EXPECT_EQ(sheet.Cell("C", row).Type, "s");  // all sixteen digits
            EXPECT_EQ(sheet.Text("F", row), c[1]);
            const char* const cols[] = {"G", "H", "I", "J", "K"};
            // Columns G to K hold c[2] to c[6]: discount percent, maximum, old, current and
            // remaining bonus.
            for (int i = 0; i < 5; ++i) EXPECT_NEAR(sheet.Number(cols[i], row), Num(c[2 + i]), 1e-9) << cols[i] << row;
            ++row;
        }
        // No scheme headings or totals between the cards; the report's total after them.
        EXPECT_EQ(sheet.Find("A", Caption(*dm, "SchemeOfBonusCharge")), 0);
        const int total = sheet.Find("A", Caption(*dm, "TotalReport"));
        // The report total must come after the last card row; row is one past it here.
        ASSERT_GT(total, row - 1);
        EXPECT_NEAR(sheet.Number("J", total), current, 1e-6);
        EXPECT_NEAR(sheet.Number("H", total), max, 1e-6);
    }
}

TEST_F(BonusReportsTest, CurrentBonusesByBonusSchemeAreGroupedAndHideTheSchemeColumn) {
    SendCards(SomeCards(10));
    Set("RG_CrdOrderBy_Rep3", 1);  // "по сх. начисления бонуса"
    auto dm = Run<TEXLRuvCrd_CurrentBonus>();
    // Option value 1 switches the sort to the scheme type and adds the group bands.
    EXPECT_EQ(dm->OrderBy, "RUV_TYPE");
    ASSERT_NE(dm->FindBandByName("GroupHeader1"), nullptr);
    const auto schemes = Rows(
        "SELECT c.RUV_TYPE, b.NAME, count(*), sum(c.CURRENT_BONUS), sum(c.BONUS_REMAINED) FROM "
        "CARD c JOIN BONUS_SCHEME b ON b.RUV_TYPE = c.RUV_TYPE WHERE ?1 < ?2 AND c.NAME IN (" +
            cardList + ") GROUP BY c.RUV_TYPE ORDER BY c.RUV_TYPE",
        begin, end);
    // At least three schemes among the cards, so the test exercises several group boundaries.
    ASSERT_GT(schemes.size(), 2u);
    // The data set comes by scheme, then by number.
    std::vector<std::pair<double, double>> order;
    for (dm->DS->First(); !dm->DS->Eof(); dm->DS->Next())
        order.emplace_back(dm->DS->FieldByName("RUV_TYPE")->GetAsFloat(),
                           dm->DS->FieldByName("GRAPH_NUM")->GetAsFloat());
    // Pairs compare lexicographically, so sorted order means scheme first and card number second
    // inside each scheme.
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    for (const char* ext : {".xlsx", ".xls"}) {
        SCOPED_TRACE(ext);
        const TSheetRows sheet = ReadSheet(Save(*dm, std::string("bonus-schemes") + ext), "CurrentBonus");
        // Column F, the scheme name, is hidden because each group heading already names the
        // scheme.
        EXPECT_TRUE(sheet.Hidden("F"));
        // Each search starts after the previous footer, so headings and footers must appear in the
        // same order as the SQL groups.
        int from = 1;
        for (const auto& s : schemes) {
            const int heading = sheet.Find("A", Caption(*dm, "SchemeOfBonusCharge"), from);
            ASSERT_GT(heading, 0) << s[1];
            // The heading shows the scheme type and name joined by a space, e.g. "6 " followed by
            // the loyalty scheme's name.
            EXPECT_EQ(sheet.Text("G", heading), s[0] + " " + s[1]);
            const int footer = sheet.Find("A", Caption(*dm, "Total") + " (" + s[1] + ")", heading);
            ASSERT_GT(footer, heading);
            // Counts the string cells in column C between heading and footer; card numbers are
            // text cells, so this equals the group's card count.
            EXPECT_EQ(static_cast<int>(sheet.Rows("C", "s", heading, footer).size()), std::stoi(s[2]));
            EXPECT_NEAR(sheet.Number("J", footer), Num(s[3]), 1e-6);
            EXPECT_NEAR(sheet.Number("K", footer), Num(s[4]), 1e-6);
            from = footer + 1;
        }
        // No further scheme heading after the last expected group.
        EXPECT_EQ(sheet.Find("A", Caption(*dm, "SchemeOfBonusCharge"), from), 0);
    }
}

// ---- discounts (entry 5)

TEST_F(BonusReportsTest, RoundingAddsAHalfAndCutsWithExactlyTheDecimalsAsked) {
    // Each case is a percent, the decimals asked for, and the expected text in the locale's
    // format.
    const struct {
        double Percent;
        int Digits;
        std::string Text;
    } cases[] = {
        {12.5, 0, "13"},                                     // no decimal separator at all
        {12.346, 2, "12,35"}, {1234.5, 2, "1\u00A0234,50"},  // the thousands separator of the locale
        {2.5, 0, "3"},        {7.5, 1, "7,5"},
        {5, 3, "5,000"},      {0, 0, "0"},
    };
    // 12.5 and 2.5 with no decimals give 13 and 3, so halves always round up. The separators are a
    // comma for decimals and a no-break space for thousands, e.g. 1234.5 with two decimals gives
    // "1 234,50".
    for (const auto& c : cases)
        EXPECT_EQ(RoundedPercentText(c.Percent, c.Digits), c.Text) << c.Percent << " " << c.Digits;
}

TEST_F(BonusReportsTest, DiscountsPerCardServiceAndLevelEqualSQLAndTheServicingsReport) {
    // Services are sent as well, since the discount report reads them from X$ARRAY.
    SendCards(SomeCards(6));
    SendServices();
    // Detail per service adds the second group band under each card.
    params.ParamByName("SRVDetail")->SetAsBoolean(true);
    auto dm = Run<TEXLRuvCrd_DiscountPercent>();
    // With no rounding option given, the report rounds percents to one decimal.
    EXPECT_EQ(dm->ExlRep->Dictionary().FieldByName("RoundPercent")->Value, "1");
    ASSERT_NE(dm->FindBandByName("GroupHeader2"), nullptr);
    // Shared FROM and WHERE for every reference query: the period, no IBS servicings, and only the
    // sent cards.
    const std::string inPeriod =
        " FROM SERVICING t JOIN CARD c ON c.ID_CARD = t.ID_CARD JOIN SERVICE s ON "
        "s.ID_SERVICE = t.ID_SERVICE WHERE t.DATEOF BETWEEN ?1 AND ?2 AND t.IS_IBS = 0 AND "
        "c.NAME IN (" +
        cardList + ")";
    // Every row against its group of servicings.
    const auto groups = Rows(
        "SELECT c.NAME, t.ID_SERVICE, s.NAME, round(t.DISCOUNT_PERCENT, 1), sum(t.AMOUNT), "
        "sum(t.BEFORE_SUMPRICE), sum(t.DISCOUNT), sum(t.AFTER_SUMPRICE)" +
            inPeriod + " GROUP BY 1, 2, 4 ORDER BY c.NAME, s.CODE, t.ID_SERVICE, 4",
        begin, end);
    ASSERT_EQ(dm->DS->RecordCount(), static_cast<int>(groups.size()));
    std::size_t i = 0;
    std::set<std::string> levels;
    for (dm->DS->First(); !dm->DS->Eof(); dm->DS->Next(), ++i) {
        const auto& g = groups[i];
        EXPECT_EQ(dm->DS->FieldByName("GRAPH_NUM")->GetAsFloat(), Num(g[0]));
        EXPECT_EQ(dm->DS->FieldByName("SERVICE_ID")->GetAsInteger(), std::stoi(g[1]));
        EXPECT_EQ(dm->DS->FieldByName("SERVICE_NAME")->GetAsString(), g[2]);
        // The percent comes as text, already rounded and formatted, e.g. 2.5 becomes "2,5".
        EXPECT_EQ(dm->DS->FieldByName("DISCOUNT_PERCENT")->GetAsString(), RoundedPercentText(Num(g[3]), 1));
        EXPECT_NEAR(dm->DS->FieldByName("AMOUNT")->GetAsFloat(), Num(g[4]), 1e-6);
        EXPECT_NEAR(dm->DS->FieldByName("BEFORE_SUMPRICE")->GetAsFloat(), Num(g[5]), 1e-6);
        EXPECT_NEAR(dm->DS->FieldByName("DISCOUNT")->GetAsFloat(), Num(g[6]), 1e-6);
        EXPECT_NEAR(dm->DS->FieldByName("AFTER_SUMPRICE")->GetAsFloat(), Num(g[7]), 1e-6);
        levels.insert(dm->DS->FieldByName("DISCOUNT_PERCENT")->GetAsString());
    }
    // The "2,5" level must appear, which is the loyalty cards' level in the period.
    EXPECT_TRUE(levels.count("2,5")) << "no loyalty card changed its level in March";
    // The servicings report over the same cards and period counts the same servicings.
    auto servicings = Run<TEXLRuvCrd_Trn>();
    const TSheetRows trn = ReadSheet(Save(*servicings, "servicings.xlsx"), "TrnDetail_Flat");
    // Searches from row 11 for the total row, labelled with the total text and a colon.
    const int trnTotal = trn.Find("A", std::string(rrstrTotal) + ":", 11);
    ASSERT_GT(trnTotal, 0);
    const auto cardTotals = Rows(
        "SELECT c.NAME, sum(t.AMOUNT), sum(t.BEFORE_SUMPRICE), sum(t.DISCOUNT), "
        "sum(t.AFTER_SUMPRICE)" +
            inPeriod + " GROUP BY c.NAME ORDER BY c.NAME",
        begin, end);
    for (const char* ext : {".xlsx", ".xls"}) {
        SCOPED_TRACE(ext);
        const TSheetRows sheet = ReadSheet(Save(*dm, std::string("discounts") + ext), "DiscountPercent");
        // In detail mode, column G of header row 5 is the quantity caption.
        EXPECT_EQ(sheet.Text("G", 5), Caption(*dm, "Count"));
        // Card blocks start after the header rows; each card's number stands in column D of its
        // heading.
        int from = 10;
        for (const auto& c : cardTotals) {
            const int heading = sheet.Find("D", c[0], from);
            ASSERT_GT(heading, 0) << c[0];
            const int footer = sheet.Find("A", Caption(*dm, "TotalCard"), heading);
            ASSERT_GT(footer, heading);
            // Each card block has at least one per-service total after its heading.
            EXPECT_NE(sheet.Find("A", Caption(*dm, "TotalService"), heading), 0);
            const char* const cols[] = {"G", "H", "I", "J"};
            // Columns G to J of a card total hold quantity, sum before discount, discount and sum
            // after, in the same order as c[1] to c[4].
            for (int k = 0; k < 4; ++k) EXPECT_NEAR(sheet.Number(cols[k], footer), Num(c[1 + k]), 1e-6) << c[0];
            from = footer + 1;
        }
        const int total = sheet.Find("A", Caption(*dm, "TotalReport"), from);
        ASSERT_GT(total, 0);
        // The servicings sheet orders the columns differently: K and L match quantity and sum
        // before, while discount is N and sum after is M.
        EXPECT_NEAR(sheet.Number("G", total), trn.Number("K", trnTotal), 1e-6);
        EXPECT_NEAR(sheet.Number("H", total), trn.Number("L", trnTotal), 1e-6);
        EXPECT_NEAR(sheet.Number("I", total), trn.Number("N", trnTotal), 1e-6);
        EXPECT_NEAR(sheet.Number("J", total), trn.Number("M", trnTotal), 1e-6);
    }
}

TEST_F(BonusReportsTest, DiscountsWithoutServicesPerLevelLoseTheServiceGroupAndTheQuantityColumn) {
    SendCards(SomeCards(6));
    SendServices();
    params.ParamByName("SUMAmount")->SetAsBoolean(false);
    // DSCNTRound 0 rounds levels to whole percents.
    params.ParamByName("DSCNTRound")->SetAsInteger(0);
    // The window's two range edits in either order: the report orders them.
    SetNumber("numedtDscntRange1", 5);
    // The bounds are entered as 5 then 0; the report swaps them, giving DiscountFrom 0 and
    // DiscountTo 5.
    SetNumber("numedtDscntRange2", 0);
    auto dm = Run<TEXLRuvCrd_DiscountPercent>();
    EXPECT_EQ(dm->DiscountFrom, 0);
    EXPECT_EQ(dm->DiscountTo, 5);
    // Without the per-service group both service bands are missing.
    EXPECT_EQ(dm->FindBandByName("GroupHeader2"), nullptr);
    EXPECT_EQ(dm->FindBandByName("GroupFooter2"), nullptr);
    // Levels per card, whole percents: the loyalty cards' 2.5 % is 3.
    const auto levels = Rows(
        "SELECT round(t.DISCOUNT_PERCENT, 0), sum(t.BEFORE_SUMPRICE), sum(t.DISCOUNT) FROM "
        "SERVICING t JOIN CARD c ON c.ID_CARD = t.ID_CARD WHERE t.DATEOF BETWEEN ?1 AND ?2 AND "
        "t.IS_IBS = 0 AND t.DISCOUNT_PERCENT <= 5 AND c.NAME IN (" +
            cardList + ") GROUP BY 1 ORDER BY 1",
        begin, end);
    std::map<std::string, std::pair<double, double>> perLevel;
    for (dm->DS->First(); !dm->DS->Eof(); dm->DS->Next()) {
        // Without service detail, rows carry service id 0 and an empty service name.
        EXPECT_EQ(dm->DS->FieldByName("SERVICE_ID")->GetAsInteger(), 0);
        EXPECT_EQ(dm->DS->FieldByName("SERVICE_NAME")->GetAsString(), "");
        const std::string level = dm->DS->FieldByName("DISCOUNT_PERCENT")->GetAsString();
        // With zero decimals, the level text has no decimal comma.
        EXPECT_EQ(level.find(','), std::string::npos) << level;
        // A level can come once per card, so sums are gathered per level across all cards before
        // comparing with SQL.
        perLevel[level].first += dm->DS->FieldByName("BEFORE_SUMPRICE")->GetAsFloat();
        perLevel[level].second += dm->DS->FieldByName("DISCOUNT")->GetAsFloat();
    }
    ASSERT_EQ(perLevel.size(), levels.size());
    EXPECT_TRUE(perLevel.count("3"));
    for (const auto& l : levels) {
        // SQL gives e.g. 3.0; formatting it with zero decimals gives "3", the same key the data
        // set uses.
        const auto& sums = perLevel[RoundedPercentText(Num(l[0]), 0)];
        EXPECT_NEAR(sums.first, Num(l[1]), 1e-6) << l[0];
        EXPECT_NEAR(sums.second, Num(l[2]), 1e-6) << l[0];
    }
    for (const char* ext : {".xlsx", ".xls"}) {
        SCOPED_TRACE(ext);
        const TSheetRows sheet = ReadSheet(Save(*dm, std::string("discounts-plain") + ext), "DiscountPercent");
        // Column G (the quantity) went; the sums moved one column left.
        EXPECT_EQ(sheet.Text("G", 5), Caption(*dm, "CostWithOutDiscount"));
        // No service totals without service detail.
        EXPECT_EQ(sheet.Find("A", Caption(*dm, "TotalService")), 0);
        const int total = sheet.Find("A", Caption(*dm, "TotalReport"));
        ASSERT_GT(total, 0);
        double before = 0;
        for (const auto& l : levels) before += Num(l[1]);
        EXPECT_NEAR(sheet.Number("G", total), before, 1e-6);
        // Row 4 shows the ordered range, lower bound first, with an en dash.
        EXPECT_EQ(sheet.Text("A", 4), Caption(*dm, "PercentOfDiscount") + ": 0 – 5");
    }
    // With the services the column stays, but its totals are blank.
    params.ParamByName("SRVDetail")->SetAsBoolean(true);
    auto detailed = Run<TEXLRuvCrd_DiscountPercent>();
    const TSheetRows sheet = ReadSheet(Save(*detailed, "discounts-services.xlsx"), "DiscountPercent");
    EXPECT_EQ(sheet.Text("G", 5), Caption(*detailed, "Count"));
    for (const std::string key : {"TotalService", "TotalCard", "TotalReport"}) {
        const int row = sheet.Find("A", Caption(*detailed, key));
        ASSERT_GT(row, 0) << key;
        // Each total row has no cell in G, while H still holds a number.
        EXPECT_EQ(sheet.Cell("G", row).Type, "none") << key;
        EXPECT_EQ(sheet.Cell("H", row).Type, "n") << key;
    }
}

// ---- servicings at a discount change (entry 6)

TEST_F(BonusReportsTest, LevelChangesAreTheRowsWhoseLevelDiffersFromTheRowKeptBefore) {
    SendCards(SomeCards(4));
    params.ParamByName("SUMAmount")->SetAsBoolean(false);
    // Runs over the whole year, which contains the loyalty cards' level changes.
    auto dm = RunOver<TEXLRuvCrd_TrnOfLevelDiscount>(yearBegin, yearEnd);
    // Percents are shown with one decimal.
    EXPECT_EQ(dm->PercentFormat, "#,##0.0");
    // The servicings in the report's order, and the changes picked out of them here.
    const auto all = Rows(
        "SELECT c.NAME, t.CLIENT_ID, cl.NAME, coalesce(cl.PHONE, ''), t.DATEOF, t.DISCOUNT_PERCENT, "
        "t.BEFORE_SUMPRICE FROM SERVICING t JOIN CARD c ON c.ID_CARD = t.ID_CARD JOIN CLIENT cl ON "
        "cl.ID = t.CLIENT_ID WHERE t.DATEOF BETWEEN ?1 AND ?2 AND t.IS_IBS = 0 AND c.NAME IN (" +
            cardList + ") ORDER BY c.NAME, t.CLIENT_ID, t.DATEOF, t.ID_TRN",
        yearBegin, yearEnd);
    std::vector<std::vector<std::string>> kept;
    // The last kept level starts at 0 and is not reset per card or client. Leading 0 % rows are
    // skipped, and a card's first row is kept only if it differs from the level kept last.
    double last = 0;
    for (const auto& r : all) {
        // Levels are compared after rounding to one decimal. For 0, 5, 5, 7 the kept rows are 5
        // and 7.
        const double level = std::round(Num(r[5]) * 10) / 10;
        if (level == last) continue;
        kept.push_back(r);
        last = level;
    }
    // More than four changes, so the comparison covers several cards.
    ASSERT_GT(kept.size(), 4u);
    ASSERT_EQ(dm->DS->RecordCount(), static_cast<int>(kept.size()));
    std::size_t i = 0;
    std::set<std::size_t> phones;
    for (dm->DS->First(); !dm->DS->Eof(); dm->DS->Next(), ++i) {
        const auto& k = kept[i];
        EXPECT_EQ(dm->DS->FieldByName("GRAPH_NUM")->GetAsFloat(), Num(k[0]));
        // The client appears as its id in brackets, followed by its name.
        EXPECT_EQ(dm->DS->FieldByName("CLIENT_FULLNAME")->GetAsString(), "[" + k[1] + "] " + k[2]);
        EXPECT_EQ(dm->DS->FieldByName("PHONE")->GetAsString(), FormatPhone(k[3]));
        EXPECT_NEAR(dm->DS->FieldByName("DATEOF")->GetAsFloat(), Num(k[4]), 1e-9);
        EXPECT_EQ(dm->DS->FieldByName("DISCOUNT_PERCENT")->GetAsString(), RoundedPercentText(Num(k[5]), 1));
        // Collects phone lengths; the assertion below needs at least one seven-digit number among
        // the kept rows.
        phones.insert(k[3].size());
    }
    EXPECT_TRUE(phones.count(7)) << "no seven-digit telephone among the cards";
    for (const char* ext : {".xlsx", ".xls"}) {
        SCOPED_TRACE(ext);
        const TSheetRows sheet = ReadSheet(Save(*dm, std::string("levels") + ext), "TrnOfLevelDiscount");
        // Without quantity totals column H went: the sum without discount stands there.
        EXPECT_EQ(sheet.Text("H", 5), Caption(*dm, "CostWithOutDiscount"));
        // Rows with a date cell in column C, from row 10 to the last, are the change rows, in
        // order.
        const std::vector<int> rows = sheet.Rows("C", "d", 10, sheet.Last);
        ASSERT_EQ(rows.size(), kept.size());
        for (std::size_t r = 0; r < rows.size(); ++r) {
            EXPECT_EQ(sheet.Text("E", rows[r]), RoundedPercentText(Num(kept[r][5]), 1));
            EXPECT_NEAR(sheet.Number("H", rows[r]), Num(kept[r][6]), 1e-9);
        }
        // Each client's heading, then its telephone and address.
        const int client = sheet.Find("A", Caption(*dm, "Client") + ": [" + kept.front()[1] + "]");
        ASSERT_GT(client, 0);
        // rfind at position 0 checks a prefix: the row under the client heading begins with the
        // formatted phone.
        EXPECT_EQ(sheet.Text("A", client + 1).rfind(FormatPhone(kept.front()[3]), 0), 0u)
            << sheet.Text("A", client + 1);
    }
}

TEST_F(BonusReportsTest, LevelChangesKeepFiveAndSevenOfZeroFiveFiveSevenAndDropALoneChange) {
    TTempFolder dir;
    // A private copy of the demo database, so inserted servicings and phone edits stay inside this
    // test.
    auto* s = reporttest::Session(owner.c, reporttest::DemoCopy(dir));
    // Two cards with servicings of their own in 2026, when the demo has none.
    const auto two = Rows(
        "SELECT c.NAME, c.ID_CARD, c.CLIENT_ID FROM CARD c WHERE c.CLIENT_ID IS NOT NULL AND ?1 < ?2 "
        "ORDER BY c.NAME LIMIT 2",
        begin, end, s);
    // Inserts one servicing per percent on consecutive days from the first of the month, each id
    // one past the current maximum. The percent p also fixes two amounts, 500 - 5p and 5p; p = 7
    // gives 465 and 35.
    auto servicings = [&](const std::vector<std::string>& card, std::initializer_list<double> percents) {
        int day = 1;
        for (double p : percents)
            reporttest::Exec(s, "INSERT INTO SERVICING SELECT max(ID_TRN) + 1, " + card[1] + ", " + card[2] +
                                    ", 1, 1, 1, 1, " + std::to_string(rtl::EncodeDate(2026, 1, day++).Value()) +
                                    ", 10, 50, 50, 500, 50, 500 - 5 * " + std::to_string(p) + ", 5 * " +
                                    std::to_string(p) + ", " + std::to_string(p) + ", '%', 0, 0, 0 FROM SERVICING");
    };
    // From 0, 5, 5, 7 the report keeps 5 and 7: the 0 equals the start and the second 5 repeats.
    servicings(two[0], {0, 5, 5, 7});
    // From 0, 0, 3 there is a single change, which the report drops.
    servicings(two[1], {0, 0, 3});
    // A seven-digit phone, which the report formats with a blank area code.
    reporttest::Exec(s, "UPDATE CLIENT SET PHONE = '1234567' WHERE ID = " + two[0][2]);
    const rtl::TDateTime from = rtl::EncodeDate(2026, 1, 1), to = rtl::EncodeDate(2026, 1, 31);

    SendCards({std::stoll(two[0][0])}, s);
    auto dm = RunOver<TEXLRuvCrd_TrnOfLevelDiscount>(from, to, s);
    ASSERT_EQ(dm->DS->RecordCount(), 2);
    dm->DS->First();
    EXPECT_EQ(dm->DS->FieldByName("DISCOUNT_PERCENT")->GetAsString(), "5,0");
    // The seven-digit number behind its label, closed by its semicolon.
    EXPECT_EQ(dm->DS->FieldByName("PHONE")->GetAsString(), TranslateAplText(rstr_ShortTelephone) + ":(    ) 123-4567;");
    dm->DS->Next();
    EXPECT_EQ(dm->DS->FieldByName("DISCOUNT_PERCENT")->GetAsString(), "7,0");

    // A single change is none: nothing is left.
    SendCards({std::stoll(two[1][0])}, s);
    auto lone = RunOver<TEXLRuvCrd_TrnOfLevelDiscount>(from, to, s);
    EXPECT_EQ(lone->DS->RecordCount(), 0);
    // An empty result is reported as no data.
    EXPECT_TRUE(lone->IsNoData());

    // An empty telephone stays empty.
    reporttest::Exec(s, "UPDATE CLIENT SET PHONE = NULL WHERE ID = " + two[0][2]);
    // The cards are sent again and the report rerun, so it picks up the NULL phone.
    SendCards({std::stoll(two[0][0])}, s);
    auto none = RunOver<TEXLRuvCrd_TrnOfLevelDiscount>(from, to, s);
    ASSERT_EQ(none->DS->RecordCount(), 2);
    // A NULL phone gives empty text, with no label or parentheses.
    EXPECT_EQ(none->DS->FieldByName("PHONE")->GetAsString(), "");
}

// ---- written-off bonuses (entry 8)

TEST_F(BonusReportsTest, WrittenOffBonusesPerCardShowTheAmountNegativeAndTotalAsSQL) {
    SendCards(SomeCards(30));
    // Over the whole year, on thirty sample cards plus the loyalty cards.
    auto dm = RunOver<TEXLWrittenOfBonus>(yearBegin, yearEnd);
    EXPECT_EQ(dm->exlrptMain->Name(), "exlrptMain");
    // EXLReport is the exlrptMain component itself, not a copy.
    EXPECT_EQ(dm->EXLReport, dm->exlrptMain);
    EXPECT_EQ(dm->GetMainQuery(), dm->SP_WRITTEN_OF_BONUS);  // found by the base
    const std::string from =
        " FROM WRITTEN_BONUS w JOIN CARD c ON c.ID_CARD = w.ID_CARD WHERE w.DATE_OF BETWEEN ?1 "
        "AND ?2 AND c.NAME IN (" +
        cardList + ")";
    // Expected rows in the report's order: card, date, id.
    const auto rows = Rows("SELECT c.NAME, w.ADDED_BONUS, w.DISCONT_TYPE" + from + " ORDER BY c.NAME, w.DATE_OF, w.ID",
                           yearBegin, yearEnd);
    const auto perCard =
        Rows("SELECT c.NAME, sum(w.ADDED_BONUS)" + from + " GROUP BY c.NAME ORDER BY c.NAME", yearBegin, yearEnd);
    // Write-offs on more than two cards, so several card blocks are checked.
    ASSERT_GT(perCard.size(), 2u);
    ASSERT_EQ(dm->DS->RecordCount(), static_cast<int>(rows.size()));
    std::size_t i = 0;
    double total = 0;
    for (dm->DS->First(); !dm->DS->Eof(); dm->DS->Next(), ++i) {
        EXPECT_EQ(dm->DS->FieldByName("card_number")->GetAsFloat(), Num(rows[i][0]));
        // The report shows the written-off amount negated, e.g. 150 becomes -150; the SQL sum
        // stays positive.
        EXPECT_NEAR(dm->DS->FieldByName("added_bonus")->GetAsFloat(), -Num(rows[i][1]), 1e-9);
        EXPECT_EQ(dm->DS->FieldByName("discont_type")->GetAsString(), rows[i][2]);
        total += Num(rows[i][1]);
    }
    for (const char* ext : {".xlsx", ".xls"}) {
        SCOPED_TRACE(ext);
        const TSheetRows sheet = ReadSheet(Save(*dm, std::string("written-off") + ext), "WrittenOfBonus");
        // Card blocks start after row 7; each card number stands in column C of its heading.
        int from = 7;
        for (const auto& c : perCard) {
            const int heading = sheet.Find("C", c[0], from);
            ASSERT_GT(heading, 0) << c[0];
            const int footer = sheet.Find("A", Caption(*dm, "TotalCard"), heading);
            ASSERT_GT(footer, heading);
            // Card totals in column H are negated as well.
            EXPECT_NEAR(sheet.Number("H", footer), -Num(c[1]), 1e-6) << c[0];
            from = footer + 1;
        }
        // The grand total is the total caption plus a colon, searched after the last card block.
        const int sum = sheet.Find("A", Caption(*dm, "Total") + ":", from);
        ASSERT_GT(sum, 0);
        EXPECT_NEAR(sheet.Number("H", sum), -total, 1e-6);
    }
}

TEST_F(BonusReportsTest, AnAddedBonusOfOneHundredFiftyShowsAsMinusOneHundredFifty) {
    TTempFolder dir;
    // Works on a database copy, so the inserted write-off stays inside this test.
    auto* s = reporttest::Session(owner.c, reporttest::DemoCopy(dir));
    const auto card = Rows("SELECT NAME, ID_CARD FROM CARD WHERE ?1 < ?2 ORDER BY NAME LIMIT 1", begin, end, s).front();
    // coalesce makes the new id 1 when the table is empty. The + 0.5 puts the write-off at midday,
    // inside the month's period.
    reporttest::Exec(s, "INSERT INTO WRITTEN_BONUS SELECT coalesce(max(ID), 0) + 1, " + card[1] + ", " +
                            std::to_string(rtl::EncodeDate(2026, 2, 3).Value() + 0.5) +
                            ", 1, 1, 400, 150, 250, 320, 'Оплата бонусами' FROM WRITTEN_BONUS");
    SendCards({std::stoll(card[0])}, s);
    // Only this card and a one-month period, so the single inserted row is the whole data set.
    auto dm = RunOver<TEXLWrittenOfBonus>(rtl::EncodeDate(2026, 2, 1), rtl::EncodeDate(2026, 2, 28), s);
    ASSERT_EQ(dm->DS->RecordCount(), 1);
    // The inserted 400, 150 and 250 come back as before bonus, added bonus (negated) and current
    // bonus.
    EXPECT_EQ(dm->DS->FieldByName("added_bonus")->GetAsFloat(), -150);
    EXPECT_EQ(dm->DS->FieldByName("before_bonus")->GetAsFloat(), 400);
    EXPECT_EQ(dm->DS->FieldByName("current_bonus")->GetAsFloat(), 250);
    const TSheetRows sheet = ReadSheet(Save(*dm, "one-write-off.xls"), "WrittenOfBonus");
    // The first date cell in column B from row 7 marks the write-off row.
    const int row = sheet.Rows("B", "d", 7, sheet.Last).front();
    EXPECT_EQ(sheet.Number("H", row), -150);
    // Column F shows the write-off type text exactly as it was inserted.
    EXPECT_EQ(sheet.Text("F", row), "Оплата бонусами");
}

}  // namespace
