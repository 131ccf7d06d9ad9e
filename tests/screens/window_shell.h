// The program's shell in a real window under the test's own X server: SDL on X11 with the
// dummy sound driver, the rules' combat and the computer opponent linked as the program links
// them, the window's services, a game folder of its own and the display started.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "opponent/turn_link.h"
#include "platform/process.h"
#include "platform/sdl_backend.h"
#include "platform/test_tools.h"
#include "platform/x_server.h"
#include "rules/combat_hooks.h"
#include "shell/main_window.h"
#include "shell/shell.h"
#include "shell/shell_services.h"
#include "shell/startup.h"
#include "test_environment.h"

struct ShellInWindow {
    plat::testing::XServer x;
    std::unique_ptr<plat::Backend> backend;
    plat::RecordingProcesses processes;
    plat::testing::TempDir game;
    std::unique_ptr<Shell> shell;
    std::unique_ptr<ShellServices> services;

    // Why the window cannot be had; empty when it is up.
    std::string open(bool reads_screen)
    {
        if (std::string why = plat::testing::start_x_session(x, reads_screen); !why.empty())
            return why;
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        install_combat_hooks();
        connect_opponent_to_turn_flow();
        game_settings() = GameSettings{};
        view_settings() = ViewSettings{};
        loop_state() = LoopState{};
        std::string error;
        backend = plat::create_sdl_backend({"Gravenholt, Ashfall", {632, 434}, 20}, &error);
        if (!backend)
            return "no window: " + error;
        shell = std::make_unique<Shell>(*backend, processes);
        Shell& s = *shell;
        s.system_box = [](const std::string&, plat::BoxButtons, plat::BoxIcon) { return plat::box_result::ok; };
        s.dirs.game_directory = game.path();
        s.dirs.cd_directory = data_dir() + "/";
        s.dirs.install_paths_found = 1;
        s.config.intro_option = 1;
        services = std::make_unique<ShellServices>(s);
        backend->queue().set_window_proc([&s](const plat::Msg& m) { return main_window_proc(s, m); });
        if (init_display(s, plat::ShowCmd::normal, 1) != 1)
            return "the display did not start";
        return "";
    }
};
