// The registry of the peers, the peer base, the event filter every peer widget shares,
// and the peers of forms and of the controls that hold others (panels, group boxes, page
// controls and their pages, tool bars) and of those that only show something (labels,
// bevels, status and progress bars).
#include "qtui/Peers.h"

#include "qtui/Look.h"
#include "qtui/QtUserInterface.h"

#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace qtui {

// ---------------------------------------------------------------- guarding the window code

void Guard(const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& e) {
        // As the platform's application shows an error no handler took.
        try {
            vcl::Application()->HandleException(e);
        } catch (...) {
        }
    } catch (...) {
    }
    if (auto* ui = dynamic_cast<TQtUserInterface*>(&vcl::UI())) ui->AfterInput();
}

// ---------------------------------------------------------------- the shared event filter

namespace {

// Which focus changes are the operator's: a click, Tab, a shortcut. Qt moves the focus
// on its own when a window opens or a widget hides; those are not handed to the forms.
bool OperatorFocus(Qt::FocusReason reason) {
    return reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

class TPeerFilter : public QObject {
public:
    explicit TPeerFilter(TPeers& peers) : peers_(peers) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        TPeer* peer = peers_.FindWidget(watched);
        if (!peer || !peer->Control()) return false;
        switch (event->type()) {
            case QEvent::KeyPress: return Key(*peer, static_cast<QKeyEvent&>(*event));
            case QEvent::ShortcutOverride: {
                // Keys the form takes (its shortcuts) must not be eaten by the widget's own
                // shortcuts (an edit's Ctrl+A, say) before they reach the form.
                auto& k = static_cast<QKeyEvent&>(*event);
                if ((k.modifiers() & Qt::ControlModifier) && !peer->WidgetTakesKey(k)) event->accept();
                return false;
            }
            case QEvent::FocusIn: {
                auto& f = static_cast<QFocusEvent&>(*event);
                auto* control = dynamic_cast<vcl::TWinControl*>(peer->Control());
                if (control && OperatorFocus(f.reason()) && !control->Focused())
                    Guard([control] { vcl::FocusByOperator(control); });
                return false;
            }
            case QEvent::ContextMenu: return ContextMenu(*peer, static_cast<QContextMenuEvent&>(*event));
            case QEvent::Wheel: {
                auto& w = static_cast<QWheelEvent&>(*event);
                const int delta = w.angleDelta().y();
                return delta != 0 && peer->Wheel(delta);
            }
            default: return false;
        }
    }

private:
    static bool Key(TPeer& peer, QKeyEvent& e) {
        if (peer.WidgetTakesKey(e)) return false;
        // Tab moves the focus along the window, as the window system does; the control
        // that gets it hears so (FocusIn), the one that had it its exit.
        if ((e.key() == Qt::Key_Tab || e.key() == Qt::Key_Backtab) && !(e.modifiers() & Qt::ControlModifier))
            return false;
        TPlatformKey key;
        if (!PlatformKey(e, key)) return false;
        auto* control = dynamic_cast<vcl::TWinControl*>(peer.Control());
        if (!control) return false;
        Guard([&] {
            if (key.Chars.empty()) {
                control->UserKey(key.Key, key.Shift);
                return;
            }
            // A character of several bytes arrives byte by byte, as the platform's
            // controls collect them.
            for (char c : key.Chars) control->UserKey(key.Key, key.Shift, c);
        });
        return true;
    }

    // The control's popup menu (or its parents'), opened as the platform opens it.
    static bool ContextMenu(TPeer& peer, QContextMenuEvent& e) {
        for (vcl::TControl* c = peer.Control(); c; c = c->Parent()) {
            vcl::TPopupMenu* menu = c->PopupMenu();
            if (!menu) continue;
            const QPoint at = e.globalPos();
            vcl::TControl* control = peer.Control();
            Guard([menu, control, at] {
                menu->SetPopupComponent(control);
                menu->Popup(at.x(), at.y());
            });
            return true;
        }
        return false;
    }

    TPeers& peers_;
};

}  // namespace

