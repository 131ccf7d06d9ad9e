// A designer in the real window under Xvfb, in this process and wired as the program wires
// it: from the start screen into the editor, "Harrow Gap" opened, into deployment (the
// order-of-battle check passes), the first force's units removed and three of them placed
// by right clicks, back to the map and into deployment again, automatic ownership, the
// calendar's start date and the environment's hex scale changed, the scenario saved, changed
// once more and opened again: what was saved stands. The window is photographed with the
// calendar open and at the end (xvfb_deployment_calendar.png and xvfb_deployment_editor.png
// in the build's data). And the program itself: its deployment action button and its
// calendar box answer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "editor/calendar_editor.h"
#include "editor/deployment_mode.h"
#include "editor/environment_editor.h"
#include "editor/events_editor.h"
#include "editor/map_editor.h"
#include "platform/bmp.h"
#include "platform/files.h"
#include "screens/unit_orders_popup.h"
#include "screens/window_player.h"
#include "shell/control_panel.h"
#include "shell/layout.h"
#include "shell/map_view.h"
#include "shell/start_screen.h"
#include "shell/window_mailbox.h"
#include "shell/xvfb_session.h"
#include "world/calendar.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/oob_check.h"
#include "world/ownership.h"
#include "world/stacks.h"

namespace {

using plat::testing::run_tool;

// What the designer made, as the scenario holds it.
struct Deployed {
    std::vector<hex_pos> units;  // every unit's place, 999 off the map
    std::vector<uint8_t> owners;
    calendar_block calendar{};
    environment_block environment{};
    bool operator==(const Deployed& o) const
    {
        return units == o.units && owners == o.owners && std::memcmp(&calendar, &o.calendar, sizeof calendar) == 0 &&
               std::memcmp(&environment, &o.environment, sizeof environment) == 0;
    }
};

Deployed read_deployed(const World& w)
{
    Deployed d;
    for (int u = 0; u < MAX_UNITS; ++u)
        d.units.push_back(is_unit_alive(w, u, 1) ? hex_pos{w.units[u].x, w.units[u].y} : hex_pos{999, 999});
    for (int x = 0; x <= w.map_max_x; ++x)
        for (int y = 0; y <= w.map_max_y; ++y)
            d.owners.push_back(uint8_t(get_hex_owner(w, x, y)));
    d.calendar = w.calendar;
    d.calendar.current_turn = 0;
    d.environment = w.environment;
    return d;
}

TEST(DeploymentDesignerUnderX, DeploysSetsOwnershipCalendarAndEnvironmentSavesAndReloads)
{
    WindowPlayer window;
    const std::string why = window.start({1000, 700}, true, 1, false);
    if (why.rfind("skip: ", 0) == 0)
        GTEST_SKIP() << why.substr(6);
    ASSERT_EQ(why, "");
    // The editor's part of the program's wiring.
    install_map_editor();
    install_deployment_editor();
    install_events_editor();
    Shell& s = *window.shell;
    World& w = *s.world;
    game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
    paint_screen(s);
    const std::string sample = data_dir() + "/Scenarios/Harrow Gap.SCE";
    const std::string file = window.game.path() + "/Harrow Deployed.SCE";

    // The designer's questions are answered from a timer, so also while a box is open.
    Mailbox mail;
    window.backend->queue().set_timer(900, 20, [&](uint32_t) { mail.serve(); });
    std::atomic<bool> done{false}, give_up{false};
    std::string failed;
    Deployed saved, reloaded;
    std::vector<int> placed;

    std::thread designer([&] {
        const auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
        const auto xdo = [](std::vector<std::string> args) { return run_tool("xdotool", std::move(args)) == 0; };
        const auto ask = [&](const std::function<bool()>& f) { return mail.ask<bool>(f); };
        const auto screen = [&](const std::function<plat::Point()>& f) {
            const plat::Point p = mail.ask<plat::Point>(f);
            return mail.ask<plat::Point>([&] { return window.backend->window().client_to_screen(p); });
        };
        const auto click = [&](plat::Point p, const char* button) {
            xdo({"mousemove", std::to_string(p.x), std::to_string(p.y)});
            pause(200);
            xdo({"click", button});
            pause(400);
        };
        const auto key = [&](const std::string& k) {
            xdo({"key", k});
            pause(300);
        };
        const auto type = [&](const std::string& text) {
            xdo({"type", "--delay", "30", text});
            pause(300);
        };
        const auto shot = [&](const std::string& name) {
            if (const auto p = xvfb_session::screen_area(window.x.display(), window.game, 0, 0, 1024, 768))
                plat::write_png(*p, data_dir() + "/" + name + ".png");
        };
        // Does `act` until `reached` holds, at most `tries` times.
        const auto until = [&](const char* what, const std::function<bool()>& reached, const std::function<void()>& act,
                               int tries = 5) {
            for (int i = 0; i < tries && failed.empty() && !give_up; ++i) {
                if (ask(reached))
                    return;
                act();
                pause(300);
            }
            if (failed.empty() && !ask(reached)) {
                failed = what;
                shot("xvfb_deployment_failed");
            }
        };
        const auto file_name = [&](const std::string& path) {
            key("End");
            xdo({"key", "--repeat", "90", "--delay", "5", "BackSpace"});
            type(path);
            key("Return");
            pause(800);
        };
        const auto hex = [&](hex_pos h) {
            return screen([&, h] {
                int sx = 0, sy = 0;
                get_hex_screen_position(h.x, h.y, sx, sy);
                return plat::Point{sx + s.display->hex_tile_width / 2, sy + s.display->hex_tile_height / 2};
            });
        };
        const auto centre = [&](const std::function<plat::Rect()>& f) {
            return screen([&] {
                const plat::Rect r = f();
                return plat::Point{r.left + r.width() / 2, r.top + r.height() / 2};
            });
        };
        const auto mode_is = [&](int m) { return [&, m] { return game_settings().program_mode == m; }; };

        pause(1000);
        until("open the editor", mode_is(PROGRAM_MODE_MAP_EDITOR), [&] {
            click(screen([&] { return plat::Point{s.start_buttons.x + 37 * 4 + 12, s.start_buttons.y + 12}; }), "1");
        });
        until(
            "open the sample",
            [&] {
                return std::string(field_text(w.header.title)) == "Harrow Gap" && is_order_of_battle_complete(w, 0);
            },
            [&] {
                key("alt+f");
                key("o");
                file_name(sample);
            },
            3);
        // Go, Deployment: the order-of-battle check lets the designer in.
        until("enter deployment", mode_is(PROGRAM_MODE_DEPLOYMENT), [&] {
            key("alt+g");
            key("d");
        });
        until(
            "remove the first force's units",
            [&] {
                for (int u = 0; u < UNITS_PER_FORCE; ++u)
                    if (is_unit_alive(w, u, 1))
                        return false;
                return true;
            },
            [&] {
                key("alt+e");
                key("r");
                key("1");
            },
            3);
        // Three units placed by right clicks on free land in the view.
        for (int i = 0; i < 3 && failed.empty(); ++i) {
            int unit = NO_UNIT;
            hex_pos to{0, 0};
            mail.ask<bool>([&] {
                unit = w.current_unit;
                const ViewSettings& v = view_settings();
                for (int x = v.view_origin[0] + 2 + 3 * i; x < v.view_origin[0] + s.layout.view_columns - 2; ++x)
                    for (int y = v.view_origin[1] + 2; y < v.view_origin[1] + s.layout.view_rows - 2; ++y)
                        if (to.x == 0 && get_hex_top_unit(w, x, y) == NO_UNIT && is_hex_land(w, x, y) &&
                            can_place_unit_at(w, x, y, unit))
                            to = {x, y};
                return true;
            });
            if (to.x == 0) {
                failed = "find a free hex";
                break;
            }
            until(
                "place a unit", [&] { return w.units[unit].x == to.x && w.units[unit].y == to.y; },
                [&] { click(hex(to), "3"); });
            placed.push_back(unit);
        }
        // To the map and back: the check passes with the units placed.
        until("back to the map", mode_is(PROGRAM_MODE_MAP_EDITOR), [&] {
            key("alt+g");
            key("m");
        });
        until("deployment again", mode_is(PROGRAM_MODE_DEPLOYMENT), [&] {
            key("alt+g");
            key("d");
        });
        until(
            "set automatic ownership", [&] { return s.message_line == "Automatic ownership calculation is complete."; },
            [&] {
                key("alt+e");
                key("a");
                key("1");
                pause(500);
            },
            3);
        // The calendar: start year 1905, day 31 (September has 30).
        const plat::Point o = calendar_editor_origin(s.layout.client_size);
        until(
            "set the start date", [&] { return w.calendar.start_year == 4 && w.calendar.start_day == 29; },
            [&] {
                key("alt+s");
                key("c");
                pause(300);
                click(centre([&] { return calendar_row_rect(o, CALENDAR_ROW_START_YEAR); }), "1");
                xdo({"key", "--repeat", "6", "--delay", "20", "BackSpace"});
                type("1905");
                key("Return");
                click(centre([&] { return calendar_row_rect(o, CALENDAR_ROW_START_DAY); }), "1");
                xdo({"key", "--repeat", "6", "--delay", "20", "BackSpace"});
                type("31");
                key("Return");
                // Over the turn length the message line shows the start date.
                const plat::Point row = centre([&] { return calendar_row_rect(o, CALENDAR_ROW_TURN_LENGTH); });
                xdo({"mousemove", std::to_string(row.x), std::to_string(row.y)});
                pause(600);
                shot("xvfb_deployment_calendar");
                key("Escape");
            },
            3);
        // The environment: the hex scale one step on.
        int32_t scale = 0;
        mail.ask<bool>([&] {
            scale = w.environment.hex_scale;
            return true;
        });
        const plat::Point e = environment_editor_origin(s.layout.client_size);
        until(
            "change the hex scale", [&] { return w.environment.hex_scale != scale; },
            [&] {
                key("alt+s");
                key("e");
                pause(300);
                click(centre([&] { return environment_row_rect(e, ENVIRONMENT_ROW_HEX_SCALE); }), "1");
                key("Escape");
            },
            3);
        until(
            "save the scenario", [&] { return plat::file_exists(file) && w.unsaved_changes == 0; },
            [&] {
                key("alt+f");
                key("a");
                file_name(file);
            },
            3);
        mail.ask<bool>([&] {
            saved = read_deployed(w);
            return true;
        });
        // One more change, then the saved scenario opened again ("Open" in the question).
        until(
            "change the turn length", [&] { return w.unsaved_changes == 1; },
            [&] {
                key("alt+s");
                key("c");
                pause(300);
                click(centre([&] { return calendar_row_rect(o, CALENDAR_ROW_TURN_LENGTH); }), "1");
                key("Escape");
            },
            3);
        until(
            "open the saved scenario",
            [&] { return w.unsaved_changes == 0 && w.calendar.turn_length == saved.calendar.turn_length; },
            [&] {
                key("alt+f");
                key("o");
                key("3");
                file_name(file);
            },
            3);
        mail.ask<bool>([&] {
            reloaded = read_deployed(w);
            return true;
        });
        xdo({"mousemove", "5", "5"});
        pause(500);
        done = true;
    });

    window.run_until(done, std::chrono::seconds(180));
    const bool finished = done;
    give_up = true;  // the designer stops at its next step; its questions are still answered
    window.run_until(done, std::chrono::seconds(60));
    designer.join();
    ASSERT_TRUE(finished) << "the designer did not finish: " << failed;
    ASSERT_EQ(failed, "");
    ASSERT_EQ(placed.size(), 3u);
    // What was made: three units placed, the owners automatic, the start 30 September 1905,
    // the scale changed; opened again, the scenario holds it all.
    for (const int u : placed)
        EXPECT_NE(saved.units[size_t(u)].x, 999) << u;
    const std::vector<uint8_t> automatic = compute_auto_ownership(w);
    for (int x = 0, i = 0; x <= w.map_max_x; ++x)
        for (int y = 0; y <= w.map_max_y; ++y, ++i)
            if (automatic[size_t(hex_index(x, y))] != 2) {
                ASSERT_EQ(saved.owners[size_t(i)], automatic[size_t(hex_index(x, y))]) << x << "," << y;
            }
    EXPECT_EQ(std::string(get_turn_date_text(w, 0, 1).c_str()), "September 30th, 1905");
    EXPECT_TRUE(reloaded == saved) << "the scenario opened again differs from the one saved";
    EXPECT_EQ(game_settings().program_mode, PROGRAM_MODE_DEPLOYMENT);

    // The window for review: the deployment screen with the possession view.
    paint_screen(s);
    if (const auto shot = xvfb_session::screen_area(window.x.display(), window.game, 0, 0, 1024, 768))
        plat::write_png(*shot, data_dir() + "/xvfb_deployment_editor.png");
}

struct ProgramDeploymentUnderX : ::testing::Test, xvfb_session::WindowUnderX {
    void SetUp() override
    {
        if (const std::string why = prepare(data_dir()); !why.empty())
            GTEST_SKIP() << why;
    }
    bool key(const std::string& k)
    {
        const bool ok = xvfb_session::xdo({"key", k});
        settle(300);
        return ok;
    }
    bool move_to(plat::Point p)
    {
        const auto a = at(p);
        const bool ok = xvfb_session::xdo({"mousemove", a[0], a[1]});
        settle(600);
        return ok;
    }
};

TEST_F(ProgramDeploymentUnderX, TheProgramsDeploymentButtonAndCalendarAnswer)
{
    ASSERT_TRUE(start());
    constexpr plat::Size client{632, 434};
    const plat::Point b = start_button_origin(client);
    ASSERT_TRUE(then_wait([&] { return click_at({b.x + 37 * 4 + 12, b.y + 12}); }));
    ASSERT_TRUE(then_wait([&] { return key("alt+f") && key("o"); }));
    ASSERT_TRUE(key("End") && xvfb_session::xdo({"key", "--repeat", "90", "--delay", "5", "BackSpace"}));
    ASSERT_TRUE(xvfb_session::xdo({"type", "--delay", "30", data_dir() + "/Scenarios/Harrow Gap.SCE"}));
    ASSERT_TRUE(then_wait([&] { return key("Return"); }));
    ASSERT_TRUE(then_wait([&] { return key("alt+g") && key("d"); }));
    // The action button: the mouse rests on it first, so that only the press changes the window.
    const ScreenLayout layout = compute_screen_layout(client, {1152, 864}, HexMetrics{});
    const plat::Point button{layout.right_column.left + 13 + 68, layout.unit_panel.top + 116 + 74 + 8};
    ASSERT_TRUE(move_to(button));
    EXPECT_TRUE(then_wait([&] { return click_at(button); })) << "the deployment action button did not answer";
    // The calendar box opens from the Scenario menu and closes by Esc.
    EXPECT_TRUE(then_wait([&] { return key("alt+s") && key("c"); })) << "the calendar did not open";
    EXPECT_TRUE(then_wait([&] { return key("Escape"); }));
    EXPECT_FALSE(run.wait(std::chrono::milliseconds(10)));  // still running
}

}  // namespace
