// A designer in the real window under Xvfb: from the start screen into the map editor on a
// new map; terrain, a river, a road and a rail line painted from the palette in point and
// line modes; a place named through the right-click popup; the map's boundaries set; a top
// margin inserted and undone; the map saved, cleared and loaded back: it equals the one
// painted. The window is photographed at the end (xvfb_map_editor.png in the build's data).
// And the program itself: its start screen's editor button opens the map editor's panel,
// whose draw-mode button answers a click.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "editor/hex_operations.h"
#include "editor/map_editor.h"
#include "platform/bmp.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/sdl_backend.h"
#include "platform/test_tools.h"
#include "platform/x_server.h"
#include "shell/buttons.h"
#include "shell/layout.h"
#include "shell/main_window.h"
#include "shell/map_view.h"
#include "shell/shell.h"
#include "shell/shell_services.h"
#include "shell/start_screen.h"
#include "shell/startup.h"
#include "shell/window_mailbox.h"
#include "shell/xvfb_session.h"
#include "test_environment.h"
#include "world/geometry.h"
#include "world/map.h"

extern char** environ;

namespace {

using plat::testing::run_tool;
using plat::testing::TempDir;
using plat::testing::XServer;

// A copy of the map taken out of the World, so that clearing and reloading the live map cannot
// change what was recorded. The comparison takes its byte counts from the left side alone, so both
// sides must come from read_map, which fills the two vectors to fixed lengths.
struct MapState {
    std::vector<hex_cell> hexes;
    std::vector<place_name> names;
    int max_x = 0, max_y = 0;
    bool operator==(const MapState& o) const
    {
        // Whole records are compared byte by byte, so a difference in a field that no check below
        // names still counts.
        return max_x == o.max_x && max_y == o.max_y &&
               std::memcmp(hexes.data(), o.hexes.data(), hexes.size() * sizeof(hex_cell)) == 0 &&
               std::memcmp(names.data(), o.names.data(), names.size() * sizeof(place_name)) == 0;
    }
};

MapState read_map(const World& w)
{
    // The full arrays are copied whatever the boundaries are, so cells outside a 60 by 40 map take
    // part in the comparison too.
    return {{w.map_hexes, w.map_hexes + MAP_CELLS}, {w.place_names, w.place_names + PLACE_NAME_COUNT}, w.map_max_x,
            w.map_max_y};
}

TEST(MapDesignerUnderX, PaintsAMapSavesItAndLoadsItBackTheSame)
{
    // Declared first so that it is destroyed last, after the backend whose window lives on this
    // display.
    XServer x;
    if (const std::string why = plat::testing::start_x_session(x, true); !why.empty())
        GTEST_SKIP() << why;
    // Both variables must be set before the backend is created, because SDL chooses its drivers
    // when it starts. The x11 driver gives a real window for xdotool to act on, and the dummy one
    // needs no sound device.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // These three are reached through accessors and outlive a test, so they are put back to their
    // defaults before the shell reads them.
    game_settings() = GameSettings{};
    view_settings() = ViewSettings{};
    loop_state() = LoopState{};

    std::string error;
    // The window title is also the key by which xdotool and window_origin find the window further
    // down; the strings must stay the same.
    auto backend = plat::create_sdl_backend({"Gravenholt, Ashfall", {632, 434}, 20}, &error);
    ASSERT_TRUE(backend) << error;
    plat::RecordingProcesses processes;
    TempDir game;
    Shell s(*backend, processes);
    // A message box is answered at once with ok, since nothing in the designer's steps would click
    // it away.
    s.system_box = [](const std::string&, plat::BoxButtons, plat::BoxIcon) { return plat::box_result::ok; };
    s.dirs.game_directory = game.path();
    s.dirs.cd_directory = data_dir() + "/";
    s.dirs.install_paths_found = 1;
    s.config.intro_option = 1;
    ShellServices services(s);
    install_map_editor();
    plat::MessageQueue& q = backend->queue();
    // The handler goes in before the display is set up, so messages dispatched from here on reach
    // main_window_proc with this Shell.
    q.set_window_proc([&s](const plat::Msg& m) { return main_window_proc(s, m); });
    ASSERT_EQ(init_display(s, plat::ShowCmd::normal, 1), 1);
    game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
    paint_screen(s);
    World& w = *s.world;

    Mailbox mail;
    // The loop further down serves the mailbox too, but it cannot do so while a handler runs a
    // message loop of its own inside dispatch. The timer keeps the designer's questions answered
    // then.
    q.set_timer(900, 20, [&](uint32_t) { mail.serve(); });
    // Set by the designer's thread and polled by the main one, hence atomic. The string and the
    // two snapshots below are plain because they are read for the checks after the join.
    std::atomic<bool> done{false};
    std::string failed;  // what the designer could not do
    MapState painted, loaded;

    // The designer needs a thread of its own because the main thread must keep pumping messages
    // for the clicks to have an effect. It acts through X input and looks at the world and the
    // shell through the mailbox.
    std::thread designer([&] {
        const auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
        // The callers below ignore the result: a lost click or key shows up when the state that
        // until waits for does not come.
        const auto xdo = [](std::vector<std::string> args) { return run_tool("xdotool", std::move(args)) == 0; };
        const auto ask = [&](const std::function<bool()>& f) { return mail.ask<bool>(f); };
        // Client points on the screen: the window's place as X has it (SDL does not hear of a
        // move without a window manager), below the menu strip.
        plat::Point origin{0, 0};
        // The origin is captured by reference, so points worked out after the window has been
        // moved use its new place. With the origin at (0, 0), client point (10, 30) becomes screen
        // point (10, 50).
        const auto screen = [&](const std::function<plat::Point()>& f) {
            const plat::Point p = mail.ask<plat::Point>(f);
            return plat::Point{origin.x + p.x, origin.y + 20 + p.y};
        };
        // The pause between moving and pressing lets the window take in the new pointer position
        // first. Button "1" is the left one and "3" the right one.
        const auto click = [&](plat::Point p, const char* button) {
            xdo({"mousemove", std::to_string(p.x), std::to_string(p.y)});
            pause(150);
            xdo({"click", button});
            pause(350);
        };
        const auto key = [&](const std::string& k) {
            xdo({"key", k});
            pause(300);
        };
        const auto type = [&](const std::string& text) {
            xdo({"type", "--delay", "40", text});
            pause(300);
        };
        // Does `act` until `reached` holds, at most `tries` times.
        const auto until = [&](const char* what, const std::function<bool()>& reached, const std::function<void()>& act,
                               int tries = 6) {
            // The state is asked before each act, so a step already in effect costs no click. Once
            // a step has failed, the later ones return without acting, and the first failure is
            // the one reported.
            for (int i = 0; i < tries && failed.empty(); ++i) {
                if (ask(reached))
                    return;
                act();
            }
            // The last act has not been checked inside the loop, so the state is asked once more.
            // With three tries that makes at most three acts and four questions.
            if (failed.empty() && !ask(reached)) {
                failed = what;
                // The screen as it was, to see why.
                if (const auto shot = xvfb_session::screen_area(x.display(), game, 0, 0, 1024, 768))
                    plat::write_png(*shot, data_dir() + "/xvfb_map_editor_failed.png");
            }
        };
        // Half a tile is added to the hex's corner to hit its middle. The position is asked for
        // anew on each call, so it follows any scrolling or resizing since the last one.
        const auto hex = [&](int hx, int hy) {
            return screen([&] {
                int sx = 0, sy = 0;
                get_hex_screen_position(hx, hy, sx, sy);
                return plat::Point{sx + s.display->hex_tile_width / 2, sy + s.display->hex_tile_height / 2};
            });
        };
        const auto button = [&](int b) {
            return screen([&] {
                const plat::Rect r = map_editor_button_rect(s, b);
                return plat::Point{r.left + 12, r.top + 12};
            });
        };
        // Returns a predicate for until, holding the coordinates and kind by value because it is
        // used after this call has returned. Each kind is asked for separately, so one hex can
        // satisfy several: (9, 4) ends up with both hills and road.
        const auto terrain = [&](int hx, int hy, int kind) {
            return [&, hx, hy, kind] { return w.map_hexes[hex_index(hx, hy)].terrain(kind) != 0; };
        };
        // The palette shows the tile's position, then the tile is picked.
        const auto pick_tile = [&](int tile) {
            // Palette positions run three behind tile numbers past 34: tile 34 is at position 34
            // and tile 38 at position 35. Numbers 35 to 37 would fall on positions 32 to 34, which
            // belong to other tiles, so they must not be passed here.
            const int position = tile <= 34 ? tile : tile - 3;
            until(
                "scroll the palette",
                [&] {
                    const TerrainPalette& p = terrain_palette();
                    return position >= p.palette_offset && position <= p.last_palette_tile_shown;
                },
                [&] {
                    // The direction is chosen again before each click: with the palette starting
                    // at position 12, position 3 needs the back button, and one past the last tile
                    // shown needs forward. A long way may take many clicks, hence the twenty
                    // tries.
                    const bool back = ask([&] { return position < terrain_palette().palette_offset; });
                    click(button(back ? EDITOR_BUTTON_BACK : EDITOR_BUTTON_FORWARD), "1");
                },
                20);
            until(
                "pick a tile", [&] { return terrain_palette().editor_tile == tile; },
                [&] {
                    click(screen([&] {
                              const TerrainPalette& p = terrain_palette();
                              const ViewSettings& v = view_settings();
                              // The palette has three columns, the middle one half a row lower.
                              // The eighth tile shown has k = 7, so r = 2 and c = 1, and the click
                              // lands one and a half column pitches right of the origin and three
                              // row pitches below it.
                              const int k = position - p.palette_offset, r = k / 3, c = k % 3;
                              return plat::Point{p.origin.x + c * v.hex_column_pitch + v.hex_column_pitch / 2,
                                                 p.origin.y + r * v.hex_row_pitch +
                                                     (c == 1 ? v.hex_row_pitch / 2 : 0) + v.hex_row_pitch / 2};
                          }),
                          "1");
                });
        };
        // One button steps through the modes, so it is clicked until the wanted one comes round,
        // without relying on their order.
        const auto mode = [&](int m) {
            until(
                "set the draw mode", [&] { return map_editor_state().draw_mode == m; },
                [&] { click(button(EDITOR_BUTTON_MODE), "1"); }, 10);
        };
        // Lays the first hex in point mode, then clicks the far end in line mode. It leaves line
        // mode on.
        const auto paint_line = [&](int tile, hex_pos from, hex_pos to) {
            pick_tile(tile);
            mode(DRAW_POINT);
            // The start must not carry this tile already, or until would return without the click
            // that begins the line.
            until("paint the line's start", terrain(from.x, from.y, tile), [&] { click(hex(from.x, from.y), "1"); });
            mode(DRAW_LINE);
            until("paint the line", terrain(to.x, to.y, tile), [&] { click(hex(to.x, to.y), "1"); });
        };

        pause(1000);
        // A roomier window, then the start screen's editor button.
        xdo({"search", "--name", "Gravenholt, Ashfall", "windowmove", "--sync", "%@", "0", "0"});
        // With --sync, xdotool waits for the new size to take effect. At the screen's corner, 1000
        // by 720 stays within the 1024 by 768 area that is photographed.
        xdo({"search", "--name", "Gravenholt, Ashfall", "windowsize", "--sync", "%@", "1000", "720"});
        pause(800);
        // Read after the move, because each later click is computed from it. If the window is not
        // found, the origin stays at (0, 0), where the window was asked to go.
        if (const auto o = xvfb_session::window_origin("Gravenholt, Ashfall", game))
            origin = *o;
        // The new map has 300 columns numbered from 0, hence 299. The click goes 37 * 4 + 12 = 160
        // pixels right of the first start button, which is 12 pixels into the fifth.
        until(
            "open the map editor",
            [&] { return game_settings().program_mode == PROGRAM_MODE_MAP_EDITOR && w.map_max_x == 299; },
            [&] { click(screen([&] { return plat::Point{s.start_buttons.x + 37 * 4 + 12, s.start_buttons.y + 12}; }),
                        "1"); });
        // Terrain: hills and forest as points.
        pick_tile(TERRAIN_HILLS);
        until("paint hills", terrain(9, 4, TERRAIN_HILLS), [&] { click(hex(9, 4), "1"); });
        pick_tile(TERRAIN_FOREST);
        until("paint forest", terrain(11, 5, TERRAIN_FOREST), [&] { click(hex(11, 5), "1"); });
        paint_line(TERRAIN_RIVER, {3, 2}, {3, 9});
        // This line runs over the hills at (9, 4), so the final checks also show that a road
        // leaves the terrain beneath it in place.
        paint_line(TERRAIN_ROAD, {5, 4}, {13, 4});
        paint_line(TERRAIN_RAIL, {5, 8}, {12, 10});
        pick_tile(TERRAIN_URBAN);
        // The rail line left line mode on; without this step the click on (8, 7) would not paint a
        // single point.
        mode(DRAW_POINT);
        until("paint a town", terrain(8, 7, TERRAIN_URBAN), [&] { click(hex(8, 7), "1"); });
        // A place name through the popup.
        until(
            "name a place", [&] { return find_place_name_at(w, 8, 7) != NO_PLACE_NAME; },
            [&] {
                // The right click opens the popup on the hex, and "n" chooses the entry that asks
                // for a name.
                click(hex(8, 7), "3");
                key("n");
                type("Kestrel Ford");
                key("Return");
            },
            3);
        // Boundaries: 60 columns, 40 rows.
        until(
            "set the boundaries", [&] { return w.map_max_x == 59 && w.map_max_y == 39; },
            [&] {
                // Driven by the keyboard alone: "1" and "2" open the entries for columns and rows,
                // and "3" finishes. Counts are typed but last indices are stored, so 60 and 40
                // give 59 and 39.
                key("alt+e");
                key("m");
                key("1");
                type("60");
                key("Return");
                key("2");
                type("40");
                key("Return");
                key("3");
            },
            3);
        // A top margin of 3, then undone.
        until(
            "insert a top margin", [&] { return w.map_max_y == 42; },
            [&] {
                // The arrow keys count menu entries, so these steps depend on the order of the
                // menu. Three rows on top of a last row of 39 give 42.
                key("alt+e");
                key("Up");
                key("Up");
                key("Right");
                key("t");
                type("3");
                key("Return");
            },
            3);
        // Waits for the old height and also for the undo to be used up. This has to come before
        // the snapshot, which must show the map without the margin.
        until(
            "undo the margin", [&] { return w.map_max_y == 39 && w.undo_available == 0; },
            [&] { click(button(EDITOR_BUTTON_UNDO), "1"); });
        // The copy is made while the main thread serves the mailbox, so no message changes the map
        // halfway through. The returned value merely tells the designer that it is done.
        mail.ask<bool>([&] {
            painted = read_map(w);
            return true;
        });
        // Save the map, clear it, open the file again.
        const std::string file = game.path() + "/painted.MAL";
        until(
            "save the map", [&] { return plat::file_exists(file); },
            [&] {
                key("alt+f");
                key("v");
                key("End");
                // Going to the end and erasing up to 80 characters empties the name field of any
                // suggestion, so the full path typed next stands alone.
                xdo({"key", "--repeat", "80", "BackSpace"});
                type(file);
                key("Return");
                pause(500);
            },
            3);
        // Both the size and the place name must be gone. Otherwise the load below could seem to
        // work on a map that had never left memory.
        until(
            "clear the map", [&] { return w.map_max_x == 299 && find_place_name_at(w, 8, 7) == NO_PLACE_NAME; },
            [&] {
                key("alt+e");
                key("l");
                pause(500);
            },
            3);
        // Clearing set the last column to 299, so 59 shows that the saved file's boundaries have
        // come back.
        until(
            "open the map", [&] { return w.map_max_x == 59; },
            [&] {
                key("alt+f");
                key("p");
                key("End");
                xdo({"key", "--repeat", "80", "BackSpace"});
                type(file);
                key("Return");
                pause(800);
            },
            3);
        mail.ask<bool>([&] {
            loaded = read_map(w);
            return true;
        });
        xdo({"mousemove", "5", "5"});
        pause(500);
        // Set after the last question to the mailbox, because the main loop stops serving once it
        // sees this.
        done = true;
    });

    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(150);
    // Pumps messages and answers the mailbox until the designer is done or the 150 seconds are
    // over. The short wait at the end brings the loop back to the mailbox even when no window
    // event arrives.
    while (!done && std::chrono::steady_clock::now() < until) {
        plat::Msg m;
        while (q.peek(m, 0, 0, true)) {
            q.translate(m);
            q.dispatch(m);
        }
        mail.serve();
        backend->wait(20);
    }
    ASSERT_TRUE(done) << "the designer did not finish";
    // Joined before the failure text and the snapshots are read, since the other thread writes or
    // fills them.
    designer.join();
    // A step named here caused the later ones to be skipped, so failures further down may merely
    // follow from it.
    EXPECT_EQ(failed, "");
    // What was painted is in the map.
    const auto has = [&](int hx, int hy, int kind) { return w.map_hexes[hex_index(hx, hy)].terrain(kind) != 0; };
    // The live world now holds the map read back from the file, so these checks cover saving and
    // loading as well as painting.
    EXPECT_TRUE(has(9, 4, TERRAIN_HILLS) && has(11, 5, TERRAIN_FOREST));
    for (int y = 2; y <= 9; ++y)
        EXPECT_TRUE(has(3, y, TERRAIN_RIVER)) << y;
    for (int x = 5; x <= 13; ++x)
        EXPECT_TRUE(has(x, 4, TERRAIN_ROAD)) << x;
    // The rail line runs aslant, so its two ends are checked and not a fixed path between them.
    EXPECT_TRUE(has(5, 8, TERRAIN_RAIL) && has(12, 10, TERRAIN_RAIL));
    EXPECT_EQ(std::string(get_location_text(w, 8, 7)), "8,7 (Kestrel Ford)");
    // Both boundaries in one number: 59 * 1000 + 39.
    EXPECT_EQ(w.map_max_x * 1000 + w.map_max_y, 59039);
    EXPECT_TRUE(loaded == painted) << "the map loaded back differs from the one painted";

    // The window for review, scrolled to what was painted (the boundaries centred the view).
    view_settings().view_origin[0] = view_settings().view_origin[1] = 0;
    paint_screen(s);
    if (const auto shot = xvfb_session::screen_area(x.display(), game, 0, 0, 1024, 768))
        plat::write_png(*shot, data_dir() + "/xvfb_map_editor.png");
}

// Here the program is a process of its own whose state cannot be asked for, so the test clicks at
// computed places and judges the outcome by the pixels on the screen.
TEST(MapDesignerUnderX, TheProgramOpensTheMapEditorFromTheStartScreen)
{
    using namespace xvfb_session;
    const std::string program = data_dir() + "/../shell/program/ashfall";
    if (::access(program.c_str(), X_OK) != 0)
        GTEST_SKIP() << "the program is not built";
    XServer x;
    if (const std::string why = plat::testing::start_x_session(x, true); !why.empty())
        GTEST_SKIP() << why;
    TempDir game;
    write_game_registry(game, data_dir() + "/");
    Program run;
    const std::optional<plat::Point> origin = start_program(run, x.display(), game, {program, "nointro"});
    ASSERT_TRUE(origin);
    constexpr int menu = 20;
    // The start buttons and the panel are placed from this size, so it must be the size the
    // program's window opens with.
    const plat::Size client{632, 434};
    const auto at = [&](plat::Point p) { return std::vector<std::string>{std::to_string(origin->x + p.x),
                                                                        std::to_string(origin->y + menu + p.y)}; };
    const auto click = [&](plat::Point p) {
        const auto a = at(p);
        xdo({"mousemove", a[0], a[1]});
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        xdo({"click", "1"});
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
    };
    std::string error;
    const auto sheet = plat::load_bmp_file(data_dir() + "/graphics/standardbuttons256.bmp", &error);
    ASSERT_TRUE(sheet) << error;
    // The draw-mode button's face as the screen shows it, against an icon of the sheet.
    const ScreenLayout layout = compute_screen_layout(client, {1152, 864}, HexMetrics{});
    // This comes to 127 pixels right of the column's left edge and 95 below its top. The last 3
    // pixels of each skip the button's edge, matching the same inset on the sheet in the
    // comparison below.
    const plat::Point mode_button{layout.right_column.left + 13 + 37 * 3 + 3, layout.right_column.top + 92 + 3};
    const auto shows = [&](int icon) {
        const auto face = screen_area(x.display(), game, origin->x + mode_button.x, origin->y + menu + mode_button.y,
                                      19, 19);
        if (!face)
            return false;
        const plat::Point o = standard_icon_origin(icon);
        // One differing pixel is enough to say no. The mask drops the top byte of the sheet's
        // pixel, leaving the 24 colour bits to compare.
        for (int y = 0; y < 19; ++y)
            for (int x2 = 0; x2 < 19; ++x2)
                if (face->at(x2, y) != (sheet->at(o.x + 3 + x2, o.y + 3 + y) & 0xFFFFFF))
                    return false;
        return true;
    };
    const plat::Point b = start_button_origin(client);
    bool point = false;
    // The face is examined after each click and the loop stops at the first match, so a program
    // that is slow to answer gets up to six clicks.
    for (int i = 0; i < 6 && !point; ++i) {
        click({b.x + 37 * 4 + 12, b.y + 12});
        point = shows(5);
    }
    // Stops the test here, since without the panel there is no button for the second loop to
    // click.
    ASSERT_TRUE(point) << "the map editor's panel did not come";
    bool blob = false;
    for (int i = 0; i < 6 && !blob; ++i) {
        // Nine pixels past the 3-pixel inset, so 12 pixels inside the button.
        click({mode_button.x + 9, mode_button.y + 9});
        blob = shows(6);
    }
    EXPECT_TRUE(blob) << "the draw-mode button did not answer";
}

}  // namespace
