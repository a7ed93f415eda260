// console run as a nightly job runs it: the card window opened through the plug-in and
// driven through its controls from the command line; the reports it saves read back;
// bad input refused with the offending value named, a non-zero exit and no file left.
#include "ConsoleProgram.h"

#include "ora/Engine.h"
#include "server/DemoData.h"

#include "ComUnits/TempFolder.h"
#include "xl/XlTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

namespace {

namespace fs = std::filesystem;

class RunCommandTest : public ::testing::Test {
protected:
    static std::string Db() { return ConsoleDemoDb(); }
    TRun Run(const std::string& args) { return ConsoleProgram("run --db '" + Db() + "' " + args); }
    std::vector<std::string> Files() const {
        std::vector<std::string> files;
        if (fs::exists(out.Path()))
            for (const auto& e : fs::recursive_directory_iterator(out.Path()))
                if (e.is_regular_file()) files.push_back(e.path().string());
        return files;
    }
    std::string Save() const { return " --save '" + out.Path() + "'"; }

    TTempFolder out;
};

const char* const kPeriod = " --from 2025-03-01 --to 2025-03-31";

TEST_F(RunCommandTest, SavesTheChosenReportsOfTheChosenRecords) {
    struct {
        const char* Records;
        int Files;
    } runs[] = {{"--cards 7826010000000001,7826010000000002,7826010000000003", 3},
                {"--all", 3},
                {"--condition 'CURRENT_BONUS >= 0 AND ID_CARD_STATE = 1'", 3},
                {"--client 1", 3}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.Records);
        for (const auto& f : Files()) fs::remove(f);
        const TRun r = Run(std::string(run.Records) + " --report 0 --report 'Оборот по обслуживанию' --report 12" +
                           " --set ChBoxTurnOverTotal=0" + kPeriod + Save());
        EXPECT_EQ(r.Code, 0) << r.Output;
        EXPECT_NE(r.Output.find("Сохранены:"), std::string::npos) << r.Output;
        const auto files = Files();
        ASSERT_EQ(static_cast<int>(files.size()), run.Files) << r.Output;
        // The workbooks themselves are read back by the window tests; the first run's are
        // checked here too.
        if (&run == &runs[0])
            for (const auto& f : files) xltest::ExpectValidWorkbook(f);
    }
}

// Every entry of the list is made: the fourteen in one run, one workbook each, each sheet
// its own.
TEST_F(RunCommandTest, AllFourteenEntriesRunInOneRun) {
    std::string reports;
    for (int entry = 0; entry <= 13; ++entry) reports += " --report " + std::to_string(entry);
    const TRun r = Run("--all" + reports + kPeriod + Save() + " --yes");
    EXPECT_EQ(r.Code, 0) << r.Output;
    const std::string saved = r.Output.substr(r.Output.find("Сохранены:"));
    int listed = 0;
    for (std::size_t at = saved.find(".xls"); at != std::string::npos; at = saved.find(".xls", at + 1)) ++listed;
    EXPECT_EQ(listed, 14) << r.Output;
    const auto files = Files();
    ASSERT_EQ(files.size(), 14u) << r.Output;
    std::set<std::string> sheets;
    for (const auto& f : files) {
        xltest::ExpectValidWorkbook(f);
        for (const auto& sheet : xltest::ReadBack(f).Sheets) sheets.insert(sheet);
    }
    EXPECT_EQ(sheets.size(), 14u);
}

// Breaks of a copy of the demo database that make one report fail and leave the others.
// The servicings report's procedure reads the terminals; the discount report's does not.
void DropTheTerminals(ora::IEngineConnection& db) { db.Execute("DROP TABLE TERMINAL"); }

// March's servicings copied over until the servicings report over all cards has more rows
// than an .xls sheet holds; the copies have no discount, so the discount report over
// discounts of 1 % and more keeps its own few rows.
void CrowdMarch(ora::IEngineConnection& db) {
    const std::string march =
        "DATEOF >= julianday('2025-03-01') - julianday('1899-12-30') AND "
        "DATEOF < julianday('2025-04-01') - julianday('1899-12-30') AND IS_IBS = 0";
    auto count = db.Prepare("SELECT count(*) FROM SERVICING WHERE " + march);
    ASSERT_TRUE(count->Step());
    const std::int64_t n = count->ColumnInt(0);
    ASSERT_GT(n, 0);
    std::string columns, values;
    auto names = db.Prepare("SELECT name FROM pragma_table_info('SERVICING')");
    while (names->Step()) {
        const std::string name(names->ColumnText(0));
        columns += (columns.empty() ? "" : ", ") + name;
        values += (values.empty() ? "" : ", ") + (name == "ID_TRN"             ? "s.ID_TRN + k.n * 1000000000"
                                                  : name == "DISCOUNT_PERCENT" ? "0"
                                                                               : "s." + name);
    }
    db.Execute("WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < " +
               std::to_string(65536 / n + 1) + ") INSERT INTO SERVICING (" + columns + ") SELECT " + values +
               " FROM SERVICING s, k WHERE " + march);
}

