// The peers of the controls the operator works with: buttons, check boxes, radio
// buttons, edits, memos, spin edits, list and combo boxes, tool and speed buttons. Each
// hands the operator's click, pick or edit to its control through the control's User…
// operation and shows what the control made of it.
#include "qtui/Peers.h"

#include "qtui/Look.h"
#include "qtui/QtUserInterface.h"

#include "vcl/Buttons.h"
#include "vcl/CheckLst.h"
#include "vcl/ComCtrls.h"
#include "vcl/Menus.h"
#include "vcl/Spin.h"
#include "vcl/StdCtrls.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionViewItem>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace qtui {
namespace {

// The keys an edit handles itself: typing, moving the caret, deleting, the clipboard.
// Enter, Escape, Tab and the keys with Ctrl the form might take go to the control.
bool EditingKey(const QKeyEvent& e, bool upDown) {
    const int k = e.key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape || k == Qt::Key_Tab || k == Qt::Key_Backtab)
        return false;
    // Only TMemoPeer passes upDown as true. One-line edits and combo boxes pass false, so Up,
    // Down, PageUp and PageDown go to the control, which can use them to move between fields or
    // records.
    if ((k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_PageUp || k == Qt::Key_PageDown) && !upDown) return false;
    // Function keys always go to the control, and any key with Alt does too. For example F2 and
    // Alt+X both return false.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F35) return false;
    if (e.modifiers() & Qt::AltModifier) return false;
    // With Ctrl held, the widget keeps only copy, paste, cut, undo and select-all, and Ctrl with
    // Left, Right, Home or End. Any other Ctrl key, such as Ctrl+S or Ctrl+N, returns false.
    if (e.modifiers() & Qt::ControlModifier)
        return e.matches(QKeySequence::Copy) || e.matches(QKeySequence::Paste) || e.matches(QKeySequence::Cut) ||
               e.matches(QKeySequence::Undo) || e.matches(QKeySequence::SelectAll) || k == Qt::Key_Left ||
               k == Qt::Key_Right || k == Qt::Key_Home || k == Qt::Key_End;
    // Plain and Shift keys reach this point and stay with the widget: letters, digits, Backspace,
    // Delete, Left, Right, Home and End.
    return true;
}

void SetHint(QWidget* w, vcl::TControl& c) {
    // The tip appears only when ShowHint is set and the hint is not empty. Otherwise the empty
    // QString clears any tip left from an earlier sync.
    w->setToolTip(c.ShowHint() && !c.Hint().empty() ? Text(c.Hint()) : QString());
}

// A check box's or radio button's caption in the room its bounds leave beside the box:
// one too long for it ends in "…" and is shown whole as the button's tip.
void SetButtonCaption(QAbstractButton& b, vcl::TControl& c) {
    const QString full = PlainText(c.Caption());
    // 24 pixels of the width are kept for the indicator and its gap. For example, a width of 124
    // leaves a room of 100, and a caption 130 pixels wide is cut to fit 100 with "…". When room is
    // 0 or less the caption is never cut.
    const int room = c.Width() - 24;
    const QFontMetrics fm(b.font());
    if (room > 0 && fm.horizontalAdvance(full) > room) {
        b.setText(fm.elidedText(full, Qt::ElideRight, room));
        b.setToolTip(full);
        // Returning here skips SetHint, so the full caption is the tip of a cut button and the
        // control's own hint is not shown.
        return;
    }
    b.setText(full);
    SetHint(&b, c);
}

// A one-line control keeps its natural height in the middle of its bounds where the form
// code made it much taller (a field beside a tall button) or too low to show its text (a
// radio button of a crowded group); otherwise it takes its bounds as they are.
void PlaceLine(QWidget& w, vcl::TControl& c, int least = 20) {
    // The natural height is the widget's minimum size hint, and never less than least.
    const int natural = std::max(w.minimumSizeHint().height(), least);
    const int h = c.Height();
    // With a natural height of 20, bounds from 18 to 26 pixels high are used as they are. A height
    // of 40 gives a 20-pixel widget at Top+10. A height of 14 gives a 20-pixel widget at Top-3, so
    // it extends equally above and below the bounds.
    if (h > natural + 6 || h < natural - 2)
        w.setGeometry(c.Left(), c.Top() + (h - natural) / 2, c.Width(), natural);
    else
        w.setGeometry(c.Left(), c.Top(), c.Width(), h);
}

