/*
 * Indexes the components of one or more owners by exact class, and keeps one entry per base class
 * listing every indexed component that inherits from it, with the handlers to call on each.
 * AddOwner and Rescan scan the owners, then reattach every entry to its matching components, and
 * Deliver walks entries, their components and their handlers over snapshots. Each listed component
 * owns a _TChildComponent watcher, so freeing the component frees the watcher, which removes the
 * component from its entry. A hidden notifier hears the removal of owners and indexed components
 * and drops them from the index. Entries come from Subscribe and are freed by the list's
 * destructor.
 */
#include "ComUnits/uScrollComponents.h"

#include "rtl/Exceptions.h"

#include <algorithm>
#include <utility>

namespace {

constexpr const char* kScrollComponentsUnit = "COMUNITS/uScrollComponents";

std::string Quoted(const char* text) { return std::string("\"") + text + "\""; }

// The key is the metaclass identity as text, so each exact class gets its own bucket.
std::string ClassKey(const rtl::TMetaClass& cls) { return std::to_string(cls.Identity()); }

}  // namespace

RTL_DEFINE_CLASS(_TChildComponent, vcl::TComponent)
RTL_DEFINE_CLASS(TScrollComponent, rtl::TObject)
RTL_DEFINE_CLASS(TScrollComponentList, rtl::TObject)

// ---------------------------------------------------------------------------------------
// _TChildComponent

namespace {
// Called in the initializer list, so the assertion fires before the base constructor receives a
// null owner.
vcl::TComponent* CheckedOwner(vcl::TComponent* owner) {
    rtl::Assert(owner != nullptr, "_TChildComponent.Create: AOwner = nil", kScrollComponentsUnit, __LINE__);
    return owner;
}
}  // namespace

// The watched component is also the watcher's owner, and FCopyOwner keeps it so the entry can find
// its slot.
_TChildComponent::_TChildComponent(vcl::TComponent* owner, TScrollComponent* scrollComponent)
    : vcl::TComponent(CheckedOwner(owner)), FCopyOwner(owner), FScrollComponent(scrollComponent) {}

// Clearing both links makes the later Free skip the removal from the entry; DelComponent has
// already removed the slot itself.
void _TChildComponent::Detach() noexcept {
    FScrollComponent = nullptr;
    FCopyOwner = nullptr;
}

// The removal runs here rather than in the destructor: Free always calls this first, and an
// assertion may leave it. The entry is let go before checking, so a failed check does not
// fire again when the owner frees this watcher later.
void _TChildComponent::BeforeDestruction() {
    if (TScrollComponent* entry = std::exchange(FScrollComponent, nullptr)) {
        rtl::Assert(FCopyOwner != nullptr, "_TChildComponent.Destroy: program error: FCopyOwner = nil", kScrollComponentsUnit,
                    __LINE__);
        // The component and its watcher share one index in the entry's two lists.
        const int index = entry->IndexOf(FCopyOwner);
        rtl::Assert(index != -1, "_TChildComponent.Destroy: program error: pIndex = -1", kScrollComponentsUnit, __LINE__);
        entry->RemoveAt(index);
    }
    vcl::TComponent::BeforeDestruction();
}

// ---------------------------------------------------------------------------------------
// TScrollComponent

namespace {
// One entry per base class: the same metaclass a second time raises, because FindEntry compares
// the metaclass by address.
TScrollComponentList* CheckedList(TScrollComponentList* scrollList, const rtl::TMetaClass& baseClass) {
    rtl::Assert(scrollList != nullptr, "TScrollComponent.Create: AScrollList = nil", kScrollComponentsUnit, __LINE__);
    if (scrollList->FindEntry(baseClass))
        throw rtl::EAssertionFailed(
            "TScrollComponent.Create: components of Class " + Quoted(baseClass.ClassName()) + " Is already added", kScrollComponentsUnit,
            __LINE__);
    return scrollList;
}
}  // namespace

