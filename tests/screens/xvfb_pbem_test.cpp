// Two players at one machine under Xvfb play a PBEM game of "Border Crossing" for three
// turns, handing the game over through the saves folder: each chooses a password, then proves
// it at every file, and watches the other's turn played back. The world afterwards equals a
// headless run of the same orders.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "opponent/turn_link.h"
#include "platform/process.h"
#include "platform/sdl_backend.h"
#include "platform/test_tools.h"
#include "platform/x_server.h"
#include "rules/combat_hooks.h"
#include "rules/turn.h"
#include "screens/attack_popup.h"
#include "screens/game_flow_screens.h"
#include "screens/pbem_panels.h"
#include "screens/playback_screen.h"
#include "shell/main_window.h"
#include "shell/shell.h"
#include "shell/shell_services.h"
#include "shell/start_screen.h"
#include "shell/startup.h"
#include "test_environment.h"
#include "window_player.h"
#include "world/file_fixtures.h"
#include "world/headless_services.h"
#include "world/helpers.h"
#include "world/loader.h"
#include "world/pbem_password.h"
#include "world/reset.h"
#include "world/scenario_file.h"
#include "world/world_hash.h"

namespace {

using plat::testing::run_tool;
using plat::testing::TempDir;

constexpr uint32_t SEED = 4711;
constexpr int HANDOVERS = 6;  // three game turns of two force turns
const char* const PASSWORDS[2] = {"Zq7!pass", "Opp1pass"};

std::string file_of(int handover) { return "turn" + std::to_string(handover + 1) + ".PBL"; }

// The texts the window draws, for the player to wait on.
class Screen {
public:
    void drawn(const std::string& t)
    {
        std::lock_guard<std::mutex> lock(m_);
        texts_.push_back(t);
    }
    size_t mark()
    {
        std::lock_guard<std::mutex> lock(m_);
        return texts_.size();
    }
    // Waits until a text holding `part` was drawn after `since`.
    bool wait_for(const std::string& part, size_t since, int ms = 8000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            {
                std::lock_guard<std::mutex> lock(m_);
                for (size_t i = since; i < texts_.size(); ++i)
                    if (texts_[i].find(part) != std::string::npos)
                        return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    bool ever(const std::string& part)
    {
        std::lock_guard<std::mutex> lock(m_);
        for (const std::string& t : texts_)
            if (t.find(part) != std::string::npos)
                return true;
        return false;
    }

private:
    std::mutex m_;
    std::vector<std::string> texts_;
};

// The headless side of the same game: a turn end does the world's part and writes the file,
// as the panel's save does.
class HeadlessPbem : public HeadlessServices {
public:
    HeadlessPbem(World& w, std::string folder) : HeadlessServices(false), w_(w), folder_(std::move(folder)) {}
    int end_pbem_turn(int kind) override
    {
        record_pbem_turn_end(w_, kind);
        write_scenario_file_to(w_, folder_ + "/" + file_of(handover++), SCENARIO_KIND_PBEM);
        return 1;
    }
    int handover = 0;

private:
    World& w_;
    std::string folder_;
};

// A new program at the receiving player's machine: the start screen and an empty world.
void start_program_again(World& w)
{
    NotificationMute mute;
    reset_scenario(w);
    game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
}

void play_headless(World& w, const std::string& scenario, const std::string& folder)
{
    HeadlessPbem svc(w, folder);
    install_services(&svc);
    seed_runtime_random(SEED);
    game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
    w.session.play_mode = PLAY_MODE_PBEM;
    w.computer_player = COMPUTER_NEITHER;
    ASSERT_EQ(load_scenario_path(w, scenario, SCENARIO_KIND_NEW_GAME), 1);
    game_settings().program_mode = PROGRAM_MODE_GAME;
    start_new_game(w);
    for (int i = 0; i < HANDOVERS; ++i) {
        end_player_turn(w, 0);
        start_program_again(w);
        ASSERT_EQ(load_scenario_path(w, folder + "/" + file_of(i), SCENARIO_KIND_PBEM), 1);
        game_settings().program_mode = PROGRAM_MODE_GAME;
        resume_game(w);
    }
    install_services(nullptr);
}

TEST(PbemUnderX, TwoPlayersHandThreeTurnsBackAndForthAndMatchAHeadlessRun)
{
    WindowPlayer win;
    const std::string why = win.start({632, 434}, true, SEED, false);
    if (why.rfind("skip: ", 0) == 0)
        GTEST_SKIP() << why.substr(6);
    ASSERT_EQ(why, "");
    Shell& s = *win.shell;
    auto& backend = win.backend;
    plat::testing::TempDir& game = win.game;
    install_game_flow_screens();  // the new-game selection, the briefings and the news, as the program
    std::filesystem::create_directories(game / "Scenarios");
    std::filesystem::create_directories(game / "Saves");
    std::filesystem::copy_file(data_dir() + "/Scenarios/Border Crossing.SCE", game / "Scenarios/Border Crossing.SCE");
    game_settings().game_directory = game.path();
    World& w = *s.world;
    Screen screen;
    s.display->hooks.text_drawn = [&screen](const std::string& t) { screen.drawn(t); };
    w.session.play_mode = PLAY_MODE_PBEM;  // chosen with the new game
    w.computer_player = COMPUTER_NEITHER;
    paint_screen(s);

    // Where the player points, on the screen.
    const auto screen_point = [&](plat::Point client) { return backend->window().client_to_screen(client); };
    const plat::Size client = s.display->client_size;
    const plat::Point playback_box{(client.w - PLAYBACK_BOX_WIDTH) / 2, (client.h - PLAYBACK_BOX_HEIGHT) / 2};

    std::atomic<bool> done{false}, failed{false};
    std::atomic<int> restart{0};  // the player asks; the loop below starts the program again
    std::string failure;
    const auto xdo = [](std::vector<std::string> args) { return run_tool("xdotool", std::move(args)) == 0; };
    const auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    const auto key = [&](const std::string& k) { xdo({"key", k}); };
    const auto type = [&](const std::string& text) { xdo({"type", "--delay", "30", text}); };
    const auto click = [&](plat::Point client_point) {
        const plat::Point p = screen_point(client_point);
        xdo({"mousemove", std::to_string(p.x), std::to_string(p.y)});
        pause(200);
        xdo({"click", "1"});
    };
    // Does `act` until `part` is drawn after it (at most three times).
    const auto until = [&](const std::function<void()>& act, const std::string& part) {
        for (int i = 0; i < 3; ++i) {
            const size_t since = screen.mark();
            act();
            if (screen.wait_for(part, since, 6000))
                return true;
        }
        failure = "never saw \"" + part + "\"";
        failed = true;
        return false;
    };
    // A file name in the open or save dialog: the field emptied, the name typed and taken.
    const auto file_dialog = [&](const std::string& name) {
        pause(800);
        key("End");
        xdo({"key", "--repeat", "40", "BackSpace"});
        type(name);
        key("Return");
    };
    const auto password = [&](const std::string& pw) {
        type(pw);
        key("Return");
    };
    // "Begin Turn" answered, and "Reinforcements" when it follows; then the situation briefing
    // of the turn closed, and the news when they follow.
    const auto begin_turn_boxes = [&] {
        pause(500);
        size_t since = screen.mark();
        key("Return");
        if (screen.wait_for("reinforcements.", since, 1500)) {
            pause(300);
            key("Return");
        }
        for (const char* title : {"SITUATION BRIEFING", "NEWS SUMMARY"})
            if (screen.wait_for(title, since, 3000)) {
                pause(300);
                since = screen.mark();
                key("Escape");
            }
    };
    const auto watch_playback = [&] {
        // Play, watch it to the end, leave.
        const plat::Point play = playback_button_origin(playback_box, PlaybackButton::play);
        const plat::Point exit = playback_button_origin(playback_box, PlaybackButton::exit);
        if (!until([&] { click({play.x + 12, play.y + 12}); }, "End of playback"))
            return false;
        pause(300);
        return until([&] { click({exit.x + 12, exit.y + 12}); }, "Begin Turn");
    };

    std::thread player([&] {
        pause(800);
        // Player 1 begins the PBEM game and chooses a password.
        // The new-game selection: the sample (its only file) in the PBEM play mode, played.
        const plat::Point play{(client.w - 612) / 2 + 324 + 12, (client.h - 412) / 2 + 344 + 12};
        if (!until([&] { click(play); }, "Please enter a PBEM new password") ||
            !until([&] { password(PASSWORDS[0]); }, "type the new password again") ||
            !until([&] { password(PASSWORDS[0]); }, "Do you want to use") || !until([&] { key("2"); }, "Begin Turn"))
            return;
        begin_turn_boxes();
        for (int i = 0; i < HANDOVERS && !failed; ++i) {
            const int sender = i % 2, receiver = 1 - sender;
            pause(800);
            // The sender ends the turn and saves the file for the opponent.
            if (!until([&] { key("e"); }, "END YOUR TURN") ||
                !until([&] { key("1"); }, "Please save a PBEM file for your opponent.") ||
                !until([&] { file_dialog(file_of(i)); }, "Please select one of the options"))
                return;
            pause(300);
            key("Escape");
            pause(500);
            // The receiver starts the program and resumes the PBEM game from the start screen.
            restart = 1;
            while (restart == 1)
                pause(50);
            const plat::Point resume{s.start_buttons.x + 2 * 37 + 12, s.start_buttons.y + 12};
            const bool first_time = i == 0;
            if (!until([&] { click(resume); }, "PBEM") ||
                !until([&] { file_dialog(file_of(i)); },
                       first_time ? "Please enter a PBEM new password" : "Please enter your PBEM password"))
                return;
            if (first_time) {
                if (!until([&] { password(PASSWORDS[receiver]); }, "type the new password again") ||
                    !until([&] { password(PASSWORDS[receiver]); }, "Do you want to use") ||
                    !until([&] { key("2"); }, "events ready for playback"))
                    return;
            } else if (!until([&] { password(PASSWORDS[receiver]); }, "events ready for playback")) {
                return;
            }
            if (i == HANDOVERS - 1) {
                pause(1000);
                run_tool("import", {"-display", win.x.display(), "-window", "root", game / "playback.png"});
            }
            if (!watch_playback())
                return;
            begin_turn_boxes();
        }
        pause(1000);
        done = true;
    });

    seed_runtime_random(SEED);
    backend->queue().post(plat::msg::command, 40005);  // Go To Game: the new game
    std::atomic<bool> over{false};
    win.run_until(over, std::chrono::seconds(240), [&] {
        over = done || failed;
        if (restart == 1) {
            start_program_again(w);
            set_mode_menu(s, "ENTRY_MENU");
            paint_screen(s);
            restart = 2;
        }
    });
    player.join();
    // The playback screen as the last receiver saw it, kept in the build tree for review.
    std::error_code ec;
    std::filesystem::copy_file(game / "playback.png", data_dir() + "/../xvfb_pbem_playback.png",
                               std::filesystem::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(failed) << failure;
    ASSERT_TRUE(done) << "the game did not reach its fourth turn in time";
    EXPECT_EQ(w.current_turn(), 3);
    EXPECT_EQ(w.session.password_chosen[0] + w.session.password_chosen[1], 2);
    for (int f = 0; f < FORCE_COUNT; ++f)
        EXPECT_TRUE(matches_pbem_password(w.session.pbem_password[f], PASSWORDS[f]));
    EXPECT_FALSE(screen.ever(PASSWORDS[0]));
    EXPECT_FALSE(screen.ever(PASSWORDS[1]));
    // No file of the game holds a password in clear, in any of its blocks.
    for (int i = 0; i < HANDOVERS; ++i) {
        const auto items = file_fixtures::split(file_fixtures::read_all(game / ("Saves/" + file_of(i))), true);
        ASSERT_EQ(items.size(), 21u);
        for (const auto& item : items) {
            const auto bytes = item.block ? file_fixtures::explode_block(item) : item.data;
            EXPECT_FALSE(file_fixtures::holds_text(bytes, PASSWORDS[0]));
            EXPECT_FALSE(file_fixtures::holds_text(bytes, PASSWORDS[1]));
        }
    }

    // The same orders headless, into a folder of their own.
    TempDir headless_folder;
    auto head = make_world();
    play_headless(*head, game / "Scenarios/Border Crossing.SCE", headless_folder.path());
    // The passwords differ by their salts; the unit the panel last showed follows the mouse.
    std::memcpy(head->session.pbem_password, w.session.pbem_password, sizeof w.session.pbem_password);
    std::memcpy(head->session.password_chosen, w.session.password_chosen, sizeof w.session.password_chosen);
    head->panel_unit = w.panel_unit;
    EXPECT_EQ(first_differing_saved_item(w, *head), "");
    EXPECT_EQ(hash_world(w), hash_world(*head));
}

}  // namespace
