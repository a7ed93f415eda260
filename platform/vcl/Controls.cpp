/*
 * Implements the base control classes: parent and child links, visibility, enabling, text, bounds,
 * actions, clicks, the wheel and the keyboard, and the layout of aligned children. Text, Visible
 * and Enabled changes are sent as messages through Perform to WindowProc, which by default is
 * WndProc; it raises ControlChanged and the virtual change hooks. TWinControl holds the children:
 * InsertControl and RemoveControl keep controls_ and each child's parent_ in step and re-run the
 * layout. Operator input enters through UserClick, UserWheel, UserKey and UserType, which check
 * Showing and Enabled before dispatching.
 */
#include "vcl/Controls.h"

#include "vcl/Actions.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/UserInterface.h"
#include "vcl/WinApi.h"

#include <algorithm>

namespace vcl {

RTL_DEFINE_CLASS(TControl, TComponent, rtl::Prop<TControl>("Caption", &TControl::Caption, &TControl::SetCaption),
                 rtl::Prop<TControl>("Text", &TControl::Text, &TControl::SetText),
                 rtl::Prop<TControl>("Hint", &TControl::Hint, &TControl::SetHint),
                 rtl::Prop<TControl>("Visible", &TControl::Visible, &TControl::SetVisible),
                 rtl::Prop<TControl>("Enabled", &TControl::Enabled, &TControl::SetEnabled),
                 rtl::Prop<TControl>("Left", &TControl::Left, &TControl::SetLeft),
                 rtl::Prop<TControl>("Top", &TControl::Top, &TControl::SetTop),
                 rtl::Prop<TControl>("Width", &TControl::Width, &TControl::SetWidth),
                 rtl::Prop<TControl>("Height", &TControl::Height, &TControl::SetHeight),
                 rtl::Prop<TControl>("Color", &TControl::Color, &TControl::SetColor))
RTL_DEFINE_CLASS(TWinControl, TControl, rtl::Prop<TWinControl>("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder))
RTL_DEFINE_CLASS(TGraphicControl, TControl)
RTL_DEFINE_CLASS(TCustomControl, TWinControl)

// ---------------------------------------------------------------- TControl

TControl::TControl(TComponent* owner) : TComponent(owner) {
    // Perform sends every message here unless WindowProc is replaced.
    WindowProc = TWndMethod(this, &TControl::WndProc);
    font_.OnChange = rtl::TMethod<void(TObject*)>(this, &TControl::FontChanged);
}

TControl::~TControl() {
    // Detached first so font changes during teardown do not call back into this control.
    font_.OnChange = nullptr;
    SetAction(nullptr);
    if (parent_) parent_->RemoveControl(this);
}

void TControl::BeforeDestruction() {
    // Reported before the TComponent part starts its own teardown.
    ControlChanged(*this, TControlChange::Destroying);
    TComponent::BeforeDestruction();
}

void TControl::FontChanged(TObject*) { ControlChanged(*this, TControlChange::Font); }

void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    // Only a direct self-parent is rejected here.
    if (parent == this) throw EComponentError("A control cannot have itself as its parent");
    if (parent_) parent_->RemoveControl(this);
    // InsertControl and RemoveControl set parent_; this method only picks the order, removing
    // before inserting.
    if (parent) parent->InsertControl(this);
    ControlChanged(*this, TControlChange::Parent);
}

TCustomForm* TControl::ParentForm() const {
    const TControl* c = this;
    while (c->parent_) c = c->parent_;
    // nullptr when the topmost ancestor is not a form.
    return c->Is<TCustomForm>() ? const_cast<TCustomForm*>(static_cast<const TCustomForm*>(c)) : nullptr;
}

void TControl::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    // The message path raises ControlChanged and VisibleChanged, so a replaced WindowProc sees the
    // change too.
    Perform(CM_VISIBLECHANGED, visible ? 1 : 0);
    // An aligned control that shows or hides takes or leaves its room.
    if (parent_ && align_ != TAlign::alNone) parent_->AlignControls();
}

bool TControl::Showing() const {
    for (const TControl* c = this; c; c = c->parent_)
        if (!c->visible_) return false;
    // Showing needs every ancestor visible and a form at the top.
    const TCustomForm* form = ParentForm();
    return form != nullptr;  // a control outside any form is never on screen
}

void TControl::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Perform(CM_ENABLEDCHANGED);
}