TScrollComponent::TScrollComponent(TScrollComponentList* scrollList, const rtl::TMetaClass& baseClass)
    : FScrollList(CheckedList(scrollList, baseClass)), FClass(baseClass) {
    // The entry is registered before Reattach, so Leave can take it out again if attaching raises.
    FScrollList->FEntries.push_back(this);
    try {
        Reattach(FScrollList->Matching(FClass));
    } catch (...) {
        Leave();  // the destructor does not run for a constructor that failed
        throw;
    }
}

TScrollComponent::~TScrollComponent() { Leave(); }

// Unregisters the entry, then deletes its components from the back; each DelComponent shrinks the
// list by one and frees that component's watcher.
void TScrollComponent::Leave() {
    auto& entries = FScrollList->FEntries;
    entries.erase(std::remove(entries.begin(), entries.end(), this), entries.end());
    while (!FComponents.empty()) DelComponent(FComponents.back());
}

vcl::TComponent* TScrollComponent::Components(int index) const {
    if (index < 0 || index >= Count())
        throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
    return FComponents[static_cast<std::size_t>(index)];
}

int TScrollComponent::IndexOf(const vcl::TComponent* component) const noexcept {
    const auto it = std::find(FComponents.begin(), FComponents.end(), component);
    return it == FComponents.end() ? -1 : static_cast<int>(it - FComponents.begin());
}

// For example, DelComponent with a TButton on an entry for TOraQuery raises
// "TScrollComponent.DelComponent: "TButton" class is not inherited "TOraQuery" class".
void TScrollComponent::CheckClass(const vcl::TComponent* component, const char* operation) const {
    if (!component->InheritsFrom(FClass))
        throw rtl::EAssertionFailed(std::string("TScrollComponent.") + operation + ": " + Quoted(component->ClassName()) +
                                        " class is not inherited " + Quoted(FClass.ClassName()) + " class",
                                    kScrollComponentsUnit, __LINE__);
}

// A null or already listed component is ignored; one of a foreign class raises.
void TScrollComponent::AddComponent(vcl::TComponent* component) {
    if (!component) return;
    CheckClass(component, "AddComponent");
    if (IndexOf(component) != -1) return;
    // The watcher first: if it cannot be made, the component is not listed unwatched.
    _TChildComponent* watcher = vcl::Create<_TChildComponent>(component, this);
    FComponents.push_back(component);
    FChildComponents.push_back(watcher);
}

void TScrollComponent::DelComponent(vcl::TComponent* component) {
    if (!component) return;
    CheckClass(component, "DelComponent");
    const int index = IndexOf(component);
    if (index == -1) return;
    // The watcher is read before RemoveAt shifts the later slots down.
    _TChildComponent* watcher = FChildComponents[static_cast<std::size_t>(index)];
    RemoveAt(index);
    // Without Detach, the watcher's BeforeDestruction would look up the slot again and assert,
    // since the component is no longer listed.
    watcher->Detach();
    rtl::TObject::Free(watcher);  // its owner's destructor leaves the component
}

void TScrollComponent::RemoveAt(int index) {
    FComponents.erase(FComponents.begin() + index);
    FChildComponents.erase(FChildComponents.begin() + index);
}

// Every step leaves the two lists in step with each other, so a failure half-way leaves
// nothing unwatched or dangling, only an order not yet final.
void TScrollComponent::Reattach(const std::vector<vcl::TComponent*>& components) {
    const auto wanted = [&](const vcl::TComponent* c) {
        return std::find(components.begin(), components.end(), c) != components.end();
    };
    for (std::size_t i = FComponents.size(); i-- > 0;)
        if (!wanted(FComponents[i])) DelComponent(FComponents[i]);
    for (vcl::TComponent* component : components) AddComponent(component);
    std::vector<_TChildComponent*> watchers;
    watchers.reserve(components.size());
    for (vcl::TComponent* component : components)
        watchers.push_back(FChildComponents[static_cast<std::size_t>(IndexOf(component))]);
    FComponents = components;
    FChildComponents = std::move(watchers);
}

