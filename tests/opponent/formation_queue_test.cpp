/*
 * Checks how the computer opponent orders its formations and units for a turn, and the measures it
 * consults on the way: formation centre, distance, stack and local strength, supply, sea status,
 * tardiness and rail repair. Tests place units and formations in the fixture's world, call one
 * query or builder, and compare the result with hand-worked values. The two queue builders return
 * nothing here; their output is read back from the shared opponent state. Several queries take no
 * formation argument and work on w.current_formation, so a test must select it first.
 */
#include <gtest/gtest.h>

#include "opponent/formation_queue.h"
#include "opponent_fixture.h"
#include "world/geometry.h"

namespace {

class FormationQueueTest : public OpponentTest {
protected:
    // Formation n of force 0 with one unit of the counter type at (x, y).
    void formation_of(int n, int icon, int scope, int orders, int x = 3, int y = 3)
    {
        // Formation n gets unit 10 + n, so formations built side by side never share a unit.
        const int unit = 10 + n;
        add(unit, icon, x, y);
        make_formation(0, n, {unit});
        w.formations[0][n].support_scope = uint32_t(scope);
        w.formations[0][n].orders = uint32_t(orders);
    }
    std::vector<int> formation_queue() const
    {
        // Only the first po_formation_queue_count entries belong to the queue; whatever lies
        // behind them must not enter the comparison.
        const OpponentState& s = opponent_state();
        return {s.po_formation_queue.begin(), s.po_formation_queue.begin() + s.po_formation_queue_count};
    }
    std::vector<int> unit_queue() const
    {
        const OpponentState& s = opponent_state();
        return {s.po_unit_queue.begin(), s.po_unit_queue.begin() + s.po_unit_queue_count};
    }
};

}  // namespace

// Lower keys come first in the queue, and equal keys keep formation index order.
TEST_F(FormationQueueTest, KeysAndQueueOrderWithTiesByIndex)
{
    const int ship = 74, attack = FORMATION_ORDERS_ATTACK, independent = FORMATION_ORDERS_INDEPENDENT;
    formation_of(0, ship, 0, attack);
    formation_of(1, INFANTRY, 3, attack);
    formation_of(2, INFANTRY, 2, attack);
    formation_of(3, AIRBORNE, 0, independent);
    formation_of(4, AIRBORNE, 1, attack);
    formation_of(5, INFANTRY, 0, independent);
    formation_of(6, HQ, 0, attack);  // a headquarters alone is no airborne formation
    struct Case {
        int n, key;
    } cases[] = {{0, 12}, {1, 12}, {2, 11}, {3, 12}, {4, 4}, {5, 18}, {6, 9}};
    // The expected keys fit a simple sum: 9 for attack or 18 for independent orders, plus the
    // support scope, less 6 for airborne, plus 3 for the ship. Formation 4 gives 9 + 1 - 6 = 4 and
    // formation 3 gives 18 - 6 = 12.
    for (const Case& c : cases)
        EXPECT_EQ(po_formation_key(w, 0, c.n), c.key) << "formation " << c.n;
    // Key 11 sorts ahead of key 12, hence the negative result.
    EXPECT_EQ(compare_po_formations(w, 2, 0), -1);

    // Formation 7 has no unit on the map and is left out.
    make_formation(0, 7, {40});
    add(40, INFANTRY, NO_LOCATION, NO_LOCATION);
    open_log();
    build_po_formation_queue(w);
    // In queue order the keys are 4, 9, 11, 12, 12, 12, 18; the three formations with key 12 stand
    // as 0, 1, 3.
    EXPECT_EQ(formation_queue(), (std::vector<int>{4, 6, 2, 0, 1, 3, 5}));
    EXPECT_TRUE(logged("Optimized PO formation queue set up."));
}