std::string TControl::Text() const {
    std::string text;
    // The text travels as a pointer to a std::string in LParam, so a replaced WindowProc can
    // supply it.
    const_cast<TControl*>(this)->Perform(WM_GETTEXT, 0, reinterpret_cast<LPARAM>(&text));
    return text;
}

void TControl::SetText(const std::string& text) {
    if (text == Text()) return;
    // Copied because the message carries a pointer to a mutable string.
    std::string value = text;
    Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(&value));
}

void TControl::SetBounds(int left, int top, int width, int height) {
    // Negative sizes are stored as 0, so SetBounds(0, 0, -5, 10) gives width 0.
    width = std::max(0, width);
    height = std::max(0, height);
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    // Worked out before the fields are overwritten, since it compares against the old size.
    const bool resized = width != width_ || height != height_;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    ControlChanged(*this, TControlChange::Bounds);
    // An aligned control whose size changed from elsewhere than its parent's layout
    // (a panel that grows with its contents) has its parent lay it out again.
    if (resized && parent_ && align_ != TAlign::alNone && !parent_->aligning_) parent_->AlignControls();
}

void TControl::SetColor(TColor color) {
    if (color == color_) return;
    color_ = color;
    ControlChanged(*this, TControlChange::Color);
}

void TControl::SetAlign(TAlign align) {
    if (align == align_) return;
    align_ = align;
    // Re-runs the parent's layout so the control moves into, or out of, its aligned place.
    if (parent_) parent_->AlignControls();
}

void TControl::SetPopupMenu(TPopupMenu* menu) {
    // Always unlinks and relinks, even when the same menu is set again.
    if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
    popupMenu_ = menu;
    if (menu) menu->FreeNotification(this);
}

void TControl::SetAction(TBasicAction* action) {
    // ApplyAction runs only when RelinkAction returns true and the new action is not null.
    if (RelinkAction(*this, *this, action_, action) && action) ApplyAction(action);
}

void TControl::ActionChanged(TBasicAction* action) {
    // Changes of any action other than the linked one are ignored.
    if (action == action_) ApplyAction(action);
}

void TControl::ActionFreed(TBasicAction* action) {
    if (action == action_) action_ = nullptr;
}

void TControl::ApplyAction(TBasicAction* action) {
    // Only a TAction carries these properties; other action types leave the control unchanged.
    if (auto* a = dynamic_cast<TAction*>(action)) {
        SetCaption(a->Caption());
        SetHint(a->Hint());
        SetEnabled(a->Enabled());
        SetVisible(a->Visible());
    }
}

void TControl::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation != TOperation::opRemove) return;
    if (component == popupMenu_) popupMenu_ = nullptr;
    // Clears the links to a popup menu or action being destroyed.
    if (component == action_) action_ = nullptr;
}

void TControl::Click() {
    // When OnClick is the same handler as the action's OnExecute, the action's Execute runs
    // instead of calling the handler directly.
    if (OnClick && (!action_ || !(OnClick == action_->OnExecute))) {
        OnClick(this);
    } else if (action_) {
        action_->Execute();
    } else if (OnClick) {
        OnClick(this);
    }
}

void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

void TControl::UserClick() {
    // Hidden or disabled controls ignore the operator's click.
    if (Showing() && enabled_) Click();
}

bool TControl::UserWheel(int wheelDelta, TShiftState shift) {
    if (!Showing()) return false;
    // The wheel bubbles from this control up through its parents until one handles it; no mouse
    // position is passed.
    for (TControl* c = this; c; c = c->parent_)
        if (c->DoMouseWheel(shift, wheelDelta, TPoint{}) ) return true;
    return false;
}

bool TControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint pos) {
    bool handled = false;
    if (OnMouseWheel) OnMouseWheel(this, shift, wheelDelta, pos, handled);
    if (!handled) {
        // The direction-specific events run only when OnMouseWheel left handled false; a zero
        // delta reaches neither.
        if (wheelDelta < 0 && OnMouseWheelDown) OnMouseWheelDown(this, shift, wheelDelta, pos, handled);
        else if (wheelDelta > 0 && OnMouseWheelUp) OnMouseWheelUp(this, shift, wheelDelta, pos, handled);
    }
    return handled;
}

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
    TMessage m{msg, wParam, lParam, 0};
    // Without a WindowProc the message is dropped and the result is 0.
    if (WindowProc) WindowProc(m);
    return m.Result;
}

