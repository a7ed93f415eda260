// The card window's record pages: the page change and group mode, the filters, the
// client cards that follow the client, navigation between a card and its client, ticking
// by a condition, the detail panels, the grid colours, the e-mail address of a record,
// and what a report run gets from the pages: the report data set and the card list.
#include "R_Cards/uFrm_Cards.h"

#include "ComUnits/uBaseFormSettings.h"
#include "ComUnits/uComDBFormLibInt.h"
#include "ComUnits/uComFormLibInt.h"
#include "ComUnits/uComFunctions.h"
#include "ComUnits/uParams.h"
#include "R_Cards/uEXLBaseRuvRep_Card.h"
#include "R_Cards/uRuvCrd_ComRepParams.h"
#include "FormReposit/uOracleBaseTypes.h"
#include "ora/OraPackage.h"
#include "ora/OraStoredProc.h"
#include "res/Ucomlanguages.h"
#include "res/Ucomresources.h"
#include "rtl/Exceptions.h"
#include "rtl/FloatToText.h"
#include "rtl/Strings.h"
#include "vcl/CheckLst.h"
#include "vcl/ComCtrls.h"
#include "vcl/StdCtrls.h"
#include "vcl/UserInterface.h"

RTL_DEFINE_CLASS(TFrm_Cards, TDecoratedMainBaseForm_RUV)

namespace {

constexpr const char* kFrmCardsUnit = "R_Cards/uFrm_Cards";
// Used for cards in state 2 and for clients whose IN_WORK is 0.
constexpr vcl::TColor kLightRed = 0xC7C7E9;
// Used for cards in state 3.
constexpr vcl::TColor kGreyBeige = 0xBECDD1;
// The data type of the report's cards in the server's temporary list.
constexpr const char* kCardSelType = "card_sel";

// Deleter that lets a unique_ptr release an rtl object through TObject::Free; GetReportDataSet
// uses it for its temporary stored procedure.
struct TFreeObject {
    void operator()(rtl::TObject* o) const { rtl::TObject::Free(o); }
};

// False for a null, closed or empty data set. The methods below test this before they read a field
// or take a bookmark.
bool HasRecords(const db::TDataSet* ds) { return ds && ds->Active() && !ds->IsEmpty(); }

// Moves the focus to the control when it can take it.
void Focus(vcl::TWinControl* control) {
    if (control && control->CanFocus()) control->SetFocus();
}

// The filter expression of a radio group's choice (item 2, "Все", adds nothing).
struct TFilterChoice {
    // First is the expression for item 0 and Second for item 1; any other index adds no term.
    const char* First;
    const char* Second;
};

}  // namespace

TFrm_Cards::TFrm_Cards(const std::string& accessMode, TServiceHost* host, const std::string& serviceGUID,
                       const std::string& iconName)
    : TDecoratedMainBaseForm_RUV(accessMode, host, serviceGUID, iconName) {}

TFrm_Cards::~TFrm_Cards() = default;

// ---------------------------------------------------------------- life

void TFrm_Cards::FormCreate(rtl::TObject* sender) {
    TDecoratedMainBaseForm_RUV::FormCreate(sender);
    // The report list is filled first, so the two loops below copy the captions and descriptions
    // of exactly those reports.
    FillReportList(std::span<const TReportDescriptor>(kCardReports), false);
    SetFormatNames("Excel");
    EXLCaptions.Clear();
    EXLDescriptions.Clear();
    for (int i = 0; i < RepItemBox->Count(); ++i) EXLCaptions.Add(RepItemBox->Items()->Strings(i));
    for (int i = 0; i < DescriptionList->Count(); ++i) EXLDescriptions.Add(DescriptionList->Strings(i));
    // Every list made here is reset in FormDestroy.
    CardList = std::make_unique<TDBItemList>();
    for (auto* list :
         {&PosList, &SrvList, &SrvListCard, &POSMonthTurnoverList, &ShemCardList, &ServiceOilList, &ServiceGoodsList})
        *list = std::make_unique<TDBItemList>();
    // Each of the two detail panels gets its own header panel, pinned at the top.
    for (TDetailPanel* d : {&PanelCrd_Detail1, &PanelCrd_Detail2}) {
        d->Header = CreateTopControlPanel(d->Panel, TranslateAplText(rstr_Information),
                                          TranslateAplText(rstr_DetailInfoToCard));
        d->Header->FixedTop = 0;
    }
    RepParamsCreate(this);
}

