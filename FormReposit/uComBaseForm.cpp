/*
 * Gives each window a shared text table for the package's controls, a one-time translation of its
 * texts on first show, and locale formats for its date controls. Construct reads the language
 * module's flags into TransFlags and creates the own-text list only when application texts are
 * translated; it then loads pictures and fills the text table. At creation, every control with a
 * writable SourceReference is linked to the form's reference. The first DoShow runs the
 * translation pass and drops the list. The Ctrl+Shift+F12 action collects the window's phrases
 * into the translation database through the session held in a file-level pointer.
 */
#include "FormReposit/uComBaseForm.h"

#include "ComUnits/uComFuncOfServices.h"
#include "ComUnits/uComFunctions.h"
#include "ComUnits/uYMAResLib.h"
#include "dbctrls/DBGrids.h"
#include "ora/OraQuery.h"
#include "ora/OraSession.h"
#include "res/Ucomresources.h"
#include "rtl/Files.h"
#include "rtl/Strings.h"
#include "vcl/Menus.h"
#include "vcl/UserInterface.h"
#include "ymacomp/LocaleFormats.h"
#include "ymacomp/ReportSettings.h"
#include "ymacomp/ScrollDateTime.h"

#include <functional>
#include <set>

RTL_DEFINE_CLASS(TVariantForm, vcl::TForm)
RTL_DEFINE_CLASS(TComBaseForm, TVariantForm)

namespace {
// Set by the host through SetLanguageSession and null until then; while it is null the phrase
// collection stops with a message.
ora::TOraSession* gLanguageSession = nullptr;
}

void SetLanguageSession(ora::TOraSession* session) { gLanguageSession = session; }
ora::TOraSession* LanguageSession() { return gLanguageSession; }

// Creates the table once, owned by the application object; later calls return the same pointer
// until the table is freed.
yma::TYMADefSources* TComBaseForm::TextSources() {
    // Shared by every form of the process. The watch below resets it to null when the table is
    // destroyed, so the next call builds a new table instead of returning a dangling pointer.
    static yma::TYMADefSources* sources = nullptr;
    if (!sources) {
        sources = new yma::TYMADefSources(vcl::Application());
        // Freed with the application object, or earlier by someone else: forget it then.
        struct TWatch : vcl::TComponent {
            explicit TWatch(vcl::TComponent* owner) : vcl::TComponent(owner) {}
            void Notification(vcl::TComponent* c, vcl::TOperation op) override {
                vcl::TComponent::Notification(c, op);
                // Only the removal of the watched table clears the pointer; notifications about
                // other components just pass to the base.
                if (op == vcl::TOperation::opRemove && c == sources) sources = nullptr;
            }
        };
        // The watcher is also owned by the application, and FreeNotification makes the table
        // report its own destruction to it.
        auto* watch = new TWatch(vcl::Application());
        watch->FreeNotification(sources);
    }
    return sources;
}

void TComBaseForm::Construct() {
    // Without a language module both flags stay clear, so no own-text list is made and DoShow
    // never translates.
    if (TLanguagesDM* lang = GetComLanguages()) {
        if (lang->IsNecessaryAplTrans()) TransFlags |= tfApl;
        if (lang->IsNecessaryRepTrans()) TransFlags |= tfRep;
    }
    // The list must exist before the base construction runs, because this class and the derived
    // windows register their components into it while constructing; when tfApl is clear,
    // RegisterOwnText ignores them.
    if (TransFlags & tfApl) OwnTextList = std::make_unique<std::vector<vcl::TComponent*>>();
    TVariantForm::Construct();
    // Pictures load only when the resource library is loaded; here the hook is empty and derived
    // windows fill it.
    if (YMAResLibHandle()) LoadPictures();
    // Runs after the base construction, so the form resource components, YMASourcesReference among
    // them, already exist.
    SetupTexts();
}

