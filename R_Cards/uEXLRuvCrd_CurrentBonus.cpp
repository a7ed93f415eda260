#include "R_Cards/uEXLRuvCrd_CurrentBonus.h"

#include "R_Cards/uReportColumns.h"

#include "db/ClientDataSet.h"
#include "ora/OraStoredProc.h"
#include "xl/Sheet.h"

RTL_DEFINE_CLASS(TEXLRuvCrd_CurrentBonus, TEXLBaseRuvRep_OthersCards)

namespace {

using db::TFieldType;

const TReportColumn kCurrentBonusColumns[] = {
    {"GRAPH_NUM", TFieldType::ftFloat},          {"RUV_TYPE", TFieldType::ftFloat},
    {"RUV_TYPE_NAME", TFieldType::ftString, 20}, {"MAX_BONUS", TFieldType::ftFloat},
    {"CURRENT_BONUS", TFieldType::ftFloat},      {"OLD_BONUS", TFieldType::ftFloat},
    {"DISCONT_PERCENT", TFieldType::ftFloat},    {"BONUS_REMAINED", TFieldType::ftFloat},
};

constexpr const char* kBySchemeOrder = "RUV_TYPE";
// The column of the card's scheme, which the scheme's group heading replaces.
constexpr int kSchemeColumn = 6;  // F

}  // namespace

TEXLRuvCrd_CurrentBonus::~TEXLRuvCrd_CurrentBonus() = default;

void TEXLRuvCrd_CurrentBonus::CreateFormComponents() {
    TEXLBaseRuvRep_OthersCards::CreateFormComponents();
    DeclareColumns(DS, kCurrentBonusColumns);
    ExlRep =
        CreateSheetReport("CurrentBonus", {Band(xl::xlrbtFirst, "A1:N6"), Group("RUV_TYPE", "A9:N10", "A14:N14"),
                                           Band(xl::xlrbtMasterData, "A12:N12"), Band(xl::xlrbtSummary, "A15:N28")});
    ExlRep->OnFormatCell = xl::TEXLFormatCellEvent(this, &TEXLRuvCrd_CurrentBonus::ExlRepFormatCell);
    SP_GET_CARDS_BONUS = CreateFormProc("SP_GET_CARDS_BONUS", "XXX.RUV_CARD_PACK.GET_CARDS_BONUS");
}

ora::TOraDataSet* TEXLRuvCrd_CurrentBonus::GetMainQuery() { return SP_GET_CARDS_BONUS; }

void TEXLRuvCrd_CurrentBonus::AddCaptions() {
    TEXLBaseRuvRep_OthersCards::AddCaptions();
    SetCaptionGroups(RegisteredGroups | CaptionGroups({1, 3, 4, 9, 10, 11, 12}));
}

void TEXLRuvCrd_CurrentBonus::ReadParams() {
    OrderBy = WindowItemIndex("RG_CrdOrderBy_Rep3", 0) == 1 ? kBySchemeOrder : "GRAPH_NUM";
}

void TEXLRuvCrd_CurrentBonus::SetQueryParams() {
    TEXLBaseRuvRep_OthersCards::SetQueryParams();
    SP_GET_CARDS_BONUS->ParamByName("P_ORDER_BY").SetAsString(OrderBy);
}

void TEXLRuvCrd_CurrentBonus::FillData() {
    ora::TOraStoredProc* q = SP_GET_CARDS_BONUS;
    TRowCopy rows(kCurrentBonusColumns, q);
    for (; !q->Eof(); q->Next()) rows.Append(DS);
}

void TEXLRuvCrd_CurrentBonus::Execute() {
    TEXLBaseRuvRep_OthersCards::Execute();
    // The cards are grouped by scheme only when they come sorted by it.
    if (OrderBy != kBySchemeOrder && FindBandByName("GroupHeader1")) DeleteGroup("GroupHeader1");
}

void TEXLRuvCrd_CurrentBonus::ExlRepFormatCell(rtl::TObject*, const xl::TEXLCellInfo& cell) {
    // Grouped by scheme, the scheme heads each group and its column goes. The template's
    // first row is the title across the sheet, so the column's first cell laid out is
    // where this happens, once a build.
    if (OrderBy != kBySchemeOrder || cell.TemplateCol != kSchemeColumn || !cell.Result ||
        cell.Result->ColumnHidden(kSchemeColumn))
        return;
    HideColumn("F");
}
