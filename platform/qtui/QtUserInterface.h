// The user-interface service on Qt Widgets: the windows the system shows become Qt
// windows whose widgets mirror the controls (Peers.h); message boxes, questions, the
// progress window with its cancel button and the list window are Qt dialogs; a modal
// window runs its own event loop until its ModalResult is set, as the platform's does.
//
// Everything runs on the one thread that made the QApplication, as the windows expect.
// While a report runs, the progress window's steps let Qt handle its events (the cancel
// button, repainting), and the progress window keeps every other window from the
// operator meanwhile.
#pragma once

#include "vcl/UserInterface.h"

#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace vcl {
class TControl;
class TCustomForm;
}  // namespace vcl

namespace qtui {

class TQtUserInterface : public vcl::TUserInterface {
public:
    // Needs the QApplication made already. Installs nothing: the caller installs the
    // service (vcl::TUserInterfaceScope).
    TQtUserInterface();
    ~TQtUserInterface() override;
    TQtUserInterface(const TQtUserInterface&) = delete;
    TQtUserInterface& operator=(const TQtUserInterface&) = delete;

    int MessageBox(const vcl::TMessageBoxInfo& box) override;
    void Beep(vcl::UINT type) override;
    void RunModal(vcl::TCustomForm& form) override;
    std::unique_ptr<vcl::TProgressView> OpenProgress(const std::string& caption, const std::string& text,
                                                     int count) override;
    void ShowList(const std::vector<std::string>& lines, const std::string& caption) override;
    void ControlChanged(vcl::TControl& control, vcl::TControlChange change) override;
    void PopupMenu(vcl::TPopupMenu& menu) override;

    // The widget that shows the control, or nullptr while it has none.
    QWidget* WidgetOf(const vcl::TControl* control) const;
    // Shows the form inside the host widget (filling it) instead of in a window of its
    // own, from its next showing on; nullptr gives it its own window again.
    void Embed(vcl::TCustomForm& form, QWidget* host);
    QWidget* EmbeddedHost(const vcl::TCustomForm& form) const;
    // The operator acted: a modal window that has its result now ends, and the idle work
    // (the actions' updates, forms released) runs when Qt is next idle.
    void AfterInput();
    // Whether a progress window is letting Qt handle events in the middle of work.
    bool InWork() const noexcept;

private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
};

// Prepares the QApplication for the windows: the style, and the font the windows were laid
// out for, so their texts fit the bounds the form code gives.
void PrepareApplication();

// Whether Qt can show windows in this process: a display (X11 or Wayland) is named in the
// environment, or QT_QPA_PLATFORM names a platform (offscreen in tests).
bool DisplayAvailable();

}  // namespace qtui