// ---------------------------------------------------------------- push buttons

class TButtonPeer : public TPeer {
public:
    TButtonPeer(TPeers& peers, vcl::TButton& button) : TPeer(peers, button), button_(button) {
        auto* b = new QPushButton;
        b->setAutoDefault(false);  // Enter goes to the form, which presses its default button
        SetWidget(b);
        QObject::connect(b, &QPushButton::clicked, b, [this] {
            // Clicks that arrive while the peer is writing to the widget, or after control_ has
            // been cleared, are not passed to the control.
            if (!Syncing() && control_) Input([this] { button_.UserClick(); });
        });
    }

protected:
    void SyncText() override {
        auto* b = static_cast<QPushButton*>(widget_.data());
        b->setText(PlainText(button_.Caption()));
        // The button's default look follows the control's Default flag.
        b->setDefault(button_.Default());
        SetHint(b, button_);
    }
    void Sync(vcl::TControlChange change) override {
        // A Look change stops here for every button, and only a TBitBtn gets an icon from its
        // glyph. Every other change goes on to TPeer::Sync.
        if (change == vcl::TControlChange::Look && control_ && widget_) {
            if (auto* bit = dynamic_cast<vcl::TBitBtn*>(control_))
                static_cast<QPushButton*>(widget_.data())->setIcon(GlyphIcon(bit->Glyph()));
            return;
        }
        TPeer::Sync(change);
    }

private:
    vcl::TButton& button_;
};

class TSpeedPeer : public TPeer {
public:
    TSpeedPeer(TPeers& peers, vcl::TSpeedButton& button) : TPeer(peers, button), button_(button) {
        auto* b = new QToolButton;
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setFocusPolicy(Qt::NoFocus);  // a speed button never takes the focus
        SetWidget(b);
        QObject::connect(b, &QToolButton::clicked, b, [this] {
            if (!Syncing() && control_) Input([this] { button_.UserClick(); });
        });
    }
    void Sync(vcl::TControlChange change) override {
        if (!control_ || !widget_) return;
        auto* b = static_cast<QToolButton*>(widget_.data());
        // Syncing is held for the whole switch, including the TPeer::Sync call at the end, so the
        // widget's signals from these updates are not taken as input.
        TSyncing syncing(*this);
        switch (change) {
            case vcl::TControlChange::Checked:
                // A button with GroupIndex 0 is not checkable, so setChecked then has no effect
                // and Down is not shown.
                b->setCheckable(button_.GroupIndex() != 0);
                b->setChecked(button_.Down());
                return;
            case vcl::TControlChange::Look: {
                const QIcon icon = GlyphIcon(button_.Glyph());
                b->setIcon(icon);
                b->setAutoRaise(button_.Flat());
                // The style follows the glyph and the caption. Without a glyph the button shows
                // text only; with a glyph and an empty caption it shows the icon only; with both
                // it shows text beside the icon.
                b->setToolButtonStyle(icon.isNull()               ? Qt::ToolButtonTextOnly
                                      : button_.Caption().empty() ? Qt::ToolButtonIconOnly
                                                                  : Qt::ToolButtonTextBesideIcon);
                return;
            }
            default: break;
        }
        TPeer::Sync(change);
    }

protected:
    void SyncGeometry() override {
        // A narrow button as tall as a tall row beside it keeps a button's height.
        if (button_.Height() > 2 * button_.Width())
            PlaceLine(*widget_, button_, 22);
        else
            TPeer::SyncGeometry();
    }
    void SyncText() override {
        auto* b = static_cast<QToolButton*>(widget_.data());
        const QString text = PlainText(button_.Caption());
        b->setText(text);
        // This tip ignores ShowHint and falls back to the caption, so a speed button always has a
        // tip.
        b->setToolTip(button_.Hint().empty() ? text : Text(button_.Hint()));
    }

private:
    vcl::TSpeedButton& button_;
};

// ---------------------------------------------------------------- tool buttons