void TFrm_Cards::FormShow(rtl::TObject* sender) {
    TDecoratedMainBaseForm_RUV::FormShow(sender);
    MainPageControl->SetActivePageIndex(0);
    PageControlCards->SetActivePageIndex(0);
    // The first report is selected and its click handler is called directly, so the report
    // settings match item 0 from the start.
    if (RepItemBox->Count() > 0) {
        RepItemBox->SetItemIndex(0);
        RepItemBoxClick(RepItemBox);
    }
    ServerCheckEnabled = true;
    ReportSettings1->SetRepMode(yma::TRepMode::rmdPreview);
    // Addresses come only from choice 1 (see GetRecordEMail), and choice 0 cannot be picked.
    rdgrpEMail->SetItemIndex(1);
    rdgrpEMail->Buttons(0)->SetEnabled(false);
    if (CurrentDataSet && !CurrentDataSet->Active()) CurrentDataSet->Open();
    if (!OraQueryClient->Active()) OraQueryClient->Open();
    UpdateTopPanel();
    // Marked dirty so the first report run collects the ticked cards.
    CardListDirty = true;
    SetupParams();
    ReportSettings1->AddControl(yma::TRepMode::rmdByEmail, rdgrpEMail);
    SetHeaderPageControl(PageControlCards);
    // Run by hand so the first page's data set, filters and focus are set even though no page
    // change took place.
    PageControlCardsChange(PageControlCards);
}

void TFrm_Cards::FormDestroy(rtl::TObject* sender) {
    TDecoratedMainBaseForm_RUV::FormDestroy(sender);
    CardList.reset();
    for (auto* list :
         {&PosList, &SrvList, &SrvListCard, &POSMonthTurnoverList, &ShemCardList, &ServiceOilList, &ServiceGoodsList})
        list->reset();
}

// ---------------------------------------------------------------- pages

void TFrm_Cards::SetGroupMode(bool group) {
    vcl::TTabSheet* page = PageControlCards->ActivePage();
    // The page is switched only when it disagrees with the mode. PageControlCardsChange calls back
    // here with a matching mode, so that nested call switches nothing and the recursion ends.
    if (group && page != TS_GRCRD) {
        PageControlCards->SetActivePage(TS_GRCRD);
        PageControlCardsChange(PageControlCards);
    } else if (!group && page == TS_GRCRD) {
        PageControlCards->SetActivePage(TS_CRD);
        PageControlCardsChange(PageControlCards);
    }
    // The ISGroup parameter follows the mode, which keeps the agreement that GetIS_Group asserts.
    if (TMyParam* p = ReportParams ? ReportParams->FindParam("ISGroup") : nullptr) p->SetAsBoolean(group);
}

bool TFrm_Cards::GetIS_Group() {
    const bool onPage = PageControlCards->ActivePage() == TS_GRCRD;
    const bool inParams = ReportParams->ParamByName("ISGroup")->AsBoolean();
    // The page and the ISGroup parameter must agree; the page is what gets returned.
    rtl::Assert(onPage == inParams,
                "TFrm_Cards.GetIS_Group: vIS_Group1<>vIS_Group2 incorrect into(from) card group(check sources)!!!\n"
                "check PageControlCardsChange",
                kFrmCardsUnit, 846);
    return onPage;
}

void TFrm_Cards::PageControlCardsChange(rtl::TObject*) {
    vcl::TTabSheet* page = PageControlCards->ActivePage();
    // Each branch sets the group mode, opens its queries and names one current data set. On the
    // client page the clients open first, because ReopenClientCards reads the current client.
    if (page == TS_CLNT) {
        SetGroupMode(false);
        if (!OraQueryClient->Active()) OraQueryClient->Open();
        if (!OraQueryClientCards->Active()) ReopenClientCards();
        SetCurrentDataSet(OraQueryClientCards);
        Focus(DBGridClient);
        SelectionBox_ClntInWork->SetVisible(true);
        // Links the client cards to the clients as their child in the check-state list, but only
        // when that list already tracks the clients.
        if (ChkStateList && ChkStateList->IndexOf(OraQueryClient) >= 0)
            ChkStateList->SetChildDS(OraQueryClient, OraQueryClientCards);
    } else if (page == TS_GRCRD) {
        SetGroupMode(true);
        Focus(DBGrid_CrdGroup);
        // Groups, subgroups and items are opened in that order; the items are the page's current
        // data set.
        for (ora::TOraQuery* q : {Q_CrdGroup, Q_CrdSubGroup, Q_SubGroupItems})
            if (!q->Active()) q->Open();
        SetCurrentDataSet(Q_SubGroupItems);
        SelectionBox_ClntInWork->SetVisible(false);
    } else {
        SetGroupMode(false);
        if (!OraQuery1->Active()) OraQuery1->Open();
        SetCurrentDataSet(OraQuery1);
        Focus(DBGridCards);
        SelectionBox_ClntInWork->SetVisible(false);
    }
    ReportSettings1->SetHeight(0);
    // Passing nullptr re-applies the filters of whichever page is now active.
    SelectionBoxClick(nullptr);
    UpdateTopPanel();
}

void TFrm_Cards::MainPageControlChange(rtl::TObject*) {
    // Any change of the main page makes the next report run collect the cards again.
    CardListDirty = true;
    if (MainPageControl->ActivePageIndex() == 0) PageControlCardsChange(PageControlCards);
}

