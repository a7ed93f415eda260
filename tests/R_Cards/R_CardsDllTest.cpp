// R_Cards.dll as the console uses it: loaded with dlopen from the program's folder and
// reached only through its three exported entry points.
#include "res/Ucomresources.h"
#include "R_CardsApi/R_CardsApi.h"
#include "ora/OraQuery.h"
#include "ConsoleHost.h"
#include "ServerTestSupport.h"
#include "rtl/Cp1251.h"
#include "rtl/Files.h"
#include "rtl/Format.h"
#include "rtl/FormatSettings.h"
#include "vcl/Icons.h"
#include "vcl/Printers.h"
#include "vcl/ScriptedUI.h"
#include "xl/Shell.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

namespace {

constexpr const char* kIdentity = "0EF61559-3F5C-47D1-8B69-6641EC49CD58";
// "Отчеты по картам (Ruv)" in Windows-1251.
constexpr const char* kCaption1251 = "\xCE\xF2\xF7\xE5\xF2\xFB \xEF\xEE \xEA\xE0\xF0\xF2\xE0\xEC (Ruv)";

// Loads the library once for the whole program, noting the process's short date format
// just before and just after, since loading it changes that format.
class Plugin : public ::testing::Environment {
public:
    void SetUp() override {
        dateFormatBefore = rtl::FormatSettings().ShortDateFormat;
        handle = ::dlopen((rtl::HostExeFolder() + "R_Cards.dll").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* e = ::dlerror();
            error = e ? e : "dlopen failed";
            return;
        }
        dateFormatAfter = rtl::FormatSettings().ShortDateFormat;
        getServiceList = reinterpret_cast<TGetServiceList>(::dlsym(handle, "GetServiceList"));
        getServiceAttribute = reinterpret_cast<TGetServiceAttribute>(::dlsym(handle, "GetServiceAttribute"));
        initServiceForm = reinterpret_cast<TInitServiceForm>(::dlsym(handle, "InitServiceForm"));
    }
    void TearDown() override {
        if (handle) ::dlclose(handle);
    }

    void* handle = nullptr;
    std::string error;
    std::string dateFormatBefore, dateFormatAfter;
    TGetServiceList getServiceList = nullptr;
    TGetServiceAttribute getServiceAttribute = nullptr;
    TInitServiceForm initServiceForm = nullptr;
};

Plugin* const plugin = static_cast<Plugin*>(::testing::AddGlobalTestEnvironment(new Plugin));

class R_CardsDll : public ::testing::Test {
protected:
    vcl::TScriptedUI ui;

    void SetUp() override {
        ASSERT_NE(plugin->handle, nullptr) << plugin->error;
        ASSERT_NE(plugin->getServiceList, nullptr);
        ASSERT_NE(plugin->getServiceAttribute, nullptr);
        ASSERT_NE(plugin->initServiceForm, nullptr);
    }
    void TearDown() override { SetComLanguages(nullptr); }

    static ServiceAttributes Attributes(const char* identity) {
        ServiceAttributes a{};
        plugin->getServiceAttribute(&a, identity);
        return a;
    }

    // Checks the record holds the card report service.
    static void ExpectCardReportService(const ServiceAttributes& a) {
        ASSERT_NE(a.Caption, nullptr);
        ASSERT_NE(a.Description, nullptr);
        ASSERT_NE(a.IconName, nullptr);
        EXPECT_STREQ(a.Caption, kCaption1251);
        EXPECT_EQ(std::string(a.Caption), rtl::Utf8ToCp1251("Отчеты по картам (Ruv)"));
        EXPECT_STREQ(a.Description, a.Caption);
        EXPECT_STREQ(a.IconName, "ICON1");
        ASSERT_NE(a.Icon, nullptr);
        const vcl::TIconInfo info = vcl::GetIconInfo(static_cast<vcl::HICON>(a.Icon));
        EXPECT_EQ(info.Width, 32);
        EXPECT_EQ(info.Height, 32);
        EXPECT_GT(info.Images, 0);
    }

    static std::string NotFoundText(const std::string& identityUtf8) {
        return rtl::Format(TranslateAplText(rstr_fmtmsg_ServiceIsNotFound), {identityUtf8});
    }

