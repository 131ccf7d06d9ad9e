#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "opponent/formation_queries.h"
#include "opponent/reserve_locations.h"
#include "opponent_fixture.h"
#include "rules/attack_orders.h"
#include "world/geometry.h"
#include "world/ownership.h"
#include "world/services.h"
#include "world/stacks.h"

namespace {

// Force 0 owns the map; the current unit 1 stands in formation 0 south of the
// centre 10,10, the reference (rear) is 10,14. The reaction line through the centre
// across that axis holds 10,10, 8,10 and 12,10 within the radius 3.
class ReserveLocationsTest : public OpponentTest {
protected:
    void SetUp() override
    {
        OpponentTest::SetUp();
        reset_objective_sub_rules();
        add(1, INFANTRY, 10, 13);
        make_formation(0, 0, {1});
        w.current_unit = 1;
        w.current_force = 0;
        w.current_formation = 0;
        own_all(0);
        loop_state().computer_moving = 1;
        objective_sub_rules().plan_assault_move = [this](World&, objective_triple& t) {
            assault_moves.push_back(t);
            t.y += 1;  // the refined hex shows that the refinement was taken
            return 1;
        };
        open_log();
    }
    void TearDown() override
    {
        loop_state().computer_moving = 0;
        reset_objective_sub_rules();
        OpponentTest::TearDown();
    }
    objective_triple reserve(int mode, objective_triple centre, objective_triple reference)
    {
        objective_triple r = find_reserve_location(w, mode, centre, reference);
        expect_invariants();
        return r;
    }
    std::vector<objective_triple> assault_moves;
    const objective_triple centre{10, 10, 40};
    const objective_triple rear{10, 14, 0};
};

}  // namespace

TEST_F(ReserveLocationsTest, AssaultStrengthAgainstAStack)
{
    // Own units next to 8,10 and one two hexes away (it cannot assault).
    add(2001, INFANTRY, 8, 10, 2);
    add(5, INFANTRY, 8, 11, 10);
    add(6, INFANTRY, 8, 12, 10);
    opponent_rules().can_assault_hex = [](World& w, int unit, int x, int y) {
        return is_unit_alive(w, unit, 1) && get_hex_distance(w.units[unit].x, w.units[unit].y, x, y) == 1 ? 1 : 0;
    };
    struct Case {
        uint32_t defender_items, attacker_items;
        int expected;
    };
    for (Case c : {Case{2, 10, 1}, Case{10, 10, 0}, Case{5, 10, 0}}) {
        SCOPED_TRACE(testing::Message() << c.defender_items << " vs " << c.attacker_items);
        add(2001, INFANTRY, 8, 10, c.defender_items);
        add(5, INFANTRY, 8, 11, c.attacker_items);
        const int a = get_unit_rating(w, 5, 4) + get_unit_rating(w, 5, 1);
        const int d = get_unit_rating(w, 2001, 1) + get_unit_rating(w, 2001, 4);
        ASSERT_EQ(a >= 2 * d, c.expected == 1) << a << " against " << d;
        EXPECT_EQ(is_assault_strong_enough(w, 8, 10), c.expected);
        EXPECT_EQ(is_assault_strong_enough_reference(w, 8, 10), c.expected);
    }
    // Nothing to defend: strong enough.
    EXPECT_EQ(is_assault_strong_enough(w, 12, 10), 1);
}

TEST_F(ReserveLocationsTest, NeighbourStacksGiveTheReferenceSumAndRoute)
{
    // Random stacks of both forces, the real assault test: same answer and the same
    // attack route left behind as when all 2000 units are asked.
    std::mt19937 rng(11);
    int assaults = 0;
    for (int x = 0; x <= w.map_max_x; ++x)
        for (int y = 0; y <= w.map_max_y; ++y)
            at(x, y).visibility |= HEX_IN_VIEW_F1;
    // Only units of a ready formation may assault.
    make_formation(0, 1, {});
    make_formation(0, 2, {});
    for (int u = 0; u < 40; ++u)
        w.formations[0][1 + u / 20].units[u % 20] = u + 10;
    w.formations[0][1].status = w.formations[0][2].status = FORMATION_STATUS_READY;
    const auto real = opponent_rules().can_assault_hex;
    opponent_rules().can_assault_hex = [&](World& w, int unit, int x, int y) {
        const int ok = real(w, unit, x, y);
        assaults += ok;
        return ok;
    };
    for (int round = 0; round < 6; ++round) {
        for (int u = 0; u < 60; ++u)
            take_off(u < 40 ? u + 10 : 2000 + u);
        for (int u = 0; u < 60; ++u) {
            const int unit = u < 40 ? u + 10 : 2000 + u;
            add(unit, INFANTRY, int(rng() % 8) + 6, int(rng() % 8) + 6, 1 + rng() % 12);
        }
        for (int x = 5; x <= 14; ++x)
            for (int y = 5; y <= 14; ++y) {
                std::memset(w.route, 0, sizeof w.route);
                const int fast = is_assault_strong_enough(w, x, y);
                route_step after_fast[ROUTE_CAPACITY];
                std::memcpy(after_fast, w.route, sizeof after_fast);
                const route_claim fast_claim = w.route_owner;
                std::memset(w.route, 0, sizeof w.route);
                EXPECT_EQ(fast, is_assault_strong_enough_reference(w, x, y)) << x << "," << y;
                EXPECT_EQ(std::memcmp(after_fast, w.route, sizeof after_fast), 0) << x << "," << y;
                EXPECT_EQ(fast_claim.unit, w.route_owner.unit);
            }
    }
    EXPECT_GT(assaults, 50);
}

