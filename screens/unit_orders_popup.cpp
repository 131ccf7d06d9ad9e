/*
 * Builds the orders menu for a unit, carries out the chosen order, and decides what a click on a
 * map hex means in the game and in the editors. The functions taking a World reach the window
 * through a menu tracker, a report opener and notify; the overloads taking a Shell supply those
 * from the window. A right click in the game tries attack, then movement, then the popup, while in
 * the editors it applies the current deployment mode. That mode is one shared value, which the
 * panel button and left clicks on the map step on.
 */
#include "screens/unit_orders_popup.h"

#include <string_view>
#include <vector>

#include "rules/attack_orders.h"
#include "rules/deployment.h"
#include "rules/dig_in.h"
#include "rules/divide.h"
#include "rules/movement.h"
#include "rules/step_cost.h"
#include "rules/supply.h"
#include "rules/transport.h"
#include "screens/group_composition.h"
#include "screens/unit_report.h"
#include "shell/buttons.h"
#include "shell/control_panel.h"
#include "shell/display.h"
#include "shell/hit_test.h"
#include "shell/present.h"
#include "shell/shell.h"
#include "shell/view_options.h"
#include "world/helpers.h"
#include "world/map.h"
#include "world/mobility.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/services.h"
#include "world/stacks.h"
#include "world/strength.h"
#include "world/undo.h"
#include "world/unit_types.h"

namespace {

// Some ids are used in arithmetic by carry_out_unit_order, so three runs must stay consecutive and
// in order: Defend to Fortify, Minimize to Ignore, and the group forms of Minimize to Ignore.
enum : uint32_t {
    ID_REPAIR_RAIL = 1,
    ID_DESTROY_BRIDGES = 2,
    ID_REPAIR_BRIDGES = 3,
    ID_BOARD_TRAIN = 4,
    ID_BOARD_AIRCRAFT = 5,
    ID_BOARD_SHIP = 6,
    ID_DISEMBARK = 7,
    ID_MINIMIZE = 8,
    ID_LIMIT = 9,
    ID_IGNORE = 10,
    ID_UNIT_REPORT = UNIT_ORDER_UNIT_REPORT,
    ID_FORMATION_REPORT = UNIT_ORDER_FORMATION_REPORT,
    ID_RECOMBINE = 13,
    ID_DIVIDE = 14,
    ID_INTERDICTION = 15,
    ID_AIR_SUPERIORITY = 16,
    ID_COMBAT_SUPPORT = 17,
    ID_REST = 18,
    ID_DIG_IN = 19,
    ID_TACTICAL = 20,
    ID_LOCAL = 21,
    ID_MOBILE = 22,
    ID_GROUP_COMPOSITION = UNIT_ORDER_GROUP_COMPOSITION,
    ID_DEFEND = 24,
    ID_ENTRENCH = 25,
    ID_FORTIFY = 26,
    ID_DIG_IN_GROUP = 27,
    ID_BOARD_TRAIN_GROUP = 28,
    ID_BOARD_AIRCRAFT_GROUP = 29,
    ID_BOARD_SHIP_GROUP = 30,
    ID_DISEMBARK_GROUP = 31,
    ID_LOCAL_GROUP = 33,
    ID_TACTICAL_GROUP = 32,
    ID_MOBILE_GROUP = 34,
    ID_MINIMIZE_GROUP = 35,
    ID_LIMIT_GROUP = 36,
    ID_IGNORE_GROUP = 37,
};

constexpr uint32_t MISSION_FLAGS =
    UNIT_FLAG_MISSION_INTERDICTION | UNIT_FLAG_MISSION_AIR_SUPERIORITY | UNIT_FLAG_MISSION_COMBAT_SUPPORT;

// The stack from the hex's top: at most 9 units, up to the first that is not a live
// unit on the map.
std::vector<int> stack_of(World& w, int unit)
{
    // The indices are copied out first, so callers can change the units without disturbing the
    // walk. A unit off the map gives an empty list, and a group order on it then does nothing.
    std::vector<int> v;
    if (!is_unit_alive(w, unit, 1))
        return v;
    for (int u : walk_hex_stack(w, w.units[unit].x, w.units[unit].y)) {
        if (!is_unit_alive(w, u, 1))
            break;
        v.push_back(u);
    }
    return v;
}

// Looks down the stack from this unit, so the last unit of a stack counts as having no other and
// gets single items in its menu.
bool another_follows(const World& w, int unit) { return is_unit_alive(w, w.units[unit].next_in_hex, 1) != 0; }

bool can_dig_in(const World& w, int unit)
{
    // Shared by the menu and dig_in_stack, so an enabled item and the group order follow the same
    // rule. A fortified unit has nothing further to dig.
    return w.units[unit].status != UNIT_STATUS_FORTIFIED && get_unit_movement_allowance(w, unit, 2) > 0 &&
           !is_stuck_in_transport(w, unit) && can_change_deployment(w, unit);
}

bool formation_ready(const World& w, int unit)
{
    const int f = get_unit_formation(w, unit);
    // The range test must come before the lookup: a unit with no valid formation answers false
    // instead of indexing outside the array.
    return is_in_range(f, 0, FORMATIONS_PER_FORCE - 1) &&
           w.formations[get_unit_side(unit)][f].status == FORMATION_STATUS_READY;
}

// A single item, or a "Single unit" / "Entire group" submenu when another unit follows.
void append_choice(plat::Menu& m, bool stacked, uint32_t single, uint32_t group, const char* text, bool enabled,
                   bool checked)
{
    // A group id of 0 forces the single item even in a stack.
    if (!stacked || group == 0) {
        plat::append_item(m, single, text, !enabled, checked);
        return;
    }
    plat::Menu sub;
    plat::append_item(sub, single, "Single unit", !enabled);
    plat::append_item(sub, group, "Entire group", !enabled);
    plat::append_submenu(m, text, sub, checked);
    // The submenu's own entry is greyed after it is appended, which relies on it being the last
    // item of m.
    if (!enabled)
        m.items.back().greyed = true;
}

void set_mission(unit_record& u, uint32_t status, uint32_t flag)
{
    // An air unit's mission is held both in its status and in a flag, so the two are written
    // together. Clearing the mask first leaves no earlier mission bit behind; Rest passes 0 and
    // ends with none set.
    u.status = status;
    u.flags = (u.flags & ~MISSION_FLAGS) | flag;
}

}  // namespace

