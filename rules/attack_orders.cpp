// Attack orders and the attack predicates.
#include "rules/attack_orders.h"

#include <algorithm>
#include <cassert>

#include "rules/overrun.h"
#include "rules/movement.h"
#include "rules/routes.h"
#include "rules/step_cost.h"
#include "world/calendar.h"
#include "world/equipment.h"
#include "world/geometry.h"
#include "world/hex_weather.h"
#include "world/map.h"
#include "world/mobility.h"
#include "world/oob.h"
#include "world/services.h"
#include "world/stacks.h"
#include "world/strength.h"
#include "world/unit_types.h"

namespace {

// Decides whether a unit may assault a neighbouring hex or bombard one in range, and writes,
// changes and clears the resulting orders. can_assault_hex and can_bombard_hex are the gates; when
// they pass they also overwrite w.route, so they are not pure queries. An order holds a target and
// an attack status but not its type, so has_assault_order and has_bombard_order work that out
// afresh through can_assault_hex. The handlers get a choice code from the popup, or the
// single-unit code for a computer force, pick the units it covers and write their status, target
// and emphasis.
bool status_in(uint32_t s, std::initializer_list<uint32_t> list)
{
    return std::find(list.begin(), list.end(), s) != list.end();
}

bool has_attack_status(const unit_record& u)
{
    return status_in(u.status, {UNIT_STATUS_ATTACK, UNIT_STATUS_LIMITED_ATTACK, UNIT_STATUS_ATOMIC_ATTACK});
}

// Atomic attack is left out, unlike in has_attack_status. The handlers pass over units that are
// attacking by this test, so one with an atomic order can still be given another.
bool is_attacking(const unit_record& u)
{
    return u.status == UNIT_STATUS_ATTACK || u.status == UNIT_STATUS_LIMITED_ATTACK;
}

// Routed, reorganizing, eliminated or divided units neither assault nor bombard.
bool is_broken_status(uint32_t s)
{
    return status_in(s, {UNIT_STATUS_ROUTED, UNIT_STATUS_REORGANIZING, UNIT_STATUS_ELIMINATED, UNIT_STATUS_DIVIDED});
}

// 2 stands for no force: a bad index never compares equal to force 0 or 1. Check the unit before
// using the result as an array index.
int force_of(int unit) { return is_in_range(unit, 0, MAX_UNITS - 1) ? unit / UNITS_PER_FORCE : 2; }

// A cease-fire blocks assaults and bombardments alike through this test. NO_FORMATION has to be
// ruled out before the lookup, since it is no index into the formations.
bool formation_ready(const World& w, int unit)
{
    const int f = get_unit_formation(w, unit);
    if (f == NO_FORMATION || w.cease_fire)
        return false;
    return w.formations[force_of(unit)][f].status == FORMATION_STATUS_READY;
}

int unit_type_of(const World& w, int unit) { return get_unit_type(w, unit); }

bool is_gun_type(int t) { return t == 7 || t == 65 || (t >= 73 && t <= 76); }
bool is_coastal_type(int t) { return t == 62 || t == 63; }
bool is_hq_type(int t) { return t == 0 || t == 1; }

int step_cost_to(const World& w, int unit, int x, int y, int check_enemy)
{
    const unit_record& u = w.units[unit];
    return get_step_cost(w, u.x, u.y, x, y, unit, check_enemy, 0, get_unit_strength(w, unit, STRENGTH_RECON, 0, 1));
}

bool is_player_force(const World& w) { return !is_force_computer_controlled(w, w.current_force); }

// The orders popup; a computer-played force is never asked and takes the single unit.
int ask_order(const World& w, int unit, int mode, int x, int y)
{
    if (!is_player_force(w))
        return ATTACK_CHOICE_SINGLE;
    return decisions().choose_order_from_popup(unit, mode, x, y);
}

void plan_attack(const World& w, int unit, int x, int y)
{
    if (is_player_force(w))
        decisions().show_combat_planning_dialog(unit, x, y);
}

// A negative emphasis leaves the unit's earlier emphasis in place, which is what the plain choice
// codes do.
void give_order(World& w, int unit, int x, int y, int kind, int emphasis)
{
    set_attack_order(w, unit, x, y, kind);
    if (emphasis >= 0)
        w.units[unit].emphasis = uint32_t(emphasis);
}

void refresh_view() { notify(RefreshMapView{MAP_FILTER_CURRENT_FORCE}); }

// An oversized type number is capped before the cast, so it cannot turn negative, and the flags
// are read only after the type has passed as valid. The sum runs in 64 bits and is capped at the
// end.
int active_items(const unit_record& u)
{
    int64_t n = 0;
    for (const equipment_slot& s : u.equipment)
        if (is_equipment_type_valid(int(std::min<uint32_t>(s.type, EQUIPMENT_TYPE_COUNT))) &&
            (equipment_flags(s.type) & EQUIPMENT_FLAG_ACTIVE))
            n += s.count;
    return int(std::min<int64_t>(n, INT32_MAX));
}

}  // namespace