void TComBaseForm::CreateFormComponents() {
    // Base components come first; the reference and the action list are then ready for the derived
    // windows' CreateFormComponents.
    TVariantForm::CreateFormComponents();
    YMASourcesReference = new yma::TYMASourcesReference(this);
    YMASourcesReference->SetName("YMASourcesReference");
    ActionList1 = new vcl::TActionList(this);
    ActionList1->SetName("ActionList1");
    acDBGExist = new vcl::TAction(this);
    acDBGExist->SetName("acDBGExist");
    acDBGExist->SetActionList(ActionList1);
    // VK_F1 + 11 is the F12 key, so the action fires on Ctrl+Shift+F12.
    acDBGExist->SetShortCut(static_cast<vcl::TShortCut>(vcl::scCtrl | vcl::scShift | (vcl::VK_F1 + 11)));
    acDBGExist->OnExecute = vcl::TNotifyEvent(this, &TComBaseForm::acDBGExistExecute);
}

void TComBaseForm::SetupTexts() {
    yma::TYMADefSources* sources = TextSources();
    // The shared table is filled once per process: if it already has entries and the error text,
    // this form only links to it.
    if (sources->Count() == 0 || !sources->HasText(yma::ytxErrorTextFmt)) {
        const std::string blue = std::to_string(0xFF0000);
        sources->BeginUpdate();
        sources->SetText(98, blue);
        sources->SetText(99, blue);
        const std::pair<int, res::TAplResString> table[] = {
            {101, rstr_fmtmsg_ErrorText},       {102, rstrFldrNotExsts},
            {103, rstr_fmtcnf_CreteFldr},       {104, rstr_fmtmsg_FldrNotExsts},
            {105, rstr_fmtmsg_FldrNotCrtd},     {106, rstr_msg_CheckNameIsCorrect},
            {107, rstr_fmtmsg_EnableValueRange}, {108, rstrAutoPrint},
            {109, rstrInCopies},                {110, rstrPrinter},
            {111, rstrUseCurrentRecord},        {112, rstrFormUnderNewName},
            {113, rstrSaveUnderNewName},        {114, rstrFldrSaveReport},
            {115, rstrFldrSendReport},          {116, rstr_cnf_FldrSendToChange},
            {117, rstr_act_FldrSendChange},     {118, rstrAtFixedAddr},
            {119, rstrAddresseeSubFldr},        {121, rstrIncorrectSymbols},
            {122, rstrIncorrectSymbolsInTitle}, {123, rstr_to_Open},
            {124, rstr_to_Create},              {125, rstr_to_Minimize},
            {126, rstr_to_Maximaze},            {127, rstr_to_View},
            {128, rstr_act_SavingInFile},       {129, rstrSendingEMail},
            {130, rstr_to_FldrOpenCrtd},        {131, rstr_to_Clear},
            {132, rstr_to_Choice},              {133, rstr_act_SelectOfFldr},
            {134, rstr_to_SelectFldr},          {135, rstr_to_DeSelectFldr},
            {136, rstrSearch},                  {137, rstr_fmtmsg_ImpossibleDatasForFinding},
            {138, rstr_msg_SearchFieldIsNotSelected}, {139, rstrDay},
            {140, rstrMonth},                   {141, rstrYar},
            {142, rstr_subdir_sending_report},  {143, rstr_addresse_subdir},
            {144, rstr_subdir_save_report},     {145, rstrQuarter}};
        // Each resource string goes through TranslateAplText before it is stored, so the table
        // holds the texts in the language of the form that filled it first.
        for (const auto& [id, text] : table) sources->SetText(id, TranslateAplText(text));
        sources->EndUpdate();
    }
    // The reference is registered as own text so the translation pass does not translate its texts
    // a second time.
    YMASourcesReference->SetSources(sources);
    RegisterOwnText(YMASourcesReference);
}

void TComBaseForm::RegisterOwnText(vcl::TComponent* component) {
    // Once TranslateForm has dropped the list, or when application texts are not translated,
    // registrations are silently discarded; a null component is ignored as well.
    if (OwnTextList && component) OwnTextList->push_back(component);
}

std::string TComBaseForm::TranslateAplStr(const std::string& text) {
    // Texts this function returned before are kept in translated_ and come back unchanged, so
    // translating twice never adds a second prefix; texts for which rtl::HasHighBytes is false are
    // not touched.
    if (translated_.count(text) || !rtl::HasHighBytes(text)) return text;
    TLanguagesDM* lang = GetComLanguages();
    if (!lang) return text;
    std::string t = text;
    // The language module rewrites t in place. An empty result means no translation was found, and
    // an unchanged one means the translation equals the source; for example, a text X with no
    // entry comes back as "?X".
    lang->RESOURCE_APL_TXT(t);
    if (t.empty()) t = "?" + text;
    else if (t == text) t = "!" + text;
    // The result, translated or marked, is remembered, so passing it again returns at once.
    translated_.insert(t);
    return t;
}