int is_stuck_in_transport(const World& w, int unit)
{
    // A unit that is not in transport is not stuck, and neither is one that could disembark where
    // it stands. Being stuck blocks digging in and the reserve and mobile deployments.
    return (is_in_rail_transport(w, unit) || is_in_air_transport(w, unit) || is_in_sea_transport(w, unit)) &&
           !can_disembark_unit(w, unit);
}

void dig_in_stack(World& w, int unit)
{
    // Units are judged one by one: one that cannot dig in is passed over and those below it still
    // get the order.
    for (int u : stack_of(w, unit))
        if (is_ground_unit(w, u) && can_dig_in(w, u))
            dig_in_unit(w, u, 0);
}

void board_train_stack(World& w, int unit)
{
    for (int u : stack_of(w, unit))
        if (can_embark_on_rail(w, u) && is_ground_unit(w, u))
            embark_on_rail(w, u);
}

void board_aircraft_stack(World& w, int unit)
{
    for (int u : stack_of(w, unit))
        if (can_embark_on_air(w, u) && is_ground_unit(w, u))
            embark_on_air(w, u);
}

void board_ship_stack(World& w, int unit)
{
    for (int u : stack_of(w, unit))
        if (can_embark_on_sea(w, u) && is_ground_unit(w, u))
            embark_on_sea(w, u);
}

void disembark_stack(World& w, int unit)
{
    // Units that cannot leave their transport here stay aboard while the others get out.
    for (int u : stack_of(w, unit))
        if (can_disembark_unit(w, u) && is_ground_unit(w, u))
            disembark_unit(w, u, 1);
}

