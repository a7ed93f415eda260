/*
 * The Qt side of the user-interface service: it shows message boxes, list windows, progress
 * windows and popup menus over the active window, and runs modal forms through the peers' widgets.
 * All of its state sits in TImpl: the peer registry, a stack of modal forms with the event loops
 * that wait on them, the widgets forms are embedded in, and a count of progress windows currently
 * letting Qt run. Every path that ends in operator input calls AfterInput. That quits the
 * innermost modal loop once its form has a result or is gone, then queues one idle pass for Qt's
 * next turn. While a progress window pumps events, that idle pass does nothing.
 */
#include "qtui/QtUserInterface.h"

#include "qtui/Look.h"
#include "qtui/Peers.h"

#include "res/Ucomlanguages.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtGui/QCloseEvent>
#include <QtGui/QCursor>
#include <QtGui/QFontDatabase>
#include <QtGui/QScreen>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <cstdlib>
#include <map>

namespace qtui {

// State shared by all service calls; the peer registry is built with a reference back to the
// service.
struct TQtUserInterface::TImpl {
    explicit TImpl(TQtUserInterface& ui) : peers(ui) {}

    TPeers peers;
    // The modal windows shown, innermost last, with the loops that wait for their result.
    struct TModal {
        // Set to nullptr by ControlChanged when the form is destroyed while its loop still runs.
        vcl::TCustomForm* Form;
        QEventLoop* Loop;
    };
    std::vector<TModal> modals;
    // QPointer, so a host widget Qt deleted reads back as nullptr instead of dangling.
    std::map<const vcl::TCustomForm*, QPointer<QWidget>> hosts;
    // Many AfterInput calls before Qt's next turn queue one idle pass, not one each.
    bool idleScheduled = false;
    // The idle work scheduled goes with the service: a timer that fires after the
    // service is gone must find nothing to run.
    QObject lifetime;
    // Raised and lowered around each processEvents call in a progress window's Pump; nests when
    // progress windows nest.
    int work = 0;  // progress windows letting Qt in while work goes on

    // Only the innermost loop is checked: outer exec calls cannot return until the inner one has,
    // so they are seen when AfterInput runs again inside them.
    void CheckModal() {
        if (modals.empty()) return;
        const TModal& top = modals.back();
        if (!top.Form || top.Form->ModalResult() != vcl::mrNone) top.Loop->quit();
    }
    void ScheduleIdle() {
        if (idleScheduled) return;
        idleScheduled = true;
        QTimer::singleShot(0, &lifetime, [this] {
            // Cleared first, so work done below that calls AfterInput can queue the next pass.
            idleScheduled = false;
            // The idle work of the platform runs when its message queue is empty, never
            // in the middle of work that lets a progress window repaint.
            if (work > 0) return;
            Guard([] {
                vcl::Application()->ProcessMessages();
                vcl::Application()->Idle();
            });
        });
    }
};

namespace {

// Prefers the active modal widget, so boxes and menus sit over the dialog on top; nullptr when the
// application has no active window.
QWidget* Owner() {
    if (QWidget* w = QApplication::activeModalWidget()) return w;
    return QApplication::activeWindow();
}

// ---------------------------------------------------------------- the progress window

class TProgressDialog : public QDialog {
public:
    std::function<void()> onCancel;

protected:
    // Ignoring the close keeps the window up; it is deleted only by the TQtProgress destructor,
    // and the running work sees the cancel through Step.
    void closeEvent(QCloseEvent* event) override {
        // Closing the window is its cancel button.
        event->ignore();
        if (onCancel) onCancel();
    }
    // QDialog would reject and hide itself on Escape; here Escape only marks the cancel, like the
    // button.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            if (onCancel) onCancel();
            return;
        }
        QDialog::keyPressEvent(event);
    }
};

