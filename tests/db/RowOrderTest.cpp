// The row order against a plain vector doing the same work: random insertions at
// positions and at sorted places, removals and visibility changes, enough of them to
// split leaves and inner nodes and to empty them again, with every query compared.
#include "db/RowOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using db::TRowOrder;
using Row = TRowOrder::Row;

namespace {

struct TModel {
    std::vector<Row> rows;
    std::vector<bool> visible;  // by row

    std::vector<Row> Visible() const {
        std::vector<Row> out;
        for (Row r : rows)
            if (visible[r]) out.push_back(r);
        return out;
    }
};

void ExpectSame(const TRowOrder& order, const TModel& model, std::mt19937& rng) {
    ASSERT_EQ(order.Size(), static_cast<int>(model.rows.size()));
    const std::vector<Row> vis = model.Visible();
    ASSERT_EQ(order.VisibleSize(), static_cast<int>(vis.size()));
    // Sampled positions, random and in sequence (the remembered leaf), both ways.
    for (int k = 0; k < 50 && !model.rows.empty(); ++k) {
        const int pos = static_cast<int>(rng() % model.rows.size());
        ASSERT_EQ(order.At(pos), model.rows[static_cast<std::size_t>(pos)]) << "position " << pos;
        ASSERT_EQ(order.RankOf(model.rows[static_cast<std::size_t>(pos)]), pos);
    }
    for (int k = 0; k < 50 && !vis.empty(); ++k) {
        const int pos = static_cast<int>(rng() % vis.size());
        ASSERT_EQ(order.VisibleAt(pos), vis[static_cast<std::size_t>(pos)]) << "visible position " << pos;
        ASSERT_EQ(order.VisibleRankOf(vis[static_cast<std::size_t>(pos)]), pos);
    }
}

TEST(RowOrder, AgreesWithAVectorThroughRandomWork) {
    std::mt19937 rng(7);
    TRowOrder order;
    TModel model;
    Row next = 0;
    auto add = [&](int pos, bool vis) {
        const Row r = next++;
        model.visible.push_back(vis);
        model.rows.insert(model.rows.begin() + pos, r);
        order.Insert(pos, r, vis);
    };
    // Growth: appends, insertions anywhere, visibility flips; then shrinking to nothing.
    for (int round = 0; round < 40000; ++round) {
        const unsigned op = rng() % 10;
        const int size = static_cast<int>(model.rows.size());
        if (op < 4 || size == 0) {
            add(size, rng() % 3 != 0);
        } else if (op < 7) {
            add(static_cast<int>(rng() % (size + 1)), rng() % 3 != 0);
        } else if (op < 8) {
            const Row r = model.rows[rng() % model.rows.size()];
            model.rows.erase(std::find(model.rows.begin(), model.rows.end(), r));
            order.Erase(r);
            EXPECT_FALSE(order.Contains(r));
            EXPECT_EQ(order.RankOf(r), -1);
        } else {
            const Row r = model.rows[rng() % model.rows.size()];
            const bool v = rng() % 2 != 0;
            model.visible[r] = v;
            order.SetVisible(r, v);
            EXPECT_EQ(order.IsVisible(r), v);
            if (!v) {
                EXPECT_EQ(order.VisibleRankOf(r), -1);
            }
        }
        if (round % 997 == 0) ExpectSame(order, model, rng);
    }
    ExpectSame(order, model, rng);
    // Reading every position in sequence, forwards and backwards.
    for (int i = 0; i < order.Size(); ++i) ASSERT_EQ(order.At(i), model.rows[static_cast<std::size_t>(i)]);
    const std::vector<Row> vis = model.Visible();
    for (int i = order.VisibleSize() - 1; i >= 0; --i) ASSERT_EQ(order.VisibleAt(i), vis[static_cast<std::size_t>(i)]);

    while (!model.rows.empty()) {
        const std::size_t at = rng() % model.rows.size();
        order.Erase(model.rows[at]);
        model.rows.erase(model.rows.begin() + static_cast<std::ptrdiff_t>(at));
        if (model.rows.size() % 1009 == 0) ExpectSame(order, model, rng);
    }
    EXPECT_EQ(order.Size(), 0);
    EXPECT_EQ(order.VisibleSize(), 0);
    add(0, true);  // usable again once empty
    EXPECT_EQ(order.At(0), next - 1);
}

TEST(RowOrder, SortedPlacesAndBulkAssignment) {
    // Keys with many duplicates: a new row goes after every row equal to it.
    std::mt19937 rng(11);
    std::vector<int> key;
    auto less = [&](Row a, Row b) { return key[a] < key[b]; };
    std::vector<Row> start;
    for (Row r = 0; r < 5000; ++r) {
        key.push_back(static_cast<int>(rng() % 300));
        start.push_back(r);
    }
    std::stable_sort(start.begin(), start.end(), less);
    TRowOrder order;
    order.Assign(start, [](Row r) { return r % 4 != 0; });
    std::vector<Row> model = start;
    // Rows placed at once and rows left in the batch, with queries now and then (which
    // merge the batch, one by one or in one pass depending on its size).
    for (Row r = 5000; r < 30000; ++r) {
        key.push_back(static_cast<int>(rng() % 300));
        const auto it = std::upper_bound(model.begin(), model.end(), r, less);
        const auto expected = it - model.begin();
        model.insert(it, r);
        if (rng() % 2) {
            const int at = order.UpperBound(r, less);
            ASSERT_EQ(at, expected);
            order.Insert(at, r, r % 4 != 0);
        } else {
            order.InsertSorted(r, r % 4 != 0, less);
            EXPECT_TRUE(order.HasPending());
            EXPECT_EQ(order.Size(), static_cast<int>(model.size()));  // counted before the merge
        }
        if (rng() % (r < 8000 ? 3000 : 40) == 0) {
            const std::size_t pos = rng() % model.size();
            ASSERT_EQ(order.At(static_cast<int>(pos)), model[pos]);
            EXPECT_FALSE(order.HasPending());
        }
    }
    for (int i = 0; i < order.Size(); i += 7) ASSERT_EQ(order.At(i), model[static_cast<std::size_t>(i)]);
    std::vector<Row> vis;
    for (Row r : model)
        if (r % 4 != 0) vis.push_back(r);
    ASSERT_EQ(order.VisibleSize(), static_cast<int>(vis.size()));
    for (int i = 0; i < order.VisibleSize(); ++i) ASSERT_EQ(order.VisibleAt(i), vis[static_cast<std::size_t>(i)]);

    // Asking again who is visible.
    order.Revisit([](Row r) { return r % 2 == 0; });
    vis.clear();
    for (Row r : model)
        if (r % 2 == 0) vis.push_back(r);
    ASSERT_EQ(order.VisibleSize(), static_cast<int>(vis.size()));
    for (int i = 0; i < order.VisibleSize(); i += 3) ASSERT_EQ(order.VisibleRankOf(vis[static_cast<std::size_t>(i)]), i);
}

}  // namespace
