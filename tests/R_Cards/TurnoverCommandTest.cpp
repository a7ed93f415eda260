// The turnover reports through the real program, as a scheduled job makes them: console
// run drives the card window over every card of March with the reports' options set on
// their pages, console report makes each without the window; each saved workbook is
// checked strictly, read back, and its report totals held against the same sums in SQL
// on the database; bad input is named, exits non-zero and writes nothing.
#include "CardReportFixture.h"
#include "ConsoleProgram.h"

#include "ora/Engine.h"

#include <gtest/gtest.h>

#include <cstdlib>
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
    TRun Report(const std::string& args, const std::string& db = Db()) {
        return ConsoleProgram("report --db '" + db + "' --cards all" + period + " " + args);
    }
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
    // SQL over March's servicings (servicing t, service s, point p).
    double Sql(const std::string& what, const std::string& condition) {
        auto db = ora::OpenSQLiteConnection(Db());
        auto st =
            db->Prepare("SELECT " + what +
                        " FROM SERVICING t JOIN SERVICE s ON s.ID_SERVICE = t.ID_SERVICE JOIN POS p ON p.ID_POS = "
                        "t.ID_POS WHERE t.DATEOF >= ?1 AND t.DATEOF < ?2 AND " +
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

    // By the operator's words: entry 3 with service detail over three points chosen in
    // their dialog, without bonuses or quantity totals (the report by points and
    // services); entry 13 with one oil product chosen.
    r = Run("--all --report 3 --report 13" + period +
            " --service-detail --no-bonus --points 1,2,3 --oil-services 1 --save '" + second + "'");
    ASSERT_EQ(r.Code, 0) << r.Output;
    sheets = Sheets(second);
    ASSERT_EQ(sheets.size(), 2u) << r.Output;
    ExpectTotals(sheets.at("TurnOver_POS_Services"), total,
                 {{"F", "count(*)"}, {"H", "sum(t.BEFORE_SUMPRICE)"}, {"J", "sum(t.AFTER_SUMPRICE)"}},
                 noGoods + " AND t.ID_POS IN (1, 2, 3)");
    const TSheetRows& detail = sheets.at("TurnOver_POS_Services");
    EXPECT_EQ(detail.Cell("K", 7).Type, "none");                            // no bonus column
    EXPECT_EQ(detail.Cell("G", detail.Find("A", total, 10)).Type, "none");  // no quantity total
    ExpectTotals(sheets.at("TurnOilGoods"), "Итого:", {{"C", "count(*)"}, {"D", "sum(t.AMOUNT)"}}, "t.ID_SERVICE = 1");
    ExpectTotals(sheets.at("TurnOilGoods"), "Итого:", {{"H", "count(*)"}}, "s.SERVICE_TYPE = 'goods'");
}

TEST_F(TurnoverCommandTest, ReportMakesEachTurnoverReportWithTotalsEqualToSQL) {
    const std::string total = "Итого по отчёту:", noGoods = "t.IS_IBS = 0";
    const struct {
        std::string Options, Sheet, Label, Condition;
        std::map<std::string, std::string> Columns;
    } runs[] = {
        {"--entry 1 --totals-only --client-detail --written-bonus --sum-amount",
         "TrnResult",
         total,
         noGoods,
         {{"H", "sum(t.AMOUNT)"},
          {"I", "sum(t.BEFORE_SUMPRICE)"},
          {"J", "sum(t.DISCOUNT)"},
          {"K", "sum(t.AFTER_SUMPRICE)"}}},
        {"--entry 2 --goods --bonus --service-totals --pos own-emitent",
         "TurnOver_Services",
         total,
         "p.ID_EMITENT = 1",
         {{"F", "count(*)"}, {"H", "sum(t.BEFORE_SUMPRICE)"}, {"I", "sum(t.DISCOUNT)"}, {"K", "sum(t.BONUS)"}}},
        {"--entry 3 --points 1,2,3,5,8,13 --bonus --sum-amount",
         "TurnOver_POS",
         total,
         noGoods + " AND t.ID_POS IN (1, 2, 3, 5, 8, 13)",
         {{"E", "count(*)"}, {"F", "sum(t.AMOUNT)"}, {"I", "sum(t.AFTER_SUMPRICE)"}, {"J", "sum(t.BONUS)"}}},
        {"--entry 3 --service-detail",
         "TurnOver_POS_Services",
         total,
         noGoods,
         {{"F", "count(*)"}, {"H", "sum(t.BEFORE_SUMPRICE)"}, {"J", "sum(t.AFTER_SUMPRICE)"}}},
        {"--entry 13 --oil-services 1,2 --goods-services all",
         "TurnOilGoods",
         "Итого:",
         "t.ID_SERVICE IN (1, 2)",
         {{"C", "count(*)"}, {"D", "sum(t.AMOUNT)"}, {"E", "sum(t.BEFORE_SUMPRICE)"}, {"F", "sum(t.DISCOUNT)"}}},
    };
    for (const auto& run : runs) {
        for (const char* ext : {".xlsx", ".xls"}) {
            SCOPED_TRACE(run.Options + " " + ext);
            const std::string file = out / (run.Sheet + ext);
            const TRun r = Report(run.Options + " --out '" + file + "'");
            ASSERT_EQ(r.Code, 0) << r.Output;
            EXPECT_NE(r.Output.find("saved " + file), std::string::npos) << r.Output;
            const TSheetRows sheet = ReadSheet(file, run.Sheet);
            EXPECT_EQ(sheet.Book.Sheets, std::vector<std::string>{run.Sheet});
            ExpectTotals(sheet, run.Label, run.Columns, run.Condition);
        }
    }
}

// Bad input for these reports: named, a non-zero exit, nothing written.
TEST_F(TurnoverCommandTest, BadInputIsNamedAndWritesNothing) {
    const std::string file = out / "bad.xlsx";
    const struct {
        std::string Args;
        int Code;
        std::string Says;
    } cases[] = {
        {"--entry 3 --points 1,999", 2, "there is no service point 999 in the database"},
        {"--entry 13 --oil-services ДТ", 2, "--oil-services \"ДТ\" is neither \"all\" nor numbers separated by commas"},
        {"--entry 2 --points 1", 2, "--points is an option of entry 3 and 9, not of entry 2"},
        {"--entry 3 --service-totals", 2, "--service-totals is an option of entry 2, not of entry 3"},
        {"--entry 13 --from 2025-03-31 --to 2025-03-01", 2,
         "the period ends (01.03.2025) before it begins (31.03.2025)"},
    };
    for (const auto& c : cases) {
        const TRun r = ConsoleProgram("report --db '" + Db() + "' --cards all " +
                                      (c.Args.find("--from") == std::string::npos ? period + " " : std::string()) +
                                      c.Args + " --out '" + file + "'");
        EXPECT_EQ(r.Code, c.Code) << c.Args << "\n" << r.Output;
        EXPECT_NE(r.Output.find(c.Says), std::string::npos) << c.Args << "\n" << r.Output;
    }
    // A template without the report's sheet: the servicings' sheets alone.
    const std::string db = out / "copy.db";
    fs::copy_file(Db(), db);
    TTempFolder templates;
    {
        auto conn = ora::OpenSQLiteConnection(db, {false, 2000});
        conn->Execute("UPDATE PARAMS SET VALUE = '" + templates.Path() + "' WHERE NAME = 'COM_SETTINGS&RepTmpltFldr'");
    }
    const std::string script = templates / "strip.py";
    WriteFile(script,
              "import sys, openpyxl\nwb = openpyxl.load_workbook(sys.argv[1])\nfor n in wb.sheetnames:\n"
              "    if n not in ('TrnDetail_Flat', 'TrnDetail', 'TrnFlat'): del wb[n]\nwb.save(sys.argv[2])\n");
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + script + "' '" + CR_TEMPLATES "/RUV_CardRep.xlsx' '" +
                           templates.Path() + "RUV_CardRep.xlsx'")
                              .c_str()),
              0);
    const TRun r = Report("--entry 2 --out '" + file + "'", db);
    EXPECT_EQ(r.Code, 1) << r.Output;
    EXPECT_NE(r.Output.find("TurnOver_Services"), std::string::npos) << r.Output;
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(std::distance(fs::directory_iterator(out.Path()), {}), 1);  // the database's copy alone
}

}  // namespace
