// TComBaseForm: the plain base of every window. It decides whether the window's texts
// are translated, translates them once when the window is first shown, gives the
// package's controls their text table, localises date and time formats, and collects the
// window's Russian phrases for the translators.
#pragma once

#include "ComUnits/Lang/uLangComp.h"
#include "rtl/StringList.h"
#include "vcl/Actions.h"
#include "vcl/Forms.h"
#include "ymacomp/TextSources.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

// A form class that adds nothing to the platform's form.
class TVariantForm : public vcl::TForm {
    RTL_DECLARE_CLASS(TVariantForm)
public:
    using vcl::TForm::TForm;
};

class TComBaseForm : public TVariantForm {
    RTL_DECLARE_CLASS(TComBaseForm)
public:
    explicit TComBaseForm(vcl::TComponent* owner) : TVariantForm(owner) {}
    // Language flags, the own-text list, the form resource, pictures and texts.
    void Construct() override;

    // Translation flags: application texts and report texts are to be translated.
    static constexpr unsigned char tfApl = 2, tfRep = 4;
    unsigned char TransFlags = 0;
    bool AltTransMode = false;
    bool Closing = false;
    std::unique_ptr<rtl::TStringList> PhraseList;
    // The components whose texts the window sets itself (skipped by the translation);
    // exists only while application texts are to be translated, until the first pass.
    std::unique_ptr<std::vector<vcl::TComponent*>> OwnTextList;

    // Components of the form resource.
    yma::TYMASourcesReference* YMASourcesReference = nullptr;
    vcl::TActionList* ActionList1 = nullptr;
    vcl::TAction* acDBGExist = nullptr;

    // Hooks, in slot order.
    virtual void AfterTranslate() {}
    virtual void LoadPictures() {}
    virtual void SetupTexts();

    // Adds the component to the own-text list (ignored when there is none).
    void RegisterOwnText(vcl::TComponent* component);
    // One text in the user's language: a Russian text not yet translated is replaced by
    // its translation; an empty translation gives "?" + text, an unchanged one "!" + text.
    std::string TranslateAplStr(const std::string& text);
    // The same for report texts, without the pre-check.
    std::string TranslateRepStr(const std::string& text);
    // The text table of the package's controls (shared, owned by the application).
    static yma::TYMADefSources* TextSources();

    // The phrase collection of the window into the translation database (Ctrl+Shift+F12).
    void acDBGExistExecute(rtl::TObject* sender);
    // The phrases the collection would store: caption, control texts, extra phrases.
    std::vector<std::string> CollectPhrases();

protected:
    ~TComBaseForm() override = default;
    void CreateFormComponents() override;
    void DoCreate() override;
    void DoDestroy() override;
    void DoShow() override;
    void DoClose(vcl::TCloseAction& action) override;
    // The translation pass over the window (once).
    void TranslateForm();
    // The OnCreate work of this class: text table links and locale formats.
    void ComBaseFormCreate();

private:
    void LangFilter(vcl::TComponent* component, bool& skip, unsigned& flags);
    void LangTranslate(TLang* sender, TLangItem* item, std::string& text);
    std::unordered_set<std::string> translated_;
};

// The translation database session of the language module (the phrase collection works
// on it); none until a host sets one.
namespace ora {
class TOraSession;
}
void SetLanguageSession(ora::TOraSession* session);
ora::TOraSession* LanguageSession();
