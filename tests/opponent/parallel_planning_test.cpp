// Plans made on several threads are the plans of one: a plan's walks made ahead,
// plans made ahead for a search, and a computer game of the small sample. The
// thread sanitizer runs these (planner_tsan_tests in tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "opponent_fixture.h"
#include "rules/route_cache.h"
#include "rules/route_prices.h"
#include "rules/routes.h"
#include "rules/work_pool.h"

namespace {

class ParallelPlanningTest : public OpponentTest {
protected:
    planned_route plan(const route_request& r)
    {
        return plan_for(r.unit, r.x1, r.y1, r.check_enemy, r.search_mode, r.landing);
    }
};

}  // namespace

// Random plans of a few units, each asked in a search with the plans made ahead
// (some of them) and the walks made ahead, on two threads and on fifteen: the
// route table and claim the plain reading leaves.
TEST_F(ParallelPlanningTest, PlansMadeAheadAreThePlainPlansOnRandomFixtures)
{
    std::mt19937 rng(9);
    w.computer_player = COMPUTER_FORCE1;
#if defined(__SANITIZE_THREAD__)
    const int rounds = 4;
#else
    const int rounds = 8;
#endif
    for (int round = 0; round < rounds; ++round) {
        random_terrain(rng);
        const std::vector<int> movers = add_random_movers(rng);
        if (round % 2)
            see_everything();
        std::vector<route_request> asks;
        for (int k = 0; k < 12; ++k) {
            const int u = movers[rng() % movers.size()];
            asks.push_back({ROUTE_KIND_PLAN, w.units[u].x, w.units[u].y, int(rng() % 20), int(rng() % 20), u,
                            int(rng() % 2), int(rng() % 5), int(rng() % 4 == 0)});
        }
        const planned_route before = capture_route(w);
        set_route_step_memo(false);
        set_route_cache(false);
        std::vector<planned_route> plain;
        for (const route_request& r : asks)
            plain.push_back(plan(r));
        set_route_step_memo(true);
        set_route_cache(true);

        for (int threads : {2, 15}) {
            set_work_threads(threads);
            std::memcpy(w.route, before.route, sizeof w.route);
            w.route_owner = before.owner;
            route_price_scope move(w);
            route_cache_scope search;
            // Every other plan made ahead, each with the next one following it at times.
            std::vector<routes_ahead::ask> ahead;
            for (std::size_t k = 0; k + 1 < asks.size(); k += 2)
                ahead.push_back(
                    {asks[k], asks[k + 1], [k](const route_step* r) { return (r[1].x + int(k)) % 2 == 0; }});
            routes_ahead made(w, ahead);
            for (std::size_t k = 0; k < asks.size(); ++k)
                ASSERT_TRUE(plan(asks[k]) == plain[k]) << "round " << round << " plan " << k << " threads " << threads;
        }
        expect_invariants();
    }
}

// The computer plays the small sample and the coast (ships, aircraft and trains)
// on four threads as on one.
TEST_F(ParallelPlanningTest, AComputerGameOnSeveralThreadsIsTheGameOnOne)
{
#if defined(__SANITIZE_THREAD__)
    // A turn of each under the thread sanitizer, which is slow.
    const int turns = 1;
#else
    const int turns = 2;
#endif
    for (const char* name : {"Border Crossing.SCE", "Kestrel Coast.SCE"}) {
        SCOPED_TRACE(name);
        set_work_threads(1);
        const computer_game one = play_sample(name, turns);
        set_work_threads(4);
        route_cache_stats() = {};
        const computer_game four = play_sample(name, turns);
        ASSERT_FALSE(one.hashes.empty());
        EXPECT_EQ(four.hashes, one.hashes);
        EXPECT_EQ(describe_first_trace_difference(one.draws, four.draws), "");
        EXPECT_TRUE(four.log == one.log);
        EXPECT_GT(route_cache_stats().made_ahead, 0);
    }
}
