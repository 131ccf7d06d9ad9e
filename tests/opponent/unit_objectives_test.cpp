#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "opponent/formation_moves.h"
#include "opponent/formation_queue.h"
#include "opponent/unit_objectives.h"
#include "opponent_fixture.h"
#include "rules/attack_orders.h"
#include "rules/movement.h"
#include "rules/routes.h"
#include "world/draw_trace.h"
#include "world/equipment.h"
#include "world/geometry.h"
#include "world/map.h"
#include "world/ownership.h"

namespace {

class UnitObjectivesTest : public OpponentTest {
protected:
    void SetUp() override
    {
        OpponentTest::SetUp();
        start_formation_move();
        open_log();
        opponent_rules().set_attack_order = [this](World&, int unit, int x, int y, int kind) {
            orders.push_back({unit, x, y, kind});
        };
    }
    void TearDown() override
    {
        loop_state().computer_moving = 0;
        OpponentTest::TearDown();
    }
    struct order {
        int unit, x, y, kind;
        bool operator==(const order&) const = default;
    };
    int place(int x, int y, uint32_t items = 10)
    {
        add(1, INFANTRY, x, y, items);
        w.units[1].movement_left = w.units[1].movement_full = 40;
        w.current_unit = 1;
        return 1;
    }
    void enemy(int unit, int x, int y, uint32_t items = 10)
    {
        add(unit, INFANTRY, x, y, items);
        set_hex_owner(w, x, y, 1);
    }
    // Strong opponent, first move, Advance, and less than a quarter of the movement left.
    void make_tardy()
    {
        w.po_intelligence = PO_STRONG;
        opponent_state().computer_first_move = 1;
        opponent_state().po_general_orders = PO_ORDERS_ADVANCE;
        w.units[1].movement_left = 9;  // of 40
    }
    std::string line(const std::string& text) const { return "PO unit " + po_unit_name(w, 1) + " " + text; }
    objective_triple here() const { return own_hex_objective(w, 1); }
    static objective_triple hex(int x, int y) { return {x, y, 0}; }

    std::vector<order> orders;
};

}  // namespace

TEST_F(UnitObjectivesTest, SelectionByKindAndLocalOrders)
{
    // An air unit aboard a carrier (a water hex) keeps its hex.
    at(4, 4).set_terrain(TERRAIN_DEEP_WATER, TERRAIN_WHOLE_HEX);
    add_fighter(1, 4, 4);
    w.current_unit = 1;
    opponent_state().po_assault_hex = hex(3, 3);
    EXPECT_EQ(select_unit_objective(w), hex(4, 4));
    EXPECT_EQ(opponent_state().po_assault_hex, NO_OBJECTIVE);
    EXPECT_TRUE(logged(line("objective is set to current location.")));

    // Do nothing, an unknown value, and falling back without a rear point (fewer
    // than two objectives) all keep the unit's hex.
    place(10, 10);
    set_objectives(0, 0, {{10, 2}});
    for (int orders_value :
         {int(LOCAL_ORDERS_DO_NOTHING), 25, int(LOCAL_ORDERS_BUG_OUT), int(LOCAL_ORDERS_PULL_BACK)}) {
        SCOPED_TRACE(orders_value);
        opponent_state().po_local_orders = orders_value;
        EXPECT_EQ(select_unit_objective(w), hex(10, 10));
    }
    expect_invariants();
}

