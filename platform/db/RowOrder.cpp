/*
 * Keeps rows in a counted B+-tree. Leaves hold up to 256 rows in order, with one visibility bit
 * per slot, and are chained by prev/next. Inner nodes hold up to 64 children, with the total and
 * visible row count under each. leafOf_ maps a row to its leaf, so a row's position comes from
 * climbing parent links and summing the counts of earlier siblings. A position's row comes from
 * descending and subtracting counts, or from the cached cursor leaf. Each change of order or
 * visibility calls Touch, which bumps version_ and so invalidates cursor_ and lastVisible_. Rows
 * from InsertSorted wait in pending_ until Flush merges them, either by Insert at UpperBound or by
 * rebuilding through Build.
 */
#include "db/RowOrder.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

namespace db {
namespace {

// With 256 rows per leaf, n and vis fit in uint16 and a slot index fits in 8 bits.
constexpr int kLeafCap = 256;  // rows per leaf
// One visibility bit per slot, in four 64-bit words. Slot i is bit i & 63 of word i >> 6.
constexpr int kWords = kLeafCap / 64;
constexpr int kFan = 64;  // children per inner node

// Bits below `bit` set, e.g. LowMask(3) = 0b111. Callers pass 0..63, so the shift never reaches
// 64.
std::uint64_t LowMask(int bit) noexcept { return bit ? (std::uint64_t{1} << bit) - 1 : 0; }

}  // namespace

// `leaf` decides whether a node is cast to Leaf or Inner everywhere in this file. `parent` is null
// only at the root.
struct TRowOrder::Node {
    explicit Node(bool isLeaf) : leaf(isLeaf) {}
    Inner* parent = nullptr;
    const bool leaf;
};

// rows[0..n) are in order. vis is the number of set bits, and bits at slot n and above stay zero:
// SplitLeaf clears them and RemoveAt shifts zeros in.
struct TRowOrder::Leaf : Node {
    Leaf() : Node(true) {}
    Leaf* prev = nullptr;
    Leaf* next = nullptr;
    std::uint16_t n = 0, vis = 0;
    std::uint64_t bits[kWords] = {};
    Row rows[kLeafCap];

    bool Bit(int i) const noexcept { return (bits[i >> 6] >> (i & 63)) & 1u; }
    void SetBit(int i, bool on) noexcept {
        if (on) bits[i >> 6] |= std::uint64_t{1} << (i & 63);
        else bits[i >> 6] &= ~(std::uint64_t{1} << (i & 63));
    }
    // Linear scan that returns n when the row is absent. Callers only ask for rows that leafOf_
    // maps to this leaf.
    int IndexOf(Row row) const noexcept { return static_cast<int>(std::find(rows, rows + n, row) - rows); }
    // Visible rows before index i.
    int VisibleBefore(int i) const noexcept {
        int c = 0;
        // Whole words before i first, then the low part of i's word. E.g. i = 70 counts bits[0]
        // plus bits 0..5 of bits[1].
        for (int w = 0; w < (i >> 6); ++w) c += std::popcount(bits[w]);
        if (i & 63) c += std::popcount(bits[i >> 6] & LowMask(i & 63));
        return c;
    }
    // The index of the k-th (0-based) visible row.
    int SelectVisible(int k) const noexcept {
        // Skips whole words by popcount, then clears the lowest set bit k times. E.g. word
        // 0b101100 with k = 1 becomes 0b101000, and countr_zero gives slot 3. k must be below vis.
        for (int w = 0; w < kWords; ++w) {
            std::uint64_t word = bits[w];
            const int c = std::popcount(word);
            if (k < c) {
                for (; k > 0; --k) word &= word - 1;
                return w * 64 + std::countr_zero(word);
            }
            k -= c;
        }
        assert(false);
        return -1;
    }
    // Makes room at index i (every bit from i on moves up by one) and sets it.
    void InsertAt(int i, Row row, bool on) noexcept {
        // The ranges overlap, hence memmove. This needs n < kLeafCap, which Insert ensures by
        // splitting a full leaf first; bit 255 then falls off empty.
        std::memmove(rows + i + 1, rows + i, static_cast<std::size_t>(n - i) * sizeof(Row));
        rows[i] = row;
        const int w = i >> 6;
        // Higher words shift first, each taking bit 63 of the word below. They must run before
        // word w changes, so they still read its old top bit.
        for (int k = kWords - 1; k > w; --k) bits[k] = (bits[k] << 1) | (bits[k - 1] >> 63);
        const std::uint64_t mask = LowMask(i & 63);
        // Bits below i stay and bits from i move up one. Slot i is left zero, so SetBit only has
        // to set it when visible.
        bits[w] = (bits[w] & mask) | ((bits[w] & ~mask) << 1);
        SetBit(i, on);
        ++n;
        vis = static_cast<std::uint16_t>(vis + on);
    }
    // Closes the gap at index i.
    void RemoveAt(int i) noexcept {
        // Read before the shift below overwrites slot i.
        vis = static_cast<std::uint16_t>(vis - Bit(i));
        std::memmove(rows + i, rows + i + 1, static_cast<std::size_t>(n - i - 1) * sizeof(Row));
        const int w = i >> 6;
        const std::uint64_t mask = LowMask(i & 63);
        // In word w, bits below i stay and bits above i move down one, dropping bit i.
        bits[w] = (bits[w] & mask) | ((bits[w] >> 1) & ~mask);
        for (int k = w; k < kWords; ++k) {
            if (k > w) bits[k] >>= 1;
            // Each word takes the lowest bit of the next word into bit 63 before that word is
            // shifted itself. The top word gets a zero.
            if (k + 1 < kWords) bits[k] |= (bits[k + 1] & 1u) << 63;
        }
        --n;
    }
};

// total[i] and visible[i] count the rows and visible rows anywhere under child[i]. Entries from n
// up are unset.
struct TRowOrder::Inner : Node {
    Inner() : Node(false) {}
    int n = 0;
    Node* child[kFan];
    std::uint32_t total[kFan];
    std::uint32_t visible[kFan];