// ---------------------------------------------------------------- filters

void TFrm_Cards::FilterQuery(ora::TOraQuery* query, std::initializer_list<vcl::TRadioGroup*> groups) {
    // Maps each radio-group member to its two expressions. Only groups passed in contribute, and
    // the terms are joined in table order. Example: SelectionBox at 0 and SelectionBox_Crd at 1
    // give "RCHECK = '+' AND ID_CARD_STATE <> 1".
    static const std::pair<vcl::TRadioGroup * TFrm_Cards::*, TFilterChoice> choices[] = {
        {&TFrm_Cards::SelectionBox, {"RCHECK = '+'", "RCHECK = '-'"}},
        {&TFrm_Cards::SelectionBox_Crd, {"ID_CARD_STATE = 1", "ID_CARD_STATE <> 1"}},
        {&TFrm_Cards::SelectionBox_Clnt, {"WHO = 1", "WHO = 0"}},
        {&TFrm_Cards::SelectionBox_ClntInWork, {"IN_WORK = 1", "IN_WORK = 0"}}};
    std::string text;
    for (const auto& [member, choice] : choices) {
        vcl::TRadioGroup* group = this->*member;
        if (std::find(groups.begin(), groups.end(), group) == groups.end()) continue;
        FilterRadioButtonClick(group);
        const int item = group->ItemIndex();
        const char* expression = item == 0 ? choice.First : item == 1 ? choice.Second : nullptr;
        if (expression) text += (text.empty() ? "" : " AND ") + std::string(expression);
    }
    // The filter text is changed only while filtering is off, and only when it differs. Filtering
    // is then switched on only for non-empty text, so choices that are all "Все" leave the query
    // unfiltered.
    if (text != query->Filter()) {
        query->SetFiltered(false);
        query->SetFilter(text);
    }
    query->SetFiltered(!text.empty());
}

void TFrm_Cards::SelectionBoxClick(rtl::TObject* sender) {
    TDecoratedMainBaseForm_RUV::SelectionBoxClick(sender);
    vcl::TTabSheet* page = PageControlCards->ActivePage();
    // The client page filters its cards by tick and state, and the clients by kind and in-work.
    // The group page filters items by three boxes and subgroups by tick only.
    if (page == TS_CLNT) {
        FilterQuery(OraQueryClientCards, {SelectionBox, SelectionBox_Crd});
        FilterQuery(OraQueryClient, {SelectionBox_Clnt, SelectionBox_ClntInWork});
    } else if (page == TS_GRCRD) {
        FilterQuery(Q_SubGroupItems, {SelectionBox, SelectionBox_Crd, SelectionBox_Clnt});
        FilterQuery(Q_CrdSubGroup, {SelectionBox});
    } else {
        FilterQuery(OraQuery1, {SelectionBox, SelectionBox_Crd, SelectionBox_Clnt});
    }
    UpdateTopPanel();
}

// ---------------------------------------------------------------- the lists' events

void TFrm_Cards::ReopenClientCards() {
    // With no current client the cards are asked for client 0 and WHO 1.
    OraQueryClientCards->Close();
    const bool has = HasRecords(OraQueryClient);
    OraQueryClientCards->ParamByName("PCLIENT_ID")
        .SetAsInteger(has ? OraQueryClient->FieldByName("ID")->GetAsInteger() : 0);
    OraQueryClientCards->ParamByName("PWHO").SetAsInteger(has ? OraQueryClient->FieldByName("WHO")->GetAsInteger() : 1);
    OraQueryClientCards->Open();
}

void TFrm_Cards::OraQueryClientAfterScroll(db::TDataSet*) {
    // Each move on the client list reloads that client's cards.
    ReopenClientCards();
    UpdateTopPanel();
}

void TFrm_Cards::OraQueryClientCalcFields(db::TDataSet* ds) {
    // ID 15 and NAME "X" give "[15] X".
    ds->FieldByName("Caption")->SetAsString("[" + ds->FieldByName("ID")->DisplayText() + "] " +
                                            ds->FieldByName("NAME")->GetAsString());
}