void set_stack_deployment(World& w, int unit, int status)
{
    // Other states are refused because they take more than a status write: digging in goes through
    // dig_in_unit, and the editor's Defend, Entrench and Fortify also update the hex.
    if (status != UNIT_STATUS_TACTICAL_RESERVE && status != UNIT_STATUS_LOCAL_RESERVE && status != UNIT_STATUS_MOBILE)
        return;
    for (int u : stack_of(w, unit))
        if (!is_stuck_in_transport(w, u) && can_change_deployment(w, u) && is_ground_unit(w, u))
            w.units[u].status = uint32_t(status);
}

void set_stack_loss_emphasis(World& w, int unit, int emphasis)
{
    // Checked before the cast, since a negative value would turn into a huge unsigned one. Unlike
    // the other group orders this has no ground unit test, so air units in the stack are changed
    // too.
    if (!is_in_range(emphasis, 0, 2))
        return;
    for (int u : stack_of(w, unit))
        w.units[u].emphasis = uint32_t(emphasis);
}

plat::Menu build_unit_orders_menu(World& w, int unit, int /*from_map*/)
{
    plat::Menu m;
    if (!is_unit_alive(w, unit, 0))
        return m;
    const unit_record& u = w.units[unit];
    const int mode = game_settings().program_mode;
    const bool game = mode == PROGRAM_MODE_GAME;
    const bool stacked = another_follows(w, unit);
    const uint32_t s = u.status;
    // Air units reuse the ground statuses for their missions, so the ticks compare with Entrenched
    // for air superiority, Defending for interdiction, Fortified for combat support and Mobile for
    // rest.
    if (is_air_unit(w, unit)) {
        const bool active = is_unit_active(w, unit) && can_change_deployment(w, unit);
        const bool bomb = can_air_unit_bomb(w, unit);
        plat::append_item(m, ID_AIR_SUPERIORITY, "Mission: Air Superiority",
                          !(has_air_unit_aa_strength(w, unit) && active), s == UNIT_STATUS_ENTRENCHED);
        plat::append_item(m, ID_INTERDICTION, "Mission: Interdiction", !(bomb && active), s == UNIT_STATUS_DEFENDING);
        plat::append_item(m, ID_COMBAT_SUPPORT, "Mission: Combat Support", !(bomb && active),
                          s == UNIT_STATUS_FORTIFIED);
        // Rest asks for an active unit in a ready formation, not for can_change_deployment as the
        // other missions do.
        plat::append_item(m, ID_REST, "Mission: Rest", !(is_unit_active(w, unit) && formation_ready(w, unit)),
                          s == UNIT_STATUS_MOBILE);
    } else if (is_ground_unit(w, unit)) {
        // Deployment mode sets a fortification level directly, whereas the game offers the single
        // Dig In order and leaves the result to dig_in_unit.
        if (mode == PROGRAM_MODE_DEPLOYMENT) {
            plat::append_item(m, ID_DEFEND, "Deploy: Defend", false, s == UNIT_STATUS_DEFENDING);
            plat::append_item(m, ID_ENTRENCH, "Deploy: Entrench", false, s == UNIT_STATUS_ENTRENCHED);
            plat::append_item(m, ID_FORTIFY, "Deploy: Fortify", false, s == UNIT_STATUS_FORTIFIED);
        }
        if (game) {
            plat::append_item(m, ID_DIVIDE, "Divide Unit", !can_divide_unit(w, unit));
            plat::append_item(m, ID_RECOMBINE, "Recombine Unit", !can_recombine_unit(w, unit));
            append_choice(m, stacked, ID_BOARD_TRAIN, ID_BOARD_TRAIN_GROUP, "Board Train", can_embark_on_rail(w, unit),
                          false);
            append_choice(m, stacked, ID_BOARD_AIRCRAFT, ID_BOARD_AIRCRAFT_GROUP, "Board Aircraft",
                          can_embark_on_air(w, unit), false);
            append_choice(m, stacked, ID_BOARD_SHIP, ID_BOARD_SHIP_GROUP, "Board Ship", can_embark_on_sea(w, unit),
                          false);
            append_choice(m, stacked, ID_DISEMBARK, ID_DISEMBARK_GROUP, "Disembark", can_disembark_unit(w, unit),
                          false);
            // The menu passes 1 to the try functions for rail and bridges. Carrying out the order
            // passes 0 and then repairs the hex if that call succeeds.
            plat::append_item(m, ID_REPAIR_RAIL, "Repair Railroad", !try_repair_rail(w, unit, 1));
            plat::append_item(m, ID_DESTROY_BRIDGES, "Destroy Bridges", !can_destroy_bridge(w, unit));
            plat::append_item(m, ID_REPAIR_BRIDGES, "Repair Bridges", !try_repair_bridge(w, unit, 1));
            append_choice(m, stacked, ID_DIG_IN, ID_DIG_IN_GROUP, "Deploy: Dig In", can_dig_in(w, unit), false);
        }
        const bool reserves = !is_stuck_in_transport(w, unit) && can_change_deployment(w, unit);
        // When the deployments are refused, stacked is passed as false, so the player sees one
        // greyed item instead of a submenu of greyed choices.
        const bool plain = !reserves;
        append_choice(m, stacked && !plain, ID_LOCAL, ID_LOCAL_GROUP, "Deploy: Local Reserve", reserves,
                      s == UNIT_STATUS_LOCAL_RESERVE);
        append_choice(m, stacked && !plain, ID_TACTICAL, ID_TACTICAL_GROUP, "Deploy: Tactical Reserve", reserves,
                      s == UNIT_STATUS_TACTICAL_RESERVE);
        append_choice(m, stacked && !plain, ID_MOBILE, ID_MOBILE_GROUP, "Deploy: Mobile", reserves,
                      s == UNIT_STATUS_MOBILE);
    }
    // Loss orders are offered in every mode, to air and ground units alike, and are not greyed.
    append_choice(m, stacked, ID_MINIMIZE, ID_MINIMIZE_GROUP, "Orders: Minimize Losses", true,
                  u.emphasis == LOSS_EMPHASIS_MINIMIZE);
    append_choice(m, stacked, ID_LIMIT, ID_LIMIT_GROUP, "Orders: Limit Losses", true,
                  u.emphasis == LOSS_EMPHASIS_LIMIT);
    append_choice(m, stacked, ID_IGNORE, ID_IGNORE_GROUP, "Orders: Ignore Losses", true,
                  u.emphasis == LOSS_EMPHASIS_IGNORE);
    // From the group composition too, so that a stack's screen can open inside it.
    plat::append_item(m, ID_UNIT_REPORT, "Show Unit Report");
    plat::append_item(m, ID_FORMATION_REPORT, "Show Formation Report");
    plat::append_item(m, ID_GROUP_COMPOSITION, "Show Group Composition", !stacked);
    plat::append_separator(m);
    plat::append_item(m, UNIT_ORDER_ABORT, "&Abort");
    return m;
}

