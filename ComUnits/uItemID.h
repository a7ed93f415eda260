// Items: the selected objects a report covers (cards, clients, service points …), each an
// identity of one or more database values with a name; lists of them collected from the
// ticked records of a grid, with duplicates removed, and turned into the comma texts the
// server receives.
#pragma once

#include "ComUnits/uComFormLibInt.h"
#include "db/DataSet.h"
#include "rtl/Interface.h"
#include "rtl/Object.h"
#include "rtl/StringList.h"
#include "rtl/Variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TDBItemList;

class TDBItem : public rtl::TObject {
public:
    // The "all" item: ID [-1], no name, numeric.
    TDBItem();
    TDBItem(const std::string& name, double id);
    // A copy of the identity array; a value that is no array is shown as a message and kept.
    explicit TDBItem(const rtl::Variant& mas);
    TDBItem(const rtl::Variant& mas, const std::string& name);

    // Copies ID, Name and IsAll; Caption becomes the source's GetCaption.
    void Assign(const TDBItem& source);
    // Element 0 of ID as a number. Raises "TDBItem.GetID: \rVarIsEmpty", "TDBItem.GetID:
    // Param is not array" or "TDBItem.GetID: no elements in array".
    double GetID() const;
    // Caption when set; "[id] name" for a numeric item; else Name.
    virtual std::string GetCaption() const;
    // "[e1 e2 … ] name": every ID element followed by a blank.
    virtual std::string GetText() const;

    TDBItemList* Owner = nullptr;
    bool IsNumeric = false;
    std::string Caption;
    std::string FindText;
    bool IsAll = false;
    rtl::Variant ID;
    std::string Name;
};

// Reads the current record of the data set and makes its item.
using TDBItemCreation = std::function<TDBItem*(db::TDataSet* dataSet)>;

// The hash of an identity: the complement of the standard CRC-32 over the elements'
// bytes (numbers little-endian at their width, wide texts as UTF-16, narrow texts as
// their bytes); an empty buffer gives FFFFFFFF.
std::uint32_t DBItemHash(const rtl::Variant& id);

// Sorted unsigned 32-bit values without duplicates.
class TCardinalList {
public:
    // Binary search; when absent, index is where the value would go.
    bool Find(std::uint32_t value, int& index) const;
    // Inserts an absent value at its place; answers whether it existed.
    bool Add(std::uint32_t value, int& index);
    void Clear();
    int Count() const noexcept { return static_cast<int>(values_.size()); }
    int Capacity() const noexcept { return capacity_; }
    std::uint32_t Values(int index) const { return values_.at(static_cast<std::size_t>(index)); }

private:
    std::vector<std::uint32_t> values_;
    int capacity_ = 0;
};

class TDBItemList : public rtl::TObject {
public:
    TDBItemList();
    ~TDBItemList() override;
    TDBItemList(const TDBItemList&) = delete;
    TDBItemList& operator=(const TDBItemList&) = delete;

    // Appends the item (and becomes its owner) unless Contains answers true; then
    // nothing happens and the caller keeps the item. Answers whether it was added.
    bool Add(TDBItem* item);
    // Whether an item with an equal ID is listed.
    virtual bool Contains(const TDBItem* item);
    // Frees the items and clears AllSelected.
    virtual void Clear();
    int Count() const noexcept { return static_cast<int>(items_.size()); }
    TDBItem* Items(int index) const;

    // Element ind of every item's ID joined by ","; texts as they are, numbers with ".".
    std::string GetsParamList(int ind) const;
    // GetID of every item with "." as separator, joined by ",".
    std::string GetIDList() const;
    // The text of rstrAll.
    std::string GetAllCaption() const;

    // One item per record of the data set (no duplicate check), with a progress window;
    // CurrentItem is made from the record the cursor was on. A cancel raises the user break.
    void DBItemOfDataSet(db::TDataSet* inDataSet, const TDBItemCreation& creation);
    // The detail records of every master record, each key (keyFields, comma-separated)
    // once.
    void DBItemsOfGroup(db::TDataSet* masterDataSet, db::TDataSet* detailDataSet, const std::string& keyFields,
                        const TDBItemCreation& creation);

    rtl::TStringList FieldNames;
    std::unique_ptr<TDBItem> CurrentItem;
    bool AllSelected = false;
    int PosSubParam = -1;

protected:
    std::vector<std::unique_ptr<TDBItem>> items_;
    rtl::IPtr<IProgress_001> FIProgress;

private:
    // Opens the progress window (failing the assertion `missing` without one); answers the loading text.
    std::string OpenProgress(const char* missing);
    // One step on; a cancel releases the window and raises the user break.
    void StepProgress(const std::string& text);
    // The end of the loading: the count of items shown, a cancel heard, the window closed.
    void FinishProgress();
};

class TDBItemListEx : public TDBItemList {
public:
    // Records the ID's hash; answers whether it was there already (alike hashes count as
    // duplicates).
    bool Contains(const TDBItem* item) override;
    void Clear() override;

    TCardinalList Hashes;
};