void TControl::WndProc(TMessage& m) {
    switch (m.Msg) {
    case WM_GETTEXT:
        *reinterpret_cast<std::string*>(m.LParam) = text_;
        // The result is the text's length.
        m.Result = static_cast<LRESULT>(text_.size());
        break;
    case WM_SETTEXT: {
        const auto& value = *reinterpret_cast<const std::string*>(m.LParam);
        // Setting the same text again raises no CM_TEXTCHANGED.
        if (value != text_) {
            text_ = value;
            Perform(CM_TEXTCHANGED);
        }
        m.Result = 1;
        break;
    }
    // Every change of these three comes through here, from code and from the operator.
    case CM_TEXTCHANGED:
        ControlChanged(*this, TControlChange::Text);
        TextChanged();
        break;
    case CM_VISIBLECHANGED:
        ControlChanged(*this, TControlChange::Visible);
        VisibleChanged();
        break;
    case CM_ENABLEDCHANGED:
        ControlChanged(*this, TControlChange::Enabled);
        EnabledChanged();
        break;
    default: break;
    }
}

// ---------------------------------------------------------------- TWinControl

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
    // Children that belong to other owners are only taken off this parent.
    while (!controls_.empty()) controls_.back()->SetParent(nullptr);
    // Only a handle that Handle created is destroyed.
    if (handle_) DestroyWindowHandle(handle_);
}

TControl* TWinControl::Controls(int index) const {
    if (index < 0 || index >= ControlCount()) throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
    return controls_[static_cast<std::size_t>(index)];
}

bool TWinControl::ContainsControl(const TControl* control) const {
    // A control counts as containing itself.
    for (const TControl* c = control; c; c = c->parent_)
        if (c == this) return true;
    return false;
}

void TWinControl::InsertControl(TControl* control) {
    controls_.push_back(control);
    control->parent_ = this;
    // Only an aligned child makes the parent lay out again.
    if (control->Align() != TAlign::alNone) AlignControls();
}

void TWinControl::RemoveControl(TControl* control) {
    // The form's active control is cleared when it is the removed control or lies inside it, so
    // the form never points at a control that has left it.
    if (TCustomForm* form = ParentForm(); form && form->activeControl_ &&
                                          (form->activeControl_ == control || (control->Is<TWinControl>() &&
                                           static_cast<TWinControl*>(control)->ContainsControl(form->activeControl_))))
        form->activeControl_ = nullptr;
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
    control->parent_ = nullptr;
    // Re-lays out always, since the removed child may have held aligned room.
    AlignControls();
}

HWND TWinControl::Handle() {
    if (!handle_) {
        // Created on first use; the callback routes the platform's messages into Perform, and the
        // new handle starts shown only when the control is Showing.
        handle_ = CreateWindowHandle([this](HWND, UINT msg, WPARAM w, LPARAM l) { return Perform(msg, w, l); });
        ShowWindowHandle(handle_, Showing());
    }
    return handle_;
}

bool TWinControl::CanFocus() const {
    const TCustomForm* form = ParentForm();
    if (!form) return false;
    // Every ancestor up to the form must be visible and enabled.
    for (const TControl* c = this; c; c = c->parent_)
        if (!c->Visible() || !c->Enabled()) return false;
    return true;
}

void TWinControl::SetFocus() {
    TCustomForm* form = ParentForm();
    // Throws instead of ignoring a request that CanFocus refuses.
    if (!form || !CanFocus()) throw rtl::EInvalidOperation("Cannot focus a disabled or invisible window");
    form->SetActiveControl(this);
}

bool TWinControl::Focused() const {
    const TCustomForm* form = ParentForm();
    // A control is focused only while it is its form's active control and the form is active.
    return form && form->ActiveControl() == this && form->Active();
}

void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}

