// A player on a real window under Xvfb, with the screens installed as the program installs
// them: from the start screen a new game of "Harrow Gap" (its calendar cut to four turns)
// with the computer as the second force, the scenario briefing, a game option, the battles
// the computer starts with their combat log and loss report, an attack of the player's own,
// the news and the situation briefing of each turn, and the end-of-scenario screen at the
// last turn. Screenshots of each screen go beside the build's data for review (flow_*.png).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/bmp.h"
#include "platform/test_tools.h"
#include "rules/attack_orders.h"
#include "screens/combat_report.h"
#include "screens/game_flow_screens.h"
#include "shell/buttons.h"
#include "shell/commands.h"
#include "shell/computer_poll.h"
#include "shell/config.h"
#include "shell/main_window.h"
#include "shell/map_view.h"
#include "shell/shell.h"
#include "shell/shell_services.h"
#include "shell/start_screen.h"
#include "shell/text.h"
#include "shell/view_centring.h"
#include "shell/xvfb_session.h"
#include "test_environment.h"
#include "window_player.h"
#include "world/calendar.h"
#include "world/geometry.h"
#include "world/headless_services.h"
#include "world/helpers.h"
#include "world/loader.h"
#include "world/oob.h"
#include "world/scenario_file.h"
#include "world/unit_types.h"

