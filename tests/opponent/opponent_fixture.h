// The opponent tests' fixture: the rules fixture's 20 x 20 game map with the
// computer opponent's state and rule hooks reset, its log in a folder of the
// test's own, a clock that stands still, and helpers for units of known kinds.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "opponent/driver.h"
#include "opponent/po_log.h"
#include "opponent/rule_hooks.h"
#include "opponent/state.h"
#include "opponent/turn_link.h"
#include "rules/combat_hooks.h"
#include "rules/route_prices.h"
#include "rules/routes.h"
#include "rules/rules_fixture.h"
#include "rules/turn.h"
#include "rules/work_pool.h"
#include "test_environment.h"
#include "world/draw_trace.h"
#include "world/loader.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/scenario_file.h"
#include "world/strength.h"
#include "world/unit_types.h"
#include "world/world_hash.h"

class OpponentTest : public RulesTest {
protected:
    // Counter types
    static constexpr int INFANTRY = 2;
    static constexpr int ARTILLERY = 16;
    static constexpr int AIRBORNE = 50;
    static constexpr int HQ = 0;
    static constexpr int AIR = 40;
    static constexpr int SHIP = 74;

    void SetUp() override
    {
        RulesTest::SetUp();
        reset_opponent_state();
        reset_opponent_rule_hooks();
        install_po_poll({});
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        log_dir = std::filesystem::temp_directory_path() /
                  ("ashfall-opp-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(log_dir);
        std::filesystem::create_directories(log_dir);
        game_settings().game_directory = log_dir.string();
        set_tick_source([] { return 0u; });
        for (int f = 0; f < FORCE_COUNT; ++f)
            w.shock[f] = w.air_shock[f] = 100;
        w.current_force = 0;
        w.first_force_this_turn = 0;
        w.current_formation = NO_FORMATION;
        w.calendar.last_turn = 100;
        for (int t = 0; t < EQUIPMENT_TYPE_COUNT && plain < 0; ++t)
            if (is_equipment_type_valid(t) && equipment_types[t].anti_personnel == 1 &&
                !(equipment_types[t].flags & (EQUIPMENT_FLAG_RANGE | EQUIPMENT_FLAGS_AIRCRAFT | EQUIPMENT_FLAGS_SHIP)))
                plain = t;
        ASSERT_GE(plain, 0);
        find_air_types();
    }
    void TearDown() override
    {
        reset_opponent_state();
        reset_opponent_rule_hooks();
        install_po_poll({});
        // Every fast path on and one planning thread, as a test finds them.
        set_plain_readings(false);
        set_work_threads(1);
        set_route_price_audit(false);
        take_route_price_findings();
        RulesTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(log_dir, ec);
    }

    // A log line without its closing "  (<n>ms)", which depends on the machine.
    static std::string without_timing(const std::string& line)
    {
        const std::size_t open = line.rfind("  (");
        if (open == std::string::npos || line.size() < open + 7 || !line.ends_with("ms)"))
            return line;
        for (std::size_t i = open + 3; i < line.size() - 3; ++i)
            if (line[i] < '0' || line[i] > '9')
                return line;
        return line.substr(0, open);
    }
    // The log's lines without their timings.
    std::vector<std::string> log_lines() const
    {
        std::vector<std::string> lines;
        std::ifstream in(po_log_path());
        for (std::string line; std::getline(in, line);)
            lines.push_back(without_timing(line));
        return lines;
    }
    // The route table and its claim, compared whole.
    struct planned_route {
        route_step route[ROUTE_CAPACITY];
        route_claim owner;
        bool operator==(const planned_route& o) const
        {
            return std::memcmp(route, o.route, sizeof route) == 0 && owner.writer == o.owner.writer &&
                   owner.unit == o.owner.unit && owner.goal_x == o.owner.goal_x && owner.goal_y == o.owner.goal_y;
        }
    };
    static planned_route capture_route(const World& w)
    {
        planned_route p;
        std::memcpy(p.route, w.route, sizeof p.route);
        p.owner = w.route_owner;
        return p;
    }
    // The unit's plan to (x1, y1) from its hex, with the route search weighting
    // and the landing flag set as the searches set them.
    planned_route plan_for(int unit, int x1, int y1, int check_enemy, int search_mode, int landing)
    {
        w.route_search_mode = search_mode;
        w.landing_route_flag = landing;
        const unit_record& u = w.units[unit];
        plan_route(w, u.x, u.y, x1, y1, unit, check_enemy);
        w.route_search_mode = 0;
        w.landing_route_flag = 0;
        return capture_route(w);
    }
    // Random forest, hills, marsh, rivers and water with roads here and there;
    // the west owned by the first force, the east by the second.
    void random_terrain(std::mt19937& rng)
    {
        static const int kinds[] = {TERRAIN_FOREST, TERRAIN_HILLS, TERRAIN_MARSH, TERRAIN_RIVER, TERRAIN_DEEP_WATER};
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y) {
                at(x, y) = hex_cell{};
                if (rng() % 100 < 35)
                    at(x, y).set_terrain(kinds[rng() % 5], HEXSIDE_ALL | TERRAIN_WHOLE_HEX);
                if (rng() % 5 == 0)
                    at(x, y).set_terrain(TERRAIN_ROAD, uint8_t(rng() % 64));
                set_hex_owner(w, x, y, x < 10 ? 0 : 1);
            }
    }
    // A game of the computer against itself: the world hash and the draws so far
    // after every force move, the draws in order and the log's lines.
    struct computer_game {
        std::vector<uint64_t> hashes;
        std::vector<std::size_t> draws_at;
        std::vector<random_draw> draws;
        std::vector<std::string> log;
    };
    // The computer plays both forces of a sample from its start through the turn
    // flow, at `level`, for `turns` game turns or `force_moves` force moves.
    computer_game play_sample(const std::string& name, int turns, int level = PO_STRONG, uint32_t seed = 11,
                              int force_moves = -1)
    {
        computer_game g;
        game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
        EXPECT_EQ(load_scenario_path(w, data_dir() + "/Scenarios/" + name, SCENARIO_KIND_NEW_GAME), 1);
        game_settings().program_mode = PROGRAM_MODE_GAME;
        w.computer_player = COMPUTER_BOTH;
        w.po_intelligence = level;
        svc.clear();
        reset_opponent_state();
        const auto hooks = turn_rule_hooks();
        install_combat_hooks();
        connect_opponent_to_turn_flow();
        turn_rule_hooks().autosave = [](World&) {};
        int first_moves = 0;
        turn_rule_hooks().computer_move = [&](World& world, int first) {
            if ((first && ++first_moves > turns) || int(g.hashes.size()) == force_moves)
                return 0;
            const int r = play_computer_move(world, first);
            g.hashes.push_back(hash_world(world));
            g.draws_at.push_back(g.draws.size());
            return r;
        };
        seed_runtime_random(seed);
        runtime_random().trace = &g.draws;
        start_new_game(w);
        if (turn_rule_hooks().computer_move(w, 1))
            end_player_turn(w, 0);
        runtime_random().trace = nullptr;
        turn_rule_hooks() = hooks;
        g.log = log_lines();
        return g;
    }
    bool logged(const std::string& line) const
    {
        for (const std::string& l : log_lines())
            if (l == line)
                return true;
        return false;
    }
    // Opens a log for a rule called outside a move.
    void open_log()
    {
        game_settings().po_log_on = 1;
        opponent_state().computer_first_move = 1;
        open_po_log(w);
    }

