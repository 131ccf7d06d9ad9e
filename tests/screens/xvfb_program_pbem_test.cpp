// The program itself under Xvfb opens a PBEM file from the start screen only with its
// password: the PBEM screens are wired where the program runs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/test_tools.h"
#include "platform/x_server.h"
#include "shell/start_screen.h"
#include "shell/xvfb_session.h"
#include "test_environment.h"
#include "world/headless_services.h"
#include "world/loader.h"
#include "world/pbem_password.h"
#include "world/playback.h"
#include "world/scenario_file.h"

extern char** environ;

namespace {

using namespace xvfb_session;
using plat::testing::XServer;

bool window_named(const std::string& part)
{
    for (int i = 0; i < 100; ++i) {
        if (xdo({"search", "--name", part}))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

TEST(ProgramUnderX, OpensAPbemFileOnlyWithItsPassword)
{
    const std::string program = data_dir() + "/../shell/program/ashfall";
    if (::access(program.c_str(), X_OK) != 0)
        GTEST_SKIP() << "the program is not built";
    XServer x;
    if (const std::string why = start_x_session(x, false); !why.empty())
        GTEST_SKIP() << why;

    // A PBEM file of the small sample: force 1 moved, force 2 chose its password.
    TempDir game;
    std::filesystem::create_directories(game / "Saves");
    {
        HeadlessServices quiet(false);
        install_services(&quiet);
        game_settings().program_mode = PROGRAM_MODE_GAME;
        auto w = make_world();
        ASSERT_EQ(load_scenario_path(*w, data_dir() + "/Scenarios/Border Crossing.SCE", SCENARIO_KIND_NEW_GAME), 1);
        w->session.play_mode = PLAY_MODE_PBEM;
        w->current_force = 0;
        ASSERT_TRUE(seal_pbem_password(w->session.pbem_password[1], "Opp1pass"));
        w->session.password_chosen[1] = 1;
        start_playback_turn(*w);
        ASSERT_EQ(write_scenario_file_to(*w, game / "Saves/turn.PBL", SCENARIO_KIND_PBEM), 1);
        install_services(nullptr);
        game_settings() = GameSettings{};
    }
    plat::testing::write_text(game / "registry.ini", "[Software\\Brightwend\\Gravenholt, Ashfall]\ngame_path=" +
                                                         game.path() + "\ncd_path=" + data_dir() + "/\n");
    std::vector<std::string> env_text = {"DISPLAY=" + x.display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                                         "ASHFALL_REGISTRY_FILE=" + (game / "registry.ini"), "HOME=" + game.path()};
    if (const char* path = std::getenv("PATH"))
        env_text.push_back(std::string("PATH=") + path);
    std::vector<char*> env;
    for (auto& e : env_text)
        env.push_back(e.data());
    env.push_back(nullptr);
    Program run;
    run.pid = spawn({program, "nointro"}, env.data());
    ASSERT_GT(run.pid, 0);
    ASSERT_TRUE(window_named("Gravenholt, Ashfall"));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const auto origin = window_origin("Gravenholt, Ashfall", game);
    ASSERT_TRUE(origin);
    constexpr int menu = 20;
    const plat::Point button = start_button_origin({632, 434});
    const auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };

    // "Resume a PBEM game", the file, a wrong password and then the right one.
    ASSERT_TRUE(xdo({"mousemove", std::to_string(origin->x + button.x + 2 * 37 + 12),
                     std::to_string(origin->y + menu + button.y + 12)}));
    pause(300);
    ASSERT_TRUE(xdo({"click", "1"}));
    pause(1200);
    xdo({"key", "End"});
    xdo({"key", "--repeat", "40", "BackSpace"});
    xdo({"type", "--delay", "30", "turn.PBL"});
    xdo({"key", "Return"});
    pause(1500);
    xdo({"type", "--delay", "30", "opp1pass"});
    xdo({"key", "Return"});
    pause(1200);
    EXPECT_FALSE(xdo({"search", "--name", "Border Crossing"})) << "a wrong password opened the file";
    xdo({"type", "--delay", "30", "Opp1pass"});
    xdo({"key", "Return"});
    // Opened: the title names the game, and its playback waits for the player.
    EXPECT_TRUE(window_named("Border Crossing \\(PBEM\\)"));  // xdotool takes a pattern
}

}  // namespace