TEST_F(FormationQueueTest, UnitQueueSupportFirstOnlyAtStrong)
{
    add(1, INFANTRY, 3, 3);
    add(2, ARTILLERY, 3, 4);
    add(3, INFANTRY, 3, 5);
    add(4, ARTILLERY, 3, 6);
    add(5, INFANTRY, NO_LOCATION, NO_LOCATION);  // not on the map: not queued
    ASSERT_TRUE(is_support_unit(w, 2));
    ASSERT_FALSE(is_support_unit(w, 1));
    // The unit off the map sits in the middle slot, so the expected queues also show that skipping
    // it leaves no gap.
    make_formation(0, 0, {1, 2, 5, 3, 4});
    w.current_formation = 0;
    for (int level : {PO_WEAK, PO_MODERATE}) {
        w.po_intelligence = level;
        build_po_unit_queue(w);
        EXPECT_EQ(unit_queue(), (std::vector<int>{1, 2, 3, 4})) << "intelligence " << level;
    }
    w.po_intelligence = PO_STRONG;
    build_po_unit_queue(w);
    // Support units 2 and 4 move to the front, each group still in slot order.
    EXPECT_EQ(unit_queue(), (std::vector<int>{2, 4, 1, 3}));

    // In air or sea transport the others come first: one consistent order for a
    // mixed queue, ties in slot order.
    w.units[3].status = UNIT_STATUS_SEA_TRANSPORT;
    w.units[4].status = UNIT_STATUS_AIR_TRANSPORT;
    build_po_unit_queue(w);
    // Unit 2 (support, not carried) and unit 3 (no support, carried) share the front rank; units 1
    // and 4 share the rear one.
    EXPECT_EQ(unit_queue(), (std::vector<int>{2, 3, 1, 4}));
    EXPECT_LT(compare_po_units(w, 3, 4), 0);
    EXPECT_GT(compare_po_units(w, 4, 3), 0);

    // No formation selected: an empty queue.
    w.current_formation = NO_FORMATION;
    // The queue held four units before this call, so the build must reset the count even when it
    // has nothing to add.
    build_po_unit_queue(w);
    EXPECT_TRUE(unit_queue().empty());
}

TEST_F(FormationQueueTest, CentreAndDistanceRule)
{
    make_formation(0, 0, {1, 2});
    add(1, INFANTRY, NO_LOCATION, NO_LOCATION);
    // With no unit on the map the total weight is 0, and the result is all zeros instead of a
    // division by it. The value tells this apart from a real centre, since (0, 0) is also a hex.
    EXPECT_EQ(get_formation_centre(w, 0, 0), (objective_triple{0, 0, 0}));
    EXPECT_EQ(get_formation_centre(w, 0, NO_FORMATION), (objective_triple{0, 0, 0}));

    add(1, INFANTRY, 2, 2, 10);
    add(2, INFANTRY, 9, 5, 10);
    // A unit weighs its rating plus one, so one rated 0 still pulls on the centre.
    const int w1 = get_unit_rating(w, 1, 1) + 1;
    const objective_triple c = get_formation_centre(w, 0, 0);
    EXPECT_EQ(c.value, 2 * w1);
    // The centre is a weighted mean in integer division: equal weights give 11 / 2 = 5 here and 7
    // / 2 = 3 for y.
    EXPECT_EQ(c.x, (2 * w1 + 9 * w1) / (2 * w1));
    EXPECT_EQ(c.y, (2 * w1 + 5 * w1) / (2 * w1));

    // Adjacent hexes: the plain distance with equal extra-distance bytes, the
    // effective distance with different ones.
    EXPECT_EQ(get_po_distance(w, 4, 4, 4, 5), 1);
    at(4, 5).extra_distance = 2;
    // The plain distance 1 plus the extra 2 of the target hex.
    EXPECT_EQ(get_po_distance(w, 4, 4, 4, 5), 3);
    at(4, 4).extra_distance = 2;
    EXPECT_EQ(get_po_distance(w, 4, 4, 4, 5), 1);
    // The far end, x = 25, is off the map, and the effective distance is expected.
    EXPECT_EQ(get_po_distance(w, 4, 4, 25, 5), get_effective_distance(w, 4, 4, 25, 5));
}

