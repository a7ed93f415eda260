/*
 * Builds the per-card servicing turnover on the TrnDetail sheet. CreateFormComponents declares
 * DS's columns, binds the sheet's bands and groups, and creates two stored procedures. ReadParams
 * and SetQueryParams prepare the main procedure, and FillData copies its rows into DS. When
 * written-off bonuses are asked for, FillData then opens the second procedure and appends its rows
 * in the same layout. AfterCount re-sorts DS so both kinds of rows interleave by card, client and
 * time, and ExlRepBeforeBuild trims the template to the chosen options.
 */
#include "R_Cards/uEXLRuvCrd_TrnNotFlat.h"

#include "R_Cards/uServicingRows.h"

#include "ComUnits/uParams.h"
#include "db/ClientDataSet.h"
#include "ora/OraStoredProc.h"
#include "res/Ucomlanguages.h"
#include "res/Ucomresources.h"

RTL_DEFINE_CLASS(TEXLRuvCrd_TrnNotFlat, TEXLBaseRuvRep_OthersCards)

TEXLRuvCrd_TrnNotFlat::~TEXLRuvCrd_TrnNotFlat() = default;

void TEXLRuvCrd_TrnNotFlat::CreateFormComponents() {
    TEXLBaseRuvRep_OthersCards::CreateFormComponents();
    DefineServicingFields(DS, 53, true);
    // The GRAPH_NUM group has a header at row 10 and a footer at row 16, and the
    // CLNT_FIELD_FOR_FIND group nests inside it with only a header at row 12.
    ExlRep = CreateSheetReport("TrnDetail", {Band(xl::xlrbtFirst, "A1:R6"), Group("GRAPH_NUM", "A10:R10", "A16:R16"),
                                             Group("CLNT_FIELD_FOR_FIND", "A12:R12"),
                                             Band(xl::xlrbtMasterData, "A14:R14"), Band(xl::xlrbtSummary, "A18:R28")});
    // The column and cell changes run before the build, so the bands are laid out from the trimmed
    // template.
    ExlRep->OnBeforeBuild = xl::TEXLBeforeBuildEvent(this, &TEXLRuvCrd_TrnNotFlat::ExlRepBeforeBuild);
    SP_GET_CARD_TRN = CreateFormProc("SP_GET_CARD_TRN", "XXX.RUV_CARD_PACK.GET_CARD_TRN");
    SP_WRITTEN_BONUS_TRN = CreateFormProc("SP_WRITTEN_BONUS_TRN", "XXX.RUV_CARD_PACK.WRITTEN_BONUS_TRN");
}

ora::TOraDataSet* TEXLRuvCrd_TrnNotFlat::GetMainQuery() { return SP_GET_CARD_TRN; }

void TEXLRuvCrd_TrnNotFlat::AddCaptions() {
    TEXLBaseRuvRep_OthersCards::AddCaptions();
    SetCaptionGroups(RegisteredGroups | CaptionGroups({1, 3, 9, 10, 11, 12}));
}

void TEXLRuvCrd_TrnNotFlat::ReadParams() {
    AllowPOSType = ReportParam("AllowPOSType").AsString();
    SumAmount = ReportParam("SUMAmount").AsBoolean();
    ClientDetail = WindowChecked("ChBoxClientDetail1");
    WithWrittenBonus = WindowChecked("chkRealizedTurnoverBonus");
}

void TEXLRuvCrd_TrnNotFlat::SetQueryParams() {
    TEXLBaseRuvRep_OthersCards::SetQueryParams();
    SetServicingParams(SP_GET_CARD_TRN, AllowPOSType, false);
}

