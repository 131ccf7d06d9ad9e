#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <queue>
#include <random>
#include <vector>

#include "rules/routes.h"
#include "rules/step_cost.h"
#include "rules_fixture.h"
#include "shortest_path.h"
#include "world/geometry.h"
#include "world/invariants.h"
#include "world/ownership.h"
#include "world/stacks.h"
#include "world/strength.h"
#include "world/unit_types.h"

namespace {

constexpr int GROUND = 1;
constexpr int AIR = 40;
constexpr int NAVAL = 65;
constexpr int MOVER = 0;

class RoutesTest : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        foot = find_type([](uint32_t f) {
            return (f & EQUIPMENT_FLAG_ACTIVE) &&
                   !(f & (EQUIPMENT_FLAGS_MOTORIZED | EQUIPMENT_FLAG_TRANSPORT | EQUIPMENT_FLAG_ENGINEER |
                          EQUIPMENT_FLAG_BRIDGING | EQUIPMENT_FLAGS_AIRCRAFT | EQUIPMENT_FLAGS_SHIP |
                          EQUIPMENT_FLAG_RECON | EQUIPMENT_FLAG_FIXED | EQUIPMENT_FLAG_NEEDS_TRANSPORT |
                          EQUIPMENT_FLAG_MOUNTED | EQUIPMENT_FLAG_SLOW));
        });
        plane = find_type([](uint32_t f) {
            return (f & EQUIPMENT_FLAGS_AIRCRAFT) && !(f & (EQUIPMENT_FLAG_CARRIER_BASED | EQUIPMENT_FLAG_TRANSPORT));
        });
        ASSERT_GE(foot, 0);
        ASSERT_GE(plane, 0);
        for (int f = 0; f < 2; ++f)
            w.shock[f] = w.air_shock[f] = 100;
        for (weather_zone& z : w.weather_zones)
            z.temperature = 5;
    }
    int place_mover(int x, int y, int icon = GROUND, int type = -1)
    {
        add_unit(MOVER, icon, {{type < 0 ? foot : type, 10}}, x, y);
        w.units[MOVER].movement_left = 200;
        w.units[MOVER].movement_full = 200;
        w.units[MOVER].flags = UNIT_FLAG_ACTED;
        return MOVER;
    }
    void paint(int x, int y, int kind, uint8_t mask = HEXSIDE_ALL | TERRAIN_WHOLE_HEX)
    {
        at(x, y).set_terrain(kind, mask);
    }

    // Checks the shape of `w.route`; returns its entries.
    std::vector<route_step> checked_route(int unit)
    {
        std::vector<route_step> r;
        int n = count_route_entries(w);
        EXPECT_LE(n, ROUTE_MAX_ENTRIES);
        for (int i = 0; i < n; ++i)
            r.push_back(w.route[i]);
        if (n < ROUTE_CAPACITY) {
            EXPECT_EQ(w.route[n].x, NO_LOCATION);
            EXPECT_EQ(w.route[n].cost, ROUTE_IMPASSABLE);
        }
        int recon = get_unit_strength(w, unit, STRENGTH_RECON, 0, 1);
        int sum = 0;
        for (int i = 1; i < n; ++i) {
            EXPECT_TRUE(is_hex_adjacent(r[i - 1].x, r[i - 1].y, r[i].x, r[i].y)) << "entry " << i;
            EXPECT_EQ(r[i].cost, get_step_cost(w, r[i - 1].x, r[i - 1].y, r[i].x, r[i].y, unit, 0, 0, recon))
                << "entry " << i;
            for (int j = 0; j < i; ++j)
                EXPECT_FALSE(r[j].x == r[i].x && r[j].y == r[i].y) << "entry " << i << " repeats " << j;
            sum += r[i].cost;
        }
        EXPECT_EQ(get_route_cost(w, unit, 0), sum);
        return r;
    }

    void random_terrain(std::mt19937& rng, int open_percent, bool roads)
    {
        static const int kinds[] = {TERRAIN_FOREST,    TERRAIN_HILLS,       TERRAIN_MARSH,     TERRAIN_RIVER,
                                    TERRAIN_MOUNTAINS, TERRAIN_LIGHT_WOODS, TERRAIN_DEEP_WATER};
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y) {
                at(x, y) = hex_cell{};
                if (int(rng() % 100) >= open_percent)
                    paint(x, y, kinds[rng() % 7]);
                if (roads && rng() % 5 == 0)
                    paint(x, y, TERRAIN_ROAD, uint8_t(rng() % 64));
            }
    }

    int foot = -1, plane = -1;
};

}  // namespace