class TToolButtonPeer : public TPeer {
public:
    TToolButtonPeer(TPeers& peers, vcl::TToolButton& button) : TPeer(peers, button), button_(button) {
        auto* b = new QToolButton;
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        SetWidget(b);
        QObject::connect(b, &QToolButton::clicked, b, [this] {
            if (Syncing() || !control_) return;
            // A drop-down button opens its menu as the platform's arrow does.
            if (button_.DropdownMenu() && button_.Style() == vcl::TToolButtonStyle::tbsDropDown)
                Input([this] { button_.UserDropdown(); });
            else
                Input([this] { button_.UserClick(); });
        });
    }
    void Sync(vcl::TControlChange change) override {
        if (!control_ || !widget_) return;
        auto* b = static_cast<QToolButton*>(widget_.data());
        TSyncing syncing(*this);
        switch (change) {
            case vcl::TControlChange::Checked:
                // Only a tbsCheck button is checkable. Down is still passed to setChecked, which
                // does nothing for other styles.
                b->setCheckable(button_.Style() == vcl::TToolButtonStyle::tbsCheck);
                b->setChecked(button_.Down());
                return;
            case vcl::TControlChange::Look: {
                // Separators and dividers are shown as disabled buttons without an icon, so they
                // take their place in the bar but cannot be clicked.
                const bool separator = button_.Style() == vcl::TToolButtonStyle::tbsSeparator ||
                                       button_.Style() == vcl::TToolButtonStyle::tbsDivider;
                b->setEnabled(!separator && button_.Enabled());
                b->setIcon(separator ? QIcon() : ImageIcon(button_.ImageIndex()));
                // Captions appear under the icon only when the parent is a TToolBar with
                // ShowCaptions set. Otherwise a button with an image shows the icon only, and a
                // button without one shows its text.
                auto* bar = dynamic_cast<vcl::TToolBar*>(button_.Parent());
                const bool captions = bar && bar->ShowCaptions();
                b->setToolButtonStyle(captions             ? Qt::ToolButtonTextUnderIcon
                                      : b->icon().isNull() ? Qt::ToolButtonTextOnly
                                                           : Qt::ToolButtonIconOnly);
                return;
            }
            default: break;
        }
        TPeer::Sync(change);
    }

protected:
    void SyncText() override {
        auto* b = static_cast<QToolButton*>(widget_.data());
        b->setText(PlainText(button_.Caption()));
        // The tip is the hint, or the caption when the hint is empty. It does not depend on
        // ShowHint.
        b->setToolTip(Text(button_.Hint().empty() ? button_.Caption() : button_.Hint()));
    }

private:
    vcl::TToolButton& button_;
};

// ---------------------------------------------------------------- check boxes, radio buttons

class TCheckPeer : public TPeer {
public:
    TCheckPeer(TPeers& peers, vcl::TCheckBox& box) : TPeer(peers, box), box_(box) {
        auto* b = new QCheckBox;
        SetWidget(b);
        QObject::connect(b, &QCheckBox::clicked, b, [this] {
            if (!Syncing() && control_) Input([this] { box_.UserClick(); });
        });
    }
    void Sync(vcl::TControlChange change) override {
        if (change == vcl::TControlChange::Checked && control_ && widget_) {
            TSyncing syncing(*this);
            auto* b = static_cast<QCheckBox*>(widget_.data());
            // The box offers a third state only when AllowGrayed is set. cbChecked maps to
            // Qt::Checked, cbGrayed to Qt::PartiallyChecked, and every other state to
            // Qt::Unchecked.
            b->setTristate(box_.AllowGrayed());
            b->setCheckState(box_.State() == vcl::TCheckBoxState::cbChecked  ? Qt::Checked
                             : box_.State() == vcl::TCheckBoxState::cbGrayed ? Qt::PartiallyChecked
                                                                             : Qt::Unchecked);
            return;
        }
        TPeer::Sync(change);
    }

protected:
    void SyncText() override { SetButtonCaption(*static_cast<QCheckBox*>(widget_.data()), box_); }
    void SyncGeometry() override {
        // A least height of 16 lets a check box sit in a row lower than an edit's 20 before it is
        // centred.
        PlaceLine(*widget_, box_, 16);
        SyncText();  // the room for the caption changed
    }

private:
    vcl::TCheckBox& box_;
};

