// Every report the windowless command makes, over the same seeded demo data on the
// embedded engine and on the server, gives the same workbook: every cell's type, text
// and formula, numbers equal to the last bits a sum in another order may change.
#include "ComUnits/TempFolder.h"
#include "ConsoleProgram.h"
#include "PgTestSupport.h"
#include "xl/XlTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <cstdlib>

namespace {

bool SameValue(const xltest::TReadBack::TCellFact& a, const xltest::TReadBack::TCellFact& b) {
    if (a.Type != b.Type || a.Formula != b.Formula) return false;
    if (a.Value == b.Value) return true;
    // The moment a report was made is its own on each run.
    const std::string made = "Сформирован:";
    if (a.Value.rfind(made, 0) == 0 && b.Value.rfind(made, 0) == 0) return true;
    char* endA = nullptr;
    char* endB = nullptr;
    const double x = std::strtod(a.Value.c_str(), &endA), y = std::strtod(b.Value.c_str(), &endB);
    return !a.Value.empty() && !*endA && !b.Value.empty() && !*endB && std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(x));
}

TEST(EnginesAgree, EveryReportOfEveryEntryGivesTheSameCellsOnBothEngines) {
    if (pgtest::ServerAddress().empty()) GTEST_SKIP() << pgtest::kSkipText;
    const std::string lite = servertest::DemoDatabaseOnce(40, 3000, 5);
    const std::string server = servertest::DemoDatabaseOnce(40, 3000, 5, "PostgreSQL");
    TTempFolder out;
    int compared = 0;
    for (int entry = 0; entry <= 13; ++entry) {
        const std::string args = " --entry " + std::to_string(entry) + " --cards all --from 2025-01-01 --to 2025-06-30 --out ";
        const std::string a = out / ("lite" + std::to_string(entry) + ".xlsx");
        const TRun ra = ConsoleProgram("report --db " + lite + args + a);
        if (ra.Code == 2 && ra.Output.find("is not a report this command makes") != std::string::npos) continue;
        ASSERT_EQ(ra.Code, 0) << ra.Output;
        const std::string b = out / ("server" + std::to_string(entry) + ".xlsx");
        const TRun rb = ConsoleProgram("report --db '" + server + "'" + args + b);
        ASSERT_EQ(rb.Code, 0) << rb.Output;
        const xltest::TReadBack x = xltest::ReadBack(a), y = xltest::ReadBack(b);
        EXPECT_EQ(x.Sheets, y.Sheets) << "entry " << entry;
        EXPECT_EQ(x.Cells.size(), y.Cells.size()) << "entry " << entry;
        int differ = 0;
        for (const auto& [ref, cell] : x.Cells) {
            const auto& other = y.Cell(ref);
            if (SameValue(cell, other)) continue;
            if (++differ <= 5)
                ADD_FAILURE() << "entry " << entry << ", " << ref << ": \"" << cell.Value << "\" (" << cell.Type
                              << ") on the embedded engine, \"" << other.Value << "\" (" << other.Type << ") on the server";
        }
        EXPECT_EQ(differ, 0) << "entry " << entry;
        EXPECT_GT(x.Cells.size(), 100u) << "entry " << entry << " made almost nothing";
        ++compared;
    }
    EXPECT_GE(compared, 3);
}

}  // namespace

namespace {

// What a scheduled job sees when the server is not as it should be: the cause named,
// a failing exit code, and nothing written.
TEST(ServerEditionCommands, ABadServerIsNamedAndNothingIsWritten) {
    if (pgtest::ServerAddress().empty()) GTEST_SKIP() << pgtest::kSkipText;
    pgtest::TPgSchema empty;
    std::string hostPort = pgtest::ServerAddress().substr(pgtest::ServerAddress().find("://") + 3);
    hostPort = hostPort.substr(hostPort.find('@') + 1);
    hostPort = hostPort.substr(0, hostPort.find('/'));
    const struct {
        std::string Db, Expected;
    } cases[] = {
        {"postgresql://" + hostPort + "/cards?no_such_option=1", "is malformed"},
        {"postgresql://postgres@127.0.0.1:1/cards", "cannot connect to the server"},
        {"postgresql://nobody_here@" + hostPort + "/cards", "role \"nobody_here\" does not exist"},
        {empty.Address(), "is not a processing database"},
    };
    TTempFolder out;
    const std::string file = out / "report.xlsx";
    for (const auto& c : cases) {
        const TRun r = ConsoleProgram("report --db '" + c.Db + "' --entry 0 --cards all --from 2025-03-01 --to 2025-03-31 --out " + file);
        EXPECT_NE(r.Code, 0) << c.Db << "\n" << r.Output;
        EXPECT_NE(r.Output.find(c.Expected), std::string::npos) << c.Db << "\n" << r.Output;
        EXPECT_FALSE(std::filesystem::exists(file)) << c.Db;
    }
    // A second load into a server that holds the demo data already is refused, and the
    // data stays as it was.
    const std::string loaded = servertest::DemoDatabaseOnce(40, 3000, 5, "PostgreSQL");
    const TRun again = ConsoleProgram("demo-db --cards 5 --servicings 10 '" + loaded + "'");
    EXPECT_EQ(again.Code, 1) << again.Output;
    EXPECT_NE(again.Output.find("already holds a processing database"), std::string::npos) << again.Output;
    const TRun still = ConsoleProgram("report --db '" + loaded + "' --entry 0 --cards all --from 2025-03-01 --to 2025-03-31 --out " + file);
    EXPECT_EQ(still.Code, 0) << still.Output;
    EXPECT_NE(still.Output.find("cards 40"), std::string::npos) << still.Output;
}

}  // namespace
