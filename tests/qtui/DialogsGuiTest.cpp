// The card report window's dialogs on screen, reached as the operator reaches them: the
// grid's menu opened with the right mouse button and its sort picked, the find dialog by
// its shortcut, and the cancel button of the progress window in the middle of a run.
#include "GuiSupport.h"

#include "res/Ucomlanguages.h"
#include "res/Ucomresources.h"
#include "rtl/Files.h"
#include "ymacomp/EditPanel.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

using namespace guitest;
namespace fs = std::filesystem;

namespace {

// Every value of the column, as the grid lists them.
std::vector<QString> Column(QTableView& view, int column) {
    std::vector<QString> out;
    for (int row = 0; row < view.model()->rowCount(); ++row)
        out.push_back(view.model()->index(row, column).data().toString());
    return out;
}

// The item of the combo box whose text is this, chosen with the keyboard.
void ChooseInCombo(QComboBox* combo, const QString& text) {
    ASSERT_NE(combo, nullptr);
    const int wanted = combo->findText(text);
    ASSERT_GE(wanted, 0) << text.toStdString();
    combo->setFocus();
    for (int guard = 0; combo->currentIndex() != wanted && guard < combo->count(); ++guard) {
        QTest::keyClick(combo, combo->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
        Settle(1);  // the face shows the control's choice once Qt is back in its loop
    }
    EXPECT_EQ(combo->currentText(), text);
}

// Clicks the item of the popup menu that opens next whose text is this; answers, through
// `shown`, the items the menu offered.
void PickInNextPopup(const QString& text, QStringList& shown) {
    // A timer of the application's, gone once it found the menu (or with the application).
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, text, &shown] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        poll->stop();
        poll->deleteLater();
        QAction* pick = nullptr;
        for (QAction* a : menu->actions()) {
            shown << a->text().remove(QLatin1Char('&'));
            if (a->text().remove(QLatin1Char('&')) == text) pick = a;
        }
        if (pick)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(pick).center());
        else
            menu->close();
    });
    poll->start();
}

QString Res(const res::TAplResString& r) { return QString::fromStdString(TranslateAplText(r)); }

}  // namespace

class GuiDialogs : public GuiCardWindow {
protected:
    // The window keeps a sort order the operator chose in the settings file beside the
    // program, which every test program there shares: the file is put back as it was.
    void SetUp() override {
        if (fs::exists(settings)) kept = std::make_unique<std::string>(ReadAll(settings));
        GuiCardWindow::SetUp();
    }
    void TearDown() override {
        GuiCardWindow::TearDown();
        if (kept)
            std::ofstream(settings, std::ios::binary | std::ios::trunc) << *kept;
        else
            fs::remove(settings);
    }
    static std::string ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    const std::string settings = rtl::HostExeFolder() + "ComFormGFG.INI";
    std::unique_ptr<std::string> kept;

    QTableView* Cards() { return WidgetAs<QTableView>("DBGridCards"); }
    int NumberColumn() { return ColumnTitled(*Cards(), QStringLiteral("Гр. номер")); }
};

TEST_F(GuiDialogs, TheGridsMenuSortsTheCardsByTheColumnChosenInTheSortDialog) {
    QTableView* grid = Cards();
    const int number = NumberColumn();
    ASSERT_GE(number, 0);
    ASSERT_GT(grid->model()->rowCount(), 20);

    // The sort dialog: the card number, descending, OK.
    std::string title;
    answers.Queue([&title](QWidget& w) {
        title = w.windowTitle().toStdString();
        ChooseInCombo(w.findChild<QComboBox*>(QStringLiteral("cbField1")), QStringLiteral("Гр. номер"));
        auto* descending = w.findChild<QCheckBox*>(QStringLiteral("chDesc1"));
        ASSERT_NE(descending, nullptr);
        Click(descending, QPoint(8, descending->height() / 2));  // on its box
        Settle(1);
        EXPECT_TRUE(descending->isChecked());
        Click(ButtonOf(w, QStringLiteral("OK")));
    });
    QStringList offered;
    PickInNextPopup(Res(rstr_to_Sort), offered);
    const QPoint at = grid->visualRect(grid->model()->index(2, number)).center();
    Activate(grid);
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &menu);
    Settle();
    EXPECT_TRUE(offered.contains(Res(rstrSearch)) && offered.contains(Res(rstr_to_Filter)))
        << offered.join(", ").toStdString();
    EXPECT_FALSE(answers.Pending()) << "the sort dialog did not open";
    EXPECT_NE(title.find(TranslateAplText(rstr_to_Sort)), std::string::npos) << title;

    grid = Cards();
    const std::vector<QString> shown = Column(*grid, number);
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end(), std::greater<>())) << "the grid lists the cards by number";
    auto db = ora::OpenSQLiteConnection(DemoFile());
    auto largest = db->Prepare("SELECT max(NAME) FROM CARD");
    ASSERT_TRUE(largest->Step());
    EXPECT_EQ(shown.front().toStdString(), std::to_string(largest->ColumnInt(0))) << "the largest first";
}

