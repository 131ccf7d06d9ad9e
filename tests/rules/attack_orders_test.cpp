/*
 * Checks how attack orders are permitted, set, revised and cancelled, and the stacking and
 * proficiency rules beside them. Each test starts from the same pair: an enemy in a mountain hex
 * at (5, 5) and an attacker at (5, 6). The tests edit units, hexes and global switches of the
 * world w directly, call a rule, and read the outcome from unit status, target, the route or the
 * recorded notifications. Where a handler asks a popup, the answer has to be queued in svc before
 * the call.
 */
#include "rules/attack_orders.h"

#include "combat_fixture.h"
#include "rules/routes.h"
#include "rules/step_cost.h"
#include "world/calendar.h"
#include "world/map.h"
#include "world/strength.h"

namespace {

class AttackOrdersTest : public CombatTest {
protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        // Numbers from 2000 up belong to the second force, because add divides the unit number by
        // UNITS_PER_FORCE; unit 1 below is therefore its enemy.
        enemy = add(2000, INFANTRY, {{soft, 20}}, 5, 5);
        // The mountains make the step into the hex cost more than 1 point. The assault table
        // depends on that: its rows with 1 point left must be short of the cost.
        at(5, 5).set_terrain(TERRAIN_MOUNTAINS, TERRAIN_WHOLE_HEX);
        attacker = add(1, INFANTRY, {{soft, 20}}, 5, 6);
    }
    int enemy = 0, attacker = 0;

    // Prices the single step from the unit's present hex to (x, y) with the unit's own recon
    // strength, so the table can check its assumption about the terrain before relying on it.
    int plain_cost(int unit, int x, int y)
    {
        const unit_record& u = w.units[unit];
        return get_step_cost(w, u.x, u.y, x, y, unit, 0, 0, get_unit_strength(w, unit, STRENGTH_RECON, 0, 1));
    }
};

