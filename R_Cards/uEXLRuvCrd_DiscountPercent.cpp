/*
 * Builds the discount-level sheet "DiscountPercent" with a card group and a service group.
 * ReadParams reads the options, drops the service group when it is not needed and fills the
 * dictionary entries. FillData copies the cursor, writing each level as rounded text. During the
 * build the quantity totals are blanked unless summing is on, and afterwards the quantity column
 * may be deleted.
 */
#include "R_Cards/uEXLRuvCrd_DiscountPercent.h"

#include "R_Cards/uReportColumns.h"

#include "ComUnits/uParams.h"
#include "db/ClientDataSet.h"
#include "ora/OraStoredProc.h"
#include "rtl/FloatToText.h"

#include <algorithm>
#include <cmath>

RTL_DEFINE_CLASS(TEXLRuvCrd_DiscountPercent, TEXLBaseRuvRep_OthersCards)

namespace {

using db::TFieldType;

const TReportColumn kDiscountColumns[] = {
    {"GRAPH_NUM", TFieldType::ftFloat},
    {"SERVICE_ID", TFieldType::ftInteger, 0, "Service_ID"},
    {"SERVICE_NAME", TFieldType::ftString, 20, "Service_Name"},
    {"DISCOUNT_PERCENT", TFieldType::ftString, 10},
    {"AMOUNT", TFieldType::ftFloat},
    {"BEFORE_SUMPRICE", TFieldType::ftFloat},
    {"DISCOUNT", TFieldType::ftFloat},
    {"AFTER_SUMPRICE", TFieldType::ftFloat},
};

// The template cells of the quantity's service, card and report totals.
constexpr int kDiscountQuantityColumn = 7;  // G
constexpr int kDiscountTotalRows[] = {16, 18, 20};

}  // namespace

std::string PercentFormatOf(int digits) {
    // A negative digit count is clamped to 0, so the pattern then ends at the point. For example,
    // 2 digits give "#,##0.00".
    return "#,##0." + std::string(static_cast<std::size_t>(std::max(digits, 0)), '0');
}

std::string RoundedPercentText(double percent, int digits) {
    const double factor = std::pow(10.0, -digits);
    // Worked example: 7.456 with 1 digit gives factor 0.1; 74.56 + 0.5 = 75.06 is cut to 75, and
    // 75 times 0.1 is 7.5. A negative digit count rounds to tens and beyond: 37 with -1 gives 3.7
    // + 0.5 cut to 4, times 10, which is 40, shown as with 0 digits.
    const double rounded = std::trunc(percent / factor + 0.5) * factor;
    return rtl::FormatFloat(PercentFormatOf(digits), rounded);
}

TEXLRuvCrd_DiscountPercent::~TEXLRuvCrd_DiscountPercent() = default;

void TEXLRuvCrd_DiscountPercent::CreateFormComponents() {
    TEXLBaseRuvRep_OthersCards::CreateFormComponents();
    DeclareColumns(DS, kDiscountColumns);
    ExlRep =
        CreateSheetReport("DiscountPercent", {Band(xl::xlrbtFirst, "A1:M7"), Group("GRAPH_NUM", "A10:M10", "A18:M18"),
                                              Group("SERVICE_ID", "A12:M12", "A16:M16"),
                                              Band(xl::xlrbtMasterData, "A14:M14"), Band(xl::xlrbtSummary, "A19:M32")});
    ExlRep->OnSetCellValue = xl::TEXLSetCellValueEvent(this, &TEXLRuvCrd_DiscountPercent::ExlRepSetCellValue);
    ExlRep->OnAfterBuild = xl::TEXLAfterBuildEvent(this, &TEXLRuvCrd_DiscountPercent::ExlRepAfterBuild);
    SP_GET_CARD_DISCOUNT_BALANSE =
        CreateFormProc("SP_GET_CARD_DISCOUNT_BALANSE", "XXX.RUV_CARD_PACK.GET_CARD_DISCOUNT_BALANSE");
}

void TEXLRuvCrd_DiscountPercent::AfterCreate() {
    TEXLBaseRuvRep_OthersCards::AfterCreate();
    // These are design values only; ReadParams overwrites all three with the run's values.
    AddFieldToDict("RoundPercent", "2");
    AddFieldToDict("DiscountFrom", "");
    AddFieldToDict("DiscountTo", "");
}

