/*
 * Implements page controls, tool bars, status bars and progress bars with no window behind them. A
 * tab sheet joins a page control by becoming its child: SetParent, InsertPage and RemovePage keep
 * the page control's pages_ list, the sheet's pageControl_ back pointer and activePage_ in step.
 * SetActivePage shows the newly active sheet and hides the old one. Tool buttons find their tool
 * bar through their parent's controls, and a pushed grouped check button releases its neighbours.
 * Changes are reported through ControlChanged; operator events come only from the User methods and
 * the key handlers.
 */
#include "vcl/ComCtrls.h"

#include "rtl/Exceptions.h"
#include "vcl/Actions.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/UserInterface.h"

#include <algorithm>

namespace vcl {

RTL_DEFINE_CLASS(TTabSheet, TWinControl,
                 rtl::Prop<TTabSheet>("TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible),
                 rtl::Prop<TTabSheet>("PageIndex", &TTabSheet::PageIndex, &TTabSheet::SetPageIndex),
                 rtl::Prop<TTabSheet>("TabIndex", &TTabSheet::TabIndex),
                 rtl::Prop<TTabSheet>("ImageIndex", &TTabSheet::ImageIndex, &TTabSheet::SetImageIndex))
RTL_DEFINE_CLASS(TPageControl, TWinControl,
                 rtl::Prop<TPageControl>("ActivePageIndex", &TPageControl::ActivePageIndex,
                                         &TPageControl::SetActivePageIndex),
                 rtl::Prop<TPageControl>("PageCount", &TPageControl::PageCount))
RTL_DEFINE_CLASS(TToolButton, TGraphicControl,
                 rtl::Prop<TToolButton>("Style", &TToolButton::Style, &TToolButton::SetStyle),
                 rtl::Prop<TToolButton>("Down", &TToolButton::Down, &TToolButton::SetDown),
                 rtl::Prop<TToolButton>("Grouped", &TToolButton::Grouped, &TToolButton::SetGrouped),
                 rtl::Prop<TToolButton>("ImageIndex", &TToolButton::ImageIndex, &TToolButton::SetImageIndex))
RTL_DEFINE_CLASS(TToolBar, TWinControl,
                 rtl::Prop<TToolBar>("ShowCaptions", &TToolBar::ShowCaptions, &TToolBar::SetShowCaptions),
                 rtl::Prop<TToolBar>("ButtonCount", &TToolBar::ButtonCount))
RTL_DEFINE_CLASS(TStatusPanel, TCollectionItem,
                 rtl::Prop<TStatusPanel>("Text", &TStatusPanel::Text, &TStatusPanel::SetText),
                 rtl::Prop<TStatusPanel>("Width", &TStatusPanel::Width, &TStatusPanel::SetWidth))
RTL_DEFINE_CLASS(TStatusPanels, TCollection)
RTL_DEFINE_CLASS(TStatusBar, TWinControl,
                 rtl::Prop<TStatusBar>("SimplePanel", &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel),
                 rtl::Prop<TStatusBar>("SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText))
RTL_DEFINE_CLASS(TProgressBar, TWinControl, rtl::Prop<TProgressBar>("Min", &TProgressBar::Min, &TProgressBar::SetMin),
                 rtl::Prop<TProgressBar>("Max", &TProgressBar::Max, &TProgressBar::SetMax),
                 rtl::Prop<TProgressBar>("Position", &TProgressBar::Position, &TProgressBar::SetPosition),
                 rtl::Prop<TProgressBar>("Step", &TProgressBar::Step, &TProgressBar::SetStep))

[[noreturn]] static void RaiseIndexError(int index) {
    // Marked noreturn so callers such as TToolBar::Buttons can end without a return statement.
    throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
}

// ---------------------------------------------------------------- TTabSheet

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
    // A sheet shows only as its page control's active page.
    SetVisible(false);
}

TTabSheet::~TTabSheet() {
    // Hands the active page on and drops this sheet from the list, so the page control holds no
    // dangling pointer.
    if (pageControl_) pageControl_->RemovePage(this);
}

// Goes through SetParent so the parent and the page list can never disagree.
void TTabSheet::SetPageControl(TPageControl* pageControl) { SetParent(pageControl); }

void TTabSheet::SetParent(TWinControl* parent) {
    // Re-parenting to the same parent would otherwise remove and re-append the page, moving it to
    // the end.
    if (parent == Parent()) return;
    // Removal comes before the base re-parenting so RemovePage still sees this sheet as a child
    // and can pass the active page on.
    if (pageControl_) pageControl_->RemovePage(this);
    TWinControl::SetParent(parent);
    // Only a TPageControl parent makes this a page; any other parent leaves it a loose control.
    if (parent && parent->Is<TPageControl>()) static_cast<TPageControl*>(parent)->InsertPage(this);
}

int TTabSheet::PageIndex() const {
    if (!pageControl_) return -1;
    const auto& pages = pageControl_->pages_;
    // pageControl_ is only set while the sheet is in pages_, so find always hits.
    return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(int index) {
    if (!pageControl_) return;
    auto& pages = pageControl_->pages_;
    // Example: pages A, B, C and B.SetPageIndex(5): clamped to 2, erasing B leaves A, C, and
    // inserting at 2 gives A, C, B. pageControl_ being set implies at least one page, so the upper
    // bound is never negative.
    index = std::clamp(index, 0, static_cast<int>(pages.size()) - 1);
    pages.erase(pages.begin() + PageIndex());
    pages.insert(pages.begin() + index, this);
    ControlChanged(*pageControl_, TControlChange::Items);
}

void TTabSheet::SetTabVisible(bool v) {
    if (v == tabVisible_) return;
    tabVisible_ = v;
    if (pageControl_) ControlChanged(*pageControl_, TControlChange::Items);
}

int TTabSheet::TabIndex() const {
    // Example: pages A (tab shown), B (tab hidden), C: C's TabIndex is 1, because only the visible
    // tabs before it are counted.
    if (!pageControl_ || !tabVisible_) return -1;
    int n = 0;
    for (TTabSheet* p : pageControl_->pages_) {
        if (p == this) return n;
        if (p->tabVisible_) ++n;
    }
    return -1;
}

void TTabSheet::VisibleChanged() {
    // Runs from CM_VISIBLECHANGED, so OnShow and OnHide fire for code-driven page switches as
    // well.
    TWinControl::VisibleChanged();
    if (Visible()) {
        if (OnShow) OnShow(this);
    } else if (OnHide) {
        OnHide(this);
    }
}

// ---------------------------------------------------------------- TPageControl

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner) { SetTabStop(true); }

TPageControl::~TPageControl() {
    // The sheets outlive their page control only as loose controls.
    for (TTabSheet* p : pages_) p->pageControl_ = nullptr;
    pages_.clear();
    activePage_ = nullptr;
    // Drops the free notification on the image list.
    SetImages(nullptr);
}

TTabSheet* TPageControl::Pages(int index) const {
    if (index < 0 || index >= PageCount()) RaiseIndexError(index);
    return pages_[static_cast<std::size_t>(index)];
}

int TPageControl::ActivePageIndex() const { return activePage_ ? activePage_->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int index) {
    // Any index outside 0..PageCount-1 leaves no page shown.
    SetActivePage(index >= 0 && index < PageCount() ? pages_[static_cast<std::size_t>(index)] : nullptr);
}

void TPageControl::SetActivePage(TTabSheet* page) {
    // A sheet of another page control is ignored rather than shown here.
    if (page && page->pageControl_ != this) return;
    if (page == activePage_) return;
    TTabSheet* old = activePage_;
    // The focus does not stay on a page that goes out of sight.
    if (TCustomForm* form = ParentForm();
        form && old && form->ActiveControl() && old->ContainsControl(form->ActiveControl()))
        form->SetActiveControl(CanFocus() ? this : nullptr);
    activePage_ = page;
    // The new page is shown before the old one is hidden.
    if (page) page->SetVisible(true);
    if (old) old->SetVisible(false);
    ControlChanged(*this, TControlChange::ActivePage);
}

void TPageControl::SetImages(TComponent* images) {
    if (images == images_) return;
    // The free notification lets Notification clear images_ when the image component is destroyed.
    if (images_) images_->RemoveFreeNotification(this);
    images_ = images;
    if (images) images->FreeNotification(this);
}

void TPageControl::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation == TOperation::opRemove && component == images_) images_ = nullptr;
}

void TPageControl::InsertPage(TTabSheet* page) {
    // New pages always go to the end of the list.
    pages_.push_back(page);
    page->pageControl_ = this;
    ControlChanged(*this, TControlChange::Items);
    // The first page becomes active and visible; later pages are hidden explicitly, in case they
    // were visible before they joined.
    if (!activePage_)
        SetActivePage(page);
    else
        page->SetVisible(false);
}

void TPageControl::RemovePage(TTabSheet* page) {
    if (page == activePage_) {
        // The next page with a visible tab takes over, as when the operator closes one.
        TTabSheet* next = IsDestroying() ? nullptr : FindNextPage(page, true, true);
        // FindNextPage returns the current page last, when it is the only one with a visible tab;
        // that page is leaving, so no page stays active.
        if (next == page) next = nullptr;
        // Clearing activePage_ first stops SetActivePage from treating the dying sheet as the old
        // page, so it does not hide it or look inside it for the focus.
        if (page->IsDestroying()) activePage_ = nullptr;  // a sheet going away is not hidden first
        SetActivePage(next);
    }
    pages_.erase(std::remove(pages_.begin(), pages_.end(), page), pages_.end());
    page->pageControl_ = nullptr;
    // No Items change is reported during destruction.
    if (!IsDestroying()) ControlChanged(*this, TControlChange::Items);
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const {
    const int count = PageCount();
    if (count == 0) return nullptr;
    int start = static_cast<int>(std::find(pages_.begin(), pages_.end(), current) - pages_.begin());
    // When current is not a page (nullptr, for instance), start is placed so that the first step
    // lands on index 0 going forward or on the last index going back.
    if (start == count) start = goForward ? count - 1 : 0;
    int i = start;
    do {
        // Example with 3 pages, forward from index 2: (2 + 1) % 3 = 0; backward from 0: (0 + 3 -
        // 1) % 3 = 2. The loop tries every other page and comes back to start last.
        i = goForward ? (i + 1) % count : (i + count - 1) % count;
        TTabSheet* p = pages_[static_cast<std::size_t>(i)];
        if (!checkTabVisible || p->TabVisible()) return p;
    } while (i != start);
    return nullptr;
}

bool TPageControl::CanChange() {
    // Allowed by default; an OnChanging handler refuses by setting allow to false.
    bool allow = true;
    if (OnChanging) OnChanging(this, allow);
    return allow;
}

void TPageControl::Change() {
    if (OnChange) OnChange(this);
}

void TPageControl::SelectNextPage(bool goForward, bool checkTabVisible) {
    TTabSheet* page = FindNextPage(activePage_, goForward, checkTabVisible);
    // OnChanging is asked only when a real move is possible, and the order is always OnChanging,
    // switch, OnChange.
    if (!page || page == activePage_ || !CanChange()) return;
    SetActivePage(page);
    Change();
}

bool TPageControl::UserSelectPage(TTabSheet* sheet) {
    if (!AcceptsOperator(this)) return false;
    if (!sheet || sheet->pageControl_ != this || !sheet->TabVisible()) return false;  // no tab to click
    // The focus moves before the same-page test, so clicking the active tab still focuses the page
    // control.
    FocusByOperator(this);
    if (sheet == activePage_) return false;
    if (!CanChange()) return false;
    SetActivePage(sheet);
    Change();
    return true;
}

void TPageControl::KeyDown(unsigned short& key, TShiftState shift) {
    TWinControl::KeyDown(key, shift);
    // Without Ctrl, Tab, PageDown and PageUp are left to the other handlers.
    if (!(shift & ssCtrl)) return;
    if (key == VK_TAB || key == VK_NEXT || key == VK_PRIOR) {
        // Tab goes forward unless Shift is held; PageDown goes forward and PageUp goes back.
        // Clearing key marks it as used.
        const bool forward = key == VK_TAB ? !(shift & ssShift) : key == VK_NEXT;
        key = 0;
        SelectNextPage(forward);
    }
}

// ---------------------------------------------------------------- TToolButton, TToolBar

int TToolButton::Index() const {
    const auto* bar = dynamic_cast<const TToolBar*>(Parent());
    if (!bar) return -1;
    // Only tool buttons are counted, so the result matches the indices of TToolBar::Buttons, not
    // of Controls.
    for (int i = 0; i < bar->ButtonCount(); ++i)
        if (bar->Buttons(i) == this) return i;
    return -1;
}

void TToolButton::SetImageIndex(int v) {
    if (v == imageIndex_) return;
    imageIndex_ = v;
    ControlChanged(*this, TControlChange::Look);
}

void TToolButton::SetDown(bool v) {
    if (v == down_) return;
    down_ = v;
    ControlChanged(*this, TControlChange::Checked);
    // Releasing a button, or pushing one that is not a grouped check button, affects no other
    // button.
    if (!v || !InGroup()) return;
    // Release the rest of the group: the grouped check buttons on either side.
    const auto* bar = dynamic_cast<const TToolBar*>(Parent());
    if (!bar) return;
    const int self = Index();
    for (int dir : {-1, 1})
        for (int i = self + dir; i >= 0 && i < bar->ButtonCount(); i += dir) {
            TToolButton* b = bar->Buttons(i);
            if (!b->InGroup()) break;
            if (b->down_) {
                // Writes down_ directly instead of calling SetDown, so releasing a neighbour does
                // not start another walk.
                b->down_ = false;
                ControlChanged(*b, TControlChange::Checked);
            }
        }
}

void TToolButton::SetDropdownMenu(TPopupMenu* menu) {
    if (menu == dropdownMenu_) return;
    if (dropdownMenu_) dropdownMenu_->RemoveFreeNotification(this);
    dropdownMenu_ = menu;
    // The free notification lets Notification clear dropdownMenu_ when the menu is destroyed.
    if (menu) menu->FreeNotification(this);
}

void TToolButton::Notification(TComponent* component, TOperation operation) {
    TGraphicControl::Notification(component, operation);
    if (operation == TOperation::opRemove && component == dropdownMenu_) dropdownMenu_ = nullptr;
}

void TToolButton::ApplyAction(TBasicAction* action) {
    // The base copies caption, hint, Enabled and Visible; SetDown then applies Checked and may
    // release the button's group neighbours.
    TGraphicControl::ApplyAction(action);
    if (auto* a = dynamic_cast<TAction*>(action)) {
        SetImageIndex(a->ImageIndex());
        SetDown(a->Checked());
    }
}

void TToolButton::UserClick() {
    if (!AcceptsOperator(this)) return;
    if (style_ == TToolButtonStyle::tbsSeparator || style_ == TToolButtonStyle::tbsDivider) return;
    // A grouped check button that is down and does not allow all up stays down; Click still runs.
    if (style_ == TToolButtonStyle::tbsCheck && !(down_ && InGroup() && !allowAllUp_)) SetDown(!down_);
    Click();  // handlers read the new Down
}

void TToolButton::UserDropdown() {
    // A button with no drop-down menu ignores the request.
    if (!AcceptsOperator(this) || !dropdownMenu_) return;
    MenuOpen(this, dropdownMenu_);
}

int TToolBar::ButtonCount() const {
    int n = 0;
    for (int i = 0; i < ControlCount(); ++i)
        if (Controls(i)->Is<TToolButton>()) ++n;
    return n;
}

TToolButton* TToolBar::Buttons(int index) const {
    int n = 0;
    for (int i = 0; i < ControlCount(); ++i)
        if (Controls(i)->Is<TToolButton>() && n++ == index) return static_cast<TToolButton*>(Controls(i));
    RaiseIndexError(index);
}

void TToolBar::SetImages(TComponent* images) {
    if (images == images_) return;
    if (images_) images_->RemoveFreeNotification(this);
    images_ = images;
    if (images) images->FreeNotification(this);
}

void TToolBar::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation == TOperation::opRemove && component == images_) images_ = nullptr;
}

