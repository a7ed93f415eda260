/*
 * Sets up the written-off bonuses report and fills it. CreateFormComponents declares DS's columns
 * from one table, builds the sheet report from that template's bands grouped by card number, and
 * creates the stored function. SetQueryParams gives the main query the period's bounds. FillData
 * then copies each query row into DS with the bonus amount negated.
 */
#include "R_Cards/uEXLWrittenOfBonus.h"

#include "R_Cards/uReportColumns.h"

#include "db/ClientDataSet.h"
#include "db/Fields.h"
#include "ora/OraStoredProc.h"

RTL_DEFINE_CLASS(TEXLWrittenOfBonus, TEXLBaseRuvRep_OthersCards)

namespace {

using db::TFieldType;

// One entry per DS column: the name, the field type, then a size for strings; card_number also
// carries "GRAPH_NUM".
const TReportColumn kWrittenOfColumns[] = {
    {"card_number", TFieldType::ftFloat, 0, "GRAPH_NUM"},
    {"before_bonus", TFieldType::ftFloat},
    {"added_bonus", TFieldType::ftFloat},
    {"current_bonus", TFieldType::ftFloat},
    {"pos_name", TFieldType::ftString, 512},
    {"bonus_for_prmes", TFieldType::ftFloat},
    {"date_of", TFieldType::ftDateTime},
    {"discont_type", TFieldType::ftString, 24},
};

}  // namespace

TEXLWrittenOfBonus::~TEXLWrittenOfBonus() = default;

void TEXLWrittenOfBonus::CreateFormComponents() {
    TEXLBaseRuvRep_OthersCards::CreateFormComponents();
    DeclareColumns(DS, kWrittenOfColumns);
    // The bands split the sheet: a header, a group per card_number with its own head and foot
    // ranges, one data row per record and a closing summary.
    exlrptMain = CreateSheetReport("WrittenOfBonus",
                                   {Band(xl::xlrbtFirst, "A1:K5"), Group("card_number", "A7:K7", "A9:K10"),
                                    Band(xl::xlrbtMasterData, "A8:K8"), Band(xl::xlrbtSummary, "A11:K28")},
                                   "exlrptMain");
    SP_WRITTEN_OF_BONUS = CreateFormProc("SP_WRITTEN_OF_BONUS", "XXX.RUV_CARD_PACK.WRITTEN_OF_BONUS");
}

void TEXLWrittenOfBonus::AddCaptions() {
    TEXLBaseRuvRep_OthersCards::AddCaptions();
    SetCaptionGroups(RegisteredGroups | CaptionGroups({1, 3, 10, 11, 12}));
}

void TEXLWrittenOfBonus::SetQueryParams() {
    TEXLBaseRuvRep_OthersCards::SetQueryParams();
    ora::TOraDataSet* q = GetMainQuery();
    q->ParamByName("P_BEGINNING").SetAsDateTime(PeriodBegin);
    q->ParamByName("P_ENDING").SetAsDateTime(PeriodEnd);
}

void TEXLWrittenOfBonus::FillData() {
    ora::TOraDataSet* q = GetMainQuery();
    // added_bonus is named to TRowCopy on its own, so the loop can write that column itself for
    // each row.
    TRowCopy rows(kWrittenOfColumns, q, {"added_bonus"});
    const std::size_t added = rows.Column("added_bonus");
    db::TField* amount = q->FieldByName("added_bonus");
    // The loop runs from the query's current row to its end. Set comes before Append, so each
    // appended row carries the negated amount: 150 becomes -150.
    for (; !q->Eof(); q->Next()) {
        rows.Set(added, amount->GetAsFloat() * -1);
        rows.Append(DS);
    }
}
