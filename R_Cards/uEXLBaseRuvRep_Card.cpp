/*
 * Provides the card register's base and the helpers the card reports share. A process-wide cache
 * notes the last data set examined and the positions of the eleven card columns in it, so
 * CardItemOfFields builds the item of the current card without a name lookup per element while
 * CardFieldNames mirrors the same columns. SetPeriodParams fills the period under whichever of
 * three parameter spellings a query has. The report class makes DS, puts the workbook on the card
 * template and binds the period and, for an item, the card number before each query.
 */
#include "R_Cards/uEXLBaseRuvRep_Card.h"

#include "ComUnits/uItemID.h"
#include "db/ClientDataSet.h"
#include "db/Fields.h"
#include "ora/OraStoredProc.h"
#include "res/Ucomlanguages.h"
#include "res/Ucomresources.h"
#include "rtl/Exceptions.h"
#include "rtl/Utf8.h"
#include "xl/LongNumberText.h"

#include <array>

RTL_DEFINE_CLASS(TEXLBaseRuvRep_Card, TEXLBaseTXComReport_Ruv)

namespace {

constexpr const char* kEXLBaseRuvRepCardUnit = "R_Cards/uEXLBaseRuvRep_Card";
constexpr int kElements = 11;
// Element indexes of ID_GROUP and GROUP_NAME in kCardColumns, the only columns a data set may
// lack.
constexpr int kGroupId = 5, kGroupName = 6;
constexpr std::array<const char*, kElements> kCardColumns = {
    "NAME", "CLIENT_ID", "CARRIER", "RUV_TYPE", "RUV_TYPE_NAME", "ID_GROUP", "GROUP_NAME",
    "MAX_BONUS", "CURRENT_BONUS", "OLD_BONUS", "DISCONT_PERCENT"};
// True marks the elements kept as text: CARRIER, RUV_TYPE, RUV_TYPE_NAME and GROUP_NAME; all other
// elements are read as floating-point numbers.
constexpr std::array<bool, kElements> kTextElements = {false, false, true, true, true, false, true, false, false, false, false};

// A null DataSet means nothing is noted; FieldCount and the name at Positions[0] detect a data set
// whose fields changed since it was noted.
struct TCardFieldCache {
    db::TDataSet* DataSet = nullptr;
    int FieldCount = 0;
    std::array<int, kElements> Positions{};
};

TCardFieldCache& Cache() {
    static TCardFieldCache cache;
    return cache;
}

// A card number with every digit, as the workbook engine writes long numbers.
std::string NumberText(const db::TField* field) {
    std::string text;
    // When the value cannot be written as a long number, the field's own text is used.
    if (!xl::TryLongNumberText(field->GetAsVariant(), text)) text = field->GetAsString();
    return text;
}

}  // namespace

bool IsCardWindow(const vcl::TComponent* component) {
    if (!component) return false;
    for (const rtl::TMetaClass* c = &component->ClassType(); c; c = c->ClassParent())
        if (std::string_view(c->ClassName()) == "TFrm_Cards") return true;
    return false;
}

rtl::TStringList& CardFieldNames() {
    static rtl::TStringList names;
    return names;
}

void CacheCardFields(db::TDataSet* dataSet) {
    TCardFieldCache& cache = Cache();
    // The data set noted last, still with the same fields: nothing to do.
    if (dataSet == cache.DataSet && dataSet->FieldCount() == cache.FieldCount && cache.Positions[0] >= 0 &&
        cache.Positions[0] < dataSet->FieldCount() && dataSet->Fields(cache.Positions[0])->FieldName() == kCardColumns[0])
        return;
    // The noted data set is dropped until the new positions are complete, so a missing column
    // raising in FieldByName leaves no data set noted and the next call examines it again.
    cache.DataSet = nullptr;
    std::array<int, kElements> positions;
    positions.fill(-1);
    // Whether group columns exist is decided by ID_GROUP alone; with ID_GROUP present, a missing
    // GROUP_NAME still raises.
    const bool groups = dataSet->FindField("ID_GROUP") != nullptr;
    for (int i = 0; i < kElements; ++i) {
        if ((i == kGroupId || i == kGroupName) && !groups) continue;
        positions[static_cast<std::size_t>(i)] = dataSet->FieldByName(kCardColumns[static_cast<std::size_t>(i)])->Index();
    }
    rtl::TStringList& names = CardFieldNames();
    names.Clear();
    for (int i = 0; i < kElements; ++i) {
        const int p = positions[static_cast<std::size_t>(i)];
        // A skipped group column adds an empty name, so the list keeps element order with eleven
        // entries.
        names.Add(p >= 0 ? dataSet->Fields(p)->FieldName() : std::string());
    }
    cache.Positions = positions;
    cache.FieldCount = dataSet->FieldCount();
    cache.DataSet = dataSet;
}

