#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "opponent/formation_moves.h"
#include "opponent/positions.h"
#include "opponent_fixture.h"
#include "rules/movement.h"
#include "rules/routes.h"
#include "world/draw_trace.h"
#include "world/geometry.h"
#include "world/map.h"
#include "world/ownership.h"

namespace {

class PositionsTest : public OpponentTest {
protected:
    void SetUp() override
    {
        OpponentTest::SetUp();
        start_formation_move();
        opponent_state().po_search_radius = 3;
    }
    void TearDown() override
    {
        loop_state().computer_moving = 0;
        set_position_search_pruning(true);
        OpponentTest::TearDown();
    }
    int place(int unit, int x, int y)
    {
        add(unit, INFANTRY, x, y);
        w.current_unit = unit;
        return unit;
    }
    std::string name(int unit) const { return po_unit_name(w, unit); }
    static objective_triple hex(int x, int y) { return {x, y, 0}; }
    int dist(objective_triple a, objective_triple b) const { return get_effective_distance(w, a.x, a.y, b.x, b.y); }
};

}  // namespace

TEST_F(PositionsTest, RearPointComesFromTheLastSecureObjectiveThenSupplyPointsThenObjectiveZero)
{
    open_log();
    place(1, 10, 10);
    const std::string assembly = "PO unit " + name(1) + " defensive assembly point is:";

    // Fewer than two objectives: no rear point in any mode, and nothing is searched.
    set_objectives(0, 0, {{10, 4}});
    EXPECT_EQ(find_rear_position(w, 0, REAR_POINT).x, NO_LOCATION);
    EXPECT_EQ(find_rear_position(w, 0, REAR_DEFENSIVE).x, NO_LOCATION);
    EXPECT_EQ(has_rear_position(w), 0);

    // An enemy stack on enemy ground at (11, 10) makes the sector of the centre
    // (10, 10) towards the secure objective (10, 4) insecure; the next point of the
    // line, (10, 9), has the stack in its other half.
    set_objectives(0, 0, {{10, 1}, {10, 4}, {10, 16}});
    set_hex_owner(w, 10, 16, 1);
    set_hex_owner(w, 11, 10, 1);
    add(2001, INFANTRY, 11, 10);
    set_empty_route(w, 3, 3);
    claim_route(w, route_writer::plan_route, 1, 3, 3);
    EXPECT_EQ(find_rear_position(w, 0, REAR_POINT), hex(10, 9));
    EXPECT_EQ(has_rear_position(w), 1);
    // A stop request after the line was walked: the rear point found so far, no
    // defensive search.
    loop_state().computer_moving = 0;
    EXPECT_EQ(find_rear_position(w, 0, REAR_DEFENSIVE), hex(10, 9));
    EXPECT_FALSE(logged(assembly + "10,9 (rear is:10,4)."));
    loop_state().computer_moving = 1;
    set_empty_route(w, 3, 3);
    claim_route(w, route_writer::plan_route, 1, 3, 3);
    EXPECT_EQ(find_rear_position(w, 0, REAR_POINT), hex(10, 9));
    // The hex line is walked in the shared route, which is put back.
    EXPECT_EQ(w.route[0].x, 3);
    EXPECT_EQ(get_route_claim(w).writer, route_writer::plan_route);

    // Every objective insecure (not owned): the first owned supply point in table
    // order that gives a point is the rear reference.
    for (int k = 0; k < 3; ++k)
        set_hex_owner(w, w.formations[0][0].objectives[k].x, w.formations[0][0].objectives[k].y, 1);
    for (supply_point& s : w.supply_points[0])
        s = {NO_LOCATION, NO_LOCATION, 0};
    w.supply_points[0][1] = {2, 2, 0};  // enemy ground: skipped
    set_hex_owner(w, 2, 2, 1);
    w.supply_points[0][2] = {10, 10, 0};  // the centre itself gives no line
    w.supply_points[0][4] = {16, 3, 0};
    find_rear_position(w, 0, REAR_DEFENSIVE);
    const objective_triple via_supply = find_rear_position(w, 0, REAR_POINT);
    ASSERT_NE(via_supply.x, NO_LOCATION);
    EXPECT_TRUE(
        logged(assembly + std::to_string(via_supply.x) + "," + std::to_string(via_supply.y) + " (rear is:16,3)."));

    // Nor an owned supply point: mode 2 has none, mode 1 assembles at objective 0
    // with the centre as the rear.
    set_hex_owner(w, 16, 3, 1);
    EXPECT_EQ(find_rear_position(w, 0, REAR_POINT).x, NO_LOCATION);
    EXPECT_EQ(has_rear_position(w), 0);
    find_rear_position(w, 0, REAR_DEFENSIVE);
    EXPECT_TRUE(logged(assembly + "10,1 (rear is:10,10)."));
    expect_invariants();
}

