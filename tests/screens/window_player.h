// The shell on a real window under an Xvfb server of the test's own, in this process and
// wired as the program wires it, with a new game of the small sample begun (setting up is
// not the player's part). A player thread drives it with xdotool while the test runs the
// shell's loop.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "opponent/turn_link.h"
#include "platform/process.h"
#include "platform/sdl_backend.h"
#include "platform/test_tools.h"
#include "platform/x_server.h"
#include "rules/combat_hooks.h"
#include "rules/turn.h"
#include "screens/attack_popup.h"
#include "screens/pbem_panels.h"
#include "screens/reports.h"
#include "shell/commands.h"
#include "shell/main_window.h"
#include "shell/shell.h"
#include "shell/shell_services.h"
#include "shell/startup.h"
#include "shell/terrain_tiles.h"
#include "shell/unit_icons.h"
#include "test_environment.h"
#include "world/headless_services.h"
#include "world/helpers.h"
#include "world/loader.h"

struct WindowPlayer {
    plat::testing::XServer x;
    std::unique_ptr<plat::Backend> backend;
    plat::RecordingProcesses processes;
    plat::testing::TempDir game;
    std::unique_ptr<Shell> shell;
    std::unique_ptr<ShellServices> services;

    ~WindowPlayer()
    {
        clear_registered_handlers();
        services.reset();
    }

    // Why the test cannot run or what failed, empty when the game is up. The runtime
    // generator is seeded with `seed` before the game begins; without `new_game` the window
    // opens on the start screen and the player begins the game.
    std::string start(plat::Size client, bool reads_screen, uint32_t seed, bool new_game = true)
    {
        if (std::string why = start_x_session(x, reads_screen); !why.empty())
            return "skip: " + why;
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        install_combat_hooks();
        connect_opponent_to_turn_flow();
        game_settings() = GameSettings{};
        view_settings() = ViewSettings{};
        loop_state() = LoopState{};
        std::string error;
        backend = plat::create_sdl_backend({"Gravenholt, Ashfall", client, 20}, &error);
        if (!backend)
            return error;
        shell = std::make_unique<Shell>(*backend, processes);
        Shell& s = *shell;
        s.system_box = [](const std::string&, plat::BoxButtons, plat::BoxIcon) { return plat::box_result::ok; };
        s.dirs.game_directory = game.path();
        s.dirs.cd_directory = data_dir() + "/";
        s.dirs.install_paths_found = 1;
        s.config.intro_option = 1;
        services = std::make_unique<ShellServices>(s);
        clear_registered_handlers();
        install_order_popup();
        install_report_screens();
        install_pbem_screens();
        backend->queue().set_window_proc([&s](const plat::Msg& m) { return main_window_proc(s, m); });
        if (init_display(s, plat::ShowCmd::normal, 1) != 1)
            return "no display";
        if (!new_game) {
            seed_runtime_random(seed);
            return "";
        }
        World& w = *s.world;
        HeadlessServices setting_up(false);
        install_services(&setting_up);
        game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
        const int loaded = load_scenario_path(w, data_dir() + "/Scenarios/Border Crossing.SCE", SCENARIO_KIND_NEW_GAME);
        game_settings().program_mode = PROGRAM_MODE_GAME;
        w.computer_player = COMPUTER_NEITHER;
        seed_runtime_random(seed);
        if (loaded)
            start_new_game(w);
        install_services(nullptr);
        install_notification_sink(services.get());
        install_decisions(services.get());
        if (!loaded)
            return "the small sample did not load";
        // What loading asked of the window while the setting-up services stood in for it.
        load_terrain_tiles(*s.display, w);
        load_unit_icon_sets(*s.display, w, 1);
        set_mode_menu(s, "GAME_MENU");
        return "";
    }

    // The shell's loop until `done` or the time limit; `each` runs after every round.
    void run_until(const std::atomic<bool>& done, std::chrono::seconds limit, const std::function<void()>& each = {})
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        plat::MessageQueue& q = backend->queue();
        while (!done && std::chrono::steady_clock::now() < until) {
            plat::Msg m;
            while (q.peek(m, 0, 0, true)) {
                q.translate(m);
                q.dispatch(m);
            }
            if (each)
                each();
            backend->wait(20);
        }
    }
};

// Skips the test, or fails it, unless the game came up.
#define START_WINDOW_PLAYER(player, client, reads_screen, seed)                                                        \
    do {                                                                                                               \
        const std::string why_ = (player).start((client), (reads_screen), (seed));                                     \
        if (why_.rfind("skip: ", 0) == 0)                                                                              \
            GTEST_SKIP() << why_.substr(6);                                                                            \
        ASSERT_EQ(why_, "");                                                                                           \
    } while (0)
