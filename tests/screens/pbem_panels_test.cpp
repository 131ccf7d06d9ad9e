// The PBEM password steps and turn-end panels in the window: what a player types and sees,
// what is stored, and what the hand-over leaves on disk.
#include <cstring>
#include <filesystem>
#include <functional>

#include "pbem_fixture.h"
#include "world/oob.h"
#include "world/playback.h"
#include "world/reset.h"
#include "world/undo.h"
#include "world/world_hash.h"

namespace {

// Steps of a player at the password screens: "=text" typed and entered, "!" Esc, "#n" a
// box button.
void play(PbemTest& t, const std::vector<std::string>& steps)
{
    for (const std::string& step : steps) {
        if (step[0] == '=')
            t.type(step.substr(1));
        else if (step[0] == '!')
            t.escape();
        else
            t.press(step[1] - '0');
    }
}

void store_clear(pbem_password_field& field, const char* text)
{
    std::memset(field, 0, sizeof field);
    std::strncpy(field, text, sizeof field);
}

using PbemPanelsTest = PbemTest;

TEST_F(PbemPanelsTest, ChoosingAPasswordShowsOnlyStarsAndStoresADigestOnlyOnYes)
{
    struct Row {
        const char* what;
        std::vector<std::string> steps;
        int result;
        const char* accepted;  // the password that now matches
        const char* message;   // a box text shown on the way
    };
    const Row rows[] = {
        {"typed twice, Yes", {"=Zq7!pass", "=Zq7!pass", "#2"}, 1, "Zq7!pass", nullptr},
        {"empty", {"=", "#1", "!"}, 0, nullptr, "must not be empty."},
        {"the default", {"=marbleox?", "#1", "!"}, 0, nullptr, "The default password"},
        {"typed differently", {"=Abc", "=Abd", "#1", "!"}, 0, nullptr, "you typed differ."},
        {"Cancel and exit", {"=Abc", "=Abc", "#1"}, 0, nullptr, nullptr},
        {"Esc at the second entry", {"=Abc", "!"}, 0, nullptr, nullptr},
        {"No, get another", {"=Abc", "=Abc", "#3", "=xyz9", "=xyz9", "#2"}, 1, "xyz9", nullptr},
    };
    World& w = world();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        store_clear(w.session.pbem_password[1], "marbleox?");
        w.session.password_chosen[1] = 0;
        pbem_password_field before;
        std::memcpy(before, w.session.pbem_password[1], sizeof before);
        drawn.clear();
        play(*this, r.steps);
        EXPECT_EQ(choose_new_pbem_password(s, 1), r.result);
        EXPECT_TRUE(backend.script_done());
        EXPECT_EQ(w.session.password_chosen[1], r.result);
        if (r.accepted) {
            EXPECT_TRUE(is_pbem_password_sealed(w.session.pbem_password[1]));
            EXPECT_TRUE(matches_pbem_password(w.session.pbem_password[1], r.accepted));
            EXPECT_FALSE(matches_pbem_password(w.session.pbem_password[1], "Abc"));
        } else {
            EXPECT_EQ(std::memcmp(before, w.session.pbem_password[1], sizeof before), 0) << "the stored field changed";
        }
        if (r.message) {
            EXPECT_TRUE(drew_text_with(r.message));
        }
        // Nothing typed is ever drawn, in the entry, a title or a box: only its stars.
        for (const std::string& step : r.steps)
            if (step[0] == '=' && step.size() > 1) {
                EXPECT_FALSE(drew_text_with(step.substr(1))) << step;
                EXPECT_TRUE(drew_text_with(std::string(step.size() - 1, '*')));
            }
        EXPECT_TRUE(drew_text_with("Please enter a PBEM new password (16 characters max)."));
    }
}