// ---------------------------------------------------------------- TStatusBar

TStatusPanels::TStatusPanels() : TCollection(TStatusPanel::StaticClass(), [] { return new TStatusPanel; }) {}

TStatusBar::TStatusBar(TComponent* owner) : TWinControl(owner), panels_(std::make_unique<TStatusPanels>()) {
    // A new status bar docks to the bottom of its parent; the panels collection is owned by the
    // bar.
    SetAlign(TAlign::alBottom);
}

TStatusBar::~TStatusBar() = default;

void TStatusBar::SetSimpleText(const std::string& v) {
    // An unchanged text reports nothing.
    if (v == simpleText_) return;
    simpleText_ = v;
    ControlChanged(*this, TControlChange::Text);
}

// ---------------------------------------------------------------- TProgressBar

void TProgressBar::SetMin(int v) {
    min_ = v;
    // The other bound is pushed along instead of being rejected: SetMin(150) with Max 100 makes
    // Max 150 and the position 150.
    if (max_ < min_) max_ = min_;
    position_ = std::clamp(position_, min_, max_);
    // Position is reported even when neither the bounds nor the position changed.
    ControlChanged(*this, TControlChange::Position);
}

void TProgressBar::SetMax(int v) {
    max_ = v;
    // Same as SetMin: SetMax(-5) with Min 0 makes Min -5 and clamps the position into -5..-5.
    if (min_ > max_) min_ = max_;
    position_ = std::clamp(position_, min_, max_);
    ControlChanged(*this, TControlChange::Position);
}

void TProgressBar::SetPosition(int v) {
    // Out-of-range values are clamped, not rejected, and a value that clamps to the current
    // position reports nothing.
    v = std::clamp(v, min_, max_);
    if (v == position_) return;
    position_ = v;
    ControlChanged(*this, TControlChange::Position);
}

void TProgressBar::StepIt() {
    // The sum is done in long long so a large position plus step cannot overflow int before the
    // range test.
    const long long next = static_cast<long long>(position_) + step_;
    // Example: Min 0, Max 100, Position 95, Step 10 gives 105, past Max, so the position goes back
    // to 0; a negative step that passes Min also goes to Min.
    position_ = next > max_ || next < min_ ? min_ : static_cast<int>(next);
    ControlChanged(*this, TControlChange::Position);
}

}  // namespace vcl
