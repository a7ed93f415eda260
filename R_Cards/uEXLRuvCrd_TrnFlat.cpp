#include "R_Cards/uEXLRuvCrd_TrnFlat.h"

#include "R_Cards/uServicingRows.h"

#include "ComUnits/uParams.h"
#include "db/ClientDataSet.h"
#include "db/Fields.h"
#include "ora/OraStoredProc.h"
#include "res/Ucomlanguages.h"
#include "res/Ucomrepresources.h"
#include "res/Ucomresources.h"
#include "rtl/Format.h"

RTL_DEFINE_CLASS(TEXLRuvCrd_TrnFlat, TEXLBaseRuvRep_OthersCards)

TEXLRuvCrd_TrnFlat::~TEXLRuvCrd_TrnFlat() = default;

void TEXLRuvCrd_TrnFlat::CreateFormComponents() {
    TEXLBaseRuvRep_OthersCards::CreateFormComponents();
    using db::TFieldType;
    DeclareField(DS, TFieldType::ftFloat, "CLIENT_ID", 0, true);
    DeclareField(DS, TFieldType::ftString, "WHO", 50);
    DeclareField(DS, TFieldType::ftString, "CLNT_FIELD_FOR_FIND", 4000);
    DeclareField(DS, TFieldType::ftString, "CLIENT_NAME", 122);
    static_cast<db::TFloatField*>(DeclareField(DS, TFieldType::ftFloat, "GRAPH_NUM"))->Precision = 17;
    DeclareField(DS, TFieldType::ftFloat, "RUV_TYPE", 0, true);
    DeclareField(DS, TFieldType::ftString, "RUV_TYPE_NAME", 20);
    DeclareField(DS, TFieldType::ftDateTime, "DATE_FORMAT", 0, true);
    DeclareField(DS, TFieldType::ftFloat, "bonus");
    DeclareField(DS, TFieldType::ftFloat, "Current_Bonus");
    DeclareField(DS, TFieldType::ftString, "TYPE_DISCOUNT", 30);
    DeclareField(DS, TFieldType::ftFloat, "DISCOUNT");
    DeclareField(DS, TFieldType::ftFloat, "BEFORE_SUMPRICE");
    DeclareField(DS, TFieldType::ftFloat, "AFTER_SUMPRICE")->SetDisplayLabel("Скидка");
    DS2 = vcl::Create<db::TClientDataSet>(this);
    DS2->SetName("DS2");
    DeclareField(DS2, TFieldType::ftFloat, "RUV_TYPE", 0, true);
    DeclareField(DS2, TFieldType::ftString, "RUV_TYPE_NAME", 20);
    DeclareField(DS2, TFieldType::ftFloat, "COUNT");
    ExlRep = CreateExlRep();
    ExlRep->Bands().AddBand(xl::xlrbtFirst, "A1:P7");
    ExlRep->Bands().AddBand(xl::xlrbtMasterData, "A11:P11");
    ExlRep->Bands().AddBand(xl::xlrbtSummary, "A13:P28");
    ExlRep->OnAfterBuild = xl::TEXLAfterBuildEvent(this, &TEXLRuvCrd_TrnFlat::ExlRepAfterBuild);
    SP_GET_CARD_TRN_1 = CreateFormProc("SP_GET_CARD_TRN_1", "XXX.RUV_CARD_PACK.GET_CARD_TRN_1");
}

void TEXLRuvCrd_TrnFlat::AfterCreate() {
    EXLReport = ExlRep;
    ExlRep->DataSet = DS;
    TEXLBaseRuvRep_OthersCards::AfterCreate();
    ExlRep->TemplSheet = "TrnFlat";
    DS2->CreateDataSet();
}

ora::TOraDataSet* TEXLRuvCrd_TrnFlat::GetMainQuery() { return SP_GET_CARD_TRN_1; }

