#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "rules/supply.h"
#include "rules/transport.h"
#include "rules/turn.h"
#include "rules_fixture.h"
#include "world/draw_trace.h"
#include "world/geometry.h"
#include "world/loader.h"
#include "world/map.h"
#include "world/mobility.h"
#include "world/playback.h"
#include "world/scenario_file.h"
#include "world/stacks.h"
#include "world/strength.h"
#include "world/unit_types.h"
#include "world/world_hash.h"

namespace {

constexpr int INFANTRY = 10, NAVAL = 65;

class TurnTest : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        char dir[] = "/tmp/ashfall-turn-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        folder = dir;
        game_settings().game_directory = folder;
        game_settings().MINIMUM_READINESS = 33;
        turn_rule_hooks() = turn_hooks{};
        turn_rule_hooks().process_events = [this](World&) { ++processings; };
        turn_rule_hooks().autosave = [this](World&) { ++autosaves; };
        turn_flow_session() = turn_session{};
        item = find_type([](uint32_t f) {
            return (f & EQUIPMENT_FLAG_ACTIVE) &&
                   !(f & (EQUIPMENT_FLAGS_AIRCRAFT | EQUIPMENT_FLAGS_SHIP | EQUIPMENT_FLAG_RECON));
        });
        ASSERT_GE(item, 0);
        for (int x = 10; x <= 19; ++x)
            for (int y = 0; y <= 19; ++y)
                at(x, y).conditions |= HEX_OWNER_FORCE2;
        w.calendar.turn_length = TURN_LENGTH_FULL_DAY;
        w.calendar.last_turn = 100;
        w.supply_points[0][0] = {2, 2, 0};
        w.supply_points[1][0] = {17, 17, 0};
        w.supply_radius[0] = w.supply_radius[1] = 4;
        w.shock[0] = w.shock[1] = 100;
        unit(0, 3, 3);
        unit(2000, 16, 16);
        enlist(0, 0, {0});
        enlist(1, 0, {2000});
        w.session.play_mode = PLAY_MODE_HOTSEAT;
    }
    void TearDown() override
    {
        turn_rule_hooks() = turn_hooks{};
        std::filesystem::remove_all(folder);
        RulesTest::TearDown();
    }
    int unit(int u, int x, int y, int icon = INFANTRY)
    {
        add_unit(u, icon, {{item, 5}}, x, y);
        w.units[u].parent = u;
        return u;
    }
    void enlist(int force, int n, std::initializer_list<int> members)
    {
        formation_record& f = w.formations[force][n];
        for (int& s : f.units)
            s = NO_UNIT;
        int i = 0;
        for (int m : members)
            f.units[i++] = m;
        f.supply = 100;
        f.proficiency = 60;
        f.orders = FORMATION_ORDERS_ATTACK;
    }
    bool autosaved() const { return autosaves > 0; }
    int begin_boxes() const { return svc.count_asked("show_message_box Begin Turn"); }

    std::string folder;
    int processings = 0, autosaves = 0;
    int item = -1;
};

}  // namespace

TEST_F(TurnTest, HandOverThenAdvance)
{
    turn_rule_hooks().autosave = nullptr;  // the real saved game
    const std::string saved = folder + "/Saves/auto.sal";
    svc.answer_box(1, "Begin Turn");
    start_new_game(w);
    expect_invariants();
    EXPECT_EQ(w.current_turn(), 0);
    EXPECT_EQ(processings, 1);
    EXPECT_EQ(w.current_force, 0);  // the scenario's first force on turn 0
    EXPECT_EQ(w.first_force_this_turn, 0);
    EXPECT_EQ(w.current_unit, 0);
    EXPECT_FALSE(std::filesystem::exists(saved));
    EXPECT_EQ(begin_boxes(), 1);
    EXPECT_EQ(svc.count_asked("show_situation_briefing"), 1);

    // The first force ends: hand-over, no processing.
    w.undo_available = 1;
    svc.answer_box(1, "Begin Turn");
    end_player_turn(w, 0);
    expect_invariants();
    EXPECT_EQ(w.current_force, 1);
    EXPECT_EQ(w.current_unit, 2000);
    EXPECT_EQ(w.current_formation, 0);
    EXPECT_EQ(w.undo_available, 0);
    EXPECT_EQ(w.current_turn(), 0);
    EXPECT_EQ(processings, 1);
    EXPECT_EQ(w.playback_count, 0);  // no playback record outside PBEM

    // The second force ends: the next turn, processed exactly once, and saved.
    svc.answer_box(1, "Begin Turn");
    end_player_turn(w, 0);
    expect_invariants();
    EXPECT_EQ(w.current_turn(), 1);
    EXPECT_EQ(processings, 2);
    EXPECT_EQ(w.current_force, w.first_force_this_turn);
    EXPECT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(begin_boxes(), 3);
}

