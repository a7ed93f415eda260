/*
 * Builds lists of database items from data sets, each item identified by a Variant array of key
 * values, with optional duplicate filtering. TDBItem holds the ID array, a name and a caption;
 * TDBItemList owns its items, loads them from one data set or from every detail record under each
 * master record, and reports progress every hundred records with a cancel check. TDBItemListEx
 * replaces the linear duplicate test with a sorted TCardinalList of CRC-32 style hashes over the
 * ID bytes produced by ElementBytes. TCollectScope puts the data sets back at their bookmarks even
 * when loading fails.
 */
#include "ComUnits/uItemID.h"

#include "ComUnits/uComFunctions.h"
#include "db/ClientDataSet.h"
#include "res/Ucomresources.h"
#include "rtl/Cp1251.h"
#include "rtl/Exceptions.h"
#include "rtl/FloatToText.h"
#include "rtl/Format.h"
#include "rtl/FormatSettings.h"
#include "rtl/Strings.h"
#include "rtl/Utf8.h"

#include <array>
#include <cstring>

namespace {

constexpr const char* kItemIDUnit = "COMUNITS/uItemID";

// Identities in lists for the server: a card number keeps all sixteen digits, and a
// fraction is written with ".".
std::string NumberText(double v) {
    rtl::TFormatSettings fs = rtl::FormatSettings();
    fs.DecimalSeparator = ".";
    return rtl::IdentityToStr(v, fs);
}

std::string ElementText(const rtl::Variant& v) {
    // Floating and currency values use IdentityToStr so long identities keep their digits;
    // integers and strings use their plain text.
    return v.IsNumeric() && !v.IsOrdinal() ? rtl::IdentityToStr(v.AsDouble()) : v.AsString();
}

// The reflected CRC-32 table for polynomial 0xEDB88320, built once on first use.
const std::array<std::uint32_t, 256>& CrcTable() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

template <class T>
void PutBytes(std::string& buf, T value) {
    char b[sizeof(T)];
    // Copies the value's bytes as they lie in memory, so the hash bytes are little-endian.
    std::memcpy(b, &value, sizeof(T));  // the platforms this runs on are little-endian
    buf.append(b, sizeof(T));
}

void ElementBytes(std::string& buf, const rtl::Variant& v) {
    switch (v.VarType()) {
    case rtl::varSmallint: PutBytes(buf, static_cast<std::int16_t>(v.AsInteger())); break;
    case rtl::varWord: PutBytes(buf, static_cast<std::uint16_t>(v.AsInteger())); break;
    case rtl::varBoolean: PutBytes(buf, static_cast<std::int16_t>(v.AsBoolean() ? -1 : 0)); break;  // a 16-bit Boolean
    case rtl::varInteger: PutBytes(buf, static_cast<std::int32_t>(v.AsInteger())); break;
    case rtl::varLongWord: PutBytes(buf, static_cast<std::uint32_t>(v.AsInt64())); break;
    case rtl::varSingle: PutBytes(buf, static_cast<float>(v.AsDouble())); break;
    case rtl::varDouble: case rtl::varDate: PutBytes(buf, v.AsDouble()); break;
    case rtl::varCurrency: PutBytes(buf, v.AsCurrency().Scaled); break;
    case rtl::varInt64: case rtl::varUInt64: PutBytes(buf, v.AsInt64()); break;
    case rtl::varShortInt: PutBytes(buf, static_cast<std::int8_t>(v.AsInteger())); break;
    case rtl::varByte: PutBytes(buf, static_cast<std::uint8_t>(v.AsInteger())); break;
    // Narrow strings are hashed in their code page 1251 bytes, not in UTF-8.
    case rtl::varString: buf += rtl::Utf8ToCp1251(v.AsString()); break;
    case rtl::varOleStr:
    case rtl::varUString: {
        const std::string s = v.AsString();
        std::size_t pos = 0;
        while (pos < s.size()) {
            char32_t cp = rtl::Utf8Next(s, pos);
            // Characters above the basic plane become a UTF-16 surrogate pair. Example U+1F600:
            // 0xF600 after subtracting, high 0xD800+0x3D = 0xD83D, low 0xDC00+0x200 = 0xDE00.
            if (cp >= 0x10000) {
                cp -= 0x10000;
                PutBytes(buf, static_cast<std::uint16_t>(0xD800 + (cp >> 10)));
                PutBytes(buf, static_cast<std::uint16_t>(0xDC00 + (cp & 0x3FF)));
            } else {
                PutBytes(buf, static_cast<std::uint16_t>(cp));
            }
        }
        break;
    }
    default: break;  // empty, null and objects add nothing
    }
}

}  // namespace

// ------------------------------------------------------------------ TDBItem