void TEXLRuvCrd_TrnFlat::AddCaptions() {
    TEXLBaseRuvRep_OthersCards::AddCaptions();
    SetCaptionGroups(RegisteredGroups | 0x1E0E);
}

void TEXLRuvCrd_TrnFlat::ReadParams() {
    AllowPOSType = ReportParam("AllowPOSType").AsString();
    DiscountFrom = WindowNumber("numedtDscntRangeB12", 0);
    DiscountTo = WindowNumber("numedtDscntRangeE12", 100);
}

void TEXLRuvCrd_TrnFlat::SetQueryParams() {
    TEXLBaseRuvRep_OthersCards::SetQueryParams();
    SP_GET_CARD_TRN_1->ParamByName("PTYPETRN").SetAsString(AllowPOSType);
    SP_GET_CARD_TRN_1->ParamByName("P_DIS_PER_FROM").SetAsFloat(DiscountFrom);
    SP_GET_CARD_TRN_1->ParamByName("P_DIS_PER_TO").SetAsFloat(DiscountTo);
}

void TEXLRuvCrd_TrnFlat::FillData() {
    ora::TOraStoredProc* q = SP_GET_CARD_TRN_1;
    const std::string noName = TranslateAplText(rstr_ClientNameNotExists);
    const std::string firm = rrstrFirm, person = TranslateAplText(rstrPrivatePersonSmall);
    db::TField* clientId = q->FieldByName("CLIENT_ID");
    db::TField* who = q->FieldByName("WHO");
    db::TField* find = q->FieldByName("CLNT_FIELD_FOR_FIND");
    db::TField* clientName = q->FieldByName("CLIENT_NAME");
    db::TField* graphNum = q->FieldByName("GRAPH_NUM");
    db::TField* ruvType = q->FieldByName("RUV_TYPE");
    db::TField* ruvTypeName = q->FieldByName("RUV_TYPE_NAME");
    db::TField* date = q->FieldByName("DATE_FORMAT");
    db::TField* bonus = q->FieldByName("bonus");
    db::TField* currentBonus = q->FieldByName("CURRENT_BONUS");
    db::TField* percent = q->FieldByName("DISCOUNT_PERCENT");
    db::TField* discount = q->FieldByName("DISCOUNT");
    db::TField* before = q->FieldByName("BEFORE_SUMPRICE");
    db::TField* after = q->FieldByName("AFTER_SUMPRICE");
    db::TField* typeCount = DS2->FieldByName("COUNT");
    double lastCard = 0, lastPercent = -1;
    std::string percentText;
    for (q->First(); !q->Eof(); q->Next()) {
        const double card = graphNum->GetAsFloat();
        // The rows of a card mostly repeat the percent of the row before.
        if (percent->GetAsFloat() != lastPercent) {
            lastPercent = percent->GetAsFloat();
            percentText = rtl::Format("%f  %%", {lastPercent});
        }
        DS->AppendRecord({NumberOf(clientId), who->GetAsInteger() == 1 ? firm : person, TextOf(find),
                          ClientNameOr(clientName, noName), card, NumberOf(ruvType), TextOf(ruvTypeName), DateOf(date),
                          NumberOf(bonus), NumberOf(currentBonus), percentText,
                          NumberOf(discount), NumberOf(before), NumberOf(after)});
        if (card == lastCard) continue;
        if (DS2->Locate("RUV_TYPE", ruvType->GetAsFloat())) {
            DS2->Edit();
            typeCount->SetAsFloat(typeCount->GetAsFloat() + 1);
            DS2->Post();
        } else {
            DS2->AppendRecord({ruvType->GetAsFloat(), ruvTypeName->GetAsString(), 1.0});
        }
        lastCard = card;
    }
}

void TEXLRuvCrd_TrnFlat::ExlRepAfterBuild(rtl::TObject*, xl::TSheet*, int, int) { FillSummaryRange(DS2, "C15:D15"); }
