/*
 * Builds the monthly services turnover report. A column table declares the data set, and FillData
 * copies each procedure row into it while setting the service id and the twelve month-share texts
 * itself. ReadParams takes the detail option from the window, SetQueryParams passes it to the
 * procedure, and ExlRepBeforeBuild reshapes the template when the option is off. Execute fixes the
 * legend before the base class runs.
 */
#include "R_Cards/udmEXLRuvCrd_MonthTurnoverSRV.h"

#include "R_Cards/uReportColumns.h"

#include "db/ClientDataSet.h"
#include "db/Fields.h"
#include "ora/OraStoredProc.h"
#include "rtl/FloatToText.h"

#include <array>

RTL_DEFINE_CLASS(TdmEXLRuvCrd_MonthTurnoverSRV, TEXLBaseRuvRep_OthersCards)

namespace {

using db::TFieldType;

// PERCENT_1 to PERCENT_12 must stay consecutive and in order, because FillData reaches month m as
// the position of PERCENT_1 plus m.
const TReportColumn kMonthTurnoverColumns[] = {
    {"GRAFNUM", TFieldType::ftFloat, 0, "GRAPH_NUM"},
    {"OWNER", TFieldType::ftString, 100},
    {"Name", TFieldType::ftString, 50, "CLIENT_NAME"},
    {"ID_SERVICE", TFieldType::ftFloat, 0, "SERVICE_ID"},
    {"SERVICE", TFieldType::ftString, 52},
    {"Jan", TFieldType::ftFloat, 0, "AMOUNT_1"},
    {"Feb", TFieldType::ftFloat, 0, "AMOUNT_2"},
    {"Mar", TFieldType::ftFloat, 0, "AMOUNT_3"},
    {"Apr", TFieldType::ftFloat, 0, "AMOUNT_4"},
    {"May", TFieldType::ftFloat, 0, "AMOUNT_5"},
    {"Jun", TFieldType::ftFloat, 0, "AMOUNT_6"},
    {"Jul", TFieldType::ftFloat, 0, "AMOUNT_7"},
    {"Aug", TFieldType::ftFloat, 0, "AMOUNT_8"},
    {"Sep", TFieldType::ftFloat, 0, "AMOUNT_9"},
    {"Oct", TFieldType::ftFloat, 0, "AMOUNT_10"},
    {"Nov", TFieldType::ftFloat, 0, "AMOUNT_11"},
    {"Dec", TFieldType::ftFloat, 0, "AMOUNT_12"},
    {"PERCENT_1", TFieldType::ftString, 20},
    {"PERCENT_2", TFieldType::ftString, 20},
    {"PERCENT_3", TFieldType::ftString, 20},
    {"PERCENT_4", TFieldType::ftString, 20},
    {"PERCENT_5", TFieldType::ftString, 20},
    {"PERCENT_6", TFieldType::ftString, 20},
    {"PERCENT_7", TFieldType::ftString, 20},
    {"PERCENT_8", TFieldType::ftString, 20},
    {"PERCENT_9", TFieldType::ftString, 20},
    {"PERCENT_10", TFieldType::ftString, 20},
    {"PERCENT_11", TFieldType::ftString, 20},
    {"PERCENT_12", TFieldType::ftString, 20},
};

// The legend of the report: the client's symbol line under its heading.
constexpr std::uint16_t kMonthTurnoverLegend = legend::Client;

}  // namespace

// Example: 0 gives an empty cell and 12.5 gives "12.5%" (with the locale's decimal separator).
std::string PercentText(double value) { return value == 0 ? std::string() : rtl::FloatToStr(value) + "%"; }

TdmEXLRuvCrd_MonthTurnoverSRV::~TdmEXLRuvCrd_MonthTurnoverSRV() = default;

