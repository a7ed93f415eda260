/*
 * Defines a composite control: a caption label, a read-only word-wrapped memo, and two small
 * buttons for choosing and clearing, all laid out by Arrange whenever the bounds change. Construct
 * creates the children after the base construction. Arrange, SourcesChanged and TextChanged can
 * run before that or after a child is removed, so each checks a child pointer first, and
 * Notification nulls a pointer when its component goes. The choose button raises Click; the clear
 * button asks OnDeleteClick, which may veto, before emptying the memo.
 */
#include "ymacomp/EditPanel.h"

#include <algorithm>

namespace yma {

RTL_DEFINE_CLASS(TBoundMemo, vcl::TMemo)
RTL_DEFINE_CLASS(TEditPanel, vcl::TCustomControl,
                 rtl::ObjectProp<TEditPanel>("SourceReference", &TEditPanel::SourceReference,
                                             &TEditPanel::SetSourceReference))

// ---------------------------------------------------------------- TBoundMemo

TBoundMemo::TBoundMemo(vcl::TComponent* owner) : vcl::TMemo(owner) {
    SetReadOnly(true);
    SetWordWrap(true);
    SetShowHint(true);
}

// An empty string is ignored, so empty bound data keeps the previous text; SetTextEmpty is the way
// to clear it.
void TBoundMemo::SetText(const std::string& text) {
    if (!text.empty()) vcl::TMemo::SetText(text);
}

void TBoundMemo::SetTextEmpty(const std::string& text) { vcl::TMemo::SetText(text); }

// The hint mirrors the whole text, so a wrapped or clipped value can still be read in full.
void TBoundMemo::TextChanged() {
    SetHint(Text());
    vcl::TMemo::TextChanged();
}

// ---------------------------------------------------------------- TEditPanel

namespace {
constexpr int kCaptionHeight = 16;
constexpr int kEditButtonSize = 21;
}  // namespace

TEditPanel::TEditPanel(vcl::TComponent* owner) : vcl::TCustomControl(owner) {}

void TEditPanel::Construct() {
    vcl::TCustomControl::Construct();
    captionLabel_ = vcl::Create<vcl::TLabel>(this);
    captionLabel_->SetName("CaptionLabel");
    captionLabel_->SetParent(this);
    chooseButton_ = vcl::Create<vcl::TSpeedButton>(this);
    chooseButton_->SetName("ChooseButton");
    chooseButton_->SetCaption("...");
    chooseButton_->SetShowHint(true);
    chooseButton_->SetParent(this);
    chooseButton_->OnClick = vcl::TNotifyEvent(this, &TEditPanel::ChooseButtonClick);
    clearButton_ = vcl::Create<vcl::TSpeedButton>(this);
    clearButton_->SetName("ClearButton");
    clearButton_->SetCaption("X");
    clearButton_->SetShowHint(true);
    clearButton_->SetParent(this);
    clearButton_->OnClick = vcl::TNotifyEvent(this, &TEditPanel::ClearButtonClick);
    editBox_ = vcl::Create<TBoundMemo>(this);
    editBox_->SetName("EditBox");
    editBox_->SetParent(this);
    // The default size is set only after the children exist, so the Arrange it triggers lays them
    // out.
    SetBounds(Left(), Top(), 250, 64);
    SourcesChanged();
}

void TEditPanel::SourcesChanged() {
    if (!chooseButton_) return;
    chooseButton_->SetHint(link_.Text(ytxChoice));
    clearButton_->SetHint(link_.Text(ytxClear));
}

void TEditPanel::TextChanged() {
    vcl::TCustomControl::TextChanged();
    if (captionLabel_) captionLabel_->SetCaption(Text());
}

void TEditPanel::SetBounds(int left, int top, int width, int height) {
    vcl::TCustomControl::SetBounds(left, top, width, height);
    Arrange();
}

void TEditPanel::Arrange() {
    if (!editBox_) return;
    const int w = Width(), h = Height();
    // At 250 by 64 the memo sits at (2,16) and is 223 by 46, the choose button is at (227,16) and
    // the clear button at (227,38), each 21 square.
    captionLabel_->SetBounds(2, 0, std::max(0, w - 4), kCaptionHeight);
    const int boxWidth = std::max(0, w - kEditButtonSize - 6);
    editBox_->SetBounds(2, kCaptionHeight, boxWidth, std::max(0, h - kCaptionHeight - 2));
    chooseButton_->SetBounds(w - kEditButtonSize - 2, kCaptionHeight, kEditButtonSize, kEditButtonSize);
    clearButton_->SetBounds(w - kEditButtonSize - 2, kCaptionHeight + kEditButtonSize + 1, kEditButtonSize, kEditButtonSize);
}

void TEditPanel::ChooseClick() { Click(); }

void TEditPanel::DeleteClick() {
    bool clear = true;
    // clear is passed by reference; a handler that sets it to false keeps the text.
    if (OnDeleteClick) OnDeleteClick(this, clear);
    if (clear) editBox_->SetTextEmpty(std::string());
}

void TEditPanel::ChooseButtonClick(vcl::TObject*) { ChooseClick(); }

void TEditPanel::ClearButtonClick(vcl::TObject*) { DeleteClick(); }

void TEditPanel::Notification(vcl::TComponent* component, vcl::TOperation operation) {
    vcl::TCustomControl::Notification(component, operation);
    if (operation == vcl::TOperation::opRemove) {
        if (component == captionLabel_) captionLabel_ = nullptr;
        if (component == chooseButton_) chooseButton_ = nullptr;
        if (component == clearButton_) clearButton_ = nullptr;
        if (component == editBox_) editBox_ = nullptr;
        link_.Removed(component);
    }
}

}  // namespace yma