TEST_F(AttackOrdersTest, AssaultPredicateTable)
{
    const int cost = plain_cost(attacker, 5, 5);
    ASSERT_GT(cost, 1);
    ASSERT_LT(cost, ROUTE_ENEMY_HEX);
    // The lambdas capture by reference, so change acts on w when the loop runs it, not when the
    // table is built.
    struct row {
        const char* name;
        std::function<void()> change;
        int expected;
    };
    const row rows[] = {
        {"a fresh unit", [] {}, 1},
        {"a fresh unit with 1 point left", [&] { w.units[attacker].movement_left = 1; }, 1},
        {"no point left", [&] { w.units[attacker].movement_left = 0; }, 0},
        {"acted, cost above points",
         [&] {
             // One point alone does not forbid the assault, as the second row shows, and neither
             // does the acted flag alone, as the next row shows. It takes both together.
             w.units[attacker].movement_left = 1;
             w.units[attacker].flags |= UNIT_FLAG_ACTED;
         },
         0},
        {"acted, cost within points", [&] { w.units[attacker].flags |= UNIT_FLAG_ACTED; }, 1},
        {"engaged, cost above points",
         [&] {
             w.units[attacker].movement_left = 1;
             w.units[attacker].flags |= UNIT_FLAG_ENGAGED_S;
         },
         0},
        {"sea transport",
         [&] {
             make_deep_water(5, 6);
             at(5, 5).flags |= HEX_ANCHORAGE;  // a landing comes ashore at an anchorage
             w.units[attacker].status = UNIT_STATUS_SEA_TRANSPORT;
         },
         1},
        {"rail transport", [&] { w.units[attacker].status = UNIT_STATUS_RAIL_TRANSPORT; }, 0},
        {"routed", [&] { w.units[attacker].status = UNIT_STATUS_ROUTED; }, 0},
        {"reorganizing", [&] { w.units[attacker].status = UNIT_STATUS_REORGANIZING; }, 0},
        {"formation not ready", [&] { w.formations[0][0].status = FORMATION_STATUS_REORGANIZING; }, 0},
        {"no formation", [&] { w.formations[0][0].units[0] = NO_UNIT; }, 0},
        {"cease fire", [&] { w.cease_fire = 1; }, 0},
        {"game over", [&] { w.game_over = 1; }, 0},
        {"not observed", [&] { at(5, 5).visibility = 0; }, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // A row may touch the attacker, its formation, the two hexes and the two global switches,
        // and these are put back after each pass. A row that changes something else needs its own
        // save and restore, or it leaks into later rows.
        unit_record saved = w.units[attacker];
        formation_record formation = w.formations[0][0];
        const hex_cell cell = at(5, 5), own = at(5, 6);
        r.change();
        // Clears the route left by the previous row; without this the refusal branch could not
        // tell an untouched route from an old one.
        set_empty_route(w, 0, 0);
        EXPECT_EQ(can_assault_hex(w, attacker, 5, 5), r.expected);
        if (r.expected) {
            // A permitted assault also writes the route: entry 0 is the attacker's hex, entry 1
            // the target marked ROUTE_ENEMY_HEX, entry 2 the terminator, which count_route_entries
            // leaves out, hence 2.
            EXPECT_EQ(w.route[0].x, 5);
            EXPECT_EQ(w.route[0].y, 6);
            EXPECT_EQ(w.route[1].x, 5);
            EXPECT_EQ(w.route[1].cost, ROUTE_ENEMY_HEX);
            EXPECT_EQ(w.route[2].x, NO_LOCATION);
            EXPECT_EQ(w.route[2].cost, ROUTE_IMPASSABLE);
            EXPECT_EQ(get_route_claim(w).writer, route_writer::attack);
            EXPECT_EQ(count_route_entries(w), 2);
        } else {
            EXPECT_EQ(w.route[1].x, NO_LOCATION);  // nothing written
        }
        w.units[attacker] = saved;
        w.formations[0][0] = formation;
        at(5, 5) = cell;
        at(5, 6) = own;
        w.cease_fire = w.game_over = 0;
    }
    // Not adjacent, or no enemy there.
    EXPECT_EQ(can_assault_hex(w, attacker, 5, 3), 0);
    EXPECT_EQ(can_assault_hex(w, attacker, 6, 6), 0);
}

TEST_F(AttackOrdersTest, BombardmentPredicates)
{
    const int range = get_equipment_range_hexes(w, gun);
    // With a range of at least 2, a gun at (5, 7) is two hexes off and still in range, so the
    // later refusals there come from the flag and the status and not from distance.
    ASSERT_GE(range, 2);
    const int artillery = add(2, ARTILLERY, {{gun, 4}}, 5, 5 + range);
    EXPECT_EQ(can_bombard_hex(w, artillery, 5, 5), 1);
    EXPECT_EQ(get_route_claim(w).writer, route_writer::attack);
    EXPECT_EQ(can_bombard_hex(w, artillery, 5, 6), 0);  // its own force's hex
    take_off(artillery);
    add(2, ARTILLERY, {{gun, 4}}, 5, 6 + range);
    EXPECT_EQ(can_bombard_hex(w, artillery, 5, 5), 0);  // out of range
    take_off(artillery);
    add(2, ARTILLERY, {{gun, 4}}, 5, 7);
    w.units[artillery].flags |= UNIT_FLAG_MOVE_DONE;
    EXPECT_EQ(can_bombard_hex(w, artillery, 5, 5), 0);
    w.units[artillery].flags = 0;
    w.units[artillery].status = UNIT_STATUS_SEA_TRANSPORT;
    EXPECT_EQ(can_bombard_hex(w, artillery, 5, 5), 0);

    // An infantry unit cannot bombard; a headquarters fires within its longest range.
    EXPECT_EQ(can_bombard_hex(w, attacker, 5, 5), 0);
    // The gun is in the second slot, behind the soft items, and the unit's fire range still comes
    // out as the gun's range.
    const int hq = add(3, HQ, {{soft, 5}, {gun, 1}}, 5, 5 + range);
    EXPECT_EQ(can_bombard_hex(w, hq, 5, 5), 1);
    EXPECT_EQ(get_unit_fire_range(w, hq), range);
    EXPECT_EQ(get_unit_fire_range(w, attacker), 0);

    // Coastal artillery only at deep water or anchorages.
    const int coastal = add(4, COASTAL, {{gun, 2}}, 8, 8);
    const int land_target = add(2001, INFANTRY, {{soft, 5}}, 8, 9);
    EXPECT_EQ(can_bombard_hex(w, coastal, 8, 9), 0);
    // Target, firer and distance stay as they were; the anchorage flag alone turns the refusal
    // into a permission.
    at(8, 9).flags |= HEX_ANCHORAGE;
    EXPECT_EQ(can_bombard_hex(w, coastal, 8, 9), 1);
    take_off(land_target);
    make_deep_water(9, 9);
    add(2002, NAVAL, {{ship, 2}}, 9, 9);
    EXPECT_EQ(can_bombard_hex(w, coastal, 9, 9), 1);

    // A standing assault order excludes bombarding any hex.
    const int guns = add(5, 7, {{gun, 4}}, 5, 4);
    ASSERT_EQ(can_assault_hex(w, guns, 5, 5), 1);
    set_attack_order(w, guns, 5, 5, UNIT_STATUS_ATTACK);
    EXPECT_EQ(has_assault_order(w, guns), 1);
    EXPECT_EQ(has_bombard_order(w, guns), 0);
    EXPECT_EQ(can_bombard_hex(w, guns, 5, 5), 0);
    // Under a cease fire the standing order counts as a bombardment.
    w.cease_fire = 1;
    EXPECT_EQ(has_assault_order(w, guns), 0);
    EXPECT_EQ(has_bombard_order_on(w, guns, 5, 5), 1);
    EXPECT_EQ(can_bombard_hex(w, artillery, 5, 5), 0);
    w.cease_fire = 0;
    w.game_over = 1;
    EXPECT_EQ(has_bombard_order(w, guns), 0);
    w.game_over = 0;
    expect_invariants();
}

TEST_F(AttackOrdersTest, SetAndCancelOrders)
{
    w.units[attacker].status = UNIT_STATUS_SEA_TRANSPORT;
    w.units[attacker].movement_left = 7;
    // From sea transport a limited attack is stored as a full one. The 7 points go into
    // saved_movement and the unit is left with half its full movement, rounded down.
    set_attack_order(w, attacker, 5, 5, UNIT_STATUS_LIMITED_ATTACK);
    EXPECT_EQ(w.units[attacker].status, UNIT_STATUS_ATTACK);
    EXPECT_EQ(w.units[attacker].saved_movement, 7);
    EXPECT_EQ(w.units[attacker].movement_left, w.units[attacker].movement_full / 2);
    EXPECT_EQ(w.units[attacker].target_x, 5);

    // The order has overwritten the transport status. Over deep water the cancel returns the unit
    // to sea transport and gives back the saved 7 points; the ground unit further down becomes
    // mobile instead.
    make_deep_water(5, 6);
    cancel_attack_order(w, attacker);
    EXPECT_EQ(w.units[attacker].status, UNIT_STATUS_SEA_TRANSPORT);
    EXPECT_EQ(w.units[attacker].movement_left, 7);
    EXPECT_EQ(w.units[attacker].target_x, NO_LOCATION);

    // An air unit's limited attack is also stored as a full one, and after a cancel it rests as
    // UNIT_STATUS_FORTIFIED where a ground unit becomes mobile.
    const int plane = add(6, AIR, {{low_aircraft, 2}}, 2, 2);
    set_attack_order(w, plane, 5, 5, UNIT_STATUS_LIMITED_ATTACK);
    EXPECT_EQ(w.units[plane].status, UNIT_STATUS_ATTACK);
    cancel_attack_order(w, plane);
    EXPECT_EQ(w.units[plane].status, UNIT_STATUS_FORTIFIED);

    const int ground = add(7, INFANTRY, {{soft, 2}}, 5, 4);
    set_attack_order(w, ground, 5, 5, UNIT_STATUS_LIMITED_ATTACK);
    EXPECT_EQ(w.units[ground].status, UNIT_STATUS_LIMITED_ATTACK);
    cancel_attack_order(w, ground);
    EXPECT_EQ(w.units[ground].status, UNIT_STATUS_MOBILE);
    // Nothing for a unit off the map.
    const int off = add(8, INFANTRY, {{soft, 2}}, NO_LOCATION, NO_LOCATION);
    set_attack_order(w, off, 5, 5, UNIT_STATUS_ATTACK);
    EXPECT_EQ(w.units[off].target_x, NO_LOCATION);
    expect_invariants();
}

TEST_F(AttackOrdersTest, GroupChoicesTouchTheFirstNineOnly)
{
    // Ten units in one hex: the tenth stands below the nine the walk reads.
    take_off(attacker);
    std::vector<int> units;
    // Each added unit goes on top of the stack, so the walk meets units[9] first and units[0]
    // tenth.
    for (int i = 0; i < 10; ++i)
        units.push_back(add(10 + i, INFANTRY, {{soft, 2}}, 5, 6));
    damaged_on_purpose = true;  // ten in one chain
    // 10 x (Limit Losses + 1) + single group.
    apply_attack_choice(w, units[9], 5, 5, 21);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const unit_record& u = w.units[units[i]];
        EXPECT_EQ(u.status, i == 0 ? UNIT_STATUS_MOBILE : UNIT_STATUS_ATTACK);
        if (i > 0) {
            EXPECT_EQ(u.emphasis, LOSS_EMPHASIS_LIMIT);
        }
    }

    // An entry without items ends the walk.
    for (int u : units)
        cancel_attack_order(w, u);
    // units[6] is fourth in the walk. Once it is empty, units[9], [8] and [7] get the order and
    // the walk stops, leaving 5 to 0 mobile although they still have items.
    w.units[units[6]].equipment[0].count = 0;
    apply_attack_choice(w, units[9], 5, 5, 34);  // 10 x (Ignore + 1) + group, limited
    for (int i = 7; i <= 9; ++i) {
        EXPECT_EQ(w.units[units[i]].status, UNIT_STATUS_LIMITED_ATTACK) << i;
        EXPECT_EQ(w.units[units[i]].emphasis, LOSS_EMPHASIS_IGNORE);
    }
    for (int i = 0; i <= 5; ++i)
        EXPECT_EQ(w.units[units[i]].status, UNIT_STATUS_MOBILE) << i;
}

