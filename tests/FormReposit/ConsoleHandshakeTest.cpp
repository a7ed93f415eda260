// The service window's side of the console handshake with consoles that answer oddly: a
// console record that arrives when nobody asked, or from a window that is not the
// console's, changes nothing; a console that accepts the request without saying who it
// is does not get a window.
#include "FormReposit/uMainBaseForm.h"

#include "ora/OraSession.h"
#include "rtl/Exceptions.h"
#include "vcl/ScriptedUI.h"
#include "vcl/WinApi.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A console that takes the request and sends only its session.
class TMuteConsole : public vcl::TForm {
public:
    explicit TMuteConsole(vcl::TComponent* owner) : vcl::TForm(owner) {}
    int Requests = 0;
    ora::TOraSession* Session = vcl::Create<ora::TOraSession>(this);  // never connected

protected:
    void WndProc(vcl::TMessage& m) override {
        if (m.Msg != WM_SRV_REQUEST) {
            vcl::TForm::WndProc(m);
            return;
        }
        ++Requests;
        static const char schema[] = "RUV";
        ConsoleSession record{schema, Session};
        vcl::SendMessage(reinterpret_cast<vcl::HWND>(m.WParam), WM_SRV_SESSION, reinterpret_cast<vcl::WPARAM>(Handle()),
                         reinterpret_cast<vcl::LPARAM>(&record));
        m.Result = static_cast<vcl::LRESULT>(SRV_ACCEPTED);
    }
};

TEST(ConsoleHandshake, StrayAnswersChangeNothingAndAConsoleThatDoesNotIdentifyItselfIsRefused) {
    vcl::TScriptedUI ui;
    std::unique_ptr<TMuteConsole, rtl::TObjectFree> console(vcl::Create<TMuteConsole>(nullptr));
    vcl::Application()->SetMainForm(console.get());
    const auto consoleWnd = reinterpret_cast<vcl::WPARAM>(console->Handle());

    TConsoleInfo offered{};
    offered.IsConsole = 1;
    std::strcpy(offered.VerInfo.FileVersion, "4.0.1.0");
    {
        TApplicationMessaging messaging;
        const auto info = reinterpret_cast<vcl::LPARAM>(&offered);
        EXPECT_EQ(vcl::SendMessage(messaging.Handle(), WM_SRV_CONSOLEINFO, consoleWnd, info), -1) << "nobody asked";
        messaging.Waiting = true;
        EXPECT_EQ(vcl::SendMessage(messaging.Handle(), WM_SRV_CONSOLEINFO, consoleWnd + 4, info), 0)
            << "not from the console's window";
    }
    EXPECT_FALSE(ConsoleConnected());
    EXPECT_FALSE(GetConsoleInfo().IsConsole) << "neither stray record was taken";
    EXPECT_EQ(console->Requests, 1);
    EXPECT_TRUE(ConsoleConnected()) << "the console accepted the request";
    try {
        CheckConsole();
        ADD_FAILURE() << "a console that did not say who it is must be refused";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(),
                  "TMainBaseForm.CheckConsole: Проверка версии консоли\r\n\"TMainBaseForm\" - запускается "
                  "только из стандартной консоли с версией файла не менее 4.0.1.0 !");
    }
    EXPECT_EQ(console->Requests, 1) << "the link is kept: no second request";
    ResetConsoleLink();
    vcl::Application()->SetMainForm(nullptr);
}

}  // namespace
