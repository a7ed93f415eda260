// The turnover reports through the real program, as a scheduled job makes them: console
// run drives the card window over every card of March with the reports' options set on
// their pages; each saved workbook is checked strictly, read back, and its report totals
// held against the same sums in SQL on the database.
#include "CardReportFixture.h"
#include "ConsoleProgram.h"

#include "ora/Engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace {

namespace fs = std::filesystem;
using cardreports::ReadSheet;
using cardreports::TSheetRows;

class TurnoverCommandTest : public ::testing::Test {
protected:
    static std::string Db() { return ConsoleDemoDb(); }
    TRun Run(const std::string& args) { return ConsoleProgram("run --db '" + Db() + "' " + args); }
    // The saved workbooks by their sheet.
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
    // SQL over March's servicings (servicing t, service s).
    double Sql(const std::string& what, const std::string& condition) {
        auto db = ora::OpenSQLiteConnection(Db());
        auto st = db->Prepare("SELECT " + what +
                              " FROM SERVICING t JOIN SERVICE s ON s.ID_SERVICE = t.ID_SERVICE WHERE t.DATEOF >= ?1 "
                              "AND t.DATEOF < ?2 AND " +
                              condition);
        st->Bind(1, rtl::EncodeDate(2025, 3, 1).Value());
        st->Bind(2, rtl::EncodeDate(2025, 4, 1).Value());
        st->Step();
        return st->ColumnFloat(0);
    }
    // The report's total row (found by its label in column A), its columns against SQL.
    void ExpectTotals(const TSheetRows& sheet, const std::string& label,
                      const std::map<std::string, std::string>& columns, const std::string& condition) {
        const int row = sheet.Find("A", label, 10);
        ASSERT_GT(row, 0) << sheet.Sheet;
        for (const auto& [col, sql] : columns)
            EXPECT_NEAR(sheet.Number(col, row), Sql(sql, condition), 1e-6) << sheet.Sheet << " " << col << row;
    }

    TTempFolder out;
    const std::string period = " --from 2025-03-01 --to 2025-03-31";
};

TEST_F(TurnoverCommandTest, RunSavesEachTurnoverReportWithTotalsEqualToSQL) {
    const std::string first = out / "first", second = out / "second";
    fs::create_directories(first);
    fs::create_directories(second);
    // Entry 1 totals only (the window's default), 2 with its totals per service and the
    // bonuses, 3 by service points, 13 over every oil product and goods.
    TRun r =
        Run("--all --report 1 --report 2 --report 3 --report 13" + period +
            " --set chkShowTotalOfService=1 --set ChBoxBNSDetail1=1 --set ChBoxSumAmount1=1 --save '" + first + "'");
    ASSERT_EQ(r.Code, 0) << r.Output;
    std::map<std::string, TSheetRows> sheets = Sheets(first);
    ASSERT_EQ(sheets.size(), 4u) << r.Output;
    const std::string noGoods = "t.IS_IBS = 0", total = "Итого по отчёту:";
    ExpectTotals(sheets.at("TrnResult"), total,
                 {{"C", "count(*)"},
                  {"H", "sum(t.AMOUNT)"},
                  {"I", "sum(t.BEFORE_SUMPRICE)"},
                  {"J", "sum(t.DISCOUNT)"},
                  {"K", "sum(t.AFTER_SUMPRICE)"}},
                 noGoods);
    // The bonus detail and the quantities are options shared by entries 2 and 3.
    const std::map<std::string, std::string> sums = {
        {"F", "count(*)"},        {"G", "sum(t.AMOUNT)"},         {"H", "sum(t.BEFORE_SUMPRICE)"},
        {"I", "sum(t.DISCOUNT)"}, {"J", "sum(t.AFTER_SUMPRICE)"}, {"K", "sum(t.BONUS)"}};
    ExpectTotals(sheets.at("TurnOver_Services"), total, sums, noGoods);
    EXPECT_GT(sheets.at("TurnOver_Services").Find("A", "Итого по услугам:", 10), 0);
    ExpectTotals(sheets.at("TurnOver_POS"), total,
                 {{"E", "count(*)"},
                  {"F", "sum(t.AMOUNT)"},
                  {"G", "sum(t.BEFORE_SUMPRICE)"},
                  {"H", "sum(t.DISCOUNT)"},
                  {"I", "sum(t.AFTER_SUMPRICE)"},
                  {"J", "sum(t.BONUS)"}},
                 noGoods);
    ExpectTotals(sheets.at("TurnOilGoods"),
                 "Итого:", {{"C", "count(*)"}, {"D", "sum(t.AMOUNT)"}, {"E", "sum(t.BEFORE_SUMPRICE)"}},
                 "s.SERVICE_TYPE = 'oil'");
    ExpectTotals(sheets.at("TurnOilGoods"),
                 "Итого:", {{"H", "count(*)"}, {"I", "sum(t.BEFORE_SUMPRICE)"}, {"J", "sum(t.DISCOUNT)"}},
                 "s.SERVICE_TYPE = 'goods'");

    // Entry 3 with service detail, without bonuses or quantity totals: the report by
    // points and services.
    r = Run("--all --report 3" + period + " --set ChBoxSRVDetail1=1 --set ChBoxBNSDetail2=0 --save '" + second + "'");
    ASSERT_EQ(r.Code, 0) << r.Output;
    sheets = Sheets(second);
    ASSERT_EQ(sheets.size(), 1u) << r.Output;
    ExpectTotals(sheets.at("TurnOver_POS_Services"), total,
                 {{"F", "count(*)"}, {"H", "sum(t.BEFORE_SUMPRICE)"}, {"J", "sum(t.AFTER_SUMPRICE)"}}, noGoods);
    const TSheetRows& detail = sheets.at("TurnOver_POS_Services");
    EXPECT_EQ(detail.Cell("K", 7).Type, "none");                            // no bonus column
    EXPECT_EQ(detail.Cell("G", detail.Find("A", total, 10)).Type, "none");  // no quantity total
}

}  // namespace
