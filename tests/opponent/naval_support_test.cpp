#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "opponent/formation_moves.h"
#include "opponent/naval_support.h"
#include "opponent_fixture.h"
#include "rules/routes.h"
#include "world/draw_trace.h"
#include "world/geometry.h"
#include "world/ownership.h"

namespace {

// Land in columns 0..9, deep water from column 10 on, all of it force 1's but
// (7, 10), where an enemy unit stands: formation 0's objective (9, 10) is not
// secure. A gunship of formation 0 at (15, 10) with a range of 4 hexes.
class NavalSupportTest : public OpponentTest {
protected:
    void SetUp() override
    {
        OpponentTest::SetUp();
        own_all(0);
        for (int x = 10; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y)
                at(x, y).set_terrain(TERRAIN_DEEP_WATER, TERRAIN_WHOLE_HEX);
        set_hex_owner(w, 7, 10, 1);
        add(UNITS_PER_FORCE, INFANTRY, 7, 10);
        opponent_state().po_search_radius = 7;
        opponent_rules().get_unit_fire_range = [this](const World& w, int unit) {
            return unit == 1 && !is_carrier_unit(w, unit) ? range : 0;
        };
        add_ship(1, 15, 10);
        w.units[1].movement_left = 40;
        make_formation(0, 0, {1});
        w.formations[0][0].status = FORMATION_STATUS_READY;
        set_objectives(0, 0, {{9, 10}});
        w.current_unit = 1;
        w.current_formation = 0;
        carrier = find_type([](uint32_t f) { return (f & EQUIPMENT_FLAG_CARRIER) != 0; });
        ASSERT_GE(carrier, 0);
    }
    objective_triple find()
    {
        const objective_triple o = find_naval_support_objective(w);
        expect_invariants();
        return o;
    }
    int distance_from_objective(const objective_triple& o) { return get_effective_distance(w, 9, 10, o.x, o.y); }
    int range = 4;
    int carrier = -1;
};

}  // namespace

TEST_F(NavalSupportTest, GunshipTakesStationNearestTheObjective)
{
    open_log();
    const objective_triple o = find();
    // Stations next to the objective score 4 - 1 + 3: (10, 9) or (10, 10).
    EXPECT_TRUE(o == (objective_triple{10, 9, 0}) || o == (objective_triple{10, 10, 0})) << o.x << "," << o.y;
    EXPECT_GT(route_planned_for(w, 1, o.x, o.y), 0);  // the move order follows the route left
    close_po_log(w);
    const std::string name = po_unit_name(w, 1);
    const std::vector<std::string> lines = log_lines();
    auto at_line = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) - lines.begin(); };
    EXPECT_LT(at_line("Try to find " + name + " naval support objective."), at_line("PO test 1"));
    EXPECT_LT(at_line("PO test 1"), at_line("PO test 2"));
    EXPECT_TRUE(logged(po_format("PO unit %s naval support objective:%d,%d.", name.c_str(), o.x, o.y)));
}

TEST_F(NavalSupportTest, CarrierStandsOffByKilometres)
{
    add_unit(1, SHIP, {{carrier, 1}}, 18, 10);
    w.units[1].movement_left = 40;
    struct Case {
        int scale, near, far;
    } cases[] = {{2, 10, 20}, {6, 2, 4}};  // 10 and 50 km per hex
    for (const Case& c : cases) {
        w.environment.hex_scale = c.scale;
        const objective_triple o = find();
        EXPECT_EQ(distance_from_objective(o), c.near) << c.scale;
    }
}

TEST_F(NavalSupportTest, StaysWithoutAnInsecureObjectiveOrAnEnemyInRange)
{
    // Every objective secure: the gunship stays, and nothing is scored.
    take_off(UNITS_PER_FORCE);
    set_hex_owner(w, 7, 10, 0);
    open_log();
    EXPECT_EQ(find(), (objective_triple{15, 10, 0}));
    close_po_log(w);
    EXPECT_FALSE(logged("PO test 1"));

    // Insecure, but no enemy unit within the gunship's range of any station.
    set_hex_owner(w, 1, 10, 1);
    add(UNITS_PER_FORCE, INFANTRY, 1, 10);
    EXPECT_EQ(find(), (objective_triple{15, 10, 0}));
}

