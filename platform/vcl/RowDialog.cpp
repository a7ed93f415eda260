/*
 * Builds the dialog row by row: each Add call places its controls at the current top_, and combo,
 * check and edit rows then move top_ down. Labels sit at x 8 and the edited controls at x 136, and
 * each label gets the control beside it as its focus control. Buttons share one row under the last
 * row and resize the form to fit.
 */
#include "vcl/RowDialog.h"

#include "vcl/StdCtrls.h"

namespace vcl {

RTL_DEFINE_CLASS(TRowDialog, TForm)

void TRowDialog::Construct() {
    TForm::Construct();
    SetWidth(360);
    SetPosition(TPosition::poScreenCenter);
}

TLabel* TRowDialog::AddLabel(const std::string& caption) {
    auto* l = new TLabel(this);
    l->SetParent(this);
    l->SetCaption(caption);
    // Does not advance top_; the caller that adds the control beside it does.
    l->SetBounds(8, top_, 120, 17);
    return l;
}

TComboBox* TRowDialog::AddCombo(const std::string& name, const std::string& label,
                                const std::vector<std::string>& items) {
    TLabel* l = AddLabel(label);
    auto* c = new TComboBox(this);
    c->SetName(name);
    c->SetParent(this);
    c->SetStyle(TComboBoxStyle::csDropDownList);
    c->SetBounds(136, top_, 210, 21);
    for (const std::string& s : items) c->Items()->Add(s);
    l->SetFocusControl(c);
    // Combo and edit rows advance top_ by 28 pixels, check rows by 24.
    top_ += 28;
    return c;
}

TCheckBox* TRowDialog::AddCheck(const std::string& name, const std::string& caption) {
    auto* c = new TCheckBox(this);
    c->SetName(name);
    c->SetParent(this);
    c->SetCaption(caption);
    c->SetBounds(136, top_, 210, 17);
    top_ += 24;
    return c;
}

TEdit* TRowDialog::AddEdit(const std::string& name, const std::string& label) {
    TLabel* l = AddLabel(label);
    auto* e = new TEdit(this);
    e->SetName(name);
    e->SetParent(this);
    e->SetBounds(136, top_, 210, 21);
    l->SetFocusControl(e);
    top_ += 28;
    return e;
}

TButton* TRowDialog::AddButton(const std::string& name, const std::string& caption, int modalResult) {
    auto* b = new TButton(this);
    b->SetName(name);
    b->SetParent(this);
    b->SetCaption(caption);
    b->SetModalResult(modalResult);
    int count = 0;
    // The dialog owns the new button too, so the count includes it: the first button gets x = 8,
    // and the third x = 8 + 112*2 = 232.
    for (int i = 0; i < ComponentCount(); ++i)
        if (Components(i)->Is<TButton>()) ++count;
    b->SetBounds(8 + 112 * (count - 1), top_ + 8, 104, 25);
    // Buttons leave top_ unchanged, so each later button lands in the same row, and the height is
    // set again to top_ + 72.
    SetHeight(top_ + 72);
    if (modalResult == mrOk) b->SetDefault(true);
    if (modalResult == mrCancel) b->SetCancel(true);
    return b;
}

}  // namespace vcl
