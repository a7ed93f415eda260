/*
 * Links a service window to the operator console that hosts it, and builds the window's common
 * parts. The link lives in one process-wide TLinkState. When not connected, GetConsoleInfo and
 * GetConsoleSession run a handshake through a short-lived TApplicationMessaging. Its hidden window
 * takes the console's info and session replies while Waiting is true. A TSessionWatch drops the
 * link when the console's session is freed. TMainBaseForm's constructor checks the console and
 * takes its session and schema; the window commits on close and reports its closing to the host.
 */
#include "FormReposit/uMainBaseForm.h"

#include "ComUnits/uComFunctions.h"
#include "res/Ucomresources.h"
#include "rtl/Cp1251.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Module.h"
#include "rtl/Strings.h"
#include "vcl/Icons.h"
#include "vcl/UserInterface.h"
#include "vcl/WinApi.h"

#include <cstring>
#include <memory>

RTL_DEFINE_CLASS(TMainBaseForm, TBaseForm)

namespace {

constexpr const char* kMinVersion = "4.0.1.0";

// Told when the console's session goes away. The link learned from that console goes
// with it: a console that starts later in the same process is asked anew, and no window
// is ever built on a freed session.
class TSessionWatch : public vcl::TComponent {
public:
    TSessionWatch() : vcl::TComponent(nullptr) {}

protected:
    void Notification(vcl::TComponent* component, vcl::TOperation operation) override;
};

// Shared by every handshake, getter and the session watch. Connected stays true until
// ResetConsoleLink runs, so later getters return the kept copies without asking again.
struct TLinkState {
    TConsoleInfo Info{};
    ConsoleSession Session{};
    std::string SchemaText;  // the copy Session.Schema points to
    bool Connected = false;
    TApplicationMessaging* Current = nullptr;  // the handshake under way
    std::unique_ptr<TSessionWatch, rtl::TObjectFree> Watch;
    vcl::TComponent* Watched = nullptr;  // the session kept
};

// A function-local static, built on first use and shared by the whole process.
TLinkState& Link() {
    static TLinkState state;
    return state;
}

void TSessionWatch::Notification(vcl::TComponent* component, vcl::TOperation operation) {
    vcl::TComponent::Notification(component, operation);
    // Only the removal of the session held in Watched resets the link. Watched is cleared first,
    // so ResetConsoleLink does not unregister a freed component.
    if (operation == vcl::TOperation::opRemove && component && component == Link().Watched) {
        Link().Watched = nullptr;
        ResetConsoleLink();
    }
}

void WatchSession(ora::TOraSession* session) {
    TLinkState& link = Link();
    // Watching the same session again does nothing. A different session first drops the old free
    // notification, so at most one session is watched. A null session just stops watching. The
    // watcher has no owner and is created on first need.
    if (link.Watched == session) return;
    if (link.Watched) link.Watch->RemoveFreeNotification(link.Watched);
    link.Watched = session;
    if (!session) return;
    if (!link.Watch) link.Watch.reset(vcl::Create<TSessionWatch>());
    link.Watch->FreeNotification(session);
}

// Copies at most SRV_VERTEXT_SIZE - 1 characters and always terminates, so a longer source is cut
// off.
void CopyText(char (&to)[SRV_VERTEXT_SIZE], const char* from) {
    std::strncpy(to, from, SRV_VERTEXT_SIZE - 1);
    to[SRV_VERTEXT_SIZE - 1] = '\0';
}

// strnlen stops at the buffer end, so a field with no terminator still yields at most
// SRV_VERTEXT_SIZE characters.
std::string Text(const char (&field)[SRV_VERTEXT_SIZE]) {
    return std::string(field, strnlen(field, SRV_VERTEXT_SIZE));
}

vcl::HWND ConsoleWindow() { return vcl::Application()->MainFormHandle(); }

constexpr vcl::LRESULT kAccepted = static_cast<vcl::LRESULT>(SRV_ACCEPTED);
constexpr vcl::LRESULT kRefused = static_cast<vcl::LRESULT>(SRV_REFUSED);

}  // namespace

