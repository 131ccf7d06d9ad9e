/*
 * Checks the geometry of the main screen and what the mouse does over it. The first two tests work
 * on plain values: a layout is computed from client size, back buffer size and hex measures, and
 * scroll directions are derived from that layout, the keypad and the map limits. The remaining
 * tests bring up a headless shell, send input through its message queue or call it directly, and
 * then read the status lines, cursor and window title it leaves behind.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "shell/layout.h"
#include "shell/status_lines.h"
#include "shell_fixture.h"

namespace {

TEST(ScreenLayout, RectanglesFollowTheClientArea)
{
    const ScreenLayout a = compute_screen_layout({800, 600}, {800, 600}, {});
    // The map area is the map panel less 14 pixels on each side: 8 + 14 = 22 and 624 - 28 = 596.
    // The panels also join up, as the status panel starts at 8 + 552 = 560 and the microview at 8
    // + 624 = 632.
    EXPECT_EQ(a.map_area, plat::Rect::xywh(22, 22, 596, 524));
    EXPECT_EQ(a.map_panel, plat::Rect::xywh(8, 8, 624, 552));
    EXPECT_EQ(a.status_panel, plat::Rect::xywh(8, 560, 784, 32));
    EXPECT_EQ(a.microview, plat::Rect::xywh(632, 400, 160, 160));
    EXPECT_EQ(a.unit_panel, plat::Rect::xywh(632, 8, 160, 110));
    EXPECT_EQ(a.microview_cells_origin, (plat::Point{646, 414}));
    EXPECT_EQ(a.control_panel_bottom, 358);
    EXPECT_EQ(a.origin, (plat::Point{0, 0}));

    const ScreenLayout b = compute_screen_layout({1024, 700}, {1152, 864}, {40, 44, 51});
    // The map area takes up the whole growth of the client, 224 pixels in width and 100 in height.
    // The counts are of whole cells: 820 / 40 gives 20 columns and 624 / 44 gives 14 rows.
    EXPECT_EQ(b.map_area, plat::Rect::xywh(22, 22, 820, 624));
    EXPECT_EQ(b.view_columns, 20);
    EXPECT_EQ(b.view_rows, 14);
    EXPECT_EQ(b.hex_tile_overhang, 11);

    // A client larger than the back buffer is laid out as the back buffer, centred.
    const ScreenLayout c = compute_screen_layout({900, 700}, {800, 600}, {});
    EXPECT_EQ(c.client_size, (plat::Size{800, 600}));
    // Half of the surplus on each axis, (900 - 800) / 2 and (700 - 600) / 2. The rectangles
    // include this origin, so the map area's left edge is 22 + 50 = 72.
    EXPECT_EQ(c.origin, (plat::Point{50, 50}));
    EXPECT_EQ(c.map_area.left, 72);

    // Edge cells of the 3 x 3 grid: a = 632 / 3 + 1 = 211, b = 600 / 3 + 1 = 201, corners inclusive.
    EXPECT_EQ(a.strips[0], (Box{211, 0, 422, 201}));
    EXPECT_EQ(a.strips[3], (Box{422, 402, 633, 603}));
    EXPECT_EQ(a.strips[7], (Box{0, 0, 211, 201}));
}

// Directions run clockwise from 0 for north to 7 for north-west, and 8 means no scrolling. The
// same numbers index the layout's strips.
TEST(ScrollDirection, MouseCellsKeypadAndEdgeLimits)
{
    const ScreenLayout l = compute_screen_layout({800, 600}, {800, 600}, {});
    struct Case {
        plat::Point mouse;
        int want;
    };
    const Case cases[] = {
        {{300, 5}, 0}, {{630, 5}, 1}, {{631, 300}, 2}, {{631, 598}, 3}, {{300, 598}, 4}, {{5, 598}, 5},
        {{5, 300}, 6}, {{5, 5}, 7},   {{300, 300}, 8}, {{22, 22}, 8},   {{700, 300}, 8},  // outside the scroll frame
        {{211, 5}, 7},  // on the boundary of north and north-west: the later one wins
        {{5, 201}, 7},  // west and north-west share the row
    };
    for (const Case& c : cases)
        EXPECT_EQ(scroll_direction_at(l, c.mouse), c.want) << c.mouse.x << "," << c.mouse.y;
    // Indexed by the digit, laid out as on the keypad: 8 is up and gives 0, 9 gives 1, 1 gives 5.
    // The digits 0 and 5 have no direction and give 8.
    const int keypad[10] = {8, 5, 4, 3, 6, 8, 2, 7, 0, 1};
    for (int d = 0; d <= 9; ++d)
        EXPECT_EQ(keypad_direction(d), keypad[d]) << d;

    // The view stands at the left limit, column -2, with room above and below. A diagonal loses
    // only its blocked half, so north-west becomes north and south-west becomes south, while plain
    // west becomes 8.
    const ScrollLimits left{-2, 10, 99, 99, 15, 12};
    EXPECT_EQ(limit_scroll_direction(keypad_direction(7), left), 0);
    EXPECT_EQ(limit_scroll_direction(6, left), 8);
    EXPECT_EQ(limit_scroll_direction(5, left), 4);
    const ScrollLimits corner{-2, -2, 99, 99, 15, 12};
    EXPECT_EQ(limit_scroll_direction(7, corner), 8);
    EXPECT_EQ(limit_scroll_direction(1, corner), 2);
    // The limits come from map size less view size plus one: 99 - 15 + 1 = 85 and 99 - 12 + 1 =
    // 88. A position already past them must be blocked just like one standing on them.
    const ScrollLimits bottom_right{86, 89, 99, 99, 15, 12};  // beyond right (85) and bottom (88)
    EXPECT_EQ(limit_scroll_direction(3, bottom_right), 8);
    EXPECT_EQ(limit_scroll_direction(2, bottom_right), 8);
    EXPECT_EQ(limit_scroll_direction(1, bottom_right), 0);
    EXPECT_EQ(limit_scroll_direction(5, bottom_right), 6);
}

struct StatusTest : ShellTest {
    void SetUp() override { bring_up(); }
    void move(int x, int y)
    {
        backend.queue().post(plat::msg::mouse_move, 0, plat::pack_point({x, y}));
        drain();
    }
};

TEST_F(StatusTest, LinesAreRedrawnOnlyWhenTheirTextChanges)
{
    const plat::Point b = s.start_buttons;
    move(b.x + 2, b.y + 2);
    EXPECT_EQ(s.help_line, "Click here to play a new game.");
    EXPECT_EQ(s.current_cursor, plat::CursorId::finger);
    const size_t presents = backend.presents().size();
    // Another point on the same button: the text is unchanged, so nothing may be presented again.
    move(b.x + 20, b.y + 20);
    EXPECT_EQ(backend.presents().size(), presents);

    // A key empties both lines and sets the arrow until the mouse moves.
    backend.queue().post(plat::msg::key_down, plat::key::enter);
    drain();
    EXPECT_EQ(s.help_line, "");
    EXPECT_EQ(s.message_line, "");
    EXPECT_EQ(s.current_cursor, plat::CursorId::arrow);
    // The same point as before the key. The help must return although the mouse has not gone
    // anywhere new.
    move(b.x + 20, b.y + 20);
    EXPECT_EQ(s.help_line, "Click here to play a new game.");

    // Over another program's window: the arrow, and the texts stay as they were.
    backend.script().focus(false);
    backend.pump();
    move(5, 5);
    EXPECT_EQ(s.current_cursor, plat::CursorId::arrow);
    EXPECT_EQ(s.help_line, "Click here to play a new game.");
}

TEST_F(StatusTest, ModesWithoutTheirScreensYetShowNothingAndPlaybackLeavesTheCursor)
{
    move(s.start_buttons.x + 2, s.start_buttons.y + 2);
    game_settings().program_mode = PROGRAM_MODE_PLAYBACK;
    move(20, 20);
    EXPECT_EQ(s.help_line, "");
    EXPECT_EQ(s.message_line, "");
    // Still the finger set over the start button, since playback empties the texts but does not
    // touch the cursor.
    EXPECT_EQ(s.current_cursor, plat::CursorId::finger);
    game_settings().program_mode = PROGRAM_MODE_FORCE_EDITOR;
    move(21, 21);
    EXPECT_EQ(s.current_cursor, plat::CursorId::null_pointer);
    // The map screens give their help.
    const plat::Rect& sp = s.layout.status_panel;
    for (int mode : {0, 1, 3}) {
        game_settings().program_mode = mode;
        move(sp.left + sp.width() / 2, sp.top + 5 + mode);
        EXPECT_EQ(s.current_cursor, plat::CursorId::null_pointer) << mode;
        EXPECT_EQ(s.message_line, "This is the information panel.") << mode;
    }
}

TEST_F(StatusTest, TheTitleIsBoundedAndMarksAPbemGame)
{
    std::memset(s.world->header.title, 'T', sizeof s.world->header.title);  // no terminator
    s.world->session.play_mode = 121;
    game_settings().program_mode = PROGRAM_MODE_GAME;
    set_main_window_title(s);
    // The array holds no zero byte, so a plain string copy would run on into the memory behind it.
    // The fixed length shows that reading stops at a bound.
    EXPECT_EQ(backend.title().size(), 131u);
    EXPECT_EQ(backend.title().rfind("Gravenholt, Ashfall - TTT", 0), 0u);
    std::snprintf(s.world->header.title, sizeof s.world->header.title, "%s", "Border Crossing");
    set_main_window_title(s);
    EXPECT_EQ(backend.title(), "Gravenholt, Ashfall - Border Crossing (PBEM)");
    // The play mode is still 121, so the mark depends on the program mode too.
    game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;
    set_main_window_title(s);
    EXPECT_EQ(backend.title(), "Gravenholt, Ashfall - Border Crossing");
}

TEST_F(StatusTest, TheWaitCursorDoesNotNest)
{
    set_cursor(s, plat::CursorId::finger);
    set_busy_cursor(s, 1);
    set_busy_cursor(s, 1);
    EXPECT_EQ(s.current_cursor, plat::CursorId::wait);
    // One release undoes both requests and brings back the cursor from before the first. A further
    // release must not set any cursor, which the unchanged history shows.
    set_busy_cursor(s, 0);
    EXPECT_EQ(s.current_cursor, plat::CursorId::finger);
    const size_t sets = backend.cursor_history().size();
    set_busy_cursor(s, 0);
    EXPECT_EQ(backend.cursor_history().size(), sets);
    EXPECT_EQ(s.current_cursor, plat::CursorId::finger);
}

}  // namespace
