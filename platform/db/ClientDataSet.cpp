/*
 * Keeps a data set's records in a record store it owns and adds ordering, unique keys and a
 * master-detail range through the hooks of TDataSet. CreateDataSet defines the store and opens;
 * InternalOpen builds the sort keys from IndexFieldNames or from the named index definition, and
 * each definition with ixUnique or ixPrimary gets a map from row key to row that is filled on
 * first use. A post runs CheckPostRecord, which works out the pending and old keys, and then
 * RecordStored, which moves the row to its new key; RecordDeleting drops a row's key. The master
 * link calls MasterChanged, which clears the cached range keys that InRange compares each row
 * against.
 */
#include "db/ClientDataSet.h"

#include "db/Collation.h"
#include "rtl/Strings.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace db {

// Exposes IndexFieldNames and IndexName as properties, each with its setter, so setting either
// goes through SwitchIndex.
RTL_DEFINE_CLASS(TClientDataSet, TDataSet,
                 rtl::Prop<TClientDataSet>("IndexFieldNames", &TClientDataSet::IndexFieldNames,
                                           &TClientDataSet::SetIndexFieldNames),
                 rtl::Prop<TClientDataSet>("IndexName", &TClientDataSet::IndexName, &TClientDataSet::SetIndexName))

namespace {

// Splits on ';', trims each part and drops the empty ones, so "A; ;B;" gives {"A", "B"} and ""
// gives nothing. The loop runs while start <= size, so a last part with no ';' after it is still
// taken.
std::vector<std::string> SplitNames(const std::string& names) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= names.size()) {
        std::size_t end = names.find(';', start);
        if (end == std::string::npos) end = names.size();
        std::string n = rtl::Trim(std::string_view(names).substr(start, end - start));
        if (!n.empty()) out.push_back(std::move(n));
        start = end + 1;
    }
    return out;
}

bool Listed(const std::string& list, const std::string& name) {
    for (const auto& n : SplitNames(list))
        if (rtl::AnsiSameText(n, name)) return true;
    return false;
}

// Appends the value's raw bytes, so two keys match only when these bytes do; it is used for
// fixed-size numbers and for length prefixes.
void AppendKeyBytes(std::string& key, const void* data, std::size_t size) {
    key.append(static_cast<const char*>(data), size);
}

}  // namespace

TClientDataSet::TClientDataSet(vcl::TComponent* owner) : TDataSet(owner), masterLink_(*this) {}

TClientDataSet::~TClientDataSet() { masterLink_.SetDataSource(nullptr); }

void TClientDataSet::Notification(vcl::TComponent* component, vcl::TOperation operation) {
    TDataSet::Notification(component, operation);
    // When the master's data source is removed, the link lets go of it and keeps no pointer to it.
    if (operation == vcl::TOperation::opRemove && component == masterLink_.DataSource()) masterLink_.SetDataSource(nullptr);
}

void TClientDataSet::CreateDataSet() {
    if (Active()) Close();
    // Either field definitions or existing fields will do; with neither there is nothing to build
    // the store from.
    if (FieldDefs().Count() == 0 && FieldCount() == 0)
        throw EDatabaseError((Name().empty() ? std::string() : Name() + ": ") + "Field definitions are missing");
    DefineStore();
    // InternalOpen refuses to open unless this is set, and InternalClose clears it, so each reopen
    // needs another CreateDataSet.
    created_ = true;
    Open();
}

void TClientDataSet::InternalOpen() {
    if (!created_) throw EDatabaseError((Name().empty() ? std::string() : Name() + ": ") + "Missing data provider or data packet");
    BuildSortKeys();
    // The unique maps are only marked unbuilt here; CheckPostRecord fills each one on the first
    // post.
    for (auto& u : unique_) u.built = false;
}

void TClientDataSet::InternalClose() {
    // Closing a data set that has no provider discards its records.
    Store().Clear();
    ForgetSortKeys();
    for (auto& u : unique_) u.rows.clear(), u.built = false;
    created_ = false;
}

void TClientDataSet::EmptyDataSet() {
    if (!Active()) throw EDatabaseError((Name().empty() ? std::string() : Name() + ": ") + "Cannot perform this operation on a closed dataset");
    // Cancel first ends any insert or edit in progress, so no pending record is left pointing at a
    // cleared row.
    Cancel();
    Store().Clear();
    ForgetSortKeys();
    // With no rows left, the empty maps are already correct, so built is set true and no rebuild
    // is needed.
    for (auto& u : unique_) u.rows.clear(), u.built = true;
    Reorder();
    DataEvent(TDataEvent::deDataSetChange);
}