ora::TOraDataSet* TEXLRuvCrd_DiscountPercent::GetMainQuery() { return SP_GET_CARD_DISCOUNT_BALANSE; }

void TEXLRuvCrd_DiscountPercent::AddCaptions() {
    TEXLBaseRuvRep_OthersCards::AddCaptions();
    SetCaptionGroups(RegisteredGroups | CaptionGroups({1, 3, 4, 9, 10, 11, 12}));
}

void TEXLRuvCrd_DiscountPercent::ReadParams() {
    ServiceDetail = ReportParam("SRVDetail").AsBoolean();
    RoundDigits = static_cast<int>(ReportParam("DSCNTRound").AsInteger());
    SumAmount = ReportParam("SUMAmount").AsBoolean();
    const double a = WindowNumber("numedtDscntRange1", 0), b = WindowNumber("numedtDscntRange2", 100);
    // Ordering the two edits lets them be filled either way round: 30 and 10 give the range 10 to
    // 30.
    DiscountFrom = std::min(a, b);
    DiscountTo = std::max(a, b);
    // The band check means DeleteGroup is called only while the group still exists.
    if (!ServiceDetail && FindBandByName("GroupHeader2")) DeleteGroup("GroupHeader2");
    AddFieldToDict("RoundPercent", std::to_string(RoundDigits));
    // The range the report covers, written as the levels are.
    AddFieldToDict("DiscountFrom", rtl::FormatFloat(PercentFormatOf(RoundDigits), DiscountFrom));
    AddFieldToDict("DiscountTo", rtl::FormatFloat(PercentFormatOf(RoundDigits), DiscountTo));
}

void TEXLRuvCrd_DiscountPercent::SetQueryParams() {
    TEXLBaseRuvRep_OthersCards::SetQueryParams();
    ora::TOraStoredProc* q = SP_GET_CARD_DISCOUNT_BALANSE;
    q->ParamByName("IS_DETAILSERVICE").SetAsInteger(ServiceDetail ? 1 : 0);
    q->ParamByName("PROUND").SetAsInteger(RoundDigits);
    q->ParamByName("P_DIS_PER_FROM").SetAsFloat(DiscountFrom);
    q->ParamByName("P_DIS_PER_TO").SetAsFloat(DiscountTo);
}

void TEXLRuvCrd_DiscountPercent::FillData() {
    ora::TOraStoredProc* q = SP_GET_CARD_DISCOUNT_BALANSE;
    // Without service detail every row carries service 0 without a name.
    std::vector<std::string_view> own{"DISCOUNT_PERCENT"};
    if (!ServiceDetail) own.insert(own.end(), {"SERVICE_ID", "SERVICE_NAME"});
    TRowCopy rows(kDiscountColumns, q, own);
    if (!ServiceDetail) {
        rows.Set("SERVICE_ID", 0);
        rows.Set("SERVICE_NAME", std::string());
    }
    const std::size_t percent = rows.Column("DISCOUNT_PERCENT");
    db::TField* level = q->FieldByName("DISCOUNT_PERCENT");
    for (; !q->Eof(); q->Next()) {
        // With RoundDigits 1, levels of 7.456 and 7.46 both become 7.5, so levels that round alike
        // show the same text.
        rows.Set(percent, RoundedPercentText(level->GetAsFloat(), RoundDigits));
        rows.Append(DS);
    }
}

void TEXLRuvCrd_DiscountPercent::ExlRepSetCellValue(rtl::TObject*, const xl::TEXLCellInfo& cell, rtl::Variant& value) {
    // Quantities of different services are not totalled unless asked for.
    if (SumAmount || cell.TemplateCol != kDiscountQuantityColumn) return;
    for (int row : kDiscountTotalRows)
        if (cell.TemplateRow == row) value = rtl::Variant();
}

void TEXLRuvCrd_DiscountPercent::ExlRepAfterBuild(rtl::TObject*, xl::TSheet*, int, int) {
    // Without services a row's quantity mixes them, and without its totals it says nothing.
    if (!ServiceDetail && !SumAmount) DeleteColumn("G");
}
