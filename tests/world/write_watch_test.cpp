// The write watch the loader fuzz target compares by: every chunk written since begin()
// is reported, in runs, and no other; a fault outside the block is still a crash.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "support/write_watch.h"

namespace {

using runs = std::vector<std::pair<std::size_t, std::size_t>>;

runs written(const write_watch& w)
{
    runs out;
    w.for_each_written([&](std::size_t at, std::size_t n) { out.emplace_back(at, n); });
    return out;
}

TEST(WriteWatch, ReportsTheChunksWrittenSinceBeginAndNoOther)
{
    constexpr std::size_t C = write_watch::CHUNK;
    write_watch w(3 * C - 100);
    uint8_t* p = w.data();
    p[5] = 1;  // before the first watch: writable, not marked
    w.begin();
    EXPECT_EQ(p[5], 1);  // reading marks nothing
    EXPECT_EQ(written(w), runs{});
    p[2 * C + 7] = 9;
    p[2 * C + 8] = 9;
    EXPECT_EQ(p[2 * C + 7], 9);
    EXPECT_EQ(written(w), (runs{{2 * C, C - 100}}));  // the last run ends with the block

    // A new watch forgets the marks and catches the chunk written before again.
    w.begin();
    EXPECT_EQ(written(w), runs{});
    p[C + 1] = 3;
    p[10] = 4;
    p[2 * C] = 5;
    EXPECT_EQ(written(w), (runs{{0, 3 * C - 100}}));
    w.begin();
    p[2 * C] = 6;
    EXPECT_EQ(written(w), (runs{{2 * C, C - 100}}));

    // Unwatched, writes are plain writes.
    w.end();
    p[0] = 8;
    EXPECT_EQ(written(w), (runs{{2 * C, C - 100}}));
    EXPECT_EQ(p[0] + p[C + 1] + p[2 * C], 8 + 3 + 6);
}

TEST(WriteWatchDeathTest, AFaultOutsideTheBlockStillEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            write_watch w(write_watch::CHUNK);
            w.begin();
            w.data()[1] = 1;
            *static_cast<volatile int*>(nullptr) = 0;
        },
        "");
}

}  // namespace