TEST_F(TurnTest, DeploymentEndTurnOnlySwitchesTheForce)
{
    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    w.current_force = 0;
    w.current_formation = 0;
    end_player_turn(w, 0);
    EXPECT_EQ(w.current_force, 1);
    EXPECT_EQ(w.current_unit, 2000);
    EXPECT_EQ(processings, 0);
    EXPECT_EQ(begin_boxes(), 0);
    EXPECT_TRUE(svc.saw(FormationChanged{0, 1, 0, 0}));
}

TEST_F(TurnTest, AfterTheGameEndsEndTurnSwitchesTheForceShown)
{
    w.game_over = 1;
    w.current_force = 0;
    end_player_turn(w, 0);
    EXPECT_EQ(w.current_force, 1);
    EXPECT_EQ(processings, 0);
    end_player_turn(w, 0);
    EXPECT_EQ(w.current_force, 0);
    // The other force has no live unit: stay.
    take_off(2000);
    w.units[2000].equipment[0].count = 0;
    end_player_turn(w, 0);
    EXPECT_EQ(w.current_force, 0);
    EXPECT_EQ(w.current_unit, 0);
    // Neither force has one: no unit is selected (the current unit stays the record
    // it was), no formation is, nothing fails.
    take_off(0);
    w.units[0].equipment[0].count = 0;
    end_player_turn(w, 0);
    EXPECT_EQ(w.current_force, 0);
    EXPECT_EQ(w.current_unit, 0);
    EXPECT_EQ(w.current_formation, NO_FORMATION);
    EXPECT_EQ(begin_boxes(), 0);
}

TEST_F(TurnTest, FirstForceWithoutUnitsEndsTheGame)
{
    w.first_force_this_turn = w.current_force = 0;
    take_off(0);
    w.units[0].equipment[0].count = 0;
    end_player_turn(w, 0);
    EXPECT_EQ(w.game_over, 1);
    EXPECT_EQ(w.current_force, 0);  // no hand-over
    EXPECT_TRUE(svc.saw(ScenarioEnded{}));
    // In PBEM the panel stops for an ended scenario first.
    w.game_over = 0;
    w.session.play_mode = PLAY_MODE_PBEM;
    end_player_turn(w, 0);
    EXPECT_EQ(svc.count_asked("end_pbem_turn 2"), 1);
    EXPECT_EQ(w.game_over, 1);
}

TEST_F(TurnTest, PbemStopsAndTheReceiversAdvance)
{
    w.session.play_mode = PLAY_MODE_PBEM;
    w.session.is_pbem = 1;
    w.first_force_this_turn = w.current_force = 0;
    w.calendar.current_turn = 1;
    // A ends its force turn: the panel stops the hand-over (phase 0).
    svc.end_pbem_turn_answer = 1;
    end_player_turn(w, 0);
    EXPECT_EQ(svc.count_asked("end_pbem_turn 0"), 1);
    EXPECT_EQ(w.current_force, 0);
    // B opens it: replay, then the hand-over without the panel.
    w.session.pbem_phase = 0;
    svc.answer_box(1, "Begin Turn");
    resume_game(w);
    EXPECT_EQ(svc.count_asked("play_back_opponent_turn"), 1);
    EXPECT_EQ(svc.count_asked("end_pbem_turn 0"), 1);
    EXPECT_EQ(w.current_force, 1);
    EXPECT_EQ(w.playback_record[0].type, PLAYBACK_HEADER + 1);  // B's record is open
    // B ends: the panel stops the advance (phase 1).
    end_player_turn(w, 0);
    EXPECT_EQ(svc.count_asked("end_pbem_turn 1"), 1);
    EXPECT_EQ(w.current_turn(), 1);
    EXPECT_EQ(processings, 0);
    // A opens it with phase 1: the game turn advances on A's machine.
    w.session.pbem_phase = 1;
    svc.answer_box(1, "Begin Turn");
    resume_game(w);
    EXPECT_EQ(w.current_turn(), 2);
    EXPECT_EQ(processings, 1);
    EXPECT_EQ(w.current_force, 0);  // every PBEM turn starts with the scenario's first force
    expect_invariants();
}