TEST_F(ReserveLocationsTest, ReactionLocationsInModeZero)
{
    // 8,10: a stack the force already assaults at two to one (0); 12,10: a
    // stronger stack (+1); 10,10: empty, but next to an own unit (0).
    add(2001, INFANTRY, 8, 10, 2);
    add(5, INFANTRY, 8, 11, 10);
    add(2002, INFANTRY, 12, 10, 10);
    add(6, INFANTRY, 10, 11, 2);
    for (auto [x, y] : {std::pair{8, 10}, {12, 10}, {10, 10}})
        set_hex_owner(w, x, y, 1);
    opponent_rules().can_assault_hex = [](World& w, int unit, int x, int y) {
        return get_hex_distance(w.units[unit].x, w.units[unit].y, x, y) == 1 ? 1 : 0;
    };
    {
        // The two candidates of score 0 toss against the best still 0.
        ScriptedDraws draws;
        draws.then(1, 100, 80).then(1, 100, 20);
        EXPECT_EQ(reserve(0, centre, rear), (objective_triple{12, 11, 597}));
    }
    ASSERT_EQ(assault_moves.size(), 1u);
    EXPECT_EQ(assault_moves[0], (objective_triple{12, 10, 597}));
    EXPECT_TRUE(logged("PO unit " + po_unit_name(w, 1) + " primary reserve reaction location is set to:12,11."));

    // The stronger stack weakened and an own unit next to it: no reaction; the
    // assembly takes the nearest enemy ground, less one per unit in it.
    add(2002, INFANTRY, 12, 10, 1);
    add(7, INFANTRY, 12, 11, 10);
    assault_moves.clear();
    {
        ScriptedDraws draws;
        draws.then(1, 100, 80).then(1, 100, 80).then(1, 100, 80);
        EXPECT_EQ(reserve(0, centre, rear), (objective_triple{10, 11, 598}));
    }
    EXPECT_EQ(assault_moves, (std::vector<objective_triple>{{10, 10, 598}}));
    EXPECT_TRUE(logged("PO unit " + po_unit_name(w, 1) + " secondary reserve assembly location is set to:10,11."));
}

TEST_F(ReserveLocationsTest, AdjacencyToTheUnitBreaksADistanceTie)
{
    // Two empty enemy hexes at ring 2; the unit stands next to 12,10. Neither
    // score ties, so nothing is drawn.
    add(1, INFANTRY, 12, 11);
    for (auto [x, y] : {std::pair{8, 10}, {12, 10}})
        set_hex_owner(w, x, y, 1);
    ScriptedDraws none;
    EXPECT_EQ(reserve(0, centre, rear), (objective_triple{12, 11, 597}));
    EXPECT_EQ(assault_moves, (std::vector<objective_triple>{{12, 10, 597}}));
}

TEST_F(ReserveLocationsTest, ExpansionAroundTheCentre)
{
    // Centre and reference the same: every enemy-owned land hex within the radius
    // is a candidate, less 3 per unit; no assembly search.
    add(2001, INFANTRY, 10, 11);
    set_hex_owner(w, 10, 11, 1);
    set_hex_owner(w, 10, 12, 1);
    {
        ScriptedDraws none;
        EXPECT_EQ(reserve(1, centre, centre), (objective_triple{10, 13, 596}));
    }
    set_hex_owner(w, 10, 11, 0);
    set_hex_owner(w, 10, 12, 0);
    assault_moves.clear();
    EXPECT_EQ(reserve(1, centre, centre), centre);
    EXPECT_TRUE(assault_moves.empty());

    // The expand rule: the last owned objective 0 makes the centre its own
    // reference; a later one takes the objective before it.
    opponent_state().po_formation_centre = centre;
    set_objectives(0, 0, {{10, 14}, {10, 6}});
    set_hex_owner(w, 10, 6, 1);
    set_hex_owner(w, 10, 12, 1);
    EXPECT_EQ(find_expand_objective(w), (objective_triple{10, 13, 596}));
    set_hex_owner(w, 10, 6, 0);
    set_hex_owner(w, 12, 10, 1);
    EXPECT_EQ(find_expand_objective(w), (objective_triple{12, 11, 596}));  // 10,12 is off the reaction line
    // No objective owned: the centre.
    set_hex_owner(w, 10, 14, 1);
    set_hex_owner(w, 10, 6, 1);
    EXPECT_EQ(find_expand_objective(w), centre);
}

TEST_F(ReserveLocationsTest, StopRequestReturnsTheCentre)
{
    set_hex_owner(w, 12, 10, 1);
    loop_state().computer_moving = 0;
    EXPECT_EQ(reserve(0, centre, rear), centre);
    EXPECT_TRUE(assault_moves.empty());
}