TEST_F(AttackOrdersTest, AllUnitsChoiceTakesOnlyThoseThatCan)
{
    const int range = get_equipment_range_hexes(w, gun);
    const int adjacent = add(2, INFANTRY, {{soft, 4}}, 4, 5);
    const int far = add(3, INFANTRY, {{soft, 4}}, 1, 1);
    // At the exact limit of its range the artillery can bombard the hex but is not beside it, so
    // the assault choice has to pass it over.
    const int artillery = add(4, ARTILLERY, {{gun, 4}}, 5, 5 + range);
    apply_attack_choice(w, attacker, 5, 5, ATTACK_CHOICE_ALL);
    EXPECT_EQ(w.units[attacker].status, UNIT_STATUS_ATTACK);
    EXPECT_EQ(w.units[adjacent].status, UNIT_STATUS_ATTACK);
    EXPECT_EQ(w.units[far].status, UNIT_STATUS_MOBILE);
    EXPECT_EQ(w.units[artillery].status, UNIT_STATUS_MOBILE);  // assaulting units only
    EXPECT_EQ(side_has_attack_orders(w), 1);

    // The bombardment menu's "all units" gives status 10 to those that can bombard.
    svc.answer_popup(ATTACK_CHOICE_ALL);
    order_bombardment(w, artillery, 5, 5);
    EXPECT_EQ(w.units[artillery].status, UNIT_STATUS_ATTACK);
    EXPECT_EQ(w.units[far].status, UNIT_STATUS_MOBILE);
    EXPECT_TRUE(svc.saw(RefreshMapView{MAP_FILTER_CURRENT_FORCE}));
    EXPECT_EQ(has_bombard_order_on(w, artillery, 5, 5), 1);

    // "All units" of the revision menu cancels every order on the hex.
    revise_attack_orders(w, attacker, 5, 5, ATTACK_CHOICE_ALL);
    EXPECT_EQ(side_has_attack_orders(w), 0);
    expect_invariants();
}

