#include <gtest/gtest.h>

#include "opponent/rule_hooks.h"
#include "opponent/state.h"
#include "opponent/turn_link.h"
#include "rules/combat_hooks.h"
#include "rules/move_hooks.h"
#include "rules/turn.h"
#include "shell/computer_poll.h"
#include "shell/control_panel.h"
#include "shell/hex_drawing.h"
#include "shell/map_view.h"
#include "shell_fixture.h"
#include "world/helpers.h"
#include "world/loader.h"
#include "world/oob.h"
#include "world/stacks.h"
#include "world/undo.h"
#include "world/world_hash.h"

namespace {

const std::string border_crossing = data_dir() + "/Scenarios/Border Crossing.SCE";
constexpr uint32_t seed = 11;

// A shell wired as the program wires it: combat, the opponent in the turn flow and the
// window's poll during computer moves.
struct GameFlowTest : ShellTest {
    void SetUp() override
    {
        saved_turn_hooks = turn_rule_hooks();
        reset_opponent_state();
        reset_opponent_rule_hooks();
        install_combat_hooks();
        connect_opponent_to_turn_flow();
        install_computer_poll(s);
        game_settings().game_directory = s.dirs.game_directory;
        bring_up();
    }
    void TearDown() override
    {
        remove_computer_poll();
        turn_rule_hooks() = saved_turn_hooks;
        reset_move_combat_hooks();
        reset_opponent_state();
        reset_opponent_rule_hooks();
    }

    // A left click at p as the player makes it: move, press, release.
    void click(plat::Point p)
    {
        const uint32_t t = backend.virtual_clock().peek();
        backend.script()
            .at(t + 10)
            .move(p.x, p.y)
            .press(plat::MouseButton::left)
            .after(20)
            .release(plat::MouseButton::left);
        play();
    }

    // Runs the main loop until the script has been played and the queue is empty.
    void play()
    {
        for (;;) {
            drain();
            if (backend.script_done())
                break;
            backend.wait(std::nullopt);
        }
        drain();
    }

    // An own unit on top of its hex, inside the map area and not the current unit: the
    // unit and the point to click.
    std::pair<int, plat::Point> unit_to_select()
    {
        World& w = *s.world;
        const plat::Rect& a = s.layout.map_area;
        const int first = first_unit_of_force(w.current_force);
        for (int u = first; u < first + UNITS_PER_FORCE; ++u) {
            if (u == w.current_unit || !is_unit_alive(w, u, 1))
                continue;
            const unit_record& r = w.units[u];
            if (get_hex_top_unit(w, r.x, r.y) != u || !can_select_unit(w, u))
                continue;
            int sx = 0, sy = 0;
            hex_screen_position(r.x, r.y, sx, sy);
            const plat::Point p{sx + 20, sy + 20};
            s.display->mouse_position = p;
            int hx = 0, hy = 0;
            get_hex_under_mouse(*s.display, hx, hy);
            if (hx == r.x && hy == r.y && a.contains(p))
                return {u, p};
        }
        return {-1, {}};
    }

