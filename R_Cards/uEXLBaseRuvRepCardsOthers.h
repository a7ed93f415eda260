// TEXLBaseRuvRep_OthersCards: the base of the card reports other than the card register.
// A concrete report defines the fields of DS, fills DS from its stored procedure in
// FillData, and lays DS out on its sheet of the card report template.
#pragma once

#include "R_Cards/uEXLBaseRuvRep_Card.h"

#include "db/DB.h"

#include "rtl/Variant.h"

#include <string>

namespace db {
class TClientDataSet;
class TDataSet;
class TField;
}  // namespace db

class TEXLBaseRuvRep_OthersCards : public TEXLBaseTXComReport_Ruv {
    RTL_DECLARE_CLASS(TEXLBaseRuvRep_OthersCards)
public:
    using TEXLBaseTXComReport_Ruv::TEXLBaseTXComReport_Ruv;

    // The inherited initialisation, the template workbook and a second "DateCaption".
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

    // Clears the value of a cell of the template sheet ("K14"), before the build.
    void ClearTemplateCell(const std::string& cell);

    db::TClientDataSet* DS = nullptr;

protected:
    ~TEXLBaseRuvRep_OthersCards() override;
    void CreateFormComponents() override;
    // The form's workbook component "ExlRep" on the card report template.
    xl::TEXLReport* CreateExlRep();
    // A stored procedure of the form: its component name and its server name (with the
    // placeholder schema, replaced at construction).
    ora::TOraStoredProc* CreateFormProc(const std::string& name, const std::string& storedProcName);
};

// Declares a field of a report's data set as the module's form does: the field belongs
// to the module and stays, with its properties, through every re-creation of the data set.
db::TField* DeclareField(db::TDataSet* dataSet, db::TFieldType type, const std::string& name, int size = 0, bool required = false);

// A column's value as the report's data set takes it: a null number reads 0, a null
// text "", a null date the zero date.
rtl::Variant NumberOf(const db::TField* field);
rtl::Variant TextOf(const db::TField* field);
rtl::Variant DateOf(const db::TField* field);
