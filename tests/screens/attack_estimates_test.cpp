/*
 * Checks how an attack on one hex is summed up for the player: the six hexes around the target,
 * the strength lines, and the sentences on success and losses. The fixture puts a defender on (5,
 * 5), the tests give attackers their orders in the world, start_combat_plan gathers a CombatPlan,
 * and the rating and text functions read world and plan together. A rating follows a unit's status
 * at the time of the call, but the support list belongs to the plan, so a new plan is started
 * after guns are added or their orders change.
 */
#include "screens/attack_estimates.h"

#include <string>

#include "rules/attack_orders.h"
#include "rules/combat_fixture.h"
#include "world/geometry.h"
#include "world/strength.h"
#include "world/unit_types.h"

namespace {

class AttackEstimatesTest : public CombatTest {
protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        defender = add(2000, INFANTRY, {{soft, 20}}, 5, 5);
    }
    // n infantry units of the first force on the ring of (5, 5), each with an
    // assault order on it.
    void add_assaulters(int n, uint32_t items = 5)
    {
        // This plan serves only to get the ring hexes. Units are numbered from 1 and dealt round
        // the ring, so with n = 8 units 7 and 8 join units 1 and 2, and n = 18 puts three on each
        // hex. All six sides of (5, 5) are on the map, so no unit is placed at NO_LOCATION.
        CombatPlan ring;
        ring.target_x = ring.target_y = 5;
        set_planning_ring(w, ring);
        for (int i = 0; i < n; ++i) {
            const auto& h = ring.ring[i % 6];
            const int unit = add(1 + i, INFANTRY, {{soft, items}}, h[0], h[1]);
            // A failed ASSERT leaves only this helper; the calling test goes on with fewer units.
            ASSERT_EQ(can_assault_hex(w, unit, 5, 5), 1) << unit;
            set_attack_order(w, unit, 5, 5, UNIT_STATUS_ATTACK);
        }
    }
    CombatPlan plan_on_target()
    {
        CombatPlan p;
        start_combat_plan(w, p, 1, 5, 5);
        return p;
    }
    int defender = 0;
};

TEST_F(AttackEstimatesTest, RingByDirectionWithMapEdges)
{
    struct Row {
        int x, y;
        std::array<std::array<int, 2>, 6> ring;
    };
    const int N = NO_LOCATION;
    // Side 0 is the hex at y - 1, and the sides go on through x + 1, y + 1 and x - 1. An even
    // column has its side neighbours at y and y + 1, an odd one at y - 1 and y: side 1 of (4, 5)
    // is (5, 5), but side 1 of (5, 5) is (6, 4). A side off the map keeps its place in the array,
    // so the index still tells the direction.
    const Row rows[] = {
        {4, 5, {{{4, 4}, {5, 5}, {5, 6}, {4, 6}, {3, 6}, {3, 5}}}},
        {5, 5, {{{5, 4}, {6, 4}, {6, 5}, {5, 6}, {4, 5}, {4, 4}}}},
        {0, 0, {{{N, N}, {1, 0}, {1, 1}, {0, 1}, {N, N}, {N, N}}}},
        {19, 19, {{{19, 18}, {N, N}, {N, N}, {N, N}, {18, 19}, {18, 18}}}},
        {N, N, {{{N, N}, {N, N}, {N, N}, {N, N}, {N, N}, {N, N}}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.x) + "," + std::to_string(r.y));
        CombatPlan p;
        p.target_x = r.x;
        p.target_y = r.y;
        set_planning_ring(w, p);
        EXPECT_EQ(p.ring, r.ring);
        // Sides off the map are filled too, and must end with NO_UNIT in each slot.
        for (int e = 0; e < 6; ++e) {
            fill_ring_units(w, p, e);
            if (r.ring[e][0] == N) {
                for (int u : p.ring_units[e])
                    EXPECT_EQ(u, NO_UNIT);
            }
        }
    }
}

TEST_F(AttackEstimatesTest, EstimateTextsByRatio)
{
    // Every unit with strength rates 1: A and O count the assaulters, D = E = 1.
    w.strength_display_scale = 1 << 30;
    struct Row {
        int assaulters;
        const char* success;
        const char* losses;
    };
    const Row rows[] = {
        {0, "", ""},
        {1, "The probability of success is very poor.", "Our losses will probably be very heavy."},
        {2, "The probability of success is very poor.", "Our losses will probably be heavy."},
        {4, "The probability of success is poor.", "Our losses will probably be moderate."},
        {6, "The probability of success is fair.", "Our losses will probably be light."},
        {8, "The probability of success is good.", "Our losses will probably be very light."},
        {10, "The probability of success is excellent.", "Our losses will probably be very light."},
        {18, "The probability of success is excellent.", "Our losses will probably be very light."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.assaulters);
        // The units of the row before are taken off and reset, so that their numbers can be used
        // again and their orders do not count in this row.
        for (int unit = 1; unit <= 18; ++unit)
            take_off(unit), init_unit(w, unit, 0);
        add_assaulters(r.assaulters);
        CombatPlan p = plan_on_target();
        EXPECT_EQ(get_success_estimate_text(w, p), r.success);
        EXPECT_EQ(get_losses_estimate_text(w, p), r.losses);
        EXPECT_EQ(get_own_strength_lines(w, p)[1], "Our Defense: " + std::to_string(r.assaulters));
        EXPECT_EQ(get_enemy_strength_lines(w, p)[1], "Enemy Defense: 1 ?");
    }
    // The target out of sight: no prediction, and the enemy panel reads "Unknown".
    w.game_options[OPTION_FOG_OF_WAR] = 1;
    // The 18 assaulters of the last row keep their orders, so the texts below come from the unseen
    // target and not from an attack without units.
    at(5, 5).visibility &= ~HEX_UNITS_SEEN_F1;
    CombatPlan p = plan_on_target();
    EXPECT_EQ(get_success_estimate_text(w, p), "The probability of success is impossible to predict.");
    EXPECT_EQ(get_losses_estimate_text(w, p), "Our losses are impossible to predict.");
    EXPECT_EQ(get_enemy_strength_lines(w, p)[0], "Enemy Attack: Unknown");
    EXPECT_EQ(get_enemy_strength_lines(w, p)[1], "Enemy Defense: Unknown");
    EXPECT_EQ(sum_defender_rating(w, p, STRENGTH_DEFENSE), 0);
}

