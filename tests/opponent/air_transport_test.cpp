#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "opponent/air_transport.h"
#include "opponent/formation_moves.h"
#include "opponent_fixture.h"
#include "rules/routes.h"
#include "world/draw_trace.h"
#include "world/geometry.h"
#include "world/ownership.h"

namespace {

// An airborne unit of formation 0 carried by air at (2, 10). The formation owns
// objective 0 there and not objective 1 at (12, 10): the landing rings 0..3 lie
// round (12, 10), all water except the hexes a test makes land.
class AirTransportTest : public OpponentTest {
protected:
    void SetUp() override
    {
        OpponentTest::SetUp();
        own_all(0);
        opponent_state().po_search_radius = 7;
        add(1, AIRBORNE, 2, 10);
        carried(1);
        carrying_formation({1});
        set_hex_owner(w, 12, 10, 1);
        for (int x = 8; x <= 16; ++x)
            for (int y = 6; y <= 14; ++y)
                if (get_effective_distance(w, 12, 10, x, y) <= 3)
                    at(x, y).set_terrain(TERRAIN_DEEP_WATER, TERRAIN_WHOLE_HEX);
        w.current_unit = 1;
        w.current_formation = 0;
    }
    // Formation 0, ready, with the two objectives.
    void carrying_formation(std::initializer_list<int> units)
    {
        make_formation(0, 0, units);
        w.formations[0][0].status = FORMATION_STATUS_READY;
        set_objectives(0, 0, {{2, 10}, {12, 10}});
    }
    void carried(int unit)
    {
        w.units[unit].status = UNIT_STATUS_AIR_TRANSPORT;
        w.units[unit].movement_left = 60;
    }
    void land(int x, int y, bool observed)
    {
        at(x, y).set_terrain(TERRAIN_DEEP_WATER, 0);
        at(x, y).visibility = observed ? HEX_IN_VIEW_F1 : 0;
    }
    objective_triple find()
    {
        const objective_triple o = find_air_transport_objective(w, 1);
        expect_invariants();
        return o;
    }
    static objective_triple hex(int x, int y) { return {x, y, 0}; }
};

}  // namespace

TEST_F(AirTransportTest, LandingScores)
{
    // Two hexes of ring 1 of (12, 10).
    const objective_triple a = hex(12, 9), b = hex(12, 11);
    ASSERT_EQ(get_effective_distance(w, 12, 10, a.x, a.y), 1);
    ASSERT_EQ(get_effective_distance(w, 12, 10, b.x, b.y), 1);
    // Scanned first, b unobserved (base + 4); a observed and empty (base + 5).
    land(b.x, b.y, false);
    land(a.x, a.y, true);
    EXPECT_EQ(find(), a);
    EXPECT_GT(route_planned_for(w, 1, a.x, a.y), 0);  // the move order follows the route left
    // In forest a loses 2 and b wins; in urban terrain a loses 1 and ties: the coin decides.
    at(a.x, a.y).set_terrain(TERRAIN_FOREST, TERRAIN_WHOLE_HEX);
    EXPECT_EQ(find(), b);
    at(a.x, a.y).set_terrain(TERRAIN_FOREST, 0);
    at(a.x, a.y).set_terrain(TERRAIN_URBAN, TERRAIN_WHOLE_HEX);
    {
        ScriptedDraws d;
        d.then(1, 100, 50);
        EXPECT_EQ(find(), b);
    }
    {
        ScriptedDraws d;
        d.then(1, 100, 51);
        EXPECT_EQ(find(), a);
    }
    at(a.x, a.y).set_terrain(TERRAIN_URBAN, 0);

    // A support unit lands by own units of its formation (base + 10) before an
    // empty hex (base + 5) and own units of another formation (base + 6); a unit
    // that is not a support unit scores own units base + 3.
    at(b.x, b.y).visibility = HEX_IN_VIEW_F1;
    add(1, ARTILLERY, 2, 10);
    carried(1);
    add(2, INFANTRY, b.x, b.y);
    add(3, INFANTRY, 13, 10);
    land(13, 10, true);
    ASSERT_EQ(get_effective_distance(w, 12, 10, 13, 10), 1);
    carrying_formation({1, 2});
    make_formation(0, 1, {3});
    EXPECT_EQ(find(), b);
    // Both stacks of another formation: base + 6 at b and at (13, 10), scanned later.
    carrying_formation({1});
    make_formation(0, 1, {2, 3});
    {
        ScriptedDraws d;
        d.then(1, 100, 51);
        EXPECT_EQ(find(), b);
    }
    add(1, AIRBORNE, 2, 10);
    carried(1);
    EXPECT_EQ(find(), a);  // base + 5 against base + 3
}