    turn_hooks saved_turn_hooks;
};

TEST_F(GameFlowTest, EndScenarioEndsTheGameAndBeginNewGameStartsTheChosenOne)
{
    World& w = *s.world;
    svc.answer_open_file(border_crossing);
    svc.answer_box(1, "Begin Turn");
    click({s.start_buttons.x + 12, s.start_buttons.y + 12});
    ASSERT_EQ(game_settings().program_mode, PROGRAM_MODE_GAME);

    svc.answer_box(2, "End Scenario");  // "No"
    backend.queue().post(plat::msg::command, 40079);
    drain();
    EXPECT_EQ(w.game_over, 0);
    svc.answer_box(1, "End Scenario");
    backend.queue().post(plat::msg::command, 40079);
    drain();
    EXPECT_EQ(w.game_over, 1);
    EXPECT_TRUE(svc.saw(ScenarioEnded{}));

    // File > Begin New Game: the chosen scenario starts at its first turn.
    svc.clear();
    svc.answer_open_file(border_crossing);
    svc.answer_box(1, "Begin Turn");
    backend.queue().post(plat::msg::command, 40010);
    drain();
    EXPECT_EQ(w.game_over, 0);
    EXPECT_EQ(w.current_turn(), 0);
    EXPECT_EQ(svc.count_asked("show_message_box Begin Turn"), 1);
    EXPECT_EQ(svc.unanswered_scripts(), 0);
}

TEST_F(GameFlowTest, ATurnPlayedInTheWindowMatchesTheHeadlessRunOfTheSameTurn)
{
    World& w = *s.world;
    seed_runtime_random(seed);

    // The start screen's new-game button, the scenario chosen in the selection.
    svc.answer_open_file(border_crossing);
    svc.answer_box(1, "Begin Turn");
    click({s.start_buttons.x + 12, s.start_buttons.y + 12});
    ASSERT_EQ(game_settings().program_mode, PROGRAM_MODE_GAME);
    ASSERT_EQ(w.current_turn(), 0);
    const int player = w.current_force, computer = 1 - player;

    // Game > Computer Player: the computer plays the force that moves second.
    svc.answer_box(computer + 1, "COMPUTER PLAYER");
    backend.queue().post(plat::msg::command, 40080);
    drain();
    ASSERT_EQ(w.computer_player, computer == 0 ? COMPUTER_FORCE1 : COMPUTER_FORCE2);

    // Select another unit on the map.
    const auto [unit, at] = unit_to_select();
    ASSERT_GE(unit, 0);
    click(at);
    EXPECT_EQ(w.current_unit, unit);

    // Hold keypad 6: the view scrolls east.
    const int origin = view_settings().view_origin[0];
    const uint32_t t = backend.virtual_clock().peek();
    backend.script().at(t + 10).key_down(plat::key::numpad0 + 6).at(t + 400).key_up(plat::key::numpad0 + 6);
    play();
    EXPECT_GT(view_settings().view_origin[0], origin);

    // End Turn on the control panel and "Yes", until the computer has played the other
    // force after one (which force opens a game turn is drawn); the player's turn is open
    // again at the end.
    int polls = 0;
    install_po_poll([&](const World& polled, const po_poll_status&) {
        ++polls;
        return poll_main_window(s, polled);
    });
    const plat::Point end_turn = control_panel_button_position(s, 3);
    int ends = 0;
    for (; ends < 4 && polls == 0; ++ends) {
        svc.answer_box(1, "Begin Turn");
        backend.script().at(backend.virtual_clock().peek() + 200).text("1");
        click({end_turn.x + 12, end_turn.y + 12});
        ASSERT_EQ(w.current_force, player);
        ASSERT_EQ(loop_state().computer_moving, 0);
    }
    ASSERT_GT(polls, 0);  // the window was polled during the computer's move
    EXPECT_GT(w.current_turn(), 0);
    EXPECT_EQ(svc.unanswered_scripts(), 0);
    const uint64_t played = hash_world(w);
    const runtime_random_position played_random = save_runtime_random();

    // The same turn headless, as tools/autoplay plays it: the same seed and the same orders.
    HeadlessServices quiet(false);
    install_services(&quiet);
    auto headless = make_world();
    World& h = *headless;
    game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
    seed_runtime_random(seed);
    ASSERT_EQ(load_scenario_path(h, border_crossing, SCENARIO_KIND_NEW_GAME), 1);
    game_settings().program_mode = PROGRAM_MODE_GAME;
    start_new_game(h);
    choose_computer_player_command(h, computer + 1);
    take_undo_snapshot(h);
    select_unit(h, unit, 1);
    for (int i = 0; i < ends; ++i)
        end_player_turn(h, 0);
    install_services(&svc);

    EXPECT_EQ(h.current_turn(), w.current_turn());
    EXPECT_EQ(first_differing_saved_item(w, h), "");
    EXPECT_EQ(played, hash_world(h));
    EXPECT_EQ(played_random, save_runtime_random());
}

}  // namespace
