/*
 * Builds the card register. The GET_CARDS_LIST stored procedure's cursor feeds the workbook
 * directly, so DS is not its data set. The card kind comes from the card window's combo box or,
 * without the window, from Params, and is passed as PCARD_TYPE after the inherited period and card
 * number. After the build, the INN and fax columns are hidden according to ShowINN and ShowFax.
 */
#include "R_Cards/uEXLReestrCard.h"

#include "R_Cards/uEXLBaseRuvRepCardsOthers.h"
#include "R_Cards/uReportColumns.h"

#include "ComUnits/uParams.h"
#include "ora/OraStoredProc.h"
#include "rtl/Exceptions.h"
#include "rtl/Strings.h"
#include "vcl/StdCtrls.h"

RTL_DEFINE_CLASS(TEXLReestrCard, TEXLBaseRuvRep_Card)

namespace {

using db::TFieldType;

// The cursor's columns, declared on the procedure so that they keep these types
// whatever the server describes.
const TReportColumn kReestrColumns[] = {
    {"GRAPH_NUM", TFieldType::ftFloat},         {"CARD_STATE", TFieldType::ftString, 4000},
    {"CLIENT_NAME", TFieldType::ftString, 122}, {"CLIENT_IN_WORK", TFieldType::ftFloat},
    {"ADDRESS", TFieldType::ftString, 100},     {"CLIENT_PHONE", TFieldType::ftString, 11},
    {"VATNUMBER", TFieldType::ftString, 12},    {"FAX", TFieldType::ftString, 4000},
};

}  // namespace

// ReadParams maps the combo box's item index to this list by position, so the order here must
// match the window's items; Value is the code sent to the server.
const std::vector<TCorrespondence_Str_Name>& ReestrCardTypes() {
    static const std::vector<TCorrespondence_Str_Name> types = {{"NOTFREE", "Все выданные"},
                                                                {"IN_WORK", "В работе"},
                                                                {"BLACKLIST", "В ЧС"},
                                                                {"LOST", "Утерянные"},
                                                                {"FREE", "Не выданные"}};
    return types;
}

TEXLReestrCard::~TEXLReestrCard() = default;

void TEXLReestrCard::CreateFormComponents() {
    TEXLBaseRuvRep_Card::CreateFormComponents();
    ospGET_CARDS_LIST = vcl::Create<ora::TOraStoredProc>(this);
    ospGET_CARDS_LIST->SetName("ospGET_CARDS_LIST");
    ospGET_CARDS_LIST->SetStoredProcName("XXX.RUV_CARD_PACK.GET_CARDS_LIST");
    // The count reads the whole cursor, so the build knows how many rows it lays out.
    ospGET_CARDS_LIST->SetFetchAll(true);
    DeclareColumns(ospGET_CARDS_LIST, kReestrColumns);
    ExlRep = vcl::Create<xl::TEXLReport>(this);
    ExlRep->SetName("ExlRep");
    ExlRep->Template = kCardReportTemplate;
    // Header rows A1:I6, one row A9:J9 per card, and the summary A10:J20 below it.
    ExlRep->Bands().AddBand(xl::xlrbtFirst, "A1:I6");
    ExlRep->Bands().AddBand(xl::xlrbtMasterData, "A9:J9");
    ExlRep->Bands().AddBand(xl::xlrbtSummary, "A10:J20");
    ExlRep->OnAfterBuild = xl::TEXLAfterBuildEvent(this, &TEXLReestrCard::ExlRepAfterBuild);
}

void TEXLReestrCard::AfterCreate() {
    // The workbook component and its data set are set before the inherited initialisation, which
    // needs the workbook component; the sheet is set after it.
    EXLReport = ExlRep;
    ExlRep->DataSet = ospGET_CARDS_LIST;
    TEXLBaseRuvRep_Card::AfterCreate();
    ExlRep->TemplSheet = "ReestrCard";
    SetCountMode(false);
}

ora::TOraDataSet* TEXLReestrCard::GetMainQuery() { return ospGET_CARDS_LIST; }

void TEXLReestrCard::AddCaptions() {
    TEXLBaseRuvRep_Card::AddCaptions();
    // Adds caption groups 3, 11, 12 and 13, the bit set 8 + 2048 + 4096 + 8192 = 14344, to the
    // registered ones.
    SetCaptionGroups(RegisteredGroups | CaptionGroups({3, 11, 12, 13}));
}

void TEXLReestrCard::ReadParams() {
    TEXLBaseRuvRep_Card::ReadParams();
    // With the window, a missing selection (-1) or an index past the list fails instead of keeping
    // the previous kind.
    if (IsCardWindow(Owner())) {
        auto* box = dynamic_cast<vcl::TComboBox*>(GetMainForm()->FindComponent("CmBoxTypeCard"));
        if (!box) throw rtl::Exception(Name() + ": the card window has no combo box CmBoxTypeCard");
        const int index = box->ItemIndex();
        const auto& types = ReestrCardTypes();
        if (index < 0 || index >= static_cast<int>(types.size()))
            throw rtl::Exception(Name() + ": no card kind is chosen in CmBoxTypeCard");
        CardType = types[static_cast<std::size_t>(index)].Value;
        return;
    }
    // Without the window, a missing or null parameter keeps CardType as it was; the text is
    // trimmed and upper-cased, so " in_work " chooses IN_WORK, and an unknown code fails quoting
    // the text as given.
    TMyParam* p = Params ? Params->FindParam("CmBoxTypeCard") : nullptr;
    if (!p || p->IsNull()) return;
    const std::string code = rtl::UpperCase(rtl::Trim(p->AsString()));
    for (const TCorrespondence_Str_Name& t : ReestrCardTypes())
        if (t.Value == code) {
            CardType = code;
            return;
        }
    throw rtl::Exception(Name() + ": \"" + p->AsString() +
                         "\" is not a card kind (NOTFREE, IN_WORK, BLACKLIST, LOST or FREE)");
}

void TEXLReestrCard::PrepareQuery(TDBItem* item) {
    TEXLBaseRuvRep_Card::PrepareQuery(item);
    // Set after the inherited hook, so the period and card number are already bound.
    ospGET_CARDS_LIST->ParamByName("PCARD_TYPE").SetAsString(CardType);
}

void TEXLReestrCard::ExlRepAfterBuild(rtl::TObject*, xl::TSheet*, int, int) {
    // Hidden, not deleted: the data stay in the sheet for whoever shows the column.
    if (!ShowINN) HideColumn("I");
    if (!ShowFax) HideColumn("H");
}