int has_attack_orders(const World& w, int unit)
{
    return is_unit_alive(w, unit, 1) && has_attack_status(w.units[unit]);
}

int side_has_attack_orders(const World& w)
{
    if (w.current_force != 0 && w.current_force != 1)
        return 0;
    const int first = first_unit_of_force(w.current_force);
    for (int u = first; u < first + UNITS_PER_FORCE; ++u)
        if (has_attack_orders(w, u))
            return 1;
    return 0;
}

void set_attack_route(World& w, int unit, int x, int y)
{
    if (!is_unit_alive(w, unit, 0))
        return;
    const unit_record& u = w.units[unit];
    w.route[0].x = u.x;
    w.route[0].y = u.y;
    w.route[1] = {x, y, ROUTE_ENEMY_HEX};
    // The end mark: readers of the route stop at a column of 999.
    w.route[2].x = NO_LOCATION;
    w.route[2].cost = ROUTE_IMPASSABLE;
    claim_route(w, route_writer::attack, unit, x, y);
}

// The tests run from state to position to cost, and the route is written only when they have all
// passed. A failed call leaves w.route as it was.
int can_assault_hex(World& w, int unit, int x, int y)
{
    if (w.game_over || !is_unit_alive(w, unit, 1) || is_broken_status(w.units[unit].status))
        return 0;
    const unit_record& u = w.units[unit];
    if (!is_hex_observed_by(w, x, y, force_of(unit)))
        return 0;
    if (!formation_ready(w, unit))
        return 0;
    // Sea transport is not in this list, so a unit at sea may assault a neighbouring hex;
    // set_attack_order then switches it to land movement.
    if (status_in(u.status,
                  {UNIT_STATUS_NOT_DEPLOYED, UNIT_STATUS_ENTRY_TURN, UNIT_STATUS_ENTRY_EVENT, UNIT_STATUS_ROUTED,
                   UNIT_STATUS_WITHDRAWN, UNIT_STATUS_EXITED, UNIT_STATUS_RAIL_TRANSPORT, UNIT_STATUS_AIR_TRANSPORT}))
        return 0;
    if (!is_hex_adjacent(u.x, u.y, x, y))
        return 0;
    // With the enemy check on, the step has to come back as the enemy marker; this is how the
    // target is known to be held by the enemy.
    if (step_cost_to(w, unit, x, y, 1) != ROUTE_ENEMY_HEX)
        return 0;
    // Asked again without the enemy check, because the marker above hides the real price of the
    // terrain.
    const int cost = step_cost_to(w, unit, x, y, 0);
    if (cost == ROUTE_IMPASSABLE)
        return 0;
    // One point must be left even for a unit that has not acted. With 3 left and a cost of 5, such
    // a unit may attack while a busy one is refused.
    const int left = get_unit_movement_allowance(w, unit, 2);
    if (left < 1)
        return 0;
    // A unit that has not acted may always attack.
    if (cost > left && (u.flags & UNIT_FLAGS_BUSY))
        return 0;
    set_attack_route(w, unit, x, y);
    return 1;
}

