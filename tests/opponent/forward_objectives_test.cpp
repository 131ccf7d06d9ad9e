#include <gtest/gtest.h>

#include <vector>

#include "opponent/forward_objectives.h"
#include "opponent/reserve_locations.h"
#include "opponent/route_probes.h"
#include "opponent/supported_formation.h"
#include "opponent_fixture.h"
#include "world/ownership.h"

namespace {

// Unit 1 of formation 0 (force 0) at 10,16; objectives 10,18, 10,14, 10,12 and 10,6.
// Force 0 owns rows 9 and below, so objective 3 (10,6) is the target. The approach
// rules are scripted: each records its call and moves the hex one row south.
class ForwardObjectivesTest : public OpponentTest {
protected:
    static constexpr int MECHANIZED = 4, SPECIAL_FORCES = 59, ENGINEER = 55, ANTI_AIRCRAFT = 20, COASTAL_ARTILLERY = 62;

    void SetUp() override
    {
        OpponentTest::SetUp();
        reset_objective_sub_rules();
        reset_supported_formation_cache();
        add(1, INFANTRY, 10, 16);
        make_formation(0, 0, {1});
        set_objectives(0, 0, {{10, 18}, {10, 14}, {10, 12}, {10, 6}});
        w.current_unit = 1;
        w.current_force = 0;
        w.current_formation = 0;
        own_all(1);
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 9; y <= w.map_max_y; ++y)
                set_hex_owner(w, x, y, 0);
        loop_state().computer_moving = 1;
        auto& rules = objective_sub_rules();
        auto scripted = [](std::vector<objective_triple>& calls, int& answer) {
            return [&calls, &answer](World&, objective_triple& t) {
                calls.push_back(t);
                if (!answer)
                    return 0;
                t.y += 1;
                return 1;
            };
        };
        rules.plan_assault_move = scripted(assault_moves, assault_answer);
        rules.plan_safe_approach = scripted(safe_approaches, safe_answer);
        rules.plan_approach = scripted(approaches, approach_answer);
        rules.find_rail_objective = [](World&, int mode) {
            EXPECT_EQ(mode, 2);
            return NO_OBJECTIVE;
        };
        rules.find_naval_support_objective = [](World&) { return objective_triple{1, 1, 0}; };
        opponent_rules().can_reach_hex = [](World&, int, int, int) { return 1; };
        open_log();
    }
    void TearDown() override
    {
        loop_state().computer_moving = 0;
        reset_objective_sub_rules();
        reset_supported_formation_cache();
        OpponentTest::TearDown();
    }
    objective_triple forward(int orders)
    {
        objective_triple r = find_forward_objective(w, orders);
        expect_invariants();
        return r;
    }
    void make(int icon, bool supplied = true)
    {
        add(1, icon, 10, 16);
        if (supplied)
            w.units[1].flags |= UNIT_FLAG_SUPPLIED;
    }
    std::string unit_line(const std::string& rest) { return "PO unit " + po_unit_name(w, 1) + " " + rest; }

    std::vector<objective_triple> assault_moves, safe_approaches, approaches;
    int assault_answer = 1, safe_answer = 1, approach_answer = 1;
    const objective_triple target{10, 6, 10};
};

}  // namespace

TEST_F(ForwardObjectivesTest, ApproachByKindOfUnit)
{
    // A supplied mobile unit lunges straight at the target (reachable: unchanged).
    make(MECHANIZED);
    EXPECT_EQ(forward(LOCAL_ORDERS_LUNGE_FORWARD), target);
    EXPECT_TRUE(logged(unit_line("lunge forward objective is set to:10,6.")));
    EXPECT_TRUE(assault_moves.empty());
    // Unsupplied, it pushes forward through the assault move.
    make(MECHANIZED, false);
    EXPECT_EQ(forward(LOCAL_ORDERS_LUNGE_FORWARD), (objective_triple{10, 7, 10}));
    EXPECT_EQ(assault_moves, std::vector<objective_triple>{target});
    EXPECT_TRUE(logged("Seek PO unit " + po_unit_name(w, 1) + " push forward objective near:10,6."));
    // Move forward gives the target itself.
    make(INFANTRY);
    EXPECT_EQ(forward(LOCAL_ORDERS_MOVE_FORWARD), target);
    // A support unit approaches it; an engineer without a crossing ahead takes the
    // safe approach.
    make(ARTILLERY);
    EXPECT_EQ(forward(LOCAL_ORDERS_PUSH_FORWARD), (objective_triple{10, 7, 10}));
    EXPECT_EQ(approaches, std::vector<objective_triple>{target});
    make(ENGINEER);
    EXPECT_EQ(forward(LOCAL_ORDERS_PUSH_FORWARD), (objective_triple{10, 7, 10}));
    EXPECT_EQ(safe_approaches, std::vector<objective_triple>{target});
    EXPECT_TRUE(logged(unit_line("engineer forward objective is set to:10,7.")));
    // With a river on the way, the engineer goes to it.
    at(10, 8).set_terrain(TERRAIN_RIVER, HEXSIDE_ALL);
    EXPECT_EQ(forward(LOCAL_ORDERS_PUSH_FORWARD), (objective_triple{10, 9, 0}));
    EXPECT_TRUE(logged(unit_line("engineer objective is set to:10,9.")));
}