TEST_F(FormationQueueTest, StackRatingAndLocalStrengthCountByOwnership)
{
    add(1, INFANTRY, 5, 5);
    add_ship(2, 5, 5);
    const int ground = get_unit_rating(w, 1, 1) + get_unit_rating(w, 1, 4);
    const int naval = get_unit_rating(w, 2, 1) + get_unit_rating(w, 2, 4);
    // The last argument selects the part counted: 0 ground, 1 naval, 2 both.
    EXPECT_EQ(get_hex_stack_rating(w, 5, 5, 0), ground);
    EXPECT_EQ(get_hex_stack_rating(w, 5, 5, 1), naval);
    EXPECT_EQ(get_hex_stack_rating(w, 5, 5, 2), ground + naval);
    EXPECT_EQ(get_hex_stack_rating(w, 6, 6, 2), 0);

    // An enemy unit on a hex force 0 owns counts for force 0.
    add(2001, INFANTRY, 7, 5);
    // Set after the units are placed, so that (7, 5) belongs to force 0 whatever placing them did.
    own_all(0);
    opponent_state().po_search_radius = 5;
    const int enemy = get_unit_rating(w, 2001, 1) + get_unit_rating(w, 2001, 4);
    // The ship at (5, 5) is left out because only the ground part is asked for.
    EXPECT_EQ(get_local_strength(w, 0, 5, 5, 0), ground + enemy);
    EXPECT_EQ(get_local_strength(w, 1, 5, 5, 0), 0);
    // The enemy stands two hexes away, so radius 1 drops it.
    opponent_state().po_search_radius = 1;
    EXPECT_EQ(get_local_strength(w, 0, 5, 5, 0), ground);
}

TEST_F(FormationQueueTest, CutOffAirborneFormation)
{
    struct Case {
        int airborne, unsupplied, cut_off;
    } cases[] = {{2, 2, 1}, {1, 2, 0}, {2, 1, 0}, {4, 4, 1}};
    // Among four units, two airborne and two unsupplied are enough; a single one of either kind is
    // not.
    for (const Case& c : cases) {
        for (int i = 0; i < 4; ++i) {
            add(1 + i, i < c.airborne ? AIRBORNE : INFANTRY, 2 + i, 2);
            at(2 + i, 2).visibility = i < c.unsupplied ? 0 : HEX_SUPPLIED_F1;
        }
        make_formation(0, 0, {1, 2, 3, 4});
        EXPECT_EQ(is_cut_off_airborne_formation(w, 0, 0), c.cut_off)
            << c.airborne << " airborne, " << c.unsupplied << " unsupplied";
        EXPECT_EQ(has_airborne_units(w, 0, 0), 1);
    }
    // The last case left a formation that counts as cut off, so the emphasis alone turns the
    // answer to 0.
    w.formations[0][0].emphasis = LOSS_EMPHASIS_IGNORE;
    EXPECT_EQ(is_cut_off_airborne_formation(w, 0, 0), 0);
    make_formation(0, 1, {});
    EXPECT_EQ(is_cut_off_airborne_formation(w, 0, 1), 0);
}

TEST_F(FormationQueueTest, FormationKindsAndObjectives)
{
    make_formation(0, 0, {1, 2});
    add(1, SHIP, NO_LOCATION, NO_LOCATION);
    add_ship(2, 6, 6);
    at(6, 6).set_terrain(TERRAIN_DEEP_WATER, TERRAIN_WHOLE_HEX);
    // Unit 1 is off the map, yet it spoils neither the naval nor the at-sea answer.
    EXPECT_EQ(is_naval_formation(w, 0, 0), 1);
    EXPECT_EQ(is_formation_at_sea(w, 0, 0), 1);
    EXPECT_EQ(is_formation_at_sea(w, 0, 1), 0);

    w.current_formation = 0;
    EXPECT_EQ(find_last_objective_index(w), NO_OBJECTIVE_INDEX);
    EXPECT_EQ(is_formation_away_from_last_objective(w), 1);
    set_objectives(0, 0, {{6, 6}, {NO_LOCATION, 0}, {6, 7}, {30, 30}});
    // Index 3 at (30, 30) is off the map, so the search falls back to index 2.
    EXPECT_EQ(find_last_objective_index(w), 2);
    EXPECT_EQ(is_formation_away_from_last_objective(w), 0);
    add(2001, INFANTRY, 6, 10);  // an enemy 3 hexes from the last objective
    EXPECT_EQ(is_formation_away_from_last_objective(w), 1);
    take_off(2001);
    add(3, INFANTRY, 6, 11);
    w.formations[0][0].units[2] = 3;
    // The enemy is gone and unit 2 is still next to the objective; unit 3, four hexes off, is
    // enough to make the formation away.
    EXPECT_EQ(is_formation_away_from_last_objective(w), 1);

    EXPECT_EQ(is_hex_friendly_owned(w, 6, 6), 1);
    EXPECT_EQ(is_hex_enemy_owned(w, 6, 6), 0);
    set_hex_owner(w, 6, 6, 1);
    EXPECT_EQ(is_hex_enemy_owned(w, 6, 6), 1);
    // Off the map both ownership queries answer 0, so neither may be used as the negation of the
    // other.
    EXPECT_EQ(is_hex_enemy_owned(w, 20, 6), 0);
    EXPECT_EQ(is_hex_friendly_owned(w, -1, 6), 0);
}

