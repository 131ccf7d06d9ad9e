#include <gtest/gtest.h>

#include <random>
#include <tuple>

#include "opponent/general_orders.h"
#include "opponent_fixture.h"
#include "rules/event_engine.h"
#include "rules/force_strength.h"
#include "test_environment.h"
#include "world/draw_trace.h"
#include "world/events.h"
#include "world/loader.h"
#include "world/ownership.h"
#include "world/scenario_file.h"

namespace {

class GeneralOrdersTest : public OpponentTest {
protected:
    // A force whose strength total is `value`: one unit of value x 200 items.
    void set_strength(int force, int value, int unit_offset = 0)
    {
        const int unit = first_unit_of_force(force) + 100 + unit_offset;
        if (value > 0)
            add(unit, INFANTRY, 2 + force * 10, 2 + unit_offset, uint32_t(value) * 200);
        else
            take_off(unit);
        ASSERT_EQ(sum_force_strength(w, force, 0), value);
    }
};

class StrikeTest : public OpponentTest {
protected:
    void SetUp() override
    {
        OpponentTest::SetUp();
        opponent_rules().get_unit_fire_range = [this](const World&, int) { return range; };
        opponent_rules().can_bombard_hex = [](World& w, int, int x, int y) {
            return x >= 0 && x <= w.map_max_x && y >= 0 && y <= w.map_max_y;
        };
        opponent_rules().set_attack_order = [this](World& w, int unit, int x, int y, int kind) {
            w.units[unit].target_x = x;
            w.units[unit].target_y = y;
            w.units[unit].status = UNIT_STATUS_ATTACK;
            orders.push_back({x, y, kind});
        };
        opponent_rules().has_bombard_order_on = [](World& w, int unit, int x, int y) {
            const unit_record& u = w.units[unit];
            return u.status == UNIT_STATUS_ATTACK && u.target_x == x && u.target_y == y;
        };
    }
    int range = 4;
    std::vector<objective_triple> orders;
};

}  // namespace

TEST_F(GeneralOrdersTest, StrengthRatioTable)
{
    struct Case {
        int own, enemy, orders, emphasis, kind;
        std::vector<std::string> lines;
    } cases[] = {
        {0, 3, PO_ORDERS_RETREAT, 1, 11, {"PO general orders: Retreat.", "PO general emphasis: Limit losses."}},
        {0, 4, PO_ORDERS_FLEE, 0, 11, {"PO general orders: Flee.", "PO general emphasis: Minimize losses."}},
        {1, 4, PO_ORDERS_RETREAT, 1, 11, {"PO general orders: Retreat.", "PO general emphasis: Limit losses."}},
        {2, 4, PO_ORDERS_STAND, 1, 7, {}},
        {3, 1, PO_ORDERS_ADVANCE, 1, 10, {"PO general orders: Advance.", "PO general emphasis: Limit losses.."}},
        {4, 1, PO_ORDERS_BANZAI, 1, 10, {"PO general orders: Banzai.", "PO general emphasis: Limit losses.."}},
        {2, 2, PO_ORDERS_STAND, 1, 7, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.own << " against " << c.enemy);
        set_strength(0, c.own);
        set_strength(1, c.enemy);
        po_attack_kind(w) = 7;  // what the previous move left
        std::filesystem::remove(po_log_path());
        open_log();
        const size_t header = log_lines().size();
        set_general_orders(w);
        close_po_log(w);
        EXPECT_EQ(opponent_state().po_general_orders, c.orders);
        EXPECT_EQ(opponent_state().po_general_emphasis, c.emphasis);
        EXPECT_EQ(po_attack_kind(w), c.kind);
        std::vector<std::string> lines = log_lines();
        lines.erase(lines.begin(), lines.begin() + header);
        lines.pop_back();  // "Close PO log."
        EXPECT_EQ(lines, c.lines);
    }
}

