// The peers: one Qt widget per control of a shown window, mirroring the control's state
// and handing the operator's input back to the control through the paths a scripted
// operator takes (UserClick, UserKey, UserSelect, UserEdit …), so what happens on the
// screen is what happens in the headless tests.
//
// How a peer lives:
//  - the registry (TPeers) makes the peers of a form, and of all its controls, when the
//    form is shown; a control put on a parent that has a peer gets its own then;
//  - every change a control announces (vcl::TControlChange) reaches its peer, which
//    mirrors that aspect; nothing is polled. What a control looks like is mirrored once
//    Qt is back in its event loop (or a progress window lets it in), however often it
//    changed meanwhile: a window handler that rewrites a label at every record of a
//    50,000-card pass costs a flag, not a text layout. What changes the windows' shape
//    (a form shown or hidden, a control put on a parent or gone) is mirrored at once;
//  - a control that goes away, or leaves its parent, takes its peer and those of its
//    children with it; the widgets are deleted once Qt is back in its event loop;
//  - layout is the form's: a peer's widget takes the control's bounds, and the sizes the
//    window system gives a form or a page are handed back as the control's bounds, so
//    the form code's alignment (top, bottom, left, right, client) lays out the rest.
#pragma once

#include "vcl/Controls.h"
#include "vcl/UserInterface.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <unordered_map>

class QWidget;
class QEvent;
class QKeyEvent;

namespace qtui {

class TPeers;
class TQtUserInterface;

// Runs work that reaches into the window code from a Qt event. An error the window code
// raises is shown as the application shows an unhandled error (never let into Qt), and
// the service hears that the operator acted (modal windows, idle work).
void Guard(const std::function<void()>& work);

class TPeer {
public:
    TPeer(TPeers& peers, vcl::TControl& control);
    virtual ~TPeer();
    TPeer(const TPeer&) = delete;
    TPeer& operator=(const TPeer&) = delete;

    // nullptr once the control went.
    vcl::TControl* Control() const noexcept { return control_; }
    QWidget* Widget() const noexcept { return widget_; }
    // The widget the peers of the control's children are put in.
    virtual QWidget* Host() const { return widget_; }
    // Takes a child's widget in (a page control makes a page of a tab sheet's).
    virtual void Adopt(TPeer& child);
    // A child peer goes.
    virtual void Disown(TPeer& child);
    // Mirrors one aspect of the control.
    virtual void Sync(vcl::TControlChange change);
    // Mirrors every aspect (when the peer is made).
    void SyncAll();
    // The control goes: the peer lets go of it and hides its widget.
    virtual void Detach();
    // The widget is being deleted (its peer goes with it).
    void WidgetGone() noexcept { widget_ = nullptr; }

    // The operator's key on the widget. Keys the widget takes itself (typing into an
    // edit) are left to it; every other key goes to the control as the operator's key.
    virtual bool WidgetTakesKey(const QKeyEvent& event) const;
    // The operator's wheel: to the control (true: handled there) or left to the widget.
    virtual bool Wheel(int delta);

protected:
    // Sets the widget and its event filter; the peer's widget from here on.
    void SetWidget(QWidget* widget);
    // A widget inside the peer's widget that gets the operator's keys, focus or wheel
    // itself (an edit inside a composite, a list's viewport): its events count as the
    // peer's.
    void Alias(QObject* inner);
    virtual void SyncText() {}
    virtual void SyncGeometry();
    virtual void SyncVisible();
    virtual void SyncColor();
    virtual void SyncFont();
    // The default colour of the control's kind: a colour other than this one is painted.
    virtual vcl::TColor DefaultColor() const { return vcl::clBtnFace; }
    // While the control's state is written into the widget: the widget's own signals of
    // that change are not the operator's.
    struct TSyncing {
        explicit TSyncing(TPeer& p) : peer(p) { ++peer.syncing_; }
        ~TSyncing() { --peer.syncing_; }
        TPeer& peer;
    };
    bool Syncing() const noexcept { return syncing_ > 0; }
    // Runs the operator's input on the control (see Guard), then writes the control's
    // state back into the widget when the control refused it.
    void Input(const std::function<void()>& work);

    TPeers& peers_;
    vcl::TControl* control_;
    QPointer<QWidget> widget_;

private:
    int syncing_ = 0;
};

// The peers of the shown windows, by control and by widget.
class TPeers {
public:
    explicit TPeers(TQtUserInterface& ui);
    ~TPeers();
    TPeers(const TPeers&) = delete;
    TPeers& operator=(const TPeers&) = delete;

    TQtUserInterface& UI() const noexcept { return ui_; }
    TPeer* Find(const vcl::TControl* control) const;
    TPeer* FindWidget(const QObject* widget) const;
    // The control's peer, made (with those of its children) when it has none and it is
    // a form or its parent has a peer; nullptr otherwise.
    TPeer* Ensure(vcl::TControl& control);
    // A control announced a change.
    void Changed(vcl::TControl& control, vcl::TControlChange change);
    // The peer of the control, and those of its children, go.
    void Drop(vcl::TControl& control);
    QObject* Filter() const noexcept { return filter_.get(); }
    // Events of that widget count as the peer's (see TPeer::Alias).
    void Alias(const QObject* widget, TPeer& peer) { byWidget_[widget] = &peer; }

    // Mirrors the changes waiting for Qt's event loop now.
    void Flush();

private:
    void Build(vcl::TControl& control, TPeer* parent);
    void Forget(TPeer& peer);
    void Defer(TPeer& peer, vcl::TControlChange change);

    TQtUserInterface& ui_;
    std::unordered_map<const vcl::TControl*, std::unique_ptr<TPeer>> byControl_;
    std::unordered_map<const QObject*, TPeer*> byWidget_;
    std::unordered_map<TPeer*, unsigned> pending_;  // changes to mirror, by peer, one bit each
    bool flushScheduled_ = false;
    std::unique_ptr<QObject> filter_;
};

// The makers of the peers of each kind of control (Peers.cpp, ControlPeers.cpp,
// GridPeer.cpp); nullptr when the kind is not theirs.
std::unique_ptr<TPeer> MakeContainerPeer(TPeers& peers, vcl::TControl& control);
std::unique_ptr<TPeer> MakeControlPeer(TPeers& peers, vcl::TControl& control);
std::unique_ptr<TPeer> MakeGridPeer(TPeers& peers, vcl::TControl& control);

}  // namespace qtui
