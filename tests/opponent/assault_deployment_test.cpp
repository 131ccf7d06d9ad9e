/*
 * Checks how the computer opponent picks the hex from which a unit assaults. The cases go from one
 * given enemy hex, through an assault near a place and the spreading out of stacks, to the
 * planning of a whole move. The deployment calls take the target by reference and replace it with
 * the hex the unit is to head for, while the assault position is left in the opponent state, so a
 * test sets the target again before it repeats a call. The random test at the end compares the
 * search with and without pruning.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "opponent/assault_deployment.h"
#include "opponent/formation_moves.h"
#include "opponent_fixture.h"
#include "rules/attack_orders.h"
#include "rules/movement.h"
#include "rules/routes.h"
#include "rules/step_cost.h"
#include "rules/supply.h"
#include "world/draw_trace.h"
#include "world/geometry.h"
#include "world/map.h"
#include "world/ownership.h"
#include "world/stacks.h"

namespace {

// Sets up a formation move with a small search radius and offers helpers to place units and to
// read candidate scores back from the log.
class AssaultDeploymentTest : public OpponentTest {
protected:
    void SetUp() override
    {
        OpponentTest::SetUp();
        start_formation_move();
        opponent_state().po_search_radius = 3;
    }
    void TearDown() override
    {
        // The move flag and the pruning switch live outside the fixture, so they are put back here
        // or they would carry over into later tests.
        loop_state().computer_moving = 0;
        set_assault_deployment_pruning(true);
        OpponentTest::TearDown();
    }
    // A unit of active items, which count for the stacking density.
    void crowd(int unit, int x, int y, uint32_t items)
    {
        // The equipment type is looked up once, on the first call. A failed assertion below leaves
        // only this helper, and the calling test runs on without the unit.
        static const int active = find_type([](uint32_t f) {
            return (f & EQUIPMENT_FLAG_ACTIVE) && !(f & (EQUIPMENT_FLAGS_AIRCRAFT | EQUIPMENT_FLAGS_SHIP));
        });
        ASSERT_GE(active, 0);
        add_unit(unit, INFANTRY, {{active, items}}, x, y);
    }
    void place(int x, int y)
    {
        add(1, INFANTRY, x, y);
        w.current_unit = 1;
    }
    void enemy(int unit, int x, int y)
    {
        add(unit, INFANTRY, x, y);
        set_hex_owner(w, x, y, 1);
    }
    // The score logged for a candidate of the specific assault; -1 when none.
    int logged_value(int x, int y) const
    {
        // The closing " is " belongs to the match: without it a search for 10,1 would also find
        // the line for 10,11.
        const std::string head =
            "Value for specific assault location " + std::to_string(x) + "," + std::to_string(y) + " is ";
        int value = -1;
        // The loop does not stop at the first match, so after several calls on one log the latest
        // score is returned.
        for (const std::string& l : log_lines())
            if (l.rfind(head, 0) == 0)
                value = std::stoi(l.substr(head.size()));
        return value;
    }
    objective_triple assault_hex() const { return opponent_state().po_assault_hex; }
    static objective_triple hex(int x, int y) { return {x, y, 0}; }
};

}  // namespace

TEST_F(AssaultDeploymentTest, AUnitNextToTheTargetAssaultsItUnlessItsHexIsOverstacked)
{
    open_log();
    place(10, 10);
    enemy(2001, 10, 11);
    objective_triple target = hex(10, 11);
    {
        // Nothing is scripted here, since the adjacent assault is to be settled without a random
        // draw.
        ScriptedDraws none;
        EXPECT_EQ(deploy_for_specific_assault(w, target), 1);
    }
    EXPECT_EQ(target, hex(10, 11));
    EXPECT_EQ(assault_hex(), hex(10, 11));
    EXPECT_TRUE(logged("PO unit " + po_unit_name(w, 1) + " will assault adjacent 10,11."));

    // Over-stacked (density 101 or more): another position is sought among the land
    // neighbours of the target that the enemy does not hold.
    for (int k = 2; k <= 4; ++k)
        crowd(k, 10, 10, 400);
    bring_unit_to_stack_top(w, 1, 0);
    ASSERT_GT(get_stacking_density(w, 10, 10, NO_UNIT, 0), 100);
    for (int k = 0; k < 6; ++k) {
        const hex_pos n = get_hex_neighbours(10, 11)[k];
        // Four of the six neighbours go to the enemy. The unit's own hex is over-stacked, which
        // leaves (11, 11) as the one position to be chosen.
        if (!(n == hex_pos{10, 10}) && !(n == hex_pos{11, 11}))
            enemy(2002 + k, n.x, n.y);  // every neighbour but the unit's and (11, 11)
    }
    // The first call left its result here; clearing it makes sure that the next check sees the
    // work of the second call.
    opponent_state().po_assault_hex = NO_OBJECTIVE;
    target = hex(10, 11);
    EXPECT_EQ(deploy_for_specific_assault(w, target), 1);
    EXPECT_EQ(assault_hex(), hex(11, 11));
    EXPECT_LE(logged_value(9, 11), 0);  // enemy-held: 0 when it is a candidate at all
    EXPECT_TRUE(
        logged("Value for selected specific assault location 11,11 is " + std::to_string(logged_value(11, 11)) + "."));
    // The unit itself is sent on the safe approach towards the enemy hex.
    EXPECT_TRUE(is_hex_adjacent(target.x, target.y, 10, 11) || target == hex(10, 10));
    expect_invariants();
}

TEST_F(AssaultDeploymentTest, ACrowdedCandidateOfAnotherCommandScoresLess)
{
    open_log();
    place(10, 14);
    enemy(2001, 10, 10);
    objective_triple target = hex(10, 10);
    deploy_for_specific_assault(w, target);
    // The score of the empty hex is the base from which the deductions below are counted.
    const int empty = logged_value(10, 11);
    ASSERT_GT(empty, 0);

    // Three units of no formation at (10, 11): 5 for the other command, 1 a unit,
    // and 1 per 25 points of density above 100 with the unit added.
    for (int k = 2; k <= 4; ++k)
        crowd(k, 10, 11, 2000);
    ASSERT_FALSE(is_same_command(w, get_hex_top_unit(w, 10, 11), 1));
    const int density = get_stacking_density(w, 10, 11, 1, 0);
    // Above 125 the density term takes off at least 1, so the formula is tested with all its
    // parts.
    ASSERT_GT(density, 125);
    target = hex(10, 10);
    deploy_for_specific_assault(w, target);
    // The division drops the remainder: at a density of 160 the hex loses 5 + 3 + 60 / 25, which
    // is 5 + 3 + 2 = 10.
    EXPECT_EQ(logged_value(10, 11), empty - 5 - 3 - (density - 100) / 25);

    // Of the same formation: no 5 off.
    for (int k = 2; k <= 4; ++k)
        w.formations[0][0].units[k - 1] = k;
    // The three units now fill slots 1 to 3 of formation 0. This confirms that they count as the
    // unit's own command before the score is read again.
    ASSERT_TRUE(is_same_command(w, get_hex_top_unit(w, 10, 11), 1));
    target = hex(10, 10);
    deploy_for_specific_assault(w, target);
    EXPECT_EQ(logged_value(10, 11), empty - 3 - (density - 100) / 25);
    expect_invariants();
}

TEST_F(AssaultDeploymentTest, AssaultNearChoosesTheApproachPointFarthestFromTheUnit)
{
    place(10, 2);
    // Two enemy stacks next to (10, 10): (10, 11) farther from the unit than (9, 10).
    enemy(2001, 9, 10);
    enemy(2002, 10, 11);
    objective_triple near_one = hex(9, 10), far_one = hex(10, 11);
    // Each call turns its enemy hex into the approach point for that stack. The assault near (10,
    // 10) has to choose between these two points.
    ASSERT_EQ(deploy_for_specific_assault(w, near_one), 1);
    ASSERT_EQ(deploy_for_specific_assault(w, far_one), 1);
    const int d_near = get_effective_distance(w, 10, 2, near_one.x, near_one.y);
    const int d_far = get_effective_distance(w, 10, 2, far_one.x, far_one.y);
    // If both points were equally far, the check against the larger distance would prove nothing.
    ASSERT_NE(d_near, d_far);

    objective_triple target = hex(10, 10);
    EXPECT_EQ(deploy_for_assault_near(w, target), 1);
    EXPECT_EQ(get_effective_distance(w, 10, 2, target.x, target.y), std::max(d_near, d_far));
    expect_invariants();
}

TEST_F(AssaultDeploymentTest, AvoidingConcentration)
{
    place(10, 10);
    objective_triple target = hex(10, 10);
    {
        ScriptedDraws none;  // alone on its own hex: kept without a search
        EXPECT_EQ(deploy_to_avoid_concentration(w, target), 1);
    }
    EXPECT_EQ(target, hex(10, 10));

    // Shared with two more units: the search leaves it for an empty hex nearby.
    add(2, INFANTRY, 10, 10);
    add(3, INFANTRY, 10, 10);
    bring_unit_to_stack_top(w, 1, 0);
    // The target still holds the unit's own hex from the call above, so the search starts from
    // there.
    EXPECT_EQ(deploy_to_avoid_concentration(w, target), 1);
    EXPECT_NE(target, hex(10, 10));
    EXPECT_LE(get_effective_distance(w, 10, 10, target.x, target.y), 3);
    EXPECT_EQ(count_hex_stack(w, target.x, target.y, 3), 0);
    expect_invariants();
}

TEST_F(AssaultDeploymentTest, AssaultMoveTowardsAnEnemyStack)
{
    open_log();
    place(10, 4);
    enemy(2001, 10, 12);
    objective_triple target = hex(10, 12);
    EXPECT_EQ(plan_assault_move(w, target), 1);
    EXPECT_TRUE(logged("Determine PO unit " + po_unit_name(w, 1) + " assault move path to:10,12."));
    // Refined by the assault near the stack: a hex of our own, and the assault
    // position is next to the stack.
    EXPECT_FALSE(is_hex_held_by(w, target.x, target.y, 1));
    EXPECT_TRUE(is_hex_adjacent(assault_hex().x, assault_hex().y, 10, 12));
    // The planning must leave the search mode at 0 on success and on failure alike, so it is
    // checked after both calls.
    EXPECT_EQ(w.route_search_mode, 0);

    // No route begins at a unit on an island: 0 and the target as it was.
    for (int x = 2; x <= 6; ++x)
        for (int y = 2; y <= 6; ++y)
            if (x != 4 || y != 4)
                at(x, y).set_terrain(TERRAIN_DEEP_WATER, TERRAIN_WHOLE_HEX);
    // Water fills the block from 2 to 6 round (4, 4), two hexes wide on each side, so no step
    // leads off the unit's hex.
    place(4, 4);
    target = hex(10, 12);
    EXPECT_EQ(plan_assault_move(w, target), 0);
    EXPECT_EQ(target, hex(10, 12));
    EXPECT_EQ(w.route_search_mode, 0);
    expect_invariants();
}

TEST_F(AssaultDeploymentTest, PrunedSpecificAssaultMatchesThePlainReading)
{
    std::mt19937 rng(5);
    static const int kinds[] = {TERRAIN_FOREST, TERRAIN_HILLS, TERRAIN_RIVER, TERRAIN_URBAN, TERRAIN_DEEP_WATER};
    int found = 0, drawn = 0;
    long plans[2] = {0, 0};  // reachability tests of the approaches, plain and pruned
    bool counting_plain = true;
    // The hook passes on the answer of the real rule and only counts the calls, separately for the
    // two kinds of run.
    opponent_rules().can_reach_hex = [&](World& world, int unit, int x, int y) {
        ++plans[counting_plain ? 0 : 1];
        return can_reach_hex(world, unit, x, y);
    };
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y) {
                // Units and terrain of the round before are both removed, so a round depends only
                // on its own random numbers.
                clear_hex(x, y);
                at(x, y) = hex_cell{};
                at(x, y).visibility = 0x0f;
                if (rng() % 5 == 0)
                    at(x, y).set_terrain(kinds[rng() % 5], TERRAIN_WHOLE_HEX);
                if (rng() % 4 == 0)
                    at(x, y).set_terrain(rng() % 2 ? TERRAIN_ROAD : TERRAIN_IMPROVED_ROAD, uint8_t(rng() % 64));
                set_hex_owner(w, x, y, 0);
            }
        // The target lies in 5..14 on both axes. With offsets of up to 2 for the stacks and 4 for
        // the unit, coordinates stay within 1..18.
        const int tx = 5 + int(rng() % 10), ty = 5 + int(rng() % 10);
        at(tx, ty) = hex_cell{};
        enemy(2001, tx, ty);
        for (int k = 0; k < 8; ++k) {
            const int x = tx - 2 + int(rng() % 5), y = ty - 2 + int(rng() % 5);
            if (is_hex_land(w, x, y) && (x != tx || y != ty)) {
                // About one stack in three is an enemy and the others are crowded own units of 50
                // to 449 items, so held and over-stacked candidates both occur.
                if (rng() % 3 == 0)
                    enemy(2002 + k, x, y);
                else
                    crowd(2 + k, x, y, 50 + rng() % 400);
            }
        }
        const int ux = tx - 4 + int(rng() % 9), uy = ty - 4 + int(rng() % 9);
        // Rounds in which the unit would stand on water, on an enemy hex or on the target are
        // skipped. The totals after the loop make sure that enough rounds remain.
        if (!is_hex_land(w, ux, uy) || is_hex_held_by(w, ux, uy, 1) || (ux == tx && uy == ty))
            continue;
        place(ux, uy);

        auto run = [&](bool pruned) {
            set_assault_deployment_pruning(pruned);
            counting_plain = !pruned;
            // Both runs use the same seed and begin without an assault hex, so a difference in
            // result or draws comes from the pruning.
            seed_runtime_random(uint32_t(round + 1));
            opponent_state().po_assault_hex = NO_OBJECTIVE;
            draw_trace_recorder rec;
            objective_triple t = hex(tx, ty);
            const int r = deploy_for_specific_assault(w, t);
            return std::make_tuple(r, t, assault_hex(), rec.draws());
        };
        const auto plain = run(false);
        const auto pruned = run(true);
        EXPECT_EQ(std::get<0>(pruned), std::get<0>(plain));
        EXPECT_EQ(std::get<1>(pruned), std::get<1>(plain));
        EXPECT_EQ(std::get<2>(pruned), std::get<2>(plain));
        // Pruning may leave out work but not a draw: one draw more or less would shift the random
        // numbers that follow.
        EXPECT_EQ(describe_first_trace_difference(std::get<3>(pruned), std::get<3>(plain)), "");
        found += std::get<0>(plain);
        drawn += !std::get<3>(plain).empty();
        take_off(1);
    }
    EXPECT_GT(found, 10);
    EXPECT_GT(drawn, 3);
    // Equal results alone would also hold if the switch did nothing; fewer reachability tests show
    // that it saves work.
    EXPECT_LT(plans[1], plans[0]);
    expect_invariants();
}