    void ExpectOneNotFoundBox(const std::string& identityUtf8) const {
        ASSERT_EQ(ui.Boxes().size(), 1u);
        const vcl::TRecordedBox& box = ui.LastBox();
        EXPECT_EQ(box.Owner, nullptr);
        EXPECT_EQ(box.Caption, "");
        EXPECT_EQ(box.Icon(), vcl::TMsgIcon::Error);
        EXPECT_EQ(box.Buttons(), vcl::MB_OK);
        EXPECT_EQ(box.Text, NotFoundText(identityUtf8));
    }
};

TEST_F(R_CardsDll, ServiceListHoldsTheOneServiceThenNull) {
    char** list = plugin->getServiceList();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list[0], nullptr);
    EXPECT_STREQ(list[0], kIdentity);
    EXPECT_EQ(list[1], nullptr);
    EXPECT_EQ(plugin->getServiceList(), list);
    EXPECT_TRUE(ui.Boxes().empty());
}

TEST_F(R_CardsDll, KnownIdentityInAnyCaseGivesTheServiceWithoutAMessage) {
    const char* identities[] = {kIdentity, "0ef61559-3f5c-47d1-8b69-6641ec49cd58", "0Ef61559-3f5C-47d1-8B69-6641Ec49cD58"};
    const ServiceAttributes first = Attributes(kIdentity);
    for (const char* identity : identities) {
        SCOPED_TRACE(identity);
        const ServiceAttributes a = Attributes(identity);
        ExpectCardReportService(a);
        EXPECT_EQ(a.Icon, first.Icon) << "the icon is shared";
        EXPECT_EQ(a.Caption, first.Caption) << "the texts are the library's own";
    }
    EXPECT_TRUE(ui.Boxes().empty());
}

TEST_F(R_CardsDll, UnknownIdentityIsReportedAndFallsBackToTheCardReportService) {
    const std::string cyrillic1251 = rtl::Utf8ToCp1251("Сервис №1");
    const std::pair<const char*, std::string> cases[] = {
        {"{0EF61559-3F5C-47D1-8B69-6641EC49CD58}", "{0EF61559-3F5C-47D1-8B69-6641EC49CD58}"},
        {"0EF61559-3F5C-47D1-8B69-6641EC49CD5", "0EF61559-3F5C-47D1-8B69-6641EC49CD5"},
        {"", ""},
        {cyrillic1251.c_str(), "Сервис №1"},
    };
    for (const auto& [identity, utf8] : cases) {
        SCOPED_TRACE(utf8);
        ui.Clear();
        const ServiceAttributes a = Attributes(identity);
        ExpectOneNotFoundBox(utf8);
        ExpectCardReportService(a);
    }
}

TEST_F(R_CardsDll, InitServiceFormReturnsNullForAnUnknownIdentity) {
    for (const std::string& identity : {"{" + std::string(kIdentity) + "}", std::string("R_Cards")}) {
        ui.Clear();
        EXPECT_EQ(plugin->initServiceForm(identity.c_str(), "0101", nullptr), nullptr);
        ExpectOneNotFoundBox(identity);
    }
}

// An error inside an entry point must not reach the C caller: it is shown and the entry
// point answers null.
TEST_F(R_CardsDll, AnErrorInsideAnEntryPointIsShownAndAnsweredWithNull) {
    void* window = reinterpret_cast<void*>(1);
    EXPECT_NO_THROW(window = plugin->initServiceForm(kIdentity, "0101", nullptr));
    EXPECT_EQ(window, nullptr);
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.LastBox().Icon(), vcl::TMsgIcon::Error);
    EXPECT_EQ(ui.LastBox().Text.rfind("InitServiceForm: ", 0), 0u) << ui.LastBox().Text;
}

TEST_F(R_CardsDll, MessagesFollowTheProgramsLanguageModule) {
    SetComLanguages(std::make_unique<TEnglishLanguagesDM>());
    EXPECT_EQ(plugin->initServiceForm("unknown", "1", nullptr), nullptr);
    ExpectOneNotFoundBox("unknown");
    EXPECT_EQ(ui.LastBox().Text, "Service unknown was not found.");
}

