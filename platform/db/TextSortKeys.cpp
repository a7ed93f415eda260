/*
 * Gives each distinct text met in a column a numeric id and, through Rank, a place in sort-key
 * order, so rows can be compared by number. idOfRow_ caches each row's id, ids_ maps a text to its
 * id, and keys_ holds the AppendSortKey output for each id. Rank fills rank_ for the ids known at
 * that moment.
 */
#include "db/TextSortKeys.h"

#include "db/Collation.h"

#include <algorithm>

namespace db {

TTextSortKeys::Id TTextSortKeys::IdOf(const TRecordStore& store, Row row, int col) {
    if (row < idOfRow_.size() && idOfRow_[row] != kUnknown) return idOfRow_[row];
    // Grown to at least RowCount, so later rows do not resize it again. kUnknown marks rows not
    // looked up yet.
    if (row >= idOfRow_.size()) idOfRow_.resize(std::max<std::size_t>(row + 1, store.RowCount()), kUnknown);
    const std::string_view text = store.Text(row, col);
    auto it = ids_.find(text);
    if (it == ids_.end()) {
        std::string key;
        AppendSortKey(key, text, ignoreCase_);
        keys_.push_back(std::move(key));
        it = ids_.emplace(std::string(text), static_cast<Id>(keys_.size() - 1)).first;
        // Re-ranks once keys reach twice the ranked count plus 64, so the sort cost is spread over
        // many new texts.
        if (keys_.size() >= 2 * static_cast<std::size_t>(ranked_) + 64) Rank();
    }
    return idOfRow_[row] = it->second;
}

// Sorts ids by key; equal keys share a place. E.g. keys "b", "a", "b" get ranks 1, 0, 1.
void TTextSortKeys::Rank() {
    std::vector<Id> byKey(keys_.size());
    for (Id i = 0; i < byKey.size(); ++i) byKey[i] = i;
    std::sort(byKey.begin(), byKey.end(), [this](Id a, Id b) { return keys_[a] < keys_[b]; });
    rank_.assign(keys_.size(), 0);
    Id place = 0;
    for (std::size_t i = 0; i < byKey.size(); ++i) {
        if (i > 0 && keys_[byKey[i]] != keys_[byKey[i - 1]]) ++place;
        rank_[byKey[i]] = place;
    }
    ranked_ = static_cast<Id>(keys_.size());
}

void TTextSortKeys::Clear() noexcept {
    idOfRow_.clear();
    ids_.clear();
    keys_.clear();
    rank_.clear();
    ranked_ = 0;
}

std::size_t TTextSortKeys::MemoryBytes() const noexcept {
    std::size_t n = idOfRow_.capacity() * sizeof(Id) + rank_.capacity() * sizeof(Id) +
                    keys_.capacity() * sizeof(std::string) + ids_.bucket_count() * sizeof(void*);
    for (const std::string& k : keys_) n += k.capacity();
    for (const auto& [text, id] : ids_) n += text.capacity() + sizeof(std::string) + sizeof(Id) + 2 * sizeof(void*);
    return n;
}

}  // namespace db
