// The grid dialogs of the form library: sort, find and filter. Each is a small modal
// window played by the user-interface service (the operator's script in tests, text
// prompts at the terminal). Their components keep fixed names so a script can reach them.
#pragma once

#include "formlib/DBGridInterface.h"
#include "vcl/RowDialog.h"

#include <string>
#include <vector>

namespace formlib {

// The fields a dialog offers: visible data fields with a label, by display label.
std::vector<db::TField*> OfferedFields(db::TDataSet* dataSet);

// The base of the three dialogs: a caption, rows of labelled controls, and the OK and
// Cancel buttons ("btnOk", "btnCancel").
class TLibDialog : public vcl::TRowDialog {
    RTL_DECLARE_CLASS(TLibDialog)
public:
    using vcl::TRowDialog::TRowDialog;
};

// Sort: "cbField1"/"chDesc1", then an optional second key "cbField2"/"chDesc2" whose
// first item means none.
class TSortDialog : public TLibDialog {
    RTL_DECLARE_CLASS(TSortDialog)
public:
    TSortDialog(vcl::TComponent* owner, db::TDataSet* dataSet, const std::string& caption);
    void Construct() override;
    // The order chosen: "NAME DESC, ID".
    std::string OrderText() const;

private:
    db::TDataSet* dataSet_;
    std::string caption_;
    std::vector<db::TField*> fields_;
    vcl::TComboBox *field1_ = nullptr, *field2_ = nullptr;
    vcl::TCheckBox *desc1_ = nullptr, *desc2_ = nullptr;
};

// Find: "cbField", "edText", "chPartial" (match the beginning of the value).
class TFindDialog : public TLibDialog {
    RTL_DECLARE_CLASS(TFindDialog)
public:
    TFindDialog(vcl::TComponent* owner, db::TDataSet* dataSet, const std::string& caption, int fieldIndex);
    void Construct() override;
    db::TField* Field() const;
    std::string Text() const;
    bool Partial() const;

private:
    db::TDataSet* dataSet_;
    std::string caption_;
    int fieldIndex_;
    std::vector<db::TField*> fields_;
    vcl::TComboBox* field_ = nullptr;
    vcl::TEdit* text_ = nullptr;
    vcl::TCheckBox* partial_ = nullptr;
};

// Filter: "cbField", "cbOperation", "edValue"; OK applies, "btnClear" removes the filter.
class TFilterDialog : public TLibDialog {
    RTL_DECLARE_CLASS(TFilterDialog)
public:
    TFilterDialog(vcl::TComponent* owner, db::TDataSet* dataSet, const std::string& caption);
    void Construct() override;
    // The condition in the server's dialect, values as literals; raises EConvertError
    // naming a value that does not fit the field's type.
    std::string ServerCondition() const;
    // The same condition in the data set filter syntax.
    std::string LocalCondition() const;

private:
    db::TField* Field() const;
    db::TDataSet* dataSet_;
    std::string caption_;
    std::vector<db::TField*> fields_;
    vcl::TComboBox *field_ = nullptr, *operation_ = nullptr;
    vcl::TEdit* value_ = nullptr;
};

// The dialog operations behind the exports. Errors are raised.
void SortDataSet(db::TDataSet* dataSet, const std::string& caption);
void FindInDataSet(db::TDataSet* dataSet, const std::string& caption, int& fieldIndex);
// state in: 1 a filter is applied, 0 none, 2 unknown; out: 1 a filter is now applied.
void FilterGridDataSet(unsigned char& state, IDBGrid* grid, const std::string& caption);

}  // namespace formlib
