// TEXLBaseRuvRep_OthersCards: the base of the card reports other than the card register.
// A concrete report defines the fields of DS, fills DS from its stored procedure in
// FillData, and lays DS out on its sheet of the card report template.
#pragma once

#include "R_Cards/uEXLBaseRuvRep_Card.h"

#include "db/DB.h"

#include "rtl/Variant.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace db {
class TClientDataSet;
class TDataSet;
class TField;
}  // namespace db

// A band of a report's sheet: its type and rows; a group header also names its field
// and its footer's rows (none when empty).
struct TSheetBand {
    std::uint8_t Type;
    const char* Range;
    const char* GroupField = nullptr;
    const char* FooterRange = "";
};
inline TSheetBand Band(std::uint8_t type, const char* range) { return {type, range}; }
inline TSheetBand Group(const char* field, const char* header, const char* footer = "") {
    return {xl::xlrbtGroupHeader, header, field, footer};
}

// The caption groups (of the report vocabulary) as the set SetCaptionGroups takes.
constexpr std::uint32_t CaptionGroups(std::initializer_list<int> groups) {
    std::uint32_t set = 0;
    for (int g : groups) set |= 1u << g;
    return set;
}

class TEXLBaseRuvRep_OthersCards : public TEXLBaseTXComReport_Ruv {
    RTL_DECLARE_CLASS(TEXLBaseRuvRep_OthersCards)
public:
    using TEXLBaseTXComReport_Ruv::TEXLBaseTXComReport_Ruv;

    // The inherited initialisation, the template workbook and a second "DateCaption".
    // A report made with CreateSheetReport needs no AfterCreate of its own: its workbook
    // component becomes the module's (showing DS) before the inherited initialisation,
    // and gets its sheet after it.
    void AfterCreate() override;
    // The inherited hook, then SetQueryParams.
    void PrepareQuery(TDBItem* item) override;
    // The inherited hook, then FillData.
    void ProcessQuery(TDBItem* item) override;
    // The inherited Execute, DS made afresh (empty), then one counting pass.
    void Execute() override;

    // ---- overridable steps
    // The period into the main query's parameters.
    virtual void SetQueryParams();
    // Reads the opened main query into DS.
    virtual void FillData() {}
    virtual void RunData() { RunCount(); }

    // The card window that owns the module; fails an assertion for any other owner.
    vcl::TComponent* GetMainForm() const;
    // An option the report reads from a control of the card window: the check box's
    // state, the number edit's value. A run without the window (no card window owns the
    // module) finds the control's state in Params under the control's name; the default
    // stands when it is not there. A card window without the control fails naming it.
    bool WindowChecked(const std::string& control) const;
    double WindowNumber(const std::string& control, double defaultValue) const;
    // The item a radio group of the card window has selected (-1: none), read the same way.
    int WindowItemIndex(const std::string& control, int defaultValue) const;

    // Clears the value of a cell of the template sheet ("K14"), before the build.
    void ClearTemplateCell(const std::string& cell);

    db::TClientDataSet* DS = nullptr;

protected:
    ~TEXLBaseRuvRep_OthersCards() override;
    void CreateFormComponents() override;
    // The form's workbook component "ExlRep" on the card report template.
    xl::TEXLReport* CreateExlRep();
    // The form's workbook component ("ExlRep" unless the form names it otherwise): the
    // report's sheet of the card report template with these bands, laid out from DS.
    xl::TEXLReport* CreateSheetReport(const std::string& sheet, std::initializer_list<TSheetBand> bands,
                                      const std::string& name = "ExlRep");
    // A stored procedure of the form: its component name and its server name (with the
    // placeholder schema, replaced at construction).
    ora::TOraStoredProc* CreateFormProc(const std::string& name, const std::string& storedProcName);

private:
    xl::TEXLReport* sheetReport_ = nullptr;
    std::string sheet_;
};

// Declares a field of a report's data set as the module's form does: the field belongs
// to the module and stays, with its properties, through every re-creation of the data set.
db::TField* DeclareField(db::TDataSet* dataSet, db::TFieldType type, const std::string& name, int size = 0, bool required = false);

// A column's value as the report's data set takes it: a null number reads 0, a null
// text "", a null date the zero date.
rtl::Variant NumberOf(const db::TField* field);
rtl::Variant TextOf(const db::TField* field);
rtl::Variant DateOf(const db::TField* field);
