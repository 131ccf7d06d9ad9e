// The combat fixture's world shown in a shell on the headless backend, with the
// generated pictures and the start screen painted, for the screens of the map orders.
#pragma once

#include <memory>
#include <vector>

#include "platform/headless.h"
#include "platform/process.h"
#include "rules/combat_fixture.h"
#include "rules/move_display.h"
#include "shell/interface_bitmaps.h"
#include "shell/main_window.h"
#include "shell/microview.h"
#include "shell/shell.h"
#include "shell/toolkit_fixture.h"
#include "test_environment.h"

class ScreenShellTest : public CombatTest {
protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        backend.set_display_info({800, 600, 32});
        backend.set_idle_pump_limit(2000);
        shell = std::make_unique<Shell>(backend, processes);
        Shell& sh = *shell;
        sh.world.swap(world_ptr);  // the shell shows the fixture's world
        sh.system_box = [](const std::string&, plat::BoxButtons, plat::BoxIcon) { return plat::box_result::ok; };
        sh.dirs.game_directory = folder.path.substr(0, folder.path.size() - 1);
        sh.dirs.cd_directory = data_dir() + "/";
        sh.dirs.install_paths_found = 1;
        backend.queue().set_window_proc([&sh](const plat::Msg& m) { return main_window_proc(sh, m); });
        Display& d = *sh.display;
        d.graphics_directory = data_dir() + "/graphics/";
        ASSERT_EQ(load_interface_bitmaps(d), 1);
        const int mode = game_settings().program_mode;
        // What the map keeps between screens: a shown route, the microview's frame and save-under.
        reset_shown_route();
        microview_state() = MicroviewState{};
        relayout_window(sh, 1);
        sh.host = std::make_unique<plat::WidgetHost>(backend);
        sh.menu_bar = std::make_unique<plat::MenuBar>(*sh.host);
        set_mode_menu(sh, "ENTRY_MENU");
        game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
        sh.display_up = 1;
        paint_screen(sh);
        backend.queue().validate();
        game_settings().program_mode = mode;
    }
    void TearDown() override
    {
        shell->world.swap(world_ptr);
        shell.reset();
        CombatTest::TearDown();
    }

    Shell& s() { return *shell; }
    plat::Surface snapshot() const { return shell->display->back_buffer; }
    std::vector<unit_record> units() const { return {w.units, w.units + MAX_UNITS}; }
    // Runs the queue like the main loop until it is empty.
    void drain()
    {
        plat::Msg m;
        while (backend.queue().peek(m, 0, 0, true)) {
            if (m.id == plat::msg::quit)
                return;
            backend.queue().translate(m);
            backend.queue().dispatch(m);
        }
    }
    // Runs `f` once, `ms` from now, from inside whatever loop is waiting then.
    void at_time(uint32_t ms, std::function<void()> f)
    {
        const uint32_t id = next_timer++;
        backend.queue().set_timer(id, ms, [this, id, f = std::move(f)](uint32_t) {
            backend.queue().kill_timer(id);
            f();
        });
    }

    toolkit_test::TempFolder folder;
    plat::HeadlessBackend backend{{800, 600}, 20};
    plat::RecordingProcesses processes;
    std::unique_ptr<Shell> shell;
    uint32_t next_timer = 70;
};