TEST_F(TurnTest, ResumedGameShowsContinueTurnOnly)
{
    w.calendar.current_turn = 4;
    svc.answer_box(1, "Continue Turn");
    resume_game(w);
    EXPECT_EQ(processings, 0);
    ASSERT_EQ(svc.boxes.size(), 1u);
    EXPECT_EQ(svc.boxes[0].substr(0, 16), "Continue Turn / ");
    EXPECT_NE(svc.boxes[0].find("|Turn 5|"), std::string::npos);
}

TEST_F(TurnTest, ComputerAgainstComputerRunsAtConstantDepth)
{
    w.computer_player = COMPUTER_BOTH;
    w.calendar.last_turn = 999;
    std::vector<std::uintptr_t> depths;
    int force_turns = 0;
    turn_rule_hooks().computer_move = [&](World&, int first) {
        volatile char probe = 0;
        depths.push_back(reinterpret_cast<std::uintptr_t>(&probe));
        EXPECT_EQ(first, 1);
        ++force_turns;
        return 1;
    };
    start_new_game(w);
    EXPECT_EQ(w.game_over, 1);
    EXPECT_EQ(w.current_turn(), 1000);
    EXPECT_EQ(force_turns, 2000);
    EXPECT_EQ(processings, 1000);  // turn 1000 stops at the end tests
    ASSERT_FALSE(depths.empty());
    for (std::size_t i = 1; i < depths.size(); ++i)
        ASSERT_EQ(depths[i], depths[1]) << "force turn " << i;
    EXPECT_EQ(svc.count_asked("show_message_box"), 0);  // no "Begin Turn" box
    EXPECT_EQ(svc.count_asked("show_situation_briefing"), 0);
    expect_invariants();
}

TEST_F(TurnTest, TurnZeroDrawsNothingForTheEndTestsAndSavesNothing)
{
    w.units[0].status = UNIT_STATUS_DEFENDING;
    at(3, 3).set_terrain(TERRAIN_BROKEN_RAIL, HEXSIDE_ALL);
    const int crew = unit(1, 3, 3, 93);  // could repair the rail of its hex
    w.rail_repair[0] = 0;                // no automatic repair either
    draw_trace_recorder trace;
    process_turn(w);
    for (const random_draw& d : trace.draws()) {
        EXPECT_STRNE(d.function, "get_force_mobility");
        EXPECT_STRNE(d.function, "is_last_turn_passed");
        EXPECT_STRNE(d.function, "dig_in_unit");
        EXPECT_STRNE(d.function, "try_repair_rail");
    }
    EXPECT_FALSE(has_hex_rail(w, 3, 3));
    EXPECT_EQ(w.units[crew].movement_left, w.units[crew].movement_full);
    EXPECT_FALSE(autosaved());
    EXPECT_EQ(w.current_force, 0);
}

TEST_F(TurnTest, EndTests)
{
    // A force whose units are all off the map has no unit.
    w.calendar.current_turn = 3;
    take_off(2000);
    process_turn(w);
    EXPECT_EQ(w.game_over, 1);
    EXPECT_EQ(processings, 0);  // stopped before the events
    EXPECT_FALSE(autosaved());

    // The last turn with Scenario Variability: a draw up to 50 moves it one turn on.
    w.calendar.last_turn = 5;
    w.game_options[OPTION_SCENARIO_VARIABILITY] = 1;
    {
        ScriptedDraws draws;
        EXPECT_EQ(is_last_turn_passed(w, 5), 0);  // not past: no draw
        draws.then(1, 100, 50).then(1, 100, 51);
        EXPECT_EQ(is_last_turn_passed(w, 6), 0);
        EXPECT_EQ(w.calendar.last_turn, 6);
        EXPECT_EQ(is_last_turn_passed(w, 7), 1);
    }
    w.game_options[OPTION_SCENARIO_VARIABILITY] = 0;
    {
        ScriptedDraws draws;
        draws.then(1, 100, 1);
        EXPECT_EQ(is_last_turn_passed(w, 7), 1);
    }
    // In PBEM the last turn is not tested.
    unit(2000, 16, 16);
    w.game_over = 0;
    w.session.play_mode = PLAY_MODE_PBEM;
    w.calendar.current_turn = 50;
    w.calendar.last_turn = 10;
    process_turn(w);
    EXPECT_EQ(w.game_over, 0);
}