// A progress view whose widgets are children of one dialog through its layouts, so deleting the
// dialog deletes all of them.
class TQtProgress : public vcl::TProgressView {
public:
    // work is the service's counter, held by reference, so the view must not outlive the service.
    // The dialog is shown and pumped once before the constructor returns, so it is on screen
    // before the first Step.
    TQtProgress(int& work, const std::string& caption, const std::string& text, int count) : work_(work) {
        dialog_ = new TProgressDialog;
        dialog_->setObjectName(QStringLiteral("ProgressWindow"));
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setWindowTitle(Text(caption));
        auto* column = new QVBoxLayout(dialog_);
        phase_ = new QLabel;
        phase_->setObjectName(QStringLiteral("ProgressPhase"));
        bar_ = new QProgressBar;
        bar_->setObjectName(QStringLiteral("ProgressBar"));
        line_ = new QLabel;
        line_->setObjectName(QStringLiteral("ProgressText"));
        line_->setMinimumWidth(380);
        cancel_ = new QPushButton(Text(CaseMessageTxt("Отмена", "Cancel")));
        cancel_->setObjectName(QStringLiteral("ProgressCancel"));
        column->addWidget(phase_);
        column->addWidget(bar_);
        column->addWidget(line_);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(cancel_);
        column->addLayout(buttons);
        // The button, the close box and Escape all end in Cancel.
        QObject::connect(cancel_, &QPushButton::clicked, dialog_, [this] { Cancel(); });
        dialog_->onCancel = [this] { Cancel(); };
        Restart(text, count);
        // Puts the dialog's top-left 220 px left of and 60 px above the owner window's centre;
        // with no owner, Qt places it.
        if (QWidget* over = Owner()) dialog_->move(over->geometry().center() - QPoint(220, 60));
        dialog_->show();
        Pump(true);
    }
    ~TQtProgress() override { delete dialog_; }

    void SetCaption(const std::string& caption) override { dialog_->setWindowTitle(Text(caption)); }
    // Only stores the text; it reaches the label at the next pump that is due.
    void SetText(const std::string& text) override {
        text_ = text;
        Pump(false);
    }
    void Restart(const std::string& text, int count) override {
        phase_->setText(Text(text));
        // A count of zero or less becomes 0, e.g. -1 gives a 0..0 range, and Pump then leaves the
        // bar's value alone.
        count_ = count > 0 ? count : 0;
        position_ = 0;
        bar_->setRange(0, count_);  // no count: the bar only shows that work goes on
        bar_->setValue(0);
        Pump(true);
    }
    // Returns false from the first Step after a cancel on; position_ may run past count_, which
    // Pump clamps.
    bool Step(const std::string& text) override {
        ++position_;
        text_ = text;
        Pump(false);
        return !cancelled_;
    }

private:
    // Disabling the button makes later clicks do nothing; cancelled_ is never reset, not even by
    // Restart.
    void Cancel() {
        cancelled_ = true;
        cancel_->setEnabled(false);
    }
    // Lets Qt draw the window and hear the cancel button, a few times a second: often
    // enough to answer the operator, seldom enough to cost the work nothing.
    void Pump(bool now) {
        // Forced pumps always run. A step pump runs on the first call (clock not started yet),
        // then only when 40 ms or more have passed since the last pump; a step 25 ms after one
        // returns at once.
        if (!now && clock_.isValid() && clock_.elapsed() < 40) return;
        // The window shows where the work is now; a text laid out at every step of a
        // long run would cost more than the step.
        if (count_ > 0) bar_->setValue(std::min(position_, count_));
        const QString line = Text(text_);
        // Comparing first spares a relayout when the text did not change between pumps.
        if (line_->text() != line) line_->setText(line);
        ++work_;
        // Processes events for at most 20 ms; meanwhile InWork is true and queued idle passes are
        // skipped.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        --work_;
        // Restarted after pumping, so the 40 ms count from the end of this pump.
        clock_.restart();
    }

    int& work_;
    TProgressDialog* dialog_;
    QLabel* phase_;
    QProgressBar* bar_;
    QLabel* line_;
    QPushButton* cancel_;
    QElapsedTimer clock_;
    std::string text_;
    int count_ = 0, position_ = 0;
    bool cancelled_ = false;
};

// ---------------------------------------------------------------- popup menus

// Told when the menu it watches is freed, so a pick made meanwhile is dropped.
class TMenuWatch : public vcl::TComponent {
public:
    // Has no owner; FreeNotification makes the menu's destruction reach Notification, which clears
    // Menu.
    explicit TMenuWatch(vcl::TPopupMenu* menu) : vcl::TComponent(nullptr), Menu(menu) { menu->FreeNotification(this); }
    vcl::TPopupMenu* Menu;

protected:
    void Notification(vcl::TComponent* component, vcl::TOperation operation) override {
        vcl::TComponent::Notification(component, operation);
        if (operation == vcl::TOperation::opRemove && component == Menu) Menu = nullptr;
    }
};

