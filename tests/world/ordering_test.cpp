/*
 * Checks that sort_by_key orders by a computed key and keeps equal keys in their original order,
 * descending included. Random lists are compared with std::stable_sort, then small fixed cases
 * cover index lists, spans, tuple keys and an empty vector.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

#include "world/ordering.h"

namespace {

struct item {
    int key;
    int id;  // the position before sorting
};

}  // namespace

TEST(Ordering, TiesKeepTheirIndexOrderInBothDirections)
{
    // The fixed seed makes each run sort the same lists, so a reported round can be reproduced.
    std::mt19937 gen(7);
    for (int round = 0; round < 200; ++round) {
        const int n = int(gen() % 60);
        std::vector<item> items;
        for (int i = 0; i < n; ++i)
            items.push_back({int(gen() % 5), i});  // many equal keys
        for (sort_direction d : {sort_direction::ascending, sort_direction::descending}) {
            std::vector<item> got = items;
            sort_by_key(
                got, [](const item& it) { return it.key; }, d);
            std::vector<item> want = items;
            // Descending swaps the comparison instead of reversing the result, because a reversal
            // would also turn ties around.
            std::stable_sort(want.begin(), want.end(), [d](const item& a, const item& b) {
                return d == sort_direction::ascending ? a.key < b.key : a.key > b.key;
            });
            ASSERT_EQ(got.size(), want.size());
            for (std::size_t i = 0; i < got.size(); ++i)
                ASSERT_EQ(got[i].id, want[i].id) << round << " at " << i;
        }
    }
}

TEST(Ordering, TupleKeysAndPlainArrays)
{
    int values[] = {5, 3, 5, 1, 3};
    std::vector<int> order = {0, 1, 2, 3, 4};
    // Indices by (value descending), ties by index.
    sort_by_key(
        order, [&](int i) { return values[i]; }, sort_direction::descending);
    // Both 5s come first as indices 0 and 2, then the 3s as 1 and 4, then the 1 at index 3.
    EXPECT_EQ(order, (std::vector<int>{0, 2, 1, 4, 3}));

    int raw[] = {4, 2, 4, 0};
    // The values are all even, so the first tuple part ties at 0 and the negated value decides:
    // -4, -4, -2, 0 ascending gives 4, 4, 2, 0.
    sort_by_key(std::span<int>(raw), [](int v) { return std::tuple(v % 2, -v); });
    EXPECT_EQ(std::vector<int>(raw, raw + 4), (std::vector<int>{4, 4, 2, 0}));
    std::vector<int> empty;
    sort_by_key(empty, [](int v) { return v; });
    EXPECT_TRUE(empty.empty());
}