int get_unit_fire_range(const World& w, int unit)
{
    if (!is_unit_alive(w, unit, 0))
        return 0;
    const int t = unit_type_of(w, unit);
    if (!is_air_unit(w, unit) && !is_artillery_unit(w, unit) && !is_gun_type(t) && !is_hq_type(t) &&
        !is_coastal_type(t))
        return 0;
    // The longest range among the valid slots stands for the whole unit: slots of 2 and 8 hexes
    // give 8, not an average.
    int range = 0;
    for (const equipment_slot& s : w.units[unit].equipment)
        if (s.type < uint32_t(EQUIPMENT_TYPE_COUNT) && is_equipment_type_valid(int(s.type)))
            range = std::max(range, get_equipment_range_hexes(w, int(s.type)));
    return range;
}

// A refusal can still change w.route: if the unit has a standing assault that can be carried out,
// the test for it writes the route to that target, not to (x, y).
int can_bombard_hex(World& w, int unit, int x, int y)
{
    if (!is_in_range(x, 0, w.map_max_x) || !is_in_range(y, 0, w.map_max_y) || w.game_over ||
        !is_unit_alive(w, unit, 1) || is_broken_status(w.units[unit].status))
        return 0;
    const unit_record& u = w.units[unit];
    if (!is_hex_observed_by(w, x, y, force_of(unit)))
        return 0;
    if (!formation_ready(w, unit))
        return 0;
    // Unlike in can_assault_hex, sea transport is refused too.
    if (status_in(u.status, {UNIT_STATUS_NOT_DEPLOYED, UNIT_STATUS_ENTRY_TURN, UNIT_STATUS_ENTRY_EVENT,
                             UNIT_STATUS_ROUTED, UNIT_STATUS_WITHDRAWN, UNIT_STATUS_EXITED, UNIT_STATUS_RAIL_TRANSPORT,
                             UNIT_STATUS_AIR_TRANSPORT, UNIT_STATUS_SEA_TRANSPORT}))
        return 0;
    // A standing assault order excludes bombarding anything.
    if (has_attack_orders(w, unit) && can_assault_hex(w, unit, u.target_x, u.target_y))
        return 0;
    // Coastal types may fire only at deep water or an anchorage, and aircraft need some bombard
    // strength. The other types listed here pass whatever the target's terrain.
    const int t = unit_type_of(w, unit);
    const bool fires = is_artillery_unit(w, unit) || is_gun_type(t) ||
                       (is_coastal_type(t) && (is_hex_deep_water(w, x, y) || has_hex_anchorage(w, x, y))) ||
                       is_hq_type(t) ||
                       (is_air_unit(w, unit) && get_unit_strength(w, unit, STRENGTH_BOMBARD, 0, 1) != 0);
    if (!fires)
        return 0;
    // The top unit stands for the stack: a hex that is empty or held by the unit's own force is no
    // target.
    const int top = get_hex_top_unit(w, x, y);
    if (!is_unit_alive(w, top, 0) || force_of(top) == force_of(unit))
        return 0;
    if (get_unit_fire_range(w, unit) < get_effective_distance(w, u.x, u.y, x, y))
        return 0;
    if (u.flags & UNIT_FLAG_MOVE_DONE)
        return 0;
    set_attack_route(w, unit, x, y);
    return 1;
}

int has_assault_order(World& w, int unit)
{
    if (w.game_over || !has_attack_orders(w, unit))
        return 0;
    const unit_record& u = w.units[unit];
    return can_assault_hex(w, unit, u.target_x, u.target_y);
}

int has_assault_order_on(World& w, int unit, int x, int y)
{
    return has_assault_order(w, unit) && w.units[unit].target_x == x && w.units[unit].target_y == y;
}

// A bombardment is whatever can_assault_hex refuses. The answer can therefore change while the
// order stays the same, for instance when the enemy leaves a hex that was to be assaulted.
int has_bombard_order(World& w, int unit)
{
    if (w.game_over || !is_unit_alive(w, unit, 0) || !has_attack_status(w.units[unit]))
        return 0;
    // can_assault_hex would refuse a unit off the map, so its attack status can only count as a
    // bombardment.
    if (!is_unit_alive(w, unit, 1))
        return 1;
    const unit_record& u = w.units[unit];
    return !can_assault_hex(w, unit, u.target_x, u.target_y);
}

