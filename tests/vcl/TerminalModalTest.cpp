// The terminal playing a modal window: the operator's lines come from a stream.
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/TerminalUI.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

struct TDialog {
    std::unique_ptr<vcl::TForm, rtl::TObjectFree> form{vcl::Create<vcl::TForm>(nullptr)};
    vcl::TEdit* edit = new vcl::TEdit(form.get());
    vcl::TComboBox* combo = new vcl::TComboBox(form.get());
    vcl::TCheckBox* check = new vcl::TCheckBox(form.get());
    vcl::TButton* ok = new vcl::TButton(form.get());
    vcl::TButton* cancel = new vcl::TButton(form.get());
    TDialog() {
        form->SetCaption("Поиск");
        for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{edit, combo, check, ok, cancel}) c->SetParent(form.get());
        combo->SetStyle(vcl::TComboBoxStyle::csDropDownList);
        combo->Items()->Add("NAME");
        combo->Items()->Add("CLIENT_ID");
        check->SetCaption("По началу значения");
        ok->SetCaption("OK");
        ok->SetModalResult(vcl::mrOk);
        cancel->SetCaption("Отмена");
        cancel->SetModalResult(vcl::mrCancel);
        cancel->SetCancel(true);
    }
};

// Runs the dialog with the lines as the operator's input; answers the modal result and
// what was written.
int Play(TDialog& d, const std::string& input, bool interactive, std::string& shown) {
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    std::fputs(input.c_str(), in);
    std::rewind(in);
    vcl::TTerminalUI terminal(out, in, interactive ? 1 : 0);
    int result = 0;
    {
        vcl::TUserInterfaceScope installed(terminal);
        result = d.form->ShowModal();
    }
    std::rewind(out);
    char buf[4096];
    shown.assign(buf, std::fread(buf, 1, sizeof buf, out));
    std::fclose(in);
    std::fclose(out);
    return result;
}

TEST(TerminalModal, TheOperatorEditsChoosesTicksAndPressesOk) {
    TDialog d;
    std::string shown;
    // 1 the edit, 2 the list, 3 the check box, 4 OK.
    EXPECT_EQ(Play(d, "1\n7826\n2\n2\n3\n4\n", true, shown), vcl::mrOk);
    EXPECT_EQ(d.edit->Text(), "7826");
    EXPECT_EQ(d.combo->ItemIndex(), 1);
    EXPECT_TRUE(d.check->Checked());
    EXPECT_NE(shown.find("== Поиск =="), std::string::npos) << shown;
    EXPECT_NE(shown.find("[ ] По началу значения"), std::string::npos) << shown;
    EXPECT_NE(shown.find("2) CLIENT_ID"), std::string::npos) << shown;
}

// A radio group is chosen from as the operator clicks its buttons: the group hears the
// click, and a button that is disabled cannot be chosen. A read-only field is not typed in.
TEST(TerminalModal, RadioGroupItemsAreClickedAndReadOnlyFieldsStayAsTheyAre) {
    TDialog d;
    auto* group = new vcl::TRadioGroup(d.form.get());
    group->SetParent(d.form.get());
    group->SetCaption("Вывод");
    group->Items()->Add("Просмотр");
    group->Items()->Add("Печать");
    group->Items()->Add("Почта");
    group->SetItemIndex(0);
    group->Buttons(2)->SetEnabled(false);
    struct TClicks : rtl::TObject {
        int Count = 0;
        void Clicked(rtl::TObject*) { ++Count; }
    } clicks;
    group->OnClick = vcl::TNotifyEvent(&clicks, &TClicks::Clicked);
    d.edit->SetText("7826");
    d.edit->SetReadOnly(true);
    std::string shown;
    // 1 the read-only edit (refused), 6 the group: item 3 (disabled), then item 2; 4 OK.
    EXPECT_EQ(Play(d, "1\n6\n3\n6\n2\n4\n", true, shown), vcl::mrOk);
    EXPECT_EQ(d.edit->Text(), "7826");
    EXPECT_NE(shown.find("\"7826\" (read-only)"), std::string::npos) << shown;
    EXPECT_NE(shown.find("this field cannot be changed"), std::string::npos) << shown;
    EXPECT_NE(shown.find("item 3 cannot be chosen now"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Вывод: Просмотр (choose)"), std::string::npos) << shown;
    EXPECT_EQ(group->ItemIndex(), 1);
    EXPECT_EQ(clicks.Count, 1) << "one click: the refused item changed nothing";
    EXPECT_TRUE(group->Buttons(1)->Checked());
}

TEST(TerminalModal, AWrongNumberIsAskedAgainAndTheEndOfInputCancels) {
    TDialog d;
    std::string shown;
    EXPECT_EQ(Play(d, "9\n", true, shown), vcl::mrCancel);
    EXPECT_NE(shown.find("choose 1 to 5"), std::string::npos) << shown;
}

TEST(TerminalModal, WithoutATerminalTheWindowIsCancelledAtOnce) {
    TDialog d;
    std::string shown;
    EXPECT_EQ(Play(d, "4\n", false, shown), vcl::mrCancel);
    EXPECT_NE(shown.find("<Отмена> (no terminal)"), std::string::npos) << shown;
}

}  // namespace
