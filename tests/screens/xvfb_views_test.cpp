// A player in the real window looks at what the view options draw: the route to a reachable
// hex under the mouse, the figures on the counters (movement, then strength again), the menu
// bar after a resize, the grid, and the map in each of the four view modes; then a key that
// opens a box still shows it. Each look is read back from the X server and written as a PNG
// beside the build's data for review (views_*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/bmp.h"
#include "rules/move_display.h"
#include "rules/movement.h"
#include "shell/control_panel.h"
#include "shell/layout.h"
#include "shell/map_view.h"
#include "shell/view_centring.h"
#include "shell/xvfb_session.h"
#include "window_player.h"
#include "world/geometry.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/stacks.h"

namespace {

constexpr uint32_t SEED = 4711;

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
bool xdo(std::vector<std::string> args) { return plat::testing::run_tool("xdotool", std::move(args)) == 0; }

class ViewsUnderX : public ::testing::Test {
protected:
    // The client area as the screen shows it now, and as a PNG for review.
    std::optional<plat::Surface> look(const std::string& name, plat::Size client)
    {
        const plat::Point o = p.backend->window().client_to_screen({0, -20});
        auto shot = xvfb_session::screen_area(p.x.display(), p.game, o.x, o.y, client.w, client.h + 20);
        if (shot)
            plat::write_png(*shot, data_dir() + "/views_" + name + ".png");
        return shot;
    }
    // Looks until two looks in a row agree: the window has settled.
    std::optional<plat::Surface> settled(const std::string& name, plat::Size client)
    {
        std::optional<plat::Surface> last;
        for (int i = 0; i < 20; ++i) {
            pause(200);
            auto now = look(name, client);
            if (now && last && now->px == last->px)
                return now;
            last = std::move(now);
        }
        return last;
    }
    // A rectangle of the client area (given in client coordinates) in a look.
    static std::vector<uint32_t> part(const plat::Surface& look, plat::Rect r)
    {
        std::vector<uint32_t> px;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                px.push_back(look.at(x, y + 20));
        return px;
    }
    bool move_to(plat::Point client)
    {
        const plat::Point at = p.backend->window().client_to_screen(client);
        return xdo({"mousemove", std::to_string(at.x), std::to_string(at.y)});
    }
    WindowPlayer p;
};

TEST_F(ViewsUnderX, APlayerSeesWhatEachViewOptionDraws)
{
    START_WINDOW_PLAYER(p, (plat::Size{632, 434}), true, SEED);
    Shell& s = *p.shell;
    World& w = *s.world;
    const plat::Size small{632, 434}, large{800, 580};
    // Where things are on the first screen: the current unit's counter and a free hex it reaches.
    const int u = w.current_unit;
    const unit_record& r = w.units[u];
    centre_view_on_hex(*s.display, w, r.x, r.y);
    paint_screen(s);
    int gx = -1, gy = -1;
    for (const hex_pos& n : get_hex_neighbours(r.x, r.y))
        if (gx < 0 && is_on_map(w, n.x, n.y) && w.hex_stack_top[hex_index(n.x, n.y)] == NO_UNIT &&
            is_hex_on_screen(*s.display, n.x, n.y, 1) && can_reach_hex(w, u, n.x, n.y))
            gx = n.x, gy = n.y;
    ASSERT_GE(gx, 0) << "the current unit reaches no free hex next to it";
    int ux = 0, uy = 0, hx = 0, hy = 0;
    get_hex_screen_position(r.x, r.y, ux, uy);
    get_hex_screen_position(gx, gy, hx, hy);
    const int pitch = view_settings().hex_row_pitch;
    const plat::Rect counter =
        plat::Rect::xywh(ux + (s.display->hex_tile_width - 31) / 2 + 1, uy + (pitch - 31) / 2 + 1, 31, 31);
    const plat::Rect goal = plat::Rect::xywh(hx + 14, hy + 10, 22, 24);
    const plat::Point goal_centre{hx + s.display->hex_tile_width / 2, hy + pitch / 2};
    const ScreenLayout wide = compute_screen_layout(large, s.display->back_buffer_size, HexMetrics{});
    const plat::Point grid_button{wide.right_column.left + 13 + 12, wide.unit_panel.top + 116 + 37 * 2 + 12};
    s.display->mouse_position.x = 9999;

    // What the shell's thread shows the player: the state each action waits for.
    std::atomic<bool> done{false}, route_shown{false};
    std::atomic<int> icons{0}, grid{0}, mode{0}, width{0};
    const auto mirror = [&] {
        const ViewSettings& v = view_settings();
        route_shown = is_route_shown() != 0;
        icons = v.unit_icon_view;
        grid = v.grid_view;
        mode = v.map_view_mode;
        width = s.layout.client_size.w;
    };
    // Repeats the action until the state arrives (a busy machine may drop a key), at most ten times.
    const auto until = [](const std::function<bool()>& arrived, const std::function<void()>& act) {
        for (int i = 0; i < 10 && !arrived(); ++i) {
            act();
            for (int k = 0; k < 20 && !arrived(); ++k)
                pause(100);
        }
        return arrived();
    };
    std::optional<plat::Surface> first, route, movement, strength, grid_off, grid_on, box;
    std::vector<std::optional<plat::Surface>> modes;
    std::vector<bool> arrived;
    std::thread player([&] {
        pause(800);
        move_to({small.w - 60, small.h - 20});  // off the map
        first = settled("first", small);
        // The route to the free hex, while the mouse rests on it.
        arrived.push_back(until([&] { return route_shown.load(); }, [&] { move_to(goal_centre); }));
        route = settled("route", small);
        move_to({small.w - 60, small.h - 20});
        // M: movement figures, M again: the strength figures.
        arrived.push_back(until([&] { return icons == 2; }, [&] { xdo({"key", "m"}); }));
        movement = settled("movement_figures", small);
        arrived.push_back(until([&] { return icons == 1; }, [&] { xdo({"key", "m"}); }));
        strength = settled("strength_figures", small);
        // A larger window: the menu bar is drawn again, and the grid button comes into reach.
        arrived.push_back(until([&] { return width == large.w; },
                                [&] {
                                    xdo({"search", "--name", "Gravenholt, Ashfall", "windowsize", "--sync",
                                         std::to_string(large.w), std::to_string(large.h + 20)});
                                }));
        grid_off = settled("resized", large);
        arrived.push_back(until([&] { return grid == 1; },
                                [&] {
                                    move_to(grid_button);
                                    pause(300);
                                    xdo({"click", "1"});
                                }));
        move_to({large.w - 60, large.h - 20});
        grid_on = settled("grid", large);
        // The four view modes from the View menu (Map View is its first entry); a menu left open
        // by a dropped key closes first.
        const std::pair<const char*, int> items[] = {{"s", 1}, {"a", 2}, {"m", 3}, {"l", 0}};
        for (const auto& [letter, want] : items) {
            arrived.push_back(until([&, want = want] { return mode == want; },
                                    [&, letter = letter] {
                                        xdo({"key", "Escape", "Escape"});
                                        pause(200);
                                        xdo({"key", "alt+v"});
                                        pause(400);
                                        xdo({"key", "Right"});
                                        pause(400);
                                        xdo({"key", letter});
                                    }));
            modes.push_back(settled(std::string("mode_") + letter, large));
        }
        // A key acts, and what it opens is seen: E asks about the end of the turn (the box runs its
        // own loop, so the screen says when it is up); No closes it.
        bool box_seen = false;
        for (int i = 0; i < 10 && !box_seen; ++i) {
            xdo({"key", "e"});
            for (int k = 0; k < 8 && !box_seen; ++k) {
                pause(300);
                box = look("end_turn_box", large);
                box_seen = box && modes.back() && part(*box, wide.map_area) != part(*modes.back(), wide.map_area);
            }
        }
        arrived.push_back(box_seen);
        box = settled("end_turn_box", large);
        // No, until the box has gone (the shell's loop is the box's meanwhile).
        for (int i = 0; i < 10 && box_seen; ++i) {
            xdo({"key", "2"});
            pause(600);
            const auto now = look("after_box", large);
            box_seen = !(now && modes.back() && part(*now, wide.map_area) == part(*modes.back(), wide.map_area));
        }
        done = true;
    });
    p.run_until(done, std::chrono::seconds(180), mirror);
    player.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(std::count(arrived.begin(), arrived.end(), true), std::ptrdiff_t(arrived.size()))
        << "an action never reached the program";
    ASSERT_TRUE(first && route && movement && strength && grid_off && grid_on && box);
    ASSERT_EQ(modes.size(), 4u);

    EXPECT_NE(part(*route, goal), part(*first, goal)) << "no route on the hex under the mouse";
    EXPECT_NE(part(*movement, counter), part(*first, counter)) << "the counter's figures did not change";
    EXPECT_EQ(part(*strength, counter), part(*first, counter));
    // The strength figures are pale digits in the counter's bottom rows.
    int pale = 0;
    for (const uint32_t c : part(*strength, plat::Rect::xywh(counter.left, counter.top + 22, 31, 7)))
        pale += c == 0xECE2C6;
    EXPECT_GT(pale, 6) << "no figures on the counter";
    // The menu bar's titles after the resize are those before it.
    const plat::Rect titles = plat::Rect::xywh(0, -20, 300, 20);
    EXPECT_EQ(part(*grid_off, titles), part(*first, titles)) << "the menu bar was not drawn again";
    EXPECT_NE(part(*grid_on, wide.map_area), part(*grid_off, wide.map_area)) << "the grid did not appear";
    // Each mode is drawn and differs from the one before; the last (2d large) is the grid view again.
    for (size_t i = 0; i < modes.size(); ++i) {
        ASSERT_TRUE(modes[i]) << i;
        const plat::Surface& before = i == 0 ? *grid_on : *modes[i - 1];
        EXPECT_NE(part(*modes[i], wide.map_area), part(before, wide.map_area)) << "mode " << i;
    }
    EXPECT_EQ(part(*modes[3], wide.map_area), part(*grid_on, wide.map_area));
    EXPECT_NE(part(*box, wide.map_area), part(*modes[3], wide.map_area)) << "the end-turn box did not show";
    EXPECT_EQ(w.current_force, 0);  // No: the turn goes on
}

}  // namespace