class TRadioPeer : public TPeer {
public:
    TRadioPeer(TPeers& peers, vcl::TRadioButton& button) : TPeer(peers, button), button_(button) {
        auto* b = new QRadioButton;
        b->setAutoExclusive(false);  // the controls decide which one is on
        SetWidget(b);
        QObject::connect(b, &QRadioButton::clicked, b, [this] {
            if (!Syncing() && control_) Input([this] { button_.UserClick(); });
        });
    }
    void Sync(vcl::TControlChange change) override {
        if (change == vcl::TControlChange::Checked && control_ && widget_) {
            TSyncing syncing(*this);
            // The control decides which radio button is on, so each one's state is written from
            // Checked alone.
            static_cast<QRadioButton*>(widget_.data())->setChecked(button_.Checked());
            return;
        }
        TPeer::Sync(change);
    }

protected:
    void SyncText() override { SetButtonCaption(*static_cast<QRadioButton*>(widget_.data()), button_); }
    void SyncGeometry() override {
        // The caption is measured again because a new width changes the room SetButtonCaption has
        // for it.
        PlaceLine(*widget_, button_, 16);
        SyncText();
    }
    void SyncColor() override {
        // A radio button shows its parent's background; its font colour marks a chosen
        // filter (the windows colour them).
        widget_->setAutoFillBackground(false);
        SyncFont();
    }

private:
    vcl::TRadioButton& button_;
};

// ---------------------------------------------------------------- edits

class TEditPeer : public TPeer {
public:
    TEditPeer(TPeers& peers, vcl::TCustomEdit& edit) : TPeer(peers, edit), edit_(edit) {
        auto* e = new QLineEdit;
        SetWidget(e);
        // Connect listens to textEdited, which fires only for the operator's typing and not for
        // setText. The peer's own writes therefore never come back as edits.
        Connect(e);
    }
    bool WidgetTakesKey(const QKeyEvent& event) const override { return EditingKey(event, false); }

protected:
    // This constructor makes no widget. TSpinPeer uses it to build its own box and then calls
    // Connect on its own QLineEdit.
    TEditPeer(TPeers& peers, vcl::TCustomEdit& edit, int) : TPeer(peers, edit), edit_(edit) {}
    void SyncGeometry() override { PlaceLine(*widget_, edit_); }

    void Connect(QLineEdit* e) {
        line_ = e;
        QObject::connect(e, &QLineEdit::textEdited, e, [this](const QString& text) {
            if (Syncing() || !control_) return;
            const std::string value = Utf8(text);
            bool taken = true;
            // UserEdit may refuse the text (taken false) or keep a different text.
            Guard([&] { taken = edit_.UserEdit(value); });
            // The widget is rewritten from the control when the edit was refused, or when the
            // control's text now differs from what was typed. If the control went away during the
            // edit, WriteText returns without writing.
            if (!taken || !control_ || Text(edit_.Text()) != text) WriteText();
        });
    }
    void SyncText() override {
        WriteText();
        line_->setReadOnly(edit_.ReadOnly());
        // A MaxLength of 0 or less means no limit, which becomes 32767, QLineEdit's own default
        // maximum.
        line_->setMaxLength(edit_.MaxLength() > 0 ? edit_.MaxLength() : 32767);
        // Any nonzero PasswordChar hides the text with Qt's own echo character; the control's
        // character itself is not used.
        line_->setEchoMode(edit_.PasswordChar() ? QLineEdit::Password : QLineEdit::Normal);
        SetHint(widget_, edit_);
    }
    void WriteText() {
        if (!control_) return;
        const QString text = Text(edit_.Text());
        // Equal text is left alone because setText would move the caret to the end and clear the
        // widget's undo history.
        if (line_->text() == text) return;
        TSyncing syncing(*this);
        line_->setText(text);
    }
    // Edits, memos, lists and combo boxes default to the window colour rather than the form's
    // colour.
    vcl::TColor DefaultColor() const override { return vcl::clWindow; }

    vcl::TCustomEdit& edit_;
    QLineEdit* line_ = nullptr;
};