TEST_F(RoutesTest, PlannedRoutesAreWellFormedAndNeverBeatTheShortestPath)
{
    std::mt19937 rng(7);
    w.map_max_x = w.map_max_y = 19;
    int arrived = 0, optimal = 0;
    for (int round = 0; round < 120; ++round) {
        random_terrain(rng, round % 3 == 0 ? 100 : 60, round % 3 != 0);
        for (int i = 0; i < MAP_CELLS; ++i)
            w.hex_stack_top[i] = MAX_UNITS;
        int x0 = int(rng() % 20), y0 = int(rng() % 20), x1 = int(rng() % 20), y1 = int(rng() % 20);
        place_mover(x0, y0);
        plan_route(w, x0, y0, x1, y1, MOVER, 1);
        EXPECT_EQ(describe_findings(check_world_invariants(w)), "");
        EXPECT_EQ(w.route[0].x, x0);
        EXPECT_EQ(w.route[0].y, y0);
        std::vector<route_step> r = checked_route(MOVER);
        EXPECT_EQ(get_route_claim(w).writer, route_writer::plan_route);
        EXPECT_EQ(w.route_search_mode, 0);
        int best = shortest_step_cost(w, x0, y0, x1, y1, MOVER);
        if (r.size() < 2)
            continue;
        ASSERT_TRUE(r.back().x == x1 && r.back().y == y1) << "a taken route ends at the goal";
        int cost = get_route_cost(w, MOVER, 0);
        ++arrived;
        EXPECT_GE(cost, best);
        if (round % 3 == 0) {
            // Open ground: the walk is as good as the shortest path.
            EXPECT_EQ(cost, best) << x0 << "," << y0 << " -> " << x1 << "," << y1;
        }
        optimal += cost == best;
        // The same plan from a route table full of garbage.
        std::vector<route_step> first = r;
        for (route_step& s : w.route)
            s = {int(rng() % 20), int(rng() % 20), int(rng() % 300)};
        plan_route(w, x0, y0, x1, y1, MOVER, 1);
        std::vector<route_step> again = checked_route(MOVER);
        ASSERT_EQ(again.size(), first.size());
        for (std::size_t i = 0; i < first.size(); ++i)
            EXPECT_TRUE(first[i].x == again[i].x && first[i].y == again[i].y && first[i].cost == again[i].cost);
    }
    EXPECT_GT(arrived, 60);
    EXPECT_GT(optimal, 40);
}