// ---------------------------------------------------------------- the peer base

TPeer::TPeer(TPeers& peers, vcl::TControl& control) : peers_(peers), control_(&control) {}

TPeer::~TPeer() = default;

void TPeer::SetWidget(QWidget* widget) {
    widget_ = widget;
    widget->setObjectName(Text(control_->Name()));
    widget->installEventFilter(peers_.Filter());
}

void TPeer::Alias(QObject* inner) {
    inner->installEventFilter(peers_.Filter());
    peers_.Alias(inner, *this);
}

void TPeer::Adopt(TPeer& child) {
    if (QWidget* w = child.Widget()) w->setParent(Host());
}

void TPeer::Disown(TPeer&) {}

void TPeer::Detach() {
    control_ = nullptr;
    if (widget_) widget_->hide();
}

bool TPeer::WidgetTakesKey(const QKeyEvent&) const { return false; }

bool TPeer::Wheel(int delta) { return control_ && control_->UserWheel(delta > 0 ? 120 : -120, 0); }

void TPeer::SyncAll() {
    for (auto c : {vcl::TControlChange::Font, vcl::TControlChange::Color, vcl::TControlChange::Text,
                   vcl::TControlChange::Enabled, vcl::TControlChange::Bounds, vcl::TControlChange::Look,
                   vcl::TControlChange::Items, vcl::TControlChange::ItemIndex, vcl::TControlChange::Checked,
                   vcl::TControlChange::ActivePage, vcl::TControlChange::Position, vcl::TControlChange::Data,
                   vcl::TControlChange::Visible})
        Sync(c);
}

void TPeer::Sync(vcl::TControlChange change) {
    if (!control_ || !widget_) return;
    TSyncing syncing(*this);
    switch (change) {
        case vcl::TControlChange::Text: SyncText(); break;
        case vcl::TControlChange::Visible: SyncVisible(); break;
        case vcl::TControlChange::Enabled: widget_->setEnabled(control_->Enabled()); break;
        case vcl::TControlChange::Bounds: SyncGeometry(); break;
        case vcl::TControlChange::Color: SyncColor(); break;
        case vcl::TControlChange::Font: SyncFont(); break;
        case vcl::TControlChange::Focus:
            if (widget_->isVisible() && widget_->window()->isActiveWindow() && !widget_->hasFocus())
                widget_->setFocus(Qt::OtherFocusReason);
            break;
        default: break;
    }
}

void TPeer::SyncGeometry() {
    widget_->setGeometry(control_->Left(), control_->Top(), control_->Width(), control_->Height());
}

void TPeer::SyncVisible() { widget_->setVisible(control_->Visible()); }

void TPeer::SyncColor() {
    const vcl::TColor color = control_->Color();
    if (IsDefaultColor(color, DefaultColor())) {
        widget_->setAutoFillBackground(false);
        widget_->setPalette(QPalette());
        SyncFont();  // the font colour lives in the palette too
        return;
    }
    QPalette p = widget_->palette();
    const QColor c = ColorOf(color, QApplication::palette());
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Button, c);
    widget_->setPalette(p);
    widget_->setAutoFillBackground(true);
}

void TPeer::SyncFont() {
    const vcl::TFont& font = *control_->Font();
    widget_->setFont(FontOf(font));
    QPalette p = widget_->palette();
    const QColor text = ColorOf(font.Color(), QApplication::palette());
    if (text.isValid() && font.Color() != vcl::clWindowText) {
        p.setColor(QPalette::WindowText, text);
        p.setColor(QPalette::Text, text);
        p.setColor(QPalette::ButtonText, text);
    } else {
        const QPalette app = QApplication::palette();
        p.setColor(QPalette::WindowText, app.color(QPalette::WindowText));
        p.setColor(QPalette::Text, app.color(QPalette::Text));
        p.setColor(QPalette::ButtonText, app.color(QPalette::ButtonText));
    }
    widget_->setPalette(p);
}

