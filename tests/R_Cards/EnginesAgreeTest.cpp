// Every report the windowless command makes, over the same seeded demo data on the
// embedded engine and on the server, gives the same workbook: every cell's type, text
// and formula, numbers equal to the last bits a sum in another order may change.
#include "ComUnits/TempFolder.h"
#include "ConsoleProgram.h"
#include "PgTestSupport.h"
#include "xl/XlTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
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
