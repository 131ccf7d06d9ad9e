// Deployment mode and its boxes in the shell on the headless backend, on a sample: entering
// the mode, the action button and its texts, units placed by right clicks after removing a
// force, automatic ownership, the calendar and environment boxes clicked through, and the
// save question after an edit.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "editor/calendar_editor.h"
#include "editor/deployment_mode.h"
#include "editor/environment_editor.h"
#include "editor/map_editor.h"
#include "screens/attack_popup.h"
#include "screens/unit_orders_popup.h"
#include "shell/control_panel.h"
#include "shell/map_help.h"
#include "shell/map_view.h"
#include "shell/shell_fixture.h"
#include "shell/shell_services.h"
#include "world/calendar.h"
#include "world/invariants.h"
#include "world/loader.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/stacks.h"

namespace {

namespace msg = plat::msg;
using plat::MouseButton;

class DeploymentEditorTest : public ShellTest {
protected:
    void SetUp() override
    {
        bring_up();
        install_order_popup();
        install_map_editor();
        install_deployment_editor();
        ASSERT_EQ(load_scenario_path(w(), data_dir() + "/Scenarios/Border Crossing.SCE", 0), 1);
        game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;
        set_mode_menu(s, "EDITOR_MENU");
        deployment_mode() = DEPLOY_TOGGLE_OWNERSHIP;
        command(40023);
        w().undo_available = 0;
        w().unsaved_changes = 0;
        s.display->mouse_position.x = 9999;
        script().at(backend.virtual_clock().peek() + 10);
    }
    void TearDown() override
    {
        screen_decisions() = ScreenDecisions{};
        map_editor_state() = MapEditorState{};
        deployment_mode() = DEPLOY_PLACE_UNIT;
    }

