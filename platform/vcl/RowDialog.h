// A small modal dialog laid out in rows: a caption, rows of labelled controls, and the
// buttons under them. The outside libraries' dialogs are built on it; their controls keep
// fixed names so that an operator's script can reach them.
#pragma once

#include "vcl/Forms.h"

#include <string>
#include <vector>

namespace vcl {

class TLabel;
class TComboBox;
class TCheckBox;
class TEdit;
class TButton;

class TRowDialog : public TForm {
    RTL_DECLARE_CLASS(TRowDialog)
public:
    explicit TRowDialog(TComponent* owner) : TForm(owner) {}
    void Construct() override;

protected:
    // A label at the left of the next row.
    TLabel* AddLabel(const std::string& caption);
    TComboBox* AddCombo(const std::string& name, const std::string& label, const std::vector<std::string>& items);
    TCheckBox* AddCheck(const std::string& name, const std::string& caption);
    TEdit* AddEdit(const std::string& name, const std::string& label);
    // A button in the row under the controls; mrOk makes it the default button, mrCancel
    // the cancel button.
    TButton* AddButton(const std::string& name, const std::string& caption, int modalResult);
    int top_ = 8;
};

}  // namespace vcl