void TPeer::Input(const std::function<void()>& work) {
    Guard(work);
    // Whatever the control made of the input (also nothing), the widget shows it.
    if (control_) SyncAll();
}

// ---------------------------------------------------------------- the registry

TPeers::TPeers(TQtUserInterface& ui) : ui_(ui), filter_(std::make_unique<TPeerFilter>(*this)) {}

TPeers::~TPeers() {
    // The widgets of forms still shown go with the service.
    std::vector<QPointer<QWidget>> tops;
    for (auto& [control, peer] : byControl_)
        if (peer->Widget() && !peer->Widget()->parentWidget()) tops.emplace_back(peer->Widget());
    byWidget_.clear();
    byControl_.clear();
    for (auto& w : tops)
        if (w) delete w.data();
}

TPeer* TPeers::Find(const vcl::TControl* control) const {
    auto it = byControl_.find(control);
    return it == byControl_.end() ? nullptr : it->second.get();
}

TPeer* TPeers::FindWidget(const QObject* widget) const {
    auto it = byWidget_.find(widget);
    return it == byWidget_.end() ? nullptr : it->second;
}

TPeer* TPeers::Ensure(vcl::TControl& control) {
    if (TPeer* p = Find(&control)) return p;
    if (control.Is<vcl::TCustomForm>()) {
        Build(control, nullptr);
        return Find(&control);
    }
    vcl::TWinControl* parent = control.Parent();
    TPeer* parentPeer = parent ? Find(parent) : nullptr;
    if (!parentPeer) return nullptr;
    Build(control, parentPeer);
    return Find(&control);
}

void TPeers::Build(vcl::TControl& control, TPeer* parent) {
    std::unique_ptr<TPeer> peer = MakeGridPeer(*this, control);
    if (!peer) peer = MakeControlPeer(*this, control);
    if (!peer) peer = MakeContainerPeer(*this, control);
    TPeer* p = peer.get();
    byControl_[&control] = std::move(peer);
    if (QWidget* w = p->Widget()) byWidget_[w] = p;
    if (parent) parent->Adopt(*p);
    if (auto* win = dynamic_cast<vcl::TWinControl*>(&control))
        for (int i = 0; i < win->ControlCount(); ++i) Build(*win->Controls(i), p);
    p->SyncAll();
}

void TPeers::Drop(vcl::TControl& control) {
    if (auto* win = dynamic_cast<vcl::TWinControl*>(&control))
        for (int i = 0; i < win->ControlCount(); ++i) Drop(*win->Controls(i));
    auto it = byControl_.find(&control);
    if (it == byControl_.end()) return;
    std::unique_ptr<TPeer> peer = std::move(it->second);
    byControl_.erase(it);
    Forget(*peer);
    if (TPeer* parent = control.Parent() ? Find(control.Parent()) : nullptr) parent->Disown(*peer);
    peer->Detach();
    // Deleted once Qt is back in its loop: the widget may be the one whose event is being
    // handled right now (a button whose click ended its form), and the peer goes with
    // its widget, so a handler of that event still finds it (let go of its control).
    QWidget* w = peer->Widget();
    if (!w) return;
    TPeer* raw = peer.release();
    // A widget's destroyed() comes while it is half gone: the peer forgets it first.
    QObject::connect(w, &QObject::destroyed, [raw] {
        raw->WidgetGone();
        delete raw;
    });
    w->deleteLater();
}

void TPeers::Defer(TPeer& peer, vcl::TControlChange change) {
    pending_[&peer] |= 1u << static_cast<unsigned>(change);
    if (flushScheduled_) return;
    flushScheduled_ = true;
    QTimer::singleShot(0, filter_.get(), [this] { Flush(); });
}