int carry_out_unit_order(World& w, int unit, uint32_t id)
{
    if (!is_unit_alive(w, unit, 0))
        return unit;
    unit_record& u = w.units[unit];
    switch (id) {
    case ID_AIR_SUPERIORITY: set_mission(u, UNIT_STATUS_ENTRENCHED, UNIT_FLAG_MISSION_AIR_SUPERIORITY); break;
    case ID_INTERDICTION: set_mission(u, UNIT_STATUS_DEFENDING, UNIT_FLAG_MISSION_INTERDICTION); break;
    case ID_COMBAT_SUPPORT: set_mission(u, UNIT_STATUS_FORTIFIED, UNIT_FLAG_MISSION_COMBAT_SUPPORT); break;
    case ID_REST: set_mission(u, UNIT_STATUS_MOBILE, 0); break;
    case ID_DEFEND:
    case ID_ENTRENCH:
    case ID_FORTIFY:
        // The id's distance from ID_DEFEND is added to the status: Entrench is 25 - 24 = 1 above
        // Defending. This needs the three status values to be consecutive too. The hex is updated
        // after the write so that it sees the new status.
        u.status = UNIT_STATUS_DEFENDING + (id - ID_DEFEND);
        update_hex_entrenchment(w, u.x, u.y);
        break;
    case ID_DIVIDE: {
        // The unit that comes back may have another index. It becomes current, goes to the top of
        // its stack and is returned, so the caller refreshes that unit and not the one the menu
        // was opened for.
        const int r = divide_or_recombine_unit(w, unit, 0);
        if (is_unit_alive(w, r, 1)) {
            w.current_unit = r;
            bring_unit_to_stack_top(w, r, 0);
            return r;
        }
        break;
    }
    case ID_RECOMBINE: {
        const int r = divide_or_recombine_unit(w, unit, 0);
        // Accepts a unit that is alive anywhere, while dividing wants one on the map; the stack
        // order is left as it is.
        if (is_unit_alive(w, r, 0)) {
            w.current_unit = r;
            return r;
        }
        break;
    }
    case ID_BOARD_TRAIN: embark_on_rail(w, unit); break;
    case ID_BOARD_TRAIN_GROUP: board_train_stack(w, unit); break;
    case ID_BOARD_AIRCRAFT: embark_on_air(w, unit); break;
    case ID_BOARD_AIRCRAFT_GROUP: board_aircraft_stack(w, unit); break;
    case ID_BOARD_SHIP: embark_on_sea(w, unit); break;
    case ID_BOARD_SHIP_GROUP: board_ship_stack(w, unit); break;
    case ID_DISEMBARK: disembark_unit(w, unit, 1); break;
    case ID_DISEMBARK_GROUP: disembark_stack(w, unit); break;
    case ID_REPAIR_RAIL:
        if (try_repair_rail(w, unit, 0))
            repair_hex_rail(w, u.x, u.y, 1);
        break;
    case ID_DESTROY_BRIDGES: destroy_hex_bridge(w, u.x, u.y); break;
    case ID_REPAIR_BRIDGES:
        if (try_repair_bridge(w, unit, 0))
            repair_hex_bridge(w, u.x, u.y, 1);
        break;
    case ID_DIG_IN: dig_in_unit(w, unit, 0); break;
    case ID_DIG_IN_GROUP: dig_in_stack(w, unit); break;
    case ID_TACTICAL: u.status = UNIT_STATUS_TACTICAL_RESERVE; break;
    case ID_LOCAL: u.status = UNIT_STATUS_LOCAL_RESERVE; break;
    case ID_MOBILE: u.status = UNIT_STATUS_MOBILE; break;
    case ID_TACTICAL_GROUP: set_stack_deployment(w, unit, UNIT_STATUS_TACTICAL_RESERVE); break;
    case ID_LOCAL_GROUP: set_stack_deployment(w, unit, UNIT_STATUS_LOCAL_RESERVE); break;
    case ID_MOBILE_GROUP: set_stack_deployment(w, unit, UNIT_STATUS_MOBILE); break;
    case ID_MINIMIZE:
    case ID_LIMIT:
    // The emphasis is the distance from the first id: Ignore is 10 - 8 = 2. The group ids work the
    // same way, with Limit as 36 - 35 = 1.
    case ID_IGNORE: u.emphasis = id - ID_MINIMIZE; break;
    case ID_MINIMIZE_GROUP:
    case ID_LIMIT_GROUP:
    case ID_IGNORE_GROUP: set_stack_loss_emphasis(w, unit, int(id - ID_MINIMIZE_GROUP)); break;
    default: break;  // the reports open from the screens that hold them; 38 and none do nothing
    }
    return unit;
}