void TScrollComponent::Deliver(const TOnComponentsScrollEvent& handler) {
    // A handler may free components; a freed one has left the list and is skipped.
    const auto components = FComponents;
    for (vcl::TComponent* component : components)
        if (IndexOf(component) != -1) handler(component);
}

// ---------------------------------------------------------------------------------------
// TScrollComponentList

class TScrollComponentList::TNotifier : public vcl::TComponent {
public:
    // The notifier has no owner, so the list frees it itself.
    explicit TNotifier(TScrollComponentList* list) : vcl::TComponent(nullptr), list_(list) {}

protected:
    void Notification(vcl::TComponent* component, vcl::TOperation operation) override {
        // Only removals matter here; the base handler still sees every notice.
        if (operation == vcl::TOperation::opRemove && component) list_->Forget(component);
        vcl::TComponent::Notification(component, operation);
    }

private:
    TScrollComponentList* list_;
};

// The notifier must exist before AddOwner registers free notifications on it, and it is freed here
// because the destructor does not run for a constructor that raises.
TScrollComponentList::TScrollComponentList(vcl::TComponent* owner) {
    FNotifier = vcl::Create<TNotifier>(this);
    try {
        AddOwner(owner);
    } catch (...) {
        rtl::TObject::Free(FNotifier);
        throw;
    }
}

// Each freed entry leaves FEntries in its destructor, so the loop ends once the list is empty.
TScrollComponentList::~TScrollComponentList() {
    while (!FEntries.empty()) rtl::TObject::Free(FEntries.back());
    // Unlinked quietly first: the components need no news of the registry's own helper.
    for (vcl::TComponent* owner : FOwners) FNotifier->RemoveFreeNotification(owner);
    for (const auto& [component, cls] : FIndexed) FNotifier->RemoveFreeNotification(component);
    rtl::TObject::Free(FNotifier);
}

TScrollComponent* TScrollComponentList::Items(int index) const {
    if (index < 0 || index >= Count())
        throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
    return FEntries[static_cast<std::size_t>(index)];
}

vcl::TComponent* TScrollComponentList::Owners(int index) const {
    if (index < 0 || index >= OwnerCount())
        throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
    return FOwners[static_cast<std::size_t>(index)];
}

TScrollComponent* TScrollComponentList::FindEntry(const rtl::TMetaClass& baseClass) const noexcept {
    for (TScrollComponent* entry : FEntries)
        if (&entry->FClass == &baseClass) return entry;
    return nullptr;
}

bool TScrollComponentList::IndexComponent(vcl::TComponent* component) {
    // The registry's own watchers sit among the components of a watched component that is
    // itself an owner; they are bookkeeping, never something to deliver.
    if (component->InheritsFrom(_TChildComponent::StaticClass())) return false;
    const rtl::TMetaClass& cls = component->ClassType();
    // FIndexed rejects a component that is already known, so rescanning an owner indexes nothing
    // twice; true means newly indexed.
    if (!FIndexed.emplace(component, &cls).second) return false;
    TClassComponents& bucket = FClassIndex[ClassKey(cls)];
    bucket.Class = &cls;
    bucket.Components.push_back(component);
    // From now on, the component's destruction reaches Forget through the notifier.
    FNotifier->FreeNotification(component);
    return true;
}

// Every owned component is looked at, not only those past the count of the last scan, so a
// component added after another was freed (the count unchanged) is found as well.
void TScrollComponentList::ScanOwner(vcl::TComponent* owner) {
    for (int i = 0; i < owner->ComponentCount(); ++i) IndexComponent(owner->Components(i));
}

void TScrollComponentList::AddOwner(vcl::TComponent* owner) {
    // A null or already registered owner changes nothing.
    if (!owner || std::find(FOwners.begin(), FOwners.end(), owner) != FOwners.end()) return;
    FOwners.push_back(owner);
    FNotifier->FreeNotification(owner);
    ScanOwner(owner);
    AttachAll();
}

