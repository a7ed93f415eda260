// console report as a nightly job runs it: a report made over a demo database and read
// back, bad input refused with the offending value named and no file left, a missing or
// broken template named, and Ctrl+C ending a long run with nothing written.
#include "ora/Engine.h"
#include "rtl/Files.h"
#include "server/DemoData.h"

#include "ComUnits/TempFolder.h"
#include "ConsoleProgram.h"
#include "xl/XlTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace {

// Prefixes "report " to the given options and runs the console program. The TRun result gives the
// exit code and everything the program printed.
TRun Console(const std::string& args) { return ConsoleProgram("report " + args); }

// Each test gets a fresh TTempFolder, so files left by one test cannot satisfy or break another.
class ReportCommandTest : public ::testing::Test {
protected:
    std::string Db() const { return ConsoleDemoDb(); }
    // The two ends of the period use different date forms, ISO and dd.mm.yyyy, and both must be
    // accepted. The summary prints them as 01.03.2025 - 31.03.2025. The spaces at both ends let
    // the period sit between other options without adding separators, as the bad-input cases do.
    std::string Period() const { return " --from 2025-03-01 --to 31.03.2025 "; }

    // BadInputIsNamedAndLeavesNoFile requires this folder to still be empty at its end.
    TTempFolder out;
};

TEST_F(ReportCommandTest, MakesEachReportAndPrintsTheSummary) {
    const struct {
        int Entry;
        const char* Options;
        const char* Sheet;
        const char* Ext;
    } runs[] = {{0, "--written-bonus --sum-amount", "TrnDetail_Flat", ".xlsx"},
                {1, "--client-detail --holders --pos-address", "TrnDetail", ".xls"},
                {12, "--discount 2-5 --schemes all --pos own-emitent", "TrnFlat", ".xlsm"}};
    for (const auto& run : runs) {
        // For example, entry 12 with ".xlsm" writes "report12.xlsm" in the temp folder.
        const std::string file = out / ("report" + std::to_string(run.Entry) + run.Ext);
        const TRun r = Console("--db " + Db() + " --entry " + std::to_string(run.Entry) + " --cards all" + Period() + run.Options +
                               " --out " + file);
        // ASSERT rather than EXPECT, because every check after this line reads the written file.
        ASSERT_EQ(r.Code, 0) << r.Output;
        EXPECT_NE(r.Output.find("(карты клиента)"), std::string::npos) << r.Output;
        // Every card: the 40 asked for, two of the loyalty programme and two fleets of seven.
        EXPECT_NE(r.Output.find("period 01.03.2025 - 31.03.2025, cards 56, rows "), std::string::npos) << r.Output;
        EXPECT_NE(r.Output.find("saved " + file), std::string::npos) << r.Output;
        // The read-back must find exactly the one sheet of that entry, with the title in A1.
        xltest::ExpectValidWorkbook(file);
        const xltest::TReadBack rb = xltest::ReadBack(file);
        EXPECT_EQ(rb.Sheets, std::vector<std::string>{run.Sheet});
        EXPECT_NE(rb.Cell(std::string(run.Sheet) + "!A1").Value.find("(карты клиента)"), std::string::npos);
    }
}

// Every case must exit with code 2 and name the value at fault. None of them may create the output
// file or anything else in the temp folder.
TEST_F(ReportCommandTest, BadInputIsNamedAndLeavesNoFile) {
    const std::string file = out / "bad.xlsx";
    const struct {
        std::string Args;
        int Code;
        const char* Says;
    } cases[] = {
        {"--db " + out / "none.db" + " --entry 0 --cards all" + Period() + "--out " + file, 2,
         "none.db\" does not exist"},
        {"--db " + Db() + " --entry 14 --cards all" + Period() + "--out " + file, 2, "--entry 14 is not a report"},
        {"--db " + Db() + " --entry 0 --cards 12,7826010000000003" + Period() + "--out " + file, 2,
         "no such card in the database: 12"},
        {"--db " + Db() + " --entry 0 --cards ''" + Period() + "--out " + file, 2, "--cards names no card"},
        {"--db " + Db() + " --entry 0 --cards all --from 2025-03-31 --to 2025-03-01 --out " + file, 2,
         "the period ends (01.03.2025) before it begins (31.03.2025)"},
        {"--db " + Db() + " --entry 0 --cards all --from 2025-02-30 --to 2025-03-01 --out " + file, 2,
         "\"2025-02-30\" is not a date"},
        {"--db " + Db() + " --entry 0 --cards all" + Period() + "--out " + out / "no/such/folder/r.xlsx", 2,
         "no/such/folder\" does not exist"},
        {"--db " + Db() + " --entry 0 --cards all" + Period() + "--out " + out / "r.ods", 2,
         "must end in .xlsx, .xls or .xlsm"},
        {"--db " + Db() + " --entry 12 --cards all" + Period() + "--discount 5-5 --out " + file, 2,
         "the range must begin below its end"},
        {"--db " + Db() + " --entry 0 --cards all" + Period(), 2, "--out FILE is missing"},
    };
    for (const auto& c : cases) {
        const TRun r = Console(c.Args);
        EXPECT_EQ(r.Code, c.Code) << c.Args << "\n" << r.Output;
        EXPECT_NE(r.Output.find(c.Says), std::string::npos) << c.Args << "\n" << r.Output;
    }
    // The missing-database case points inside the same folder, so an empty folder also shows that
    // no database was created there.
    EXPECT_FALSE(std::filesystem::exists(file));
    // Counts the folder's entries; zero means the folder is empty.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out.Path()), {}), 0);
    // --help is the one call here that must succeed, with exit code 0.
    const TRun help = Console("--help");
    EXPECT_EQ(help.Code, 0);
    EXPECT_NE(help.Output.find("Usage: console report"), std::string::npos);
}