void show_unit_orders_popup(World& w, int unit, int from_map, const UnitMenuTracker& track,
                            const UnitReportOpener& open_report)
{
    if (!is_unit_alive(w, unit, 0))
        return;
    const plat::Menu m = build_unit_orders_menu(w, unit, from_map);
    // Without a tracker the id is 0, which counts as nothing chosen.
    const uint32_t id = track ? track(m) : 0;
    // The id is looked up in the menu that was shown, so a greyed or unknown id cannot reach the
    // order code, which does not repeat most of the menu's tests.
    const plat::MenuItem* item = id ? plat::find_item(m, id) : nullptr;
    if (!item || item->greyed || id == UNIT_ORDER_ABORT)
        return;
    if (id == ID_UNIT_REPORT || id == ID_FORMATION_REPORT || id == ID_GROUP_COMPOSITION) {
        if (open_report)
            open_report(unit, id);
    } else {
        unit = carry_out_unit_order(w, unit, id);
    }
    // Uses the unit the order returned, which can differ after a division or recombination. A unit
    // off the map has no hex to redraw, and with from_map 0 no notification is sent.
    if (from_map && is_unit_alive(w, unit, 1)) {
        notify(RefreshUnitPanel{});
        notify(RedrawHex{w.units[unit].x, w.units[unit].y, 0, 1});
    }
}