TDBItem* CardItemOfFields(db::TDataSet* dataSet) {
    CacheCardFields(dataSet);
    const TCardFieldCache& cache = Cache();
    std::vector<rtl::Variant> id(kElements);
    for (int i = 0; i < kElements; ++i) {
        const int p = cache.Positions[static_cast<std::size_t>(i)];
        if (p < 0) {
            // For example, a data set without group columns gives element 5 the number -1 and
            // element 6 an empty text.
            id[static_cast<std::size_t>(i)] = i == kGroupId ? rtl::Variant(-1.0) : rtl::Variant(std::string());
            continue;
        }
        const db::TField* f = dataSet->Fields(p);
        id[static_cast<std::size_t>(i)] = kTextElements[static_cast<std::size_t>(i)] ? rtl::Variant(f->GetAsString()) : rtl::Variant(f->GetAsFloat());
    }
    // The name's card number comes from the NAME column, element 0.
    return new TDBItem(rtl::VarArrayOf(std::move(id)), "карта: " + NumberText(dataSet->Fields(cache.Positions[0])));
}

std::string FormatPhone(const std::string& text) {
    if (text.empty()) return {};
    // Characters, not bytes: a number may be written with any letters.
    std::u32string s;
    for (std::size_t pos = 0; pos < text.size();) s.push_back(rtl::Utf8Next(text, pos));
    // For example, "79161234567" gives "(7916) 123-4567", and "12345" is padded with six spaces
    // and gives "(    )   1-2345"; characters past the seventeenth are dropped.
    if (s.size() < 11) s.insert(0, 11 - s.size(), U' ');
    auto part = [&](std::size_t from, std::size_t count) {
        std::string out;
        for (std::size_t i = from; i < s.size() && i < from + count; ++i) rtl::Utf8Append(out, s[i]);
        return out;
    };
    const std::string result = "(" + part(0, 4) + ") " + part(4, 3) + "-" + part(7, 10);
    return TranslateAplText(rstr_ShortTelephone) + ":" + result + ";";
}

void SetPeriodParams(ora::TOraDataSet* query, rtl::TDateTime begin, rtl::TDateTime end) {
    if (!query) return;
    // An unprepared stored procedure is prepared before its parameters are looked up.
    if (auto* proc = dynamic_cast<ora::TOraStoredProc*>(query); proc && !proc->Prepared()) proc->Prepare();
    // Only the first name found is set: a query with both P_DATE_OF_START and P_DATE_BEGIN gets
    // only P_DATE_OF_START.
    for (const char* name : {"PDATEOFSTART", "P_DATE_OF_START", "P_DATE_BEGIN"})
        if (ora::TOraParam* p = query->FindParam(name)) {
            p->SetAsDateTime(begin);
            break;
        }
    for (const char* name : {"PDATEOFEND", "P_DATE_OF_END", "P_DATE_END"})
        if (ora::TOraParam* p = query->FindParam(name)) {
            p->SetAsDateTime(end);
            break;
        }
}

TEXLBaseRuvRep_Card::~TEXLBaseRuvRep_Card() = default;

void TEXLBaseRuvRep_Card::CreateFormComponents() {
    TEXLBaseTXComReport_Ruv::CreateFormComponents();
    DS = vcl::Create<db::TClientDataSet>(this);
    DS->SetName("DS");
}

void TEXLBaseRuvRep_Card::AfterCreate() {
    TEXLBaseTXComReport_Ruv::AfterCreate();
    SetTemplateFileName(kCardReportTemplate);
    EXLReport->Dictionary().AddField("DateCaption");
}

void TEXLBaseRuvRep_Card::PrepareQuery(TDBItem* item) {
    ora::TOraDataSet* query = GetMainQuery();
    SetPeriodParams(query, PeriodBegin, PeriodEnd);
    // Without an item, the card number parameter is left untouched; an item's ID is set as a
    // floating-point value.
    if (item && query)
        for (const char* name : {"PGRAPH_NUM", "P_GRAPH_NUM"})
            if (ora::TOraParam* p = query->FindParam(name)) {
                p->SetAsFloat(item->GetID());
                break;
            }
}

void TEXLBaseRuvRep_Card::Execute() {
    TEXLBaseTXComReport_Ruv::Execute();
    DS->Close();
    // A report laid out straight from its cursor declares no field of DS: nothing to make.
    if (DS->FieldCount() > 0 || DS->FieldDefs().Count() > 0) DS->CreateDataSet();
    // The count runs even when no data set was made.
    RunCount();
}

vcl::TComponent* TEXLBaseRuvRep_Card::GetMainForm() const {
    rtl::Assert(IsCardWindow(Owner()), "TEXLBaseRuvRep_Card.GetMainForm: Owner<>TFrm_Cards", kEXLBaseRuvRepCardUnit, __LINE__);
    return Owner();
}