TEST_F(RoutesTest, TheStepMemoPlansTheSameRoutes)
{
    std::mt19937 rng(5);
    w.map_max_x = w.map_max_y = 24;
    for (int round = 0; round < 90; ++round) {
        random_terrain(rng, 50, true);
        for (int i = 0; i < MAP_CELLS; ++i)
            w.hex_stack_top[i] = MAX_UNITS;
        // Owned halves with stray hexes: the weights of search modes 3 and 4 read owners.
        const int front = int(rng() % 25);
        for (int x = 0; x < 25; ++x)
            for (int y = 0; y < 25; ++y)
                if ((x >= front) != (rng() % 9 == 0))
                    at(x, y).conditions |= HEX_OWNER_FORCE2;
        int x0 = int(rng() % 25), y0 = int(rng() % 25), x1 = int(rng() % 25), y1 = int(rng() % 25);
        place_mover(x0, y0);
        // An own stack the walks may pass through or beside.
        int ox = int(rng() % 25), oy = int(rng() % 25);
        if (w.hex_stack_top[hex_index(ox, oy)] == MAX_UNITS) {
            add_unit(7, GROUND, {{foot, 5}}, ox, oy);
            w.units[7].parent = 7;
        }
        // Few points shrink the midway detour's reach below the box.
        if (round % 2)
            w.units[MOVER].movement_left = int(8 + rng() % 40);
        // A seen enemy on the way makes the enemy rules count.
        int ex = int(rng() % 25), ey = int(rng() % 25);
        if (w.hex_stack_top[hex_index(ex, ey)] == MAX_UNITS) {
            add_unit(2000, GROUND, {{foot, 5}}, ex, ey);
            w.units[2000].parent = 2000;
            at(ex, ey).visibility = HEX_UNITS_SEEN_F1 | HEX_IN_VIEW_F1;
        }
        // The weights of the walks: the search modes of the opponent's plans,
        // a routed mover, and plans without the enemy rules.
        const int search_mode = round % 5 == 1 ? 3 : round % 5 == 3 ? 4 : 0;
        if (round % 7 == 2)
            w.units[MOVER].status = UNIT_STATUS_ROUTED;
        const int check_enemy = round % 4 != 3;
        route_step plain[ROUTE_CAPACITY], memoised[ROUTE_CAPACITY];
        // Neither reading draws from the game's generator.
        const uint64_t draws = runtime_random().draws;
        {
            route_search_mode_scope scope(w, search_mode);
            set_route_step_memo(false);
            plan_route(w, x0, y0, x1, y1, MOVER, check_enemy);
            std::memcpy(plain, w.route, sizeof plain);
            set_route_step_memo(true);
            plan_route(w, x0, y0, x1, y1, MOVER, check_enemy);
            std::memcpy(memoised, w.route, sizeof memoised);
        }
        EXPECT_EQ(runtime_random().draws, draws);
        int n = count_route_entries(w);
        for (int i = 0; i <= n && i < ROUTE_CAPACITY; ++i)
            ASSERT_TRUE(plain[i].x == memoised[i].x && plain[i].y == memoised[i].y && plain[i].cost == memoised[i].cost)
                << "round " << round << " entry " << i;
        for (int u : {7, 2000}) {
            if (w.units[u].x != NO_LOCATION && w.hex_stack_top[hex_index(w.units[u].x, w.units[u].y)] == u)
                w.hex_stack_top[hex_index(w.units[u].x, w.units[u].y)] = MAX_UNITS;
            w.units[u] = unit_record{};
            w.units[u].next_in_hex = MAX_UNITS;
            w.units[u].parent = u;
        }
    }
}

TEST_F(RoutesTest, EmptyRoutesAndAirLines)
{
    w.map_max_x = w.map_max_y = 29;
    place_mover(5, 5);
    w.units[MOVER].movement_left = 3;
    plan_route(w, 5, 5, 5, 10, MOVER, 1);  // farther than the points left
    EXPECT_EQ(count_route_entries(w), 1);
    w.units[MOVER].movement_left = 30;
    plan_route(w, 5, 5, 5, 5, MOVER, 1);
    EXPECT_EQ(count_route_entries(w), 1);
    EXPECT_EQ(w.route[0].cost, 0);
    EXPECT_EQ(w.route[1].cost, ROUTE_IMPASSABLE);

    // A computer force plans up to 212 hexes whatever its points.
    w.computer_player = COMPUTER_FORCE1;
    w.units[MOVER].movement_left = 3;
    plan_route(w, 5, 5, 5, 10, MOVER, 1);
    EXPECT_EQ(count_route_entries(w), 6);
    w.computer_player = COMPUTER_NEITHER;

    // Air: no airfield, no route; an own airfield gets the straight line at 1 a step.
    reset_scenario(w);
    w.map_max_x = w.map_max_y = 29;
    place_mover(2, 2, AIR, plane);
    ASSERT_EQ(get_unit_class(w, MOVER), MOVEMENT_CLASS_AIR);
    plan_route(w, 2, 2, 12, 20, MOVER, 1);
    EXPECT_EQ(count_route_entries(w), 1);
    at(12, 20).flags |= HEX_AIRFIELD;
    plan_route(w, 2, 2, 12, 20, MOVER, 1);
    std::vector<route_step> r = checked_route(MOVER);
    ASSERT_EQ(int(r.size()), get_hex_distance(2, 2, 12, 20) + 1);
    for (std::size_t i = 1; i < r.size(); ++i)
        EXPECT_EQ(r[i].cost, 1);
    EXPECT_TRUE(r.back().x == 12 && r.back().y == 20);
}