void TFrm_Cards::CardFieldsAfterOpen(db::TDataSet* ds) {
    struct TLabel {
        const char* Name;
        const char* Label;
    };
    static const TLabel cardLabels[] = {{"RCHECK", "В отчет"},
                                        {"NAME", "Гр. номер"},
                                        {"CLIENT_ID", "№ Клиента"},
                                        {"CARRIER", "Держатель"},
                                        {"RUV_TYPE_NAME", "Сх. начисления бонусов"},
                                        {"CARD_STATE", "Состояние"},
                                        {"EXPIRY_DATE", "Срок действия"},
                                        {"CURRENT_BONUS", "Текущий бонус"},
                                        {"MAX_BONUS", "Макс. бонус"},
                                        {"DISCONT_PERCENT", "Процент скидки"},
                                        {"OLD_BONUS", "Предыдущий бонус (ПРМЕС)"},
                                        {"DATE_DELIVERY", "Дата выдачи"}};
    static const TLabel groupLabels[] = {{"ID_SUPERGROUP", "№ Группы"}, {"NAME", "Название"}};
    static const TLabel subgroupLabels[] = {
        {"RCHECK", "В отчет"}, {"ID_SUBGROUP", "№ Подгруппы"}, {"NAME", "Название подгруппы"}};
    // Groups and subgroups have their own tables; every other data set (cards, client cards, group
    // items) gets the card table.
    std::span<const TLabel> labels = cardLabels;
    if (ds == Q_CrdGroup)
        labels = groupLabels;
    else if (ds == Q_CrdSubGroup)
        labels = subgroupLabels;
    // The amount formats below apply only to the card table; group items get "00,.00" and the
    // other card lists "#,##0.00".
    const bool cards = labels.data() == cardLabels;
    const std::string amountFormat = ds == Q_SubGroupItems ? "00,.00" : "#,##0.00";
    for (int i = 0; i < ds->FieldCount(); ++i) {
        db::TField* f = ds->Fields(i);
        const TLabel* found = nullptr;
        // Names match without regard to case. A field absent from the table is hidden.
        for (const TLabel& l : labels)
            if (rtl::SameText(f->FieldName(), l.Name)) found = &l;
        f->SetVisible(found != nullptr);
        if (found) f->SetDisplayLabel(found->Label);
        // Only the four bonus and discount fields receive the number format.
        if (cards && found &&
            (rtl::SameText(f->FieldName(), "CURRENT_BONUS") || rtl::SameText(f->FieldName(), "MAX_BONUS") ||
             rtl::SameText(f->FieldName(), "OLD_BONUS") || rtl::SameText(f->FieldName(), "DISCONT_PERCENT")))
            f->SetDisplayFormat(amountFormat);
    }
}

void TFrm_Cards::ShowDetail(TDetailPanel& d, db::TDataSet* ds) {
    const bool has = HasRecords(ds);
    // Gives an empty caption when the data set has no rows or lacks the field.
    auto text = [&](const char* name) {
        db::TField* f = has ? ds->FindField(name) : nullptr;
        return f ? f->DisplayText() : std::string();
    };
    d.SchemeName->SetCaption(text("RUV_TYPE_NAME"));
    d.SchemeDescription->SetCaption(text("RUV_TYPE_DESCRIPTION"));
    d.CurrentBonus->SetCaption(text("CURRENT_BONUS"));
    d.MaxBonus->SetCaption(text("MAX_BONUS"));
    db::TField* type = has ? ds->FindField("RUV_TYPE") : nullptr;
    // Scheme type 3 shows the previous month's bonus (OLD_BONUS) and its label; any other type, or
    // a missing or null type, shows the discount percent.
    const bool previousMonth = type && !type->IsNull() && type->GetAsInteger() == 3;
    d.ThirdLabel->SetCaption(TranslateAplText(previousMonth ? rstr_BonusPrevMonth : rstr_DiscountPercent) + " :");
    d.Third->SetCaption(text(previousMonth ? "OLD_BONUS" : "DISCONT_PERCENT"));
}

void TFrm_Cards::CardAfterScroll(db::TDataSet* ds) {
    // The cards list feeds panel 1 and the client cards feed panel 2; any other data set only
    // refreshes the top panel.
    if (ds == OraQuery1)
        ShowDetail(PanelCrd_Detail1, ds);
    else if (ds == OraQueryClientCards)
        ShowDetail(PanelCrd_Detail2, ds);
    UpdateTopPanel();
}

// ---------------------------------------------------------------- actions

void TFrm_Cards::actGoClientUpdate(rtl::TObject*) {
    bool enabled = HasRecords(OraQuery1) && HasRecords(OraQueryClient);
    if (enabled) {
        db::TField* state = OraQuery1->FindField("ID_CARD_STATE");
        // Cards in state 100 cannot go to their client. A missing or null state field leaves the
        // action enabled.
        enabled = !state || state->IsNull() || state->GetAsInteger() != 100;
    }
    actGoClient->SetEnabled(enabled);
}

void TFrm_Cards::actGoClientExecute(rtl::TObject*) {
    if (!HasRecords(OraQuery1)) return;
    if (!OraQueryClient->Active()) OraQueryClient->Open();
    // Both values are read before the page changes.
    const rtl::Variant client = OraQuery1->FieldByName("CLIENT_ID")->GetAsVariant();
    const rtl::Variant card = OraQuery1->FieldByName("NAME")->GetAsVariant();
    // An empty client ID, or one not found among the clients, shows a message and leaves the page
    // as it is.
    if (client.IsClear() || !OraQueryClient->Locate("ID", client)) {
        ShowMessageBox(TranslateAplText(rstr_ClientNotFound), TranslateAplText(rstr_msg_RecordNotFound), 2);
        return;
    }
    DBGridClient->SetVisible(true);
    PageControlCards->SetActivePage(TS_CLNT);
    PageControlCardsChange(PageControlCards);
    // The card is sought among the client cards only after the client page has been set up.
    if (OraQueryClientCards->Active()) OraQueryClientCards->Locate("NAME", card);
}

