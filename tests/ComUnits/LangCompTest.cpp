// The translation pass over real controls with an English language module.
#include "ComUnits/Lang/uLangComp.h"

#include "res/Ucomlanguages.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

namespace {

class LangComp : public ::testing::Test {
protected:
    // Owns every component the tests make, since Make creates each one with the form as owner; the
    // owned walk finds them through it.
    std::unique_ptr<vcl::TForm, rtl::TObjectFree> form{vcl::Create<vcl::TForm>(nullptr)};
    TLang lang;
    // Each phrase handed to the translation handler, in the order it was asked for, so a test can
    // check what did or did not reach it.
    std::vector<std::string> asked;

    void SetUp() override {
        // The handler rewrites the text in place: a known phrase becomes its English word, and any
        // other comes back with a leading "?" so an untranslated phrase shows up in a failed
        // comparison.
        lang.OnTranslate = TLangTranslateEvent::FromFunction([this](TLang*, TLangItem*, std::string& text) {
            asked.push_back(text);
            static const std::map<std::string, std::string> dict = {
                {"Отчет", "Report"}, {"Период", "Period"}, {"Закрыть", "Close"}, {"Поиск", "Search"},
                {"Подсказка", "Hint"}, {"Сохранить", "Save"}};
            auto it = dict.find(text);
            text = it == dict.end() ? "?" + text : it->second;
        });
    }
    template <class T>
    T* Make(const std::string& name) {
        auto* c = new T(form.get());
        c->SetName(name);
        // Only controls get the form as parent; if constexpr keeps the SetParent call out of the
        // code made for menus and other plain components.
        if constexpr (std::is_base_of_v<vcl::TControl, T>) c->SetParent(form.get());
        return c;
    }
    void Translate() {
        // lwfOwned walks what the form owns and lwfNotSelf leaves the form itself out; the texts
        // are written back only by the ApplyAll that follows.
        lang.Walk(form.get(), nullptr, lwfOwned | lwfNotSelf);
        lang.ApplyAll();
    }
};

TEST_F(LangComp, CaptionsAreCutIntoPhrasesAndPutTogetherAgain) {
    auto* label = Make<vcl::TLabel>("Label1");
    // The bar splits the caption into two phrases, each translated alone, then joined with a
    // space: "Report Period".
    label->SetCaption("Отчет | Период");
    auto* accel = Make<vcl::TButton>("Button1");
    // The accelerator mark stays in front of the translated phrase.
    accel->SetCaption("&Закрыть");
    auto* comment = Make<vcl::TButton>("Button2");
    // A leading "//" marks text to keep: the marker is dropped and the rest stays untranslated.
    comment->SetCaption("//Сохранить");
    auto* named = Make<vcl::TButton>("Button3");
    named->SetCaption("Button3");
    named->SetHint("Подсказка");
    Translate();
    EXPECT_EQ(label->Caption(), "Report Period");
    EXPECT_EQ(accel->Caption(), "&Close");
    EXPECT_EQ(comment->Caption(), "Сохранить");
    EXPECT_EQ(named->Caption(), "Button3") << "a caption equal to the name is a default caption";
    EXPECT_EQ(named->Hint(), "Hint");
    // A caption equal to the name is not even offered to the handler.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "Button3"), 0);
}

TEST_F(LangComp, MarkedMenuItemsAndHiddenTabsKeepTheirTexts) {
    auto* menu = Make<vcl::TPopupMenu>("Menu1");
    auto* item = Make<vcl::TMenuItem>("Item1");
    menu->Items()->Add(item);
    item->SetCaption("Поиск");
    item->SetHint("Подсказка");
    // The tag keeps the caption only; the hint is still translated.
    item->SetTag(kKeepCaptionTag);
    auto* pages = Make<vcl::TPageControl>("Pages");
    auto* sheet = new vcl::TTabSheet(form.get());
    sheet->SetName("Sheet1");
    sheet->SetPageControl(pages);
    sheet->SetCaption("Отчет");
    sheet->SetHint("Подсказка");
    // A hidden tab is not taken into the pass at all, so neither its caption nor its hint changes.
    sheet->SetTabVisible(false);
    Translate();
    EXPECT_EQ(item->Caption(), "Поиск");
    EXPECT_EQ(item->Hint(), "Hint");
    EXPECT_EQ(lang.IndexOf(sheet), -1);
    EXPECT_EQ(sheet->Caption(), "Отчет");
    EXPECT_EQ(sheet->Hint(), "Подсказка");
}

TEST_F(LangComp, ASkippedComponentAndWhatItHoldsStayUntouchedAndNoHookSurvives) {
    auto* panel = Make<vcl::TPanel>("Panel1");
    auto* inner = new vcl::TLabel(form.get());
    inner->SetName("Inner");
    inner->SetParent(panel);
    inner->SetCaption("Отчет");
    auto* edit = Make<vcl::TEdit>("Edit1");
    edit->SetText("Период");
    // Skipping the panel also skips its child label, even though this walk asks for children.
    lang.OnFilter = TLangFilterEvent::FromFunction([&](vcl::TComponent* c, bool& skip, unsigned&) {
        if (c == panel) skip = true;
    });
    lang.Walk(panel, nullptr, lwfChildren);
    lang.Walk(edit, nullptr, 0);
    lang.ApplyAll();
    EXPECT_EQ(inner->Caption(), "Отчет");
    EXPECT_EQ(edit->Text(), "Period");
    // Outside the pass a text set passes unchanged.
    edit->SetText("Период");
    EXPECT_EQ(edit->Text(), "Период");
}

TEST_F(LangComp, CollectOnlyHandsOverThePhrasesAndChangesNothing) {
    auto* memo = Make<vcl::TMemo>("Memo1");
    memo->Lines()->Add("Отчет | Период");
    memo->Lines()->Add("  Закрыть ");
    // In this mode the phrases are split at bars and trimmed into Collected ("  Закрыть " gives
    // "Закрыть"), the handler is never called and the memo keeps its lines.
    lang.CollectOnly = true;
    lang.Walk(memo, nullptr, 0);
    lang.ApplyAll();
    EXPECT_EQ(lang.Collected, (std::vector<std::string>{"Отчет", "Период", "Закрыть"}));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(memo->Lines()->Strings(0), "Отчет | Период");
}

}  // namespace
