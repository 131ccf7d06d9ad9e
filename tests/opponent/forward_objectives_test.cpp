#include <gtest/gtest.h>

#include <vector>

#include "opponent/consolidation.h"
#include "opponent/formation_queue.h"
#include "opponent/forward_objectives.h"
#include "opponent/reserve_locations.h"
#include "opponent/route_probes.h"
#include "opponent/supported_formation.h"
#include "opponent_fixture.h"
#include "test_environment.h"
#include "world/draw_trace.h"
#include "world/loader.h"
#include "world/mobility.h"
#include "world/ownership.h"
#include "world/scenario_file.h"
#include "world/unit_types.h"
#include "world/world_hash.h"

namespace {

// Unit 1 of formation 0 (force 0) at 10,16; objectives 10,18, 10,14, 10,12 and 10,6.
// Force 0 owns rows 9 and below, so objective 3 (10,6) is the target. The approach
// rules are scripted: each records its call and moves the hex one row south.
class ForwardObjectivesTest : public OpponentTest {
protected:
    static constexpr int MECHANIZED = 4, SPECIAL_FORCES = 59, ENGINEER = 55, BRIDGING_ENGINEER = 84, ANTI_AIRCRAFT = 20,
                         COASTAL_ARTILLERY = 62;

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

TEST_F(ForwardObjectivesTest, BridgingEngineerTakesAMajorCrossingFirst)
{
    make(BRIDGING_ENGINEER);
    at(10, 10).set_terrain(TERRAIN_RIVER, HEXSIDE_ALL);
    at(10, 8).set_terrain(TERRAIN_SUPER_RIVER, HEXSIDE_ALL);
    EXPECT_EQ(forward(LOCAL_ORDERS_PUSH_FORWARD), (objective_triple{10, 9, 0}));
    EXPECT_TRUE(logged(unit_line("bridging engineer primary objective is set to:10,9.")));
    at(10, 8).set_terrain(TERRAIN_SUPER_RIVER, 0);
    EXPECT_EQ(forward(LOCAL_ORDERS_PUSH_FORWARD), (objective_triple{10, 11, 0}));
    EXPECT_TRUE(logged(unit_line("bridging engineer secondary objective is set to:10,11.")));
    EXPECT_EQ(safe_approaches, (std::vector<objective_triple>{{10, 8, 0}, {10, 10, 0}}));
    // No crossing at all: on towards the target by the safe approach.
    at(10, 10).set_terrain(TERRAIN_RIVER, 0);
    EXPECT_EQ(forward(LOCAL_ORDERS_PUSH_FORWARD), (objective_triple{10, 7, 10}));
    EXPECT_TRUE(logged(unit_line("engineer forward objective is set to:10,7.")));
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

namespace {

// Every ground objective rule for every land unit of both forces of the small
// sample, one formation of each force made Independent: the answers and draws of
// one move, the world sound after each call.
class SampleObjectivesTest : public OpponentTest {
protected:
    struct sweep {
        std::vector<objective_triple> results;
        std::vector<random_draw> draws;
        uint64_t hash = 0;
    };
    sweep run(World& g)
    {
        sweep out;
        seed_runtime_random(3);
        runtime_random().trace = &out.draws;
        for (int force = 0; force < FORCE_COUNT; ++force) {
            g.current_force = force;
            for (int f = 0; f < FORMATIONS_PER_FORCE; ++f) {
                if (!is_formation_alive(g, force, f, 1))
                    continue;
                g.current_formation = f;
                for (int32_t unit : g.formations[force][f].units) {
                    if (!is_unit_alive(g, unit, 1) || !is_ground_unit(g, unit))
                        continue;
                    g.current_unit = unit;
                    opponent_state().po_formation_centre = get_formation_centre(g, force, f);
                    for (int orders : {12, 13, 18})
                        out.results.push_back(find_consolidation_objective(g, orders));
                    for (int orders : {14, 15, 16})
                        out.results.push_back(find_forward_objective(g, orders));
                    out.results.push_back(find_expand_objective(g));
                    EXPECT_EQ(describe_findings(check_world_invariants(g)), "") << "unit " << unit;
                }
            }
        }
        runtime_random().trace = nullptr;
        out.hash = hash_world(g);
        return out;
    }
};

}  // namespace

TEST_F(SampleObjectivesTest, EveryRuleOnEveryUnitReplaysInTheNextMove)
{
    game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
    ASSERT_EQ(load_scenario_path(w, data_dir() + "/Scenarios/Border Crossing.SCE", SCENARIO_KIND_NEW_GAME), 1);
    game_settings().program_mode = PROGRAM_MODE_GAME;
    w.computer_player = COMPUTER_BOTH;
    w.po_intelligence = PO_STRONG;
    svc.clear();
    for (int force = 0; force < FORCE_COUNT; ++force)
        for (int f = 0; f < FORMATIONS_PER_FORCE; ++f)
            if (is_formation_alive(w, force, f, 1)) {
                w.formations[force][f].orders = FORMATION_ORDERS_INDEPENDENT;
                break;
            }
    for (int u = 0; u < MAX_UNITS; ++u)
        if (is_unit_alive(w, u, 1))
            w.units[u].movement_left = w.units[u].movement_full = get_unit_movement_allowance(w, u, 1);
    reset_objective_sub_rules();
    reset_supported_formation_cache();
    loop_state().computer_moving = 1;
    const std::unique_ptr<World> start = make_world();
    *start = w;

    opponent_state().po_move_serial = 1;
    const sweep first = run(w);
    // Same world, a later move: the lists and paths kept from the first are not used.
    *world_ptr = *start;
    opponent_state().po_move_serial = 2;
    const sweep second = run(w);
    loop_state().computer_moving = 0;

    EXPECT_EQ(first.results, second.results);
    EXPECT_EQ(describe_first_trace_difference(first.draws, second.draws), "");
    EXPECT_EQ(first.hash, second.hash);
    EXPECT_GT(first.results.size(), 100u);
    EXPECT_TRUE(svc.asked.empty());
}
