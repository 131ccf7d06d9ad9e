// A player on a real window under Xvfb reads the reports of the small sample: a right click
// on a unit's hex, "Show Unit Report" from its popup, the next unit, the weapon panel of an
// equipment row, then the order of battle, where a click on a listed unit centres the map
// on it. Screenshots of the panel over the report and of the list are kept for review.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/test_tools.h"
#include "platform/x_server.h"
#include "screens/order_of_battle.h"
#include "screens/unit_orders_popup.h"
#include "screens/unit_report.h"
#include "shell/map_view.h"
#include "shell/shell.h"
#include "shell/view_centring.h"
#include "test_environment.h"
#include "world/equipment.h"
#include "world/geometry.h"
#include "world/oob.h"
#include "world/stacks.h"
#include "window_player.h"

namespace {

using plat::testing::run_tool;
using plat::testing::XServer;

// The selectable place of an item in the popup: keyboard steps from no selection.
int popup_steps_to(const plat::Menu& m, uint32_t id)
{
    int steps = 0;
    for (const plat::MenuItem& it : m.items) {
        if (it.kind == plat::MenuItem::Kind::separator)
            continue;
        ++steps;
        if (it.kind != plat::MenuItem::Kind::submenu && it.id == id)
            return steps;
    }
    return -1;
}

TEST(ReportsUnderX, UnitReportNextUnitWeaponPanelAndTheOrderOfBattle)
{
    WindowPlayer window;
    START_WINDOW_PLAYER(window, (plat::Size{800, 600}), true, 4711);
    Shell& s = *window.shell;
    plat::Backend* backend = window.backend.get();
    const XServer& x = window.x;
    World& w = *s.world;

    // The unit: on the map with a next unit on the map and a weapon system in its first slot.
    int unit = NO_UNIT;
    for (int u = 0; u < UNITS_PER_FORCE && unit == NO_UNIT; ++u)
        if (is_unit_alive(w, u, 1) && find_next_unit(w, u, 1, 1) != u &&
            is_equipment_type_valid(int(w.units[u].equipment[0].type)) && u / UNITS_PER_FORCE == w.current_force)
            unit = u;
    ASSERT_NE(unit, NO_UNIT);
    const int next = find_next_unit(w, unit, 1, 1);
    const int hx = w.units[unit].x, hy = w.units[unit].y;
    centre_view_on_hex(*s.display, w, hx, hy);
    paint_screen(s);
    const int steps = popup_steps_to(build_unit_orders_menu(w, unit, 1), UNIT_ORDER_UNIT_REPORT);
    ASSERT_GT(steps, 0);

    // Where the player points, on the screen.
    const auto screen = [&](plat::Point p) { return backend->window().client_to_screen(p); };
    int sx = 0, sy = 0;
    get_hex_screen_position(hx, hy, sx, sy);
    const plat::Point hex = screen({sx + s.display->hex_tile_width / 2, sy + s.display->hex_tile_height / 2});
    UnitReport report(s, next);
    report.layout();
    const plat::Point next_button = screen({report.button_origin(1).x + 12, report.button_origin(1).y + 12});
    const plat::Point first_row = screen({report.equipment_row_origin(0).x + 27, report.equipment_row_origin(0).y + 9});
    // The order of battle's entries: a unit far from this one to pick.
    int picked = NO_UNIT;
    plat::Point pick{};
    {
        OrderOfBattleScreen probe(s);
        probe.open();
        probe.close_box();
        int far = -1;
        for (int r = 0; r < 17 && r < probe.st.entry_count; ++r) {
            const int u = probe.st.entries[size_t(r)];
            const int d = get_hex_distance(hx, hy, w.units[u].x, w.units[u].y);
            if (d > far) {
                far = d;
                picked = u;
                pick = screen({probe.st.list_x + 60, probe.st.list_y + 17 * r + 8});
            }
        }
        paint_screen(s);
    }
    ASSERT_NE(picked, NO_UNIT);
    ASSERT_NE(picked, next);

    // What the player can see from outside, kept up to date from inside every loop.
    std::atomic<int> current{w.current_unit}, open{0}, backdrop_x{0};
    backend->queue().set_timer(901, 30, [&](uint32_t) {
        current = w.current_unit;
        open = loop_state().dialog_open;
        backdrop_x = s.display->backdrop_origin.x;
    });
    std::atomic<bool> done{false};
    std::vector<std::string> failures;
    const auto xdo = [](std::vector<std::string> args) { return run_tool("xdotool", std::move(args)) == 0; };
    const auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    const auto click = [&](plat::Point p, const char* button) {
        xdo({"mousemove", std::to_string(p.x), std::to_string(p.y)});
        pause(200);
        xdo({"click", button});
        pause(400);
    };
    // Repeats `act` until `arrived` holds (a few seconds at most).
    const auto until = [&](const char* what, const std::function<void()>& act, const std::function<bool()>& arrived) {
        for (int i = 0; i < 8 && !arrived(); ++i) {
            act();
            for (int k = 0; k < 10 && !arrived(); ++k)
                pause(100);
        }
        if (!arrived())
            failures.push_back(what);
        return arrived();
    };
    const std::string shots = data_dir();
    const auto shoot = [&](const std::string& name) {
        run_tool("import", {"-display", x.display(), "-window", "root", shots + "/" + name + ".png"});
    };
    std::thread player([&] {
        pause(1000);
        until("the unit selected", [&] { click(hex, "1"); }, [&] { return current == unit; });
        const int report_x = report.origin().x;
        until(
            "the unit report from the popup",
            [&] {
                click(hex, "3");
                for (int i = 0; i < steps; ++i)
                    xdo({"key", "Down"});
                xdo({"key", "Return"});
                pause(500);
            },
            [&] { return open == 1; });
        until("the next unit", [&] { click(next_button, "1"); }, [&] { return current == next && open == 1; });
        until("the weapon panel", [&] { click(first_row, "1"); }, [&] { return open == 1 && backdrop_x != report_x; });
        pause(300);
        shoot("reports_weapon_panel");
        until("the panel closed", [&] { xdo({"key", "Escape"}); }, [&] { return backdrop_x == report_x; });
        until("the report closed", [&] { xdo({"key", "Escape"}); }, [&] { return open == 0; });
        until("the order of battle", [&] { xdo({"key", "o"}); }, [&] { return open == 1; });
        pause(300);
        shoot("reports_order_of_battle");
        until("the unit picked", [&] { click(pick, "1"); }, [&] { return open == 0 && current == picked; });
        pause(500);
        done = true;
    });
    window.run_until(done, std::chrono::seconds(90));
    player.join();
    backend->queue().kill_timer(901);
    for (const std::string& f : failures)
        ADD_FAILURE() << "never came: " << f;
    ASSERT_TRUE(done);
    EXPECT_EQ(w.current_unit, picked);
    EXPECT_EQ(is_hex_on_screen(*s.display, w.units[picked].x, w.units[picked].y, 1), 1);
}

}  // namespace