namespace {

using plat::testing::run_tool;
using plat::testing::TempDir;

enum class Screen { none, selection, options, situation, news, briefing, end_of_scenario, full_report, loss_report };
const char* const screen_names[] = {"none",     "selection", "options",     "situation",  "news",
                                    "briefing", "end",       "full_report", "loss_report"};

// The bold title of a centred w x h box, as the box draws it, is on the back buffer: its
// glyphs light and their outline black (the colours themselves follow the screen's palette).
bool shows_title(const Display& d, const std::string& title, int w, int h)
{
    const int n = int(title.size());
    w = std::clamp(w, std::min(8 * n + 16, 640), 640);
    const int x = (d.client_size.w - w) / 2 + w / 2 - 4 * n, y = (d.client_size.h - h) / 2 + 6;
    constexpr uint32_t none = 0x123456;
    plat::Surface text(8 * n, 8, none);
    draw_font_text(const_cast<Display&>(d), text, TEXT_BOLD, title, 0, 0);
    int glyph = 0;
    for (int ty = 0; ty < 8; ++ty)
        for (int tx = 0; tx < 8 * n; ++tx) {
            if (text.at(tx, ty) == none)
                continue;
            if (x + tx < 0 || y + ty < 0 || x + tx >= d.back_buffer.w || y + ty >= d.back_buffer.h)
                return false;
            const uint32_t shown = d.back_buffer.at(x + tx, y + ty), drawn = text.at(tx, ty);
            const auto light = [](uint32_t c) { return ((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) > 3 * 0x80; };
            if (drawn == 0 ? shown != 0 : light(shown) != light(drawn))
                return false;
            ++glyph;
        }
    return glyph > 0;
}

bool shows_icon(const Display& d, int x, int y, int icon)
{
    const plat::Point src = standard_icon_origin(icon);
    for (int k = 0; k < 25 * 25; ++k)
        if (d.back_buffer.at(x + k % 25, y + k / 25) != d.standard_button_sheet->at(src.x + k % 25, src.y + k / 25))
            return false;
    return true;
}

Screen screen_on(const Shell& s)
{
    const Display& d = *s.display;
    const World& w = *s.world;
    const std::string forces[2] = {std::string(format_forces_name(w, 0)), std::string(format_forces_name(w, 1))};
    if (shows_title(d, "SELECT NEW GAME - Harrow Gap", 612, 412) || shows_title(d, "SELECT NEW GAME", 612, 412))
        return Screen::selection;
    if (shows_title(d, "SET GAME OPTIONS", 368, 245))
        return Screen::options;
    if (shows_title(d, "SITUATION BRIEFING", 612, 412))
        return Screen::situation;
    if (shows_title(d, "NEWS SUMMARY - " + std::string(get_turn_date_text(w, w.current_turn(), 1)), 612, 412))
        return Screen::news;
    if (shows_title(d, "SCENARIO BRIEFING - Harrow Gap", 612, 412))
        return Screen::briefing;
    if (shows_title(d, "END OF SCENARIO", 612, 412))
        return Screen::end_of_scenario;
    for (const std::string& f : forces) {
        std::string title = "LOSS REPORT - " + f;
        for (char& c : title)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        if (shows_title(d, title, 612, 412))
            return Screen::loss_report;
    }
    const int h = int(combat_messages().size()) * 9 + 72;
    const int x0 = (d.client_size.w - 612) / 2, y0 = (d.client_size.h - h) / 2;
    if (shows_icon(d, x0 + 250, y0 + h - 37, 141) && shows_icon(d, x0 + 287, y0 + h - 37, 140) &&
        shows_icon(d, x0 + 324, y0 + h - 37, 0))
        return Screen::full_report;
    return Screen::none;
}

// What the player sees, published by a window timer from whatever loop runs.
struct Seen {
    std::atomic<int> screen{0};
    std::atomic<int> mode_icon{0};
    std::atomic<int> program_mode{4};
    std::atomic<int> force{0}, turn{0}, last_turn{0}, game_over{0}, computer_moving{0}, intelligence{0};
    std::atomic<int> full_report_height{72};
    // A unit of the player's that can assault the enemy next to it, on screen (x 0: none).
    std::atomic<int> attack_turn{-1};
    std::atomic<int> attacker_x{0}, attacker_y{0}, enemy_x{0}, enemy_y{0};
    std::atomic<uint64_t> rests{0};  // rounds of the main loop: the map is up without a box
};

// The first unit of the first force that can assault an enemy next to it, with the view
// centred on it: where both hexes lie on the screen.
void find_attack(Shell& s, Seen& seen)
{
    World& w = *s.world;
    seen.attacker_x = 0;
    for (int a = 0; a < UNITS_PER_FORCE; ++a) {
        if (!is_unit_alive(w, a, 1) || !is_ground_unit(w, a) || has_attack_orders(w, a))
            continue;
        const unit_record& u = w.units[a];
        for (int dir = 0; dir < 6; ++dir) {
            const hex_pos e = get_adjacent_hex(u.x, u.y, dir);
            if (!is_on_map(w, e.x, e.y) || get_unit_side(w.hex_stack_top[hex_index(e.x, e.y)]) != 1 ||
                !can_assault_hex(w, a, e.x, e.y))
                continue;
            centre_view_on_hex(*s.display, w, u.x, u.y);
            paint_screen(s);
            const auto on_screen = [&](int hx, int hy, std::atomic<int>& sx, std::atomic<int>& sy) {
                int x = 0, y = 0;
                get_hex_screen_position(hx, hy, x, y);
                sx = x + s.display->hex_tile_width / 2;
                sy = y + s.display->hex_tile_height / 2;
            };
            on_screen(e.x, e.y, seen.enemy_x, seen.enemy_y);
            on_screen(u.x, u.y, seen.attacker_x, seen.attacker_y);
            return;
        }
    }
}

TEST(GameFlowUnderX, ANewGameOfHarrowGapAgainstTheComputerToItsEnd)
{
    // The window on the start screen; the game is the player's to begin.
    WindowPlayer window;
    if (const std::string why = window.start({632, 434}, true, 2024, false); why.rfind("skip: ", 0) == 0)
        GTEST_SKIP() << why.substr(6);
    else
        ASSERT_EQ(why, "");
    Shell& s = *window.shell;
    plat::Backend* backend = window.backend.get();
    TempDir& game = window.game;
    // Wired further as the program is: the game-flow screens, the poll of the computer's
    // moves; the rules and the opponent's settings of a first start (the default configuration).
    install_game_flow_screens();
    install_computer_poll(s);
    const ConfigRecord defaults = default_configuration();
    for (int i = 0; i < GAME_OPTION_COUNT; ++i)
        s.world->game_options[i] = s.config.game_options[i] = defaults.game_options[i];
    s.world->po_intelligence = s.config.po_intelligence = defaults.po_intelligence;
    s.world->po_handicap = s.config.po_handicap = defaults.po_handicap;
    loop_state().nodelay_switch = 1;  // the battles' lines go by without their quarter-second waits
    // The two samples in the game's folder; Harrow Gap's calendar ends after its fourth turn
    // here, so that the game reaches its end in a test's time.
    std::filesystem::create_directories(game / "Scenarios");
    std::filesystem::copy_file(data_dir() + "/Scenarios/Border Crossing.SCE", game / "Scenarios/Border Crossing.SCE");
    {
        HeadlessServices quiet(false);
        install_services(&quiet);
        const int mode = game_settings().program_mode;
        game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;
        auto harrow = make_world();
        ASSERT_EQ(load_scenario_path(*harrow, data_dir() + "/Scenarios/Harrow Gap.SCE", SCENARIO_KIND_SCENARIO), 1);
        harrow->calendar.last_turn = 3;
        ASSERT_EQ(write_scenario_file_to(*harrow, game / "Scenarios/Harrow Gap.SCE", SCENARIO_KIND_SCENARIO), 1);
        game_settings().program_mode = mode;
        install_services(nullptr);
        install_notification_sink(window.services.get());
        install_decisions(window.services.get());
    }

    Seen seen;
    const plat::Point origin = backend->window().client_to_screen({0, 0});
    const plat::Size client = s.display->client_size;
    std::atomic<bool> done{false};
    bool unwound = false;
    backend->queue().set_timer(901, 50, [&](uint32_t) {
        // The player has finished (or given up): whatever screen is still open ends.
        if (done && !unwound) {
            unwound = true;
            backend->queue().post(plat::msg::destroy);
        }
        seen.screen = int(screen_on(s));
        seen.program_mode = game_settings().program_mode;
        World& w = *s.world;
        seen.force = w.current_force;
        seen.turn = w.current_turn();
        seen.last_turn = w.calendar.last_turn;
        seen.game_over = w.game_over;
        seen.computer_moving = loop_state().computer_moving;
        seen.intelligence = w.po_intelligence;
        seen.full_report_height = int(combat_messages().size()) * 9 + 72;
        const Display& d = *s.display;
        const int x0 = (d.client_size.w - 612) / 2, y0 = (d.client_size.h - 412) / 2;
        seen.mode_icon = 0;
        for (int icon = 117; icon <= 121; ++icon)
            if (shows_icon(d, x0 + 250, y0 + 344, icon))
                seen.mode_icon = icon;
    });

    // The player.
    const auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    const auto xdo = [](std::vector<std::string> args) { return run_tool("xdotool", std::move(args)) == 0; };
    const auto move = [&](plat::Point p) {
        xdo({"mousemove", std::to_string(origin.x + p.x), std::to_string(origin.y + p.y)});
        pause(200);
    };
    // Between actions the pointer rests on the unit panel: a box puts it into itself, and
    // left on the map's edge after the box goes it would scroll the map.
    const auto rest_pointer = [&] { move({545, 75}); };
    const auto click = [&](plat::Point p, const char* button = "1") {
        move(p);
        xdo({"click", button});
        pause(500);
        rest_pointer();
    };
    const auto key = [&](const char* k) {
        xdo({"key", k});
        pause(400);
        rest_pointer();
    };
    const auto until = [&](auto done, int seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done() && std::chrono::steady_clock::now() < end)
            pause(100);
        return done();
    };
    const auto at_rest = [&] {
        const uint64_t r = seen.rests;
        pause(300);
        return seen.rests > r + 2;
    };
    std::set<std::string> shots;  // the player's own until it is done
    const auto shot = [&](const char* name) {
        pause(300);
        if (const auto picture =
                xvfb_session::screen_area(window.x.display(), game, origin.x, origin.y - 20, client.w, client.h + 20))
            plat::write_png(*picture, data_dir() + "/flow_" + name + ".png");
        shots.insert(name);
    };
    const auto screen = [&] { return Screen(seen.screen.load()); };
    const int box_x = (client.w - 612) / 2, box_y = (client.h - 412) / 2;

    int intelligence_before = -1;
    bool attacked = false;           // the player's own attack was ordered
    std::vector<std::string> steps;  // what the player did, for a failure's message
    const auto t0 = std::chrono::steady_clock::now();
    const auto stamp = [&](const std::string& what) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
        steps.push_back(what + "@" + std::to_string(ms.count() / 100 / 10.0).substr(0, 5));
    };
    std::thread player([&] {
        pause(1000);
        // "New Game" on the start screen, then Harrow Gap, the computer as the second force, play.
        const plat::Point start = start_button_origin(client);
        until(at_rest, 20);
        until(
            [&] {
                if (screen() != Screen::selection)
                    click({start.x + 12, start.y + 12});
                return screen() == Screen::selection;
            },
            20);
        stamp("selection");
        for (int i = 0; i < 10 && !(seen.mode_icon == PLAY_MODE_COMPUTER_FORCE2 && screen() == Screen::selection);
             ++i) {
            click({box_x + 20 + 130, box_y + 40 + 19 + 9});  // the second row: Harrow Gap
            if (seen.mode_icon != PLAY_MODE_COMPUTER_FORCE2)
                click({box_x + 250 + 12, box_y + 344 + 12});  // the play mode
        }
        shot("selection");
        click({box_x + 324 + 12, box_y + 344 + 12});  // play
        stamp("play");

        bool briefing_read = false, option_set = false;
        intelligence_before = seen.intelligence;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(420);
        while (std::chrono::steady_clock::now() < deadline) {
            const Screen on = screen();
            if (on != Screen::none) {
                const std::string name = screen_names[int(on)];
                const bool first = !shots.count(name);
                if (first)
                    shot(name.c_str());
                stamp(name);
                if (on == Screen::options && !option_set) {
                    click({(client.w - 368) / 2 + 216 + 68, (client.h - 245) / 2 + 160 + 8});  // intelligence
                    option_set = seen.intelligence != intelligence_before;
                    continue;
                }
                if (on == Screen::full_report && first) {
                    const int h = seen.full_report_height;
                    click({box_x + 250 + 12, (client.h - h) / 2 + h - 37 + 12});  // the defender's losses
                    continue;
                }
                briefing_read = briefing_read || on == Screen::briefing;
                key("Escape");
                if (on == Screen::end_of_scenario)
                    break;
                continue;
            }
            if (seen.computer_moving) {
                // A box the computer's move brings up for the player takes Return.
                pause(1000);
                if (seen.computer_moving && screen() == Screen::none)
                    key("Return");
                continue;
            }
            if (!at_rest()) {
                if (!at_rest() && screen() == Screen::none && !seen.computer_moving) {
                    stamp("box");
                    key("1");  // a box: its first button (Begin, Yes, Continue)
                }
                continue;
            }
            if (seen.game_over || seen.program_mode != PROGRAM_MODE_GAME)
                continue;  // the end-of-scenario screen is on its way
            if (!briefing_read) {
                stamp("menu briefing");
                key("alt+r");
                key("b");
            } else if (!option_set) {
                stamp("menu options");
                key("alt+g");
                key("s");
            } else if (seen.force == 0 && !attacked && seen.attack_turn != seen.turn) {
                continue;  // the main loop looks for a unit that can attack this turn
            } else if (seen.force == 0 && !attacked && seen.attacker_x != 0) {
                // Select the unit, right-click the enemy: the attack popup's single unit
                // attack with its first emphasis.
                stamp("attack");
                click({seen.attacker_x, seen.attacker_y});
                click({seen.enemy_x, seen.enemy_y}, "3");
                key("s");
                key("Return");
                attacked = true;
            } else if (seen.force == 0) {
                stamp("end turn");
                key("e");
            }
        }
        done = true;
    });

