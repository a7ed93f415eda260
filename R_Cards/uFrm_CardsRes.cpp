// The card window's form resource: the record pages with their queries, grids, tool bars
// and detail panels, the filter radio groups, the parameter pages of the fourteen
// reports, and the report table.
#include "R_Cards/uFrm_Cards.h"

#include "ComUnits/uBaseFormSettings.h"
#include "ora/OraPackage.h"
#include "vcl/CheckLst.h"
#include "vcl/ComCtrls.h"
#include "vcl/StdCtrls.h"

#include <map>

// The fourteen rows follow the list entry numbers 0 to 13 that FormReport_EXL switches on and that
// CreateParamPages uses for its pages. Each row is an identifier and two texts. The last row, with
// all three strings empty, ends the table.
const TReportDescriptor kCardReports[15] = {
    {"9390B1D2-ADAE-43EA-ADBA-AF68DD646C02", "Отчет по обслуживаниям", "Отчет по обслуживаниям"},
    {"B0B9A827-17FA-4196-B3FE-11C80B3F32F6", "Оборот по обслуживанию", "Оборот по обслуживанию"},
    {"AAC037E6-3153-4F27-9B59-3E07213F60D7", "Оборот по услугам", "Оборот по услугам"},
    {"A449960C-2CBE-4995-8D66-604DF32DFAC2", "Оборот по ТО", "Оборот по ТО"},
    {"30ADB02E-F25A-4522-9D33-F813B26B0DD8", "Текущие бонусы", "Текущие бонусы"},
    {"D6DE3F49-9FF8-47DB-A0E9-7889D61645F5", "Отчет по скидкам", "Отчет по скидкам"},
    {"006FA202-6E2D-4409-A4B4-5577DDF83648", "Обслуживания при изменении скидки", "Обслуживания при изменении скидки"},
    {"FCF5BFD9-06CB-46EB-A879-8E238452E0DD", "Реестр карт", "Реестр карт"},
    {"358338B8-E487-41DA-A645-5D11435B9C62", "Списанные бонусы", "Списанные бонусы"},
    {"8ACB9778-2CAF-4992-B297-321C2D056E13", "Месячные обороты по услугам", "Месячные обороты по услугам"},
    {"BD630F97-B77F-49A3-852D-481DAEC8FCE2", "История групп карт", "История групп карт"},
    {"556DFA09-1047-42C0-982B-82D6DF5C5185", "Необслуженные карты",
     "Список не предъявленных к обслуживанию карт клиента"},
    {"4ABF7E68-C5F1-4BD4-AC59-D0FBDB98AEDE", "Оборот по обслуживанию-2", "Оборот по обслуживанию с учетом схем"},
    {"6696476A-90E7-4E92-BAEF-F0AA0E1C74AD", "Оборот по нефтепродуктам и сопутствующим товарам",
     "Оборот по нефтепродуктам и сопутствующим товарам"},
    {"", "", ""}};

namespace {

// Ticks are not columns of the card view. The outer join to X$ORDER_LINES_REPORT on the service
// GUID, the query name and ROWID_QUERY makes RCHECK '+' when a tick row exists and '-' otherwise.
// &ORDER and &FIELD become "ORDER BY" and the sort column through the query lambda below.
const char* const kCardsSQL =
    "SELECT DECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK,\nCRD.*\n"
    "FROM &shema.v_ruv_card CRD , &SHEMA.X$ORDER_LINES_REPORT X\nWHERE &GUID_SERVICE = X.GUID_SERVICE(+) AND\n"
    "&NAME_QUERY   = X.NAME_QUERY(+) AND\nCRD.ROWID_QUERY = X.ROWID_QUERY(+)\n&ORDER &FIELD";
// The clients list has no RCHECK column, so clients themselves cannot be ticked.
const char* const kClientsSQL = "SELECT * FROM &shema.v_ruv_client\n&ORDER &FIELD";
// This query is the same tick join as the card list, narrowed to one client by :PCLIENT_ID and
// :PWHO.
const char* const kClientCardsSQL =
    "SELECT DECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK,\nCRD.*\nFROM &shema.v_ruv_card CRD,\n"
    "&shema.X$ORDER_LINES_REPORT X\nWHERE CRD.CLIENT_ID=:PCLIENT_ID\nAND CRD.WHO=:PWHO\n"
    "AND &GUID_SERVICE = X.GUID_SERVICE(+)\nAND &NAME_QUERY   = X.NAME_QUERY(+)\nAND CRD.ROWID_QUERY = "
    "X.ROWID_QUERY(+)\n"
    "&ORDER &FIELD";
// Super-groups carry no tick column either; they only drive the subgroup list as its master.
const char* const kGroupsSQL = "SELECT SGR.*\nFROM &shema.V_RUV_CARD_SUPERGROUP SGR\n&ORDER &FIELD";
// Subgroups are tickable through the same join on their own ROWID_QUERY.
const char* const kSubgroupsSQL =
    "SELECT  DECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK,\nSGRP.*\n"
    "FROM &shema.V_RUV_CARD_SUBGROUP SGRP, &SHEMA.X$ORDER_LINES_REPORT X\nWHERE &GUID_SERVICE = X.GUID_SERVICE(+) AND\n"
    "&NAME_QUERY   = X.NAME_QUERY(+) AND\nSGRP.ROWID_QUERY = X.ROWID_QUERY(+)\n&ORDER &FIELD";
// Subgroup items are joined to cards by card name. The columns are listed one by one with the item
// name as GRNUM, and ROWID_QUERY comes from the card, so ticks here are card ticks.
const char* const kItemsSQL =
    "SELECT\nDECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK,\nIT.ID_SUBGROUP,\nIT.NAME AS GRNUM,\nCRD.\"NAME\",\n"
    "CRD.CLIENT_ID,\nCRD.WHO,\nCRD.RUV_TYPE,\nCRD.RUV_TYPE_NAME,\nCRD.RUV_TYPE_DESCRIPTION,\nCRD.ID_CARD_STATE,\n"
    "CRD.card_state,\nCRD.MAX_BONUS,\nCRD.CURRENT_BONUS,\nCRD.OLD_BONUS,\nCRD.DISCONT_PERCENT,\nCRD.EXPIRY_DATE,\n"
    "CRD.CARRIER,\nCRD.\"DESCRIPTION\",\nCRD.ROWID_QUERY\nFROM &shema.V_RUV_CARD_SUBGROUP_ITEMS IT,\n&shema.v_ruv_card "
    "CRD,\n"
    "&SHEMA.X$ORDER_LINES_REPORT X\nWHERE CRD.NAME = IT.\"NAME\"\nAND &GUID_SERVICE = X.GUID_SERVICE(+)\n"
    "AND &NAME_QUERY   = X.NAME_QUERY(+)\nAND CRD.ROWID_QUERY = X.ROWID_QUERY(+)\n&ORDER &FIELD";

// Places a control on its parent with its bounds, alignment and next tab stop.
class TPlacer {
public:
    // Put gives a control its name, parent, bounds and optional alignment in one call. It returns
    // the control with its own type so that callers can go on configuring it.
    template <class T>
    T* Put(T* c, vcl::TWinControl* parent, const char* name, int l, int t, int w, int h,
           vcl::TAlign align = vcl::TAlign::alNone) {
        // The cast to TControl lets one body serve labels, panels and grids alike.
        vcl::TControl* control = c;
        control->SetName(name);
        control->SetParent(parent);
        control->SetBounds(l, t, w, h);
        if (align != vcl::TAlign::alNone) control->SetAlign(align);
        // Tab order is counted per parent. On one parent the first windowed control gets 0 and the
        // next gets 1. Labels take no number. Each TPlacer starts its own counts.
        if (auto* wc = dynamic_cast<vcl::TWinControl*>(control)) wc->SetTabOrder(tab_[parent]++);
        return c;
    }

private:
    // The key is the parent, so controls on different parents number independently.
    std::map<vcl::TWinControl*, int> tab_;
};

}  // namespace

