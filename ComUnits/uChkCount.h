// The record counter of a form: it watches the form's data sets (after open, after a
// further block of rows is read, after refresh) and shows in a label how many records the
// active data set holds — and, for a master with a detail, "12 (3)" — with the grids'
// hints as the label's hint.
#pragma once

#include "db/DataSet.h"
#include "rtl/Method.h"
#include "vcl/Component.h"

#include <memory>
#include <string>
#include <vector>

namespace vcl {
class TControl;
class TLabel;
}  // namespace vcl

class TChkStateList;
class TChkState;

// The form's grid finder: the grid that shows a data set, or none.
using TFindGridEvent = rtl::TMethod<vcl::TControl*(db::TDataSet* dataSet)>;
// Told on every update with the active data set and 0.
using TChkStateChangedEvent = rtl::TMethod<void(db::TDataSet* dataSet, int kind)>;
using TChkStateUpdate = rtl::TMethod<void(TChkState* item)>;

// One watched data set: its three notifications are taken over (the handlers it had are
// called first) and each one tells the list.
class TChkState {
public:
    // The update method must be given (assertion "TChkState.Create: pUpdEv=nil").
    TChkState(db::TDataSet* dataSet, TChkStateUpdate update);
    // Hands the data set its own handlers back while it still has this item's.
    ~TChkState();
    TChkState(const TChkState&) = delete;
    TChkState& operator=(const TChkState&) = delete;

    db::TDataSet* DataSet() const noexcept { return dataSet_; }
    db::TDataSet* ChildDataSet() const noexcept { return child_; }
    void SetChildDataSet(db::TDataSet* child) noexcept { child_ = child; }

private:
    friend class TChkStateList;
    void Fired(db::TDataSet* dataSet, const db::TDataSetNotifyEvent& saved);
    void OnAfterOpen(db::TDataSet* ds) { Fired(ds, savedOpen_); }
    void OnAfterFetch(db::TDataSet* ds) { Fired(ds, savedFetch_); }
    void OnAfterRefresh(db::TDataSet* ds) { Fired(ds, savedRefresh_); }
    db::TDataSetNotifyEvent* FetchEvent() const;

    db::TDataSet* dataSet_;
    db::TDataSet* child_ = nullptr;
    TChkStateUpdate update_;
    db::TDataSetNotifyEvent savedOpen_, savedFetch_, savedRefresh_;
};

class TChkStateList {
public:
    // The grid finder must be given (assertion "pEvent=nil"). Builds the two count formats
    // from rstr_fmtmsg_ReadDBRecords.
    TChkStateList(TFindGridEvent findGrid, vcl::TComponent* form);
    ~TChkStateList();
    TChkStateList(const TChkStateList&) = delete;
    TChkStateList& operator=(const TChkStateList&) = delete;

    // Watches the data set; the first one becomes the active item.
    void Add(db::TDataSet* dataSet);
    int Count() const noexcept { return static_cast<int>(items_.size()); }
    TChkState* Items(int index) const { return items_.at(static_cast<std::size_t>(index)).get(); }
    int IndexOf(const db::TDataSet* dataSet) const;
    TChkState* FindItem(const db::TDataSet* dataSet) const;
    TChkState* ActiveItem() const noexcept { return active_; }
    // Makes the data set's item active and updates; nothing for a data set not watched.
    void SetActive(db::TDataSet* dataSet);
    // The master's item gets the child; a master not watched fails the assertion
    // "TChkStateList.SetChildDS:\rMasterDS.Name=<name> - not found".
    void SetChildDS(db::TDataSet* master, db::TDataSet* child);
    // The label must be given (assertion "Value=nil"); its hint is shown.
    void SetCountLabel(vcl::TLabel* label);
    void SetOnUpdate(TChkStateChangedEvent event) { onUpdate_ = std::move(event); }
    // Calls the update event, then writes the counts and hints into the label.
    void UpdateState();

    const std::string& SingleFormat() const noexcept { return single_; }
    const std::string& PairFormat() const noexcept { return pair_; }

private:
    void ItemFired(TChkState* item);
    void Forget(db::TDataSet* dataSet);
    class TWatcher;

    TFindGridEvent findGrid_;
    vcl::TComponent* form_;
    std::vector<std::unique_ptr<TChkState>> items_;
    TChkState* active_ = nullptr;
    vcl::TLabel* label_ = nullptr;
    TChkStateChangedEvent onUpdate_;
    std::string single_, pair_;
    TWatcher* watcher_ = nullptr;  // learns when a watched data set or the label goes away
};