// One report that fails does not stop the run: it is listed as not made with its cause,
// the error is shown once, the next report is made, and the run's exit code says a report
// failed.
TEST_F(RunCommandTest, AReportThatFailsIsListedWithItsCauseAndTheNextIsStillMade) {
    const struct {
        const char* What;
        void (*Break)(ora::IEngineConnection&);
        const char* Cause;
    } cases[] = {
        {"its server procedure fails", DropTheTerminals, "no such table: TERMINAL"},
        {"its workbook is too long for .xls", CrowdMarch, "an .xls file holds at most 65,536 rows"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        for (const auto& f : Files()) fs::remove(f);
        TTempFolder dir;
        const std::string db = dir / "broken.db";
        ora::OpenSQLiteConnection(Db())->Execute("VACUUM INTO '" + db + "'");
        c.Break(*ora::OpenSQLiteConnection(db));
        const TRun r = ConsoleProgram("run --db '" + db + "' --all --report 0 --report 12" +
                                      " --set numedtDscntRangeB12=1 --set numedtDscntRangeE12=100" + kPeriod + Save());
        EXPECT_EQ(r.Code, 1) << r.Output;
        const std::size_t notMade = r.Output.find("Не сформированы:");
        const std::string listed = notMade == std::string::npos ? std::string() : r.Output.substr(notMade);
        EXPECT_NE(listed.find("Отчет по обслуживаниям"), std::string::npos) << r.Output;
        EXPECT_NE(listed.find(c.Cause), std::string::npos) << r.Output;
        int boxes = 0;
        for (const char* kind : {"[Ошибка]", "[Внимание]"})
            for (std::size_t at = r.Output.find(kind); at != std::string::npos; at = r.Output.find(kind, at + 1))
                ++boxes;
        EXPECT_EQ(boxes, 1) << r.Output;
        const auto files = Files();
        EXPECT_EQ(files.size(), 1u) << r.Output;
        if (files.size() != 1) continue;
        EXPECT_EQ(fs::path(files[0]).filename(), "Оборот_по_обслуживанию-2.xls");
        xltest::ExpectValidWorkbook(files[0]);
    }
}

TEST_F(RunCommandTest, BadInputIsNamedAndLeavesNoFile) {
    TTempFolder scratch;
    { std::ofstream(scratch / "file.txt") << "x"; }
    const struct {
        std::string Args;
        std::string Named;
    } cases[] = {
        {"--page shop --all --report 0" + std::string(kPeriod) + Save(), "\"shop\""},
        {"--all --report 99" + std::string(kPeriod) + Save(), "\"99\""},
        {"--all --report 'Нет такого отчета'" + std::string(kPeriod) + Save(), "\"Нет такого отчета\""},
        {"--cards 1234567890123456 --report 0" + std::string(kPeriod) + Save(), "1234567890123456"},
        {"--client 'Нет такого клиента' --report 0" + std::string(kPeriod) + Save(), "\"Нет такого клиента\""},
        {"--group 'Нет такой группы' --report 0" + std::string(kPeriod) + Save(), "\"Нет такой группы\""},
        {"--all --report 0 --from 2025-03-31 --to 2025-03-01" + Save(), "(2025-03-01) before it begins (2025-03-31)"},
        {"--all --report 0 --from 2025-02-30 --to 2025-03-01" + Save(), "\"2025-02-30\""},
        {"--all --report 0 --set NoSuchBox=1" + std::string(kPeriod) + Save(), "\"NoSuchBox\""},
        {"--all --report 0 --address a@example.org" + std::string(kPeriod) + Save(), "--address goes with --email"},
        {"--all --report 0" + std::string(kPeriod) + " --save '" + scratch / "file.txt/reports" + "'",
         scratch / "file.txt/reports"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args);
        const TRun r = Run(c.Args);
        EXPECT_NE(r.Code, 0) << r.Output;
        EXPECT_NE(r.Output.find(c.Named), std::string::npos) << r.Output;
        EXPECT_TRUE(Files().empty()) << r.Output;
    }
    const TRun missing = ConsoleProgram("run --db '" + scratch / "none.db" + "' --all --report 0" + kPeriod + Save());
    EXPECT_NE(missing.Code, 0);
    EXPECT_NE(missing.Output.find(scratch / "none.db"), std::string::npos) << missing.Output;
    EXPECT_TRUE(Files().empty());
}

TEST_F(RunCommandTest, ALockedDatabaseIsNamed) {
    auto holder = ora::OpenSQLiteConnection(Db());
    holder->Execute("BEGIN EXCLUSIVE");
    const TRun r = Run("--all --report 0" + std::string(kPeriod) + Save());
    holder->Execute("ROLLBACK");
    EXPECT_NE(r.Code, 0);
    EXPECT_NE(r.Output.find("is locked by another program"), std::string::npos) << r.Output;
    EXPECT_NE(r.Output.find(Db()), std::string::npos) << r.Output;
    EXPECT_TRUE(Files().empty());
}

TEST_F(RunCommandTest, HelpNamesTheOptions) {
    const TRun r = ConsoleProgram("run --help");
    EXPECT_EQ(r.Code, 0);
    for (const char* option : {"--page", "--cards", "--condition", "--client", "--group", "--report", "--set", "--save",
                               "--email", "--address", "--preview", "--yes", "--no"})
        EXPECT_NE(r.Output.find(option), std::string::npos) << option;
}

}  // namespace