void TFrm_Cards::CreateFormComponents() {
    // The base builds TabSheet1, OraQuery1, pnlFilter, SelectionBox, ActionList1, ReportSettings1
    // and the parameter page control first. Everything below attaches to them, so this call must
    // come first.
    TDecoratedMainBaseForm_RUV::CreateFormComponents();
    SetName("Frm_Cards");
    SetCaption("Отчеты по картам");
    // The card pages are built before the parameter pages, and the form events are hooked last.
    SetBounds(0, 0, 960, 640);
    CreateCardPages();
    CreateParamPages();
    OnCreate = vcl::TNotifyEvent(this, &TFrm_Cards::FormCreate);
    OnShow = vcl::TNotifyEvent(this, &TFrm_Cards::FormShow);
    OnDestroy = vcl::TNotifyEvent(this, &TFrm_Cards::FormDestroy);
}

void TFrm_Cards::CreateCardPages() {
    TPlacer p;
    TabSheet1->SetCaption("Карты");
    MainPageControl->OnChange = vcl::TNotifyEvent(this, &TFrm_Cards::MainPageControlChange);

    // ---- queries and their sources
    auto query = [this](ora::TOraQuery*& q, const char* name, const char* sql, const char* order, bool updatable) {
        // The card list reuses the base's OraQuery1 instead of creating a query, so "OraQuery1" is
        // the one name that is not new. The local cards pointer ends up pointing at it.
        q = name == std::string("OraQuery1") ? OraQuery1 : new ora::TOraQuery(this);
        q->SetName(name);
        q->SetSQLText(sql);
        // With "name" as order, the query ends in "ORDER BY name".
        q->MacroByName("ORDER").SetValue("ORDER BY");
        q->MacroByName("FIELD").SetValue(order);
        q->SetLocalUpdate(updatable);
        // Updatable queries get an update block that does nothing and a default refresh by
        // ROWID_QUERY. The lines below replace the refresh text where the column needs a table
        // alias or the key is another column.
        if (updatable) {
            q->SQLUpdate().SetText("begin\nnull;\nend;");
            q->SQLRefresh().SetText("WHERE\nROWID_QUERY = :ROWID_QUERY");
        }
    };
    auto source = [this](db::TDataSource*& s, const char* name, db::TDataSet* ds) {
        s = new db::TDataSource(this);
        s->SetName(name);
        s->SetDataSet(ds);
    };
    ora::TOraQuery* cards = nullptr;
    query(cards, "OraQuery1", kCardsSQL, "name", true);
    OraQuery1->SQLRefresh().SetText("WHERE\nCRD.ROWID_QUERY = :ROWID_QUERY");
    query(OraQueryClient, "OraQueryClient", kClientsSQL, "ID", true);
    OraQueryClient->SQLRefresh().SetText("WHERE\nID = :ID");
    query(OraQueryClientCards, "OraQueryClientCards", kClientCardsSQL, "NAME", true);
    // These are the starting values before any client row has been current.
    OraQueryClientCards->ParamByName("PCLIENT_ID").SetAsFloat(0);
    OraQueryClientCards->ParamByName("PWHO").SetAsInteger(1);
    OraQueryClientCards->SQLRefresh().SetText("WHERE\nCRD.ROWID_QUERY = :ROWID_QUERY");
    query(Q_CrdGroup, "Q_CrdGroup", kGroupsSQL, "ID_SUPERGROUP", true);
    Q_CrdGroup->SQLRefresh().SetText("WHERE\nID_SUPERGROUP = :ID_SUPERGROUP");
    query(Q_CrdSubGroup, "Q_CrdSubGroup", kSubgroupsSQL, "ID_SUBGROUP", true);
    Q_CrdSubGroup->SQLRefresh().SetText("WHERE\nSGRP.ROWID_QUERY = :ROWID_QUERY");
    query(Q_SubGroupItems, "Q_SubGroupItems", kItemsSQL, "NAME", true);
    Q_SubGroupItems->SQLRefresh().SetText("WHERE\nCRD.ROWID_QUERY = :ROWID_QUERY");
    source(DataSource1, "DataSource1", OraQuery1);
    source(DS_Client, "DS_Client", OraQueryClient);
    source(DS_ClientCards, "DS_ClientCards", OraQueryClientCards);
    source(DS_CrdGroup, "DS_CrdGroup", Q_CrdGroup);
    source(DS_CrdSubGroup, "DS_CrdSubGroup", Q_CrdSubGroup);
    source(DS_SubGroupItems, "DS_SubGroupItems", Q_SubGroupItems);
    // This master-detail chain has subgroups follow the current super-group by ID_SUPERGROUP and
    // items follow the current subgroup by ID_SUBGROUP.
    Q_CrdSubGroup->SetMasterSource(DS_CrdGroup);
    Q_CrdSubGroup->SetMasterFields("ID_SUPERGROUP");
    Q_CrdSubGroup->SetDetailFields("ID_SUPERGROUP");
    Q_SubGroupItems->SetMasterSource(DS_CrdSubGroup);
    Q_SubGroupItems->SetMasterFields("ID_SUBGROUP");
    // The detail field carries the IT alias because kItemsSQL joins three sources.
    Q_SubGroupItems->SetDetailFields("IT.ID_SUBGROUP");

    // The clients list has its fields in the resource, with the calculated caption.
    struct TFieldDef {
        db::TFieldType Type;
        const char* Name;
        int Size;
        const char* Label;
        bool Visible;
    };
    using enum db::TFieldType;
    const TFieldDef clientFields[] = {{ftFloat, "ID", 0, "№ Клиента", true},
                                      {ftString, "NAME", 122, "Название", true},
                                      {ftString, "E_MAIL", 100, "Эл. адрес", true},
                                      {ftInteger, "WHO", 0, "WHO", false},
                                      {ftInteger, "IN_WORK", 0, "IN_WORK", false},
                                      {ftString, "EXT_INFO", 255, "EXT_INFO", false},
                                      {ftString, "ADDRESS", 255, "ADDRESS", false},
                                      {ftString, "PASSPORT", 100, "PASSPORT", false},
                                      {ftString, "DESCRIPTION", 255, "DESCRIPTION", false},
                                      {ftString, "FIELD_FOR_FIND", 100, "FIELD_FOR_FIND", false},
                                      {ftString, "ROWID_QUERY", 40, "ROWID_QUERY", false}};
    for (const TFieldDef& d : clientFields) {
        db::TField* f = db::CreateFieldOfType(d.Type, this);
        f->SetFieldName(d.Name);
        if (d.Size) f->SetSize(d.Size);
        f->SetDisplayLabel(d.Label);
        f->SetVisible(d.Visible);
        f->SetDataSet(OraQueryClient);
    }
    // The calculated Caption, 140 characters and hidden, is filled by OraQueryClientCalcFields on
    // each record.
    db::TField* caption = db::CreateFieldOfType(ftString, this);
    caption->SetFieldName("Caption");
    caption->SetSize(140);
    caption->SetFieldKind(db::TFieldKind::fkCalculated);
    caption->SetDisplayLabel("[№ Клиента] Название");
    caption->SetVisible(false);
    caption->SetDataSet(OraQueryClient);
    OraQueryClient->OnCalcFields = db::TDataSetNotifyEvent(this, &TFrm_Cards::OraQueryClientCalcFields);
    OraQueryClient->AfterScroll = db::TDataSetNotifyEvent(this, &TFrm_Cards::OraQueryClientAfterScroll);
    // AfterOpen reuses the scroll handler, so the first row after opening is treated like a scroll
    // onto it.
    OraQueryClient->AfterOpen = db::TDataSetNotifyEvent(this, &TFrm_Cards::OraQueryClientAfterScroll);
    // All five tickable or master queries share one after-open handler.
    for (ora::TOraQuery* q : {OraQuery1, OraQueryClientCards, Q_SubGroupItems, Q_CrdGroup, Q_CrdSubGroup})
        q->AfterOpen = db::TDataSetNotifyEvent(this, &TFrm_Cards::CardFieldsAfterOpen);
    // The three card lists share one scroll handler, used by both detail panels.
    OraQuery1->AfterScroll = db::TDataSetNotifyEvent(this, &TFrm_Cards::CardAfterScroll);
    OraQueryClientCards->AfterScroll = db::TDataSetNotifyEvent(this, &TFrm_Cards::CardAfterScroll);
    Q_SubGroupItems->AfterScroll = db::TDataSetNotifyEvent(this, &TFrm_Cards::CardAfterScroll);

    opReportTemp = new ora::TOraPackage(this);
    opReportTemp->SetName("opReportTemp");
    opReportTemp->SetPackageName("XXX.RUV_REPORT_TEMP_PACK");

    // vtTempDS mirrors the card columns plus ID_GROUP and Group_Name. NAME is a large integer
    // here. String fields get size 255, except RCHECK, which holds one '+' or '-' character.
    vtTempDS = vcl::Create<db::TClientDataSet>(this);
    vtTempDS->SetName("vtTempDS");
    const std::pair<db::TFieldType, const char*> tempFields[] = {
        {ftLargeint, "NAME"},         {ftString, "RCHECK"},
        {ftString, "CARRIER"},        {ftString, "DESCRIPTION"},
        {ftFloat, "CLIENT_ID"},       {ftInteger, "RUV_TYPE"},
        {ftString, "RUV_TYPE_NAME"},  {ftString, "RUV_TYPE_DESCRIPTION"},
        {ftInteger, "ID_CARD_STATE"}, {ftFloat, "MAX_BONUS"},
        {ftFloat, "CURRENT_BONUS"},   {ftFloat, "OLD_BONUS"},
        {ftFloat, "DISCONT_PERCENT"}, {ftDateTime, "EXPIRY_DATE"},
        {ftString, "CARD_STATE"},     {ftInteger, "WHO"},
        {ftFloat, "ID_GROUP"},        {ftString, "Group_Name"}};
    for (const auto& [type, name] : tempFields) {
        db::TField* f = db::CreateFieldOfType(type, this);
        f->SetFieldName(name);
        if (type == ftString) f->SetSize(std::string(name) == "RCHECK" ? 1 : 255);
        f->SetDataSet(vtTempDS);
    }

    // ---- the filter radio groups under the frame's "В отчет"
    SelectionBox->OnClick = vcl::TNotifyEvent(this, &TFrm_Cards::SelectionBoxClick);
    // The frame's SelectionBox stays first on pnlFilter. The three new groups stack below it at
    // tops 80, 156 and 232, each 73 high with a 3-pixel gap.
    p.Put(SelectionBox, pnlFilter, "SelectionBox", 4, 4, 137, 73);
    auto radios = [&](vcl::TRadioGroup*& g, const char* name, const char* caption2, int top,
                      std::initializer_list<const char*> items) {
        g = p.Put(new vcl::TRadioGroup(this), pnlFilter, name, 4, top, 137, 73);
        g->SetCaption(caption2);
        for (const char* item : items) g->Items()->Add(item);
        // Each group has three items, and index 2 chooses the third, "Все".
        g->SetItemIndex(2);
        // All four groups share SelectionBoxClick, which filters the lists of the active page.
        g->OnClick = vcl::TNotifyEvent(this, &TFrm_Cards::SelectionBoxClick);
    };
    radios(SelectionBox_Crd, "SelectionBox_Crd", "Карты", 80, {"В работе", "Не в работе", "Все"});
    radios(SelectionBox_Clnt, "SelectionBox_Clnt", "Клиенты", 156, {"Фирмы", "Частные лица", "Все"});
    radios(SelectionBox_ClntInWork, "SelectionBox_ClntInWork", "Клиенты", 232, {"В работе", "Не в работе", "Все"});

    // ---- the three record pages
    PageControlCards =
        p.Put(new vcl::TPageControl(this), TabSheet1, "PageControlCards", 0, 0, 807, 582, vcl::TAlign::alClient);
    auto sheet = [this](vcl::TTabSheet*& s, const char* name, const char* caption2) {
        s = new vcl::TTabSheet(this);
        s->SetName(name);
        s->SetPageControl(PageControlCards);
        s->SetCaption(caption2);
    };
    sheet(TS_CRD, "TS_CRD", "Карты");
    sheet(TS_CLNT, "TS_CLNT", "Клиенты");
    sheet(TS_GRCRD, "TS_GRCRD", "Группы карт");
    // Page 0, the cards page, is shown first.
    PageControlCards->SetActivePageIndex(0);
    PageControlCards->OnChange = vcl::TNotifyEvent(this, &TFrm_Cards::PageControlCardsChange);

    // The three "by condition" actions share the same execute and update handlers, and the two "go
    // to cards" buttons share actGoCards.
    auto action = [this](vcl::TAction*& a, const char* name, const char* caption2, int image,
                         void (TFrm_Cards::*execute)(rtl::TObject*), void (TFrm_Cards::*update)(rtl::TObject*)) {
        a = new vcl::TAction(this);
        a->SetName(name);
        a->SetActionList(ActionList1);
        a->SetCaption(caption2);
        a->SetHint(caption2);
        a->SetImageIndex(image);
        a->OnExecute = vcl::TNotifyEvent(this, execute);
        a->OnUpdate = vcl::TNotifyEvent(this, update);
    };
    action(actGoClient, "actGoClient", "Перейти на \"Клиенты\"", 16, &TFrm_Cards::actGoClientExecute,
           &TFrm_Cards::actGoClientUpdate);
    action(actGoCards, "actGoCards", "Перейти на \"Карты\"", 15, &TFrm_Cards::actGoCardsExecute,
           &TFrm_Cards::actGoCardsUpdate);
    action(actSelectMetricsCards, "actSelectMetricsCards", "Выделить по условию", 12,
           &TFrm_Cards::actSelectMetricsExecute, &TFrm_Cards::actSelectMetricsUpdate);
    action(actSelectMetricsClients, "actSelectMetricsClients", "Выделить по условию", 12,
           &TFrm_Cards::actSelectMetricsExecute, &TFrm_Cards::actSelectMetricsUpdate);
    action(actSelectMetricsGroupsCards, "actSelectMetricsGroupsCards", "Выделить по условию", 12,
           &TFrm_Cards::actSelectMetricsExecute, &TFrm_Cards::actSelectMetricsUpdate);

    // Tool bars are top-aligned under their parent's earlier top-aligned controls, and all of them
    // share ImageList1.
    auto toolbar = [&](vcl::TToolBar*& bar, vcl::TWinControl* parent, const char* name, int top) {
        bar = p.Put(new vcl::TToolBar(this), parent, name, 0, top, 800, 24, vcl::TAlign::alTop);
        bar->SetImages(ImageList1);
    };
    // left is the running x of the next button. checkButtons resets it to 0 for each tool bar, and
    // every button moves it 23 pixels on.
    int left = 0;
    auto button = [&](vcl::TToolButton*& b, vcl::TToolBar* bar, const char* name, const char* hint, int image,
                      vcl::TAction* act) {
        b = new vcl::TToolButton(this);
        b->SetName(name);
        b->SetParent(bar);
        b->SetBounds(left, 0, 23, 22);
        left += 23;
        // A button with an action takes its caption, hint and image from the action, so the hint
        // and image arguments only matter for the three tick buttons, which all go to
        // CheckButtonClick.
        if (act) {
            b->SetAction(act);
        } else {
            b->SetHint(hint);
            b->SetCaption(hint);
            b->SetImageIndex(image);
            b->OnClick = vcl::TNotifyEvent(this, &TFrm_Cards::CheckButtonClick);
        }
        b->SetShowHint(true);
    };
    auto checkButtons = [&](vcl::TToolBar* bar, vcl::TToolButton*& all, vcl::TToolButton*& none,
                            vcl::TToolButton*& invert, const std::string& suffix) {
        left = 0;
        button(all, bar, ("tb" + suffix + "CheckAll").c_str(), "Выделить все", 9, nullptr);
        button(none, bar, ("tb" + suffix + "UncheckAll").c_str(), "Снять выделение", 10, nullptr);
        button(invert, bar, ("tb" + suffix + "Invert").c_str(), "Обратить выделение", 11, nullptr);
    };
    // All six grids share CardGridDrawCell, including the ones with no tick column.
    auto grid = [&](db::TDBGrid*& g, vcl::TWinControl* parent, const char* name, const char* hint, db::TDataSource* src,
                    int top, int height, vcl::TAlign align) {
        g = p.Put(new db::TDBGrid(this), parent, name, 0, top, 800, height, align);
        g->SetHint(hint);
        g->SetTabStop(true);
        g->SetDataSource(src);
        g->OnDrawColumnCell = db::TDrawColumnCellEvent(this, &TFrm_Cards::CardGridDrawCell);
    };
    // Every memo shows the DESCRIPTION field of its source and is read-only.
    auto memo = [&](db::TDBMemo*& m, vcl::TWinControl* parent, const char* name, db::TDataSource* src, int top,
                    vcl::TAlign align) {
        m = p.Put(new db::TDBMemo(this), parent, name, 0, top, 800, 40, align);
        m->SetDataSource(src);
        m->SetDataField("DESCRIPTION");
        m->SetReadOnly(true);
        m->SetHint("Комментарий");
    };

    // Cards.
    toolbar(ToolBarCards, TS_CRD, "ToolBarCards", 0);
    // The tick buttons use images 9, 10 and 11, and the action buttons use their actions' images.
    checkButtons(ToolBarCards, tbCardsCheckAll, tbCardsUncheckAll, tbCardsInvert, "Cards");
    button(tbCardsGoClient, ToolBarCards, "tbCardsGoClient", "", 16, actGoClient);
    button(tbCardsCondition, ToolBarCards, "tbCardsCondition", "", 12, actSelectMetricsCards);
    // The detail panel is bottom-aligned before the client-aligned grid is added, so the grid
    // fills the space between the tool bar and the panel.
    CreateDetailPanel(PanelCrd_Detail1, TS_CRD, "PanelCrd_Detail1", DataSource1);
    memo(DBMemo1, PanelCrd_Detail1.Panel, "DBMemo1", DataSource1, 60, vcl::TAlign::alBottom);
    grid(DBGridCards, TS_CRD, "DBGridCards", "Карты", DataSource1, 24, 400, vcl::TAlign::alClient);

    // Clients and their cards.
    grid(DBGridClient, TS_CLNT, "DBGridClient", "Клиенты", DS_Client, 0, 180, vcl::TAlign::alTop);
    // The client page stacks its controls at tops 0, 180, 220 and 244, each top being the previous
    // one plus its height: grid 180, memo 40, tool bar 24.
    memo(DBMemo3, TS_CLNT, "DBMemo3", DS_Client, 180, vcl::TAlign::alTop);
    toolbar(ToolBarClientCards, TS_CLNT, "ToolBarClientCards", 220);
    checkButtons(ToolBarClientCards, tbClientCardsCheckAll, tbClientCardsUncheckAll, tbClientCardsInvert,
                 "ClientCards");
    button(tbClientCardsGoCards, ToolBarClientCards, "tbClientCardsGoCards", "", 15, actGoCards);
    button(tbClientCardsCondition, ToolBarClientCards, "tbClientCardsCondition", "", 12, actSelectMetricsClients);
    CreateDetailPanel(PanelCrd_Detail2, TS_CLNT, "PanelCrd_Detail2", DS_ClientCards);
    grid(DBGridCardClient, TS_CLNT, "DBGridCardClient", "Карты клиентов", DS_ClientCards, 244, 200,
         vcl::TAlign::alClient);

    // Card groups, their subgroups and the cards of a subgroup.
    grid(DBGrid_CrdGroup, TS_GRCRD, "DBGrid_CrdGroup", "Группы карт", DS_CrdGroup, 0, 120, vcl::TAlign::alTop);
    memo(DBMemo_Group, TS_GRCRD, "DBMemo_Group", DS_CrdGroup, 120, vcl::TAlign::alTop);
    // The subgroups tool bar has only tick buttons, because subgroups have no client or condition
    // action.
    toolbar(ToolBarSubGroups, TS_GRCRD, "ToolBarSubGroups", 160);
    checkButtons(ToolBarSubGroups, tbSubGroupsCheckAll, tbSubGroupsUncheckAll, tbSubGroupsInvert, "SubGroups");
    grid(DBGrid_SubGroup, TS_GRCRD, "DBGrid_SubGroup", "Подгруппы карт", DS_CrdSubGroup, 184, 120, vcl::TAlign::alTop);
    memo(DBMemo_SubGroup, TS_GRCRD, "DBMemo_SubGroup", DS_CrdSubGroup, 304, vcl::TAlign::alTop);
    toolbar(ToolBarSubGroupItems, TS_GRCRD, "ToolBarSubGroupItems", 344);
    checkButtons(ToolBarSubGroupItems, tbItemsCheckAll, tbItemsUncheckAll, tbItemsInvert, "Items");
    button(tbItemsGoCards, ToolBarSubGroupItems, "tbItemsGoCards", "", 15, actGoCards);
    button(tbItemsCondition, ToolBarSubGroupItems, "tbItemsCondition", "", 12, actSelectMetricsGroupsCards);
    grid(DBGrid_SubGroupItems, TS_GRCRD, "DBGrid_SubGroupItems", "Карты в подгруппе", DS_SubGroupItems, 368, 200,
         vcl::TAlign::alClient);

    // The addressee of a report by e-mail: the card's or its client's address.
    rdgrpEMail = new vcl::TRadioGroup(this);
    rdgrpEMail->SetName("rdgrpEMail");
    // The group is given no parent here. Its 32-pixel height is the extra height that
    // ReportSettings1CanReDeltaHeight asks for in e-mail mode.
    static_cast<vcl::TControl*>(rdgrpEMail)->SetBounds(0, 0, 260, 32);
    rdgrpEMail->SetColumns(2);
    rdgrpEMail->Items()->Add("Эл. адрес карты");
    rdgrpEMail->Items()->Add("Эл. адрес клиента");
    // Item 1, the client's address, is the default, because ReportSettings1SettingsChange always
    // disables item 0.
    rdgrpEMail->SetItemIndex(1);

    // Only preview, save and e-mail are offered as output modes.
    ReportSettings1->SetModeList({yma::TRepMode::rmdPreview, yma::TRepMode::rmdSave, yma::TRepMode::rmdByEmail});
    ReportSettings1->OnCanReDeltaHeight =
        yma::TCanReDeltaHeightEvent(this, &TFrm_Cards::ReportSettings1CanReDeltaHeight);
    ReportSettings1->OnChangeMode = vcl::TNotifyEvent(this, &TFrm_Cards::ReportSettings1ChangeModeCards);
    ReportSettings1->OnSettingsChange = vcl::TNotifyEvent(this, &TFrm_Cards::ReportSettings1SettingsChange);
    RepItemBox->OnClick = vcl::TNotifyEvent(this, &TFrm_Cards::RepItemBoxClick);
}

