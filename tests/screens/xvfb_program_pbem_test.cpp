// The program itself under Xvfb opens a PBEM file from the start screen only with its
// password: the PBEM screens are wired where the program runs.
#include <gtest/gtest.h>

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

namespace {

using namespace xvfb_session;
using plat::testing::XServer;

// Waits a while for a window whose title holds `part` (a pattern).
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
    WindowUnderX win;
    if (const std::string why = win.prepare(data_dir()); !why.empty())
        GTEST_SKIP() << why;

    // A PBEM file of the small sample: force 1 moved, force 2 chose its password.
    std::filesystem::create_directories(win.game / "Saves");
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
        ASSERT_EQ(write_scenario_file_to(*w, win.game / "Saves/turn.PBL", SCENARIO_KIND_PBEM), 1);
        install_services(nullptr);
        game_settings() = GameSettings{};
    }
    ASSERT_TRUE(win.start());
    const auto enter = [&](const std::string& text, int ms) {
        win.type(text);
        xdo({"key", "Return"});
        WindowUnderX::settle(ms);
    };

    // "Resume a PBEM game", the file, a wrong password and then the right one.
    const plat::Point button = start_button_origin({632, 434});
    ASSERT_TRUE(win.click_at({button.x + 2 * 37 + 12, button.y + 12}));
    WindowUnderX::settle(1200);
    xdo({"key", "End"});
    xdo({"key", "--repeat", "40", "BackSpace"});
    enter("turn.PBL", 1500);
    enter("opp1pass", 1200);
    EXPECT_FALSE(xdo({"search", "--name", "Border Crossing"})) << "a wrong password opened the file";
    win.type("Opp1pass");
    xdo({"key", "Return"});
    // Opened: the title names the game, and its playback waits for the player.
    EXPECT_TRUE(window_named("Border Crossing \\(PBEM\\)"));  // xdotool takes a pattern
}

}  // namespace
