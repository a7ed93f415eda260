// The card register, the monthly turnover, the group history and the unserved cards from
// the card window, as an operator makes them: cards ticked, the reports and their options
// chosen on their pages, the run button pressed; the saved workbooks checked and read
// back. And the register over a choice without a card: the list transfer's warning, no
// report.
#include "CardWindowSupport.h"

#include "ora/Engine.h"
#include "res/Ucomlanguages.h"
#include "res/Ucomresources.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "xl/XlTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>

// Named, so that its helpers stay apart from those of the other window tests when the
// tests are built as one source.
namespace registerwindow {

namespace fs = std::filesystem;

using cardwindow::CardWindowTest;

const rtl::TDateTime kBegin = rtl::EncodeDate(2025, 3, 1), kEnd = rtl::EncodeDate(2025, 3, 31);

std::vector<std::string> Files(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// The card numbers a column of the sheet shows.
std::set<std::string> CardsIn(const xltest::TReadBack& book, const std::string& sheet, const std::string& col) {
    static const std::regex card("^78\\d{14}$");
    std::set<std::string> out;
    for (const auto& [ref, cell] : book.Cells)
        if (ref.rfind(sheet + "!" + col, 0) == 0 &&
            std::isdigit(static_cast<unsigned char>(ref[sheet.size() + 1 + col.size()])) &&
            std::regex_match(cell.Value, card))
            out.insert(cell.Value);
    return out;
}

class RegisterWindowTest : public CardWindowTest {
protected:
    std::set<std::string> Query(const std::string& sql) {
        auto st = Session()->Connection().Prepare(sql);
        std::set<std::string> out;
        while (st->Step()) out.insert(std::to_string(st->ColumnInt(0)));
        return out;
    }
    std::string Boxes() const { return CardWindowTest::Boxes(); }
};

TEST_F(RegisterWindowTest, TheFourReportsSaveTheTickedCardsWithTheirOptions) {
    // The fleets' cards (every state, months without servicings, moves between
    // subgroups) and three others.
    const std::set<std::string> tickedSet =
        Query("SELECT NAME FROM CARD WHERE NAME > 7826030000000000 OR ID_CARD <= 3");
    const std::vector<std::string> ticked(tickedSet.begin(), tickedSet.end());
    window->TickCards(ticked);
    const std::string list = [&] {
        std::string l;
        for (const auto& c : ticked) l += (l.empty() ? "" : ",") + c;
        return l;
    }();
    // The register of the cards in work, with their INN but not their fax; the period
    // panel goes while its page shows.
    window->TickReport("7");
    window->SetOption("CmBoxTypeCard", "В работе");
    window->SetOption("chkShowINN", "1");
    EXPECT_FALSE(window->Control<vcl::TPanel>("Panel5")->Visible());
    window->TickReport("9");
    EXPECT_TRUE(window->Control<vcl::TPanel>("Panel5")->Visible());
    window->SetOption("chbDetailServices", "1");
    window->TickReport("10");
    EXPECT_FALSE(window->Control<vcl::TPanel>("Panel5")->Visible());
    window->TickReport("11");
    window->SetOption("chbNotServedCardsShowFax", "1");
    window->SetPeriod(kBegin, kEnd);
    window->SetOutput("save", out.Path());
    window->Run();
    EXPECT_TRUE(ui.Boxes().empty()) << Boxes();
    const auto files = Files(out.Path());
    ASSERT_EQ(files.size(), 4u) << Boxes();
    std::map<std::string, xltest::TReadBack> books;
    for (const std::string& file : files) {
        xltest::ExpectValidWorkbook(file);
        xltest::TReadBack book = xltest::ReadBack(file);
        ASSERT_EQ(book.Sheets.size(), 1u) << file;
        books.emplace(book.Sheets[0], std::move(book));
    }
    // The register: titled with the kind, the ticked cards in work, the INN shown and
    // the fax hidden.
    const xltest::TReadBack& reg = books.at("ReestrCard");
    EXPECT_EQ(reg.Cell("ReestrCard!A1").Value, "Реестр карт (В работе)");
    EXPECT_EQ(CardsIn(reg, "ReestrCard", "B"),
              Query("SELECT NAME FROM CARD WHERE ID_CARD_STATE = 1 AND NAME IN (" + list + ")"));
    EXPECT_EQ(reg.Widths.count("ReestrCard!H") ? reg.Widths.at("ReestrCard!H") : "", "hidden");
    EXPECT_NE(reg.Widths.count("ReestrCard!I") ? reg.Widths.at("ReestrCard!I") : "", "hidden");
    // The monthly turnover by services: the ticked cards served in March, service by service.
    const xltest::TReadBack& months = books.at("CardMonthTurnoverServices");
    EXPECT_EQ(CardsIn(months, "CardMonthTurnoverServices", "A"),
              Query("SELECT DISTINCT c.NAME FROM SERVICING t JOIN CARD c ON c.ID_CARD = t.ID_CARD WHERE t.IS_IBS = 0 "
                    "AND t.DATEOF >= " +
                    std::to_string(kBegin.Value()) + " AND t.DATEOF < " + std::to_string(kEnd.Value() + 1) +
                    " AND c.NAME IN (" + list + ")"));
    EXPECT_EQ(months.Cell("CardMonthTurnoverServices!E6").Value, "Услуга");
    // The group history: every ticked card that ever moved.
    EXPECT_EQ(
        CardsIn(books.at("CardsGroupsHistory"), "CardsGroupsHistory", "B"),
        Query("SELECT DISTINCT c.NAME FROM CARD_GROUP_HISTORY h JOIN CARD c ON c.ID_CARD = h.ID_CARD WHERE c.NAME "
              "IN (" +
              list + ")"));
    // The unserved cards: the ticked ones without a servicing in March, the fax shown.
    const xltest::TReadBack& unserved = books.at("UnservedCards");
    EXPECT_EQ(CardsIn(unserved, "UnservedCards", "B"),
              Query("SELECT NAME FROM CARD c WHERE c.NAME IN (" + list +
                    ") AND NOT EXISTS (SELECT 1 FROM SERVICING t WHERE t.ID_CARD = c.ID_CARD AND t.DATEOF >= " +
                    std::to_string(kBegin.Value()) + " AND t.DATEOF < " + std::to_string(kEnd.Value() + 1) + ")"));
    EXPECT_NE(unserved.Widths.count("UnservedCards!E") ? unserved.Widths.at("UnservedCards!E") : "", "hidden");
    // The lists the reports read are cleared after them.
    auto left = Session()->Connection().Prepare(
        "SELECT count(*) FROM \"X$ARRAY\" WHERE DATA_TYPE IN ('CARD', 'POS', 'SERVICE')");
    left->Step();
    EXPECT_EQ(left->ColumnInt(0), 0);
}

// The register without a ticked card: the run is refused before the list is sent (the
// list transfer's own warning for an empty card list is the last guard behind it), and no
// report is made.
TEST_F(RegisterWindowTest, TheRegisterWithoutATickedCardIsRefusedAndMakesNoReport) {
    window->UntickAll();
    window->TickReport("7");
    window->SetOutput("save", out.Path());
    window->Run();
    bool warned = false;
    for (const auto& b : ui.Boxes()) warned = warned || b.Text == TranslateAplText(rstr_msg_RecForRepsIsNotSel);
    EXPECT_TRUE(warned) << Boxes();
    EXPECT_TRUE(Files(out.Path()).empty());
}

}  // namespace registerwindow