TEST_F(UnitObjectivesTest, BombardmentAndTardiness)
{
    place(10, 10);
    int bombard_calls = 0;
    opponent_rules().can_bombard_hex = [&](World&, int, int x, int y) { return ++bombard_calls, x == 10 && y == 14; };

    // A unit that can bombard its objective bombards and does not move.
    EXPECT_EQ(execute_unit_objective(w, 10, 14, 0), 0);
    EXPECT_EQ(orders, (std::vector<order>{{1, 10, 14, UNIT_STATUS_ATTACK}}));
    EXPECT_EQ(here(), hex(10, 10));
    EXPECT_TRUE(logged(line("to bombard location 10,14.")));

    // Tardy: no bombardment, and still no move.
    orders.clear();
    make_tardy();
    EXPECT_EQ(execute_unit_objective(w, 10, 14, 0), 0);
    EXPECT_TRUE(orders.empty());
    EXPECT_EQ(here(), hex(10, 10));

    // With an objective it cannot bombard it moves, and the move itself can make it
    // tardy for the assault of this pass: 10 of 40 points are not tardy, what the
    // step leaves is.
    w.units[1].movement_left = 10;
    ASSERT_FALSE(is_unit_tardy_for_assault(w, 1));
    // The stack repelled an overrun before: it is not tried again.
    enemy(2001, 11, 12);
    w.units[2001].flags |= UNIT_FLAG_OVERRUN_FAILED;
    opponent_state().po_assault_hex = hex(11, 12);
    EXPECT_EQ(execute_unit_objective(w, 10, 11, 0), 1);
    EXPECT_EQ(here(), hex(10, 11));
    EXPECT_TRUE(orders.empty());
    EXPECT_TRUE(logged(line("attempts move from 10,10 to 10,11.")));
    EXPECT_TRUE(logged(line("is now located at 10,11.")));
    EXPECT_TRUE(logged(line("is tardy for attack on location 11,12.")));

    // Not tardy: the attack order of the force's kind.
    w.units[1].movement_left = 40;
    po_attack_kind(w) = UNIT_STATUS_LIMITED_ATTACK;
    EXPECT_EQ(execute_unit_objective(w, 10, 11, 0), 0);  // it is there already
    EXPECT_EQ(orders, (std::vector<order>{{1, 11, 12, UNIT_STATUS_LIMITED_ATTACK}}));
    EXPECT_TRUE(logged(line("to attack location 11,12.")));
    expect_invariants();
}

TEST_F(UnitObjectivesTest, AnOverrunThatClearsTheHexMovesTheUnitInWithoutAnAttackOrder)
{
    const int armored = find_type([](uint32_t f) {
        return (f & EQUIPMENT_FLAG_ACTIVE) && (f & EQUIPMENT_FLAG_ARMORED) &&
               !(f & (EQUIPMENT_FLAGS_AIRCRAFT | EQUIPMENT_FLAGS_SHIP | EQUIPMENT_FLAG_RANGE));
    });
    ASSERT_GE(armored, 0);
    add_unit(1, INFANTRY, {{armored, 60}, {plain, 60}}, 10, 10);
    w.units[1].movement_left = w.units[1].movement_full = 40;
    w.current_unit = 1;
    enemy(2001, 10, 11, 1);
    w.units[2001].readiness = w.units[2001].proficiency = 1;
    opponent_state().po_assault_hex = hex(10, 11);
    ASSERT_TRUE(can_assault_hex(w, 1, 10, 11));
    EXPECT_EQ(execute_unit_objective(w, 10, 11, 0), 1);
    EXPECT_EQ(here(), hex(10, 11));
    EXPECT_TRUE(orders.empty());
    EXPECT_TRUE(logged(line("overruns location 10,11.")));
    expect_invariants();
}

TEST_F(UnitObjectivesTest, ARailRepairUnitThatDidNotMoveRepairsItsHex)
{
    const int repair = find_type([](uint32_t f) { return (f & EQUIPMENT_FLAG_RAIL_REPAIR) != 0; });
    ASSERT_GE(repair, 0);
    add_unit(1, 93, {{repair, 200}}, 10, 10);
    w.current_unit = 1;
    at(10, 10).set_terrain(TERRAIN_BROKEN_RAIL, 0x09);
    ASSERT_FALSE(has_hex_rail(w, 10, 10));
    {
        ScriptedDraws draws;
        draws.then(1, 100, 100);
        EXPECT_EQ(execute_unit_objective(w, NO_LOCATION, NO_LOCATION, 0), 0);
    }
    EXPECT_TRUE(has_hex_rail(w, 10, 10));
    EXPECT_TRUE(logged(line("repairs railroad at location:10,10.")));
    expect_invariants();
}

TEST_F(UnitObjectivesTest, ASeaTransportedUnitNextToAnEnemyObjectiveTakesItsLandHex)
{
    // Still carried, on an enemy land hex next to the enemy-held objective, with the
    // one-step attack route of its search: its hex becomes the force's and is redrawn.
    // (The assault that follows needs can_assault_hex, which refuses a carried unit.)
    place(10, 10);
    w.units[1].status = UNIT_STATUS_SEA_TRANSPORT;
    set_hex_owner(w, 10, 10, 1);
    enemy(2001, 10, 11);
    set_attack_route(w, 1, 10, 11);
    EXPECT_EQ(execute_unit_objective(w, 10, 11, 0), 0);
    EXPECT_EQ(get_hex_owner(w, 10, 10), 0);
    EXPECT_TRUE(svc.saw(RedrawHexAndNeighbours{10, 10, 0}));
    EXPECT_TRUE(logged(line("is now located at 10,10.")));
    // Not next to an enemy-held objective: nothing is taken.
    set_hex_owner(w, 10, 10, 1);
    take_off(2001);
    set_hex_owner(w, 10, 11, 0);
    set_attack_route(w, 1, 10, 11);
    execute_unit_objective(w, 10, 11, 0);
    EXPECT_EQ(get_hex_owner(w, 10, 10), 1);
    expect_invariants();
}

