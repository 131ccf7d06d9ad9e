/*
 * Tests how units move over the hex map: single steps through move_unit_step, and whole orders
 * through order_move, which walks the route held in w.route. A test places units in the shared
 * world w, lays or plans a route, queues the popup and box answers in svc, and only then gives the
 * order, since the order asks for them while it runs. Expected points come from get_step_cost or
 * from the route's own prices, so the checks do not fix terrain prices as numbers. Combat met on
 * the way is replaced through move_combat_hooks, and dice through scripted draws. Refused steps
 * are checked by comparing hashes of the whole world before and after.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "move_fixture.h"
#include "rules/routes.h"
#include "rules/step_cost.h"
#include "world/draw_trace.h"
#include "world/geometry.h"
#include "world/mobility.h"
#include "world/ownership.h"
#include "world/stacks.h"
#include "world/strength.h"
#include "world/world_hash.h"

namespace {

constexpr int LEADER = 0;
// soldier() takes no force, so the unit number alone puts this unit on the other side from units 0
// to 3.
constexpr int ENEMY = 2000;

class MovementTest : public MoveTest {
protected:
    // Prices one step from the hex the unit stands on now, with its own recon strength as the last
    // argument, so the unit must be placed before the call.
    int step_cost(int unit, int x, int y)
    {
        const unit_record& u = w.units[unit];
        return get_step_cost(w, u.x, u.y, x, y, unit, 1, 0, get_unit_strength(w, unit, STRENGTH_RECON, 0, 1));
    }
};

// Points: a unit that has acted is refused a step it cannot pay; a fresh one pays
// what it has and is done; a retreat is never refused and pays no more than it has.
TEST_F(MovementTest, PointsTestOfAStep)
{
    struct row {
        const char* name;
        int kind;
        uint32_t flags;
        int short_by;  // points left = cost - short_by
        bool moves;
    };
    const row rows[] = {
        {"acted, cost above points", MOVE_KIND_ORDERED, UNIT_FLAG_ACTED, 1, false},
        {"engaged, cost above points", MOVE_KIND_FOLLOW, UNIT_FLAG_ENGAGED_N, 1, false},
        {"fresh, cost above points", MOVE_KIND_ORDERED, 0, 1, true},
        {"acted, cost paid exactly", MOVE_KIND_ORDERED, UNIT_FLAG_ACTED, 0, true},
        {"retreat, cost above points", MOVE_KIND_RETREAT, UNIT_FLAG_ACTED, 1, true},
    };
    paint(5, 6, TERRAIN_FOREST);
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // A row that moves leaves the unit on (5, 6), so both hexes are emptied before it is
        // placed again.
        clear_hex(5, 5);
        clear_hex(5, 6);
        soldier(LEADER, 5, 5);
        // The price is taken with the unit marked as acted; the row's own flags replace this
        // before the step is made.
        w.units[LEADER].flags = UNIT_FLAG_ACTED;
        const int cost = step_cost(LEADER, 5, 6);
        // A cost of at least 2 leaves the unit at least 1 point in the rows that are one short, so
        // no row starts from zero.
        ASSERT_GT(cost, 1);
        ASSERT_LT(cost, ROUTE_ENEMY_HEX);
        unit_record& u = w.units[LEADER];
        u.flags = r.flags;
        // With a cost of 4, a row with short_by 1 starts with 3 points and a row with short_by 0
        // starts with 4. In the rows that move, both end at 0.
        u.movement_left = cost - r.short_by;
        const int points = u.movement_left;
        const uint64_t before = hash_world(w);
        // The result is 0 for a refused step as well as for one that is made, so only the world
        // itself tells them apart.
        EXPECT_EQ(move_unit_step(w, LEADER, 5, 6, r.kind, 1, 1), 0);
        expect_invariants();
        if (!r.moves) {
            EXPECT_EQ(hash_world(w), before) << "a refused step changes nothing";
            continue;
        }
        EXPECT_TRUE(stands_at(LEADER, 5, 6));
        EXPECT_EQ(u.movement_left, 0) << "charged exactly the points it had";
        EXPECT_EQ(points - u.movement_left, points);
        EXPECT_TRUE(u.flags & UNIT_FLAG_MOVE_DONE);
        EXPECT_TRUE(u.flags & UNIT_FLAG_ACTED);
        EXPECT_FALSE(u.flags & UNIT_FLAGS_ENGAGED);
        EXPECT_EQ(u.flags & UNIT_FLAGS_FACING, uint32_t(UNIT_FLAG_FACING_S)) << "faces the way it went";
        EXPECT_EQ(get_hex_top_unit(w, 5, 6), LEADER);
        EXPECT_EQ(get_hex_top_unit(w, 5, 5), NO_UNIT);
    }
}

TEST_F(MovementTest, AStepIntoASeenEnemyStackIsNeverMade)
{
    // The enemy has to be seen here. An unseen one can be run into, as in the landing tests
    // further down.
    see_everything();
    soldier(LEADER, 5, 5);
    soldier(ENEMY, 5, 6);
    const uint64_t before = hash_world(w);
    EXPECT_EQ(move_unit_step(w, LEADER, 5, 6, MOVE_KIND_ORDERED, 1, 1), 0);
    EXPECT_EQ(hash_world(w), before);
}

// A planned route walked to the end: every step priced as it is made, the points
// left, the hex taken for the force, enemies next to the path marked in contact.
TEST_F(MovementTest, OrderedMoveAlongAPlannedRoute)
{
    see_everything();
    soldier(LEADER, 5, 5);
    soldier(ENEMY, 6, 9);
    // Both hexes start in the enemy's hands, so that the change of owner at the goal can be told
    // from a hex that was friendly all along.
    own(6, 9, 1);
    own(5, 9, 1);
    w.current_unit = LEADER;
    ASSERT_EQ(can_reach_hex(w, LEADER, 5, 9), 1);
    const int n = count_route_entries(w);
    // The entries include the starting hex, so three of them mean a move of at least two steps.
    ASSERT_GE(n, 3);
    // What the points must come to: the route's own prices (they hold for the unit
    // as it stands at each step, the planner priced them that way).
    int spent = 0;
    // Entry 0 is the hex the unit starts from and is not paid for, so the sum begins at 1.
    for (int k = 1; k < n; ++k)
        spent += w.route[k].cost;
    svc.answer_popup(0);
    order_move(w, 5, 9);
    expect_invariants();
    EXPECT_TRUE(stands_at(LEADER, 5, 9));
    EXPECT_EQ(w.units[LEADER].movement_left, 100 - spent);
    EXPECT_EQ(get_hex_owner(w, 5, 9), 0) << "the hex is taken";
    EXPECT_EQ(w.units[LEADER].status, uint32_t(UNIT_STATUS_MOVING));
    EXPECT_TRUE(w.units[ENEMY].flags & UNIT_FLAG_ENEMY_CONTACT);
    EXPECT_EQ(w.route[0].x, NO_LOCATION) << "the route is used up";
    EXPECT_EQ(svc.count<PlaySound>(), 1) << "one movement sound per order";
    EXPECT_EQ(can_reach_hex(w, LEADER, 5, 9), 0) << "its own hex";
}

// Entering the enemy's zone of control costs a surcharge that stops the move with
// the points the unit has left.
TEST_F(MovementTest, ZoneOfControlStopsTheMove)
{
    see_everything();
    soldier(LEADER, 5, 2);
    soldier(ENEMY, 6, 8);
    // Without this flag the unit would count as fresh and could take a step it cannot pay, which
    // would spoil the stopping point worked out below.
    w.units[LEADER].flags = UNIT_FLAG_ACTED;
    w.units[LEADER].movement_left = 60;
    column_route(5, 2, 8);
    // Prices of the hand-made route as the unit meets them.
    std::vector<int> costs;
    // Walks the column in the way the order should: pay for each step while the points last, and
    // stop at the first one that costs more than is left. The costs written by column_route are
    // not used here, because each step is priced anew.
    int points = 60, reached = 0;
    for (int k = 1; k <= 8; ++k) {
        const int c = get_step_cost(w, 5, 2 + k - 1, 5, 2 + k, LEADER, 1, 0, 0);
        costs.push_back(c);
        if (c > points)
            break;
        points -= c;
        reached = k;
    }
    ASSERT_LT(reached, 8) << "the zone of control must stop the unit before the end";
    // Step k is stored at index k - 1, so costs[reached] is the price of the step that was
    // refused. If the unit gets 5 steps far, costs[5] belongs to step 6. The entry exists because
    // the price is stored before the loop breaks.
    ASSERT_GT(costs[reached], costs[0]) << "the stop comes from the surcharge";
    w.current_unit = LEADER;
    svc.answer_popup(0);
    order_move(w, 5, 10);
    expect_invariants();
    EXPECT_TRUE(stands_at(LEADER, 5, 2 + reached));
    EXPECT_EQ(w.units[LEADER].movement_left, points);
}

// Three units on a five-step route: each walks one step behind the one before it;
// one stopped by reaction fire stays while the next goes on.
TEST_F(MovementTest, StackMoveTimingAndAnEngagedFollower)
{
    soldier(2, 5, 2);
    soldier(1, 5, 2);
    soldier(LEADER, 5, 2);
    w.current_unit = LEADER;
    column_route(5, 2, 5);
    std::vector<std::pair<int, int>> calls;  // (unit, step)
    // The column starts at row 2, so y1 - 2 is the number of the step being made. The hook refers
    // to locals of this test, and the fixture's TearDown puts the default hooks back afterwards.
    move_combat_hooks().reaction_fire = [&](World&, int unit, int, int, int, int, int, int y1, int, int) {
        calls.push_back({unit, y1 - 2});
        // Returning 0 stops the unit. That happens just for unit 1 on its second step, and the
        // others pass.
        return unit == 1 && y1 - 2 == 2 ? 0 : 1;
    };
    // Answer 1 sends the whole stack, while the tests that answer 0 move the chosen unit by
    // itself.
    svc.answer_popup(1);
    svc.answer_box(1, "ENGAGED");
    order_move(w, 5, 7);
    expect_invariants();
    // In round r, unit u makes step r - u. Round 3 is therefore {0, 3}, {1, 2}, {2, 1}. Unit 1 is
    // stopped there and drops out, so round 4 is {0, 4}, {2, 2}, and after round 5 unit 2 walks
    // its last two steps alone.
    const std::vector<std::pair<int, int>> expected = {{0, 1}, {0, 2}, {1, 1}, {0, 3}, {1, 2}, {2, 1},
                                                       {0, 4}, {2, 2}, {0, 5}, {2, 3}, {2, 4}, {2, 5}};
    EXPECT_EQ(calls, expected);
    EXPECT_TRUE(stands_at(0, 5, 7));
    EXPECT_TRUE(stands_at(1, 5, 3)) << "engaged at step 2, it stays at step 1";
    EXPECT_TRUE(stands_at(2, 5, 7));
    EXPECT_EQ(svc.count(AddCombatMessage{std::string(get_unit_full_name(w, 1)) + " is engaged."}), 1);
    ASSERT_EQ(svc.boxes.size(), 1u);
    // The title and the separator after it are 10 characters long; the rest of the box text is
    // left unchecked.
    EXPECT_EQ(svc.boxes[0].substr(0, 10), "ENGAGED / ");
    EXPECT_EQ(get_hex_top_unit(w, 5, 7), LEADER) << "the leader ends on top";
}

TEST_F(MovementTest, AStackMoveLeavesUnfitUnitsBehind)
{
    soldier(3, 5, 2);
    soldier(2, 5, 2);
    soldier(1, 5, 2);
    soldier(LEADER, 5, 2);
    // Each follower is unfit for a reason of its own: unit 1 is attacking, unit 2 is reorganizing,
    // and unit 3 is fit itself but belongs to a formation that is reorganizing.
    w.units[1].status = UNIT_STATUS_ATTACK;
    w.units[2].status = UNIT_STATUS_REORGANIZING;
    init_formation(w, 0, 0);
    w.formations[0][0].units[0] = 3;
    w.formations[0][0].status = FORMATION_STATUS_REORGANIZING;
    w.current_unit = LEADER;
    column_route(5, 2, 2);
    svc.answer_popup(1);
    order_move(w, 5, 4);
    expect_invariants();
    EXPECT_TRUE(stands_at(LEADER, 5, 4));
    for (int u : {1, 2, 3})
        EXPECT_TRUE(stands_at(u, 5, 2)) << u;
}

TEST_F(MovementTest, AttritionOfAStep)
{
    soldier(LEADER, 5, 5, 50);
    unit_record& u = w.units[LEADER];
    u.movement_full = 30;
    u.proficiency = 100;
    struct row {
        int turn_length, turn, points, lost_readiness;
    };
    // Foot, 3 points of an allowance of 30: 1, doubled for foot, doubled on a PM turn.
    for (const row& r : {row{TURN_LENGTH_FULL_DAY, 0, 3, 2}, row{TURN_LENGTH_HALF_DAY, 1, 3, 4}}) {
        w.calendar.turn_length = r.turn_length;
        w.calendar.current_turn = r.turn;
        // Readiness is set back for each row so that the losses do not add up: the first row ends
        // at 88 and the second at 86.
        u.readiness = 90;
        ScriptedDraws draws;
        draws.then(0, 4, 0);
        // The script holds one draw from 1 to 100 for every slot, though only the first is filled.
        // A result of 100 means no extra item is lost.
        for (int k = 0; k < EQUIPMENT_SLOTS; ++k)
            draws.then(1, 100, 100);
        apply_movement_attrition(w, LEADER, r.points, MOVEMENT_CLASS_FOOT, 10);
        EXPECT_EQ(u.readiness, 90 - r.lost_readiness);
    }
    // Never below the floor.
    game_settings().MINIMUM_READINESS = 60;
    // The half-day PM turn of the last row still applies, so the loss would be 4 and readiness
    // would fall to 57; the floor holds it at 60.
    u.readiness = 61;
    {
        ScriptedDraws draws;
        draws.then(0, 4, 0);
        for (int k = 0; k < EQUIPMENT_SLOTS; ++k)
            draws.then(1, 100, 100);
        apply_movement_attrition(w, LEADER, 3, MOVEMENT_CLASS_FOOT, 10);
    }
    EXPECT_EQ(u.readiness, 60);
    // The setting is not part of w, so it is put back by hand.
    game_settings().MINIMUM_READINESS = 0;
    // Worn-out items return to the pool: (4 + 8) x 30 x 100 / (200 x 30) = 6 percent
    // of 50 is 3, and 1 more on the slot's draws.
    w.calendar.turn_length = TURN_LENGTH_FULL_DAY;
    const int pool = w.replacements[0][foot].on_hand;
    {
        // Each script lives in a block of its own, so that it is gone before the next one is set
        // up.
        ScriptedDraws draws;
        draws.then(0, 4, 4).then(1, 100, 1).then(0, 2, 2);
        for (int k = 1; k < EQUIPMENT_SLOTS; ++k)
            draws.then(1, 100, 100);
        apply_movement_attrition(w, LEADER, 30, MOVEMENT_CLASS_FOOT, 30);
    }
    // The earlier calls wore out readiness but no items, so the slot still held 50: 50 - 3 - 1 =
    // 46.
    EXPECT_EQ(u.equipment[0].count, 46u);
    EXPECT_EQ(w.replacements[0][foot].on_hand, pool + 4);
    // A slot of no valid type loses items but has no pool to return them to.
    u.equipment[1] = {uint32_t(EQUIPMENT_TYPE_COUNT + 5), 50, 50};
    {
        ScriptedDraws draws;
        // Both filled slots draw 100 this time, so only the percentage counts: 6 percent of 50
        // takes 3 items from slot 1 and leaves 47.
        draws.then(0, 4, 4).then(1, 100, 100).then(1, 100, 100);
        for (int k = 2; k < EQUIPMENT_SLOTS; ++k)
            draws.then(1, 100, 100);
        apply_movement_attrition(w, LEADER, 30, MOVEMENT_CLASS_FOOT, 30);
    }
    EXPECT_EQ(u.equipment[1].count, 47u);
    // Slot 1 still holds a type number beyond the equipment table, so the world is declared broken
    // on purpose.
    damaged_on_purpose = true;
}

TEST_F(MovementTest, FixedWeaponsAreAbandonedAfterYes)
{
    add_unit(LEADER, INFANTRY, {{foot, 10}, {fixed, 4}}, 5, 5);
    w.units[LEADER].parent = LEADER;
    w.units[LEADER].movement_left = w.units[LEADER].movement_full = 100;
    ASSERT_EQ(has_fixed_weapons(w, LEADER, 0), 1);
    ASSERT_EQ(has_fixed_weapons(w, LEADER, 1), 0);
    w.current_unit = LEADER;
    column_route(5, 5, 2);
    svc.answer_popup(0);
    svc.answer_box(2, "FIXED UNIT");  // "No"
    order_move(w, 5, 7);
    EXPECT_TRUE(stands_at(LEADER, 5, 5));
    EXPECT_EQ(w.units[LEADER].equipment[1].count, 4u);

    // The route is not laid again: the refused order left it in place, and the second order walks
    // the same one.
    svc.answer_popup(0);
    svc.answer_box(1, "FIXED UNIT");  // "Yes"
    order_move(w, 5, 7);
    expect_invariants();
    EXPECT_TRUE(stands_at(LEADER, 5, 7));
    EXPECT_EQ(w.units[LEADER].equipment[1].count, 0u);
    EXPECT_EQ(w.units[LEADER].equipment[0].count, 10u);
}

TEST_F(MovementTest, CarrierAircraftFollowTheirCarrier)
{
    // The ship needs water both where it starts and where it goes.
    for (int y = 4; y <= 6; ++y)
        paint(5, y, TERRAIN_DEEP_WATER);
    add_unit(1, AIRCRAFT, {{carrier_plane, 4}}, 5, 5);
    add_unit(2, AIRCRAFT, {{carrier_plane, 4}}, 5, 5);
    add_unit(LEADER, SHIP, {{carrier, 2}}, 5, 5);
    // The comma operator keeps both assignments in the body of the loop, so all three units get
    // their parent and their points.
    for (int u : {0, 1, 2})
        w.units[u].parent = u, w.units[u].movement_left = w.units[u].movement_full = 100;
    ASSERT_EQ(get_unit_class(w, 1), MOVEMENT_CLASS_CARRIER_AIR);
    ASSERT_EQ(get_unit_class(w, LEADER), MOVEMENT_CLASS_NAVAL);
    ASSERT_EQ(get_carrier_capacity(w, 5, 5, 0), 2);
    // Only the carrier is given a step; both aircraft units must be brought along by that one
    // call.
    move_unit_step(w, LEADER, 5, 6, MOVE_KIND_ORDERED, 1, 1);
    expect_invariants();
    for (int u : {0, 1, 2})
        EXPECT_TRUE(stands_at(u, 5, 6)) << u;
    EXPECT_EQ(get_hex_top_unit(w, 5, 5), NO_UNIT);
}

// Puts a loaded unit in shallow water at (5, 5), next to an enemy-owned beach at (5, 6), with 30
// of its 40 points left. The tests differ in what they find on the beach.
class SeaLandingTest : public MovementTest {
protected:
    void SetUp() override
    {
        // The base setup has to run first, because it looks up the foot type that soldier() hands
        // out.
        MovementTest::SetUp();
        paint(5, 5, TERRAIN_SHALLOW_WATER);
        own(5, 6, 1);
        at(5, 6).flags |= HEX_ANCHORAGE;  // a beach
        soldier(LEADER, 5, 5);
        unit_record& u = w.units[LEADER];
        u.status = UNIT_STATUS_SEA_TRANSPORT;
        u.flags = UNIT_FLAG_ACTED;
        u.movement_full = 40;
        u.movement_left = 30;
        ASSERT_EQ(get_unit_class(w, LEADER), MOVEMENT_CLASS_SEA_TRANSPORT);
    }
};

TEST_F(SeaLandingTest, AnEmptyEnemyBeachKeepsHalfTheFraction)
{
    const int truck =
        find_type([](uint32_t f) { return (f & EQUIPMENT_FLAG_TRANSPORT) && (f & EQUIPMENT_FLAG_MOTORIZED); });
    w.units[LEADER].equipment[1] = {uint32_t(truck), 10, 10};
    const int cost = get_step_cost(w, 5, 5, 5, 6, LEADER, 1, 0, 0);
    ASSERT_LT(cost, 30);
    EXPECT_EQ(move_unit_step(w, LEADER, 5, 6, MOVE_KIND_ORDERED, 1, 1), 0);
    expect_invariants();
    const unit_record& u = w.units[LEADER];
    EXPECT_TRUE(stands_at(LEADER, 5, 6));
    EXPECT_EQ(u.status, uint32_t(UNIT_STATUS_MOVING));
    EXPECT_EQ(get_hex_owner(w, 5, 6), 0);
    // The allowance at sea, 40, no longer applies: once ashore the unit gets the allowance of its
    // equipment on land.
    EXPECT_EQ(u.movement_full, get_unit_movement_allowance(w, LEADER, 1));
    ASSERT_GT(u.movement_full, 0);
    // Half of the fraction left after the step, of the allowance on land.
    EXPECT_EQ(u.movement_left, u.movement_full * (50 * (30 - cost) / 40) / 100);
}

TEST_F(SeaLandingTest, AnOccupiedBeachGivesAnAssaultOrderAndTheUnitStaysAtSea)
{
    soldier(ENEMY, 5, 6);  // not seen: the landing finds it
    int assaults = 0;
    move_combat_hooks().order_assault = [&](World&, int unit, int x, int y) {
        EXPECT_EQ(unit, LEADER);
        EXPECT_EQ(x, 5);
        EXPECT_EQ(y, 6);
        ++assaults;
    };
    // Here the result is 1, not 0: the step turned into an assault order and the unit did not
    // move.
    EXPECT_EQ(move_unit_step(w, LEADER, 5, 6, MOVE_KIND_ORDERED, 1, 1), 1);
    expect_invariants();
    EXPECT_EQ(assaults, 1);
    EXPECT_TRUE(stands_at(LEADER, 5, 5));
    EXPECT_EQ(w.units[LEADER].status, uint32_t(UNIT_STATUS_SEA_TRANSPORT));
    EXPECT_EQ(get_hex_owner(w, 5, 6), 1);
}

TEST_F(SeaLandingTest, AnAssaultOrderLeavesTheRouteAsItWas)
{
    soldier(ENEMY, 5, 6);
    w.current_unit = LEADER;
    column_route(5, 5, 1);
    svc.answer_popup(0);
    order_move(w, 5, 6);
    expect_invariants();
    EXPECT_TRUE(stands_at(LEADER, 5, 5));
    // A finished move sets this entry to NO_LOCATION, so a 5 shows that the route was not used up.
    EXPECT_EQ(w.route[0].x, 5) << "the assault order keeps the route";
}

// A unit lost on the move hands the selection on; with no unit left on the map
// the scenario ends.
TEST_F(MovementTest, TheLastUnitLostOnTheMoveEndsTheScenario)
{
    soldier(LEADER, 5, 5);
    at(5, 5).interdiction = 255;
    w.current_unit = LEADER;
    // This strike destroys the unit outright: it leaves its stack, loses all equipment and is
    // marked as eliminated, so no unit remains on the map.
    move_combat_hooks().air_interdiction_strike = [](World& w, int unit, int, int, int) {
        remove_unit_from_hex(w, unit);
        for (equipment_slot& s : w.units[unit].equipment)
            s.count = 0;
        w.units[unit].status = UNIT_STATUS_ELIMINATED;
    };
    // Each draw gives its lowest value, so the outcome does not hang on the seed. The script
    // belongs to the shared generator and not to w, which is why it is removed after the step.
    runtime_random().script = [](int lo, int, const draw_site&) { return lo; };
    svc.answer_box(1, "End Scenario");
    move_unit_step(w, LEADER, 5, 6, MOVE_KIND_ORDERED, 1, 1);
    runtime_random().script = nullptr;
    expect_invariants();
    EXPECT_EQ(w.game_over, 1);
    EXPECT_EQ(svc.count<ScenarioEnded>(), 1);
    // The step must not go on to link the dead unit into the hex it was entering.
    EXPECT_EQ(get_hex_top_unit(w, 5, 6), NO_UNIT);
}

// An air transport flies its route and lands at the goal; one hit on the way is
// put back where it started, out of points and reorganizing.
TEST_F(MovementTest, AirTransportFliesLandsOrTurnsBack)
{
    soldier(LEADER, 5, 2, 10, PARATROOPS);
    w.units[LEADER].status = UNIT_STATUS_AIR_TRANSPORT;
    ASSERT_EQ(get_unit_class(w, LEADER), MOVEMENT_CLASS_AIR_TRANSPORT);
    w.current_unit = LEADER;
    column_route(5, 2, 4);
    int intercepts = 0;
    move_combat_hooks().intercept_air_transport = [&](World& w, int unit, int, int) {
        ++intercepts;
        return is_unit_alive(w, unit, 0);
    };
    svc.answer_popup(0);
    order_move(w, 5, 6);
    expect_invariants();
    // The hook is called once for each of the four steps of the route.
    EXPECT_EQ(intercepts, 4);
    EXPECT_TRUE(stands_at(LEADER, 5, 6));
    EXPECT_EQ(w.units[LEADER].status, uint32_t(UNIT_STATUS_MOVING)) << "landed";
    // The comparison is with the full mask, so every engaged bit has to be set and not just one of
    // them.
    EXPECT_EQ(w.units[LEADER].flags & UNIT_FLAGS_ENGAGED, uint32_t(UNIT_FLAGS_ENGAGED));

    soldier(LEADER, 5, 2, 10, PARATROOPS);
    w.units[LEADER].status = UNIT_STATUS_AIR_TRANSPORT;
    w.current_unit = LEADER;
    // A finished move uses up the route, so the second flight needs a new one.
    column_route(5, 2, 4);
    move_combat_hooks().intercept_air_transport = [](World& w, int unit, int, int y) {
        // Row 4 is the second of the four steps. The unit is marked as retreated but not
        // destroyed, so the move has a living unit to bring back to its start.
        if (y == 4)
            w.units[unit].status = UNIT_STATUS_RETREATED;  // hit
        return is_unit_alive(w, unit, 0);
    };
    svc.answer_popup(0);
    order_move(w, 5, 6);
    expect_invariants();
    EXPECT_TRUE(stands_at(LEADER, 5, 2));
    EXPECT_EQ(w.units[LEADER].status, uint32_t(UNIT_STATUS_REORGANIZING));
    EXPECT_EQ(w.units[LEADER].movement_left, 0);
}

// Outside the game a relinked unit keeps its status.
TEST_F(MovementTest, MoveUnitToHexKeepsTheStatus)
{
    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    soldier(LEADER, 5, 5);
    soldier(ENEMY, 6, 7);
    w.units[LEADER].status = UNIT_STATUS_DEFENDING;
    move_unit_to_hex(w, LEADER, 6, 6);
    expect_invariants();
    EXPECT_TRUE(stands_at(LEADER, 6, 6));
    EXPECT_EQ(w.units[LEADER].status, uint32_t(UNIT_STATUS_DEFENDING));
    // Only the status is left alone: the enemy next to the new hex is still marked as in contact.
    EXPECT_TRUE(w.units[ENEMY].flags & UNIT_FLAG_ENEMY_CONTACT);
    game_settings().program_mode = PROGRAM_MODE_GAME;
}

TEST_F(MovementTest, CanReachHexRefusals)
{
    soldier(LEADER, 5, 5);
    w.units[LEADER].movement_left = 100;
    EXPECT_EQ(can_reach_hex(w, LEADER, 5, 7), 1);
    EXPECT_EQ(can_reach_hex(w, LEADER, 5, 5), 0);
    w.units[LEADER].movement_left = 1;
    // The flag matters as much as the single point, since a fresh unit may take a step that costs
    // more than it has.
    w.units[LEADER].flags = UNIT_FLAG_ACTED;
    EXPECT_EQ(can_reach_hex(w, LEADER, 5, 12), 0) << "beyond its points";
    w.units[LEADER].movement_left = 100;
    w.units[LEADER].status = UNIT_STATUS_ATTACK;
    EXPECT_EQ(can_reach_hex(w, LEADER, 5, 7), 0);
    // The unit's own status is made harmless again, so that the next refusal can only come from
    // its formation.
    w.units[LEADER].status = UNIT_STATUS_MOBILE;
    init_formation(w, 0, 0);
    w.formations[0][0].units[0] = LEADER;
    w.formations[0][0].status = FORMATION_STATUS_IN_RESERVE;
    EXPECT_EQ(can_reach_hex(w, LEADER, 5, 7), 0);
    w.formations[0][0].status = FORMATION_STATUS_READY;
    // Only the formation's status has changed since the refusal above, which shows that the
    // reserve was the reason for it.
    EXPECT_EQ(can_reach_hex(w, LEADER, 5, 7), 1);
}

// The same orders with the step shown, muted and unseen by a computer viewer give
// the same world and the same draws; only the notifications differ.
TEST_F(MovementTest, PresentationNeverChangesTheWorldOrTheDraws)
{
    soldier(2, 5, 2);
    soldier(1, 5, 2);
    soldier(LEADER, 5, 2);
    soldier(ENEMY, 7, 6);
    paint(5, 4, TERRAIN_ROAD);
    at(5, 3).interdiction = 60;
    w.current_unit = LEADER;
    column_route(5, 2, 6);

    // Plays the same orders on the given world from the same seed and returns the final hash with
    // the recorded draws. The mute, when there is one, lasts until the function returns.
    auto run = [&](World& world, bool muted, bool computer) {
        std::unique_ptr<NotificationMute> mute;
        if (muted)
            mute = std::make_unique<NotificationMute>();
        world.computer_player = computer ? COMPUTER_FORCE1 : COMPUTER_NEITHER;
        seed_runtime_random(77);
        draw_trace_recorder trace;
        // A popup answer is queued only for a human player; the run with computer players gives
        // the order without one.
        if (!computer)
            svc.answer_popup(0);
        order_move(world, 5, 8);
        for (int u : {1, 2})
            for (int y = 3; y <= 5; ++y)
                move_unit_step(world, u, 5, y, MOVE_KIND_FOLLOW, 1, 0);
        // Set back before hashing, so that the setting itself cannot make the hashes differ.
        world.computer_player = COMPUTER_NEITHER;
        return std::make_pair(hash_world(world), trace.draws());
    };
    auto shown = make_world();
    *shown = w;
    auto muted = make_world();
    *muted = w;
    auto unseen = make_world();
    *unseen = w;
    const auto a = run(*shown, false, false);
    // Counted before the muted run, so that even one added notification would show.
    const std::size_t notes = svc.notes.size();
    EXPECT_GT(svc.count<AnimateUnitMove>(), 0);
    const auto b = run(*muted, true, false);
    EXPECT_EQ(svc.notes.size(), notes) << "muted: nothing drawn";
    const auto c = run(*unseen, false, true);
    EXPECT_EQ(a.first, b.first) << first_differing_saved_item(*shown, *muted);
    EXPECT_EQ(describe_first_trace_difference(a.second, b.second), "");
    EXPECT_EQ(a.first, c.first) << first_differing_saved_item(*shown, *unseen);
    EXPECT_EQ(describe_first_trace_difference(a.second, c.second), "");
    // Two empty traces would also match, so this makes sure that the comparison covered real
    // draws.
    EXPECT_FALSE(a.second.empty());
    EXPECT_TRUE(stands_at(LEADER, 5, 2)) << "the fixture's world is untouched";
    for (World* x : {shown.get(), muted.get(), unseen.get()})
        EXPECT_EQ(describe_findings(check_world_invariants(*x)), "");
}

TEST_F(MovementTest, ShownRouteNumbersTheStepsTheUnitCanAfford)
{
    soldier(LEADER, 5, 5);
    w.units[LEADER].movement_left = 5;
    // The route is made by hand so that its prices are known. From 5 points the first two steps
    // leave 3 and then 0, and the third would leave -1, so two hexes are marked.
    column_route(5, 5, 4);
    w.route[1].cost = 2;
    w.route[2].cost = 3;
    w.route[3].cost = 1;  // would take it below 0
    svc.clear();
    show_planned_route(w, 5, 5, 5, 9, LEADER, 0, 0);
    EXPECT_EQ(is_route_shown(), 0) << "movement paths off";
    EXPECT_TRUE(svc.notes.empty());

    show_planned_route(w, 5, 5, 5, 9, LEADER, 0, 1);
    EXPECT_EQ(is_route_shown(), 1);
    EXPECT_EQ(svc.count<RouteHexMarked>(), 2);
    EXPECT_TRUE(svc.saw(RouteHexMarked{5, 6, 1}));
    EXPECT_TRUE(svc.saw(RouteHexMarked{5, 7, 2}));
    svc.clear();
    show_planned_route(w, 5, 5, 5, 9, LEADER, 0, 1);
    EXPECT_TRUE(svc.notes.empty()) << "the same goal is not drawn again";

    // The goal is a different one, so the route is drawn anew. A mark with number 0 erases the
    // hex.
    show_planned_route(w, 5, 5, 5, 8, LEADER, 1, 1);
    EXPECT_TRUE(svc.saw(RouteHexMarked{5, 6, 0})) << "the old route is erased first";
    EXPECT_TRUE(svc.saw(RouteHexMarked{5, 6, 1})) << "an attack route marks its target";
    EXPECT_EQ(svc.count(RouteHexMarked{5, 7, 2}), 0);
    svc.clear();
    erase_shown_route(w);
    EXPECT_EQ(is_route_shown(), 0);
    EXPECT_TRUE(svc.saw(RouteHexMarked{5, 6, 0}));
    for (int x = 0; x <= w.map_max_x; ++x)
        for (int y = 0; y <= w.map_max_y; ++y)
            ASSERT_EQ(at(x, y).scratch, 0) << "the marks travel in the notifications";
}

TEST_F(MovementTest, LoadingForAirTransport)
{
    const int armour =
        find_type([](uint32_t f) { return (f & EQUIPMENT_FLAG_ARMORED) && !(f & EQUIPMENT_FLAGS_SHIP); });
    const int gun = find_type([](uint32_t f) { return (f & EQUIPMENT_FLAG_NEEDS_TRANSPORT) != 0; });
    const int truck =
        find_type([](uint32_t f) { return (f & EQUIPMENT_FLAG_TRANSPORT) && (f & EQUIPMENT_FLAG_MOTORIZED); });
    ASSERT_GE(armour, 0);
    ASSERT_GE(gun, 0);
    ASSERT_GE(truck, 0);
    // Five guns need five trucks. The slot of 2 is kept whole and the slot of 6 keeps the 3 still
    // needed, so 3 trucks return to the pool together with the 3 armoured items.
    add_unit(LEADER, PARATROOPS, {{foot, 10}, {armour, 3}, {gun, 5}, {truck, 2}, {truck, 6}}, 5, 5);
    // The pool counts are read before loading, because loading adds the returned items to them.
    const int pool_armour = w.replacements[0][armour].on_hand, pool_truck = w.replacements[0][truck].on_hand;
    load_for_air_transport(w, LEADER);
    const unit_record& u = w.units[LEADER];
    EXPECT_EQ(u.equipment[1].count, 0u);
    EXPECT_EQ(u.equipment[2].count, 5u);
    EXPECT_EQ(u.equipment[3].count, 2u) << "a smaller slot is kept whole";
    EXPECT_EQ(u.equipment[4].count, 3u) << "the rest carries the other 3 guns";
    EXPECT_EQ(w.replacements[0][armour].on_hand, pool_armour + 3);
    EXPECT_EQ(w.replacements[0][truck].on_hand, pool_truck + 3);
    EXPECT_EQ(u.equipment[0].count, 10u);

    // Armour alone: everything goes back, and the empty unit leaves its stack.
    add_unit(1, PARATROOPS, {{armour, 3}}, 5, 5);
    load_for_air_transport(w, 1);
    expect_invariants();
    EXPECT_EQ(w.units[1].x, NO_LOCATION);
    EXPECT_EQ(w.units[1].status, uint32_t(UNIT_STATUS_ELIMINATED));
    EXPECT_EQ(get_hex_top_unit(w, 5, 5), LEADER);
    // Both loads count from the same starting figure: 3 from the leader and 3 from this unit.
    EXPECT_EQ(w.replacements[0][armour].on_hand, pool_armour + 6);
}

}  // namespace
