/*
 * Keeps a record counter in a label in step with a form's data sets. Each TChkState takes over a
 * data set's after-open, after-fetch (Oracle data sets only) and after-refresh handlers, calls the
 * handler it replaced and then tells its TChkStateList through ItemFired. The list rewrites the
 * label only when the firing item is the active one or the active item's child. A TWatcher
 * registered for free notification on the data sets and the label drops references to freed
 * objects through Forget, so no destructor reaches a freed data set.
 */
#include "ComUnits/uChkCount.h"

#include "db/DataSource.h"
#include "db/ClientDataSet.h"
#include "ora/OraQuery.h"
#include "res/Ucomresources.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "vcl/StdCtrls.h"

#include <algorithm>

namespace {
constexpr const char* kChkCountUnit = "COMUNITS/uChkCount";

// The master data source of a detail data set (queries and client data sets), or none.
db::TDataSource* MasterSourceOf(db::TDataSet* ds) {
    if (auto* q = dynamic_cast<ora::TOraQuery*>(ds)) return q->MasterSource();
    if (auto* c = dynamic_cast<db::TClientDataSet*>(ds)) return c->MasterSource();
    return nullptr;
}
}  // namespace

// A component that asks the data sets and the label for free notification, so the list
// never points at one that was freed.
class TChkStateList::TWatcher : public vcl::TComponent {
public:
    explicit TWatcher(TChkStateList& list) : vcl::TComponent(nullptr), list_(list) {}
    void Watch(vcl::TComponent* c) { FreeNotification(c); }

protected:
    void Notification(vcl::TComponent* component, vcl::TOperation operation) override {
        vcl::TComponent::Notification(component, operation);
        if (operation != vcl::TOperation::opRemove) return;
        if (component == list_.label_) list_.label_ = nullptr;
        // Besides removing the data set's own item, Forget clears it as a child from every item,
        // since a data set can be watched both ways.
        if (auto* ds = dynamic_cast<db::TDataSet*>(component)) list_.Forget(ds);
    }

private:
    TChkStateList& list_;
};

// ------------------------------------------------------------------ TChkState

TChkState::TChkState(db::TDataSet* dataSet, TChkStateUpdate update) : dataSet_(dataSet), update_(std::move(update)) {
    rtl::Assert(static_cast<bool>(update_), "TChkState.Create: pUpdEv=nil", kChkCountUnit, __LINE__);
    savedOpen_ = dataSet_->AfterOpen;
    dataSet_->AfterOpen = db::TDataSetNotifyEvent(this, &TChkState::OnAfterOpen);
    // Only Oracle data sets have AfterFetch; for others savedFetch_ stays empty and both the
    // constructor and the destructor skip that hook.
    if (db::TDataSetNotifyEvent* fetch = FetchEvent()) {
        savedFetch_ = *fetch;
        *fetch = db::TDataSetNotifyEvent(this, &TChkState::OnAfterFetch);
    }
    savedRefresh_ = dataSet_->AfterRefresh;
    dataSet_->AfterRefresh = db::TDataSetNotifyEvent(this, &TChkState::OnAfterRefresh);
}

TChkState::~TChkState() {
    if (!dataSet_) return;
    // A handler is restored only while it is still this item's, so a handler set later by other
    // code is left in place.
    if (dataSet_->AfterOpen == db::TDataSetNotifyEvent(this, &TChkState::OnAfterOpen)) dataSet_->AfterOpen = savedOpen_;
    if (db::TDataSetNotifyEvent* fetch = FetchEvent())
        if (*fetch == db::TDataSetNotifyEvent(this, &TChkState::OnAfterFetch)) *fetch = savedFetch_;
    if (dataSet_->AfterRefresh == db::TDataSetNotifyEvent(this, &TChkState::OnAfterRefresh)) dataSet_->AfterRefresh = savedRefresh_;
}

db::TDataSetNotifyEvent* TChkState::FetchEvent() const {
    auto* ora = dynamic_cast<ora::TOraDataSet*>(dataSet_);
    return ora ? &ora->AfterFetch : nullptr;
}

void TChkState::Fired(db::TDataSet* dataSet, const db::TDataSetNotifyEvent& saved) {
    if (saved) saved(dataSet);
    update_(this);
}

// ------------------------------------------------------------------ TChkStateList

TChkStateList::TChkStateList(TFindGridEvent findGrid, vcl::TComponent* form) : findGrid_(std::move(findGrid)), form_(form) {
    rtl::Assert(static_cast<bool>(findGrid_), "pEvent=nil", kChkCountUnit, __LINE__);
    // The translated message is filled once with "%d" or "%d (%d)", giving formats that
    // UpdateState fills with counts: master 12 and detail 3 put "12 (3)" into the message.
    const std::string text = TranslateAplText(rstr_fmtmsg_ReadDBRecords);
    single_ = " " + rtl::Format(text, {"%d"});
    pair_ = " " + rtl::Format(text, {"%d (%d)"});
    watcher_ = vcl::Create<TWatcher>(*this);
}