bool VersionNotBelow(const std::string& version, const std::string& minimum) {
    // Each dot-separated part compares as a number; a missing part counts as 0, and a
    // part that is no number makes the version unreadable (so below any minimum).
    auto parts = [](const std::string& v, std::vector<long long>& out) {
        std::string cur;
        for (std::size_t i = 0; i <= v.size(); ++i) {
            if (i == v.size() || v[i] == '.') {
                const std::string t = rtl::Trim(cur);
                // An empty part, any non-digit, or more than 15 digits rejects the whole string,
                // which keeps stoll in range. An empty version fails on its only part, which is
                // empty.
                if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos || t.size() > 15) return false;
                out.push_back(std::stoll(t));
                cur.clear();
            } else {
                cur += v[i];
            }
        }
        return true;
    };
    std::vector<long long> a, b;
    if (!parts(version, a) || !parts(minimum, b)) return false;
    const std::size_t n = std::max(a.size(), b.size());
    a.resize(n, 0);
    b.resize(n, 0);
    return a >= b;
}

TConsoleInfo GetConsoleInfo() {
    // A failed handshake leaves Connected false and returns whatever Info holds, so the next call
    // asks the console again.
    if (!Link().Connected) {
        TApplicationMessaging messaging;
        messaging.Handshake();
    }
    return Link().Info;
}

ConsoleSession GetConsoleSession() {
    if (!Link().Connected) {
        TApplicationMessaging messaging;
        messaging.Handshake();
    }
    return Link().Session;
}

bool ConsoleConnected() { return Link().Connected; }

void ResetConsoleLink() {
    // The language module's session is cleared only when it is the console's, so a session the
    // host gave it stays.
    if (Link().Session.Session && LanguageSession() == Link().Session.Session) SetLanguageSession(nullptr);
    if (Link().Watched) {
        Link().Watch->RemoveFreeNotification(Link().Watched);
        Link().Watched = nullptr;
    }
    Link().Info = TConsoleInfo{};
    Link().Session = ConsoleSession{};
    Link().SchemaText.clear();
    Link().Connected = false;
}

void CheckConsole() {
    const TConsoleInfo info = GetConsoleInfo();
    if (!info.IsConsole)
        throw rtl::Exception(
            "TMainBaseForm.CheckConsole: " + CaseMessageTxt("Проверка версии консоли", "Check console version") + "\r\n" +
            CaseMessageTxt("\"TMainBaseForm\" - запускается только из стандартной консоли с версией файла не менее "
                           "4.0.1.0 !",
                           "\"TMainBaseForm\" - is started only from a standard console with the file version of not "
                           "less than 4.0.1.0!"));
    if (!info.VersionOK)
        throw rtl::Exception("TMainBaseForm.CheckConsole: " + TranslateAplText(rstrConsole) + ": " +
                             TranslateAplText(rstrCheckVer) + "\r\n" +
                             rtl::Format(TranslateAplText(rstr_fmt_FileVer), {Text(info.VerInfo.FileVersion)}) + ";" +
                             rtl::Format(TranslateAplText(rstr_fmt_ProductVer), {Text(info.VerInfo.ProductVersion)}) +
                             ";" + "\r\n" +
                             rtl::Format(rstr_fmtmsg_IsNecessaryConsoleFileVer.Text(), {Text(info.MinVersion)}) +
                             "\r\n");
}

// ---------------------------------------------------------------- TApplicationMessaging

TApplicationMessaging::TApplicationMessaging() {
    handle_ = vcl::CreateWindowHandle(
        [this](vcl::HWND wnd, vcl::UINT msg, vcl::WPARAM w, vcl::LPARAM l) { return WndProc(wnd, msg, w, l); });
}

TApplicationMessaging::~TApplicationMessaging() { vcl::DestroyWindowHandle(handle_); }

