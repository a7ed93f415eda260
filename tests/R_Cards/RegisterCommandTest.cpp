// The card register, the monthly turnover, the group history and the unserved cards
// through the real program: console report makes each without the window, console run
// drives the card window over every card with the reports' options set on their pages;
// each saved workbook (.xlsx and .xls) is checked strictly, read back and held against
// SQL on the database; bad input is named, exits 2 and writes nothing.
#include "CardReportFixture.h"
#include "ConsoleProgram.h"

#include "ora/Engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;
using cardreports::ReadSheet;
using cardreports::TSheetRows;

class RegisterCommandTest : public ::testing::Test {
protected:
    static std::string Db() { return ConsoleDemoDb(); }
    TRun Report(const std::string& args) { return ConsoleProgram("report --db '" + Db() + "' --cards all " + args); }
    TRun Run(const std::string& args) { return ConsoleProgram("run --db '" + Db() + "' " + args); }
    // Card numbers (or other whole numbers) the query gives, as texts.
    std::set<std::string> Numbers(const std::string& sql) {
        auto db = ora::OpenSQLiteConnection(Db());
        auto st = db->Prepare(sql);
        std::set<std::string> out;
        while (st->Step()) out.insert(std::to_string(st->ColumnInt(0)));
        return out;
    }
    double Sql(const std::string& sql) {
        auto db = ora::OpenSQLiteConnection(Db());
        auto st = db->Prepare(sql);
        st->Step();
        return st->ColumnFloat(0);
    }
    // The card numbers a column of the sheet shows from a row on.
    static std::set<std::string> CardsIn(const TSheetRows& sheet, const std::string& col, int from) {
        std::set<std::string> out;
        for (int r = from; r <= sheet.Last; ++r) {
            const std::string v = sheet.Text(col, r);
            if (v.size() == 16 && v.rfind("78", 0) == 0) out.insert(v);
        }
        return out;
    }
    TTempFolder out;
    const std::string march = " --from 2025-03-01 --to 2025-03-31";
    const std::string inMarch = "t.DATEOF >= 45717 AND t.DATEOF < 45748";  // 01.03.2025 to 01.04.2025
};

TEST_F(RegisterCommandTest, ReportMakesEachOfTheFourEqualToSQL) {
    for (const char* ext : {".xlsx", ".xls"}) {
        SCOPED_TRACE(ext);
        // The register of the lost cards, INN and fax shown, no period needed.
        const std::string reg = out / (std::string("register") + ext);
        TRun r = Report("--entry 7 --card-kind lost --inn --fax --out '" + reg + "'");
        ASSERT_EQ(r.Code, 0) << r.Output;
        EXPECT_NE(r.Output.find("Реестр карт (Утерянные)"), std::string::npos) << r.Output;
        const TSheetRows registered = ReadSheet(reg, "ReestrCard");
        EXPECT_EQ(CardsIn(registered, "B", 9), Numbers("SELECT NAME FROM CARD WHERE ID_CARD_STATE = 4"));
        EXPECT_FALSE(registered.Hidden("H"));
        EXPECT_FALSE(registered.Hidden("I"));

        // The monthly turnover per card and service over the year: each card's footer
        // month by month equals its servicings of that month.
        const std::string months = out / (std::string("months") + ext);
        r = Report("--entry 9 --from 2025-01-01 --to 2025-12-31 --service-detail --out '" + months + "'");
        ASSERT_EQ(r.Code, 0) << r.Output;
        const TSheetRows turnover = ReadSheet(months, "CardMonthTurnoverServices");
        const std::string card =
            *Numbers("SELECT NAME FROM CARD WHERE NAME > 7826030000000000 AND ID_CARD_STATE = 1").begin();
        const int header = turnover.Find("A", card, 10);
        ASSERT_GT(header, 0);
        const int footer = turnover.Find("A", "Итого по карте", header);
        ASSERT_GT(footer, header);
        const char* amounts[] = {"F", "H", "J", "L", "N", "P", "R", "T", "V", "X", "Z", "AB"};
        for (int m = 1; m <= 12; ++m)
            EXPECT_NEAR(turnover.Number(amounts[m - 1], footer),
                        Sql("SELECT coalesce(sum(t.AFTER_SUMPRICE), 0) FROM SERVICING t JOIN CARD c ON c.ID_CARD = "
                            "t.ID_CARD WHERE c.NAME = " +
                            card +
                            " AND t.IS_IBS = 0 AND CAST(strftime('%m', t.DATEOF + "
                            "2415018.5) AS INTEGER) = " +
                            std::to_string(m)),
                        0.006)
                << "month " << m;
        const int total = turnover.Find("A", "Итого:", footer);
        ASSERT_GT(total, 0);
        EXPECT_NEAR(
            turnover.Number("D", total),
            Sql("SELECT sum(AFTER_SUMPRICE) FROM SERVICING WHERE IS_IBS = 0 AND DATEOF >= 45658 AND DATEOF < 46023"),
            1.0);

        // The group history of every card: a row per move.
        const std::string history = out / (std::string("history") + ext);
        r = Report("--entry 10 --out '" + history + "'");
        ASSERT_EQ(r.Code, 0) << r.Output;
        const TSheetRows moves = ReadSheet(history, "CardsGroupsHistory");
        const int count = moves.Find("A", "Итого:", 9);
        ASSERT_GT(count, 0);
        EXPECT_EQ(moves.Number("B", count), Sql("SELECT count(*) FROM CARD_GROUP_HISTORY"));
        EXPECT_EQ(CardsIn(moves, "B", 9), Numbers("SELECT DISTINCT c.NAME FROM CARD_GROUP_HISTORY h JOIN CARD c ON "
                                                  "c.ID_CARD = h.ID_CARD"));

        // The unserved cards of March: every card without a servicing then.
        const std::string unserved = out / (std::string("unserved") + ext);
        r = Report("--entry 11" + march + " --out '" + unserved + "'");
        ASSERT_EQ(r.Code, 0) << r.Output;
        const TSheetRows idle = ReadSheet(unserved, "UnservedCards");
        EXPECT_EQ(CardsIn(idle, "B", 11),
                  Numbers("SELECT c.NAME FROM CARD c WHERE NOT EXISTS (SELECT 1 FROM SERVICING t "
                          "WHERE t.ID_CARD = c.ID_CARD AND " +
                          inMarch + ")"));
        EXPECT_TRUE(idle.Hidden("E"));
    }
}

