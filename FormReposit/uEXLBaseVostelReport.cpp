/*
 * Keeps the report module's caption dictionary and main currency. AfterCreate asks the schema
 * which parameter package it has and reads the currency through it. AddCaptions then registers
 * caption groups, and each key's value is built from its parts, using that currency.
 * RegisteredGroups is shared state: each change by RegisterCaptionGroups or SetCaptionGroups
 * filters keys against the new set. FindValueField maps a format caption's name to a field of the
 * report's data set, or else copies the plain caption's value.
 */
#include "FormReposit/uEXLBaseVostelReport.h"

#include "db/DataSet.h"
#include "ora/OraPackage.h"
#include "ora/OraQuery.h"
#include "res/ResourceString.h"
#include "rtl/Strings.h"

#include <memory>

RTL_DEFINE_CLASS(TEXLBaseVostelReport, TEXLBaseTXComReportDM)

namespace {

// Bits 0-27 set (0x0FFFFFFF); SetCaptionGroups never unregisters bits above these.
constexpr std::uint32_t kDefinedGroups = (1u << 28) - 1;  // groups 0-27

}  // namespace

void TEXLBaseVostelReport::AfterCreate() {
    TEXLBaseTXComReportDM::AfterCreate();
    std::unique_ptr<ora::TOraQuery, rtl::TObjectFree> query(vcl::Create<ora::TOraQuery>(nullptr));
    query->SetSession(Session);
    query->SetSQLText("SELECT " + Shema + ".REQUEST('OBJECT', 'PACKAGE', 'PARAM_PACK', NULL) as vrequest FROM DUAL");
    query->Open();
    const std::string answer = query->FieldByName("vrequest")->GetAsString();
    query.reset();
    // Only an answer of exactly "1" picks PARAM_PACK; any other answer picks PC_PARAM_PACK.
    GetMainCurrency(answer == "1" ? "PARAM_PACK" : "PC_PARAM_PACK");
}

void TEXLBaseVostelReport::GetMainCurrency(const std::string& packageName) {
    try {
        PARAM_PACK->SetPackageName(Shema + "." + packageName);
        PARAM_PACK->SetSession(Session);
        Currency = PARAM_PACK->ExecProc("GET_MAIN_MES").AsString();
        return;
    } catch (const std::exception&) {
    }
    // The other package may have the currency; only when neither answers is the
    // currency taken to be the rouble.
    if (packageName != "PC_PARAM_PACK") {
        try {
            // The fallback keeps the session set by the first attempt.
            PARAM_PACK->SetPackageName(Shema + ".PC_PARAM_PACK");
            Currency = PARAM_PACK->ExecProc("GET_MAIN_MES").AsString();
            return;
        } catch (const std::exception&) {
        }
    }
    Currency = "руб";
}

void TEXLBaseVostelReport::AddCaptions() {
    TEXLBaseTXComReportDM::AddCaptions();
    // 0x4003 is 0x1 | 0x2 | 0x4000, that is, bits 0, 1 and 14.
    RegisterCaptionGroups(0x4003, TCaptionOperation::Add);
}

std::string TEXLBaseVostelReport::CaptionValue(const TCaptionKey& key) const {
    std::string value;
    // Parts are joined in order, and a Currency part adds whatever Currency holds when this runs.
    for (const TCaptionPart& p : key.Value) {
        switch (p.Kind) {
            case TCaptionPart::Report: value += res::TRepResString(p.Text).Text(); break;
            case TCaptionPart::Application: value += res::TAplResString(p.Text).Text(); break;
            case TCaptionPart::LowerReport: value += rtl::AnsiLowerCase(res::TRepResString(p.Text).Text()); break;
            case TCaptionPart::Literal: value += p.Text; break;
            case TCaptionPart::Currency: value += Currency; break;
        }
    }
    return value;
}

void TEXLBaseVostelReport::RegisterCaptionGroups(std::uint32_t mask, TCaptionOperation operation) {
    const bool add = operation == TCaptionOperation::Add;
    // The set changes first: the conditions below see the new one.
    RegisteredGroups = add ? (RegisteredGroups | mask) : (RegisteredGroups & ~mask);
    for (const TCaptionKey& key : CaptionKeys()) {
        // A key with Group -1 fails the first test and so is handled by every call. Example: mask
        // 0x4003 and Group 14 give 1u << 14 = 0x4000, which is in the mask, so the key goes on to
        // the AllOf and AnyOf tests.
        if (key.Group >= 0 && (mask & (1u << key.Group)) == 0) continue;
        if (key.AllOf && (RegisteredGroups & key.AllOf) != key.AllOf) continue;
        if (key.AnyOf && (RegisteredGroups & key.AnyOf) == 0) continue;
        if (add) AddCaption(key.Key, CaptionValue(key));
        else DelCaption(key.Key);
    }
}

void TEXLBaseVostelReport::SetCaptionGroups(std::uint32_t mask) {
    // These are the groups that are registered but missing from the mask, limited to 0-27.
    // Example: registered 0b111 and mask 0b101 give remove 0b010. Group 1 is deleted, then groups
    // 0 and 2 are written again, which leaves 0b101.
    const std::uint32_t remove = RegisteredGroups & ~mask & kDefinedGroups;
    if (remove) RegisterCaptionGroups(remove, TCaptionOperation::Delete);
    RegisterCaptionGroups(mask, TCaptionOperation::Add);
}

db::TField* TEXLBaseVostelReport::FindValueField(xl::TEXLReportField* item) {
    const std::string prefix = CaptionPrefix + FmtPrefix;
    if (EXLReport && EXLReport->DataSet) {
        // Example with a name of prefix + "12_Abon": t becomes "12_Abon", then "Abon" after the
        // first underscore. The fields Abon_FullName, Abon_Name, Abon_Caption and Abon are then
        // tried in that order.
        std::string t = item->Name.size() > prefix.size() ? item->Name.substr(prefix.size()) : std::string();
        const std::size_t underscore = t.find('_');
        if (underscore != std::string::npos) t = t.substr(underscore + 1);
        for (const char* suffix : {"_FullName", "_Name", "_Caption", ""})
            if (db::TField* f = EXLReport->DataSet->FindField(t + suffix)) return f;
    }
    // Reached when there is no data set or no field matched. The plain name drops FmtPrefix, and
    // nullptr is still returned, so the item keeps the copied value.
    if (EXLReport && item->Name.compare(0, prefix.size(), prefix) == 0) {
        const std::string plain = CaptionPrefix + item->Name.substr(prefix.size());
        if (xl::TEXLReportField* caption = EXLReport->Dictionary().FindField(plain)) item->Value = caption->Value;
    }
    return nullptr;
}