// A spin edit: the edit, and the up and down buttons beside it.
class TSpinPeer : public TEditPeer {
public:
    // The 0 selects the constructor that makes no widget, so the box built below, with its edit
    // and two buttons, becomes the peer's widget.
    TSpinPeer(TPeers& peers, vcl::TSpinEdit& spin) : TEditPeer(peers, spin, 0), spin_(spin) {
        auto* box = new QWidget;
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto* e = new QLineEdit;
        // A minimum height of 1 lets the edit shrink with the box when the form made it low.
        e->setMinimumHeight(1);
        row->addWidget(e, 1);
        auto* buttons = new QVBoxLayout;
        buttons->setSpacing(0);
        for (bool up : {true, false}) {
            auto* b = new QToolButton;
            b->setObjectName(Text(spin.Name() + (up ? "Up" : "Down")));
            b->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
            b->setFocusPolicy(Qt::NoFocus);
            b->setFixedWidth(14);
            // The two share the edit's height, however low the form made it: below
            // Qt's own minimum they would stand out of the box over the row beneath.
            b->setMinimumHeight(1);
            b->setIconSize(QSize(8, 5));
            b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
            // Holding a button down repeats the click, and each repeat calls UserUp or UserDown
            // once.
            b->setAutoRepeat(true);
            QObject::connect(b, &QToolButton::clicked, b, [this, up] {
                if (control_) Input([this, up] { up ? spin_.UserUp() : spin_.UserDown(); });
            });
            buttons->addWidget(b);
        }
        row->addLayout(buttons);
        SetWidget(box);
        Alias(e);
        Connect(e);
        // Focus given to the box goes to its edit, so keys reach the line edit.
        box->setFocusProxy(e);
    }
    bool WidgetTakesKey(const QKeyEvent& event) const override { return EditingKey(event, false); }

private:
    vcl::TSpinEdit& spin_;
};

class TMemoPeer : public TPeer {
public:
    TMemoPeer(TPeers& peers, vcl::TMemo& memo) : TPeer(peers, memo), memo_(memo) {
        auto* e = new QPlainTextEdit;
        // Tab moves the focus on unless the memo wants tabs.
        e->setTabChangesFocus(!memo.WantTabs());
        SetWidget(e);
        Alias(e->viewport());
        QObject::connect(e, &QPlainTextEdit::textChanged, e, [this] {
            if (Syncing() || !control_) return;
            auto* edit = static_cast<QPlainTextEdit*>(widget_.data());
            QString text = edit->toPlainText();
            // The widget separates lines with '\n' and the memo with "\r\n", so each '\n' is
            // widened before UserEdit. SyncText narrows them again.
            text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
            bool taken = true;
            Guard([&] { taken = memo_.UserEdit(Utf8(text)); });
            // A refused edit puts the control's text back in the widget.
            if (!taken) SyncText();
        });
    }
    bool WidgetTakesKey(const QKeyEvent& event) const override {
        const int k = event.key();
        // Enter stays in the memo only when the memo wants returns and is not read-only. Otherwise
        // Enter goes to the control, as it does from an edit.
        if ((k == Qt::Key_Return || k == Qt::Key_Enter) && memo_.WantReturns() && !memo_.ReadOnly()) return true;
        return EditingKey(event, true);
    }

protected:
    void SyncText() override {
        auto* e = static_cast<QPlainTextEdit*>(widget_.data());
        QString text = Text(memo_.Text());
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // For example, "a\r\nb\r\n" becomes "a\nb\n" and then "a\nb", which matches toPlainText,
        // since that has no final line end.
        if (text.endsWith(QLatin1Char('\n'))) text.chop(1);  // the memo's text ends every line
        // Writing only on a difference keeps the caret, and TSyncing keeps the textChanged signal
        // from going back to the control.
        if (e->toPlainText() != text) {
            TSyncing syncing(*this);
            e->setPlainText(text);
        }
        e->setReadOnly(memo_.ReadOnly());
        e->setLineWrapMode(memo_.WordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        SetHint(widget_, memo_);
    }
    vcl::TColor DefaultColor() const override { return vcl::clWindow; }

private:
    vcl::TMemo& memo_;
};

// ---------------------------------------------------------------- list boxes

class TListPeer : public TPeer {
public:
    TListPeer(TPeers& peers, vcl::TCustomListBox& list) : TPeer(peers, list), list_(list) {
        auto* w = new QListWidget;
        w->setSelectionMode(QAbstractItemView::NoSelection);  // the control's selection is drawn as current
        // Uniform item sizes let the list lay out long item lists without measuring each item.
        w->setUniformItemSizes(true);
        SetWidget(w);
        Alias(w->viewport());
        // The filter on the viewport takes the left-button presses before the view does, so only
        // the control changes the selection.
        w->viewport()->installEventFilter(&mouse_);
        mouse_.peer = this;
    }
    void Sync(vcl::TControlChange change) override {
        if (!control_ || !widget_) return;
        if (change == vcl::TControlChange::Items) {
            TSyncing syncing(*this);
            SyncItems();
            SyncSelection();
            return;
        }
        if (change == vcl::TControlChange::ItemIndex) {
            TSyncing syncing(*this);
            SyncSelection();
            return;
        }
        TPeer::Sync(change);
    }
    bool Wheel(int delta) override {
        // The window's wheel handler moves the focused entry; a list without one scrolls.
        return control_ && (control_->OnMouseWheel || control_->OnMouseWheelDown || control_->OnMouseWheelUp) &&
               TPeer::Wheel(delta);
    }

protected:
    QListWidget* List() const { return static_cast<QListWidget*>(widget_.data()); }
    // A hook for each item's look after its text is set. Plain lists add nothing here.
    virtual void SyncItem(QListWidgetItem&, int) {}
    // A press on the item at the point: a click or a tick.
    virtual void Press(int index, const QPoint&, Qt::KeyboardModifiers modifiers) {
        vcl::TShiftState shift = 0;
        if (modifiers & Qt::ShiftModifier) shift |= vcl::ssShift;
        if (modifiers & Qt::ControlModifier) shift |= vcl::ssCtrl;
        // Shift and Ctrl are passed on so the control can extend or toggle a multiple selection.
        Input([this, index, shift] { list_.UserSelect(index, shift); });
    }