bool TApplicationMessaging::Handshake() {
    Waiting = true;
    vcl::LRESULT result = -1;
    try {
        const vcl::HWND console = ConsoleWindow();
        // SendMessage blocks until the console handles the request, so replies sent to handle_
        // meanwhile find Waiting true. If handle_ equals the main form's handle, nothing is sent
        // and result stays -1.
        if (handle_ != console)
            result = vcl::SendMessage(console, WM_SRV_REQUEST, reinterpret_cast<vcl::WPARAM>(handle_), WM_SRV_REQUEST);
    } catch (...) {
        result = -1;
    }
    Waiting = false;
    // Only SRV_ACCEPTED as the request's result connects; an exception or any other answer leaves
    // the link unconnected.
    Link().Connected = static_cast<std::uint32_t>(result) == SRV_ACCEPTED;
    return Link().Connected;
}

vcl::LRESULT TApplicationMessaging::WndProc(vcl::HWND, vcl::UINT msg, vcl::WPARAM wParam, vcl::LPARAM lParam) {
    switch (msg) {
    case WM_SRV_CONSOLEINFO: return OnConsoleInfo(wParam, lParam);
    case WM_SRV_SESSION: return OnSession(wParam, lParam);
    default: return 0;
    }
}

vcl::LRESULT TApplicationMessaging::OnConsoleInfo(vcl::WPARAM wParam, vcl::LPARAM lParam) {
    // A reply that does not name the console's window gets 0 and changes nothing; one that arrives
    // outside a handshake gets -1.
    if (reinterpret_cast<vcl::HWND>(wParam) != ConsoleWindow()) return 0;
    if (!Waiting) return -1;
    const auto* rec = reinterpret_cast<const TConsoleInfo*>(lParam);
    if (!rec) return kRefused;
    TConsoleInfo& info = Link().Info;
    info.IsConsole = rec->IsConsole;
    // The minimum stored and compared is always kMinVersion, whatever the console sends.
    CopyText(info.MinVersion, kMinVersion);
    info.VersionOK = VersionNotBelow(Text(rec->VerInfo.FileVersion), kMinVersion);
    info.VerInfo = rec->VerInfo;
    // A record that is not a console is still copied, so CheckConsole can report it.
    return rec->IsConsole ? kAccepted : kRefused;
}

vcl::LRESULT TApplicationMessaging::OnSession(vcl::WPARAM wParam, vcl::LPARAM lParam) {
    if (reinterpret_cast<vcl::HWND>(wParam) != ConsoleWindow()) return 0;
    if (!Waiting) return -1;
    const auto* rec = reinterpret_cast<const ConsoleSession*>(lParam);
    if (!rec) return kRefused;
    // The record is copied whole first; its Schema pointer is then redirected to the kept copy.
    Link().Session = *rec;
    WatchSession(static_cast<ora::TOraSession*>(rec->Session));
    // The schema's text is copied: the console's record may not outlive its message.
    Link().SchemaText = rec->Schema ? std::string(rec->Schema) : std::string();
    if (rec->Schema) Link().Session.Schema = Link().SchemaText.c_str();
    // Acceptance needs both a schema and a session, but the partial record is kept either way.
    return rec->Schema && rec->Session ? kAccepted : kRefused;
}

// ---------------------------------------------------------------- TMainBaseForm

namespace {
// The console is checked before anything of the window is made.
const ConsoleSession& LinkedSession() {
    CheckConsole();
    // Static, so the returned reference outlives the call; each call overwrites it with the latest
    // session.
    static ConsoleSession session;
    session = GetConsoleSession();
    // The translation tables are the console's too: the phrase collection works on the
    // console's session unless the host gave the language module one of its own.
    if (session.Session && !LanguageSession()) SetLanguageSession(static_cast<ora::TOraSession*>(session.Session));
    return session;
}
ora::TOraSession* SessionOf(const ConsoleSession& s) { return static_cast<ora::TOraSession*>(s.Session); }
// The console's schema text is Windows-1251 and is converted to UTF-8; a null schema gives an
// empty string.
std::string SchemaOf(const ConsoleSession& s) { return s.Schema ? rtl::Cp1251ToUtf8(s.Schema) : std::string(); }
}  // namespace

