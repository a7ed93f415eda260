// Screenshots of every screen of the card report window and of its dialogs, for a look by
// eye (scripts/screenshots.sh runs this program; it is no test of CI). Each screen is
// reached as the operator reaches it, with Qt events, and grabbed into the folder named
// by CR_SCREENSHOTS.
#include "GuiConsole.h"
#include "GuiSupport.h"

#include "ymacomp/EditPanel.h"

#include <QtWidgets/QMenu>

#include <cstdlib>

using namespace guitest;
namespace fs = std::filesystem;

namespace {

std::string Folder() {
    const char* dir = std::getenv("CR_SCREENSHOTS");
    return dir && *dir ? dir : "screenshots";
}

int counter = 0;

void Save(QWidget& w, const std::string& name) {
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%02d-", ++counter);
    const std::string file = Folder() + "/" + prefix + name + ".png";
    EXPECT_TRUE(w.grab().save(QString::fromStdString(file))) << file;
}

// Grabs the popup menu that opens next, then closes it.
void GrabNextPopup(const std::string& name) {
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [name, poll] {
        if (QWidget* menu = QApplication::activePopupWidget()) {
            Save(*menu, name);
            menu->close();
            return;
        }
        QTimer::singleShot(20, qApp, *poll);
    };
    QTimer::singleShot(20, qApp, *poll);
}

}  // namespace

class Screenshots : public GuiCardWindow {
protected:
    void SetUp() override {
        fs::create_directories(Folder());
        GuiCardWindow::SetUp();
        Widget(form)->resize(1000, 700);
        Settle();
    }
    // Answers the questions that come (yes) until the list window shows; grabs that one
    // and closes it.
    void GrabListAfterQuestions(const std::string& name) {
        answers.Queue([this, name](QWidget& w) {
            if (w.objectName() != QLatin1String("ListWindow")) {
                Save(w, name + "-question");
                Click(ButtonOf(w, QStringLiteral("Да")));
                GrabListAfterQuestions(name);
                return;
            }
            Settle(1);
            Save(w, name);
            Click(ButtonOf(w, QStringLiteral("Закрыть")));
        });
    }
    // Grabs the next modal window and closes it with the button of that text.
    void GrabWindow(const std::string& name, const QString& closeWith) {
        answers.Queue([name, closeWith](QWidget& w) {
            Settle(1);
            Save(w, name);
            if (QAbstractButton* b = ButtonOf(w, closeWith))
                Click(b);
            else
                w.close();
        });
    }
    void ShowRecordPage(int page) {
        auto* pages = WidgetAs<QTabWidget>("MainPageControl");
        Click(pages->tabBar(), pages->tabBar()->tabRect(0).center());
        auto* cards = WidgetAs<QTabWidget>("PageControlCards");
        Click(cards->tabBar(), cards->tabBar()->tabRect(page).center());
        Settle();
    }
    void ClickReport(int row) {
        auto* list = WidgetAs<QListWidget>("RepItemBox");
        Click(list->viewport(), list->visualItemRect(list->item(row)).center());
        Settle();
    }
};

