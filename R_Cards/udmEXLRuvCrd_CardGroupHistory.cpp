/*
 * Builds the card group history report. One column table declares the data set and copies the
 * procedure's rows into it, and the sheet report lays the rows out on its template bands, grouped
 * by card. CreateFormComponents must run first, because it creates the fields, the report and the
 * procedure that GetMainQuery and FillData use.
 */
#include "R_Cards/udmEXLRuvCrd_CardGroupHistory.h"

#include "R_Cards/uReportColumns.h"

#include "db/ClientDataSet.h"
#include "ora/OraStoredProc.h"
#include "res/Ucomrepresources.h"

RTL_DEFINE_CLASS(TdmEXLRuvCrd_CardGroupHistory, TEXLBaseRuvRep_OthersCards)

namespace {

using db::TFieldType;

// A column with a source reads that cursor column; id_supergroup, group_id and old_group_id read
// the cursor's column of the same name.
const TReportColumn kGroupHistoryColumns[] = {
    {"GRAFNUM", TFieldType::ftFloat, 0, "gr_number"},
    {"id_supergroup", TFieldType::ftInteger},
    {"name", TFieldType::ftString, 40, "NAME_supergroup"},
    {"group_id", TFieldType::ftInteger},
    {"old_group_id", TFieldType::ftInteger},
    {"dateof", TFieldType::ftDate, 0, "membership_date"},
    {"subgroup", TFieldType::ftString, 40, "group_name"},
    {"oldsubgroup", TFieldType::ftString, 40, "old_group_name"},
};

}  // namespace

TdmEXLRuvCrd_CardGroupHistory::~TdmEXLRuvCrd_CardGroupHistory() = default;

void TdmEXLRuvCrd_CardGroupHistory::CreateFormComponents() {
    TEXLBaseRuvRep_OthersCards::CreateFormComponents();
    DeclareColumns(DS, kGroupHistoryColumns);
    // The group is keyed on GrafNum, the card number field, with its header taken from template
    // row 9.
    ExlRep = CreateSheetReport("CardsGroupsHistory",
                               {Band(xl::xlrbtFirst, "A1:G7"), Group("GrafNum", "A9:G9"),
                                Band(xl::xlrbtMasterData, "A11:G11"), Band(xl::xlrbtSummary, "A13:G23")});
    SP_get_cards_groups_history =
        CreateFormProc("SP_get_cards_groups_history", "XXX.RUV_CARD_PACK.get_cards_groups_history");
}

ora::TOraDataSet* TdmEXLRuvCrd_CardGroupHistory::GetMainQuery() { return SP_get_cards_groups_history; }

void TdmEXLRuvCrd_CardGroupHistory::AddCaptions() {
    TEXLBaseRuvRep_OthersCards::AddCaptions();
    SetCaptionGroups(RegisteredGroups | CaptionGroups({1, 3, 9, 10, 11, 12}));
}

void TdmEXLRuvCrd_CardGroupHistory::ReadParams() {
    // Both legend texts come straight from resource strings; nothing is read from the window.
    AddFieldToDict("SummaryDataInfo1", std::string(rrstrSymbols));
    AddFieldToDict("SummaryDataInfo2", std::string(rrstr_smb_GroupSubGroup));
}

void TdmEXLRuvCrd_CardGroupHistory::FillData() {
    ora::TOraStoredProc* q = SP_get_cards_groups_history;
    TRowCopy rows(kGroupHistoryColumns, q);
    // Every column here has a cursor source, so building the TRowCopy fails if the procedure's
    // cursor lacks any of them.
    for (; !q->Eof(); q->Next()) rows.Append(DS);
}
