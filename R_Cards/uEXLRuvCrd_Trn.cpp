/*
 * Builds the flat servicings sheet "TrnDetail_Flat". FillData writes one DS row per servicing
 * cursor row and, when write-offs are asked for, one per write-off row after them; AfterCount then
 * sorts the two kinds together by card, client and date. The sheet's only adjustments are a
 * cleared total before the build and fitted columns after it.
 */
#include "R_Cards/uEXLRuvCrd_Trn.h"

#include "R_Cards/uServicingRows.h"

#include "ComUnits/uParams.h"
#include "db/ClientDataSet.h"
#include "ora/OraStoredProc.h"
#include "res/Ucomlanguages.h"
#include "res/Ucomresources.h"

RTL_DEFINE_CLASS(TEXLRuvCrd_Trn, TEXLBaseRuvRep_OthersCards)

TEXLRuvCrd_Trn::~TEXLRuvCrd_Trn() = default;

void TEXLRuvCrd_Trn::CreateFormComponents() {
    TEXLBaseRuvRep_OthersCards::CreateFormComponents();
    // DS's fields come from DefineServicingFields, so the order in which FillData pushes values
    // into row must follow that field order.
    DefineServicingFields(DS, 400, false);
    ExlRep = CreateSheetReport("TrnDetail_Flat", {Band(xl::xlrbtFirst, "A1:T7"), Band(xl::xlrbtMasterData, "A11:T11"),
                                                  Band(xl::xlrbtSummary, "A13:T24")});
    ExlRep->OnBeforeBuild = xl::TEXLBeforeBuildEvent(this, &TEXLRuvCrd_Trn::ExlRepBeforeBuild);
    ExlRep->OnAfterBuild = xl::TEXLAfterBuildEvent(this, &TEXLRuvCrd_Trn::ExlRepAfterBuild);
    SP_GET_CARD_TRN = CreateFormProc("SP_GET_CARD_TRN", "XXX.RUV_CARD_PACK.GET_CARD_TRN");
    SP_WRITTEN_BONUS_TRN = CreateFormProc("SP_WRITTEN_BONUS_TRN", "XXX.RUV_CARD_PACK.WRITTEN_BONUS_TRN");
}

ora::TOraDataSet* TEXLRuvCrd_Trn::GetMainQuery() { return SP_GET_CARD_TRN; }

void TEXLRuvCrd_Trn::AddCaptions() {
    TEXLBaseRuvRep_OthersCards::AddCaptions();
    SetCaptionGroups(RegisteredGroups | CaptionGroups({1, 3, 9, 10, 11, 12}));
}

void TEXLRuvCrd_Trn::ReadParams() {
    AllowPOSType = ReportParam("AllowPOSType").AsString();
    SumAmount = ReportParam("SUMAmount").AsBoolean();
    WithWrittenBonus = WindowChecked("chkRealizedTurnoverBonus0");
}

void TEXLRuvCrd_Trn::SetQueryParams() {
    TEXLBaseRuvRep_OthersCards::SetQueryParams();
    SetServicingParams(SP_GET_CARD_TRN, AllowPOSType, UseIBSTrn);
}

void TEXLRuvCrd_Trn::FillData() {
    // This is translated once, as the text ClientNameOr falls back on for every servicing row.
    const std::string noName = TranslateAplText(rstr_ClientNameNotExists);
    std::vector<rtl::Variant> row;
    TDiscountText discount;
    {
        ora::TOraStoredProc* q = SP_GET_CARD_TRN;
        // The cursor object is bound to q once and reads whichever row q stands on as the loop
        // advances.
        const TServicingCursor c(q, false);
        for (; !q->Eof(); q->Next()) {
            // row is reused, so it is cleared for each record and holds only that record's values.
            row.clear();
            row.push_back(NumberOf(c.ClientId));
            row.push_back(NumberOf(c.Who));
            row.push_back(TextOf(c.FieldForFind));
            row.push_back(ClientNameOr(c.ClientName, noName));
            AppendServicing(row, c, discount.Of(c));
            DS->AppendRecord(row);
        }
    }
    if (!WithWrittenBonus) return;
    ora::TOraStoredProc* w = SP_WRITTEN_BONUS_TRN;
    OpenWrittenBonuses(w, PeriodBegin, PeriodEnd, AllowPOSType);
    const TWrittenBonusCursor c(w, false);
    for (; !w->Eof(); w->Next()) {
        row.clear();
        row.push_back(NumberOf(c.ClientId));
        row.push_back(NumberOf(c.Who));
        row.push_back(TextOf(c.FieldForFind));
        row.push_back(TextOf(c.ClientName));  // as delivered
        AppendWrittenBonus(row, c);
        DS->AppendRecord(row);
    }
}

void TEXLRuvCrd_Trn::AfterCount() {
    TEXLBaseRuvRep_OthersCards::AfterCount();
    // Example: a servicing and a write-off of the same card and client end up next to each other,
    // in date order.
    if (WithWrittenBonus) DS->SetIndexFieldNames("GRAPH_NUM;CLNT_FIELD_FOR_FIND;DATEOF");
}

void TEXLRuvCrd_Trn::ExlRepBeforeBuild(rtl::TObject*) {
    // K14 lies in the summary band A13:T24. Only this total is cleared; its column is kept.
    if (!SumAmount) ClearTemplateCell("K14");
}

void TEXLRuvCrd_Trn::ExlRepAfterBuild(rtl::TObject*, xl::TSheet*, int, int) { AutoFitColumn("D:S"); }
