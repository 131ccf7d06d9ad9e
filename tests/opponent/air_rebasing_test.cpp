/*
 * Checks how the computer opponent rates airfields and moves a bomber between them. Small fixed
 * maps pin down the rating, the forward move to a better base and the fall-back from an insecure
 * one, with their log lines and redraw events. A last test runs the ring collection and the
 * forward move on random maps beside plain reference versions and expects the same answers. The
 * tests share one bomber, unit 1, and place enemy units by number.
 */
#include <gtest/gtest.h>

#include <random>

#include "opponent/air_rebasing.h"
#include "opponent_fixture.h"
#include "world/geometry.h"
#include "world/map.h"
#include "world/ownership.h"

namespace {

// A bomber of force 1 on an airfield at (5, 5) with a range of 6 hexes and 8
// movement points; the whole map is force 1's.
class AirRebasingTest : public OpponentTest {
protected:
    void SetUp() override
    {
        OpponentTest::SetUp();
        own_all(0);
        w.po_intelligence = PO_MODERATE;
        opponent_state().po_search_radius = 7;
        // A fixed range keeps the expected ratings independent of the equipment data, so that they
        // can be counted by hand from the distances.
        opponent_rules().get_unit_fire_range = [](const World&, int) { return 6; };
        airfield(5, 5);
        add_bomber(1, 5, 5);
        w.units[1].movement_left = 8;
        w.current_unit = 1;
    }
    void airfield(int x, int y) { at(x, y).flags |= HEX_AIRFIELD; }
    // Enemy numbers start at UNITS_PER_FORCE, which keeps them apart from the bomber's number.
    int enemy(int unit, int x, int y) { return add(UNITS_PER_FORCE + unit, INFANTRY, x, y); }
    hex_pos where() const { return {w.units[1].x, w.units[1].y}; }
};

}  // namespace

TEST_F(AirRebasingTest, BaseRating)
{
    airfield(10, 10);
    enemy(1, 10, 15);  // 5 away
    enemy(2, 16, 10);  // 6 away
    enemy(3, 10, 17);  // 7 away: out of range
    EXPECT_EQ(rate_air_base(w, 1, 10, 10), 2);
    EXPECT_EQ(rate_air_base(w, 1, 11, 10), 0);  // no airfield
    set_hex_owner(w, 10, 10, 1);
    EXPECT_EQ(rate_air_base(w, 1, 10, 10), 0);  // the enemy's airfield
    set_hex_owner(w, 10, 10, 0);
    enemy(4, 10, 11);
    EXPECT_EQ(rate_air_base(w, 1, 10, 10), 0);  // next to an enemy unit
    // With the neighbour gone, the 0 expected below can come only from the lost surroundings.
    take_off(UNITS_PER_FORCE + 4);

    // An insecure base rates 0, except in a remote holding area.
    for (int x = 7; x <= 13; ++x)
        for (int y = 7; y <= 13; ++y)
            if (x != 10 || y != 10)
                set_hex_owner(w, x, y, 1);
    EXPECT_EQ(rate_air_base(w, 1, 10, 10), 0);
    // The extra distance makes the base remote and also lengthens the way to each enemy: (10, 15)
    // goes from 5 to 6 and still counts, so the rating drops from 2 to 1 and not to 0.
    at(10, 10).extra_distance = 1;
    EXPECT_EQ(rate_air_base(w, 1, 10, 10), 1);  // (16, 10) is 7 away now
}

TEST_F(AirRebasingTest, ForwardToTheBestReachableBase)
{
    // Present base: nothing in range. Three bases within 8: (9, 5) and (5, 9)
    // each see one enemy unit, (12, 5) sees two; (5, 14) would see three but is 9 away.
    airfield(9, 5);
    airfield(5, 9);
    airfield(12, 5);
    airfield(5, 14);
    enemy(1, 15, 8);
    enemy(2, 17, 3);
    enemy(3, 5, 18);
    enemy(4, 4, 19);
    enemy(5, 6, 19);
    // The map is checked before the move: the base out of reach must rate above the expected one,
    // or the test would not show that reach limits the choice.
    ASSERT_EQ(rate_air_base(w, 1, 5, 5), 0);
    ASSERT_EQ(rate_air_base(w, 1, 12, 5), 2);
    ASSERT_GT(rate_air_base(w, 1, 5, 14), 2);
    open_log();
    svc.notes.clear();
    EXPECT_EQ(rebase_air_unit(w), (objective_triple{12, 5, 0}));
    expect_invariants();
    EXPECT_EQ(where(), (hex_pos{12, 5}));
    EXPECT_EQ(w.units[1].status, uint32_t(UNIT_STATUS_MOVING));
    // The flight from (5, 5) to (12, 5) is 7 hexes and costs a point for each.
    EXPECT_EQ(w.units[1].movement_left, 8 - 7);
    EXPECT_TRUE(w.units[1].flags & UNIT_FLAG_ACTED);
    EXPECT_TRUE(svc.saw(RedrawHex{5, 5, 0, 0}));
    EXPECT_TRUE(svc.saw(RedrawHex{12, 5, 0, 0}));
    EXPECT_TRUE(svc.saw(StackOrderChanged{12, 5}));
    close_po_log(w);
    EXPECT_TRUE(logged("PO unit " + po_unit_name(w, 1) + " has re-based forward from 5,5 to 12,5."));
}