void TdmEXLRuvCrd_MonthTurnoverSRV::CreateFormComponents() {
    TEXLBaseRuvRep_OthersCards::CreateFormComponents();
    DeclareColumns(DS, kMonthTurnoverColumns);
    ExlRep = CreateSheetReport("CardMonthTurnoverServices",
                               {Band(xl::xlrbtFirst, "A1:AD8"), Group("GrafNum", "A10:AD10", "A16:AD16"),
                                Band(xl::xlrbtMasterData, "A12:AD12"), Band(xl::xlrbtSummary, "A18:AD28")});
    ExlRep->OnBeforeBuild = xl::TEXLBeforeBuildEvent(this, &TdmEXLRuvCrd_MonthTurnoverSRV::ExlRepBeforeBuild);
    SP_CARD_MONTH_TURNOVER_SERVICES =
        CreateFormProc("SP_CARD_MONTH_TURNOVER_SERVICES", "XXX.RUV_CARD_PACK.CARD_MONTH_TURNOVER_SERVICES");
}

ora::TOraDataSet* TdmEXLRuvCrd_MonthTurnoverSRV::GetMainQuery() { return SP_CARD_MONTH_TURNOVER_SERVICES; }

void TdmEXLRuvCrd_MonthTurnoverSRV::AddCaptions() {
    TEXLBaseRuvRep_OthersCards::AddCaptions();
    SetCaptionGroups(RegisteredGroups | CaptionGroups({1, 3, 10, 11, 12, 15}));
}

void TdmEXLRuvCrd_MonthTurnoverSRV::ReadParams() { DetailServices = WindowChecked("chbDetailServices"); }

void TdmEXLRuvCrd_MonthTurnoverSRV::SetQueryParams() {
    TEXLBaseRuvRep_OthersCards::SetQueryParams();
    SP_CARD_MONTH_TURNOVER_SERVICES->ParamByName("P_SERVICE").SetAsInteger(DetailServices ? 1 : 0);
}

void TdmEXLRuvCrd_MonthTurnoverSRV::Execute() {
    // This must be set before the base's Execute, so that the run uses this legend.
    LegendFlags = kMonthTurnoverLegend;
    TEXLBaseRuvRep_OthersCards::Execute();
}

void TdmEXLRuvCrd_MonthTurnoverSRV::FillData() {
    ora::TOraStoredProc* q = SP_CARD_MONTH_TURNOVER_SERVICES;
    // ID_SERVICE and the twelve PERCENT columns are the report's own, so TRowCopy does not look
    // them up in the cursor; their values are set for each row below.
    std::vector<std::string_view> own{"ID_SERVICE"};
    // The names live in this array so that the string views pushed into own point at strings that
    // outlive the TRowCopy construction.
    std::array<std::string, 12> percentNames;
    std::array<db::TField*, 12> percents{};
    for (int m = 0; m < 12; ++m) {
        percentNames[static_cast<std::size_t>(m)] = "PERCENT_" + std::to_string(m + 1);
        own.push_back(percentNames[static_cast<std::size_t>(m)]);
        // The cursor's PERCENT_n columns are read as numbers here and written to the data set as
        // text.
        percents[static_cast<std::size_t>(m)] = q->FieldByName(percentNames[static_cast<std::size_t>(m)]);
    }
    TRowCopy rows(kMonthTurnoverColumns, q, own);
    // The positions are looked up once, outside the row loop.
    const std::size_t service = rows.Column("ID_SERVICE"), firstPercent = rows.Column("PERCENT_1");
    db::TField* serviceId = q->FieldByName("SERVICE_ID");
    for (; !q->Eof(); q->Next()) {
        // SERVICE_ID is read as an integer and stored as a double in the float column; 42 is
        // stored as 42.0.
        rows.Set(service, static_cast<double>(serviceId->GetAsInteger()));
        // Own values persist into the following rows, so every row must set all thirteen; this
        // loop does so before each Append.
        for (std::size_t m = 0; m < 12; ++m) rows.Set(firstPercent + m, PercentText(percents[m]->GetAsFloat()));
        rows.Append(DS);
    }
}

void TdmEXLRuvCrd_MonthTurnoverSRV::ExlRepBeforeBuild(rtl::TObject*) {
    // With service detail the template stays as it is.
    if (DetailServices) return;
    // A card on one row: no service column, no group per card, and the template's row
    // laid out for it.
    DeleteColumn("E");
    // The bands may be absent, so each is checked before it is changed.
    if (FindBandByName("GroupHeader1")) DeleteGroup("GroupHeader1");
    // The data band moves to template row 14, the one laid out for a card on one row.
    if (xl::TEXLReportBand* data = FindBandByType(xl::xlrbtMasterData, 1)) data->SetRange("A14:AD14");
}
