// The card report window on screen (Qt's offscreen platform), played by an operator
// through Qt's mouse and keyboard events on the widgets: cards ticked in the grid, a
// report ticked in the list, the period typed, the output chosen, the run button pressed
// and the summary closed. What the run saves is read back by an independent reader; what
// it sends is taken by a mail server on the loopback address.
#include "GuiSupport.h"

#include "formlib/SmtpTestServer.h"
#include "ora/Engine.h"
#include "ora/OraQuery.h"
#include "rtl/DateTime.h"
#include "xl/XlTestSupport.h"
#include "ymacomp/ReportSettings.h"
#include "ymacomp/ScrollDateTime.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableView>

#include <filesystem>
#include <regex>
#include <set>

using namespace guitest;
namespace fs = std::filesystem;

class GuiOperator : public GuiCardWindow {};

TEST_F(GuiOperator, SavesTheServicingsReportOfThreeCardsTickedInTheGrid) {
    const auto served = ServedCards();
    const std::set<std::string> cards = TickCardsInGrid(3, [&](const std::string& c) { return served.count(c) > 0; });
    ASSERT_EQ(cards.size(), 3u);
    ShowReportsPage();
    TickReport(QStringLiteral("Отчет по обслуживаниям"));
    TypePeriod();
    const std::string folder = out / "saved";
    fs::create_directories(folder);
    ChooseOutput(yma::TRepMode::rmdSave, folder);

    std::string summary;
    AnswerList(summary);
    PressRun();
    EXPECT_FALSE(answers.Pending()) << "the summary was not shown";
    EXPECT_NE(summary.find("Отчет по обслуживаниям"), std::string::npos) << summary;

    const auto files = Files(folder);
    ASSERT_EQ(files.size(), 1u) << summary;
    xltest::ExpectValidWorkbook(files[0]);
    const xltest::TReadBack book = xltest::ReadBack(files[0]);
    EXPECT_EQ(CardNumbersIn(book), cards);
    int rows = 0;
    for (const auto& [ref, cell] : book.Cells)
        if (ref.rfind("TrnDetail_Flat!D", 0) == 0 && cell.Type == "d") ++rows;
    EXPECT_EQ(rows, Servicings(cards)) << "one row per servicing of the three cards in March";
}

class GuiOperatorMail : public GuiOperator {
protected:
    void SetUp() override {
        auto db = ora::OpenSQLiteConnection(MailDemo());
        db->Execute("UPDATE PARAMS SET VALUE = '" + std::to_string(smtp.Port()) + "' WHERE NAME = 'E-MAIL&Port'");
        db.reset();
        Open(MailDemo());
    }
    // A database of its own: the mail server's port goes into its parameters.
    const std::string& MailDemo() {
        static TTempFolder dir;
        static const std::string path = [] {
            const std::string p = dir / "mail-demo.db";
            fs::copy_file(DemoFile(), p, fs::copy_options::overwrite_existing);
            return p;
        }();
        return path;
    }
    TTempFolder mailFolder;
    mailtest::TMailServer smtp{mailFolder / "mail"};
};

TEST_F(GuiOperatorMail, PreparesTheReportsPerClientAndSendsThemThroughTheMailServer) {
    const auto served = ServedCards();
    const std::set<std::string> cards =
        TickCardsInGrid(3, [&](const std::string& c) { return served.count(c) && !served.at(c).empty(); });
    ASSERT_EQ(cards.size(), 3u);
    std::set<std::string> addressees;
    for (const auto& c : cards) addressees.insert(served.at(c));
    ShowReportsPage();
    TickReport(QStringLiteral("Отчет по обслуживаниям"));
    TypePeriod();
    const std::string folder = out / "send";
    fs::create_directories(folder);
    // Typing a new send folder asks whether the waiting jobs move there.
    auto* settings = Control<yma::TReportSettings>("ReportSettings1");
    for (int i = 0; i < 2; ++i) AnswerQuestion(QStringLiteral("Да"));
    ChooseOutput(yma::TRepMode::rmdByEmail, folder);
    Settle();
    answers = TModalAnswers();
    // Each card's client gets its own letter: a fixed address is switched off.
    if (settings->UseCurrentAddress()) Click(Widget(settings->FixedAddressBox()));

    std::string summary;
    AnswerList(summary);
    PressRun();
    EXPECT_FALSE(answers.Pending()) << "the summary was not shown";
    for (const auto& a : addressees) EXPECT_TRUE(fs::exists(fs::path(folder) / a)) << a << "\n" << summary;

    // The send button shows once jobs wait; it asks, sends, and lists what went.
    QWidget* send = Widget("btnByEmail");
    Settle();
    ASSERT_TRUE(send->isVisible() && send->isEnabled());
    AnswerQuestion(QStringLiteral("Да"));
    std::string sent;
    AnswerList(sent);
    Click(send);
    Settle();
    EXPECT_FALSE(answers.Pending());
    const auto letters = smtp.Letters();
    std::set<std::string> to;
    for (const auto& letter : letters) to.insert(letter.headers.at("To"));
    EXPECT_EQ(to, addressees) << sent;
}
