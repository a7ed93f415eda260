/*
 * Builds the turnover totals sheet "TrnResult". FillData copies the card-balance cursor into DS
 * and, when write-offs are wanted, appends the write-off cursor's rows after it; AfterCount then
 * orders the rows by card so the two kinds sit together. The flags read in ReadParams steer both
 * build events: before the build the template cells of unwanted columns are cleared, and after it
 * those columns are hidden.
 */
#include "R_Cards/uEXLRuvCrdOth_TrnResult.h"

#include "R_Cards/uReportColumns.h"
#include "R_Cards/uServicingRows.h"

#include "ComUnits/uParams.h"
#include "db/ClientDataSet.h"
#include "ora/OraStoredProc.h"

RTL_DEFINE_CLASS(TEXLRuvCrdOth_TrnResult, TEXLBaseRuvRep_OthersCards)

namespace {

using db::TFieldType;

// The card totals of GET_CARD_BALANSE and the written-off bonuses per card of
// WRITTEN_BONUS_TRN share their column names.
const TReportColumn kTrnResultColumns[] = {
    {"CLIENT_ID", TFieldType::ftFloat},
    {"WHO", TFieldType::ftInteger},
    {"FIELD_FOR_FIND", TFieldType::ftString, 4000},
    {"CLIENT_NAME", TFieldType::ftString, 300},
    {"GRAPH_NUM", TFieldType::ftFloat},
    {"TRN_COUNT", TFieldType::ftInteger},
    {"AMOUNT", TFieldType::ftFloat},
    {"BEFORE_SUMPRICE", TFieldType::ftFloat},
    {"DISCOUNT", TFieldType::ftFloat},
    {"AFTER_SUMPRICE", TFieldType::ftFloat},
    {"ID_GROUP", TFieldType::ftFloat},
    {"GROUP_NAME", TFieldType::ftString, 100},
    {"BONUS", TFieldType::ftFloat},
    {"card_holder", TFieldType::ftString, 40, "owner"},
};

// These are the columns the copy leaves unread when there is no client detail; noClient then gives
// them fixed values.
constexpr std::string_view kTrnResultClient[] = {"CLIENT_ID", "WHO", "FIELD_FOR_FIND", "CLIENT_NAME"};
// These are the four money columns that FillData blanks on the write-off rows.
constexpr std::string_view kTrnResultSums[] = {"AMOUNT", "BEFORE_SUMPRICE", "DISCOUNT", "AFTER_SUMPRICE"};

}  // namespace

TEXLRuvCrdOth_TrnResult::~TEXLRuvCrdOth_TrnResult() = default;

void TEXLRuvCrdOth_TrnResult::CreateFormComponents() {
    TEXLBaseRuvRep_OthersCards::CreateFormComponents();
    DeclareColumns(DS, kTrnResultColumns);
    // The data row is template row 10 and the summary starts at row 11. ExlRepBeforeBuild clears
    // cells by these addresses, so moving a band means changing those addresses too.
    ExlRep = CreateSheetReport("TrnResult", {Band(xl::xlrbtFirst, "A1:L6"), Band(xl::xlrbtMasterData, "A10:L10"),
                                             Band(xl::xlrbtSummary, "A11:L22")});
    ExlRep->OnBeforeBuild = xl::TEXLBeforeBuildEvent(this, &TEXLRuvCrdOth_TrnResult::ExlRepBeforeBuild);
    ExlRep->OnAfterBuild = xl::TEXLAfterBuildEvent(this, &TEXLRuvCrdOth_TrnResult::ExlRepAfterBuild);
    SP_GET_CARD_BALANSE = CreateFormProc("SP_GET_CARD_BALANSE", "XXX.RUV_CARD_PACK.GET_CARD_BALANSE");
    SP_WRITTEN_BONUS_TRN = CreateFormProc("SP_WRITTEN_BONUS_TRN", "XXX.RUV_CARD_PACK.WRITTEN_BONUS_TRN");
}

ora::TOraDataSet* TEXLRuvCrdOth_TrnResult::GetMainQuery() { return SP_GET_CARD_BALANSE; }

void TEXLRuvCrdOth_TrnResult::AddCaptions() {
    TEXLBaseRuvRep_OthersCards::AddCaptions();
    SetCaptionGroups(RegisteredGroups | CaptionGroups({1, 3, 9, 10, 11, 12}));
}

