#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "opponent_fixture.h"
#include "rules/fog.h"
#include "rules/route_cache.h"
#include "rules/route_prices.h"
#include "rules/routes.h"
#include "world/calendar.h"
#include "world/hex_journal.h"
#include "world/stacks.h"

namespace {

class RoutePricesTest : public OpponentTest {};

}  // namespace

// The computer plays the samples (the coast has ships, aircraft and trains) with
// every kept price compared with the rules' at each plan: a change the tables
// missed shows as a finding.
TEST_F(RoutePricesTest, KeptPricesAreTheRulesThroughSampleGames)
{
    set_route_price_audit(true);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer tree plays the small sample only (the normal tree both).
    const std::vector<std::pair<const char*, int>> games = {{"Border Crossing.SCE", 4}, {"Kestrel Coast.SCE", 2}};
#else
    const std::vector<std::pair<const char*, int>> games = {
        {"Border Crossing.SCE", 6}, {"Kestrel Coast.SCE", 4}, {"Harrow Gap.SCE", 1}};
#endif
    for (const auto& [name, turns] : games) {
        route_price_stats() = {};
        const computer_game g = play_sample(name, turns);
        EXPECT_FALSE(g.hashes.empty()) << name;
        EXPECT_GT(route_price_stats().comparisons, 0) << name;
        const std::vector<std::string> findings = take_route_price_findings();
        EXPECT_TRUE(findings.empty()) << name << ": " << findings.front();
    }
}

namespace {

class RoutePricesFixtureTest : public RoutePricesTest {
protected:
    void SetUp() override
    {
        RoutePricesTest::SetUp();
        truck = find_type([](uint32_t f) {
            return (f & EQUIPMENT_FLAG_TRANSPORT) && !(f & (EQUIPMENT_FLAGS_AIRCRAFT | EQUIPMENT_FLAGS_SHIP));
        });
        ASSERT_GE(truck, 0);
    }
    int truck = -1;

    // The unit's plan to (x1, y1) inside a search of its own (or outside any when
    // not `searching`), and the plain reading's plan from the same route table.
    std::pair<planned_route, planned_route> plan_fast_and_plain(int unit, int x1, int y1, int check_enemy, int mode,
                                                                bool searching)
    {
        const planned_route before = capture_route(w);
        const unit_record& u = w.units[unit];
        w.route_search_mode = mode;
        planned_route fast;
        {
            std::optional<route_cache_scope> search;
            if (searching)
                search.emplace();
            plan_route(w, u.x, u.y, x1, y1, unit, check_enemy);
            fast = capture_route(w);
        }
        std::memcpy(w.route, before.route, sizeof w.route);
        w.route_owner = before.owner;
        set_route_step_memo(false);
        set_route_cache(false);
        plan_route(w, u.x, u.y, x1, y1, unit, check_enemy);
        const planned_route plain = capture_route(w);
        set_route_step_memo(true);
        set_route_cache(true);
        w.route_search_mode = 0;
        return {fast, plain};
    }
};

}  // namespace

// Plans of several units (most of one pricing signature) between changes of
// the world as the rules make them (units moving and losing equipment, owners,
// sightings, journaled terrain), inside one force move: each is the plain
// reading's plan, and every price the tables keep is the rules' price.
TEST_F(RoutePricesFixtureTest, PlansAcrossUnitsAndChangesAreThePlainPlansOnRandomFixtures)
{
    std::mt19937 rng(5);
    set_route_price_audit(true);
    int plans = 0;
    for (int round = 0; round < 10; ++round) {
        random_terrain(rng);
        if (round % 2)
            see_everything();
        // Trucks enough that two loaded units in a hex congest it; a few hexes
        // where the stacks gather.
        auto near = [&] { return std::pair{int(4 + rng() % 12), int(6 + rng() % 8)}; };
        std::vector<int> movers, units;
        for (int k = 0; k < 8; ++k) {
            const int u = k < 5 ? k : first_unit_of_force(1) + k;
            const auto [x, y] = near();
            add_unit(u, INFANTRY, {{plain, 10}, {truck, k == 4 ? 90u : 40u}}, x, y);
            (k < 5 ? movers : units).push_back(u);
        }
        units.insert(units.end(), movers.begin(), movers.end());
        route_price_scope move(w);
        route_price_stats() = {};
        for (int step = 0; step < 60; ++step) {
            const auto [x, y] = rng() % 2 ? near() : std::pair{int(rng() % 20), int(rng() % 20)};
            switch (rng() % 8) {
            case 0: {
                // Often one below the top of its stack: the stack's top stays.
                const int u = units[rng() % units.size()];
                remove_unit_from_hex(w, u);
                place_unit_in_hex(w, x, y, u);
                break;
            }
            case 1: set_hex_owner(w, x, y, int(rng() % 2)); break;
            case 2: spot_around_hex(w, x, y, int(rng() % 2), int(rng() % 4)); break;
            case 3: w.units[units[rng() % units.size()]].equipment[1].count = rng() % 120; break;
            case 4:
                at(x, y).set_terrain(TERRAIN_FOREST, rng() % 2 ? HEXSIDE_ALL | TERRAIN_WHOLE_HEX : 0);
                journal_hex_change(w, x, y);
                break;
            default: {
                const int u = movers[rng() % movers.size()];
                if (!is_unit_alive(w, u, 1))
                    break;
                const auto [fast, plain] = plan_fast_and_plain(u, x, y, int(rng() % 2), int(rng() % 5), rng() % 4 != 0);
                ASSERT_TRUE(fast == plain) << "round " << round << " step " << step;
                ++plans;
            }
            }
        }
        // The movers of one kind shared a table, whose every kept price held.
        EXPECT_LT(route_price_stats().signatures, route_price_stats().plans) << "round " << round;
        const std::vector<std::string> findings = take_route_price_findings();
        ASSERT_TRUE(findings.empty()) << "round " << round << ": " << findings.front();
        expect_invariants();
    }
    EXPECT_GT(plans, 100);
}