TEST_F(AttackEstimatesTest, LimitedAttackHalvesAndSupportCountsHalfWithoutBombardOrder)
{
    add_assaulters(1, 200);
    const int64_t s = get_unit_strength(w, 1, STRENGTH_ANTI_PERSONNEL, 0, 0);
    ASSERT_GT(s, 100);
    // A sixth of the strength as scale brings the rating to 7, an odd number, so the halving below
    // also shows its rounding: 7 / 2 = 3. The check for more than 100 keeps the scale well above
    // zero.
    w.strength_display_scale = int(s / 6);
    ASSERT_EQ(get_unit_rating(w, 1, STRENGTH_ANTI_PERSONNEL), 7);
    CombatPlan p = plan_on_target();
    EXPECT_EQ(sum_attacker_rating(w, p, 0, STRENGTH_ANTI_PERSONNEL), 7);
    // The plan is not started again: the same p gives 3 as soon as the status changes.
    w.units[1].status = UNIT_STATUS_LIMITED_ATTACK;
    EXPECT_EQ(sum_attacker_rating(w, p, 0, STRENGTH_ANTI_PERSONNEL), 3);

    // A gun two hexes away supports: half without an order, all with a bombard order.
    const int guns = add(30, ARTILLERY, {{gun, 10}}, 5, 7);
    p = plan_on_target();
    ASSERT_EQ(p.support_count, 1);
    EXPECT_EQ(p.support[0], guns);
    const int r = get_unit_rating(w, guns, STRENGTH_ANTI_PERSONNEL);
    // With r = 1 the half would be 0 and look like no support at all.
    ASSERT_GT(r, 1);
    EXPECT_EQ(sum_attacker_rating(w, p, 1, STRENGTH_ANTI_PERSONNEL), 3 + r / 2);
    // The third argument decides whether support counts: 0 leaves the gun out and only the halved
    // assaulter remains.
    EXPECT_EQ(sum_attacker_rating(w, p, 0, STRENGTH_ANTI_PERSONNEL), 3);
    ASSERT_EQ(can_bombard_hex(w, guns, 5, 5), 1);
    set_attack_order(w, guns, 5, 5, UNIT_STATUS_ATTACK);
    ASSERT_EQ(has_bombard_order_on(w, guns, 5, 5), 1);
    p = plan_on_target();
    EXPECT_EQ(sum_attacker_rating(w, p, 1, STRENGTH_ANTI_PERSONNEL), 3 + r);
    expect_invariants();

    // A gun on the ring, or with an order on another hex, is no support.
    set_attack_order(w, guns, 7, 7, UNIT_STATUS_ATTACK);
    EXPECT_EQ(has_attack_order_elsewhere(w, guns, 5, 5), 1);
    p = plan_on_target();
    EXPECT_EQ(p.support_count, 0);
    cancel_attack_order(w, guns);

    // Support units alone give no estimate.
    cancel_attack_order(w, 1);
    // The gun has no order now and is support again, while unit 1 no longer attacks.
    p = plan_on_target();
    EXPECT_EQ(p.support_count, 1);
    EXPECT_EQ(get_success_estimate_text(w, p), "");
    EXPECT_EQ(get_losses_estimate_text(w, p), "");
}

TEST_F(AttackEstimatesTest, SupportListHoldsAtMost27)
{
    // Guns two hexes away, nine to a hex.
    const int spots[4][2] = {{5, 7}, {5, 3}, {3, 5}, {7, 5}};
    // 36 guns for 27 slots: units 100 to 126 fill the list, and the nine on the last hex, 127 to
    // 135, are left out.
    for (int i = 0; i < 36; ++i)
        add(100 + i, ARTILLERY, {{gun, 1}}, spots[i / 9][0], spots[i / 9][1]);
    CombatPlan p = plan_on_target();
    EXPECT_EQ(p.support_count, PLAN_SUPPORT_SLOTS);
    for (int i = 0; i < PLAN_SUPPORT_SLOTS; ++i)
        EXPECT_EQ(p.support[i], 100 + i);  // in force order
}

}  // namespace