    int add(int unit, int icon, int x, int y, uint32_t items = 10)
    {
        return add_unit(unit, icon, {{plain, items}}, x, y);
    }
    int add_ship(int unit, int x, int y) { return add_unit(unit, SHIP, {{ship, 2}}, x, y); }
    int add_bomber(int unit, int x, int y) { return add_unit(unit, AIR, {{bomber, 4}}, x, y); }
    int add_fighter(int unit, int x, int y) { return add_unit(unit, AIR, {{fighter, 4}}, x, y); }
    // Three infantry movers of the first force in the west and four of the
    // second in the east, at random hexes of a 20 x 20 fixture; the movers.
    std::vector<int> add_random_movers(std::mt19937& rng)
    {
        std::vector<int> movers;
        for (int k = 0; k < 3; ++k)
            movers.push_back(add(k, INFANTRY, int(rng() % 10), int(rng() % 20)));
        for (int k = 0; k < 4; ++k)
            add(first_unit_of_force(1) + k, INFANTRY, 10 + int(rng() % 10), int(rng() % 20));
        return movers;
    }
    // A formation of the force holding the units in its first slots.
    void make_formation(int force, int n, std::initializer_list<int> units)
    {
        init_formation(w, force, n);
        int slot = 0;
        for (int u : units)
            w.formations[force][n].units[slot++] = u;
    }
    void set_objectives(int force, int n, std::initializer_list<std::pair<int, int>> hexes)
    {
        formation_record& f = w.formations[force][n];
        for (formation_objective& o : f.objectives)
            o = {NO_LOCATION, NO_LOCATION, 0};
        int k = 0;
        for (auto [x, y] : hexes)
            f.objectives[k++] = {x, y, 10};
    }
    void own_all(int force)
    {
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y)
                set_hex_owner(w, x, y, force);
    }
    // The first force's computer move under way, every hex its own and in view, and
    // formation 0 (unit 1), ready, the formation being moved.
    void start_formation_move()
    {
        loop_state().computer_moving = 1;
        w.computer_player = COMPUTER_FORCE1;
        own_all(0);
        see_everything();
        make_formation(0, 0, {1});
        w.formations[0][0].status = FORMATION_STATUS_READY;
        w.current_formation = 0;
    }

    // What one objective search answered, drew and left in the shared route.
    struct search_run {
        objective_triple result;
        std::vector<random_draw> draws;
        std::vector<route_step> route;  // the planned entries before the end entry
        route_claim claim;
    };
    template <class Search>
    search_run run_search(Search&& search)
    {
        search_run r;
        draw_trace_recorder rec;
        r.result = search();
        r.draws = rec.draws();
        r.route.assign(w.route, w.route + count_route_entries(w));
        r.claim = w.route_owner;
        return r;
    }
    // A fast search against its plain reading, both from the same generator position.
    template <class Plain, class Fast>
    void expect_same_search(Plain&& plain, Fast&& fast, int round)
    {
        const runtime_random_position start = save_runtime_random();
        const search_run a = run_search(plain);
        restore_runtime_random(start);
        const search_run b = run_search(fast);
        EXPECT_EQ(b.result, a.result) << "round " << round;
        EXPECT_EQ(describe_first_trace_difference(b.draws, a.draws), "") << "round " << round;
        // The end entry's row and what lies beyond it are left from older plans.
        EXPECT_TRUE(std::equal(
            b.route.begin(), b.route.end(), a.route.begin(), a.route.end(),
            [](const route_step& x, const route_step& y) { return x.x == y.x && x.y == y.y && x.cost == y.cost; }))
            << "round " << round;
        EXPECT_EQ(int(b.claim.writer), int(a.claim.writer)) << "round " << round;
        EXPECT_EQ(b.claim.goal_x, a.claim.goal_x) << "round " << round;
        EXPECT_EQ(b.claim.goal_y, a.claim.goal_y) << "round " << round;
    }

    std::filesystem::path log_dir;
    int plain = -1, bomber = -1, fighter = -1, ship = -1;

