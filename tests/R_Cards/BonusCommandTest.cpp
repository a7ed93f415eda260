// The bonus and discount reports through the real program: console report makes each of
// them over every card as .xlsx and .xls with its options, and refuses bad values naming
// them without writing anything; console run makes them through the window with the same
// words, and a discount range that does not rise gets the window's warning and no report.
// Every workbook is checked strictly and read back; its totals are held against SQL on
// the database and the discount totals against the servicings report's.
#include "CardReportFixture.h"
#include "ConsoleProgram.h"

#include "R_Cards/uEXLRuvCrd_DiscountPercent.h"
#include "ora/Engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

namespace {

namespace fs = std::filesystem;
using cardreports::ReadSheet;
using cardreports::TSheetRows;

class BonusCommandTest : public ::testing::Test {
protected:
    static std::string Db() { return ConsoleDemoDb(); }
    TRun Report(int entry, const std::string& options, const std::string& file) {
        return ConsoleProgram("report --db '" + Db() + "' --entry " + std::to_string(entry) + " --cards all " +
                              options + " --out '" + file + "'");
    }
    // A number of SQL over the database, the period (?1, ?2) March.
    double Sql(const std::string& sql) {
        auto db = ora::OpenSQLiteConnection(Db());
        auto st = db->Prepare(sql);
        st->Bind(1, rtl::EncodeDate(2025, 3, 1).Value());
        st->Bind(2, rtl::EncodeDate(2025, 4, 1).Value());
        st->Step();
        return st->ColumnFloat(0);
    }
    // The row whose column A starts with the label.
    static int Row(const TSheetRows& sheet, const std::string& label) {
        const int row = sheet.Find("A", label, 5);
        EXPECT_GT(row, 0) << sheet.Sheet << " has no row " << label;
        return row;
    }
    std::map<std::string, TSheetRows> Sheets(const std::string& folder) {
        std::map<std::string, TSheetRows> sheets;
        for (const auto& e : fs::directory_iterator(folder)) {
            const std::string file = e.path().string();
            const std::vector<std::string> names = xltest::ReadBack(file).Sheets;
            EXPECT_EQ(names.size(), 1u) << file;
            if (names.size() == 1) sheets.emplace(names[0], ReadSheet(file, names[0]));
        }
        return sheets;
    }