int& deployment_mode()
{
    // The one copy of the mode for the whole program, handed out by reference so that callers can
    // assign to it.
    static int mode = DEPLOY_PLACE_UNIT;
    return mode;
}

const char* deployment_mode_name(int mode)
{
    static const char* const names[DEPLOY_MODE_COUNT] = {"Place Unit",      "Remove Unit",     "Place Supply",
                                                         "Place Objective", "Objective Value", "Reentry Point",
                                                         "Toggle Ownership"};
    // A mode outside the table gives an empty name instead of a read past its end.
    return mode >= 0 && mode < DEPLOY_MODE_COUNT ? names[mode] : "";
}

namespace {

// Place Unit: the current unit, when off the map, goes to the hex and the next unit of
// its force still off the map becomes current; on the map, its own hex opens its popup.
void place_current_unit(World& w, int x, int y, const UnitMenuTracker& track, const UnitReportOpener& open_report)
{
    const int unit = w.current_unit;
    // Alive with 0 but not with 1 means the unit exists and is off the map.
    if (is_unit_alive(w, unit, 0) && !is_unit_alive(w, unit, 1)) {
        place_unit_and_advance(w, x, y, unit);
        return;
    }
    if (is_unit_alive(w, unit, 1) && w.units[unit].x == x && w.units[unit].y == y)
        show_unit_orders_popup(w, unit, 1, track, open_report);
}

int editor_right_click(World& w, int x, int y, const UnitMenuTracker& track, const UnitReportOpener& open_report)
{
    // Taken before the mode is looked at, so it precedes whichever edit follows, including an
    // order from the popup.
    take_undo_snapshot(w);
    const int force = w.current_force;
    switch (deployment_mode()) {
    case DEPLOY_PLACE_UNIT: place_current_unit(w, x, y, track, open_report); break;
    case DEPLOY_REMOVE_UNIT:
        if (remove_top_unit_at(w, x, y))
            notify(RefreshStatusLines{});
        break;
    // A force out of range is answered with 0 before it can be passed on; placing an objective has
    // the same guard.
    case DEPLOY_PLACE_SUPPLY: return is_in_range(force, 0, FORCE_COUNT - 1) ? toggle_supply_point(w, x, y, force) : 0;
    case DEPLOY_PLACE_OBJECTIVE:
        return is_in_range(force, 0, FORCE_COUNT - 1) ? place_objective_at(w, x, y, force, w.current_formation) : 0;
    case DEPLOY_OBJECTIVE_VALUE: return edit_objective_value_at(w, x, y);
    case DEPLOY_REENTRY_POINT: toggle_reentry_point(w, x, y); break;
    case DEPLOY_TOGGLE_OWNERSHIP: toggle_hex_ownership_at(w, x, y); break;
    // An unknown mode is put back to Place Unit, and the click does nothing else.
    default: deployment_mode() = DEPLOY_PLACE_UNIT; break;
    }
    return 1;
}

}  // namespace

std::string deployment_mode_message()
{
    return std::string(format_text("%s %s.", "Current deployment mode:", deployment_mode_name(deployment_mode())));
}

void step_deployment_mode()
{
    int& mode = deployment_mode();
    // The last mode and values out of range both go back to Place Unit; the others step on by one.
    mode = is_in_range(mode, 0, DEPLOY_MODE_COUNT - 2) ? mode + 1 : DEPLOY_PLACE_UNIT;
    notify(RefreshStatusLines{});
    // Sent after the change, so the message names the new mode.
    notify(ShowMessageLine{deployment_mode_message(), 0});
}

