// The frame's form resource, its life (creation, showing, destruction), the report list
// and its selection, the record list's selection filter, the top strip and the
// overrides of the base windows. The run is in uDecoratedMainBaseForm1Run.cpp, output
// and delivery in uDecoratedMainBaseForm1Mail.cpp.
#include "FormReposit/uDecoratedMainBaseForm1.h"

#include "ComUnits/uComFormGFG.h"
#include "ComUnits/uComFuncOfServices.h"
#include "ComUnits/uComFunctions.h"
#include "ComUnits/uParams.h"
#include "ComUnits/uYMAResLib.h"
#include "ora/OraPackage.h"
#include "res/Ucomcolors.h"
#include "res/Ucomlanguages.h"
#include "res/Ucomresources.h"
#include "rtl/Exceptions.h"
#include "rtl/Strings.h"
#include "vcl/CheckLst.h"
#include "vcl/ComCtrls.h"
#include "vcl/StdCtrls.h"
#include "ymacomp/LocaleFormats.h"

RTL_DEFINE_CLASS(TDecoratedMainBaseForm_1, TMainBaseForm)

namespace {
// The unit name passed with each assertion in this file.
constexpr const char* kDecoratedMainBaseForm1Unit = "FormReposit/uDecoratedMainBaseForm1";
}  // namespace

// Example: Index 3 and Caption "Sales" give "[3] Sales".
std::string TRepCaptionItem::DisplayText() const { return "[" + std::to_string(Index) + "] " + Caption; }

// Returns the new item's position, which is one less than the count after adding.
int TRepCaptionItemList::Add(int index, int number, const std::string& key, const std::string& caption) {
    items_.push_back(std::make_unique<TRepCaptionItem>(index, number, key, caption));
    return Count() - 1;
}

// One job list shared by all windows of the process, created on first use.
TFilesForEMail& EMailJobs() {
    static TFilesForEMail jobs;
    return jobs;
}

// ---------------------------------------------------------------- construction

TDecoratedMainBaseForm_1::TDecoratedMainBaseForm_1(const std::string& accessMode, TServiceHost* host,
                                                   const std::string& serviceGUID, const std::string& iconName)
    : TMainBaseForm(accessMode, host, serviceGUID, iconName) {}

TDecoratedMainBaseForm_1::~TDecoratedMainBaseForm_1() = default;