// Unlike TranslateAplStr, it neither checks for high bytes nor remembers results, so every call
// asks the language module.
std::string TComBaseForm::TranslateRepStr(const std::string& text) {
    TLanguagesDM* lang = GetComLanguages();
    if (!lang) return text;
    std::string t = text;
    lang->RESOURCE_REP_TXT(t);
    if (t.empty()) return "?" + text;
    if (t == text) return "!" + text;
    return t;
}

void TComBaseForm::DoCreate() {
    // This class's work runs before the base DoCreate, which in the VCL fires OnCreate, so derived
    // creation handlers find PhraseList and the control links in place.
    ComBaseFormCreate();
    TVariantForm::DoCreate();
}

void TComBaseForm::ComBaseFormCreate() {
    // DoShow translates only while Closing is false, and DoClose sets it.
    Closing = false;
    PhraseList = std::make_unique<rtl::TStringList>();
    // Recursive depth-first walk over every control nested in the form, going through the children
    // of each windowed control.
    std::function<void(vcl::TWinControl*)> walk = [&](vcl::TWinControl* parent) {
        for (int i = 0; i < parent->ControlCount(); ++i) {
            vcl::TControl* c = parent->Controls(i);
            // Only controls with a writable object-typed SourceReference property are linked to
            // the form's text table reference.
            if (const rtl::TPropInfo* p = c->ClassType().FindProperty("SourceReference");
                p && p->Kind == rtl::TPropKind::Object && p->SetObject) {
                c->SetObjectProp("SourceReference", YMASourcesReference);
                // Scroll date controls that were linked are registered as own text, so the
                // translation pass leaves their texts alone.
                if (c->Is<yma::TScrollDateTime>()) RegisterOwnText(c);
            }
            // A control with both Format and Date properties gets a locale format chosen from its
            // current one, upper-cased: no H gives the date format, H without D the time format,
            // and both the date-time format. Example: "hh:mm" becomes "HH:MM", which has H but no
            // D, so the control gets the time format.
            if (c->HasProperty("Format") && c->HasProperty("Date")) {
                const std::string format = rtl::AnsiUpperCase(c->GetPropValue("Format").AsString());
                if (format.find('H') == std::string::npos) c->SetPropValue("Format", yma::GetLocaleDateFormat());
                else if (format.find('D') == std::string::npos) c->SetPropValue("Format", yma::GetLocaleTimeFormat());
                else c->SetPropValue("Format", yma::GetLocaleDateTimeFormat());
            }
            if (auto* w = dynamic_cast<vcl::TWinControl*>(c)) walk(w);
        }
    };
    // Starts at the form itself, so every control on it is visited at any depth.
    walk(this);
}

void TComBaseForm::DoDestroy() {
    // PhraseList is freed only after the base DoDestroy, so handlers run from it still find the
    // list.
    TVariantForm::DoDestroy();
    PhraseList.reset();
}

void TComBaseForm::DoShow() {
    TVariantForm::DoShow();
    // Translation happens on the first show only: TranslateForm resets OwnTextList, so later shows
    // skip it, and a window that is closing is not translated.
    if (!Closing && (TransFlags & tfApl) && OwnTextList) TranslateForm();
}

void TComBaseForm::DoClose(vcl::TCloseAction& action) {
    // Set before the base close, so a show during closing does not start the translation pass.
    Closing = true;
    TVariantForm::DoClose(action);
}

// TLang calls this for each component it walks. A registered component is erased from the list and
// marked to skip, so each registration skips one visit; the flags argument is not used.
void TComBaseForm::LangFilter(vcl::TComponent* component, bool& skip, unsigned&) {
    if (!OwnTextList) return;
    auto& list = *OwnTextList;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (*it == component) {
            list.erase(it);
            skip = true;
            return;
        }
}

// Every text TLang offers goes through TranslateAplStr, so texts already translated, and texts
// without high bytes, stay as they are.
void TComBaseForm::LangTranslate(TLang*, TLangItem*, std::string& text) { text = TranslateAplStr(text); }