void TEXLRuvCrd_TrnNotFlat::FillData() {
    // Read once and shared by every servicing row whose client has no name.
    const std::string noName = TranslateAplText(rstr_ClientNameNotExists);
    // Without client detail every row belongs to client 0, so the rows of a card stay
    // one group.
    auto client = [&](std::vector<rtl::Variant>& row, db::TField* id, db::TField* who, db::TField* find, const std::string& name) {
        if (ClientDetail) {
            row.push_back(NumberOf(id));
            row.push_back(NumberOf(who));
            row.push_back(TextOf(find));
            row.push_back(name);
        } else {
            row.push_back(0.0);
            row.push_back(0);
            row.push_back(std::string());
            row.push_back(std::string());
        }
    };
    // One vector is reused for each row and cleared first. Its values must follow DS's column
    // order: four client values, the servicing's values, the owner, then the service-point
    // address.
    std::vector<rtl::Variant> row;
    TDiscountText discount;
    {
        ora::TOraStoredProc* q = SP_GET_CARD_TRN;
        const TServicingCursor c(q, true);
        for (; !q->Eof(); q->Next()) {
            row.clear();
            // With client detail, a nameless client gets noName instead of an empty cell.
            client(row, c.ClientId, c.Who, c.FieldForFind, ClientDetail ? ClientNameOr(c.ClientName, noName) : std::string());
            AppendServicing(row, c, discount.Of(c));
            row.push_back(TextOf(c.Owner));
            row.push_back(TextOf(c.PosAddress));
            DS->AppendRecord(row);
        }
    }
    // Without written-off bonuses DS holds only servicing rows, and AfterCount adds no index of
    // its own.
    if (!WithWrittenBonus) return;
    ora::TOraStoredProc* w = SP_WRITTEN_BONUS_TRN;
    // Opened with the report's period and AllowPOSType, so the written-off rows cover the same
    // window as the servicings.
    OpenWrittenBonuses(w, PeriodBegin, PeriodEnd, AllowPOSType);
    const TWrittenBonusCursor c(w, true);
    for (; !w->Eof(); w->Next()) {
        row.clear();
        client(row, c.ClientId, c.Who, c.FieldForFind, ClientDetail ? c.ClientName->GetAsString() : std::string());
        AppendWrittenBonus(row, c);
        row.push_back(TextOf(c.Owner));
        row.push_back(TextOf(c.PosAddress));
        DS->AppendRecord(row);
    }
}

void TEXLRuvCrd_TrnNotFlat::AfterCount() {
    TEXLBaseRuvRep_OthersCards::AfterCount();
    // The written-off rows are appended after all the servicing rows. This index places each one
    // among its card's servicings, and with client detail its client's, by DATEOF.
    if (WithWrittenBonus) DS->SetIndexFieldNames(ClientDetail ? "GRAPH_NUM;CLNT_FIELD_FOR_FIND;DATEOF" : "GRAPH_NUM;DATEOF");
}

void TEXLRuvCrd_TrnNotFlat::Execute() {
    TEXLBaseRuvRep_OthersCards::Execute();
    if (!ClientDetail) DeleteGroup("GroupHeader2");
}

TEXLBaseTXComReport_Ruv* TEXLRuvCrd_TrnNotFlat::SetLegendFlags() {
    TEXLBaseRuvRep_OthersCards::SetLegendFlags();
    if (WithWrittenBonus) LegendFlags |= legend::BonusSigns;
    return this;
}

void TEXLRuvCrd_TrnNotFlat::ExlRepBeforeBuild(rtl::TObject*) {
    // Without the address column the columns after H move one to the left, and the
    // cells addressed here with them.
    std::string quantityFooter = "K16", quantityTotal = "K18", holder = "P10";
    if (!ShowPOSAddress) {
        // Column H goes before any cell is cleared, so the addresses chosen here already name the
        // shifted cells.
        DeleteColumn("H");
        quantityFooter = "J16";
        quantityTotal = "J18";
        holder = "O10";
    }
    if (!ShowHolders) ClearTemplateCell(holder);
    // Without SUMAmount, the quantity's card footer and report total are left blank.
    if (!SumAmount) {
        ClearTemplateCell(quantityFooter);
        ClearTemplateCell(quantityTotal);
    }
}