TEST_F(TurnTest, ThawedWaterExpelsOnlyUnitsThatCannotStay)
{
    const int bridging = find_type([](uint32_t f) { return (f & EQUIPMENT_FLAG_BRIDGING) != 0; });
    const int engineer =
        find_type([](uint32_t f) { return (f & EQUIPMENT_FLAG_ENGINEER) && !(f & EQUIPMENT_FLAG_BRIDGING); });
    const int ship = find_type([](uint32_t f) { return (f & EQUIPMENT_FLAG_WARSHIP) != 0; });
    ASSERT_GE(bridging, 0);
    ASSERT_GE(engineer, 0);
    ASSERT_GE(ship, 0);
    // A port on shallow water, with land around it.
    at(5, 5).set_terrain(TERRAIN_SHALLOW_WATER, TERRAIN_WHOLE_HEX);
    at(5, 5).flags |= HEX_ANCHORAGE;
    at(5, 5).entrenchment = 40;
    const int plain = unit(1, 5, 5);
    const int amphibious = unit(2, 5, 5, 58);
    add_unit(3, INFANTRY, {{bridging, 40}}, 5, 5);
    const int ships = unit(4, 5, 5, NAVAL);
    w.units[ships].equipment[0] = {uint32_t(ship), 2, 2};
    const int embarked = unit(5, 5, 5);
    w.units[embarked].status = UNIT_STATUS_SEA_TRANSPORT;
    for (int u = 1; u <= 5; ++u)
        w.units[u].parent = u;
    // Open water all round: nowhere to retreat to.
    for (int x = 1; x <= 5; ++x)
        for (int y = 13; y <= 17; ++y)
            at(x, y).set_terrain(TERRAIN_DEEP_WATER, TERRAIN_WHOLE_HEX);
    at(3, 15).set_terrain(TERRAIN_DEEP_WATER, 0);
    at(3, 15).set_terrain(TERRAIN_SHALLOW_WATER, TERRAIN_WHOLE_HEX);
    const int stranded = unit(6, 3, 15);
    // An engineer at a destroyed bridge may stay.
    at(7, 7).set_terrain(TERRAIN_SUPER_RIVER, HEXSIDE_ALL);
    at(7, 7).set_terrain(TERRAIN_ROAD, HEXSIDE_ALL);
    at(7, 7).flags |= HEX_BRIDGE_DESTROYED;
    add_unit(7, INFANTRY, {{engineer, 40}}, 7, 7);
    w.units[7].parent = 7;
    ASSERT_TRUE(has_hex_bridge(w, 7, 7, 1));
    w.calendar.current_turn = 2;
    process_turn(w);
    expect_invariants();
    // Retreated to land and alive; the stranded one eliminated.
    EXPECT_TRUE(is_unit_alive(w, plain, 1));
    EXPECT_TRUE(is_hex_land(w, w.units[plain].x, w.units[plain].y));
    EXPECT_FALSE(is_hex_water(w, w.units[plain].x, w.units[plain].y));
    EXPECT_EQ(w.units[stranded].status, UNIT_STATUS_ELIMINATED);
    EXPECT_EQ(w.units[stranded].x, NO_LOCATION);
    EXPECT_FALSE(is_unit_alive(w, stranded, 0));
    for (int u : {amphibious, 3, ships, embarked})
        EXPECT_EQ(w.units[u].x, 5) << u;
    EXPECT_EQ(w.units[7].x, 7);
    EXPECT_EQ(at(5, 5).entrenchment, 0);
    // The next turn expels nothing more: ships and embarked units in port stay every turn.
    w.calendar.current_turn = 3;
    process_turn(w);
    for (int u : {amphibious, 3, ships, embarked})
        EXPECT_EQ(w.units[u].x, 5) << u;
    EXPECT_TRUE(is_unit_alive(w, ships, 1));
    EXPECT_TRUE(is_unit_alive(w, embarked, 1));
}