void TFrm_Cards::actGoCardsUpdate(rtl::TObject*) { actGoCards->SetEnabled(HasRecords(CurrentDataSet)); }

void TFrm_Cards::actGoCardsExecute(rtl::TObject*) {
    if (!HasRecords(CurrentDataSet)) return;
    const rtl::Variant card = CurrentDataSet->FieldByName("NAME")->GetAsVariant();
    if (!OraQuery1->Active()) OraQuery1->Open();
    // When the card is not in the cards list, for example because it is filtered out, the page
    // stays.
    if (!OraQuery1->Locate("NAME", card)) return;
    PageControlCards->SetActivePage(TS_CRD);
    PageControlCardsChange(PageControlCards);
}

namespace {
// Pairs a card query with the page it belongs to. A condition action is enabled only while that
// page is active and its query has rows.
struct TConditionTarget {
    ora::TOraQuery* Query;
    vcl::TTabSheet* Page;
};
}  // namespace

void TFrm_Cards::actSelectMetricsUpdate(rtl::TObject* sender) {
    auto* action = static_cast<vcl::TAction*>(sender);
    // Any action other than the cards or clients one maps to the group items.
    const TConditionTarget target = action == actSelectMetricsCards     ? TConditionTarget{OraQuery1, TS_CRD}
                                    : action == actSelectMetricsClients ? TConditionTarget{OraQueryClientCards, TS_CLNT}
                                                                        : TConditionTarget{Q_SubGroupItems, TS_GRCRD};
    action->SetEnabled(HasRecords(target.Query) && PageControlCards->ActivePage() == target.Page);
}

void TFrm_Cards::actSelectMetricsExecute(rtl::TObject* sender) {
    ora::TOraQuery* q = sender == actSelectMetricsCards     ? OraQuery1
                        : sender == actSelectMetricsClients ? OraQueryClientCards
                                                            : Q_SubGroupItems;
    // The dialog works on copies of the period: the window's own stays as it is.
    rtl::TDateTime begin = GetBeginDate(), end = GetEndDate();
    // Ticks the query's rows by a condition keyed on NAME, so the collected card list must be
    // rebuilt.
    GetCardCondition(GetSession(), GetShema(), q, "NAME", begin, end);
    CardListDirty = true;
}

// The grid whose ticks the toolbar buttons change; any page other than the client and group pages
// uses the cards grid.
vcl::TWinControl* TFrm_Cards::TickingGrid() const {
    vcl::TTabSheet* page = PageControlCards->ActivePage();
    if (page == TS_CLNT) return DBGridCardClient;
    if (page == TS_GRCRD) return DBGrid_SubGroup;
    return DBGridCards;
}

// Picks per page the same way as TickingGrid, but returns the query.
ora::TOraQuery* TFrm_Cards::PageCardQuery() const {
    vcl::TTabSheet* page = PageControlCards->ActivePage();
    if (page == TS_CLNT) return OraQueryClientCards;
    if (page == TS_GRCRD) return Q_SubGroupItems;
    return OraQuery1;
}

void TFrm_Cards::CheckButtonClick(rtl::TObject* sender) {
    auto is = [sender](std::initializer_list<vcl::TToolButton*> buttons) {
        return std::find(buttons.begin(), buttons.end(), sender) != buttons.end();
    };
    // 0 ticks all and 1 clears all; any other button, such as the invert ones, gives 3 and
    // inverts.
    const int kind = is({tbCardsCheckAll, tbClientCardsCheckAll, tbSubGroupsCheckAll, tbItemsCheckAll})           ? 0
                     : is({tbCardsUncheckAll, tbClientCardsUncheckAll, tbSubGroupsUncheckAll, tbItemsUncheckAll}) ? 1
                                                                                                                  : 3;
    const bool items = is({tbItemsCheckAll, tbItemsUncheckAll, tbItemsInvert});
    vcl::TWinControl* grid = items ? DBGrid_SubGroupItems : TickingGrid();
    const bool savedServer = ServerCheckEnabled;
    // Server checking is switched on for the grid operation except for the client-cards buttons,
    // which keep the current setting. The saved value is restored on both paths.
    if (!is({tbClientCardsCheckAll, tbClientCardsUncheckAll, tbClientCardsInvert})) ServerCheckEnabled = true;
    try {
        if (kind == 0)
            CheckAllInGrid(grid);
        else if (kind == 1)
            UncheckAllInGrid(grid);
        else
            InvertCheckInGrid(grid);
    } catch (...) {
        ServerCheckEnabled = savedServer;
        throw;
    }
    ServerCheckEnabled = savedServer;
    CardListDirty = true;
}

