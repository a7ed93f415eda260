// Every change an operator would see on a control is announced to the user-interface
// service once, where the state is set, by code and by the operator alike: a face that
// mirrors the controls (the graphical one) depends on hearing each of them.
#include "vcl/Buttons.h"
#include "vcl/CheckLst.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/ScriptedUI.h"
#include "vcl/Spin.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace vcl;

namespace {

// Turns a change kind into text for failure messages. The "?" after the switch covers values
// outside the listed enumerators.
const char* Name(TControlChange c) {
    switch (c) {
        case TControlChange::Text: return "Text";
        case TControlChange::Visible: return "Visible";
        case TControlChange::Enabled: return "Enabled";
        case TControlChange::Bounds: return "Bounds";
        case TControlChange::Parent: return "Parent";
        case TControlChange::Color: return "Color";
        case TControlChange::Font: return "Font";
        case TControlChange::Checked: return "Checked";
        case TControlChange::ItemIndex: return "ItemIndex";
        case TControlChange::Items: return "Items";
        case TControlChange::ActivePage: return "ActivePage";
        case TControlChange::Position: return "Position";
        case TControlChange::Data: return "Data";
        case TControlChange::Focus: return "Focus";
        case TControlChange::Look: return "Look";
        case TControlChange::Destroying: return "Destroying";
    }
    return "?";
}

// A shown form with one control of every kind the windows use.
struct TFixture {
    // The form has no owner and is freed by the destructor. Every control Put or Create makes is
    // owned by the form and goes with it.
    TForm* form = Create<TForm>(nullptr);
    TPanel* panel = nullptr;
    TEdit* edit = nullptr;
    TCheckBox* check = nullptr;
    TRadioButton *radio1 = nullptr, *radio2 = nullptr;
    TListBox* list = nullptr;
    TCheckListBox* checkList = nullptr;
    TComboBox* combo = nullptr;
    TRadioGroup* group = nullptr;
    TPageControl* pages = nullptr;
    TTabSheet *sheet1 = nullptr, *sheet2 = nullptr;
    TToolBar* bar = nullptr;
    TToolButton* tool = nullptr;
    TSpeedButton* speed = nullptr;
    TProgressBar* progress = nullptr;
    TSpinEdit* spin = nullptr;

    // Creates a control owned by the form, names it, parents it, and gives it a 100x20 box at the
    // origin.
    template <class T>
    T* Put(TWinControl* parent, const char* name) {
        T* c = Create<T>(form);
        c->SetName(name);
        c->SetParent(parent);
        static_cast<TControl*>(c)->SetBounds(0, 0, 100, 20);
        return c;
    }

    // Lists and groups get items so that index changes have something to select. The sheets join
    // the page control through SetPageControl rather than Put. The form is shown only once every
    // control is in place.
    TFixture() {
        form->SetBounds(0, 0, 400, 300);
        panel = Put<TPanel>(form, "Panel");
        edit = Put<TEdit>(panel, "Edit");
        check = Put<TCheckBox>(panel, "Check");
        radio1 = Put<TRadioButton>(panel, "Radio1");
        radio2 = Put<TRadioButton>(panel, "Radio2");
        list = Put<TListBox>(form, "List");
        list->Items()->Add("a");
        list->Items()->Add("b");
        checkList = Put<TCheckListBox>(form, "CheckList");
        checkList->Items()->Add("x");
        combo = Put<TComboBox>(form, "Combo");
        combo->SetStyle(TComboBoxStyle::csDropDownList);
        combo->Items()->Add("one");
        combo->Items()->Add("two");
        group = Put<TRadioGroup>(form, "Group");
        group->Items()->Add("p");
        group->Items()->Add("q");
        pages = Put<TPageControl>(form, "Pages");
        sheet1 = Create<TTabSheet>(form);
        sheet1->SetPageControl(pages);
        sheet2 = Create<TTabSheet>(form);
        sheet2->SetPageControl(pages);
        bar = Put<TToolBar>(form, "Bar");
        tool = Put<TToolButton>(bar, "Tool");
        // tbsCheck makes a click toggle the button's checked state, which the "tool button pushed"
        // case counts on.
        tool->SetStyle(TToolButtonStyle::tbsCheck);
        speed = Put<TSpeedButton>(form, "Speed");
        // A group index with AllowAllUp lets SetDown(true) change the button from up to down.
        speed->SetGroupIndex(1);
        speed->SetAllowAllUp(true);
        progress = Put<TProgressBar>(form, "Progress");
        spin = Put<TSpinEdit>(form, "Spin");
        // The range is capped at 9, so UserEdit("7") in the whole-text test stays within it.
        spin->SetMaxValue(9);
        form->Show();
    }
    ~TFixture() { TObject::Free(form); }
};

// Control names the control the change is counted on, which may differ from the one acted on; for
// the radio group it is the item button.
struct TCase {
    const char* What;
    std::function<TControl*(TFixture&)> Control;
    std::function<void(TFixture&)> Act;
    TControlChange Change;
};

}  // namespace