std::vector<TClientDataSet::TSortKey> TClientDataSet::KeysOf(const std::string& fields, const std::string& descFields,
                                                             const std::string& caseIns, TIndexOptions options) const {
    std::vector<TSortKey> keys;
    for (const auto& name : SplitNames(fields)) {
        TField* f = FieldByName(name);
        // The store column is FieldNo - 1 throughout, so a field whose FieldNo is not positive has
        // no column to sort on.
        if (f->FieldNo() <= 0)
            throw EDatabaseError((Name().empty() ? std::string() : Name() + ": ") + "Field '" + name +
                                 "' cannot be used in an index");
        // With ixDescending, a field is descending when DescFields is empty or lists it; without
        // ixDescending, the next line still makes a listed field descending. Options ixDescending
        // with DescFields "" makes every field descending; options 0 with DescFields "B" makes
        // only B descending.
        const bool desc = (options & ixDescending) && (descFields.empty() || Listed(descFields, name));
        const bool ci = (options & ixCaseInsensitive) || Listed(caseIns, name);
        keys.push_back(TSortKey{f, desc || (!(options & ixDescending) && Listed(descFields, name)), ci, nullptr});
    }
    return keys;
}

void TClientDataSet::BuildSortKeys() {
    sortKeys_.clear();
    unique_.clear();
    if (!indexFieldNames_.empty()) {
        // IndexFieldNames wins over IndexName, and a plain field list gives ascending,
        // case-sensitive keys.
        sortKeys_ = KeysOf(indexFieldNames_, {}, {}, 0);
    } else if (!indexName_.empty()) {
        const auto it = std::find_if(indexDefs_.begin(), indexDefs_.end(),
                                     [&](const TIndexDef& d) { return rtl::AnsiSameText(d.Name, indexName_); });
        if (it == indexDefs_.end())
            throw EDatabaseError((Name().empty() ? std::string() : Name() + ": ") + "Index '" + indexName_ + "' not found");
        sortKeys_ = KeysOf(it->Fields, it->DescFields, it->CaseInsFields, it->Options);
    }
    for (TSortKey& k : sortKeys_)
        if (Store().Kind(k.field->FieldNo() - 1) == TColumnKind::Text) k.texts = std::make_shared<TTextSortKeys>(k.ignoreCase);
    // Every unique or primary definition is checked, whichever index is active. Its keys pass no
    // DescFields, and only ixCaseInsensitive is kept from its options.
    for (const TIndexDef& d : indexDefs_)
        if (d.Options & (ixUnique | ixPrimary)) {
            TUniqueIndex u;
            u.keys = KeysOf(d.Fields, {}, d.CaseInsFields, d.Options & ixCaseInsensitive);
            unique_.push_back(std::move(u));
        }
}

void TClientDataSet::SwitchIndex(const std::string& fieldNames, const std::string& indexName) {
    if (fieldNames == indexFieldNames_ && indexName == indexName_) return;
    // A closed data set only records the choice; the keys are built on open, and an unknown index
    // name raises only then.
    if (!Active()) {
        indexFieldNames_ = fieldNames;
        indexName_ = indexName;
        rangeValid_ = false;
        return;
    }
    CheckBrowseMode();
    std::string savedFields = std::exchange(indexFieldNames_, fieldNames);
    std::string savedName = std::exchange(indexName_, indexName);
    // The old keys and unique maps are moved aside so that a failed build can put them back
    // unchanged.
    std::vector<TSortKey> savedKeys = std::move(sortKeys_);
    std::vector<TUniqueIndex> savedUnique = std::move(unique_);
    rangeValid_ = false;
    try {
        BuildSortKeys();
    } catch (...) {
        indexFieldNames_ = std::move(savedFields);
        indexName_ = std::move(savedName);
        sortKeys_ = std::move(savedKeys);
        unique_ = std::move(savedUnique);
        throw;
    }
    // The detail range follows the new index's fields.
    Reorder();
    DataEvent(TDataEvent::deDataSetChange);
}