TEST_F(TurnTest, AutomaticRailRepair)
{
    // Broken rail at (4, 4) and (6, 4) on a line from the point at (0, 4), in
    // supplied own land.
    for (int x = 0; x <= 8; ++x)
        at(x, 4).set_terrain(TERRAIN_RAIL, HEXSIDE_ALL);
    w.supply_points[0][1] = {0, 4, 0};
    for (int x : {4, 6}) {
        at(x, 4).set_terrain(TERRAIN_RAIL, 0);
        at(x, 4).set_terrain(TERRAIN_BROKEN_RAIL, HEXSIDE_ALL);
    }
    process_turn_supply(w);
    w.rail_repair[0] = 3;
    ASSERT_EQ(is_hex_supplied(w, 4, 4, 0), 1);
    int repaired = 0;
    for (int i = 0; i < w.rail_repair[0]; ++i)
        if (auto_repair_rail(w, 0))
            ++repaired;
        else
            break;
    EXPECT_EQ(repaired, 2);
    EXPECT_TRUE(has_hex_rail(w, 4, 4));
    EXPECT_TRUE(has_hex_rail(w, 6, 4));
    const hex_pos last = get_last_rail_repair_hex(w, 0);
    EXPECT_EQ(w.extension.spare1[0], hex_index(last.x, last.y));
    EXPECT_EQ(auto_repair_rail(w, 0), 0);
}

TEST_F(TurnTest, RailRepairPrefersAPointWithABandTwoRailNeighbour)
{
    // Two broken hexes alone in the network; one is a supply point with a rail
    // neighbour in band 2.
    at(8, 8).set_terrain(TERRAIN_BROKEN_RAIL, HEXSIDE_ALL);
    at(3, 12).set_terrain(TERRAIN_BROKEN_RAIL, HEXSIDE_ALL);
    at(3, 13).set_terrain(TERRAIN_RAIL, HEXSIDE_ALL);
    w.supply_points[0][1] = {3, 12, 0};
    for (int x = 0; x <= 9; ++x)
        for (int y = 0; y <= 19; ++y)
            at(x, y).visibility |= HEX_SUPPLIED_F1;
    at(3, 13).supply_reach = supply_band_bit(2, 0);
    {
        ScriptedDraws none;  // (3, 12) scores 21 + 2 + 3 and comes first; (8, 8) scores 1
        EXPECT_EQ(auto_repair_rail(w, 0), 1);
    }
    EXPECT_TRUE(has_hex_rail(w, 3, 12));
    EXPECT_FALSE(has_hex_rail(w, 8, 8));
    EXPECT_EQ(get_last_rail_repair_hex(w, 0), (hex_pos{3, 12}));
    // A tie draws for every candidate after the first of the best score.
    at(3, 12).set_terrain(TERRAIN_RAIL, 0);
    at(3, 12).set_terrain(TERRAIN_BROKEN_RAIL, HEXSIDE_ALL);
    at(9, 12).set_terrain(TERRAIN_BROKEN_RAIL, HEXSIDE_ALL);
    w.supply_points[0][1] = {NO_LOCATION, NO_LOCATION, 0};
    at(3, 13).supply_reach = 0;
    w.extension.spare1[0] = hex_index(0, 0);
    {
        ScriptedDraws none;  // (3, 12) scores 1 + 2, (8, 8) and (9, 12) 1: no tie with the best
        EXPECT_EQ(auto_repair_rail(w, 0), 1);
    }
    EXPECT_TRUE(has_hex_rail(w, 3, 12));
    {
        ScriptedDraws tie;
        tie.then(1, 100, 51);  // (9, 12) ties (8, 8) at 1 and replaces it
        EXPECT_EQ(auto_repair_rail(w, 0), 1);
    }
    EXPECT_TRUE(has_hex_rail(w, 9, 12));
    EXPECT_FALSE(has_hex_rail(w, 8, 8));
}

TEST_F(TurnTest, TransportReset)
{
    w.rail_transport[0] = {10, 0};
    w.sea_transport[0] = {3, 0};
    w.air_transport[1] = {8, 1};
    const int on_train = unit(1, 4, 4);
    w.units[on_train].status = UNIT_STATUS_RAIL_TRANSPORT;  // 5 items
    const int at_sea = unit(2, 4, 5);
    w.units[at_sea].status = UNIT_STATUS_SEA_TRANSPORT;
    unit(3, NO_LOCATION, NO_LOCATION);
    w.units[3].status = UNIT_STATUS_AIR_TRANSPORT;  // off the map: no load
    EXPECT_EQ(get_rail_transport_load(w, 0), 5);
    EXPECT_EQ(get_air_transport_load(w, 0), 0);
    w.calendar.current_turn = 2;
    process_turn(w);
    EXPECT_EQ(w.rail_transport[0].available, 5);
    EXPECT_EQ(w.sea_transport[0].available, 0);  // never below 0
    EXPECT_EQ(w.air_transport[1].available, 8);
}

