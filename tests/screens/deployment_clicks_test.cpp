#include <string>
#include <vector>

#include "planning_dialog_fixture.h"
#include "rules/combat_fixture.h"
#include "rules/supply.h"
#include "screens/attack_popup.h"
#include "screens/unit_orders_popup.h"
#include "shell/buttons.h"
#include "shell/control_panel.h"
#include "world/ownership.h"
#include "world/services.h"
#include "world/stacks.h"

namespace {

class DeploymentClicksTest : public CombatTest {
protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
        deployment_mode() = DEPLOY_PLACE_UNIT;
        w.current_force = 0;
    }
    void TearDown() override
    {
        deployment_mode() = DEPLOY_PLACE_UNIT;
        CombatTest::TearDown();
    }
    // A unit of force 0 waiting off the map.
    int waiting(int unit)
    {
        add(unit, INFANTRY, {{soft, 10}}, 2, 2);
        take_off(unit);
        w.units[unit].status = UNIT_STATUS_NOT_DEPLOYED;
        return unit;
    }
    int right_click(int x, int y) { return handle_map_hex_click(w, x, y, 1, nullptr); }
};

TEST_F(DeploymentClicksTest, LeftClicksOnAnEmptyHexStepThroughTheSevenActions)
{
    std::vector<std::string> names;
    for (int i = 0; i < DEPLOY_MODE_COUNT; ++i) {
        EXPECT_EQ(handle_map_hex_click(w, 9, 9, 0, nullptr), 1);
        names.push_back(svc.last<ShowMessageLine>()->text);
    }
    EXPECT_EQ(deployment_mode(), DEPLOY_PLACE_UNIT);
    EXPECT_EQ(names, (std::vector<std::string>{
                         "Current deployment mode: Remove Unit.", "Current deployment mode: Place Supply.",
                         "Current deployment mode: Place Objective.", "Current deployment mode: Objective Value.",
                         "Current deployment mode: Reentry Point.", "Current deployment mode: Toggle Ownership.",
                         "Current deployment mode: Place Unit."}));
    EXPECT_EQ(svc.count<RefreshStatusLines>(), 7);
    // On a unit it cycles the stack instead; outside deployment an empty hex steps nothing.
    const int a = add(1, INFANTRY, {{soft, 10}}, 3, 3);
    const int b = add(2, INFANTRY, {{soft, 10}}, 3, 3);
    w.current_unit = b;
    handle_map_hex_click(w, 3, 3, 0, nullptr);
    EXPECT_EQ(w.hex_stack_top[hex_index(3, 3)], a);
    EXPECT_EQ(deployment_mode(), DEPLOY_PLACE_UNIT);
    game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;
    handle_map_hex_click(w, 9, 9, 0, nullptr);
    EXPECT_EQ(deployment_mode(), DEPLOY_PLACE_UNIT);
}

TEST_F(DeploymentClicksTest, PlacingMovesOnToTheNextWaitingUnitAndKeepsTheLast)
{
    struct Row {
        const char* name;
        std::vector<int> waiting_units;
        int current, expect_next;
    };
    const Row rows[] = {
        {"the next one", {10, 11, 12}, 10, 11},
        {"on-map units skipped", {20, 22}, 20, 22},
        {"wraps to the first", {30, 40}, 40, 30},
        {"the last stays current", {50}, 50, 50},
    };
    add(21, INFANTRY, {{soft, 10}}, 7, 7);  // already on the map
    int spare_x = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        for (int u : r.waiting_units)
            waiting(u);
        w.current_unit = r.current;
        w.units[r.current].target_x = 4;
        EXPECT_EQ(right_click(10, 10), 1);
        EXPECT_EQ(w.units[r.current].x, 10);
        EXPECT_EQ(w.units[r.current].target_x, NO_LOCATION);
        EXPECT_EQ(w.current_unit, r.expect_next);
        // The rest of the row goes on the map, out of the next row's way.
        for (int u : r.waiting_units) {
            if (!is_unit_alive(w, u, 1)) {
                ASSERT_EQ(place_unit_in_hex(w, spare_x++, 15, u), 1);
            }
        }
    }
    // A refused hex places nothing and keeps the unit current.
    const int u = waiting(3);
    w.current_unit = u;
    at(11, 11).set_terrain(TERRAIN_DEEP_WATER, TERRAIN_WHOLE_HEX);
    right_click(11, 11);
    EXPECT_FALSE(is_unit_alive(w, u, 1));
    EXPECT_EQ(w.current_unit, u);
}

