// The headless controls driven the way an operator drives them: forms built by their
// form resource, shown, clicked, typed into and closed, with the events they raise.
#include "vcl/Buttons.h"
#include "vcl/CheckLst.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/ScriptedUI.h"
#include "vcl/Spin.h"
#include "vcl/StdCtrls.h"

#include "rtl/Exceptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace vcl;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using Log = std::vector<std::string>;

// A handler that writes its name into the log.
TNotifyEvent Note(Log& log, std::string name) {
    // The lambda holds the log by reference and copies the name, so the log must outlive every
    // control that keeps this handler. The fixture's log lives as long as each test's forms, which
    // satisfies this.
    return TNotifyEvent::FromFunction([&log, name](TObject*) { log.push_back(name); });
}

// Owner and parent are separate roles. The owner frees the control, and the parent holds it on
// screen. The tab sheets are owned by the form but parented to the page control, and PageEdit is
// parented to a sheet.
template <class T>
T* Make(TComponent* owner, TWinControl* parent, const char* name) {
    T* c = Create<T>(owner);
    c->SetName(name);
    c->SetParent(parent);
    return c;
}

// A component that records its own destruction and the free notifications it receives.
class TProbe : public TComponent {
public:
    // Keeps a raw pointer to the log, which it writes to even from its destructor, so the log must
    // outlive the probe.
    TProbe(TComponent* owner, Log* log) : TComponent(owner), log_(log) {}

protected:
    // The destructor is protected, so a probe ends only through the framework's free path: its
    // owner, TObject::Free or the Owned deleter. It logs "free " plus its name as it goes.
    ~TProbe() override { log_->push_back("free " + Name()); }
    void Notification(TComponent* component, TOperation operation) override {
        TComponent::Notification(component, operation);
        // The owner check leaves out components this probe owns. Only removals of other components
        // it hears about are logged, such as the form it was registered with through
        // FreeNotification.
        if (operation == TOperation::opRemove && component->Owner() != this)
            log_->push_back(Name() + " told " + component->Name() + " goes");
    }

private:
    Log* log_;
};

// The deleter ends objects through rtl::TObjectFree rather than delete, which the protected
// destructors of TProbe and the forms require.
template <class T>
using Owned = std::unique_ptr<T, rtl::TObjectFree>;

// An entry window as its form resource builds it: an edit, a memo, OK and Cancel, a check
// box, a radio group, a combo box, a list box and two pages.
class TEntryForm : public TForm {
    // Paired with RTL_DEFINE_CLASS below. The first test expects ui.ModalForms() to report this
    // form as "TEntryForm".
    RTL_DECLARE_CLASS(TEntryForm)
public:
    // TForm is built before log_ is set. CreateFormComponents still sees a valid log_ because it
    // runs later, inside TForm::Construct, as TOrderForm's order test shows ("components" comes
    // before "derived construct").
    TEntryForm(TComponent* owner, Log* log) : TForm(owner), log_(log) {}

    // The control fields stay null until CreateFormComponents fills them. Tests reach the controls
    // through them, and FreeNotificationClearsReferencesToFreedControls clears Edit1 by hand after
    // freeing it.
    TEdit* Edit1 = nullptr;
    TMemo* Memo1 = nullptr;
    TButton* OkBtn = nullptr;
    TButton* CancelBtn = nullptr;
    TCheckBox* CheckBox1 = nullptr;
    TRadioGroup* RadioGroup1 = nullptr;
    TComboBox* ComboBox1 = nullptr;
    TListBox* ListBox1 = nullptr;
    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabSheet1 = nullptr;
    TTabSheet* TabSheet2 = nullptr;
    TEdit* PageEdit = nullptr;

protected:
    // Property assignments here stand for a form resource being read. The order matters: the check
    // box gets OnClick before SetChecked(true), and the tests expect that to raise nothing. The
    // combo box gets its items before its handlers are assigned.
    void CreateFormComponents() override {
        TForm::CreateFormComponents();
        SetName("EntryForm");
        SetCaption("Entry");
        SetBounds(0, 0, 400, 300);
        Edit1 = Make<TEdit>(this, this, "Edit1");
        Memo1 = Make<TMemo>(this, this, "Memo1");
        OkBtn = Make<TButton>(this, this, "OkBtn");
        // As the default button, OkBtn takes Enter pressed in other controls. Its modal result
        // mrOk is what ends a ShowModal loop.
        OkBtn->SetDefault(true);
        OkBtn->SetModalResult(mrOk);
        OkBtn->OnClick = Note(*log_, "OkBtn");
        CancelBtn = Make<TButton>(this, this, "CancelBtn");
        // As the cancel button, CancelBtn takes Escape. Its mrCancel is the result ShowModal
        // returns in the Escape cases.
        CancelBtn->SetCancel(true);
        CancelBtn->SetModalResult(mrCancel);
        CancelBtn->OnClick = Note(*log_, "CancelBtn");
        CheckBox1 = Make<TCheckBox>(this, this, "CheckBox1");
        CheckBox1->OnClick = Note(*log_, "CheckBox1");
        CheckBox1->SetChecked(true);  // the resource's property: no click
        RadioGroup1 = Make<TRadioGroup>(this, this, "RadioGroup1");
        RadioGroup1->OnClick = Note(*log_, "RadioGroup1");
        // The index 1 is set while the group has no items. RadioGroupFromCode... expects it to
        // survive the items arriving and check "Weekly" without raising OnClick.
        RadioGroup1->SetItemIndex(1);  // before its items, as a resource may
        RadioGroup1->Items()->SetCommaText("Daily,Weekly,Monthly");
        ComboBox1 = Make<TComboBox>(this, this, "ComboBox1");
        ComboBox1->Items()->SetCommaText("alpha,beta,gamma");
        ComboBox1->OnChange = Note(*log_, "ComboBox1.change");
        ComboBox1->OnClick = Note(*log_, "ComboBox1.click");
        ComboBox1->OnSelect = Note(*log_, "ComboBox1.select");
        ListBox1 = Make<TListBox>(this, this, "ListBox1");
        PageControl1 = Make<TPageControl>(this, this, "PageControl1");
        // The first sheet added becomes the active page, so TabSheet2 starts hidden.
        TabSheet1 = Make<TTabSheet>(this, PageControl1, "TabSheet1");
        TabSheet2 = Make<TTabSheet>(this, PageControl1, "TabSheet2");
        // PageEdit sits on TabSheet2, so while that page is out of sight the operator's typing
        // into it is ignored.
        PageEdit = Make<TEdit>(this, TabSheet2, "PageEdit");
    }

private:
    Log* log_;
};

RTL_DEFINE_CLASS(TEntryForm, TForm)

class ControlsTest : public ::testing::Test {
protected:
    // Each call builds a fresh ownerless form. The Owned pointer frees it at the end of the scope,
    // including on every loop iteration of the table tests.
    Owned<TEntryForm> NewForm() { return Owned<TEntryForm>(Create<TEntryForm>(nullptr, &log)); }

    // Scripts queued with QueueModal run once ShowModal enters its loop. The object also records
    // the class names of modal forms and any beeps, which later tests check.
    TScriptedUI ui;
    Log log;
};

// ---------------------------------------------------------------- dialog keys