TEST_F(AirRebasingTest, EqualRatingsKeepTheNearerBase)
{
    // Both bases see the one enemy and rate 1, while the present base, 9 away from it, rates 0.
    // The tie goes to (8, 5), 3 hexes from the bomber, over (11, 5), 6 hexes away.
    airfield(8, 5);
    airfield(11, 5);
    enemy(1, 14, 5);  // 6 from (8, 5), 3 from (11, 5)
    rebase_air_unit_forward(w, 1);
    EXPECT_EQ(where(), (hex_pos{8, 5}));
}

TEST_F(AirRebasingTest, NoForwardMove)
{
    // The base at (12, 5) would rate 2 and lies in reach, so it is the condition named in each
    // case that keeps the bomber at home.
    airfield(12, 5);
    enemy(1, 15, 8);
    enemy(2, 17, 3);
    struct Case {
        const char* what;
        int intelligence, movement;
        bool enemy_near_base;
    } cases[] = {
        {"Weak", PO_WEAK, 8, false},
        {"no movement left", PO_MODERATE, 0, false},
        {"one enemy in range of the present base", PO_STRONG, 8, true},
    };
    for (const Case& c : cases) {
        w.po_intelligence = c.intelligence;
        w.units[1].movement_left = c.movement;
        // This enemy is 5 hexes from the present base and stays on the map afterwards, so its case
        // has to come last.
        if (c.enemy_near_base)
            enemy(3, 5, 10);
        EXPECT_EQ(rebase_air_unit(w), (objective_triple{5, 5, 0})) << c.what;
        EXPECT_EQ(where(), (hex_pos{5, 5})) << c.what;
        expect_invariants();
    }
}

TEST_F(AirRebasingTest, FallsBackFromAnInsecureBaseUnlessRemote)
{
    w.po_intelligence = PO_WEAK;  // no forward move: only the fall-back
    airfield(2, 2);
    // The enemy gets the land round the base but not the base itself; (2, 2) lies outside the
    // block and remains a secure place to go.
    for (int x = 5; x <= 12; ++x)
        for (int y = 0; y <= 12; ++y)
            if (x != 5 || y != 5)
                set_hex_owner(w, x, y, 1);
    // In a remote holding area the base is never left.
    at(5, 5).extra_distance = 2;
    rebase_air_unit(w);
    EXPECT_EQ(where(), (hex_pos{5, 5}));
    at(5, 5).extra_distance = 0;

    open_log();
    rebase_air_unit(w);
    expect_invariants();
    EXPECT_EQ(where(), (hex_pos{2, 2}));
    close_po_log(w);
    EXPECT_TRUE(logged("PO unit " + po_unit_name(w, 1) + " has re-based backward from 5,5 to 2,2."));
}

TEST_F(AirRebasingTest, RingsAndForwardMoveMatchThePlainReading)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y) {
                hex_cell& c = at(x, y);
                c.extra_distance = rng() % 9 == 0 ? uint8_t(rng() % 3) : 0;
                // Flags are assigned and not added, which also removes the airfields of the round
                // before.
                c.flags = rng() % 6 == 0 ? HEX_AIRFIELD : 0;
                set_hex_owner(w, x, y, rng() % 5 == 0 ? 1 : 0);
            }
        // The upper ring may be below the lower one, such as 2..1, or reach past the map edge, so
        // empty and clipped ranges are compared as well.
        const int cx = int(rng() % 20), cy = int(rng() % 20), lo = int(rng() % 3), hi = int(rng() % 25);
        ASSERT_EQ(collect_ring_hexes(w, cx, cy, lo, hi), collect_ring_hexes_reference(w, cx, cy, lo, hi))
            << cx << "," << cy << " rings " << lo << ".." << hi;

        for (int e = 0; e < 6; ++e)
            enemy(e, int(rng() % 20), int(rng() % 20));
        add_bomber(1, cx, cy);
        at(cx, cy).flags |= HEX_AIRFIELD;
        const int movement = int(rng() % 15);
        w.units[1].movement_left = movement;
        rebase_air_unit_forward_reference(w, 1);
        const hex_pos plain = where();
        // The reference run may have moved the bomber and spent its points. Both are set again so
        // that the second run starts from the same position.
        add_bomber(1, cx, cy);
        w.units[1].movement_left = movement;
        rebase_air_unit_forward(w, 1);
        EXPECT_EQ(where(), plain) << "round " << round;
        expect_invariants();
        for (int e = 0; e < 6; ++e)
            take_off(UNITS_PER_FORCE + e);
    }
}