// Builds the Qt menu from the item tree, recording for each leaf action its index path in that
// tree, e.g. {1, 2} for the third item of the second submenu. Hidden items are skipped but keep
// their indexes, so a path always matches the tree's own numbering. Separators and submenus get no
// entry in paths.
void AddItems(QMenu& menu, vcl::TMenuItem& parent, std::vector<int>& path,
              std::map<QAction*, std::vector<int>>& paths) {
    for (int i = 0; i < parent.Count(); ++i) {
        vcl::TMenuItem* item = parent.Items(i);
        if (!item->Visible()) continue;
        path.push_back(i);
        if (item->Caption() == "-") {
            menu.addSeparator();
        } else if (item->Count() > 0) {
            QMenu* sub = menu.addMenu(PlainText(item->Caption()));
            sub->setEnabled(item->Enabled());
            AddItems(*sub, *item, path, paths);
        } else {
            QAction* a = menu.addAction(PlainText(item->Caption()));
            a->setObjectName(Text(item->Name()));
            a->setEnabled(item->Enabled());
            // Only checked items become checkable, so unchecked items show no check box at all.
            if (item->Checked()) {
                a->setCheckable(true);
                a->setChecked(true);
            }
            if (!item->Hint().empty()) a->setStatusTip(Text(item->Hint()));
            paths[a] = path;
        }
        path.pop_back();
    }
}

}  // namespace

// ---------------------------------------------------------------- the service