TEST_F(AttackOrdersTest, PlayerHandlersAskThePopupComputerForcesNever)
{
    svc.answer_popup(ATTACK_CHOICE_ABORT);
    order_assault(w, attacker, 5, 5);
    EXPECT_EQ(w.units[attacker].status, UNIT_STATUS_MOBILE);
    EXPECT_EQ(svc.count_asked("choose_order_from_popup"), 1);

    svc.answer_popup(31);  // Limit Losses... 10 x (2 + 1) + 1: Ignore Losses, group
    order_assault(w, attacker, 5, 5);
    EXPECT_EQ(w.units[attacker].status, UNIT_STATUS_ATTACK);
    EXPECT_EQ(w.units[attacker].emphasis, LOSS_EMPHASIS_IGNORE);

    // The menu on a unit with an order: cancel it.
    svc.answer_popup(ATTACK_CHOICE_SINGLE);
    open_attack_order_menu(w, attacker);
    EXPECT_TRUE(svc.saw(EraseShownRoute{}));
    EXPECT_EQ(w.units[attacker].status, UNIT_STATUS_MOBILE);
    EXPECT_EQ(svc.asked.back(), "choose_order_from_popup 1 1 5 5");

    // A computer-played force gets the single-unit choice without a popup.
    w.computer_player = COMPUTER_FORCE1;
    svc.clear();
    order_assault(w, attacker, 5, 5);
    EXPECT_EQ(svc.count_asked("choose_order_from_popup"), 0);
    EXPECT_EQ(w.units[attacker].status, UNIT_STATUS_ATTACK);
    expect_invariants();
}

