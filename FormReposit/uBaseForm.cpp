/*
 * The base window of the services. It builds a placeholder session, a main query, images, actions
 * and a popup menu, checks access rights against the mode string, and binds its components to the
 * console's session and schema. After creation, a component registry hands each grid, toolbar,
 * label, edit and query to a setup step. Grids get interface objects that draw and toggle a
 * check-mark column, and queries get their saved sort order back. Grid commands (find, sort,
 * filter, print, mass check, navigation) act on the focused registered grid, and closing stores
 * changed sort orders once.
 */
#include "FormReposit/uBaseForm.h"

#include "ComUnits/uComFormGFG.h"
#include "ComUnits/uComFormLibInt.h"
#include "ComUnits/uComFunctions.h"
#include "ComUnits/uINIConfig.h"
#include "ComUnits/uOraFunctions.h"
#include "res/Ucomcolors.h"
#include "res/Ucomresources.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Strings.h"
#include "rtl/Utf8.h"
#include "vcl/ComCtrls.h"
#include "vcl/DataModule.h"
#include "vcl/StdCtrls.h"
#include "vcl/UserInterface.h"
#include "vcl/WinApi.h"

#include <algorithm>
#include <functional>

RTL_DEFINE_CLASS(TBaseForm, TComBaseForm)

