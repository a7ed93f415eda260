/*
 * Builds the oil-products and goods turnover on the TurnOilGoods sheet, one DS row per procedure
 * row, with no groups. CreateFormComponents declares DS from kOilGoodsColumns, binds a header
 * band, a data band and a summary band, and creates the procedure. FillData copies every column
 * except NUM straight from the procedure and numbers the rows itself.
 */
#include "R_Cards/uEXLRuvCrd_TurnOilGoods.h"

#include "R_Cards/uReportColumns.h"

#include "db/ClientDataSet.h"
#include "ora/OraStoredProc.h"

RTL_DEFINE_CLASS(TEXLRuvCrd_TurnOilGoods, TEXLBaseRuvRep_OthersCards)

namespace {

using db::TFieldType;

const TReportColumn kOilGoodsColumns[] = {
    {"GRAPH_NUM", TFieldType::ftFloat},
    {"NUM", TFieldType::ftFloat},
    {"OIL_AMOUNT_TRN", TFieldType::ftFloat},
    {"OIL_AMOUNT", TFieldType::ftFloat},
    {"OIL_BEFORE_SUMPRICE", TFieldType::ftFloat},
    {"OIL_DISCOUNT", TFieldType::ftFloat},
    {"OIL_DIS_PERCENT", TFieldType::ftFloat},
    {"GOOD_AMOUNT_TRN", TFieldType::ftFloat},
    {"GOOD_BEFORE_SUMPRICE", TFieldType::ftFloat},
    {"GOOD_DISCOUNT", TFieldType::ftFloat},
    {"GOOD_DIS_PERCENT", TFieldType::ftFloat},
    {"ALL_AMOUNT_TRN", TFieldType::ftFloat},
    {"ALL_BEFORE_SUMPRICE", TFieldType::ftFloat},
    {"ALL_DISCOUNT", TFieldType::ftFloat},
    {"ALL_DIS_PERCENT", TFieldType::ftFloat},
};

}  // namespace

TEXLRuvCrd_TurnOilGoods::~TEXLRuvCrd_TurnOilGoods() = default;

void TEXLRuvCrd_TurnOilGoods::CreateFormComponents() {
    TEXLBaseRuvRep_OthersCards::CreateFormComponents();
    DeclareColumns(DS, kOilGoodsColumns);
    ExlRep = CreateSheetReport("TurnOilGoods", {Band(xl::xlrbtFirst, "A1:R7"), Band(xl::xlrbtMasterData, "A11:R11"),
                                                Band(xl::xlrbtSummary, "A13:R24")});
    SP_GET_CARD_TURN_GOODS_AND_OIL =
        CreateFormProc("SP_GET_CARD_TURN_GOODS_AND_OIL", "XXX.RUV_CARD_PACK.GET_CARD_TURN_GOODS_AND_OIL");
}

ora::TOraDataSet* TEXLRuvCrd_TurnOilGoods::GetMainQuery() { return SP_GET_CARD_TURN_GOODS_AND_OIL; }

void TEXLRuvCrd_TurnOilGoods::AddCaptions() {
    TEXLBaseRuvRep_OthersCards::AddCaptions();
    SetCaptionGroups(RegisteredGroups | CaptionGroups({1, 2, 3, 9, 10, 11, 12, 19, 23}));
}

void TEXLRuvCrd_TurnOilGoods::FillData() {
    ora::TOraStoredProc* q = SP_GET_CARD_TURN_GOODS_AND_OIL;
    // NUM is left out of the copy and set by hand on each row.
    TRowCopy rows(kOilGoodsColumns, q, {"NUM"});
    const std::size_t num = rows.Column("NUM");
    // A running number, pre-incremented so the first row gets 1 and the second gets 2.
    double n = 0;
    // Starts from the procedure's first row, whatever position the cursor was left at.
    for (q->First(); !q->Eof(); q->Next()) {
        rows.Set(num, ++n);
        rows.Append(DS);
    }
}