TQtUserInterface::TQtUserInterface() : impl_(std::make_unique<TImpl>(*this)) {
    // The windows size themselves to the screen's work area when maximised.
    if (QScreen* screen = QApplication::primaryScreen()) {
        const QRect r = screen->availableGeometry();
        // QRect's right() and bottom() are the last pixel, whereas TRect's right and bottom lie
        // one past it: a 1920-wide area at 0 gives right() 1919, stored as 1920.
        vcl::Screen()->SetWorkAreaRect(vcl::TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    }
}

TQtUserInterface::~TQtUserInterface() = default;

// Runs the box modally over Owner() and maps the button clicked back to the platform's ID result;
// the caption falls back to the application title when empty.
int TQtUserInterface::MessageBox(const vcl::TMessageBoxInfo& box) {
    QMessageBox m(Owner());
    m.setObjectName(QStringLiteral("MessageBox"));
    m.setWindowTitle(Text(box.Caption.empty() ? vcl::ApplicationTitle() : box.Caption));
    m.setText(Text(box.Text));
    switch (box.Icon()) {
        case vcl::TMsgIcon::Error: m.setIcon(QMessageBox::Critical); break;
        case vcl::TMsgIcon::Warning: m.setIcon(QMessageBox::Warning); break;
        case vcl::TMsgIcon::Information: m.setIcon(QMessageBox::Information); break;
        case vcl::TMsgIcon::Question: m.setIcon(QMessageBox::Question); break;
        default: break;
    }
    struct TButton {
        QMessageBox::StandardButton Qt;
        int Result;
        const char* Russian;
        const char* English;
    };
    // Every button the box can show, with its result and its Russian and English captions for
    // CaseMessageTxt.
    static const TButton kAll[] = {{QMessageBox::Ok, vcl::IDOK, "OK", "OK"},
                                   {QMessageBox::Cancel, vcl::IDCANCEL, "Отмена", "Cancel"},
                                   {QMessageBox::Abort, vcl::IDABORT, "Прервать", "Abort"},
                                   {QMessageBox::Retry, vcl::IDRETRY, "Повторить", "Retry"},
                                   {QMessageBox::Ignore, vcl::IDIGNORE, "Пропустить", "Ignore"},
                                   {QMessageBox::Yes, vcl::IDYES, "Да", "Yes"},
                                   {QMessageBox::No, vcl::IDNO, "Нет", "No"}};
    std::vector<int> results;
    // MB_OK and any other value show a single OK button.
    switch (box.Buttons()) {
        case vcl::MB_OKCANCEL: results = {vcl::IDOK, vcl::IDCANCEL}; break;
        case vcl::MB_ABORTRETRYIGNORE: results = {vcl::IDABORT, vcl::IDRETRY, vcl::IDIGNORE}; break;
        case vcl::MB_YESNOCANCEL: results = {vcl::IDYES, vcl::IDNO, vcl::IDCANCEL}; break;
        case vcl::MB_YESNO: results = {vcl::IDYES, vcl::IDNO}; break;
        case vcl::MB_RETRYCANCEL: results = {vcl::IDRETRY, vcl::IDCANCEL}; break;
        default: results = {vcl::IDOK}; break;
    }
    std::map<QAbstractButton*, int> answers;
    // Buttons are added in the order of results, each looked up in kAll.
    for (int r : results)
        for (const TButton& b : kAll)
            if (b.Result == r) {
                QPushButton* button = m.addButton(b.Qt);
                button->setText(Text(CaseMessageTxt(b.Russian, b.English)));
                answers[button] = r;
                if (r == box.DefaultResult()) m.setDefaultButton(button);
                // Escape goes to Cancel, or to the only button; Yes/No and Abort/Retry/Ignore
                // boxes get no escape button.
                if (r == vcl::IDCANCEL || (results.size() == 1)) m.setEscapeButton(button);
            }
    m.exec();
    const auto it = answers.find(m.clickedButton());
    // A box closed without any of these buttons yields IDOK when it had one button, IDCANCEL
    // otherwise, even for Yes/No with no Cancel button.
    const int result = it != answers.end() ? it->second : (results.size() == 1 ? vcl::IDOK : vcl::IDCANCEL);
    AfterInput();
    return result;
}

void TQtUserInterface::Beep(vcl::UINT) { QApplication::beep(); }

// Shows the form's peer widget application-modal and waits in a nested event loop until CheckModal
// or ControlChanged quits it.
void TQtUserInterface::RunModal(vcl::TCustomForm& form) {
    TPeer* peer = impl_->peers.Ensure(form);
    QWidget* w = peer ? peer->Widget() : nullptr;
    if (!w) {
        vcl::TUserInterface::RunModal(form);  // no window to show: refused
        return;
    }
    // Modality is set only on a widget not yet shown; a visible one is only raised and activated.
    if (!w->isVisible()) {
        w->setWindowModality(Qt::ApplicationModal);
        w->show();
    }
    w->raise();
    w->activateWindow();
    QEventLoop loop;
    // Pushed before exec so the form can be found while the loop runs; the loop lives on this
    // stack frame, so the entry must be popped before returning. A result already set while
    // showing skips the loop.
    impl_->modals.push_back({&form, &loop});
    if (form.ModalResult() == vcl::mrNone) loop.exec(QEventLoop::DialogExec);
    impl_->modals.pop_back();
}

std::unique_ptr<vcl::TProgressView> TQtUserInterface::OpenProgress(const std::string& caption, const std::string& text,
                                                                   int count) {
    // The view shares the service's work counter by reference.
    return std::make_unique<TQtProgress>(impl_->work, caption, text, count);
}

// Shows lines read-only in a modal window sized to its content.
void TQtUserInterface::ShowList(const std::vector<std::string>& lines, const std::string& caption) {
    QDialog d(Owner());
    d.setObjectName(QStringLiteral("ListWindow"));
    d.setWindowTitle(Text(caption));
    auto* column = new QVBoxLayout(&d);
    auto* text = new QPlainTextEdit;
    text->setObjectName(QStringLiteral("ListLines"));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    QString all;
    for (const std::string& line : lines) {
        QString l = Text(line);
        // Carriage returns are removed so CRLF lines show no stray character; each line then ends
        // with '\n'.
        l.remove(QLatin1Char('\r'));
        all += l;
        all += QLatin1Char('\n');
    }
    text->setPlainText(all);
    // A tab is four space widths.
    text->setTabStopDistance(text->fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 4);
    column->addWidget(text);
    auto* buttons = new QDialogButtonBox;
    QPushButton* close = buttons->addButton(Text(CaseMessageTxt("Закрыть", "Close")), QDialogButtonBox::AcceptRole);
    close->setObjectName(QStringLiteral("ListClose"));
    close->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    column->addWidget(buttons);
    // As wide as the longest line, within most of the screen.
    const QFontMetrics fm(text->font());
    // Width is the widest line plus 60, at least 360, at most 4/5 of the screen. Height for 10
    // lines at 16 px spacing: 16 × 14 + 80 = 304, at most 7/10 of the screen.
    int width = 360;
    for (const QString& l : all.split(QLatin1Char('\n'))) width = std::max(width, fm.horizontalAdvance(l) + 60);
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    d.resize(std::min(width, screen.width() * 4 / 5),
             std::min(fm.lineSpacing() * (static_cast<int>(lines.size()) + 4) + 80, screen.height() * 7 / 10));
    d.exec();
    AfterInput();
}

void TQtUserInterface::ControlChanged(vcl::TControl& control, vcl::TControlChange change) {
    // Every modal entry for a dying form is cleared and its loop quit, not only the innermost one;
    // the change then reaches the peers as every other change does.
    if (change == vcl::TControlChange::Destroying) {
        for (TImpl::TModal& m : impl_->modals)
            if (m.Form == &control) {
                m.Form = nullptr;
                m.Loop->quit();
            }
        if (auto* form = dynamic_cast<vcl::TCustomForm*>(&control)) impl_->hosts.erase(form);
    }
    impl_->peers.Changed(control, change);
}

void TQtUserInterface::PopupMenu(vcl::TPopupMenu& menu) {
    QMenu q(Owner());
    q.setObjectName(Text(menu.Name()));
    std::vector<int> path;
    std::map<QAction*, std::vector<int>> paths;
    AddItems(q, *menu.Items(), path, paths);
    // With nothing visible the menu is closed without showing, and AfterInput is not called.
    if (q.actions().isEmpty()) {
        menu.CloseMenu();
        return;
    }
    // Opens under the popup component's visible widget at its bottom-left, else at PopupPoint when
    // it differs from a default TPoint, else at the cursor.
    QPoint at = QCursor::pos();
    auto* component = dynamic_cast<vcl::TControl*>(menu.PopupComponent());
    if (QWidget* w = component ? WidgetOf(component) : nullptr; w && w->isVisible())
        at = w->mapToGlobal(QPoint(0, w->height()));
    else if (menu.PopupPoint() != vcl::TPoint{})
        at = QPoint(menu.PopupPoint().X, menu.PopupPoint().Y);
    // Blocks until a pick or a dismissal; nullptr when dismissed.
    QAction* picked = q.exec(at);
    const auto it = picked ? paths.find(picked) : paths.end();
    if (it == paths.end()) {
        menu.CloseMenu();
        AfterInput();
        return;
    }
    // The pick runs once the code that opened the menu is done, as the platform delivers
    // a menu's command after the menu closed.
    auto* watch = new TMenuWatch(&menu);
    // Only the index path is kept; the item is found again in the live tree when the queued pick
    // runs.
    const std::vector<int> chosen = it->second;
    QTimer::singleShot(0, qApp, [watch, chosen] {
        vcl::TPopupMenu* m = watch->Menu;
        // Menu is read before the watch is freed; nullptr there means the menu was freed since the
        // pick.
        rtl::TObject::Free(watch);
        if (!m) return;
        m->CloseMenu();
        vcl::TMenuItem* item = m->Items();
        for (int i : chosen) {
            // An index past the current count drops the pick.
            if (i >= item->Count()) return;
            item = item->Items(i);
        }
        Guard([item] { item->UserClick(); });
    });
}

// nullptr when the control has no peer or its widget was deleted.
QWidget* TQtUserInterface::WidgetOf(const vcl::TControl* control) const {
    TPeer* peer = impl_->peers.Find(control);
    return peer ? peer->Widget() : nullptr;
}

// A null host removes the form's entry.
void TQtUserInterface::Embed(vcl::TCustomForm& form, QWidget* host) {
    if (host)
        impl_->hosts[&form] = host;
    else
        impl_->hosts.erase(&form);
}

QWidget* TQtUserInterface::EmbeddedHost(const vcl::TCustomForm& form) const {
    auto it = impl_->hosts.find(&form);
    return it == impl_->hosts.end() ? nullptr : it->second.data();
}

// The modal check runs before the idle pass is queued, so a finished modal loop returns before
// idle work runs.
void TQtUserInterface::AfterInput() {
    impl_->CheckModal();
    impl_->ScheduleIdle();
}

bool TQtUserInterface::InWork() const noexcept { return impl_->work > 0; }

void PrepareApplication() {
    // One style everywhere, so the windows look alike on every desktop and in tests.
    QApplication::setStyle(QStringLiteral("Fusion"));
    // A default-constructed font is converted through FontOf and made the application font.
    vcl::TFont windowsFont;  // the font every control starts with
    QApplication::setFont(FontOf(windowsFont));
}

bool DisplayAvailable() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        // A variable that is set but empty counts as absent.
        if (value && *value) return true;
    }
    return false;
}

}  // namespace qtui
