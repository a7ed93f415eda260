// console gui's main window: the services of the plug-in, the database chosen, the card
// report window opened inside it, and closing it as the window asks.
#include "GuiConsole.h"
#include "GuiSupport.h"

#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QToolButton>

#include <filesystem>
#include <fstream>

using namespace guitest;
namespace fs = std::filesystem;

class GuiConsoleWindow : public GuiCardWindow {
protected:
    std::unique_ptr<TGuiConsole> console;

    void SetUp() override {
        console = std::make_unique<TGuiConsole>(ui);
        console->show();
        Settle();
    }
    void TearDown() override {
        if (console) {
            console->close();
            console.reset();
        }
        form = nullptr;
        Settle();
    }
    // Database first, then service: the service window exists only after both calls succeed.
    // Because the ASSERTs sit in a void helper, a failure returns only from the helper, and the
    // calling test goes on.
    void OpenCardWindow() {
        ASSERT_TRUE(console->OpenDatabase(DemoFile()));
        ASSERT_TRUE(console->OpenService());
        form = console->ServiceWindow();
        ASSERT_NE(form, nullptr);
        Settle();
    }
    // The text of the next message box, which is then closed with its button.
    void AnswerBox(std::string& text, const QString& button) {
        // The caller's string is captured by reference and must outlive the answer; the button
        // text is copied. The box's text is read before the click closes it.
        answers.Queue([&text, button](QWidget& w) {
            if (auto* box = qobject_cast<QMessageBox*>(&w)) text = box->text().toStdString();
            Click(ButtonOf(w, button));
        });
    }
};

TEST_F(GuiConsoleWindow, OffersTheServicesOfThePluginWithCaptionDescriptionAndIcon) {
    ASSERT_EQ(console->Services().size(), 1u);
    const auto& service = console->Services()[0];
    EXPECT_FALSE(service.Caption.empty());
    QAction* item = nullptr;
    // Every menu of the menu bar is searched for an action whose text equals the service's
    // caption; if several match, the last one found is kept.
    for (QAction* menu : console->menuBar()->actions())
        if (menu->menu())
            for (QAction* a : menu->menu()->actions())
                if (a->text() == QString::fromStdString(service.Caption)) item = a;
    ASSERT_NE(item, nullptr) << "the services menu names the service";
    EXPECT_FALSE(item->icon().isNull()) << "with the service's icon";
    EXPECT_EQ(item->statusTip().toStdString(), service.Description);
    // The start page's button is found by an object name equal to the service's Id.
    auto* button = console->findChild<QToolButton*>(QString::fromStdString(service.Id));
    ASSERT_NE(button, nullptr) << "the start page offers it too";
    EXPECT_TRUE(button->text().contains(QString::fromStdString(service.Description)));
    EXPECT_FALSE(button->isEnabled()) << "no database is open yet";
}

TEST_F(GuiConsoleWindow, ADatabaseThatCannotBeOpenedIsNamedWithItsCauseAndTheConsoleStaysOpen) {
    const std::string missing = out / "nowhere.db";
    std::string text;
    // The answer is queued before the call because the message box is modal and shows while
    // OpenDatabase is still running.
    AnswerBox(text, QStringLiteral("OK"));
    EXPECT_FALSE(console->OpenDatabase(missing));
    EXPECT_NE(text.find(missing), std::string::npos) << text;
    EXPECT_NE(text.find("does not exist"), std::string::npos) << text;

    const std::string junk = out / "notes.db";
    // The file exists but holds plain text, so opening fails for a reason other than a missing
    // file.
    std::ofstream(junk) << "not a database, just some notes\n";
    AnswerBox(text, QStringLiteral("OK"));
    EXPECT_FALSE(console->OpenDatabase(junk));
    EXPECT_NE(text.find(junk), std::string::npos) << text;
    EXPECT_TRUE(console->isVisible());
    EXPECT_TRUE(console->Database().empty());
    // Nothing pending means both boxes showed and each one was answered.
    EXPECT_FALSE(answers.Pending());

    // Another one is chosen and works.
    OpenCardWindow();
    EXPECT_EQ(console->Database(), DemoFile());
    QWidget* shown = Widget(form);
    EXPECT_EQ(shown->parentWidget(), console->findChild<QWidget*>(QStringLiteral("ServiceHost")))
        << "the card report window opens inside the console";
    EXPECT_TRUE(shown->isVisible());
}

TEST_F(GuiConsoleWindow, ClosingAsksWhatTheCardWindowAsksAboutWaitingEMailJobs) {
    OpenCardWindow();
    const auto served = ServedCards();
    // served.count(c) is checked before at(), so a card with no March servicing never makes at()
    // throw; a non-empty address lets the card get an e-mail job.
    const auto cards =
        TickCardsInGrid(1, [&](const std::string& c) { return served.count(c) && !served.at(c).empty(); });
    ASSERT_EQ(cards.size(), 1u);
    ShowReportsPage();
    TickReport(QStringLiteral("Отчет по обслуживаниям"));
    TypePeriod();
    for (int i = 0; i < 2; ++i) AnswerQuestion(QStringLiteral("Да"));  // the send folder moves
    const std::string folder = out / "send";
    fs::create_directories(folder);
    ChooseOutput(yma::TRepMode::rmdByEmail, folder);
    Settle();
    // Replacing the queue drops any of the two yes answers that went unused, so later checks see
    // only this run's windows.
    answers = TModalAnswers();
    auto* settings = Control<yma::TReportSettings>("ReportSettings1");
    // When the settings use the current address, the click turns that off through the
    // fixed-address box.
    if (settings->UseCurrentAddress()) Click(Widget(settings->FixedAddressBox()));
    std::string summary;
    AnswerList(summary);
    PressRun();
    ASSERT_FALSE(answers.Pending());

    // The jobs wait: closing the console asks; Cancel keeps both open.
    std::string question;
    // Queued before close() because the question shows modally while close() runs.
    AnswerBox(question, QStringLiteral("Отмена"));
    console->close();
    Settle();
    // A pending answer here means closing never showed a question.
    EXPECT_FALSE(answers.Pending()) << "closing asked nothing";
    EXPECT_TRUE(console->isVisible());
    ASSERT_NE(console->ServiceWindow(), nullptr);
    // No: the jobs stay for later, and both close.
    AnswerBox(question, QStringLiteral("Нет"));
    // This time "Нет" (No) is answered, so the waiting jobs are left alone and both windows close.
    console->close();
    Settle();
    EXPECT_FALSE(console->isVisible());
    EXPECT_EQ(console->ServiceWindow(), nullptr);
    EXPECT_FALSE(Files(folder).empty()) << "the prepared reports stay for a later sending";
    // The console is reset here, so TearDown finds it null and does not close it a second time.
    console.reset();
}