TEST_F(AirTransportTest, NearerRingsScoreMore)
{
    land(12, 12, true);  // ring 2
    land(12, 13, true);  // ring 3
    EXPECT_EQ(find(), hex(12, 12));
    // No land hex in reach: the unit's own hex.
    w.units[1].movement_left = 3;
    EXPECT_EQ(find(), hex(2, 10));
}

TEST_F(AirTransportTest, EveryObjectiveOwned)
{
    set_hex_owner(w, 12, 10, 0);
    at(12, 10).set_terrain(TERRAIN_DEEP_WATER, 0);
    // Owned up to the last slot: no air objective.
    formation_record& f = w.formations[0][0];
    for (int k = 0; k < FORMATION_OBJECTIVES; ++k)
        f.objectives[k] = {k % 20, k / 20, 10};
    EXPECT_EQ(find(), hex(2, 10));

    // The most advanced owned objective, with an airfield, in reach: flown to.
    set_objectives(0, 0, {{2, 10}, {12, 10}});
    EXPECT_EQ(find(), hex(2, 10));  // no airfield
    at(12, 10).flags |= HEX_AIRFIELD;
    EXPECT_EQ(find(), hex(12, 10));

    // The objective hexes come from the unit's own formation, the index from the
    // current one: with formation 1 current, objective 1 of formation 0 is
    // followed by objective 2 on land, and within 5 hexes it is not flown to.
    make_formation(0, 1, {});
    set_objectives(0, 1, {{2, 10}, {3, 10}});
    w.current_formation = 1;
    set_objectives(0, 0, {{2, 10}, {6, 10}, {12, 10}});
    at(6, 10).flags |= HEX_AIRFIELD;
    EXPECT_EQ(find(), hex(2, 10));
    set_objectives(0, 0, {{2, 10}, {8, 10}, {19, 10}});
    at(8, 10).flags |= HEX_AIRFIELD;
    EXPECT_EQ(find(), hex(8, 10));
    // ... and not when the unit is already nearer the next objective.
    set_objectives(0, 0, {{2, 10}, {8, 10}, {0, 10}});
    EXPECT_EQ(find(), hex(2, 10));
}

TEST_F(AirTransportTest, PrunedSearchMatchesThePlainReading)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 40; ++round) {
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y) {
                hex_cell& c = at(x, y);
                c.set_terrain(TERRAIN_DEEP_WATER, rng() % 4 == 0 ? TERRAIN_WHOLE_HEX : 0);
                c.set_terrain(TERRAIN_FOREST, rng() % 5 == 0 ? TERRAIN_WHOLE_HEX : 0);
                c.set_terrain(TERRAIN_URBAN, rng() % 6 == 0 ? TERRAIN_WHOLE_HEX : 0);
                c.visibility = rng() % 2 ? HEX_IN_VIEW_F1 : 0;
                c.extra_distance = rng() % 12 == 0 ? 1 : 0;
                set_hex_owner(w, x, y, rng() % 3 == 0 ? 1 : 0);
            }
        add(1, rng() % 2 ? ARTILLERY : AIRBORNE, int(rng() % 20), int(rng() % 20));
        carried(1);
        w.units[1].movement_left = int(rng() % 25);
        for (int u = 2; u < 8; ++u)
            add(u, INFANTRY, int(rng() % 20), int(rng() % 20));
        make_formation(0, 0, {1, 2, 3, 4});
        w.formations[0][0].status = FORMATION_STATUS_READY;
        make_formation(0, 1, {5, 6, 7});
        const int ox = int(rng() % 20), oy = int(rng() % 20);
        set_objectives(0, 0, {{int(rng() % 20), int(rng() % 20)}, {ox, oy}});
        if (rng() % 4 == 0)
            at(ox, oy).flags |= HEX_AIRFIELD;

        expect_same_search([&] { return find_air_transport_objective_reference(w, 1); },
                           [&] { return find_air_transport_objective(w, 1); }, round);
        expect_invariants();
    }
}