void TClientDataSet::SetIndexFieldNames(const std::string& names) {
    // Setting a field list clears IndexName, while an empty list keeps the current IndexName;
    // SetIndexName below does the same the other way round.
    SwitchIndex(names, names.empty() ? indexName_ : std::string());
}

void TClientDataSet::SetIndexName(const std::string& name) {
    SwitchIndex(name.empty() ? indexFieldNames_ : std::string(), name);
}

std::string TClientDataSet::ActiveIndexFields() const {
    if (!indexFieldNames_.empty()) return indexFieldNames_;
    for (const TIndexDef& d : indexDefs_)
        if (!indexName_.empty() && rtl::AnsiSameText(d.Name, indexName_)) return d.Fields;
    return {};
}

void TClientDataSet::ForgetSortKeys() noexcept {
    for (TSortKey& k : sortKeys_)
        if (k.texts) k.texts->Clear();
}

void TClientDataSet::RowWritten(TRecordStore::Row row) {
    for (TSortKey& k : sortKeys_)
        if (k.texts) k.texts->Forget(row);
}

void TClientDataSet::InternalRefresh() {
    // Clearing rangeValid_ makes the master values be read again on the next range check.
    rangeValid_ = false;
    TDataSet::InternalRefresh();
}

void TClientDataSet::AddIndex(const std::string& name, const std::string& fields, TIndexOptions options,
                              const std::string& descFields, const std::string& caseInsFields) {
    for (const auto& d : indexDefs_)
        if (rtl::AnsiSameText(d.Name, name)) throw EDatabaseError("Index '" + name + "' already exists");
    indexDefs_.push_back(TIndexDef{name, fields, options, descFields, caseInsFields});
    // On an open data set the new definition takes effect at once. If the current rows already
    // break a new unique key, BuildUnique raises, and the definition is removed and the keys are
    // rebuilt before the error goes on.
    if (Active()) {
        try {
            BuildSortKeys();
            for (auto& u : unique_) BuildUnique(u);
        } catch (...) {
            indexDefs_.pop_back();
            BuildSortKeys();
            throw;
        }
    }
}

void TClientDataSet::DeleteIndex(const std::string& name) {
    const auto it = std::find_if(indexDefs_.begin(), indexDefs_.end(), [&](const TIndexDef& d) { return rtl::AnsiSameText(d.Name, name); });
    if (it == indexDefs_.end()) throw EDatabaseError("Index '" + name + "' not found");
    // Removing the active index falls back to IndexFieldNames, which SetIndexName("") keeps.
    if (rtl::AnsiSameText(indexName_, name)) SetIndexName("");
    indexDefs_.erase(it);
    if (Active()) BuildSortKeys();
}

// Compares field by field in index order, and the first nonzero result decides, negated on a
// descending field. A null against 5 gives -1, or 1 on a descending field, so there nulls come
// last.
int TClientDataSet::CompareRows(TRecordStore::Row a, TRecordStore::Row b) const {
    const TRecordStore& s = Store();
    for (const TSortKey& k : sortKeys_) {
        const int col = k.field->FieldNo() - 1;
        const bool na = s.IsNull(a, col), nb = s.IsNull(b, col);
        int c = 0;
        if (na || nb) {
            c = na == nb ? 0 : (na ? -1 : 1);  // nulls first
        } else {
            switch (s.Kind(col)) {
            case TColumnKind::Int: {
                const auto x = s.Int(a, col), y = s.Int(b, col);
                c = x < y ? -1 : (x > y ? 1 : 0);
                break;
            }
            case TColumnKind::Float: {
                const double x = s.Float(a, col), y = s.Float(b, col);
                c = x < y ? -1 : (x > y ? 1 : 0);
                break;
            }
            // Text is compared through ids that the key's TTextSortKeys assigns and caches per
            // row.
            case TColumnKind::Text: c = k.texts->Compare(k.texts->IdOf(s, a, col), k.texts->IdOf(s, b, col)); break;
            case TColumnKind::Var: {
                // Var columns use VarCompareValue with the key's case option.
                const auto rel = rtl::VarCompareValue(s.Var(a, col), s.Var(b, col), k.ignoreCase);
                c = rel == rtl::TVariantRelationship::vrLessThan ? -1 : rel == rtl::TVariantRelationship::vrGreaterThan ? 1 : 0;
                break;
            }
            }
        }
        if (c != 0) return k.descending ? -c : c;
    }
    return 0;
}