namespace {

constexpr const char* kBaseFormUnit = "FormReposit/uBaseForm";

// Null when the data set is missing or is not an Oracle query, so callers test one pointer.
ora::TOraQuery* AsQuery(db::TDataSet* ds) {
    return ds && ds->Is<ora::TOraQuery>() ? static_cast<ora::TOraQuery*>(ds) : nullptr;
}

// Items of a saved sort order: split at commas and blanks.
std::vector<std::string> OrderItems(const std::string& order) {
    // A run of commas, spaces and tabs counts as one break: "NAME DESC,  ID" gives NAME, DESC, ID.
    std::vector<std::string> out;
    std::string cur;
    for (char ch : order) {
        if (ch == ',' || ch == ' ' || ch == '\t') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    // The last item has no separator after it, so it is added here.
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// The library prints a grid only when it has something to print.
bool HasRecords(db::TDataSet* ds) { return ds->Active() && !ds->IsEmpty(); }

// Sortable means both the ORDER and FIELD macros exist and the ORDER value starts with the word
// ORDER in any case, e.g. "order by". Any other query stays out of the sort-order store.
bool IsSortable(ora::TOraQuery* q) {
    ora::TMacro* order = q->FindMacro("ORDER");
    return order && q->FindMacro("FIELD") && rtl::SameText(rtl::Utf8Left(order->Value(), 5), "ORDER");
}

}  // namespace

const TAccessList::TAccessProc& TAccessList::Items(int index) const {
    // Indexes outside 0..Count()-1 raise EListError naming the index.
    if (index < 0 || index >= Count())
        throw rtl::EListError("uComFunctions;TAccessList.GetItems: Incorrect index: i = " + std::to_string(index));
    return items_[static_cast<std::size_t>(index)];
}

// ---------------------------------------------------------------- construction

TBaseForm::TBaseForm(vcl::TComponent* owner, const std::string& mode, ora::TOraSession* session,
                     const std::string& schema)
    : TComBaseForm(owner) {
    // Rebindable lets SetShema and SetSession rebind later. CanClose stays false until
    // AfterConstruction, so a close during creation shows BusyText instead.
    Rebindable = true;
    FMode = mode;
    CanClose = false;
    BusyText = CaseMessageTxt("TBaseForm.Create: Приложение занято", "TBaseForm.Create: The application occupied");
    Session = session;
    // An empty schema falls back to the session's user name; otherwise the given one is trimmed.
    // Bound needs both a session and a non-empty schema, and it decides whether InitBaseForm and
    // DoCreate bind components.
    Shema = schema.empty() && session ? session->Username() : rtl::Trim(schema);
    if (session) ora::TOraSession::SetDefaultSession(session);
    Bound = session != nullptr && !Shema.empty();
    // With the old create order the OnCreate handlers run inside DoCreate, after InitBaseForm has
    // made the lists they use.
    SetOldCreateOrder(true);
    SetPosition(vcl::TPosition::poScreenCenter);
}

TBaseForm::~TBaseForm() = default;

void TBaseForm::Construct() { TComBaseForm::Construct(); }

void TBaseForm::AfterConstruction() {
    TComBaseForm::AfterConstruction();
    // The window may close only once every constructor has finished, and only then does
    // BeforeDestruction save settings.
    Constructed = true;
    CanClose = true;
}

void TBaseForm::CreateFormComponents() {
    TComBaseForm::CreateFormComponents();
    auto named = [](vcl::TComponent* c, const char* name) {
        c->SetName(name);
        return c;
    };
    MainSession = new ora::TOraSession(this);
    named(MainSession, "MainSession");
    MainSession->SetNeverConnect(true);
    MainSession->SetConnectPrompt(false);
    // The placeholder never connects; if a connection is tried anyway, AnotherBeforeConnect lists
    // the data sets still attached to it.
    MainSession->BeforeConnect = vcl::TNotifyEvent(this, &TBaseForm::AnotherBeforeConnect);

    OraQuery1 = new ora::TOraQuery(this);
    named(OraQuery1, "OraQuery1");
    // The ORDER and FIELD macros make the query sortable for IsSortable; by default it ends in
    // ORDER BY ID.
    OraQuery1->SetSQLText("SELECT * FROM &shema\n&ORDER &FIELD");
    OraQuery1->MacroByName("ORDER").SetValue("ORDER BY");
    OraQuery1->MacroByName("FIELD").SetValue("ID");
    // With local updates and an empty PL/SQL block as the update statement, a posted edit such as
    // a toggled check mark changes nothing on the server. The refresh statement re-reads one row
    // by ID.
    OraQuery1->SetLocalUpdate(true);
    OraQuery1->SQLUpdate().SetText("begin\nnull;\nend;");
    OraQuery1->SQLRefresh().SetText("WHERE\nID = :ID");

    ImageList1 = new vcl::TImageList(this);
    named(ImageList1, "ImageList1");
    // Nine empty images back the action image indexes 0 to 8 used below.
    for (int i = 0; i < 9; ++i) ImageList1->Add();
    FrmQSearch1 = new yma::TFrmQSearch(this);
    named(FrmQSearch1, "FrmQSearch1");
    FrmQSearch1->SetSourceReference(YMASourcesReference);

    ActionList1->SetImages(ImageList1);
    ActionList1->OnUpdate = vcl::TActionEvent(this, &TBaseForm::ActionList1Update);
    const std::string category = "popup menu на ведущий набор";
    struct TDef {
        vcl::TAction** Target;
        const char* Name;
        const char* Caption;
        vcl::TShortCut Key;
        int Image;
        void (TBaseForm::*Handler)(rtl::TObject*);
    };
    using vcl::scAlt, vcl::scCtrl, vcl::scShift;
    // Each row becomes one action of ActionList1 with a shortcut, an image (-1 sets none) and a
    // handler. The five navigation actions share NavigationAction, which tells them apart by
    // sender.
    const TDef defs[] = {
        {&EmptyAction, "EmptyAction", "EmptyAction", static_cast<vcl::TShortCut>(scCtrl | vcl::VK_DELETE), -1,
         &TBaseForm::NoAction},
        {&EmptyAction1, "EmptyAction1", "EmptyAction1",
         static_cast<vcl::TShortCut>(scCtrl | scShift | vcl::VK_DELETE), -1, &TBaseForm::NoAction},
        {&pFind, "pFind", "Искать", static_cast<vcl::TShortCut>(scCtrl | 'F'), 0, &TBaseForm::pFindExecute},
        {&pSort, "pSort", "Сортировать", static_cast<vcl::TShortCut>(scCtrl | 'S'), 1, &TBaseForm::pSortExecute},
        {&pReport, "pReport", "Отчет", static_cast<vcl::TShortCut>(scCtrl | 'R'), 2, &TBaseForm::pReportExecute},
        {&pFilter, "pFilter", "Фильтровать", static_cast<vcl::TShortCut>(scCtrl | 'A'), 8,
         &TBaseForm::pFilterExecute},
        {&pFirst, "pFirst", "На первую запись", static_cast<vcl::TShortCut>(scCtrl | scAlt | 'F'), 3,
         &TBaseForm::NavigationAction},
        {&pPrev, "pPrev", "На предыдущую запись", static_cast<vcl::TShortCut>(scCtrl | scAlt | 'P'), 4,
         &TBaseForm::NavigationAction},
        {&pNext, "pNext", "На следующую запись", static_cast<vcl::TShortCut>(scCtrl | scAlt | 'N'), 5,
         &TBaseForm::NavigationAction},
        {&pLast, "pLast", "На последнюю запись", static_cast<vcl::TShortCut>(scCtrl | scAlt | 'L'), 6,
         &TBaseForm::NavigationAction},
        {&pRefresh, "pRefresh", "Обновить данные", static_cast<vcl::TShortCut>(scCtrl | scAlt | 'R'), 7,
         &TBaseForm::NavigationAction},
    };
    for (const TDef& d : defs) {
        auto* a = new vcl::TAction(this);
        named(a, d.Name);
        a->SetActionList(ActionList1);
        a->SetCaption(d.Caption);
        a->SetShortCut(d.Key);
        if (d.Image >= 0) a->SetImageIndex(d.Image);
        a->OnExecute = vcl::TNotifyEvent(this, d.Handler);
        *d.Target = a;
    }
    (void)category;

    PopupMenu1 = new vcl::TPopupMenu(this);
    named(PopupMenu1, "PopupMenu1");
    PopupMenu1->SetImages(ImageList1);
    // A null action makes the separator N1. Every other item is named after its action plus "1"
    // (pFind gives pFind1) and takes its caption from the action.
    const std::pair<vcl::TMenuItem**, vcl::TAction*> items[] = {
        {&pFind1, pFind},   {&pSort1, pSort}, {&pReport1, pReport}, {&pFilter1, pFilter}, {&N1, nullptr},
        {&pFirst1, pFirst}, {&pPrev1, pPrev}, {&pNext1, pNext},     {&pLast1, pLast},     {&pRefresh1, pRefresh}};
    for (const auto& [target, action] : items) {
        auto* item = new vcl::TMenuItem(this);
        if (action) {
            named(item, (action->Name() + "1").c_str());
            item->SetAction(action);
        } else {
            named(item, "N1");
            item->SetCaption("-");
        }
        PopupMenu1->Items()->Add(item);
        *target = item;
    }
    SetPopupMenu(PopupMenu1);
}

void TBaseForm::SetupTexts() {
    TComBaseForm::SetupTexts();
    // The translated text serves as both caption and hint.
    const std::pair<vcl::TAction*, res::TAplResString> texts[] = {
        {pFind, rstr_to_Search},   {pSort, rstr_to_Sort},      {pReport, rstrReport},
        {pFilter, rstr_to_Filter}, {pFirst, rstr_to_FirstRec}, {pPrev, rstr_to_PriorRec},
        {pNext, rstr_to_NextRec},  {pLast, rstr_to_LastRec},   {pRefresh, rstr_to_RefreshData}};
    for (const auto& [action, text] : texts) {
        const std::string t = TranslateAplText(text);
        action->SetCaption(t);
        action->SetHint(t);
    }
    // Their texts are set here already: the translation pass leaves them alone.
    for (vcl::TComponent* c : std::initializer_list<vcl::TComponent*>{MainSession, ImageList1, OraQuery1, FrmQSearch1,
                                                                      PopupMenu1, ActionList1})
        RegisterOwnText(c);
    for (vcl::TMenuItem* item : {pFind1, pSort1, pReport1, pFilter1, N1, pFirst1, pPrev1, pNext1, pLast1, pRefresh1})
        RegisterOwnText(item);
    for (vcl::TAction* action :
         {EmptyAction, EmptyAction1, pFind, pSort, pReport, pFilter, pFirst, pPrev, pNext, pLast, pRefresh})
        RegisterOwnText(action);
}

void TBaseForm::InitBaseForm() {
    // A failing FillAccess throws, so the window is not created when the mode string does not
    // match the access list.
    SettingsSaved = false;
    std::string error;
    if (!FillAccess(error)) throw rtl::Exception(error);
    GridIntList = std::make_unique<TDBIntList>();
    ChkStateList = std::make_unique<TChkStateList>(TFindGridEvent(this, &TBaseForm::FindGridOfQuery), this);
    ChkStateList->SetOnUpdate(TChkStateChangedEvent(this, &TBaseForm::ChkStateChanged));
    // FillAccess has already made the list if none existed, so the access procedures it registered
    // are kept.
    AccessList = AccessList ? std::move(AccessList) : std::make_unique<TAccessList>();
    NavigateViaGrid = true;
    ScrollList = std::make_unique<TScrollComponentList>(this);
    // The registry entry for the Oracle query class; QueryList reads the window's queries from it.
    QueryEntry = new TScrollComponent(ScrollList.get(), ora::TOraQuery::StaticClass());
    FRCheckFld = "RCHECK";
    // OraQuery1 starts as both the current and the main data set.
    SetCurrentDataSet(OraQuery1);
    MainQuery = OraQuery1;
    // The handler assigned so far is kept and is called by PopupMenuPopup after its own check.
    savedPopup_ = PopupMenu1->OnPopup;
    PopupMenu1->OnPopup = vcl::TNotifyEvent(this, &TBaseForm::PopupMenuPopup);
    if (Bound) BindAll();
}

void TBaseForm::BindAll() {
    SetSessionOfComponents(this, Session);
    fSetShema(this, Shema);
}

bool TBaseForm::FillAccess(std::string& error) {
    if (!AccessList) AccessList = std::make_unique<TAccessList>();
    RegisterAccessFuncs();
    // The mode is "1" followed by one character per registered access procedure, in order; '1'
    // passes true. With three procedures, "1101" calls them with true, false, true. An empty mode
    // or no procedures calls none and succeeds. A first character other than '1' only shows a
    // message and still succeeds. A wrong length fails with the error text.
    if (FMode.empty() || AccessList->Count() == 0) return true;
    if (FMode[0] != '1') {
        ShowReportError(TranslateAplText(rstr_msg_IncorrectAccessMode) + rtl::Format(": FMode = \"%s\"", {FMode}));
        return true;
    }
    if (static_cast<int>(FMode.size()) != AccessList->Count() + 1) {
        error = TranslateAplText(rstr_msg_IncorrectAccessRights) + "\r\n" + TranslateAplText(rstr_msg_FulfilServiceRewrite);
        return false;
    }
    for (int i = 0; i < AccessList->Count(); ++i) {
        const TAccessList::TAccessProc& proc = AccessList->Items(i);
        rtl::Assert(static_cast<bool>(proc), "TBaseForm.FillAccess: FuncAccessList.Items[" + std::to_string(i) + "]=nil",
                    kBaseFormUnit, 0);
        proc(FMode[static_cast<std::size_t>(i) + 1] == '1');
    }
    return true;
}

std::vector<vcl::TComponent*> TBaseForm::QueryList() const {
    std::vector<vcl::TComponent*> out;
    // Empty while the query registry entry does not exist.
    for (int i = 0; QueryEntry && i < QueryEntry->Count(); ++i) out.push_back(QueryEntry->Components(i));
    return out;
}

void TBaseForm::PrepareMacrosOf(const std::vector<vcl::TComponent*>& queries) {
    for (vcl::TComponent* c : queries) {
        auto* q = static_cast<ora::TOraQuery*>(c);
        // Every macro of every listed query goes through PrepareQueryMacros.
        for (int i = 0; i < q->Macros().Count(); ++i) PrepareQueryMacros(q, q->Macros().Items(i));
    }
}

void TBaseForm::DoCreate() {
    // InitBaseForm runs before the OnCreate handlers so the lists they use exist. Components those
    // handlers add are counted from `before`.
    InitBaseForm();
    const int before = ComponentCount();
    TComBaseForm::DoCreate();
    if (ComponentCount() != before) {
        // Components the OnCreate handlers added get the schema and the session too.
        for (int i = before; i < ComponentCount(); ++i) {
            vcl::TComponent* c = Components(i);
            if (Bound) {
                fSetShemaOfComponent(c, Shema);
                SetSessionOfComponents(c, Session);
            }
        }
        // Only the queries the rescan adds get their macros prepared here; AfterCreateForm
        // prepares the whole list again afterwards.
        const std::vector<vcl::TComponent*> old = QueryList();
        ScrollList->Rescan();
        std::vector<vcl::TComponent*> fresh;
        for (vcl::TComponent* q : QueryList())
            if (std::find(old.begin(), old.end(), q) == old.end()) fresh.push_back(q);
        PrepareMacrosOf(fresh);
    }
    AfterCreateForm();
}

void TBaseForm::AfterCreateForm() {
    const int before = ComponentCount();
    CreateRuntimeComponents();
    // Queries of the data modules the window owns belong to the window's registry too.
    for (int i = 0; i < ComponentCount(); ++i)
        if (Components(i)->Is<vcl::TDataModule>()) ScrollList->AddOwner(Components(i));
    // A rescan is needed only when CreateRuntimeComponents added components.
    if (ComponentCount() != before) ScrollList->Rescan();
    // When the debug settings exist, grids without a Hint are listed in one message. The hint is
    // what FindInGrid, SortGrid, FilterGrid and PrintGrid pass to the library for the grid.
    if (DebugIniExists()) {
        std::string names;
        for (int i = 0; i < GridIntList->Count(); ++i) {
            vcl::TWinControl* g = GridIntList->Objects(i)->Grid();
            if (g->Hint().empty()) names += g->Name() + "\r\n";
        }
        if (!names.empty())
            ShowMessageBox(names, Name() + ":" + CaseMessageTxt("У компонента TGrid не назначено свойство \"Hint\"",
                                                                 "For grid is not assigned property \"Hint\""),
                           2);
    }
    PrepareMacrosOf(QueryList());
    orderStoreEnabled_ = OrderStoreEnabled(Shema);
    // Deliver hands each registered component to the handlers subscribed for its class. The
    // handlers are subscribed just for this one pass, and saved sort orders are restored only when
    // the schema allows storing them.
    RegisterScrollHandlers();
    ScrollList->Deliver();
    UnregisterScrollHandlers();
}

void TBaseForm::RegisterScrollHandlers() {
    ScrollList->Subscribe(db::TDBGrid::StaticClass(), TOnComponentsScrollEvent(this, &TBaseForm::OnGrid));
    ScrollList->Subscribe(vcl::TToolBar::StaticClass(), TOnComponentsScrollEvent(this, &TBaseForm::OnToolBar));
    ScrollList->Subscribe(vcl::TLabel::StaticClass(), TOnComponentsScrollEvent(this, &TBaseForm::OnLabel));
    ScrollList->Subscribe(vcl::TCustomEdit::StaticClass(), TOnComponentsScrollEvent(this, &TBaseForm::OnEdit));
    ScrollList->Subscribe(ora::TOraQuery::StaticClass(), TOnComponentsScrollEvent(this, &TBaseForm::OnQuery));
    if (orderStoreEnabled_)
        ScrollList->Subscribe(ora::TOraQuery::StaticClass(), TOnComponentsScrollEvent(this, &TBaseForm::OnRestoreSort));
}

void TBaseForm::UnregisterScrollHandlers() {
    ScrollList->Unsubscribe(db::TDBGrid::StaticClass(), TOnComponentsScrollEvent(this, &TBaseForm::OnGrid));
    ScrollList->Unsubscribe(vcl::TToolBar::StaticClass(), TOnComponentsScrollEvent(this, &TBaseForm::OnToolBar));
    ScrollList->Unsubscribe(vcl::TLabel::StaticClass(), TOnComponentsScrollEvent(this, &TBaseForm::OnLabel));
    ScrollList->Unsubscribe(vcl::TCustomEdit::StaticClass(), TOnComponentsScrollEvent(this, &TBaseForm::OnEdit));
    ScrollList->Unsubscribe(ora::TOraQuery::StaticClass(), TOnComponentsScrollEvent(this, &TBaseForm::OnQuery));
    ScrollList->Unsubscribe(ora::TOraQuery::StaticClass(), TOnComponentsScrollEvent(this, &TBaseForm::OnRestoreSort));
}

void TBaseForm::OnGrid(vcl::TComponent* c) { SettDBGrid(static_cast<db::TDBGrid*>(c)); }
void TBaseForm::OnToolBar(vcl::TComponent* c) { SetupToolBar(static_cast<vcl::TToolBar*>(c)); }
void TBaseForm::OnLabel(vcl::TComponent* c) { SetupLabel(static_cast<vcl::TLabel*>(c)); }
void TBaseForm::OnEdit(vcl::TComponent* c) { SetupEdit(static_cast<vcl::TCustomEdit*>(c)); }
void TBaseForm::OnQuery(vcl::TComponent* c) { SetupQuery(static_cast<ora::TOraQuery*>(c)); }
void TBaseForm::OnRestoreSort(vcl::TComponent* c) { RestoreSortOrder(static_cast<ora::TOraQuery*>(c)); }

bool TBaseForm::CloseQuery() {
    // While CanClose is false (during construction) the close is refused with BusyText.
    if (!CanClose) {
        ShowMessageBox(BusyText, CaseMessageTxt("Закрытие окна", "Closing of the window"), 0);
        return false;
    }
    return TComBaseForm::CloseQuery();
}

vcl::TRect TBaseForm::MaximizedBounds() const {
    const vcl::TRect area = vcl::Screen()->WorkAreaRect();
    const vcl::TCustomForm* console = vcl::Application()->MainForm();
    // Without a separate console window, the maximized window takes a fixed band: top 500, height
    // 600. Otherwise the window starts at the console's bottom. A console at Top 0 with Height
    // 120, over a work area ending at 1040, gives top 120 and bottom 1040; the bottom never goes
    // above the top.
    if (!console || console == this) return vcl::TRect{area.Left, 500, area.Right, 500 + 600};
    // The console's main window stays in sight above the service window.
    const int top = console->Top() + console->Height();
    return vcl::TRect{area.Left, top, area.Right, std::max(top, area.Bottom)};
}

void TBaseForm::DoShow() {
    // Only a maximized window is resized, before the inherited show.
    if (WindowState() == vcl::TWindowState::wsMaximized) {
        const vcl::TRect r = MaximizedBounds();
        SetBounds(r.Left, r.Top, r.Width(), r.Height());
    }
    TComBaseForm::DoShow();
    // The grid showing the main query gets the focus when it can take it; a failure to focus is
    // ignored.
    if (vcl::TWinControl* grid = FindGridOfQuery(MainQuery); grid && grid->CanFocus()) {
        try {
            grid->SetFocus();
        } catch (const rtl::Exception&) {
        }
    }
}

void TBaseForm::DoClose(vcl::TCloseAction& action) {
    // Closing saves sort orders and settings; SettingsSaved then keeps BeforeDestruction from
    // saving again.
    TComBaseForm::DoClose(action);
    CloseSave();
}

void TBaseForm::BeforeDestruction() {
    // A window destroyed without a close saves here. An error is shown and does not stop the
    // destruction.
    if (Constructed && !SettingsSaved) {
        try {
            CloseSave();
        } catch (const std::exception& e) {
            ShowKindMessage(e.what(), 1);
        }
    }
    // The filter indicators and grid objects give the grids and data sets their handlers
    // back while both still exist.
    GridSettingsList.clear();
    GridIntList.reset();
    ChkStateList.reset();
    ScrollList.reset();
    QueryEntry = nullptr;
    AccessList.reset();
    TComBaseForm::BeforeDestruction();
}

void TBaseForm::CloseSave() {
    // Sort orders are stored before the BeforeCloseSave hook runs.
    StoreSortOrders();
    BeforeCloseSave();
    SettingsSaved = true;
}

// ---------------------------------------------------------------- services

ora::TOraSession* TBaseForm::GetSession() {
    // A missing session is reported, but null is still returned.
    if (!Session)
        ShowKindMessage(CaseMessageTxt("TBaseForm.GetSession: Сессия не определена!",
                                       "TBaseForm.GetSession: Session is not defined!"),
                        1);
    return Session;
}

std::string TBaseForm::GetShema() {
    if (Shema.empty())
        ShowKindMessage(CaseMessageTxt("TBaseForm.GetShema: Схема не определена!", "TBaseForm.GetShema: Scheme is not defined!"),
                        1);
    return Shema;
}

int TBaseForm::ShowMessageBox(const std::string& text, const std::string& caption, int kind) {
    // Without a window handle the box has no parent.
    return ShowBox(HandleAllocated() ? Handle() : nullptr, text, caption, kind);
}

int TBaseForm::ShowKindMessage(const std::string& text, int kind) {
    return ShowKindBox(HandleAllocated() ? Handle() : nullptr, text, kind);
}

void TBaseForm::ShowReportError(const std::string& text) { ShowMessageBox(text, TranslateAplText(rstrReports), 1); }

bool TBaseForm::AskYesNo(const std::string& text, const std::string& caption) {
    return vcl::MessageBox(HandleAllocated() ? Handle() : nullptr, text, caption,
                           vcl::MB_YESNO | vcl::MB_ICONQUESTION) == vcl::IDYES;
}

void TBaseForm::ShowAbortByUser() {
    ShowMessageBox(TranslateAplText(rstr_msg_AbortByUser), TranslateAplText(rstr_act_DataLoading), 0);
}

bool TBaseForm::IsUserBreak(const std::exception& e) { return ::IsUserBreak(e); }

void TBaseForm::LockWindow(bool lock) {
    // A call with the current state does nothing, so locks do not nest: the first unlock enables
    // the window.
    if (lock == Locked) return;
    Locked = lock;
    if (lock) {
        SetEnabled(false);
        return;
    }
    // The focused control is remembered before the pending messages run. Focus is given back after
    // enabling, if that control can still take it.
    Activate();
    vcl::TWinControl* focused = ActiveControl();
    if (HandleAllocated()) {
        // What reached the window while it was disabled is handled now, before the
        // operator can act again; only what was queued already, so a message that queues
        // another cannot keep the window locked.
        const vcl::HWND wnd = Handle();
        vcl::TMsg msg;
        for (int pending = vcl::QueuedMessageCount(wnd); pending > 0 && vcl::PeekMessage(msg, wnd, true); --pending) {
            try {
                vcl::SendMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
            } catch (const std::exception& e) {
                // A failing message is reported with its number in hex and does not stop the rest.
                ShowKindMessage("PeekMessage: " + rtl::Format("$%.4x", {static_cast<std::int64_t>(msg.message)}) +
                                    "\r\n" + e.what(),
                                2);
            }
        }
    }
    SetEnabled(true);
    if (focused && focused->CanFocus()) SetActiveControl(focused);
}

void TBaseForm::SetCurrentDataSet(ora::TOraQuery* query) {
    // Setting the same query again does nothing. BeforeSetCurrentDataSet still sees the old
    // CurrentDataSet. The new query joins the check-state list if it is absent and becomes its
    // active entry.
    if (query == CurrentDataSet) return;
    BeforeSetCurrentDataSet(query);
    CurrentDataSet = query;
    if (ChkStateList && query) {
        if (ChkStateList->IndexOf(query) < 0) ChkStateList->Add(query);
        ChkStateList->SetActive(query);
    }
}

IDBGrid* TBaseForm::InterfaceOf(vcl::TWinControl* grid) const {
    return GridIntList ? GridIntList->FindByControl(grid) : nullptr;
}

vcl::TWinControl* TBaseForm::FindGridOfQuery(db::TDataSet* query) {
    // Searches the window's own components for a registered grid whose data set is the query; the
    // first match wins.
    if (!query || !GridIntList) return nullptr;
    for (int i = 0; i < ComponentCount(); ++i) {
        auto* grid = dynamic_cast<vcl::TWinControl*>(Components(i));
        if (!grid) continue;
        if (IDBGrid* gi = InterfaceOf(grid); gi && gi->GetDataSet() == query) return grid;
    }
    return nullptr;
}

db::TDataSet* TBaseForm::GetGridQuery(vcl::TWinControl* grid) {
    // Errors from the grid interface are shown and give null.
    try {
        IDBGrid* gi = InterfaceOf(grid);
        return gi ? gi->GetDataSet() : nullptr;
    } catch (const std::exception& e) {
        ShowKindMessage(e.what(), 1);
        return nullptr;
    }
}

ora::TOraQuery* TBaseForm::FindDetailQuery(db::TDataSet* dataSet) {
    // Returns the Oracle query of the first registered grid whose master source is `dataSet`.
    if (!dataSet || !GridIntList) return nullptr;
    for (int i = 0; i < GridIntList->Count(); ++i) {
        IDBGrid* gi = GridIntList->Objects(i)->AsDBGrid();
        if (!gi) continue;
        ora::TOraQuery* q = AsQuery(gi->GetDataSet());
        if (q && q->MasterSource() && q->MasterSource()->DataSet() == dataSet) return q;
    }
    return nullptr;
}

bool TBaseForm::GetCheckFldValue(db::TField* field) { return ::GetCheckFldValue(field); }
void TBaseForm::SetCheckFldValue(db::TField* field, bool value) { ::SetCheckFldValue(field, value); }

void TBaseForm::SetRCheck(db::TDataSet* ds) {
    // A null data set raises. Inactive or empty data sets, and read-only Oracle ones, are left
    // alone. A record being inserted is cancelled rather than checked. Otherwise the field named
    // FRCheckFld is flipped and posted at once.
    if (!ds) throw rtl::Exception("TBaseForm.SetRCheck: \r\nDS = nil");
    if (!ds->Active() || ds->IsEmpty()) return;
    if (auto* q = dynamic_cast<ora::TOraDataSet*>(ds); q && q->ReadOnly()) return;
    if (ds->State() == db::TDataSetState::dsInsert) {
        ds->Cancel();
        return;
    }
    db::TField* field = ds->FieldByName(FRCheckFld);
    if (ds->State() != db::TDataSetState::dsEdit) ds->Edit();
    SetCheckFldValue(field, !GetCheckFldValue(field));
    if (ds->State() == db::TDataSetState::dsEdit) ds->Post();
}

bool TBaseForm::DoCheckIfNeed(db::TField* field) {
    // True only for the check field (name compared without case), which is then toggled.
    if (!field || !rtl::SameText(field->FieldName(), FRCheckFld)) return false;
    SetRCheck(field->DataSet());
    return true;
}

void TBaseForm::GridKeyPress(vcl::TWinControl* grid, char& key) {
    // Space toggles the check mark when the grid's data set has the check field. The key is then
    // cleared so the grid does not handle it too.
    if (key != ' ') return;
    if (db::TDataSet* ds = GetGridQuery(grid); ds && ds->FindField(FRCheckFld)) {
        SetRCheck(ds);
        key = 0;
    }
}

void TBaseForm::GridKeyPressEvent(rtl::TObject* sender, char& key) {
    GridKeyPress(static_cast<vcl::TWinControl*>(sender), key);
}

void TBaseForm::GridCellClick(vcl::TWinControl*, db::TField* field) {
    // A click toggles only on a record of an open, non-empty data set.
    if (field && field->DataSet() && field->DataSet()->Active() && !field->DataSet()->IsEmpty()) DoCheckIfNeed(field);
}

void TBaseForm::RefreshAndLocate(db::TDataSet* ds) {
    // The first field's value is remembered and located again after the refresh with partial-key
    // matching; a null value skips the locate. Controls are enabled again on both the normal and
    // the failing path.
    if (!ds || !ds->Active() || ds->FieldCount() == 0) return;
    db::TField* first = ds->Fields(0);
    const std::string name = first->FieldName();
    const rtl::Variant value = first->IsNull() ? rtl::Variant::Null() : first->GetAsVariant();
    ds->DisableControls();
    try {
        ds->Refresh();
        if (!value.IsClear()) ds->Locate(name, value, db::loPartialKey);
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
}

void TBaseForm::RefreshToLast(db::TDataSet* ds) {
    // After a refresh the cursor moves to the last record; controls are enabled again even when
    // that fails.
    if (!ds || !ds->Active()) return;
    ds->DisableControls();
    try {
        ds->Refresh();
        ds->Last();
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
}

void TBaseForm::SetShema(const std::string& schema) {
    // Ignored unless Rebindable; the schema rule is the constructor's.
    if (!Rebindable) return;
    Shema = schema.empty() && Session ? Session->Username() : rtl::Trim(schema);
    fSetShema(this, Shema);
}

void TBaseForm::SetSession(ora::TOraSession* session) {
    if (!Rebindable) return;
    Session = session;
    SetSessionOfComponents(this, session);
}

// A silent abort, so any delete on a query set up by SetupQuery is refused.
void TBaseForm::AbortDelete(db::TDataSet*) { throw rtl::EAbort("Operation aborted"); }

void TBaseForm::SetupQuery(ora::TOraQuery* query) {
    // Only queries without a BeforeDelete handler of their own are guarded.
    if (!query->BeforeDelete) query->BeforeDelete = db::TDataSetNotifyEvent(this, &TBaseForm::AbortDelete);
}

void TBaseForm::UpdateActions(db::TDataSet* ds) {
    // Find and report are visible only when the data set is open and has at least one record.
    const bool has = ds && ds->Active() && !(ds->Bof() && ds->Eof()) && !ds->IsEmpty();
    pFind->SetVisible(has);
    pReport->SetVisible(has);
}

void TBaseForm::ActionList1Update(rtl::TObject*, bool&) {
    // Follows the focused control; focus outside the registered grids leaves the actions as they
    // were.
    vcl::TWinControl* focused = ActiveControl();
    if (IDBGrid* gi = InterfaceOf(focused)) UpdateActions(gi->GetDataSet());
}

void TBaseForm::SetupEdit(vcl::TCustomEdit* edit) {
    if (!edit->Enabled()) {
        edit->SetColor(clDisabled);
    } else if (edit->ReadOnly() && !edit->OnClick) {
        edit->OnClick = vcl::TNotifyEvent(this, &TBaseForm::EditBeep);
    }
}

void TBaseForm::EditBeep(rtl::TObject*) { vcl::MessageBeep(0); }

void TBaseForm::SetupToolBar(vcl::TToolBar* bar) {
    // A toolbar at the bottom loses its top edge; no toolbar wraps.
    if (bar->Align() == vcl::TAlign::alBottom) bar->SetEdgeBorders(vcl::ebLeft | vcl::ebRight | vcl::ebBottom);
    bar->SetWrapable(false);
}

void TBaseForm::SetupNavigator(vcl::TControl* navigator) {
    const res::TAplResString hints[] = {rstr_to_FirstRec, rstr_to_PriorRec, rstr_to_NextRec, rstr_to_LastRec,
                                        rstr_to_Add,      rstr_to_Delete,   rstr_to_Change,  rstr_to_Save,
                                        rstr_to_Cancel,   rstr_to_RefreshData};
    std::string text;
    // The hint holds the ten navigator buttons' texts, one per line.
    for (const auto& h : hints) text += TranslateAplText(h) + "\r\n";
    navigator->SetHint(text);
    navigator->SetShowHint(true);
}

void TBaseForm::SetupDBNavigator(vcl::TControl* navigator) {
    SetupNavigator(navigator);
    RegisterOwnText(navigator);
}

void TBaseForm::GetFilterValues(vcl::TRadioGroup*, rtl::TStringList& values) {
    // Captions that count as "all" choices; FilterRadioButtonClick highlights a checked button
    // with any other caption.
    values.Add(TranslateAplText(rstrAll));
    values.Add("Все");
}

void TBaseForm::FilterRadioButtonClick(rtl::TObject* sender) {
    auto* group = dynamic_cast<vcl::TRadioGroup*>(sender);
    if (!group) throw rtl::Exception("TBaseForm.FilterRadioButtonClick: Sender <> TRadioGroup!!!");
    rtl::TStringList values;
    // Find needs a sorted list.
    values.SetSorted(true);
    GetFilterValues(group, values);
    for (int i = 0; i < group->ControlCount(); ++i) {
        auto* button = dynamic_cast<vcl::TRadioButton*>(group->Controls(i));
        if (!button) continue;
        int at = 0;
        const bool hot = button->Checked() && !values.Find(button->Caption(), at);
        button->Font()->SetColor(hot ? clHotCaption : vcl::clWindowText);
    }
}

// ---------------------------------------------------------------- grids

void TBaseForm::DynamicAssignGridIntClass(vcl::TWinControl* grid, TGridInterfacedClass& cls) {
    // Data grids get TDBGridIntObj; every other control gets the base TGridInterfaced class, which
    // SettDBGrid does not register.
    cls = grid->Is<db::TDBGrid>() ? TDBGridIntObj::ClassRef() : TGridInterfaced::ClassRef();
}

void TBaseForm::GridMouseWheel(rtl::TObject* sender, vcl::TShiftState, int delta, vcl::TPoint, bool& handled) {
    try {
        auto* grid = static_cast<db::TDBGrid*>(sender);
        db::TDataSet* ds = grid->DataSet();
        if (!ds || !ds->Active()) return;
        // Wheel down (delta 0 or less) moves to the next record, wheel up to the prior. An error
        // leaves the wheel to the grid's default handling.
        if (delta <= 0) ds->Next();
        else ds->Prior();
        handled = true;
    } catch (const std::exception&) {
        handled = false;
    }
}

// Called for each data grid during the registry's delivery. It sets wheel handling, then the
// interface object and its options, then the check handlers and check-state entry for the grid's
// data set, then the field tags.
void TBaseForm::SettDBGrid(db::TDBGrid* grid) {
    grid->OnMouseWheel = vcl::TMouseWheelEvent(this, &TBaseForm::GridMouseWheel);
    TGridInterfacedClass cls;
    DynamicAssignGridIntClass(grid, cls);
    IDBGrid* gi = nullptr;
    // The base class gives no interface object: such a grid is not registered and gets no options,
    // drawing or cell clicks.
    if (cls == TGridInterfaced::ClassRef()) {
        // Only the data grid family is served here; another family needs its own class.
    } else {
        TGridInterfaced* obj = cls.Create(grid);
        GridIntList->Add(obj);
        gi = obj->AsDBGrid();
    }
    if (gi) {
        // Editing and tab moves are turned off, and the selection always shows.
        gi->SetOptions(static_cast<std::uint16_t>((gi->GetOptions() & ~(db::dgEditing | db::dgTabs)) |
                                                  db::dgAlwaysShowSelection));
        gi->SetCheckFieldName(FRCheckFld);
        grid->TitleFont()->SetStyle(0);
        // Own drawing is set only when the grid has none.
        if (!gi->GetOnDrawCell()) gi->SetOnDrawCell(TDBGridDrawCellEvent(this, &TBaseForm::DrawCheckCell));
    }
    db::TDataSet* ds = grid->DataSet();
    // A query whose fields are made when it opens gets the handlers too: they look for
    // the check-mark column when they run.
    if (ds && (ds->FindField(FRCheckFld) || ds->FieldCount() == 0)) {
        // A check column titled with the report label is narrowed to 7 characters.
        db::TField* check = ds->FindField(FRCheckFld);
        if (check && check->DisplayLabel() == TranslateAplText(rstrIntoReport)) check->SetDisplayWidth(7);
        if (!grid->OnKeyPress) grid->OnKeyPress = vcl::TKeyPressEvent(this, &TBaseForm::GridKeyPressEvent);
        if (gi && !gi->GetOnCellClick()) gi->SetOnCellClick(TDBGridCellClickEvent(this, &TBaseForm::GridCellClick));
    }
    if (ds) {
        if (auto* q = AsQuery(ds)) {
            if (ChkStateList->IndexOf(q) < 0) ChkStateList->Add(q);
            // Preparing shows whether the statement is PL/SQL. A query that was not prepared is
            // unprepared again, so its state is unchanged. A prepare failure is reported with the
            // query name, the error and likely causes, plus the final SQL and the macros when
            // GetCAN is set.
            const bool wasPrepared = q->Prepared();
            bool prepared = wasPrepared;
            bool plsql = false;
            if (!wasPrepared) {
                try {
                    q->Prepare();
                    prepared = true;
                } catch (const std::exception& e) {
                    std::string text = "\"" + rtl::AnsiUpperCase(q->Name()) + "\"\r\n\r\n" +
                                       CaseMessageTxt("TBaseForm.SettDBGrid: Ошибка исполнения: ",
                                                      "TBaseForm.SettDBGrid: Error of  executing: ") +
                                       Name() + "." + q->Name() + ".Prepare:\r\n\r\n" + rtl::Trim(e.what()) +
                                       "\r\n\r\n" +
                                       CaseMessageTxt("Возможные причины ошибки:", "Possible reasons of error:") +
                                       "\r\n" + "1 - " +
                                       CaseMessageTxt("Таблица или просмотр не существует;",
                                                      "Table or view does not exist; ") +
                                       CaseMessageTxt("Неверно выбрана база данных;", "Data base is not correctly selected; ");
                    if (INIConfig().GetCAN()) {
                        text += "\r\n" +
                                CaseMessageTxt(
                                    "2 - Не определены права пользователя на таблицы или просмотры БД;\r\n"
                                    "3 - Ошибка в тексте запроса:\r\n"
                                    "a) Неверно указаны поля или таблицы;\r\n"
                                    "b) Не определен макрос (переопределите процедуру \"PrepareQueryMacros\");",
                                    "2 - The user rights for DB tables or views is not defined;\r\n"
                                    "3 - The error in the text of the query:\r\n"
                                    "a) Fields or tables are incorrectly specified;\r\n"
                                    "b) The macro is not defined (Reassign \"PrepareQueryMacros\" procedure);") +
                                "\r\n\r\n---debug" + std::string(100, '-') + "\r\n\r\n" +
                                CaseMessageTxt("компонент: \"", "component: \"") + q->Name() + "\"\r\n\r\nSQL:\r\n\r\n" +
                                q->FinalSQL() + "\r\n";
                        if (q->Macros().Count() > 0) {
                            text += CaseMessageTxt("макросы:", "macros:") + std::string("\r\n\r\n");
                            for (int i = 0; i < q->Macros().Count(); ++i)
                                text += q->Macros().Items(i).Name() + " = " + q->Macros().Items(i).Value() + "\r\n";
                        }
                    }
                    ShowKindMessage(text, 1);
                }
            }
            if (prepared) plsql = q->IsPLSQL();
            if (!wasPrepared && prepared) q->UnPrepare();
            // Only prepared, non-PL/SQL queries of registered grids get a TDBGridOfQuery;
            // BeforeDestruction frees these first.
            if (prepared && !plsql && gi) GridSettingsList.push_back(std::make_unique<TDBGridOfQuery>(this, gi));
        }
    }
    SetFieldTags(ds);
}

void TBaseForm::SetFieldTags(db::TDataSet* ds) {
    // Skipped: fields that already have a Tag, have an empty label, or are hidden with no Cyrillic
    // in the label, and types outside the list. Data fields other than the check field get options
    // 1, 2 and 3; fields of other kinds and the check field get only 3.
    if (!ds) return;
    using enum db::TFieldType;
    static const db::TFieldType tagged[] = {ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency,
                                            ftBCD, ftDate, ftTime, ftDateTime, ftBlob, ftMemo, ftFmtMemo, ftFixedChar,
                                            ftWideString, ftLargeint, ftVariant, ftTimeStamp, ftFMTBcd};
    for (int i = 0; i < ds->FieldCount(); ++i) {
        db::TField* f = ds->Fields(i);
        const std::string label = rtl::Trim(f->DisplayLabel());
        if (f->Tag() != 0 || label.empty() || !(f->Visible() || rtl::HasCyrillic(label))) continue;
        if (std::find(std::begin(tagged), std::end(tagged), f->DataType()) == std::end(tagged)) continue;
        const bool plain = f->FieldKind() == db::TFieldKind::fkData && !rtl::SameText(f->FieldName(), FRCheckFld);
        f->SetTag(plain ? FieldTagOfOptions({1, 2, 3}) : FieldTagOfOptions({3}));
    }
}

bool TBaseForm::DrawCheckCell(vcl::TWinControl* grid, vcl::TCanvas* canvas, unsigned state, const vcl::TRect& rect,
                              db::TField* field) {
    // True when the cell was drawn here, false to leave it to the grid. The check column becomes a
    // check box on the main background, unchecked when the data set has no rows. Other cells of an
    // empty data set get the no-record colour unless selected.
    if (!field) return false;
    db::TDataSet* ds = field->DataSet();
    const bool empty = !ds || !ds->Active() || ds->IsEmpty();
    if (rtl::SameText(field->FieldName(), FRCheckFld)) {
        canvas->Brush.Color = clMainBackground;
        canvas->Font()->SetColor(vcl::clBlack);
        canvas->FillRect(rect);
        canvas->DrawCheckBox(rect, !empty && GetCheckFldValue(field), empty);
        return true;
    }
    if (empty && !(state & db::gdSelected)) {
        canvas->Brush.Color = clNotRecord;
        canvas->FillRect(rect);
        canvas->TextOut(rect.Left + 1, rect.Top + 1, empty ? std::string() : field->DisplayText());
        return true;
    }
    (void)grid;
    return false;
}

void TBaseForm::MassCheck(vcl::TWinControl* grid, int kind) {
    // Kind 0 checks every row, 1 unchecks every row, and any other value inverts. Without a check
    // field the call only beeps. The window is locked for the run and unlocked on both paths.
    // Per-query handlers are used when GetMassCheckHandler gives one; the base gives none, so the
    // grid's own loops run.
    IDBGrid* gi = InterfaceOf(grid);
    db::TDataSet* ds = gi ? gi->GetDataSet() : nullptr;
    if (!ds || !ds->FindField(FRCheckFld)) {
        vcl::MessageBeep(0);
        return;
    }
    LockWindow(true);
    try {
        ora::TOraQuery* q = AsQuery(ds);
        if (q && CanMassCheck(q, kind)) {
            TMassHandler run, after;
            GetMassCheckHandler(q, kind, run);
            GetMassAfterHandler(q, kind, after);
            if (kind == 0) gi->CheckAllBy(run, after);
            else if (kind == 1) gi->UncheckAllBy(run, after);
            else gi->InvertChecksBy(run, after);
        } else {
            if (kind == 0) gi->CheckAll();
            else if (kind == 1) gi->UncheckAll();
            else gi->InvertChecks();
        }
    } catch (...) {
        LockWindow(false);
        throw;
    }
    LockWindow(false);
}

bool TBaseForm::CanMassCheck(ora::TOraQuery* query, int kind) {
    // A query supports handler-driven checking only when GetMassCheckHandler gives a non-empty
    // handler.
    TMassHandler h;
    GetMassCheckHandler(query, kind, h);
    return static_cast<bool>(h);
}

void TBaseForm::GetMassAfterHandler(ora::TOraQuery*, int, TMassHandler& handler) { handler = nullptr; }
void TBaseForm::GetMassCheckHandler(ora::TOraQuery*, int, TMassHandler& handler) { handler = nullptr; }

vcl::TWinControl* TBaseForm::GetActiveGrid() {
    // The focused control counts only when it is a registered grid. Otherwise the operator is told
    // to select a table, and null comes back.
    vcl::TWinControl* focused = ActiveControl();
    if (focused && InterfaceOf(focused)) return focused;
    ShowKindMessage(GetComLanguages() && GetComLanguages()->GET_USER_APL_LANG_ID() != LANG_ID_RUSSIAN
                        ? std::string("Select the table")
                        : TranslateAplText(rstr_SelectTable),
                    0);
    return nullptr;
}

void TBaseForm::FindInGrid() {
    vcl::TWinControl* grid = GetActiveGrid();
    if (!grid) return;
    IDBGrid* gi = InterfaceOf(grid);
    db::TDataSet* ds = gi->GetDataSet();
    if (!ds || !ds->Active() || ds->IsEmpty()) return;
    auto* dbg = dynamic_cast<db::TDBGrid*>(grid);
    // For a plain data grid the search starts at the selected column, for anything else at column
    // 0. That column is selected again afterwards when it is in range.
    int index = dbg && dbg->ClassType().InheritsFrom(db::TDBGrid::StaticClass()) &&
                        &dbg->ClassType() == &db::TDBGrid::StaticClass() && dbg->SelectedField()
                    ? dbg->SelectedField()->Index()
                    : 0;
    FindByDBGridExB(ds, grid->Hint(), index);
    if (dbg && index >= 0 && index < ds->FieldCount()) dbg->SetSelectedField(ds->Fields(index));
}

void TBaseForm::SortGrid() {
    vcl::TWinControl* grid = GetActiveGrid();
    if (!grid) return;
    db::TDataSet* ds = InterfaceOf(grid)->GetDataSet();
    // Only Oracle queries can be sorted; other data sets get a message.
    if (!AsQuery(ds)) {
        ShowKindMessage(TranslateAplText(rstr_msg_ImpossibleDatasForSorting), 0);
        return;
    }
    SortDBGridB(ds, grid->Hint());
}

void TBaseForm::FilterGrid() {
    vcl::TWinControl* grid = GetActiveGrid();
    if (!grid) return;
    IDBGrid* gi = InterfaceOf(grid);
    // The library gets 0 or 1 for the main query, from MainFilterState, and 2 for any other. For
    // the main query, the state it leaves is stored back.
    const bool main = gi->GetDataSet() == MainQuery;
    unsigned char state = main ? (MainFilterState ? 1 : 0) : 2;
    FilterByDBGridD(state, gi, grid->Hint());
    if (main) MainFilterState = state == 1;
}

void TBaseForm::PrintGrid() {
    vcl::TWinControl* grid = GetActiveGrid();
    if (!grid) return;
    IDBGrid* gi = InterfaceOf(grid);
    db::TDataSet* ds = gi->GetDataSet();
    // A detail grid prints under its master grid.
    ora::TOraQuery* q = AsQuery(ds);
    // A detail grid whose master has a registered grid prints as master and detail, and only when
    // the master has records. The master grid's data source is put back if the report changed it,
    // on failure too.
    if (q && q->MasterSource() && q->MasterSource()->DataSet()) {
        db::TDataSet* master = q->MasterSource()->DataSet();
        vcl::TWinControl* masterGrid = FindGridOfQuery(master);
        if (masterGrid) {
            IDBGrid* mgi = InterfaceOf(masterGrid);
            db::TDataSource* saved = mgi->GetDataSource();
            try {
                if (HasRecords(master)) GridReport(master, ds, masterGrid->Hint(), grid->Hint(), Caption());
            } catch (...) {
                if (mgi->GetDataSource() != saved) mgi->SetDataSource(saved);
                throw;
            }
            if (mgi->GetDataSource() != saved) mgi->SetDataSource(saved);
            return;
        }
    }
    // Prints when there is no data set or when it has records.
    if (!ds || HasRecords(ds)) GridReport(ds, nullptr, grid->Hint(), "", Caption());
}

db::TDataSet* TBaseForm::NavigationDataSet() {
    vcl::TWinControl* focused = ActiveControl();
    // With NavigateViaGrid only a focused TDBGrid counts; otherwise any registered grid's data set
    // is used.
    if (NavigateViaGrid) {
        try {
            auto* grid = dynamic_cast<db::TDBGrid*>(focused);
            return grid ? grid->DataSet() : nullptr;
        } catch (const std::exception&) {
            return nullptr;
        }
    }
    IDBGrid* gi = InterfaceOf(focused);
    return gi ? gi->GetDataSet() : nullptr;
}

void TBaseForm::NavigationAction(rtl::TObject* sender) {
    db::TDataSet* ds = NavigationDataSet();
    // A missing or inactive data set ignores all five navigation actions.
    if (!ds || !ds->Active()) return;
    if (sender == pFirst) ds->First();
    else if (sender == pPrev) ds->Prior();
    else if (sender == pNext) ds->Next();
    else if (sender == pLast) ds->Last();
    else if (sender == pRefresh) ds->Refresh();
}

void TBaseForm::PopupMenuPopup(rtl::TObject* sender) {
    // The saved handler runs only with a registered grid focused; otherwise a silent abort is
    // raised before it.
    if (!InterfaceOf(ActiveControl())) throw rtl::EAbort("no grid has the focus");
    if (savedPopup_) savedPopup_(sender);
}

void TBaseForm::AnotherBeforeConnect(rtl::TObject* sender) {
    // Reached only when the never-connecting placeholder is about to connect. The message names
    // the server and every data set still attached to it.
    auto* session = static_cast<ora::TOraSession*>(sender);
    std::string text = CaseMessageTxt("ВНИМАНИЕ: ", "ATTENTION: ") + Name() +
                       CaseMessageTxt(". Прошел лишний коннект (TOraSession = ", ". Superfluous connection (TOraSession = ") +
                       session->Name() + ", Server = " + session->Server() + ")," + "\r\n" +
                       CaseMessageTxt("для наборов данных: ", "for data sets: ") + "\r\n";
    for (int i = 0; i < session->DataSetCount(); ++i) text += session->DataSets(i)->Name() + "\r\n";
    ShowKindMessage(text, 0);
}

// ---------------------------------------------------------------- sort orders

std::string TBaseForm::GetQueryIdent(ora::TOraQuery* query) {
    // Lines are joined with the platform line break and read as Unicode characters. Each character
    // is XORed into the hash with its 1-based position added. For "AB": 1+65=66, then 66 xor
    // (2+66=68) = 6, so Query1 owned by Form1 gets "Form1.Query1.0006". A changed statement
    // usually gives a new ident, so its stored order no longer applies.
    std::string sql;
    for (int i = 0; i < query->SQL().Count(); ++i) {
        if (i) sql += rtl::sLineBreak;
        sql += query->SQL().Strings(i);
    }
    std::uint32_t hash = 0;
    std::size_t pos = 0;
    std::uint32_t index = 0;
    while (pos < sql.size()) {
        const char32_t ch = rtl::Utf8Next(sql, pos);
        hash ^= ++index + static_cast<std::uint32_t>(ch);
    }
    std::string ident;
    if (query->Owner()) ident = query->Owner()->Name() + ".";
    return ident + query->Name() + "." + rtl::Format("%.4x", {static_cast<std::int64_t>(hash)});
}

void TBaseForm::RestoreSortOrder(ora::TOraQuery* query) {
    // Only sortable queries take part. The design-time FIELD value is written as the default
    // first, so StoreSortOrders can compare against it later. Without a stored order nothing
    // changes.
    if (!IsSortable(query)) return;
    const std::string ident = GetQueryIdent(query);
    ora::TMacro& field = query->MacroByName("FIELD");
    WriteDefaultOrder(Shema, ident, field.Value());
    std::string saved;
    if (!ReadOrder(Shema, ident, saved)) return;
    ora::TMacro& order = query->MacroByName("ORDER");
    // An empty stored order switches both macros off.
    order.SetActive(!saved.empty());
    field.SetActive(!saved.empty());
    if (query->FieldCount() == 0 && !query->Active()) {
        // The field names come from the statement: open it once to learn them.
        try {
            query->Open();
            query->Close();
        } catch (const std::exception&) {
        }
    }
    std::vector<std::string> names;
    for (int i = 0; i < query->FieldCount(); ++i) names.push_back(rtl::AnsiUpperCase(query->Fields(i)->FieldName()));
    // Each name in the stored order must be a field of the query, compared without case; DESC and
    // ASC are skipped. An unknown name shows an error, deletes the stored order and reactivates
    // both macros, keeping the design-time FIELD.
    for (const std::string& item : OrderItems(saved)) {
        if (rtl::SameText(item, "DESC") || rtl::SameText(item, "ASC")) continue;
        if (std::find(names.begin(), names.end(), rtl::AnsiUpperCase(item)) == names.end()) {
            ShowMessageBox("TBaseForm.NotFindFieldForOrder: " +
                               rtl::Format(TranslateAplText(rstr_fmtmsg_IncorrectSortingField), {query->Name() + "." + item}),
                           TranslateAplText(rstrError), 1);
            DeleteOrder(Shema, ident);
            order.SetActive(true);
            field.SetActive(true);
            return;
        }
    }
    // The query is closed around the change and unprepared, so the new FIELD text is used at the
    // next open.
    const bool wasOpen = query->Active();
    if (wasOpen) query->Close();
    field.SetValue(saved);
    query->UnPrepare();
    if (wasOpen) query->Open();
}

void TBaseForm::StoreSortOrders() {
    // Handles each sortable query that has a default written by RestoreSortOrder. A FIELD that
    // differs from the default is stored, and an equal one deletes the stored entry; the default
    // is removed either way. With default "ID" and current "NAME DESC", "NAME DESC" is stored.
    if (!orderStoreEnabled_ || !QueryEntry) return;
    for (vcl::TComponent* c : QueryList()) {
        auto* q = static_cast<ora::TOraQuery*>(c);
        if (!IsSortable(q)) continue;
        const std::string ident = GetQueryIdent(q);
        std::string def;
        if (!ReadDefaultOrder(Shema, ident, def)) continue;
        const std::string current = q->MacroByName("FIELD").Value();
        if (current != def) WriteOrder(Shema, ident, current);
        else DeleteOrder(Shema, ident);
        DeleteDefaultOrder(Shema, ident);
    }
}
