/*
 * Builds the per-card turnover by service on the TurnOver_Services sheet, with optional totals per
 * service over all cards. DS gets every procedure row. When ShowTotalOfService is set, FillData
 * also keeps one DS_2 row per service code and adds each new row's summed columns into it;
 * ExlRepAfterBuild then writes DS_2 into the summary range E20:K20. Without those totals,
 * ExlRepBeforeBuild deletes their template rows. BonusDetail picks the procedure that
 * SetQueryParams and FillData use, and decides whether column K stays.
 */
#include "R_Cards/uEXLRuvCrd_TurnOver_Services.h"

#include "R_Cards/uReportColumns.h"

#include "ComUnits/uParams.h"
#include "db/ClientDataSet.h"
#include "db/Fields.h"
#include "ora/OraStoredProc.h"

#include <cmath>
#include <unordered_map>

RTL_DEFINE_CLASS(TEXLRuvCrd_TurnOver_Services, TEXLBaseRuvRep_OthersCards)

namespace {

using db::TFieldType;

const TReportColumn kServicesColumns[] = {
    {"GRAPH_NUM", TFieldType::ftFloat},       {"ID_SERVICE", TFieldType::ftString, 100},
    {"SERVICE", TFieldType::ftString, 400},   {"AMOUNT", TFieldType::ftFloat},
    {"BEFORE_SUMPRICE", TFieldType::ftFloat}, {"DISCOUNT", TFieldType::ftFloat},
    {"AFTER_SUMPRICE", TFieldType::ftFloat},  {"TRN_COUNT", TFieldType::ftInteger},
    {"SUMBONUS", TFieldType::ftFloat},
};

// The columns a service's total adds up.
constexpr const char* kServicesSummed[] = {"AMOUNT",         "BEFORE_SUMPRICE", "DISCOUNT",
                                           "AFTER_SUMPRICE", "TRN_COUNT",       "SUMBONUS"};

// The template cells of the quantity's card and report totals.
constexpr int kServicesQuantityColumn = 7;  // G
// Row 14 is the card group's footer and row 16 lies in the summary band. The rows 18 to 21 deleted
// before the build sit below both, so these numbers hold either way.
constexpr int kServicesCardTotalRow = 14, kServicesReportTotalRow = 16;

}  // namespace

TEXLRuvCrd_TurnOver_Services::~TEXLRuvCrd_TurnOver_Services() = default;

void TEXLRuvCrd_TurnOver_Services::CreateFormComponents() {
    TEXLBaseRuvRep_OthersCards::CreateFormComponents();
    DeclareColumns(DS, kServicesColumns);
    // Owned by the report. Its columns match DS, so rows.Append can copy into it as well.
    DS_2 = vcl::Create<db::TClientDataSet>(this);
    DS_2->SetName("DS_2");
    DeclareColumns(DS_2, kServicesColumns);
    ExlRep = CreateSheetReport("TurnOver_Services",
                               {Band(xl::xlrbtFirst, "A1:M6"), Group("GRAPH_NUM", "A10:M10", "A14:M14"),
                                Band(xl::xlrbtMasterData, "A12:M12"), Band(xl::xlrbtSummary, "A15:M32")});
    ExlRep->OnBeforeBuild = xl::TEXLBeforeBuildEvent(this, &TEXLRuvCrd_TurnOver_Services::ExlRepBeforeBuild);
    ExlRep->OnSetCellValue = xl::TEXLSetCellValueEvent(this, &TEXLRuvCrd_TurnOver_Services::ExlRepSetCellValue);
    ExlRep->OnAfterBuild = xl::TEXLAfterBuildEvent(this, &TEXLRuvCrd_TurnOver_Services::ExlRepAfterBuild);
    SP_GET_CARD_SERVICE_BALANSE =
        CreateFormProc("SP_GET_CARD_SERVICE_BALANSE", "XXX.RUV_CARD_PACK.GET_CARD_SERVICE_BALANSE");
    SP_GET_CARD_SERVICE_BONUS_BLNS =
        CreateFormProc("SP_GET_CARD_SERVICE_BONUS_BLNS", "XXX.RUV_CARD_PACK.GET_CARD_SERVICE_BONUS_BLNS");
}

void TEXLRuvCrd_TurnOver_Services::AfterCreate() {
    TEXLBaseRuvRep_OthersCards::AfterCreate();
    // The data set is created here, after CreateFormComponents has declared its columns, so it can
    // take records in FillData.
    DS_2->CreateDataSet();
}

ora::TOraDataSet* TEXLRuvCrd_TurnOver_Services::GetMainQuery() {
    return BonusDetail ? SP_GET_CARD_SERVICE_BONUS_BLNS : SP_GET_CARD_SERVICE_BALANSE;
}