TEST_F(PositionsTest, DefensivePositionHoldsTheAssemblyDepthNearTheUnitAndAvoidsOccupiedHexes)
{
    open_log();
    place(1, 10, 14);
    const objective_triple point = hex(10, 10), rear = hex(10, 4);
    const objective_triple first = find_defensive_position(w, point, rear);
    // The assembly point itself: at its depth, the nearest such hex to the unit.
    EXPECT_EQ(first, point);
    EXPECT_TRUE(logged("PO unit " + name(1) + " defensive position location is set to:10,10."));
    // The route left leads there.
    EXPECT_EQ(w.route[0].x, 10);
    EXPECT_EQ(w.route[0].y, 14);

    // Occupied, it loses 100 + R: another hex of the same depth wins.
    add(2, INFANTRY, 10, 10);
    const objective_triple second = find_defensive_position(w, point, rear);
    EXPECT_NE(second, point);
    EXPECT_EQ(dist(second, rear), dist(point, rear));
    EXPECT_LE(dist(second, rear), dist(second, hex(10, 16)));  // on the rear side of the line
    take_off(2);

    // With the point at the rear the depth means nothing: the nearest enemy does.
    // Enemy at (10, 18): the hex of the ring nearest both the unit and the enemy.
    add(2001, INFANTRY, 10, 18);
    set_hex_owner(w, 10, 18, 1);
    const objective_triple towards_enemy = find_defensive_position(w, point, point);
    EXPECT_EQ(towards_enemy, hex(10, 13));
    expect_invariants();
}

TEST_F(PositionsTest, AnEqualScoreNeverMovesTheUnitOffItsOwnHexAndDrawsNoCoin)
{
    // The point is the unit's hex and its rear; no enemy: every hex scores the same
    // but for the distance from the unit. The river costs the own hex the 1 point
    // it leads its neighbours by, so all seven tie.
    place(1, 10, 10);
    at(10, 10).set_terrain(TERRAIN_RIVER, TERRAIN_WHOLE_HEX);
    {
        ScriptedDraws none;
        EXPECT_EQ(find_defensive_position(w, hex(10, 10), hex(10, 10)), hex(10, 10));
    }
    // Fortified, the own hex wins outright.
    w.units[1].status = UNIT_STATUS_FORTIFIED;
    {
        ScriptedDraws none;
        EXPECT_EQ(find_defensive_position(w, hex(10, 10), hex(10, 10)), hex(10, 10));
    }
    // A tie with a best that is not the own hex tosses the coin. Around the point
    // (10, 9) the hexes next to the unit tie at 1 from it: (10, 9) itself first, then
    // in scan order (9, 10), the unit's own hex (river), (11, 10) and ring 2's three.
    // Once the own hex has won its coin, the later ties draw none.
    w.units[1].status = UNIT_STATUS_MOBILE;
    {
        ScriptedDraws coins;
        coins.then(1, 100, 51).then(1, 100, 50);
        EXPECT_EQ(find_defensive_position(w, hex(10, 9), hex(10, 9)), hex(10, 10));
    }
    {
        ScriptedDraws coins;  // (10, 9) keeps every toss
        for (int k = 0; k < 6; ++k)
            coins.then(1, 100, 51);
        EXPECT_EQ(find_defensive_position(w, hex(10, 9), hex(10, 9)), hex(10, 9));
    }
    expect_invariants();
}

TEST_F(PositionsTest, LocalRetreatNeverGoesFartherFromTheRear)
{
    open_log();
    place(1, 10, 10);
    const objective_triple own = hex(10, 10);
    for (objective_triple rear : {hex(10, 2), hex(2, 10), hex(18, 18), hex(3, 17), hex(10, 10)}) {
        SCOPED_TRACE(testing::Message() << rear.x << "," << rear.y);
        for (int radius : {1, 2}) {
            const objective_triple r = find_local_retreat_position(w, radius, rear);
            EXPECT_LE(dist(r, rear), dist(own, rear));
            EXPECT_LE(dist(r, own), radius);
        }
    }
    // Other things equal it goes as far as the radius allows, towards the rear.
    const objective_triple back = find_local_retreat_position(w, 2, hex(10, 2));
    EXPECT_EQ(dist(back, own), 2);
    EXPECT_TRUE(logged("PO unit " + name(1) + " local retreat position location is set to:" + std::to_string(back.x) +
                       "," + std::to_string(back.y) + "."));

    // On a lone land hex it does not own, with water all round: nothing scores.
    for (int x = 7; x <= 13; ++x)
        for (int y = 7; y <= 13; ++y)
            if (x != 10 || y != 10)
                at(x, y).set_terrain(TERRAIN_DEEP_WATER, TERRAIN_WHOLE_HEX);
    set_hex_owner(w, 10, 10, 1);
    EXPECT_EQ(find_local_retreat_position(w, 2, hex(10, 2)), own);
    EXPECT_TRUE(logged("PO unit " + name(1) + " local retreat position location is set to current position."));
    expect_invariants();
}