TEST_F(TurnTest, FirstForce)
{
    // The two forces' units are alike: the mobility draws decide, a tie goes to index 0.
    ASSERT_EQ(get_unit_movement_allowance(w, 0, 1), get_unit_movement_allowance(w, 2000, 1));
    struct row {
        std::vector<int> mobility_draws;  // end tests m0, m1, then the choice's m0, m1
        int expected;
    };
    w.header.first_force = 1;
    const row rows[] = {{{2, 2, 2, 2}, 0}, {{2, 2, 1, 3}, 1}, {{3, 1, 3, 2}, 0}};
    int turn = 3;
    for (const row& r : rows) {
        std::size_t next = 0;
        runtime_random().script = [&](int lo, int, const draw_site& site) {
            if (std::string(site.function) != "get_force_mobility")
                return lo;
            EXPECT_LT(next, r.mobility_draws.size());
            return next < r.mobility_draws.size() ? r.mobility_draws[next++] : lo;
        };
        w.calendar.current_turn = turn++;
        process_turn(w);
        runtime_random().script = nullptr;
        EXPECT_EQ(next, 4u);
        EXPECT_EQ(w.current_force, r.expected);
        EXPECT_EQ(w.first_force_this_turn, r.expected);
        EXPECT_EQ(w.current_unit, r.expected * 2000);
        EXPECT_EQ(w.panel_unit, NO_UNIT);
    }
    // Turn 0 and PBEM take the scenario's first force, without the choice's draws.
    w.calendar.current_turn = 0;
    process_turn(w);
    EXPECT_EQ(w.current_force, 1);
    w.session.play_mode = PLAY_MODE_PBEM;
    w.header.first_force = 0;
    w.calendar.current_turn = 9;
    process_turn(w);
    EXPECT_EQ(w.current_force, 0);
}

TEST_F(TurnTest, SavedAndResumedPlaysOnLikeStraightThrough)
{
    // Broken rail for the automatic repair to choose from over several turns: the
    // hex it fixed last steers the choice, and the saved game carries it.
    for (int x = 0; x <= 9; ++x)
        at(x, 8).set_terrain(x % 2 ? TERRAIN_BROKEN_RAIL : TERRAIN_RAIL, HEXSIDE_ALL);
    for (int x = 0; x <= 9; ++x)
        at(x, 11).set_terrain(x % 3 ? TERRAIN_BROKEN_RAIL : TERRAIN_RAIL, HEXSIDE_ALL);
    w.rail_repair[0] = 1;
    w.computer_player = COMPUTER_BOTH;
    const int stop_at = 3, last = 9;
    std::vector<uint64_t> hashes;
    bool stopped = false;
    auto player = [&](World& world, int) {
        if (world.current_turn() == stop_at && !stopped) {
            stopped = true;
            return 0;  // interrupted: the game is saved here
        }
        if (world.current_turn() >= last)
            return 0;
        hashes.push_back(hash_world(world));
        return 1;
    };
    turn_rule_hooks().computer_move = player;
    start_new_game(w);
    ASSERT_EQ(w.current_turn(), stop_at);
    hashes.clear();
    const std::string path = folder + "/resume.sal";
    ASSERT_EQ(write_scenario_file_to(w, path, SCENARIO_KIND_SAVED_GAME), 1);
    const runtime_random_position position = save_runtime_random();
    ASSERT_NE(w.extension.spare1[0], 0);  // a repair was remembered
    end_player_turn(w, 0);
    const std::vector<uint64_t> straight = hashes;
    ASSERT_EQ(straight.size(), std::size_t(2 * (last - stop_at) - 1));

    auto resumed = make_world();
    ASSERT_EQ(load_scenario_path(*resumed, path, SCENARIO_KIND_SAVED_GAME), 1);
    restore_runtime_random(position);
    hashes.clear();
    end_player_turn(*resumed, 0);
    EXPECT_EQ(hashes, straight);
    // An older file holds 0 in the spare words: hex (0, 0), as a fresh program has it.
    resumed->extension.spare1[0] = 0;
    EXPECT_EQ(get_last_rail_repair_hex(*resumed, 0), (hex_pos{0, 0}));
}