// Carrier aircraft plan to a carrier at sea with room for them; air and air-transport
// classes keep their tests on land.
TEST_F(RoutesTest, CarrierAircraftPlanToACarrierAtSea)
{
    w.map_max_x = w.map_max_y = 29;
    const int carrier = find_type([](uint32_t f) { return (f & EQUIPMENT_FLAG_CARRIER) != 0; });
    const int carrier_plane = find_type([](uint32_t f) { return (f & EQUIPMENT_FLAG_CARRIER_BASED) != 0; });
    ASSERT_GE(carrier, 0);
    ASSERT_GE(carrier_plane, 0);
    for (int x = 8; x <= 14; ++x)
        for (int y = 8; y <= 14; ++y)
            paint(x, y, TERRAIN_DEEP_WATER);
    add_unit(5, NAVAL, {{carrier, 1}}, 12, 12);
    place_mover(4, 4, AIR, carrier_plane);
    ASSERT_EQ(get_unit_class(w, MOVER), MOVEMENT_CLASS_CARRIER_AIR);
    ASSERT_EQ(can_air_unit_base_at(w, 12, 12, 1, MOVER), 1);
    plan_route(w, 4, 4, 12, 12, MOVER, 1);
    const std::vector<route_step> r = checked_route(MOVER);
    ASSERT_EQ(int(r.size()), get_hex_distance(4, 4, 12, 12) + 1);
    EXPECT_TRUE(r.back().x == 12 && r.back().y == 12);
    // Open sea without a carrier is no base.
    plan_route(w, 4, 4, 10, 10, MOVER, 1);
    EXPECT_EQ(count_route_entries(w), 1);
}

TEST_F(RoutesTest, AirLinesLongerThanARouteAreRefused)
{
    w.map_max_x = w.map_max_y = MAP_SIZE - 1;
    place_mover(0, 299, AIR, plane);
    w.units[MOVER].movement_left = 5000;
    struct Case {
        int x, y;
    } cases[] = {{0, 0}, {250, 0}, {249, 0}, {299, 0}, {299, 100}};
    bool refused = false;
    for (const Case& c : cases) {
        at(c.x, c.y).flags |= HEX_AIRFIELD;
        for (route_step& s : w.route)
            s = {7, 7, 7};
        plan_route(w, 0, 299, c.x, c.y, MOVER, 1);
        int d = get_hex_distance(0, 299, c.x, c.y);
        int n = count_route_entries(w);
        refused |= d > ROUTE_MAX_STEPS;
        if (d <= ROUTE_MAX_STEPS) {
            EXPECT_EQ(n, d + 1) << d;
        } else {
            EXPECT_EQ(n, 1) << "distance " << d;
        }
    }
    EXPECT_TRUE(refused);
}

TEST_F(RoutesTest, AWalkWithNoWayOnEndsWithAnImpassableEntry)
{
    w.map_max_x = w.map_max_y = 19;
    // Deep water cuts column 5 off the west.
    for (int y = 0; y <= 9; ++y)
        paint(5, y, TERRAIN_DEEP_WATER);
    place_mover(2, 4);
    EXPECT_EQ(search_route(w, 2, 4, 8, 4, MOVER, 1, 1), 0);
    int n = count_route_entries(w);
    ASSERT_GE(n, 2);
    EXPECT_EQ(w.route[n].cost, ROUTE_IMPASSABLE);
    plan_route(w, 2, 4, 8, 4, MOVER, 1);
    EXPECT_EQ(count_route_entries(w), 1);
    // An off-map goal still writes entry 0.
    w.route[0] = {7, 7, 7};
    EXPECT_EQ(search_route(w, 2, 4, 20, 4, MOVER, 1, 1), 0);
    EXPECT_EQ(w.route[0].x, 2);
    EXPECT_EQ(w.route[0].y, 4);
    EXPECT_EQ(w.route[1].x, NO_LOCATION);
}