    TTempFolder out;
    const std::string march = " --from 2025-03-01 --to 2025-03-31";
    const std::string inMarch = " t.DATEOF >= ?1 AND t.DATEOF < ?2 AND t.IS_IBS = 0";
};

TEST_F(BonusCommandTest, ReportMakesEachBonusReportWithTotalsEqualToSQL) {
    for (const char* ext : {".xlsx", ".xls"}) {
        SCOPED_TRACE(ext);
        const std::string e(ext);
        // Current bonuses by scheme, with no period.
        TRun r = Report(4, "--order scheme", out / ("bonus" + e));
        ASSERT_EQ(r.Code, 0) << r.Output;
        EXPECT_NE(r.Output.find("as they stand, cards 56, rows 56"), std::string::npos) << r.Output;
        TSheetRows sheet = ReadSheet(out / ("bonus" + e), "CurrentBonus");
        EXPECT_TRUE(sheet.Hidden("F"));
        int total = Row(sheet, "Итого по отчёту:");
        EXPECT_NEAR(sheet.Number("J", total), Sql("SELECT sum(CURRENT_BONUS) FROM CARD WHERE ?1 < ?2"), 1e-6);
        EXPECT_NEAR(sheet.Number("K", total), Sql("SELECT sum(BONUS_REMAINED) FROM CARD WHERE ?1 < ?2"), 1e-6);

        // Discounts per service in whole percents up to 5 %.
        r = Report(5, "--service-detail --round 0 --discount 0-5 --sum-amount" + march, out / ("discounts" + e));
        ASSERT_EQ(r.Code, 0) << r.Output;
        sheet = ReadSheet(out / ("discounts" + e), "DiscountPercent");
        total = Row(sheet, "Итого по отчёту:");
        const std::string upTo5 = " FROM SERVICING t WHERE" + inMarch + " AND t.DISCOUNT_PERCENT <= 5";
        EXPECT_NEAR(sheet.Number("G", total), Sql("SELECT sum(t.AMOUNT)" + upTo5), 1e-6);
        EXPECT_NEAR(sheet.Number("H", total), Sql("SELECT sum(t.BEFORE_SUMPRICE)" + upTo5), 1e-6);
        EXPECT_NEAR(sheet.Number("I", total), Sql("SELECT sum(t.DISCOUNT)" + upTo5), 1e-6);
        EXPECT_GT(sheet.Find("A", "Итого по услуге:", 10), 0);
        EXPECT_EQ(sheet.Text("A", 4), "Процент скидки: 0 – 5");

        // The servicings at a discount change: as many as picked out of the servicings here.
        r = Report(6, "--round 1" + march, out / ("levels" + e));
        ASSERT_EQ(r.Code, 0) << r.Output;
        sheet = ReadSheet(out / ("levels" + e), "TrnOfLevelDiscount");
        {
            auto db = ora::OpenSQLiteConnection(Db());
            auto st =
                db->Prepare("SELECT t.DISCOUNT_PERCENT FROM SERVICING t JOIN CARD c ON c.ID_CARD = t.ID_CARD WHERE" +
                            inMarch + " ORDER BY c.NAME, t.CLIENT_ID, t.DATEOF, t.ID_TRN");
            st->Bind(1, rtl::EncodeDate(2025, 3, 1).Value());
            st->Bind(2, rtl::EncodeDate(2025, 4, 1).Value());
            int kept = 0;
            double last = 0;
            while (st->Step()) {
                const double level = std::round(st->ColumnFloat(0) * 10) / 10;
                if (level != last) ++kept, last = level;
            }
            ASSERT_GT(kept, 1);
            EXPECT_EQ(static_cast<int>(sheet.Rows("C", "d", 10, sheet.Last).size()), kept);
        }
        EXPECT_EQ(sheet.Text("H", 5), "Стоимость без скидки");  // the quantity went without --sum-amount
        // Written-off bonuses, negative.
        r = Report(8, march, out / ("written-off" + e));
        ASSERT_EQ(r.Code, 0) << r.Output;
        sheet = ReadSheet(out / ("written-off" + e), "WrittenOfBonus");
        total = Row(sheet, "Итого:");
        EXPECT_NEAR(sheet.Number("H", total),
                    -Sql("SELECT sum(w.ADDED_BONUS) FROM WRITTEN_BONUS w WHERE w.DATE_OF >= ?1 AND w.DATE_OF < ?2"),
                    1e-6);
    }
    // The discount report counts the servicings the servicings report does.
    ASSERT_EQ(Report(0, "--sum-amount" + march, out / "servicings.xlsx").Code, 0);
    ASSERT_EQ(Report(5, "--sum-amount" + march, out / "all-discounts.xlsx").Code, 0);
    const TSheetRows trn = ReadSheet(out / "servicings.xlsx", "TrnDetail_Flat");
    const TSheetRows discounts = ReadSheet(out / "all-discounts.xlsx", "DiscountPercent");
    const int a = Row(trn, "Итого:"), b = Row(discounts, "Итого по отчёту:");
    EXPECT_NEAR(discounts.Number("G", b), trn.Number("K", a), 1e-6);  // quantity
    EXPECT_NEAR(discounts.Number("H", b), trn.Number("L", a), 1e-6);  // without discount
    EXPECT_NEAR(discounts.Number("I", b), trn.Number("N", a), 1e-6);  // discount
    EXPECT_NEAR(discounts.Number("J", b), trn.Number("M", a), 1e-6);  // with discount
}

TEST_F(BonusCommandTest, ReportRefusesBadValuesNamingThemAndWritesNothing) {
    const struct {
        int Entry;
        std::string Options, Named;
    } cases[] = {
        {5, "--round 6" + march, "--round \"6\" is not a whole number from 0 to 5"},
        {6, "--round -1" + march, "--round \"-1\" is not a whole number from 0 to 5"},
        {4, "--order sideways", "--order \"sideways\" is not an order of the cards (number, scheme)"},
        {5, "--discount 50-50" + march, "--discount \"50-50\": the range must begin below its end"},
        {5, "--order scheme" + march, "--order is an option of entry 4, not of entry 5"},
        {8, "--round 2" + march, "--round is an option of entry 5 and 6, not of entry 8"},
        {4, "--from 2025-03-01", "--to DATE is missing"},
    };
    for (const auto& c : cases) {
        const std::string file = out / "refused.xlsx";
        const TRun r = Report(c.Entry, c.Options, file);
        EXPECT_EQ(r.Code, 2) << c.Options << "\n" << r.Output;
        EXPECT_NE(r.Output.find(c.Named), std::string::npos) << c.Options << "\n" << r.Output;
        EXPECT_FALSE(fs::exists(file)) << c.Options;
    }
    EXPECT_TRUE(fs::is_empty(out.Path()));
}

TEST_F(BonusCommandTest, RunMakesThemThroughTheWindowAndTheWindowRefusesARangeThatDoesNotRise) {
    const std::string made = out / "made", refused = out / "refused";
    fs::create_directories(made);
    fs::create_directories(refused);
    TRun r = ConsoleProgram("run --db '" + Db() + "' --all --report 4 --report 5 --report 6 --report 8" + march +
                            " --order scheme --round 0 --service-detail --discount 0-5 --save '" + made + "'");
    ASSERT_EQ(r.Code, 0) << r.Output;
    std::map<std::string, TSheetRows> sheets = Sheets(made);
    ASSERT_EQ(sheets.size(), 4u) << r.Output;
    EXPECT_TRUE(sheets.at("CurrentBonus").Hidden("F"));
    const TSheetRows& discounts = sheets.at("DiscountPercent");
    const int total = Row(discounts, "Итого по отчёту:");
    EXPECT_NEAR(discounts.Number("H", total),
                Sql("SELECT sum(t.BEFORE_SUMPRICE) FROM SERVICING t WHERE" + inMarch + " AND t.DISCOUNT_PERCENT <= 5"),
                1e-6);
    EXPECT_GT(discounts.Find("A", "Итого по услуге:", 10), 0);
    for (const char* sheet : {"TrnOfLevelDiscount", "WrittenOfBonus"}) EXPECT_EQ(sheets.count(sheet), 1u) << sheet;

    // The window's own range edits set to a range that does not rise.
    r = ConsoleProgram("run --db '" + Db() + "' --all --report 5" + march +
                       " --set numedtDscntRange1=50 --set numedtDscntRange2=50 --save '" + refused + "'");
    EXPECT_EQ(r.Code, 1) << r.Output;
    EXPECT_NE(r.Output.find("неверно задан диапазон скидки"), std::string::npos) << r.Output;
    EXPECT_TRUE(fs::is_empty(refused)) << r.Output;
    // The command line's range is refused before the window opens.
    r = ConsoleProgram("run --db '" + Db() + "' --all --report 5" + march + " --discount 5-1 --save '" + refused + "'");
    EXPECT_EQ(r.Code, 2) << r.Output;
    EXPECT_NE(r.Output.find("--discount \"5-1\": the range must begin below its end"), std::string::npos) << r.Output;
    r = ConsoleProgram("run --db '" + Db() + "' --all --report 4 --order up --save '" + refused + "'");
    EXPECT_EQ(r.Code, 2) << r.Output;
    EXPECT_NE(r.Output.find("--order \"up\" is not an order of the cards the window offers (number, scheme)"),
              std::string::npos)
        << r.Output;
    EXPECT_TRUE(fs::is_empty(refused));
}

}  // namespace