void TPeers::Flush() {
    flushScheduled_ = false;
    using C = vcl::TControlChange;
    // The look first, the place and the contents after it, showing last.
    static constexpr C kOrder[] = {C::Font,    C::Color,     C::Text,    C::Enabled,    C::Bounds,
                                   C::Look,    C::Items,     C::ItemIndex, C::Checked, C::ActivePage,
                                   C::Position, C::Data,     C::Visible, C::Focus};
    while (!pending_.empty()) {
        std::unordered_map<TPeer*, unsigned> now;
        now.swap(pending_);
        for (const auto& [peer, bits] : now)
            for (C c : kOrder)
                if (bits & (1u << static_cast<unsigned>(c))) peer->Sync(c);
    }
}

void TPeers::Forget(TPeer& peer) {
    pending_.erase(&peer);
    for (auto it = byWidget_.begin(); it != byWidget_.end();)
        it = it->second == &peer ? byWidget_.erase(it) : std::next(it);
}

void TPeers::Changed(vcl::TControl& control, vcl::TControlChange change) {
    using C = vcl::TControlChange;
    TPeer* peer = Find(&control);
    switch (change) {
        case C::Destroying: Drop(control); return;
        case C::Parent:
            if (peer) {
                Drop(control);
                peer = nullptr;
            }
            Ensure(control);  // under the new parent, when that one is shown
            return;
        case C::Visible:
            if (control.Is<vcl::TCustomForm>()) {
                // A form shown for the first time gets its peers now; a form shows and
                // hides at once, with all it waits to mirror (a modal one is waited on
                // right after).
                if (!peer && control.Visible()) {
                    Ensure(control);
                } else if (peer) {
                    Flush();
                    peer->Sync(change);
                }
                return;
            }
            break;
        default: break;
    }
    if (peer) Defer(*peer, change);
}

// ---------------------------------------------------------------- forms

namespace {

class TFormWidget : public QWidget {
public:
    explicit TFormWidget(vcl::TCustomForm& form) : form_(&form) { setAttribute(Qt::WA_DeleteOnClose, false); }
    void Detach() { form_ = nullptr; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    vcl::TCustomForm* form_;
};

class TFormPeer : public TPeer {
public:
    TFormPeer(TPeers& peers, vcl::TCustomForm& form) : TPeer(peers, form), form_(form) {
        auto* w = new TFormWidget(form);
        SetWidget(w);
        w->setAutoFillBackground(true);
        if (QWidget* host = peers.UI().EmbeddedHost(form)) {
            w->setParent(host);
            if (host->layout()) host->layout()->addWidget(w);
        }
    }
    ~TFormPeer() override {
        if (widget_) static_cast<TFormWidget*>(widget_.data())->Detach();
    }

    void Sync(vcl::TControlChange change) override {
        if (!control_ || !widget_) return;
        if (change == vcl::TControlChange::Focus) return;
        TPeer::Sync(change);
    }

protected:
    void SyncText() override { widget_->setWindowTitle(PlainText(form_.Caption())); }
    void SyncGeometry() override {
        // The window system places the window; the form's size is its client area. An
        // embedded form fills its host, which hands its size back.
        if (widget_->parentWidget()) return;
        if (widget_->width() != form_.Width() || widget_->height() != form_.Height())
            widget_->resize(std::max(1, form_.Width()), std::max(1, form_.Height()));
    }
    void SyncVisible() override {
        if (!form_.Visible()) {
            widget_->hide();
            return;
        }
        if (widget_->isVisible()) return;
        if (form_.Icon()) widget_->setWindowIcon(IconOf(form_.Icon()));
        if (!widget_->parentWidget()) {
            widget_->setWindowModality(form_.Modal() ? Qt::ApplicationModal : Qt::NonModal);
            // A new window opens in the middle of the screen, or of the window it serves.
            QWidget* over = QApplication::activeWindow();
            const QRect area =
                over && over != widget_ ? over->geometry() : QApplication::primaryScreen()->availableGeometry();
            widget_->move(area.center() - QPoint(widget_->width() / 2, widget_->height() / 2));
        }
        widget_->show();
        widget_->raise();
        widget_->activateWindow();
    }

private:
    vcl::TCustomForm& form_;
};

void TFormWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!form_) return;
    vcl::TCustomForm* form = form_;
    const QSize s = size();
    if (s.width() == form->Width() && s.height() == form->Height()) return;
    Guard([form, s] { form->SetBounds(form->Left(), form->Top(), s.width(), s.height()); });
}

