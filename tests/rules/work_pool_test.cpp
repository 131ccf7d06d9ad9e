#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <vector>

#include "rules/work_pool.h"

namespace {

class WorkPoolTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { set_work_threads(GetParam()); }
    void TearDown() override { set_work_threads(1); }
};

}  // namespace

// Every item runs once whatever the number of threads; an item waited for is
// done, and its writes are seen.
TEST_P(WorkPoolTest, EachItemRunsOnceAndIsSeenWhenWaitedFor)
{
    for (int count : {0, 1, 7, 200}) {
        std::vector<int> value(static_cast<std::size_t>(count), 0);
        std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
        {
            work_batch batch(count, [&](int i) {
                ++runs[std::size_t(i)];
                value[std::size_t(i)] = i * i;
            });
            for (int i = count - 1; i >= 0; i -= 3) {
                batch.wait(i);
                EXPECT_EQ(value[std::size_t(i)], i * i);
            }
            batch.wait_all();
        }
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(runs[std::size_t(i)], 1) << "count " << count << " item " << i;
    }
}

// A cancelled batch skips what has not begun and its end waits for what has; a
// batch within an item waits only for its own items.
TEST_P(WorkPoolTest, CancelledAndNestedBatches)
{
    std::atomic<int> ran{0};
    {
        work_batch batch(1000, [&](int) { ++ran; });
        batch.wait(0);
        batch.cancel();
    }
    const int after_end = ran.load();
    EXPECT_GE(after_end, 1);
    EXPECT_EQ(ran.load(), after_end);

    std::vector<int> sums(8, 0);
    work_batch outer(8, [&](int i) {
        std::vector<int> parts(16, 0);
        work_batch inner(16, [&](int k) { parts[std::size_t(k)] = i + k; });
        inner.wait_all();
        sums[std::size_t(i)] = std::accumulate(parts.begin(), parts.end(), 0);
    });
    outer.wait_all();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(sums[std::size_t(i)], 16 * i + 120);
}

INSTANTIATE_TEST_SUITE_P(Threads, WorkPoolTest, ::testing::Values(1, 2, 15));
