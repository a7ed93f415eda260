// The bonus and discount reports from the card window, as an operator makes them: the
// period panel hidden for the current bonuses, the options set on their pages, the run
// saving each report, and a discount range that does not rise refused with the window's
// warning and no report.
#include "CardWindowSupport.h"

#include "res/Ucomrepresources.h"
#include "rtl/Format.h"
#include "vcl/CheckLst.h"
#include "vcl/ExtCtrls.h"
#include "xl/XlTestSupport.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <thread>

using cardwindow::CardWindowTest;

namespace {

namespace fs = std::filesystem;

class BonusWindow : public CardWindowTest {
protected:
    // The sample's first cards with servicings in March, and the loyalty cards.
    std::vector<std::string> Cards(int count) {
        auto st = Session()->Connection().Prepare(
            "SELECT NAME FROM (SELECT c.NAME FROM CARD c WHERE c.RUV_TYPE <> 6 AND EXISTS (SELECT 1 FROM SERVICING t "
            "WHERE t.ID_CARD = c.ID_CARD AND t.DATEOF >= ?1 AND t.DATEOF < ?2) ORDER BY c.NAME LIMIT " +
            std::to_string(count) + ") UNION ALL SELECT NAME FROM CARD WHERE RUV_TYPE = 6");
        st->Bind(1, rtl::EncodeDate(2025, 3, 1).Value());
        st->Bind(2, rtl::EncodeDate(2025, 4, 1).Value());
        std::vector<std::string> out;
        while (st->Step()) out.push_back(std::to_string(st->ColumnInt(0)));
        return out;
    }
    std::vector<std::string> Files(const std::string& folder) const {
        std::vector<std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(folder))
            if (e.is_regular_file()) files.push_back(e.path().string());
        std::sort(files.begin(), files.end());
        return files;
    }
    bool PeriodShown() { return window->Control<vcl::TPanel>("Panel5")->Visible(); }
};

TEST_F(BonusWindow, TheBonusAndDiscountReportsRunWithTheOptionsOfTheirPages) {
    const std::vector<std::string> cards = Cards(3);
    ASSERT_EQ(cards.size(), 5u);
    window->TickCards(cards);
    // The current bonuses take no period: its panel goes while their page shows.
    window->TickReport("4");
    EXPECT_FALSE(PeriodShown());
    window->SetOption("RG_CrdOrderBy_Rep3", "по сх. начисления бонуса");
    window->TickReport("5");
    EXPECT_TRUE(PeriodShown());
    window->SetOption("ChBoxSRVDetail2", "1");
    window->SetOption("spnedtDscntRound1", "0");
    window->TickReport("6");
    window->TickReport("8");
    window->SetPeriod(rtl::EncodeDate(2025, 1, 1), rtl::EncodeDate(2025, 12, 31));
    window->SetOutput("save", out.Path());
    window->Run();
    EXPECT_TRUE(ui.Boxes().empty()) << Boxes();  // no report-not-realised warning among them
    const auto files = Files(out.Path());
    ASSERT_EQ(files.size(), 4u) << Boxes();
    std::map<std::string, xltest::TReadBack> books;
    const std::regex card("\\b78\\d{14}\\b");
    for (const std::string& file : files) {
        xltest::ExpectValidWorkbook(file);
        xltest::TReadBack book = xltest::ReadBack(file);
        ASSERT_EQ(book.Sheets.size(), 1u) << file;
        std::set<std::string> shown;
        for (const auto& [ref, cell] : book.Cells)
            for (std::sregex_iterator it(cell.Value.begin(), cell.Value.end(), card), end; it != end; ++it)
                shown.insert(it->str());
        EXPECT_FALSE(shown.empty()) << file;
        for (const std::string& c : shown) EXPECT_NE(std::find(cards.begin(), cards.end(), c), cards.end()) << file;
        books.emplace(book.Sheets[0], std::move(book));
    }
    for (const char* sheet : {"CurrentBonus", "DiscountPercent", "TrnOfLevelDiscount", "WrittenOfBonus"})
        ASSERT_EQ(books.count(sheet), 1u) << sheet;
    // Sorted by scheme the current bonuses hide the scheme's column; the discounts come in
    // whole percents per service.
    EXPECT_EQ(books.at("CurrentBonus").Widths.at("CurrentBonus!F"), "hidden");
    std::set<std::string> levels;
    for (const auto& [ref, cell] : books.at("DiscountPercent").Cells)
        if (ref.rfind("DiscountPercent!D", 0) == 0 && std::regex_match(cell.Value, std::regex("\\d+(,\\d+)?")))
            levels.insert(cell.Value);
    EXPECT_TRUE(levels.count("3")) << "the loyalty cards' 2.5 % in whole percents";
    for (const std::string& l : levels) EXPECT_EQ(l.find(','), std::string::npos) << l;

    // A discount range that does not rise: the span warning, and no report.
    auto* reports = window->Control<vcl::TCheckListBox>("RepItemBox");
    for (int entry : {4, 6, 8}) reports->UserToggle(entry);
    window->SetOption("numedtDscntRange1", "50");
    window->SetOption("numedtDscntRange2", "50");
    const std::string refused = (out / "refused");
    fs::create_directories(refused);
    window->SetOutput("save", refused);
    ui.Clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(1050));  // a run follows the last after a second
    window->Run();
    EXPECT_TRUE(Files(refused).empty());
    // The warning names the report as the run lists it.
    const std::string span = rtl::Format(rrstr_fmt_IncorrectSpan.Text(), {std::string("\x01")});
    const std::string before = span.substr(0, span.find('\x01')), after = span.substr(span.find('\x01') + 1);
    bool warned = false;
    for (const auto& b : ui.Boxes())
        warned =
            warned ||
            (b.Text.rfind(before, 0) == 0 && b.Text.find(reports->Items()->Strings(5)) != std::string::npos &&
             b.Text.size() >= after.size() && b.Text.compare(b.Text.size() - after.size(), after.size(), after) == 0);
    EXPECT_TRUE(warned) << Boxes();
}

}  // namespace