TEST_F(FormationQueueTest, TardyOnlyAtStrongOnAFirstAdvancingMove)
{
    add(1, INFANTRY, 3, 3);
    w.units[1].movement_full = 20;
    w.units[1].movement_left = 4;  // 16 < 20
    w.po_intelligence = PO_STRONG;
    OpponentState& s = opponent_state();
    s.computer_first_move = 1;
    s.po_general_orders = PO_ORDERS_ADVANCE;
    // Four times the movement left is compared with the full allowance: 4 gives 16, below 20,
    // while 5 gives exactly 20 and is no longer tardy.
    EXPECT_EQ(is_unit_tardy_for_assault(w, 1), 1);
    w.units[1].movement_left = 5;
    EXPECT_EQ(is_unit_tardy_for_assault(w, 1), 0);
    // Back to the tardy value, so that the orders alone decide the next answer.
    w.units[1].movement_left = 4;
    s.po_general_orders = PO_ORDERS_STAND;
    EXPECT_EQ(is_unit_tardy_for_assault(w, 1), 0);
    s.po_general_orders = PO_ORDERS_BANZAI;
    s.computer_first_move = 0;
    EXPECT_EQ(is_unit_tardy_for_assault(w, 1), 0);
    s.computer_first_move = 1;
    w.po_intelligence = PO_MODERATE;
    EXPECT_EQ(is_unit_tardy_for_assault(w, 1), 0);
}

TEST_F(FormationQueueTest, RailRepairHex)
{
    add(1, 93, 2, 2);
    make_formation(0, 0, {1});
    set_objectives(0, 0, {{10, 10}});
    // With no broken rail on the map the answer is the unit's own hex with distance 999.
    EXPECT_EQ(find_rail_repair_hex(w, 1), (objective_triple{2, 2, 999}));

    // With a single objective the whole map is searched: the nearest owned broken
    // rail hex not next to the enemy, its distance doubled without a supplied rail
    // neighbour.
    for (auto [x, y] : {std::pair{18, 18}, {2, 9}, {9, 2}})
        at(x, y).set_terrain(TERRAIN_BROKEN_RAIL, HEXSIDE_N);
    // (2, 9) is 7 hexes from the unit, doubled to 14.
    EXPECT_EQ(find_rail_repair_hex(w, 1), (objective_triple{2, 9, 14}));
    add(2001, INFANTRY, 2, 10);  // next to (2, 9)
    EXPECT_EQ(find_rail_repair_hex(w, 1), (objective_triple{9, 2, get_effective_distance(w, 9, 2, 2, 2) * 2}));
    at(10, 2).set_terrain(TERRAIN_RAIL, HEXSIDE_N);
    at(10, 2).supply_reach = 4;
    at(18, 17).set_terrain(TERRAIN_RAIL, HEXSIDE_S);
    at(18, 17).supply_reach = 4;
    // (10, 2) now gives (9, 2) a supplied rail neighbour, so the doubling ends.
    EXPECT_EQ(find_rail_repair_hex(w, 1), (objective_triple{9, 2, get_effective_distance(w, 9, 2, 2, 2)}));

    // Between two objectives only hexes near the leg count, and the first leg with
    // a candidate ends the search.
    set_objectives(0, 0, {{16, 16}, {19, 19}});
    // (9, 2) is nearer to the unit but far from the leg, so (18, 18) wins, undoubled thanks to the
    // supplied rail at (18, 17).
    EXPECT_EQ(find_rail_repair_hex(w, 1), (objective_triple{18, 18, get_effective_distance(w, 18, 18, 2, 2)}));
}