// Builds the frame's controls in code after the base components, so Panel1, OkBtn, ImageList1,
// OraQuery1 and ActionList1 from the bases already exist.
void TDecoratedMainBaseForm_1::CreateFormComponents() {
    TMainBaseForm::CreateFormComponents();
    SetName("DecoratedMainBaseForm_1");
    SetBounds(0, 0, 800, 560);
    int tab = 0;
    // place names, parents and sizes a control, and applies any alignment other than alNone.
    // Windowed controls take the next tab number from the shared counter, which is reset before
    // each new container so its children count from zero.
    auto place = [&tab](vcl::TControl* c, vcl::TWinControl* parent, const char* name, int l, int t, int w, int h,
                        vcl::TAlign align = vcl::TAlign::alNone) {
        c->SetName(name);
        c->SetParent(parent);
        c->SetBounds(l, t, w, h);
        if (align != vcl::TAlign::alNone) c->SetAlign(align);
        // Non-windowed controls such as bevels and labels take no tab number; the counter advances
        // only for windowed ones.
        if (auto* w2 = dynamic_cast<vcl::TWinControl*>(c)) w2->SetTabOrder(tab++);
        return c;
    };

    // The top strip: the name column's label between two bevels, the record's name.
    TopPanel = new vcl::TPanel(this);
    place(TopPanel, this, "TopPanel", 0, 0, 800, 21, vcl::TAlign::alTop);
    TopPanel->SetColor(vcl::clMoneyGreen);
    TopPanel->Font()->SetColor(vcl::clNavy);
    TopPanel->Font()->SetStyle(vcl::fsBold);
    TopPanel->SetBevelOuter(vcl::TBevelCut::bvNone);
    TopPanel->SetCaption("");
    Bevel2 = new vcl::TBevel(this);
    place(Bevel2, TopPanel, "Bevel2", 0, 0, 2, 21, vcl::TAlign::alLeft);
    sttxtTopPanelL = new vcl::TStaticText(this);
    place(sttxtTopPanelL, TopPanel, "sttxtTopPanelL", 2, 0, 150, 21, vcl::TAlign::alLeft);
    sttxtTopPanelL->SetCaption("");
    Bevel1 = new vcl::TBevel(this);
    place(Bevel1, TopPanel, "Bevel1", 152, 0, 2, 21, vcl::TAlign::alLeft);

    // The bottom bar (the base's Panel1): run, send with its operations, close.
    Panel1->SetWidth(800);
    Panel1->SetTop(519);
    // The bottom bar's children count their tab order from zero.
    tab = 0;
    RepBtn = new vcl::TBitBtn(this);
    place(RepBtn, Panel1, "RepBtn", 8, 8, 130, 25);
    RepBtn->SetDefault(true);
    pnlEmailOperation = new vcl::TPanel(this);
    place(pnlEmailOperation, Panel1, "pnlEmailOperation", 146, 6, 156, 29);
    pnlEmailOperation->SetBevelOuter(vcl::TBevelCut::bvNone);
    pnlEmailOperation->SetCaption("");
    // The counter is set aside while the e-mail panel's own children are numbered from zero, then
    // restored so OkBtn follows the panel: RepBtn 0, pnlEmailOperation 1, OkBtn 2.
    const int savedTab = tab;
    tab = 0;
    btnByEmail = new vcl::TBitBtn(this);
    place(btnByEmail, pnlEmailOperation, "btnByEmail", 2, 2, 126, 25);
    btnByEmailOperation = new vcl::TSpeedButton(this);
    place(btnByEmailOperation, pnlEmailOperation, "btnByEmailOperation", 128, 2, 25, 25);
    btnByEmailOperation->OnClick = vcl::TNotifyEvent(this, &TDecoratedMainBaseForm_1::btnByEmailOperationClick);
    tab = savedTab;
    // OkBtn comes from the base; only its place and tab number are set here.
    OkBtn->SetBounds(692, 8, 100, 25);
    OkBtn->SetTabOrder(tab++);

    // The pages: the records, and the reports with their parameters.
    tab = 1;
    MainPageControl = new vcl::TPageControl(this);
    place(MainPageControl, this, "MainPageControl", 0, 21, 800, 498, vcl::TAlign::alClient);
    TabSheet1 = new vcl::TTabSheet(this);
    TabSheet1->SetName("TabSheet1");
    TabSheet1->SetPageControl(MainPageControl);
    TabSheet2 = new vcl::TTabSheet(this);
    TabSheet2->SetName("TabSheet2");
    TabSheet2->SetPageControl(MainPageControl);
    TabSheet2->SetCaption("Параметры отчетов");
    // The records page is shown first.
    MainPageControl->SetActivePageIndex(0);

    tab = 0;
    pnlFilter = new vcl::TPanel(this);
    place(pnlFilter, TabSheet1, "pnlFilter", 647, 0, 145, 470, vcl::TAlign::alRight);
    pnlFilter->SetCaption("");
    SelectionBox = new vcl::TRadioGroup(this);
    place(SelectionBox, pnlFilter, "SelectionBox", 4, 4, 137, 73);
    SelectionBox->SetCaption(" В отчет ");
    for (const char* item : {"Выделенные", "Невыделенные", "Все"}) SelectionBox->Items()->Add(item);
    // The default is the third item, all records, so no selection condition applies until the user
    // changes it.
    SelectionBox->SetItemIndex(2);
    SelectionBox->OnClick = vcl::TNotifyEvent(this, &TDecoratedMainBaseForm_1::SelectionBoxClick);
    labRecCount = new vcl::TLabel(this);
    place(labRecCount, pnlFilter, "labRecCount", 6, 448, 133, 13);
    labRecCount->SetCaption("");

    tab = 0;
    pnlLeft = new vcl::TPanel(this);
    place(pnlLeft, TabSheet2, "pnlLeft", 0, 0, 270, 470, vcl::TAlign::alLeft);
    pnlLeft->SetCaption("");
    int leftTab = 0;
    // The left panel's children count from zero in leftTab's place, while the outer counter, at 1
    // after pnlLeft, is kept aside; the second swap restores it, so Panel5 gets 1.
    std::swap(tab, leftTab);
    ST_RepHeader = new vcl::TStaticText(this);
    place(ST_RepHeader, pnlLeft, "ST_RepHeader", 1, 1, 268, 17, vcl::TAlign::alTop);
    ST_RepHeader->SetCaption("Отчеты");
    ToolBar1 = new vcl::TToolBar(this);
    place(ToolBar1, pnlLeft, "ToolBar1", 1, 18, 268, 24, vcl::TAlign::alTop);
    ToolBar1->SetImages(ImageList1);
    struct TToolDef {
        vcl::TToolButton** Target;
        const char* Name;
        const char* Caption;
        int Image;
        void (TDecoratedMainBaseForm_1::*Handler)(rtl::TObject*);
    };
    const TToolDef tools[] = {
        {&SelBtn, "SelBtn", "Выделить все", 9, &TDecoratedMainBaseForm_1::SelBtnClick},
        {&DisSelBtn, "DisSelBtn", "Снять выделение", 10, &TDecoratedMainBaseForm_1::DisSelBtnClick},
        {&InvertBtn, "InvertBtn", "Обратить выделение", 11, &TDecoratedMainBaseForm_1::InvertBtnClick}};
    // The buttons sit side by side from the left edge, 23 pixels apart, and each caption also
    // serves as its hint.
    int left = 0;
    for (const TToolDef& d : tools) {
        auto* b = new vcl::TToolButton(this);
        b->SetName(d.Name);
        b->SetParent(ToolBar1);
        b->SetBounds(left, 0, 23, 22);
        left += 23;
        b->SetCaption(d.Caption);
        b->SetHint(d.Caption);
        b->SetShowHint(true);
        b->SetImageIndex(d.Image);
        b->OnClick = vcl::TNotifyEvent(this, d.Handler);
        *d.Target = b;
    }
    RepItemBox = new vcl::TCheckListBox(this);
    place(RepItemBox, pnlLeft, "RepItemBox", 1, 42, 268, 230, vcl::TAlign::alClient);
    RepItemBox->OnDblClick = vcl::TNotifyEvent(this, &TDecoratedMainBaseForm_1::RepItemBoxDblClick);
    stSelectedRep = new vcl::TStaticText(this);
    place(stSelectedRep, pnlLeft, "stSelectedRep", 1, 272, 268, 34, vcl::TAlign::alBottom);
    stSelectedRep->SetCaption("");
    stSelectedRep->SetBorderStyle(vcl::TStaticBorderStyle::sbsSunken);
    ReportSettings1 = vcl::Create<yma::TReportSettings>(this);
    place(ReportSettings1, pnlLeft, "ReportSettings1", 1, 306, 268, 163, vcl::TAlign::alBottom);
    // Only preview and save are offered; the run button's caption and picture follow the mode
    // through ReportSettings1ChangeMode.
    ReportSettings1->SetModeList({yma::TRepMode::rmdPreview, yma::TRepMode::rmdSave});
    ReportSettings1->SetIsNewFileName(true);
    ReportSettings1->SetShortStyle(true);
    ReportSettings1->SetEmailIndex(-1);
    ReportSettings1->SetSourceReference(YMASourcesReference);
    ReportSettings1->OnChangeMode = vcl::TNotifyEvent(this, &TDecoratedMainBaseForm_1::ReportSettings1ChangeMode);
    ReportSettings1->OnCurrentRecChange =
        vcl::TNotifyEvent(this, &TDecoratedMainBaseForm_1::ReportSettings1CurrentRecChange);
    std::swap(tab, leftTab);

    Panel5 = new vcl::TPanel(this);
    place(Panel5, TabSheet2, "Panel5", 270, 0, 522, 64, vcl::TAlign::alTop);
    Panel5->SetCaption("");
    Panel5->SetBevelOuter(vcl::TBevelCut::bvNone);
    GroupBox1 = new vcl::TGroupBox(this);
    // Panel5's children count from zero, and the outer counter, 2 after Panel5, is restored so
    // ParamPageControl gets 2.
    const int afterPanel5 = tab;
    tab = 0;
    place(GroupBox1, Panel5, "GroupBox1", 0, 0, 522, 64, vcl::TAlign::alClient);
    GroupBox1->SetCaption(" Период ");
    ScrollDateTime = vcl::Create<yma::TScrollDateTime>(this);
    // The date control is the first child of GroupBox1, so the counter restarts once more.
    tab = 0;
    place(ScrollDateTime, GroupBox1, "ScrollDateTime", 8, 18, 400, 38);
    ScrollDateTime->SetSourceReference(YMASourcesReference);
    tab = afterPanel5;
    ParamPageControl = new vcl::TPageControl(this);
    place(ParamPageControl, TabSheet2, "ParamPageControl", 270, 64, 522, 406, vcl::TAlign::alClient);
    TabSheet3 = new vcl::TTabSheet(this);
    TabSheet3->SetName("TabSheet3");
    TabSheet3->SetPageControl(ParamPageControl);
    ReportItemBox = new vcl::TGroupBox(this);
    // ReportItemBox is the client-aligned group box that GetItemBox finds on the first parameter
    // page.
    tab = 0;
    place(ReportItemBox, TabSheet3, "ReportItemBox", 0, 0, 514, 378, vcl::TAlign::alClient);
    ReportItemBox->SetCaption("");

    // The e-mail operations menu.
    pmenuByEmailOperation = new vcl::TPopupMenu(this);
    pmenuByEmailOperation->SetName("pmenuByEmailOperation");
    // Each row holds the field to fill, the name, the caption and the click handler; the separator
    // row has no handler.
    const std::tuple<vcl::TMenuItem**, const char*, const char*, void (TDecoratedMainBaseForm_1::*)(rtl::TObject*)>
        menu[] = {{&pmenuEMailItemViewList, "pmenuEMailItemViewList", "Очередь заданий на отправку",
                   &TDecoratedMainBaseForm_1::pmenuEMailItemViewListClick},
                  {&N2, "N2", "-", nullptr},
                  {&pmenuEMailItemDelReports, "pmenuEMailItemDelReports", "Удалить подготовленные отчеты",
                   &TDecoratedMainBaseForm_1::pmenuEMailItemDelReportsClick},
                  {&pmenuEMailItemCancelSend, "pmenuEMailItemCancelSend", "Отменить задания",
                   &TDecoratedMainBaseForm_1::pmenuEMailItemCancelSendClick}};
    for (const auto& [target, name, caption, handler] : menu) {
        auto* item = new vcl::TMenuItem(this);
        item->SetName(name);
        item->SetCaption(caption);
        // A null handler leaves OnClick unset, as for the separator "-".
        if (handler) item->OnClick = vcl::TNotifyEvent(this, handler);
        pmenuByEmailOperation->Items()->Add(item);
        *target = item;
    }

    // The two actions of the bottom bar.
    actSendReports = new vcl::TAction(this);
    actSendReports->SetName("actSendReports");
    actSendReports->SetActionList(ActionList1);
    actSendReports->SetCaption("Отправить");
    actSendReports->SetEnabled(false);
    actSendReports->SetVisible(false);
    actSendReports->OnExecute = vcl::TNotifyEvent(this, &TDecoratedMainBaseForm_1::actSendReportsExecute);
    actRunReports = new vcl::TAction(this);
    actRunReports->SetName("actRunReports");
    actRunReports->SetActionList(ActionList1);
    actRunReports->SetCaption("Просмотр");
    actRunReports->OnExecute = vcl::TNotifyEvent(this, &TDecoratedMainBaseForm_1::actRunReportsExecute);
    // The buttons take their caption and their enabled and visible state from these actions.
    RepBtn->SetAction(actRunReports);
    btnByEmail->SetAction(actSendReports);
    ActionList1->OnUpdate = vcl::TActionEvent(this, &TDecoratedMainBaseForm_1::ActionList1Update);

    // A one-row placeholder the derived windows replace.
    OraQuery1->SetSQLText("SELECT '' as &shema,\n'+' as RCHECK\nFROM sys.dual\nwhere rownum <=1");
    OraPackage1 = new ora::TOraPackage(this);
    OraPackage1->SetName("OraPackage1");
    OraPackage1->SetPackageName("XXX.TEMP_SELECT_PACK");
    opMENUPACK = new ora::TOraPackage(this);
    opMENUPACK->SetName("opMENUPACK");
    opMENUPACK->SetPackageName("xx.MENUPACK");

    OnCreate = vcl::TNotifyEvent(this, &TDecoratedMainBaseForm_1::FormCreate);
    OnShow = vcl::TNotifyEvent(this, &TDecoratedMainBaseForm_1::FormShow);
    OnDestroy = vcl::TNotifyEvent(this, &TDecoratedMainBaseForm_1::FormDestroy);
}