    // Recomputes this node's own counts from its entries, for when a parent's entry for it must be
    // set from scratch.
    void Sums(std::uint32_t& t, std::uint32_t& v) const noexcept {
        t = v = 0;
        for (int i = 0; i < n; ++i) t += total[i], v += visible[i];
    }
};

TRowOrder::TRowOrder() = default;

TRowOrder::~TRowOrder() { Clear(); }

namespace {

// Takes the node types as template parameters because this free function cannot name TRowOrder's
// private nested types. Frees children before the node.
template <class Leaf, class Inner, class Node>
void DeleteTree(Node* node) {
    if (!node) return;
    if (node->leaf) {
        delete static_cast<Leaf*>(node);
        return;
    }
    Inner* in = static_cast<Inner*>(node);
    for (int i = 0; i < in->n; ++i) DeleteTree<Leaf, Inner, Node>(in->child[i]);
    delete in;
}

}  // namespace

void TRowOrder::Clear() noexcept {
    // Waiting rows are dropped, not merged.
    pending_.clear();
    pendingVisible_ = 0;
    pendingLess_ = nullptr;
    DeleteTree<Leaf, Inner, Node>(root_);
    root_ = nullptr;
    first_ = last_ = nullptr;
    size_ = visibleSize_ = 0;
    nodeBytes_ = 0;
    leafOf_.clear();
    // Bumped so a cached cursor or visible row is not reused.
    Touch();
}

void TRowOrder::Assign(const std::vector<Row>& rows, const std::function<bool(Row)>& visible) {
    std::vector<std::uint8_t> flags(rows.size());
    // Asks `visible` once per row, in order, before any node exists.
    for (std::size_t i = 0; i < rows.size(); ++i) flags[i] = visible(rows[i]);
    Build(rows, flags);
}

void TRowOrder::Build(const std::vector<Row>& rows, const std::vector<std::uint8_t>& visible) {
    Clear();
    if (rows.empty()) return;
    Row maxRow = 0;
    for (Row r : rows) maxRow = std::max(maxRow, r);
    // Sized by the largest row number, not the row count.
    leafOf_.assign(static_cast<std::size_t>(maxRow) + 1, nullptr);

    // Leaves filled to three quarters, so rows posted later into a sorted order do not
    // split a leaf at once.
    constexpr std::size_t kFill = kLeafCap * 3 / 4;
    std::vector<Node*> level;
    level.reserve(rows.size() / kFill + 1);
    // Leaves of 192 rows each. E.g. 1000 rows give five leaves of 192 and one of 40.
    for (std::size_t at = 0; at < rows.size(); at += kFill) {
        auto* leaf = new Leaf;
        nodeBytes_ += sizeof(Leaf);
        const std::size_t end = std::min(rows.size(), at + kFill);
        for (std::size_t i = at; i < end; ++i) {
            const int k = leaf->n++;
            leaf->rows[k] = rows[i];
            if (visible[i]) {
                leaf->SetBit(k, true);
                ++leaf->vis;
            }
            leafOf_[rows[i]] = leaf;
        }
        leaf->prev = last_;
        if (last_) last_->next = leaf;
        else first_ = leaf;
        last_ = leaf;
        size_ += leaf->n;
        visibleSize_ += leaf->vis;
        level.push_back(leaf);
    }
    // Groups of 48 children per inner node, level by level, until one node is left. A single leaf
    // needs no inner node and becomes the root.
    while (level.size() > 1) {
        std::vector<Node*> up;
        up.reserve(level.size() / (kFan * 3 / 4) + 1);
        for (std::size_t at = 0; at < level.size(); at += kFan * 3 / 4) {
            auto* in = new Inner;
            nodeBytes_ += sizeof(Inner);
            const std::size_t end = std::min(level.size(), at + kFan * 3 / 4);
            for (std::size_t i = at; i < end; ++i) {
                Node* c = level[i];
                c->parent = in;
                in->child[in->n] = c;
                if (c->leaf) {
                    in->total[in->n] = static_cast<Leaf*>(c)->n;
                    in->visible[in->n] = static_cast<Leaf*>(c)->vis;
                } else {
                    // An inner child is already filled, so its entry is the sum of its own
                    // entries.
                    static_cast<Inner*>(c)->Sums(in->total[in->n], in->visible[in->n]);
                }
                ++in->n;
            }
            up.push_back(in);
        }
        level.swap(up);
    }
    root_ = level.front();
    Touch();
}

void TRowOrder::Revisit(const std::function<bool(Row)>& visible) {
    // Flushes first so that waiting rows are placed and asked too.
    Flush();
    visibleSize_ = 0;
    for (Leaf* leaf = first_; leaf; leaf = leaf->next) {
        // Only visibility is recomputed; totals and row order stay as they are.
        std::fill(std::begin(leaf->bits), std::end(leaf->bits), 0);
        leaf->vis = 0;
        for (int i = 0; i < leaf->n; ++i)
            if (visible(leaf->rows[i])) {
                leaf->SetBit(i, true);
                ++leaf->vis;
            }
        visibleSize_ += leaf->vis;
    }
    // Inner counts from the bottom up: every inner node sums its children again.
    struct Recount {
        // Writes each inner entry's visible count from its child and returns the sum upward. Total
        // counts are left alone.
        static std::uint32_t Visible(Node* node) {
            if (node->leaf) return static_cast<Leaf*>(node)->vis;
            Inner* in = static_cast<Inner*>(node);
            std::uint32_t v = 0;
            for (int i = 0; i < in->n; ++i) v += (in->visible[i] = Visible(in->child[i]));
            return v;
        }
    };
    if (root_) Recount::Visible(root_);
    Touch();
}

bool TRowOrder::IsVisible(Row row) const {
    if (!Contains(row)) return false;  // merges the batch
    const Leaf* leaf = leafOf_[row];
    return leaf->Bit(leaf->IndexOf(row));
}

// `offset` is counted on the same scale as `pos`: for visibleOnly it is the k-th visible row of
// the leaf, which SelectVisible turns into a slot.
TRowOrder::Leaf* TRowOrder::FindLeaf(int pos, bool visibleOnly, int& offset) const {
    auto countOf = [visibleOnly](const Leaf* l) { return visibleOnly ? l->vis : l->n; };
    if (cursor_.version == version_ && cursor_.leaf) {
        // Reading in sequence: the remembered leaf or one of its neighbours.
        const Leaf* leaf = cursor_.leaf;
        std::uint32_t start = visibleOnly ? cursor_.visibleStart : cursor_.start;
        const auto p = static_cast<std::uint32_t>(pos);
        // Position falls inside the remembered leaf.
        if (p >= start && p < start + countOf(leaf)) {
            offset = static_cast<int>(p - start);
            return const_cast<Leaf*>(leaf);
        }
        // Up to two leaves forward. Both starts move with each step, since the cursor serves both
        // scales. If this fails, the descent below overwrites the cursor.
        for (int step = 0; step < 2 && leaf->next && p >= start + countOf(leaf); ++step) {
            cursor_.start += leaf->n;
            cursor_.visibleStart += leaf->vis;
            start += countOf(leaf);
            leaf = leaf->next;
            cursor_.leaf = leaf;
            if (p < start + countOf(leaf)) {
                offset = static_cast<int>(p - start);
                return const_cast<Leaf*>(leaf);
            }
        }
        // One leaf back, for a cursor moving backwards.
        if (leaf->prev && p < start && p >= start - countOf(leaf->prev)) {
            leaf = leaf->prev;
            cursor_.start -= leaf->n;
            cursor_.visibleStart -= leaf->vis;
            cursor_.leaf = leaf;
            offset = static_cast<int>(p - (start - countOf(leaf)));
            return const_cast<Leaf*>(leaf);
        }
    }
    const Node* node = root_;
    std::uint32_t start = 0, visibleStart = 0;
    auto p = static_cast<std::uint32_t>(pos);
    while (!node->leaf) {
        const Inner* in = static_cast<const Inner*>(node);
        int i = 0;
        // Stops before the last child, so a position past every count lands in the last child.
        // E.g. counts 192, 192, 40 and p = 400 give child 2 with offset 16.
        for (; i < in->n - 1; ++i) {
            const std::uint32_t c = visibleOnly ? in->visible[i] : in->total[i];
            if (p < c) break;
            p -= c;
            start += in->total[i];
            visibleStart += in->visible[i];
        }
        node = in->child[i];
    }
    // Both starts are kept, so a later call on the other scale can also use the cursor.
    cursor_ = TCursor{static_cast<const Leaf*>(node), start, visibleStart, version_};
    offset = static_cast<int>(p);
    return const_cast<Leaf*>(static_cast<const Leaf*>(node));
}

TRowOrder::Row TRowOrder::At(int pos) const {
    Flush();
    assert(pos >= 0 && pos < Size());
    int offset = 0;
    const Leaf* leaf = FindLeaf(pos, false, offset);
    return leaf->rows[offset];
}

TRowOrder::Row TRowOrder::VisibleAt(int pos) const {
    Flush();
    assert(pos >= 0 && pos < VisibleSize());
    // Every field of the current record asks for the same position in turn.
    if (lastVisible_.pos == pos && lastVisible_.version == version_) return lastVisible_.row;
    int offset = 0;
    const Leaf* leaf = FindLeaf(pos, true, offset);
    // offset is a visible count, so it is mapped to the slot holding that visible row.
    const Row row = leaf->rows[leaf->SelectVisible(offset)];
    lastVisible_ = {pos, row, version_};
    return row;
}

int TRowOrder::ChildIndex(const Inner* parent, const Node* child) {
    // Appending walks the rightmost path: look at the last child first.
    if (parent->child[parent->n - 1] == child) return parent->n - 1;
    for (int i = 0; i < parent->n; ++i)
        if (parent->child[i] == child) return i;
    assert(false);
    return -1;
}

int TRowOrder::Rank(Row row, bool visibleOnly) const {
    if (!Contains(row)) return -1;
    const Leaf* leaf = leafOf_[row];
    const int index = leaf->IndexOf(row);
    // A row that is not visible has no visible rank.
    if (visibleOnly && !leaf->Bit(index)) return -1;
    auto rank = static_cast<std::uint32_t>(visibleOnly ? leaf->VisibleBefore(index) : index);
    // Adds the counts of every earlier sibling at each level. E.g. index 5 in a root's third
    // child, after children of 192 and 192, gives 389.
    for (const Node* node = leaf; node->parent; node = node->parent) {
        const Inner* p = node->parent;
        const int i = ChildIndex(p, node);
        for (int k = 0; k < i; ++k) rank += visibleOnly ? p->visible[k] : p->total[k];
    }
    return static_cast<int>(rank);
}

void TRowOrder::AddCounts(Node* from, int total, int visible) {
    // Walks from the leaf to the root, adjusting the entry for the path child at each level. The
    // leaf's own n and vis are updated by the caller.
    for (Node* node = from; node->parent; node = node->parent) {
        Inner* p = node->parent;
        const int i = ChildIndex(p, node);
        p->total[i] = static_cast<std::uint32_t>(static_cast<int>(p->total[i]) + total);
        p->visible[i] = static_cast<std::uint32_t>(static_cast<int>(p->visible[i]) + visible);
    }
}

// Puts `child` at index `at` of `parent`. The counts of the parent's ancestors already
// include the child's rows (they were taken from a sibling under the same parent), so
// only the parent's own entries change, unless the parent is full and splits.
void TRowOrder::InsertChild(Inner* parent, int at, Node* child, std::uint32_t total, std::uint32_t visible) {
    Inner* target = parent;
    Inner* right = nullptr;
    // A full node splits at 32: children 32..63 move to a new right node.
    if (parent->n == kFan) {
        right = new Inner;
        nodeBytes_ += sizeof(Inner);
        const int keep = kFan / 2;
        for (int i = keep; i < kFan; ++i) {
            const int k = right->n++;
            right->child[k] = parent->child[i];
            right->total[k] = parent->total[i];
            right->visible[k] = parent->visible[i];
            right->child[k]->parent = right;
        }
        parent->n = keep;
        // at == keep stays in the left half as its last child.
        if (at > keep) {
            target = right;
            at -= keep;
        }
    }
    for (int i = target->n; i > at; --i) {
        target->child[i] = target->child[i - 1];
        target->total[i] = target->total[i - 1];
        target->visible[i] = target->visible[i - 1];
    }
    target->child[at] = child;
    target->total[at] = total;
    target->visible[at] = visible;
    ++target->n;
    child->parent = target;
    if (!right) return;

    // After a split, the grandparent's entry for the left half is recomputed and the right half is
    // inserted after it. This may split the grandparent in turn, up to a new root.
    std::uint32_t leftTotal, leftVisible, rightTotal, rightVisible;
    parent->Sums(leftTotal, leftVisible);
    right->Sums(rightTotal, rightVisible);
    if (Inner* grand = parent->parent) {
        const int i = ChildIndex(grand, parent);
        grand->total[i] = leftTotal;
        grand->visible[i] = leftVisible;
        InsertChild(grand, i + 1, right, rightTotal, rightVisible);
    } else {
        GrowRoot(parent, leftTotal, leftVisible, right, rightTotal, rightVisible);
    }
}

void TRowOrder::GrowRoot(Node* left, std::uint32_t leftTotal, std::uint32_t leftVisible, Node* right,
                         std::uint32_t rightTotal, std::uint32_t rightVisible) {
    // Used when the root itself splits.
    auto* root = new Inner;
    nodeBytes_ += sizeof(Inner);
    root->n = 2;
    root->child[0] = left;
    root->child[1] = right;
    root->total[0] = leftTotal;
    root->visible[0] = leftVisible;
    root->total[1] = rightTotal;
    root->visible[1] = rightVisible;
    left->parent = right->parent = root;
    root_ = root;
}

TRowOrder::Leaf* TRowOrder::SplitLeaf(Leaf* leaf) {
    auto* right = new Leaf;
    nodeBytes_ += sizeof(Leaf);
    // A full leaf keeps 128 rows; slots 128..255 move to the right leaf, and leafOf_ is repointed
    // for each of them.
    const int keep = leaf->n / 2;
    for (int i = keep; i < leaf->n; ++i) {
        const int k = right->n++;
        right->rows[k] = leaf->rows[i];
        if (leaf->Bit(i)) {
            right->SetBit(k, true);
            ++right->vis;
        }
        leafOf_[leaf->rows[i]] = right;
    }
    // Keeps bits at slot n and above zero.
    for (int i = keep; i < leaf->n; ++i) leaf->SetBit(i, false);
    leaf->n = static_cast<std::uint16_t>(keep);
    leaf->vis = static_cast<std::uint16_t>(leaf->vis - right->vis);
    right->prev = leaf;
    right->next = leaf->next;
    if (leaf->next) leaf->next->prev = right;
    else last_ = right;
    leaf->next = right;

    if (Inner* parent = leaf->parent) {
        const int i = ChildIndex(parent, leaf);
        // The parent's entry loses what moved right, and the right leaf is inserted after it with
        // exactly that, so ancestors above stay correct.
        parent->total[i] -= right->n;
        parent->visible[i] -= right->vis;
        InsertChild(parent, i + 1, right, right->n, right->vis);
    } else {
        GrowRoot(leaf, leaf->n, leaf->vis, right, right->n, right->vis);
    }
    return right;
}

void TRowOrder::Insert(int pos, Row row, bool visible) {
    assert(!Contains(row) && pos >= 0 && pos <= Size());  // Contains merges the batch
    if (!root_) {
        auto* leaf = new Leaf;
        nodeBytes_ += sizeof(Leaf);
        // The first row creates a leaf that is also the root.
        root_ = first_ = last_ = leaf;
    }
    Leaf* leaf;
    int offset;
    // Appending goes straight to the last leaf without descending.
    if (pos >= Size()) {
        leaf = last_;
        offset = leaf->n;
    } else {
        leaf = FindLeaf(pos, false, offset);
    }
    if (leaf->n == kLeafCap) {
        Leaf* right = SplitLeaf(leaf);
        // After a split the left leaf keeps 128 rows. E.g. offset 200 becomes offset 72 in the
        // right leaf; offset 128 stays at the end of the left leaf.
        if (offset > leaf->n) {
            offset -= leaf->n;
            leaf = right;
        }
    }
    leaf->InsertAt(offset, row, visible);
    if (row >= leafOf_.size()) leafOf_.resize(static_cast<std::size_t>(row) + 1, nullptr);
    leafOf_[row] = leaf;
    ++size_;
    visibleSize_ += visible;
    // The leaf's own counts were updated by InsertAt; only ancestors remain.
    AddCounts(leaf, 1, visible);
    Touch();
}

// Needs the order already sorted by `less`. At each inner node it binary-searches the children's
// first rows, then takes upper_bound inside the leaf.
int TRowOrder::UpperBound(Row row, const std::function<bool(Row, Row)>& less) const {
    Flush();
    if (!root_) return 0;
    auto firstRow = [](const Node* node) {
        while (!node->leaf) node = static_cast<const Inner*>(node)->child[0];
        return static_cast<const Leaf*>(node)->rows[0];
    };
    const Node* node = root_;
    std::uint32_t pos = 0;
    while (!node->leaf) {
        const Inner* in = static_cast<const Inner*>(node);
        // The first child whose first row sorts after `row`; the place is in the one before.
        int lo = 1, hi = in->n;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (less(row, firstRow(in->child[mid]))) hi = mid;
            else lo = mid + 1;
        }
        for (int k = 0; k < lo - 1; ++k) pos += in->total[k];
        node = in->child[lo - 1];
    }
    const Leaf* leaf = static_cast<const Leaf*>(node);
    const Row* at = std::upper_bound(leaf->rows, leaf->rows + leaf->n, row, less);
    return static_cast<int>(pos + static_cast<std::uint32_t>(at - leaf->rows));
}

