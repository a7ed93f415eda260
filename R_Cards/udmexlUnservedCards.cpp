/*
 * Builds the unserved cards report. The column table both declares the data set and copies each
 * procedure row into it, and the sheet report places the rows on its template. After the sheet is
 * built, the fax column is hidden unless the window set ShowFax.
 */
#include "R_Cards/udmexlUnservedCards.h"

#include "R_Cards/uReportColumns.h"

#include "db/ClientDataSet.h"
#include "ora/OraStoredProc.h"

RTL_DEFINE_CLASS(TdmexlUnservedCards, TEXLBaseRuvRep_OthersCards)

namespace {

using db::TFieldType;

// EXPIRY_DATE is a text: the cursor's date as its text (TRowCopy reads a text column as
// its field's text).
const TReportColumn kUnservedColumns[] = {
    {"GRAFNUM", TFieldType::ftFloat, 0, "GRAPH_NUM"},
    {"OWNER", TFieldType::ftString, 60},
    {"CARD_STATE", TFieldType::ftString, 20},
    {"EXPIRY_DATE", TFieldType::ftString, 20},
    {"CURRENT_BONUS", TFieldType::ftFloat},
    {"BONUS_REMAINED", TFieldType::ftFloat},
    {"FAX", TFieldType::ftString, 20},
};

}  // namespace

TdmexlUnservedCards::~TdmexlUnservedCards() = default;

void TdmexlUnservedCards::CreateFormComponents() {
    TEXLBaseRuvRep_OthersCards::CreateFormComponents();
    DeclareColumns(DS, kUnservedColumns);
    // There is no group band, so each card takes one data row.
    ExlRep = CreateSheetReport("UnservedCards", {Band(xl::xlrbtFirst, "A1:K7"), Band(xl::xlrbtMasterData, "A11:K11"),
                                                 Band(xl::xlrbtSummary, "A13:K25")});
    ExlRep->OnAfterBuild = xl::TEXLAfterBuildEvent(this, &TdmexlUnservedCards::ExlRepAfterBuild);
    SP_get_not_served_cards = CreateFormProc("SP_get_not_served_cards", "XXX.RUV_CARD_PACK.get_not_served_cards");
}

ora::TOraDataSet* TdmexlUnservedCards::GetMainQuery() { return SP_get_not_served_cards; }

void TdmexlUnservedCards::AddCaptions() {
    TEXLBaseRuvRep_OthersCards::AddCaptions();
    SetCaptionGroups(RegisteredGroups | CaptionGroups({1, 3, 9, 10, 11, 12, 15}));
}

void TdmexlUnservedCards::FillData() {
    ora::TOraStoredProc* q = SP_get_not_served_cards;
    TRowCopy rows(kUnservedColumns, q);
    // Every column comes from the cursor, so building the TRowCopy fails if the procedure's cursor
    // lacks any of them.
    for (; !q->Eof(); q->Next()) rows.Append(DS);
}

void TdmexlUnservedCards::ExlRepAfterBuild(rtl::TObject*, xl::TSheet*, int, int) {
    // Column E of the built sheet is hidden, not deleted, so the columns after it keep their
    // letters.
    if (!ShowFax) HideColumn("E");
}
