#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "opponent/driver.h"
#include "opponent/state.h"
#include "opponent/turn_link.h"
#include "opponent_fixture.h"
#include "rules/combat_hooks.h"
#include "rules/route_cache.h"
#include "rules/routes.h"
#include "rules/turn.h"
#include "test_environment.h"
#include "world/draw_trace.h"
#include "world/invariants.h"
#include "world/loader.h"
#include "world/mobility.h"
#include "world/oob.h"
#include "world/scenario_file.h"
#include "world/world_hash.h"

namespace {

// One plan as the objective searches ask for it.
struct request {
    int unit, x1, y1, check_enemy, search_mode, landing;
};

class RouteCacheTest : public OpponentTest {
protected:
    planned_route plan(const request& r)
    {
        return plan_for(r.unit, r.x1, r.y1, r.check_enemy, r.search_mode, r.landing);
    }
};

}  // namespace

// Plans of several units with every key varied, asked in a random order with
// repeats: inside one scope each gives the route table and claim that the same
// sequence gives with the cache off.
TEST_F(RouteCacheTest, RepeatedPlansAreTheFreshPlansOnRandomFixtures)
{
    std::mt19937 rng(3);
    int64_t hits = 0, walk_hits = 0;
    for (int round = 0; round < 12; ++round) {
        random_terrain(rng);
        const std::vector<int> movers = add_random_movers(rng);
        std::vector<request> asks;
        for (int k = 0; k < 30; ++k)
            asks.push_back({movers[rng() % movers.size()], int(rng() % 20), int(rng() % 20), int(rng() % 2),
                            int(rng() % 5), int(rng() % 4 == 0)});
        std::vector<std::size_t> order;
        for (int k = 0; k < 100; ++k)
            order.push_back(rng() % asks.size());
        const planned_route before = capture_route(w);

        set_route_cache(false);
        std::vector<planned_route> plain;
        for (std::size_t i : order)
            plain.push_back(plan(asks[i]));

        set_route_cache(true);
        std::memcpy(w.route, before.route, sizeof w.route);
        w.route_owner = before.owner;
        route_cache_stats() = {};
        {
            route_cache_scope scope;
            for (std::size_t k = 0; k < order.size(); ++k)
                ASSERT_TRUE(plan(asks[order[k]]) == plain[k]) << "round " << round << " plan " << k;
        }
        hits += route_cache_stats().hits;
        walk_hits += route_cache_stats().walk_hits;
        expect_invariants();
    }
    EXPECT_GT(hits, 0);
    EXPECT_GT(walk_hits, 0);
}

// A change of the world is seen after forget_cached_routes, a change of the
// mover's own record at once.
TEST_F(RouteCacheTest, ForgottenPlansAndAChangedMoverArePlannedAgain)
{
    const int mover = add(0, INFANTRY, 2, 10);
    const request to_goal{mover, 9, 10, 1, 0, 0};
    route_cache_scope scope;
    const planned_route open = plan(to_goal);

    // Water across the way: the cached plan stands until the cache forgets.
    for (int y = 0; y <= w.map_max_y; ++y)
        if (y != 2)
            at(5, y).set_terrain(TERRAIN_DEEP_WATER, HEXSIDE_ALL | TERRAIN_WHOLE_HEX);
    EXPECT_TRUE(plan(to_goal) == open);
    forget_cached_routes();
    const planned_route blocked = plan(to_goal);
    EXPECT_FALSE(blocked == open);
    set_route_cache(false);
    EXPECT_TRUE(plan(to_goal) == blocked);
    set_route_cache(true);

    // A routed mover walks another way, without any forgetting.
    route_cache_scope again;
    EXPECT_TRUE(plan(to_goal) == blocked);
    w.units[mover].status = UNIT_STATUS_ROUTED;
    const planned_route routed = plan(to_goal);
    set_route_cache(false);
    EXPECT_TRUE(plan(to_goal) == routed);
}

// Game turns of the samples, computer against computer, with the opponent's log
// open: the same worlds, draws and log lines with the cache on and off.
TEST_F(RouteCacheTest, TheSampleGamesAreThePlainReadingsGames)
{
    game_settings().po_log_on = 1;
    for (const auto& [name, turns] : {std::pair{"Border Crossing.SCE", 4}, std::pair{"Harrow Gap.SCE", 2}}) {
        // The plain reading: every plan afresh, every price asked of the rules.
        set_route_cache(false);
        set_route_step_memo(false);
        const computer_game plain = play_sample(name, turns);
        set_route_step_memo(true);
        set_route_cache(true);
        route_cache_stats() = {};
        const computer_game cached = play_sample(name, turns);

        EXPECT_GT(route_cache_stats().hits, 0) << name;
        EXPECT_FALSE(plain.hashes.empty()) << name;
        EXPECT_EQ(cached.hashes, plain.hashes) << name;
        EXPECT_EQ(describe_first_trace_difference(plain.draws, cached.draws), "") << name;
        EXPECT_FALSE(plain.log.empty()) << name;
        EXPECT_TRUE(cached.log == plain.log) << name;
        EXPECT_EQ(describe_findings(check_world_invariants(w)), "") << name;
    }
    EXPECT_TRUE(svc.asked.empty());
}