private:
    void find_air_types()
    {
        const int probe = 1999;
        for (int t = 0; t < EQUIPMENT_TYPE_COUNT && (bomber < 0 || fighter < 0); ++t) {
            if (!is_equipment_type_valid(t) || !(equipment_types[t].flags & EQUIPMENT_FLAGS_AIRCRAFT))
                continue;
            add_unit(probe, AIR, {{t, 4}}, NO_LOCATION, NO_LOCATION);
            const bool bombs = can_air_unit_bomb(w, probe), fights = is_fighter_air_unit(w, probe);
            if (bombs && !fights && bomber < 0)
                bomber = t;
            // Every fighter of the table can also bomb.
            if (fights && fighter < 0)
                fighter = t;
        }
        for (int t = 0; t < EQUIPMENT_TYPE_COUNT && ship < 0; ++t) {
            if (!is_equipment_type_valid(t) || !(equipment_types[t].flags & EQUIPMENT_FLAG_WARSHIP) ||
                (equipment_types[t].flags & EQUIPMENT_FLAG_CARRIER))
                continue;
            add_unit(probe, SHIP, {{t, 2}}, NO_LOCATION, NO_LOCATION);
            if (get_unit_class(w, probe) == MOVEMENT_CLASS_NAVAL)
                ship = t;
        }
        init_unit(w, probe, 0);
        ASSERT_GE(ship, 0);
        ASSERT_GE(bomber, 0);
        ASSERT_GE(fighter, 0);
    }
};
