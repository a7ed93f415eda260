// TEXLBaseVostelReport: the vocabulary of the reports. Templates carry no fixed words:
// every heading and column title is a dictionary entry "res" + key whose value is a
// report text in the report language. The keys come in numbered groups (0-27); a report
// registers the groups it needs with a bit mask. The module also reads the main
// currency's short name, which several captions end with, and tells the workbook
// builder which data field fills each format caption record by record.
#pragma once

#include "FormReposit/EXLBaseTXComReport.h"

#include <cstdint>
#include <string>
#include <vector>

// One part of a caption's value.
struct TCaptionPart {
    enum TKind : std::uint8_t {
        Report,       // a report text (rrstr…)
        Application,  // an application text (rstr…), as it stands
        LowerReport,  // a report text in lower case
        Literal,      // the text itself
        Currency,     // the module's currency
    };
    TKind Kind = Literal;
    const char* Text = "";  // the text's catalogue name, or the literal
};

// One registration of a caption key: the group it belongs to (-1: every registration,
// whatever the mask), the key, its value's parts joined in order, and the groups that
// must be registered for the key to be handled (all of AllOf, and one of AnyOf when it
// is not 0).
struct TCaptionKey {
    int Group;
    const char* Key;
    std::vector<TCaptionPart> Value;
    std::uint32_t AllOf = 0;
    std::uint32_t AnyOf = 0;
};

// Every registration, in the order the groups are handled: 1-7, 11, 12, 9, 10, 13-25,
// the key handled whatever the mask, 26, 27; within a group in its keys' order.
const std::vector<TCaptionKey>& CaptionKeys();

enum class TCaptionOperation { Add, Delete };

class TEXLBaseVostelReport : public TEXLBaseTXComReportDM {
    RTL_DECLARE_CLASS(TEXLBaseVostelReport)
public:
    using TEXLBaseTXComReportDM::TEXLBaseTXComReportDM;

    // The inherited initialisation, then the currency: PARAM_PACK when the schema has
    // it, else PC_PARAM_PACK. A server without REQUEST fails the construction.
    void AfterCreate() override;
    // The inherited captions, then groups 0, 1 and 14.
    void AddCaptions() override;
    // The data field of a format caption "resfmt…_X": the first of X_FullName, X_Name,
    // X_Caption and X in the component's data set. Without one, the item takes the value
    // of the plain caption ("res…_X") when the dictionary has it.
    db::TField* FindValueField(xl::TEXLReportField* item) override;

    // Adds the mask's groups to RegisteredGroups (or removes them), then writes (or
    // deletes) every key of those groups whose conditions the new set meets.
    void RegisterCaptionGroups(std::uint32_t mask, TCaptionOperation operation);
    // Makes the mask the registered set: groups no longer wanted are unregistered, then
    // every group of the mask is written again with fresh values.
    void SetCaptionGroups(std::uint32_t mask);
    // Currency := the package's GET_MAIN_MES. On failure PC_PARAM_PACK is tried (unless
    // it was the one that failed); when that fails too the currency is "руб".
    void GetMainCurrency(const std::string& packageName);
    // The value of a caption registration with the module's currency.
    std::string CaptionValue(const TCaptionKey& key) const;

    std::uint32_t RegisteredGroups = 0;
};