void TComBaseForm::TranslateForm() {
    {
        TLang lang;
        lang.OnFilter = TLangFilterEvent(this, &TComBaseForm::LangFilter);
        lang.OnTranslate = TLangTranslateEvent(this, &TComBaseForm::LangTranslate);
        // The walk covers the components the form owns; in the alternative mode it also passes
        // lwfNotSelf.
        lang.Walk(this, nullptr, AltTransMode ? (lwfOwned | lwfNotSelf) : lwfOwned);
        // The translations are applied together, after the walk has gathered all the items.
        lang.ApplyAll();
    }
    // Runs while OwnTextList still exists; once it is reset, registrations are ignored and DoShow
    // no longer translates.
    AfterTranslate();
    OwnTextList.reset();
}

// Returns the distinct, trimmed, non-empty texts in std::set order, so duplicates across controls
// appear once.
std::vector<std::string> TComBaseForm::CollectPhrases() {
    std::set<std::string> phrases;
    auto take = [&](const std::string& text) {
        // Only texts with high bytes count, and they are trimmed before the empty check, so a
        // caption of blanks adds nothing.
        if (!rtl::HasHighBytes(text)) return;
        const std::string t = rtl::Trim(text);
        if (!t.empty()) phrases.insert(t);
    };
    take(Caption());
    std::function<void(vcl::TWinControl*)> walk = [&](vcl::TWinControl* parent) {
        for (int i = 0; i < parent->ControlCount(); ++i) {
            vcl::TControl* c = parent->Controls(i);
            // Report settings and scroll date controls give none of their own texts, but the walk
            // still goes into their children.
            if (!c->Is<yma::TReportSettings>() && !c->Is<yma::TScrollDateTime>()) {
                // Only string-kind properties named caption, hint and text are read; a property of
                // another kind with the same name is skipped.
                for (const char* name : {"caption", "hint", "text"})
                    if (const rtl::TPropInfo* p = c->ClassType().FindProperty(name);
                        p && p->Kind == rtl::TPropKind::String)
                        take(c->GetPropValue(name).AsString());
                // String-list properties named hints, items and lines add each line separately.
                for (const char* name : {"hints", "items", "lines"})
                    if (const rtl::TPropInfo* p = c->ClassType().FindProperty(name);
                        p && p->Kind == rtl::TPropKind::Strings)
                        if (rtl::TStringList* lines = c->GetStringsProp(name))
                            for (const std::string& line : *lines) take(line);
                // The title caption of every column of a data grid is taken too.
                if (auto* grid = dynamic_cast<db::TDBGrid*>(c))
                    for (int k = 0; k < grid->Columns()->Count(); ++k) take(grid->Columns()->Items(k)->TitleCaption());
            }
            if (auto* w = dynamic_cast<vcl::TWinControl*>(c)) walk(w);
        }
    };
    walk(this);
    // Extra phrases the window added, such as report descriptions, are trimmed and joined without
    // the high-byte check that control texts pass.
    if (PhraseList)
        for (const std::string& line : *PhraseList) {
            const std::string t = rtl::Trim(line);
            if (!t.empty()) phrases.insert(t);
        }
    return {phrases.begin(), phrases.end()};
}

namespace {

// The id of the row with that key, or a new row made with the next id.
int FindOrInsert(ora::TOraSession& session, const std::string& select, const std::string& next,
                 const std::function<void(ora::TOraQuery&, int)>& insert, const std::function<void(ora::TOraQuery&)>& bind) {
    // The query has no owner and is freed by TObjectFree on every return path.
    std::unique_ptr<ora::TOraQuery, rtl::TObjectFree> q(new ora::TOraQuery(nullptr));
    q->SetSession(&session);
    q->SetSQLText(select);
    // bind sets the key parameters of the select; the insert callback sets its own parameters.
    bind(*q);
    q->Open();
    // An existing row's id is returned without any commit.
    if (!q->IsEmpty()) return q->Fields(0)->GetAsInteger();
    q->Close();
    // The new id is the highest id plus one, or 1 for an empty table, and it is read before the
    // insert.
    q->SetSQLText(next);
    q->Open();
    const int id = q->Fields(0)->GetAsInteger();
    q->Close();
    insert(*q, id);
    // The new row is committed at once when a transaction is open.
    if (session.InTransaction()) session.Commit();
    return id;
}

}  // namespace

