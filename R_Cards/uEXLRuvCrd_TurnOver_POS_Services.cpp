/*
 * Builds the per-card, per-service-point, per-service turnover on the TurnOver_POS_Services sheet.
 * CreateFormComponents declares DS and binds bands with a card group (rows 10 and 18) around a
 * service-point group (rows 12 and 16). It also creates two procedures, and BonusDetail picks
 * which one is read. While cells are written, ExlRepSetCellValue blanks the quantity totals unless
 * SUMAmount is set. After the build, bonus column K goes when there is no bonus detail.
 */
#include "R_Cards/uEXLRuvCrd_TurnOver_POS_Services.h"

#include "R_Cards/uReportColumns.h"

#include "ComUnits/uParams.h"
#include "db/ClientDataSet.h"
#include "ora/OraStoredProc.h"

RTL_DEFINE_CLASS(TEXLRuvCrd_TurnOver_POS_Services, TEXLBaseRuvRep_OthersCards)

namespace {

using db::TFieldType;

const TReportColumn kPosServicesColumns[] = {
    {"GRAPH_NUM", TFieldType::ftFloat},          {"POS_FIELD_FOR_FIND", TFieldType::ftString, 100},
    {"POS_FULLNAME", TFieldType::ftString, 500}, {"ID_SERVICE", TFieldType::ftFloat},
    {"SERVICE", TFieldType::ftString, 53},       {"AMOUNT", TFieldType::ftFloat},
    {"BEFORE_SUMPRICE", TFieldType::ftFloat},    {"DISCOUNT", TFieldType::ftFloat},
    {"AFTER_SUMPRICE", TFieldType::ftFloat},     {"TRN_COUNT", TFieldType::ftInteger},
    {"SUMBONUS", TFieldType::ftFloat},
};

// The template cells of the quantity's point, card and report totals.
constexpr int kPosServicesQuantityColumn = 7;  // G
constexpr int kPosServicesTotalRows[] = {16, 18, 20};

}  // namespace

TEXLRuvCrd_TurnOver_POS_Services::~TEXLRuvCrd_TurnOver_POS_Services() = default;

void TEXLRuvCrd_TurnOver_POS_Services::CreateFormComponents() {
    TEXLBaseRuvRep_OthersCards::CreateFormComponents();
    DeclareColumns(DS, kPosServicesColumns);
    // The total rows 16, 18 and 20 listed above are the service-point footer, the card footer, and
    // a row of this summary band.
    ExlRep = CreateSheetReport("TurnOver_POS_Services",
                               {Band(xl::xlrbtFirst, "A1:M6"), Group("GRAPH_NUM", "A10:M10", "A18:M18"),
                                Group("POS_FIELD_FOR_FIND", "A12:M12", "A16:M16"), Band(xl::xlrbtMasterData, "A14:M14"),
                                Band(xl::xlrbtSummary, "A19:M32")});
    // Runs for each cell as the sheet is written, so a blanked value never reaches the sheet.
    ExlRep->OnSetCellValue = xl::TEXLSetCellValueEvent(this, &TEXLRuvCrd_TurnOver_POS_Services::ExlRepSetCellValue);
    ExlRep->OnAfterBuild = xl::TEXLAfterBuildEvent(this, &TEXLRuvCrd_TurnOver_POS_Services::ExlRepAfterBuild);
    SP_GET_CARD_POSSERVICE_BALANSE =
        CreateFormProc("SP_GET_CARD_POSSERVICE_BALANSE", "XXX.RUV_CARD_PACK.GET_CARD_POSSERVICE_BALANSE");
    SP_GET_CARD_POSSERVICE_BONUS_BLNS =
        CreateFormProc("SP_GET_CARD_POSSERVICE_BONUS_BLNS", "XXX.RUV_CARD_PACK.GET_CARD_POSSERVICE_BONUS_BLNS");
}

ora::TOraDataSet* TEXLRuvCrd_TurnOver_POS_Services::GetMainQuery() {
    return BonusDetail ? SP_GET_CARD_POSSERVICE_BONUS_BLNS : SP_GET_CARD_POSSERVICE_BALANSE;
}

void TEXLRuvCrd_TurnOver_POS_Services::AddCaptions() {
    TEXLBaseRuvRep_OthersCards::AddCaptions();
    SetCaptionGroups(RegisteredGroups | CaptionGroups({1, 4, 9, 10, 11, 12}));
}

void TEXLRuvCrd_TurnOver_POS_Services::ReadParams() {
    SumAmount = ReportParam("SUMAmount").AsBoolean();
    BonusDetail = ReportParam("BNSDetail").AsBoolean();
}

void TEXLRuvCrd_TurnOver_POS_Services::FillData() {
    ora::TOraDataSet* q = GetMainQuery();
    // Without bonus detail the bonuses are not summed and read 0.
    TRowCopy rows(kPosServicesColumns, q,
                  BonusDetail ? std::vector<std::string_view>{} : std::vector<std::string_view>{"SUMBONUS"});
    // Set once before the loop. SUMBONUS is not copied from q, so every appended row keeps the 0.
    if (!BonusDetail) rows.Set("SUMBONUS", 0.0);
    for (; !q->Eof(); q->Next()) rows.Append(DS);
}

TEXLBaseTXComReport_Ruv* TEXLRuvCrd_TurnOver_POS_Services::SetLegendFlags() {
    TEXLBaseRuvRep_OthersCards::SetLegendFlags();
    LegendFlags |= legend::POS;
    return this;
}

void TEXLRuvCrd_TurnOver_POS_Services::ExlRepSetCellValue(rtl::TObject*, const xl::TEXLCellInfo& cell,
                                                          rtl::Variant& value) {
    // Quantities of different units are not totalled unless asked for.
    if (SumAmount || cell.TemplateCol != kPosServicesQuantityColumn) return;
    // For example, template cells G16 and G18 become empty, while G14, the data row, keeps each
    // service's quantity.
    for (int row : kPosServicesTotalRows)
        if (cell.TemplateRow == row) value = rtl::Variant();
}

void TEXLRuvCrd_TurnOver_POS_Services::ExlRepAfterBuild(rtl::TObject*, xl::TSheet*, int, int) {
    // Column K goes from the built sheet when bonuses were not summed.
    if (!BonusDetail) DeleteColumn("K");
}
