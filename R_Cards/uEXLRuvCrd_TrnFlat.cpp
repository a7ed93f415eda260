/*
 * Builds the flat sheet "TrnFlat" from GET_CARD_TRN_1, together with a second table, DS2, that
 * counts cards per card type. FillData copies each cursor row into DS, writing the client kind,
 * client name and discount text itself, and bumps a type count whenever the card number changes.
 * After the build those counts go into the summary area. DS2 is declared in CreateFormComponents
 * and opened in AfterCreate, and it must be open before FillData uses it.
 */
#include "R_Cards/uEXLRuvCrd_TrnFlat.h"

#include "R_Cards/uReportColumns.h"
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

namespace {

using db::TFieldType;

// GET_CARD_TRN_1's rows; WHO, CLIENT_NAME and TYPE_DISCOUNT are written by the report.
const TReportColumn kTrnFlatColumns[] = {
    {.Name = "CLIENT_ID", .Type = TFieldType::ftFloat, .Required = true},
    {.Name = "WHO", .Type = TFieldType::ftString, .Size = 50},
    {.Name = "CLNT_FIELD_FOR_FIND", .Type = TFieldType::ftString, .Size = 4000},
    {.Name = "CLIENT_NAME", .Type = TFieldType::ftString, .Size = 122},
    {.Name = "GRAPH_NUM", .Type = TFieldType::ftFloat},
    {.Name = "RUV_TYPE", .Type = TFieldType::ftFloat, .Required = true},
    {.Name = "RUV_TYPE_NAME", .Type = TFieldType::ftString, .Size = 20},
    {.Name = "DATE_FORMAT", .Type = TFieldType::ftDateTime, .Required = true},
    {.Name = "bonus", .Type = TFieldType::ftFloat},
    {.Name = "Current_Bonus", .Type = TFieldType::ftFloat},
    {.Name = "TYPE_DISCOUNT", .Type = TFieldType::ftString, .Size = 30},
    {.Name = "DISCOUNT", .Type = TFieldType::ftFloat},
    {.Name = "BEFORE_SUMPRICE", .Type = TFieldType::ftFloat},
    {.Name = "AFTER_SUMPRICE", .Type = TFieldType::ftFloat, .Label = "Скидка"},
};

// Cards per card type.
const TReportColumn kTrnFlatTypes[] = {
    {.Name = "RUV_TYPE", .Type = TFieldType::ftFloat, .Required = true},
    {.Name = "RUV_TYPE_NAME", .Type = TFieldType::ftString, .Size = 20},
    {.Name = "COUNT", .Type = TFieldType::ftFloat},
};

}  // namespace

TEXLRuvCrd_TrnFlat::~TEXLRuvCrd_TrnFlat() = default;

void TEXLRuvCrd_TrnFlat::CreateFormComponents() {
    TEXLBaseRuvRep_OthersCards::CreateFormComponents();
    DeclareColumns(DS, kTrnFlatColumns);
    DS2 = vcl::Create<db::TClientDataSet>(this);
    DS2->SetName("DS2");
    DeclareColumns(DS2, kTrnFlatTypes);
    ExlRep = CreateSheetReport("TrnFlat", {Band(xl::xlrbtFirst, "A1:P7"), Band(xl::xlrbtMasterData, "A11:P11"),
                                           Band(xl::xlrbtSummary, "A13:P28")});
    ExlRep->OnAfterBuild = xl::TEXLAfterBuildEvent(this, &TEXLRuvCrd_TrnFlat::ExlRepAfterBuild);
    SP_GET_CARD_TRN_1 = CreateFormProc("SP_GET_CARD_TRN_1", "XXX.RUV_CARD_PACK.GET_CARD_TRN_1");
}

void TEXLRuvCrd_TrnFlat::AfterCreate() {
    TEXLBaseRuvRep_OthersCards::AfterCreate();
    // The fields declared on DS2 only become a usable table here; FillData's Locate and
    // AppendRecord need it open.
    DS2->CreateDataSet();
}

ora::TOraDataSet* TEXLRuvCrd_TrnFlat::GetMainQuery() { return SP_GET_CARD_TRN_1; }

void TEXLRuvCrd_TrnFlat::AddCaptions() {
    TEXLBaseRuvRep_OthersCards::AddCaptions();
    SetCaptionGroups(RegisteredGroups | CaptionGroups({1, 2, 3, 9, 10, 11, 12}));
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
    // The three listed columns are not copied from the cursor; the loop sets them. A value once
    // set stays in the copy for later rows until it is set again.
    TRowCopy rows(kTrnFlatColumns, q, {"WHO", "CLIENT_NAME", "TYPE_DISCOUNT"});
    const std::size_t whoColumn = rows.Column("WHO"), nameColumn = rows.Column("CLIENT_NAME"),
                      percentColumn = rows.Column("TYPE_DISCOUNT");
    db::TField* who = q->FieldByName("WHO");
    db::TField* clientName = q->FieldByName("CLIENT_NAME");
    db::TField* graphNum = q->FieldByName("GRAPH_NUM");
    db::TField* ruvType = q->FieldByName("RUV_TYPE");
    db::TField* ruvTypeName = q->FieldByName("RUV_TYPE_NAME");
    db::TField* percent = q->FieldByName("DISCOUNT_PERCENT");
    db::TField* typeCount = DS2->FieldByName("COUNT");
    // lastPercent starts at -1 so that the first row sets the percent text.
    double lastCard = 0, lastPercent = -1;
    // First rewinds the cursor, so the loop covers all its rows wherever the cursor was left.
    for (q->First(); !q->Eof(); q->Next()) {
        const double card = graphNum->GetAsFloat();
        // The rows of a card mostly repeat the percent of the row before.
        if (percent->GetAsFloat() != lastPercent) {
            lastPercent = percent->GetAsFloat();
            // A level of 5 is written by the %f pattern, followed by two spaces and a percent
            // sign.
            rows.Set(percentColumn, rtl::Format("%f  %%", {lastPercent}));
        }
        // WHO 1 gives the firm text; any other value gives the translated private-person text.
        rows.Set(whoColumn, who->GetAsInteger() == 1 ? firm : person);
        rows.Set(nameColumn, ClientNameOr(clientName, noName));
        rows.Append(DS);
        // Type counting happens once per card: only the first row of each new card number reaches
        // the code below. For this to work, a card's rows must arrive one after another.
        if (card == lastCard) continue;
        // Example: two rows of card 10 (type 1), then card 11 (type 1), then card 12 (type 2)
        // leave DS2 with type 1 counted 2 and type 2 counted 1.
        if (DS2->Locate("RUV_TYPE", ruvType->GetAsFloat())) {
            // Edit and Post are needed around the change for it to reach the located row.
            DS2->Edit();
            typeCount->SetAsFloat(typeCount->GetAsFloat() + 1);
            DS2->Post();
        } else {
            DS2->AppendRecord({ruvType->GetAsFloat(), ruvTypeName->GetAsString(), 1.0});
        }
        lastCard = card;
    }
}

// The per-type counts are handed to FillSummaryRange with C15:D15, a range inside the summary band
// A13:P28.
void TEXLRuvCrd_TrnFlat::ExlRepAfterBuild(rtl::TObject*, xl::TSheet*, int, int) { FillSummaryRange(DS2, "C15:D15"); }