int has_bombard_order_on(World& w, int unit, int x, int y)
{
    return has_bombard_order(w, unit) && w.units[unit].target_x == x && w.units[unit].target_y == y;
}

void set_attack_order(World& w, int unit, int x, int y, int kind)
{
    if (!is_unit_alive(w, unit, 1))
        return;
    unit_record& u = w.units[unit];
    u.target_x = x;
    u.target_y = y;
    // Both predicates refuse units in rail or air transport, so the handlers here do not come this
    // far with one. A direct call stores the target but leaves the status alone.
    if (u.status == UNIT_STATUS_RAIL_TRANSPORT || u.status == UNIT_STATUS_AIR_TRANSPORT)
        return;
    if (u.status == UNIT_STATUS_SEA_TRANSPORT) {
        // Kept so that cancel_attack_order can give the unit back its movement at sea.
        u.saved_movement = u.movement_left;
        // The status changes before the allowance is asked for, so that the call sees a mobile
        // unit and not one at sea. The unit then gets half of it: an allowance of 21 leaves 10.
        u.status = UNIT_STATUS_MOBILE;
        u.movement_full = get_unit_movement_allowance(w, unit, 1);
        u.movement_left = u.movement_full / 2;
        u.status = UNIT_STATUS_ATTACK;
        return;
    }
    // Aircraft and ships have no limited attack. For other units a kind other than the limited one
    // gives a plain attack, so callers need not pass an exact status.
    if (is_air_unit(w, unit) || is_naval_unit(w, unit))
        u.status = UNIT_STATUS_ATTACK;
    else
        u.status = kind == UNIT_STATUS_LIMITED_ATTACK ? UNIT_STATUS_LIMITED_ATTACK : UNIT_STATUS_ATTACK;
}

void cancel_attack_order(World& w, int unit)
{
    if (!is_unit_alive(w, unit, 1))
        return;
    unit_record& u = w.units[unit];
    u.target_x = NO_LOCATION;
    if (is_air_unit(w, unit)) {
        u.status = UNIT_STATUS_FORTIFIED;  // Combat Support
    } else if (is_ground_unit(w, unit) && is_hex_deep_water(w, u.x, u.y) && !is_hex_any_road_usable(w, u.x, u.y)) {
        // Undoes the sea branch of set_attack_order. The status comes first here as well, so that
        // the full allowance is worked out for a unit at sea.
        u.status = UNIT_STATUS_SEA_TRANSPORT;
        u.movement_left = u.saved_movement;
        u.movement_full = get_unit_movement_allowance(w, unit, 1);
    } else {
        u.status = UNIT_STATUS_MOBILE;
    }
}

// The code is split into emphasis, kind of attack and the set of units to take. Each unit must
// pass a predicate by itself, so a group order may reach just a part of the stack.
void apply_attack_choice(World& w, int unit, int x, int y, int code)
{
    if (!is_unit_alive(w, unit, 0) || code == ATTACK_CHOICE_ABORT)
        return;
    int kind = code;
    int emphasis = -1;
    // Code 24 has the last digit 4, so it is a limited attack and becomes 21: emphasis 21 / 10 - 1
    // = 1, and the last digit 1 means the group.
    if (code >= ATTACK_CHOICE_WITH_EMPHASIS) {
        if (code % 10 >= 3) {
            kind = UNIT_STATUS_LIMITED_ATTACK;
            code -= 3;
        } else {
            kind = UNIT_STATUS_ATTACK;
        }
        emphasis = std::clamp(code / 10 - 1, 0, 2);
    }
    if (code % 10 == ATTACK_CHOICE_ALL) {
        // Units that are already attacking keep their order, even if it is for another hex. They
        // are tested before can_assault_hex, which would write the route.
        const int force = force_of(unit);
        const int first = first_unit_of_force(force);
        // Only assaulting units are taken here.
        for (int v = first; v < first + UNITS_PER_FORCE; ++v)
            if (is_unit_alive(w, v, 1) && !is_attacking(w.units[v]) && can_assault_hex(w, v, x, y))
                give_order(w, v, x, y, kind, emphasis);
        return;
    }
    if (code == ATTACK_CHOICE_PLAN) {
        plan_attack(w, unit, x, y);
        return;
    }
    hex_stack_units candidates;
    if (code % 10 == ATTACK_CHOICE_GROUP) {
        candidates = walk_hex_stack(w, w.units[unit].x, w.units[unit].y);
    } else {
        candidates.units[0] = unit;
        candidates.count = 1;
    }
    for (int v : candidates) {
        if (!is_unit_alive(w, v, 0))
            break;
        if ((can_assault_hex(w, v, x, y) || can_bombard_hex(w, v, x, y)) && !is_attacking(w.units[v]))
            give_order(w, v, x, y, kind, emphasis);
    }
}