TDBItem::TDBItem() : IsNumeric(true), IsAll(true), ID(rtl::VarArrayOf({rtl::Variant(-1)})) {}

TDBItem::TDBItem(const std::string& name, double id) : IsNumeric(true), ID(rtl::VarArrayOf({rtl::Variant(id)})), Name(name) {}

// A non-array is reported through ShowKindBoxActive but still stored, so GetID on this item throws
// later.
TDBItem::TDBItem(const rtl::Variant& mas) : ID(mas) {
    if (!mas.IsArray()) ShowKindBoxActive("TDBItem.Create(const mas: Variant): \r mas is not an array", 1);
}

TDBItem::TDBItem(const rtl::Variant& mas, const std::string& name) : TDBItem(mas) { Name = name; }

// Caption is copied from the source's GetCaption, so a derived caption becomes a fixed one in the
// copy.
void TDBItem::Assign(const TDBItem& source) {
    ID = source.ID;
    Name = source.Name;
    IsAll = source.IsAll;
    Caption = source.GetCaption();
}

// Only the first element of the ID array counts as the numeric identity.
double TDBItem::GetID() const {
    if (ID.IsEmpty()) throw rtl::Exception("TDBItem.GetID: \rVarIsEmpty");
    if (!ID.IsArray()) throw rtl::Exception("TDBItem.GetID: Param is not array");
    const std::vector<rtl::Variant>& items = ID.Items();
    if (items.empty()) throw rtl::Exception("TDBItem.GetID: no elements in array");
    return items[0].AsDouble();
}

// An explicit Caption wins; otherwise a numeric item shows "[" + its ID text + "] " + Name.
std::string TDBItem::GetCaption() const {
    if (!Caption.empty()) return Caption;
    if (IsNumeric) return rtl::Format("[%s] %s", {rtl::IdentityToStr(GetID()), Name});
    return Name;
}

// Every ID element is followed by a space, so IDs 1 and 2 give "[1 2 ] Name".
std::string TDBItem::GetText() const {
    std::string ids;
    if (ID.IsArray())
        for (const rtl::Variant& e : ID.Items()) ids += ElementText(e) + " ";
    else
        ids = ID.AsString();
    return rtl::Format("[%s] %s", {ids, Name});
}

// Builds the byte image of every element in order and runs CRC-32 over it; an empty or unhashable
// ID gives 0xFFFFFFFF. Errors are shown and then rethrown.
std::uint32_t DBItemHash(const rtl::Variant& id) {
    std::string buf;
    try {
        if (id.IsArray())
            for (const rtl::Variant& e : id.Items()) ElementBytes(buf, e);
        else
            ElementBytes(buf, id);
    } catch (const std::exception& e) {
        ShowKindBoxActive(std::string("Error - ") + e.what(), 1);
        throw;
    }
    std::uint32_t crc = 0xFFFFFFFFu;
    const auto& table = CrcTable();
    for (unsigned char c : buf) crc = table[(crc ^ c) & 0xFF] ^ (crc >> 8);
    return crc;  // no final complement
}

// ------------------------------------------------------------------ TCardinalList

bool TCardinalList::Find(std::uint32_t value, int& index) const {
    // Binary search over the sorted values; when absent, index is where the value would be
    // inserted to keep the order.
    int lo = 0, hi = Count() - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const std::uint32_t v = values_[static_cast<std::size_t>(mid)];
        if (v < value) lo = mid + 1;
        else if (v > value) hi = mid - 1;
        else {
            index = mid;
            return true;
        }
    }
    index = lo;
    return false;
}

// Returns true when the value was already present and false after inserting it. Capacity grows 0,
// 4, 8, 12, 28, 44, 60, 76, 95.
bool TCardinalList::Add(std::uint32_t value, int& index) {
    if (Find(value, index)) return true;
    if (Count() == capacity_) {
        capacity_ += capacity_ > 64 ? capacity_ / 4 : (capacity_ > 8 ? 16 : 4);
        values_.reserve(static_cast<std::size_t>(capacity_));
    }
    values_.insert(values_.begin() + index, value);
    return false;
}

// Releases the storage too, so growth starts again from 4.
void TCardinalList::Clear() {
    values_.clear();
    values_.shrink_to_fit();
    capacity_ = 0;
}

// ------------------------------------------------------------------ TDBItemList

TDBItemList::TDBItemList() = default;
TDBItemList::~TDBItemList() = default;

// On false the item is neither listed nor owned by the list, so the caller must keep or free it;
// on true the list owns it.
bool TDBItemList::Add(TDBItem* item) {
    if (Contains(item)) return false;
    item->Owner = this;
    items_.emplace_back(item);
    return true;
}