TEST_F(R_CardsDll, LoadingWidensTheProcessShortDateFormat) {
    EXPECT_EQ(plugin->dateFormatBefore, "dd.MM.yyyy");
    EXPECT_EQ(plugin->dateFormatAfter, "DD.MM.YYYY");
    EXPECT_EQ(rtl::FormatSettings().ShortDateFormat, "DD.MM.YYYY");
}

TEST_F(R_CardsDll, OnlyTheEntryPointsAreExported) {
    EXPECT_EQ(::dlsym(plugin->handle, "FindService"), nullptr);
    EXPECT_EQ(::dlsym(plugin->handle, "_Z11FindServiceSt17basic_string_viewIcSt11char_traitsIcEE"), nullptr);
    EXPECT_EQ(::dlsym(plugin->handle, "_Z14GetServiceGUIDv"), nullptr);
}

}  // namespace

// ---- the console link, through real window messages between this program (the
// console, with its main window and host object) and the plug-in's window. What the
// handshake learns is kept for as long as the console's session lives; each test's
// console ends with the test.

namespace {

class ConsoleLink : public R_CardsDll {
protected:
    std::unique_ptr<vcl::TComponent, rtl::TObjectFree> owner{new vcl::TComponent(nullptr)};
    TConsoleMainForm* main = nullptr;
    TConsoleHost host;

    ora::TOraSession* session = nullptr;

    void StartConsole(const std::string& version, bool isConsole = true) {
        session = OpenConsoleSession(owner.get(), servertest::DemoFile(), "");
        main = vcl::Create<TConsoleMainForm>(owner.get());
        main->FileVersion = version;
        main->IsConsole = isConsole;
        main->Session = session;
        main->Schema = session->Schema();
        vcl::Application()->SetMainForm(main);
    }
    void TearDown() override {
        vcl::Application()->ProcessMessages();
        vcl::Application()->SetMainForm(nullptr);
    }
    vcl::TCustomForm* Open() {
        return static_cast<vcl::TCustomForm*>(plugin->initServiceForm(kIdentity, "", host.Host()));
    }
};

}  // namespace

TEST_F(ConsoleLink, AStandardConsoleGetsTheWindowAndASecondWindowDoesNotAskAgain) {
    StartConsole("4.0.1.0");
    vcl::TCustomForm* first = Open();
    ASSERT_NE(first, nullptr) << (ui.Boxes().empty() ? "" : ui.LastBox().Text);
    EXPECT_EQ(main->Requests, 1);
    EXPECT_EQ(first->ClassName(), std::string("TFrm_Cards"));
    vcl::TCustomForm* second = Open();
    ASSERT_NE(second, nullptr) << (ui.Boxes().empty() ? "" : ui.LastBox().Text);
    EXPECT_EQ(main->Requests, 1) << "the second window reuses what the first handshake learned";

    // The operator closes the first window with its close button: it is freed, and the
    // console hears that the service closed.
    first->Show();
    auto* ok = dynamic_cast<vcl::TControl*>(first->FindComponent("OkBtn"));
    ASSERT_NE(ok, nullptr);
    ok->UserClick();
    vcl::Application()->ProcessMessages();
    ASSERT_EQ(host.Closed.size(), 1u);
    EXPECT_EQ(host.Closed[0], kIdentity);
    EXPECT_TRUE(ui.Boxes().empty());
    rtl::TObject::Free(second);
    EXPECT_EQ(host.Closed.size(), 2u);
}

// A console that ends takes what its handshake taught along: the next console of the
// same process is asked again, and its window works on that console's own session.
TEST_F(ConsoleLink, TheNextConsoleOfTheProcessIsAskedAgainAndItsSessionIsTheWindows) {
    StartConsole("4.0.1.0");
    rtl::TObject::Free(Open());
    vcl::Application()->SetMainForm(nullptr);
    owner.reset();  // the first console, its main window and its session go

    owner.reset(new vcl::TComponent(nullptr));
    StartConsole("4.0.1.0");
    vcl::TCustomForm* form = Open();
    ASSERT_NE(form, nullptr) << (ui.Boxes().empty() ? "" : ui.LastBox().Text);
    EXPECT_EQ(main->Requests, 1) << "the second console is asked for its session";
    auto* cards = dynamic_cast<ora::TOraQuery*>(form->FindComponent("OraQuery1"));
    ASSERT_NE(cards, nullptr);
    EXPECT_EQ(cards->Session(), session);
    rtl::TObject::Free(form);
}