// Creates the result lists: SavedList and NotSavedList are sorted, and the others keep insertion
// order.
void TDecoratedMainBaseForm_1::FormCreate(rtl::TObject*) {
    auto sorted = [] {
        auto l = std::make_unique<rtl::TStringList>();
        l->SetSorted(true);
        return l;
    };
    SavedList = sorted();
    NotSavedList = sorted();
    NoDataList = std::make_unique<rtl::TStringList>();
    NotCreatedList = std::make_unique<rtl::TStringList>();
    RefusedList = std::make_unique<rtl::TStringList>();
    HeaderList = std::make_unique<rtl::TStringList>();
    DescriptionList = std::make_unique<rtl::TStringList>();
    FormatNames = std::make_unique<rtl::TStringList>();
    ReportParams = std::make_unique<TMyParams>();
    NameFieldName = "NAME";
    // Server-side mass checking is offered only for queries with at least this many records, as
    // tested in CanMassCheck.
    MinServerCheckRecords = 50;
    ST_RepHeader->SetCaption("");
    MainPageControl->SetActivePageIndex(0);
    // The frame's handlers go in front of those the derived window gave the list.
    savedItemClick_ = RepItemBox->OnClick;
    RepItemBox->OnClick = vcl::TNotifyEvent(this, &TDecoratedMainBaseForm_1::RepItemBoxClick);
    savedItemClickCheck_ = RepItemBox->OnClickCheck;
    RepItemBox->OnClickCheck = vcl::TNotifyEvent(this, &TDecoratedMainBaseForm_1::RepItemBoxClickCheck);
    savedItemWheel_ = RepItemBox->OnMouseWheel;
    // Each replacement calls the saved handler, so the derived window's handlers still run after
    // the frame's work.
    RepItemBox->OnMouseWheel = vcl::TMouseWheelEvent(this, &TDecoratedMainBaseForm_1::RepItemBoxMouseWheel);
    rtl::Variant filtered;
    try {
        // Reads this window's ShowFiltered setting under Shema as a boolean, with false as the
        // default.
        GetSetting(Shema, Name(), "ShowFiltered", filtered, nullptr, stBoolean, false);
        MainFilterState = filtered.AsBoolean();
    } catch (const std::exception&) {
        MainFilterState = false;  // a damaged setting is no reason to refuse the window
    }
}