// Array IDs match when each element of the listed array equals the item's element at the same
// place; extra trailing elements of the item are not compared. Scalar IDs are compared directly,
// and an array never matches a scalar.
bool TDBItemList::Contains(const TDBItem* item) {
    for (const auto& listed : items_) {
        if (listed->ID.IsArray() && item->ID.IsArray()) {
            const auto& a = listed->ID.Items();
            const auto& b = item->ID.Items();
            bool same = true;
            for (std::size_t i = 0; i < a.size() && same; ++i)
                same = i < b.size() && rtl::VarCompareValue(a[i], b[i]) == rtl::TVariantRelationship::vrEqual;
            if (same) return true;
        } else if (!listed->ID.IsArray() && !item->ID.IsArray() &&
                   rtl::VarCompareValue(listed->ID, item->ID) == rtl::TVariantRelationship::vrEqual) {
            return true;
        }
    }
    return false;
}

// Deletes the owned items and drops the all-selected mark.
void TDBItemList::Clear() {
    items_.clear();
    AllSelected = false;
}

// Throws EListError for any index outside 0..Count()-1.
TDBItem* TDBItemList::Items(int index) const {
    if (index < 0 || index >= Count()) throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
    return items_[static_cast<std::size_t>(index)].get();
}

// Joins element ind of every item's ID array with commas: strings as they are, empty or null as
// nothing, numbers with "." as decimal separator. Example: IDs [5,"a"] and [7,"b"] with ind 0 give
// "5,7".
std::string TDBItemList::GetsParamList(int ind) const {
    std::string out;
    for (const auto& item : items_) {
        rtl::Assert(item->ID.IsArray(), "TDBItemList.GetsParamList: Param is not VarArray", kItemIDUnit, __LINE__);
        const auto& e = item->ID.Items();
        rtl::Assert(ind >= 0 && ind < static_cast<int>(e.size()),
                    "TDBItemList.GetsParamList: Incorrect index ind = " + std::to_string(ind) + "\r\n", kItemIDUnit, __LINE__);
        const rtl::Variant& v = e[static_cast<std::size_t>(ind)];
        if (!out.empty()) out += ",";
        out += v.IsString() ? v.AsString() : (v.IsClear() ? std::string() : NumberText(v.AsDouble()));
    }
    return out;
}

// Uses GetID, so an item without an ID array throws.
std::string TDBItemList::GetIDList() const {
    std::string out;
    for (const auto& item : items_) out += (out.empty() ? "" : ",") + NumberText(item->GetID());
    return out;
}

std::string TDBItemList::GetAllCaption() const { return TranslateAplText(rstrAll); }

namespace {

// Returns to the bookmark, also on failure; with disable, the data set's controls stay
// quiet meanwhile (not for a master whose details must follow it).
class TCollectScope {
public:
    // The bookmark is taken before any movement, so it marks the caller's record.
    TCollectScope(db::TDataSet* ds, bool disable) : ds_(ds), mark_(ds->GetBookmark()), disable_(disable) {
        if (disable_) ds_->DisableControls();
    }
    // Errors while returning are swallowed because a destructor must not throw; controls are
    // enabled again in every case.
    ~TCollectScope() {
        try {
            if (ds_->BookmarkValid(mark_)) ds_->GotoBookmark(mark_);
        } catch (...) {
        }
        if (disable_) ds_->EnableControls();
    }
    const db::TBookmark& Mark() const { return mark_; }

private:
    db::TDataSet* ds_;
    db::TBookmark mark_;
    bool disable_;
};

}  // namespace

// Returns the step text so each StepProgress shows the same loading message.
std::string TDBItemList::OpenProgress(const char* missing) {
    const std::string loading = TranslateAplText(rstr_act_DataLoading) + "...";
    GetIProgressEx(FIProgress, TranslateAplText(rstrLoading), loading, 0, 5);
    rtl::Assert(static_cast<bool>(FIProgress), missing, kItemIDUnit, __LINE__);
    return loading;
}

// A false from Step means the user cancelled: the window is dropped first, then the loading is
// broken off.
void TDBItemList::StepProgress(const std::string& text) {
    if (FIProgress->Step(text)) return;
    FIProgress.Reset();
    RaiseUserBreak();
}

void TDBItemList::FinishProgress() {
    if (!FIProgress) return;
    // The last step hears a cancel pressed since the last hundred records (a short list
    // takes no step on the way); the window goes with the loading it stands for, so it
    // does not stay on screen over the rest of the run, and after it, as long as the list lives.
    StepProgress(TranslateAplText(rstr_act_DataCounting) + ": " + std::to_string(Count()));
    FIProgress.Reset();
}