// A change that no journal names and no table compare sees is the audit's finding.
TEST_F(RoutePricesFixtureTest, TheAuditFindsAChangeNobodyJournaled)
{
    const int mover = add(0, INFANTRY, 2, 10);
    route_price_scope move(w);
    set_route_price_audit(true);
    plan_fast_and_plain(mover, 12, 10, 0, 0, true);
    EXPECT_EQ(take_route_price_findings(), std::vector<std::string>{});

    // Forest across the way, written behind the journal's back.
    for (int y = 0; y <= w.map_max_y; ++y)
        at(6, y).set_terrain(TERRAIN_FOREST, HEXSIDE_ALL | TERRAIN_WHOLE_HEX);
    plan_fast_and_plain(mover, 12, 10, 0, 0, true);
    EXPECT_FALSE(take_route_price_findings().empty());

    for (int y = 0; y <= w.map_max_y; ++y)
        journal_hex_change(w, 6, y);
    const auto [fast, plain] = plan_fast_and_plain(mover, 12, 10, 0, 0, true);
    EXPECT_TRUE(fast == plain);
    EXPECT_EQ(take_route_price_findings(), std::vector<std::string>{});
}

// Each change the rules make between two plans of a move: the second plan sees
// it (its route differs from the first) and is the plain reading's.
TEST_F(RoutePricesFixtureTest, AChangeBetweenPlansIsSeen)
{
    struct change {
        const char* what;
        std::function<void(World&)> make;
    };
    const std::vector<change> changes = {
        {"the unit below a stack's top loses its trucks", [](World& g) { g.units[1].equipment[1].count = 0; }},
        {"the unit below a stack's top leaves", [](World& g) { remove_unit_from_hex(g, 1); }},
        {"a hex on the way changes hands", [](World& g) { set_hex_owner(g, 8, 10, 1); }},
        {"an enemy stack comes into sight", [](World& g) { spot_around_hex(g, 9, 11, 0, 3); }},
        {"forest grows across the way",
         [](World& g) {
             for (int y = 0; y <= g.map_max_y; ++y) {
                 g.map_hexes[hex_index(10, y)].set_terrain(TERRAIN_FOREST, HEXSIDE_ALL | TERRAIN_WHOLE_HEX);
                 journal_hex_change(g, 10, y);
             }
         }},
    };
    for (const change& c : changes) {
        SCOPED_TRACE(c.what);
        reset_scenario(w);
        w.map_max_x = w.map_max_y = 19;
        w.computer_player = COMPUTER_FORCE1;
        // One way east, along row 10: a stack of two loaded units on it, and an
        // enemy next to it, unseen.
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y)
                if (y != 10)
                    at(x, y).set_terrain(TERRAIN_DEEP_WATER, HEXSIDE_ALL | TERRAIN_WHOLE_HEX);
        const int mover = add_unit(0, INFANTRY, {{plain, 10}, {truck, 40}}, 2, 10);
        w.units[mover].movement_full = 10;
        add_unit(1, INFANTRY, {{plain, 10}, {truck, uint32_t(2 * get_stacking_limit(w))}}, 7, 10);
        add_unit(2, INFANTRY, {{plain, 10}}, 7, 10);
        add_unit(first_unit_of_force(1), INFANTRY, {{plain, 10}}, 9, 11);
        set_route_price_audit(true);
        route_price_scope move(w);
        const planned_route first = plan_fast_and_plain(mover, 14, 10, 1, 0, true).first;
        c.make(w);
        const auto [fast, plain] = plan_fast_and_plain(mover, 14, 10, 1, 0, true);
        EXPECT_TRUE(fast == plain);
        EXPECT_FALSE(fast == first);

        EXPECT_EQ(take_route_price_findings(), std::vector<std::string>{});
    }
}