void TScrollComponentList::Rescan() {
    for (vcl::TComponent* owner : FOwners) ScanOwner(owner);
    AttachAll();
}

// An entry for class B gets the buckets of B and of every class derived from it, bucket by bucket
// in the index's order, then in indexing order within each bucket.
std::vector<vcl::TComponent*> TScrollComponentList::Matching(const rtl::TMetaClass& baseClass) const {
    std::vector<vcl::TComponent*> result;
    for (const auto& [key, bucket] : FClassIndex)
        if (bucket.Class->InheritsFrom(baseClass))
            result.insert(result.end(), bucket.Components.begin(), bucket.Components.end());
    return result;
}

void TScrollComponentList::AttachAll() {
    for (TScrollComponent* entry : FEntries) entry->Reattach(Matching(entry->FClass));
}

// Only the index and the owner list are cleaned here; the entry lists are cleaned by the freed
// component's own watcher.
void TScrollComponentList::Forget(vcl::TComponent* component) {
    FOwners.erase(std::remove(FOwners.begin(), FOwners.end(), component), FOwners.end());
    const auto indexed = FIndexed.find(component);
    if (indexed == FIndexed.end()) return;
    // The class was noted when indexing: a component being destroyed already answers
    // ClassType() as its base.
    const auto bucket = FClassIndex.find(ClassKey(*indexed->second));
    FIndexed.erase(indexed);
    if (bucket == FClassIndex.end()) return;
    auto& list = bucket->second.Components;
    list.erase(std::remove(list.begin(), list.end(), component), list.end());
    // An emptied bucket is dropped, so Matching no longer visits its class.
    if (list.empty()) FClassIndex.erase(bucket);
}

// Creates the entry for the class when absent; the list owns it through FEntries. A null handler
// only creates the entry, and a handler whose code is already listed is not added again.
void TScrollComponentList::Subscribe(const rtl::TMetaClass& baseClass, const TOnComponentsScrollEvent& handler) {
    TScrollComponent* entry = FindEntry(baseClass);
    if (!entry) entry = new TScrollComponent(this, baseClass);
    if (!handler) return;
    auto& handlers = entry->FHandlers;
    if (std::none_of(handlers.begin(), handlers.end(), [&](const auto& h) { return h.SameCode(handler); }))
        handlers.push_back(handler);
}

// The entry stays even when its last handler is removed.
void TScrollComponentList::Unsubscribe(const rtl::TMetaClass& baseClass, const TOnComponentsScrollEvent& handler) {
    TScrollComponent* entry = FindEntry(baseClass);
    if (!entry) return;
    auto& handlers = entry->FHandlers;
    const auto it = std::find_if(handlers.begin(), handlers.end(), [&](const auto& h) { return h.SameCode(handler); });
    if (it != handlers.end()) handlers.erase(it);
}

// Snapshots of the entries, components and handlers let handlers free components or entries while
// delivery runs; each is checked again before use.
void TScrollComponentList::Deliver() {
    if (OnBeforeDeliver) OnBeforeDeliver(this);
    const auto entries = FEntries;
    for (TScrollComponent* entry : entries) {
        if (std::find(FEntries.begin(), FEntries.end(), entry) == FEntries.end()) continue;
        const auto components = entry->FComponents;
        const auto handlers = entry->FHandlers;
        for (vcl::TComponent* component : components)
            for (const auto& handler : handlers) {
                // A handler may free a component (it leaves the entry) or the entry itself.
                if (std::find(FEntries.begin(), FEntries.end(), entry) == FEntries.end()) break;
                // A component that has left the entry gets none of its remaining handlers.
                if (entry->IndexOf(component) == -1) break;
                handler(component);
            }
    }
    if (OnAfterDeliver) OnAfterDeliver(this);
}