TEST_F(Screenshots, EveryScreenOfTheCardWindow) {
    QWidget& window = *Widget(form);
    const char* const recordPages[] = {"cards", "clients", "card-groups"};
    for (int i = 0; i < 3; ++i) {
        ShowRecordPage(i);
        Save(window, std::string("record-page-") + recordPages[i]);
    }
    ShowRecordPage(0);
    TickCardsInGrid(3, [](const std::string&) { return true; });
    Save(window, "record-page-cards-ticked");

    // The grid's dialogs, by their shortcuts on the focused grid.
    auto* grid = WidgetAs<QTableView>("DBGridCards");
    Click(grid->viewport(), grid->visualRect(grid->model()->index(1, 2)).center());
    GrabWindow("dialog-sort", QStringLiteral("Отмена"));
    QTest::keyClick(grid, Qt::Key_S, Qt::ControlModifier);
    GrabWindow("dialog-find", QStringLiteral("Отмена"));
    QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
    GrabWindow("dialog-filter", QStringLiteral("Отмена"));
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
    GrabWindow("dialog-tick-by-condition", QStringLiteral("Отмена"));
    Click(Widget("tbCardsCondition"));
    Settle();
    GrabNextPopup("menu-grid");
    {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, grid->visualRect(grid->model()->index(2, 2)).center(),
                               grid->viewport()->mapToGlobal(grid->visualRect(grid->model()->index(2, 2)).center()));
        QApplication::sendEvent(grid->viewport(), &menu);
    }
    Settle();

    // Each report's parameter page.
    ShowReportsPage();
    auto* list = WidgetAs<QListWidget>("RepItemBox");
    for (int i = 0; i < list->count(); ++i) {
        ClickReport(i);
        char name[32];
        std::snprintf(name, sizeof name, "report-page-%02d", i);
        Save(window, name);
    }
    // The selection dialogs of the parameter pages.
    const struct {
        int Report;
        const char* Panel;
        const char* Shot;
    } choosers[] = {{3, "EditPan_Pos", "dialog-service-points"},
                    {5, "EditPan_SrvList", "dialog-services"},
                    {12, "edShemCard", "dialog-schemes"}};
    for (const auto& c : choosers) {
        ClickReport(c.Report);
        GrabWindow(c.Shot, QStringLiteral("Отмена"));
        Click(Widget(Control<yma::TEditPanel>(c.Panel)->ChooseButton()));
        Settle();
    }
    // The output settings of each mode.
    auto* settings = Control<yma::TReportSettings>("ReportSettings1");
    if (settings->ShortStyle()) Click(Widget(settings->StyleButton()));
    const struct {
        yma::TRepMode Mode;
        const char* Shot;
    } modes[] = {{yma::TRepMode::rmdPreview, "output-preview"},
                 {yma::TRepMode::rmdSave, "output-save"},
                 {yma::TRepMode::rmdByEmail, "output-email"}};
    for (const auto& m : modes) {
        AnswerQuestion(QStringLiteral("Да"));
        Click(Widget(settings->ModeButton(m.Mode)));
        Settle();
        answers = TModalAnswers();
        ClickReport(0);
        Save(window, m.Shot);
    }

    // A run without a ticked report: the information box.
    GrabWindow("box-no-report", QStringLiteral("OK"));
    PressRun();

    // A run: the progress window on its way, the summary at its end.
    TickReport(QStringLiteral("Отчет по обслуживаниям"));
    TypePeriod();
    const std::string folder = out / "saved";
    fs::create_directories(folder);
    ChooseOutput(yma::TRepMode::rmdSave, folder);
    bool progressShot = false;
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [&progressShot, poll] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("ProgressWindow") && w->isVisible() && !progressShot) {
                progressShot = true;
                Save(*w, "progress-window");
            }
        if (!progressShot) QTimer::singleShot(0, qApp, *poll);
    };
    QTimer::singleShot(0, qApp, *poll);
    GrabListAfterQuestions("list-window-summary");
    QTest::qWait(400);  // a second request within 300 ms of the first is ignored
    PressRun();
    EXPECT_TRUE(progressShot);
    Save(window, "after-run");

    // The e-mail jobs: prepared, then their queue from the operation button's menu.
    AnswerQuestion(QStringLiteral("Да"));
    AnswerQuestion(QStringLiteral("Да"));
    ChooseOutput(yma::TRepMode::rmdByEmail, out / "send");
    Settle();
    answers = TModalAnswers();
    if (settings->UseCurrentAddress()) Click(Widget(settings->FixedAddressBox()));
    GrabListAfterQuestions("list-window-email-summary");
    QTest::qWait(1100);  // a run asked for within a second of the last one is ignored
    PressRun();
    Save(window, "email-jobs-waiting");
    GrabNextPopup("menu-email-operations");
    Click(Widget("btnByEmailOperation"));
    Settle();
}

TEST_F(Screenshots, TheConsole) {
    TGuiConsole console(ui);
    console.show();
    Settle();
    Save(console, "console-without-database");
    ASSERT_TRUE(console.OpenDatabase(DemoFile()));
    Settle();
    Save(console, "console-start-page");
    ASSERT_TRUE(console.OpenService());
    Settle();
    Save(console, "console-card-window");
    answers.Queue([](QWidget& w) {
        Save(w, "box-database-not-opened");
        Click(ButtonOf(w, QStringLiteral("OK")));
    });
    console.close();
    Settle();
    console.OpenDatabase(out / "missing.db");
}