TEST(ControlChanges, EveryVisibleChangeIsAnnouncedWhereItIsSet) {
    const TCase cases[] = {
        {"caption from code", [](TFixture& f) { return f.panel; }, [](TFixture& f) { f.panel->SetCaption("Итоги"); },
         TControlChange::Text},
        {"typing", [](TFixture& f) { return f.edit; }, [](TFixture& f) { f.edit->UserType("12"); },
         TControlChange::Text},
        {"hiding", [](TFixture& f) { return f.check; }, [](TFixture& f) { f.check->Hide(); }, TControlChange::Visible},
        {"disabling", [](TFixture& f) { return f.edit; }, [](TFixture& f) { f.edit->SetEnabled(false); },
         TControlChange::Enabled},
        {"moving", [](TFixture& f) { return f.list; }, [](TFixture& f) { f.list->SetLeft(40); },
         TControlChange::Bounds},
        {"alignment of the parent", [](TFixture& f) { return f.panel; },
         [](TFixture& f) { f.panel->SetAlign(TAlign::alClient); }, TControlChange::Bounds},
        {"a new parent", [](TFixture& f) { return f.check; }, [](TFixture& f) { f.check->SetParent(f.form); },
         TControlChange::Parent},
        {"colour", [](TFixture& f) { return f.panel; }, [](TFixture& f) { f.panel->SetColor(clSkyBlue); },
         TControlChange::Color},
        {"font", [](TFixture& f) { return f.panel; }, [](TFixture& f) { f.panel->Font()->SetStyle(fsBold); },
         TControlChange::Font},
        {"check box from code", [](TFixture& f) { return f.check; }, [](TFixture& f) { f.check->SetChecked(true); },
         TControlChange::Checked},
        {"check box clicked", [](TFixture& f) { return f.check; }, [](TFixture& f) { f.check->UserClick(); },
         TControlChange::Checked},
        {"radio button unchecked by its sibling", [](TFixture& f) { return f.radio1; },
         [](TFixture& f) {
             // radio1 is ticked first, so that clicking radio2 has a checked sibling to uncheck;
             // the change is counted on radio1.
             f.radio1->SetChecked(true);
             f.radio2->UserClick();
         },
         TControlChange::Checked},
        {"list selection from code", [](TFixture& f) { return f.list; }, [](TFixture& f) { f.list->SetItemIndex(1); },
         TControlChange::ItemIndex},
        {"list item picked", [](TFixture& f) { return f.list; }, [](TFixture& f) { f.list->UserSelect(0); },
         TControlChange::ItemIndex},
        {"list item added", [](TFixture& f) { return f.list; }, [](TFixture& f) { f.list->Items()->Add("c"); },
         TControlChange::Items},
        {"list item deleted", [](TFixture& f) { return f.list; }, [](TFixture& f) { f.list->Items()->Delete(0); },
         TControlChange::Items},
        {"tick from code", [](TFixture& f) { return f.checkList; },
         [](TFixture& f) { f.checkList->SetChecked(0, true); }, TControlChange::Items},
        {"tick by the operator", [](TFixture& f) { return f.checkList; },
         [](TFixture& f) { f.checkList->UserToggle(0); }, TControlChange::Items},
        {"item disabled", [](TFixture& f) { return f.checkList; },
         [](TFixture& f) { f.checkList->SetItemEnabled(0, false); }, TControlChange::Items},
        {"combo item from code", [](TFixture& f) { return f.combo; }, [](TFixture& f) { f.combo->SetItemIndex(1); },
         TControlChange::ItemIndex},
        {"combo text selects its item", [](TFixture& f) { return f.combo; },
         [](TFixture& f) { f.combo->SetText("two"); }, TControlChange::ItemIndex},
        {"radio group choice", [](TFixture& f) { return f.group->Buttons(1); },
         [](TFixture& f) { f.group->SetItemIndex(1); }, TControlChange::Checked},
        {"page from code", [](TFixture& f) { return f.pages; }, [](TFixture& f) { f.pages->SetActivePage(f.sheet2); },
         TControlChange::ActivePage},
        {"tab hidden", [](TFixture& f) { return f.pages; }, [](TFixture& f) { f.sheet2->SetTabVisible(false); },
         TControlChange::Items},
        {"page moved", [](TFixture& f) { return f.pages; }, [](TFixture& f) { f.sheet2->SetPageIndex(0); },
         TControlChange::Items},
        {"tool button pushed", [](TFixture& f) { return f.tool; }, [](TFixture& f) { f.tool->UserClick(); },
         TControlChange::Checked},
        {"tool button image", [](TFixture& f) { return f.tool; }, [](TFixture& f) { f.tool->SetImageIndex(3); },
         TControlChange::Look},
        {"speed button down", [](TFixture& f) { return f.speed; }, [](TFixture& f) { f.speed->SetDown(true); },
         TControlChange::Checked},
        {"progress step", [](TFixture& f) { return f.progress; }, [](TFixture& f) { f.progress->StepIt(); },
         TControlChange::Position},
        {"spin button", [](TFixture& f) { return f.spin; }, [](TFixture& f) { f.spin->UserUp(); },
         TControlChange::Text},
        {"focus", [](TFixture& f) { return f.spin; }, [](TFixture& f) { f.spin->SetFocus(); }, TControlChange::Focus},
        {"whole text edited", [](TFixture& f) { return f.edit; }, [](TFixture& f) { f.edit->UserEdit("a1b"); },
         TControlChange::Text},
    };
    // Each case gets a fresh service and a fresh fixture, so no case sees another's state. The
    // service is declared first and so is destroyed after the fixture's controls.
    for (const TCase& c : cases) {
        TScriptedUI ui;
        TFixture f;
        TControl* control = c.Control(f);
        // Recording starts only after the fixture is built, so only the action's own announcements
        // are counted.
        ui.RecordChanges();
        c.Act(f);
        // At least one matching announcement is required, not exactly one.
        EXPECT_GE(ui.CountChanges(control, c.Change), 1)
            << c.What << ": no " << Name(c.Change) << " change of " << control->ClassName();
    }
}