// An overrun takes the place of an order: the unit moves into the hex at once and the popup is not
// opened.
void order_assault(World& w, int unit, int x, int y)
{
    if (try_overrun(w, unit, x, y, 0)) {
        move_sound_played() = 0;
        move_unit_step(w, unit, x, y, MOVE_KIND_ADVANCE, 1, 1);
        set_selected_hex(w, x, y, 0);
        return;
    }
    const int code = ask_order(w, unit, ORDER_POPUP_ASSAULT, x, y);
    if (code == ATTACK_CHOICE_ABORT)
        return;
    apply_attack_choice(w, unit, x, y, code);
    refresh_view();
}

void order_bombardment(World& w, int unit, int x, int y)
{
    const int code = ask_order(w, unit, ORDER_POPUP_BOMBARD, x, y);
    if (code == ATTACK_CHOICE_ABORT || !is_unit_alive(w, unit, 0))
        return;
    // Writes the order directly, without the status choices of set_attack_order. can_bombard_hex
    // must have passed first, as it keeps out units in transport.
    auto bombard = [&](int v, uint32_t status) {
        unit_record& u = w.units[v];
        u.target_x = x;
        u.target_y = y;
        u.status = status;
    };
    // Aircraft take the shared path, which also decodes the emphasis. Atomic strikes must stay out
    // of it, because set_attack_order would turn them into plain attacks.
    if (is_air_unit(w, unit) && code != ATTACK_CHOICE_ATOMIC) {
        apply_attack_choice(w, unit, x, y, code);
    } else if (code == ATTACK_CHOICE_ALL) {
        const int first = first_unit_of_force(force_of(unit));
        for (int v = first; v < first + UNITS_PER_FORCE; ++v)
            if (is_unit_alive(w, v, 1) && !is_attacking(w.units[v]) && can_bombard_hex(w, v, x, y))
                bombard(v, UNIT_STATUS_ATTACK);
    } else if (code == ATTACK_CHOICE_ATOMIC) {
        // Atomic strikes arise only here.
        if (can_bombard_hex(w, unit, x, y) && !is_attacking(w.units[unit]))
            bombard(unit, UNIT_STATUS_ATOMIC_ATTACK);
    } else if (code == ATTACK_CHOICE_PLAN) {
        plan_attack(w, unit, x, y);
    } else {
        hex_stack_units candidates;
        if (code == ATTACK_CHOICE_GROUP) {
            candidates = walk_stack(w, unit);
        } else {
            candidates.units[0] = unit;
            candidates.count = 1;
        }
        for (int v : candidates)
            if (can_bombard_hex(w, v, x, y) && !is_attacking(w.units[v]))
                bombard(v, UNIT_STATUS_ATTACK);
    }
    refresh_view();
}

