/*
 * Drives move_formation_units with its two outside steps, choosing an objective and carrying out
 * the move, replaced by scripted hooks, so that the tests see which units are asked, in how many
 * passes, and when a pass ends. The hooks read the unit from world.current_unit and count calls
 * per unit in two maps. Other tests call the helpers directly: judging a hex or a sector, planning
 * an approach, and deciding whether the shared w.route may be followed by a given unit. Those rest
 * on w.current_unit and w.route_search_mode, which the tests set or check around the calls.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "opponent/formation_moves.h"
#include "opponent/formation_queries.h"
#include "opponent_fixture.h"
#include "rules/attack_orders.h"
#include "rules/move_display.h"
#include "rules/movement.h"
#include "rules/routes.h"
#include "world/geometry.h"
#include "world/map.h"
#include "world/ownership.h"
#include "world/stacks.h"

namespace {

// Three infantry units stand three columns apart on row 10 and fill both formation 0 and the
// queue. The hooks installed by a test capture this fixture, so they have to be cleared before it
// goes away.
class FormationMovesTest : public OpponentTest {
protected:
    void SetUp() override
    {
        OpponentTest::SetUp();
        // The loop state is reached through a function and is no member of the fixture, so
        // TearDown sets it back to 0.
        loop_state().computer_moving = 1;
        own_all(0);
        // Both forces view the whole map, so hexes do not differ by visibility unless a test
        // changes it.
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y)
                at(x, y).visibility |= HEX_IN_VIEW_F1 | HEX_IN_VIEW_F2;
        add(1, INFANTRY, 5, 10);
        add(2, INFANTRY, 8, 10);
        add(3, INFANTRY, 11, 10);
        make_formation(0, 0, {1, 2, 3});
        // Without Ready status no unit is asked for an objective, as the reorganizing case below
        // shows.
        w.formations[0][0].status = FORMATION_STATUS_READY;
        w.current_formation = 0;
        queue({1, 2, 3});
    }
    void TearDown() override
    {
        // Drops the select and execute lambdas, which hold a pointer to this fixture and must not
        // outlive it.
        formation_moves_calls() = {};
        loop_state().computer_moving = 0;
        OpponentTest::TearDown();
    }
    // Replaces the queue instead of appending: the count restarts at 0, so entries left from a
    // longer earlier queue lie beyond the count.
    void queue(std::initializer_list<int> units)
    {
        OpponentState& s = opponent_state();
        s.po_unit_queue_count = 0;
        for (int u : units)
            s.po_unit_queue[s.po_unit_queue_count++] = u;
    }
    // Every selected unit aims one hex east; execute answers `moved` (unit,
    // call number) and moves nothing.
    void script_objectives(std::function<int(int unit, int call)> moved)
    {
        // The objective is never the unit's own hex, which matters because a unit that chooses its
        // own hex is not executed.
        formation_moves_calls().select = [this](World& world) {
            ++selects[world.current_unit];
            const unit_record& u = world.units[world.current_unit];
            return objective_triple{u.x + 1, u.y, 7};
        };
        // The counter is raised before the script is asked, so call numbers start at 1. The script
        // is captured by value because the hook is called after script_objectives has returned.
        formation_moves_calls().execute = [this, moved](World& world, int, int, int) {
            const int unit = world.current_unit;
            return moved(unit, ++executes[unit]);
        };
    }
    // A unit that was never asked has no entry, so comparing a whole map also proves that no other
    // unit was called.
    std::map<int, int> selects, executes;
};

}  // namespace

// A further pass needs a forward order, an intelligence above Weak, an enemy next to the unit, a
// land unit and a move reported in the pass before. The later rows take away one of these at a
// time and drop to a single pass.
TEST_F(FormationMovesTest, PassesRepeatOnlyForForwardOrdersThatMakeContact)
{
    // With contact_calls 2, calls 1 and 2 report a move and call 3 does not, which makes 3 passes.
    // With 1, the second call reports none and ends it at 2. With 9 the script would go on
    // reporting moves, so the 3 there is the limit itself.
    struct Case {
        int orders, intelligence, contact_calls;  // execute reports a move on its first calls
        bool enemy_next, naval;
        int passes;
    } cases[] = {
        {LOCAL_ORDERS_PUSH_FORWARD, PO_MODERATE, 9, true, false, 3},  // never a fourth
        {LOCAL_ORDERS_PUSH_FORWARD, PO_MODERATE, 2, true, false, 3},
        {LOCAL_ORDERS_MOVE_FORWARD, PO_STRONG, 1, true, false, 2},
        {LOCAL_ORDERS_LUNGE_FORWARD, PO_MODERATE, 0, true, false, 1},
        {LOCAL_ORDERS_CONSOLIDATE, PO_STRONG, 9, true, false, 1},
        {LOCAL_ORDERS_EXPAND, PO_STRONG, 9, true, false, 1},
        {LOCAL_ORDERS_PUSH_FORWARD, PO_WEAK, 9, true, false, 1},
        {LOCAL_ORDERS_PUSH_FORWARD, PO_MODERATE, 9, false, false, 1},
        {LOCAL_ORDERS_PUSH_FORWARD, PO_MODERATE, 9, true, true, 1},  // a ship's contact adds no pass
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("orders " + std::to_string(c.orders) + " intelligence " + std::to_string(c.intelligence) +
                     " contact calls " + std::to_string(c.contact_calls));
        // Counts add up over calls, so without clearing them a row would include the passes of the
        // rows before it.
        selects.clear();
        executes.clear();
        // The enemy of the previous row has to go, or the row without a neighbour would still find
        // one at 5,9.
        take_off(2001);
        if (c.naval)
            add_ship(1, 5, 10);
        else
            add(1, INFANTRY, 5, 10);
        if (c.enemy_next)
            add(2001, INFANTRY, 5, 9);
        // Units 2 and 3 stay on the map but out of the queue, so the pass count depends on unit 1
        // alone.
        queue({1});
        opponent_state().po_local_orders = c.orders;
        w.po_intelligence = c.intelligence;
        script_objectives([&](int, int call) { return call <= c.contact_calls ? 1 : 0; });
        move_formation_units(w);
        EXPECT_EQ(selects[1], c.passes);
        EXPECT_EQ(executes[1], c.passes);
        expect_invariants();
    }
}

// Five units are barred, each for its own reason: 2 is routed, 3 is off the map, 4 has a bombard
// order, 5 has no movement left and 6 has an assault order. Units 1, 7 and 8 remain.
TEST_F(FormationMovesTest, PassSkipsUnitsThatCannotTakeAnObjective)
{
    add(4, INFANTRY, 3, 3);
    add(5, INFANTRY, 3, 5);
    add(6, INFANTRY, 3, 7);
    add_fighter(7, 3, 9);
    add(8, INFANTRY, 3, 11);
    w.units[2].status = UNIT_STATUS_ROUTED;
    take_off(3);
    w.units[5].movement_left = 0;
    // Units 7 and 8 start from Minimize, so that it shows afterwards whether the formation's
    // Ignore replaced it.
    w.units[7].emphasis = LOSS_EMPHASIS_MINIMIZE;
    w.units[8].emphasis = LOSS_EMPHASIS_MINIMIZE;
    make_formation(0, 0, {1, 2, 3, 4, 5, 6, 7, 8});
    w.formations[0][0].status = FORMATION_STATUS_READY;
    queue({1, 2, 3, 4, 5, 6, 7, 8});
    // The orders of units 4 and 6 exist only in these rule hooks; no order is set in the world for
    // them.
    opponent_rules().has_bombard_order = [](World&, int unit) { return unit == 4 ? 1 : 0; };
    opponent_rules().has_assault_order = [](World&, int unit) { return unit == 6 ? 1 : 0; };
    opponent_state().po_unit_emphasis = LOSS_EMPHASIS_IGNORE;
    opponent_state().po_local_orders = LOCAL_ORDERS_MOVE_FORWARD;
    // This installs both hooks; the select half is replaced just below, while the execute half
    // stays. Its answer 0 keeps the formation to one pass.
    script_objectives([](int, int) { return 0; });
    // Unit 8 stays on its hex: it is selected, not executed.
    formation_moves_calls().select = [this](World& world) {
        ++selects[world.current_unit];
        const unit_record& u = world.units[world.current_unit];
        return world.current_unit == 8 ? own_hex_objective(world, 8) : objective_triple{u.x + 1, u.y, 0};
    };

    move_formation_units(w);
    EXPECT_EQ(selects, (std::map<int, int>{{1, 1}, {7, 1}, {8, 1}}));
    EXPECT_EQ(executes, (std::map<int, int>{{1, 1}, {7, 1}}));
    // Ground units take the formation's emphasis; the fighter keeps its own.
    EXPECT_EQ(w.units[1].emphasis, uint32_t(LOSS_EMPHASIS_IGNORE));
    // Unit 8 was never executed, yet it has the new emphasis, so the emphasis does not depend on
    // making a move.
    EXPECT_EQ(w.units[8].emphasis, uint32_t(LOSS_EMPHASIS_IGNORE));
    EXPECT_EQ(w.units[7].emphasis, uint32_t(LOSS_EMPHASIS_MINIMIZE));
    // A unit that is passed over keeps the emphasis it had.
    EXPECT_EQ(w.units[5].emphasis, uint32_t(LOSS_EMPHASIS_LIMIT));
}

// The pass is skipped as a whole, but the assault optimisation still runs, as its log line shows.
TEST_F(FormationMovesTest, NotReadyFormationOnlyOptimisesItsAssaults)
{
    open_log();
    w.formations[0][0].status = FORMATION_STATUS_REORGANIZING;
    opponent_state().po_local_orders = LOCAL_ORDERS_PUSH_FORWARD;
    script_objectives([](int, int) { return 1; });
    move_formation_units(w);
    close_po_log(w);
    EXPECT_TRUE(selects.empty());
    EXPECT_TRUE(logged("PO optimizing assaults for 1st Formation."));
}

// The first poll lets unit 1 through and the second asks to stop, so unit 2 is never selected. The
// optimisation still writes its heading but does not get as far as an assault.
TEST_F(FormationMovesTest, StopRequestEndsThePassAndTheOptimisation)
{
    open_log();
    add(2001, INFANTRY, 5, 9);
    add(2003, INFANTRY, 11, 9);
    ASSERT_EQ(can_assault_hex(w, 3, 11, 9), 1);
    // Gives the optimisation an assault to work on; without it, the missing analysis line for 11,9
    // would prove nothing.
    set_attack_order(w, 3, 11, 9, UNIT_STATUS_ATTACK);
    opponent_state().po_local_orders = LOCAL_ORDERS_PUSH_FORWARD;
    int polls = 0;
    install_po_poll([&](const World&, const po_poll_status&) {
        po_poll_reply reply;
        // True on the second poll and on no other. A later poll would be told to go on, so the
        // final count of 2 shows that nobody asks again after the stop.
        reply.close_requested = ++polls == 2;
        return reply;
    });
    script_objectives([](int, int) { return 1; });
    move_formation_units(w);
    close_po_log(w);
    EXPECT_EQ(selects, (std::map<int, int>{{1, 1}}));
    EXPECT_EQ(polls, 2);
    EXPECT_TRUE(logged("PO optimizing assaults for 1st Formation."));
    EXPECT_FALSE(logged("PO analyzes assault on location 11,9."));
}

// The entrenchment rows fix the limit: 50 on open ground is not enough and 51 is. Terrain counts
// whether it lies on some hexsides or on the whole hex.
TEST_F(FormationMovesTest, DefensibleAndCrowdedHexes)
{
    w.current_unit = 1;
    struct Case {
        int kind;
        uint8_t mask;
        int entrenchment;
        int defensible, crowded_or_river;
    } cases[] = {
        {TERRAIN_OPEN, 0, 0, 0, 0},
        {TERRAIN_OPEN, 0, 50, 0, 0},
        {TERRAIN_OPEN, 0, 51, 1, 0},
        {TERRAIN_FORTIFIED, HEXSIDE_N, 0, 1, 0},
        {TERRAIN_DENSE_URBAN, TERRAIN_WHOLE_HEX, 0, 1, 0},
        {TERRAIN_URBAN, TERRAIN_WHOLE_HEX, 0, 1, 0},
        {TERRAIN_FOREST, TERRAIN_WHOLE_HEX, 0, 1, 0},
        {TERRAIN_LIGHT_WOODS, TERRAIN_WHOLE_HEX, 0, 0, 0},
        {TERRAIN_HILLS, TERRAIN_WHOLE_HEX, 0, 1, 0},
        {TERRAIN_WADI, HEXSIDE_N | HEXSIDE_S, 0, 1, 0},
        {TERRAIN_BADLANDS, TERRAIN_WHOLE_HEX, 0, 1, 0},
        {TERRAIN_CROPLAND, TERRAIN_WHOLE_HEX, 0, 0, 0},
        {TERRAIN_RIVER, HEXSIDE_N | HEXSIDE_S, 0, 0, 1},
        {TERRAIN_CANAL, HEXSIDE_N | HEXSIDE_S, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " entrenchment " + std::to_string(c.entrenchment));
        // Copying a plain hex clears the terrain and entrenchment left by the previous row, which
        // would otherwise add up.
        at(3, 3) = at(0, 0);
        at(3, 3).set_terrain(c.kind, c.mask);
        at(3, 3).entrenchment = uint8_t(c.entrenchment);
        EXPECT_EQ(is_defensible_hex(w, 3, 3), c.defensible);
        EXPECT_EQ(is_crowded_or_river_hex(w, 3, 3), c.crowded_or_river);
    }
    // A stack that the unit would push past the limit: crowded, and never defensible.
    at(3, 3) = at(0, 0);
    at(3, 3).set_terrain(TERRAIN_FOREST, TERRAIN_WHOLE_HEX);
    // Takes an active type that is neither aircraft nor ship, so that the two big units below
    // weigh on the stack as land units.
    const int active = find_type([](uint32_t f) {
        return (f & EQUIPMENT_FLAG_ACTIVE) && !(f & (EQUIPMENT_FLAGS_AIRCRAFT | EQUIPMENT_FLAGS_SHIP));
    });
    ASSERT_GE(active, 0);
    add_unit(20, INFANTRY, {{active, 500}}, 3, 3);
    add_unit(21, INFANTRY, {{active, 500}}, 3, 3);
    // Confirms that the stack really is past 100 with unit 1 added. The forest alone would make
    // the hex defensible, so the 0 that follows comes from the crowding.
    ASSERT_GT(get_stacking_density(w, 3, 3, 1, 100), 100);
    EXPECT_EQ(is_defensible_hex(w, 3, 3), 0);
    EXPECT_EQ(is_crowded_or_river_hex(w, 3, 3), 1);
    // Off the map: neither.
    EXPECT_EQ(is_defensible_hex(w, -1, 3), 0);
    EXPECT_EQ(is_crowded_or_river_hex(w, 3, 999), 0);
}

TEST_F(FormationMovesTest, SafeApproachStopsHeadquartersBeforeTheFront)
{
    // The enemy owns rows 0..5; the target lies inside.
    for (int x = 0; x <= w.map_max_x; ++x)
        for (int y = 0; y <= 5; ++y)
            set_hex_owner(w, x, y, 1);
    add(4, HQ, 5, 14);
    make_formation(0, 0, {1, 2, 3, 4});
    w.formations[0][0].status = FORMATION_STATUS_READY;
    w.current_unit = 4;
    objective_triple target{5, 4, 33};
    EXPECT_EQ(plan_safe_approach(w, target), 1);
    // The search mode is shared world state, so the planner has to leave it at 0 for whoever
    // searches next.
    EXPECT_EQ(w.route_search_mode, 0);
    // The headquarters stops on its own ground next to the enemy's.
    EXPECT_EQ(get_hex_owner(w, target.x, target.y), 0);
    // Row 6 is the first row on the near side of the front. Row 7 is accepted as well, so the
    // exact stopping hex is left open.
    EXPECT_LE(target.y, 7);
    EXPECT_GE(target.y, 6);
    // Shortening the approach changes the hex but carries the objective's value along.
    EXPECT_EQ(target.value, 33);
    EXPECT_GT(route_planned_for(w, 4, target.x, target.y), 0);

    // A unit that can reach the target keeps it.
    w.current_unit = 1;
    objective_triple near{6, 11, 5};
    EXPECT_EQ(plan_safe_approach(w, near), 1);
    EXPECT_EQ(near, (objective_triple{6, 11, 5}));
    EXPECT_EQ(w.route_search_mode, 0);
    EXPECT_GT(route_planned_for(w, 1, 6, 11), 0);
    expect_invariants();
}

TEST_F(FormationMovesTest, SafeApproachAsksReachWithItsOwnSearchMode)
{
    // Beyond the unit's reach the planner still gives a route: the unit heads along it.
    add(2005, INFANTRY, 5, 2);
    for (int x = 0; x <= w.map_max_x; ++x)
        for (int y = 0; y <= 3; ++y)
            set_hex_owner(w, x, y, 1);
    w.current_unit = 1;
    std::vector<int> modes;
    // Notes the search mode in force at the moment of the question, then passes it on to the real
    // rule, so the outcome is unchanged.
    opponent_rules().can_reach_hex = [&](World& world, int unit, int x, int y) {
        modes.push_back(world.route_search_mode);
        return can_reach_hex(world, unit, x, y);
    };
    objective_triple target{5, 2, 0};
    EXPECT_EQ(plan_safe_approach(w, target), 1);
    // One question, asked in mode 4; the next line checks that the mode is back at 0 afterwards.
    EXPECT_EQ(modes, std::vector<int>{4});
    EXPECT_EQ(w.route_search_mode, 0);
    EXPECT_NE(target, (objective_triple{5, 2, 0}));
    EXPECT_GT(route_planned_for(w, 1, target.x, target.y), 0);

    // An answer of the table decides: the target stays.
    opponent_rules().can_reach_hex = [](World&, int, int, int) { return 1; };
    // The same target that was shortened above; now that the rule answers 1, it is kept although
    // the real rule's answer led to a nearer hex.
    objective_triple far{5, 2, 0};
    EXPECT_EQ(plan_safe_approach(w, far), 1);
    EXPECT_EQ(far, (objective_triple{5, 2, 0}));
}

TEST_F(FormationMovesTest, NoApproachFromAnIsland)
{
    for (int x = 0; x <= w.map_max_x; ++x)
        for (int y = 0; y <= w.map_max_y; ++y)
            if (get_hex_distance(x, y, 5, 10) >= 1)
                at(x, y).set_terrain(TERRAIN_DEEP_WATER, TERRAIN_WHOLE_HEX);
    // Units 2 and 3 would otherwise be standing in the deep water just laid around 5,10.
    take_off(2);
    take_off(3);
    add(4, HQ, 5, 10);
    make_formation(0, 0, {1, 4});
    w.formations[0][0].status = FORMATION_STATUS_READY;
    // Infantry and headquarters are both tried, since a headquarters is stopped before the front
    // while other units are not held to that.
    for (int unit : {1, 4}) {
        SCOPED_TRACE(unit);
        w.current_unit = unit;
        objective_triple target{15, 10, 9};
        EXPECT_EQ(plan_safe_approach(w, target), 0);
        EXPECT_EQ(target, (objective_triple{15, 10, 9}));
        EXPECT_EQ(w.route_search_mode, 0);
        objective_triple plain{15, 10, 9};
        EXPECT_EQ(plan_approach(w, plain), 0);
        EXPECT_EQ(plain, (objective_triple{15, 10, 9}));
    }
}

// route_planned_for answers with the index of the step at the given hex, and 0 stands for no move.
// Step 0 is the unit's own hex, so its index and the refusal agree.
TEST_F(FormationMovesTest, RouteBelongsToTheUnitThatPlannedIt)
{
    plan_route(w, 5, 10, 9, 10, 1, 0);
    const int n = count_route_entries(w);
    // With at least three entries the start, a middle step and the last step are different
    // entries.
    ASSERT_GE(n, 3);
    const route_step last = w.route[n - 1], middle = w.route[1];
    EXPECT_EQ(route_planned_for(w, 1, last.x, last.y), n - 1);
    EXPECT_EQ(route_planned_for(w, 1, middle.x, middle.y), 1);
    EXPECT_EQ(route_planned_for(w, 1, 5, 10), 0);           // its own hex is no move
    EXPECT_EQ(route_planned_for(w, 1, 15, 15), 0);          // not on the route
    EXPECT_EQ(route_planned_for(w, 2, last.x, last.y), 0);  // another unit's route

    // Step 1 becomes the last one, which leaves steps 0 and 1: two entries, with the middle hex
    // still reachable and the old end gone.
    end_route_at_step(w, 1);
    EXPECT_EQ(count_route_entries(w), 2);
    EXPECT_EQ(route_planned_for(w, 1, last.x, last.y), 0);
    EXPECT_EQ(route_planned_for(w, 1, middle.x, middle.y), 1);

    // The unit stood elsewhere when the route was planned.
    plan_route(w, 5, 10, 9, 10, 1, 0);
    // The unit's present hex is compared with the start of the route at each question: moving away
    // makes the route unusable, and moving back makes it valid again without planning anew.
    relink_unit_to_hex(w, 1, 5, 12);
    EXPECT_EQ(route_planned_for(w, 1, last.x, last.y), 0);
    relink_unit_to_hex(w, 1, 5, 10);
    EXPECT_EQ(route_planned_for(w, 1, last.x, last.y), n - 1);

    // An attack route or a cleared claim is never followed.
    add(2001, INFANTRY, 5, 9);
    ASSERT_EQ(can_assault_hex(w, 1, 5, 9), 1);
    EXPECT_EQ(route_planned_for(w, 1, 5, 9), 0);
    plan_route(w, 5, 10, 9, 10, 1, 0);
    // Takes away the claim without planning another route, so the refusal that follows comes from
    // the missing owner.
    claim_route(w, route_writer::none, NO_UNIT, NO_LOCATION, NO_LOCATION);
    EXPECT_EQ(route_planned_for(w, 1, last.x, last.y), 0);
    expect_invariants();
}

// The share of other hexes against the threshold of each mode, on a strip of four
// land hexes facing north (water elsewhere, nobody on the map).
TEST_F(FormationMovesTest, SectorThresholdsByMode)
{
    take_off(1);
    take_off(2);
    take_off(3);
    for (int x = 0; x <= w.map_max_x; ++x)
        for (int y = 0; y <= w.map_max_y; ++y)
            if (x != 10 || y < 7 || y > 10)
                at(x, y).set_terrain(TERRAIN_DEEP_WATER, TERRAIN_WHOLE_HEX);
    // The share sets enemy hexes against own ones. One against three gives 33.3, which modes 0 and
    // 4 accept; two against two gives 100, which mode 4 alone accepts; three against one gives
    // 300, too much for any mode.
    struct Case {
        int other;  // hexes of the strip owned by the enemy, from the north end
        int secure[5];
    } cases[] = {
        {0, {1, 1, 1, 1, 1}}, {1, {1, 0, 0, 0, 1}},  // 1 of 3 is a third and a bit: above 33
        {2, {0, 0, 0, 0, 1}},                        // 2 against 2: exactly 100
        {3, {0, 0, 0, 0, 0}}, {4, {0, 0, 0, 0, 0}},  // no own hex
    };
    for (const Case& c : cases)
        for (int mode = 0; mode < 5; ++mode) {
            // Rows count from the north end: with other at 2, rows 7 and 8 are the enemy's and
            // rows 9 and 10 are own.
            for (int y = 7; y <= 10; ++y)
                set_hex_owner(w, 10, y, y - 7 < c.other ? 1 : 0);
            EXPECT_EQ(is_sector_secure(w, 10, 10, 10, 5, mode, 3), c.secure[mode])
                << "other " << c.other << " mode " << mode;
        }
}
