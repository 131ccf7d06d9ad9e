/*
 * Checks the price of one hex-to-hex step and the helpers around it: facing sides, river crossing,
 * zones of control, road congestion and a caching pricer. The fixture finds equipment types by
 * their flags, keeps an acted mover of the first force off the map, and offers small setters for
 * terrain, enemies and weather. Tests arrange these around the step (4, 4) -> (4, 5) or near it
 * and compare the returned number; 255 refuses the step and 254 marks a seen enemy. Cases that
 * reset the scenario rebuild the map size and whatever else they read before pricing. The last
 * test uses random worlds to hold the cached pricer to the plain function.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "rules/dig_in.h"
#include "rules/step_cost.h"
#include "rules_fixture.h"
#include "world/calendar.h"
#include "world/geometry.h"
#include "world/invariants.h"
#include "world/map.h"
#include "world/strength.h"
#include "world/unit_types.h"

namespace {

constexpr int GROUND = 1;
constexpr int MOUNTAIN = 30;
constexpr int NAVAL = 65;
constexpr int AIR = 40;
constexpr int MOVER = 0;
// Unit numbers, not icons: 0 belongs to the first force and 2000 to the second, and the default
// visibility in enemy() is set from the first force's side.
constexpr int ENEMY = 2000;

// Prices are read for a unit that stands nowhere, so the source and target of a step are free to
// differ from row to row. Tests that need the mover's own position place it again with add_unit.
class StepCostTest : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        // Besides vehicles, aircraft and ships, engineer and bridging types are ruled out, so a
        // mover of this type brings no crossing gear of its own to the river cases.
        foot = find_type([](uint32_t f) {
            return (f & EQUIPMENT_FLAG_ACTIVE) &&
                   !(f & (EQUIPMENT_FLAGS_MOTORIZED | EQUIPMENT_FLAG_TRANSPORT | EQUIPMENT_FLAG_ENGINEER |
                          EQUIPMENT_FLAG_BRIDGING | EQUIPMENT_FLAGS_AIRCRAFT | EQUIPMENT_FLAGS_SHIP |
                          EQUIPMENT_FLAG_RECON | EQUIPMENT_FLAG_FIXED | EQUIPMENT_FLAG_NEEDS_TRANSPORT));
        });
        truck = find_type([](uint32_t f) {
            return (f & EQUIPMENT_FLAG_TRANSPORT) && (f & EQUIPMENT_FLAG_MOTORIZED) && !(f & EQUIPMENT_FLAG_AMPHIBIOUS);
        });
        // Engineers without the bridging flag, and below bridging gear without the engineer flag,
        // keep the two ways over a super river apart. A type with both flags would pass either row
        // for the wrong reason.
        engineer = find_type([](uint32_t f) {
            return (f & EQUIPMENT_FLAG_ENGINEER) && !(f & (EQUIPMENT_FLAGS_AIRCRAFT | EQUIPMENT_FLAG_BRIDGING));
        });
        bridging =
            find_type([](uint32_t f) { return (f & EQUIPMENT_FLAG_BRIDGING) && !(f & EQUIPMENT_FLAG_ENGINEER); });
        carrier = find_type([](uint32_t f) { return (f & EQUIPMENT_FLAG_CARRIER) != 0; });
        carrier_plane = find_type([](uint32_t f) { return (f & EQUIPMENT_FLAG_CARRIER_BASED) != 0; });
        // find_type answers -1 when no type fits. A fatal failure in SetUp keeps the test body
        // from running, so -1 is not used as a type index later.
        ASSERT_GE(foot, 0);
        ASSERT_GE(truck, 0);
        ASSERT_GE(engineer, 0);
        ASSERT_GE(bridging, 0);
        ASSERT_GE(carrier, 0);
        ASSERT_GE(carrier_plane, 0);
        w.map_max_x = w.map_max_y = 19;
        // With both sides' shock at 100 the zone surcharges come out as plain percentages of the
        // full allowance, for example 40 x 25 / 100 = 10.
        for (int f = 0; f < 2; ++f)
            w.shock[f] = w.air_shock[f] = 100;
        mild();
        // Has to follow the type search, because the default mover is built from foot.
        mover(GROUND);
    }
    // The mover: off the map, acted (no first-step rule), 10 points left of 40.
    void mover(int icon, int type = -1, uint32_t n = 10)
    {
        // add_unit gives the 10 points left and links a unit into a stack only when it has a
        // location, so the flags, the full allowance and the stack link are set by hand
        // afterwards.
        add_unit(MOVER, icon, {{type < 0 ? foot : type, n}}, NO_LOCATION, NO_LOCATION);
        w.units[MOVER].next_in_hex = MAX_UNITS;
        w.units[MOVER].flags = UNIT_FLAG_ACTED;
        w.units[MOVER].movement_full = 40;
    }
    // Each call adds a layer to what the hex already has, so a forest painted first and a road
    // second gives a forest hex with a road. A mask of single hexsides limits the layer to those
    // sides.
    void paint(int x, int y, int kind, uint8_t mask = HEXSIDE_ALL | TERRAIN_WHOLE_HEX)
    {
        at(x, y).set_terrain(kind, mask);
    }
    // Visibility is assigned, not merged, so the argument alone decides who sees the hex: 0 leaves
    // the enemy unseen, and the default makes it seen and in view for the mover's force.
    int enemy(int unit, int x, int y, uint8_t seen = HEX_UNITS_SEEN_F1 | HEX_IN_VIEW_F1)
    {
        add_unit(unit, GROUND, {{foot, 10}}, x, y);
        w.units[unit].parent = unit;
        at(x, y).visibility = seen;
        return unit;
    }
    // Passes zero recon; a case that wants recon to reduce a surcharge calls get_step_cost
    // directly.
    int cost(int x0, int y0, int x1, int y1, int cls, int check_enemy = 1)
    {
        return get_step_cost(w, x0, y0, x1, y1, MOVER, check_enemy, cls, 0);
    }
    // Mild weather everywhere; freeze() makes the zones and the hex frozen.
    void mild()
    {
        for (weather_zone& z : w.weather_zones)
            z.temperature = 5;
    }
    // Lowers the temperature of all weather zones but marks just the one hex as frozen.
    void freeze(int x, int y)
    {
        for (weather_zone& z : w.weather_zones)
            z.temperature = 0;
        at(x, y).conditions |= HEX_FROZEN;
    }
    int crossing(int x, int y) { return get_hex_crossing_strength(w, x, y, STRENGTH_RIVER_CROSSING); }

    // Equipment type indices filled by SetUp; -1 stands for not found.
    int foot = -1, truck = -1, engineer = -1, bridging = -1, carrier = -1, carrier_plane = -1;
};

}  // namespace

TEST_F(StepCostTest, HexsideFacingMatchesTheCompassNeighbours)
{
    // One even and one odd column, because the diagonal neighbours shift with the column's parity:
    // (4, 4) touches (5, 5), while (5, 5) touches (4, 4) and (4, 5).
    for (int x : {4, 5})
        for (int dir : {COMPASS_N, COMPASS_NE, COMPASS_SE, COMPASS_S, COMPASS_SW, COMPASS_NW}) {
            // The directions are points of an eight-point compass, so adding 4 modulo 8 turns half
            // round. East and west are left out of the list because a hex has no side there.
            hex_pos n = get_adjacent_hex(x, 6, dir);
            // The side of the neighbour facing back is the opposite one.
            int back = get_hexside_of_direction((dir + 4) % 8);
            EXPECT_EQ(get_facing_hexside(n.x, n.y, x, 6), back) << x << " dir " << dir;
        }
    // Two hexes that do not touch share no side, and the answer is 0 rather than the nearest side.
    EXPECT_EQ(get_facing_hexside(4, 4, 4, 6), 0);
}

// One crafted situation per row; the step is (4, 4) -> (4, 5) unless the row says otherwise.
TEST_F(StepCostTest, StepCostTable)
{
    // The target comes before the source in the defaults, so a row can change the target alone.
    // The row for a source off the map spells out both: target (0, 0), source (-1, 0).
    struct Case {
        const char* name;
        std::function<void()> setup;
        int cls, expected, check_enemy = 1, x1 = 4, y1 = 5, x0 = 4, y0 = 4;
    };
    const int F = MOVEMENT_CLASS_FOOT, M = MOVEMENT_CLASS_MOTORIZED, P = MOVEMENT_CLASS_PART_MOTORIZED;
    auto none = [] {};
    Case cases[] = {
        {"not adjacent", none, F, 255, 1, 4, 6},
        {"same hex", none, F, 255, 1, 4, 4},
        {"same hex, air", none, MOVEMENT_CLASS_AIR, 255, 1, 4, 4},
        {"no points left, air", [&] { w.units[MOVER].movement_left = 0; }, MOVEMENT_CLASS_AIR, 255},
        {"source off the map", none, F, 255, 1, 0, 0, -1, 0},
        {"air over deep water", [&] { paint(4, 5, TERRAIN_DEEP_WATER); }, MOVEMENT_CLASS_AIR, 1},
        {"air transport into alpine", [&] { paint(4, 5, TERRAIN_ALPINE); }, MOVEMENT_CLASS_AIR_TRANSPORT, 1},
        {"air onto a seen enemy", [&] { enemy(ENEMY, 4, 5); }, MOVEMENT_CLASS_AIR, 1},
        {"air to an off-map target", none, MOVEMENT_CLASS_AIR, 255, 1, 0, -1, 0, 0},
        {"carrier air, plain", none, MOVEMENT_CLASS_CARRIER_AIR, 1},
        {"carrier air, full own stack",
         [&] {
             // Nine units already in the target leave no room for a tenth. The carrier rows that
             // follow probe the same limit from below.
             for (int u = 1; u <= 9; ++u)
                 add_unit(u, GROUND, {{foot, 1}}, 4, 5);
         },
         MOVEMENT_CLASS_CARRIER_AIR, 255},
        {"carrier air, seen enemy", [&] { enemy(ENEMY, 4, 5); }, MOVEMENT_CLASS_CARRIER_AIR, 254},
        {"8 own units and a carrier with 1 aircraft",
         [&] {
             paint(4, 5, TERRAIN_DEEP_WATER);
             paint(4, 4, TERRAIN_DEEP_WATER);
             for (int u = 1; u <= 8; ++u)
                 add_unit(u, NAVAL, {{carrier, 1}}, 4, 5);
             // The aircraft shares the carrier's hex and counts with it: 8 units in the target,
             // the carrier and its aircraft make 10, one over what fits.
             add_unit(20, AIR, {{carrier_plane, 4}}, 4, 4);
             add_unit(MOVER, NAVAL, {{carrier, 1}}, 4, 4);
             w.units[MOVER].flags = UNIT_FLAG_ACTED;
         },
         MOVEMENT_CLASS_NAVAL, 255},
        {"8 own units, a carrier without aircraft",
         [&] {
             paint(4, 5, TERRAIN_DEEP_WATER);
             paint(4, 4, TERRAIN_DEEP_WATER);
             for (int u = 1; u <= 8; ++u)
                 add_unit(u, NAVAL, {{carrier, 1}}, 4, 5);
             // Without aircraft the sum is 8 + 1 = 9, which still fits. add_unit makes the mover
             // anew, so its acted flag has to be set again.
             add_unit(MOVER, NAVAL, {{carrier, 1}}, 4, 4);
             w.units[MOVER].flags = UNIT_FLAG_ACTED;
         },
         MOVEMENT_CLASS_NAVAL, 1},
        {"unseen enemy is terrain", [&] { enemy(ENEMY, 4, 5, 0); }, F, 1},
        {"seen by the enemy only", [&] { enemy(ENEMY, 4, 5, HEX_UNITS_SEEN_F2 | HEX_IN_VIEW_F2); }, F, 1},
        {"seen enemy", [&] { enemy(ENEMY, 4, 5); }, F, 254},
        {"seen enemy, terrain only", [&] { enemy(ENEMY, 4, 5); }, F, 1, 0},
        {"sea transport onto an enemy at sea",
         [&] {
             paint(4, 5, TERRAIN_DEEP_WATER);
             enemy(ENEMY, 4, 5);
         },
         MOVEMENT_CLASS_SEA_TRANSPORT, 255},
        {"road facing the source, forest",
         [&] {
             paint(4, 5, TERRAIN_FOREST);
             // y grows southward, so the north side of (4, 5) is the one facing (4, 4). That side
             // decides whether the road price of 1 replaces the forest's 3; the next row has a
             // road on the south side alone and pays 3.
             paint(4, 5, TERRAIN_ROAD, HEXSIDE_N | HEXSIDE_S);
         },
         F, 1},
        {"road not facing the source, forest",
         [&] {
             paint(4, 5, TERRAIN_FOREST);
             paint(4, 5, TERRAIN_ROAD, HEXSIDE_S);
         },
         F, 3},
        {"mud on a road",
         [&] {
             paint(4, 5, TERRAIN_ROAD, HEXSIDE_N);
             at(4, 5).flags |= HEX_MUDDY;
         },
         F, 2},
        {"mud on an improved road",
         [&] {
             paint(4, 5, TERRAIN_IMPROVED_ROAD, HEXSIDE_N);
             at(4, 5).flags |= HEX_MUDDY;
         },
         F, 1},
        {"road through a river, destroyed bridge",
         [&] {
             paint(4, 5, TERRAIN_ROAD, HEXSIDE_N);
             paint(4, 5, TERRAIN_RIVER);
             // The road faces the source, yet with the bridge down it gives no cheap way over, and
             // the step costs 3 like a river without crossing strength.
             at(4, 5).flags |= HEX_BRIDGE_DESTROYED;
         },
         F, 3},
        {"mud, foot", [&] { at(4, 5).flags |= HEX_MUDDY; }, F, 3},
        {"mud, motorized", [&] { at(4, 5).flags |= HEX_MUDDY; }, M, 5},
        {"mud without the Environment rule",
         [&] {
             at(4, 5).flags |= HEX_MUDDY;
             // With the option off the mud is ignored: the motorized step falls from 5 to 2.
             w.game_options[OPTION_ENVIRONMENT] = 0;
         },
         M, 2},
        {"rocky, part motorized", [&] { paint(4, 5, TERRAIN_ROCKY); }, P, 3},
        {"dunes, motorized", [&] { paint(4, 5, TERRAIN_DUNES); }, M, 255},
        {"dunes, foot", [&] { paint(4, 5, TERRAIN_DUNES); }, F, 3},
        {"dunes, mountain unit",
         [&] {
             paint(4, 5, TERRAIN_DUNES);
             // Replaces the default mover. Dunes stay at 3 for a mountain unit, while the later
             // rows show hills falling from 2 to 1 and a major escarpment becoming passable.
             mover(MOUNTAIN);
         },
         F, 3},
        {"hills, foot", [&] { paint(4, 5, TERRAIN_HILLS); }, F, 2},
        {"hills, motorized", [&] { paint(4, 5, TERRAIN_HILLS); }, M, 4},
        {"hills, mountain unit",
         [&] {
             paint(4, 5, TERRAIN_HILLS);
             mover(MOUNTAIN);
         },
         F, 1},
        {"mountains, mountain unit",
         [&] {
             paint(4, 5, TERRAIN_MOUNTAINS);
             mover(MOUNTAIN);
         },
         F, 2},
        {"mountains, motorized", [&] { paint(4, 5, TERRAIN_MOUNTAINS); }, M, 5},
        {"escarpment crossed", [&] { paint(4, 4, TERRAIN_ESCARPMENT, HEXSIDE_S); }, F, 3},
        {"escarpment on another side", [&] { paint(4, 4, TERRAIN_ESCARPMENT, HEXSIDE_N); }, F, 1},
        {"major escarpment crossed", [&] { paint(4, 5, TERRAIN_MAJOR_ESCARPMENT, HEXSIDE_N); }, F, 255},
        {"major escarpment, mountain unit",
         [&] {
             paint(4, 5, TERRAIN_MAJOR_ESCARPMENT, HEXSIDE_N);
             mover(MOUNTAIN);
         },
         F, 1},
        {"marsh unfrozen", [&] { paint(4, 5, TERRAIN_MARSH); }, F, 3},
        {"marsh unfrozen, motorized", [&] { paint(4, 5, TERRAIN_MARSH); }, M, 5},
        {"marsh frozen",
         [&] {
             paint(4, 5, TERRAIN_MARSH);
             freeze(4, 5);
         },
         F, 2},
        {"flooded marsh", [&] { paint(4, 5, TERRAIN_FLOODED_MARSH); }, F, 255},
        {"alpine", [&] { paint(4, 5, TERRAIN_ALPINE); }, F, 255},
        {"light woods", [&] { paint(4, 5, TERRAIN_LIGHT_WOODS); }, F, 2},
        {"dense urban", [&] { paint(4, 5, TERRAIN_DENSE_URBAN); }, F, 2},
        {"shallow water", [&] { paint(4, 5, TERRAIN_SHALLOW_WATER); }, F, 255},
        {"frozen shallow water",
         [&] {
             paint(4, 5, TERRAIN_SHALLOW_WATER);
             freeze(4, 5);
         },
         F, 1},
        {"naval onto land", none, MOVEMENT_CLASS_NAVAL, 255},
        {"naval at sea", [&] { paint(4, 5, TERRAIN_DEEP_WATER); }, MOVEMENT_CLASS_NAVAL, 1},
        {"naval into an enemy anchorage",
         [&] {
             at(4, 5).flags |= HEX_ANCHORAGE;
             at(4, 5).conditions |= HEX_OWNER_FORCE2;
         },
         MOVEMENT_CLASS_NAVAL, 255},
        {"naval into an enemy anchorage for a landing",
         [&] {
             at(4, 5).flags |= HEX_ANCHORAGE;
             at(4, 5).conditions |= HEX_OWNER_FORCE2;
             // The enemy anchorage refused in the previous row opens to naval units once this flag
             // is set.
             w.landing_route_flag = 1;
         },
         MOVEMENT_CLASS_NAVAL, 1},
        {"sea transport into an adjacent enemy anchorage",
         [&] {
             at(4, 5).flags |= HEX_ANCHORAGE;
             at(4, 5).conditions |= HEX_OWNER_FORCE2;
             // The mover stands at (4, 6), next to the anchorage, although the priced step starts
             // at (4, 4). The landing flag stays clear here, so it is not what opens the hex.
             add_unit(MOVER, GROUND, {{foot, 10}}, 4, 6);
             w.units[MOVER].flags = UNIT_FLAG_ACTED;
         },
         MOVEMENT_CLASS_SEA_TRANSPORT, 1},
        {"unknown class", none, MOVEMENT_CLASS_MOTORIZED_FAST, 255},
        {"super river without bridging", [&] { paint(4, 5, TERRAIN_SUPER_RIVER); }, F, 255},
        {"super river with bridging",
         [&] {
             paint(4, 5, TERRAIN_SUPER_RIVER);
             mover(GROUND, bridging, 20);
         },
         F, -1},
        {"super river, engineers at a destroyed bridge",
         [&] {
             paint(4, 5, TERRAIN_SUPER_RIVER);
             paint(4, 5, TERRAIN_ROAD, HEXSIDE_N);
             // Ten engineers get over a super river just where a destroyed bridge is marked; the
             // next row leaves the mark out and is refused with 255.
             at(4, 5).flags |= HEX_BRIDGE_DESTROYED;
             mover(GROUND, engineer, 10);
         },
         F, -1},
        {"super river, engineers at a standing bridge",
         [&] {
             paint(4, 5, TERRAIN_SUPER_RIVER);
             mover(GROUND, engineer, 10);
         },
         F, 255},
        {"super river frozen",
         [&] {
             paint(4, 5, TERRAIN_SUPER_RIVER);
             freeze(4, 5);
         },
         F, 1},
        {"river, no crossing strength", [&] { paint(4, 5, TERRAIN_RIVER); }, F, 3},
        {"river frozen",
         [&] {
             paint(4, 5, TERRAIN_RIVER);
             freeze(4, 5);
         },
         F, 1},
        {"cease fire, enemy-owned hex",
         [&] {
             at(4, 5).conditions |= HEX_OWNER_FORCE2;
             // The refusal belongs to the enemy check: the same hex under the same cease fire
             // costs 1 when check_enemy is 0.
             w.cease_fire = 1;
         },
         F, 255},
        {"cease fire, terrain only",
         [&] {
             at(4, 5).conditions |= HEX_OWNER_FORCE2;
             w.cease_fire = 1;
         },
         F, 1, 0},
    };
    // Terrain, units and options set by one row must not reach the next, so each row starts from a
    // reset scenario. Its own setup runs last because it may replace the mover or switch off the
    // Environment option.
    for (const Case& c : cases) {
        reset_scenario(w);
        w.map_max_x = w.map_max_y = 19;
        w.game_options[OPTION_ENVIRONMENT] = 1;
        for (int f = 0; f < 2; ++f)
            w.shock[f] = w.air_shock[f] = 100;
        mild();
        mover(GROUND);
        c.setup();
        int expected = c.expected;
        if (expected < 0)  // super river crossings passed: plain ground plus the river's crossing
            expected = 1;
        // Pricing must leave the game's generator alone: a planner asks for many prices, and a
        // single draw would change later results. The second call also shows that asking once does
        // not alter the answer.
        uint64_t draws = runtime_random().draws;
        int got = get_step_cost(w, c.x0, c.y0, c.x1, c.y1, MOVER, c.check_enemy, c.cls, 0);
        EXPECT_EQ(got, expected) << c.name;
        EXPECT_EQ(get_step_cost(w, c.x0, c.y0, c.x1, c.y1, MOVER, c.check_enemy, c.cls, 0), got) << c.name;
        EXPECT_EQ(runtime_random().draws, draws) << c.name << " drew";
        EXPECT_EQ(describe_findings(check_world_invariants(w)), "") << c.name;
    }
}

// Puts 1 to 60 engineers in the river hex and reads the price from the strength they give.
// Strengths up to 10 cost 3, 11 to 20 cost 2, and 21 or more cost 1.
TEST_F(StepCostTest, RiverCrossingStrengthBands)
{
    paint(4, 5, TERRAIN_RIVER);
    // The hex stack's crossing strength counts whatever force stands there.
    int found[3] = {};
    for (uint32_t n = 1; n <= 60; ++n) {
        // The reset also takes away the river and the engineers of the previous count, hence the
        // repainting inside the loop.
        reset_scenario(w);
        w.map_max_x = w.map_max_y = 19;
        w.game_options[OPTION_ENVIRONMENT] = 1;
        for (int f = 0; f < 2; ++f)
            w.shock[f] = w.air_shock[f] = 100;
        mild();
        mover(GROUND);
        paint(4, 5, TERRAIN_RIVER);
        add_unit(1, GROUND, {{engineer, n}}, 4, 5);
        int s = crossing(4, 5);
        int expected = s <= 10 ? 3 : s <= 20 ? 2 : 1;
        // Marks the band as visited, cost 3 in slot 2 and cost 1 in slot 0. Without the final
        // check the loop could pass while all its strengths fell into a single band.
        found[expected - 1] = 1;
        EXPECT_EQ(cost(4, 4, 4, 5, MOVEMENT_CLASS_FOOT), expected) << "strength " << s;
    }
    EXPECT_TRUE(found[0] && found[1] && found[2]);
}

// Strengths of the hex and the mover that each fill an int add up without wrapping:
// the crossing is the easiest there is, the super river is bridged.
TEST_F(StepCostTest, HugeCrossingStrengthsSaturate)
{
    mover(GROUND, engineer, 0xffffffffu);
    paint(4, 5, TERRAIN_RIVER);
    add_unit(1, GROUND, {{engineer, 0xffffffffu}}, 4, 5);
    // Guards the premise of the test: a strength above INT32_MAX / 2 is at least 1073741824, and
    // two of those make 2147483648, one more than an int holds. A wrapped, negative sum would land
    // in the lowest band and cost 3.
    ASSERT_GT(crossing(4, 5), INT32_MAX / 2);
    EXPECT_EQ(cost(4, 4, 4, 5, MOVEMENT_CLASS_FOOT), 1);
    reset_scenario(w);
    // Runs the fixture's set-up again for the second half, which brings back the shock values, the
    // mild weather and a mover for the next line to replace.
    SetUp();
    mover(GROUND, bridging, 0xffffffffu);
    paint(4, 5, TERRAIN_SUPER_RIVER);
    add_unit(1, GROUND, {{bridging, 0xffffffffu}}, 4, 5);
    ASSERT_GT(get_hex_crossing_strength(w, 4, 5, STRENGTH_BRIDGING), INT32_MAX / 2);
    EXPECT_NE(cost(4, 4, 4, 5, MOVEMENT_CLASS_FOOT), ROUTE_IMPASSABLE);
}

TEST_F(StepCostTest, ZoneOfControlSurcharges)
{
    // A seen enemy ground unit next to the source (4, 4) but not next to (4, 3).
    enemy(ENEMY, 4, 6);
    enemy(ENEMY + 1, 6, 4);  // next to (5, 5) but not to (4, 4)
    // (4, 6) touches (4, 5) and (6, 4) touches (5, 5), so these two hexes lie in zones. A step
    // from (4, 5) to (5, 5) therefore goes from one zone into another, and one to (4, 4) leaves
    // the zone.
    ASSERT_TRUE(is_in_zone_of_control(w, 4, 5, 1, 5));
    // Surcharges are shares of the full allowance of 40, on top of 1 for plain ground. Entering
    // another zone costs twice as much as leaving, 20 against 10, and shock 200 halves both. At
    // shock 300 the price of entering drops to 1, well below the 40 x 50 / 300 = 6 that plain
    // division would give.
    struct Case {
        int shock0, shock1, x0, y0, x1, y1, expected;
    } cases[] = {
        {100, 100, 4, 5, 4, 4, 1 + 10},  // leaving: 40 x 25 / 100
        {100, 100, 4, 5, 5, 5, 1 + 20},  // into another zone
        {200, 100, 4, 5, 4, 4, 1 + 5},  {200, 100, 4, 5, 5, 5, 1 + 10}, {300, 100, 4, 5, 5, 5, 1 + 1},
        {400, 100, 4, 5, 4, 4, 1 + 1},  {100, 100, 4, 3, 4, 2, 1},  // no zone at the source
    };
    ASSERT_TRUE(is_in_zone_of_control(w, 5, 5, 1, 5));
    ASSERT_FALSE(is_in_zone_of_control(w, 4, 4, 1, 5));
    ASSERT_FALSE(is_in_zone_of_control(w, 4, 3, 1, 5));
    for (const Case& c : cases) {
        w.shock[0] = c.shock0;
        w.shock[1] = c.shock1;
        EXPECT_EQ(cost(c.x0, c.y0, c.x1, c.y1, MOVEMENT_CLASS_FOOT), c.expected)
            << c.shock0 << " " << c.x1 << "," << c.y1;
    }
    // The loop leaves the last row's shock behind; the sums below count on 100 again.
    w.shock[0] = w.shock[1] = 100;
    // Recon shortens it: 40 x 25 / 200 = 5.
    EXPECT_EQ(get_step_cost(w, 4, 5, 4, 4, MOVER, 1, MOVEMENT_CLASS_FOOT, 100), 1 + 5);
    // Unseen enemies exert no zone; attacking units pay none; a cease fire lifts it.
    at(4, 6).visibility = at(6, 4).visibility = 0;
    EXPECT_EQ(cost(4, 5, 4, 4, MOVEMENT_CLASS_FOOT), 1);
    // Each exemption is undone before the next is tried, so every 1 below has a single cause.
    at(4, 6).visibility = at(6, 4).visibility = 5;
    w.units[MOVER].status = UNIT_STATUS_ATTACK;
    EXPECT_EQ(cost(4, 5, 4, 4, MOVEMENT_CLASS_FOOT), 1);
    w.units[MOVER].status = UNIT_STATUS_MOBILE;
    w.cease_fire = 1;
    // (4, 4) is not enemy-owned yet. Under a cease fire an enemy-owned target would be refused
    // instead of costing 1.
    EXPECT_EQ(cost(4, 5, 4, 4, MOVEMENT_CLASS_FOOT), 1);
    w.cease_fire = 0;
    // Enemy territory: 40 x 10 / 100 = 4.
    at(4, 4).conditions |= HEX_OWNER_FORCE2;
    // The ownership charge adds to the zone charge instead of replacing it: 1 + 10 + 4 = 15.
    EXPECT_EQ(cost(4, 5, 4, 4, MOVEMENT_CLASS_FOOT), 1 + 10 + 4);
}

// Mountains cost a foot unit 3, but a unit that has not acted pays at most its remaining points
// for a step out of its own hex. With 2 points left it pays 2, so a fresh unit can still make one
// expensive step.
TEST_F(StepCostTest, AFreshUnitIsChargedItsPointsLeft)
{
    paint(4, 5, TERRAIN_MOUNTAINS);
    // Built with add_unit rather than mover(), since this rule needs a unit on the map without the
    // acted flag.
    add_unit(MOVER, GROUND, {{foot, 10}}, 4, 4);
    w.units[MOVER].movement_left = 2;
    w.units[MOVER].movement_full = 40;
    EXPECT_EQ(cost(4, 4, 4, 5, MOVEMENT_CLASS_FOOT), 2);
    // Not from its own hex, or once it has acted: the full price.
    EXPECT_EQ(cost(4, 6, 4, 5, MOVEMENT_CLASS_FOOT), 3);
    // The move-done flag ends the concession just as having acted does.
    w.units[MOVER].flags = UNIT_FLAG_MOVE_DONE;
    EXPECT_EQ(cost(4, 4, 4, 5, MOVEMENT_CLASS_FOOT), 3);
}

TEST_F(StepCostTest, RoadCongestion)
{
    const int limit = get_stacking_limit(w);
    ASSERT_GT(limit, 0);
    // Vehicle counts scale with the stacking limit. (5 * limit + 3) / 4 rounds 1.25 limits up, so
    // two such units reach 2.5 limits even when the division is uneven: for a limit of 10 each has
    // 13, together 26. One unit alone does not congest a road, even with 4 limits of vehicles.
    struct Case {
        uint32_t a, b;
        int expected;
    } cases[] = {
        {uint32_t((5 * limit + 3) / 4), uint32_t((5 * limit + 3) / 4), 3},  // 2.5 x the limit
        {uint32_t(limit * 7 / 10), uint32_t(limit * 7 / 10), 1},            // 1.4 x
        {uint32_t(limit * 4), 0, 1},                                        // a single loaded unit
        {uint32_t(limit * 10), uint32_t(limit * 10), 3},
    };
    for (const Case& c : cases) {
        reset_scenario(w);
        w.map_max_x = w.map_max_y = 19;
        add_unit(1, GROUND, {{truck, c.a}}, 3, 3);
        if (c.b)
            add_unit(2, GROUND, {{truck, c.b}}, 3, 3);
        EXPECT_EQ(get_road_congestion(w, 3, 3, MAX_UNITS), c.expected) << c.a << "+" << c.b;
    }
    // The mover's own vehicles join the count when it is on the map.
    reset_scenario(w);
    w.map_max_x = w.map_max_y = 19;
    add_unit(1, GROUND, {{truck, uint32_t((5 * limit + 3) / 4)}}, 3, 3);
    add_unit(5, GROUND, {{truck, uint32_t((5 * limit + 3) / 4)}}, 7, 7);
    // Unit 1 alone makes no congestion. Naming unit 5 as the mover adds its vehicles from (7, 7),
    // as if it had joined the hex, and the factor becomes 3.
    EXPECT_EQ(get_road_congestion(w, 3, 3, MAX_UNITS), 1);
    EXPECT_EQ(get_road_congestion(w, 3, 3, 5), 3);
    EXPECT_EQ(get_road_congestion(w, 8, 8, MAX_UNITS), 1);
}

TEST_F(StepCostTest, NeighbourhoodPredicates)
{
    enemy(ENEMY, 4, 6, 0);
    // Adjacency ignores sight while the zone of control needs it: the same unseen enemy at (4, 6)
    // counts for the first and not for the second.
    EXPECT_TRUE(is_adjacent_to_side(w, 4, 5, 1));
    EXPECT_FALSE(is_adjacent_to_side(w, 4, 5, 0));
    EXPECT_FALSE(is_in_zone_of_control(w, 4, 5, 1, 5));  // not seen
    EXPECT_TRUE(is_hex_held_by(w, 4, 6, 1));
    EXPECT_FALSE(is_hex_held_by(w, 4, 5, 2));  // an empty hex matches no force
    EXPECT_FALSE(is_hex_held_by(w, -1, 6, 1));
    // A seen stack of only air units exerts no zone.
    add_unit(ENEMY + 1, AIR, {{carrier_plane, 2}}, 3, 5);
    w.units[ENEMY + 1].parent = ENEMY + 1;
    at(3, 5).visibility = 5;
    // (3, 4) touches the air stack at (3, 5) but not the ground unit at (4, 6), so nothing except
    // the aircraft could exert a zone here.
    EXPECT_FALSE(is_in_zone_of_control(w, 3, 4, 1, 5));
    // Land classes run from 1 to 4, and 0 and 5 are the values just outside. A sum of 0 needs both
    // answers false, a sum of 2 both true.
    EXPECT_EQ(is_land_movement_class(0) + is_land_movement_class(5), 0);
    EXPECT_EQ(is_land_movement_class(1) + is_land_movement_class(4), 2);
}

// Takes get_step_cost as the reference and demands the same number from the pricer, which keeps
// what it learns about hexes in a cache. The fixed seed makes a failing round repeatable.
TEST_F(StepCostTest, ThePricerMatchesGetStepCost)
{
    std::mt19937 rng(23);
    const int limit = get_stacking_limit(w);
    static const int kinds[] = {
        TERRAIN_ROAD,          TERRAIN_IMPROVED_ROAD, TERRAIN_RAIL,       TERRAIN_RIVER,
        TERRAIN_SUPER_RIVER,   TERRAIN_MARSH,         TERRAIN_FOREST,     TERRAIN_HILLS,
        TERRAIN_MOUNTAINS,     TERRAIN_DUNES,         TERRAIN_ESCARPMENT, TERRAIN_MAJOR_ESCARPMENT,
        TERRAIN_SHALLOW_WATER, TERRAIN_DEEP_WATER,    TERRAIN_URBAN,      TERRAIN_ALPINE};
    const int icons[] = {GROUND, GROUND, MOUNTAIN, NAVAL, AIR};
    for (int round = 0; round < 40; ++round) {
        reset_scenario(w);
        w.map_max_x = w.map_max_y = 19;
        for (int f = 0; f < 2; ++f)
            w.shock[f] = 100 + int(rng() % 200);
        w.cease_fire = rng() % 5 == 0;
        w.landing_route_flag = rng() % 4 == 0;
        for (int x = 0; x <= 19; ++x)
            for (int y = 0; y <= 19; ++y) {
                hex_cell& c = at(x, y);
                // Zero to two layers per hex, each on a random set of the six sides and, half of
                // the time, on the whole hex as well. Combinations no real map has are wanted here
                // too.
                for (int k = int(rng() % 3); k > 0; --k)
                    c.set_terrain(kinds[rng() % 16], uint8_t(rng() % 64) | (rng() % 2 ? TERRAIN_WHOLE_HEX : 0));
                c.conditions |= uint8_t(rng() % 2 ? HEX_OWNER_FORCE2 : 0);
                c.visibility = uint8_t(rng() % 16);
                c.flags |= uint8_t(rng() % 10 == 0 ? HEX_BRIDGE_DESTROYED : 0);
            }
        // Stacks of both forces, some loaded with vehicles, some with crossing gear.
        for (int k = 1; k < 40; ++k) {
            // Odd k gives the second force and even k the first: 3 becomes 2003, 4 stays 4. The
            // highest number is 2039, so the mover's 0 or 2100 does not collide with a stacked
            // unit.
            const int u = (k % 2) * ENEMY + k;
            const int gear[] = {foot, truck, engineer, bridging};
            add_unit(u, GROUND, {{foot, 5}, {gear[rng() % 4], uint32_t(rng() % (2 * limit))}}, int(rng() % 20),
                     int(rng() % 20));
            w.units[u].parent = u;
        }
        // A mover of either force.
        const int m = rng() % 2 ? MOVER : ENEMY + 100;
        const int icon = icons[rng() % 5];
        add_unit(m, icon,
                 {{icon == AIR     ? carrier_plane
                   : icon == NAVAL ? carrier
                   : rng() % 2     ? truck
                                   : foot,
                   10}},
                 int(rng() % 20), int(rng() % 20));
        w.units[m].parent = m;
        // Half of the movers are fresh, which brings in the cap on the first step whenever the
        // source is the mover's own hex.
        w.units[m].flags = rng() % 2 ? uint32_t(UNIT_FLAG_ACTED) : 0u;
        w.units[m].status = rng() % 4 == 0 ? UNIT_STATUS_ATTACK : UNIT_STATUS_MOBILE;
        w.units[m].movement_left = int(1 + rng() % 300);
        // Large allowances make surcharges that pass 254.
        w.units[m].movement_full = rng() % 3 ? 40 : 2000;
        const uint64_t draws = runtime_random().draws;
        // Cache and pricer are made once the round's world is finished and serve its whole sweep.
        // The world must not change while they are in use, and the next round, with a new world,
        // makes new ones.
        step_hex_cache cache;
        step_pricer pricer(w, m, cache);
        const int recon = int(rng() % 3) * 50;
        for (int x0 = 0; x0 <= 19; ++x0)
            for (int y0 = 0; y0 <= 19; ++y0)
                for (int k = 0; k < 7; ++k) {
                    // The six neighbours (some off the map) and a hex two away.
                    const hex_pos to = k < 6 ? get_hex_neighbours(x0, y0)[std::size_t(k)] : hex_pos{x0, y0 + 2};
                    // Both check settings and both classes go through the same cache in turn, so a
                    // value stored for one combination that leaked into another would show. The
                    // sweep compares 20 x 20 x 7 x 2 x 2 = 11200 prices a round.
                    for (int check = 0; check < 2; ++check)
                        for (int cls : {0, int(MOVEMENT_CLASS_MOTORIZED)}) {
                            ASSERT_EQ(pricer.cost(x0, y0, to.x, to.y, check, cls, recon),
                                      get_step_cost(w, x0, y0, to.x, to.y, m, check, cls, recon))
                                << "round " << round << " " << x0 << "," << y0 << " -> " << to.x << "," << to.y;
                        }
                }
        EXPECT_EQ(runtime_random().draws, draws);
    }
}