// The base texts are set first, then this frame's captions and hints in the user's language.
void TDecoratedMainBaseForm_1::SetupTexts() {
    TMainBaseForm::SetupTexts();
    const res::TAplResString items[] = {rstrSelected, rstrUnSelected, rstrAll, rstrPreviouslySelected};
    // At most as many items as the box holds, and no more than four, are replaced; with the three
    // items made here, the fourth string stays unused.
    for (int i = 0; i < SelectionBox->Items()->Count() && i < 4; ++i)
        SelectionBox->Items()->SetStrings(i, TranslateAplText(items[i]));
    SelectionBox->SetCaption(" " + TranslateAplText(rstrIntoReport) + " ");
    TabSheet2->SetCaption(TranslateAplText(rstrReportsParams));
    GroupBox1->SetCaption(" " + TranslateAplText(rstrPeriod) + " ");
    SelBtn->SetHint(TranslateAplText(rstr_to_SelectAll));
    DisSelBtn->SetHint(TranslateAplText(rstr_to_Unselect));
    InvertBtn->SetHint(TranslateAplText(rstr_to_InvertSelect));
    actSendReports->SetCaption(TranslateAplText(rstr_to_Send));
    pmenuEMailItemViewList->SetCaption(TranslateAplText(rstrJobsStackOfSending));
    pmenuEMailItemDelReports->SetCaption(TranslateAplText(rstr_to_DelPreparedReports));
    pmenuEMailItemCancelSend->SetCaption(TranslateAplText(rstr_to_DelJobs));
    ScrollDateTime->SetFormat(yma::GetLocaleDateTimeFormat());
    ST_RepHeader->Font()->SetColor(clHotCaption);
    ST_RepHeader->SetColor(clPaleBackground);
    // These components already hold translated texts, so the translation pass must skip them.
    for (vcl::TComponent* c : std::initializer_list<vcl::TComponent*>{TopPanel,
                                                                      sttxtTopPanelL,
                                                                      SelectionBox,
                                                                      TabSheet2,
                                                                      GroupBox1,
                                                                      SelBtn,
                                                                      DisSelBtn,
                                                                      InvertBtn,
                                                                      ST_RepHeader,
                                                                      stSelectedRep,
                                                                      RepBtn,
                                                                      btnByEmail,
                                                                      btnByEmailOperation,
                                                                      actSendReports,
                                                                      actRunReports,
                                                                      ReportItemBox,
                                                                      labRecCount,
                                                                      pmenuEMailItemViewList,
                                                                      pmenuEMailItemDelReports,
                                                                      pmenuEMailItemCancelSend})
        RegisterOwnText(c);
    // Each parameter page and its client-aligned group box are registered too, because their
    // captions come from the report list.
    for (int i = 0; i < ParamPageControl->PageCount(); ++i) {
        vcl::TTabSheet* page = ParamPageControl->Pages(i);
        RegisterOwnText(page);
        for (int k = 0; k < page->ControlCount(); ++k)
            if (auto* box = dynamic_cast<vcl::TGroupBox*>(page->Controls(k));
                box && box->Align() == vcl::TAlign::alClient)
                RegisterOwnText(box);
    }
}

// SetupParamPages hides the tabs and, when the counts match, captions each page's box; then the
// first report is selected.
void TDecoratedMainBaseForm_1::FormShow(rtl::TObject*) {
    SetupParamPages();
    if (RepItemBox->Count() > 0) {
        RepItemBox->SetItemIndex(0);
        if (DescriptionList->Count() > 0) stSelectedRep->SetCaption(DescriptionList->Strings(0));
        TReportObject* o = ReportObject(0);
        // The first report's table row chooses its parameter page, or page 0 when the item has no
        // report object.
        SelectParamPage(o ? o->Number : 0);
        if (!ParamPageControl->ActivePage() && ParamPageControl->PageCount() > 0)
            ParamPageControl->SetActivePageIndex(0);
        if (vcl::TTabSheet* page = ParamPageControl->ActivePage())
            if (vcl::TGroupBox* box = GetItemBox(page)) box->SetCaption(" " + RepItemBox->Items()->Strings(0) + " ");
    }
    LoadPeriod();
    if (ChkStateList) {
        ChkStateList->SetCountLabel(labRecCount);
        ChkStateList->UpdateState();
    }
    // MainFilterState comes from the ShowFiltered setting read in FormCreate.
    if (MainFilterState) FilterGrid();
    // The current data set is opened, if it is closed, before the filter is applied.
    if (CurrentDataSet && !CurrentDataSet->Active()) CurrentDataSet->Open();
    ApplyFilter();
    for (int i = 0; i < pnlFilter->ControlCount(); ++i)
        if (auto* group = dynamic_cast<vcl::TRadioGroup*>(pnlFilter->Controls(i))) FilterRadioButtonClick(group);
    PrepareReportSettings();
    pnlEmailOperation->SetBevelOuter(vcl::TBevelCut::bvNone);
    btnByEmailOperation->SetCaption("");
    UpdateTopPanel();
    RunStart = RunEnd = LastClick = rtl::TDateTime(0.0);
}