TEST_F(GeneralOrdersTest, LastTurnGoesBanzaiUnlessWinning)
{
    set_strength(0, 1);
    set_strength(1, 4);
    w.calendar.last_turn = 5;
    w.calendar.current_turn = 5;
    struct Case {
        int outcome, orders, emphasis;
    } cases[] = {{1, PO_ORDERS_BANZAI, 2}, {2, PO_ORDERS_BANZAI, 2}, {0, PO_ORDERS_RETREAT, 1}};
    for (const Case& c : cases) {
        opponent_rules().get_victory_outcome = [&](const World&) { return c.outcome; };
        set_general_orders(w);
        EXPECT_EQ(opponent_state().po_general_orders, c.orders) << "outcome " << c.outcome;
        EXPECT_EQ(opponent_state().po_general_emphasis, c.emphasis);
    }
    // Before the last turn the ratio rule holds whatever the outcome.
    w.calendar.current_turn = 4;
    opponent_rules().get_victory_outcome = [](const World&) { return 1; };
    set_general_orders(w);
    EXPECT_EQ(opponent_state().po_general_orders, PO_ORDERS_RETREAT);
}

// The hooks the program and autoplay run with are the rules' own: on the last turn of
// "Harrow Gap" the force that is ahead keeps its orders and the other goes Banzai, and
// the mission lines name the missions.
TEST_F(GeneralOrdersTest, LastTurnOfAWonGameWithTheProgramsHooks)
{
    game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
    ASSERT_EQ(load_scenario_path(w, data_dir() + "/Scenarios/Harrow Gap.SCE", SCENARIO_KIND_NEW_GAME), 1);
    game_settings().program_mode = PROGRAM_MODE_GAME;
    w.computer_player = COMPUTER_BOTH;
    w.session.play_mode = PLAY_MODE_COMPUTER_BOTH;
    w.calendar.current_turn = w.calendar.last_turn;
    w.victory_points[0] += 100000;
    ASSERT_EQ(get_victory_outcome(w), 0);
    for (int force = 0; force < FORCE_COUNT; ++force) {
        const int leader = find_next_unit(w, first_unit_of_force(force), 1, 1);
        add_bomber(find_free_unit(w, force), w.units[leader].x, w.units[leader].y);
    }
    svc.clear();
    game_settings().po_log_on = 1;
    for (int force : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "force " << force);
        w.current_force = force;
        std::filesystem::remove(po_log_path());
        ASSERT_EQ(run_po_move(w, 1), po_move_result::finished);
        const bool banzai = logged("PO general emphasis: Ignore losses.");
        EXPECT_EQ(banzai, force == 1);
        EXPECT_EQ(opponent_state().po_general_emphasis == LOSS_EMPHASIS_IGNORE, force == 1);
        int missions = 0;
        for (const std::string& line : log_lines())
            if (line.starts_with("PO sets ")) {
                ++missions;
                EXPECT_EQ(line.find("mission to status"), std::string::npos) << line;
            }
        EXPECT_GT(missions, 0);
    }
}

TEST_F(GeneralOrdersTest, EnemyFighterStrength)
{
    EXPECT_EQ(get_enemy_fighter_strength(w, 1), 0);
    add_bomber(2001, 5, 5);
    EXPECT_EQ(get_enemy_fighter_strength(w, 1), 1);  // an air force, but no fighter
    add_fighter(2002, 6, 6);
    const int f = get_unit_strength(w, 2002, STRENGTH_FIGHTER, 0, 1);
    ASSERT_GT(f, 0);
    EXPECT_EQ(get_enemy_fighter_strength(w, 1), 1 + f);
    add_fighter(2003, NO_LOCATION, NO_LOCATION);  // off the map
    EXPECT_EQ(get_enemy_fighter_strength(w, 1), 1 + f);
}

TEST_F(GeneralOrdersTest, AverageReadinessOfFiftyRestsTheWholeAirForce)
{
    add_bomber(1, 5, 5);
    add_bomber(2, 6, 6);
    w.units[1].readiness = 40;
    w.units[2].readiness = 61;  // average 50
    w.units[1].status = w.units[2].status = UNIT_STATUS_FORTIFIED;
    {
        ScriptedDraws none;
        assign_air_missions(w, 0);
    }
    EXPECT_EQ(w.units[1].status, UNIT_STATUS_MOBILE);
    EXPECT_EQ(w.units[2].status, UNIT_STATUS_MOBILE);

    // At 51 missions are assigned: each bomber rolls its mission, then (no enemy
    // air, so no base strike rolls) the naval roll.
    w.units[2].readiness = 62;
    {
        ScriptedDraws draws;
        draws.then(1, 100, 50).then(1, 100, 51).then(1, 100, 51).then(1, 100, 51);
        assign_air_missions(w, 0);
    }
    EXPECT_EQ(w.units[1].status, UNIT_STATUS_FORTIFIED);  // combat support
    EXPECT_EQ(w.units[2].status, UNIT_STATUS_DEFENDING);  // interdiction
    EXPECT_EQ(w.units[1].emphasis, LOSS_EMPHASIS_MINIMIZE);
    EXPECT_EQ(w.units[2].emphasis, LOSS_EMPHASIS_LIMIT);
}