// Every record gives an item, with no duplicate check, and no hashes are recorded. CurrentItem is
// built from the record current before the loop moves the cursor.
void TDBItemList::DBItemOfDataSet(db::TDataSet* inDataSet, const TDBItemCreation& creation) {
    rtl::Assert(inDataSet != nullptr, "TDBItem.DBItemOfDataSet: AInDataSet = nil", kItemIDUnit, __LINE__);
    rtl::Assert(static_cast<bool>(creation), "TDBItem.DBItemOfDataSet: ADBItemCreation = nil", kItemIDUnit, __LINE__);
    const std::string loading = OpenProgress("TDBItemList.DBItemOfDataSet: FIProgress is not created");
    {
        TCollectScope scope(inDataSet, true);
        CurrentItem.reset(creation(inDataSet));
        int n = 0;
        for (inDataSet->First(); !inDataSet->Eof(); inDataSet->Next()) {
            TDBItem* item = creation(inDataSet);
            item->Owner = this;
            items_.emplace_back(item);
            if (++n % 100 == 0) StepProgress(loading);
        }
    }
    FinishProgress();
}

// The detail scope is built first, so it is destroyed last and the detail returns to its bookmark
// after the master has.
void TDBItemList::DBItemsOfGroup(db::TDataSet* masterDataSet, db::TDataSet* detailDataSet, const std::string& keyFields,
                                 const TDBItemCreation& creation) {
    rtl::Assert(masterDataSet != nullptr, "TDBItem.DBItemsOfGroup: AMasterDataSet = nil", kItemIDUnit, __LINE__);
    rtl::Assert(detailDataSet != nullptr, "TDBItem.DBItemsOfGroup: ADetailDataSet = nil", kItemIDUnit, __LINE__);
    rtl::Assert(static_cast<bool>(creation), "TDBItem.DBItemsOfGroup: ADBItemCreation = nil", kItemIDUnit, __LINE__);
    const std::string loading = OpenProgress("uComFunctions.DBItemOfDataSet: FIProgress is not created");
    {
        TCollectScope detailScope(detailDataSet, false);
        TCollectScope masterScope(masterDataSet, false);
        CurrentItem.reset(creation(detailDataSet));
        // The duplicate filter: an in-memory table with a unique index over the keys.
        auto* seen = vcl::Create<db::TClientDataSet>(nullptr);
        std::unique_ptr<db::TClientDataSet, void (*)(db::TClientDataSet*)> hold(seen, [](db::TClientDataSet* c) { rtl::TObject::Free(c); });
        seen->FieldDefs().Add("RCHECK", db::TFieldType::ftString, 1);
        std::vector<std::string> keys;
        const auto keyList = CommaTextToList(keyFields);
        for (const std::string& k : *keyList) {
            const std::string key = rtl::Trim(k);
            if (key.empty()) continue;
            db::TField* f = detailDataSet->FindField(key);
            rtl::Assert(f != nullptr, "TDBItem.DBItemsOfGroup: field " + detailDataSet->Name() + "." + key + " = nil", kItemIDUnit, __LINE__);
            seen->FieldDefs().Add(key, f->DataType(), f->Size());
            keys.push_back(key);
        }
        seen->CreateDataSet();
        if (!keys.empty()) {
            std::string list;
            for (const std::string& k : keys) list += (list.empty() ? "" : ";") + k;
            seen->AddIndex("Unique_Index", list, db::ixUnique);
            seen->SetIndexName("Unique_Index");
        }
        int counted = 0;
        for (masterDataSet->First(); !masterDataSet->Eof(); masterDataSet->Next()) {
            for (detailDataSet->First(); !detailDataSet->Eof(); detailDataSet->Next()) {
                ++counted;
                seen->Append();
                seen->FieldByName("RCHECK")->SetAsString("+");
                for (const std::string& k : keys) seen->FieldByName(k)->SetAsVariant(detailDataSet->FieldByName(k)->GetAsVariant());
                try {
                    seen->Post();
                } catch (const db::EDatabaseError&) {
                    seen->Cancel();  // a key met before
                    continue;
                }
                TDBItem* item = creation(detailDataSet);
                item->Owner = this;
                items_.emplace_back(item);
            }
            if (counted >= 100) {
                counted -= 100;
                StepProgress(loading);
            }
        }
        // The master goes back to its record by position too (a re-read master keeps its place).
        if (masterDataSet->BookmarkValid(masterScope.Mark())) GotoBookmarkEx(masterDataSet, masterScope.Mark());
    }
    FinishProgress();
}

// ------------------------------------------------------------------ TDBItemListEx

bool TDBItemListEx::Contains(const TDBItem* item) {
    // Records the hash as a side effect, so the first call for an ID answers false and later calls
    // for an equal ID answer true.
    int index = 0;
    return Hashes.Add(DBItemHash(item->ID), index);
}

// The hashes are cleared with the items so earlier IDs are no longer taken for duplicates.
void TDBItemListEx::Clear() {
    TDBItemList::Clear();
    Hashes.Clear();
}
