// A player on a real window under Xvfb: in the small sample, select a unit, open its
// orders popup, move it, order another unit to attack through the attack popup, end
// the turn; the world afterwards equals a headless run of the same orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/test_tools.h"
#include "rules/attack_orders.h"
#include "rules/movement.h"
#include "rules/turn.h"
#include "screens/unit_orders_popup.h"
#include "shell/map_view.h"
#include "shell/shell.h"
#include "shell/view_centring.h"
#include "test_environment.h"
#include "world/geometry.h"
#include "world/headless_services.h"
#include "world/helpers.h"
#include "world/oob.h"
#include "world/scenario_file.h"
#include "world/stacks.h"
#include "world/undo.h"
#include "world/unit_types.h"
#include "world/world_hash.h"
#include "window_player.h"

namespace {

using plat::testing::run_tool;

constexpr uint32_t SEED = 4711;

struct Orders {
    int mover = NO_UNIT, mover_x = 0, mover_y = 0, move_x = 0, move_y = 0;
    int attacker = NO_UNIT, attacker_x = 0, attacker_y = 0, enemy_x = 0, enemy_y = 0;
};

bool alone(const World& w, int unit)
{
    const unit_record& u = w.units[unit];
    return w.hex_stack_top[hex_index(u.x, u.y)] == unit && u.next_in_hex == NO_UNIT;
}

// Puts a force-0 unit next to an enemy and another a little further off with a free
// hex to move to; the same preparation serves both runs.
bool prepare(World& w, Orders& o)
{
    w.computer_player = COMPUTER_NEITHER;
    w.current_force = 0;
    std::vector<int> own;
    for (int v = 0; v < UNITS_PER_FORCE; ++v)
        if (is_unit_alive(w, v, 1) && is_ground_unit(w, v) && is_unit_active(w, v) && alone(w, v))
            own.push_back(v);
    for (int e = UNITS_PER_FORCE; e < MAX_UNITS && o.attacker == NO_UNIT; ++e) {
        if (!is_unit_alive(w, e, 1) || !is_ground_unit(w, e))
            continue;
        const int ex = w.units[e].x, ey = w.units[e].y;
        if (ex < 4 || ey < 4 || ex > w.map_max_x - 4 || ey > w.map_max_y - 4)
            continue;
        for (int b : own) {
            for (int dir : {COMPASS_N, COMPASS_NE, COMPASS_SE, COMPASS_S, COMPASS_SW, COMPASS_NW}) {
                if (o.attacker != NO_UNIT)
                    break;
                const hex_pos p = get_adjacent_hex(ex, ey, dir);
                if (w.hex_stack_top[hex_index(p.x, p.y)] != NO_UNIT || !can_place_unit_at(w, p.x, p.y, b))
                    continue;
                const unit_record saved = w.units[b];
                remove_unit_from_hex(w, b);
                place_unit_in_hex(w, p.x, p.y, b);
                if (can_assault_hex(w, b, ex, ey)) {
                    o = {NO_UNIT, 0, 0, 0, 0, b, p.x, p.y, ex, ey};
                } else {
                    remove_unit_from_hex(w, b);
                    place_unit_in_hex(w, saved.x, saved.y, b);
                }
            }
            if (o.attacker != NO_UNIT)
                break;
        }
    }
    if (o.attacker == NO_UNIT)
        return false;
    // The mover: three rows below the attacker, moving one row further down.
    for (int a : own) {
        if (a == o.attacker)
            continue;
        const int x = o.attacker_x, y = o.attacker_y + 3;
        if (w.hex_stack_top[hex_index(x, y)] != NO_UNIT || w.hex_stack_top[hex_index(x, y + 1)] != NO_UNIT ||
            !can_place_unit_at(w, x, y, a))
            continue;
        const unit_record saved = w.units[a];
        remove_unit_from_hex(w, a);
        place_unit_in_hex(w, x, y, a);
        if (can_reach_hex(w, a, x, y + 1)) {
            o.mover = a;
            o.mover_x = x;
            o.mover_y = y;
            o.move_x = x;
            o.move_y = y + 1;
            break;
        }
        remove_unit_from_hex(w, a);
        place_unit_in_hex(w, saved.x, saved.y, a);
    }
    w.current_unit = o.attacker;
    return o.mover != NO_UNIT;
}

// The same orders given straight to the screens' handlers, headless.
void play_headless(World& w, const Orders& o, HeadlessServices& svc)
{
    seed_runtime_random(SEED);
    take_undo_snapshot(w);
    select_unit(w, o.mover, 1);
    take_undo_snapshot(w);
    handle_map_hex_click(w, o.mover_x, o.mover_y, 1, [](const plat::Menu&) { return 0u; });
    take_undo_snapshot(w);
    svc.answer_popup(0);  // a lone unit moves without a menu
    handle_map_hex_click(w, o.move_x, o.move_y, 1, nullptr);
    take_undo_snapshot(w);
    select_unit(w, o.attacker, 1);
    take_undo_snapshot(w);
    svc.answer_popup(10);  // single unit attack, minimize losses
    handle_map_hex_click(w, o.enemy_x, o.enemy_y, 1, nullptr);
    for (int i = 0; i < 2 && w.current_force == 0; ++i)
        end_player_turn(w, 0);
}

TEST(PlayerUnderX, MoveAttackAndEndTurnMatchAHeadlessRun)
{
    WindowPlayer player_window;
    START_WINDOW_PLAYER(player_window, (plat::Size{632, 434}), false, SEED);
    Shell& s = *player_window.shell;
    plat::Backend* backend = player_window.backend.get();
    World& w = *s.world;
    ASSERT_EQ(w.current_force, 0);
    Orders o;
    ASSERT_TRUE(prepare(w, o)) << "no unit of the sample can be set up to attack and move";
    centre_view_on_hex(*s.display, w, o.attacker_x, o.attacker_y + 2);
    paint_screen(s);
    auto start = make_world();
    *start = w;

    // Where the player points: the centre of each hex, on the screen.
    const auto at = [&](int hx, int hy) {
        int sx = 0, sy = 0;
        get_hex_screen_position(hx, hy, sx, sy);
        const plat::Point p{sx + s.display->hex_tile_width / 2, sy + s.display->hex_tile_height / 2};
        s.display->mouse_position = p;
        int cx = -1, cy = -1;
        get_hex_under_mouse(*s.display, cx, cy);
        EXPECT_EQ(cx * 1000 + cy, hx * 1000 + hy) << "pointing misses the hex";
        return backend->window().client_to_screen(p);
    };
    const plat::Point mover = at(o.mover_x, o.mover_y), target = at(o.move_x, o.move_y);
    const plat::Point attacker = at(o.attacker_x, o.attacker_y), enemy = at(o.enemy_x, o.enemy_y);
    s.display->mouse_position.x = 9999;

    // The player, on a thread of its own; the shell runs its loop here.
    std::atomic<bool> done{false};
    std::atomic<int> force_now{w.current_force};
    const auto xdo = [](std::vector<std::string> args) { return run_tool("xdotool", std::move(args)) == 0; };
    const auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    const auto click = [&](plat::Point p, const char* button) {
        xdo({"mousemove", std::to_string(p.x), std::to_string(p.y)});
        pause(300);
        xdo({"click", button});
        pause(700);
    };
    std::thread player([&] {
        pause(1000);
        click(mover, "1");       // select the mover
        click(mover, "3");       // its orders popup...
        xdo({"key", "Escape"});  // ...closed without a choice
        pause(500);
        click(target, "3");    // move
        click(attacker, "1");  // select the attacker
        click(enemy, "3");     // the attack popup
        xdo({"key", "s"});     // "&Single unit attack" and its first emphasis
        pause(400);
        xdo({"key", "Return"});
        pause(700);
        // End Turn, "Yes"; when the attacks leave time for more of the turn, once more.
        for (int i = 0; i < 2 && force_now == 0; ++i) {
            xdo({"key", "e"});
            pause(1000);
            xdo({"key", "1"});
            pause(2500);
        }
        xdo({"key", "Return"});  // the next force's "Begin Turn"
        pause(1500);
        done = true;
    });
    seed_runtime_random(SEED);
    std::vector<random_draw> real_trace, head_trace;
    runtime_random().trace = &real_trace;
    player_window.run_until(done, std::chrono::seconds(60), [&] { force_now = w.current_force; });
    player.join();
    ASSERT_TRUE(done);
    // The orders reached the world: the mover moved, the attack was fought.
    EXPECT_EQ(w.units[o.mover].x * 1000 + w.units[o.mover].y, o.move_x * 1000 + o.move_y);
    EXPECT_FALSE(has_attack_orders(w, o.attacker));
    EXPECT_GT(real_trace.size(), 0u);
    EXPECT_EQ(w.current_force, 1);  // the turn went over to the other force

    HeadlessServices svc(false);
    install_services(&svc);
    runtime_random().trace = &head_trace;
    play_headless(*start, o, svc);
    runtime_random().trace = nullptr;
    install_services(nullptr);
    // The same draws in the same order...
    ASSERT_EQ(real_trace.size(), head_trace.size());
    for (size_t i = 0; i < real_trace.size(); ++i)
        ASSERT_EQ(std::string(real_trace[i].function) + ":" + std::to_string(real_trace[i].line),
                  std::string(head_trace[i].function) + ":" + std::to_string(head_trace[i].line))
            << "draw " << i;
    // ...and the same world, but for the unit the panel last showed under the mouse.
    EXPECT_TRUE(is_unit_defined(w, w.panel_unit) || w.panel_unit == NO_UNIT);
    start->panel_unit = w.panel_unit;
    EXPECT_EQ(hash_world(w), hash_world(*start));
    const auto mine = saved_world_items(w), theirs = saved_world_items(*start);
    for (size_t i = 0; i < mine.size() && i < theirs.size(); ++i)
        EXPECT_EQ(std::memcmp(mine[i].data, theirs[i].data, std::min(mine[i].size, theirs[i].size)), 0) << mine[i].name;
}

}  // namespace
