/*
 * Keeps each item's check state and enabled flag packed into the item's bits, reads and writes
 * them by index, and turns the operator's Space key or click into a toggle. Toggle and UserToggle
 * raise OnClickCheck through ClickCheck, while SetState, SetChecked and CheckAll raise nothing.
 */
#include "vcl/CheckLst.h"

namespace vcl {

RTL_DEFINE_CLASS(TCheckListBox, TCustomListBox,
                 rtl::Prop<TCheckListBox>("AllowGrayed", &TCheckListBox::AllowGrayed, &TCheckListBox::SetAllowGrayed))

TCheckBoxState TCheckListBox::State(int index) const {
    CheckIndex(index);
    // Masks out the check field and shifts it down, so other flags kept in the same bits, such as
    // Disabled, do not leak into the state.
    return static_cast<TCheckBoxState>((ItemBits(index) & itemstate::CheckMask) >> itemstate::CheckShift);
}

void TCheckListBox::SetState(int index, TCheckBoxState state) {
    CheckIndex(index);
    // From code: no event, so a window can restore saved ticks without its handlers running.
    const std::uintptr_t bits = ItemBits(index) & ~itemstate::CheckMask;
    SetItemBits(index, bits | (static_cast<std::uintptr_t>(state) << itemstate::CheckShift));
    ItemsChanged(this);
}

void TCheckListBox::SetChecked(int index, bool checked) {
    SetState(index, checked ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked);
}

bool TCheckListBox::ItemEnabled(int index) const {
    CheckIndex(index);
    return (ItemBits(index) & itemstate::Disabled) == 0;
}

void TCheckListBox::SetItemEnabled(int index, bool enabled) {
    CheckIndex(index);
    const std::uintptr_t bits = ItemBits(index);
    SetItemBits(index, enabled ? bits & ~itemstate::Disabled : bits | itemstate::Disabled);
    ItemsChanged(this);
}

void TCheckListBox::CheckAll(TCheckBoxState state, bool allowDisabled) {
    // Disabled items keep their state unless allowDisabled is true.
    for (int i = 0; i < Count(); ++i)
        if (allowDisabled || ItemEnabled(i)) SetState(i, state);
}

void TCheckListBox::ClickCheck() {
    if (OnClickCheck) OnClickCheck(this);
}

void TCheckListBox::Toggle(int index) {
    // A disabled item ignores the toggle and raises no OnClickCheck; ItemEnabled also validates
    // the index.
    if (!ItemEnabled(index)) return;
    // Cycles unchecked, then grayed (only with AllowGrayed), then checked, then unchecked.
    switch (State(index)) {
    case TCheckBoxState::cbUnchecked:
        SetState(index, allowGrayed_ ? TCheckBoxState::cbGrayed : TCheckBoxState::cbChecked);
        break;
    case TCheckBoxState::cbChecked: SetState(index, TCheckBoxState::cbUnchecked); break;
    case TCheckBoxState::cbGrayed: SetState(index, TCheckBoxState::cbChecked); break;
    }
    ClickCheck();
}

void TCheckListBox::UserToggle(int index) {
    if (!AcceptsOperator(this)) return;
    // The index is validated before focus moves, so a bad index throws without moving the focus.
    CheckIndex(index);
    FocusByOperator(this);
    Toggle(index);
}

void TCheckListBox::KeyDown(unsigned short& key, TShiftState shift) {
    // The base handler runs first, so an OnKeyDown handler that clears key prevents the toggle;
    // clearing key here marks Space as used.
    TCustomListBox::KeyDown(key, shift);
    if (key == VK_SPACE && ItemIndex() >= 0) {
        key = 0;
        Toggle(ItemIndex());
    }
}

}  // namespace vcl
