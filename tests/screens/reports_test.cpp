// The report screens as the program wires them: the keys U, C and O, the order of battle's
// menu command and the unit panel's report, each through the main window.
#include "screens/reports.h"

#include "planning_dialog_fixture.h"
#include "shell/commands.h"
#include "shell/shell_services.h"
#include "shell/status_lines.h"

namespace {

class ReportsTest : public ScreenShellTest {
protected:
    void SetUp() override
    {
        ScreenShellTest::SetUp();
        clear_registered_handlers();
        install_report_screens();
        game_settings().program_mode = PROGRAM_MODE_GAME;
        set_mode_menu(s(), "GAME_MENU");
        unit = add(1, INFANTRY, {{soft, 10}}, 5, 5);
        add(2, INFANTRY, {{soft, 10}}, 5, 5);
        select_unit(w, unit, 0);
        paint_screen(s());
    }
    void TearDown() override
    {
        clear_registered_handlers();
        screen_decisions().show_unit_report = nullptr;
        ScreenShellTest::TearDown();
    }
    // Starts `act` and answers whether a screen opened (each warps the cursor to its box);
    // Esc closes it 30 ms later.
    bool opens(const std::function<void()>& act)
    {
        const size_t warps = backend.warps().size();
        at_time(30, [&] { backend.script().after(5).key_down(plat::key::escape).key_up(plat::key::escape); });
        act();
        for (int i = 0; i < 3; ++i) {
            backend.wait(20);
            drain();
        }
        EXPECT_TRUE(backend.script_done());
        EXPECT_EQ(loop_state().dialog_open, 0);
        return backend.warps().size() > warps;
    }
    void key(char c)
    {
        const uint16_t vk = uint16_t(plat::key::letter_a + c - 'A');
        backend.script().after(5).key_down(vk).key_up(vk);
    }

    int unit = NO_UNIT;
};

TEST_F(ReportsTest, KeysTheMenuCommandAndTheUnitPanelOpenTheirScreens)
{
    ShellServices services(s());
    EXPECT_TRUE(is_registered_command(40203));
    EXPECT_FALSE(is_later_command(40203));
    EXPECT_TRUE(opens([&] { key('U'); }));
    EXPECT_TRUE(opens([&] { key('O'); }));
    EXPECT_TRUE(opens([&] { backend.queue().post(plat::msg::command, 40203); }));
    s().display->mouse_position = {9999, 0};  // over no hex: the current unit's stack
    EXPECT_TRUE(opens([&] { key('C'); }));
    // The unit panel's left column opens the report of the unit it shows.
    const plat::Point panel{s().layout.unit_panel.left, s().layout.unit_panel.top};
    EXPECT_TRUE(opens([&] { backend.script().move(panel.x + 12, panel.y + 32).click(plat::MouseButton::left); }));

    // Without a live current unit, U opens nothing.
    w.current_unit = 30;
    EXPECT_FALSE(opens([&] { key('U'); }));
}

}  // namespace
