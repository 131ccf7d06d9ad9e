/*
 * Decides which order choices a unit has against a hex and turns the player's pick into an answer
 * code. build_order_popup either settles the answer itself or fills a menu, using the counting
 * functions to see whether group or whole-side choices would add anything. choose_order_from_popup
 * shows that menu through a tracker it is given and passes the picked id to answer_for_order_id.
 * show_order_popup supplies the tracker for the real window, and install_order_popup places it,
 * with the map click and deployment handlers, in the shared screen_decisions table.
 */
#include "screens/attack_popup.h"

#include "rules/attack_orders.h"
#include "rules/step_cost.h"
#include "screens/combat_planning_dialog.h"
#include "screens/unit_orders_popup.h"
#include "screens/unit_texts.h"
#include "shell/display.h"
#include "shell/hit_test.h"
#include "shell/shell.h"
#include "shell/shell_services.h"
#include "world/helpers.h"
#include "world/mobility.h"
#include "world/oob.h"
#include "world/services.h"
#include "world/stacks.h"
#include "world/strength.h"
#include "world/unit_types.h"

namespace {

// These ids stay below 10 because the emphasis items start there, and 0 is left free to mean that
// nothing was picked.
enum : uint32_t {
    ID_SINGLE = 1,
    ID_GROUP = 2,
    ID_ALL = 3,
    ID_ATOMIC = 4,
    ID_ABORT = 5,
    ID_PLAN = 6,
};

// An atomic attack is a separate status and does not count here.
bool is_attacking(const unit_record& u)
{
    return u.status == UNIT_STATUS_ATTACK || u.status == UNIT_STATUS_LIMITED_ATTACK;
}

// Each force owns one unbroken block of UNITS_PER_FORCE unit numbers, so dividing gives the force.
int force_of(int unit) { return unit / UNITS_PER_FORCE; }

// The tens digit of an id is the loss emphasis and the last digit is the variant, 0 to 5, that
// build_order_popup assigns to each submenu. Id 23, for example, is limited losses for a single
// unit limited attack.
plat::Menu emphasis_submenu(int variant)
{
    plat::Menu m;
    plat::append_item(m, uint32_t(10 + variant), "&Minimize losses");
    plat::append_item(m, uint32_t(20 + variant), "&Limit losses");
    plat::append_item(m, uint32_t(30 + variant), "&Ignore losses");
    return m;
}

void append_atomic_block(World& w, plat::Menu& m, int unit)
{
    if (!has_atomic_capable_items(w, unit))
        return;
    const int force = force_of(unit);
    int committed = 0;
    for (int u = first_unit_of_force(force); u < first_unit_of_force(force) + UNITS_PER_FORCE; ++u)
        if (is_unit_alive(w, u, 1) && w.units[u].status == UNIT_STATUS_ATOMIC_ATTACK)
            ++committed;
    // Living units already set to an atomic attack use up the allowance. With an allowance of 2
    // and two units committed, the item is not offered to a third.
    if (w.nuclear_attacks[force][1] > committed) {
        plat::append_separator(m);
        plat::append_item(m, ID_ATOMIC, "&Atomic attack");
    }
}

void append_plan_block(plat::Menu& m, bool dialog_open)
{
    // A popup raised while the planning dialog is open must not offer to open it again.
    if (dialog_open)
        return;
    plat::append_separator(m);
    plat::append_item(m, ID_PLAN, "&Plan an attack");
}

void append_abort(plat::Menu& m)
{
    plat::append_separator(m);
    plat::append_item(m, ID_ABORT, "&Abort");
}

void append_cancel_items(plat::Menu& m, bool group, bool all)
{
    plat::append_item(m, ID_SINGLE, "Cancel &single unit attack");
    if (group)
        plat::append_item(m, ID_GROUP, "Cancel &single group attack");
    if (all)
        plat::append_item(m, ID_ALL, "Cancel &all units attack");
}

}  // namespace

// Counts over the whole hex the unit stands in, not just from the unit onwards. Units that are
// already attacking are skipped, as they would gain no new order.
int count_stack_assaulters(World& w, int unit, int x, int y)
{
    if (!is_unit_alive(w, unit, 0))
        return 0;
    int n = 0;
    for (int u : walk_hex_stack(w, w.units[unit].x, w.units[unit].y))
        if (!is_attacking(w.units[u]) && can_assault_hex(w, u, x, y))
            ++n;
    return n;
}

// Unlike the assault count, this walks the stack from the unit itself, so units placed above it
// are not counted.
int count_stack_bombarders(World& w, int unit, int x, int y)
{
    if (!is_unit_alive(w, unit, 0))
        return 0;
    int n = 0;
    for (int u : walk_stack(w, unit))
        if (!is_attacking(w.units[u]) && can_bombard_hex(w, u, x, y))
            ++n;
    return n;
}

