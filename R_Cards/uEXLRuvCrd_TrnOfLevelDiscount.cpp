/*
 * Lists the servicings at which a card's discount level changes, on the TrnOfLevelDiscount sheet.
 * CreateFormComponents declares DS from kLevelColumns, binds bands grouped by card and then
 * client, and creates the procedure. ReadParams picks the rounding that both the query's PROUND
 * and the percent text use. FillData copies the procedure's rows in its order and keeps only those
 * whose level differs from the last one kept.
 */
#include "R_Cards/uEXLRuvCrd_TrnOfLevelDiscount.h"

#include "R_Cards/uEXLRuvCrd_DiscountPercent.h"
#include "R_Cards/uReportColumns.h"

#include "ComUnits/uParams.h"
#include "db/ClientDataSet.h"
#include "ora/OraStoredProc.h"
#include "rtl/FloatToText.h"

RTL_DEFINE_CLASS(TEXLRuvCrd_TrnOfLevelDiscount, TEXLBaseRuvRep_OthersCards)

namespace {

using db::TFieldType;

// PHONE holds the telephone as FormatPhone lays it out behind its label: twenty-one
// characters for a number of eleven digits or fewer, so the field is wider than the
// twenty the number itself would need, and the closing ";" is not cut off.
const TReportColumn kLevelColumns[] = {
    {"GRAPH_NUM", TFieldType::ftFloat},
    {"CLIENT_FIELD_FOR_FIND", TFieldType::ftString, 4000},
    {"CLIENT_FULLNAME", TFieldType::ftString, 100},
    {"PHONE", TFieldType::ftString, 40},
    {"ADDRESS", TFieldType::ftString, 100},
    {"DATEOF", TFieldType::ftDateTime},
    {"AMOUNT", TFieldType::ftFloat},
    {"BEFORE_SUMPRICE", TFieldType::ftFloat},
    {"AFTER_SUMPRICE", TFieldType::ftFloat},
    {"DISCOUNT", TFieldType::ftFloat},
    {"DISCOUNT_PERCENT", TFieldType::ftString, 50},
};

}  // namespace

TEXLRuvCrd_TrnOfLevelDiscount::~TEXLRuvCrd_TrnOfLevelDiscount() = default;

void TEXLRuvCrd_TrnOfLevelDiscount::CreateFormComponents() {
    TEXLBaseRuvRep_OthersCards::CreateFormComponents();
    DeclareColumns(DS, kLevelColumns);
    ExlRep = CreateSheetReport("TrnOfLevelDiscount",
                               {Band(xl::xlrbtFirst, "A1:N7"), Group("GRAPH_NUM", "A10:N10", "A18:N18"),
                                Group("CLIENT_FIELD_FOR_FIND", "A12:N13"), Band(xl::xlrbtMasterData, "A15:N15"),
                                Band(xl::xlrbtSummary, "A19:N32")});
    ExlRep->OnAfterBuild = xl::TEXLAfterBuildEvent(this, &TEXLRuvCrd_TrnOfLevelDiscount::ExlRepAfterBuild);
    SP_GET_CARD_DISCOUNT_BALANSE_1 =
        CreateFormProc("SP_GET_CARD_DISCOUNT_BALANSE_1", "XXX.RUV_CARD_PACK.GET_CARD_DISCOUNT_BALANSE_1");
}

ora::TOraDataSet* TEXLRuvCrd_TrnOfLevelDiscount::GetMainQuery() { return SP_GET_CARD_DISCOUNT_BALANSE_1; }

void TEXLRuvCrd_TrnOfLevelDiscount::AddCaptions() {
    TEXLBaseRuvRep_OthersCards::AddCaptions();
    SetCaptionGroups(RegisteredGroups | CaptionGroups({1, 3, 4, 9, 10, 11, 12}));
}

void TEXLRuvCrd_TrnOfLevelDiscount::ReadParams() {
    // Sent to the procedure as PROUND and also used for PercentFormat, so the levels compared and
    // the text shown share one rounding.
    RoundDigits = static_cast<int>(ReportParam("DSCNTRound").AsInteger());
    SumAmount = ReportParam("SUMAmount").AsBoolean();
    PercentFormat = PercentFormatOf(RoundDigits);
}

void TEXLRuvCrd_TrnOfLevelDiscount::SetQueryParams() {
    TEXLBaseRuvRep_OthersCards::SetQueryParams();
    SP_GET_CARD_DISCOUNT_BALANSE_1->ParamByName("PROUND").SetAsInteger(RoundDigits);
}

void TEXLRuvCrd_TrnOfLevelDiscount::FillData() {
    ora::TOraStoredProc* q = SP_GET_CARD_DISCOUNT_BALANSE_1;
    // The three named columns are not copied from q; they are set for each row below.
    TRowCopy rows(kLevelColumns, q, {"CLIENT_FULLNAME", "PHONE", "DISCOUNT_PERCENT"});
    const std::size_t fullName = rows.Column("CLIENT_FULLNAME"), phone = rows.Column("PHONE"),
                      percent = rows.Column("DISCOUNT_PERCENT");
    db::TField *level = q->FieldByName("DISCOUNT_PERCENT"), *clientId = q->FieldByName("CLIENT_ID"),
               *clientName = q->FieldByName("CLIENT_NAME"), *telephone = q->FieldByName("PHONE");
    // Counts the records already in DS before this fill, so the check after the loop counts only
    // the rows added here.
    const int before = DS->RecordCount();
    double last = 0;
    for (; !q->Eof(); q->Next()) {
        const double value = level->GetAsFloat();
        // For example, levels 0, 5, 5, 7, 5 keep 5, 7 and 5. The leading 0 equals the starting
        // value of last, and the repeated 5 equals the previous kept value.
        if (value == last) continue;
        // The client appears as its id in brackets, followed by its name.
        rows.Set(fullName, "[" + rtl::FloatToStr(clientId->GetAsFloat()) + "] " + clientName->GetAsString());
        rows.Set(phone, FormatPhone(telephone->GetAsString()));
        // The level is written as text in the format ReadParams chose, so the sheet shows the same
        // decimals the procedure rounded to.
        rows.Set(percent, rtl::FormatFloat(PercentFormat, value));
        rows.Append(DS);
        last = value;
    }
    // One level alone is no change.
    if (DS->RecordCount() - before == 1) {
        // Removes that single added row, which Last reaches.
        DS->Last();
        DS->Delete();
    }
}

void TEXLRuvCrd_TrnOfLevelDiscount::ExlRepAfterBuild(rtl::TObject*, xl::TSheet*, int, int) {
    if (!SumAmount) DeleteColumn("H");
}
