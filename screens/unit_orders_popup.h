// The unit orders popup (missions, deployment states, divide and recombine,
// transport, engineering, loss emphasis, reports), the stack helpers it uses and
// the click on a map hex in play.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/menu.h"
#include "world/world.h"

int is_stuck_in_transport(const World& w, int unit);

// Each over the unit's hex stack from its top; nothing for a unit not alive on the map.
void dig_in_stack(World& w, int unit);
void board_train_stack(World& w, int unit);
void board_aircraft_stack(World& w, int unit);
void board_ship_stack(World& w, int unit);
void disembark_stack(World& w, int unit);
void set_stack_deployment(World& w, int unit, int status);
void set_stack_loss_emphasis(World& w, int unit, int emphasis);

enum : uint32_t {
    UNIT_ORDER_UNIT_REPORT = 11,
    UNIT_ORDER_FORMATION_REPORT = 12,
    UNIT_ORDER_GROUP_COMPOSITION = 23,
    UNIT_ORDER_ABORT = 38,
};

// from_map is 1 from the map and 0 from the group composition screen; both offer the
// report items.
plat::Menu build_unit_orders_menu(World& w, int unit, int from_map);
// Carries out a chosen id; answers the popup's unit afterwards (a divide or
// recombine replaces it). 0, 38 and unknown ids do nothing.
int carry_out_unit_order(World& w, int unit, uint32_t id);

// Shows the menu and answers the chosen id, 0 for none.
using UnitMenuTracker = std::function<uint32_t(const plat::Menu&)>;
// Opens the screen of a report item (unit report, formation report, group composition) for
// the popup's unit; the window's screens serve it.
using UnitReportOpener = std::function<void(int unit, uint32_t id)>;
// After the chosen item from the map, the unit panel and the unit's hex are redrawn.
void show_unit_orders_popup(World& w, int unit, int from_map, const UnitMenuTracker& track,
                            const UnitReportOpener& open_report = {});

// The editors' right-click action on a map hex.
enum : int {
    DEPLOY_PLACE_UNIT = 0,
    DEPLOY_REMOVE_UNIT = 1,
    DEPLOY_PLACE_SUPPLY = 2,
    DEPLOY_PLACE_OBJECTIVE = 3,
    DEPLOY_OBJECTIVE_VALUE = 4,
    DEPLOY_REENTRY_POINT = 5,
    DEPLOY_TOGGLE_OWNERSHIP = 6,
};
inline constexpr int DEPLOY_MODE_COUNT = 7;
int& deployment_mode();
// The action's name; "" outside 0..6.
const char* deployment_mode_name(int mode);
// "Current deployment mode: <name>."
std::string deployment_mode_message();
// The next action (the last wraps to the first), then the status lines and that message.
void step_deployment_mode();

// A click on a map hex. The right button in play gives the current unit an order on
// the hex, or opens the popup on its own hex; in the editors it performs the
// deployment action (answering, for supply, objective and objective value, what the
// editor operation answered). The left button cycles the hex's stack; in deployment
// on an empty hex it steps the deployment action.
int handle_map_hex_click(World& w, int x, int y, int right_button, const UnitMenuTracker& track,
                         const UnitReportOpener& open_report = {});

struct Shell;
// The deployment action's button of the control panel, presented at once; a press on it steps
// the action; its hover texts while the mouse is over it.
void draw_deployment_mode_button(Shell& s);
void click_deployment_mode_button(Shell& s);
void get_deployment_mode_button_help(Shell& s, std::string& help, std::string& message);
// The same in the window: the popup at the mouse, then both buttons up and no hit
// test matching until the mouse moves; the button from the click being handled. Placing
// a unit shows the units and toggling ownership the possession first.
void show_unit_orders_popup(Shell& s, int unit, int from_map);
int handle_map_hex_click(Shell& s, int x, int y);