void TFormWidget::closeEvent(QCloseEvent* event) {
    // The form decides: it may refuse (a run in progress, a question answered no), hide,
    // or free itself; the peer follows what it did.
    event->ignore();
    if (!form_) {
        event->accept();
        return;
    }
    vcl::TCustomForm* form = form_;
    Guard([form] { form->Close(); });
}

// ---------------------------------------------------------------- panels, group boxes, bars

// A plain holder of child widgets (tool bars, the composite controls, anything else).
class TContainerPeer : public TPeer {
public:
    TContainerPeer(TPeers& peers, vcl::TControl& control) : TPeer(peers, control) { SetWidget(new QWidget); }
};

class TPanelWidget : public QFrame {
public:
    QString caption;
    Qt::Alignment alignment = Qt::AlignCenter;

protected:
    void paintEvent(QPaintEvent* event) override {
        QFrame::paintEvent(event);
        if (caption.isEmpty()) return;
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.setFont(font());
        p.drawText(contentsRect().adjusted(4, 0, -4, 0), alignment | Qt::AlignVCenter | Qt::TextSingleLine, caption);
    }
};

class TPanelPeer : public TPeer {
public:
    TPanelPeer(TPeers& peers, vcl::TPanel& panel) : TPeer(peers, panel), panel_(panel) { SetWidget(new TPanelWidget); }

protected:
    void SyncText() override {
        auto* w = static_cast<TPanelWidget*>(widget_.data());
        w->caption = PlainText(panel_.Caption());
        switch (panel_.Alignment()) {
            case vcl::TAlignment::taLeftJustify: w->alignment = Qt::AlignLeft; break;
            case vcl::TAlignment::taRightJustify: w->alignment = Qt::AlignRight; break;
            default: w->alignment = Qt::AlignHCenter; break;
        }
        const vcl::TBevelCut outer = panel_.BevelOuter();
        w->setFrameShape(outer == vcl::TBevelCut::bvNone ? QFrame::NoFrame : QFrame::Panel);
        w->setFrameShadow(outer == vcl::TBevelCut::bvLowered ? QFrame::Sunken : QFrame::Raised);
        w->update();
    }

private:
    vcl::TPanel& panel_;
};

class TGroupBoxPeer : public TPeer {
public:
    TGroupBoxPeer(TPeers& peers, vcl::TControl& box) : TPeer(peers, box) { SetWidget(new QGroupBox); }

protected:
    void SyncText() override { static_cast<QGroupBox*>(widget_.data())->setTitle(PlainText(control_->Caption())); }
};

class TBevelWidget : public QWidget {
public:
    vcl::TBevelShape shape = vcl::TBevelShape::bsBox;
    bool raised = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QColor dark = palette().color(QPalette::Mid), light = palette().color(QPalette::Light);
        const QColor first = raised ? light : dark, second = raised ? dark : light;
        const int w = width() - 1, h = height() - 1;
        auto line = [&](int x1, int y1, int x2, int y2) {
            p.setPen(first);
            p.drawLine(x1, y1, x2, y2);
            p.setPen(second);
            p.drawLine(x1 + (x1 == x2), y1 + (y1 == y2), x2 + (x1 == x2), y2 + (y1 == y2));
        };
        switch (shape) {
            case vcl::TBevelShape::bsTopLine: line(0, 0, w, 0); break;
            case vcl::TBevelShape::bsBottomLine: line(0, h - 1, w, h - 1); break;
            case vcl::TBevelShape::bsLeftLine: line(0, 0, 0, h); break;
            case vcl::TBevelShape::bsRightLine: line(w - 1, 0, w - 1, h); break;
            case vcl::TBevelShape::bsSpacer: break;
            default:
                p.setPen(first);
                p.drawRect(0, 0, w - 1, h - 1);
                p.setPen(second);
                p.drawRect(1, 1, w - 1, h - 1);
                break;
        }
    }
};