TEST_F(NavalSupportTest, AnEnemyOnTheStationItselfIsNotInRange)
{
    // Range 1: the stations are the water hexes next to the objective, and only
    // (10, 10) is one. The objective's sector holds no own hex, so it is not secure.
    range = 1;
    take_off(UNITS_PER_FORCE);
    at(10, 9).set_terrain(TERRAIN_DEEP_WATER, 0);
    for (int x = 8; x <= 10; ++x)
        for (int y = 9; y <= 11; ++y)
            set_hex_owner(w, x, y, 1);
    // An enemy ship the gunship does not see stands on the station: the station can
    // be reached, but no enemy is within range of it.
    add_ship(UNITS_PER_FORCE, 10, 10);
    at(10, 10).visibility = 0;
    EXPECT_EQ(find(), (objective_triple{15, 10, 0}));
    EXPECT_EQ(find_naval_support_objective_reference(w), (objective_triple{15, 10, 0}));
    // One hex further off it is in range of the station.
    add_ship(UNITS_PER_FORCE, 11, 10);
    EXPECT_EQ(find(), (objective_triple{10, 10, 0}));
}

TEST_F(NavalSupportTest, GroundUnitsAtSeaComeFirstButOnlyTheFirstInColumnOrder)
{
    // An own unit at sea at (14, 3) draws the gunship before any fire support.
    add(2, INFANTRY, 14, 3);
    EXPECT_EQ(find(), (objective_triple{14, 3, 0}));
    EXPECT_GT(route_planned_for(w, 1, 14, 3), 0);
    // Carriers do not join them.
    add_unit(3, SHIP, {{carrier, 1}}, 16, 16);
    w.units[3].movement_left = 40;
    w.current_unit = 3;
    EXPECT_NE(find(), (objective_triple{14, 3, 0}));
    w.current_unit = 1;
    // An earlier one in column order that the gunship cannot reach: (12, 2) in a
    // lake. The reachable one is not looked at.
    for (int x = 11; x <= 13; ++x)
        for (int y = 1; y <= 3; ++y)
            at(x, y).set_terrain(TERRAIN_DEEP_WATER, 0);
    at(12, 2).set_terrain(TERRAIN_DEEP_WATER, TERRAIN_WHOLE_HEX);
    add(4, INFANTRY, 12, 2);
    const objective_triple o = find();
    EXPECT_EQ(distance_from_objective(o), 1) << o.x << "," << o.y;
}

TEST_F(NavalSupportTest, PrunedSearchMatchesThePlainReading)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 60; ++round) {
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y) {
                hex_cell& c = at(x, y);
                const bool water = x >= 6 && rng() % 5 != 0;
                c.set_terrain(TERRAIN_DEEP_WATER, water ? TERRAIN_WHOLE_HEX : 0);
                c.flags = !water && rng() % 7 == 0 ? HEX_ANCHORAGE : 0;
                c.extra_distance = rng() % 15 == 0 ? uint8_t(1 + rng() % 2) : 0;
                set_hex_owner(w, x, y, rng() % 6 == 0 ? 1 : 0);
            }
        for (int e = 0; e < 8; ++e)
            add(UNITS_PER_FORCE + e, INFANTRY, int(rng() % 20), int(rng() % 20));
        if (rng() % 2)
            add_ship(1, 6 + int(rng() % 14), int(rng() % 20));
        else
            add_unit(1, SHIP, {{carrier, 1}}, 6 + int(rng() % 14), int(rng() % 20));
        w.units[1].movement_left = int(rng() % 30);
        w.environment.hex_scale = int(rng() % 7);
        range = int(rng() % 8);
        set_objectives(0, 0, {{int(rng() % 8), int(rng() % 20)}, {int(rng() % 8), int(rng() % 20)}});

        expect_same_search([&] { return find_naval_support_objective_reference(w); },
                           [&] { return find_naval_support_objective(w); }, round);
        expect_invariants();
        for (int e = 0; e < 8; ++e)
            take_off(UNITS_PER_FORCE + e);
    }
}