TChkStateList::~TChkStateList() {
    items_.clear();
    rtl::TObject::Free(watcher_);
}

void TChkStateList::Add(db::TDataSet* dataSet) {
    // A data set added twice gets a second item, but IndexOf and FindItem only ever find the
    // first.
    items_.push_back(std::make_unique<TChkState>(dataSet, TChkStateUpdate(this, &TChkStateList::ItemFired)));
    watcher_->Watch(dataSet);
    if (items_.size() == 1) SetActive(dataSet);
}

int TChkStateList::IndexOf(const db::TDataSet* dataSet) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->DataSet() == dataSet) return static_cast<int>(i);
    return -1;
}

TChkState* TChkStateList::FindItem(const db::TDataSet* dataSet) const {
    const int i = IndexOf(dataSet);
    return i < 0 ? nullptr : items_[static_cast<std::size_t>(i)].get();
}

void TChkStateList::SetActive(db::TDataSet* dataSet) {
    TChkState* item = FindItem(dataSet);
    if (!item) return;
    active_ = item;
    UpdateState();
}

void TChkStateList::SetChildDS(db::TDataSet* master, db::TDataSet* child) {
    TChkState* item = FindItem(master);
    rtl::Assert(item != nullptr,
                "TChkStateList.SetChildDS:\rMasterDS.Name=" + (master ? master->Name() : std::string()) + " - not found", kChkCountUnit,
                __LINE__);
    item->SetChildDataSet(child);
    if (child) watcher_->Watch(child);
    UpdateState();
}

void TChkStateList::SetCountLabel(vcl::TLabel* label) {
    rtl::Assert(label != nullptr, "Value=nil", kChkCountUnit, __LINE__);
    label_ = label;
    label_->SetShowHint(true);
    watcher_->Watch(label);
    UpdateState();
}

void TChkStateList::ItemFired(TChkState* item) {
    // Notifications from data sets other than the active one or its child are ignored.
    if (!active_) return;
    if (item == active_ || (active_->ChildDataSet() && item->DataSet() == active_->ChildDataSet())) UpdateState();
}

void TChkStateList::UpdateState() {
    if (items_.empty()) return;
    rtl::Assert(active_ != nullptr, "TChkStateList.UpdateState: FActiveItem=nil", kChkCountUnit, __LINE__);
    if (onUpdate_) onUpdate_(active_->DataSet(), 0);
    if (!label_) return;
    db::TDataSet* master = active_->DataSet();
    db::TDataSet* detail = nullptr;
    // An explicit child comes first; otherwise a data set with a master source is shown as the
    // detail of that source's data set, so an active detail query shows its master's count
    // followed by its own in parentheses.
    if (active_->ChildDataSet()) {
        detail = active_->ChildDataSet();
    } else if (db::TDataSource* src = master ? MasterSourceOf(master) : nullptr) {
        detail = master;
        master = src->DataSet();
    }
    rtl::Assert(master != nullptr, "ds1=nil", kChkCountUnit, __LINE__);
    vcl::TControl* grid = findGrid_(master);
    if (!grid) return;
    auto count = [](db::TDataSet* ds) { return ds->Active() ? ds->RecordCount() : 0; };
    if (detail) {
        vcl::TControl* detailGrid = findGrid_(detail);
        label_->SetCaption(rtl::Format(pair_, {count(master), count(detail)}));
        // The master grid's hint, then the detail grid's hint in parentheses, or '' when no grid
        // shows the detail.
        label_->SetHint(grid->Hint() + " (" + (detailGrid ? detailGrid->Hint() : std::string("''")) + ")");
    } else {
        label_->SetCaption(rtl::Format(single_, {count(master)}));
        label_->SetHint(grid->Hint());
    }
}

void TChkStateList::Forget(db::TDataSet* dataSet) {
    for (auto& item : items_)
        if (item->ChildDataSet() == dataSet) item->SetChildDataSet(nullptr);
    const int i = IndexOf(dataSet);
    if (i < 0) return;
    if (active_ == items_[static_cast<std::size_t>(i)].get()) active_ = nullptr;
    // With dataSet_ null, the item's destructor returns at once instead of restoring handlers on
    // the freed data set.
    items_[static_cast<std::size_t>(i)]->dataSet_ = nullptr;  // going away: nothing to hand back
    items_.erase(items_.begin() + i);
    // When the active item was removed, the first remaining one takes its place; with none left
    // active_ stays null and UpdateState returns at its empty check.
    if (!active_ && !items_.empty()) active_ = items_.front().get();
}
