// The sort keys of one text column under an index: made once per distinct text and
// remembered per row, so sorting a million records, or posting one into its sorted
// place, collates each text once and then compares bytes.
#pragma once

#include "db/RecordStore.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace db {

class TTextSortKeys {
public:
    using Row = TRecordStore::Row;
    using Id = std::uint32_t;

    explicit TTextSortKeys(bool ignoreCase) : ignoreCase_(ignoreCase) {}

    // The key of the text in the row's cell (which must not be null).
    Id IdOf(const TRecordStore& store, Row row, int col);
    // <0, 0 or >0 as the first key's text sorts before, with or after the second's.
    int Compare(Id a, Id b) const noexcept {
        if (a == b) return 0;
        if (a < ranked_ && b < ranked_) return rank_[a] < rank_[b] ? -1 : (rank_[a] > rank_[b] ? 1 : 0);
        const int c = keys_[a].compare(keys_[b]);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // The row's text changed: its key is made again when next asked for.
    void Forget(Row row) noexcept {
        if (row < idOfRow_.size()) idOfRow_[row] = kUnknown;
    }
    // The store's rows were dropped.
    void Clear() noexcept;
    std::size_t MemoryBytes() const noexcept;

private:
    static constexpr Id kUnknown = ~Id{0};
    // Gives every key made so far its place among all of them, so two ranked keys compare
    // as two numbers. Done again whenever the keys have doubled since, which costs
    // O(k log k) over all k distinct texts.
    void Rank();

    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };

    bool ignoreCase_;
    std::vector<Id> idOfRow_;
    std::unordered_map<std::string, Id, Hash, std::equal_to<>> ids_;  // text → key
    std::vector<std::string> keys_;
    std::vector<Id> rank_;  // by key: its place in key order (equal keys share one)
    Id ranked_ = 0;         // keys below this have a rank
};

}  // namespace db