void TWinControl::KeyDown(unsigned short& key, TShiftState shift) {
    if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyPress(char& key) {
    if (OnKeyPress) OnKeyPress(this, key);
}

void TWinControl::UserKey(unsigned short key, TShiftState shift, char ch) {
    if (!Showing() || !Enabled()) return;
    TCustomForm* form = ParentForm();
    // A form shortcut takes the key before any KeyDown runs.
    if (form && form->IsShortCut(key, shift)) return;
    if (form && form != this && form->KeyPreview()) {
        // Calls TWinControl::KeyDown by name, so the form's OnKeyDown handler previews the key
        // without any override of the form's KeyDown; a key cleared to 0 is used up.
        form->TWinControl::KeyDown(key, shift);
        if (key == 0) return;
    }
    KeyDown(key, shift);
    if (key == 0) return;
    // Enter, Escape and Backspace get their characters when none came with them, so KeyPress
    // handlers see them.
    if (ch == 0 && key == VK_RETURN) ch = '\r';
    if (ch == 0 && key == VK_ESCAPE) ch = 27;
    if (ch == 0 && key == VK_BACK) ch = '\b';  // Backspace arrives as a character too, so editors see it in KeyPress
    if (ch != 0) {
        if (form && form != this && form->KeyPreview()) {
            form->TWinControl::KeyPress(ch);
            if (ch == 0) return;
        }
        KeyPress(ch);
    }
    // Keys nobody took are dialog keys: Enter and Escape press the form's default and
    // cancel buttons.
    if (form && (key == VK_RETURN || key == VK_ESCAPE)) form->DialogKey(key);
}

// A plain control takes no dialog keys.
bool TControl::DialogKey(unsigned short) { return false; }

bool TWinControl::DialogKey(unsigned short key) {
    // Walks a copy of the list so a handler that adds or removes children does not disturb the
    // loop; the first visible, enabled child that takes the key ends the search.
    for (TControl* c : std::vector<TControl*>(controls_))
        if (c->Visible() && c->Enabled() && c->DialogKey(key)) return true;
    return false;
}

// The virtual key a typed character comes with. Letters and digits carry their own key;
// every other printable character carries a key with no meaning of its own, so typing
// "(" or "&" is not mistaken for the arrow keys that share their codes.
static unsigned short KeyOfChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    // Lower-case letters carry their upper-case key: 'a' gives 'A'.
    if (u >= 'a' && u <= 'z') return static_cast<unsigned short>(u - 'a' + 'A');
    if ((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) return u;
    switch (u) {
    case ' ': return VK_SPACE;
    case '\r':
    case '\n': return VK_RETURN;
    case '\b': return VK_BACK;
    case '\t': return VK_TAB;
    case 27: return VK_ESCAPE;
    default: return 0xDF;
    }
}

void TWinControl::UserType(const std::string& text) {
    // Each character goes in with no Shift state, including upper-case letters.
    for (char c : text) UserKey(KeyOfChar(c), 0, c);
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
    // Worked out before the base call overwrites the size.
    const bool resized = width != Width() || height != Height();
    TControl::SetBounds(left, top, width, height);
    if (resized) {
        // Children are re-laid out and OnResize raised only when the size changed, not on a pure
        // move.
        AlignControls();
        if (OnResize) OnResize(this);
    }
}

void TWinControl::AlignControls() {
    // The children's sizes set here are the layout's own: they ask for no layout again.
    const bool saved = aligning_;
    // Nested calls restore the outer value instead of clearing it, and the catch restores it
    // before the exception goes on.
    aligning_ = true;
    try {
        LayOutAligned();
    } catch (...) {
        aligning_ = saved;
        throw;
    }
    aligning_ = saved;
}

void TWinControl::LayOutAligned() {
    TRect area{0, 0, Width(), Height()};
    auto place = [&](TAlign which) {
        for (TControl* c : controls_) {
            // Hidden children take no room; children of one alignment are placed in their
            // controls_ order.
            if (c->Align() != which || !c->Visible()) continue;
            switch (which) {
            case TAlign::alTop:
                c->SetBounds(area.Left, area.Top, area.Width(), c->Height());
                area.Top += c->Height();
                break;
            case TAlign::alBottom:
                c->SetBounds(area.Left, area.Bottom - c->Height(), area.Width(), c->Height());
                area.Bottom -= c->Height();
                break;
            case TAlign::alLeft:
                c->SetBounds(area.Left, area.Top, c->Width(), area.Height());
                area.Left += c->Width();
                break;
            case TAlign::alRight:
                c->SetBounds(area.Right - c->Width(), area.Top, c->Width(), area.Height());
                area.Right -= c->Width();
                break;
            case TAlign::alClient: c->SetBounds(area.Left, area.Top, area.Width(), area.Height()); break;
            default: break;
            }
        }
    };
    // Top and bottom bars take the full width first, then left and right take what height remains,
    // and client fills the rest. Example: a 200 by 100 parent with a top bar 20 high, a bottom bar
    // 10 high and a left bar 30 wide gives the client control left 30, top 20, width 170 and
    // height 70.
    for (TAlign a : {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient}) place(a);
}

}  // namespace vcl