TEST_F(GeneralOrdersTest, SecondPassSendsFightersOnlyAgainstEnemyFighters)
{
    add_fighter(1, 5, 5);
    {
        ScriptedDraws draws;  // no enemy air: mission and naval rolls only
        draws.then(1, 100, 51).then(1, 100, 51);
        assign_air_missions(w, 0);
    }
    EXPECT_EQ(w.units[1].status, UNIT_STATUS_DEFENDING);

    add_fighter(2001, 18, 18);
    {
        ScriptedDraws draws;  // the fighter roll comes between them
        draws.then(1, 100, 51).then(1, 100, 11).then(1, 100, 51);
        assign_air_missions(w, 0);
    }
    EXPECT_EQ(w.units[1].status, UNIT_STATUS_ENTRENCHED);  // air superiority
}

TEST_F(StrikeTest, MissionRollsComeInTheirFixedChain)
{
    // The enemy has a fighter on an airfield out of range and a ship in range; its
    // air shock is low, so base strikes are tried first.
    add_bomber(1, 5, 5);
    add_fighter(2001, 18, 18);
    at(18, 18).flags |= HEX_AIRFIELD;
    add_ship(2002, 7, 5);
    at(7, 5).set_terrain(TERRAIN_DEEP_WATER, TERRAIN_WHOLE_HEX);
    w.air_shock[1] = 69;
    open_log();
    {
        ScriptedDraws draws;
        // mission 3 (interdiction); strike bases 51 (no); fighter roll 11 (no); naval 50 (yes)
        draws.then(1, 100, 51).then(1, 100, 51).then(1, 100, 11).then(1, 100, 50);
        assign_air_missions(w, 0);
    }
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0], (objective_triple{7, 5, UNIT_STATUS_ATTACK}));
    EXPECT_TRUE(logged("PO unit " + po_unit_name(w, 1) + " to bombard enemy naval unit at 7,5."));

    // The base strike finds nothing in range: logged, and the mission stays.
    w.units[1].status = UNIT_STATUS_MOBILE;
    orders.clear();
    {
        ScriptedDraws draws;
        draws.then(1, 100, 51).then(1, 100, 50);
        assign_air_missions(w, 0);
    }
    EXPECT_TRUE(orders.empty());
    EXPECT_EQ(w.units[1].status, UNIT_STATUS_DEFENDING);
    EXPECT_TRUE(logged("PO unit " + po_unit_name(w, 1) + " did not find enemy airbase to strike."));
}

TEST_F(StrikeTest, EqualScoresDrawOneToTenAlsoAgainstNoTarget)
{
    add_bomber(1, 5, 5);
    for (auto [u, x, y] : {std::tuple{2001, 6, 5}, {2002, 7, 5}, {2003, 8, 5}})
        add_ship(u, x, y);
    // The first ship already has one bombardment ordered: score 0 ties "none".
    add_bomber(2, 4, 4);
    w.units[2].status = UNIT_STATUS_ATTACK;
    w.units[2].target_x = 6;
    w.units[2].target_y = 5;
    {
        ScriptedDraws draws;
        // (6,5) scores 0 like "none" and is taken on 5; (7,5) beats it without a
        // draw; (8,5) ties (7,5) and is refused on 6.
        draws.then(1, 10, 5).then(1, 10, 6);
        EXPECT_EQ(find_strike_target(w, 1, strike_kind::naval_unit), (objective_triple{7, 5, 1}));
    }
    {
        ScriptedDraws draws;
        draws.then(1, 10, 6).then(1, 10, 5);
        EXPECT_EQ(find_strike_target(w, 1, strike_kind::naval_unit), (objective_triple{8, 5, 1}));
    }
    // Out of range, or with an event nearby, a hex is no candidate.
    range = 1;
    {
        ScriptedDraws draws;
        draws.then(1, 10, 5);
        EXPECT_EQ(find_strike_target(w, 1, strike_kind::naval_unit), (objective_triple{6, 5, 0}));
    }
    // An armed attack event of the striking force within its radius (the rules' own
    // test, as the program runs it).
    event_record& e = w.events[3];
    e.trigger = EVENT_TRIGGER_FORCE1_ATTACKS;
    e.effect = EVENT_EFFECT_NEWS_ONLY;
    e.state = EVENT_STATE_ARMED;
    e.x = 6;
    e.y = 7;
    e.value = 1;
    {
        ScriptedDraws draws;
        draws.then(1, 10, 5);
        EXPECT_EQ(find_strike_target(w, 1, strike_kind::naval_unit), (objective_triple{6, 5, 0}));
    }
    e.value = 2;
    EXPECT_EQ(find_strike_target(w, 1, strike_kind::naval_unit), NO_OBJECTIVE);
}