// Across the whole open map the goal is farther than a walk's 424 steps, so no
// direct walk arrives, while two walks through a midway hex each arrive and
// together run past the route's length. The join cut there never reaches the
// goal and is no plan, with the memo and without.
TEST_F(RoutesTest, AJoinCutAtTheRoutesLengthIsNeverThePlan)
{
    w.map_max_x = w.map_max_y = MAP_SIZE - 1;
    place_mover(0, 0);
    w.units[MOVER].movement_left = w.units[MOVER].movement_full = 2000;
    const int x1 = MAP_SIZE - 1, y1 = MAP_SIZE - 1;
    ASSERT_GT(get_hex_distance(0, 0, x1, y1), ROUTE_MAX_STEPS);
    ASSERT_LE(get_hex_distance(0, 0, x1, y1), 2 * ROUTE_MAX_STEPS);
    EXPECT_EQ(search_route(w, 0, 0, x1, y1, MOVER, 1, 1), 0);
    for (bool memo : {false, true}) {
        set_route_step_memo(memo);
        plan_route(w, 0, 0, x1, y1, MOVER, 1);
        const int n = count_route_entries(w);
        EXPECT_EQ(n, 1) << "memo " << memo << ": a route of " << n << " entries ending at " << w.route[n - 1].x << ","
                        << w.route[n - 1].y;
    }
    set_route_step_memo(true);
    // A goal the two walks reach within the route's length is planned as before.
    plan_route(w, 0, 0, 200, 150, MOVER, 1);
    const int n = count_route_entries(w);
    ASSERT_GE(n, 2);
    EXPECT_TRUE(w.route[n - 1].x == 200 && w.route[n - 1].y == 150);
}

TEST_F(RoutesTest, SmoothingDropsADetourHex)
{
    w.map_max_x = w.map_max_y = 19;
    place_mover(4, 4);
    // (4, 4) -> (5, 5) -> (4, 5): (4, 5) is next to (4, 4), one step of 1 beats two.
    w.route[0] = {4, 4, 0};
    w.route[1] = {5, 5, 1};
    w.route[2] = {4, 5, 1};
    w.route[3] = {NO_LOCATION, 0, ROUTE_IMPASSABLE};
    smooth_route(w, MOVER, 1, MOVEMENT_CLASS_FOOT);
    EXPECT_EQ(count_route_entries(w), 2);
    EXPECT_EQ(w.route[1].x, 4);
    EXPECT_EQ(w.route[1].y, 5);
}

