// The phrase collection of the service window, as the translators' operator runs it: the
// console opens the window through the handshake, the operator presses Ctrl+Shift+F12,
// and the window's Russian phrases land in the console database's translation tables.
// The program lives in a folder of its own beside a debug library (which the collection
// asks for), and loads the plug-in from where it was built.
#include "R_CardsApi/R_CardsApi.h"
#include "ConsoleHost.h"
#include "ServerTestSupport.h"
#include "res/Ucomlanguages.h"
#include "rtl/Files.h"
#include "rtl/Strings.h"
#include "vcl/ScriptedUI.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <set>
#include <string>

namespace {

constexpr const char* kIdentity = "0EF61559-3F5C-47D1-8B69-6641EC49CD58";

class PhraseCollection : public ::testing::Test {
protected:
    vcl::TScriptedUI ui;
    std::unique_ptr<vcl::TComponent, rtl::TObjectFree> owner{new vcl::TComponent(nullptr)};
    ora::TOraSession* session = nullptr;
    TConsoleMainForm* main = nullptr;
    TConsoleHost host;
    void* plugin = nullptr;
    vcl::TCustomForm* form = nullptr;

    void SetUp() override {
        ASSERT_TRUE(rtl::FileExists(rtl::HostExeFolder() + "DBG.dll"));
        plugin = ::dlopen(CR_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(plugin, nullptr) << ::dlerror();
        session = OpenConsoleSession(owner.get(), servertest::DemoFile(), "");
        main = vcl::Create<TConsoleMainForm>(owner.get());
        main->Session = session;
        main->Schema = session->Schema();
        vcl::Application()->SetMainForm(main);
        auto init = reinterpret_cast<TInitServiceForm>(::dlsym(plugin, "InitServiceForm"));
        ASSERT_NE(init, nullptr);
        form = static_cast<vcl::TCustomForm*>(init(kIdentity, "", host.Host()));
        ASSERT_NE(form, nullptr) << (ui.Boxes().empty() ? "" : ui.LastBox().Text);
        form->Show();
    }
    void TearDown() override {
        if (form) rtl::TObject::Free(form);
        vcl::Application()->ProcessMessages();
        vcl::Application()->SetMainForm(nullptr);
        SetComLanguages(nullptr);
    }
    // Ctrl+Shift+F12 on the window's close button.
    void PressCollectKey() {
        auto* ok = dynamic_cast<vcl::TWinControl*>(form->FindComponent("OkBtn"));
        ASSERT_NE(ok, nullptr);
        ok->UserKey(vcl::VK_F1 + 11, vcl::ssCtrl | vcl::ssShift);
    }
    std::set<std::string> Phrases() {
        std::set<std::string> out;
        auto st = session->Connection().Prepare(
            "SELECT P.RUSSIAN FROM \"OC_57XX$PHRASE\" P JOIN \"OC_57XX$DFM\" F ON F.ID_DFM = P.FK_DFM "
            "JOIN \"OC_57XX$DPR\" D ON D.ID_DPR = F.FK_DPR WHERE D.NAME = 'R_Cards.dpr' AND F.NAME = 'TFrm_Cards'");
        while (st->Step()) out.insert(std::string(st->ColumnText(0)));
        return out;
    }
    long long Count(const std::string& sql) { return servertest::Count(session, sql); }
};

TEST_F(PhraseCollection, TheWindowsPhrasesLandInTheTranslationTablesOnceEach) {
    // A caption with quotes goes in as it is: the values are bound, not spliced.
    form->SetCaption("Отчеты по картам 'О''Брайен' (Ruv)");
    const std::string exitCaption = dynamic_cast<vcl::TControl*>(form->FindComponent("OkBtn"))->Caption();
    PressCollectKey();
    ASSERT_EQ(ui.Boxes().size(), 2u) << (ui.Boxes().empty() ? "" : ui.LastBox().Text);
    EXPECT_EQ(ui.Boxes()[0].Text, "Библиотека \"" + rtl::HostExeFolder() + "DBG.dll\" загружена");
    EXPECT_EQ(ui.Boxes()[1].Text, "Слова скопированы");

    const std::set<std::string> first = Phrases();
    EXPECT_TRUE(first.count("Отчеты по картам 'О''Брайен' (Ruv)")) << "the window caption";
    EXPECT_TRUE(first.count(exitCaption)) << "the close button's caption";
    for (const std::string& p : first) EXPECT_EQ(p, rtl::Trim(p)) << "phrases are trimmed";
    EXPECT_EQ(Count("SELECT count(*) FROM \"OC_57XX$DPR\" WHERE NAME = 'R_Cards.dpr'"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM \"OC_57XX$DFM\" WHERE NAME = 'TFrm_Cards' AND IS_TRANSLIT = 1"), 1);
    const long long rows = Count("SELECT count(*) FROM \"OC_57XX$PHRASE\"");
    EXPECT_EQ(rows, static_cast<long long>(first.size()));
    EXPECT_FALSE(session->InTransaction()) << "what was stored is committed";

    // Again: the project, the window and every phrase are found, nothing is doubled.
    ui.Clear();
    PressCollectKey();
    EXPECT_EQ(ui.Boxes().size(), 2u);
    EXPECT_EQ(Phrases(), first);
    EXPECT_EQ(Count("SELECT count(*) FROM \"OC_57XX$PHRASE\""), rows);
    EXPECT_EQ(Count("SELECT count(*) FROM \"OC_57XX$DPR\""), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM \"OC_57XX$DFM\""), 1);
}

TEST_F(PhraseCollection, ANonRussianUserIsSentToTheRussianVersion) {
    SetComLanguages(std::make_unique<TEnglishLanguagesDM>());
    PressCollectKey();
    ASSERT_EQ(ui.Boxes().size(), 2u);
    EXPECT_EQ(ui.Boxes()[1].Text, "Запустите русскую версию!");
    EXPECT_EQ(Count("SELECT count(*) FROM \"OC_57XX$PHRASE\""), 0);
    EXPECT_EQ(Count("SELECT count(*) FROM \"OC_57XX$DFM\""), 0);
}

}  // namespace