void TEXLRuvCrdOth_TrnResult::ReadParams() {
    AllowPOSType = ReportParam("AllowPOSType").AsString();
    SumAmount = ReportParam("SUMAmount").AsBoolean();
    ClientDetail = WindowChecked("ChBoxClientDetail1");
    WithWrittenBonus = WindowChecked("chkRealizedTurnoverBonus");
}

void TEXLRuvCrdOth_TrnResult::SetQueryParams() {
    TEXLBaseRuvRep_OthersCards::SetQueryParams();
    SP_GET_CARD_BALANSE->ParamByName("PTYPETRN").SetAsString(AllowPOSType);
    // PGROUP_OF_CLIENT is always sent as 1, and nothing read in ReadParams changes it.
    SP_GET_CARD_BALANSE->ParamByName("PGROUP_OF_CLIENT").SetAsInteger(1);
}

void TEXLRuvCrdOth_TrnResult::FillData() {
    // Without client detail the client's columns are not read: every row carries client 0.
    std::vector<std::string_view> own;
    // own names the columns TRowCopy leaves to the report. With client detail it stays empty, and
    // every column comes from the cursor.
    if (!ClientDetail) own.assign(std::begin(kTrnResultClient), std::end(kTrnResultClient));
    // The values Set here stay in the copy and go into every appended row, so one call before each
    // loop is enough.
    auto noClient = [&](TRowCopy& rows) {
        if (ClientDetail) return;
        rows.Set("CLIENT_ID", 0.0);
        rows.Set("WHO", 0);
        rows.Set("FIELD_FOR_FIND", std::string());
        rows.Set("CLIENT_NAME", std::string());
    };
    {
        ora::TOraStoredProc* q = SP_GET_CARD_BALANSE;
        TRowCopy rows(kTrnResultColumns, q, own);
        noClient(rows);
        for (; !q->Eof(); q->Next()) rows.Append(DS);
    }
    if (!WithWrittenBonus) return;
    ora::TOraStoredProc* w = SP_WRITTEN_BONUS_TRN;
    // The write-off cursor is opened for the same period and POS type as the totals. Its rows land
    // after every total row in DS.
    OpenWrittenBonuses(w, PeriodBegin, PeriodEnd, AllowPOSType, true);
    // A write-off has no quantity and no sums, only its bonus.
    own.insert(own.end(), std::begin(kTrnResultSums), std::end(kTrnResultSums));
    TRowCopy rows(kTrnResultColumns, w, own);
    noClient(rows);
    // Null rather than 0, so these columns of a write-off row hold no value at all.
    for (std::string_view sum : kTrnResultSums) rows.Set(sum, rtl::Variant::Null());
    for (; !w->Eof(); w->Next()) rows.Append(DS);
}

void TEXLRuvCrdOth_TrnResult::AfterCount() {
    TEXLBaseRuvRep_OthersCards::AfterCount();
    // Example: totals for cards 5 and 7, then a write-off for card 5, come out as card 5's two
    // rows and then card 7's. Without write-offs no index is set, and DS keeps the cursor's order.
    if (WithWrittenBonus) DS->SetIndexFieldNames("GRAPH_NUM;FIELD_FOR_FIND");
}

TEXLBaseTXComReport_Ruv* TEXLRuvCrdOth_TrnResult::SetLegendFlags() {
    TEXLBaseRuvRep_OthersCards::SetLegendFlags();
    if (WithWrittenBonus) LegendFlags |= legend::BonusSigns;
    return this;
}

void TEXLRuvCrdOth_TrnResult::ExlRepBeforeBuild(rtl::TObject*) {
    // A column's total goes with its data cell: a total needs the column it totals.
    if (!WithWrittenBonus) {
        ClearTemplateCell("L10");
        ClearTemplateCell("L11");
    }
    if (!SumAmount) {
        ClearTemplateCell("H10");
        ClearTemplateCell("H11");
    }
    if (!ClientDetail) ClearTemplateCell("D10");
}

void TEXLRuvCrdOth_TrnResult::ExlRepAfterBuild(rtl::TObject*, xl::TSheet*, int, int) {
    if (ClientDetail)
        AutoFitColumn("D");
    else
        HideColumn("D");
    // ShowHolders is set by the window, not by ReadParams; left at false, column F is hidden.
    if (!ShowHolders) HideColumn("F");
    if (!WithWrittenBonus) HideColumn("L");
    if (!SumAmount) HideColumn("H");
}