void TFrm_Cards::CreateDetailPanel(TDetailPanel& d, vcl::TWinControl* parent, const char* name, db::TDataSource*) {
    TPlacer p;
    // The panel is 100 high and bottom-aligned on its parent. Its labels are named with the
    // panel's name as prefix, for example "PanelCrd_Detail1CurrentBonus".
    d.Panel = p.Put(new vcl::TPanel(this), parent, name, 0, 440, 800, 100, vcl::TAlign::alBottom);
    d.Panel->SetCaption("");
    const std::string n = name;
    auto label = [&](vcl::TLabel*& l, const std::string& suffix, const char* caption, int x, int y, int w) {
        l = p.Put(new vcl::TLabel(this), d.Panel, (n + suffix).c_str(), x, y, w, 13);
        l->SetCaption(caption);
    };
    // The first row holds the scheme name and description. The second row pairs captions with
    // empty value labels for the current bonus, the maximum bonus and a third value whose caption
    // is also empty.
    label(d.SchemeName, "SchemeName", "", 8, 6, 200);
    label(d.SchemeDescription, "SchemeDescription", "", 216, 6, 570);
    label(d.CurrentBonusLabel, "CurrentBonusLabel", "Текущий бонус :", 8, 24, 140);
    label(d.CurrentBonus, "CurrentBonus", "", 150, 24, 100);
    label(d.MaxBonusLabel, "MaxBonusLabel", "Макс. бонус :", 260, 24, 120);
    label(d.MaxBonus, "MaxBonus", "", 382, 24, 100);
    label(d.ThirdLabel, "ThirdLabel", "", 492, 24, 200);
    label(d.Third, "Third", "", 694, 24, 100);
}