// Counts are not touched: Erase has already reduced this entry to zero through AddCounts. An inner
// node left with no children is removed in turn.
void TRowOrder::RemoveNode(Node* node) {
    Inner* parent = node->parent;
    if (node->leaf) {
        Leaf* leaf = static_cast<Leaf*>(node);
        if (leaf->prev) leaf->prev->next = leaf->next;
        else first_ = leaf->next;
        if (leaf->next) leaf->next->prev = leaf->prev;
        else last_ = leaf->prev;
        delete leaf;
        nodeBytes_ -= sizeof(Leaf);
    } else {
        delete static_cast<Inner*>(node);
        nodeBytes_ -= sizeof(Inner);
    }
    if (!parent) {
        root_ = nullptr;
        return;
    }
    const int i = ChildIndex(parent, node);
    for (int k = i; k + 1 < parent->n; ++k) {
        parent->child[k] = parent->child[k + 1];
        parent->total[k] = parent->total[k + 1];
        parent->visible[k] = parent->visible[k + 1];
    }
    --parent->n;
    // Emptied parents go too; the root left with one child is collapsed by Erase.
    if (parent->n == 0) RemoveNode(parent);
}

void TRowOrder::Erase(Row row) {
    if (!Contains(row)) return;  // merges the batch
    Leaf* leaf = leafOf_[row];
    const int index = leaf->IndexOf(row);
    // Read before RemoveAt drops the bit.
    const bool visible = leaf->Bit(index);
    leaf->RemoveAt(index);
    leafOf_[row] = nullptr;
    --size_;
    visibleSize_ -= visible;
    AddCounts(leaf, -1, -static_cast<int>(visible));
    // Only an emptied leaf is removed; leaves that are merely small are not merged.
    if (leaf->n == 0) {
        RemoveNode(leaf);
        // A root left with one child gives way to it.
        while (root_ && !root_->leaf && static_cast<Inner*>(root_)->n == 1) {
            Inner* old = static_cast<Inner*>(root_);
            root_ = old->child[0];
            root_->parent = nullptr;
            delete old;
            nodeBytes_ -= sizeof(Inner);
        }
    }
    Touch();
}