TEST_F(ReportCommandTest, AMissingOrBrokenTemplateIsNamedAndNothingIsWritten) {
    // The server's setting points the reports at a folder of templates of our own.
    const std::string db = out / "copy.db";
    // Works on a copy, so changing the template setting leaves the shared demo database as it is.
    std::filesystem::copy_file(Db(), db);
    TTempFolder templates;
    {
        // The connection lives only inside this block, so it is closed before the console program
        // opens the file.
        auto conn = ora::OpenSQLiteConnection(db, {false, 2000});
        conn->Execute("UPDATE PARAMS SET VALUE = '" + templates.Path() + "' WHERE NAME = 'COM_SETTINGS&RepTmpltFldr'");
    }
    const std::string file = out / "r.xlsx";
    const std::string args = "--db " + db + " --entry 0 --cards all" + Period() + "--out " + file;
    // The template folder is still empty, so the template is missing. This is exit code 1, not 2
    // as for bad options. The message has the folder path followed directly by the template name.
    TRun r = Console(args);
    EXPECT_EQ(r.Code, 1) << r.Output;
    EXPECT_NE(r.Output.find(templates.Path() + "RUV_CardRep.xlsx"), std::string::npos) << r.Output;
    // A file under the template's name that is not a workbook must be refused with its own
    // message.
    WriteFile(templates / "RUV_CardRep.xlsx", "not a workbook");
    r = Console(args);
    EXPECT_EQ(r.Code, 1) << r.Output;
    EXPECT_NE(r.Output.find("is not a workbook"), std::string::npos) << r.Output;
    // A workbook without the report's sheet.
    std::filesystem::copy_file(CR_TEMPLATES "/example.xlsx", templates / "RUV_CardRep.xlsx", std::filesystem::copy_options::overwrite_existing);
    r = Console(args);
    EXPECT_EQ(r.Code, 1) << r.Output;
    // The sheet that entry 0 lays out must be named as missing.
    EXPECT_NE(r.Output.find("TrnDetail_Flat"), std::string::npos) << r.Output;
    // None of the three template failures may leave an output file.
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(ReportCommandTest, CtrlCDuringALongRunWritesNothing) {
    const std::string db = out / "big.db";
    // 300 cards, 120000 servicings and a whole-year period make the run long enough to be
    // interrupted mid-way. The fixed seed makes the data the same on every run.
    server::TDemoOptions o;
    o.Cards = 300;
    o.Servicings = 120000;
    o.Seed = 9;
    server::MakeDemoDatabase(db, o);
    const std::string file = out / "big.xlsx";
    // The child writes both stdout and stderr into this pipe, and the parent watches it for the
    // phase line.
    int pipefd[2];
    ASSERT_EQ(::pipe(pipefd), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child runs the program through execl rather than ConsoleProgram, so the parent holds its
    // pid to signal. The executable's path is HostExeFolder() followed directly by "console".
    if (pid == 0) {
        ::dup2(pipefd[1], 2);
        ::dup2(pipefd[1], 1);
        ::close(pipefd[0]);
        const std::string console = rtl::HostExeFolder() + "console";
        ::execl(console.c_str(), "console", "report", "--db", db.c_str(), "--entry", "0", "--cards", "all", "--from", "2025-01-01",
                "--to", "2025-12-31", "--out", file.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipefd[1]);
    // Once the sheet is being laid out (its phase line is printed), the operator presses Ctrl+C.
    std::string seen;
    char buf[512];
    // Reads until the sheet's phase line appears. A read of zero or less (end of file or error)
    // ends the loop, so SIGINT is still sent if the child stops early.
    while (seen.find("(карты клиента) (") == std::string::npos) {
        const ssize_t n = ::read(pipefd[0], buf, sizeof buf);
        if (n <= 0) break;
        seen.append(buf, static_cast<std::size_t>(n));
    }
    ::kill(pid, SIGINT);
    // Drains the pipe to end of file before waitpid. A child blocked writing to a full pipe would
    // otherwise never exit.
    for (ssize_t n; (n = ::read(pipefd[0], buf, sizeof buf)) > 0;) seen.append(buf, static_cast<std::size_t>(n));
    ::close(pipefd[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The program must exit by itself, not be killed by the signal. It must use 130, the usual 128
    // plus SIGINT's 2.
    ASSERT_TRUE(WIFEXITED(status)) << seen;
    EXPECT_EQ(WEXITSTATUS(status), 130) << seen;
    EXPECT_NE(seen.find("cancelled; nothing was written"), std::string::npos) << seen;
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