// Setting a value equal to the current state announces nothing.
TEST(ControlChanges, ASettingThatChangesNothingIsNotAnnounced) {
    TScriptedUI ui;
    TFixture f;
    // Primes the check box and the list's position, so that the same settings repeated after
    // recording are no-ops.
    f.check->SetChecked(true);
    f.list->SetLeft(7);
    ui.RecordChanges();
    f.check->SetChecked(true);  // already ticked
    f.list->SetLeft(7);         // already there
    f.panel->SetColor(f.panel->Color());
    // Relies on the progress bar starting at position 0.
    f.progress->SetPosition(0);  // already there
    // The streamed message is evaluated only when the expectation fails, that is when the list is
    // non-empty, so front() has an element to read.
    EXPECT_TRUE(ui.Changes().empty()) << ui.Changes().front().Name << " " << Name(ui.Changes().front().Change);
}

TEST(ControlChanges, AControlAnnouncesItsEndWhileItCanStillBeRead) {
    TScriptedUI ui;
    TFixture f;
    ui.RecordChanges();
    // The freed pointer is passed on only to identify the control among the recorded changes.
    TObject::Free(f.edit);
    ASSERT_EQ(ui.CountChanges(f.edit, TControlChange::Destroying), 1);
    const auto& last = ui.Changes().back();
    // The name is captured while the control is being destroyed, so the record still holds "Edit".
    EXPECT_EQ(last.Name, "Edit");  // read from the control as it went
}