void TRowOrder::SetVisible(Row row, bool visible) {
    if (!Contains(row)) return;
    Leaf* leaf = leafOf_[row];
    const int index = leaf->IndexOf(row);
    // No change, so nothing is touched and the caches stay valid.
    if (leaf->Bit(index) == visible) return;
    leaf->SetBit(index, visible);
    const int delta = visible ? 1 : -1;
    leaf->vis = static_cast<std::uint16_t>(leaf->vis + delta);
    visibleSize_ = static_cast<std::uint32_t>(static_cast<int>(visibleSize_) + delta);
    AddCounts(leaf, 0, delta);
    Touch();
}

// Only queues the row. The last `less` given is used for the whole batch.
void TRowOrder::InsertSorted(Row row, bool visible, std::function<bool(Row, Row)> less) {
    pending_.emplace_back(row, visible);
    pendingVisible_ += visible;
    pendingLess_ = std::move(less);
}

void TRowOrder::Merge() {
    // The batch and `less` are taken out first, so the Insert, UpperBound and Contains calls below
    // see no pending rows and do not re-enter Merge.
    std::vector<std::pair<Row, bool>> batch;
    batch.swap(pending_);
    pendingVisible_ = 0;
    const std::function<bool(Row, Row)> less = std::move(pendingLess_);
    pendingLess_ = nullptr;
    // Rows equal to each other keep the order they came in, after the rows already placed.
    std::stable_sort(batch.begin(), batch.end(), [&](const auto& a, const auto& b) { return less(a.first, b.first); });
    // One by one when the batch is under a sixteenth of the order. E.g. 100 into 2000 rows inserts
    // one by one; 200 into 2000 rows rebuilds.
    if (batch.size() * 16 < size_) {
        // UpperBound puts each row after its equals, so equal rows in the sorted batch keep their
        // arrival order after existing ones.
        for (const auto& [row, visible] : batch) Insert(UpperBound(row, less), row, visible);
        return;
    }
    std::vector<Row> rows;
    std::vector<std::uint8_t> flags;
    rows.reserve(size_ + batch.size());
    flags.reserve(size_ + batch.size());
    std::size_t next = 0;
    for (const Leaf* leaf = first_; leaf; leaf = leaf->next)
        for (int i = 0; i < leaf->n; ++i) {
            // Only batch rows strictly before an existing row go ahead of it, so equal batch rows
            // follow existing equal rows.
            for (; next < batch.size() && less(batch[next].first, leaf->rows[i]); ++next) {
                rows.push_back(batch[next].first);
                flags.push_back(batch[next].second);
            }
            rows.push_back(leaf->rows[i]);
            flags.push_back(leaf->Bit(i));
        }
    for (; next < batch.size(); ++next) {
        rows.push_back(batch[next].first);
        flags.push_back(batch[next].second);
    }
    // The rebuild also resets every leaf to three-quarters full.
    Build(rows, flags);
}

std::size_t TRowOrder::MemoryBytes() const noexcept {
    // Counts node allocations and vector capacities; the stored `less` and the caches are not
    // counted.
    return nodeBytes_ + leafOf_.capacity() * sizeof(Leaf*) + pending_.capacity() * sizeof(pending_[0]);
}

}  // namespace db