// The same codes mean something else here than in apply_attack_choice: the plain ones cancel
// orders, and those from 10 up replace them.
void revise_attack_orders(World& w, int unit, int x, int y, int code)
{
    if (!is_unit_alive(w, unit, 0))
        return;
    if (code >= ATTACK_CHOICE_WITH_EMPHASIS) {
        // The old order has to go first, since apply_attack_choice passes over a unit that is
        // already attacking and the new choice would be lost.
        if (has_attack_orders(w, unit))
            cancel_attack_order(w, unit);
        apply_attack_choice(w, unit, x, y, code);
    } else if (code == ATTACK_CHOICE_ALL) {
        // Takes back the orders of the unit's force against this one hex; attacks on other hexes
        // stay.
        const int first = first_unit_of_force(force_of(unit));
        for (int v = first; v < first + UNITS_PER_FORCE; ++v)
            if (has_attack_orders(w, v) && w.units[v].target_x == x && w.units[v].target_y == y)
                cancel_attack_order(w, v);
    } else if (code == ATTACK_CHOICE_PLAN) {
        plan_attack(w, unit, x, y);
    } else if (code == ATTACK_CHOICE_SINGLE || code == ATTACK_CHOICE_GROUP) {
        // Here the target is not compared: a group choice cancels the orders of the units stacked
        // with this one, wherever they aim.
        hex_stack_units candidates;
        if (code == ATTACK_CHOICE_GROUP) {
            candidates = walk_hex_stack(w, w.units[unit].x, w.units[unit].y);
        } else {
            candidates.units[0] = unit;
            candidates.count = 1;
        }
        for (int v : candidates)
            if (has_assault_order(w, v) || has_bombard_order(w, v))
                cancel_attack_order(w, v);
    }
}

void open_attack_order_menu(World& w, int unit)
{
    if (!is_unit_alive(w, unit, 0))
        return;
    // Copied before the revision, because cancelling wipes target_x while a replacement order
    // still needs the old hex.
    const int tx = w.units[unit].target_x, ty = w.units[unit].target_y;
    const int mode = has_assault_order(w, unit) ? ORDER_POPUP_CHANGE_ASSAULT : ORDER_POPUP_CANCEL_BOMBARD;
    const int code = ask_order(w, unit, mode, tx, ty);
    if (code == ATTACK_CHOICE_ABORT)
        return;
    notify(EraseShownRoute{});
    // has_assault_order may just have written a route. This mark ends it after step 0.
    w.route[1].x = NO_LOCATION;
    revise_attack_orders(w, unit, tx, ty, code);
    refresh_view();
}

int get_stacking_density(const World& w, int x, int y, int unit, int low)
{
    const bool added = is_unit_alive(w, unit, 1);
    // Aircraft and ships do not crowd a hex, so they read the neutral 100 percent.
    if (added && !is_ground_unit(w, unit))
        return 100;
    int64_t sum = 0;
    int contributors = 0;
    for (int v : walk_hex_stack(w, x, y)) {
        // The unit is left out here and added below, so it counts once even when it already stands
        // in the hex.
        if (v == unit || !is_ground_unit(w, v))
            continue;
        const int n = active_items(w.units[v]);
        sum += n;
        contributors += n > 0;
    }
    if (added) {
        const int n = active_items(w.units[unit]);
        sum += n;
        contributors += n > 0;
    }
    const int64_t limit = std::max(1, get_stacking_limit(w));
    const int64_t density = sum * 100 / limit;
    // With a limit of 300, units of 200 and 250 active items give 150. A single unit of 450 would
    // give the same but is held at 100. low must not exceed 100, or the clamp has no valid range.
    return int(std::clamp<int64_t>(density, low, contributors < 2 ? 100 : 99999));
}

// The flag makes this a one-time roll, and later calls draw nothing. The change runs from -25 to
// +25: proficiency 10 with a draw of 5 would be -10 and ends at 1.
void reveal_unit_proficiency(World& w, int unit)
{
    if (!is_in_range(unit, 0, MAX_UNITS - 1))
        return;
    unit_record& u = w.units[unit];
    if (u.flags & UNIT_FLAG_VETERAN)
        return;
    u.flags |= UNIT_FLAG_VETERAN;
    u.proficiency = clamp_int(u.proficiency + random_in_range(0, 50) - 25, 1, 100);
}