void TDecoratedMainBaseForm_1::FormDestroy(rtl::TObject*) {
    // The items are cleared before the report objects are freed, because the list box holds raw
    // pointers to them.
    RepItemBox->Items()->Clear();
    reportObjects_.clear();
    try {
        SetSetting(Shema, Name(), "ShowFiltered", nullptr, rtl::Variant(MainFilterState));
    } catch (const std::exception&) {
        // The window goes whatever the settings file says.
    }
    SavedList.reset();
    NotSavedList.reset();
    NoDataList.reset();
    NotCreatedList.reset();
    RefusedList.reset();
    HeaderList.reset();
    DescriptionList.reset();
    FormatNames.reset();
}

void TDecoratedMainBaseForm_1::BeforeDestruction() {
    // The fast selection works on the window's registry of components: it goes first.
    RCheckingObject.reset();
    TMainBaseForm::BeforeDestruction();
    ReportParams.reset();
}

// ---------------------------------------------------------------- the report list

TReportObject* TDecoratedMainBaseForm_1::ReportObject(int index) const {
    // Returns null for an index outside the list, or for an item without a TReportObject, such as
    // one added by SetReportCaptions.
    if (index < 0 || index >= RepItemBox->Count()) return nullptr;
    return dynamic_cast<TReportObject*>(RepItemBox->Items()->Objects(index));
}

// Lists every table row except the last one; an empty table lists nothing. The row number, not the
// list position, becomes Number, so a report keeps its parameter page even when rights hide
// earlier rows. Example: with rows 0, 1, 2 and a closing row, and row 1 refused, the list shows
// rows 0 and 2 with Numbers 0 and 2.
void TDecoratedMainBaseForm_1::FillReportList(std::span<const TReportDescriptor> table, bool checkRights) {
    RepItemBox->Items()->Clear();
    reportObjects_.clear();
    DescriptionList->Clear();
    const bool translate = (TransFlags & tfRep) != 0;
    auto tr = [&](const char* text) {
        const std::string s = text ? text : "";
        // Captions and descriptions are translated as report texts only when tfRep is set and they
        // contain Cyrillic; a null pointer gives an empty string.
        return translate && rtl::HasCyrillic(s) ? TranslateRepStr(s) : s;
    };
    for (std::size_t row = 0; row + 1 < table.size(); ++row) {
        const TReportDescriptor& d = table[row];
        if (checkRights) {
            const rtl::Variant allowed =
                opMENUPACK->ExecProc("GET_ACTIVE_RIGHTS_REP", {std::string(d.Key ? d.Key : "")});
            // A report is listed only when the rights call returns exactly 1; an empty result
            // counts as refused.
            if (allowed.IsClear() || allowed.AsInteger() != 1) continue;
        }
        auto object = std::make_unique<TReportObject>();
        object->Key = d.Key ? d.Key : "";
        object->Caption = d.Caption ? d.Caption : "";
        object->TransCaption = tr(d.Caption);
        object->ShownCaption = object->TransCaption;
        object->Description = tr(d.Description);
        object->Number = static_cast<int>(row);
        // The item points at the object that reportObjects_ owns, which lives until the list is
        // cleared.
        RepItemBox->Items()->AddObject(object->ShownCaption, object.get());
        DescriptionList->Add(object->Description);
        // Descriptions also go to the phrase list that the translation collection reads.
        if (PhraseList) PhraseList->Add(object->Description);
        reportObjects_.push_back(std::move(object));
    }
}

// Replaces the list with plain captions and no report objects. The descriptions are kept only when
// their count matches the captions: 4 descriptions with 4 captions stay, but 3 captions clear
// them.
void TDecoratedMainBaseForm_1::SetReportCaptions(const rtl::TStringList& captions) {
    const bool keep = captions.Count() == DescriptionList->Count();
    RepItemBox->Items()->Clear();
    reportObjects_.clear();
    for (int i = 0; i < captions.Count(); ++i) RepItemBox->Items()->Add(captions.Strings(i));
    if (!keep) DescriptionList->Clear();
}

void TDecoratedMainBaseForm_1::SetReportDescriptions(const rtl::TStringList& descriptions) {
    DescriptionList->Clear();
    for (int i = 0; i < descriptions.Count(); ++i) DescriptionList->Add(descriptions.Strings(i));
}

// One format name per listed report, all of them the same.
void TDecoratedMainBaseForm_1::SetFormatNames(const std::string& name) {
    FormatNames->Clear();
    for (int i = 0; i < RepItemBox->Count(); ++i) FormatNames->Add(name);
}

vcl::TGroupBox* TDecoratedMainBaseForm_1::GetItemBox(vcl::TTabSheet* page) {
    // A null page fails the assertion.
    rtl::Assert(page != nullptr, "TDecoratedMainBaseForm_1.GetItemBox: tb_sheet=nil", kDecoratedMainBaseForm1Unit, 2518);
    // Returns the first client-aligned group box placed directly on the page, or null.
    for (int i = 0; i < page->ControlCount(); ++i)
        if (auto* box = dynamic_cast<vcl::TGroupBox*>(page->Controls(i)); box && box->Align() == vcl::TAlign::alClient)
            return box;
    return nullptr;
}

void TDecoratedMainBaseForm_1::SelectParamPage(int number) {
    // A negative number or an empty page control leaves the page unchanged, and numbers past the
    // end select the last page: number 7 with 3 pages selects page 2.
    if (number < 0 || ParamPageControl->PageCount() == 0) return;
    if (number >= ParamPageControl->PageCount()) number = ParamPageControl->PageCount() - 1;
    ParamPageControl->SetActivePageIndex(number);
}

void TDecoratedMainBaseForm_1::SetupParamPages() {
    // Every tab is hidden, so pages change only through the report list; the box captions are set
    // only when there is one page per report.
    for (int i = 0; i < ParamPageControl->PageCount(); ++i) ParamPageControl->Pages(i)->SetTabVisible(false);
    if (RepItemBox->Count() != ParamPageControl->PageCount()) return;
    for (int i = 0; i < ParamPageControl->PageCount(); ++i)
        if (vcl::TGroupBox* box = GetItemBox(ParamPageControl->Pages(i)))
            box->SetCaption(RepItemBox->Items()->Strings(i));
}

