// The order in which a data set's cursor meets its records, and which of them are in its
// view (those that pass the filter and the range). A counted B+-tree of row numbers: each
// node knows how many rows and how many visible rows lie below it, so the row at a
// position, the position of a row, an insertion at a position or at a sorted place, a
// removal and a change of visibility all cost O(log n). A data set that posts records
// one by one into a sorted or filtered order therefore stays O(n log n) overall.
//
// Reading positions in sequence (a cursor moving on, a loop over the view) is O(1)
// amortised: the last leaf read is remembered.
//
// Rows put in at their sorted place wait in a batch until something asks where a row is
// or which row is where; the batch is then sorted once and merged in (one by one when it
// is small beside the order, by one pass over the whole order when it is not). Filling a
// sorted data set and then reading it costs about what sorting it once would.
#pragma once

#include "db/RecordStore.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace db {

class TRowOrder {
public:
    using Row = TRecordStore::Row;

    TRowOrder();
    ~TRowOrder();
    TRowOrder(const TRowOrder&) = delete;
    TRowOrder& operator=(const TRowOrder&) = delete;

    // Replaces the order with these rows, each visible when `visible` says so.
    void Assign(const std::vector<Row>& rows, const std::function<bool(Row)>& visible);
    void Clear() noexcept;
    // Asks again, for every row, whether it is visible.
    void Revisit(const std::function<bool(Row)>& visible);

    int Size() const noexcept { return static_cast<int>(size_ + pending_.size()); }
    int VisibleSize() const noexcept { return static_cast<int>(visibleSize_ + pendingVisible_); }
    bool Contains(Row row) const {
        Flush();
        return row < leafOf_.size() && leafOf_[row] != nullptr;
    }
    bool IsVisible(Row row) const;

    // The row at a position of the whole order / of the visible rows (0-based, in range).
    Row At(int pos) const;
    Row VisibleAt(int pos) const;
    // The position of a row in the whole order / among the visible rows; -1 when the
    // row is not in the order (or, for the second, not visible).
    int RankOf(Row row) const { return Rank(row, false); }
    int VisibleRankOf(Row row) const { return Rank(row, true); }

    // Puts a row (not yet in the order) before position `pos` of the whole order
    // (Size() appends).
    void Insert(int pos, Row row, bool visible);
    // The first position whose row sorts after `row` (`less(a, b)`: a sorts before b):
    // where a new row goes after every row equal to it.
    int UpperBound(Row row, const std::function<bool(Row, Row)>& less) const;
    // Puts a row (not yet in the order) at its sorted place, after every row equal to it,
    // as Insert(UpperBound(row, less), …) would; `less` must stay valid and keep its
    // order until the batch is merged (the next query or change of the order).
    void InsertSorted(Row row, bool visible, std::function<bool(Row, Row)> less);
    bool HasPending() const noexcept { return !pending_.empty(); }
    // Merges the rows waiting for their sorted place.
    void Flush() const {
        if (!pending_.empty()) const_cast<TRowOrder*>(this)->Merge();
    }
    // Takes a row out of the order (nothing when it is not there).
    void Erase(Row row);
    void SetVisible(Row row, bool visible);

    // Bytes held, for memory accounting.
    std::size_t MemoryBytes() const noexcept;

private:
    struct Node;
    struct Leaf;
    struct Inner;

    Leaf* FindLeaf(int pos, bool visibleOnly, int& offset) const;
    int Rank(Row row, bool visibleOnly) const;
    static int ChildIndex(const Inner* parent, const Node* child);
    void AddCounts(Node* from, int total, int visible);
    Leaf* SplitLeaf(Leaf* leaf);
    void InsertChild(Inner* parent, int at, Node* child, std::uint32_t total, std::uint32_t visible);
    // A new root above the two halves of the old one.
    void GrowRoot(Node* left, std::uint32_t leftTotal, std::uint32_t leftVisible, Node* right, std::uint32_t rightTotal,
                  std::uint32_t rightVisible);
    void RemoveNode(Node* node);
    void Touch() noexcept { ++version_; }
    void Merge();
    void Build(const std::vector<Row>& rows, const std::vector<std::uint8_t>& visible);

    Node* root_ = nullptr;
    Leaf* first_ = nullptr;
    Leaf* last_ = nullptr;
    std::uint32_t size_ = 0, visibleSize_ = 0;
    std::size_t nodeBytes_ = 0;
    std::vector<Leaf*> leafOf_;  // by row: the leaf holding it, or null
    // Rows waiting for their sorted place, in the order they came, and their order.
    std::vector<std::pair<Row, bool>> pending_;
    std::uint32_t pendingVisible_ = 0;
    std::function<bool(Row, Row)> pendingLess_;

    // The last leaf read, with the positions its first row has in the whole order and
    // among the visible rows, valid while version_ has not moved.
    struct TCursor {
        const Leaf* leaf = nullptr;
        std::uint32_t start = 0, visibleStart = 0;
        std::uint64_t version = 0;
    };
    mutable TCursor cursor_;
    // The last visible position asked for and its row, valid while version_ has not moved.
    struct TLastVisible {
        int pos = -1;
        Row row = 0;
        std::uint64_t version = 0;
    };
    mutable TLastVisible lastVisible_;
    std::uint64_t version_ = 1;
};

}  // namespace db
