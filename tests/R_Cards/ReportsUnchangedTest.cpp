// Every report of every entry, in the variants whose layout differs (columns deleted or
// hidden, groups per client or service, a second data set, the totals alone), over one
// small seeded demo database, is the same workbook as the one kept in golden/: values,
// formulas with their cached values, the formatting of every cell, merges, widths,
// heights, hidden rows and columns, frozen panes and page setup, as independent readers
// see them. Work on how reports are built must leave this unchanged.
//
// After a change that is meant to alter a report, CR_UPDATE_GOLDEN=1 writes the dumps
// anew; the difference then shows in the commit.
#include "ComUnits/TempFolder.h"
#include "ConsoleProgram.h"
#include "xl/XlTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct TGoldenCase {
    const char* Name;  // the dump's file name in golden/, and the workbook's extension
    int Entry;
    const char* Options;
};

const TGoldenCase kCases[] = {
    {"e00.xlsx", 0, ""},
    {"e00-options.xlsx", 0, "--sum-amount --written-bonus --goods --pos own-emitent"},
    {"e00.xls", 0, ""},
    {"e01.xlsx", 1, ""},
    {"e01-totals.xlsx", 1, "--totals-only"},
    {"e01-clients.xlsx", 1, "--client-detail --holders --pos-address --sum-amount"},
    {"e01-clients.xls", 1, "--client-detail --holders --pos-address --sum-amount"},
    {"e02.xlsx", 2, "--bonus --service-totals --goods"},
    {"e03.xlsx", 3, ""},
    {"e03-services.xlsx", 3, "--service-detail --bonus"},
    {"e04.xlsx", 4, ""},
    {"e04-schemes.xlsx", 4, "--order scheme"},
    {"e05.xlsx", 5, "--service-detail --round 2"},
    {"e06.xlsx", 6, ""},
    {"e07.xlsx", 7, ""},
    {"e07-black.xlsx", 7, "--card-kind black-listed --inn --fax"},
    {"e08.xlsx", 8, ""},
    {"e09.xlsx", 9, ""},
    {"e09-services.xlsx", 9, "--service-detail"},
    {"e10.xlsx", 10, ""},
    {"e11.xlsx", 11, "--fax"},
    {"e12.xlsx", 12, ""},
    {"e13.xlsx", 13, ""},
};

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The first few lines that differ, each with its number, for the failure message.
std::string FirstDifferences(const std::string& expected, const std::string& actual) {
    const auto a = Lines(expected), b = Lines(actual);
    std::ostringstream out;
    int shown = 0;
    for (std::size_t i = 0; i < std::max(a.size(), b.size()) && shown < 8; ++i) {
        const std::string x = i < a.size() ? a[i] : "<none>", y = i < b.size() ? b[i] : "<none>";
        if (x == y) continue;
        out << "  line " << i + 1 << "\n    golden: " << x << "\n    now:    " << y << "\n";
        ++shown;
    }
    if (a.size() != b.size()) out << "  " << a.size() << " lines golden, " << b.size() << " now\n";
    return out.str();
}

TEST(ReportsUnchanged, EveryReportOfEveryEntryIsTheWorkbookKeptInGolden) {
    const std::string& db = servertest::DemoDatabaseOnce(20, 1000, 5);
    TTempFolder out;
    std::string dumpArgs;
    for (const auto& c : kCases) {
        const std::string file = out / c.Name;
        const TRun r = ConsoleProgram("report --db " + db + " --entry " + std::to_string(c.Entry) +
                                      " --cards all --from 2025-03-01 --to 2025-03-31 " + c.Options + " --out " + file);
        ASSERT_EQ(r.Code, 0) << c.Name << "\n" << r.Output;
        dumpArgs += " " + xltest::Quote(file) + " " + xltest::Quote(file + ".txt");
    }
    // One reader process for all of them: its start-up is most of what a small workbook costs.
    int rc = 0;
    const std::string said = xltest::Run("/usr/bin/python3 " + xltest::Quote(CR_DUMP_WORKBOOK) + dumpArgs, rc);
    ASSERT_EQ(rc, 0) << said;

    const bool update = std::getenv("CR_UPDATE_GOLDEN") && std::string(std::getenv("CR_UPDATE_GOLDEN")) == "1";
    const std::filesystem::path golden = CR_GOLDEN;
    for (const auto& c : kCases) {
        const std::string now = FileText(out / (std::string(c.Name) + ".txt"));
        const std::filesystem::path kept = golden / (std::string(c.Name) + ".txt");
        ASSERT_GT(now.size(), 1000u) << c.Name << " made almost nothing";
        if (update) {
            std::ofstream(kept, std::ios::binary) << now;
            continue;
        }
        ASSERT_TRUE(std::filesystem::exists(kept)) << kept << " is missing (CR_UPDATE_GOLDEN=1 makes it)";
        const std::string expected = FileText(kept.string());
        EXPECT_TRUE(expected == now) << c.Name << " differs from " << kept << ":\n" << FirstDifferences(expected, now);
    }
}

}  // namespace