// ---------------------------------------------------------------- colours

vcl::TColor TFrm_Cards::CardCellColor(db::TDataSet* ds, unsigned state, vcl::TColor gridColor) const {
    // A selected cell keeps the grid's colour even when the set is empty. The client and group
    // colours test for emptiness first.
    if (state & db::gdSelected) return gridColor;
    if (!HasRecords(ds)) return vcl::clBtnFace;
    db::TField* f = ds->FindField("ID_CARD_STATE");
    const int s = f && !f->IsNull() ? f->GetAsInteger() : 0;
    // States 2 and 3 have their own colours, 4 and 100 look disabled, and any other or null state
    // is normal.
    switch (s) {
        case 2: return kLightRed;
        case 3: return kGreyBeige;
        case 4:
        case 100: return vcl::clBtnFace;
        default: return vcl::clWindow;
    }
}

vcl::TColor TFrm_Cards::ClientCellColor(db::TDataSet* ds, unsigned state) const {
    if (!HasRecords(ds)) return vcl::clBtnFace;
    if (state & db::gdSelected) return vcl::clHighlight;
    db::TField* f = ds->FindField("IN_WORK");
    if (f && !f->IsNull() && f->GetAsInteger() == 0) return kLightRed;
    return vcl::clWindow;
}

vcl::TColor TFrm_Cards::GroupCellColor(db::TDataSet* ds, unsigned state) const {
    if (!HasRecords(ds)) return vcl::clBtnFace;
    if (state & db::gdSelected) return vcl::clHighlight;
    return vcl::clWindow;
}

void TFrm_Cards::CardGridDrawCell(rtl::TObject* sender, const vcl::TRect& rect, int dataCol, db::TColumn* column,
                                  unsigned state) {
    auto* grid = static_cast<db::TDBGrid*>(sender);
    db::TField* field = column ? column->Field() : nullptr;
    // When DrawCheckCell has drawn the tick cell, nothing more is painted.
    if (DrawCheckCell(grid, grid->Canvas(), state, rect, field)) return;
    db::TDataSet* ds = grid->DataSet();
    vcl::TColor color = vcl::clWindow;
    if (grid == DBGridClient)
        color = ClientCellColor(ds, state);
    else if (grid == DBGrid_CrdGroup || grid == DBGrid_SubGroup)
        color = GroupCellColor(ds, state);
    else
        color = CardCellColor(ds, state, grid->Color());
    // The brush is set before the default drawing, so the chosen colour fills the cell's
    // background.
    grid->Canvas()->Brush.Color = color;
    grid->DefaultDrawColumnCell(rect, dataCol, column, state);
}

// ---------------------------------------------------------------- overrides

void TFrm_Cards::GetNoRecordCaption(std::string& text) { text = "< " + TranslateAplText(rstrNoCards) + " >"; }

void TFrm_Cards::GetNameField(ora::TOraQuery* query, db::TField*& field) {
    // Card lists are named by card number and subgroups by their ID; any other query goes to the
    // base.
    if (query == OraQuery1 || query == OraQueryClientCards || query == Q_SubGroupItems)
        field = query->FindField("NAME");
    else if (query == Q_CrdSubGroup)
        field = query->FindField("ID_SUBGROUP");
    else
        TDecoratedMainBaseForm_RUV::GetNameField(query, field);
}

void TFrm_Cards::PrintGrid() {
    vcl::TWinControl* focused = ActiveControl();
    // When a master grid has the focus, it is printed with its detail. DBGrid_SubGroup serves as a
    // detail in one pair and as a master in another. Any other focus uses the base printing.
    const std::pair<db::TDBGrid*, db::TDBGrid*> pairs[] = {
        {DBGridClient, DBGridCardClient}, {DBGrid_CrdGroup, DBGrid_SubGroup}, {DBGrid_SubGroup, DBGrid_SubGroupItems}};
    for (const auto& [master, detail] : pairs)
        if (focused == master) {
            GridReport(master->DataSet(), detail->DataSet(), master->Hint(), detail->Hint(), Caption());
            return;
        }
    TDecoratedMainBaseForm_RUV::PrintGrid();
}