TEST_F(ControlsTest, EnterAndEscapeReachTheDefaultAndCancelButtonsOfAModalForm) {
    // One row per operator scenario: what the operator does inside the modal loop, the expected
    // ShowModal result, the expected button clicks and the memo's text afterwards.
    struct Case {
        const char* what;
        std::function<void(TEntryForm&)> operatorDoes;
        int result;
        Log clicks;
        std::string memoText;
    };
    const std::vector<Case> cases = {
        {"Enter in an edit",
         [](TEntryForm& f) {
             // "abc" lands in the edit. Enter is then routed to the default OkBtn, which logs
             // "OkBtn" and ends the loop with mrOk.
             f.Edit1->UserType("abc");
             f.Edit1->UserKey(VK_RETURN);
         },
         mrOk,
         {"OkBtn"},
         ""},
        {"Escape in an edit", [](TEntryForm& f) { f.Edit1->UserKey(VK_ESCAPE); }, mrCancel, {"CancelBtn"}, ""},
        {"Enter on the focused Cancel button",
         [](TEntryForm& f) {
             // A focused button takes Enter itself, so CancelBtn wins over the default OkBtn and
             // the result is mrCancel.
             f.CancelBtn->SetFocus();
             f.CancelBtn->UserKey(VK_RETURN);
         },
         mrCancel,
         {"CancelBtn"},
         ""},
        {"Enter in a memo is a line break; Escape then cancels",
         [](TEntryForm& f) {
             f.Memo1->UserType("one");
             // A memo keeps Enter as a line break, so the form's ModalResult is still mrNone. The
             // text becomes "one\r\n", and only the later Escape closes the form.
             f.Memo1->UserKey(VK_RETURN);
             EXPECT_EQ(f.ModalResult(), mrNone);
             f.Memo1->UserKey(VK_ESCAPE);
         },
         mrCancel,
         {"CancelBtn"},
         "one\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is cleared per case because each new form writes its button clicks into the
        // shared fixture log.
        log.clear();
        auto form = NewForm();
        // The static_cast is valid only because the queued script runs for the TEntryForm that
        // ShowModal was just called on.
        ui.QueueModal([&](TCustomForm& f) { c.operatorDoes(static_cast<TEntryForm&>(f)); });
        EXPECT_EQ(form->ShowModal(), c.result);
        EXPECT_EQ(log, c.clicks);
        EXPECT_EQ(form->Memo1->Text(), c.memoText);
        // Once ShowModal returns, the form is expected to be hidden, whichever button ended it.
        EXPECT_FALSE(form->Visible());
    }
    // There are four cases and one modal entry each, so four class names are recorded in order.
    EXPECT_THAT(ui.ModalForms(), ElementsAre("TEntryForm", "TEntryForm", "TEntryForm", "TEntryForm"));
}

TEST_F(ControlsTest, AnOkHandlerKeepsTheModalFormOpenByResettingModalResult) {
    auto form = NewForm();
    // The button copies its ModalResult into the form before OnClick, so the handler can
    // refuse an empty entry.
    form->OkBtn->OnClick = TNotifyEvent::FromFunction([&](TObject*) {
        // The button has already written mrOk into the form when this runs. Resetting the form's
        // ModalResult to mrNone keeps the loop going while Edit1 is empty.
        if (form->Edit1->Text().empty()) form->SetModalResult(mrNone);
    });
    ui.QueueModal([&](TCustomForm&) {
        // First try: Edit1 is empty, so the handler resets the result and the form stays open.
        // After "x" is typed, Enter reaches the default OkBtn again, the handler leaves mrOk in
        // place, and ShowModal returns it.
        form->OkBtn->UserClick();
        EXPECT_EQ(form->ModalResult(), mrNone);
        form->Edit1->UserType("x");
        form->Edit1->UserKey(VK_RETURN);
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
}

TEST_F(ControlsTest, HiddenOrDisabledDefaultButtonIgnoresEnter) {
    auto form = NewForm();
    form->Show();
    // The form is shown without a modal loop. Enter is tried once with OkBtn disabled and once
    // with it hidden, and neither must click it or set a modal result.
    form->OkBtn->SetEnabled(false);
    form->Edit1->UserKey(VK_RETURN);
    form->OkBtn->SetEnabled(true);
    form->OkBtn->Hide();
    form->Edit1->UserKey(VK_RETURN);
    EXPECT_THAT(log, IsEmpty());
    EXPECT_EQ(form->ModalResult(), mrNone);
}

// ---------------------------------------------------------------- code vs operator

TEST_F(ControlsTest, RadioGroupFromCodeRaisesOnClickButComboBoxFromCodeRaisesNothing) {
    auto form = NewForm();
    // Showing the form must not replay the resource's settings as events, so the log is still
    // empty.
    form->Show();
    // The resource set the index before the items and raised nothing.
    EXPECT_THAT(log, IsEmpty());
    EXPECT_EQ(form->RadioGroup1->ItemIndex(), 1);
    EXPECT_TRUE(form->RadioGroup1->Buttons(1)->Checked());
    // Buttons(i) is the radio button made for item i, and its caption comes from the item text.
    EXPECT_EQ(form->RadioGroup1->Buttons(2)->Caption(), "Monthly");

    // Unlike the combo box, a radio group raises OnClick when code changes its index. The
    // previously checked button is unchecked.
    form->RadioGroup1->SetItemIndex(2);
    EXPECT_THAT(log, ElementsAre("RadioGroup1"));
    EXPECT_FALSE(form->RadioGroup1->Buttons(1)->Checked());
    // Setting the same index again, or -1 for no choice, raises nothing. After these two lines the
    // index is -1.
    form->RadioGroup1->SetItemIndex(2);   // no change
    form->RadioGroup1->SetItemIndex(-1);  // no choice is not a click
    EXPECT_THAT(log, ElementsAre("RadioGroup1"));
    // With three items, 7 is clamped to 2. Because the index was -1, this counts as a change, so a
    // second "RadioGroup1" is logged.
    form->RadioGroup1->SetItemIndex(7);  // clamped to the last item
    EXPECT_EQ(form->RadioGroup1->ItemIndex(), 2);
    EXPECT_THAT(log, ElementsAre("RadioGroup1", "RadioGroup1"));

    log.clear();
    // Changes made by code to the combo box raise none of its three events. The text follows the
    // chosen item: index 1 gives "beta".
    form->ComboBox1->SetItemIndex(1);
    EXPECT_EQ(form->ComboBox1->Text(), "beta");
    // Text is matched to the items without regard to case: "GAMMA" finds "gamma" at index 2.
    form->ComboBox1->SetText("GAMMA");  // finds its item, case aside
    EXPECT_EQ(form->ComboBox1->ItemIndex(), 2);
    // Text that names no item leaves the index at -1 and is kept as typed.
    form->ComboBox1->SetText("delta");
    EXPECT_EQ(form->ComboBox1->ItemIndex(), -1);
    EXPECT_EQ(form->ComboBox1->Text(), "delta");
    // An out-of-range index from code does not throw. It clears the selection and the text,
    // whereas the operator's UserSelect(3) below throws.
    form->ComboBox1->SetItemIndex(9);  // outside: nothing selected, no text
    EXPECT_EQ(form->ComboBox1->Text(), "");
    EXPECT_THAT(log, IsEmpty());

    // The operator's picks.
    form->RadioGroup1->UserSelect(0);
    // An operator's pick raises, in order, the combo's OnChange, OnClick and OnSelect. The radio
    // group raises its single OnClick.
    form->ComboBox1->UserSelect(0);
    EXPECT_THAT(log, ElementsAre("RadioGroup1", "ComboBox1.change", "ComboBox1.click", "ComboBox1.select"));
    EXPECT_EQ(form->ComboBox1->Text(), "alpha");
    EXPECT_EQ(form->RadioGroup1->ItemIndex(), 0);
    EXPECT_THROW(form->ComboBox1->UserSelect(3), rtl::EListError);
}

TEST_F(ControlsTest, RadioGroupFollowsItsItems) {
    auto form = NewForm();
    TRadioGroup* rg = form->RadioGroup1;
    // The group starts with Daily, Weekly, Monthly and index 1. Deleting Monthly leaves two
    // buttons and the index untouched.
    rg->Items()->Delete(2);
    EXPECT_EQ(rg->ButtonCount(), 2);
    EXPECT_EQ(rg->ItemIndex(), 1);
    // Trace: the items are Daily and Weekly. The chosen Weekly is deleted, leaving only Daily, so
    // the index falls back to 0.
    rg->Items()->Delete(1);  // the chosen item goes: the index falls back to the last item
    EXPECT_EQ(rg->ItemIndex(), 0);
    // Clearing the items leaves no choice (-1) and removes every button child. None of these
    // changes raises OnClick.
    rg->Items()->Clear();
    EXPECT_EQ(rg->ItemIndex(), -1);
    EXPECT_EQ(rg->ControlCount(), 0);
    EXPECT_THAT(log, IsEmpty());
}

TEST_F(ControlsTest, DisabledRadioGroupOrButtonIgnoresTheOperator) {
    auto form = NewForm();
    form->Show();
    // A disabled button blocks picking that item, and a disabled group blocks picking any item.
    // The index stays at the resource's 1.
    form->RadioGroup1->Buttons(0)->SetEnabled(false);
    form->RadioGroup1->UserSelect(0);
    form->RadioGroup1->SetEnabled(false);
    form->RadioGroup1->UserSelect(2);
    EXPECT_EQ(form->RadioGroup1->ItemIndex(), 1);
    EXPECT_THAT(log, IsEmpty());
}

TEST_F(ControlsTest, ComboBoxTypingAndDropDownList) {
    auto form = NewForm();
    form->Show();
    TComboBox* cb = form->ComboBox1;
    // Each typed character raises OnChange: three for "bet" and one for "a". The resulting "beta"
    // names item 1, so the index follows it.
    cb->UserType("bet");
    cb->UserType("a");
    EXPECT_EQ(cb->ItemIndex(), 1);  // the text names an item
    // Backspace removes "a" and raises the fifth OnChange. "bet" names no item, so the index drops
    // to -1.
    cb->UserKey(VK_BACK);
    EXPECT_EQ(cb->Text(), "bet");
    EXPECT_EQ(cb->ItemIndex(), -1);
    EXPECT_THAT(log, ElementsAre("ComboBox1.change", "ComboBox1.change", "ComboBox1.change", "ComboBox1.change",
                                 "ComboBox1.change"));

    log.clear();
    // A drop-down list only holds item texts. Switching to that style clears the free text "bet",
    // which matched nothing.
    cb->SetStyle(TComboBoxStyle::csDropDownList);
    EXPECT_EQ(cb->Text(), "");
    // Text that is not an item is refused. "Gamma" is accepted but stored with the item's own
    // spelling, "gamma". Neither call raises an event.
    cb->SetText("not an item");
    EXPECT_EQ(cb->Text(), "");
    cb->SetText("Gamma");
    EXPECT_EQ(cb->Text(), "gamma");
    EXPECT_THAT(log, IsEmpty());
    // A typed letter in a drop-down list picks an item beginning with it. "alpha" is the only such
    // item. The pick raises the same change, click and select triple as a mouse pick.
    cb->UserType("a");  // the next item starting with "a"
    EXPECT_EQ(cb->Text(), "alpha");
    EXPECT_THAT(log, ElementsAre("ComboBox1.change", "ComboBox1.click", "ComboBox1.select"));

    // The arrows and End pick as the list does; past either end they change nothing.
    log.clear();
    // Trace: Down moves from alpha to beta, End jumps to gamma, Down at the end does nothing, and
    // Up returns to beta. That is three moves, so three event triples, nine entries.
    cb->UserKey(VK_DOWN);
    EXPECT_EQ(cb->Text(), "beta");
    cb->UserKey(VK_END);
    cb->UserKey(VK_DOWN);
    EXPECT_EQ(cb->Text(), "gamma");
    cb->UserKey(VK_UP);
    EXPECT_EQ(cb->Text(), "beta");
    EXPECT_THAT(log, ElementsAre("ComboBox1.change", "ComboBox1.click", "ComboBox1.select", "ComboBox1.change",
                                 "ComboBox1.click", "ComboBox1.select", "ComboBox1.change", "ComboBox1.click",
                                 "ComboBox1.select"));
}

// ---------------------------------------------------------------- pages

TEST_F(ControlsTest, PageChangesFromCodeAreSilentAndTheOperatorsAskOnChanging) {
    auto form = NewForm();
    form->Show();
    TPageControl* pc = form->PageControl1;
    bool allow = false;
    // The handler logs the page being left, then allows or refuses the change according to the
    // local flag. The flag starts false.
    pc->OnChanging = TTabChangingEvent::FromFunction([&](TObject*, bool& allowChange) {
        log.push_back("changing from " + pc->ActivePage()->Name());
        allowChange = allow;
    });
    pc->OnChange = Note(log, "change");
    // Each sheet gets show and hide handlers. The names are built at assignment, so the log tells
    // the two sheets apart.
    for (TTabSheet* sheet : {form->TabSheet1, form->TabSheet2}) {
        sheet->OnShow = Note(log, sheet->Name() + ".show");
        sheet->OnHide = Note(log, sheet->Name() + ".hide");
    }

    EXPECT_EQ(pc->ActivePage(), form->TabSheet1);  // the first page added
    EXPECT_FALSE(form->TabSheet2->Visible());

    // Refused: nothing changes.
    EXPECT_FALSE(pc->UserSelectPage(form->TabSheet2));
    EXPECT_EQ(pc->ActivePage(), form->TabSheet1);
    EXPECT_THAT(log, ElementsAre("changing from TabSheet1"));

    // Controls on a page out of sight take no input.
    form->PageEdit->UserType("x");
    EXPECT_EQ(form->PageEdit->Text(), "");

    log.clear();
    allow = true;
    // An allowed switch runs, in order: OnChanging, the new sheet's OnShow, the old sheet's
    // OnHide, then the control's OnChange. Typing into PageEdit afterwards makes it the form's
    // active control.
    EXPECT_TRUE(pc->UserSelectPage(form->TabSheet2));
    EXPECT_THAT(log, ElementsAre("changing from TabSheet1", "TabSheet2.show", "TabSheet1.hide", "change"));
    form->PageEdit->UserType("x");
    EXPECT_EQ(form->PageEdit->Text(), "x");
    EXPECT_EQ(form->ActiveControl(), form->PageEdit);

    // From code: the pages show and hide, and the focus leaves the hidden page; no
    // OnChanging, no OnChange.
    log.clear();
    // A switch from code shows and hides the sheets without asking OnChanging or raising OnChange.
    // The focus was on PageEdit, inside the now hidden page, so it moves to the page control
    // itself.
    pc->SetActivePageIndex(0);
    EXPECT_THAT(log, ElementsAre("TabSheet1.show", "TabSheet2.hide"));
    EXPECT_EQ(pc->ActivePage(), form->TabSheet1);
    EXPECT_EQ(form->ActiveControl(), pc);

    // A hidden tab cannot be picked; the active tab changes nothing.
    log.clear();
    // A sheet whose tab is hidden has TabIndex -1 and cannot be picked. Picking the already active
    // TabSheet1 also returns false, and OnChanging is not even asked.
    form->TabSheet2->SetTabVisible(false);
    EXPECT_FALSE(pc->UserSelectPage(form->TabSheet2));
    EXPECT_FALSE(pc->UserSelectPage(form->TabSheet1));
    EXPECT_EQ(form->TabSheet2->TabIndex(), -1);
    EXPECT_THAT(log, IsEmpty());
}

TEST_F(ControlsTest, PagesKeepOrderAndTheNextVisiblePageTakesOverFromARemovedOne) {
    auto form = NewForm();
    TPageControl* pc = form->PageControl1;
    // The new sheet is appended, giving three pages. Moving it to index 0 shifts TabSheet1 to 1
    // and TabSheet2 to 2.
    TTabSheet* third = Make<TTabSheet>(form.get(), pc, "TabSheet3");
    EXPECT_EQ(pc->PageCount(), 3);
    third->SetPageIndex(0);
    EXPECT_EQ(pc->Pages(0), third);
    EXPECT_EQ(form->TabSheet1->PageIndex(), 1);

    // Trace: the order is TabSheet3, TabSheet1, TabSheet2. When the active TabSheet1 is freed, the
    // next page, TabSheet2, has a hidden tab, so the search goes round to the first page,
    // TabSheet3. That page becomes active and visible.
    form->TabSheet2->SetTabVisible(false);
    pc->SetActivePage(form->TabSheet1);
    TObject::Free(form->TabSheet1);
    EXPECT_EQ(pc->ActivePage(), third);  // TabSheet2's tab is hidden, so the round ends at the first
    EXPECT_EQ(pc->PageCount(), 2);
    EXPECT_TRUE(third->Visible());
    // Two pages remain, so index 2 is out of range and throws.
    EXPECT_THROW(pc->Pages(2), rtl::EListError);
}

// ---------------------------------------------------------------- items through the window procedure

// A component in front of a control's window procedure, as the translation layer sits:
// every item text on its way in is rewritten.
struct TTranslator {
    // control is the control hooked, previous is its procedure before the hook, seen lists the
    // item messages that passed, and swallow drops items instead of forwarding them.
    TControl* control;
    TWndMethod previous;
    std::vector<UINT> seen;
    bool swallow = false;

    // The constructor chains in front of whatever procedure the control had, and the destructor
    // puts that procedure back. The tests declare the translator after the form, so it is
    // destroyed, and the procedure restored, while the control still exists.
    explicit TTranslator(TControl* c) : control(c), previous(c->WindowProc) {
        c->WindowProc = TWndMethod(this, &TTranslator::Proc);
    }
    ~TTranslator() { control->WindowProc = previous; }
    // Copying is deleted because the control's WindowProc points at this object. A copy would
    // restore the procedure a second time and leave a method bound to a dead object.
    TTranslator(const TTranslator&) = delete;
    TTranslator& operator=(const TTranslator&) = delete;
    void Proc(TMessage& m) {
        // Only the four item-insertion messages are recorded and rewritten. Every other message
        // goes to the previous procedure unchanged.
        if (m.Msg == LB_ADDSTRING || m.Msg == LB_INSERTSTRING || m.Msg == CB_ADDSTRING || m.Msg == CB_INSERTSTRING) {
            seen.push_back(m.Msg);
            // Returning without calling previous means the item never reaches the control. The Add
            // calls below report -1 and store nothing.
            if (swallow) return;
            // LParam is read as a pointer to the std::string being inserted, so the rewrite in
            // place changes what the control stores.
            auto& text = *reinterpret_cast<std::string*>(m.LParam);
            text = "<" + text + ">";
        }
        previous(m);
    }
};

TEST_F(ControlsTest, ItemsEnterThroughAReplacedWindowProcedure) {
    auto form = NewForm();
    TTranslator lb(form->ListBox1);
    rtl::TStringList* items = form->ListBox1->Items();
    // Trace: "b" arrives as LB_ADDSTRING at index 0, and Insert sends LB_INSERTSTRING.
    // SetCommaText replaces everything with two more adds. AddStrings adds "p" once more. That
    // gives five messages and "<x>,<y>,<p>".
    EXPECT_EQ(items->Add("b"), 0);
    items->Insert(0, "a");
    items->SetCommaText("x,y");
    rtl::TStringList source{"p"};
    items->AddStrings(source);
    EXPECT_EQ(items->CommaText(), "<x>,<y>,<p>");
    EXPECT_THAT(lb.seen, ElementsAre(LB_ADDSTRING, LB_INSERTSTRING, LB_ADDSTRING, LB_ADDSTRING, LB_ADDSTRING));

    // Reached by name, the list is the same door.
    form->ListBox1->GetStringsProp("Items")->Assign(source);
    EXPECT_EQ(items->CommaText(), "<p>");

    // The object travels with its text; a swallowed item is not stored.
    rtl::TStringList marker;
    // "q" is stored as "<q>" at index 1, and the object pointer stays attached to the rewritten
    // text.
    EXPECT_EQ(items->AddObject("q", &marker), 1);
    EXPECT_EQ(items->Objects(1), &marker);
    lb.swallow = true;
    // With swallow set, Add reports -1 and the count stays at two.
    EXPECT_EQ(items->Add("lost"), -1);
    EXPECT_EQ(items->Count(), 2);

    // Combo boxes alike, and a sorted control sorts by the text that arrived.
    TTranslator cb(form->ComboBox1);
    // The stored text begins with "<", which orders ahead of the lowercase items, so "<beta2>"
    // sorts first. Only the new item's CB_ADDSTRING reaches the hook; turning Sorted on sends no
    // item messages through it.
    form->ComboBox1->SetSorted(true);
    form->ComboBox1->Items()->Add("beta2");
    EXPECT_EQ(form->ComboBox1->Items()->CommaText(), "<beta2>,alpha,beta,gamma");
    EXPECT_THAT(cb.seen, ElementsAre(CB_ADDSTRING));
}

// ---------------------------------------------------------------- list boxes

TEST_F(ControlsTest, ListBoxSelectionFromCodeIsSilentAndFollowsItsItems) {
    auto form = NewForm();
    form->Show();
    TListBox* lb = form->ListBox1;
    lb->OnClick = Note(log, "click");
    // Setting the index from code raises no OnClick. The index is 2, which holds "c".
    lb->Items()->SetCommaText("a,b,c,d");
    lb->SetItemIndex(2);
    EXPECT_THAT(log, IsEmpty());
    // Trace: deleting "a" shifts "c" to index 1 and the index follows it. Inserting "z" at 0
    // shifts both back to 2.
    lb->Items()->Delete(0);
    EXPECT_EQ(lb->ItemIndex(), 1);  // still "c"
    lb->Items()->Insert(0, "z");
    EXPECT_EQ(lb->Items()->Strings(lb->ItemIndex()), "c");
    // Deleting the selected item clears the index. An out-of-range index from code then leaves it
    // at -1 without throwing.
    lb->Items()->Delete(lb->ItemIndex());
    EXPECT_EQ(lb->ItemIndex(), -1);
    lb->SetItemIndex(10);
    EXPECT_EQ(lb->ItemIndex(), -1);

    // The items are now z, b, d. Each operator click on "b" is logged, even a repeated one, and
    // the click focuses the list box.
    lb->UserSelect(1);
    lb->UserSelect(1);  // each click is reported
    EXPECT_THAT(log, ElementsAre("click", "click"));
    EXPECT_EQ(form->ActiveControl(), lb);
    // Down moves to "d" and logs a third click. At the last item, the second Down changes nothing
    // and logs nothing.
    lb->UserKey(VK_DOWN);
    lb->UserKey(VK_DOWN);  // at the end: nothing moves
    EXPECT_EQ(lb->ItemIndex(), 2);
    EXPECT_EQ(log.size(), 3u);
    // Operator and SetSelected calls outside 0..2 throw EListError, unlike SetItemIndex from code.
    EXPECT_THROW(lb->UserSelect(3), rtl::EListError);
    EXPECT_THROW(lb->SetSelected(-1, true), rtl::EListError);

    // A disabled list box ignores the operator: the index stays 2 and nothing is logged.
    lb->SetEnabled(false);
    lb->UserSelect(0);
    EXPECT_EQ(lb->ItemIndex(), 2);
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(ControlsTest, MultiSelectListBoxClicksWithCtrlAndShift) {
    auto form = NewForm();
    form->Show();
    TListBox* lb = form->ListBox1;
    lb->SetMultiSelect(true);
    lb->Items()->SetCommaText("a,b,c,d,e");
    // Trace over a..e: the click on 1 anchors the selection, and shift-click on 3 selects 1..3,
    // three items. Ctrl-click on 2 unselects only that item and moves the focus there.
    lb->UserSelect(1);
    lb->UserSelect(3, ssShift);
    EXPECT_EQ(lb->SelCount(), 3);
    lb->UserSelect(2, ssCtrl);  // toggles one
    EXPECT_FALSE(lb->Selected(2));
    EXPECT_TRUE(lb->Selected(1));
    EXPECT_EQ(lb->ItemIndex(), 2);  // the focused item
    // Selecting item 4 from code adds to the selection, making three items (1, 3, 4). A plain
    // click then leaves only item 0 selected.
    lb->SetSelected(4, true);
    EXPECT_EQ(lb->SelCount(), 3);
    lb->UserSelect(0);  // a plain click selects only that one
    EXPECT_EQ(lb->SelCount(), 1);
}

TEST_F(ControlsTest, CheckListBoxTicksFromCodeAreSilentAndTheOperatorsRaiseOnClickCheck) {
    auto form = NewForm();
    form->Show();
    // The check list box is created at run time on the shown form. The form owns it and frees it
    // with itself.
    auto* clb = Make<TCheckListBox>(form.get(), form.get(), "CheckListBox1");
    clb->OnClickCheck = Note(log, "clickcheck");
    clb->OnClick = Note(log, "click");
    clb->Items()->SetCommaText("a,b,c");
    // Ticking from code raises neither OnClickCheck nor OnClick.
    clb->SetChecked(0, true);
    EXPECT_THAT(log, IsEmpty());

    // The operator's tick raises OnClickCheck only. It leaves ItemIndex at -1, and no OnClick is
    // raised.
    clb->UserToggle(1);
    EXPECT_TRUE(clb->Checked(1));
    EXPECT_EQ(clb->ItemIndex(), -1);  // the tick does not select
    // A disabled item ignores the operator's tick, so only one "clickcheck" is logged.
    clb->SetItemEnabled(2, false);
    clb->UserToggle(2);
    EXPECT_FALSE(clb->Checked(2));
    EXPECT_THAT(log, ElementsAre("clickcheck"));

    // The ticks travel with their items.
    clb->Items()->Exchange(0, 2);
    EXPECT_TRUE(clb->Checked(2));
    EXPECT_FALSE(clb->ItemEnabled(0));
    // Deleting "c" leaves b and a, both ticked. The added "new" starts unticked, and with three
    // items, index 3 throws.
    clb->Items()->Delete(0);
    EXPECT_TRUE(clb->Checked(0));  // "b"
    EXPECT_TRUE(clb->Checked(1));  // "a"
    clb->Items()->Add("new");
    EXPECT_FALSE(clb->Checked(2));
    EXPECT_THROW(clb->State(3), rtl::EListError);

    // Space ticks the focused item.
    log.clear();
    // Selecting item 2 logs "click". Space then ticks the focused item, which logs "clickcheck".
    clb->UserSelect(2);
    clb->UserKey(VK_SPACE);
    EXPECT_TRUE(clb->Checked(2));
    EXPECT_THAT(log, ElementsAre("click", "clickcheck"));
}

TEST_F(ControlsTest, TicksCycleThroughGrayedOnlyWhenAllowed) {
    using S = TCheckBoxState;
    // Each row lists the states after successive clicks starting from unchecked. Without
    // AllowGrayed a click toggles between checked and unchecked; with it, the grayed state comes
    // before checked.
    struct Case {
        bool allowGrayed;
        std::vector<S> states;
    };
    const std::vector<Case> cases = {
        {false, {S::cbChecked, S::cbUnchecked, S::cbChecked}},
        {true, {S::cbGrayed, S::cbChecked, S::cbUnchecked}},
    };
    auto form = NewForm();
    form->Show();
    auto* clb = Make<TCheckListBox>(form.get(), form.get(), "CheckListBox1");
    clb->Items()->Add("a");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.allowGrayed);
        // Both controls are reset to unchecked before each case because the first case ends on
        // checked.
        form->CheckBox1->SetState(S::cbUnchecked);
        form->CheckBox1->SetAllowGrayed(c.allowGrayed);
        clb->SetState(0, S::cbUnchecked);
        clb->SetAllowGrayed(c.allowGrayed);
        for (S expected : c.states) {
            form->CheckBox1->UserClick();
            clb->UserToggle(0);
            EXPECT_EQ(form->CheckBox1->State(), expected);
            EXPECT_EQ(clb->State(0), expected);
        }
    }
}

// ---------------------------------------------------------------- check boxes and radio buttons

TEST_F(ControlsTest, CheckBoxFromCodeRaisesOnClickAsTheOperatorsClickDoes) {
    auto form = NewForm();
    form->Show();
    // The resource's SetChecked(true) left the box ticked without logging a click.
    EXPECT_TRUE(form->CheckBox1->Checked());  // from the resource, silently
    EXPECT_THAT(log, IsEmpty());
    // Setting the current value raises nothing. Setting false from code raises OnClick like the
    // operator's click after it, giving two logged clicks.
    form->CheckBox1->SetChecked(true);  // no change, no click
    form->CheckBox1->SetChecked(false);
    form->CheckBox1->UserClick();
    EXPECT_TRUE(form->CheckBox1->Checked());
    EXPECT_THAT(log, ElementsAre("CheckBox1", "CheckBox1"));
    EXPECT_EQ(form->CheckBox1->GetPropValue("Checked").AsBoolean(), true);
    // Writing the published "Checked" property by name changes the state, so it raises a third
    // click.
    form->CheckBox1->SetPropValue("Checked", rtl::Variant(false));
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(ControlsTest, RadioButtonsExcludeTheirSiblingsOnly) {
    auto form = NewForm();
    form->Show();
    // The panel gives RadioA and RadioB their own parent, apart from RadioOther on the form.
    auto* panel = Make<TPanel>(form.get(), form.get(), "Panel1");
    auto* a = Make<TRadioButton>(form.get(), panel, "RadioA");
    auto* b = Make<TRadioButton>(form.get(), panel, "RadioB");
    auto* other = Make<TRadioButton>(form.get(), form.get(), "RadioOther");
    a->OnClick = Note(log, "A");
    b->OnClick = Note(log, "B");
    // Trace: RadioA checked from code logs "A", and RadioB's click unchecks A and logs "B".
    // RadioOther has another parent and stays checked.
    other->SetChecked(true);
    a->SetChecked(true);
    b->UserClick();
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(b->Checked());
    EXPECT_TRUE(other->Checked());  // another parent
    // A click on an already checked radio button and an uncheck from code both raise nothing.
    b->UserClick();                 // already checked: no click
    b->SetChecked(false);           // unchecking: no click
    EXPECT_THAT(log, ElementsAre("A", "B"));
}

// ---------------------------------------------------------------- edits

TEST_F(ControlsTest, EditRaisesOnChangeForCodeAndTyping) {
    auto form = NewForm();
    form->Show();
    TEdit* e = form->Edit1;
    e->OnChange = Note(log, "change");
    // Text set from code raises OnChange but leaves Modified false. The operator's typing sets it.
    // Trace: "ab" from code, "c" typed, Backspace, then the same "ab" again: three changes.
    e->SetText("ab");
    EXPECT_FALSE(e->Modified());
    e->UserType("c");
    EXPECT_TRUE(e->Modified());
    e->UserKey(VK_BACK);
    e->SetText("ab");  // the same text: no change
    EXPECT_THAT(log, ElementsAre("change", "change", "change"));
    // New text from code clears Modified again.
    e->SetText("new");
    EXPECT_FALSE(e->Modified());

    // A key press handler may swallow a character.
    e->OnKeyPress = TKeyPressEvent::FromFunction([](TObject*, char& key) {
        if (key == '!') key = 0;
    });
    e->UserType("!d");
    EXPECT_EQ(e->Text(), "newd");
}

TEST_F(ControlsTest, EditLimitsCountCharactersAndTheOperatorsRestrictions) {
    struct Case {
        const char* what;
        std::string initial;
        std::function<void(TEdit&)> setup;
        std::string typed;
        std::string text;
    };
    // MaxLength counts characters, not bytes: three of the four Cyrillic letters fit. Backspace
    // removes one whole multi-byte letter. ReadOnly ignores both letters and Backspace.
    // ecUpperCase converts typed letters and leaves the initial "x" as it is. Text set from code
    // may exceed MaxLength, so the typed "z" is refused.
    const std::vector<Case> cases = {
        {"MaxLength counts Cyrillic as one each", "", [](TEdit& e) { e.SetMaxLength(3); }, "Счёт", "Счё"},
        {"Backspace takes a whole character", "", [](TEdit&) {}, "Дж\b", "Д"},
        {"read only takes nothing", "x", [](TEdit& e) { e.SetReadOnly(true); }, "ab\b", "x"},
        {"upper case", "x", [](TEdit& e) { e.SetCharCase(TEditCharCase::ecUpperCase); }, "ая", "xАЯ"},
        {"text from code is not cut to MaxLength", "long", [](TEdit& e) { e.SetMaxLength(1); }, "z", "long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto form = NewForm();
        form->Show();
        TEdit& e = *form->Edit1;
        // The initial text is set before the setup, so read-only and MaxLength rules apply only to
        // the typing that follows.
        e.SetText(c.initial);
        c.setup(e);
        e.UserType(c.typed);
        EXPECT_EQ(e.Text(), c.text);
    }
}

TEST_F(ControlsTest, MemoLinesAndTextAreOneContent) {
    auto form = NewForm();
    form->Show();
    TMemo* m = form->Memo1;
    m->OnChange = Note(log, "change");
    // Each added line raises OnChange. Text joins the lines, each ending with CR LF, including the
    // last.
    m->Lines()->Add("first");
    m->Lines()->Add("second");
    EXPECT_EQ(m->Text(), "first\r\nsecond\r\n");
    EXPECT_THAT(log, ElementsAre("change", "change"));

    // "a\r\nb" without a trailing break becomes two lines. Enter then starts a third line, which
    // receives the typed "c".
    m->SetText("a\r\nb");
    EXPECT_EQ(m->Lines()->Count(), 2);
    EXPECT_EQ(m->Lines()->Strings(1), "b");
    m->UserKey(VK_RETURN);
    m->UserType("c");
    EXPECT_EQ(m->Lines()->Count(), 3);
    EXPECT_EQ(m->Lines()->Strings(2), "c");
    m->Lines()->Clear();
    EXPECT_EQ(m->Text(), "");
    // Trace of six changes: two adds, one SetText, the Enter key, the typed "c" and the final
    // Clear.
    EXPECT_EQ(log.size(), 6u);
    // The published "Lines" property returns the very same list object as Lines().
    EXPECT_EQ(m->GetStringsProp("Lines"), m->Lines());
}

TEST_F(ControlsTest, SpinEditKeepsValueAndTextInStep) {
    auto form = NewForm();
    form->Show();
    auto* se = Make<TSpinEdit>(form.get(), form.get(), "SpinEdit1");
    se->SetMinValue(1);
    se->SetMaxValue(10);
    // The default value 0 lies below the new minimum of 1, so it is pulled up to 1.
    EXPECT_EQ(se->Text(), "1");  // the bounds pulled 0 in
    se->SetIncrement(4);
    se->OnChange = Note(log, "change");

    struct Step {
        std::function<void()> act;
        int value;
    };
    // Trace with increment 4 over 1..10: 1 to 5 to 9, then 13 is clamped to 10. At 10 nothing
    // changes. -3 from code is clamped to 1, the Up arrow acts like UserUp (5), and Down gives 1.
    // Six steps change the value, so six changes are logged.
    const std::vector<Step> steps = {
        {[&] { se->UserUp(); }, 5},
        {[&] { se->UserUp(); }, 9},
        {[&] { se->UserUp(); }, 10},
        {[&] { se->UserUp(); }, 10},  // at the top: no change
        {[&] { se->SetValue(-3); }, 1},
        {[&] { se->UserKey(VK_UP); }, 5},
        {[&] { se->UserDown(); }, 1},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        steps[i].act();
        EXPECT_EQ(se->Value(), steps[i].value);
        EXPECT_EQ(se->Text(), std::to_string(steps[i].value));
    }
    EXPECT_EQ(log.size(), 6u);

    // Typing takes digits and signs; leaving puts an out-of-range number right.
    se->SetText("");
    // Non-digit characters are dropped, so "7a5" gives "75". Value already reports the clamped 10,
    // while the text keeps "75" until the focus leaves.
    se->UserType("7a5");
    EXPECT_EQ(se->Text(), "75");
    EXPECT_EQ(se->Value(), 10);
    // Moving the focus to Edit1 makes the spin edit rewrite its out-of-range text to "10".
    form->Edit1->SetFocus();
    EXPECT_EQ(se->Text(), "10");

    // In read-only mode the operator's Up is refused with a beep, which the scripted UI records,
    // and the value stays 10.
    se->SetReadOnly(true);
    se->UserUp();
    EXPECT_EQ(ui.Beeps().size(), 1u);
    EXPECT_EQ(se->Value(), 10);
}

// ---------------------------------------------------------------- focus

TEST_F(ControlsTest, AClickedButtonTakesTheFocusButASpeedButtonDoesNot) {
    auto form = NewForm();
    form->Show();
    // A speed button's click leaves the focus where it was, so Edit1 stays active and its OnExit
    // does not run.
    auto* speed = Make<TSpeedButton>(form.get(), form.get(), "SpeedButton1");
    speed->OnClick = Note(log, "speed");
    form->Edit1->OnExit = Note(log, "Edit1.exit");
    form->Edit1->SetFocus();
    speed->UserClick();
    EXPECT_EQ(form->ActiveControl(), form->Edit1);
    // A normal button takes the focus on click. Edit1's OnExit therefore runs before CancelBtn's
    // OnClick.
    form->CancelBtn->UserClick();  // the edit's OnExit runs before the click
    EXPECT_THAT(log, ElementsAre("speed", "Edit1.exit", "CancelBtn"));
    EXPECT_EQ(form->ActiveControl(), form->CancelBtn);
}

// ---------------------------------------------------------------- buttons and tool bars

TEST_F(ControlsTest, SpeedButtonGroupsKeepOneDown) {
    auto form = NewForm();
    form->Show();
    auto* a = Make<TSpeedButton>(form.get(), form.get(), "SpeedA");
    auto* b = Make<TSpeedButton>(form.get(), form.get(), "SpeedB");
    auto* loose = Make<TSpeedButton>(form.get(), form.get(), "SpeedLoose");
    // A and B share group 1. Clicking A puts it down and logs "A". B set down from code pops A up
    // without any click.
    a->SetGroupIndex(1);
    b->SetGroupIndex(1);
    a->OnClick = Note(log, "A");
    a->UserClick();
    b->SetDown(true);  // from code: the group follows, no click
    EXPECT_FALSE(a->Down());
    // Without AllowAllUp, clicking the button that is down leaves it down.
    b->UserClick();  // the last one down stays down
    EXPECT_TRUE(b->Down());
    // AllowAllUp set on one member is shared by the whole group, so A reports it too. B's next
    // click then releases it.
    b->SetAllowAllUp(true);
    EXPECT_TRUE(a->AllowAllUp());
    b->UserClick();
    EXPECT_FALSE(b->Down());
    // A speed button without a group index springs back up after a click.
    loose->UserClick();
    EXPECT_FALSE(loose->Down());  // no group: never stays down
    EXPECT_THAT(log, ElementsAre("A"));
}

TEST_F(ControlsTest, ToolButtonsToggleAndFollowTheirAction) {
    auto form = NewForm();
    form->Show();
    auto* bar = Make<TToolBar>(form.get(), form.get(), "ToolBar1");
    // Each button is appended to the toolbar in call order, which fixes its Index.
    auto make = [&](const char* name, TToolButtonStyle style, bool grouped) {
        auto* b = Make<TToolButton>(form.get(), bar, name);
        b->SetStyle(style);
        b->SetGrouped(grouped);
        return b;
    };
    TToolButton* check = make("Check", TToolButtonStyle::tbsCheck, false);
    TToolButton* g1 = make("G1", TToolButtonStyle::tbsCheck, true);
    TToolButton* g2 = make("G2", TToolButtonStyle::tbsCheck, true);
    TToolButton* sep = make("Sep", TToolButtonStyle::tbsSeparator, false);
    TToolButton* g3 = make("G3", TToolButtonStyle::tbsCheck, true);
    TToolButton* drop = make("Drop", TToolButtonStyle::tbsDropDown, false);
    // The separator counts as a button, so G3 is at index 4.
    EXPECT_EQ(bar->ButtonCount(), 6);
    EXPECT_EQ(g3->Index(), 4);

    bool downInHandler = false;
    // The handler reads Down while running. The click has already toggled it, so the first click
    // sees true.
    check->OnClick = TNotifyEvent::FromFunction([&](TObject*) { downInHandler = check->Down(); });
    check->UserClick();
    EXPECT_TRUE(downInHandler);
    check->UserClick();
    EXPECT_FALSE(check->Down());

    // The separator ends a group: G1 and G2 form one group and G3 another. G2's click pops G1 and
    // leaves G3 down.
    g1->UserClick();
    g3->UserClick();  // beyond the separator: another group
    g2->UserClick();
    EXPECT_FALSE(g1->Down());
    EXPECT_TRUE(g2->Down());
    EXPECT_TRUE(g3->Down());
    g2->UserClick();  // stays down without AllowAllUp
    EXPECT_TRUE(g2->Down());
    sep->OnClick = Note(log, "sep");
    // A separator's click raises nothing; the final log has no "sep".
    sep->UserClick();

    // An action's Checked is the button's Down.
    auto* list = Create<TActionList>(form.get());
    auto* action = Create<TAction>(form.get());
    action->SetActionList(list);
    action->SetAutoCheck(true);
    action->SetImageIndex(3);
    action->OnExecute = Note(log, "action");
    TToolButton* act = make("Act", TToolButtonStyle::tbsCheck, false);
    act->SetAction(action);
    EXPECT_EQ(act->ImageIndex(), 3);
    act->UserClick();
    EXPECT_TRUE(action->Checked());
    EXPECT_TRUE(act->Down());
    action->SetChecked(false);
    EXPECT_FALSE(act->Down());

    // The drop-down part opens the menu.
    auto* menu = Create<TPopupMenu>(form.get());
    menu->OnPopup = Note(log, "popup");
    drop->SetDropdownMenu(menu);
    drop->UserDropdown();
    EXPECT_TRUE(menu->IsOpen());
    EXPECT_EQ(menu->PopupComponent(), drop);
    EXPECT_THAT(log, ElementsAre("action", "popup"));
    // Freeing the menu clears the button's DropdownMenu through the free notification.
    TObject::Free(menu);
    EXPECT_EQ(drop->DropdownMenu(), nullptr);
}

TEST_F(ControlsTest, BitButtonKindsAndTheCloseButton) {
    auto form = NewForm();
    form->Show();
    auto* ok = Make<TBitBtn>(form.get(), form.get(), "BitOk");
    // bkOK fills in the caption "OK", the modal result mrOk and the default flag.
    ok->SetKind(TBitBtnKind::bkOK);
    EXPECT_EQ(ok->Caption(), "OK");
    EXPECT_EQ(ok->ModalResult(), mrOk);
    EXPECT_TRUE(ok->Default());
    auto* named = Make<TBitBtn>(form.get(), form.get(), "BitNamed");
    // A caption set before the kind survives: bkYes leaves "Proceed" in place.
    named->SetCaption("Proceed");
    named->SetKind(TBitBtnKind::bkYes);
    EXPECT_EQ(named->Caption(), "Proceed");

    auto* close = Make<TBitBtn>(form.get(), form.get(), "BitClose");
    // A bkClose button closes the form. The test expects only the form's OnClose in the log, not
    // the button's own OnClick, and the form to end hidden.
    close->SetKind(TBitBtnKind::bkClose);
    close->OnClick = Note(log, "close.click");
    form->OnClose = TCloseEvent::FromFunction([&](TObject*, TCloseAction&) { log.push_back("form.close"); });
    close->UserClick();
    EXPECT_THAT(log, ElementsAre("form.close"));
    EXPECT_FALSE(form->Visible());
}

TEST_F(ControlsTest, ProgressBarStatusBarAndImageList) {
    auto form = NewForm();
    auto* bar = Make<TProgressBar>(form.get(), form.get(), "ProgressBar1");
    // A position above Max is clamped: 30 becomes 25.
    bar->SetMax(25);
    bar->SetPosition(30);
    EXPECT_EQ(bar->Position(), 25);
    // From 18, StepIt goes past 25 and wraps to 0, while StepBy(100) from 0 is expected to stop at
    // 25.
    bar->SetPosition(18);
    bar->StepIt();  // past the end: round again
    EXPECT_EQ(bar->Position(), 0);
    bar->StepBy(100);
    EXPECT_EQ(bar->Position(), 25);

    auto* status = Make<TStatusBar>(form.get(), form.get(), "StatusBar1");
    // Add returns the new panel, so its text can be set in the same expression.
    status->Panels()->Add()->SetText("Ready");
    EXPECT_EQ(status->Panels()->Items(0)->Text(), "Ready");

    auto* images = Create<TImageList>(form.get());
    // Add returns the new image's index. IndexOf matches names without regard to case, so "SAVE"
    // is found at 1.
    EXPECT_EQ(images->Add("open"), 0);
    EXPECT_EQ(images->Add("save"), 1);
    EXPECT_EQ(images->IndexOf("SAVE"), 1);
    // A width change clears the list. Deleting index 0 of the now empty list throws.
    images->SetWidth(24);  // a new size empties the list
    EXPECT_EQ(images->Count(), 0);
    EXPECT_THROW(images->Delete(0), rtl::EListError);
}

// ---------------------------------------------------------------- form life

class TOrderForm : public TForm {
public:
    // The form logs each construction stage after calling the base, so the log shows where
    // OnCreate runs relative to them.
    TOrderForm(TComponent* owner, Log* log, bool oldCreateOrder) : TForm(owner), log_(log), old_(oldCreateOrder) {}
    void Construct() override {
        TForm::Construct();
        log_->push_back("derived construct");
    }
    void AfterConstruction() override {
        TForm::AfterConstruction();
        log_->push_back("after construction");
    }

protected:
    void CreateFormComponents() override {
        TForm::CreateFormComponents();
        log_->push_back("components");
        // OldCreateOrder and OnCreate are set here, inside TForm::Construct, before the form
        // decides when to raise OnCreate.
        SetOldCreateOrder(old_);
        OnCreate = Note(*log_, "OnCreate");
    }

private:
    Log* log_;
    bool old_;
};

TEST_F(ControlsTest, OnCreateRunsInsideConstructionOnlyWithTheOldCreateOrder) {
    struct Case {
        bool oldCreateOrder;
        Log order;
    };
    // With the old order, OnCreate runs inside TForm::Construct, before the derived Construct
    // logs. Otherwise it runs inside TForm::AfterConstruction, before the derived "after
    // construction".
    const std::vector<Case> cases = {
        {true, {"components", "OnCreate", "derived construct", "after construction"}},
        {false, {"components", "derived construct", "OnCreate", "after construction"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oldCreateOrder);
        log.clear();
        // The form has no owner, so the Owned pointer frees it when each iteration ends.
        Owned<TOrderForm> form(Create<TOrderForm>(nullptr, &log, c.oldCreateOrder));
        EXPECT_EQ(log, c.order);
    }
}

TEST_F(ControlsTest, ShowCloseAndFreeRunTheFormsEventsInOrder) {
    auto form = NewForm();
    // Both probes are owned by the form, so freeing the form frees them. They are expected to go
    // after OnDestroy, in reverse order of creation.
    auto* first = Create<TProbe>(form.get(), &log);
    first->SetName("First");
    auto* second = Create<TProbe>(form.get(), &log);
    second->SetName("Second");
    bool canClose = false;
    form->OnShow = Note(log, "OnShow");
    form->OnActivate = Note(log, "OnActivate");
    form->OnDeactivate = Note(log, "OnDeactivate");
    form->OnHide = Note(log, "OnHide");
    form->OnCloseQuery = TCloseQueryEvent::FromFunction([&](TObject*, bool& ok) {
        log.push_back("OnCloseQuery");
        ok = canClose;
    });
    form->OnClose = TCloseEvent::FromFunction([&](TObject*, TCloseAction&) { log.push_back("OnClose"); });
    form->OnDestroy = Note(log, "OnDestroy");

    form->Show();
    // OnCloseQuery refuses this first Close, so the form stays visible and no OnClose runs.
    form->Close();  // refused
    EXPECT_TRUE(form->Visible());
    canClose = true;
    // The allowed close runs OnCloseQuery, OnClose, OnHide, then OnDeactivate.
    form->Close();
    EXPECT_FALSE(form->Visible());
    form.reset();
    // Owned components go after OnDestroy, the last made first.
    EXPECT_THAT(log, ElementsAre("OnShow", "OnActivate", "OnCloseQuery", "OnCloseQuery", "OnClose", "OnHide",
                                 "OnDeactivate", "OnDestroy", "free Second", "free First"));
}

TEST_F(ControlsTest, CloseWithCaFreeReleasesTheFormWhenMessagesAreProcessed) {
    // Pending messages are processed first, so work queued by earlier tests does not change the
    // form count measured below.
    Application()->ProcessMessages();
    // The form has no owner and is not wrapped, because the caFree close is what releases it.
    auto* form = Create<TEntryForm>(nullptr, &log);
    Owned<TProbe> watcher(Create<TProbe>(nullptr, &log));
    watcher->SetName("Watcher");
    // Registering the watcher makes it receive the form's removal notice. The watcher does not own
    // the form, so TProbe logs the notice.
    form->FreeNotification(watcher.get());
    form->OnClose = TCloseEvent::FromFunction([](TObject*, TCloseAction& action) { action = TCloseAction::caFree; });
    form->OnDestroy = Note(log, "OnDestroy");
    form->Show();
    const int forms = Screen()->FormCount();
    // With caFree, Close only queues the release. The form is still counted and nothing is logged
    // until messages are processed.
    form->Close();
    EXPECT_EQ(Screen()->FormCount(), forms);  // still there until messages are processed
    EXPECT_THAT(log, IsEmpty());
    Application()->ProcessMessages();
    EXPECT_EQ(Screen()->FormCount(), forms - 1);
    // Processing messages frees the form: its OnDestroy runs, then the watcher is told.
    EXPECT_THAT(log, ElementsAre("OnDestroy", "Watcher told EntryForm goes"));
}

TEST_F(ControlsTest, FreeNotificationClearsReferencesToFreedControls) {
    auto form = NewForm();
    auto* label = Make<TLabel>(form.get(), form.get(), "Label1");
    // The label keeps a reference to Edit1. Freeing the edit must clear that reference through the
    // free notification.
    label->SetFocusControl(form->Edit1);
    form->PageControl1->SetImages(Create<TImageList>(form.get()));
    // The form's own Edit1 field is a plain pointer, so the test clears it itself.
    TObject::Free(form->Edit1);
    form->Edit1 = nullptr;
    EXPECT_EQ(label->FocusControl(), nullptr);
    // The image list is owned by the form but referenced by the page control. Freeing it clears
    // that reference.
    TObject::Free(form->PageControl1->Images());
    EXPECT_EQ(form->PageControl1->Images(), nullptr);
    // Freeing the page control leaves its sheets as loose controls.
    TObject::Free(form->PageControl1);
    EXPECT_EQ(form->TabSheet1->PageControl(), nullptr);
    EXPECT_EQ(form->TabSheet1->Parent(), nullptr);
}

}  // namespace
