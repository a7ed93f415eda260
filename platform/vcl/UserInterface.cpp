/*
 * Routes every message box, beep and control change of the process to one user interface. That
 * interface is the one installed through SetUserInterface, or else a terminal one created on first
 * use and never freed. The free functions build a TMessageBoxInfo, or pass their arguments on to
 * UI(). TMessageBoxInfo reads the icon and the default answer from the box's flags.
 */
#include "vcl/UserInterface.h"

#include "vcl/TerminalUI.h"

#include "rtl/Exceptions.h"
#include "rtl/Files.h"
#include "vcl/Forms.h"

namespace vcl {
namespace {

TUserInterface*& Installed() {
    static TUserInterface* ui = nullptr;
    return ui;
}

TUserInterface& Terminal() {
    static TTerminalUI& terminal = *new TTerminalUI;  // usable from any exit hook
    return terminal;
}

}  // namespace

TMsgIcon TMessageBoxInfo::Icon() const noexcept {
    switch (Flags & MB_ICONMASK) {
    case MB_ICONERROR: return TMsgIcon::Error;
    case MB_ICONQUESTION: return TMsgIcon::Question;
    case MB_ICONWARNING: return TMsgIcon::Warning;
    case MB_ICONINFORMATION: return TMsgIcon::Information;
    default: return TMsgIcon::None;
    }
}

int TMessageBoxInfo::DefaultResult() const noexcept {
    static constexpr int kButtons[][3] = {
        {IDOK, IDOK, IDOK},           {IDOK, IDCANCEL, IDCANCEL}, {IDABORT, IDRETRY, IDIGNORE},
        {IDYES, IDNO, IDCANCEL},      {IDYES, IDNO, IDNO},        {IDRETRY, IDCANCEL, IDCANCEL},
    };
    // Rows follow the button types in order, MB_OK to MB_RETRYCANCEL, and any larger type is read
    // as MB_OK. The default-button bits pick the column, and a column past the third falls back to
    // the first button: MB_YESNO with MB_DEFBUTTON2 gives row four, column 1, so IDNO.
    const UINT type = Buttons() <= MB_RETRYCANCEL ? Buttons() : MB_OK;
    const UINT def = (Flags & MB_DEFMASK) >> 8;
    return kButtons[type][def > 2 ? 0 : def];
}

void TUserInterface::RunModal(TCustomForm& form) {
    throw rtl::EInvalidOperation("The window \"" + form.Caption() + "\" (" + form.ClassName() +
                                 ") needs an operator and cannot be shown here");
}

void TUserInterface::ControlChanged(TControl&, TControlChange) {}

void TUserInterface::PopupMenu(TPopupMenu&) {}

void ControlChanged(TControl& control, TControlChange change) { UI().ControlChanged(control, change); }

// The installed pointer wins; the terminal object is built only the first time nothing is
// installed.
TUserInterface& UI() { return Installed() ? *Installed() : Terminal(); }

TUserInterface* SetUserInterface(TUserInterface* ui) {
    TUserInterface* previous = Installed();
    Installed() = ui;
    return previous;
}

int MessageBox(HWND owner, std::string_view text, std::string_view caption, UINT flags) {
    return UI().MessageBox(TMessageBoxInfo{owner, std::string(text), std::string(caption), flags});
}

void MessageBeep(UINT type) { UI().Beep(type); }

std::string ApplicationTitle() {
    const std::string name = rtl::ExtractFileName(rtl::HostExeName());
    return rtl::ChangeFileExt(name, "");
}

void ShowMessage(std::string_view text) { MessageBox(nullptr, text, ApplicationTitle(), MB_OK); }

}  // namespace vcl