// ------------------------------------------------------------------ unique indexes

std::string TClientDataSet::RowKey(const std::vector<TSortKey>& keys, TRecordStore::Row row) const {
    // Builds a byte string used only for equality: a null field adds '\0', any other field adds
    // '\1' and then its bytes. Text is prefixed with its 4-byte length, so "ab" then "c" differs
    // from "a" then "bc".
    const TRecordStore& s = Store();
    std::string key;
    for (const TSortKey& k : keys) {
        const int col = k.field->FieldNo() - 1;
        if (s.IsNull(row, col)) {
            key += '\0';
            continue;
        }
        key += '\1';
        switch (s.Kind(col)) {
        case TColumnKind::Int: { const auto v = s.Int(row, col); AppendKeyBytes(key, &v, sizeof v); break; }
        // Adding 0.0 turns -0.0 into +0.0, so the two zeros, which are equal as numbers, give the
        // same key bytes.
        case TColumnKind::Float: { const double v = s.Float(row, col) + 0.0; AppendKeyBytes(key, &v, sizeof v); break; }
        case TColumnKind::Text: {
            // Case-insensitive text is lowercased first, so "Abc" and "ABC" give the same key.
            const std::string t = k.ignoreCase ? rtl::AnsiLowerCase(s.Text(row, col)) : std::string(s.Text(row, col));
            const auto n = static_cast<std::uint32_t>(t.size());
            AppendKeyBytes(key, &n, sizeof n);
            key += t;
            break;
        }
        case TColumnKind::Var: {
            const std::string t = s.Var(row, col).AsString();
            const auto n = static_cast<std::uint32_t>(t.size());
            AppendKeyBytes(key, &n, sizeof n);
            key += t;
            break;
        }
        }
    }
    return key;
}

// Mirrors RowKey but reads the record buffer's fields. The two must stay byte for byte alike,
// because CheckPostRecord looks up a buffer key in a map filled with row keys.
std::string TClientDataSet::BufferKey(const std::vector<TSortKey>& keys) const {
    std::string key;
    for (const TSortKey& k : keys) {
        const TField& f = *k.field;
        if (f.IsNull()) {
            key += '\0';
            continue;
        }
        key += '\1';
        switch (Store().Kind(f.FieldNo() - 1)) {
        case TColumnKind::Int: { const std::int64_t v = CellInt(f); AppendKeyBytes(key, &v, sizeof v); break; }
        case TColumnKind::Float: { const double v = CellFloat(f) + 0.0; AppendKeyBytes(key, &v, sizeof v); break; }
        case TColumnKind::Text: {
            const std::string t = k.ignoreCase ? rtl::AnsiLowerCase(CellText(f)) : std::string(CellText(f));
            const auto n = static_cast<std::uint32_t>(t.size());
            AppendKeyBytes(key, &n, sizeof n);
            key += t;
            break;
        }
        case TColumnKind::Var: {
            const std::string t = CellVar(f).AsString();
            const auto n = static_cast<std::uint32_t>(t.size());
            AppendKeyBytes(key, &n, sizeof n);
            key += t;
            break;
        }
        }
    }
    return key;
}

void TClientDataSet::BuildUnique(TUniqueIndex& index) {
    index.rows.clear();
    const TRecordStore& s = Store();
    for (TRecordStore::Row r = 0; r < s.RowCount(); ++r) {
        if (s.IsDeleted(r)) continue;
        // On a duplicate key the map is emptied and built stays false, so the next post tries to
        // build it again.
        if (!index.rows.emplace(RowKey(index.keys, r), r).second) {
            index.rows.clear();
            throw EDatabaseError((Name().empty() ? std::string() : Name() + ": ") + "Key violation.");
        }
    }
    index.built = true;
}

// row is the store row being edited, or negative for an insert.
void TClientDataSet::CheckPostRecord(std::int64_t row) {
    for (TUniqueIndex& u : unique_) {
        if (!u.built) BuildUnique(u);
        u.pendingKey = BufferKey(u.keys);
        // For an insert oldKey is empty; for an edit it holds the row's current key, which
        // RecordStored then removes.
        u.oldKey = row >= 0 ? RowKey(u.keys, static_cast<TRecordStore::Row>(row)) : std::string();
        const auto it = u.rows.find(u.pendingKey);
        // A match with the row being edited is its own key and is not a violation.
        if (it != u.rows.end() && static_cast<std::int64_t>(it->second) != row)
            throw EDatabaseError((Name().empty() ? std::string() : Name() + ": ") + "Key violation.");
    }
}