// Runs only when DBG.dll lies in the host executable's folder, and otherwise returns silently; a
// user language other than Russian, or a missing session, stops it after a message.
void TComBaseForm::acDBGExistExecute(rtl::TObject*) {
    const std::string dbg = rtl::HostExeFolder() + "DBG.dll";
    if (!rtl::FileExists(dbg)) return;
    vcl::MessageBox(nullptr, std::string("Библиотека") + " " + "\"" + dbg + "\"" + " " + "загружена", Caption(),
                    vcl::MB_OK | vcl::MB_ICONINFORMATION);
    TLanguagesDM* lang = GetComLanguages();
    if (lang && lang->GET_USER_APL_LANG_ID() != LANG_ID_RUSSIAN) {
        vcl::MessageBox(nullptr, "Запустите русскую версию!", Caption(), vcl::MB_OK | vcl::MB_ICONWARNING);
        return;
    }
    ora::TOraSession* session = LanguageSession();
    if (!session) {
        ShowKindBox(nullptr, CaseMessageTxt("Нет сессии базы переводов.", "There is no translation database session."), 1);
        return;
    }
    // The phrases are gathered before any database work begins.
    const std::vector<std::string> phrases = CollectPhrases();
    // The project name is the module file name with every "dll" replaced by "dpr", in any case:
    // for example, Reports.DLL gives Reports.dpr.
    const std::string project = rtl::StringReplace(rtl::ExtractFileName(GetModulePath()), "dll", "dpr",
                                                   rtl::rfReplaceAll | rtl::rfIgnoreCase);
    const std::string form = ClassName();
    // The project row is found by name, or created with the next id when missing.
    const int dprId = FindOrInsert(
        *session, "SELECT id_dpr FROM oc_57xx.dpr WHERE NAME = :NAME",
        "SELECT (NVL(MAX(id_dpr), 0) + 1) as dpr_id_next FROM oc_57xx.dpr",
        [&](ora::TOraQuery& q, int id) {
            q.SetSQLText("INSERT INTO oc_57xx.dpr (id_dpr, name) VALUES(:ID, :NAME)");
            q.ParamByName("ID").SetValue(rtl::Variant(id));
            q.ParamByName("NAME").SetValue(rtl::Variant(project));
            q.ExecSQL();
        },
        [&](ora::TOraQuery& q) { q.ParamByName("NAME").SetValue(rtl::Variant(project)); });
    // The form row is found under that project by class name; a new one starts with is_translit 0.
    const int dfmId = FindOrInsert(
        *session, "SELECT id_dfm FROM oc_57xx.dfm WHERE fk_dpr = " + std::to_string(dprId) + " AND NAME = :NAME",
        "SELECT (NVL(MAX(id_dfm), 0) + 1) as dfm_id_next FROM oc_57xx.dfm",
        [&](ora::TOraQuery& q, int id) {
            q.SetSQLText("INSERT INTO oc_57xx.dfm (fk_dpr, name, id_dfm,  is_translit) VALUES(" +
                         std::to_string(dprId) + ", :NAME, " + std::to_string(id) + ", 0)");
            q.ParamByName("NAME").SetValue(rtl::Variant(form));
            q.ExecSQL();
        },
        [&](ora::TOraQuery& q) { q.ParamByName("NAME").SetValue(rtl::Variant(form)); });
    std::unique_ptr<ora::TOraQuery, rtl::TObjectFree> q(new ora::TOraQuery(nullptr));
    q->SetSession(session);
    // One statement is reused for every phrase, with only the text parameter changed; the form id
    // is built into its text.
    q->SetSQLText("begin OC_57xx.lang_pack.SAVE_RUSSIAN_PHRASE(:text," + std::to_string(dfmId) + ",''); end;");
    for (const std::string& phrase : phrases) {
        q->ParamByName("text").SetValue(rtl::Variant(phrase));
        q->ExecSQL();
    }
    vcl::MessageBox(nullptr, "Слова скопированы", Caption(), vcl::MB_OK | vcl::MB_ICONINFORMATION);
    // After all the phrases are saved, the form row is marked with IS_TRANSLIT = 1, and the work
    // is committed if a transaction is open.
    q->SetSQLText("UPDATE OC_57xx.DFM t SET t.IS_TRANSLIT = 1 WHERE t.ID_DFM = " + std::to_string(dfmId));
    q->ExecSQL();
    if (session->InTransaction()) session->Commit();
}