    void SyncItems() {
        QListWidget* w = List();
        const int n = list_.Count();
        while (w->count() > n) delete w->takeItem(w->count() - 1);
        for (int i = 0; i < n; ++i) {
            // A missing item is created with the list as parent, which appends it at row i.
            QListWidgetItem* item = i < w->count() ? w->item(i) : new QListWidgetItem(w);
            const QString text = Text(list_.Items()->Strings(i));
            if (item->text() != text) item->setText(text);
            SyncItem(*item, i);
        }
    }
    void SyncSelection() {
        QListWidget* w = List();
        const int index = list_.ItemIndex();
        // The loop is bounded by both counts, so an item missing on either side is skipped rather
        // than read.
        for (int i = 0; i < w->count() && i < list_.Count(); ++i) {
            const bool selected = list_.Selected(i);
            // The widget's own selection is off, so selected items are painted with the palette's
            // highlight brushes. The default brushes restore the rest.
            w->item(i)->setBackground(selected ? w->palette().brush(QPalette::Highlight) : QBrush());
            w->item(i)->setForeground(selected ? w->palette().brush(QPalette::HighlightedText) : QBrush());
        }
        if (index >= 0 && index < w->count()) {
            // NoUpdate moves the current row without selecting anything, and the row is then
            // scrolled into view.
            w->setCurrentRow(index, QItemSelectionModel::NoUpdate);
            w->scrollToItem(w->item(index));
        }
    }
    vcl::TColor DefaultColor() const override { return vcl::clWindow; }

    vcl::TCustomListBox& list_;

private:
    struct TMouse : QObject {
        TListPeer* peer = nullptr;
        bool eventFilter(QObject*, QEvent* event) override {
            const auto type = event->type();
            if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
                type != QEvent::MouseButtonRelease)
                return false;
            auto& m = static_cast<QMouseEvent&>(*event);
            if (m.button() != Qt::LeftButton) return false;
            // The press already acted, so the release is swallowed to keep the view from selecting
            // anything.
            if (type == QEvent::MouseButtonRelease) return true;  // the press did it
            // Presses after the control is gone are swallowed and do nothing.
            if (!peer->control_) return true;
            const QPoint pos = m.position().toPoint();
            const QModelIndex index = peer->List()->indexAt(pos);
            // A press below the last item is swallowed without taking the focus or changing the
            // selection.
            if (!index.isValid()) return true;
            // The event never reaches the view, so the list takes the focus here, as a normal
            // click would give it.
            peer->List()->setFocus(Qt::MouseFocusReason);
            const int row = index.row();
            if (type == QEvent::MouseButtonDblClick) {
                vcl::TCustomListBox& list = peer->list_;
                // A double click goes to UserDblClick with its row instead of calling Press again.
                peer->Input([&list, row] { list.UserDblClick(row); });
            } else {
                peer->Press(row, pos, m.modifiers());
            }
            return true;
        }
    };
    TMouse mouse_;
};

