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
    DefineServicingFields(DS, 400, false);
    ExlRep = vcl::Create<xl::TEXLReport>(this);
    ExlRep->SetName("ExlRep");
    ExlRep->Template = kCardReportTemplate;
    ExlRep->Bands().AddBand(xl::xlrbtFirst, "A1:T7");
    ExlRep->Bands().AddBand(xl::xlrbtMasterData, "A11:T11");
    ExlRep->Bands().AddBand(xl::xlrbtSummary, "A13:T24");
    ExlRep->OnBeforeBuild = xl::TEXLBeforeBuildEvent(this, &TEXLRuvCrd_Trn::ExlRepBeforeBuild);
    ExlRep->OnAfterBuild = xl::TEXLAfterBuildEvent(this, &TEXLRuvCrd_Trn::ExlRepAfterBuild);
    SP_GET_CARD_TRN = vcl::Create<ora::TOraStoredProc>(this);
    SP_GET_CARD_TRN->SetName("SP_GET_CARD_TRN");
    SP_GET_CARD_TRN->SetStoredProcName("XXX.RUV_CARD_PACK.GET_CARD_TRN");
    SP_WRITTEN_BONUS_TRN = vcl::Create<ora::TOraStoredProc>(this);
    SP_WRITTEN_BONUS_TRN->SetName("SP_WRITTEN_BONUS_TRN");
    SP_WRITTEN_BONUS_TRN->SetStoredProcName("XXX.RUV_CARD_PACK.WRITTEN_BONUS_TRN");
}

void TEXLRuvCrd_Trn::AfterCreate() {
    EXLReport = ExlRep;
    ExlRep->DataSet = DS;
    TEXLBaseRuvRep_OthersCards::AfterCreate();
    ExlRep->TemplSheet = "TrnDetail_Flat";
}

ora::TOraDataSet* TEXLRuvCrd_Trn::GetMainQuery() { return SP_GET_CARD_TRN; }

void TEXLRuvCrd_Trn::AddCaptions() {
    TEXLBaseRuvRep_OthersCards::AddCaptions();
    SetCaptionGroups(RegisteredGroups | 0x1E0A);
}

void TEXLRuvCrd_Trn::ReadParams() {
    AllowPOSType = ReportParam("AllowPOSType").AsString();
    SumAmount = ReportParam("SUMAmount").AsBoolean();
    WithWrittenBonus = WindowChecked("chkRealizedTurnoverBonus0");
}

void TEXLRuvCrd_Trn::SetQueryParams() {
    TEXLBaseRuvRep_OthersCards::SetQueryParams();
    SP_GET_CARD_TRN->ParamByName("PTYPETRN").SetAsString(AllowPOSType);
    SP_GET_CARD_TRN->ParamByName("PGROUP_OF_CLIENT").SetAsInteger(1);
    SP_GET_CARD_TRN->ParamByName("P_SEPARATE_IBS_TRN").SetAsInteger(UseIBSTrn ? 1 : 0);
}

void TEXLRuvCrd_Trn::FillData() {
    const std::string noName = TranslateAplText(rstr_ClientNameNotExists);
    std::vector<rtl::Variant> row;
    TDiscountText discount;
    {
        ora::TOraStoredProc* q = SP_GET_CARD_TRN;
        const TServicingCursor c(q, false);
        for (; !q->Eof(); q->Next()) {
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
    w->Close();
    w->ParamByName("P_BEGINNING").SetAsDateTime(PeriodBegin);
    w->ParamByName("P_ENDING").SetAsDateTime(PeriodEnd);
    w->ParamByName("P_IS_GROUPPING").SetAsInteger(0);
    w->ParamByName("P_TYPE_EMITENT").SetAsString(AllowPOSType);
    w->Execute();
    const TWrittenBonusCursor c(w, false);
    for (w->First(); !w->Eof(); w->Next()) {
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
    if (WithWrittenBonus) DS->SetIndexFieldNames("GRAPH_NUM;CLNT_FIELD_FOR_FIND;DATEOF");
}

void TEXLRuvCrd_Trn::ExlRepBeforeBuild(rtl::TObject*) {
    if (!SumAmount) ClearTemplateCell("K14");
}

void TEXLRuvCrd_Trn::ExlRepAfterBuild(rtl::TObject*, xl::TSheet*, int, int) { AutoFitColumn("D:S"); }
