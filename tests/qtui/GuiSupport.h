// The operator's hands on the graphical face in tests: the Qt user-interface service
// installed, the card report window opened through R_Cards.dll on a demo database as the
// console opens it, and helpers that click, type and answer windows through Qt events
// only (QTest), finding the widgets of the window's controls by the controls' names.
#pragma once

#include "PluginWindow.h"

#include "ComUnits/TempFolder.h"
#include "qtui/QtUserInterface.h"
#include "ora/Engine.h"
#include "rtl/DateTime.h"
#include "server/DemoDatabaseOnce.h"
#include "vcl/Forms.h"
#include "xl/XlTestSupport.h"
#include "ymacomp/ReportSettings.h"
#include "ymacomp/ScrollDateTime.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableView>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

namespace guitest {

inline const rtl::TDateTime kBegin = rtl::EncodeDate(2025, 3, 1), kEnd = rtl::EncodeDate(2025, 3, 31);

// Every sixteen-digit card number the workbook shows.
inline std::set<std::string> CardNumbersIn(const xltest::TReadBack& book) {
    static const std::regex card("\\b78\\d{14}\\b");
    std::set<std::string> out;
    for (const auto& [ref, cell] : book.Cells)
        for (std::sregex_iterator it(cell.Value.begin(), cell.Value.end(), card), end; it != end; ++it)
            out.insert(it->str());
    return out;
}

// The files below the folder, sorted.
inline std::vector<std::string> Files(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        if (e.is_regular_file()) files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// Lets Qt handle what is pending: deferred deletions, the idle work, repaints.
inline void Settle(int rounds = 3) {
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

// Runs `answer` on the next modal window that opens (a message box, a dialog, the list
// window), as an operator answers it when it shows; the window's own loop runs meanwhile.
// Several answers queue up, one per window, in order.
class TModalAnswers {
public:
    using TAnswer = std::function<void(QWidget& window)>;
    void Queue(TAnswer answer) {
        answers_.push_back(std::move(answer));
        Arm();
    }
    bool Pending() const noexcept { return !answers_.empty(); }
    const std::vector<std::string>& Seen() const noexcept { return seen_; }

private:
    void Arm() {
        if (armed_) return;
        armed_ = true;
        QTimer::singleShot(20, qApp, [this] { Poll(); });
    }
    void Poll() {
        armed_ = false;
        if (answers_.empty()) return;
        QWidget* w = QApplication::activeModalWidget();
        // A progress window asks nothing: the operator waits for what comes after it.
        if (!w || w == last_ || !w->isVisible() || w->objectName() == QLatin1String("ProgressWindow")) {
            Arm();
            return;
        }
        last_ = w;
        seen_.push_back(w->windowTitle().toStdString());
        TAnswer answer = std::move(answers_.front());
        answers_.erase(answers_.begin());
        answer(*w);
        // A window the answer did not close is one the test did not expect: it is
        // described and closed, so the test goes on to fail instead of waiting forever.
        QPointer<QWidget> guard(w);
        QTimer::singleShot(200, qApp, [guard] {
            if (!guard || !guard->isVisible()) return;
            std::string text;
            for (auto* l : guard->findChildren<QLabel*>()) text += l->text().toStdString() + " | ";
            ADD_FAILURE() << "an unexpected window stayed open: \"" << guard->windowTitle().toStdString() << "\" "
                          << text;
            guard->close();
        });
        Arm();
    }
    std::vector<TAnswer> answers_;
    std::vector<std::string> seen_;
    QPointer<QWidget> last_;
    bool armed_ = false;
};

// The button of the window whose text is this (the accelerator marks left out).
inline QAbstractButton* ButtonOf(QWidget& window, const QString& text) {
    for (auto* b : window.findChildren<QAbstractButton*>())
        if (b->text().remove(QLatin1Char('&')) == text && b->isVisible()) return b;
    return nullptr;
}

// The operator's click brings the window to the front and makes it the active one, as a
// window manager does (the offscreen platform has none).
inline void Activate(QWidget* w) {
    QWidget* top = w->window();
    if (top->isActiveWindow()) return;
    top->activateWindow();
    QApplication::setActiveWindow(top);
    (void)QTest::qWaitForWindowActive(top, 200);
}

inline void Click(QWidget* w, QPoint at = QPoint()) {
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString() << " is not shown";
    Activate(w);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at.isNull() ? w->rect().center() : at);
}

// The card window on a demo database, shown in Qt.
class GuiCardWindow : public ::testing::Test {
protected:
    static const std::string& DemoFile() { return servertest::DemoDatabaseOnce(30, 1500, 3); }

    qtui::TQtUserInterface ui;
    vcl::TUserInterfaceScope installed{ui};
    TModalAnswers answers;
    std::unique_ptr<vcl::TComponent, rtl::TObjectFree> owner{new vcl::TComponent(nullptr)};
    TConsoleMainForm* main = nullptr;
    TConsoleHost host;
    vcl::TCustomForm* form = nullptr;
    TTempFolder out;

    void Open(const std::string& db) {
        main = StartConsole(owner.get(), db, "", "4.0.1.0");
        std::string service;
        form = OpenPluginWindow(host, service, "");
        form->Show();
        Settle();
    }
    void SetUp() override { Open(DemoFile()); }
    void TearDown() override {
        if (main) EndConsole(main, host, form);
        Settle();
    }

    vcl::TComponent* Find(const std::string& name) const {
        vcl::TComponent* c = form->FindComponent(name);
        if (!c) throw std::runtime_error("the window has no component " + name);
        return c;
    }
    template <class T>
    T* Control(const std::string& name) const {
        auto* c = dynamic_cast<T*>(Find(name));
        if (!c) throw std::runtime_error(name + " is not of the class asked for");
        return c;
    }
    // The widget that shows the control.
    QWidget* Widget(const vcl::TControl* control) const {
        QWidget* w = ui.WidgetOf(control);
        if (!w) throw std::runtime_error("the control " + control->Name() + " has no widget");
        return w;
    }
    QWidget* Widget(const std::string& name) const { return Widget(Control<vcl::TControl>(name)); }
    template <class W>
    W* WidgetAs(const std::string& name) const {
        auto* w = qobject_cast<W*>(Widget(name));
        if (!w) throw std::runtime_error("the widget of " + name + " is not of the class asked for");
        return w;
    }

    // ---- what the operator does (through Qt events only)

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

}  // namespace guitest
