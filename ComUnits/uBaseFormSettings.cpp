/*
 * Holds three helpers for base forms. TFilesForEMail keeps, for each addressee, a sorted list of
 * files (TSDF) without duplicates, inside a sorted list of addressees. TDBGridOfQuery chains
 * itself into the grid's data-set-change event and into its data set's AfterOpen and AfterClose.
 * While an open TOraQuery has a filter other than kNeutralFilter, it shows a small button in the
 * grid's corner that runs the owner's "pFilter" action. TTopControlPanel is a header strip put at
 * the top of a panel; its button collapses the panel to the header and restores it.
 */
#include "ComUnits/uBaseFormSettings.h"

#include "ComUnits/uComFunctions.h"
#include "ora/OraQuery.h"
#include "res/Ucomresources.h"
#include "rtl/Exceptions.h"
#include "rtl/Strings.h"
#include "vcl/Actions.h"

namespace {
constexpr const char* kBaseFormSettingsUnit = "COMUNITS/uBaseFormSettings";
}

// ---- TFilesForEMail

TSDF::TSDF() {
    SetSorted(true);
    SetDuplicates(rtl::TDuplicates::dupIgnore);
}

TFilesForEMail::TFilesForEMail() : list_(true) {
    list_.SetSorted(true);
    list_.SetDuplicates(rtl::TDuplicates::dupIgnore);
}

int TFilesForEMail::Add(const std::string& addressee, const std::string& file) {
    int index = -1;
    // An empty file name only looks the addressee up, giving -1 rather than creating an entry.
    // Otherwise the entry is made on first use, and a repeated file is dropped by the TSDF's
    // dupIgnore. The result is a sorted position that later additions can shift.
    if (file.empty()) return list_.Find(addressee, index) ? index : -1;
    if (!list_.Find(addressee, index)) index = list_.AddObject(addressee, new TSDF());
    static_cast<TSDF*>(list_.Objects(index))->Add(file);
    return index;
}

TSDF* TFilesForEMail::FileList(int index) const { return static_cast<TSDF*>(list_.Objects(index)); }

std::string TFilesForEMail::Files(int index) const { return FileList(index)->CommaText(); }

void TFilesForEMail::Delete(int index) {
    // An index out of range is ignored.
    if (index < 0 || index >= list_.Count()) return;
    list_.Delete(index);
}

// ---- TDBGridOfQuery

TDBGridOfQuery::TDBGridOfQuery(vcl::TCustomForm* owner, IDBGrid* grid) : owner_(owner), grid_(grid) {
    rtl::Assert(owner != nullptr, "constructor TDBGridOfQuery.Create: AOwner = nil", kBaseFormSettingsUnit, 0);
    rtl::Assert(grid != nullptr, "constructor TDBGridOfQuery.Create: Grig = nil", kBaseFormSettingsUnit, 0);
    // holder_ owns the button, not the grid; the button starts hidden and is named after the grid.
    holder_.reset(new vcl::TComponent(nullptr));
    button_ = new vcl::TSpeedButton(holder_.get());
    vcl::TWinControl* g = grid->GetGrid();
    button_->SetName(g->Name() + "_SQLFilterButton");
    button_->SetShowHint(true);
    button_->SetVisible(false);
    // The grid's previous handler is kept and called first from DataSetChanged.
    savedDataSetChange_ = grid->GetOnDataSetChange();
    grid->SetOnDataSetChange(TDBGridDataSetChangeEvent(this, &TDBGridOfQuery::DataSetChanged));
    Watch(grid->GetDataSet());
}

TDBGridOfQuery::~TDBGridOfQuery() {
    // The previous handler is restored only while ours is still installed; the data set's events
    // are then released by Unwatch.
    if (grid_->GetOnDataSetChange() == TDBGridDataSetChangeEvent(this, &TDBGridOfQuery::DataSetChanged))
        grid_->SetOnDataSetChange(savedDataSetChange_);
    Unwatch();
}

void TDBGridOfQuery::DataSetChanged(IDBGrid* grid, db::TDataSet* dataSet) {
    if (savedDataSetChange_) savedDataSetChange_(grid, dataSet);
    Watch(dataSet);
}

void TDBGridOfQuery::Unwatch() {
    if (!watched_) return;
    if (watched_->AfterOpen == db::TDataSetNotifyEvent(this, &TDBGridOfQuery::AfterOpen))
        watched_->AfterOpen = savedAfterOpen_;
    if (watched_->AfterClose == db::TDataSetNotifyEvent(this, &TDBGridOfQuery::AfterClose))
        watched_->AfterClose = savedAfterClose_;
    watched_ = nullptr;
}