TEST_F(RegisterCommandTest, RunMakesTheFourFromTheWindowWithTheirOptions) {
    TRun r =
        Run("--all --report 7 --report 9 --report 10 --report 11 --card-kind black-listed --fax "
            "--service-detail --services 1,2" +
            march + " --save '" + out.Path() + "'");
    ASSERT_EQ(r.Code, 0) << r.Output;
    std::map<std::string, TSheetRows> sheets;
    for (const auto& e : fs::directory_iterator(out.Path())) {
        const std::string file = e.path().string();
        const std::vector<std::string> names = xltest::ReadBack(file).Sheets;
        ASSERT_EQ(names.size(), 1u) << file;
        sheets.emplace(names[0], ReadSheet(file, names[0]));
    }
    ASSERT_EQ(sheets.size(), 4u) << r.Output;
    const TSheetRows& registered = sheets.at("ReestrCard");
    EXPECT_EQ(registered.Text("A", 1), "Реестр карт (В ЧС)");
    EXPECT_EQ(CardsIn(registered, "B", 9), Numbers("SELECT NAME FROM CARD WHERE ID_CARD_STATE = 3"));
    EXPECT_FALSE(registered.Hidden("H"));  // --fax
    EXPECT_TRUE(registered.Hidden("I"));   // no --inn
    // The services chosen in their dialog, and only those.
    const TSheetRows& months = sheets.at("CardMonthTurnoverServices");
    std::set<std::string> services;
    for (int row = 10; row <= months.Last; ++row)
        if (months.Cell("F", row).Type == "n" && !months.Text("E", row).empty()) services.insert(months.Text("E", row));
    std::set<std::string> chosen;
    {
        auto db = ora::OpenSQLiteConnection(Db());
        auto st = db->Prepare("SELECT NAME FROM SERVICE WHERE ID_SERVICE IN (1, 2)");
        while (st->Step()) chosen.insert(std::string(st->ColumnText(0)));
    }
    EXPECT_FALSE(services.empty());
    for (const auto& s : services) EXPECT_TRUE(chosen.count(s)) << s;
    EXPECT_FALSE(sheets.at("UnservedCards").Hidden("E"));  // --fax on entry 11 too
    EXPECT_GT(sheets.at("CardsGroupsHistory").Last, 20);
}

TEST_F(RegisterCommandTest, BadInputIsNamedAndWritesNothing) {
    const std::string file = out / "bad.xlsx";
    const struct {
        std::string Args;
        const char* Says;
    } cases[] = {
        {"--entry 7 --card-kind sold --out '" + file + "'", "\"sold\" is not a card kind (issued, in-work"},
        {"--entry 9" + march + " --services 1 --out '" + file + "'", "--services needs --service-detail"},
        {"--entry 11 --out '" + file + "'", "--from DATE is missing"},
        {"--entry 10 --inn --out '" + file + "'", "--inn is an option of entry 7, not of entry 10"},
    };
    for (const auto& c : cases) {
        const TRun r = Report(c.Args);
        EXPECT_EQ(r.Code, 2) << c.Args << "\n" << r.Output;
        EXPECT_NE(r.Output.find(c.Says), std::string::npos) << r.Output;
        EXPECT_FALSE(fs::exists(file)) << c.Args;
    }
    const TRun r = Run("--all --report 7 --card-kind sold --save '" + out.Path() + "'");
    EXPECT_EQ(r.Code, 2) << r.Output;
    EXPECT_NE(r.Output.find("\"sold\" is not a card kind the window offers"), std::string::npos) << r.Output;
    EXPECT_TRUE(fs::is_empty(out.Path()));
}

}  // namespace