void TFrm_Cards::CreateParamPages() {
    // One placer serves all parameter boxes, so tab numbers run per box.
    TPlacer p;
    // The pages follow the list entries: the frame's page is entry 1.
    for (int i = 0; i < 14; ++i) {
        if (i == 1) {
            // Entry 1 reuses the frame's own page and group box. All other entries get a new page
            // and a client-aligned group box named "ReportItemBox" plus the number.
            ParamPages[1] = TabSheet3;
            ParamBoxes[1] = ReportItemBox;
            continue;
        }
        static const char* const pageNames[14] = {"TS0",       "TabSheet3", "TS2",       "TS3", "TS4",
                                                  "TS5",       "TS6",       "TS7",       "TS8", "TS9",
                                                  "TabSheet4", "TabSheet5", "TabSheet6", "ts13"};
        auto* page = new vcl::TTabSheet(this);
        page->SetName(pageNames[i]);
        page->SetPageControl(ParamPageControl);
        // SetPageIndex(i) keeps the page order equal to the entry order. RepItemBoxClick relies on
        // this when it reads the active page index as an entry number.
        page->SetPageIndex(i);
        ParamPages[static_cast<std::size_t>(i)] = page;
        auto* box = p.Put(new vcl::TGroupBox(this), page, ("ReportItemBox" + std::to_string(i)).c_str(), 0, 0, 514, 378,
                          vcl::TAlign::alClient);
        ParamBoxes[static_cast<std::size_t>(i)] = box;
    }
    // The click handler is optional; boxes without one are only read when the report is built.
    auto check = [&](vcl::TCheckBox*& c, int page, const char* name, const char* caption, int top,
                     void (TFrm_Cards::*handler)(rtl::TObject*) = nullptr) {
        c = p.Put(new vcl::TCheckBox(this), ParamBoxes[static_cast<std::size_t>(page)], name, 12, top, 480, 17);
        c->SetCaption(caption);
        if (handler) c->OnClick = vcl::TNotifyEvent(this, handler);
    };
    // The groups are created without items. SetupParams fills them with the five ownership kinds
    // in two columns.
    auto posGroup = [&](vcl::TRadioGroup*& g, int page, const char* name, int top) {
        g = p.Put(new vcl::TRadioGroup(this), ParamBoxes[static_cast<std::size_t>(page)], name, 12, top, 480, 80);
        g->SetCaption("Учитывать ТО");
        g->SetColumns(2);
        g->OnClick = vcl::TNotifyEvent(this, &TFrm_Cards::RG_POSClick);
    };
    // Clicking a panel runs its selection dialog through ChooseList, and its delete button empties
    // the matching list.
    auto editPanel = [&](yma::TEditPanel*& e, int page, const char* name, const char* caption, int top) {
        e = p.Put(vcl::Create<yma::TEditPanel>(this), ParamBoxes[static_cast<std::size_t>(page)], name, 12, top, 480,
                  60);
        e->SetCaption(caption);
        e->SetSourceReference(YMASourcesReference);
        e->OnClick = vcl::TNotifyEvent(this, &TFrm_Cards::EditPanClick);
        e->OnDeleteClick = yma::TDeleteClickEvent(this, &TFrm_Cards::EditPanDeleteClick);
    };
    auto label = [&](int page, const char* name, const char* caption, int left, int top, int width) {
        auto* l = p.Put(new vcl::TLabel(this), ParamBoxes[static_cast<std::size_t>(page)], name, left, top, width, 13);
        l->SetCaption(caption);
        return l;
    };
    // The spin allows 0 to 5 places with one typed character, and its starting value 1 matches the
    // "DSCNTRound" default.
    auto spin = [&](vcl::TSpinEdit*& s, int page, const char* name, int left, int top) {
        s = p.Put(new vcl::TSpinEdit(this), ParamBoxes[static_cast<std::size_t>(page)], name, left, top, 41, 22);
        s->SetMinValue(0);
        s->SetMaxValue(5);
        s->SetMaxLength(1);
        s->SetValue(1);
        s->OnChange = vcl::TNotifyEvent(this, &TFrm_Cards::spnedtDscntChange);
    };
    // The edits hold 0 to 100 with two decimals and a percent format. Their exit handler also
    // brings values above 100 back to 100.
    auto range = [&](yma::TNumberEdit*& n, int page, const char* name, int left, int top, double value) {
        n = p.Put(vcl::Create<yma::TNumberEdit>(this), ParamBoxes[static_cast<std::size_t>(page)], name, left, top, 90,
                  21);
        n->SetSourceReference(YMASourcesReference);
        n->SetMinValue(0);
        n->SetMaxValue(100);
        n->SetDecimalPlaces(2);
        n->SetValue(value);
        n->SetDisplayFormat(",0.00 %;-,0.00 %");
        n->OnExit = vcl::TNotifyEvent(this, &TFrm_Cards::numedtDscntRange1Exit);
    };

    // 0 Отчет по обслуживаниям
    check(ChBoxSumAmount0, 0, "ChBoxSumAmount0", "Общий итог по количеству", 20, &TFrm_Cards::ChBoxSumAmountClick);
    // This box and several others below have no handler of their own and are read directly by
    // FormReport_EXL or not at all.
    check(chkRealizedTurnoverBonus0, 0, "chkRealizedTurnoverBonus0", "Списания бонусов", 42);
    check(chkUseIBSTrn, 0, "chkUseIBSTrn", "Учитывать товарные транзакции", 64);
    posGroup(RG_POS0, 0, "RG_POS0", 88);
    // 1 Оборот по обслуживанию
    check(ChBoxSumAmount1, 1, "ChBoxSumAmount1", "Общий итог по количеству", 20, &TFrm_Cards::ChBoxSumAmountClick);
    check(ChBoxClientDetail1, 1, "ChBoxClientDetail1", "Детализация по клиенту", 42);
    check(chkRealizedTurnoverBonus, 1, "chkRealizedTurnoverBonus", "Списания бонусов", 64);
    check(ChBoxTurnOverTotal, 1, "ChBoxTurnOverTotal", "Показывать только итоги", 86,
          &TFrm_Cards::ChBoxTurnOverTotalClick);
    // Totals-only is the default. The address option is disabled explicitly to match, whether or
    // not SetChecked runs the click handler.
    ChBoxTurnOverTotal->SetChecked(true);
    check(chbShowHolders, 1, "chbShowHolders", "Отображать держателя карты", 108);
    check(chbTurnOverByServicingShowPOSAddress, 1, "chbTurnOverByServicingShowPOSAddress", "Отображать адрес ТО", 130);
    // The hint is shown even while the box is disabled.
    chbTurnOverByServicingShowPOSAddress->SetHint("В отчет включены ТО без обслуживаний");
    chbTurnOverByServicingShowPOSAddress->SetShowHint(true);
    chbTurnOverByServicingShowPOSAddress->SetEnabled(false);
    posGroup(RG_POS1, 1, "RG_POS1", 154);
    // 2 Оборот по услугам
    check(ChBoxSumAmount2, 2, "ChBoxSumAmount2", "Общий итог по количеству", 20, &TFrm_Cards::ChBoxSumAmountClick);
    // This box and ChBoxBNSDetail2 on page 3 both write "BNSDetail" and are mirrored back by
    // ParamAfterSet. The same holds for the "SRVDetail" pair on pages 3 and 5.
    check(ChBoxBNSDetail1, 2, "ChBoxBNSDetail1", "Бонусы", 42, &TFrm_Cards::ChBoxBNSDetailClick);
    check(chkShowTotalOfService, 2, "chkShowTotalOfService", "Общий итог по услугам", 64);
    check(chkUseIBSTrn2, 2, "chkUseIBSTrn2", "Учитывать товарные транзакции", 86);
    posGroup(RG_POS2, 2, "RG_POS2", 110);
    // 3 Оборот по ТО
    check(ChBoxSumAmount3, 3, "ChBoxSumAmount3", "Общий итог по количеству", 20, &TFrm_Cards::ChBoxSumAmountClick);
    check(ChBoxSRVDetail1, 3, "ChBoxSRVDetail1", "Детализация по услугам", 42, &TFrm_Cards::ChBoxSRVDetailClick);
    check(ChBoxBNSDetail2, 3, "ChBoxBNSDetail2", "Бонусы", 64, &TFrm_Cards::ChBoxBNSDetailClick);
    // Page 3's points panel fills PosList, which case 3 sends before building its module.
    editPanel(EditPan_Pos, 3, "EditPan_Pos", "Учитывать ТО", 88);
    // 4 Текущие бонусы
    RG_CrdOrderBy_Rep3 = p.Put(new vcl::TRadioGroup(this), ParamBoxes[4], "RG_CrdOrderBy_Rep3", 12, 20, 480, 60);
    RG_CrdOrderBy_Rep3->SetCaption(" Сортировать ");
    RG_CrdOrderBy_Rep3->Items()->Add("по гр. номеру карты");
    RG_CrdOrderBy_Rep3->Items()->Add("по сх. начисления бонуса");
    RG_CrdOrderBy_Rep3->SetItemIndex(0);
    // 5 Отчет по скидкам
    check(ChBoxSumAmount4, 5, "ChBoxSumAmount4", "Общий итог по количеству", 20, &TFrm_Cards::ChBoxSumAmountClick);
    check(ChBoxSRVDetail2, 5, "ChBoxSRVDetail2", "Детализация по услугам", 42, &TFrm_Cards::ChBoxSRVDetailClick);
    editPanel(EditPan_SrvList, 5, "EditPan_SrvList", "Учитывать услуги", 66);
    label(5, "Label5a", "Округление процента скидки до", 12, 136, 200);
    spin(spnedtDscntRound1, 5, "spnedtDscntRound1", 216, 132);
    label(5, "Label5b", "знаков после запятой", 262, 136, 160);
    label(5, "Label5c", " Диапазон процента скидки  ", 12, 166, 180);
    range(numedtDscntRange1, 5, "numedtDscntRange1", 196, 162, 0);
    label(5, "Label5d", "-", 290, 166, 8);
    range(numedtDscntRange2, 5, "numedtDscntRange2", 302, 162, 100);
    // 6 Обслуживания при изменении скидки
    check(ChBoxSumAmount5, 6, "ChBoxSumAmount5", "Общий итог по количеству", 20, &TFrm_Cards::ChBoxSumAmountClick);
    label(6, "Label6a", "округление процента скидки до", 12, 46, 200);
    spin(spnedtDscntRound2, 6, "spnedtDscntRound2", 216, 42);
    spnedtDscntRound2->OnExit = vcl::TNotifyEvent(this, &TFrm_Cards::spnedtDscntRound2Exit);
    label(6, "Label6b", "знаков после запятой", 262, 46, 160);
    // 7 Реестр карт
    label(7, "Label7a", "Из выбранных, учитывать карты:", 12, 24, 200);
    CmBoxTypeCard = p.Put(new vcl::TComboBox(this), ParamBoxes[7], "CmBoxTypeCard", 216, 20, 200, 21);
    // The drop-down list style allows only the listed types, which SetupParams fills.
    CmBoxTypeCard->SetStyle(vcl::TComboBoxStyle::csDropDownList);
    CmBoxTypeCard->OnExit = vcl::TNotifyEvent(this, &TFrm_Cards::CmBoxTypeCardExit);
    check(chkShowINN, 7, "chkShowINN", "Отображать ИНН", 50);
    check(chbCardRegisterShowFAX, 7, "chbCardRegisterShowFAX", "Отображать факс клиента", 72);
    // 8 Списанные бонусы, 10 История групп карт: no parameters of their own.
    label(8, "Label8a", "%NoRepParams", 150, 60, 214);
    label(10, "Label10a", "%NoRepParams", 150, 60, 214);
    // 9 Месячные обороты по услугам ("C" is a Latin letter, as the form has it)
    check(chbDetailServices, 9, "chbDetailServices", "C детализацией по услугам", 20,
          &TFrm_Cards::chbDetailServicesClick);
    editPanel(edpaSrvListCard, 9, "edpaSrvListCard", "  Учитывать услуги  ", 44);
    // The panel starts disabled because the detail box starts unticked; chbDetailServicesClick
    // keeps them in step.
    edpaSrvListCard->SetEnabled(false);
    // This panel fills POSMonthTurnoverList, which case 9 always sends.
    editPanel(edpnlPOSMonthTurnover, 9, "edpnlPOSMonthTurnover", "Учитывать ТО", 112);
    // 11 Необслуженные карты
    check(chbNotServedCardsShowFax, 11, "chbNotServedCardsShowFax", "Отображать факс клиента", 20);
    // 12 Оборот по обслуживанию-2
    posGroup(RG_POS3, 12, "RG_POS3", 20);
    label(12, "Label12a", " Диапазон процента скидки  ", 12, 110, 180);
    // FormReport_EXL case 12 checks this pair with a strict less-than test before sending the
    // scheme list.
    range(numedtDscntRangeB12, 12, "numedtDscntRangeB12", 196, 106, 0);
    label(12, "Label12b", "-", 290, 110, 8);
    range(numedtDscntRangeE12, 12, "numedtDscntRangeE12", 302, 106, 100);
    editPanel(edShemCard, 12, "edShemCard", "  Учитывать схемы Ruv  ", 136);
    // 13 Оборот по нефтепродуктам и сопутствующим товарам
    editPanel(edpnServiceOil, 13, "edpnServiceOil", "  Учитывать услуги как нефтепродукты, включая газ", 20);
    editPanel(edpnServiceGoods, 13, "edpnServiceGoods", "  Учитывать услуги как сопутствующие товары", 88);
}