TEST_F(PositionsTest, PullBackUsesRadiusOneBehindASecureSectorAndTwoOtherwise)
{
    place(1, 10, 10);
    set_objectives(0, 0, {{10, 2}, {10, 5}});
    // Secure behind: one hex back.
    const objective_triple near = find_rear_position(w, 0, REAR_LOCAL_RETREAT);
    EXPECT_EQ(dist(near, hex(10, 10)), 1);
    // Enemy ground with a unit on the rear side of the unit's hex: two hexes back.
    set_hex_owner(w, 9, 10, 1);
    add(2001, INFANTRY, 9, 10);
    const objective_triple far = find_rear_position(w, 0, REAR_LOCAL_RETREAT);
    EXPECT_EQ(dist(far, hex(10, 10)), 2);
    expect_invariants();
}

TEST_F(PositionsTest, PrunedSearchesMatchThePlainReading)
{
    std::mt19937 rng(11);
    static const int kinds[] = {TERRAIN_FOREST, TERRAIN_HILLS, TERRAIN_RIVER, TERRAIN_URBAN, TERRAIN_DEEP_WATER};
    int moved = 0, drawn = 0;
    long plans[2] = {0, 0};  // reachability tests of the approaches, plain and pruned
    bool counting_plain = true;
    opponent_rules().can_reach_hex = [&](World& world, int unit, int x, int y) {
        ++plans[counting_plain ? 0 : 1];
        return can_reach_hex(world, unit, x, y);
    };
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y) {
                clear_hex(x, y);
                at(x, y) = hex_cell{};
                at(x, y).visibility = 0x0f;
                if (rng() % 4 == 0)
                    at(x, y).set_terrain(kinds[rng() % 5], TERRAIN_WHOLE_HEX);
                if (rng() % 5 == 0)
                    at(x, y).set_terrain(TERRAIN_ROAD, uint8_t(rng() % 64));
                set_hex_owner(w, x, y, rng() % 6 == 0 ? 1 : 0);
            }
        const int ux = 4 + int(rng() % 12), uy = 4 + int(rng() % 12);
        at(ux, uy) = hex_cell{};
        place(1, ux, uy);
        w.units[1].status = uint32_t(rng() % 3 == 0 ? UNIT_STATUS_ENTRENCHED : UNIT_STATUS_MOBILE);
        for (int k = 0; k < 6; ++k) {
            const int x = int(rng() % 20), y = int(rng() % 20);
            if (is_hex_land(w, x, y) && (x != ux || y != uy))
                add(k % 2 ? 2001 + k : 2 + k, INFANTRY, x, y);
        }
        w.current_unit = 1;
        const objective_triple point{int(rng() % 20), int(rng() % 20), 0};
        const objective_triple rear = rng() % 4 == 0 ? point : objective_triple{int(rng() % 20), int(rng() % 20), 0};

        auto run = [&](bool pruned, auto&& search) {
            set_position_search_pruning(pruned);
            counting_plain = !pruned;
            seed_runtime_random(uint32_t(round + 1));
            draw_trace_recorder rec;
            const objective_triple r = search();
            return std::make_pair(r, rec.draws());
        };
        auto defensive = [&] { return find_defensive_position(w, point, rear); };
        auto retreat = [&] { return find_local_retreat_position(w, 1 + round % 2, rear); };
        for (auto search : {std::function<objective_triple()>(defensive), std::function<objective_triple()>(retreat)}) {
            const auto plain = run(false, search);
            const auto pruned = run(true, search);
            EXPECT_EQ(pruned.first, plain.first);
            EXPECT_EQ(describe_first_trace_difference(pruned.second, plain.second), "");
            moved += !(plain.first == hex(ux, uy));
            drawn += !plain.second.empty();
        }
    }
    // The fixtures exercise both moves and ties.
    EXPECT_GT(moved, 20);
    EXPECT_GT(drawn, 5);
    // Where the approach reaches the hook, the pruned search plans less.
    if (plans[0] > 0) {
        EXPECT_LT(plans[1], plans[0]);
    }
    expect_invariants();
}