TMainBaseForm::TMainBaseForm(const std::string& accessMode, TServiceHost* host, const std::string& serviceGUID,
                             const std::string& iconName)
    : TBaseForm(nullptr, accessMode, SessionOf(LinkedSession()), SchemaOf(LinkedSession())),
      ServiceGUID(serviceGUID),
      ServiceHost(host),
      FreeOnClose(true),
      IconName(iconName) {}

void TMainBaseForm::Construct() {
    TBaseForm::Construct();
    if (!IconName.empty()) {
        // The address of CheckConsole finds the module holding this code, whose resources are
        // searched. The icon is set only when a group icon of that name exists there.
        const void* base = rtl::ModuleBaseOf(reinterpret_cast<const void*>(&CheckConsole));
        if (!rtl::FindResource(base, rtl::RT_GROUP_ICON, IconName).empty())
            SetIcon(vcl::LoadIconShared(base, IconName));
    }
}

void TMainBaseForm::CreateFormComponents() {
    TBaseForm::CreateFormComponents();
    Panel1 = new vcl::TPanel(this);
    Panel1->SetName("Panel1");
    Panel1->SetParent(this);
    Panel1->SetHeight(41);
    Panel1->SetAlign(vcl::TAlign::alBottom);
    Panel1->SetCaption("");
    OkBtn = new vcl::TBitBtn(this);
    OkBtn->SetName("OkBtn");
    OkBtn->SetParent(Panel1);
    OkBtn->SetCaption("Закрыть");
    OkBtn->SetBounds(8, 8, 100, 25);
    OkBtn->OnClick = vcl::TNotifyEvent(this, &TMainBaseForm::OkBtnClick);
    PARAM_PACK = new ora::TOraPackage(this);
    PARAM_PACK->SetName("PARAM_PACK");
    PARAM_PACK->SetPackageName("XXX.PARAM_PACK");
}

void TMainBaseForm::OkBtnClick(rtl::TObject*) { Close(); }

void TMainBaseForm::SetupTexts() {
    TBaseForm::SetupTexts();
    OkBtn->SetCaption(TranslateAplText(rstrExit));
    RegisterOwnText(Panel1);
    RegisterOwnText(OkBtn);
}

void TMainBaseForm::LoadPictures() {
    TBaseForm::LoadPictures();
    OkBtn->SetGlyph(53);
    OkBtn->SetNumGlyphs(2);
}

void TMainBaseForm::RefreshData() { vcl::ShowMessage("TMainBaseForm.RefreshData!"); }

void TMainBaseForm::DoClose(vcl::TCloseAction& action) {
    TBaseForm::DoClose(action);
    // FreeOnClose, set true by the constructor, makes each close free the window. The session is
    // then committed when the form has one.
    if (FreeOnClose) action = vcl::TCloseAction::caFree;
    if (ora::TOraSession* session = GetSession()) session->Commit();
}

void TMainBaseForm::BeforeDestruction() {
    if (ServiceHost && ServiceHost->Vtbl && ServiceHost->Vtbl->ServiceClosed) {
        // The service identity is passed to the host as Windows-1251 text.
        const std::string id = rtl::Utf8ToCp1251(ServiceGUID);
        const int status = ServiceHost->Vtbl->ServiceClosed(ServiceHost, nullptr, id.c_str(), 1);
        std::string reason;
        // Status 0 shows nothing. Statuses 1 and 3 give their own reasons, and any other non-zero
        // status gives the unknown-error text, shown with the window's caption.
        if (status == 1) reason = TranslateAplText(rstrErrorOfLoading);
        else if (status == 3) reason = rstr_stt_NotFound.Text();
        else if (status != 0) reason = TranslateAplText(rstrUnknownError);
        if (!reason.empty())
            ShowMessageBox(rtl::Format(TranslateAplText(rstr_fmt_AplService), {Caption()}) + "\r\n" + reason,
                           "TMainBaseForm.Destroy", 1);
    }
    TBaseForm::BeforeDestruction();
}