TEST_F(PbemPanelsTest, OwnPasswordAllowsThreeTriesEachStartingEmpty)
{
    World& w = world();
    w.session.is_pbem = 1;
    ASSERT_TRUE(seal_pbem_password(w.session.pbem_password[1], "Abc"));
    struct Row {
        const char* what;
        std::vector<std::string> steps;
        int result;
    };
    const Row rows[] = {
        {"right at once", {"=Abc"}, 1},
        {"right at the third answer", {"=abc", "=Abc ", "=Abc"}, 1},
        {"three wrong answers", {"=abc", "=ABC", "=", "#1"}, 0},
        {"Esc", {"!"}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        drawn.clear();
        play(*this, r.steps);
        EXPECT_EQ(ask_own_pbem_password(s, 1), r.result);
        EXPECT_TRUE(backend.script_done());
        EXPECT_FALSE(drew_text_with("Abc"));
        EXPECT_FALSE(drew_text_with("abc"));
    }
    // The retry starts empty: the second entry's first star follows a field drawn empty.
    EXPECT_TRUE(drew_text_with("Please enter your PBEM password (16 characters max)."));
    // Not a PBEM file: nothing is asked.
    w.session.is_pbem = 0;
    EXPECT_EQ(ask_own_pbem_password(s, 1), 1);
}

TEST_F(PbemPanelsTest, TheOpponentsPasswordEndsTheScenarioByAgreement)
{
    World& w = world();
    ASSERT_EQ(w.current_force, 0);
    // An opponent who never chose a password cannot be proved by the known default.
    play(*this, {"#1"});
    EXPECT_EQ(confirm_opponent_pbem_password(s), 0);
    EXPECT_TRUE(drew_text_with("not chosen a PBEM"));

    ASSERT_TRUE(seal_pbem_password(w.session.pbem_password[1], "Opp1pass"));
    w.session.password_chosen[1] = 1;
    play(*this, {"=opp1pass", "=Opp1", "=Opp1pass "});
    EXPECT_EQ(confirm_opponent_pbem_password(s), 0);
    EXPECT_EQ(w.game_over, 0);

    play(*this, {"=Opp1pass"});
    save_as("agreed.PBL");
    backend.script().after(10).key_down(plat::key::escape).key_up(plat::key::escape);  // the panel
    EXPECT_EQ(confirm_opponent_pbem_password(s), 1);
    EXPECT_EQ(w.game_over, 1);
    EXPECT_EQ(w.session.pbem_phase, PBEM_PHASE_AGREED_END);
    EXPECT_TRUE(drew_text_with("The scenario has ended by mutual agreement."));
    EXPECT_TRUE(std::filesystem::exists(saves("agreed.PBL")));
    // A hot-seat game ends without a password.
    w.game_over = 0;
    w.session.play_mode = PLAY_MODE_HOTSEAT;
    EXPECT_EQ(confirm_opponent_pbem_password(s), 1);
}

TEST_F(PbemPanelsTest, TurnEndsByKind)
{
    World& w = world();
    auto start = make_world();
    std::memcpy(static_cast<void*>(start.get()), &w, sizeof(World));
    struct Row {
        int kind;
        bool last_turn;
        const char* title;
        const char* first_line;
        int phase;
        int entry;  // the last playback entry's type
        int game_over;
    };
    const int none = -1;
    const Row rows[] = {
        {0, false, "PBEM TURN COMPLETE", "Your turn is complete.", 0, none, 0},
        {1, false, "PBEM TURN COMPLETE", "This game turn is complete.", 1, PLAYBACK_END_OF_TURN, 0},
        {1, true, "PBEM SCENARIO END", "The scenario has ended.", 2, PLAYBACK_END_OF_SCENARIO, 1},
        {2, false, "PBEM SCENARIO END", "The scenario has ended.", 2, PLAYBACK_END_OF_SCENARIO, 1},
        {3, false, "PBEM SCENARIO END", "The scenario has ended by mutual agreement.", 3, PLAYBACK_END_OF_SCENARIO, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << r.kind << (r.last_turn ? " on the last turn" : ""));
        std::memcpy(static_cast<void*>(&w), start.get(), sizeof(World));
        if (r.last_turn) {
            w.calendar.last_turn = w.current_turn();
            w.game_options[OPTION_SCENARIO_VARIABILITY] = 0;
        }
        const int count = w.playback_count;
        const int last_before = w.playback_record[count - 1].type;
        drawn.clear();
        save_as("turn.PBL");
        escape();  // the panel
        EXPECT_EQ(end_pbem_turn(s, r.kind), 1);
        EXPECT_EQ(w.session.pbem_phase, r.phase);
        EXPECT_EQ(w.game_over, r.game_over);
        if (r.entry == none) {
            EXPECT_EQ(w.playback_count, count);
            EXPECT_EQ(w.playback_record[count - 1].type, last_before);
        } else {
            ASSERT_EQ(w.playback_count, count + 1);
            EXPECT_EQ(w.playback_record[count].type, r.entry);
            EXPECT_EQ(w.playback_record[count + 1].type, PLAYBACK_END);
        }
        EXPECT_TRUE(drew_text_with(r.title));
        EXPECT_TRUE(drew_text_with(r.first_line));
        EXPECT_EQ(s.current_menu, "GAME_MENU");
        // The file for the opponent holds the phase and is a PBEM file.
        auto back = make_world();
        HeadlessServices quiet(false);
        install_services(&quiet);
        EXPECT_EQ(load_scenario_path(*back, saves("turn.PBL"), SCENARIO_KIND_PBEM), 1);
        install_notification_sink(services.get());
        install_decisions(services.get());
        EXPECT_EQ(back->session.is_pbem, 1);
        EXPECT_EQ(back->session.pbem_phase, r.phase);
        drain();
        answers.files.clear();
    }
    // Outside a PBEM game or once it is over, no panel runs.
    std::memcpy(static_cast<void*>(&w), start.get(), sizeof(World));
    w.session.play_mode = PLAY_MODE_HOTSEAT;
    EXPECT_EQ(end_pbem_turn(s, 0), 0);
    w.session.play_mode = PLAY_MODE_PBEM;
    w.game_over = 1;
    EXPECT_EQ(end_pbem_turn(s, 0), 0);
}

TEST_F(PbemPanelsTest, CancelledSavesNeverThrowTheTurnAway)
{
    World& w = world();
    for (int i = 0; i < PBEM_SAVE_ATTEMPTS; ++i)
        cancel_save();
    press(1);  // the box naming the recovery file
    escape();  // the panel
    EXPECT_EQ(end_pbem_turn(s, 0), 1);
    EXPECT_TRUE(answers.files.empty()) << "the dialog was offered four times";
    const std::string name = "Border Crossing recovery.PBL";
    ASSERT_TRUE(std::filesystem::exists(saves(name)));
    EXPECT_TRUE(drew_text_with(name));
    EXPECT_TRUE(drew_text_with("Your turn is complete."));
    auto back = make_world();
    HeadlessServices quiet(false);
    install_services(&quiet);
    EXPECT_EQ(load_scenario_path(*back, saves(name), SCENARIO_KIND_PBEM), 1);
    install_notification_sink(services.get());
    install_decisions(services.get());
    EXPECT_EQ(back->current_force, w.current_force);
    EXPECT_EQ(back->session.is_pbem, 1);

    // A menu command waiting stops the offers at once: the recovery file is written, and
    // no panel opens for the command to close.
    std::filesystem::remove(saves(name));
    drain();
    cancel_save();
    backend.queue().post(plat::msg::command, 40047);
    drawn.clear();
    EXPECT_EQ(end_pbem_turn(s, 0), 1);
    EXPECT_TRUE(std::filesystem::exists(saves(name)));
    EXPECT_FALSE(drew_text_with("Your turn is complete."));
    drain();
}

TEST_F(PbemPanelsTest, PanelButtonsPostTheirCommandsOnceThePanelIsGone)
{
    World& w = world();
    const int x = (s.display->client_size.w - PBEM_PANEL_WIDTH) / 2;
    const int y = (s.display->client_size.h - PBEM_PANEL_HEIGHT) / 2;
    const auto click_button = [&](int i) {
        backend.script().after(10).move(x + 122 + 37 * i + 12, y + 309 + 12).click(plat::MouseButton::left);
    };
    // Button 1: every live unit of the force is done, then a new game.
    save_as("turn.PBL");
    backend.script().after(10).move(x + 20, y + 20).click(plat::MouseButton::left);  // beside the buttons
    click_button(0);
    const int beeps = backend.beeps();
    EXPECT_EQ(end_pbem_turn(s, 0), 1);
    EXPECT_EQ(backend.beeps(), beeps + 1);
    for (int u = 0; u < UNITS_PER_FORCE; ++u)
        if (is_unit_alive(w, u, 0)) {
            EXPECT_EQ(w.units[u].movement_left, 0) << u;
            EXPECT_TRUE(w.units[u].flags & UNIT_FLAG_MOVE_DONE) << u;
        }
    plat::Msg m;
    ASSERT_TRUE(backend.queue().peek(m, plat::msg::command, plat::msg::command, true));
    EXPECT_EQ(plat::low_word(m.wparam), 40005u);
    // Button 4 leaves the program; the others open a saved game and the editor.
    const struct {
        int button;
        uint32_t message, command;
    } posts[] = {{1, plat::msg::command, 40011}, {2, plat::msg::command, 40006}, {3, plat::msg::close, 0}};
    for (const auto& p : posts) {
        save_as("turn.PBL");
        click_button(p.button);
        EXPECT_EQ(end_pbem_turn(s, 0), 1);
        ASSERT_TRUE(backend.queue().peek(m, p.message, p.message, true)) << p.button;
        if (p.command) {
            EXPECT_EQ(plat::low_word(m.wparam), p.command);
        }
    }
}

// Three wrong answers: the game in memory, its undo, the unsaved mark and the generator are
// those before the load, and the editor afterwards shows nothing of the file.
TEST_F(PbemPanelsTest, ThreeWrongAnswersLeaveTheGameAsBeforeTheLoad)
{
    World& w = world();
    ASSERT_TRUE(seal_pbem_password(w.session.pbem_password[1], "Opp1pass"));
    w.session.password_chosen[1] = 1;
    ASSERT_EQ(write_scenario_file_to(w, saves("turn.PBL"), SCENARIO_KIND_PBEM), 1);

    // The game before: a fresh scenario with an undo and unsaved changes.
    {
        NotificationMute mute;
        reset_scenario(w);
    }
    game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
    w.session.play_mode = PLAY_MODE_PBEM;
    take_undo_snapshot(w);
    w.units[7].supply = 42;
    w.unsaved_changes = 1;
    seed_runtime_random(99);
    random_in_range(1, 6);
    const runtime_random_position generator = save_runtime_random();
    auto before = make_world();
    std::memcpy(static_cast<void*>(before.get()), &w, sizeof(World));

    play(*this, {"=opp1pass", "=x", "=Opp1pass!", "#1"});
    EXPECT_EQ(load_scenario_path(w, saves("turn.PBL"), SCENARIO_KIND_PBEM), 0);
    EXPECT_TRUE(backend.script_done());
    EXPECT_EQ(std::memcmp(before.get(), &w, sizeof(World)), 0) << first_differing_saved_item(*before, w);
    EXPECT_TRUE(save_runtime_random() == generator);
    EXPECT_FALSE(drew_text_with("Opp1pass"));
    drain();  // the window repaints the game that stayed

    run_command(s, 40006);  // "Go To Editor" from the start screen keeps the world in memory
    EXPECT_EQ(game_settings().program_mode, PROGRAM_MODE_MAP_EDITOR);
    for (int u = 0; u < MAX_UNITS; ++u)
        ASSERT_FALSE(is_unit_defined(w, u)) << "unit " << u << " of the refused file";
    EXPECT_STRNE(w.header.title, "Border Crossing");
}

}  // namespace