TEST_F(StrikeTest, RangeBoxScanMatchesTheWholeMapScan)
{
    std::mt19937 gen(19);
    int found = 0;
    for (int round = 0; round < 40; ++round) {
        for (int u = 0; u < MAX_UNITS; ++u)
            if (w.units[u].x != NO_LOCATION)
                take_off(u);
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y) {
                at(x, y).extra_distance = gen() % 6 == 0 ? uint8_t(gen() % 3) : 0;
                at(x, y).flags = gen() % 10 == 0 ? HEX_AIRFIELD : 0;
            }
        const int ux = int(gen() % 20), uy = int(gen() % 20);
        add_bomber(1, ux, uy);
        for (int i = 0; i < 25; ++i) {
            const int x = int(gen() % 20), y = int(gen() % 20);
            if (w.hex_stack_top[hex_index(x, y)] != NO_UNIT)
                continue;
            const int u = 2001 + i;
            if (gen() % 2)
                add_ship(u, x, y);
            else
                add_fighter(u, x, y);
        }
        range = int(gen() % 8);
        for (strike_kind kind : {strike_kind::naval_unit, strike_kind::air_base}) {
            seed_runtime_random(round + 1);
            std::vector<random_draw> box_trace, map_trace;
            runtime_random().trace = &box_trace;
            const objective_triple box = find_strike_target(w, 1, kind);
            seed_runtime_random(round + 1);
            runtime_random().trace = &map_trace;
            const objective_triple whole = find_strike_target(w, 1, kind, true);
            runtime_random().trace = nullptr;
            EXPECT_EQ(box, whole) << "round " << round;
            EXPECT_EQ(box_trace.size(), map_trace.size()) << "round " << round;
            found += box.x != NO_LOCATION;
        }
    }
    EXPECT_GT(found, 20);
}

TEST_F(GeneralOrdersTest, AttackKindSurvivesASaveAndResume)
{
    // An advancing force leaves 10; a resumed game in balance keeps it as the game
    // played straight through does.
    set_strength(0, 3);
    set_strength(1, 1);
    set_general_orders(w);
    ASSERT_EQ(po_attack_kind(w), UNIT_STATUS_ATTACK);
    w.session.play_mode = PLAY_MODE_COMPUTER_FORCE1;
    const std::string path = (log_dir / "resume.SAL").string();
    ASSERT_EQ(write_scenario_file_to(w, path, SCENARIO_KIND_SAVED_GAME), 1);

    const std::unique_ptr<World> resumed_ptr = make_world();
    World& resumed = *resumed_ptr;
    game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
    ASSERT_EQ(load_scenario_path(resumed, path, SCENARIO_KIND_SAVED_GAME), 1);
    game_settings().program_mode = PROGRAM_MODE_GAME;
    EXPECT_EQ(po_attack_kind(resumed), UNIT_STATUS_ATTACK);
    *world_ptr = resumed;
    w.current_force = 0;
    set_strength(1, 3);
    set_general_orders(w);
    EXPECT_EQ(opponent_state().po_general_orders, PO_ORDERS_STAND);
    EXPECT_EQ(po_attack_kind(w), UNIT_STATUS_ATTACK);

    // A new scenario starts from 0.
    reset_scenario_extension(w);
    EXPECT_EQ(po_attack_kind(w), 0);
}