void TEXLRuvCrd_TurnOver_Services::AddCaptions() {
    TEXLBaseRuvRep_OthersCards::AddCaptions();
    SetCaptionGroups(RegisteredGroups | CaptionGroups({1, 3, 4, 7, 9, 10, 11, 12}));
}

void TEXLRuvCrd_TurnOver_Services::ReadParams() {
    AllowPOSType = ReportParam("AllowPOSType").AsString();
    SumAmount = ReportParam("SUMAmount").AsBoolean();
    BonusDetail = ReportParam("BNSDetail").AsBoolean();
}

void TEXLRuvCrd_TurnOver_Services::SetQueryParams() {
    TEXLBaseRuvRep_OthersCards::SetQueryParams();
    ora::TOraDataSet* q = GetMainQuery();
    // Set on the procedure GetMainQuery returns, so ReadParams must already have set BonusDetail.
    // UseIBSTrn is sent as 1 or 0.
    q->ParamByName("PTYPETRN").SetAsString(AllowPOSType);
    q->ParamByName("P_SEPARATE_IBS_TRN").SetAsInteger(UseIBSTrn ? 1 : 0);
}

void TEXLRuvCrd_TurnOver_Services::FillData() {
    // Both procedures GetMainQuery can return are TOraStoredProc, so the cast holds.
    auto* q = static_cast<ora::TOraStoredProc*>(GetMainQuery());
    // Without bonus detail the bonuses are not summed and read 0.
    TRowCopy rows(kServicesColumns, q,
                  BonusDetail ? std::vector<std::string_view>{} : std::vector<std::string_view>{"SUMBONUS"});
    if (!BonusDetail) rows.Set("SUMBONUS", 0.0);
    // A service's total row in DS_2 by its code; the rows are few (one per service).
    std::unordered_map<std::string, db::TBookmark> totals;
    // summed[i] in DS and added[i] in DS_2 are the same column of kServicesSummed.
    std::vector<db::TField*> summed, added;
    for (const char* name : kServicesSummed) {
        summed.push_back(DS->FieldByName(name));
        added.push_back(DS_2->FieldByName(name));
    }
    // After rows.Append(DS), DS's current record is the row just added, so this field reads that
    // row's service code.
    db::TField* service = DS->FieldByName("ID_SERVICE");
    for (; !q->Eof(); q->Next()) {
        rows.Append(DS);
        if (!ShowTotalOfService) continue;
        const std::string code = service->GetAsString();
        // For example, two rows with the same code and AMOUNT 10.5 and 2.25 leave 12.75 in its
        // DS_2 row. Rounding also turns 0.1 plus 0.2 into 0.3 rather than 0.30000000000000004.
        if (auto it = totals.find(code); it != totals.end()) {
            DS_2->GotoBookmark(it->second);
            DS_2->Edit();
            // Sums of kopecks and thousandths of a unit stay exact.
            for (std::size_t i = 0; i < summed.size(); ++i)
                added[i]->SetAsFloat(std::round((added[i]->GetAsFloat() + summed[i]->GetAsFloat()) * 1000.0) / 1000.0);
            DS_2->Post();
        } else {
            // A code seen for the first time copies the whole procedure row into DS_2, and its
            // bookmark is kept for later additions.
            rows.Append(DS_2);
            totals.emplace(code, DS_2->GetBookmark());
        }
    }
}

void TEXLRuvCrd_TurnOver_Services::ExlRepBeforeBuild(rtl::TObject*) {
    // Rewinds DS_2 before the sheet is built.
    DS_2->First();
    // Without the totals per service their four rows (18 to 21) go from the template.
    if (!ShowTotalOfService)
        for (int i = 0; i < 4; ++i) DeleteRow(18);
}

void TEXLRuvCrd_TurnOver_Services::ExlRepSetCellValue(rtl::TObject*, const xl::TEXLCellInfo& cell,
                                                      rtl::Variant& value) {
    // Quantities of different units are not totalled unless asked for.
    if (!SumAmount && cell.TemplateCol == kServicesQuantityColumn &&
        (cell.TemplateRow == kServicesCardTotalRow || cell.TemplateRow == kServicesReportTotalRow))
        value = rtl::Variant();
}

void TEXLRuvCrd_TurnOver_Services::ExlRepAfterBuild(rtl::TObject*, xl::TSheet*, int, int) {
    // Only when the totals were kept, since only then do their template rows remain.
    if (ShowTotalOfService) FillSummaryRange(DS_2, "E20:K20");
    if (!BonusDetail) DeleteColumn("K");
}
