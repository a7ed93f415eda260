/*
 * Implements the standard controls (labels, static text, buttons, check and radio boxes, edits,
 * memos, list boxes and combo boxes), registers their properties, and plays the operator's clicks,
 * keys and edits on them. Each User* entry point first asks AcceptsOperator (shown, and enabled up
 * the whole parent chain), then makes the control its form's active control, then changes state
 * and raises events in a fixed order. Setters called from code raise the same events unless the
 * component or its owner is loading or a clicks-disabled flag is set. List and combo items live in
 * a TControlItems whose inserts are sent to the owning control's WndProc, which picks the position
 * and calls Store. The selection of list and combo items is kept as Selected and Caret bits per
 * item.
 */
#include "vcl/StdCtrls.h"

#include "rtl/Exceptions.h"
#include "rtl/Strings.h"
#include "rtl/Utf8.h"
#include "vcl/Actions.h"
#include "vcl/Forms.h"
#include "vcl/UserInterface.h"

#include <algorithm>
#include <utility>

namespace vcl {

// Each class is registered with its base and its named properties as getter and setter pairs; the
// list box's Count is given a getter only, and TEdit, TListBox, TComboBox and TGroupBox add no
// properties of their own.
RTL_DEFINE_CLASS(TLabel, TGraphicControl, rtl::Prop<TLabel>("WordWrap", &TLabel::WordWrap, &TLabel::SetWordWrap),
                 rtl::Prop<TLabel>("AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize),
                 rtl::Prop<TLabel>("Alignment", &TLabel::Alignment, &TLabel::SetAlignment),
                 rtl::Prop<TLabel>("Transparent", &TLabel::Transparent, &TLabel::SetTransparent))
RTL_DEFINE_CLASS(TStaticText, TWinControl,
                 rtl::Prop<TStaticText>("Alignment", &TStaticText::Alignment, &TStaticText::SetAlignment))
RTL_DEFINE_CLASS(TButtonControl, TWinControl,
                 rtl::Prop<TButtonControl>("WordWrap", &TButtonControl::WordWrap, &TButtonControl::SetWordWrap))
RTL_DEFINE_CLASS(TButton, TButtonControl, rtl::Prop<TButton>("Default", &TButton::Default, &TButton::SetDefault),
                 rtl::Prop<TButton>("Cancel", &TButton::Cancel, &TButton::SetCancel),
                 rtl::Prop<TButton>("ModalResult", &TButton::ModalResult, &TButton::SetModalResult))
RTL_DEFINE_CLASS(TCheckBox, TButtonControl,
                 rtl::Prop<TCheckBox>("Checked", &TCheckBox::Checked, &TCheckBox::SetChecked),
                 rtl::Prop<TCheckBox>("State", &TCheckBox::State, &TCheckBox::SetState),
                 rtl::Prop<TCheckBox>("AllowGrayed", &TCheckBox::AllowGrayed, &TCheckBox::SetAllowGrayed))
RTL_DEFINE_CLASS(TRadioButton, TButtonControl,
                 rtl::Prop<TRadioButton>("Checked", &TRadioButton::Checked, &TRadioButton::SetChecked))
RTL_DEFINE_CLASS(TCustomEdit, TWinControl,
                 rtl::Prop<TCustomEdit>("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly),
                 rtl::Prop<TCustomEdit>("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength),
                 rtl::Prop<TCustomEdit>("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase),
                 rtl::Prop<TCustomEdit>("Modified", &TCustomEdit::Modified, &TCustomEdit::SetModified))
RTL_DEFINE_CLASS(TEdit, TCustomEdit)
RTL_DEFINE_CLASS(TMemo, TCustomEdit, rtl::StringsProp<TMemo>("Lines", &TMemo::LinesProp),
                 rtl::Prop<TMemo>("WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap),
                 rtl::Prop<TMemo>("WantReturns", &TMemo::WantReturns, &TMemo::SetWantReturns),
                 rtl::Prop<TMemo>("ScrollBars", &TMemo::ScrollBars, &TMemo::SetScrollBars))
RTL_DEFINE_CLASS(TControlItems, rtl::TStringList)
RTL_DEFINE_CLASS(TCustomListBox, TWinControl, rtl::StringsProp<TCustomListBox>("Items", &TCustomListBox::ItemsProp),
                 rtl::Prop<TCustomListBox>("ItemIndex", &TCustomListBox::ItemIndex, &TCustomListBox::SetItemIndex),
                 rtl::Prop<TCustomListBox>("MultiSelect", &TCustomListBox::MultiSelect,
                                           &TCustomListBox::SetMultiSelect),
                 rtl::Prop<TCustomListBox>("Sorted", &TCustomListBox::Sorted, &TCustomListBox::SetSorted),
                 rtl::Prop<TCustomListBox>("Count", &TCustomListBox::Count))
RTL_DEFINE_CLASS(TListBox, TCustomListBox)
RTL_DEFINE_CLASS(TCustomComboBox, TWinControl, rtl::StringsProp<TCustomComboBox>("Items", &TCustomComboBox::ItemsProp),
                 rtl::Prop<TCustomComboBox>("ItemIndex", &TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex),
                 rtl::Prop<TCustomComboBox>("Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle),
                 rtl::Prop<TCustomComboBox>("Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted),
                 rtl::Prop<TCustomComboBox>("DropDownCount", &TCustomComboBox::DropDownCount,
                                            &TCustomComboBox::SetDropDownCount))
RTL_DEFINE_CLASS(TComboBox, TCustomComboBox)
RTL_DEFINE_CLASS(TCustomGroupBox, TCustomControl)
RTL_DEFINE_CLASS(TGroupBox, TCustomGroupBox)

// ---------------------------------------------------------------- helpers

bool IsLoading(const TComponent* component) noexcept {
    // A null component is never loading.
    if (!component) return false;
    if (component->ComponentState() & csLoading) return true;
    // Only the direct owner is checked, not the owner's owner.
    const TComponent* owner = component->Owner();
    return owner && (owner->ComponentState() & csLoading);
}

// Null or hidden controls refuse input. The loop then walks the control and every parent, so an
// enabled button inside a disabled group box is refused too.
bool AcceptsOperator(const TControl* control) {
    if (!control || !control->Showing()) return false;
    for (const TControl* c = control; c; c = c->Parent())
        if (!c->Enabled()) return false;
    return true;
}

void FocusByOperator(TWinControl* control) {
    // A control that cannot take focus, or that has no parent form, is left unfocused while its
    // action still goes ahead.
    if (!control || !control->CanFocus()) return;
    if (TCustomForm* form = control->ParentForm()) form->SetActiveControl(control);
}

namespace {

// Collects the bytes of one typed character: true, with the whole UTF-8 sequence in ch,
// once its last byte arrived. A continuation byte with no lead, or a byte that cannot
// lead, is dropped.
bool CollectTyped(std::string& pending, char byte, std::string& ch) {
    const auto u = static_cast<unsigned char>(byte);
    // An ASCII byte is a whole character by itself, and it drops any sequence that was half
    // collected.
    if (u < 0x80) {
        pending.clear();
        ch.assign(1, byte);
        return true;
    }
    // A continuation byte is kept only when a lead byte is waiting; a stray one returns false and
    // changes nothing.
    if ((u & 0xC0) == 0x80) {
        if (pending.empty()) return false;
        pending += byte;
    } else {
        // Any other byte starts a new sequence and discards an unfinished one.
        pending.assign(1, byte);
    }
    const auto lead = static_cast<unsigned char>(pending[0]);
    const std::size_t need = lead >= 0xF0 && lead <= 0xF7 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (need == 0 || (lead >= 0xF8)) {
        pending.clear();
        return false;
    }
    // For "é" (0xC3 0xA9) the first byte leaves pending at size 1 against a need of 2, so false;
    // the second byte completes it and ch receives both bytes.
    if (pending.size() < need) return false;
    ch = std::move(pending);
    pending.clear();
    return true;
}

// The text without its last character (UTF-8 aware).
std::string DropLastChar(std::string text) {
    if (text.empty()) return text;
    std::size_t n = text.size() - 1;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    text.erase(n);
    return text;
}

std::string ApplyCharCase(const std::string& ch, TEditCharCase charCase) {
    // ecNormal, or any other value, returns the character unchanged.
    switch (charCase) {
    case TEditCharCase::ecUpperCase: return rtl::AnsiUpperCase(ch);
    case TEditCharCase::ecLowerCase: return rtl::AnsiLowerCase(ch);
    default: return ch;
    }
}

[[noreturn]] void RaiseIndexError(int index) {
    throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
}

// Runs f with flag set, putting the flag back afterwards even when f raises.
template <class F>
void WithFlag(bool& flag, F&& f) {
    // The saved value is restored, not false, so a nested WithFlag on a flag that was already set
    // leaves it set for the outer call.
    const bool saved = flag;
    flag = true;
    try {
        f();
    } catch (...) {
        flag = saved;
        throw;
    }
    flag = saved;
}

}  // namespace

// ---------------------------------------------------------------- TLabel, TStaticText

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) { SetColor(clBtnFace); }

void TLabel::SetFocusControl(TWinControl* control) {
    // The old control is told to stop notifying before the new one is told to notify. Notification
    // then clears focusControl_ when that control is freed, so the pointer never outlives it.
    if (control == focusControl_) return;
    if (focusControl_) focusControl_->RemoveFreeNotification(this);
    focusControl_ = control;
    if (control) control->FreeNotification(this);
}

void TLabel::Notification(TComponent* component, TOperation operation) {
    TGraphicControl::Notification(component, operation);
    // The base runs first; only the removal of the focus control itself clears the pointer.
    if (operation == TOperation::opRemove && component == focusControl_) focusControl_ = nullptr;
}

void TStaticText::SetFocusControl(TWinControl* control) {
    // Same pattern as TLabel: free notifications keep focusControl_ from dangling once the control
    // is destroyed.
    if (control == focusControl_) return;
    if (focusControl_) focusControl_->RemoveFreeNotification(this);
    focusControl_ = control;
    if (control) control->FreeNotification(this);
}

void TStaticText::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation == TOperation::opRemove && component == focusControl_) focusControl_ = nullptr;
}

// ---------------------------------------------------------------- buttons

TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner) { SetTabStop(true); }

void TButton::Click() {
    // The platform copies ModalResult even when it is mrNone; a handler that wants the
    // modal form to stay open sets the form's ModalResult back itself.
    if (TCustomForm* form = ParentForm()) form->SetModalResult(modalResult_);
    // The base Click, and so the OnClick handler, runs after the form's ModalResult was set, which
    // lets a handler change it again.
    TButtonControl::Click();
}

void TButton::UserClick() {
    // A hidden or disabled button ignores the click and gets neither focus nor OnClick.
    if (!AcceptsOperator(this)) return;
    FocusByOperator(this);
    Click();
}

bool TButton::DialogKey(unsigned short key) {
    // Enter acts only on a Default button and Escape only on a Cancel one; false tells the caller
    // the key was not used here.
    if (!((key == VK_RETURN && default_) || (key == VK_ESCAPE && cancel_))) return false;
    if (!AcceptsOperator(this)) return false;
    Click();
    return true;
}

void TButton::KeyDown(unsigned short& key, TShiftState shift) {
    // The base runs first, and its handlers may have zeroed the key. Setting key to 0 marks it as
    // taken.
    TButtonControl::KeyDown(key, shift);
    // The focused button is the one Enter presses, whichever button is the default.
    if (key == VK_RETURN || key == VK_SPACE) {
        key = 0;
        Click();
    }
}

void TCheckBox::SetState(TCheckBoxState state) {
    // Setting the same state again announces nothing and raises no OnClick.
    if (state == state_) return;
    state_ = state;
    // The change is announced before OnClick, so a handler already sees the new state recorded.
    ControlChanged(*this, TControlChange::Checked);
    // Code that sets Checked gets the same OnClick as the operator's click: handlers that
    // enable dependent controls run either way.
    if (!clicksDisabled_ && !IsLoading(this)) Click();
}

void TCheckBox::Toggle() {
    // Without AllowGrayed, Unchecked and Checked alternate. With it the cycle is Unchecked,
    // Grayed, Checked, Unchecked.
    switch (state_) {
    case TCheckBoxState::cbUnchecked:
        SetState(allowGrayed_ ? TCheckBoxState::cbGrayed : TCheckBoxState::cbChecked);
        break;
    case TCheckBoxState::cbChecked: SetState(TCheckBoxState::cbUnchecked); break;
    case TCheckBoxState::cbGrayed: SetState(TCheckBoxState::cbChecked); break;
    }
}

void TCheckBox::UserClick() {
    if (!AcceptsOperator(this)) return;
    FocusByOperator(this);
    Toggle();
}

void TCheckBox::KeyDown(unsigned short& key, TShiftState shift) {
    TButtonControl::KeyDown(key, shift);
    if (key == VK_SPACE) {
        key = 0;
        Toggle();
    }
}

void TCheckBox::ApplyAction(TBasicAction* action) {
    TButtonControl::ApplyAction(action);
    // Only a TAction carries Checked. The action's state is copied with clicksDisabled_ set, so
    // following the action raises no OnClick.
    if (auto* a = dynamic_cast<TAction*>(action)) WithFlag(clicksDisabled_, [&] { SetChecked(a->Checked()); });
}

void TRadioButton::SetChecked(bool v) {
    if (v == checked_) return;
    checked_ = v;
    ControlChanged(*this, TControlChange::Checked);
    if (!v) return;  // unchecking is a consequence, never an event of its own
    if (TWinControl* parent = Parent())
        for (int i = 0; i < parent->ControlCount(); ++i)
            if (TControl* c = parent->Controls(i); c != this && c->Is<TRadioButton>())
                static_cast<TRadioButton*>(c)->SetChecked(false);
    if (!clicksDisabled_ && !IsLoading(this)) Click();
}

void TRadioButton::UserClick() {
    if (!AcceptsOperator(this)) return;
    FocusByOperator(this);
    SetChecked(true);
}

void TRadioButton::KeyDown(unsigned short& key, TShiftState shift) {
    TButtonControl::KeyDown(key, shift);
    if (key == VK_SPACE) {
        key = 0;
        SetChecked(true);
    }
}

// ---------------------------------------------------------------- TCustomEdit

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
    SetTabStop(true);
    SetColor(clWindow);
}

void TCustomEdit::Change() {
    // OnChange is withheld while the edit or its owner is loading.
    if (!IsLoading(this) && OnChange) OnChange(this);
}

void TCustomEdit::TextChanged() {
    // Code that sets Text raises OnChange as typing does; handlers that recompute
    // something from the text see both.
    Change();
}

void TCustomEdit::ReplaceTextByOperator(std::string text) {
    // An unchanged text sets no Modified flag and sends no message.
    if (text == text_) return;
    text_ = std::move(text);
    modified_ = true;
    Perform(CM_TEXTCHANGED);
}

// The base accepts every character. KeyPress and UserEdit both ask it after the edit's case was
// applied.
bool TCustomEdit::IsValidChar(const std::string&) const { return true; }

void TCustomEdit::WndProc(TMessage& m) {
    // Text set from code is no edit of the operator's; handlers of the change see that.
    if (m.Msg == WM_SETTEXT) modified_ = false;
    // Modified is cleared before the base handles the message, so anything that runs during the
    // text change already sees false.
    TWinControl::WndProc(m);
}

void TCustomEdit::KeyPress(char& key) {
    // The base may swallow the key by zeroing it.
    TWinControl::KeyPress(key);
    if (key == 0) return;
    if (key == '\b') {
        // Backspace drops any half-typed sequence and the last whole character; a read-only edit
        // keeps its text.
        pendingBytes_.clear();
        if (!readOnly_) ReplaceTextByOperator(DropLastChar(text_));
        return;
    }
    // Backspace was handled above, so every other control character is ignored here.
    if (static_cast<unsigned char>(key) < 0x20) return;  // Enter, Escape, Tab are no text here
    std::string ch;
    // Bytes are collected even in a read-only edit, so the sequence state stays aligned with the
    // keys; only complete characters go on.
    if (!CollectTyped(pendingBytes_, key, ch) || readOnly_) return;
    // MaxLength counts characters, not bytes: with MaxLength 3 and text "aé" the edit takes one
    // more character, and with "abc" it takes none.
    if (maxLength_ > 0 && rtl::Utf8Length(text_) >= static_cast<std::size_t>(maxLength_)) return;
    ch = ApplyCharCase(ch, charCase_);
    if (!IsValidChar(ch)) return;
    ReplaceTextByOperator(text_ + ch);
}

void TCustomEdit::UserClick() {
    if (!AcceptsOperator(this)) return;
    FocusByOperator(this);
    Click();
}

void TCustomEdit::UserType(const std::string& text) {
    // A refused control gets neither focus nor keys; otherwise the base's typing runs once the
    // edit is focused.
    if (!AcceptsOperator(this)) return;
    FocusByOperator(this);
    TWinControl::UserType(text);
}

bool TCustomEdit::UserEdit(const std::string& text) {
    // False means the change was refused; true means it was taken or the text already matched.
    if (!AcceptsOperator(this) || readOnly_) return false;
    FocusByOperator(this);
    if (text == text_) return true;
    // The length limit is checked on the incoming text before the case is applied, and counts
    // characters.
    if (maxLength_ > 0 && rtl::Utf8Length(text) > static_cast<std::size_t>(maxLength_)) return false;
    // The characters that came in are judged as typed ones are: the edit's case applies,
    // and a character the edit refuses refuses the whole change.
    std::string result, pending, ch;
    // The local pending buffer means an incomplete sequence at the end of the text is dropped
    // silently. With ecUpperCase, "ab" arrives as "AB".
    for (char byte : text) {
        if (!CollectTyped(pending, byte, ch)) continue;
        ch = ApplyCharCase(ch, charCase_);
        // CR, LF and Tab pass even when IsValidChar refuses them, so multi-line text can be set in
        // one edit.
        if (!IsValidChar(ch) && ch != "\r" && ch != "\n" && ch != "\t") return false;
        result += ch;
    }
    // If the converted result equals the current text, ReplaceTextByOperator does nothing.
    ReplaceTextByOperator(std::move(result));
    return true;
}

// ---------------------------------------------------------------- TMemo

TMemo::TMemo(TComponent* owner) : TCustomEdit(owner), lines_(std::make_unique<rtl::TStringList>()) {
    // Every change of Lines reaches LinesChanged; the destructor unhooks it so the list's own
    // teardown does not call back into the memo.
    lines_->OnChange = rtl::TNotifyEvent(this, &TMemo::LinesChanged);
}

TMemo::~TMemo() { lines_->OnChange = nullptr; }

void TMemo::LinesChanged(TObject*) {
    // syncing_ is set while TextChanged writes into Lines, so that write does not come back here.
    if (syncing_) return;
    std::string text = lines_->Text();
    // When Lines yields the text already held, nothing is announced.
    if (text == text_) return;
    text_ = std::move(text);
    // Changing Lines is a change of the text: OnChange, once per change of the list.
    WithFlag(syncing_, [&] { Perform(CM_TEXTCHANGED); });
}

void TMemo::TextChanged() {
    // Text set on the memo is mirrored into Lines under syncing_. When LinesChanged is the source,
    // syncing_ is already set, the write-back is skipped, and only the base's OnChange runs.
    if (!syncing_) WithFlag(syncing_, [&] { lines_->SetText(text_); });
    TCustomEdit::TextChanged();
}

void TMemo::KeyDown(unsigned short& key, TShiftState shift) {
    TCustomEdit::KeyDown(key, shift);
    // The key is zeroed even in a read-only memo, so Enter or Tab is still taken from the form.
    // The text grows by CR LF or a tab, as typing does.
    if (key == VK_RETURN && wantReturns_) {
        key = 0;  // taken: the form's default button does not see it
        if (!ReadOnly()) ReplaceTextByOperator(text_ + "\r\n");
    } else if (key == VK_TAB && wantTabs_) {
        key = 0;
        if (!ReadOnly()) ReplaceTextByOperator(text_ + "\t");
    }
}

// ---------------------------------------------------------------- TControlItems

TControlItems::TControlItems(TControl* control, UINT addMessage, UINT insertMessage)
    : control_(control), addMessage_(addMessage), insertMessage_(insertMessage) {}

// The message carries only the string, so the object waits in pendingObject_ until Store, called
// from the control's WndProc, takes it. storedIndex_ stays -1 when the control stored nothing.
int TControlItems::InsertItem(int index, std::string s, TObject* object, bool add) {
    pendingObject_ = object;
    storedIndex_ = -1;
    std::string text = std::move(s);
    try {
        // Add sends wParam 0 and lets the control choose the place; insert sends the requested
        // index.
        control_->Perform(add ? addMessage_ : insertMessage_, add ? 0 : static_cast<WPARAM>(index),
                          reinterpret_cast<LPARAM>(&text));
    } catch (...) {
        // On an exception the object is forgotten, so it cannot be attached to a later insert.
        pendingObject_ = nullptr;
        throw;
    }
    // If the control stored nothing, an object the list owns is deleted here; one it does not own
    // is left to the caller.
    if (storedIndex_ < 0 && pendingObject_ && OwnsObjects()) delete pendingObject_;  // swallowed: not leaked
    pendingObject_ = nullptr;
    return storedIndex_;
}

int TControlItems::Store(int index, std::string s) {
    // An out-of-range index appends: with 3 items, index 7 or -1 becomes 3.
    if (index < 0 || index > Count()) index = Count();
    TObject* object = pendingObject_;
    pendingObject_ = nullptr;
    storedIndex_ = rtl::TStringList::InsertItem(index, std::move(s), object, false);
    return storedIndex_;
}

// Where an added entry goes in a sorted control: after the entries that sort before or
// equal to it.
static int SortedPlace(const rtl::TStringList& items, const std::string& s) {
    // Binary search for the first item that compares greater than s, using the list's own
    // CompareStrings. For "a","b","b","c" and s "b": mid 2 is "b" so lo becomes 3; mid 3 is "c" so
    // hi becomes 3; the result is 3, after the equal items.
    int lo = 0, hi = items.Count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (items.CompareStrings(items.Strings(mid), s) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// ---------------------------------------------------------------- TCustomListBox

TCustomListBox::TCustomListBox(TComponent* owner)
    : TWinControl(owner), items_(std::make_unique<TControlItems>(this, LB_ADDSTRING, LB_INSERTSTRING)) {
    SetTabStop(true);
    SetColor(clWindow);
    items_->OnChange = rtl::TNotifyEvent(this, &TCustomListBox::ItemsChanged);
}

TCustomListBox::~TCustomListBox() { items_->OnChange = nullptr; }

void TCustomListBox::ItemsChanged(TObject*) { ControlChanged(*this, TControlChange::Items); }

void TCustomListBox::SelectionChanged() { ControlChanged(*this, TControlChange::ItemIndex); }

void TCustomListBox::WndProc(TMessage& m) {
    // LParam points at the std::string passed by TControlItems::InsertItem.
    if (m.Msg == LB_ADDSTRING || m.Msg == LB_INSERTSTRING) {
        std::string& s = *reinterpret_cast<std::string*>(m.LParam);
        int index = items_->Count();
        // An insert keeps the caller's index, which Store clamps. An add is placed in order when
        // either the control or its item list is sorted, and appended otherwise.
        if (m.Msg == LB_INSERTSTRING)
            index = static_cast<int>(static_cast<std::intptr_t>(m.WParam));
        else if (sorted_ || items_->Sorted())
            index = SortedPlace(*items_, s);
        // The stored index is the message's result, which InsertItem returns.
        m.Result = items_->Store(index, s);
        return;
    }
    TWinControl::WndProc(m);
}

void TCustomListBox::CheckIndex(int index) const {
    // Valid indexes run from 0 to Count()-1.
    if (index < 0 || index >= Count()) RaiseIndexError(index);
}

int TCustomListBox::ItemIndex() const {
    // With multi-select the current item is the one holding the caret; otherwise it is the first
    // selected item. With neither, -1.
    const std::uintptr_t bit = multiSelect_ ? itemstate::Caret : itemstate::Selected;
    for (int i = 0; i < Count(); ++i)
        if (ItemBits(i) & bit) return i;
    return -1;
}

void TCustomListBox::SetItemIndex(int index) {
    // The selection is announced even when it did not change.
    SetIndexBits(index);
    SelectionChanged();
}

void TCustomListBox::SetIndexBits(int index) {
    // An out-of-range index becomes -1, which in single-select clears the selection.
    if (index < 0 || index >= Count()) index = -1;
    for (int i = 0; i < Count(); ++i) {
        std::uintptr_t bits = ItemBits(i);
        // Multi-select: with items 0 and 2 selected and index 1, items 0, 1 and 2 end up selected
        // and the caret sits on 1.
        if (multiSelect_) {
            // The focus moves and its item is selected; the rest of the selection stays.
            bits &= ~itemstate::Caret;
            if (i == index) bits |= itemstate::Caret | itemstate::Selected;
        } else {
            // Single-select touches only the Selected bit; caret bits are left as they were.
            bits = i == index ? bits | itemstate::Selected : bits & ~itemstate::Selected;
        }
        SetItemBits(i, bits);
    }
}

void TCustomListBox::SetMultiSelect(bool v) {
    if (v == multiSelect_) return;
    // The index is read under the old mode, so a single selection on item 2 becomes caret plus
    // selection on item 2 in multi-select.
    const int current = ItemIndex();
    multiSelect_ = v;
    // Both bits are wiped on every item before SetItemIndex re-applies the current one under the
    // new mode.
    for (int i = 0; i < Count(); ++i) SetItemBits(i, ItemBits(i) & ~(itemstate::Selected | itemstate::Caret));
    SetItemIndex(current);  // announces the new selection
}

bool TCustomListBox::Selected(int index) const {
    CheckIndex(index);
    return (ItemBits(index) & itemstate::Selected) != 0;
}

void TCustomListBox::SetSelected(int index, bool selected) {
    CheckIndex(index);
    // In single-select this maps onto ItemIndex, and deselecting an item that is not the current
    // one does nothing.
    if (!multiSelect_) {
        if (selected)
            SetItemIndex(index);
        else if (ItemIndex() == index)
            SetItemIndex(-1);
        return;
    }
    const std::uintptr_t bits = ItemBits(index);
    // In multi-select only the Selected bit flips; the caret stays where it was.
    SetItemBits(index, selected ? bits | itemstate::Selected : bits & ~itemstate::Selected);
    SelectionChanged();
}

int TCustomListBox::SelCount() const {
    // Counts Selected bits in either mode; single-select gives 0 or 1.
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        if (ItemBits(i) & itemstate::Selected) ++n;
    return n;
}

void TCustomListBox::ClearSelection() {
    ClearSelectionBits();
    SelectionChanged();
}

void TCustomListBox::ClearSelectionBits() {
    // Caret bits stay, so in multi-select ItemIndex still names the focused item after the
    // selection was cleared.
    for (int i = 0; i < Count(); ++i) SetItemBits(i, ItemBits(i) & ~itemstate::Selected);
}

void TCustomListBox::SelectAll() {
    // In single-select this does nothing and announces nothing.
    if (!multiSelect_) return;
    for (int i = 0; i < Count(); ++i) SetItemBits(i, ItemBits(i) | itemstate::Selected);
    SelectionChanged();
}

void TCustomListBox::SetSorted(bool v) {
    if (v == sorted_) return;
    sorted_ = v;
    // Turning sorting on sorts the existing items; turning it off leaves their order as it is.
    if (v) items_->Sort();
}

void TCustomListBox::UserSelect(int index, TShiftState shift) {
    if (!AcceptsOperator(this)) return;
    // The index is checked only for a control that accepts input, so a refused control never
    // raises here.
    CheckIndex(index);
    FocusByOperator(this);
    // Ctrl in multi-select flips the clicked item and moves the caret to it, leaving the rest of
    // the selection alone.
    if (multiSelect_ && (shift & ssCtrl)) {
        for (int i = 0; i < Count(); ++i) SetItemBits(i, ItemBits(i) & ~itemstate::Caret);
        SetItemBits(index, (ItemBits(index) ^ itemstate::Selected) | itemstate::Caret);
    } else if (multiSelect_ && extendedSelect_ && (shift & ssShift) && ItemIndex() >= 0) {
        const int anchor = ItemIndex();
        const int lo = std::min(anchor, index), hi = std::max(anchor, index);
        for (int i = 0; i < Count(); ++i) {
            std::uintptr_t bits = ItemBits(i) & ~(itemstate::Caret | itemstate::Selected);
            if (i >= lo && i <= hi) bits |= itemstate::Selected;
            if (i == index) bits |= itemstate::Caret;
            SetItemBits(i, bits);
        }
    } else {
        // A plain click selects only the clicked item; in multi-select the caret moves to it as
        // well.
        ClearSelectionBits();
        SetIndexBits(index);
    }
    // The selection is announced before OnClick, so a handler reads the new selection.
    SelectionChanged();
    // Each click of the operator is reported, even on the item that was selected.
    Click();
}

void TCustomListBox::UserDblClick(int index) {
    if (!AcceptsOperator(this)) return;
    // UserSelect raises the selection change and OnClick first, then DblClick follows.
    UserSelect(index);
    DblClick();
}

void TCustomListBox::KeyDown(unsigned short& key, TShiftState shift) {
    TWinControl::KeyDown(key, shift);
    // An empty list leaves the key untouched.
    if (Count() == 0) return;
    const int current = ItemIndex();
    int next = current;
    switch (key) {
    // Up at the top stays at 0. Down with nothing selected goes to 0, and Down on the last of 5
    // items stays at 4.
    case VK_UP: next = current <= 0 ? 0 : current - 1; break;
    case VK_DOWN: next = current < 0 ? 0 : std::min(current + 1, Count() - 1); break;
    case VK_HOME: next = 0; break;
    case VK_END: next = Count() - 1; break;
    // Other keys are not consumed.
    default: return;
    }
    key = 0;
    if (next == current) return;  // at the end of the list the key changes nothing
    // The selection collapses to the one item, in multi-select as well.
    ClearSelectionBits();
    SetItemIndex(next);
    Click();
}

// ---------------------------------------------------------------- TCustomComboBox

TCustomComboBox::TCustomComboBox(TComponent* owner)
    : TWinControl(owner), items_(std::make_unique<TControlItems>(this, CB_ADDSTRING, CB_INSERTSTRING)) {
    SetTabStop(true);
    SetColor(clWindow);
    items_->OnChange = rtl::TNotifyEvent(this, &TCustomComboBox::ItemsChanged);
}

TCustomComboBox::~TCustomComboBox() { items_->OnChange = nullptr; }

void TCustomComboBox::ItemsChanged(TObject*) { ControlChanged(*this, TControlChange::Items); }

// Item messages work as in the list box. Text messages depend on the style, because a drop-down
// list has no text of its own.
void TCustomComboBox::WndProc(TMessage& m) {
    switch (m.Msg) {
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        std::string& s = *reinterpret_cast<std::string*>(m.LParam);
        int index = items_->Count();
        if (m.Msg == CB_INSERTSTRING)
            index = static_cast<int>(static_cast<std::intptr_t>(m.WParam));
        else if (sorted_ || items_->Sorted())
            index = SortedPlace(*items_, s);
        m.Result = items_->Store(index, s);
        return;
    }
    case WM_GETTEXT:
        // In csDropDownList the text read is the selected item's string, or empty with no
        // selection; the result is its length in bytes.
        if (style_ == TComboBoxStyle::csDropDownList) {
            const int index = ItemIndex();
            auto& out = *reinterpret_cast<std::string*>(m.LParam);
            out = index >= 0 ? items_->Strings(index) : std::string();
            m.Result = static_cast<LRESULT>(out.size());
            return;
        }
        break;
    case WM_SETTEXT:
        // In csDropDownList the text is not stored. The matching item is selected, or the
        // selection is cleared and 0 returned when no item matches.
        if (style_ == TComboBoxStyle::csDropDownList) {
            const int index = items_->IndexOf(*reinterpret_cast<const std::string*>(m.LParam));
            SelectOnly(index);
            m.Result = index >= 0 ? 1 : 0;
            return;
        }
        // Other styles store the text first, then select the item that matches it exactly, or
        // none.
        TWinControl::WndProc(m);
        SelectOnly(items_->IndexOf(text_));
        return;
    default: break;
    }
    TWinControl::WndProc(m);
}

void TCustomComboBox::SelectOnly(int index) {
    // The Selected bit is kept in each item's data. -1 clears every item, and the change is
    // announced either way.
    for (int i = 0; i < items_->Count(); ++i) {
        const std::uintptr_t bits = items_->ItemData(i);
        items_->SetItemData(i, i == index ? bits | itemstate::Selected : bits & ~itemstate::Selected);
    }
    ControlChanged(*this, TControlChange::ItemIndex);
}

int TCustomComboBox::ItemIndex() const {
    for (int i = 0; i < items_->Count(); ++i)
        if (items_->ItemData(i) & itemstate::Selected) return i;
    return -1;
}

void TCustomComboBox::SetItemIndex(int index) {
    // An out-of-range index clears both the selection and the text.
    if (index < 0 || index >= items_->Count()) index = -1;
    SelectOnly(index);
    // The text follows the item without OnChange: the platform reports only the
    // operator's changes of a combo box.
    text_ = index >= 0 ? items_->Strings(index) : std::string();
}

void TCustomComboBox::SetStyle(TComboBoxStyle v) {
    if (v == style_) return;
    // When leaving csDropDownList the text takes the selected item's string, since in that style
    // the text was never stored.
    if (style_ == TComboBoxStyle::csDropDownList) {
        const int index = ItemIndex();
        text_ = index >= 0 ? items_->Strings(index) : std::string();
    }
    style_ = v;
    // A style change is announced as a change of look.
    ControlChanged(*this, TControlChange::Look);
}

void TCustomComboBox::SetSorted(bool v) {
    if (v == sorted_) return;
    sorted_ = v;
    // Turning sorting on sorts the existing items; turning it off keeps their order.
    if (v) items_->Sort();
}

void TCustomComboBox::Clear() {
    // Clearing the items alone would leave the old text in place, so the text is emptied as well.
    items_->Clear();
    text_.clear();
}

void TCustomComboBox::Change() {
    // Like the edit, OnChange and OnSelect are withheld while loading.
    if (!IsLoading(this) && OnChange) OnChange(this);
}

void TCustomComboBox::Select() {
    if (!IsLoading(this) && OnSelect) OnSelect(this);
}

void TCustomComboBox::UserSelect(int index) {
    if (!AcceptsOperator(this)) return;
    // A bad index raises only for a control that accepts input.
    if (index < 0 || index >= items_->Count()) RaiseIndexError(index);
    FocusByOperator(this);
    SetItemIndex(index);
    // The operator's pick: OnChange, then OnClick, then OnSelect, each time an item is
    // picked (picking the selected item again is still a pick).
    Change();
    Click();
    Select();
}

void TCustomComboBox::UserDropDown() {
    // Opening an open list, or a refused control, raises no OnDropDown.
    if (!AcceptsOperator(this) || droppedDown_) return;
    FocusByOperator(this);
    droppedDown_ = true;
    if (OnDropDown) OnDropDown(this);
}

void TCustomComboBox::UserCloseUp() {
    // Closing checks only that the list is open, not AcceptsOperator, so a list that opened can
    // always close, and OnCloseUp runs once per opening.
    if (!droppedDown_) return;
    droppedDown_ = false;
    if (OnCloseUp) OnCloseUp(this);
}

void TCustomComboBox::UserClick() {
    if (!AcceptsOperator(this)) return;
    FocusByOperator(this);
    Click();
}

void TCustomComboBox::UserType(const std::string& text) {
    if (!AcceptsOperator(this)) return;
    FocusByOperator(this);
    TWinControl::UserType(text);
}

bool TCustomComboBox::UserEdit(const std::string& text) {
    // A csDropDownList has no editable text, and the length limit counts characters. Unlike
    // TCustomEdit, a refused edit leaves focus alone, and neither case nor character checks apply.
    if (!AcceptsOperator(this) || style_ == TComboBoxStyle::csDropDownList) return false;
    if (maxLength_ > 0 && rtl::Utf8Length(text) > static_cast<std::size_t>(maxLength_)) return false;
    FocusByOperator(this);
    if (text == text_) return true;
    // The text is stored directly, so the WndProc's WM_SETTEXT handling is not involved; the
    // selection follows an exact match, or is cleared when none matches.
    text_ = text;
    SelectOnly(items_->IndexOf(text_));
    Perform(CM_TEXTCHANGED);
    Change();  // the operator's change, as typing
    return true;
}

void TCustomComboBox::KeyDown(unsigned short& key, TShiftState shift) {
    TWinControl::KeyDown(key, shift);
    // Alt with an arrow opens the list; the picture of the list is the face's.
    if (items_->Count() == 0 || (shift & ssAlt) != 0) return;
    const int current = ItemIndex(), last = items_->Count() - 1;
    int next = current;
    switch (key) {
        case VK_UP: next = current <= 0 ? 0 : current - 1; break;
        // Same moves as the list box: Up at the top and Down at the end change nothing, and Down
        // with no selection goes to the first item.
        case VK_DOWN: next = current < 0 ? 0 : std::min(current + 1, last); break;
        case VK_HOME: next = 0; break;
        case VK_END: next = last; break;
        default: return;
    }
    key = 0;
    // The key is consumed even when the selection stays put, and then no events are raised.
    if (next == current) return;
    SetItemIndex(next);
    Change();
    Click();
    Select();
}

void TCustomComboBox::KeyPress(char& key) {
    TWinControl::KeyPress(key);
    if (key == 0) return;
    if (style_ == TComboBoxStyle::csDropDownList) {
        // Control characters, backspace included, do nothing in a drop-down list.
        if (static_cast<unsigned char>(key) < 0x20) return;
        std::string ch;
        if (!CollectTyped(pendingBytes_, key, ch)) return;
        // The search starts after the current item and wraps. With 4 items and the current at 2 it
        // tries 3, 0, 1, 2; with no current item (-1) it tries 0 to 3. Only the last typed
        // character is matched, without regard to case.
        const int count = items_->Count(), current = ItemIndex();
        for (int step = 1; step <= count; ++step) {
            const int i = (current + step + count) % count;
            if (rtl::AnsiStartsText(ch, items_->Strings(i))) {
                // If the only match is the current item, nothing changes and no events are raised.
                if (i == current) return;
                SetItemIndex(i);
                Change();
                Click();
                Select();
                return;
            }
        }
        return;
    }
    std::string text = text_;
    if (key == '\b') {
        pendingBytes_.clear();
        text = DropLastChar(text);
    } else {
        if (static_cast<unsigned char>(key) < 0x20) return;
        std::string ch;
        if (!CollectTyped(pendingBytes_, key, ch)) return;
        // Other styles append the typed character when the character count is below MaxLength,
        // with no case or character checks.
        if (maxLength_ > 0 && rtl::Utf8Length(text) >= static_cast<std::size_t>(maxLength_)) return;
        text += ch;
    }
    if (text == text_) return;
    text_ = std::move(text);
    // The selection follows an item equal to the whole text, or is cleared.
    SelectOnly(items_->IndexOf(text_));
    Perform(CM_TEXTCHANGED);
    Change();  // typing is the operator's change
}

}  // namespace vcl
