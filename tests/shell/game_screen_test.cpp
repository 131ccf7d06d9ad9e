/*
 * Exercises the playing screen on a loaded scenario: control panel, unit panel, map help and
 * clicks, scrolling, and view options with the redraws they cause. The base fixture loads the
 * scenario, enters game mode and makes a living unit of force 0 current; a derived one also starts
 * a game, brings in the window's services and paints, so notifications lead to drawing. Tests
 * either set the mouse position directly or script input on the backend and then pump or drain it.
 * Results are read from the world, the global view settings, the returned texts, and digests of
 * back buffer rectangles. A digest only reflects what was drawn last, so state must be changed and
 * drawn before it is taken.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>

#include "rules/move_display.h"
#include "rules/movement.h"
#include "rules/turn.h"
#include "shell/buttons.h"
#include "shell/config.h"
#include "shell/control_panel.h"
#include "shell/end_turn.h"
#include "shell/hex_drawing.h"
#include "shell/map_help.h"
#include "shell/map_scroll.h"
#include "shell/map_view.h"
#include "shell/microview.h"
#include "shell/shell_services.h"
#include "shell/start_screen.h"
#include "shell/status_lines.h"
#include "shell/terrain_tiles.h"
#include "shell/unit_icons.h"
#include "shell/unit_panel.h"
#include "shell/view_centring.h"
#include "shell/view_options.h"
#include "shell_fixture.h"
#include "world/geometry.h"
#include "world/hex_weather.h"
#include "world/loader.h"
#include "world/map.h"
#include "world/mobility.h"
#include "world/oob.h"
#include "world/stacks.h"

namespace {

const std::string border_crossing = data_dir() + "/Scenarios/Border Crossing.SCE";

struct GameScreenTest : ShellTest {
    void SetUp() override
    {
        bring_up();
        ASSERT_EQ(load_scenario_path(*s.world, border_crossing, 0), 1);
        game_settings().program_mode = PROGRAM_MODE_GAME;
        World& w = *s.world;
        w.current_force = 0;
        // The lowest-numbered living unit becomes the current one. If there were none, the
        // assertion after the loop would fail, and a fatal failure in SetUp keeps the test body
        // from running.
        for (int u = 0; u < UNITS_PER_FORCE; ++u)
            if (is_unit_alive(w, u, 1)) {
                w.current_unit = u;
                break;
            }
        ASSERT_TRUE(is_unit_alive(w, w.current_unit, 1));
    }
    // Writes the position the display reads, without sending a mouse message. Help and hit tests
    // called directly see the new point at once, while anything that waits for input needs the
    // backend's script instead.
    void mouse_at(plat::Point p) { s.display->mouse_position = p; }
    // Grows the map area's bottom so that exactly `rows` button rows fit.
    void fit_rows(int rows) { s.layout.control_panel_bottom = control_panel_origin(s).y - 8 + 37 * rows; }
    // Makes a stack of `n` live units of force 0 in the current unit's hex, the current unit at `at`.
    std::vector<int> stack_of(int n, int at)
    {
        // The other members are the lowest-numbered living units of the force, wherever they
        // stand, so two calls with different sizes share members. With fewer than n - 1 candidates
        // the stack comes out smaller than asked.
        World& w = *s.world;
        const int cu = w.current_unit;
        const int x = w.units[cu].x, y = w.units[cu].y;
        std::vector<int> units;
        for (int u = 0; u < UNITS_PER_FORCE && int(units.size()) < n - 1; ++u)
            if (u != cu && is_unit_alive(w, u, 1))
                units.push_back(u);
        // The vector runs from top to bottom: stack_of(3, 2) gives two others and then the current
        // unit, stack_of(3, 0) puts the current unit first. The index must not exceed the number
        // of units gathered, or the insert position lies past the end.
        units.insert(units.begin() + at, cu);
        for (int u : units)
            remove_unit_from_hex(w, u);
        // Each unit is pushed onto the head of the hex's list, so the walk goes from the bottom up
        // and units[0] ends as the top. All of them were unlinked first, since a unit still linked
        // in its old hex would corrupt that list. Units already in this hex and not in the vector
        // stay below the new ones.
        for (int i = int(units.size()) - 1; i >= 0; --i) {
            w.units[units[i]].x = x;
            w.units[units[i]].y = y;
            // A reference, so that the assignment two lines on changes the map's own head entry.
            // The old head must go into next_in_hex before it is overwritten.
            int16_t& top = w.hex_stack_top[hex_index(x, y)];
            w.units[units[i]].next_in_hex = top;
            top = int16_t(units[i]);
        }
        return units;
    }
};

TEST_F(GameScreenTest, RowsInUseDecideWhatDrawsClicksAndHelps)
{
    struct Case {
        int rows, mode, in_use;
    };
    // In game mode the count follows the space and stops at 7, so room for 9 rows still gives 7.
    // Deployment uses 2 rows even when 7 would fit.
    for (const Case c : {Case{2, PROGRAM_MODE_GAME, 2}, Case{3, PROGRAM_MODE_GAME, 3}, Case{7, PROGRAM_MODE_GAME, 7},
                         Case{9, PROGRAM_MODE_GAME, 7}, Case{7, PROGRAM_MODE_DEPLOYMENT, 2}}) {
        game_settings().program_mode = c.mode;
        fit_rows(c.rows);
        draw_control_panel(s);
        EXPECT_EQ(control_panel_rows_in_use(s), c.in_use) << c.rows;
        // The first button of the row below the last in use gives no help; the last in use does.
        std::string help, message;
        plat::CursorId cursor{};
        // Buttons are numbered row by row, four to a row. With 2 rows in use the last button is 4
        // * 2 - 1 = 7, and button 8 is the first of the unused row below.
        mouse_at(control_panel_button_position(s, 4 * c.in_use - 1));
        get_control_panel_help(s, help, message, cursor);
        EXPECT_FALSE(help.empty()) << c.rows;
        // With all 7 rows in use there is no further row to point at. In the other cases help
        // still holds the text from the call above, so the empty result shows that the call clears
        // it.
        if (c.in_use < 7) {
            mouse_at(control_panel_button_position(s, 4 * c.in_use));
            get_control_panel_help(s, help, message, cursor);
            EXPECT_EQ(help, "") << c.rows;
        }
    }
}

TEST_F(GameScreenTest, OptionIconsFollowTheValuesAndUnlistedValuesDrawNothing)
{
    view_settings().weather_view = 2;
    EXPECT_EQ(option_button_icon(s, 13), 146);
    // Only 0 and 2 are reached by the weather button, so 1 is a value without an icon; the answer
    // for that is -1, and the drawing below has to leave the buffer alone.
    view_settings().weather_view = 1;  // no menu sets it
    EXPECT_EQ(option_button_icon(s, 13), -1);
    fit_rows(7);
    const plat::Point p = control_panel_button_position(s, 13);
    // The copy must be taken after the layout change and before the draw, because the comparison
    // covers every pixel of the back buffer.
    const plat::Surface before = snapshot();
    draw_option_button(s, 13, 1);
    EXPECT_EQ(s.display->back_buffer.px, before.px);  // not even the frame
    view_settings().place_names_view = 2;
    EXPECT_EQ(option_button_icon(s, 9), 98);
    view_settings().map_view_mode = 3;
    EXPECT_EQ(option_button_icon(s, 14), 133);

    // Cell (0, 2) during playback: the bases icon in a 3d view, nothing in a 2d view.
    game_settings().program_mode = PROGRAM_MODE_PLAYBACK;
    // map_view_mode is still 3 from the check above, which makes this the 3d case. Setting it to 0
    // below changes the answer to -1 although unit_bases_view stays 2.
    view_settings().unit_bases_view = 2;
    EXPECT_EQ(option_button_icon(s, 2), 130);
    view_settings().map_view_mode = 0;
    EXPECT_EQ(option_button_icon(s, 2), -1);
    (void)p;
}

TEST_F(GameScreenTest, OptionButtonsCycleAndSayTheirState)
{
    fit_rows(7);
    draw_control_panel(s);
    view_settings().place_names_view = 0;
    // Three presses go once round the cycle from 0: to 1, to 2 and back to 0. The last step checks
    // the wrap.
    for (int want : {1, 2, 0}) {
        run_control_panel_button(s, 9);
        EXPECT_EQ(view_settings().place_names_view, want);
    }
    // Weather has two states only, so a press goes from 0 straight to 2 and the next one back to
    // 0, never stopping at 1.
    view_settings().weather_view = 0;
    run_control_panel_button(s, 13);
    EXPECT_EQ(view_settings().weather_view, 2);
    EXPECT_EQ(s.message_line, "");  // the status line's own copy is kept by the status-line update
    EXPECT_EQ(get_view_option_text(s, 13), "Weather is currently visible.");
    run_control_panel_button(s, 13);
    EXPECT_EQ(view_settings().weather_view, 0);
    view_settings().airfields_view = 1;
    run_control_panel_button(s, 16);
    EXPECT_EQ(view_settings().airfields_view, 2);
    EXPECT_EQ(get_view_option_text(s, 16), "Airfields are currently floating.");
    // The button's notification carries a filter that depends on the button: 5 after the airfields
    // button, 7 after button 18. The recording services keep it, so last() returns the one from
    // the latest press.
    EXPECT_EQ(svc.last<RefreshMapView>()->filter, 5);
    run_control_panel_button(s, 18);
    EXPECT_EQ(svc.last<RefreshMapView>()->filter, 7);
    view_settings().supply_view = 2;
    EXPECT_EQ(get_view_option_text(s, 11), "Current supply view option: trace.");
    view_settings().map_view_mode = 1;
    EXPECT_EQ(get_view_option_text(s, 14), "The current mapview is small 2d mode.");
}

TEST_F(GameScreenTest, EndTurnButtonTextsAndTheQuestion)
{
    EXPECT_EQ(get_control_panel_button_help(s, 3), "Click here to end your turn.");
    // rfind with start position 0 can only match at the beginning, so this is a prefix test. The
    // rest of the message depends on the scenario.
    EXPECT_EQ(get_control_panel_button_message(s, 3).rfind("Current force : ", 0), 0u);
    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    EXPECT_EQ(get_control_panel_button_help(s, 3), "Click here to switch sides");
    EXPECT_EQ(confirm_end_turn(s), 1);  // no box outside a game
    game_settings().program_mode = PROGRAM_MODE_GAME;
    s.world->game_over = 1;
    EXPECT_EQ(confirm_end_turn(s), 1);
    s.world->game_over = 0;

    struct Case {
        const char* keys;
        int want;
    };
    // The keys are scripted to arrive 10 ms later, while the question is already waiting. Key 1
    // confirms and 2 declines; x is no answer, so \"x1\" keeps the box open until the 1 and gives
    // the same result as \"1\".
    for (const Case c : {Case{"1", 1}, Case{"2", 0}, Case{"x1", 1}}) {
        backend.script().after(10).text(c.keys);
        EXPECT_EQ(confirm_end_turn(s), c.want) << c.keys;
    }
    // A menu command ends the box: the turn goes on.
    backend.script().after(10).text("x");
    // The x alone would leave the box waiting for ever; the posted command is what ends it, and
    // that counts as declining.
    backend.queue().post(plat::msg::command, 40047);
    EXPECT_EQ(confirm_end_turn(s), 0);
    plat::Msg m;
    // Takes the command out of the queue if the box left it there, so that it cannot act on a
    // later step of this test.
    backend.queue().peek(m, plat::msg::command, plat::msg::command, true);

    // While the computer moves the button asks nothing and ends nothing.
    loop_state().computer_moving = 1;
    // The flag must be raised around the call only. No answer is scripted here, and the unchanged
    // force shows that the command returned without ending the turn.
    end_turn_command(s);
    loop_state().computer_moving = 0;
    EXPECT_EQ(s.world->current_force, 0);

    // In deployment the button switches sides at once.
    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    run_control_panel_button(s, 3);
    EXPECT_EQ(s.world->current_force, 1);
}

TEST_F(GameScreenTest, UnitPanelShowsTheStackWithTheShownUnitInFront)
{
    World& w = *s.world;
    // The sizes cover a single unit, a small stack, exactly the 9 counters the panel can hold, and
    // 12, which is cut to 9. From size 3 up the current unit lies third, so the order has to come
    // from the stack and not from the unit passed in.
    for (int n : {1, 3, 9, 12}) {
        const std::vector<int> units = stack_of(n, n > 2 ? 2 : 0);
        const UnitPanelStack st = build_unit_panel_stack(s, w.current_unit);
        ASSERT_EQ(st.count, std::min(n, 9)) << n;
        const plat::Point p{s.layout.unit_panel.left, s.layout.unit_panel.top};
        const int k = st.count;
        // Each further counter moves the first one 4 pixels left and 2 up, which keeps the whole
        // fan in place. For k = 1 the offset is (160 - 4 - 51, 0 + 39 + 9) = (105, 48); for k = 3
        // it is (97, 44), and for k = 9 it is (73, 32). The division (110 - 31) / 2 rounds down to
        // 39.
        EXPECT_EQ(st.first, (plat::Point{p.x + 160 - 4 * k - 51, p.y + (4 - 4 * k) / 2 + (110 - 31) / 2 + 9}));
        for (int i = 0; i < k; ++i) {
            EXPECT_EQ(st.units[i], units[i]);
            EXPECT_EQ(st.positions[i], (plat::Point{st.first.x + 4 * i, st.first.y + 4 * i}));
        }
    }
    // Hovering over the third counter shows that unit with the grouped-unit message.
    const std::vector<int> units = stack_of(4, 0);
    draw_current_unit_panel(s);
    const UnitPanelStack st = build_unit_panel_stack(s, w.current_unit);
    mouse_at({st.positions[2].x + 30, st.positions[2].y + 30});  // only the third counter's box holds it
    std::string help, message;
    get_unit_panel_help(s, help, message);
    // Asking for the help also changes the world: panel_unit becomes the hovered unit while
    // current_unit stays as it was until the click below.
    EXPECT_EQ(w.panel_unit, units[2]);
    EXPECT_EQ(help, "Click here to examine the grouped unit in detail.");
    EXPECT_EQ(message, std::string("Grouped unit : ") + get_unit_full_name(w, units[2]).c_str() + ".");

    // A click selects it and puts the cursor onto the top counter.
    backend.script().after(0).press(plat::MouseButton::left).after(20).release(plat::MouseButton::left);
    // Delivers the scripted press before the handler is called directly. The mouse position is
    // still the one set for the hover, so the click lands on the same counter.
    backend.pump();
    click_unit_panel(s);
    EXPECT_EQ(w.current_unit, units[2]);
    // back() on an empty list is undefined, hence the fatal check before the last warp is read.
    ASSERT_FALSE(backend.warps().empty());
    EXPECT_EQ(backend.warps().back(), (plat::Point{st.first.x + 27, st.first.y + 27}));
}

TEST_F(GameScreenTest, UnitPanelValuesAndHoverTexts)
{
    World& w = *s.world;
    const int u = w.current_unit;
    draw_current_unit_panel(s);
    EXPECT_EQ(w.panel_unit, u);
    const std::string attack = unit_panel_value_text(w, u, 1);
    // The number itself depends on the scenario's units, so only the presence of one of the two
    // marks is checked.
    EXPECT_NE(attack.find_first_of("+R"), std::string::npos);
    EXPECT_EQ(unit_panel_value_text(w, u, 3),
              std::to_string(w.units[u].movement_left) + " of " + std::to_string(get_unit_movement_allowance(w, u, 3)));
    const plat::Point p{s.layout.unit_panel.left, s.layout.unit_panel.top};
    std::string help, message;
    // The value rows start 28 pixels below the panel's top and are 16 apart. The offset 28 + 2
    // lies in the first row, and 28 + 16 * 3 + 2 = 78 below lies in the fourth.
    mouse_at({p.x + 10, p.y + 28 + 2});
    get_unit_panel_help(s, help, message);
    // The figure is the mean of the two values in whole numbers, rounded down: supply 75 and
    // readiness 80 give 155 / 2 = 77.
    EXPECT_EQ(help,
              "Combined supply and readiness: " + std::to_string((w.units[u].supply + w.units[u].readiness) / 2) + "%");
    EXPECT_EQ(message, std::string("Current Unit : ") + get_unit_full_name(w, u).c_str() + ".");
    mouse_at({p.x + 10, p.y + 28 + 16 * 3 + 2});
    get_unit_panel_help(s, help, message);
    EXPECT_EQ(help.rfind("Movement capability: ", 0), 0u) << help;
    // Inside the panel but away from the value rows, so the general text about clicking applies.
    mouse_at({p.x + 100, p.y + 100});
    get_unit_panel_help(s, help, message);
    EXPECT_EQ(help, "Left click to center on unit. Right click to examine unit in detail.");
    mouse_at({p.x + 200, p.y + 10});  // outside: nothing written
    help = "kept";
    get_unit_panel_help(s, help, message);
    EXPECT_EQ(help, "kept");
}

TEST_F(GameScreenTest, BrokenStackLinksEndTheProgramWithoutHanging)
{
    World& w = *s.world;
    const std::vector<int> units = stack_of(3, 2);  // top, a, current
    // The two lower units point at each other: the walk up never reaches the top.
    w.units[units[0]].next_in_hex = NO_UNIT;
    // The two lower units now form a ring: from units[2] the unit above is units[1], and above
    // that is units[2] again. A walk without a limit would circle for ever, so the stack builder
    // has to notice that it never arrives at the hex's head.
    w.units[units[1]].next_in_hex = int16_t(units[2]);
    w.units[units[2]].next_in_hex = int16_t(units[1]);
    try {
        build_unit_panel_stack(s, units[2]);
        // Reached only when the builder returns normally. The test's services turn a fatal exit
        // into the exception caught below, so that the title and text can be compared.
        ADD_FAILURE() << "no fatal exit";
    } catch (const FatalExit& e) {
        EXPECT_EQ(e.title, "Parent Unit Error");
        EXPECT_EQ(e.text, "Parent unit|is invalid.");
    }
}

TEST_F(GameScreenTest, MapHelpByAreaAndAClickOnAHexSelectsItsTopUnit)
{
    World& w = *s.world;
    // The bottom edge strip lies over the status panel.
    const plat::Rect& sp = s.layout.status_panel;
    mouse_at({sp.left + sp.width() / 2, sp.bottom - 3});
    EXPECT_EQ(get_map_screen_help(s).help, "Scroll south.");
    EXPECT_EQ(get_map_screen_help(s).cursor, plat::CursorId::south);
    draw_control_panel(s);
    mouse_at(control_panel_button_position(s, 1));
    StatusTexts t = get_map_screen_help(s);
    EXPECT_EQ(t.help, "Click here to go to next unit.");
    EXPECT_EQ(t.cursor, plat::CursorId::finger);

    // Another own unit's hex on screen: select it by a click.
    int other = -1, sx = 0, sy = 0;
    const plat::Rect& a = s.layout.map_area;
    for (int u = 0; u < UNITS_PER_FORCE && other < 0; ++u) {
        if (u == w.current_unit || !is_unit_alive(w, u, 1))
            continue;
        const unit_record& r = w.units[u];
        // The unit has to be on top of its hex and selectable, because a click picks the top of
        // the stack and would otherwise select something else.
        if (get_hex_top_unit(w, r.x, r.y) != u || !can_select_unit(w, u))
            continue;
        hex_screen_position(r.x, r.y, sx, sy);
        mouse_at({sx + 20, sy + 20});
        int hx = 0, hy = 0;
        get_hex_under_mouse(*s.display, hx, hy);
        // Converting the point back to a hex rejects units whose position does not map to their
        // own hex, and the bounds reject points outside the map area, where a panel would take the
        // click.
        if (hx == r.x && hy == r.y && sx + 20 > a.left && sx + 20 < a.right && sy + 20 > a.top && sy + 20 < a.bottom)
            other = u;
    }
    // The search stops with the mouse resting on the unit it found. The help call and the click
    // below both rely on that position.
    ASSERT_GE(other, 0);
    t = get_map_screen_help(s);
    EXPECT_EQ(t.help.rfind("Left click to select unit.", 0), 0u) << t.help;
    EXPECT_EQ(
        t.message.rfind("Location " + std::to_string(w.units[other].x) + "," + std::to_string(w.units[other].y), 0), 0u)
        << t.message;
    // The panel follows the mouse onto hexes the force has observed.
    const int x = w.units[other].x, y = w.units[other].y;
    // Hovering shows the unit only if the current force observes the hex; otherwise the panel
    // stays with the current unit. The expectation handles both, since the scenario decides which
    // one applies.
    EXPECT_EQ(w.panel_unit, is_hex_observed_by(w, x, y, w.current_force) ? other : w.current_unit);
    click_map_and_panel(s, 0);
    EXPECT_EQ(w.current_unit, other);
}

TEST_F(GameScreenTest, ALeftClickOnAnOwnStackTurnsItOverAndAnEmptyHexLeavesTheClick)
{
    World& w = *s.world;
    const std::vector<int> units = stack_of(3, 0);  // the current unit on top
    const int x = w.units[units[0]].x, y = w.units[units[0]].y;
    // A return of 1 means the click was used up. For the stack a, b, c with a current, the top
    // becomes b, and b is also selected and shown in the panel.
    EXPECT_EQ(click_map_hex(s, x, y, 0), 1);
    EXPECT_EQ(get_hex_top_unit(w, x, y), units[1]);
    EXPECT_EQ(w.current_unit, units[1]);  // the new top is selected
    EXPECT_EQ(w.panel_unit, units[1]);
    // Turning the stack relinks units, so the count is checked as well: a lost link would leave
    // fewer than 3.
    EXPECT_EQ(walk_stack(w, units[1]).count, 3);
    // Not the current unit on top: the click only selects it.
    w.current_unit = units[0];
    EXPECT_EQ(click_map_hex(s, x, y, 0), 1);
    EXPECT_EQ(w.current_unit, units[1]);
    EXPECT_EQ(get_hex_top_unit(w, x, y), units[1]);

    int ex = -1, ey = -1;
    // Both loop conditions test ex, so the search ends at the first empty hex instead of running
    // on through the remaining columns.
    for (int hx = 0; hx <= w.map_max_x && ex < 0; ++hx)
        for (int hy = 0; hy <= w.map_max_y && ex < 0; ++hy)
            if (get_hex_top_unit(w, hx, hy) == NO_UNIT) {
                ex = hx;
                ey = hy;
            }
    ASSERT_GE(ex, 0);
    // On an empty hex the result is 0, which leaves the click to the caller, and the selection
    // stays as it was.
    EXPECT_EQ(click_map_hex(s, ex, ey, 0), 0);
    EXPECT_EQ(w.current_unit, units[1]);
}

TEST_F(GameScreenTest, HoldingKeypadSixScrollsEastAtTheVirtualTimes)
{
    game_settings().program_mode = PROGRAM_MODE_GAME;
    paint_screen(s);
    ViewSettings& v = view_settings();
    v.view_origin[0] = 0;
    // The step times are checked to within 5 ms, so the clock must not advance by itself between
    // the scripted events.
    backend.virtual_clock().set_auto_step(0);
    const uint16_t six = plat::key::numpad0 + 6;
    // Steps at 200, 350, 450, 550 and 650 ms, two columns each: released at `held`.
    struct Case {
        uint32_t held;
        int columns;
    };
    plat::Msg m;
    // Each pair lies around a step: 195 ms is too early for the one at 200, 205 catches it, 345
    // still has only that one, and 355 has the one at 350 too. Held for 700 ms the key gets all
    // five steps, 5 * 2 = 10 columns.
    for (const Case c : {Case{195, 0}, Case{205, 2}, Case{345, 2}, Case{355, 4}, Case{455, 6}, Case{700, 10}}) {
        v.view_origin[0] = 0;
        // Empties the queue, including the end marker the previous run left. With the marker still
        // there the scroll loop would not start, and the later cases would all see 0 columns.
        while (backend.queue().peek(m, 0, 0, true)) {
        }
        const uint32_t t0 = backend.virtual_clock().peek();
        backend.script().at(t0).key_down(six).at(t0 + c.held).key_up(six);
        // The key must already count as pressed when the loop starts; its release comes from the
        // script while the loop waits.
        backend.pump();
        run_map_scroll_loop(s, 2);
        EXPECT_EQ(v.view_origin[0], c.columns) << c.held;
    }
    // Peeked without removal on purpose: the check that follows needs the marker to remain queued.
    // There the origin keeps the 10 columns of the last case although the key is held for 300 ms.
    EXPECT_TRUE(backend.queue().peek(m, plat::msg::user, plat::msg::user, false));  // the end marker
    // With the marker queued the loop does not start.
    backend.script().after(10).key_down(six).after(300).key_up(six);
    backend.pump();
    run_map_scroll_loop(s, 2);
    EXPECT_EQ(v.view_origin[0], 10);
}

TEST_F(GameScreenTest, TheMouseScrollEndsWhenItLeavesTheStrips)
{
    paint_screen(s);
    ViewSettings& v = view_settings();
    v.view_origin[0] = 0;
    v.view_origin[1] = 0;
    // A point of the east strip that scrolls east.
    int found = 0;
    // Looks for a point whose direction is exactly 2, since other parts of the strips may scroll
    // another way. The outer loops stop as soon as one is found, which leaves the mouse on it.
    for (int y = 0; y < 600 && !found; y += 2)
        for (int x = 400; x < 800 && !found; x += 2) {
            mouse_at({x, y});
            found = mouse_scroll_direction(s) == 2;
        }
    ASSERT_TRUE(found);
    backend.virtual_clock().set_auto_step(0);
    const uint32_t t0 = backend.virtual_clock().peek();
    // 260 ms lies after the first step at 200 and before the next at 350, so one step of two
    // columns is expected. The time limit of 300 ms below shows that the loop ended on the move
    // itself rather than at the next step.
    backend.script().at(t0 + 260).move(400, 300);  // into the map area
    run_map_scroll_loop(s, map_scroll_mouse);
    EXPECT_EQ(s.current_cursor, plat::CursorId::east);
    EXPECT_EQ(v.view_origin[0], 2);  // one step at 200 ms
    EXPECT_EQ(v.view_origin[1], 0);
    EXPECT_LT(backend.virtual_clock().peek() - t0, 300u);  // ended at once
}

// A digest of a rectangle of the back buffer.
uint64_t digest(const plat::Surface& b, const plat::Rect& r)
{
    // Pixels are mixed in row by row, each with an xor and a multiplication, so the same colours
    // in other places give another value; the unsigned overflow wraps as defined. The right and
    // bottom edges are excluded, an empty rectangle returns the start value, and the rectangle
    // must lie within the surface. Values are only compared within a run.
    uint64_t h = 1469598103934665603ull;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            h = (h ^ b.at(x, y)) * 1099511628211ull;
    return h;
}

// The screen served by the window's own services: what a notification asks for is drawn.
struct WindowScreenTest : GameScreenTest {
    void SetUp() override
    {
        GameScreenTest::SetUp();
        // The first turn of a game of two players, begun as the program begins it.
        s.world->computer_player = COMPUTER_NEITHER;
        // The answer has to be waiting before the game starts, because starting it asks the Begin
        // Turn question.
        svc.answer_box(1, "Begin Turn");
        start_new_game(*s.world);
        // Created after the scripted services have answered the question. From here on
        // notifications reach the window's services, so the steps that follow complete the setup
        // before the first paint.
        services = std::make_unique<ShellServices>(s);
        set_mode_menu(s, "GAME_MENU");
        World& w = *s.world;
        load_terrain_tiles(*s.display, w);
        load_unit_icon_sets(*s.display, w, 0);
        w.computer_player = COMPUTER_NEITHER;
        // Force 1 sees the whole map, as after its first turn's fog pass.
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y)
                w.map_hexes[hex_index(x, y)].visibility |= HEX_UNITS_SEEN_F1 | HEX_IN_VIEW_F1;
        // Centres the view on the current unit, so that the map digests cover counters and the
        // hexes around it are on screen. The paint comes last, since it has to show the tiles,
        // icons, visibility and centre set above.
        const unit_record& u = w.units[w.current_unit];
        set_view_centre(w, u.x, u.y);
        paint_screen(s);
    }
    void TearDown() override { services.reset(); }
    uint64_t map_digest() const { return digest(s.display->back_buffer, s.layout.map_area); }
    std::unique_ptr<ShellServices> services;
};

TEST_F(WindowScreenTest, EveryWriterOfAViewOptionRedrawsTheMapFromTheOneStore)
{
    struct Writer {
        const char* name;
        std::function<void()> write;
        // A pointer to member lets each row name the option it writes, so one loop can check
        // writers of different fields.
        int32_t ViewSettings::*option;
        int value;
    };
    const Writer writers[] = {
        {"menu: grid visible", [&] { run_command(s, 40047); }, &ViewSettings::grid_view, 1},
        {"panel: grid button", [&] { run_control_panel_button(s, 8); }, &ViewSettings::grid_view, 1},
        {"menu: movement figures", [&] { run_command(s, 40043); }, &ViewSettings::unit_icon_view, 2},
        {"key M", [&] { handle_key(s, 'M'); }, &ViewSettings::unit_icon_view, 2},
        {"panel: unit display button", [&] { run_control_panel_button(s, 2); }, &ViewSettings::unit_icon_view, 2},
        {"menu: floating names", [&] { run_command(s, 40039); }, &ViewSettings::place_names_view, 2},
        {"key I", [&] { handle_key(s, 'I'); }, &ViewSettings::unit_visibility_view, 0},
        {"menu: possession borders", [&] { run_command(s, 40037); }, &ViewSettings::possession_view, 2},
    };
    for (const Writer& wr : writers) {
        SCOPED_TRACE(wr.name);
        // Each starting value differs from the value its writers set, so every row must change
        // both the option and the picture. Setting all of them again keeps one row's result from
        // leaking into the next.
        view_settings().grid_view = 0;
        view_settings().unit_icon_view = 1;
        view_settings().place_names_view = 0;
        view_settings().unit_visibility_view = 1;
        view_settings().possession_view = 0;
        paint_screen(s);
        const uint64_t before = map_digest();
        wr.write();
        EXPECT_EQ(view_settings().*wr.option, wr.value);
        const uint64_t after = map_digest();
        EXPECT_NE(after, before) << "the map did not change";
        // What the writer redrew is what the map draws from the store.
        redraw_screen(s);
        // A full redraw must give the same pixels. A writer that redrew only part of the map, or
        // drew from a value of its own, would differ here.
        EXPECT_EQ(map_digest(), after);
    }
}

TEST_F(WindowScreenTest, AReachableHexShowsItsRouteWhileTheMouseRestsOnIt)
{
    World& w = *s.world;
    view_settings().movement_paths_view = 1;
    const int u = w.current_unit;
    const unit_record& r = w.units[u];
    // An empty reachable hex next to it, wholly on screen (a counter would cover the mark).
    int gx = -1, gy = -1;
    // The square of seven by seven hexes is only a rough bound; the distance test keeps the direct
    // neighbours. The map test comes before the stack lookup, so short-circuiting keeps hex_index
    // away from coordinates off the map.
    for (int x = r.x - 3; x <= r.x + 3 && gx < 0; ++x)
        for (int y = r.y - 3; y <= r.y + 3 && gx < 0; ++y)
            if (get_hex_distance(r.x, r.y, x, y) == 1 && is_on_map(w, x, y) &&
                w.hex_stack_top[hex_index(x, y)] == NO_UNIT && is_hex_on_screen(*s.display, x, y, 1) &&
                can_reach_hex(w, u, x, y))
                gx = x, gy = y;
    ASSERT_GE(gx, 0);
    int sx = 0, sy = 0;
    hex_screen_position(gx, gy, sx, sy);
    // The middle of the hex, which no neighbour's tile overlaps.
    const plat::Rect goal = plat::Rect::xywh(sx + 14, sy + 10, 22, 24);
    const uint64_t plain = digest(s.display->back_buffer, goal);
    // Remembers how many presents there were, so that the loop below looks only at those made by
    // the status update and cannot be satisfied by the first paint.
    const size_t presents = backend.presents().size();
    mouse_at({sx + s.display->hex_tile_width / 2, sy + view_settings().hex_row_pitch / 2});
    update_status_lines(s, std::nullopt, 1);
    EXPECT_TRUE(is_route_shown());
    EXPECT_NE(digest(s.display->back_buffer, goal), plain) << "no route mark on the goal";
    bool map_presented = false;  // the marks reach the window
    for (size_t i = presents; i < backend.presents().size(); ++i)
        map_presented = map_presented || backend.presents()[i].rect == s.layout.map_area;
    EXPECT_TRUE(map_presented);
    // The mouse leaves the map: the marks go.
    mouse_at({s.layout.unit_panel.left + 80, s.layout.unit_panel.top + 50});
    update_status_lines(s, std::nullopt, 1);
    EXPECT_FALSE(is_route_shown());
    // Equal digests mean that the marks were removed without a trace, not merely that the route
    // flag was cleared.
    EXPECT_EQ(digest(s.display->back_buffer, goal), plain);
}

TEST_F(WindowScreenTest, EveryMapViewModeIsPresentedWholeAndAResizeRedrawsTheMenuBar)
{
    // The mode is the command's distance from 40064, so the order here is 1, 2, 3 and then back to
    // 0.
    for (const uint32_t command : {40065u, 40066u, 40067u, 40064u}) {
        SCOPED_TRACE(command);
        run_command(s, command);
        EXPECT_EQ(view_settings().map_view_mode, int(command - 40064));
        // Presenting may be held back while a view is built. It must be on again afterwards, or
        // later drawing would stay in the back buffer.
        EXPECT_EQ(s.display->present_enabled, 1);
        // The window shows the new view, not the wait box.
        EXPECT_EQ(backend.window().front().px, s.display->back_buffer.px);
    }
    const int strips = backend.menu_strip_presents();
    backend.script().after(1).resize(760, 560);
    // Pumping delivers the scripted resize and draining handles it; the counts and pixels below
    // are meaningful only after both.
    backend.pump();
    drain();
    EXPECT_GT(backend.menu_strip_presents(), strips);
    // Only the new client area is compared, so it does not matter if either surface is larger than
    // 760 by 560.
    const plat::Rect client = plat::Rect::xywh(0, 0, 760, 560);
    EXPECT_EQ(digest(backend.window().front(), client), digest(s.display->back_buffer, client));
}

TEST_F(GameScreenTest, TheControlPanelDrawsTheTurnBannerAndMarksTheCurrentUnitsHex)
{
    World& w = *s.world;
    fit_rows(3);
    const plat::Rect& b = s.layout.turn_banner;
    EXPECT_GE(b.top, s.layout.control_panel_bottom);
    EXPECT_LE(b.bottom, s.layout.microview.top);
    // Draws the whole control panel before taking the digest, so each call reflects the world as
    // it is at that moment.
    const auto banner = [&] {
        draw_control_panel(s);
        return digest(s.display->back_buffer, b);
    };
    // Values that are not the unit's hex, so the checks below can only pass if drawing the panel
    // sets both coordinates.
    w.selected_hex[0] = w.selected_hex[1] = 999;
    const uint64_t first = banner();
    EXPECT_EQ(w.selected_hex[0], w.units[w.current_unit].x);
    EXPECT_EQ(w.selected_hex[1], w.units[w.current_unit].y);
    w.calendar.current_turn += 1;
    const uint64_t next_turn = banner();
    EXPECT_NE(next_turn, first);
    w.game_over = 1;
    EXPECT_NE(banner(), next_turn);  // "Scenario Ended"
    EXPECT_EQ(get_turn_banner_texts(w)[0], "Scenario Ended");
}

TEST_F(GameScreenTest, TheUnitPanelShowsTheHexPictureBehindTheUnitAndItsStatus)
{
    World& w = *s.world;
    const int u = w.current_unit;
    const plat::Rect& p = s.layout.unit_panel;
    const plat::Rect picture = plat::Rect::xywh(p.left + 4, p.top + 4, 20, 20);  // a corner no text reaches
    const plat::Rect status_row = plat::Rect::xywh(p.left + 4, p.top + 96, 152, 8);
    // Supplies a fixed status text, which makes the status row differ from the row drawn without a
    // builder. It is taken out again further down for that comparison.
    screen_decisions().unit_status_text = [](const World&, int) { return std::string("Mobile"); };
    draw_unit_panel(s, u);
    const uint64_t with_status = digest(s.display->back_buffer, status_row);
    // The corner shows the hex's picture, not the panel.
    draw_panel(*s.display, p.left, p.top, 160, 110, PANEL_SUNK, 1);
    const uint64_t bare = digest(s.display->back_buffer, picture);
    // The features are drawn only when the base call returns 0.
    if (!draw_hex_picture_base(*s.display, w, w.units[u].x, w.units[u].y, p.left + 4, p.top + 4))
        draw_hex_picture_features(*s.display, w, w.units[u].x, w.units[u].y, p.left + 4, p.top + 4);
    const uint64_t hex_alone = digest(s.display->back_buffer, picture);
    // Without this difference the equality below would prove nothing, as a panel without any
    // picture would pass too.
    EXPECT_NE(hex_alone, bare);
    draw_unit_panel(s, u);
    EXPECT_EQ(digest(s.display->back_buffer, picture), hex_alone);
    // No status text without the screens' builder; an enemy unit's status stays hidden in play.
    screen_decisions().unit_status_text = nullptr;
    draw_unit_panel(s, u);
    EXPECT_NE(digest(s.display->back_buffer, status_row), with_status);
    // Maximum text contrast draws neither the picture nor the figure.
    s.display->interface_style = 2;
    draw_unit_panel(s, u);
    EXPECT_NE(digest(s.display->back_buffer, picture), hex_alone);
    // Puts the normal style back after the contrast check.
    s.display->interface_style = 0;
}

TEST_F(WindowScreenTest, ATurnChangingHandsHidesTheUnitsAndTheOptionsComeBackEvenInTheSavedFile)
{
    World& w = *s.world;
    view_settings().unit_visibility_view = 1;
    view_settings().supply_view = 2;
    view_settings().formation_hilight_view = 1;
    s.message_line = "The computer has moved.";
    // The options are switched off in the live settings, so whatever is drawn between the turns
    // shows neither units nor supply. The player's values have to be kept elsewhere until the
    // screen is shown again.
    notify(TurnScreenHidden{});
    EXPECT_EQ(view_settings().unit_visibility_view, 0);
    EXPECT_EQ(view_settings().supply_view, 0);
    EXPECT_EQ(w.panel_unit, NO_UNIT);
    EXPECT_EQ(s.message_line, "");
    EXPECT_EQ(backend.window().front().px, s.display->back_buffer.px);  // presented before any box
    // Closing now keeps the player's own options in the configuration.
    ASSERT_EQ(save_configuration(s), 1);
    const auto saved = load_configuration_file(s.dirs.game_directory);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->unit_visibility_view, 1);
    EXPECT_EQ(saved->supply_view, 2);
    // The counterpart of the hiding notification: it brings the options back and puts the given
    // unit into the panel.
    notify(TurnScreenShown{0, w.current_unit});
    EXPECT_EQ(view_settings().unit_visibility_view, 1);
    EXPECT_EQ(view_settings().supply_view, 2);
    EXPECT_EQ(view_settings().formation_hilight_view, 1);
    EXPECT_EQ(w.panel_unit, w.current_unit);
}

TEST_F(WindowScreenTest, SelectingAUnitOffScreenBringsItIntoView)
{
    World& w = *s.world;
    int far = -1;
    for (int u = 0; u < UNITS_PER_FORCE && far < 0; ++u)
        if (is_unit_alive(w, u, 1) && !is_hex_on_screen(*s.display, w.units[u].x, w.units[u].y, 1))
            far = u;
    ASSERT_GE(far, 0) << "the sample has a unit off screen";
    // Selecting is a rule of the world and knows no view; the scrolling comes from the services
    // that hear of it, which is why this test needs the fixture that has them.
    select_unit(w, far, 1);
    EXPECT_TRUE(is_hex_on_screen(*s.display, w.units[far].x, w.units[far].y, 1));
}

TEST_F(GameScreenTest, TheMicroviewTakesClicksAndArrowKeysAndPlusAndMinusStepTheUnits)
{
    World& w = *s.world;
    draw_control_panel(s);
    // Cell positions depend on this layout, so it must be computed before a point for cell (30,
    // 20) is asked for.
    compute_microview_layout(w);
    // A click on a cell centres the main view there and is not passed to the panel.
    const plat::Point cell = microview_cell_position(30, 20);
    backend.queue().post(plat::msg::left_button_down, 0, plat::pack_point({cell.x, cell.y}));
    drain();
    int cx = 0, cy = 0;
    get_view_centre_hex(cx, cy);
    EXPECT_EQ(cx, 30);
    EXPECT_EQ(cy, 20);
    // Hovering the cells gives the microview's help.
    mouse_at({cell.x, cell.y});
    std::string help, message;
    plat::CursorId cursor{};
    get_control_panel_help(s, help, message, cursor);
    EXPECT_EQ(help, "Click to center on this location.");
    EXPECT_EQ(cursor, plat::CursorId::box);

    // The right arrow held scrolls the microview east (the small map may not scroll: then nothing).
    const int mx = microview_state().origin[0];
    // Asked before the key is played, because scrolling moves the origin and could change the
    // answer. The check below compares two truth values, so it also demands that nothing moves
    // when scrolling is impossible.
    const bool can = get_microview_scroll_direction(*s.display, w, plat::key::right) == 2;
    // The script holds the key down for 450 ms, while the posted message is what starts the
    // handling. Both are needed for a held key.
    backend.script().key_down(plat::key::right).after(450).key_up(plat::key::right);
    backend.queue().post(plat::msg::key_down, plat::key::right, 0);
    drain();
    EXPECT_EQ(microview_state().origin[0] > mx, can);

    // + and - step through the force's units.
    const int first = w.current_unit;
    handle_key(s, plat::key::add);
    const int after_plus = w.current_unit;
    EXPECT_NE(after_plus, first);
    // Minus has to undo plus exactly, which shows that both walk the units in the same order.
    handle_key(s, plat::key::subtract);
    EXPECT_EQ(w.current_unit, first);
}

// Every face the program shows says what it does: a picture, never just its icon number.
TEST_F(GameScreenTest, NoButtonFaceTheScreensShowIsOnlyANumber)
{
    const plat::Surface& sheet = *s.display->standard_button_sheet;
    const auto number_only = [&](const plat::Surface& from, plat::Point at) {
        // Compared with the bare face, a number's marks lie in the one five-pixel row of its
        // digits and are all of one colour.
        std::set<uint32_t> colours;
        // The bare face lies at the sheet's origin, so only pixels that differ from it belong to
        // the icon. One such pixel outside rows 10 to 14 is enough to count as a picture.
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 25; ++x)
                if (from.at(at.x + x, at.y + y) != sheet.at(x, y)) {
                    if (y < 10 || y >= 15)
                        return false;
                    colours.insert(from.at(at.x + x, at.y + y));
                }
        // No differing pixel at all also gives true, so a face left blank is rejected along with
        // one that shows just a number.
        return colours.size() <= 1;
    };
    std::set<int> shown;
    for (const int mode : {PROGRAM_MODE_GAME, PROGRAM_MODE_DEPLOYMENT, PROGRAM_MODE_PLAYBACK})
        for (int view = 0; view < 4; ++view)
            for (int v = 0; v < 3; ++v) {
                game_settings().program_mode = mode;
                ViewSettings& o = view_settings();
                o.map_view_mode = view;
                // These options take all three values 0, 1 and 2.
                for (int32_t ViewSettings::*f :
                     {&ViewSettings::grid_view, &ViewSettings::place_names_view, &ViewSettings::possession_view,
                      &ViewSettings::supply_view, &ViewSettings::unit_visibility_view})
                    o.*f = v;
                // Weather takes only 0 and 2, and the options below only 1 and 2. For v = 0, 1, 2
                // that gives 0, 2, 0 here and 1, 2, 1 there, so no value without an icon is set.
                o.weather_view = 2 * (v & 1);
                for (int32_t ViewSettings::*f :
                     {&ViewSettings::unit_icon_view, &ViewSettings::unit_bases_view, &ViewSettings::airfields_view,
                      &ViewSettings::ports_view, &ViewSettings::objectives_view})
                    o.*f = 1 + (v & 1);
                fit_rows(7);
                draw_control_panel(s);
                for (int b = 0; b < 4 * control_panel_rows_in_use(s); ++b) {
                    const int icon = option_button_icon(s, b);
                    // A negative icon means the button draws nothing in this state, so there is no
                    // face to judge.
                    if (icon < 0)
                        continue;
                    shown.insert(icon);
                    EXPECT_FALSE(number_only(s.display->back_buffer, control_panel_button_position(s, b)))
                        << "control panel button " << b << " shows icon " << icon;
                }
            }
    game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
    paint_screen(s);
    for (int i = 0; i < start_button_count; ++i) {
        const plat::Point p = start_button_origin(s.layout.client_size);
        EXPECT_FALSE(number_only(s.display->back_buffer, {p.x + 37 * i, p.y}))
            << "start screen button " << start_screen_buttons[i].icon;
    }
    // The combat planning dialog's exit and icon buttons, from the sheet.
    for (const int icon : {0, 126, 127})
        EXPECT_FALSE(number_only(sheet, standard_icon_origin(icon))) << "icon " << icon;
    // Guards against an empty pass: if most buttons reported no icon, the loops above would check
    // hardly anything and still succeed.
    EXPECT_GE(shown.size(), 40u);
}

// The right-hand column (unit panel and a full control panel) compared with the reviewed
// picture in tests/shell/reference. ASHFALL_WRITE_REFERENCE=1 writes a new one and a PNG.
TEST_F(GameScreenTest, ControlPanelMatchesTheReviewedPicture)
{
    stack_of(3, 0);
    fit_rows(7);
    // Added after fit_rows, which assigns the bottom and would overwrite it. The extra height is
    // less than three rows, and 7 rows are the limit anyway, so no buttons are added.
    s.layout.control_panel_bottom += 80;  // room for the plate with its screws
    draw_control_panel(s);
    const plat::Rect& c = s.layout.right_column;
    // The height is cut at the back buffer's lower edge, so the copy reads no rows beyond it.
    const int w = 160, h = std::min(s.layout.control_panel_bottom, s.display->back_buffer.h) - c.top;
    plat::Surface shot(w, h, 0);
    plat::blit(shot, 0, 0, w, h, s.display->back_buffer, c.left, c.top, plat::Rop::copy);
    const std::string reference = source_dir() + "/tests/shell/reference/control_panel.bmp";
    // Only a value beginning with 1 writes files. The new reference is written before the load
    // below, so such a run compares the picture with the file it has just made.
    if (const char* e = std::getenv("ASHFALL_WRITE_REFERENCE"); e && *e == '1') {
        toolkit_test::write_bytes(reference, plat::encode_bmp(shot, 24));
        plat::write_png(shot, data_dir() + "/control_panel_reference.png");
    }
    std::string error;
    auto want = plat::load_bmp_file(reference, &error);
    ASSERT_TRUE(want) << error;
    // The sizes are compared as well as the pixels, since two pictures of different shape can hold
    // the same number of them. Any differing pixel fails the test, and the drawn picture is then
    // saved for a look.
    const bool same = want->w == shot.w && want->h == shot.h && want->px == shot.px;
    if (!same)
        plat::write_png(shot, data_dir() + "/control_panel_actual.png");
    EXPECT_TRUE(same) << "see " << data_dir() << "/control_panel_actual.png";
}

}  // namespace