    window.run_until(done, std::chrono::seconds(450), [&] {
        World& w = *s.world;
        if (game_settings().program_mode == PROGRAM_MODE_GAME && w.current_force == 0 && !w.game_over &&
            seen.attack_turn != w.current_turn() && !loop_state().computer_moving) {
            find_attack(s, seen);
            seen.attack_turn = w.current_turn();
        }
        ++seen.rests;
    });
    player.join();
    remove_computer_poll();
    backend->queue().kill_timer(901);

    std::string did;
    for (size_t i = steps.size() > 40 ? steps.size() - 40 : 0; i < steps.size(); ++i)
        did += steps[i] + " ";
    World& w = *s.world;
    EXPECT_TRUE(done);
    EXPECT_EQ(w.session.play_mode, PLAY_MODE_COMPUTER_FORCE2);
    EXPECT_EQ(w.computer_player, COMPUTER_FORCE2);
    EXPECT_NE(w.po_intelligence, intelligence_before) << "the game option was not set";
    EXPECT_EQ(w.game_over, 1) << did;
    EXPECT_GE(w.current_turn(), w.calendar.last_turn);
    EXPECT_TRUE(attacked) << "no unit of the player's ever stood next to an enemy it could attack";
    for (const char* name :
         {"selection", "situation", "news", "briefing", "options", "full_report", "loss_report", "end"})
        EXPECT_TRUE(shots.count(name)) << name << " was never seen; the player did: " << did;
    screen_decisions() = ScreenDecisions{};
    clear_combat_messages();
    clear_battle_losses();
    loop_state() = LoopState{};
}

}  // namespace