TEST_F(GuiDialogs, TheFindDialogMovesTheGridToTheCardTypedIn) {
    QTableView* grid = Cards();
    const int number = NumberColumn();
    const int last = grid->model()->rowCount() - 1;
    ASSERT_GT(last, 20);
    const QString wanted = grid->model()->index(last, number).data().toString();
    Click(grid->viewport(), grid->visualRect(grid->model()->index(0, number)).center());
    Settle(1);

    answers.Queue([&wanted](QWidget& w) {
        ChooseInCombo(w.findChild<QComboBox*>(QStringLiteral("cbField")), QStringLiteral("Гр. номер"));
        auto* text = w.findChild<QLineEdit*>(QStringLiteral("edText"));
        ASSERT_NE(text, nullptr);
        Click(text);
        QTest::keyClicks(text, wanted);
        Click(ButtonOf(w, QStringLiteral("OK")));
    });
    QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
    Settle();
    EXPECT_FALSE(answers.Pending()) << "Ctrl+F opened no dialog";

    // The card found is the current one, marked, and in sight.
    const QModelIndex found = grid->model()->index(last, number);
    EXPECT_EQ(grid->model()->headerData(last, Qt::Vertical).toString(), QStringLiteral("\u25B8"));
    EXPECT_TRUE(grid->viewport()->rect().intersects(grid->visualRect(found)));
    EXPECT_EQ(found.data().toString(), wanted);
}

// The cancel button of the progress window ends the whole run, as Ctrl+C does on the
// terminal: nothing is saved, the break is told once, and no summary follows.
TEST_F(GuiDialogs, CancelInTheProgressWindowEndsTheRun) {
    const auto served = ServedCards();
    TickCardsInGrid(2, [&](const std::string& c) { return served.count(c) > 0; });
    ShowReportsPage();
    TickReport(QStringLiteral("Отчет по обслуживаниям"));
    TypePeriod();
    const std::string folder = out / "saved";
    fs::create_directories(folder);
    ChooseOutput(yma::TRepMode::rmdSave, folder);

    // The operator presses cancel as soon as the progress window shows.
    bool pressed = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&pressed] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("ProgressWindow") && w->isVisible() && !pressed) {
                auto* cancel = w->findChild<QPushButton*>(QStringLiteral("ProgressCancel"));
                if (!cancel || !cancel->isVisible()) continue;
                pressed = true;
                QTest::mouseClick(cancel, Qt::LeftButton);
                EXPECT_FALSE(cancel->isEnabled()) << "a pressed cancel is pressed once";
            }
    });
    watch.start();
    std::string box;
    answers.Queue([&box](QWidget& w) {
        if (auto* m = qobject_cast<QMessageBox*>(&w)) box = m->text().toStdString();
        Click(ButtonOf(w, QStringLiteral("OK")));
    });
    PressRun();
    watch.stop();
    Settle();

    EXPECT_TRUE(pressed) << "no progress window showed";
    EXPECT_FALSE(answers.Pending()) << "the break was not told";
    EXPECT_EQ(box, TranslateAplText(rstr_msg_AbortByUser));
    EXPECT_EQ(answers.Seen().size(), 1u) << "no summary after a cancelled run";
    EXPECT_TRUE(Files(folder).empty());
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == QLatin1String("ProgressWindow") && w->isVisible())
            << "a progress window stayed";
}