void TDecoratedMainBaseForm_1::RepItemBoxClick(rtl::TObject* sender) {
    // Shows the chosen report's description and parameter page, with the box captioned by the
    // report name in spaces, then calls the derived window's handler.
    const int index = RepItemBox->ItemIndex();
    if (index >= 0) {
        const std::string caption = " " + RepItemBox->Items()->Strings(index) + " ";
        if (index < DescriptionList->Count()) stSelectedRep->SetCaption(DescriptionList->Strings(index));
        TReportObject* o = ReportObject(index);
        // Without a report object, the list position chooses the page.
        SelectParamPage(o ? o->Number : index);
        if (vcl::TTabSheet* page = ParamPageControl->ActivePage())
            if (vcl::TGroupBox* box = GetItemBox(page)) box->SetCaption(caption);
    }
    if (savedItemClick_) savedItemClick_(sender);
}

void TDecoratedMainBaseForm_1::RepItemBoxClickCheck(rtl::TObject* sender) {
    // Ticking also selects, so the page follows the ticked report.
    RepItemBoxClick(sender);
    if (savedItemClickCheck_) savedItemClickCheck_(sender);
}

void TDecoratedMainBaseForm_1::RepItemBoxDblClick(rtl::TObject*) {
    const int index = RepItemBox->ItemIndex();
    // A double click toggles the tick of an enabled item.
    if (index >= 0 && RepItemBox->ItemEnabled(index)) RepItemBox->SetChecked(index, !RepItemBox->Checked(index));
}

void TDecoratedMainBaseForm_1::RepItemBoxMouseWheel(rtl::TObject* sender, vcl::TShiftState shift, int delta,
                                                    vcl::TPoint pos, bool& handled) {
    // The derived handler runs first, but the frame moves the selection anyway and always marks
    // the event handled. A positive delta moves one item up, any other one item down, and nothing
    // moves at either end.
    if (savedItemWheel_) savedItemWheel_(sender, shift, delta, pos, handled);
    const int next = RepItemBox->ItemIndex() + (delta > 0 ? -1 : 1);
    if (next >= 0 && next < RepItemBox->Count()) {
        RepItemBox->SetItemIndex(next);
        RepItemBoxClick(sender);
    }
    handled = true;
}

// Only enabled items are ticked, while DisSelBtnClick clears every item, enabled or not.
void TDecoratedMainBaseForm_1::SelBtnClick(rtl::TObject*) {
    for (int i = 0; i < RepItemBox->Count(); ++i)
        if (RepItemBox->ItemEnabled(i)) RepItemBox->SetChecked(i, true);
}

void TDecoratedMainBaseForm_1::DisSelBtnClick(rtl::TObject*) {
    for (int i = 0; i < RepItemBox->Count(); ++i) RepItemBox->SetChecked(i, false);
}

void TDecoratedMainBaseForm_1::InvertBtnClick(rtl::TObject*) {
    for (int i = 0; i < RepItemBox->Count(); ++i)
        if (RepItemBox->ItemEnabled(i)) RepItemBox->SetChecked(i, !RepItemBox->Checked(i));
}

// ---------------------------------------------------------------- record list

void TDecoratedMainBaseForm_1::GetSelectionFilter(std::string& text) {
    // Builds the condition on the check field: index 0 gives ticked '+', 1 unticked '-', and
    // anything else, all records or no choice, gives none. Example: with FRCheckFld RCHECK, index
    // 0 gives RCHECK='+'.
    switch (SelectionBox->ItemIndex()) {
        case 0: text = FRCheckFld + "='+'"; break;
        case 1: text = FRCheckFld + "='-'"; break;
        default: text.clear(); break;
    }
}

void TDecoratedMainBaseForm_1::ApplyFilter() {
    // Joins the derived window's two extra filters around the selection filter with AND, skipping
    // empty parts: A, empty, B gives "A AND B".
    std::string parts[3];
    GetExtraFilter0(parts[0]);
    GetSelectionFilter(parts[1]);
    GetExtraFilter1(parts[2]);
    std::string filter;
    for (const std::string& p : parts)
        if (!p.empty()) filter += (filter.empty() ? "" : " AND ") + p;
    // The filter is set only when it has changed, so an unchanged one does not refilter the data
    // set.
    if (CurrentDataSet && filter != CurrentDataSet->Filter()) {
        CurrentDataSet->SetFilter(filter);
        CurrentDataSet->SetFiltered(true);
    }
}

void TDecoratedMainBaseForm_1::SelectionBoxClick(rtl::TObject*) { ApplyFilter(); }