    World& w() { return *s.world; }
    plat::Script& script() { return backend.script(); }
    void command(uint32_t id)
    {
        backend.queue().post(msg::command, id);
        drain();
    }
    // A click on the map screen, run as the main loop would until the script is done.
    void click(plat::Point p, MouseButton b = MouseButton::left)
    {
        script().after(20).move(p.x, p.y).after(5).click(b);
        while (!backend.script_done()) {
            backend.wait(10);
            backend.pump();
            drain();
        }
    }
    // A click scripted inside a box that the next command opens.
    void click_in_box(plat::Point p, MouseButton b = MouseButton::left)
    {
        script().after(20).move(p.x, p.y).after(5).click(b);
    }
    void run_box(uint32_t id)
    {
        script().after(40).key_down(plat::key::escape).key_up(plat::key::escape);
        command(id);
    }
    plat::Point hex_centre(int x, int y) const
    {
        int sx = 0, sy = 0;
        get_hex_screen_position(x, y, sx, sy);
        return {sx + s.display->hex_tile_width / 2, sy + s.display->hex_tile_height / 2};
    }
    static plat::Point centre(plat::Rect r) { return {r.left + r.width() / 2, r.top + r.height() / 2}; }
    StatusTexts help_at(plat::Point p)
    {
        s.display->mouse_position = p;
        return get_map_screen_help(s);
    }
    void expect_sound()
    {
        const auto findings = check_world_invariants(w());
        EXPECT_TRUE(findings.empty()) << describe_findings(findings);
    }
    // Empty land hexes on the screen where the unit may stand.
    std::vector<hex_pos> free_hexes(int unit, int count)
    {
        std::vector<hex_pos> out;
        const ViewSettings& v = view_settings();
        for (int x = v.view_origin[0] + 1; x < v.view_origin[0] + s.layout.view_columns - 1; ++x)
            for (int y = v.view_origin[1] + 1; y < v.view_origin[1] + s.layout.view_rows - 1; ++y)
                if (int(out.size()) < count && get_hex_top_unit(w(), x, y) == NO_UNIT &&
                    can_place_unit_at(w(), x, y, unit) && is_hex_land(w(), x, y))
                    out.push_back({x, y});
        return out;
    }
};

TEST_F(DeploymentEditorTest, EnteringStartsWithPlaceUnitAndTheMapHelpIsDeployments)
{
    ASSERT_EQ(game_settings().program_mode, PROGRAM_MODE_DEPLOYMENT);
    EXPECT_EQ(s.current_menu, "DEPLOYMENT_MENU");
    EXPECT_EQ(deployment_mode(), DEPLOY_PLACE_UNIT);
    // Over the map the deployment help speaks: on an empty hex and on a unit.
    const std::vector<hex_pos> empty = free_hexes(w().current_unit, 1);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(help_at(hex_centre(empty[0].x, empty[0].y)).help, "Left click to change deployment mode.");
    const ViewSettings& v = view_settings();
    bool seen = false;
    for (int x = v.view_origin[0] + 1; x < v.view_origin[0] + s.layout.view_columns - 1 && !seen; ++x)
        for (int y = v.view_origin[1] + 1; y < v.view_origin[1] + s.layout.view_rows - 1 && !seen; ++y) {
            const int top = get_hex_top_unit(w(), x, y);
            if (!is_unit_alive(w(), top, 1) || top == w().current_unit)
                continue;
            seen = true;
            const StatusTexts on_unit = help_at(hex_centre(x, y));
            EXPECT_EQ(on_unit.help, get_deployment_map_help(w(), DEPLOY_PLACE_UNIT, x, y).help);
            EXPECT_EQ(on_unit.help.find("Left click to select:"), 0u) << on_unit.help;
            EXPECT_EQ(on_unit.cursor, plat::CursorId::finger);
        }
    EXPECT_TRUE(seen);
}

TEST_F(DeploymentEditorTest, RemoveAForceThenPlaceThreeUnitsByRightClicks)
{
    // Cancel and a box ended from outside remove nothing, and leave no mark.
    for (const int answer : {4, MESSAGE_BOX_ABORTED}) {
        svc.answer_box(answer, "Remove All Units");
        command(40029);
        EXPECT_EQ(w().unsaved_changes, 0);
    }
    int on_map = 0;
    for (int u = 0; u < UNITS_PER_FORCE; ++u)
        on_map += is_unit_alive(w(), u, 1);
    ASSERT_GT(on_map, 3);
    svc.answer_box(1, "Remove All Units");
    command(40029);
    for (int u = 0; u < UNITS_PER_FORCE; ++u)
        ASSERT_FALSE(is_unit_alive(w(), u, 1)) << u;
    EXPECT_EQ(w().unsaved_changes, 1);
    expect_sound();

    // The current unit is the first of the force off the map; three right clicks place three.
    ASSERT_EQ(get_unit_side(w().current_unit), 0);
    const std::vector<hex_pos> hexes = free_hexes(w().current_unit, 3);
    ASSERT_EQ(hexes.size(), 3u);
    std::vector<int> placed;
    for (const hex_pos h : hexes) {
        const int unit = w().current_unit;
        click(hex_centre(h.x, h.y), MouseButton::right);
        EXPECT_EQ(w().units[unit].x, h.x) << unit;
        EXPECT_EQ(w().units[unit].y, h.y) << unit;
        EXPECT_NE(w().current_unit, unit);
        EXPECT_EQ(map_editor_state().click_hex, h);  // the map editor's pair follows the clicks
        placed.push_back(unit);
    }
    EXPECT_EQ(map_editor_state().previous_click_hex, hexes[1]);
    EXPECT_EQ(view_settings().unit_visibility_view, 1);
    expect_sound();
    // Undo takes back the last placement only.
    command(40015);
    EXPECT_FALSE(is_unit_alive(w(), placed[2], 1));
    EXPECT_TRUE(is_unit_alive(w(), placed[1], 1));
}

TEST_F(DeploymentEditorTest, AutomaticOwnershipAsksThenShowsThePossession)
{
    svc.answer_box(2, "Auto Ownership");
    command(40032);
    EXPECT_EQ(w().unsaved_changes, 0);
    view_settings().possession_view = 0;
    svc.clear();
    svc.answer_box(1, "Auto Ownership");
    command(40032);
    EXPECT_EQ(w().unsaved_changes, 1);
    EXPECT_EQ(w().undo_available, 1);
    EXPECT_EQ(view_settings().possession_view, 1);
    EXPECT_EQ(s.message_line, "Automatic ownership calculation is complete.");
    const std::vector<uint8_t> expected = compute_auto_ownership(w());
    for (int x = 0; x <= w().map_max_x; ++x)
        for (int y = 0; y <= w().map_max_y; ++y)
            if (expected[size_t(hex_index(x, y))] != 2) {
                ASSERT_EQ(get_hex_owner(w(), x, y), expected[size_t(hex_index(x, y))]) << x << "," << y;
            }
}

TEST_F(DeploymentEditorTest, TheCalendarBoxClickedThrough)
{
    const plat::Point o = calendar_editor_origin({800, 600});
    const plat::Surface before = snapshot();
    click_in_box(centre(calendar_row_rect(o, CALENDAR_ROW_TURN_LENGTH)));
    click_in_box(centre(calendar_row_rect(o, CALENDAR_ROW_START_DAY)));
    svc.answer_number(31);
    click_in_box(centre(calendar_row_rect(o, CALENDAR_ROW_START_MONTH)));
    svc.answer_number(4);
    click_in_box(centre(calendar_row_rect(o, CALENDAR_ROW_START_YEAR)));
    svc.answer_number(1905);
    click_in_box({o.x + 3, o.y + 3});  // nothing there: a beep
    click_in_box(centre(calendar_exit_rect(o)));
    command(40030);
    EXPECT_EQ(get_calendar_row_text(w(), CALENDAR_ROW_TURN_LENGTH), "Half day turns");
    EXPECT_EQ(std::string(get_turn_date_text(w(), 0, 1).c_str()), "AM, April 30th, 1905");
    EXPECT_EQ(backend.beeps(), 1);
    EXPECT_EQ(w().unsaved_changes, 1);
    EXPECT_EQ(snapshot().px, before.px);  // the exit button puts back what was there
}

TEST_F(DeploymentEditorTest, TheEnvironmentBoxClickedThrough)
{
    const plat::Point o = environment_editor_origin({800, 600});
    const int32_t scale = w().environment.hex_scale;
    const plat::Surface before = snapshot();
    click_in_box(centre(environment_row_rect(o, ENVIRONMENT_ROW_HEX_SCALE)));
    click_in_box(centre(zone_row_rect(o, 0, ZONE_ROW_SKY)));
    click_in_box(centre(environment_exit_rect(o)));
    command(40021);
    EXPECT_EQ(loop_state().dialog_open, 0);
    EXPECT_EQ(w().environment.hex_scale, scale == 6 ? 0 : scale + 1);
    EXPECT_EQ(w().weather_zones[0].sky, SKY_HAZY);  // the split had reset it to fair
    EXPECT_EQ(w().unsaved_changes, 1);
    EXPECT_EQ(backend.beeps(), 0);
    EXPECT_EQ(snapshot().px, before.px);
    // Undo takes back the last click.
    command(40015);
    EXPECT_EQ(w().weather_zones[0].sky, SKY_FAIR);
    EXPECT_EQ(w().environment.hex_scale, scale == 6 ? 0 : scale + 1);
}

TEST_F(DeploymentEditorTest, AnEditTheMapAndQuittingAsksToSave)
{
    click_in_box(centre(calendar_row_rect(calendar_editor_origin({800, 600}), CALENDAR_ROW_START_HALF)));
    run_box(40030);
    ASSERT_EQ(w().unsaved_changes, 1);
    command(40006);  // to the map and back to deployment
    command(40023);
    ASSERT_EQ(game_settings().program_mode, PROGRAM_MODE_DEPLOYMENT);
    EXPECT_EQ(w().unsaved_changes, 1);
    // Quitting asks; Cancel keeps the program running.
    script().after(30).text("1");
    backend.queue().post(msg::command, 40004);
    EXPECT_FALSE(drain());
    EXPECT_TRUE(backend.script_done());
}

}  // namespace