// Every report's parameter page as the operator clicks through the list: each caption
// shown starts inside its box, so none is cut at its left edge (the page of a report
// without parameters centred its note on a box not laid out yet, off its left edge).
TEST_F(GuiDialogs, EveryParameterPageShowsItsCaptionsInsideTheirBoxes) {
    ShowReportsPage();
    auto* list = WidgetAs<QListWidget>("RepItemBox");
    ASSERT_GE(list->count(), 14);
    QWidget* window = Widget(form);
    for (int i = 0; i < list->count(); ++i) {
        Click(list->viewport(), list->visualItemRect(list->item(i)).center());
        Settle(1);
        for (auto* label : window->findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty()) continue;
            const QRect box = label->parentWidget()->rect();
            EXPECT_TRUE(label->x() >= 0 && label->y() >= 0 && label->y() < box.height())
                << list->item(i)->text().toStdString() << ": \"" << label->text().toStdString() << "\" at "
                << label->x() << "," << label->y() << " in a box " << box.width() << "x" << box.height();
        }
        // A spin edit's arrows stand beside its edit, no higher, over nothing else.
        for (auto* arrow : window->findChildren<QToolButton*>()) {
            auto* edit = arrow->parentWidget()->findChild<QLineEdit*>();
            if (!arrow->isVisible() || arrow->arrowType() == Qt::NoArrow || !edit) continue;
            EXPECT_TRUE(arrow->y() >= edit->y() && arrow->geometry().bottom() <= edit->geometry().bottom())
                << arrow->objectName().toStdString() << " stands out of its edit's line";
        }
        // The report's description under the list reads whole.
        auto* about = WidgetAs<QLabel>("stSelectedRep");
        const QRect room = about->contentsRect();
        const QRect need =
            about->fontMetrics().boundingRect(room, about->wordWrap() ? Qt::TextWordWrap : 0, about->text());
        EXPECT_TRUE(need.width() <= room.width() && need.height() <= room.height())
            << "\"" << about->text().toStdString() << "\" needs " << need.width() << "x" << need.height() << " in "
            << room.width() << "x" << room.height();
    }
}

// The window resized as the operator drags its corner: the card grid fills what it gains,
// the buttons at its foot stay at the foot, and the right-hand filter panel at the right.
TEST_F(GuiDialogs, AResizedWindowGivesItsRoomToTheGridAndKeepsItsButtonsAtTheFoot) {
    QWidget* window = Widget(form);
    window->resize(1000, 700);
    Settle();
    QTableView* grid = Cards();
    QWidget* run = Widget("RepBtn");
    const QRect gridBefore = grid->geometry();
    const int runBelow = window->height() - run->mapTo(window, QPoint(0, 0)).y();
    const int filtersRight = window->width() - Widget("SelectionBox")->mapTo(window, QPoint(0, 0)).x();
    window->resize(1200, 800);
    Settle();
    EXPECT_EQ(grid->width(), gridBefore.width() + 200);
    EXPECT_EQ(grid->height(), gridBefore.height() + 100);
    EXPECT_EQ(window->height() - run->mapTo(window, QPoint(0, 0)).y(), runBelow);
    EXPECT_EQ(window->width() - Widget("SelectionBox")->mapTo(window, QPoint(0, 0)).x(), filtersRight);
    EXPECT_TRUE(run->isVisible());
}

// The service points of a turnover report chosen in their selection dialog: the first
// point ticked with a click on its box, OK, and the report's panel names it.
TEST_F(GuiDialogs, AServicePointTickedInItsDialogIsNamedOnTheReportsPanel) {
    ShowReportsPage();
    auto* list = WidgetAs<QListWidget>("RepItemBox");
    Click(list->viewport(), list->visualItemRect(list->item(3)).center());
    Settle(1);
    QString picked;
    answers.Queue([&picked](QWidget& w) {
        auto* points = w.findChild<QListWidget*>();
        ASSERT_NE(points, nullptr);
        ASSERT_GT(points->count(), 1);
        const QRect first = points->visualItemRect(points->item(0));
        Click(points->viewport(), QPoint(first.left() + 8, first.center().y()));  // on its box
        Settle(1);
        EXPECT_EQ(points->item(0)->checkState(), Qt::Checked);
        picked = points->item(0)->text();
        Click(ButtonOf(w, QStringLiteral("OK")));
    });
    Click(Widget(Control<yma::TEditPanel>("EditPan_Pos")->ChooseButton()));
    Settle();
    EXPECT_FALSE(answers.Pending()) << "the selection dialog did not open";
    ASSERT_FALSE(picked.isEmpty());
    QString shown;
    for (auto* text : Widget("EditPan_Pos")->findChildren<QPlainTextEdit*>()) shown += text->toPlainText();
    for (auto* text : Widget("EditPan_Pos")->findChildren<QLineEdit*>()) shown += text->text();
    for (auto* text : Widget("EditPan_Pos")->findChildren<QLabel*>()) shown += text->text();
    const QString name = picked.mid(picked.indexOf(QLatin1Char(']')) + 1).trimmed();
    EXPECT_TRUE(shown.contains(name)) << "picked \"" << picked.toStdString() << "\", the panel shows \""
                                      << shown.toStdString() << "\"";
}