class TBevelPeer : public TPeer {
public:
    TBevelPeer(TPeers& peers, vcl::TBevel& bevel) : TPeer(peers, bevel), bevel_(bevel) {
        auto* w = new TBevelWidget;
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        SetWidget(w);
    }

protected:
    void SyncText() override {
        auto* w = static_cast<TBevelWidget*>(widget_.data());
        w->shape = bevel_.Shape();
        w->raised = bevel_.Style() == vcl::TBevelStyle::bsRaised;
        w->update();
    }

private:
    vcl::TBevel& bevel_;
};

// Labels and static texts. An auto-sized label is as wide as its text, as the platform
// measures it, even where the form code's bounds are narrower.
class TLabelPeer : public TPeer {
public:
    TLabelPeer(TPeers& peers, vcl::TControl& control) : TPeer(peers, control) {
        auto* label = new QLabel;
        label->setTextFormat(Qt::PlainText);
        SetWidget(label);
        if (auto* st = dynamic_cast<vcl::TStaticText*>(&control);
            st && st->BorderStyle() != vcl::TStaticBorderStyle::sbsNone)
            label->setFrameStyle(
                QFrame::Panel |
                (st->BorderStyle() == vcl::TStaticBorderStyle::sbsSunken ? QFrame::Sunken : QFrame::Plain));
    }

protected:
    void SyncText() override {
        auto* label = static_cast<QLabel*>(widget_.data());
        auto* l = dynamic_cast<vcl::TLabel*>(control_);
        label->setText(l && !l->ShowAccelChar() ? Text(control_->Caption()) : PlainText(control_->Caption()));
        vcl::TAlignment a = vcl::TAlignment::taLeftJustify;
        Qt::Alignment v = Qt::AlignTop;
        if (l) {
            a = l->Alignment();
            label->setWordWrap(l->WordWrap());
            if (l->Layout() == vcl::TTextLayout::tlCenter) v = Qt::AlignVCenter;
            if (l->Layout() == vcl::TTextLayout::tlBottom) v = Qt::AlignBottom;
        } else if (auto* st = dynamic_cast<vcl::TStaticText*>(control_)) {
            a = st->Alignment();
            v = Qt::AlignVCenter;
            // The platform's static text breaks its lines at words within its box.
            label->setWordWrap(true);
        }
        label->setAlignment(v | (a == vcl::TAlignment::taCenter         ? Qt::AlignHCenter
                                 : a == vcl::TAlignment::taRightJustify ? Qt::AlignRight
                                                                        : Qt::AlignLeft));
        if (control_->ShowHint() && !control_->Hint().empty()) label->setToolTip(Text(control_->Hint()));
        SyncGeometry();
    }
    void SyncGeometry() override {
        int width = control_->Width();
        auto* l = dynamic_cast<vcl::TLabel*>(control_);
        if (l && l->AutoSize() && !l->WordWrap() && l->Alignment() == vcl::TAlignment::taLeftJustify)
            width = std::max(width, widget_->sizeHint().width());
        widget_->setGeometry(control_->Left(), control_->Top(), width, control_->Height());
    }
    void SyncColor() override {
        auto* l = dynamic_cast<vcl::TLabel*>(control_);
        // A label lets its parent show through unless it was given a colour of its own.
        if (!l || l->Transparent() || IsDefaultColor(control_->Color(), vcl::clBtnFace)) {
            widget_->setAutoFillBackground(false);
            SyncFont();
            return;
        }
        TPeer::SyncColor();
    }
};

// ---------------------------------------------------------------- page controls

class TSheetPeer;