// Scans the whole force, which takes in the unit's own stack as well. That is why
// build_order_popup compares this count with the stack's: only a larger number means that units
// elsewhere could join.
int count_side_assaulters(World& w, int unit, int x, int y)
{
    if (!is_unit_alive(w, unit, 0))
        return 0;
    const int first = first_unit_of_force(force_of(unit));
    int n = 0;
    for (int u = first; u < first + UNITS_PER_FORCE; ++u)
        if (is_unit_alive(w, u, 1) && !is_attacking(w.units[u]) && can_assault_hex(w, u, x, y))
            ++n;
    return n;
}

int count_stack_attack_orders(const World& w, int unit)
{
    if (!is_unit_alive(w, unit, 0))
        return 0;
    int n = 0;
    for (int u : walk_stack(w, unit))
        if (has_attack_orders(w, u))
            ++n;
    return n;
}

// Both target coordinates have to match. The result covers the unit's own stack too, so it is
// compared with that stack's count of orders.
int count_side_orders_on_hex(const World& w, int unit, int x, int y)
{
    if (!is_unit_alive(w, unit, 0))
        return 0;
    const int first = first_unit_of_force(force_of(unit));
    int n = 0;
    for (int u = first; u < first + UNITS_PER_FORCE; ++u)
        if (is_unit_alive(w, u, 1) && has_attack_orders(w, u) && w.units[u].target_x == x && w.units[u].target_y == y)
            ++n;
    return n;
}

// Prices only the first step of the planned route, from route[0] to route[1], for each unit. A
// unit whose allowance exactly equals the cost still counts, and attacking units do not.
int count_stack_movers(const World& w, int unit)
{
    if (!is_unit_alive(w, unit, 0))
        return 0;
    const route_step a = w.route[0], b = w.route[1];
    int n = 0;
    for (int u : walk_stack(w, unit))
        if (!is_attacking(w.units[u]) &&
            get_step_cost(w, a.x, a.y, b.x, b.y, u, 0, 0, 0) <= get_unit_movement_allowance(w, u, 2))
            ++n;
    return n;
}

// An answer of 0 or more means no menu is to be shown; -1 leaves the decision to the menu. The
// early exits run before the counts, which need a living unit and a known kind.
OrderPopup build_order_popup(World& w, int unit, int kind, int x, int y, bool dialog_open)
{
    OrderPopup p;
    if (is_force_computer_controlled(w, w.current_force)) {
        p.answer = 0;
        return p;
    }
    // Naval and air movement classes get no choice between single and group moves and answer 0 at
    // once.
    if (kind == ORDER_MENU_MOVE && is_unit_defined(w, unit)) {
        const int c = get_unit_class(w, unit);
        if (c == MOVEMENT_CLASS_NAVAL || c == MOVEMENT_CLASS_AIR || c == MOVEMENT_CLASS_CARRIER_AIR ||
            c == MOVEMENT_CLASS_AIR_TRANSPORT) {
            p.answer = 0;
            return p;
        }
    }
    if (!is_unit_alive(w, unit, 0) || kind < ORDER_MENU_ASSAULT || kind > ORDER_MENU_MOVE) {
        p.answer = ATTACK_CHOICE_ABORT;
        return p;
    }
    // The movers read the route the caller just planned, before any predicate rewrites it.
    if (kind == ORDER_MENU_MOVE) {
        // With fewer than two units able to move, a group move would be no different from a single
        // one, so the question is skipped.
        if (count_stack_movers(w, unit) < 2) {
            p.answer = 0;
            return p;
        }
        plat::append_item(p.menu, ID_SINGLE, "&Single unit move");
        plat::append_item(p.menu, ID_GROUP, "&Group move");
        append_abort(p.menu);
        return p;
    }
    const unit_record& u = w.units[unit];
    bool group = false, all = false, limited = false;
    // An air unit's bombardment is offered through the assault menu, with its loss emphasis. The
    // group choice comes from the bombarder count, while the whole-side and limited choices stay
    // off. The kind has to change here because the switch below reads it.
    if (kind == ORDER_MENU_BOMBARD && is_air_unit(w, unit)) {
        group = count_stack_bombarders(w, unit, x, y) > 1;
        kind = ORDER_MENU_ASSAULT;
    } else if (kind == ORDER_MENU_ASSAULT || kind == ORDER_MENU_CHANGE_ATTACK) {
        const int stack = count_stack_assaulters(w, unit, x, y);
        const int side = count_side_assaulters(w, unit, x, y);
        const bool able = can_assault_hex(w, unit, x, y) != 0;
        group = stack > 1;
        // Needs units beyond the stack and a selected unit that can itself assault. With 2 able
        // units in the stack and 5 on the side, the item appears.
        all = side > stack && able;
        if (kind == ORDER_MENU_ASSAULT) {
            limited = u.status != UNIT_STATUS_SEA_TRANSPORT && !is_air_unit(w, unit) && !is_naval_unit(w, unit) && able;
        } else {
            const int orders = count_stack_attack_orders(w, unit);
            // This menu also cancels orders, so existing orders widen the choices too. A stack
            // with one possible assaulter but three attack orders still gets the group item.
            group = group || orders > 1;
            all = all || count_side_orders_on_hex(w, unit, x, y) > orders;
        }
    } else if (kind == ORDER_MENU_BOMBARD) {
        group = count_stack_bombarders(w, unit, x, y) > 1;
    } else {
        // Only cancelling a bombardment is left at this point, so just the orders already given
        // are counted, not what units could do.
        const int orders = count_stack_attack_orders(w, unit);
        group = orders > 1;
        all = count_side_orders_on_hex(w, unit, x, y) > orders;
    }

    plat::Menu& m = p.menu;
    switch (kind) {
    case ORDER_MENU_ASSAULT:
        plat::append_submenu(m, "&Single unit attack", emphasis_submenu(0));
        if (group)
            plat::append_submenu(m, "&Single group attack", emphasis_submenu(1));
        if (all)
            plat::append_submenu(m, "&All units attack", emphasis_submenu(2));
        if (limited) {
            plat::append_separator(m);
            // Limited attacks use variants 3 to 5, three above the matching full attacks, and
            // follow the same group and whole-side conditions.
            plat::append_submenu(m, "&Single unit limited attack", emphasis_submenu(3));
            if (group)
                plat::append_submenu(m, "&Single group limited attack", emphasis_submenu(4));
            if (all)
                plat::append_submenu(m, "&All units limited attack", emphasis_submenu(5));
        }
        append_atomic_block(w, m, unit);
        append_plan_block(m, dialog_open);
        break;
    case ORDER_MENU_CHANGE_ATTACK:
        plat::append_submenu(m, "&Single unit attack", emphasis_submenu(0));
        plat::append_separator(m);
        append_cancel_items(m, group, all);
        append_plan_block(m, dialog_open);
        break;
    case ORDER_MENU_BOMBARD:
        plat::append_item(m, ID_SINGLE, "&Single unit attack");
        if (group)
            plat::append_item(m, ID_GROUP, "&Single group attack");
        append_atomic_block(w, m, unit);
        break;
    default: append_cancel_items(m, group, all); break;
    }
    append_abort(m);
    return p;
}