TEST_F(TurnTest, RailRepairUnitsDrawTheRepairToThem)
{
    for (int x = 0; x <= 9; ++x)
        for (int y = 0; y <= 19; ++y)
            at(x, y).visibility |= HEX_SUPPLIED_F1;
    at(2, 6).set_terrain(TERRAIN_BROKEN_RAIL, HEXSIDE_ALL);
    at(8, 14).set_terrain(TERRAIN_BROKEN_RAIL, HEXSIDE_ALL);
    const int crew = unit(5, 8, 12, 93);
    ASSERT_TRUE(is_railroad_repair_unit(w, crew));
    EXPECT_EQ(get_rail_repair_unit_bonus(w, 8, 14, 0), 6 - get_effective_distance(w, 8, 12, 8, 14));
    EXPECT_EQ(get_rail_repair_unit_bonus(w, 8, 14, 1), 0);
    EXPECT_EQ(get_rail_repair_unit_bonus(w, 2, 6, 0), 0);  // farther than 6
    {
        ScriptedDraws none;  // (2, 6) scores 1, (8, 14) 1 + 4: no tie
        EXPECT_EQ(auto_repair_rail(w, 0), 1);
    }
    EXPECT_TRUE(has_hex_rail(w, 8, 14));
    EXPECT_FALSE(has_hex_rail(w, 2, 6));
}

TEST_F(TurnTest, BeginTurnBoxesReinforcementsAndNews)
{
    w.current_force = 0;
    w.current_unit = 0;
    w.reinforcements_arrived[0] = 1;
    EXPECT_EQ(has_new_reinforcements(w, 0), 0);  // no unit carries an arrival mark
    w.units[0].flags |= UNIT_FLAG_ARRIVED;
    EXPECT_EQ(has_new_reinforcements(w, 0), 1);
    EXPECT_EQ(has_new_reinforcements(w, 1), 0);
    w.news_count = 3;
    svc.answer_box(1, "Begin Turn");
    svc.answer_box(1, "Reinforcements");
    begin_turn(w);
    EXPECT_EQ(svc.count_asked("show_message_box Reinforcements / You have|reinforcements."), 1);
    EXPECT_EQ(svc.count(PostCommand{40069}), 1);
    EXPECT_EQ(turn_flow_session().news_seen_count[0], 3);
    // Seen once: the next turn of the force posts no news.
    svc.answer_box(1, "Begin Turn");
    svc.answer_box(1, "Reinforcements");
    begin_turn(w);
    EXPECT_EQ(svc.count(PostCommand{40069}), 1);
    // A computer-played force asks nothing.
    w.computer_player = COMPUTER_FORCE1;
    svc.clear();
    begin_turn(w);
    EXPECT_TRUE(svc.asked.empty());
    EXPECT_TRUE(svc.saw(TurnScreenShown{0, 0}));
}

TEST_F(TurnTest, UnitPassRepairsRailOrDigsIn)
{
    const int repair = find_type([](uint32_t f) { return (f & EQUIPMENT_FLAG_RAIL_REPAIR) != 0; });
    ASSERT_GE(repair, 0);
    w.rail_repair[0] = 0;  // no automatic repair
    at(4, 4).set_terrain(TERRAIN_BROKEN_RAIL, HEXSIDE_ALL);
    add_unit(1, 93, {{repair, 40}}, 4, 4);
    w.units[1].parent = 1;
    w.units[1].status = UNIT_STATUS_DEFENDING;  // a unit that can repair never digs in
    ASSERT_EQ(try_repair_rail(w, 1, 1), 1);
    const int digger = unit(2, 6, 6);
    w.units[2].status = UNIT_STATUS_DEFENDING;
    w.calendar.current_turn = 2;
    std::vector<std::string> sites;
    runtime_random().script = [&](int lo, int, const draw_site& site) {
        sites.push_back(site.function);
        return lo;  // every roll succeeds
    };
    process_turn(w);
    runtime_random().script = nullptr;
    EXPECT_TRUE(has_hex_rail(w, 4, 4));
    EXPECT_EQ(std::count(sites.begin(), sites.end(), "try_repair"), 1);
    EXPECT_EQ(std::count(sites.begin(), sites.end(), "dig_in_unit"), 2);  // r1 and r2 of the digger only
    EXPECT_NE(w.units[digger].status, UNIT_STATUS_MOBILE);
}
