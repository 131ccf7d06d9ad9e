// The small sample in the real window under an Xvfb server of the test's own, run in this
// process: the SDL window on X, the window's own services and screens, the sample's first
// turn begun (setting up is not the player's part). A player on a thread of its own drives
// it with xdotool while the test runs the shell's loop.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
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
#include "shell/main_window.h"
#include "shell/shell.h"
#include "shell/shell_services.h"
#include "shell/startup.h"
#include "test_environment.h"
#include "world/headless_services.h"
#include "world/helpers.h"
#include "world/loader.h"

class SampleWindowTest : public ::testing::Test {
public:
    static constexpr uint32_t SEED = 4711;

protected:
    // reads_screen: the test looks at the screen (ImageMagick is needed then).
    void start(bool reads_screen)
    {
        if (const std::string why = start_x_session(x, reads_screen); !why.empty())
            GTEST_SKIP() << why;
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        install_combat_hooks();
        connect_opponent_to_turn_flow();
        game_settings() = GameSettings{};
        view_settings() = ViewSettings{};
        loop_state() = LoopState{};

        std::string error;
        backend = plat::create_sdl_backend({"Gravenholt, Ashfall", {632, 434}, 20}, &error);
        ASSERT_TRUE(backend) << error;
        shell = std::make_unique<Shell>(*backend, processes);
        Shell& s = *shell;
        s.system_box = [](const std::string&, plat::BoxButtons, plat::BoxIcon) { return plat::box_result::ok; };
        s.dirs.game_directory = game.path();
        s.dirs.cd_directory = data_dir() + "/";
        s.dirs.install_paths_found = 1;
        s.config.intro_option = 1;
        services = std::make_unique<ShellServices>(s);
        install_order_popup();
        backend->queue().set_window_proc([&s](const plat::Msg& m) { return main_window_proc(s, m); });
        ASSERT_EQ(init_display(s, plat::ShowCmd::normal, 1), 1);

        World& w = *s.world;
        // The window draws what the load and the first turn show; only their boxes are answered here.
        HeadlessServices setting_up(false);
        install_decisions(&setting_up);
        game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
        const int loaded = load_scenario_path(w, data_dir() + "/Scenarios/Border Crossing.SCE", SCENARIO_KIND_NEW_GAME);
        game_settings().program_mode = PROGRAM_MODE_GAME;
        w.computer_player = COMPUTER_NEITHER;
        seed_runtime_random(SEED);
        if (loaded)
            start_new_game(w);
        install_decisions(services.get());
        ASSERT_EQ(loaded, 1);
        ASSERT_EQ(w.current_force, 0);
        set_mode_menu(s, "GAME_MENU");
    }
    void TearDown() override
    {
        services.reset();
        shell.reset();
        backend.reset();
    }

    // The shell's loop until the player says it is done (or a minute has passed).
    bool run_until(const std::atomic<bool>& done, const std::function<void()>& each_turn = {})
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        plat::MessageQueue& q = backend->queue();
        while (!done && std::chrono::steady_clock::now() < until) {
            plat::Msg m;
            while (q.peek(m, 0, 0, true)) {
                q.translate(m);
                q.dispatch(m);
            }
            if (each_turn)
                each_turn();
            backend->wait(20);
        }
        return done;
    }

    static bool xdo(std::vector<std::string> args) { return plat::testing::run_tool("xdotool", std::move(args)) == 0; }
    static void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    plat::testing::XServer x;
    plat::RecordingProcesses processes;
    plat::testing::TempDir game;
    std::unique_ptr<plat::Backend> backend;
    std::unique_ptr<Shell> shell;
    std::unique_ptr<ShellServices> services;
};
