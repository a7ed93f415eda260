/*
 * Implements menu items as a tree whose parent links are kept by Insert and Remove, plus a popup
 * menu whose root item holds its items. An item takes its caption, state and shortcut from a
 * linked action and drops the link when that action is freed or removed. Click chooses between the
 * item's OnClick and the action's Execute; UserClick first checks that the item and every ancestor
 * are visible and enabled. A popup records its point, fires OnPopup and hands itself to the UI,
 * and shortcut lookup walks the tree depth first.
 */
#include "vcl/Menus.h"

#include "vcl/UserInterface.h"

#include <algorithm>

namespace vcl {

RTL_DEFINE_CLASS(TMenuItem, TComponent, rtl::Prop<TMenuItem>("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption),
                 rtl::Prop<TMenuItem>("Hint", &TMenuItem::Hint, &TMenuItem::SetHint),
                 rtl::Prop<TMenuItem>("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked),
                 rtl::Prop<TMenuItem>("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled),
                 rtl::Prop<TMenuItem>("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible))
RTL_DEFINE_CLASS(TPopupMenu, TComponent)

TMenuItem::~TMenuItem() {
    // Unlinks from the action and the parent first, so neither keeps a pointer to this item.
    SetAction(nullptr);
    if (parent_) parent_->Remove(this);
    // Children that nobody owns go with their parent item.
    while (!items_.empty()) {
        TMenuItem* child = items_.back();
        items_.pop_back();
        child->parent_ = nullptr;
        // A child with an owner is only detached here; its owner frees it.
        if (!child->Owner()) TObject::Free(child);
    }
}

void TMenuItem::SetChecked(bool v) {
    if (v == checked_) return;
    checked_ = v;
    // Checking a radio item clears the other radio items of the same group under the same parent
    // directly, without calling their setters or OnChange; unchecking touches no sibling.
    if (v && radioItem_ && parent_)
        for (TMenuItem* sibling : parent_->items_)
            if (sibling != this && sibling->radioItem_ && sibling->groupIndex_ == groupIndex_) sibling->checked_ = false;
}

void TMenuItem::SetAction(TBasicAction* action) {
    if (RelinkAction(*this, *this, action_, action) && action) ActionChanged(action);
}

void TMenuItem::ActionChanged(TBasicAction* action) {
    if (auto* a = dynamic_cast<TAction*>(action)) {
        caption_ = a->Caption();
        hint_ = a->Hint();
        enabled_ = a->Enabled();
        visible_ = a->Visible();
        checked_ = a->Checked();
        imageIndex_ = a->ImageIndex();
        shortCut_ = a->ShortCut();
    }
}

void TMenuItem::ActionFreed(TBasicAction* action) {
    if (action == action_) action_ = nullptr;
}

void TMenuItem::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == TOperation::opRemove && component == action_) action_ = nullptr;
}

TMenuItem* TMenuItem::Items(int index) const {
    if (index < 0 || index >= Count()) throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
    return items_[static_cast<std::size_t>(index)];
}

int TMenuItem::MenuIndex() const { return parent_ ? parent_->IndexOf(this) : -1; }

int TMenuItem::IndexOf(const TMenuItem* item) const {
    const auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
    if (!item) return;
    if (item->parent_) throw EComponentError("Menu item \"" + item->Name() + "\" already has a parent");
    // An out-of-range index is clamped rather than rejected: -5 inserts first, and Count()+3
    // appends.
    index = std::clamp(index, 0, Count());
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
}

void TMenuItem::Remove(TMenuItem* item) {
    const auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return;
    items_.erase(it);
    item->parent_ = nullptr;
}

void TMenuItem::Delete(int index) { TObject::Free(Items(index)); }

// Freeing a child runs its destructor, which removes it from items_, so the loop ends once the
// list is empty.
void TMenuItem::Clear() {
    while (!items_.empty()) TObject::Free(items_.back());
}

void TMenuItem::Click() {
    if (!enabled_) return;
    // The item toggles its own check unless its action is a TAction with AutoCheck set, in which
    // case it does not toggle here.
    if (autoCheck_ && !(action_ && dynamic_cast<TAction*>(action_) && static_cast<TAction*>(action_)->AutoCheck()))
        SetChecked(!checked_);
    // OnClick runs when it is set and is not the action's own OnExecute; when it is the same
    // handler, the action's Execute runs instead.
    if (OnClick && (!action_ || !(OnClick == action_->OnExecute))) {
        OnClick(this);
    } else if (action_) {
        action_->Execute();
    } else if (OnClick) {
        OnClick(this);
    }
}

void TMenuItem::UserClick() {
    // Any hidden or disabled ancestor blocks the click, not only the item itself.
    for (const TMenuItem* i = this; i; i = i->parent_)
        if (!i->visible_ || !i->enabled_) return;
    Click();
}

// The root item has no owner, so the popup frees it, and the root's destructor frees its unowned
// children.
TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(nullptr)) {}

TPopupMenu::~TPopupMenu() { TObject::Free(items_); }

void TPopupMenu::Popup(int x, int y) {
    // The point is stored and OnPopup runs before the UI is called, so the handler can still
    // change the items the UI receives.
    popupPoint_ = {x, y};
    if (OnPopup) OnPopup(this);
    open_ = true;
    UI().PopupMenu(*this);
}

namespace {
bool FindShortCut(TMenuItem* item, TShortCut s) {
    for (int i = 0; i < item->Count(); ++i) {
        TMenuItem* child = item->Items(i);
        // The first match in tree order is clicked; a disabled or hidden match is skipped, but its
        // children are still searched.
        if (child->ShortCut() == s && child->Enabled() && child->Visible()) {
            child->Click();
            return true;
        }
        if (FindShortCut(child, s)) return true;
    }
    return false;
}
}  // namespace

// scNone never matches, so items without a shortcut are not clicked through this path.
bool TPopupMenu::IsShortCut(TShortCut shortCut) { return shortCut != scNone && FindShortCut(items_, shortCut); }

void MenuOpen(TControl* control, TPopupMenu* menu) {
    if (!menu) return;
    menu->SetPopupComponent(control);
    // The menu opens at the control's bottom-left corner; with no control it opens at 0,0.
    const TRect r = control ? control->BoundsRect() : TRect{};
    menu->Popup(r.Left, r.Bottom);
}

}  // namespace vcl