class TCheckListPeer : public TListPeer {
public:
    TCheckListPeer(TPeers& peers, vcl::TCheckListBox& list) : TListPeer(peers, list), checks_(list) {}

protected:
    void SyncItem(QListWidgetItem& item, int i) override {
        // Items are always checkable and enabled only when the control allows it. They are never
        // selectable, which matches the list's NoSelection mode.
        Qt::ItemFlags flags = Qt::ItemIsUserCheckable;
        if (checks_.ItemEnabled(i)) flags |= Qt::ItemIsEnabled;
        item.setFlags(flags);
        const vcl::TCheckBoxState s = checks_.State(i);
        item.setCheckState(s == vcl::TCheckBoxState::cbChecked  ? Qt::Checked
                           : s == vcl::TCheckBoxState::cbGrayed ? Qt::PartiallyChecked
                                                                : Qt::Unchecked);
    }
    void Press(int index, const QPoint& pos, Qt::KeyboardModifiers modifiers) override {
        // A press on the box ticks the item; anywhere else on it selects the item.
        QListWidget* w = List();
        QStyleOptionViewItem option;
        option.initFrom(w->viewport());
        option.rect = w->visualItemRect(w->item(index));
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        // The style gives the check indicator's rectangle inside the item's rectangle, the same
        // place the view paints it.
        const QRect box = w->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, w);
        // A press within 2 pixels of the indicator still counts as a tick.
        if (box.adjusted(-2, -2, 2, 2).contains(pos)) {
            Input([this, index] { checks_.UserToggle(index); });
            return;
        }
        TListPeer::Press(index, pos, modifiers);
    }

private:
    vcl::TCheckListBox& checks_;
};

// ---------------------------------------------------------------- combo boxes

class TComboWidget : public QComboBox {
public:
    std::function<void()> onDropDown, onCloseUp;

    void showPopup() override {
        // OnDropDown may fill the list late; it runs before the list shows.
        if (onDropDown) onDropDown();
        QComboBox::showPopup();
    }
    void hidePopup() override {
        QComboBox::hidePopup();
        // OnCloseUp runs after the list is hidden.
        if (onCloseUp) onCloseUp();
    }
};