class TPagesPeer : public TPeer {
public:
    TPagesPeer(TPeers& peers, vcl::TPageControl& pages) : TPeer(peers, pages), pages_(pages) {
        auto* tabs = new QTabWidget;
        tabs->setDocumentMode(false);
        tabs->setUsesScrollButtons(true);
        SetWidget(tabs);
        tabs->tabBar()->installEventFilter(&tabFilter_);
        tabFilter_.peer = this;
        tabs->tabBar()->setObjectName(Text(pages.Name() + "Tabs"));
        // The tabs are the page control's face: focus and keys there are the control's.
        Alias(tabs->tabBar());
    }

    void Adopt(TPeer& child) override {
        if (!child.Control() || !child.Control()->Is<vcl::TTabSheet>()) {
            TPeer::Adopt(child);
            return;
        }
        Tabs()->addTab(child.Widget(), PlainText(child.Control()->Caption()));
    }
    void Disown(TPeer& child) override {
        if (!widget_ || !child.Widget()) return;
        const int i = Tabs()->indexOf(child.Widget());
        if (i >= 0) Tabs()->removeTab(i);
    }
    // A page's caption changed.
    void SheetText(TPeer& sheet) {
        const int i = Tabs()->indexOf(sheet.Widget());
        if (i >= 0) Tabs()->setTabText(i, PlainText(sheet.Control()->Caption()));
    }

    void Sync(vcl::TControlChange change) override {
        if (!control_ || !widget_) return;
        if (change == vcl::TControlChange::Items || change == vcl::TControlChange::ActivePage) {
            TSyncing syncing(*this);
            SyncPages();
            return;
        }
        TPeer::Sync(change);
    }

private:
    QTabWidget* Tabs() const { return static_cast<QTabWidget*>(widget_.data()); }

    // The pages in the control's order, their tabs shown or hidden, the active one shown.
    void SyncPages() {
        QTabWidget* tabs = Tabs();
        bool anyTab = false;
        for (int i = 0; i < pages_.PageCount(); ++i) {
            vcl::TTabSheet* sheet = pages_.Pages(i);
            TPeer* peer = peers_.Find(sheet);
            if (!peer || !peer->Widget()) continue;
            int at = tabs->indexOf(peer->Widget());
            if (at < 0) continue;
            if (at != i && i < tabs->count()) {
                tabs->tabBar()->moveTab(at, i);
                at = i;
            }
            tabs->setTabVisible(at, sheet->TabVisible());
            anyTab = anyTab || sheet->TabVisible();
        }
        tabs->tabBar()->setVisible(anyTab);
        // Without a tab to show there is nothing to focus: Tab goes past the pages.
        tabs->setFocusPolicy(anyTab ? Qt::TabFocus : Qt::NoFocus);
        if (vcl::TTabSheet* active = pages_.ActivePage())
            if (TPeer* peer = peers_.Find(active); peer && peer->Widget()) tabs->setCurrentWidget(peer->Widget());
    }

    // The operator's click on a tab goes to the page control, which may refuse it.
    struct TTabFilter : QObject {
        TPagesPeer* peer = nullptr;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() != QEvent::MouseButtonPress) return false;
            auto* bar = static_cast<QTabBar*>(watched);
            auto& m = static_cast<QMouseEvent&>(*event);
            if (m.button() != Qt::LeftButton) return true;
            const int index = bar->tabAt(m.position().toPoint());
            if (index < 0 || !peer->control_) return true;
            QWidget* page = peer->Tabs()->widget(index);
            TPeer* sheetPeer = peer->peers_.FindWidget(page);
            auto* sheet = sheetPeer ? dynamic_cast<vcl::TTabSheet*>(sheetPeer->Control()) : nullptr;
            vcl::TPageControl& pages = peer->pages_;
            if (sheet) peer->Input([&pages, sheet] { pages.UserSelectPage(sheet); });
            return true;
        }
    };

    vcl::TPageControl& pages_;
    TTabFilter tabFilter_;
};

