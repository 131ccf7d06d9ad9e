// A shell on the headless backend with the generated pictures, strict headless services
// installed for what the shell asks the world, and a recorder for system boxes.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/process.h"
#include "rules/move_display.h"
#include "shell/commands.h"
#include "shell/interface_bitmaps.h"
#include "shell/main_window.h"
#include "shell/microview.h"
#include "shell/shell.h"
#include "shell/shell_services.h"
#include "shell/view_options.h"
#include "test_environment.h"
#include "toolkit_fixture.h"
#include "world/headless_services.h"

struct ShellTest : ::testing::Test {
    explicit ShellTest(plat::Size client = {800, 600}) : backend(client, 20), s(backend, processes)
    {
        game_settings() = GameSettings{};
        view_settings() = ViewSettings{};
        load_view_options(s.config);  // as start-up does with the configuration it read
        loop_state() = LoopState{};
        reset_shown_route();
        microview_state() = MicroviewState{};
        clear_registered_handlers();
        screen_decisions() = ScreenDecisions{};
        install_services(&svc);
        backend.set_display_info({800, 600, 32});
        backend.set_idle_pump_limit(2000);
        s.system_box = [this](const std::string& text, plat::BoxButtons, plat::BoxIcon) {
            system_boxes.push_back(text);
            if (system_answers.empty())
                return plat::box_result::ok;
            const int a = system_answers.front();
            system_answers.pop_front();
            return a;
        };
        s.dirs.game_directory = folder.path.substr(0, folder.path.size() - 1);
        s.dirs.cd_directory = data_dir() + "/";
        s.dirs.install_paths_found = 1;
        backend.queue().set_window_proc([this](const plat::Msg& m) { return main_window_proc(s, m); });
    }
    ~ShellTest() override
    {
        install_services(nullptr);
        clear_registered_handlers();
        screen_decisions() = ScreenDecisions{};
        game_settings() = GameSettings{};
        view_settings() = ViewSettings{};
        loop_state() = LoopState{};
    }

    // The display and the menu bar of the start screen, as start-up leaves them.
    void bring_up()
    {
        Display& d = *s.display;
        d.graphics_directory = data_dir() + "/graphics/";
        ASSERT_EQ(load_interface_bitmaps(d), 1);
        relayout_window(s, 1);
        s.host = std::make_unique<plat::WidgetHost>(backend);
        s.menu_bar = std::make_unique<plat::MenuBar>(*s.host);
        set_mode_menu(s, "ENTRY_MENU");
        game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
        s.display_up = 1;
        paint_screen(s);
        backend.queue().validate();
    }

    // Runs the queue like the main loop until it is empty; true when it ended at the quit message.
    bool drain()
    {
        plat::Msg m;
        while (backend.queue().peek(m, 0, 0, true)) {
            if (m.id == plat::msg::quit)
                return true;
            backend.queue().translate(m);
            backend.queue().dispatch(m);
        }
        return false;
    }

    plat::Surface snapshot() const { return s.display->back_buffer; }

    toolkit_test::TempFolder folder;
    plat::HeadlessBackend backend;
    plat::RecordingProcesses processes;
    Shell s;
    HeadlessServices svc{true};
    std::vector<std::string> system_boxes;
    std::deque<int> system_answers;
};