int handle_map_hex_click(World& w, int x, int y, int right_button, const UnitMenuTracker& track,
                         const UnitReportOpener& open_report)
{
    if (!right_button) {
        // A live unit on the hex takes the click for cycling its stack, so the mode steps on only
        // from a hex without one, and only in deployment mode.
        if (is_unit_alive(w, get_hex_top_unit(w, x, y), 1))
            return cycle_hex_stack_at(w, x, y);
        if (game_settings().program_mode == PROGRAM_MODE_DEPLOYMENT)
            step_deployment_mode();
        return 1;
    }
    if (game_settings().program_mode != PROGRAM_MODE_GAME)
        return editor_right_click(w, x, y, track, open_report);
    take_undo_snapshot(w);
    const int unit = w.current_unit;
    // Worked out before an order is given, since a move changes the unit's x and y.
    const bool own_hex = is_unit_alive(w, unit, 1) && w.units[unit].x == x && w.units[unit].y == y;
    if (is_unit_active(w, unit)) {
        // The order of these tests sets the priority. An existing attack order reopens its menu
        // whichever hex was clicked, and a hex that could be both assaulted and entered is
        // assaulted.
        if (has_assault_order(w, unit) || has_bombard_order(w, unit)) {
            open_attack_order_menu(w, unit);
        } else if (can_assault_hex(w, unit, x, y)) {
            order_assault(w, unit, x, y);
        } else if (can_bombard_hex(w, unit, x, y)) {
            order_bombardment(w, unit, x, y);
        } else if (can_reach_hex(w, unit, x, y)) {
            const int force = w.current_force;
            // Must be settled before order_move, which can change the unit's status and the hex's
            // holder. It holds for a player's unit in sea transport heading for a hex held by the
            // other force.
            const bool landing = w.units[unit].status == UNIT_STATUS_SEA_TRANSPORT &&
                                 is_in_range(force, 0, FORCE_COUNT - 1) && !is_force_computer_controlled(w, force) &&
                                 is_hex_held_by(w, x, y, 1 - force);
            order_move(w, x, y);
            if (landing) {
                const unit_record& u = w.units[unit];
                // The position is read again after the move, because the unit may not stand on the
                // hex that was clicked. Ownership changes where it stands, and only on land.
                if (is_unit_alive(w, unit, 1) && is_hex_land(w, u.x, u.y))
                    set_hex_owner(w, u.x, u.y, force);
                // Tested afresh from the unit's new position; if the clicked hex can now be
                // assaulted, the attack follows at once.
                if (can_assault_hex(w, unit, x, y))
                    apply_attack_choice(w, unit, x, y, 31);
                notify(RedrawHexAndNeighbours{x, y, 0});
                notify(RefreshMapView{4});
            }
        } else if (own_hex) {
            show_unit_orders_popup(w, unit, 1, track, open_report);
        }
    } else if (own_hex) {
        // A unit that is not active can still open its popup, but gets none of the attack or move
        // handling above.
        show_unit_orders_popup(w, unit, 1, track, open_report);
    }
    notify(RefreshStatusLines{});
    return 1;
}

namespace {

UnitMenuTracker window_tracker(Shell& s)
{
    // Holds the shell by reference, so the tracker must not outlive it; the callers here use it
    // within one call.
    return [&s](const plat::Menu& m) {
        const uint32_t id = plat::track_popup_menu(*s.host, m, s.display->mouse_position);
        wait_for_mouse_release(*s.display);
        // The click that chose an item left the mouse over the map or a button. A position far
        // outside keeps it from counting as a hover there until a new one is stored.
        s.display->mouse_position.x = 9999;
        return id;
    };
}

UnitReportOpener window_reports(Shell& s)
{
    return [&s](int unit, uint32_t id) {
        World& w = *s.world;
        if (!is_unit_alive(w, unit, 0))
            return;
        switch (id) {
        case UNIT_ORDER_UNIT_REPORT:
            // The report is the current unit's.
            if (unit != w.current_unit)
                select_unit(w, unit, 0);
            show_unit_report(s, unit, 1);
            break;
        case UNIT_ORDER_FORMATION_REPORT:
            // The hook is filled in when the report lists are installed; while it is empty the
            // item does nothing.
            if (formation_report_opener())
                formation_report_opener()(s, get_unit_side(unit), get_unit_formation(w, unit));
            break;
        case UNIT_ORDER_GROUP_COMPOSITION:
            // Needs a unit on the map, as its x and y choose the stack to show.
            if (is_unit_alive(w, unit, 1))
                show_group_composition(s, w.units[unit].x, w.units[unit].y);
            break;
        default: break;
        }
    };
}

}  // namespace