class TComboPeer : public TPeer {
public:
    TComboPeer(TPeers& peers, vcl::TCustomComboBox& combo) : TPeer(peers, combo), combo_(combo) {
        auto* c = new TComboWidget;
        // At least 8 items are visible: a DropDownCount of 5 shows 8, and 12 shows 12.
        c->setMaxVisibleItems(std::max(8, combo.DropDownCount()));
        SetWidget(c);
        c->onDropDown = [this] {
            if (control_) Guard([this] { combo_.UserDropDown(); });
        };
        c->onCloseUp = [this] {
            if (control_) Guard([this] { combo_.UserCloseUp(); });
        };
        QObject::connect(c, &QComboBox::activated, c, [this](int index) {
            // activated fires only when the operator picks an item, not on setCurrentIndex.
            if (!Syncing() && control_) Input([this, index] { combo_.UserSelect(index); });
        });
    }
    void Sync(vcl::TControlChange change) override {
        if (!control_ || !widget_) return;
        TSyncing syncing(*this);
        auto* c = static_cast<QComboBox*>(widget_.data());
        switch (change) {
            case vcl::TControlChange::Items: {
                QStringList items;
                for (int i = 0; i < combo_.Items()->Count(); ++i) items << Text(combo_.Items()->Strings(i));
                QStringList shown;
                for (int i = 0; i < c->count(); ++i) shown << c->itemText(i);
                // The items are replaced only when their texts differ, because clear also loses
                // the current index. SyncChoice then sets the index again from the control.
                if (shown != items) {
                    c->clear();
                    c->addItems(items);
                }
                SyncChoice();
                return;
            }
            case vcl::TControlChange::ItemIndex:
            case vcl::TControlChange::Text: SyncChoice(); return;
            case vcl::TControlChange::Look: {
                // Only csDropDownList is not editable; every other style edits its text.
                const bool editable = combo_.Style() != vcl::TComboBoxStyle::csDropDownList;
                if (c->isEditable() != editable) {
                    c->setEditable(editable);
                    if (editable) {
                        // Qt deletes the line edit when the combo box stops being editable, so
                        // each switch back to editable brings a new one, which must be aliased and
                        // connected again.
                        Alias(c->lineEdit());
                        ConnectEditor(c);
                    }
                }
                SyncChoice();
                return;
            }
            default: break;
        }
        TPeer::Sync(change);
    }
    void SyncGeometry() override { PlaceLine(*widget_, combo_); }
    bool WidgetTakesKey(const QKeyEvent& event) const override {
        // A drop-down edits its text; the list of either style opens with Alt+Down.
        if ((event.modifiers() & Qt::AltModifier) && (event.key() == Qt::Key_Down || event.key() == Qt::Key_Up))
            return true;
        // Alt+Up and Alt+Down stay with the widget to open its list. Other editing keys stay only
        // when the style is editable.
        return combo_.Style() != vcl::TComboBoxStyle::csDropDownList && EditingKey(event, false);
    }

private:
    void ConnectEditor(QComboBox* c) {
        QObject::connect(c->lineEdit(), &QLineEdit::textEdited, c, [this](const QString& text) {
            if (Syncing() || !control_) return;
            const std::string value = Utf8(text);
            // Each typed change is sent to the control as UserEdit with the whole text.
            Input([this, value] { combo_.UserEdit(value); });
        });
    }
    void SyncChoice() {
        auto* c = static_cast<QComboBox*>(widget_.data());
        const int index = combo_.ItemIndex();
        // An ItemIndex of -1 leaves the combo box without a chosen item.
        if (c->currentIndex() != index) c->setCurrentIndex(index);
        if (c->isEditable()) {
            const QString text = Text(combo_.Text());
            // Writing only on a difference keeps the caret where the operator left it.
            if (c->currentText() != text) c->setEditText(text);
        }
        SetHint(widget_, combo_);
    }
    vcl::TColor DefaultColor() const override { return vcl::clWindow; }

    vcl::TCustomComboBox& combo_;
};

}  // namespace

// More derived types are tried first, because dynamic_cast also matches base classes: a
// TCheckListBox is also a TCustomListBox, and a TSpinEdit is also a TCustomEdit.
std::unique_ptr<TPeer> MakeControlPeer(TPeers& peers, vcl::TControl& control) {
    if (auto* c = dynamic_cast<vcl::TCheckListBox*>(&control)) return std::make_unique<TCheckListPeer>(peers, *c);
    if (auto* c = dynamic_cast<vcl::TCustomListBox*>(&control)) return std::make_unique<TListPeer>(peers, *c);
    if (auto* c = dynamic_cast<vcl::TCustomComboBox*>(&control)) return std::make_unique<TComboPeer>(peers, *c);
    if (auto* c = dynamic_cast<vcl::TSpinEdit*>(&control)) return std::make_unique<TSpinPeer>(peers, *c);
    if (auto* c = dynamic_cast<vcl::TMemo*>(&control)) return std::make_unique<TMemoPeer>(peers, *c);
    if (auto* c = dynamic_cast<vcl::TCustomEdit*>(&control)) return std::make_unique<TEditPeer>(peers, *c);
    if (auto* c = dynamic_cast<vcl::TCheckBox*>(&control)) return std::make_unique<TCheckPeer>(peers, *c);
    if (auto* c = dynamic_cast<vcl::TRadioButton*>(&control)) return std::make_unique<TRadioPeer>(peers, *c);
    if (auto* c = dynamic_cast<vcl::TButton*>(&control)) return std::make_unique<TButtonPeer>(peers, *c);
    if (auto* c = dynamic_cast<vcl::TSpeedButton*>(&control)) return std::make_unique<TSpeedPeer>(peers, *c);
    if (auto* c = dynamic_cast<vcl::TToolButton*>(&control)) return std::make_unique<TToolButtonPeer>(peers, *c);
    // Any other control gets no peer from here.
    return nullptr;
}

}  // namespace qtui
