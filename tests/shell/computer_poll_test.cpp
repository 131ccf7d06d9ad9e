#include <gtest/gtest.h>

#include "opponent/driver.h"
#include "opponent/rule_hooks.h"
#include "opponent/state.h"
#include "shell/computer_poll.h"
#include "shell/modes.h"
#include "shell_fixture.h"
#include "world/helpers.h"
#include "world/loader.h"
#include "world/oob.h"
#include "world/stacks.h"
#include "world/world_hash.h"

namespace {

const std::string border_crossing = data_dir() + "/Scenarios/Border Crossing.SCE";

// The small sample in game mode, the computer playing the first force, whose turn it is,
// with the shell's poll installed.
struct ComputerPollTest : ShellTest {
    void SetUp() override
    {
        bring_up();
        ASSERT_EQ(load_scenario_path(*s.world, border_crossing, 0), 1);
        game_settings().program_mode = PROGRAM_MODE_GAME;
        game_settings().game_directory = s.dirs.game_directory;
        reset_opponent_state();
        reset_opponent_rule_hooks();
        w().current_force = 0;
        w().computer_player = COMPUTER_FORCE1;
        install_computer_poll(s);
        svc.clear();
    }
    void TearDown() override
    {
        remove_computer_poll();
        reset_opponent_state();
        reset_opponent_rule_hooks();
    }
    World& w() { return *s.world; }
    void queue_click(plat::Point p) { backend.queue().post(plat::msg::left_button_down, 1, plat::pack_point(p)); }
    bool queued(uint32_t id)
    {
        plat::Msg m;
        return backend.queue().peek(m, id, id, false);
    }
};

TEST_F(ComputerPollTest, AClickAsksTheComputerPlayerQuestionAndTheAnswerDecides)
{
    struct Case {
        int answer;
        po_move_result result;
        int computer_after;
    };
    for (const Case c :
         {Case{1, po_move_result::finished, COMPUTER_FORCE1}, Case{3, po_move_result::finished, COMPUTER_BOTH},
          Case{2, po_move_result::stopped, COMPUTER_FORCE2}, Case{4, po_move_result::stopped, COMPUTER_NEITHER}}) {
        SCOPED_TRACE(c.answer);
        w().computer_player = COMPUTER_FORCE1;
        svc.clear();
        queue_click({300, 200});
        svc.answer_box(c.answer, "COMPUTER PLAYER");
        EXPECT_EQ(run_po_move(w(), 1), c.result);
        EXPECT_EQ(w().computer_player, c.computer_after);
        ASSERT_EQ(svc.boxes.size(), 1u);
        EXPECT_EQ(svc.boxes[0], "COMPUTER PLAYER / Which force|should the|computer play?");
        EXPECT_EQ(s.display->mouse_position.x, 9999);
        EXPECT_FALSE(queued(plat::msg::left_button_down));  // the click itself is used up
        EXPECT_EQ(loop_state().computer_moving, 0);
        EXPECT_EQ(w().current_force, 0);  // the move never ends the turn itself
    }
}

TEST_F(ComputerPollTest, ACloseRequestStopsTheMoveAndStaysQueued)
{
    for (const uint32_t id : {plat::msg::close, plat::msg::destroy}) {
        SCOPED_TRACE(id);
        w().computer_player = COMPUTER_FORCE1;
        backend.queue().post(id);
        EXPECT_EQ(run_po_move(w(), 1), po_move_result::stopped);
        EXPECT_TRUE(svc.boxes.empty());
        EXPECT_EQ(w().computer_player, COMPUTER_FORCE1);
        plat::Msg m;
        ASSERT_TRUE(backend.queue().peek(m, 0, 0, true));
        EXPECT_EQ(m.id, id);
    }
    // Behind a click the close still waits: the click is answered first.
    queue_click({300, 200});
    backend.queue().post(plat::msg::close);
    svc.answer_box(1, "COMPUTER PLAYER");
    EXPECT_EQ(run_po_move(w(), 1), po_move_result::stopped);
    EXPECT_EQ(svc.boxes.size(), 1u);
    EXPECT_TRUE(queued(plat::msg::close));
}

TEST_F(ComputerPollTest, OtherMessagesAreAnsweredWithoutActingOnTheGame)
{
    // A stack of two at the current unit's hex, which the key G would turn over.
    const int cu = w().current_unit, x = w().units[cu].x, y = w().units[cu].y;
    for (int u = 0; u < UNITS_PER_FORCE && count_hex_stack(w(), x, y, 3) < 2; ++u)
        if (u != cu && is_unit_alive(w(), u, 1)) {
            remove_unit_from_hex(w(), u);
            place_unit_in_hex(w(), x, y, u);
        }
    ASSERT_EQ(count_hex_stack(w(), x, y, 3), 2);
    bring_unit_to_stack_top(w(), cu, 0);
    ASSERT_TRUE(can_cycle_current_stack(w()));
    const int top = get_hex_top_unit(w(), x, y);
    paint_screen(s);  // the unit panel shows the current unit
    const std::unique_ptr<World> before = make_world();
    *before = w();
    backend.queue().post(plat::msg::command, 40200);                    // End Turn: held
    backend.queue().post(plat::msg::command, 40010);                    // Begin New Game: held
    backend.queue().post(plat::msg::key_down, plat::key::numpad0 + 5);  // centre on the unit: answered
    backend.queue().post(plat::msg::key_down, 'G');                     // turn the stack over: dropped
    backend.queue().post(plat::msg::mouse_move, 0, plat::pack_point({10, 10}));
    backend.queue().post(plat::msg::right_button_down, 2, plat::pack_point({300, 200}));
    backend.queue().invalidate(nullptr);
    s.display->present_enabled = 0;
    set_cursor(s, plat::CursorId::arrow);

    loop_state().computer_moving = 1;
    seed_runtime_random(5);
    const runtime_random_position start = save_runtime_random();
    const po_poll_reply reply = poll_main_window(s, w());
    loop_state().computer_moving = 0;
    EXPECT_EQ(save_runtime_random(), start);  // the repaint drew nothing from the game's generator
    EXPECT_EQ(reply.computer_player_choice, 0);
    EXPECT_FALSE(reply.close_requested);
    EXPECT_FALSE(backend.queue().has_update_region());  // repainted
    EXPECT_EQ(s.display->present_enabled, 1);
    EXPECT_EQ(s.current_cursor, plat::CursorId::finger);  // mouse messages only set the cursor
    EXPECT_TRUE(svc.saw(CentreViewOnHex{w().units[w().current_unit].x, w().units[w().current_unit].y}));
    EXPECT_EQ(s.held_commands, (std::deque<uint32_t>{40200, 40010}));
    EXPECT_TRUE(svc.boxes.empty());
    EXPECT_EQ(get_hex_top_unit(w(), x, y), top);
    EXPECT_EQ(first_differing_saved_item(w(), *before), "");
    EXPECT_EQ(hash_world(w()), hash_world(*before));

    // Once the move is over, the next message of the main window posts the held commands.
    backend.queue().post(plat::msg::user + 7);
    plat::Msg m;
    ASSERT_TRUE(backend.queue().peek(m, 0, 0, true));
    backend.queue().dispatch(m);
    EXPECT_TRUE(s.held_commands.empty());
    ASSERT_TRUE(backend.queue().peek(m, plat::msg::command, plat::msg::command, true));
    EXPECT_EQ(plat::low_word(m.wparam), 40200u);
}

TEST_F(ComputerPollTest, TheMenuCommandStartsAMoveForTheForceToMoveAndEndsItsTurn)
{
    // The other force: only the setting changes.
    w().computer_player = COMPUTER_NEITHER;
    svc.answer_box(2, "COMPUTER PLAYER");
    run_command(s, 40080);
    EXPECT_EQ(w().computer_player, COMPUTER_FORCE2);
    EXPECT_EQ(w().current_force, 0);
    // The force whose turn it is: it moves, and its turn ends into the other force's.
    svc.answer_box(1, "COMPUTER PLAYER");
    svc.answer_box(1, "Begin Turn");
    svc.answer_box(1, "Reinforcements");
    run_command(s, 40080);
    EXPECT_EQ(w().computer_player, COMPUTER_FORCE1);
    EXPECT_EQ(w().current_force, 1);
    EXPECT_EQ(loop_state().computer_moving, 0);
}

}  // namespace
