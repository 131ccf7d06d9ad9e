/*
 * Drives the main window as a user would: tests post commands and keys to the backend's queue, let
 * the window handle them, then read the program mode, menu, world and window pixels. Dialog
 * answers and typed choices have to be queued before the command is sent, because the dialogs run
 * while the command is being handled. The mode, view options and loop flags are reached through
 * global accessors, so a test often sets them directly to start from a given state. The last tests
 * bypass the queue and call the key table and the stack helpers themselves.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "shell/main_window.h"
#include "shell/modal.h"
#include "shell/modes.h"
#include "shell/view_options.h"
#include "shell_fixture.h"
#include "world/loader.h"
#include "world/oob.h"
#include "world/scenario_file.h"
#include "world/stacks.h"
#include "world/unit_types.h"

namespace {

namespace msg = plat::msg;
const std::string border_crossing = data_dir() + "/Scenarios/Border Crossing.SCE";

struct MainWindowTest : ShellTest {
    void SetUp() override { bring_up(); }
    // The queue is drained before this returns, so the command and the dialogs it opens are
    // finished when the caller checks the result.
    void command(uint32_t id)
    {
        backend.queue().post(msg::command, id);
        drain();
    }
    // Loads straight into the world without passing through the window, so mode and menu stay as
    // they were. A failed assertion here leaves only this helper, not the test that called it.
    void load_sample() { ASSERT_EQ(load_scenario_path(*s.world, border_crossing, 0), 1); }
    bool queued(uint32_t id)
    {
        plat::Msg m;
        // The last argument leaves the message in the queue, so asking does not use up what a
        // later drain has to handle.
        return backend.queue().peek(m, id, id, false);
    }
};

TEST_F(MainWindowTest, CommandsChangeModesAndMenus)
{
    // Go To Game cancelled in the new-game selection: the blackened screen comes back.
    const plat::Surface start = snapshot();
    command(40005);
    EXPECT_EQ(game_settings().program_mode, PROGRAM_MODE_START_SCREEN);
    EXPECT_EQ(s.current_menu, "ENTRY_MENU");
    EXPECT_EQ(s.display->back_buffer.px, start.px);

    svc.answer_open_file(border_crossing);
    svc.answer_box(1, "Begin Turn");  // the new game begins its first turn
    command(40005);
    EXPECT_EQ(game_settings().program_mode, PROGRAM_MODE_GAME);
    EXPECT_EQ(s.previous_mode, PROGRAM_MODE_START_SCREEN);
    EXPECT_EQ(s.current_menu, "GAME_MENU");
    // The map size shows which scenario is loaded: 39 belongs to the sample, 299 to a scenario
    // that was reset.
    EXPECT_EQ(s.world->map_max_x, 39);

    // Go To Editor from a game resets the scenario; from the force editor it keeps it.
    command(40006);
    EXPECT_EQ(game_settings().program_mode, PROGRAM_MODE_MAP_EDITOR);
    EXPECT_EQ(s.previous_mode, PROGRAM_MODE_GAME);
    EXPECT_EQ(s.current_menu, "EDITOR_MENU");
    EXPECT_EQ(s.world->map_max_x, 299);
    // The switch to the editor has just reset the world, so the sample is loaded again to give the
    // next step something to keep.
    load_sample();
    game_settings().program_mode = PROGRAM_MODE_FORCE_EDITOR;
    command(40006);
    EXPECT_EQ(s.previous_mode, PROGRAM_MODE_FORCE_EDITOR);
    EXPECT_EQ(s.world->map_max_x, 39);

    // Deployment with a complete order of battle, then refused with an empty one.
    command(40023);
    EXPECT_EQ(game_settings().program_mode, PROGRAM_MODE_DEPLOYMENT);
    EXPECT_EQ(s.current_menu, "DEPLOYMENT_MENU");
    // A new world has no order of battle, which is what makes the deployment command refuse.
    s.world = make_world();
    game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;
    svc.answer_open_file("");  // the offer to open a scenario instead, cancelled
    backend.script().after(10).text("1");
    command(40023);
    EXPECT_EQ(game_settings().program_mode, PROGRAM_MODE_MAP_EDITOR);
    EXPECT_EQ(backend.beeps(), 0);

    // 101 resumes a saved game (here: a scenario file chosen in the dialog).
    game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
    const std::string saved = folder.path + "resume.SAL";
    load_sample();
    svc.answer_save_file(saved);
    ASSERT_EQ(save_scenario_file_as(*s.world, 1), 1);
    // The world is replaced after saving, so that the resumed game has to come from the file.
    s.world = make_world();
    svc.answer_open_file(saved);
    svc.answer_box(1, "REPAIRED");       // a count the fresh saved game holds is repaired on load
    svc.answer_box(1, "Continue Turn");  // the resumed game continues its turn
    command(101);
    EXPECT_EQ(game_settings().program_mode, PROGRAM_MODE_GAME);
    EXPECT_EQ(s.previous_mode, PROGRAM_MODE_START_SCREEN);
    // Commands whose screens come later change nothing.
    for (const LaterEntry& e : later_commands())
        EXPECT_TRUE(is_later_command(e.first) && is_later_command(e.last));
    EXPECT_FALSE(is_later_command(40005));
    command(40022);
    EXPECT_EQ(game_settings().program_mode, PROGRAM_MODE_GAME);
}

TEST_F(MainWindowTest, ResumeContinuesTheLoadedGameAndAPbemGamePlaysBackFirstInEveryMode)
{
    load_sample();
    World& w = *s.world;
    w.computer_player = COMPUTER_NEITHER;
    w.calendar.current_turn = 2;
    const std::string saved = folder.path + "resume.SAL", pbem = folder.path + "resume.PBL";
    svc.answer_save_file(saved);
    ASSERT_EQ(save_scenario_file_as(w, SCENARIO_KIND_SAVED_GAME), 1);
    // The PBEM fields are set only after the plain saved game is written. Set earlier, they would
    // already be in the world that goes into that file, and the two files would no longer stand
    // for different kinds of game.
    w.session.play_mode = PLAY_MODE_PBEM;
    w.session.is_pbem = 1;
    w.session.pbem_phase = 0;
    svc.answer_save_file(pbem);
    ASSERT_EQ(save_scenario_file_as(w, SCENARIO_KIND_PBEM), 1);

    struct Row {
        const char* name;
        int mode;
        uint32_t command;
        std::string file;
        std::vector<std::string> boxes;  // answered with their first button, in order
        std::vector<std::string> steps;  // the decisions of the resume, in order
        int turn_after;
    };
    const std::string continue_turn = "show_message_box Continue Turn", begin_turn = "show_message_box Begin Turn";
    // The same saved file takes two routes: in play it asks for passwords of kind 1 and continues
    // turn 2, while in the map editor it asks with kind 0, shows no turn box and starts at turn 0.
    // The PBEM file plays back the opponent's turn before the Begin Turn box, whether it comes
    // through 102 or through 40011.
    const Row rows[] = {
        {"101 on the start screen",
         PROGRAM_MODE_START_SCREEN,
         101,
         saved,
         {"REPAIRED", "Continue Turn"},
         {"ask_pbem_passwords 1", continue_turn},
         2},
        {"Resume Saved Game in play",
         PROGRAM_MODE_GAME,
         40011,
         saved,
         {"REPAIRED", "Continue Turn"},
         {"ask_pbem_passwords 1", continue_turn},
         2},
        {"102 on the start screen",
         PROGRAM_MODE_START_SCREEN,
         102,
         pbem,
         {"Begin Turn"},
         {"ask_pbem_passwords 3", "play_back_opponent_turn", begin_turn},
         2},
        {"a PBEM file through Resume Saved Game",
         PROGRAM_MODE_GAME,
         40011,
         pbem,
         {"Begin Turn"},
         {"ask_pbem_passwords 3", "play_back_opponent_turn", begin_turn},
         2},
        // Opened for editing, the scenario starts anew: turn 0, no box.
        {"Open in the map editor", PROGRAM_MODE_MAP_EDITOR, 40011, saved, {}, {"ask_pbem_passwords 0"}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        s.world = make_world();
        game_settings().program_mode = r.mode;
        svc.answer_open_file(r.file);
        for (const std::string& title : r.boxes)
            svc.answer_box(1, title);
        // Drops what earlier rows recorded, so that the list of calls belongs to this row. The
        // answers queued just above must survive this, as the command still needs them.
        svc.clear();
        command(r.command);
        std::vector<std::string> steps;  // the password kind stays, a box's text goes
        // A box is recorded as its title, " /" and its text, and only the title part is compared.
        // The REPAIRED box matches neither title, so it is answered but does not appear among the
        // steps.
        for (const std::string& a : svc.asked) {
            if (a.rfind("ask_pbem_passwords", 0) == 0 || a == "play_back_opponent_turn")
                steps.push_back(a);
            for (const std::string& box : {continue_turn, begin_turn})
                if (a.rfind(box + " /", 0) == 0)
                    steps.push_back(box);
        }
        EXPECT_EQ(steps, r.steps);
        EXPECT_EQ(svc.unanswered_scripts(), 0);
        EXPECT_EQ(s.world->current_turn(), r.turn_after);
        EXPECT_EQ(game_settings().program_mode, r.mode == PROGRAM_MODE_MAP_EDITOR ? r.mode : PROGRAM_MODE_GAME);
    }
}

TEST_F(MainWindowTest, MicroviewColoursAndTheMapMetafileAnswerTheirMenuItems)
{
    load_sample();
    game_settings().program_mode = PROGRAM_MODE_GAME;
    EXPECT_FALSE(is_later_command(40192));
    EXPECT_FALSE(is_later_command(40195));
    // The second button picks the colour pair 0 and 4 checked below.
    svc.answer_box(2, "MICROVIEW ICONS");
    command(40192);
    EXPECT_EQ(s.world->microview_colour[0], 0);
    EXPECT_EQ(s.world->microview_colour[1], 4);
    const std::string picture = folder.path + "map.emf";
    svc.answer_save_file(picture);
    command(40195);
    EXPECT_TRUE(plat::file_exists(picture));
}

// The help viewer runs as a screen of its own: the window's end closes it and the program quits.
TEST_F(MainWindowTest, TheEndOfTheWindowClosesTheHelpViewer)
{
    std::filesystem::copy_file(data_dir() + "/Harnox.hlp", folder.path + "Harnox.hlp");
    const plat::Surface before = backend.window().front();
    bool open_meanwhile = false;
    // The timer is set before the key is posted because the viewer runs its own loop inside
    // drain(), and the test gets no other turn while it is open. The callback first stops the
    // timer so that it fires once, then notes whether the window has changed and posts the message
    // that ends it. Its references to local variables hold because drain() returns before they go
    // out of scope.
    backend.queue().set_timer(7, 20, [&](uint32_t) {
        backend.queue().kill_timer(7);
        open_meanwhile = backend.window().front().px != before.px;
        backend.queue().post(msg::destroy);
    });
    backend.queue().post(msg::key_down, plat::key::f1);
    EXPECT_TRUE(drain());
    EXPECT_TRUE(open_meanwhile);
    EXPECT_EQ(backend.window().front().px, before.px);  // its box is gone from the window
}

TEST_F(MainWindowTest, NewAndOpenInTheEditorResetOrLoadTheScenario)
{
    load_sample();
    game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;
    command(40010);
    EXPECT_EQ(s.world->map_max_x, 299);
    EXPECT_EQ(std::string(scenario_file_name()), "New Scenario.SCE");
    svc.answer_open_file(border_crossing);
    command(40011);
    EXPECT_EQ(s.world->map_max_x, 39);
    EXPECT_EQ(s.message_line, "");  // the line shown while loading is not remembered as hover text
    // With unsaved changes the question comes first; Cancel keeps everything.
    s.world->unsaved_changes = 1;
    // The typed digit picks a choice in the question box; here 1 is Cancel. Had the command gone
    // through, the map size would be 299 again.
    backend.script().after(10).text("1");
    command(40010);
    EXPECT_EQ(s.world->map_max_x, 39);
}

TEST_F(MainWindowTest, CloseSavesTheConfigurationEndsOpenScreensAndQuits)
{
    const std::string cfg = s.dirs.game_directory + "/qen.cfg";
    game_settings().program_mode = PROGRAM_MODE_PLAYBACK;
    // Posted and drained by hand rather than through command(), because the result of drain()
    // tells whether the program quits.
    backend.queue().post(msg::command, 40012);
    EXPECT_TRUE(drain());
    EXPECT_FALSE(plat::file_exists(cfg));  // never in playback

    game_settings().program_mode = PROGRAM_MODE_GAME;
    s.world->undo_available = 1;
    // "Save and close" with the save dialog cancelled keeps the game.
    svc.answer_save_file("");
    // Choice 2 saves before closing. The empty file name cancels that save, and the close stops
    // with it: no configuration is written and no destroy message is queued.
    backend.script().after(10).text("2");
    command(40004);
    EXPECT_FALSE(plat::file_exists(cfg));
    EXPECT_FALSE(queued(msg::destroy));

    // "Close" from inside an open screen: the screen ends, the window saves and quits.
    backend.script().after(10).close().after(10).text("3");
    bool ended = false;
    begin_modal_loop(s);
    // Any result but closed means that the loop was ended from outside and not by the screen
    // itself.
    ended = run_screen_loop(s, [](const plat::Msg&) {}) != ScreenEnd::closed;
    EXPECT_TRUE(ended);
    EXPECT_TRUE(plat::file_exists(cfg));
    // The inner loop leaves the destroy message in the queue for the outer one. These checks have
    // to come before drain(), which takes that message and ends the program.
    EXPECT_EQ(loop_state().quit_requested, 1);
    EXPECT_TRUE(queued(msg::destroy));
    EXPECT_TRUE(drain());
}

TEST_F(MainWindowTest, CommandsDuringAComputerMoveWaitWithTheMenuGreyed)
{
    loop_state().computer_moving = 1;
    // The command is held back, not dropped: the grid stays off while the flag is set, and the
    // same command switches it on once the move is over.
    command(40047);
    EXPECT_EQ(view_settings().grid_view, 0);
    EXPECT_TRUE(window_menu(s).items[0].greyed);
    loop_state().computer_moving = 0;
    backend.queue().post(msg::user);  // any message: the move has ended
    drain();
    EXPECT_FALSE(window_menu(s).items[0].greyed);
    EXPECT_EQ(view_settings().grid_view, 1);
}

TEST_F(MainWindowTest, AResizeKeepsTheBackBufferAndPresentsNothingUntilTheNextFullRedraw)
{
    // Switched on first, so that the 0 checked below can only come from handling the resize.
    s.display->present_enabled = 1;
    backend.script().after(5).resize(700, 500);
    backend.pump();
    // The resize is due at 5, so moving the clock by 10 lets the second pump deliver it.
    backend.virtual_clock().advance(10);
    backend.pump();
    plat::Msg m;
    // Takes messages off without dispatching them until the size message turns up. That way the
    // resize is handled alone and its effect can be seen before the paint. If the queue runs out
    // first, the assertion below stops the test.
    while (backend.queue().peek(m, 0, 0, true) && m.id != msg::size) {
    }
    ASSERT_EQ(m.id, msg::size);
    backend.queue().dispatch(m);
    EXPECT_EQ(s.display->present_enabled, 0);
    EXPECT_EQ(s.modal_loop_active, 0);
    // The margins are fixed: a window of 700 by 500 leaves a map area of 496 by 424, with its
    // corner at 22, 22.
    EXPECT_EQ(s.layout.map_area, plat::Rect::xywh(22, 22, 700 - 204, 500 - 76));
    EXPECT_EQ(s.display->back_buffer.w, 800);
    const size_t presents = backend.presents().size();
    // One present covers the whole new window area, although the back buffer is still 800 wide.
    drain();  // the paint redraws everything once
    EXPECT_EQ(backend.presents().size(), presents + 1);
    EXPECT_EQ(backend.presents().back().rect, plat::Rect::xywh(0, 0, 700, 500));
}

TEST(KeyTable, KeysDoWhatTheirModeSays)
{
    using A = KeyAction;
    namespace key = plat::key;
    struct Case {
        uint16_t vk;
        // Indexed by the mode number that is passed to key_action, so the order of the columns has
        // to follow the mode constants. A key may mean different things by mode: 'A' reports air
        // units in modes 0 and 3 but pastes equipment in mode 2.
        A by_mode[6];
    };
    const A n = A::none;
    // Letters are given as capitals because virtual key codes for letters equal the upper-case
    // characters, and f1 + 1 is F2. In modes 4 and 5 only the help key does anything, and Enter
    // has no action in any of the six.
    const Case cases[] = {
        {key::f1, {A::help, A::help, A::help, A::help, A::help, A::help}},
        {key::left, {A::microview_scroll, A::microview_scroll, n, A::microview_scroll, n, n}},
        {key::numpad0 + 7, {A::map_scroll, A::map_scroll, n, A::map_scroll, n, n}},
        {'A', {A::air_unit_report, n, A::paste_equipment, A::air_unit_report, n, n}},
        {'C', {A::group_composition, n, n, A::group_composition, n, n}},
        {key::f1 + 1, {A::group_composition, n, n, A::group_composition, n, n}},
        {'E', {A::end_turn, n, n, n, n, n}},
        {'G', {A::cycle_stack, n, A::copy_equipment, A::cycle_stack, n, n}},
        {'I', {A::toggle_unit_visibility, A::toggle_unit_visibility, n, A::toggle_unit_visibility, n, n}},
        {'M', {A::cycle_unit_icons, A::cycle_unit_icons, n, A::cycle_unit_icons, n, n}},
        {'P', {A::combat_planning, n, n, n, n, n}},
        {'W', {A::toggle_weather, n, n, n, n, n}},
        {'Z', {A::undo, A::undo, A::undo, A::undo, n, n}},
        {key::add, {A::next_unit, n, n, A::next_unit, n, n}},
        {key::oem_minus, {A::previous_unit, n, n, A::previous_unit, n, n}},
        {key::enter, {n, n, n, n, n, n}},
    };
    for (const Case& c : cases)
        for (int mode = 0; mode < 6; ++mode)
            EXPECT_EQ(key_action(mode, c.vk), c.by_mode[mode]) << c.vk << " mode " << mode;
}

TEST_F(MainWindowTest, StackKeysReadOnlyHexesOnTheMapAndUnitsThatLive)
{
    load_sample();
    World& w = *s.world;
    // Holds living units of side 0 in index order. The test needs three of them: two to share a
    // hex and one to stay by itself.
    std::vector<int> on_map;
    for (int u = 0; u < MAX_UNITS; ++u)
        if (is_unit_alive(w, u, 1) && get_unit_side(u) == 0)
            on_map.push_back(u);
    ASSERT_GE(on_map.size(), 3u);
    // Two units in one hex; a third alone.
    const int bottom = on_map[0], stacked = on_map[1], alone = on_map[2];
    // The unit has to leave its old hex first: next_in_hex is a single link, so it can belong to
    // only one stack at a time.
    remove_unit_from_hex(w, stacked);
    ASSERT_EQ(place_unit_in_hex(w, w.units[bottom].x, w.units[bottom].y, stacked), 1);
    // On top, the moved unit links down to the other one, which gives a stack of two in a known
    // order.
    bring_unit_to_stack_top(w, stacked, 0);
    ASSERT_EQ(w.units[stacked].next_in_hex, bottom);
    // With no living unit below it, this one has nothing to cycle with, so the check that follows
    // expects 0.
    ASSERT_FALSE(is_unit_alive(w, w.units[alone].next_in_hex, 0));
    w.current_unit = alone;
    EXPECT_EQ(can_cycle_current_stack(w), 0);
    const Hex own{w.units[alone].x, w.units[alone].y};
    // The mouse over no hex (300, 300) falls back to the current unit's hex.
    EXPECT_EQ(group_composition_hex(w, Hex{300, 300}), own);
    EXPECT_EQ(group_composition_hex(w, Hex{-1, 5}), own);
    EXPECT_EQ(group_composition_hex(w, std::nullopt), own);
    const Hex other{w.units[stacked].x, w.units[stacked].y};
    // A hex on the map wins over the current unit, which is still the lone one elsewhere.
    EXPECT_EQ(group_composition_hex(w, other), other);
    w.current_unit = stacked;
    EXPECT_EQ(can_cycle_current_stack(w), 1);
    const int top_before = w.hex_stack_top[hex_index(other.x, other.y)];
    game_settings().program_mode = PROGRAM_MODE_GAME;
    // Called directly, without the queue. The key brings another unit to the top of the stack, so
    // the recorded top has to change.
    handle_key(s, 'G');
    EXPECT_NE(w.hex_stack_top[hex_index(other.x, other.y)], top_before);
    // This number names no living unit, so there is no hex to fall back on: the result is empty
    // and cycling is refused.
    w.current_unit = 9999;
    EXPECT_EQ(group_composition_hex(w, Hex{300, 300}), std::nullopt);
    EXPECT_EQ(can_cycle_current_stack(w), 0);

    // Keypad 5 centres on the current unit and scrolls nothing.
    w.current_unit = alone;
    // Clears earlier notifications, because the comparison below expects the centring to be the
    // only one.
    svc.clear();
    handle_key(s, plat::key::numpad0 + 5);
    EXPECT_EQ(svc.notes, (std::vector<Notification>{CentreViewOnHex{own.x, own.y}}));
}

}  // namespace