// A page: the page control shows and hides it and gives it its size, which goes back to
// the control so the page's aligned controls take their places.
class TSheetWidget : public QWidget {
public:
    explicit TSheetWidget(vcl::TTabSheet& sheet) : sheet_(&sheet) {}
    void Detach() { sheet_ = nullptr; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (!sheet_) return;
        vcl::TTabSheet* sheet = sheet_;
        const QSize s = size();
        if (s.width() == sheet->Width() && s.height() == sheet->Height()) return;
        Guard([sheet, s] { sheet->SetBounds(0, 0, s.width(), s.height()); });
    }

private:
    vcl::TTabSheet* sheet_;
};

class TSheetPeer : public TPeer {
public:
    TSheetPeer(TPeers& peers, vcl::TTabSheet& sheet) : TPeer(peers, sheet) { SetWidget(new TSheetWidget(sheet)); }
    ~TSheetPeer() override {
        if (widget_) static_cast<TSheetWidget*>(widget_.data())->Detach();
    }

protected:
    void SyncText() override {
        if (vcl::TWinControl* parent = control_->Parent())
            if (auto* pages = dynamic_cast<TPagesPeer*>(peers_.Find(parent))) pages->SheetText(*this);
    }
    void SyncGeometry() override {}  // the page control's
    void SyncVisible() override {}   // the page control's
};

// ---------------------------------------------------------------- bars

class TProgressPeer : public TPeer {
public:
    TProgressPeer(TPeers& peers, vcl::TProgressBar& bar) : TPeer(peers, bar), bar_(bar) {
        SetWidget(new QProgressBar);
        static_cast<QProgressBar*>(widget_.data())->setTextVisible(false);
    }
    void Sync(vcl::TControlChange change) override {
        if (change == vcl::TControlChange::Position && control_ && widget_) {
            auto* w = static_cast<QProgressBar*>(widget_.data());
            w->setRange(bar_.Min(), bar_.Max());
            w->setValue(bar_.Position());
            return;
        }
        TPeer::Sync(change);
    }

private:
    vcl::TProgressBar& bar_;
};

class TStatusPeer : public TPeer {
public:
    TStatusPeer(TPeers& peers, vcl::TStatusBar& bar) : TPeer(peers, bar), bar_(bar) {
        auto* label = new QLabel;
        label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        SetWidget(label);
    }

protected:
    void SyncText() override {
        QString text;
        if (bar_.SimplePanel()) {
            text = Text(bar_.SimpleText());
        } else {
            for (int i = 0; i < bar_.Panels()->Count(); ++i)
                text += (i ? QStringLiteral("   |   ") : QString()) + Text(bar_.Panels()->Items(i)->Text());
        }
        static_cast<QLabel*>(widget_.data())->setText(text);
    }

private:
    vcl::TStatusBar& bar_;
};

}  // namespace

std::unique_ptr<TPeer> MakeContainerPeer(TPeers& peers, vcl::TControl& control) {
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(&control)) return std::make_unique<TFormPeer>(peers, *form);
    if (auto* sheet = dynamic_cast<vcl::TTabSheet*>(&control)) return std::make_unique<TSheetPeer>(peers, *sheet);
    if (auto* pages = dynamic_cast<vcl::TPageControl*>(&control)) return std::make_unique<TPagesPeer>(peers, *pages);
    if (control.Is<vcl::TCustomGroupBox>()) return std::make_unique<TGroupBoxPeer>(peers, control);
    if (auto* panel = dynamic_cast<vcl::TPanel*>(&control)) return std::make_unique<TPanelPeer>(peers, *panel);
    if (auto* bevel = dynamic_cast<vcl::TBevel*>(&control)) return std::make_unique<TBevelPeer>(peers, *bevel);
    if (control.Is<vcl::TLabel>() || control.Is<vcl::TStaticText>())
        return std::make_unique<TLabelPeer>(peers, control);
    if (auto* bar = dynamic_cast<vcl::TProgressBar*>(&control)) return std::make_unique<TProgressPeer>(peers, *bar);
    if (auto* bar = dynamic_cast<vcl::TStatusBar*>(&control)) return std::make_unique<TStatusPeer>(peers, *bar);
    return std::make_unique<TContainerPeer>(peers, control);
}

}  // namespace qtui
