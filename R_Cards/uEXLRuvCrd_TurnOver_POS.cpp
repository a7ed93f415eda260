/*
 * Builds the per-card turnover by service point on the TurnOver_POS sheet. CreateFormComponents
 * declares DS, binds bands with a GRAPH_NUM group, and creates two procedures. BonusDetail, read
 * in ReadParams, picks which procedure GetMainQuery returns and FillData reads. It also decides
 * whether the bonus column stays after the build.
 */
#include "R_Cards/uEXLRuvCrd_TurnOver_POS.h"

#include "R_Cards/uReportColumns.h"

#include "ComUnits/uParams.h"
#include "db/ClientDataSet.h"
#include "ora/OraStoredProc.h"

RTL_DEFINE_CLASS(TEXLRuvCrd_TurnOver_POS, TEXLBaseRuvRep_OthersCards)

namespace {

using db::TFieldType;

const TReportColumn kPosColumns[] = {
    {"GRAPH_NUM", TFieldType::ftFloat},
    {"POS_FIELD_FOR_FIND", TFieldType::ftString, 100},
    {"POS_FULLNAME", TFieldType::ftString, 500},
    {"TRN_COUNT", TFieldType::ftFloat},
    {"AMOUNT", TFieldType::ftFloat},
    {"BEFORE_SUMPRICE", TFieldType::ftFloat},
    {"DISCOUNT", TFieldType::ftFloat},
    {"AFTER_SUMPRICE", TFieldType::ftFloat},
    {"SUMBONUS", TFieldType::ftFloat},
};

}  // namespace

TEXLRuvCrd_TurnOver_POS::~TEXLRuvCrd_TurnOver_POS() = default;

void TEXLRuvCrd_TurnOver_POS::CreateFormComponents() {
    TEXLBaseRuvRep_OthersCards::CreateFormComponents();
    DeclareColumns(DS, kPosColumns);
    ExlRep =
        CreateSheetReport("TurnOver_POS", {Band(xl::xlrbtFirst, "A1:L6"), Group("GRAPH_NUM", "A10:L10", "A14:L14"),
                                           Band(xl::xlrbtMasterData, "A12:L12"), Band(xl::xlrbtSummary, "A15:L28")});
    ExlRep->OnAfterBuild = xl::TEXLAfterBuildEvent(this, &TEXLRuvCrd_TurnOver_POS::ExlRepAfterBuild);
    SP_GET_CARD_POS_BALANSE = CreateFormProc("SP_GET_CARD_POS_BALANSE", "XXX.RUV_CARD_PACK.GET_CARD_POS_BALANSE");
    SP_GET_CARD_POS_BONUS_BLNS =
        CreateFormProc("SP_GET_CARD_POS_BONUS_BLNS", "XXX.RUV_CARD_PACK.GET_CARD_POS_BONUS_BLNS");
}

ora::TOraDataSet* TEXLRuvCrd_TurnOver_POS::GetMainQuery() {
    // Calls must come after ReadParams; until then BonusDetail is false and the plain procedure is
    // returned.
    return BonusDetail ? SP_GET_CARD_POS_BONUS_BLNS : SP_GET_CARD_POS_BALANSE;
}

void TEXLRuvCrd_TurnOver_POS::AddCaptions() {
    TEXLBaseRuvRep_OthersCards::AddCaptions();
    SetCaptionGroups(RegisteredGroups | CaptionGroups({1, 4, 9, 10, 11, 12}));
}

void TEXLRuvCrd_TurnOver_POS::ReadParams() {
    SumAmount = ReportParam("SUMAmount").AsBoolean();
    BonusDetail = ReportParam("BNSDetail").AsBoolean();
}

void TEXLRuvCrd_TurnOver_POS::FillData() {
    // The same choice GetMainQuery makes everywhere, so FillData reads whichever procedure
    // BonusDetail selected.
    ora::TOraDataSet* q = GetMainQuery();
    // Without bonus detail the bonuses are not summed and read 0.
    TRowCopy rows(kPosColumns, q,
                  BonusDetail ? std::vector<std::string_view>{} : std::vector<std::string_view>{"SUMBONUS"});
    // Set once before the loop. Since SUMBONUS is not copied from q, the 0 stays in every appended
    // row.
    if (!BonusDetail) rows.Set("SUMBONUS", 0.0);
    // Copies each procedure row, so each service point becomes one row of DS.
    for (; !q->Eof(); q->Next()) rows.Append(DS);
}

TEXLBaseTXComReport_Ruv* TEXLRuvCrd_TurnOver_POS::SetLegendFlags() {
    TEXLBaseRuvRep_OthersCards::SetLegendFlags();
    LegendFlags |= legend::POS;
    return this;
}

void TEXLRuvCrd_TurnOver_POS::ExlRepAfterBuild(rtl::TObject*, xl::TSheet*, int, int) {
    // J first: deleting F would move the bonus column to I.
    if (!BonusDetail) DeleteColumn("J");
    // Without SUMAmount, column F goes too.
    if (!SumAmount) DeleteColumn("F");
}
