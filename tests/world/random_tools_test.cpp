/*
 * Checks the tools around the game's random numbers: a recorder that lists each draw with its
 * range and call site, a comparison of two such lists, a script that supplies the values, and a
 * separate generator for cosmetic choices. All but the last work on the shared runtime generator,
 * so the tests seed it before comparing runs.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "world/draw_trace.h"
#include "world/helpers.h"
#include "world_fixture.h"

namespace {

class RandomToolsTest : public WorldTest {
protected:
    // The generator outlives the test. A script left in place would keep references to the test's
    // local variables.
    void TearDown() override
    {
        runtime_random().script = nullptr;
        runtime_random().trace = nullptr;
        WorldTest::TearDown();
    }
};

// Makes 25 draws for 22 values: 20 ranged ones, one plain, and four inside roll_bell_percent.
std::vector<int> draw_some()
{
    std::vector<int> v;
    for (int i = 0; i < 20; ++i)
        v.push_back(random_in_range(1, 100));
    v.push_back(draw_random());
    v.push_back(roll_bell_percent());
    return v;
}

}  // namespace

TEST_F(RandomToolsTest, TraceRecordsEveryDrawAndChangesNone)
{
    seed_runtime_random(42);
    const std::vector<int> plain = draw_some();
    seed_runtime_random(42);
    std::vector<random_draw> trace;
    {
        draw_trace_recorder recorder;
        // The same seed gives the same values only if recording itself draws nothing.
        EXPECT_EQ(draw_some(), plain);
        EXPECT_EQ(random_in_range(3, 3), 3);  // no draw, nothing recorded
        EXPECT_EQ(random_in_range(9, 2), 2);
        trace = recorder.draws();
    }
    EXPECT_EQ(runtime_random().trace, nullptr);  // the recorder put back what it found
    ASSERT_EQ(trace.size(), 20u + 1 + 4);
    EXPECT_EQ(trace[0].lo, 1);
    EXPECT_EQ(trace[0].hi, 100);
    EXPECT_EQ(trace[0].value, plain[0]);
    EXPECT_EQ(trace[20].hi, 32767);
    EXPECT_NE(std::string(trace[0].function).find("draw_some"), std::string::npos);
    EXPECT_NE(std::string(trace[21].function).find("roll_bell_percent"), std::string::npos);

    // Nested recorders: the inner one sees its own draws only.
    draw_trace_recorder outer;
    random_in_range(0, 1);
    {
        // The inner recorder takes over until its scope ends, so the outer one misses this draw
        // and ends with two of the three.
        draw_trace_recorder inner;
        random_in_range(0, 5);
        EXPECT_EQ(inner.draws().size(), 1u);
    }
    random_in_range(0, 7);
    EXPECT_EQ(outer.draws().size(), 2u);
    // The site is the caller's own line.
    const uint32_t line = __LINE__ + 1;
    random_in_range(0, 9);
    EXPECT_EQ(outer.draws().back().line, line);
    EXPECT_NE(std::string(outer.draws().back().file).find("random_tools_test.cpp"), std::string::npos);
}

TEST_F(RandomToolsTest, FirstTraceDifference)
{
    std::vector<random_draw> a, b;
    {
        draw_trace_recorder r;
        seed_runtime_random(5);
        draw_some();
        a = r.draws();
    }
    b = a;
    EXPECT_EQ(describe_first_trace_difference(a, b), "");
    b[7].value += 1;
    const std::string diff = describe_first_trace_difference(a, b);
    EXPECT_TRUE(diff.starts_with("draw 7: ")) << diff;
    EXPECT_NE(diff.find("draw_some"), std::string::npos) << diff;
    EXPECT_NE(diff.find("tests/world/random_tools_test.cpp:"), std::string::npos) << diff;
    b = a;
    // Same value, different range: that counts as a difference too.
    b[3].hi = 99;
    EXPECT_TRUE(describe_first_trace_difference(a, b).starts_with("draw 3: "));
    b = a;
    b.pop_back();
    // b now holds 24 draws, so the first index that only a has is 24, the size of b.
    EXPECT_TRUE(
        describe_first_trace_difference(a, b).starts_with("draw " + std::to_string(b.size()) + ": only one run draws"));
}

TEST_F(RandomToolsTest, ScriptAnswersWithTheRangeAsked)
{
    std::vector<std::pair<int, int>> asked;
    runtime_random().script = [&](int lo, int hi, const draw_site&) {
        asked.push_back({lo, hi});
        return hi;
    };
    const uint64_t before = runtime_random().draws;
    EXPECT_EQ(random_in_range(1, 6), 6);
    EXPECT_EQ(random_in_range(0, 100000), 100000);
    EXPECT_EQ(random_in_range(4, 4), 4);  // no draw, the script is not asked
    EXPECT_EQ(draw_random(), 32767);
    // Scripted draws still count, but the 4 to 4 request does not.
    EXPECT_EQ(runtime_random().draws, before + 3);
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{1, 6}, {0, 100000}, {0, 32767}}));
}

TEST_F(RandomToolsTest, CosmeticGeneratorLeavesTheGameStreamAlone)
{
    seed_runtime_random(11);
    const std::vector<int> plain = draw_some();
    seed_runtime_random(11);
    const uint64_t before = runtime_random().draws;
    std::set<int> variants;
    for (int i = 0; i < 200; ++i) {
        const int v = cosmetic_random_in_range(0, 3);
        ASSERT_TRUE(v >= 0 && v <= 3);
        variants.insert(v);
    }
    EXPECT_EQ(runtime_random().draws, before);
    EXPECT_EQ(draw_some(), plain);
    EXPECT_EQ(variants.size(), 4u);
    EXPECT_EQ(cosmetic_random_in_range(5, 5), 5);
    EXPECT_EQ(cosmetic_random_in_range(8, 1), 1);
    // The full int range holds 2^32 values, more than 32 bits can count. Any int is a valid
    // result, so the call only has to return; the narrow range after it must still hold.
    for (int i = 0; i < 100; ++i) {
        const int v = cosmetic_random_in_range(INT32_MIN, INT32_MAX);
        (void)v;
        const int s = cosmetic_random_in_range(-5, 5);
        ASSERT_TRUE(s >= -5 && s <= 5);
    }
}