void TClientDataSet::RecordStored(TRecordStore::Row row) {
    for (TUniqueIndex& u : unique_) {
        // Uses the keys CheckPostRecord just saved, so it must follow CheckPostRecord for the same
        // post. The old entry is erased only when it still maps to this row.
        if (!u.oldKey.empty()) {
            const auto it = u.rows.find(u.oldKey);
            if (it != u.rows.end() && it->second == row) u.rows.erase(it);
        }
        // Assigning rather than inserting replaces any existing entry for the new key.
        u.rows[u.pendingKey] = row;
        u.oldKey.clear();
    }
}

void TClientDataSet::RecordDeleting(TRecordStore::Row row) {
    for (TUniqueIndex& u : unique_) {
        // An unbuilt index holds no entries; it is filled from the store when next needed.
        if (!u.built) continue;
        const auto it = u.rows.find(RowKey(u.keys, row));
        if (it != u.rows.end() && it->second == row) u.rows.erase(it);
    }
}

// ------------------------------------------------------------------ master and detail

void TClientDataSet::SetMasterSource(TDataSource* source) {
    if (source == masterLink_.DataSource()) return;
    // The free notification moves from the old source to the new one, so Notification learns when
    // the current source goes away.
    if (masterLink_.DataSource()) masterLink_.DataSource()->RemoveFreeNotification(this);
    masterLink_.SetDataSource(source);
    if (source) source->FreeNotification(this);
    MasterChanged();
}

void TClientDataSet::SetMasterFields(const std::string& fields) {
    masterFields_ = fields;
    MasterChanged();
}

bool TClientDataSet::HasRange() const {
    return masterLink_.Active() && !masterFields_.empty();
}

const std::vector<TClientDataSet::TRangeKey>& TClientDataSet::RangeKeys() const {
    // Cached until a master change, an index switch or a refresh clears rangeValid_.
    if (!rangeValid_) {
        rangeKeys_.clear();
        const std::vector<std::string> master = SplitNames(masterFields_);
        const std::vector<std::string> detail = SplitNames(ActiveIndexFields());
        TDataSet* m = masterLink_.DataSet();
        // Master and index fields are paired by position, up to the shorter list: MasterFields
        // "ID" with the index "MASTER_ID;NAME" compares only MASTER_ID with ID.
        for (std::size_t i = 0; i < master.size() && i < detail.size(); ++i)
            rangeKeys_.push_back(TRangeKey{FieldByName(detail[i]), m->FieldByName(master[i])->GetAsVariant()});
        rangeValid_ = true;
    }
    return rangeKeys_;
}

bool TClientDataSet::InRange(TRecordStore::Row row) const {
    for (const TRangeKey& k : RangeKeys()) {
        const rtl::Variant have = RowValue(*k.field, row);
        // A null on either side leaves the row out, so a master record with a null key shows no
        // details.
        if (k.value.IsClear() || have.IsClear()) return false;
        if (rtl::VarCompareValue(have, k.value) != rtl::TVariantRelationship::vrEqual) return false;
    }
    return true;
}

void TClientDataSet::DoOnNewRecord() {
    // A new detail record belongs to the master's current record: its first index fields
    // take the master fields' values.
    if (HasRange()) {
        const std::vector<std::string> master = SplitNames(masterFields_);
        const std::vector<std::string> detail = SplitNames(ActiveIndexFields());
        TDataSet* m = masterLink_.DataSet();
        // Uses the same pairing by position as RangeKeys.
        for (std::size_t i = 0; i < master.size() && i < detail.size(); ++i)
            FieldByName(detail[i])->SetAsVariant(m->FieldByName(master[i])->GetAsVariant());
    }
    TDataSet::DoOnNewRecord();
}

void TClientDataSet::MasterChanged() {
    rangeValid_ = false;
    if (!Active()) return;
    // An edit or insert in progress goes through CheckBrowseMode before the view is rebuilt for
    // the new master record.
    if (State() == TDataSetState::dsEdit || State() == TDataSetState::dsInsert) CheckBrowseMode();
    RebuildView();
    First();
}

}  // namespace db
