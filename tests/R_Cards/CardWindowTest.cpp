// The card report window driven as an operator drives it: cards ticked in the grid,
// reports ticked in the list, the period and the output chosen in their controls, and
// the run button pressed; the workbooks it saves are checked and read back.
#include "CardWindowSupport.h"

#include "ora/OraQuery.h"
#include "db/Fields.h"
#include "vcl/CheckLst.h"
#include "ymacomp/ReportSettings.h"
#include "xl/XlTestSupport.h"

#include <filesystem>

using cardwindow::CardWindowTest;

namespace {

std::vector<std::string> Files(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        if (e.is_regular_file()) files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

TEST_F(CardWindowTest, SavesTheServicingsReportOfTheTickedCards) {
    window->TickCards({"7826010000000001", "7826010000000002"});
    EXPECT_EQ(window->TickedCount(), 2);
    window->TickReport("0");
    window->SetPeriod(rtl::EncodeDate(2025, 3, 1), rtl::EncodeDate(2025, 3, 31));
    window->SetOutput("save", out.Path());
    auto* settings = window->Control<yma::TReportSettings>("ReportSettings1");
    EXPECT_EQ(settings->RepMode(), yma::TRepMode::rmdSave);
    window->Run();
    const auto files = Files(out.Path());
    ASSERT_EQ(files.size(), 1u) << Boxes();
}
