// The operator's hands on the graphical face in tests: the Qt user-interface service
// installed, the card report window opened through R_Cards.dll on a demo database as the
// console opens it, and helpers that click, type and answer windows through Qt events
// only (QTest), finding the widgets of the window's controls by the controls' names.
#pragma once

#include "PluginWindow.h"

#include "ComUnits/TempFolder.h"
#include "qtui/QtUserInterface.h"
#include "server/DemoDatabaseOnce.h"
#include "vcl/Forms.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace guitest {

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

inline void Click(QWidget* w, QPoint at = QPoint()) {
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString() << " is not shown";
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
};

}  // namespace guitest