TEST(ControlChanges, AnOpenedPopupMenuIsAnnounced) {
    TScriptedUI ui;
    TFixture f;
    auto* menu = Create<TPopupMenu>(f.form);
    menu->SetName("GridMenu");
    // The menu's name is recorded in the service's list of opened popups.
    MenuOpen(f.list, menu);
    EXPECT_EQ(ui.Popups(), std::vector<std::string>{"GridMenu"});
}

TEST(UserInterfaceScope, PutsThePreviousServiceBackAlsoAfterAnError) {
    TScriptedUI outer;
    TScriptedUI inner;
    SetUserInterface(&outer);
    try {
        // The scope installs the inner service and restores the outer one as it unwinds, including
        // when an exception leaves the block.
        TUserInterfaceScope scope(inner);
        EXPECT_EQ(&UI(), &inner);
        throw std::runtime_error("a window failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(&UI(), &outer);
}

TEST(ControlChanges, AWholeTextEditKeepsTheEditsRules) {
    TScriptedUI ui;
    TFixture f;
    // A rejected edit returns false and leaves the text as it was; the spin edit still reads "0".
    EXPECT_FALSE(f.spin->UserEdit("1x")) << "a spin edit takes digits only";
    EXPECT_EQ(f.spin->Text(), "0");
    EXPECT_TRUE(f.spin->UserEdit("7"));
    EXPECT_EQ(f.spin->Value(), 7);
    // Upper case is applied to the typed text, and the accepted edit also sets Modified.
    f.edit->SetCharCase(TEditCharCase::ecUpperCase);
    EXPECT_TRUE(f.edit->UserEdit("абв"));
    EXPECT_EQ(f.edit->Text(), "АБВ");
    EXPECT_TRUE(f.edit->Modified());
    // A read-only edit rejects the operator's edit, and the text stays as it was.
    f.edit->SetReadOnly(true);
    EXPECT_FALSE(f.edit->UserEdit("x"));
    EXPECT_EQ(f.edit->Text(), "АБВ");
}

// The parent lays its aligned controls out again when one of them changes its size or
// shows or hides, as the platform's does: a bottom panel that grows stays at the bottom
// and takes its room from the client-aligned one.
TEST(Alignment, AnAlignedControlThatGrowsOrHidesLaysItsParentOutAgain) {
    TScriptedUI ui;
    TFixture f;
    auto* top = f.Put<TPanel>(f.form, "TopStrip");
    auto* bottom = f.Put<TPanel>(f.form, "BottomStrip");
    auto* client = f.Put<TPanel>(f.form, "Client");
    top->SetHeight(20);
    top->SetAlign(TAlign::alTop);
    bottom->SetHeight(40);
    bottom->SetAlign(TAlign::alBottom);
    client->SetAlign(TAlign::alClient);
    // The form was set to 400x300, and its full 300 height is used as the client height. The
    // 40-high bottom panel therefore sits at 260, and the client fills 300 - 20 - 40 = 240 from
    // top 20.
    ASSERT_EQ(bottom->Top(), 300 - 40);
    ASSERT_EQ(client->Top(), 20);
    ASSERT_EQ(client->Height(), 300 - 20 - 40);

    // Growing to 100 moves the bottom panel up to 200 and shrinks the client to 180.
    bottom->SetHeight(100);
    EXPECT_EQ(bottom->Top(), 300 - 100) << "the bottom panel stays at the bottom";
    EXPECT_EQ(client->Height(), 300 - 20 - 100) << "and takes its room from the client";

    // With the top strip hidden, the client starts at 0 and fills 300 - 100 = 200. Showing the
    // strip again puts the client back at 20.
    top->Hide();
    EXPECT_EQ(client->Top(), 0) << "a hidden panel leaves its room";
    EXPECT_EQ(client->Height(), 300 - 100);
    top->Show();
    EXPECT_EQ(client->Top(), 20);
}
