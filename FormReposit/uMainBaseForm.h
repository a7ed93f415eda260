// TMainBaseForm: the base of a service window. It runs only inside the standard operator
// console at or above its minimum version, and works on the console's own database
// session, both obtained from the console by a window-message handshake; its closing
// commits the session and tells the console's host object that the service has gone.
#pragma once

#include "FormReposit/uBaseForm.h"
#include "R_CardsApi/ConsoleLink.h"
#include "ora/OraPackage.h"
#include "vcl/Buttons.h"

#include <string>

// ---- the host link (process-wide copies, kept from the first successful handshake)

// The console's record; the handshake runs first while the console is not connected.
TConsoleInfo GetConsoleInfo();
ConsoleSession GetConsoleSession();
bool ConsoleConnected();
// Raises the "only from a standard console" error or the version error.
void CheckConsole();
// Whether the file version is not below the minimum, compared number by number.
bool VersionNotBelow(const std::string& version, const std::string& minimum);
// Forgets the console (module unload; tests of several consoles).
void ResetConsoleLink();

// The short-lived object of one handshake: a hidden window that takes the console's
// answers while its request is under way.
class TApplicationMessaging {
public:
    TApplicationMessaging();
    ~TApplicationMessaging();
    TApplicationMessaging(const TApplicationMessaging&) = delete;
    TApplicationMessaging& operator=(const TApplicationMessaging&) = delete;
    // Sends the request to the console's main window; true when the console accepted.
    bool Handshake();
    vcl::HWND Handle() const noexcept { return handle_; }
    bool Waiting = false;

private:
    vcl::LRESULT WndProc(vcl::HWND wnd, vcl::UINT msg, vcl::WPARAM wParam, vcl::LPARAM lParam);
    vcl::LRESULT OnConsoleInfo(vcl::WPARAM wParam, vcl::LPARAM lParam);
    vcl::LRESULT OnSession(vcl::WPARAM wParam, vcl::LPARAM lParam);
    vcl::HWND handle_ = nullptr;
};

// What the console drives a service window through.
class IServiceForm {
public:
    virtual void SetSession(ora::TOraSession* session) = 0;
    virtual void FindInGrid() = 0;
    virtual void SortGrid() = 0;
    virtual void PrintGrid() = 0;
    virtual void FilterGrid() = 0;
    virtual void RefreshData() = 0;
    virtual void SetShema(const std::string& schema) = 0;

protected:
    ~IServiceForm() = default;
};

class TMainBaseForm : public TBaseForm, public IServiceForm {
    RTL_DECLARE_CLASS(TMainBaseForm)
public:
    // Checks the console (an error ends construction: no window, no notification), takes
    // its session and schema, and keeps the service identity and the host object.
    TMainBaseForm(const std::string& accessMode, TServiceHost* host, const std::string& serviceGUID,
                  const std::string& iconName);
    void Construct() override;
    void BeforeDestruction() override;

    std::string ServiceGUID;
    TServiceHost* ServiceHost = nullptr;
    bool FreeOnClose = false;
    std::string IconName;

    vcl::TPanel* Panel1 = nullptr;
    vcl::TBitBtn* OkBtn = nullptr;
    ora::TOraPackage* PARAM_PACK = nullptr;

    void SetSession(ora::TOraSession* session) override { TBaseForm::SetSession(session); }
    void FindInGrid() override { TBaseForm::FindInGrid(); }
    void SortGrid() override { TBaseForm::SortGrid(); }
    void PrintGrid() override { TBaseForm::PrintGrid(); }
    void FilterGrid() override { TBaseForm::FilterGrid(); }
    void RefreshData() override;
    void SetShema(const std::string& schema) override { TBaseForm::SetShema(schema); }

    void SetupTexts() override;
    void LoadPictures() override;
    void OkBtnClick(rtl::TObject* sender);

protected:
    ~TMainBaseForm() override = default;
    void CreateFormComponents() override;
    void DoClose(vcl::TCloseAction& action) override;
};