bool TDecoratedMainBaseForm_1::HasCheckedRecords() {
    db::TDataSet* ds = CurrentDataSet;
    // True only for an open, non-empty current data set that has the check field and a record
    // where it is '+'.
    if (!ds || !ds->Active() || ds->IsEmpty()) return false;
    db::TField* check = ds->FindField(FRCheckFld);
    if (!check) return false;
    // Looking for a ticked record must not move the operator's cursor.
    const db::TBookmark here = ds->GetBookmark();
    ds->DisableControls();
    bool found = false;
    try {
        found = ds->Locate(FRCheckFld, std::string("+"));
        // The cursor returns to its saved record after Locate has moved it, if the bookmark is
        // still valid; EnableControls runs on both the normal and the exception path.
        if (found && ds->BookmarkValid(here)) ds->GotoBookmark(here);
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
    return found;
}

void TDecoratedMainBaseForm_1::ShowRecordPage() {
    vcl::TTabSheet* sheet = nullptr;
    // Walks up from the header page control to the MainPageControl tab sheet that holds it, shows
    // that sheet and focuses the control; without such a sheet, the first page is shown.
    for (vcl::TWinControl* p = HeaderPageControl ? HeaderPageControl->Parent() : nullptr; p; p = p->Parent())
        if (auto* s = dynamic_cast<vcl::TTabSheet*>(p); s && s->PageControl() == MainPageControl) {
            sheet = s;
            break;
        }
    if (!sheet) {
        MainPageControl->SetActivePageIndex(0);
        return;
    }
    MainPageControl->SetActivePage(sheet);
    if (HeaderPageControl->CanFocus()) HeaderPageControl->SetFocus();
}

void TDecoratedMainBaseForm_1::GetNameCaption(std::string& text) {
    db::TField* f = CurrentDataSet ? CurrentDataSet->FindField(NameFieldName) : nullptr;
    // The name field's label, or empty when there is no data set or no such field.
    text = f ? f->DisplayLabel() : std::string();
}

void TDecoratedMainBaseForm_1::UpdateTopPanel() {
    std::string caption;
    db::TDataSet* ds = CurrentDataSet;
    // The strip shows the current record's name, or the no-record caption when the data set is
    // closed or empty.
    if (ds && ds->Active() && !ds->IsEmpty()) {
        db::TField* f = ds->FindField(NameFieldName);
        caption = f ? f->DisplayText() : std::string();
    } else {
        GetNoRecordCaption(caption);
    }
    TopPanel->SetCaption(caption);
    std::string label;
    GetNameCaption(label);
    sttxtTopPanelL->SetCaption(label);
}

void TDecoratedMainBaseForm_1::ReportSettings1CurrentRecChange(rtl::TObject*) {
    // Sky blue marks that the report uses the current record, and the strip shows only while the
    // settings report the current record as visible.
    TopPanel->SetColor(ReportSettings1->UseCurrentRecord() ? vcl::clSkyBlue : vcl::clMoneyGreen);
    TopPanel->SetVisible(ReportSettings1->CurrentRecordVisible());
}

void TDecoratedMainBaseForm_1::GetHeaderText(std::string& text) {
    vcl::TTabSheet* page = HeaderPageControl ? HeaderPageControl->ActivePage() : nullptr;
    // The active header page's caption in quotes, or empty.
    text = page ? "\"" + page->Caption() + "\"" : std::string();
}

void TDecoratedMainBaseForm_1::SetHeaderPageControl(vcl::TPageControl* pageControl) {
    // The old control's OnChange is restored before the new one is hooked, so only one page
    // control is chained at a time; passing null unhooks it and hides the header.
    if (HeaderPageControl == pageControl) return;
    if (HeaderPageControl) HeaderPageControl->OnChange = savedHeaderChange_;
    HeaderPageControl = pageControl;
    savedHeaderChange_ = nullptr;
    if (pageControl) {
        savedHeaderChange_ = pageControl->OnChange;
        pageControl->OnChange = vcl::TNotifyEvent(this, &TDecoratedMainBaseForm_1::HeaderPageChange);
        std::string text;
        GetHeaderText(text);
        ST_RepHeader->SetCaption(text);
    }
    ST_RepHeader->SetVisible(pageControl != nullptr);
}

void TDecoratedMainBaseForm_1::HeaderPageChange(rtl::TObject* sender) {
    // The saved handler runs before the header text is refreshed.
    if (savedHeaderChange_) savedHeaderChange_(sender);
    std::string text;
    GetHeaderText(text);
    ST_RepHeader->SetCaption(text);
}

// ---------------------------------------------------------------- period

rtl::TDateTime TDecoratedMainBaseForm_1::GetBeginDate() { return ScrollDateTime->BeginDate(); }
void TDecoratedMainBaseForm_1::SetBeginDate(rtl::TDateTime value) { ScrollDateTime->SetBeginDate(value); }
rtl::TDateTime TDecoratedMainBaseForm_1::GetEndDate() { return ScrollDateTime->EndDate(); }
void TDecoratedMainBaseForm_1::SetEndDate(rtl::TDateTime value) { ScrollDateTime->SetEndDate(value); }

void TDecoratedMainBaseForm_1::LoadPeriod() {
    rtl::TDateTime begin, end;
    // The period saved under Shema fills the date control.
    GetReportPeriod(Shema, begin, end);
    ScrollDateTime->SetPeriod(begin, end);
}

// ---------------------------------------------------------------- overrides of the bases

void TDecoratedMainBaseForm_1::BeforeSetCurrentDataSet(ora::TOraQuery* dataSet) {
    // The assertions fail on a null data set or an empty FRCheckFld, and, once fields exist, on a
    // missing check field or one that is not a data field.
    TMainBaseForm::BeforeSetCurrentDataSet(dataSet);
    const std::string head = "TDecoratedMainBaseForm_1.BeforeSetCurrentDataSet: CurrentDataSet := ";
    rtl::Assert(dataSet != nullptr, head + "nil", kDecoratedMainBaseForm1Unit, 2256);
    const std::string named = head + dataSet->Name();
    rtl::Assert(!FRCheckFld.empty(), named + "\r\nvar FRCheckFld is not define", kDecoratedMainBaseForm1Unit, 2258);
    // A query whose fields come from its statement has none before it opens.
    if (dataSet->FieldCount() == 0) return;
    db::TField* field = dataSet->FindField(FRCheckFld);
    rtl::Assert(field != nullptr, named + ", \"" + FRCheckFld + "\" field not found", kDecoratedMainBaseForm1Unit, 2260);
    rtl::Assert(field->FieldKind() == db::TFieldKind::fkData, named + " , " + FRCheckFld + ".FieldKind <> fkData",
                kDecoratedMainBaseForm1Unit, 2261);
}

void TDecoratedMainBaseForm_1::CreateRuntimeComponents() {
    TMainBaseForm::CreateRuntimeComponents();
    // Built after the base runtime components, because it takes Session, Shema and ScrollList.
    RCheckingObject = std::make_unique<TRCheckingObject>(Session, Shema, ScrollList.get());
    RCheckingObject->SetupQueries();
    KeyFieldName = "ROWID_QUERY";
}

bool TDecoratedMainBaseForm_1::CanMassCheck(ora::TOraQuery* query, int kind) {
    // Server checking needs the feature enabled and an open query with at least
    // MinServerCheckRecords records, 50 by default. The query's SQL must be at most 3993
    // characters, and the checking object must accept it; only then does the base decide.
    if (!ServerCheckEnabled || !RCheckingObject || !query) return false;
    if (!query->Active() || query->RecordCount() < MinServerCheckRecords) return false;
    if (RCheckingObject->GetQuerySQL(query).size() > 3993) return false;
    if (!RCheckingObject->CanRChecking(query)) return false;
    return TMainBaseForm::CanMassCheck(query, kind);
}

void TDecoratedMainBaseForm_1::GetMassCheckHandler(ora::TOraQuery* query, int kind, TMassHandler& handler) {
    handler = nullptr;
    // Only kinds 0, 1 and 3 run on the server; other kinds get no handler.
    if (kind != 0 && kind != 1 && kind != 3) return;
    // The query and kind are kept for MassCheckRun, which the handler calls later; a newer request
    // replaces them.
    massQuery_ = query;
    massKind_ = kind;
    handler = TMassHandler(this, &TDecoratedMainBaseForm_1::MassCheckRun);
}

void TDecoratedMainBaseForm_1::GetMassAfterHandler(ora::TOraQuery*, int kind, TMassHandler& handler) {
    handler = nullptr;
    if (kind == 0 || kind == 1 || kind == 3) handler = TMassHandler(this, &TDecoratedMainBaseForm_1::MassNothing);
}

void TDecoratedMainBaseForm_1::MassCheckRun(db::TDataSet*) {
    ora::TOraQuery* q = massQuery_;
    if (!q || !RCheckingObject) return;
    RCheckingObject->RunRCHECK(q, massKind_);
    // The ticks are the server's now: the query reads them again.
    if (RCheckingObject->IsRegistered(q->Name())) {
        if (!q->FetchAll()) {
            q->Close();
            q->SetFetchAll(true);
            q->Open();
        } else {
            q->Refresh();
        }
    } else {
        if (q->FetchAll()) q->SetFetchAll(false);
        q->Refresh();
    }
}

void TDecoratedMainBaseForm_1::PrepareQueryMacros(ora::TOraQuery* query, ora::TMacro& macro) {
    TMainBaseForm::PrepareQueryMacros(query, macro);
    if (rtl::SameText(macro.Name(), "GUID_SERVICE")) {
        // The GUID is read once per process into a static, so every window and every query gets
        // the first value.
        static const std::string guid = GetServiceGUID();
        macro.SetAsString(guid);
    } else if (rtl::SameText(macro.Name(), "NAME_QUERY")) {
        // NAME_QUERY takes the name of the query being prepared.
        macro.SetAsString(query->Name());
    }
}

void TDecoratedMainBaseForm_1::SetupLabel(vcl::TLabel* label) {
    // Only a label whose caption is the %NoRepParams marker gets the no-parameters note; all other
    // labels go to the base.
    if (!rtl::SameText(label->Caption(), "%NoRepParams")) {
        TMainBaseForm::SetupLabel(label);
        return;
    }
    label->SetCaption(TranslateAplText(rstr_msg_NoReportParams));
    // Centred on its box once the box has its width; a box not laid out yet would put
    // the note off its left edge, so it keeps the place the page gave it.
    if (vcl::TWinControl* parent = label->Parent(); parent && parent->Width() > label->Width())
        label->SetLeft((parent->Width() - label->Width()) / 2);
    // Registered so the translation pass keeps the note already translated; for example, a note
    // 200 wide in a box 500 wide is placed at left 150.
    RegisterOwnText(label);
}

void TDecoratedMainBaseForm_1::BeforeCloseSave() {
    // The base saves first; then the period, the closing date, the short style and the report
    // settings are stored under Shema.
    TMainBaseForm::BeforeCloseSave();
    SetPeriodStart(Shema, GetBeginDate());
    SetPeriodEnd(Shema, GetEndDate());
    SetClosingDate(Shema, rtl::Date());
    SetSetting(Shema, Name(), ReportSettings1->Name(), nullptr, rtl::Variant(ReportSettings1->ShortStyle()));
    SaveReportSettings(Shema, *ReportSettings1);
}

void TDecoratedMainBaseForm_1::ApplyRunMode() {
    struct TModeLook {
        const res::TAplResString* Caption;
        int Picture;
    };
    // The looks follow the order of the report modes: view, save and prepare, each with its
    // picture number.
    static const TModeLook looks[] = {{&rstr_to_View, 55}, {&rstr_to_Save, 65}, {&rstr_to_Prepare, 66}};
    const TModeLook& look = looks[static_cast<int>(ReportSettings1->RepMode())];
    actRunReports->SetCaption(TranslateAplText(*look.Caption));
    // The picture changes only when the resource library is loaded, while the caption always
    // changes.
    if (YMAResLibHandle()) RepBtn->SetGlyph(look.Picture);
}

void TDecoratedMainBaseForm_1::ReportSettings1ChangeMode(rtl::TObject*) { ApplyRunMode(); }

void TDecoratedMainBaseForm_1::LoadPictures() {
    TMainBaseForm::LoadPictures();
    // The run button takes the look of the mode that is set when the pictures load.
    ApplyRunMode();
    btnByEmail->SetGlyph(64);
}

void TDecoratedMainBaseForm_1::AfterTranslate() {
    // After the translation pass, the header text and the name label are rebuilt from their
    // sources.
    TMainBaseForm::AfterTranslate();
    std::string text;
    if (HeaderPageControl) {
        GetHeaderText(text);
        ST_RepHeader->SetCaption(text);
    }
    GetNameCaption(text);
    sttxtTopPanelL->SetCaption(text);
}

void TDecoratedMainBaseForm_1::WndProc(vcl::TMessage& message) {
    // The low four bits of wParam are masked before comparing with SC_MAXIMIZE, as system commands
    // need. Maximizing is then done by hand: the window spans the work area's width, keeps its top
    // and height, and the message goes no further.
    if (message.Msg == vcl::WM_SYSCOMMAND && (message.WParam & 0xFFF0) == vcl::SC_MAXIMIZE) {
        SetWindowState(vcl::TWindowState::wsMaximized);
        const vcl::TRect area = vcl::Screen()->WorkAreaRect();
        SetBounds(area.Left, Top(), area.Right - area.Left, Height());
        message.Result = 0;
        return;
    }
    TMainBaseForm::WndProc(message);
}

void TDecoratedMainBaseForm_1::actRunReportsExecute(rtl::TObject*) { RunReports(); }