// Emphasis ids pass through unchanged as answers, so the caller reads emphasis and variant from
// their digits. Only last digits 0 to 5 are accepted: 25 is returned as it is, while 26 aborts.
int answer_for_order_id(uint32_t id)
{
    switch (id) {
    case ID_SINGLE: return ATTACK_CHOICE_SINGLE;
    case ID_GROUP: return ATTACK_CHOICE_GROUP;
    case ID_ALL: return ATTACK_CHOICE_ALL;
    case ID_ATOMIC: return ATTACK_CHOICE_ATOMIC;
    case ID_PLAN: return ATTACK_CHOICE_PLAN;
    default: break;
    }
    if ((id >= 10 && id <= 15) || (id >= 20 && id <= 25) || (id >= 30 && id <= 35))
        return int(id);
    return ATTACK_CHOICE_ABORT;
}

// The tracker is not called when the popup already carries an answer. A missing tracker acts like
// a menu closed without a choice, which aborts.
int choose_order_from_popup(World& w, int unit, int kind, int x, int y, const OrderMenuTracker& track)
{
    const OrderPopup p = build_order_popup(w, unit, kind, x, y, loop_state().dialog_open != 0);
    if (p.answer >= 0)
        return p.answer;
    return answer_for_order_id(track ? track(p.menu) : 0);
}

int show_order_popup(Shell& s, int unit, int kind, int x, int y)
{
    return choose_order_from_popup(*s.world, unit, kind, x, y, [&s](const plat::Menu& m) {
        const plat::CursorId saved = s.current_cursor;
        set_cursor(s, plat::CursorId::finger);
        const uint32_t id = plat::track_popup_menu(*s.host, m, s.display->mouse_position, plat::PopupAlign::centre);
        set_cursor(s, saved);
        wait_for_mouse_release(*s.display);
        // Moved away only after the menu has used the position for its placing and the button
        // release has been awaited.
        s.display->mouse_position.x = 9999;
        return id;
    });
}

// Has to run before any code calls through these table entries. Both mouse buttons on a map hex
// lead to the same handler.
void install_order_popup()
{
    screen_decisions().choose_order_from_popup = show_order_popup;
    screen_decisions().map_hex_right_click = [](Shell& s, int x, int y) { return handle_map_hex_click(s, x, y); };
    screen_decisions().map_hex_left_click = [](Shell& s, int x, int y) { return handle_map_hex_click(s, x, y); };
    screen_decisions().draw_deployment_button = draw_deployment_mode_button;
    screen_decisions().click_deployment_button = click_deployment_mode_button;
    screen_decisions().deployment_button_help = get_deployment_mode_button_help;
    screen_decisions().unit_status_text = get_unit_status_text;
    install_combat_planning_dialog();
}