// The phrase collection is for a workstation with the debug library; here the key does
// nothing at all.
TEST_F(ConsoleLink, WithoutTheDebugLibraryThePhraseCollectionKeyDoesNothing) {
    ASSERT_FALSE(rtl::FileExists(rtl::HostExeFolder() + "DBG.dll"));
    StartConsole("4.0.1.0");
    vcl::TCustomForm* form = Open();
    ASSERT_NE(form, nullptr);
    form->Show();
    dynamic_cast<vcl::TWinControl*>(form->FindComponent("OkBtn"))->UserKey(vcl::VK_F1 + 11, vcl::ssCtrl | vcl::ssShift);
    EXPECT_TRUE(ui.Boxes().empty()) << ui.LastBox().Text;
    EXPECT_EQ(servertest::Count(session, "SELECT count(*) FROM \"OC_57XX$PHRASE\""), 0);
    rtl::TObject::Free(form);
}

TEST_F(ConsoleLink, ANewerConsoleComparedNumberByNumberPasses) {
    StartConsole("10.0.0.0");
    vcl::TCustomForm* form = Open();
    ASSERT_NE(form, nullptr) << (ui.Boxes().empty() ? "" : ui.LastBox().Text);
    rtl::TObject::Free(form);
}

TEST_F(ConsoleLink, AnOldConsoleIsRefusedWithTheVersionErrorAndNoWindow) {
    StartConsole("4.0.0.9");
    EXPECT_EQ(Open(), nullptr);
    ASSERT_EQ(ui.Boxes().size(), 1u);
    const std::string& text = ui.LastBox().Text;
    EXPECT_NE(text.find("TMainBaseForm.CheckConsole: Консоль: Проверка версии\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("версия файла 4.0.0.9;"), std::string::npos) << text;
    EXPECT_NE(text.find("4.0.1.0"), std::string::npos) << text;
    EXPECT_TRUE(host.Closed.empty()) << "no window was made, so none closed";
    // The console stays as it answered: a second try is refused without asking again.
    EXPECT_EQ(Open(), nullptr);
    EXPECT_EQ(main->Requests, 1);
}

TEST_F(ConsoleLink, AProgramThatIsNotTheStandardConsoleIsRefused) {
    StartConsole("4.0.1.0", false);
    EXPECT_EQ(Open(), nullptr);
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_NE(ui.LastBox().Text.find("запускается только из стандартной консоли"), std::string::npos)
        << ui.LastBox().Text;
}

TEST_F(ConsoleLink, AHostThatCannotCloseTheServiceIsReportedAsAnUnknownError) {
    StartConsole("4.0.1.0");
    host.Status = 2;
    vcl::TCustomForm* form = Open();
    ASSERT_NE(form, nullptr);
    rtl::TObject::Free(form);
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.LastBox().Caption, "TMainBaseForm.Destroy");
    EXPECT_NE(ui.LastBox().Text.find("Неизвестная ошибка"), std::string::npos) << ui.LastBox().Text;
}

// The console reads the print system's printers as it starts, so the windows offer them.
TEST(ConsoleHostStart, ThePrintSystemsPrintersAreOffered) {
    auto& shell = xl::TSpreadsheetShell::Instance();
    const auto saved = shell.Capture;
    std::vector<std::string> asked;
    shell.Capture = [&](const std::vector<std::string>& argv) {
        asked = argv;
        return std::string("Office\nHall_2\n");
    };
    vcl::Printer()->Printers()->Add("Stale");
    LoadConsolePrinters();
    EXPECT_EQ(asked, (std::vector<std::string>{"lpstat", "-e"}));
    EXPECT_EQ(vcl::Printer()->Printers()->CommaText(), "Office,Hall_2");
    // No print system: no printers, the print command's default one is used.
    shell.Capture = [](const std::vector<std::string>&) { return std::string(); };
    LoadConsolePrinters();
    EXPECT_EQ(vcl::Printer()->Printers()->Count(), 0);
    shell.Capture = saved;
}