TEST_F(UnitObjectivesTest, TheMoveFollowsOnlyARouteOfTheUnitAndStopsAtTheObjective)
{
    place(10, 4);
    add(2, INFANTRY, 3, 4);
    // A route of the unit that runs on past the objective: cut at the objective.
    plan_route(w, 10, 4, 10, 14, 1, 1);
    ASSERT_GT(count_route_entries(w), 7);
    EXPECT_EQ(execute_unit_objective(w, 10, 7, 0), 1);
    EXPECT_EQ(here(), hex(10, 7));

    // A route planned for another unit through the objective is not followed: the
    // unit plans its own.
    w.units[1].movement_left = 40;
    plan_route(w, 3, 4, 10, 9, 2, 1);
    EXPECT_EQ(execute_unit_objective(w, 6, 5, 0), 1);
    EXPECT_EQ(here(), hex(6, 5));

    // A hex line left by a position search, and an objective off the map: no move.
    w.units[1].movement_left = 40;
    compute_hex_line(w, 6, 5, 6, 12);
    EXPECT_EQ(execute_unit_objective(w, NO_LOCATION, NO_LOCATION, 0), 0);
    EXPECT_EQ(here(), hex(6, 5));
    expect_invariants();
}

TEST_F(UnitObjectivesTest, FallingBackLeavesTheRouteToTheObjectiveAndTheUnitGoesThere)
{
    // Objectives lead south; enemy stacks on enemy ground two hexes to either side
    // make the unit's sector unsafe, so Bug out and Pull back both send it north,
    // along the route their search left.
    set_objectives(0, 0, {{10, 2}, {10, 16}});
    set_hex_owner(w, 10, 16, 1);
    enemy(2001, 8, 10);
    enemy(2002, 12, 10);
    for (int orders_value : {int(LOCAL_ORDERS_BUG_OUT), int(LOCAL_ORDERS_PULL_BACK)}) {
        SCOPED_TRACE(orders_value);
        place(10, 10);
        opponent_state().po_local_orders = orders_value;
        const objective_triple o = select_unit_objective(w);
        ASSERT_NE(o, hex(10, 10));
        EXPECT_LT(o.y, 10);
        EXPECT_GT(route_planned_for(w, 1, o.x, o.y), 0);
        draw_trace_recorder trace;
        EXPECT_EQ(execute_unit_objective(w, o.x, o.y, o.value), 1);
        EXPECT_EQ(here(), o);
        // A dig-in step after falling back.
        EXPECT_TRUE(std::any_of(trace.draws().begin(), trace.draws().end(),
                                [](const random_draw& d) { return std::string(d.function) == "dig_in_unit"; }));
    }
    expect_invariants();
}

TEST_F(UnitObjectivesTest, AConsolidatingUnitDigsInBeforeItsAssault)
{
    // The dig-in step comes first, also when the pass's assault follows: it spends the
    // unit's points, and the assault is no longer open to it.
    place(10, 10);
    enemy(2001, 10, 11);
    w.units[2001].flags |= UNIT_FLAG_OVERRUN_FAILED;
    opponent_state().po_local_orders = LOCAL_ORDERS_CONSOLIDATE;
    opponent_state().po_assault_hex = hex(10, 11);
    po_attack_kind(w) = UNIT_STATUS_ATTACK;
    ASSERT_TRUE(can_assault_hex(w, 1, 10, 11));  // the search's one-step attack route
    {
        ScriptedDraws d;
        d.then(1, 100, 100).then(1, 100, 100);  // the dig-in step's two rolls
        EXPECT_EQ(execute_unit_objective(w, 10, 11, 0), 0);
    }
    EXPECT_TRUE(orders.empty());
    EXPECT_EQ(w.units[1].status, uint32_t(UNIT_STATUS_DEFENDING));
    EXPECT_EQ(w.units[1].movement_left, 0);
    expect_invariants();
}