void show_unit_orders_popup(Shell& s, int unit, int from_map)
{
    if (s.world && s.host && s.display)
        show_unit_orders_popup(*s.world, unit, from_map, window_tracker(s), window_reports(s));
}

void draw_deployment_mode_button(Shell& s)
{
    if (!s.display)
        return;
    Display& d = *s.display;
    const plat::Point o = control_panel_origin(s);
    draw_panel(d, o.x + 9, o.y + 70, 144, 25, PANEL_SUNK, 1);
    // The face sits 4 inside the sunken panel on each side: 9 + 4 = 13 and 70 + 4 = 74, which
    // leaves 144 - 8 = 136 by 25 - 8 = 17. The click and hover tests use this same rectangle, so
    // the numbers must change together.
    draw_text_button(d, o.x + 13, o.y + 74, 0, deployment_mode_name(deployment_mode()), 0, 1);
    present_rect(d, o.x + 9, o.y + 70, 144, 25);
}

namespace {

plat::Point deployment_button_face(const Shell& s)
{
    const plat::Point o = control_panel_origin(s);
    return {o.x + 13, o.y + 74};
}

}  // namespace

void click_deployment_mode_button(Shell& s)
{
    if (!s.display)
        return;
    const plat::Point b = deployment_button_face(s);
    // Without a completed press the mode stays as it is and nothing is redrawn.
    if (!track_button_press(*s.display, b.x, b.y, 136, 17, 1))
        return;
    step_deployment_mode();
    draw_deployment_mode_button(s);
}

void get_deployment_mode_button_help(Shell& s, std::string& help, std::string& message)
{
    const plat::Point b = deployment_button_face(s);
    // With the mouse elsewhere both strings are left untouched, so texts already chosen by the
    // caller survive.
    if (!s.display || !is_mouse_in_rect(*s.display, b.x, b.y, 136, 17))
        return;
    help = "Click here to change the deployment mode.";
    message = deployment_mode_message();
}

namespace {

void switch_view_on(Shell& s, const char* group)
{
    const OptionGroup& g = option_group(group);
    // Switches a view on but not off, so a view the player already has on keeps its setting.
    if (option_value(s, g) == 0)
        set_option(s, g, 1, 1);
}

}  // namespace

int handle_map_hex_click(Shell& s, int x, int y)
{
    if (!s.world || !s.host || !s.display)
        return 0;
    World& w = *s.world;
    // Makes sure the layer about to be edited can be seen before the click is carried out: units
    // when one is about to be placed, possession when ownership is toggled.
    if (s.right_button_pressed && game_settings().program_mode != PROGRAM_MODE_GAME) {
        const int unit = w.current_unit;
        if (deployment_mode() == DEPLOY_PLACE_UNIT && is_unit_alive(w, unit, 0) && !is_unit_alive(w, unit, 1))
            switch_view_on(s, "Unit Visibility");
        else if (deployment_mode() == DEPLOY_TOGGLE_OWNERSHIP)
            switch_view_on(s, "Possession");
    }
    const int mode = deployment_mode();
    const int r = handle_map_hex_click(w, x, y, s.right_button_pressed, window_tracker(s), window_reports(s));
    // Compares with the mode from before the click, so the button is redrawn just when the click
    // changed it, as a left click on an empty hex does.
    if (deployment_mode() != mode)
        draw_deployment_mode_button(s);
    return r;
}