bool TFrm_Cards::HasCheckedRecords() {
    // On the group page the answer is true only if some ticked subgroup holds at least one ticked
    // item.
    if (PageControlCards->ActivePage() != TS_GRCRD) return TDecoratedMainBaseForm_RUV::HasCheckedRecords();
    if (!HasRecords(Q_CrdSubGroup)) return false;
    db::TField* subCheck = Q_CrdSubGroup->FieldByName(FRCheckFld);
    const db::TBookmark subHere = Q_CrdSubGroup->GetBookmark();
    // The items' position is saved only when they have rows.
    const db::TBookmark itemHere = HasRecords(Q_SubGroupItems) ? Q_SubGroupItems->GetBookmark() : db::TBookmark{};
    bool found = false;
    // Returns both lists to their saved rows, on the error path too.
    auto restore = [&] {
        if (Q_CrdSubGroup->BookmarkValid(subHere)) Q_CrdSubGroup->GotoBookmark(subHere);
        if (Q_SubGroupItems->Active() && Q_SubGroupItems->BookmarkValid(itemHere))
            Q_SubGroupItems->GotoBookmark(itemHere);
    };
    try {
        // The search stops at the first ticked item found.
        for (Q_CrdSubGroup->First(); !Q_CrdSubGroup->Eof() && !found; Q_CrdSubGroup->Next()) {
            if (!GetCheckFldValue(subCheck)) continue;
            if (!Q_SubGroupItems->Active()) Q_SubGroupItems->Open();
            // If the items lack the check field, that subgroup counts as having nothing ticked.
            db::TField* itemCheck = Q_SubGroupItems->FindField(FRCheckFld);
            for (Q_SubGroupItems->First(); itemCheck && !Q_SubGroupItems->Eof() && !found; Q_SubGroupItems->Next())
                found = GetCheckFldValue(itemCheck);
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return found;
}

db::TDataSet* TFrm_Cards::GetReportDataSet(db::TDataSet* ds, bool allRecords) {
    // The server list of this type and the local copy are emptied first, so a set with no rows
    // yields an empty result and an empty server list.
    opReportTemp->ExecProc("clear_of_datatype", {std::string(kCardSelType)});
    vtTempDS->Close();
    vtTempDS->CreateDataSet();
    if (!HasRecords(ds)) return vtTempDS;
    std::string groupName;
    // Outside the group page the rows carry group -1 and an empty group name.
    double groupId = -1;
    if (PageControlCards->ActivePage() == TS_GRCRD && HasRecords(Q_CrdSubGroup)) {
        groupName = Q_CrdSubGroup->FieldByName("NAME")->GetAsString();
        groupId = Q_CrdSubGroup->FieldByName("ID_SUBGROUP")->GetAsFloat();
    }
    static const char* const copied[] = {"NAME",
                                         "CARRIER",
                                         "DESCRIPTION",
                                         "CLIENT_ID",
                                         "RUV_TYPE",
                                         "RUV_TYPE_NAME",
                                         "RUV_TYPE_DESCRIPTION",
                                         "ID_CARD_STATE",
                                         "MAX_BONUS",
                                         "CURRENT_BONUS",
                                         "OLD_BONUS",
                                         "DISCONT_PERCENT",
                                         "EXPIRY_DATE",
                                         "CARD_STATE",
                                         "WHO"};
    std::vector<std::pair<db::TField*, db::TField*>> map;
    // A source field that is missing maps to null and is skipped when copying. Every target field
    // must exist, since FieldByName is used.
    for (const char* name : copied) map.emplace_back(ds->FindField(name), vtTempDS->FieldByName(name));
    db::TField* name = ds->FieldByName("NAME");
    std::vector<std::string> cards;  // their numbers go to the server's list in one call, not one per card
    // Each copied row is marked as ticked and given the group. Its card number is also queued for
    // the server list.
    auto copy = [&] {
        vtTempDS->Append();
        for (const auto& [from, to] : map)
            if (from && !from->IsNull()) to->SetAsVariant(from->GetAsVariant());
        vtTempDS->FieldByName("RCHECK")->SetAsString("+");
        vtTempDS->FieldByName("ID_GROUP")->SetAsFloat(groupId);
        vtTempDS->FieldByName("Group_Name")->SetAsString(groupName);
        vtTempDS->Post();
        cards.push_back(name->GetAsString());
    };
    auto send = [&] {
        // The procedure exists only for this call and is freed through TFreeObject when the lambda
        // ends.
        std::unique_ptr<ora::TOraStoredProc, TFreeObject> proc(vcl::Create<ora::TOraStoredProc>(nullptr));
        proc->SetSession(GetSession());
        proc->SetStoredProcName(GetShema() + ".RUV_REPORT_TEMP_PACK.INS_X$ARRAY_LIST");
        proc->ParamByName("PLIST").SetAsObject(CardNumberArray(GetSession(), cards, GetShema()));
        proc->ParamByName("PID_GROUP").SetAsFloat(groupId);
        proc->ParamByName("PGROUP_NAME").SetAsString(groupName);
        proc->ParamByName("PCAPTION").SetAsString(std::string());
        proc->ParamByName("PDATA_TYPE").SetAsString(kCardSelType);
        proc->ExecProc();
    };
    // The position is saved and the controls are frozen while the rows are walked; both are
    // restored whether the walk succeeds or fails.
    const db::TBookmark here = ds->GetBookmark();
    ds->DisableControls();
    try {
        // The copy and the server insert share one transaction. Without allRecords only the
        // current row goes. With it, every row of the set is walked: 3 rows give 3 local rows and
        // one call carrying 3 numbers.
        GetSession()->RunInTransaction([&] {
            if (!allRecords) copy();
            else
                for (ds->First(); !ds->Eof(); ds->Next()) copy();
            send();
        });
    } catch (...) {
        if (ds->BookmarkValid(here)) ds->GotoBookmark(here);
        ds->EnableControls();
        throw;
    }
    if (ds->BookmarkValid(here)) ds->GotoBookmark(here);
    ds->EnableControls();
    return vtTempDS;
}

void TFrm_Cards::GetRecordEMail(db::TDataSet* fields, std::string& text) {
    text.clear();
    // Any choice other than 1 shows a notice and leaves the address empty.
    if (rdgrpEMail->ItemIndex() != 1) {
        vcl::ShowMessage(TranslateAplText(rstr_SendToCardAddressNotStipulated));
        return;
    }
    // For client cards the address is the current client's. For other records it is looked up
    // through the record's CLIENT_ID, and a null ID or closed client list leaves it empty.
    if (CurrentDataSet == OraQueryClientCards) {
        if (HasRecords(OraQueryClient)) text = rtl::Trim(OraQueryClient->FieldByName("E_MAIL")->GetAsString());
        return;
    }
    db::TField* client = fields ? fields->FindField("CLIENT_ID") : nullptr;
    if (!client || client->IsNull() || !OraQueryClient->Active()) return;
    const rtl::Variant address = OraQueryClient->Lookup("ID", client->GetAsVariant(), "E_MAIL");
    if (!address.IsClear()) text = rtl::Trim(address.AsString());
}

bool TFrm_Cards::CheckRecord(db::TDataSet* query, std::string& reason) {
    reason.clear();
    (void)query;
    // A record passes unless client cards are current, by-e-mail mode uses each record's own
    // address (choice 1, neither current record nor current address), and the client has no
    // e-mail.
    if (CurrentDataSet != OraQueryClientCards || ReportSettings1->UseCurrentRecord() ||
        !ReportSettings1->ByEmailMode() || rdgrpEMail->ItemIndex() != 1 || ReportSettings1->UseCurrentAddress())
        return true;
    if (HasRecords(OraQueryClient) && !rtl::Trim(OraQueryClient->FieldByName("E_MAIL")->GetAsString()).empty())
        return true;
    reason = TranslateAplText(rstr_EMailAbsent);
    return false;
}

TDBItem* TFrm_Cards::CardItemOf(db::TDataSet* ds) { return CardItemOfFields(ds); }

void TFrm_Cards::BeforeFormReport() {
    TDecoratedMainBaseForm_RUV::BeforeFormReport();
    const TDBItemCreation creation = &TFrm_Cards::CardItemOf;
    // In current-record mode the list holds only that card, and it is also set as the list's
    // current item.
    if (ReportSettings1->UseCurrentRecord()) {
        CardList->Clear();
        if (HasRecords(CurrentDataSet)) {
            CacheCardFields(CurrentDataSet);
            CardList->Add(CardItemOf(CurrentDataSet));
            CardList->CurrentItem.reset(CardItemOf(CurrentDataSet));
        }
        // The list no longer holds the ticked cards: a run without the switch collects
        // them again.
        CardListDirty = true;
    } else if (CardListDirty) {
        CardList->Clear();
        if (!GetIS_Group()) {
            if (HasRecords(CurrentDataSet)) {
                CacheCardFields(CurrentDataSet);
                // Filtering by the check field limits the list to ticked rows. Each
                // TRcheckFiltrate object lives until the end of its block.
                TRcheckFiltrate ticked(CurrentDataSet, CurrentDataSet->FieldByName(FRCheckFld));
                ticked.ApplyAndRemember();
                CardList->DBItemOfDataSet(CurrentDataSet, creation);
            }
        } else if (HasRecords(Q_CrdSubGroup)) {
            if (!Q_SubGroupItems->Active()) Q_SubGroupItems->Open();
            CacheCardFields(Q_SubGroupItems);
            // In group mode both ticked subgroups and ticked items are applied, and cards come
            // from the ticked items of the ticked subgroups.
            TRcheckFiltrate subgroups(Q_CrdSubGroup, Q_CrdSubGroup->FieldByName(FRCheckFld));
            subgroups.ApplyAndRemember();
            TRcheckFiltrate items(Q_SubGroupItems, Q_SubGroupItems->FieldByName(FRCheckFld));
            items.ApplyAndRemember();
            CardList->DBItemsOfGroup(Q_CrdSubGroup, Q_SubGroupItems, "NAME", creation);
        }
        // The rebuilt list is reused by later runs only while TabSheet2 is the main page; on any
        // other page it stays dirty.
        CardListDirty = MainPageControl->ActivePage() != TabSheet2;
    }
    // The field names are refreshed on every run, whether or not the list was rebuilt.
    CardList->FieldNames.Clear();
    for (int i = 0; i < CardFieldNames().Count(); ++i) CardList->FieldNames.Add(CardFieldNames().Strings(i));
}