void TDBGridOfQuery::Watch(db::TDataSet* dataSet) {
    // Releasing the previous data set first means only one data set at a time carries these
    // handlers; a null data set just hides the button.
    Unwatch();
    watched_ = dataSet;
    if (!dataSet) {
        HideButton();
        return;
    }
    savedAfterOpen_ = dataSet->AfterOpen;
    savedAfterClose_ = dataSet->AfterClose;
    dataSet->AfterOpen = db::TDataSetNotifyEvent(this, &TDBGridOfQuery::AfterOpen);
    dataSet->AfterClose = db::TDataSetNotifyEvent(this, &TDBGridOfQuery::AfterClose);
    Update();
}

void TDBGridOfQuery::AfterOpen(db::TDataSet* dataSet) {
    // The saved handler runs before Update, so filter changes it makes are counted; on close, the
    // button is hidden before the saved handler runs.
    if (savedAfterOpen_) savedAfterOpen_(dataSet);
    Update();
}

void TDBGridOfQuery::AfterClose(db::TDataSet* dataSet) {
    HideButton();
    if (savedAfterClose_) savedAfterClose_(dataSet);
}

void TDBGridOfQuery::Update() {
    auto* query = watched_ && watched_->Active() && watched_->Is<ora::TOraQuery>()
                      ? static_cast<ora::TOraQuery*>(watched_)
                      : nullptr;
    // The button shows only for an active TOraQuery whose trimmed FilterSQL is neither empty nor
    // kNeutralFilter.
    const std::string filter = query ? rtl::Trim(query->FilterSQL()) : std::string();
    if (!filter.empty() && filter != kNeutralFilter) ShowButton();
    else HideButton();
}

void TDBGridOfQuery::ShowButton() {
    vcl::TWinControl* g = grid_->GetGrid();
    button_->SetParent(g);
    // A 24 by 24 button sits in the grid's bottom right corner, and its hint is the grid's quoted
    // hint followed by the action's hint. With an image list it shows the action's image,
    // otherwise the caption "F"; without the action it shows neither.
    button_->SetBounds(g->Width() - 24, g->Height() - 24, 24, 24);
    std::string hint = " \"" + g->Hint() + "\"";
    auto* action = dynamic_cast<vcl::TAction*>(owner_->FindComponent("pFilter"));
    button_->SetCaption("");
    button_->SetGlyph(-1);
    if (action) {
        hint += " " + action->Hint();
        if (action->ActionList() && action->ActionList()->Images()) button_->SetGlyph(action->ImageIndex());
        else button_->SetCaption("F");
    }
    button_->SetHint(hint);
    button_->OnClick = vcl::TNotifyEvent(this, &TDBGridOfQuery::ButtonClick);
    button_->SetVisible(true);
}

void TDBGridOfQuery::HideButton() {
    button_->SetGlyph(-1);
    button_->SetVisible(false);
    // Taking the parent away removes the button from the grid until ShowButton places it again.
    button_->SetParent(nullptr);
    button_->OnClick = nullptr;
}

void TDBGridOfQuery::ButtonClick(rtl::TObject*) {
    vcl::TWinControl* g = grid_->GetGrid();
    // The grid gets focus before the action runs.
    if (g->CanFocus()) g->SetFocus();
    if (auto* action = dynamic_cast<vcl::TAction*>(owner_->FindComponent("pFilter"))) action->Execute();
}

// ---- TTopControlPanel

RTL_DEFINE_CLASS(TTopControlPanel, vcl::TPanel)

namespace {
vcl::TComponent* HeaderOwner(vcl::TComponent* owner, vcl::TPanel* inspected) {
    rtl::Assert(inspected != nullptr, "uBaseFormSettings.TControlPanel.Create: AIncpectedPanel = nil", kBaseFormSettingsUnit, 0);
    // The header's owner is the given one, else the panel's owner, else the panel itself.
    if (owner) return owner;
    return inspected->Owner() ? inspected->Owner() : inspected;
}
}  // namespace

TTopControlPanel::TTopControlPanel(vcl::TComponent* owner, vcl::TPanel* inspected)
    : vcl::TPanel(HeaderOwner(owner, inspected)), inspected_(inspected) {}