TEST_F(AttackOrdersTest, AtomicStrikesComeOnlyFromTheBombardmentMenu)
{
    const int range = get_equipment_range_hexes(w, gun);
    const int artillery = add(4, ARTILLERY, {{gun, 4}}, 5, 5 + range);
    svc.answer_popup(ATTACK_CHOICE_ATOMIC);
    order_bombardment(w, artillery, 5, 5);
    EXPECT_EQ(w.units[artillery].status, UNIT_STATUS_ATOMIC_ATTACK);
    // Through the assault path code 6 is a full attack.
    apply_attack_choice(w, attacker, 5, 5, ATTACK_CHOICE_ATOMIC);
    EXPECT_EQ(w.units[attacker].status, UNIT_STATUS_ATTACK);
}

TEST_F(AttackOrdersTest, StackingDensity)
{
    // The items are sized from the limit: big holds twice the limit, second holds it once, so the
    // expected percentages do not depend on the limit's value.
    const int limit = get_stacking_limit(w);
    const int big = add(3, INFANTRY, {{soft, uint32_t(limit * 2)}}, 8, 8);
    EXPECT_EQ(get_stacking_density(w, 8, 8, NO_UNIT, 0), 100);  // a single contributor
    const int second = add(4, INFANTRY, {{soft, uint32_t(limit)}, {passive, 50}}, 9, 9);
    // With two contributors the hex reads (2 + 1) x limit over limit, 300 %. The 50 passive items
    // are not in that figure. A single contributor is held at 100 even at twice the limit.
    EXPECT_EQ(get_stacking_density(w, 8, 8, second, 0), 300);  // added from another hex
    EXPECT_EQ(get_stacking_density(w, 9, 9, NO_UNIT, 0), 100);
    EXPECT_EQ(get_stacking_density(w, 9, 9, big, 0), 300);
    EXPECT_EQ(get_stacking_density(w, 1, 1, NO_UNIT, 0), 0);
    EXPECT_EQ(get_stacking_density(w, 1, 1, NO_UNIT, 100), 100);
    // An aircraft does not count as a second contributor; if it did, the hex would show its full
    // 200.
    EXPECT_EQ(get_stacking_density(w, 8, 8, add(5, AIR, {{low_aircraft, 1}}, 2, 2), 0), 100);
}

TEST_F(AttackOrdersTest, ProficiencyIsRevealedOnce)
{
    w.units[attacker].proficiency = 50;
    {
        ScriptedDraws draws;
        // The roll moves proficiency by its distance from 25: 50 + 40 - 25 = 65. The first call
        // sets the veteran flag, and the second one then leaves the value alone.
        draws.then(0, 50, 40);
        reveal_unit_proficiency(w, attacker);
        reveal_unit_proficiency(w, attacker);
    }
    EXPECT_EQ(w.units[attacker].proficiency, 65);
    EXPECT_TRUE(w.units[attacker].flags & UNIT_FLAG_VETERAN);
    w.units[enemy].proficiency = 10;
    {
        ScriptedDraws draws;
        // 10 + 0 - 25 would be -15; the result is held at 1.
        draws.then(0, 50, 0);
        reveal_unit_proficiency(w, enemy);
    }
    EXPECT_EQ(w.units[enemy].proficiency, 1);
}

}  // namespace