TEST_F(DeploymentClicksTest, TheOtherActions)
{
    // Remove Unit: the hex's top unit leaves the map and is selected again.
    const int a = add(1, INFANTRY, {{soft, 10}}, 4, 4);
    deployment_mode() = DEPLOY_REMOVE_UNIT;
    EXPECT_EQ(right_click(4, 4), 1);
    EXPECT_FALSE(is_unit_alive(w, a, 1));
    EXPECT_EQ(w.units[a].status, UNIT_STATUS_NOT_DEPLOYED);
    EXPECT_EQ(w.current_unit, a);
    EXPECT_EQ(right_click(4, 4), 1);  // nothing there now

    // Place Supply toggles the force's supply point.
    deployment_mode() = DEPLOY_PLACE_SUPPLY;
    right_click(6, 6);
    EXPECT_TRUE(is_supply_point(w, 6, 6, 0));
    right_click(6, 6);
    EXPECT_FALSE(is_supply_point(w, 6, 6, 0));

    // Reentry Point toggles between the hex and none.
    deployment_mode() = DEPLOY_REENTRY_POINT;
    right_click(8, 8);
    EXPECT_EQ(w.reentry_point[0][0], 8);
    right_click(8, 8);
    EXPECT_EQ(w.reentry_point[0][0], NO_LOCATION);

    // Toggle Ownership: an empty hex flips, a held hex goes to its unit's force, and the
    // designer's entrenchment stays whatever the toggles.
    deployment_mode() = DEPLOY_TOGGLE_OWNERSHIP;
    at(9, 9).entrenchment = 80;
    const int owner = get_hex_owner(w, 9, 9);
    right_click(9, 9);
    EXPECT_NE(get_hex_owner(w, 9, 9), owner);
    right_click(9, 9);
    EXPECT_EQ(get_hex_owner(w, 9, 9), owner);
    EXPECT_EQ(at(9, 9).entrenchment, 80);
    const int enemy = add(2000, INFANTRY, {{soft, 10}}, 9, 9);
    right_click(9, 9);
    right_click(9, 9);
    EXPECT_EQ(get_hex_owner(w, 9, 9), 1);
    EXPECT_EQ(at(9, 9).entrenchment, 80);
    (void)enemy;

    // Objective Value answers what the editor operation answered; no objective gives a box.
    deployment_mode() = DEPLOY_OBJECTIVE_VALUE;
    svc.answer_box(1, "No Objective");
    EXPECT_EQ(right_click(12, 12), 1);
    expect_invariants();
}

class DeploymentWindowTest : public ScreenShellTest {};

TEST_F(DeploymentWindowTest, PlacingShowsTheUnitsTogglingShowsPossessionSteppingRedrawsTheButton)
{
    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    w.current_force = 0;
    const int u = add(3, INFANTRY, {{soft, 10}}, 2, 2);
    take_off(u);
    w.current_unit = u;
    view_settings().unit_visibility_view = 0;
    view_settings().possession_view = 0;
    s().right_button_pressed = 1;
    deployment_mode() = DEPLOY_PLACE_UNIT;
    handle_map_hex_click(s(), 10, 10);
    EXPECT_EQ(view_settings().unit_visibility_view, 1);
    EXPECT_TRUE(is_unit_alive(w, u, 1));
    deployment_mode() = DEPLOY_TOGGLE_OWNERSHIP;
    handle_map_hex_click(s(), 12, 12);
    EXPECT_EQ(view_settings().possession_view, 1);

    const plat::Point o = control_panel_origin(s());
    const auto button = [&] {
        const plat::Surface& b = s().display->back_buffer;
        std::vector<uint32_t> px;
        for (int y = o.y + 74; y < o.y + 91; ++y)
            for (int x = o.x + 13; x < o.x + 149; ++x)
                px.push_back(b.at(x, y));
        return px;
    };
    // The control panel's map click reaches the step through the installed screens.
    s().right_button_pressed = 0;
    install_order_popup();
    deployment_mode() = DEPLOY_REENTRY_POINT;
    EXPECT_EQ(click_map_hex(s(), 14, 14, 0), 1);
    EXPECT_EQ(deployment_mode(), DEPLOY_TOGGLE_OWNERSHIP);
    const auto shown = button();
    deployment_mode() = DEPLOY_REMOVE_UNIT;
    draw_deployment_mode_button(s());
    EXPECT_NE(button(), shown);
    deployment_mode() = DEPLOY_TOGGLE_OWNERSHIP;
    draw_deployment_mode_button(s());
    EXPECT_EQ(button(), shown);  // the step drew the new action's name
    // The control panel draws it with the rest of its face in deployment.
    fill_back_buffer_rect(*s().display, o.x + 9, o.y + 70, 144, 25, 0, 1);
    draw_control_panel(s());
    EXPECT_EQ(button(), shown);
    deployment_mode() = DEPLOY_PLACE_UNIT;
}

TEST_F(DeploymentWindowTest, TheModeButtonGivesItsHelpAndAClickOnItStepsTheAction)
{
    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    install_order_popup();
    draw_control_panel(s());
    const plat::Point o = control_panel_origin(s());
    s().display->mouse_position = {o.x + 60, o.y + 80};
    std::string help, message;
    plat::CursorId cursor{};
    get_control_panel_help(s(), help, message, cursor);
    EXPECT_EQ(help, "Click here to change the deployment mode.");
    EXPECT_EQ(message, "Current deployment mode: Place Unit.");
    // The panel's click reaches the button after its own buttons; a press beside it does nothing.
    click_map_and_panel(s(), 0);
    EXPECT_EQ(deployment_mode(), DEPLOY_REMOVE_UNIT);
    s().display->mouse_position = {o.x + 60, o.y + 100};
    click_map_and_panel(s(), 0);
    EXPECT_EQ(deployment_mode(), DEPLOY_REMOVE_UNIT);
    deployment_mode() = DEPLOY_PLACE_UNIT;
}

}  // namespace