TEST_F(ForwardObjectivesTest, SpecialForcesSubUnitAimsNearTheTarget)
{
    make(SPECIAL_FORCES);
    w.units[1].parent = 7;
    w.po_intelligence = PO_WEAK;
    EXPECT_EQ(forward(LOCAL_ORDERS_PUSH_FORWARD), target);  // no shift, no draw
    w.po_intelligence = PO_MODERATE;
    {
        ScriptedDraws draws;
        draws.then(0, 2, 0).then(0, 2, 2);
        EXPECT_EQ(forward(LOCAL_ORDERS_PUSH_FORWARD), (objective_triple{11, 5, 10}));
    }
    // Off the playable map the shift falls back to the target.
    at(11, 5).flags |= HEX_NON_PLAYABLE;
    {
        ScriptedDraws draws;
        draws.then(0, 2, 0).then(0, 2, 2);
        EXPECT_EQ(forward(LOCAL_ORDERS_PUSH_FORWARD), target);
    }
    // The undivided unit itself aims at the target.
    w.units[1].parent = 1;
    EXPECT_EQ(forward(LOCAL_ORDERS_PUSH_FORWARD), target);
}

TEST_F(ForwardObjectivesTest, LaggingUnitsCatchUpWhenEverythingIsOwned)
{
    own_all(0);
    // 10,18 lies behind the unit; 10,14 has no approach; 10,12 does.
    int calls = 0;
    objective_sub_rules().plan_approach = [&](World&, objective_triple& t) {
        approaches.push_back(t);
        return ++calls == 2 ? 1 : 0;
    };
    EXPECT_EQ(forward(LOCAL_ORDERS_PUSH_FORWARD), (objective_triple{10, 12, 10}));
    EXPECT_EQ(approaches, (std::vector<objective_triple>{{10, 14, 10}, {10, 12, 10}}));
    EXPECT_TRUE(logged(unit_line("intermediate direct objective (from 10,16 to 10,6) is set to:10,12.")));
    // Without any approach Move forward keeps the last objective tried.
    calls = 5;
    EXPECT_EQ(forward(LOCAL_ORDERS_MOVE_FORWARD), (objective_triple{10, 12, 10}));
    // No objective on the map: the unit stays.
    set_objectives(0, 0, {});
    EXPECT_EQ(forward(LOCAL_ORDERS_PUSH_FORWARD), (objective_triple{10, 16, 0}));
}

TEST_F(ForwardObjectivesTest, IndependentStayBehindsAndRailTravel)
{
    w.formations[0][0].orders = FORMATION_ORDERS_INDEPENDENT;
    const objective_triple own{10, 16, 0};
    make(COASTAL_ARTILLERY);
    EXPECT_EQ(forward(LOCAL_ORDERS_PUSH_FORWARD), own);
    make(ANTI_AIRCRAFT);
    at(10, 16).flags |= HEX_AIRFIELD;
    EXPECT_EQ(forward(LOCAL_ORDERS_PUSH_FORWARD), own);
    EXPECT_TRUE(approaches.empty());
    // Off the airfield it is a support unit like any other.
    at(10, 16).flags &= uint8_t(~HEX_AIRFIELD);
    EXPECT_EQ(forward(LOCAL_ORDERS_PUSH_FORWARD), (objective_triple{10, 7, 10}));

    // A rail-transported unit without a rail objective leaves the train.
    w.formations[0][0].orders = FORMATION_ORDERS_ATTACK;
    make(INFANTRY);
    w.units[1].status = UNIT_STATUS_RAIL_TRANSPORT;
    std::vector<int> left;
    opponent_rules().can_disembark_unit = [](const World&, int) { return 1; };
    opponent_rules().disembark_unit = [&](World& w, int unit, int release) {
        EXPECT_EQ(release, 1);
        left.push_back(unit);
        w.units[unit].status = UNIT_STATUS_MOBILE;
    };
    EXPECT_EQ(forward(LOCAL_ORDERS_MOVE_FORWARD), target);
    EXPECT_EQ(left, std::vector<int>{1});
    // One with a rail objective keeps it.
    w.units[1].status = UNIT_STATUS_RAIL_TRANSPORT;
    objective_sub_rules().find_rail_objective = [](World&, int) { return objective_triple{10, 10, 0}; };
    EXPECT_EQ(forward(LOCAL_ORDERS_MOVE_FORWARD), (objective_triple{10, 10, 0}));
    EXPECT_EQ(left.size(), 1u);
}

TEST_F(ForwardObjectivesTest, DefaultPathWhenThePushFails)
{
    assault_answer = 0;
    make(INFANTRY);
    const objective_triple r = forward(LOCAL_ORDERS_PUSH_FORWARD);
    EXPECT_TRUE(logged(unit_line("searches for default path.")));
    // The route to the target begins at the unit: its stop next to the enemy, or
    // its last passable step.
    ASSERT_EQ(route_begins_at_unit(w), 1);
    EXPECT_EQ(r, get_route_stop(w, ROUTE_STOP_TOUCHING_ENEMY));
    EXPECT_NE(r, (objective_triple{10, 16, 0}));
    EXPECT_TRUE(logged(
        unit_line("intermediate free objective is set to:" + std::to_string(r.x) + "," + std::to_string(r.y) + ".")));
}
