#include "db/TextSortKeys.h"

#include "db/Collation.h"

#include <algorithm>

namespace db {

TTextSortKeys::Id TTextSortKeys::IdOf(const TRecordStore& store, Row row, int col) {
    if (row < idOfRow_.size() && idOfRow_[row] != kUnknown) return idOfRow_[row];
    if (row >= idOfRow_.size()) idOfRow_.resize(std::max<std::size_t>(row + 1, store.RowCount()), kUnknown);
    const std::string_view text = store.Text(row, col);
    auto it = ids_.find(text);
    if (it == ids_.end()) {
        std::string key;
        AppendSortKey(key, text, ignoreCase_);
        keys_.push_back(std::move(key));
        it = ids_.emplace(std::string(text), static_cast<Id>(keys_.size() - 1)).first;
    }
    return idOfRow_[row] = it->second;
}

void TTextSortKeys::Clear() noexcept {
    idOfRow_.clear();
    ids_.clear();
    keys_.clear();
}

std::size_t TTextSortKeys::MemoryBytes() const noexcept {
    std::size_t n = idOfRow_.capacity() * sizeof(Id) + keys_.capacity() * sizeof(std::string) +
                    ids_.bucket_count() * sizeof(void*);
    for (const std::string& k : keys_) n += k.capacity();
    for (const auto& [text, id] : ids_) n += text.capacity() + sizeof(std::string) + sizeof(Id) + 2 * sizeof(void*);
    return n;
}

}  // namespace db
