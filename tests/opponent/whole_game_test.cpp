// The whole-game check: the computer plays both forces of the medium and the
// maximal samples at each level with every plain reading, and with every fast
// path on, planning on one thread and on fifteen: the same world hash and the
// same draws after every force move. ASHFALL_WHOLE_GAME_TURNS sets the game
// turns each sample plays (tools/long_runs.sh). The short form of CI: the
// medium sample one game turn; the maximal sample's first force move at Strong
// on one thread and on fifteen (its plain reading takes minutes).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "opponent/turn_link.h"
#include "opponent_fixture.h"
#include "rules/work_pool.h"

namespace {

int whole_game_turns()
{
    const char* text = std::getenv("ASHFALL_WHOLE_GAME_TURNS");
    return text && std::atoi(text) > 0 ? std::atoi(text) : 0;
}

class WholeGameTest : public OpponentTest {
protected:
    // Plays the sample with every plain reading (unless not `plain`) and with the
    // fast paths on one thread and on fifteen, and compares each with the first.
    void check(const std::string& name, int turns, int force_moves, int level, bool with_plain = true)
    {
        SCOPED_TRACE(name + " at level " + std::to_string(level));
        set_plain_readings(with_plain);
        set_work_threads(1);
        const computer_game first = play_sample(name, turns, level, 11, force_moves);
        set_plain_readings(false);
        ASSERT_FALSE(first.hashes.empty());
        for (int threads : {1, 15}) {
            if (!with_plain && threads == 1)
                continue;
            SCOPED_TRACE(std::to_string(threads) + " threads");
            set_work_threads(threads);
            const computer_game fast = play_sample(name, turns, level, 11, force_moves);
            EXPECT_EQ(fast.hashes, first.hashes);
            EXPECT_EQ(fast.draws_at, first.draws_at);
            EXPECT_EQ(describe_first_trace_difference(first.draws, fast.draws), "");
            EXPECT_TRUE(fast.log == first.log);
        }
        EXPECT_TRUE(svc.asked.empty());
    }
};

}  // namespace

TEST_F(WholeGameTest, TheMediumSampleAtEveryLevel)
{
    const int turns = whole_game_turns();
    for (int level : {PO_WEAK, PO_MODERATE, PO_STRONG}) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        // The sanitizer trees play the strongest only (the normal tree plays every level).
        if (!turns && level != PO_STRONG)
            continue;
#endif
        check("Harrow Gap.SCE", turns ? turns : 1, -1, level);
    }
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST_F(WholeGameTest, TheMaximalSample)
{
    const int turns = whole_game_turns();
    if (!turns) {
        check("Grand Campaign.SCE", 1, 1, PO_STRONG, false);
        return;
    }
    for (int level : {PO_WEAK, PO_MODERATE, PO_STRONG})
        check("Grand Campaign.SCE", turns, -1, level);
}
#endif
