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

namespace {

const rtl::TDateTime kBegin = rtl::EncodeDate(2025, 3, 1), kEnd = rtl::EncodeDate(2025, 3, 31);

std::set<std::string> CardNumbersIn(const xltest::TReadBack& book) {
    static const std::regex card("\\b78\\d{14}\\b");
    std::set<std::string> out;
    for (const auto& [ref, cell] : book.Cells)
        for (std::sregex_iterator it(cell.Value.begin(), cell.Value.end(), card), end; it != end; ++it)
            out.insert(it->str());
    return out;
}

std::vector<std::string> Files(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

class GuiOperator : public GuiCardWindow {
protected:
    // Cards with servicings in March and their clients' addresses, by number.
    std::map<std::string, std::string> ServedCards() {
        auto db = ora::OpenSQLiteConnection(DemoFile());
        auto st = db->Prepare(
            "SELECT c.NAME, cl.E_MAIL FROM CARD c LEFT JOIN CLIENT cl ON cl.ID = c.CLIENT_ID WHERE EXISTS (SELECT 1 "
            "FROM SERVICING t WHERE t.ID_CARD = c.ID_CARD AND t.IS_IBS = 0 AND t.DATEOF >= ?1 AND t.DATEOF < ?2)");
        st->Bind(1, kBegin.Value());
        st->Bind(2, kEnd.Value() + 1);
        std::map<std::string, std::string> out;
        while (st->Step()) out[std::to_string(st->ColumnInt(0))] = std::string(st->ColumnText(1));
        return out;
    }
    long long Servicings(const std::set<std::string>& cards) {
        std::string list;
        for (const auto& c : cards) list += (list.empty() ? "" : ",") + c;
        auto db = ora::OpenSQLiteConnection(DemoFile());
        auto st = db->Prepare(
            "SELECT count(*) FROM SERVICING t JOIN CARD c ON c.ID_CARD = t.ID_CARD WHERE t.IS_IBS = 0 AND c.NAME IN (" +
            list + ") AND t.DATEOF >= ?1 AND t.DATEOF < ?2");
        st->Bind(1, kBegin.Value());
        st->Bind(2, kEnd.Value() + 1);
        st->Step();
        return st->ColumnInt(0);
    }

    // The column of the grid whose title is this.
    static int ColumnTitled(QTableView& view, const QString& title) {
        for (int c = 0; c < view.model()->columnCount(); ++c)
            if (view.model()->headerData(c, Qt::Horizontal).toString() == title) return c;
        return -1;
    }

    // Ticks, in the cards grid, the first cards (as the grid lists them) that `wanted`
    // accepts, by clicking their tick boxes; answers their numbers.
    std::set<std::string> TickCardsInGrid(int count, const std::function<bool(const std::string&)>& wanted) {
        auto* view = WidgetAs<QTableView>("DBGridCards");
        const int number = ColumnTitled(*view, QStringLiteral("Гр. номер"));
        const int tick = ColumnTitled(*view, QStringLiteral("В отчет"));
        EXPECT_GE(number, 0);
        EXPECT_GE(tick, 0);
        std::set<std::string> ticked;
        for (int row = 0; row < view->model()->rowCount() && static_cast<int>(ticked.size()) < count; ++row) {
            const std::string card = view->model()->index(row, number).data().toString().toStdString();
            if (!wanted(card)) continue;
            const QModelIndex cell = view->model()->index(row, tick);
            view->scrollTo(cell);
            Click(view->viewport(), view->visualRect(cell).center());
            Settle(1);
            EXPECT_EQ(view->model()->index(row, tick).data().toString(), QStringLiteral("+")) << card;
            ticked.insert(card);
        }
        return ticked;
    }

    void ShowReportsPage() {
        auto* pages = WidgetAs<QTabWidget>("MainPageControl");
        Click(pages->tabBar(), pages->tabBar()->tabRect(1).center());
        Settle(1);
        ASSERT_EQ(pages->currentIndex(), 1);
    }

    // Ticks the report in the list: a click on its line, then Space.
    void TickReport(const QString& caption) {
        auto* list = WidgetAs<QListWidget>("RepItemBox");
        const auto items = list->findItems(caption, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << caption.toStdString();
        Click(list->viewport(), list->visualItemRect(items[0]).center());
        QTest::keyClick(list, Qt::Key_Space);
        Settle(1);
        EXPECT_EQ(items[0]->checkState(), Qt::Checked);
    }

    // Types the text into the edit over what it holds, and leaves it with Tab.
    void TypeInto(QWidget* edit, const QString& text) {
        auto* line = qobject_cast<QLineEdit*>(edit);
        if (!line) line = edit->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        Click(line);
        QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Tab);
        Settle(1);
    }

    void TypePeriod() {
        auto* period = Control<yma::TScrollDateTime>("ScrollDateTime");
        const QString b = QStringLiteral("01.03.2025 00:00:00"), e = QStringLiteral("31.03.2025 23:59:59");
        // The end first when the new period lies after the shown one.
        if (kBegin.Value() > period->EndDate().Value()) {
            TypeInto(Widget(period->EndEdit()), e);
            TypeInto(Widget(period->BeginEdit()), b);
        } else {
            TypeInto(Widget(period->BeginEdit()), b);
            TypeInto(Widget(period->EndEdit()), e);
        }
        EXPECT_EQ(period->BeginDate().Value(), kBegin.Value());
        EXPECT_EQ(static_cast<int>(period->EndDate().Value()), static_cast<int>(kEnd.Value()));
    }

    void ChooseOutput(yma::TRepMode mode, const std::string& folder) {
        auto* settings = Control<yma::TReportSettings>("ReportSettings1");
        if (settings->ShortStyle()) Click(Widget(settings->StyleButton()));
        Settle(1);
        Click(Widget(settings->ModeButton(mode)));
        Settle(1);
        ASSERT_EQ(settings->RepMode(), mode);
        TypeInto(Widget(mode == yma::TRepMode::rmdSave ? settings->SaveFolderEdit() : settings->SendFolderEdit()),
                 QString::fromStdString(folder));
    }

    // Closes the list window (the run's summary) after reading it.
    void AnswerList(std::string& lines) {
        answers.Queue([&lines](QWidget& w) {
            if (auto* text = w.findChild<QPlainTextEdit*>()) lines = text->toPlainText().toStdString();
            Click(ButtonOf(w, QStringLiteral("Закрыть")));
        });
    }
    void AnswerQuestion(const QString& button) {
        answers.Queue([button](QWidget& w) { Click(ButtonOf(w, button)); });
    }

    void PressRun() {
        Click(Widget("RepBtn"));
        Settle();
    }
};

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