int TTopControlPanel::TFrame::Width() const {
    // Border plus one bevel width for each bevel in use, e.g. border 0, bevel width 1, both bevels
    // set gives 2.
    int w = BorderWidth;
    if (Inner != vcl::TBevelCut::bvNone) w += BevelWidth;
    if (Outer != vcl::TBevelCut::bvNone) w += BevelWidth;
    return w;
}

TTopControlPanel::TFrame TTopControlPanel::FrameOf(const vcl::TPanel* p) {
    return {p->BorderWidth(), p->BevelWidth(), p->BevelInner(), p->BevelOuter()};
}

void TTopControlPanel::Apply(vcl::TPanel* p, const TFrame& f) {
    p->SetBorderWidth(f.BorderWidth);
    p->SetBevelWidth(f.BevelWidth);
    p->SetBevelInner(f.Inner);
    p->SetBevelOuter(f.Outer);
}

void TTopControlPanel::Construct() {
    vcl::TPanel::Construct();
    SetHeight(18);
    SetAlign(vcl::TAlign::alTop);
    SetBevelInner(vcl::TBevelCut::bvLowered);
    SetShowHint(true);
    SetColor(14541798);
    ownFrame_ = FrameOf(this);
    inspectedFrame_ = FrameOf(inspected_);
    ControlButton = new vcl::TSpeedButton(this);
    ControlButton->SetParent(this);
    ControlButton->SetFlat(false);
    ControlButton->SetCaption("");
    ControlButton->SetShowHint(true);
    // The button is as high as the header inside its frame, e.g. height 18 with frame 1 gives h
    // 16, a button 18 wide and 16 high at top 1.
    const int h = Height() - 2 * ownFrame_.Width();
    ControlButton->SetBounds(Width() - h - 2, ownFrame_.Width(), h + 2, h);
    ControlButton->SetAlign(vcl::TAlign::alRight);
    ControlButton->OnClick = vcl::TNotifyEvent(this, &TTopControlPanel::ButtonClick);
    // The panel first grows by the header's height so its content keeps its room, and that height
    // is saved for restoring.
    inspected_->SetHeight(inspected_->Height() + Height());
    SetParent(inspected_);
    savedHeight_ = inspected_->Height();
    expanded_ = false;
    // expanded_ starts false, so this Toggle applies the expanded state once at creation.
    Toggle();
}

void TTopControlPanel::Toggle() {
    expanded_ = !expanded_;
    if (OnToggle) OnToggle(this);
    if (expanded_) {
        // Expanding restores both frames, corrects the header by twice the change of its frame,
        // and gives the panel its saved height, at FixedTop when that is 0 or more.
        const int ownDelta = ownFrame_.Width() - FrameOf(this).Width();
        Apply(this, ownFrame_);
        SetHeight(Height() + 2 * ownDelta);
        Apply(inspected_, inspectedFrame_);
        const int top = FixedTop >= 0 ? FixedTop : inspected_->Top();
        inspected_->SetBounds(inspected_->Left(), top, inspected_->Width(), savedHeight_);
        ControlButton->SetGlyph(kGlyphMinimize);
        ControlButton->SetHint(TranslateAplText(rstr_to_Minimize));
    } else {
        // The header's frame is reapplied only when the panel had a bevel. The panel's height is
        // saved, it shrinks to the header plus the panel's own frame, and then its bevels and
        // border are removed.
        if (inspectedFrame_.Inner != vcl::TBevelCut::bvNone || inspectedFrame_.Outer != vcl::TBevelCut::bvNone)
            Apply(this, ownFrame_);
        savedHeight_ = inspected_->Height();
        // The client height is the header's height: the panel's frame comes on top.
        inspected_->SetHeight(Height() + 2 * FrameOf(inspected_).Width());
        inspected_->SetBevelInner(vcl::TBevelCut::bvNone);
        inspected_->SetBevelOuter(vcl::TBevelCut::bvNone);
        inspected_->SetBorderWidth(0);
        ControlButton->SetGlyph(kGlyphRestore);
        ControlButton->SetHint(TranslateAplText(rstr_to_Restore));
    }
}

TTopControlPanel* CreateTopControlPanel(vcl::TPanel* panel, const std::string& caption, const std::string& hint) {
    // No owner is given, so HeaderOwner chooses the panel's owner or the panel.
    auto* header = vcl::Create<TTopControlPanel>(nullptr, panel);
    header->SetCaption(caption);
    header->SetHint(hint);
    return header;
}
