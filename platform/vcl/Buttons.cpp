/*
 * Implements the headless bitmap and speed buttons. A bitmap button's kind sets its caption, modal
 * result and default/cancel role, and a Close button's Click closes its parent form. Speed buttons
 * form a group through ForGroup, which visits the other buttons with the same parent and the same
 * nonzero group index. SetDown, SetGroupIndex and SetAllowAllUp use it to keep at most one button
 * of a group down and to keep AllowAllUp the same across the group. Each visible change is
 * reported through ControlChanged.
 */
#include "vcl/Buttons.h"

#include "vcl/Forms.h"
#include "vcl/UserInterface.h"

namespace vcl {

// Lists, by name, the properties each class exposes, each with its getter and setter.
RTL_DEFINE_CLASS(TBitBtn, TButton, rtl::Prop<TBitBtn>("Kind", &TBitBtn::Kind, &TBitBtn::SetKind),
                 rtl::Prop<TBitBtn>("Glyph", &TBitBtn::Glyph, &TBitBtn::SetGlyph),
                 rtl::Prop<TBitBtn>("NumGlyphs", &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs))
RTL_DEFINE_CLASS(TSpeedButton, TGraphicControl,
                 rtl::Prop<TSpeedButton>("Down", &TSpeedButton::Down, &TSpeedButton::SetDown),
                 rtl::Prop<TSpeedButton>("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex),
                 rtl::Prop<TSpeedButton>("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp),
                 rtl::Prop<TSpeedButton>("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat),
                 rtl::Prop<TSpeedButton>("Glyph", &TSpeedButton::Glyph, &TSpeedButton::SetGlyph))

// ---------------------------------------------------------------- TBitBtn

std::string BitBtnCaption(TBitBtnKind kind) {
    switch (kind) {
    case TBitBtnKind::bkOK: return "OK";
    case TBitBtnKind::bkCancel: return "Cancel";
    case TBitBtnKind::bkHelp: return "&Help";
    case TBitBtnKind::bkYes: return "&Yes";
    case TBitBtnKind::bkNo: return "&No";
    case TBitBtnKind::bkClose: return "&Close";
    case TBitBtnKind::bkAbort: return "Abort";
    case TBitBtnKind::bkRetry: return "&Retry";
    case TBitBtnKind::bkIgnore: return "&Ignore";
    case TBitBtnKind::bkAll: return "&All";
    // bkCustom, and any kind not listed, gets an empty caption.
    default: return {};
    }
}

static int KindResult(TBitBtnKind kind) {
    switch (kind) {
    case TBitBtnKind::bkOK: return mrOk;
    case TBitBtnKind::bkCancel: return mrCancel;
    case TBitBtnKind::bkYes: return mrYes;
    case TBitBtnKind::bkNo: return mrNo;
    case TBitBtnKind::bkAbort: return mrAbort;
    case TBitBtnKind::bkRetry: return mrRetry;
    case TBitBtnKind::bkIgnore: return mrIgnore;
    case TBitBtnKind::bkAll: return mrAll;
    // Help, Close and Custom give mrNone, so only the kinds listed above set a modal result.
    default: return mrNone;
    }
}

void TBitBtn::SetKind(TBitBtnKind kind) {
    if (kind == kind_) return;
    const std::string caption = Caption();
    // The caption is replaced only when it is empty or still the old kind's own caption. For
    // example, going from OK to Cancel turns "OK" into "Cancel", but a caption of "Save" stays.
    if (caption.empty() || caption == BitBtnCaption(kind_)) SetCaption(BitBtnCaption(kind));
    // Switching to bkCustom leaves the modal result and the Default/Cancel roles as they were.
    if (kind != TBitBtnKind::bkCustom) {
        SetModalResult(KindResult(kind));
        SetDefault(kind == TBitBtnKind::bkOK || kind == TBitBtnKind::bkYes);
        SetCancel(kind == TBitBtnKind::bkCancel || kind == TBitBtnKind::bkNo);
    }
    kind_ = kind;
}

void TBitBtn::SetGlyph(int index) {
    if (index == glyph_) return;
    glyph_ = index;
    ControlChanged(*this, TControlChange::Look);
}

void TBitBtn::Click() {
    if (kind_ == TBitBtnKind::bkClose) {
        // The platform's Close button closes its form and raises no OnClick.
        if (TCustomForm* form = ParentForm()) {
            form->Close();
            return;
        }
    }
    TButton::Click();
}

// ---------------------------------------------------------------- TSpeedButton

template <class F>
void TSpeedButton::ForGroup(F f) {
    // Group index 0 means no group, and a button without a parent has no siblings, so nothing is
    // visited.
    if (groupIndex_ == 0 || !Parent()) return;
    TWinControl* parent = Parent();
    for (int i = 0; i < parent->ControlCount(); ++i)
        if (auto* b = dynamic_cast<TSpeedButton*>(parent->Controls(i)); b && b != this && b->groupIndex_ == groupIndex_)
            f(*b);
}

void TSpeedButton::SetDown(bool v) {
    // An ungrouped button can never stay down, so any request is treated as "up".
    if (groupIndex_ == 0) v = false;
    if (v == down_) return;
    // A down button may go up only with AllowAllUp. Putting a button down is never refused here,
    // because v == down_ has already returned.
    if (down_ && !allowAllUp_) return;  // the group keeps one button down
    down_ = v;
    ControlChanged(*this, TControlChange::Checked);
    // Only putting a button down releases the others, and each released button gets its own
    // Checked notice.
    if (v)
        ForGroup([](TSpeedButton& b) {
            if (!b.down_) return;
            b.down_ = false;
            ControlChanged(b, TControlChange::Checked);
        });
}

void TSpeedButton::SetGlyph(int index) {
    if (index == glyph_) return;
    glyph_ = index;
    ControlChanged(*this, TControlChange::Look);
}

void TSpeedButton::SetGroupIndex(int v) {
    if (v == groupIndex_) return;
    groupIndex_ = v;
    const bool wasDown = down_;
    // Leaving the group (index 0) lets the button up. ForGroup then visits nothing, because it
    // already sees the new index.
    if (v == 0) down_ = false;
    // Joining a group: take its AllowAllUp, and a second down button gives way.
    ForGroup([this](TSpeedButton& b) {
        allowAllUp_ = b.allowAllUp_;
        if (b.down_) down_ = false;
    });
    // Checked is reported only when the down state actually changed.
    if (down_ != wasDown) ControlChanged(*this, TControlChange::Checked);
}

void TSpeedButton::SetAllowAllUp(bool v) {
    allowAllUp_ = v;
    // Sets the value on this button and on every member of its group. An ungrouped button sets
    // only itself.
    ForGroup([v](TSpeedButton& b) { b.allowAllUp_ = v; });
}

void TSpeedButton::UserClick() {
    if (!AcceptsOperator(this)) return;
    // Only grouped buttons toggle; SetDown may refuse the change.
    if (groupIndex_ != 0) SetDown(!down_);
    Click();  // also when the group kept the button down: the press still happened
}

}  // namespace vcl