TEST_F(RoutesTest, MatchDetourHexTable)
{
    w.map_max_x = w.map_max_y = 19;
    paint(2, 2, TERRAIN_RIVER, HEXSIDE_S);  // points at (2, 3)
    paint(4, 4, TERRAIN_RIVER);
    paint(4, 4, TERRAIN_ROAD, HEXSIDE_N);
    paint(6, 6, TERRAIN_SHALLOW_WATER);
    paint(7, 7, TERRAIN_SHALLOW_WATER);
    paint(7, 7, TERRAIN_ROAD, HEXSIDE_N);
    // Hexes that are not playable: one pointed at by a river, a river one, and one
    // whose river points at a playable hex.
    paint(9, 10, TERRAIN_RIVER);  // points at all its neighbours
    at(9, 9).flags |= HEX_NON_PLAYABLE;
    at(9, 11).set_terrain(TERRAIN_RIVER, TERRAIN_WHOLE_HEX);
    at(9, 11).flags |= HEX_NON_PLAYABLE;
    paint(15, 10, TERRAIN_RIVER);
    at(15, 10).flags |= HEX_NON_PLAYABLE;
    struct Case {
        int x, y, kind, expected;
    } cases[] = {
        {2, 2, 0, 1}, {2, 2, 1, 0},  {2, 2, 2, 1},  {4, 4, 1, 1},   {2, 3, 0, 0},   {2, 3, 1, 1},  {2, 3, 2, 0},
        {0, 0, 1, 0}, {6, 6, 0, 2},  {6, 6, 1, 1},  {6, 6, 2, 0},   {7, 7, 2, 1},   {-1, 0, 0, 0}, {8, 10, 1, 1},
        {9, 9, 1, 0}, {9, 11, 0, 0}, {9, 11, 1, 0}, {15, 11, 1, 0}, {15, 10, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(match_detour_hex(w, c.x, c.y, c.kind), c.expected) << c.x << "," << c.y << " kind " << c.kind;
}

// A river hex the line of march cannot enter (an enemy-owned hex under a cease fire)
// sends the planner to the nearest waypoint round the river: a bridge, not the hex
// beside it that is not playable.
TEST_F(RoutesTest, TheCrossingDetourSkipsHexesThatAreNotPlayable)
{
    w.map_max_x = w.map_max_y = 19;
    for (int x = 0; x <= 19; ++x)
        for (int y = 0; y <= 19; ++y)
            paint(x, y, TERRAIN_ALPINE);  // no way, and no waypoint
    auto land = [&](int x, int y) { at(x, y) = hex_cell{}; };
    // The line of march ends at (9, 5); the way round runs south over the bridge.
    for (int x = 2; x <= 9; ++x)
        land(x, 5);
    for (auto [x, y] : {std::pair{5, 6}, {5, 7}, {6, 7}, {7, 7}, {8, 7}, {9, 7}, {10, 7}, {11, 7}, {12, 6}, {12, 5}})
        land(x, y);
    // The blocked river hex, whose river side points north only; the bridge.
    at(7, 5).set_terrain(TERRAIN_RIVER, TERRAIN_WHOLE_HEX | HEXSIDE_N);
    set_hex_owner(w, 7, 5, 1);
    w.cease_fire = 1;
    at(7, 7).set_terrain(TERRAIN_RIVER, TERRAIN_WHOLE_HEX);
    paint(7, 7, TERRAIN_ROAD, HEXSIDE_ALL);
    at(7, 4) = hex_cell{};
    at(7, 4).flags |= HEX_NON_PLAYABLE;
    place_mover(2, 5);
    plan_route(w, 2, 5, 12, 5, MOVER, 1);
    const std::vector<route_step> r = checked_route(MOVER);
    ASSERT_FALSE(r.empty());
    EXPECT_TRUE(r.back().x == 12 && r.back().y == 5);
    for (const route_step& s : r)
        EXPECT_FALSE(s.x == 7 && s.y == 5) << "through the blocked hex";
}

TEST_F(RoutesTest, SearchModeScopeResetsOnExit)
{
    {
        route_search_mode_scope scope(w, 3);
        EXPECT_EQ(w.route_search_mode, 3);
    }
    EXPECT_EQ(w.route_search_mode, 0);
}

TEST_F(RoutesTest, EveryWriterOfTheRouteClaimsIt)
{
    w.map_max_x = w.map_max_y = 29;
    place_mover(5, 5);
    struct Case {
        route_writer writer;
        std::function<void()> write;
    } cases[] = {
        {route_writer::hex_line, [&] { compute_hex_line(w, 5, 5, 9, 8); }},
        {route_writer::search_route, [&] { search_route(w, 5, 5, 9, 8, MOVER, 1, 1); }},
        {route_writer::plan_route, [&] { plan_route(w, 5, 5, 9, 8, MOVER, 1); }},
    };
    for (const Case& c : cases) {
        w.route_owner = {route_writer::none, NO_UNIT, 0, 0};
        c.write();
        EXPECT_EQ(get_route_claim(w).writer, c.writer);
        EXPECT_EQ(get_route_claim(w).goal_x, 9);
        EXPECT_EQ(get_route_claim(w).goal_y, 8);
    }
}
