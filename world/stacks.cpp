/*
 * Keeps the units of each hex as a singly linked chain and answers questions about it: who is on
 * top, how many units of a class it holds, and whether another may enter. The hex array stores the
 * top unit, each unit's `next_in_hex` names the one below, and the unit's own x and y must agree
 * with the chain it is in. Placing, removing, reordering and selecting change these three together
 * and then notify the display. Reads bound each link and stop at cycles, and a repair pass for the
 * editing modes takes units off the map whose links and location disagree.
 */
#include "world/stacks.h"

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <vector>

#include "world/equipment.h"
#include "world/geometry.h"
#include "world/helpers.h"
#include "world/hex_weather.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/scenario_file.h"
#include "world/services.h"
#include "world/strength.h"
#include "world/unit_types.h"

namespace {

bool is_unit_index(int unit) { return unit >= 0 && unit < MAX_UNITS; }

// A hex of the 300 x 300 arrays (not only the map in use).
bool is_array_hex(int x, int y) { return x >= 0 && x < MAP_SIZE && y >= 0 && y < MAP_SIZE; }

// Stored links are bounded before they index the unit table: anything but a
// unit index ends the stack.
int stored_top(const World& w, int x, int y)
{
    int t = w.hex_stack_top[hex_index(x, y)];
    return is_unit_index(t) ? t : NO_UNIT;
}

int next_of(const World& w, int unit)
{
    int n = w.units[unit].next_in_hex;
    return is_unit_index(n) ? n : NO_UNIT;
}

// The walk of an in-bounds hex whose top unit is alive inside the map bounds;
// empty for any other hex.
hex_stack_units walk_hex(const World& w, int x, int y, bool playable_only)
{
    if (playable_only ? !playable_cell_at(w, x, y) : !cell_at(w, x, y))
        return {};
    int top = stored_top(w, x, y);
    if (!is_unit_alive(w, top, 1))
        return {};
    return walk_stack(w, top);
}

// Passing the same class twice counts that class alone, since a unit is added once however many of
// the two it matches.
int count_class(const World& w, const hex_stack_units& s, int class_a, int class_b)
{
    int n = 0;
    for (int i = 0; i < s.count; ++i) {
        int c = get_unit_class(w, s.units[i]);
        if (c == class_a || c == class_b)
            ++n;
    }
    return n;
}

// Compares only the location the unit records; it doesn't show that the hex's chain really holds
// the unit.
bool unit_stands_in(const World& w, int unit, int x, int y)
{
    return is_unit_index(unit) && w.units[unit].x == x && w.units[unit].y == y;
}

// The unit whose link names `unit` in the chain of the hex at (x, y), found by
// walking the chain; `unit` itself when the chain does not hold it below its top.
int find_link_above(const World& w, int x, int y, int unit)
{
    std::bitset<MAX_UNITS> seen;
    int u = stored_top(w, x, y);
    while (is_unit_index(u) && !seen[u]) {
        seen[u] = true;
        int n = next_of(w, u);
        if (n == unit)
            return u;
        u = n;
    }
    return unit;
}

// Takes a unit standing in a hex of the arrays out of its hex's chain; its own
// fields are left for the caller.
void unlink_unit(World& w, int unit)
{
    unit_record& u = w.units[unit];
    int16_t& top = w.hex_stack_top[hex_index(u.x, u.y)];
    if (top == unit) {
        // The unit below becomes the top, or NO_UNIT if there is none, which leaves the hex empty.
        top = int16_t(next_of(w, unit));
        return;
    }
    int above = find_link_above(w, u.x, u.y, unit);
    // If the hex's chain doesn't lead to the unit, the whole unit table is searched for a living
    // unit that links to it. When that finds none either, no link is changed.
    if (above == unit)
        above = get_unit_above(w, unit);
    if (above != unit)
        w.units[above].next_in_hex = u.next_in_hex;
}

// Clears only the unit's own fields. A hex top that still names the unit is not touched, so the
// caller has to replace it.
void undeploy(World& w, int unit)
{
    unit_record& u = w.units[unit];
    u.x = NO_LOCATION;
    u.next_in_hex = NO_UNIT;
    u.status = UNIT_STATUS_NOT_DEPLOYED;
}

// The broken-link exit: keep the game, then let the shell end the program.
void broken_link_exit(World& w)
{
    save_game_snapshot(w, "pu_debug");
    fatal_exit("Parent Unit Error", "Parent unit|is invalid.", 1);
}

}  // namespace

hex_stack_units walk_stack(const World& w, int top)
{
    hex_stack_units s;
    // The list runs from the top down and ends at STACK_WALK_LIMIT units, at a bad link or at the
    // first unit that isn't alive, so units linked below such a one are not listed.
    for (int u = top; is_unit_index(u) && s.count < STACK_WALK_LIMIT && is_unit_alive(w, u, 0); u = next_of(w, u)) {
        if (std::find(s.begin(), s.end(), u) != s.end())
            break;
        s.units[s.count++] = u;
    }
    return s;
}

hex_stack_units walk_hex_stack(const World& w, int x, int y)
{
    return cell_at(w, x, y) ? walk_stack(w, stored_top(w, x, y)) : hex_stack_units{};
}

// ---------------------------------------------------------------------------
// Reading stacks
// ---------------------------------------------------------------------------
int get_hex_top_unit(const World& w, int x, int y)
{
    if (!cell_at(w, x, y))
        return NO_UNIT;
    return stored_top(w, x, y);
}

int get_unit_above(const World& w, int unit)
{
    if (!is_unit_index(unit))
        return unit;
    // Links point only downwards, so finding the unit above means scanning the whole table; the
    // lowest index wins if several link here. Returning `unit` itself means that nothing is above
    // it, and callers test for that.
    for (int u = 0; u < MAX_UNITS; ++u)
        if (w.units[u].next_in_hex == unit && is_unit_alive(w, u, 1))
            return u;
    return unit;
}

int get_stack_top(World& w, int unit)
{
    if (!is_unit_alive(w, unit, 1))
        return unit;
    // Climbs from the unit rather than walking down from the top, which also proves that the
    // unit's links really lead to the top its hex stores.
    const unit_record& u = w.units[unit];
    int top = w.hex_stack_top[hex_index(u.x, u.y)];
    if (top == unit)
        return unit;
    // Each step goes one unit up; a unit met twice means the links form a cycle.
    std::bitset<MAX_UNITS> seen;
    seen[unit] = true;
    for (int cur = unit;;) {
        int above = get_unit_above(w, cur);
        if (above == cur || seen[above])
            break;
        if (above == top)
            return top;
        seen[above] = true;
        cur = above;
    }
    // Reached when the climb ends or repeats before meeting the stored top. If the exit call
    // returns, the unit is reported as its own top, and bring_unit_to_stack_top then reorders
    // nothing.
    broken_link_exit(w);
    return unit;
}

int count_hex_stack(const World& w, int x, int y, int filter)
{
    if (!cell_at(w, x, y))
        return 0;
    int top = stored_top(w, x, y);
    if (!is_unit_alive(w, top, 0))
        return 0;
    // Unit indexes are split into blocks of UNITS_PER_FORCE, so the division gives the force. The
    // top unit's force stands for the whole stack.
    int force = top / UNITS_PER_FORCE;
    // Filters 0 and 1 select that force and 3 takes either; another value counts nothing.
    bool match = (filter == 0 && force == 0) || (filter == 1 && force == 1) || filter == 3;
    return match ? walk_stack(w, top).count : 0;
}

int is_hex_enemy_occupied(const World& w, int x, int y, int unit)
{
    if (!cell_at(w, x, y) || !is_unit_index(unit))
        return 0;
    return stored_top(w, x, y) / UNITS_PER_FORCE == 1 - unit / UNITS_PER_FORCE;
}

// ---------------------------------------------------------------------------
// Air basing and carriers
// ---------------------------------------------------------------------------
int get_carrier_capacity(const World& w, int x, int y, int force)
{
    hex_stack_units s = walk_hex(w, x, y, true);
    // Capacity belongs to the force of the top unit; for the other force, or in an empty hex, it
    // is 0.
    if (s.count == 0 || s.units[0] / UNITS_PER_FORCE != force)
        return 0;
    int64_t sum = 0;
    for (int i = 0; i < s.count; ++i)
        for (const equipment_slot& slot : w.units[s.units[i]].equipment)
            if (is_equipment_type_valid(int(std::min<uint32_t>(slot.type, EQUIPMENT_TYPE_COUNT))) &&
                (equipment_flags(slot.type) & EQUIPMENT_FLAG_CARRIER))
                sum += slot.count;
    // The sum is kept in 64 bits and capped here, so large slot counts can't wrap when narrowed to
    // int.
    return int(std::min<int64_t>(sum, INT32_MAX));
}

int count_naval_units_in_hex(const World& w, int x, int y)
{
    return count_class(w, walk_hex(w, x, y, true), MOVEMENT_CLASS_NAVAL, MOVEMENT_CLASS_NAVAL);
}

int count_carrier_air_units(const World& w, int x, int y, int limit)
{
    hex_stack_units s = walk_hex(w, x, y, true);
    int n = count_class(w, s, MOVEMENT_CLASS_CARRIER_AIR, MOVEMENT_CLASS_CARRIER_AIR);
    // With `limit` set, only as many units count as the carriers can hold: 5 carrier air units
    // with a capacity of 3 give 3.
    if (limit && s.count > 0)
        n = std::min(n, get_carrier_capacity(w, x, y, s.units[0] / UNITS_PER_FORCE));
    return n;
}

int count_airfield_air_units(const World& w, int x, int y)
{
    // Air units that the carriers can't hold count against the airfield. With 2 air units, 4
    // carrier air units and a capacity of 3, the sum is 6, the carriers take 3, and 3 are left for
    // the airfield.
    int air = count_class(w, walk_hex(w, x, y, true), MOVEMENT_CLASS_AIR, MOVEMENT_CLASS_CARRIER_AIR);
    return std::max(0, air - count_carrier_air_units(w, x, y, 1));
}

namespace {

bool owns_airfield(const World& w, int x, int y, int unit)
{
    if (!has_hex_airfield(w, x, y))
        return false;
    // Ownership of the hex doesn't matter in deployment mode; the airfield alone is enough there.
    return game_settings().program_mode == PROGRAM_MODE_DEPLOYMENT || get_hex_owner(w, x, y) == get_unit_side(unit);
}

bool has_free_carrier_room(const World& w, int x, int y, int unit)
{
    // The count is already capped at the capacity, so full or overfull carriers compare equal and
    // leave no room: 4 units on a capacity of 3 give 3 > 3, which is false.
    return get_carrier_capacity(w, x, y, get_unit_side(unit)) > count_carrier_air_units(w, x, y, 1);
}

}  // namespace

int can_air_unit_use_airfield(const World& w, int x, int y, int check, int unit)
{
    if (!is_hex_playable(w, x, y))
        return 0;
    // With `check` zero, any playable hex will do, and neither airfield nor ownership is looked
    // at.
    if (!check)
        return 1;
    // A unit already in the hex may be part of the count, so it gets one more place. With three
    // units based there, one of them passes as 3 < 4, while a newcomer fails as 3 < 3.
    int limit = unit_stands_in(w, unit, x, y) ? 4 : 3;
    return owns_airfield(w, x, y, unit) && count_airfield_air_units(w, x, y) < limit;
}

int can_air_unit_base_at(const World& w, int x, int y, int check, int unit)
{
    if (!is_hex_playable(w, x, y))
        return 0;
    if (!check)
        return 1;
    // The airfield is tried first; carrier room is the second chance when there is no usable
    // airfield or it already has three units.
    if (owns_airfield(w, x, y, unit) && count_airfield_air_units(w, x, y) < 3)
        return 1;
    return has_free_carrier_room(w, x, y, unit);
}

// ---------------------------------------------------------------------------
// Placing and removing
// ---------------------------------------------------------------------------
int can_place_unit_at(const World& w, int x, int y, int unit)
{
    if (!cell_at(w, x, y) || !is_unit_alive(w, unit, 0))
        return 0;
    if (is_hex_enemy_occupied(w, x, y, unit))
        return 0;
    bool here = unit_stands_in(w, unit, x, y);
    // walk_stack lists no more than STACK_WALK_LIMIT units, so a longer stack would have units
    // that counts and displays miss. A unit already in the hex may be placed again, as that
    // doesn't make the stack longer.
    if (walk_stack(w, stored_top(w, x, y)).count >= STACK_WALK_LIMIT && !here)
        return 0;
    // The movement class picks the terrain or basing test; a class not named here can't be placed
    // anywhere.
    switch (get_unit_class(w, unit)) {
    case MOVEMENT_CLASS_FIXED:
    case MOVEMENT_CLASS_NEEDS_TRANSPORT:
    case MOVEMENT_CLASS_FOOT:
    case MOVEMENT_CLASS_PART_MOTORIZED:
    case MOVEMENT_CLASS_MOTORIZED:
    case MOVEMENT_CLASS_MOTORIZED_SLOW:
    case MOVEMENT_CLASS_MOTORIZED_FAST:
    case MOVEMENT_CLASS_RAIL:
    case MOVEMENT_CLASS_AIR_TRANSPORT:
    case MOVEMENT_CLASS_SEA_TRANSPORT: return can_land_units_enter_hex(w, x, y);
    case MOVEMENT_CLASS_NAVAL: return is_navigable_water_hex(w, x, y);
    case MOVEMENT_CLASS_AIR: return can_air_unit_use_airfield(w, x, y, 1, unit);
    case MOVEMENT_CLASS_CARRIER_AIR: return can_air_unit_base_at(w, x, y, 1, unit);
    case MOVEMENT_CLASS_RIVERINE: return is_river_or_shallow_water_hex(w, x, y);
    default: return 0;
    }
}

int place_unit_in_hex(World& w, int x, int y, int unit)
{
    if (!can_place_unit_at(w, x, y, unit))
        return 0;
    unit_record& u = w.units[unit];
    // A unit still linked in a hex leaves it first, so that no unit is in two chains.
    if (is_array_hex(u.x, u.y))
        unlink_unit(w, unit);
    // Taken after the unlinking above, which may have changed this same hex. If the unit was its
    // top, the stored top is now the unit below, so the next line can't link the unit to itself.
    int16_t& top = w.hex_stack_top[hex_index(x, y)];
    // The old top must be read before the unit overwrites it, or the rest of the stack would be
    // lost.
    u.next_in_hex = stored_top(w, x, y);
    top = int16_t(unit);
    u.x = x;
    u.y = y;
    set_hex_owner(w, x, y, unit / UNITS_PER_FORCE);
    u.status = UNIT_STATUS_MOBILE;
    // The force editor places units without moving the selection or announcing the placement.
    if (game_settings().program_mode != PROGRAM_MODE_FORCE_EDITOR) {
        set_selected_hex(w, x, y, 1);
        notify(UnitPlaced{x, y});
    }
    return 1;
}

int deploy_unit_command(World& w, int x, int y, int unit)
{
    if (place_unit_in_hex(w, x, y, unit))
        return 1;
    decisions().show_message_box("Deployment", "The unit can|not deploy in|this location.", "Continue", "", "", "");
    return 0;
}

void remove_unit_from_hex(World& w, int unit)
{
    if (!is_unit_index(unit))
        return;
    unit_record& u = w.units[unit];
    if (!is_array_hex(u.x, u.y))
        return;
    // The target keeps the hex just left, so callers can still redraw it once x is cleared.
    u.target_x = u.x;
    u.target_y = u.y;
    // Must come before x is cleared, since unlinking finds the chain through the unit's location.
    // The status is left to the caller.
    unlink_unit(w, unit);
    u.x = NO_LOCATION;
    u.next_in_hex = NO_UNIT;
}

void take_unit_off_map(World& w, int unit, int on_map_only)
{
    if (!is_unit_alive(w, unit, on_map_only))
        return;
    unit_record& u = w.units[unit];
    if (u.x != NO_LOCATION && !is_array_hex(u.x, u.y)) {
        // A location outside the arrays (after a clipped top or left margin) has no stack.
        u.target_x = u.x;
        u.target_y = u.y;
        u.x = NO_LOCATION;
        u.next_in_hex = NO_UNIT;
    } else {
        remove_unit_from_hex(w, unit);
    }
    int mode = game_settings().program_mode;
    // In a running game the status stays as it was; only the other modes send the unit back to the
    // undeployed pool.
    if (mode != PROGRAM_MODE_GAME)
        w.units[unit].status = UNIT_STATUS_NOT_DEPLOYED;
    if (mode == PROGRAM_MODE_DEPLOYMENT && on_map_only)
        select_unit(w, unit, 1);
}

int place_unit_and_advance(World& w, int x, int y, int unit)
{
    // Takes only a living unit that is not yet on the map. The placement is tested last because it
    // changes the world when it succeeds.
    if (!is_unit_alive(w, unit, 0) || is_unit_alive(w, unit, 1) || !place_unit_in_hex(w, x, y, unit))
        return 0;
    // Clears the location that an earlier removal may have left in the target.
    w.units[unit].target_x = NO_LOCATION;
    select_next_undeployed_unit(w, unit);
    return 1;
}

void select_next_undeployed_unit(World& w, int unit)
{
    int next = unit;
    // Steps on past units already on the map and stops at the first one that isn't, or on coming
    // back to the start. The bound ends the search after one force's worth of steps.
    for (int i = 0; i < UNITS_PER_FORCE; ++i) {
        next = find_next_unit(w, next, 1, 0);
        if (next == unit || !is_unit_alive(w, next, 1))
            break;
    }
    // The loop can end without a find, so the candidate is tested again; if it fails, the current
    // unit stays.
    if (next != unit && is_unit_alive(w, next, 0) && !is_unit_alive(w, next, 1)) {
        w.current_unit = next;
        const int n = get_unit_formation(w, next);
        // A formation number out of range leaves the current formation unchanged.
        if (is_in_range(n, 0, FORMATIONS_PER_FORCE - 1))
            w.current_formation = n;
    }
    notify(RefreshUnitPanel{});
}

int remove_top_unit_at(World& w, int x, int y)
{
    const int top = get_hex_top_unit(w, x, y);
    if (!is_unit_alive(w, top, 1))
        return 0;
    take_unit_off_map(w, top, 1);
    notify(RedrawHex{x, y, 0, 1});
    return 1;
}

int remove_all_units_of_force(World& w, int force, int one_by_one)
{
    if (force != 0 && force != 1)
        return 0;
    int first = first_unit_of_force(force);
    int last_taken = NO_UNIT;
    // Runs downwards, so `last_taken` ends as the lowest index removed.
    for (int unit = first + UNITS_PER_FORCE - 1; unit >= first; --unit) {
        unit_record& u = w.units[unit];
        if (!one_by_one) {
            u.x = NO_LOCATION;
            u.target_x = NO_LOCATION;
            u.next_in_hex = NO_UNIT;
            u.status = UNIT_STATUS_NOT_DEPLOYED;
            continue;
        }
        if (!is_unit_alive(w, unit, 1))
            continue;
        remove_unit_from_hex(w, unit);
        if (game_settings().program_mode != PROGRAM_MODE_GAME)
            u.status = UNIT_STATUS_NOT_DEPLOYED;
        last_taken = unit;
        // The target holds the hex just left, so the redraw has to be sent before it is cleared.
        notify(RedrawHex{u.target_x, u.target_y, 0, 0});
        u.target_x = NO_LOCATION;
    }
    // Selecting each unit in turn would end on the lowest one: select that one only.
    if (game_settings().program_mode == PROGRAM_MODE_DEPLOYMENT && last_taken != NO_UNIT)
        select_unit(w, last_taken, 1);
    // Counts hexes whose top still names a unit of this force after its units on the map were
    // removed one by one, which means the link was stale. The bulk path doesn't count, so it
    // returns 0.
    int invalid = 0;
    for (int x = 0; x < MAP_SIZE; ++x)
        for (int y = 0; y < MAP_SIZE; ++y) {
            int16_t& top = w.hex_stack_top[hex_index(x, y)];
            if (!one_by_one) {
                top = NO_UNIT;
                continue;
            }
            if (!is_unit_index(top) || top / UNITS_PER_FORCE != force)
                continue;
            ++invalid;
            top = NO_UNIT;
            notify(RedrawHex{x, y, 0, 0});
        }
    for (formation_record& f : w.formations[force])
        for (formation_objective& o : f.objectives)
            o.x = NO_LOCATION;
    return invalid;
}

// ---------------------------------------------------------------------------
// Reordering and selecting
// ---------------------------------------------------------------------------
void bring_unit_to_stack_top(World& w, int unit, int redraw)
{
    if (!is_unit_alive(w, unit, 1))
        return;
    unit_record& u = w.units[unit];
    int x = u.x, y = u.y;
    if (redraw)
        set_selected_hex(w, x, y, 1);
    // Checks the chain as well as finding its top, so the links are changed only if the unit is
    // really reachable from the top.
    int top = get_stack_top(w, unit);
    if (top == unit)
        return;
    // Closing the gap first lets the old top be read from an intact chain. Bringing 12 up in 7, 9,
    // 12 leaves 7, 9 and then gives 12, 7, 9.
    unlink_unit(w, unit);
    int16_t& hex_top = w.hex_stack_top[hex_index(x, y)];
    u.next_in_hex = stored_top(w, x, y);
    hex_top = int16_t(unit);
    if (redraw) {
        notify(RedrawHex{x, y, 0, 0});
        notify(StackOrderChanged{x, y});
    }
}

int rotate_hex_stack(World& w, int x, int y, int redraw)
{
    if (!is_array_hex(x, y))
        return 0;
    int top = stored_top(w, x, y);
    if (!is_unit_alive(w, top, 1))
        return 0;
    int below = next_of(w, top);
    // A lone unit has nothing to rotate with, and 0 tells the caller that the order is unchanged.
    if (!is_unit_alive(w, below, 0))
        return 0;
    // The last alive unit of the chain, ending at any link back into it.
    std::bitset<MAX_UNITS> seen;
    seen[top] = true;
    int last = below;
    seen[below] = true;
    for (int n = next_of(w, last); is_unit_index(n) && !seen[n] && is_unit_alive(w, n, 0); n = next_of(w, last)) {
        seen[n] = true;
        last = n;
    }
    // The old top goes to the bottom: 7, 9, 12 becomes 9, 12, 7. With only two units `last` is
    // `below`, and 7, 9 becomes 9, 7. Ending the old top's link is what keeps the chain from
    // closing into a ring.
    w.hex_stack_top[hex_index(x, y)] = int16_t(below);
    w.units[last].next_in_hex = top;
    w.units[top].next_in_hex = NO_UNIT;
    if (redraw)
        notify(RedrawHex{x, y, 0, 0});
    return 1;
}

int can_rotate_hex_stack(const World& w, int x, int y)
{
    if (!cell_at(w, x, y) || !is_hex_observed_by(w, x, y, w.current_force))
        return 0;
    int top = stored_top(w, x, y);
    return is_unit_alive(w, top, 1) && is_unit_alive(w, next_of(w, top), 0);
}

void select_unit(World& w, int unit, int show)
{
    if (!is_unit_alive(w, unit, 0))
        return;
    // Saved before they are overwritten, because the selection notice at the end reports both the
    // old and the new values.
    int old_force = w.current_force, old_formation = w.current_formation;
    w.current_unit = unit;
    w.current_force = unit / UNITS_PER_FORCE;
    w.current_formation = get_unit_formation(w, unit);
    // Without `show`, the unit becomes current and rises in its stack, but nothing is announced or
    // redrawn.
    if (!show) {
        bring_unit_to_stack_top(w, unit, 0);
        return;
    }
    notify(ShowAttackRouteOf{unit});
    // Does nothing for a unit that is not on the map, so undeployed units can be selected too.
    bring_unit_to_stack_top(w, unit, 1);
    notify(RefreshUnitPanel{});
    // For a computer-controlled force the selection notice is not sent.
    if (is_force_computer_controlled(w, w.current_force))
        return;
    const unit_record& u = w.units[unit];
    notify(UnitSelected{unit, u.x, u.y, is_unit_alive(w, unit, 1) != 0, old_force, old_formation, w.current_force,
                        w.current_formation});
}

int can_select_unit(const World& w, int unit)
{
    if (!is_unit_alive(w, unit, 1))
        return 0;
    // Outside a running game, units of either force may be selected; during play, only those of
    // the current force.
    if (game_settings().program_mode != PROGRAM_MODE_GAME || w.game_over)
        return 1;
    return unit / UNITS_PER_FORCE == w.current_force;
}

int cycle_hex_stack_at(World& w, int x, int y)
{
    int top = get_hex_top_unit(w, x, y);
    if (!is_unit_alive(w, top, 1))
        return 0;
    if (game_settings().program_mode != PROGRAM_MODE_GAME || w.game_over || top / UNITS_PER_FORCE == w.current_force) {
        // The first call on a stack selects its top unit; a further call, with that unit already
        // current, turns the stack to the next one.
        if (top == w.current_unit) {
            // The hex is redrawn even when there is no second unit to rotate to.
            rotate_hex_stack(w, x, y, 0);
            notify(RedrawHex{x, y, 0, 0});
            // The top is read again because the rotation has just changed it.
            select_unit(w, stored_top(w, x, y), 1);
            notify(StackOrderChanged{x, y});
        } else {
            select_unit(w, top, 1);
        }
        notify(RefreshStatusLines{});
        return 1;
    }
    // The other force's stack can only be leafed through, if it is observed and holds at least two
    // units. The current unit stays selected, and 1 is returned even when nothing turns.
    if (!is_hex_observed_by(w, x, y, w.current_force) || walk_stack(w, top).count < 2)
        return 1;
    rotate_hex_stack(w, x, y, 1);
    int shown = stored_top(w, x, y);
    notify(StackShown{is_unit_alive(w, shown, 0) ? shown : w.current_unit});
    return 1;
}

// ---------------------------------------------------------------------------
// Search and repair
// ---------------------------------------------------------------------------
int find_nearest_unit_distance(const World& w, int x, int y, int force, int radius, int land_only, int live_only)
{
    if (radius < 1)
        return radius;
    // Each round scans the square around the centre but accepts only distances equal to r, so the
    // first hit is the nearest. Round 3 looks at up to 7 x 7 hexes, fewer at the map edges.
    for (int r = 1; r <= radius; ++r) {
        int x1 = std::min(x + r, w.map_max_x), y1 = std::min(y + r, w.map_max_y);
        x1 = std::min(x1, MAP_SIZE - 1);
        y1 = std::min(y1, MAP_SIZE - 1);
        for (int hx = std::max(0, x - r); hx <= x1; ++hx)
            for (int hy = std::max(0, y - r); hy <= y1; ++hy) {
                if (stored_top(w, hx, hy) / UNITS_PER_FORCE != force)
                    continue;
                if (land_only && !is_hex_land(w, hx, hy))
                    continue;
                if (live_only && !is_unit_alive(w, stored_top(w, hx, hy), 1))
                    continue;
                if (get_effective_distance(w, x, y, hx, hy) == r)
                    return r;
            }
    }
    // Finding nothing also gives `radius`, so a caller can't tell that from a unit at exactly that
    // distance.
    return radius;
}

int check_unit_location(World& w, int unit)
{
    if (!is_unit_alive(w, unit, 1))
        return 0;
    const unit_record& u = w.units[unit];
    int top = stored_top(w, u.x, u.y);
    bool reaches = false;
    if (top != NO_UNIT) {
        std::bitset<MAX_UNITS> seen;
        // Climbs until it meets the hex's stored top, a unit with nothing above it or one already
        // seen; only the first counts as a sound location.
        for (int cur = unit; !seen[cur];) {
            if (cur == top) {
                reaches = true;
                break;
            }
            seen[cur] = true;
            int above = get_unit_above(w, cur);
            if (above == cur)
                break;
            cur = above;
        }
    }
    if (reaches)
        return 0;
    // Returning 1 means that the unit was taken off the map; 0 means that it was left alone.
    undeploy(w, unit);
    return 1;
}

namespace {

// check_unit_location for every unit in index order, with the units above each
// unit kept in one table instead of a scan of all records per step. Undeployed
// units drop out of the table as they go, exactly as they drop out of the scan.
int check_all_unit_locations(World& w)
{
    std::vector<int> above_start(MAX_UNITS + 1, 0), above(MAX_UNITS);
    std::vector<int> next(MAX_UNITS, NO_UNIT);
    for (int u = 0; u < MAX_UNITS; ++u)
        if (is_unit_alive(w, u, 1) && is_unit_index(w.units[u].next_in_hex)) {
            next[u] = w.units[u].next_in_hex;
            // Counts the units above u in slot u + 1, so that the sums below turn counts into
            // start positions. If units 3 and 8 both link to 5, slot 6 gets 2, and the list of
            // unit 5 is `above` from above_start[5] up to above_start[6].
            ++above_start[next[u] + 1];
        }
    for (int u = 0; u < MAX_UNITS; ++u)
        above_start[u + 1] += above_start[u];
    // A moving copy of the start positions, so that filling the lists leaves above_start intact.
    std::vector<int> fill(above_start.begin(), above_start.end() - 1);
    for (int u = 0; u < MAX_UNITS; ++u)  // ascending: each list is sorted by index
        if (next[u] != NO_UNIT)
            above[fill[next[u]]++] = u;
    std::vector<int> first(above_start.begin(), above_start.end() - 1);
    std::vector<char> gone(MAX_UNITS, 0);

    // Gives the same answer as get_unit_above: the lowest remaining index, or `u` itself if there
    // is none. The cursor in `first` only moves forward, which is enough because a unit once gone
    // doesn't return.
    auto unit_above = [&](int u) {
        int& i = first[u];
        while (i < above_start[u + 1] && gone[above[i]])
            ++i;
        return i < above_start[u + 1] ? above[i] : u;
    };

    // Each entry holds the last unit whose climb passed through, so no clearing is needed between
    // climbs; -1 matches no unit.
    std::vector<int> seen(MAX_UNITS, -1);
    int count = 0;
    for (int unit = 0; unit < MAX_UNITS; ++unit) {
        if (gone[unit] || !is_unit_alive(w, unit, 1))
            continue;
        const unit_record& u = w.units[unit];
        int top = stored_top(w, u.x, u.y);
        bool reaches = false;
        if (top != NO_UNIT)
            for (int cur = unit; seen[cur] != unit;) {
                if (cur == top) {
                    reaches = true;
                    break;
                }
                seen[cur] = unit;
                int a = unit_above(cur);
                if (a == cur)
                    break;
                cur = a;
            }
        if (!reaches) {
            undeploy(w, unit);
            // Later climbs must no longer pass through this unit, just as a fresh scan of the
            // records would skip it.
            gone[unit] = 1;
            ++count;
        }
    }
    return count;
}

}  // namespace

int repair_unit_locations(World& w)
{
    int mode = game_settings().program_mode;
    if (mode != PROGRAM_MODE_FORCE_EDITOR && mode != PROGRAM_MODE_DEPLOYMENT)
        return 0;
    int count = 0;
    int max_x = std::min(w.map_max_x, MAP_SIZE - 1), max_y = std::min(w.map_max_y, MAP_SIZE - 1);
    // Replacing a top may bring up another unit that stands elsewhere, so passes repeat until one
    // changes nothing. Each change clears the link it followed, so the passes come to an end.
    for (bool changed = true; changed;) {
        changed = false;
        for (int x = 0; x <= max_x; ++x)
            for (int y = 0; y <= max_y; ++y) {
                int top = stored_top(w, x, y);
                if (!is_unit_alive(w, top, 0) || unit_stands_in(w, top, x, y))
                    continue;
                int next = next_of(w, top);
                // `next` was read before undeploy clears the link; otherwise the rest of the chain
                // would be dropped.
                w.hex_stack_top[hex_index(x, y)] = int16_t(is_unit_alive(w, next, 0) ? next : NO_UNIT);
                undeploy(w, top);
                ++count;
                changed = true;
            }
    }
    // Runs after the tops are corrected, because each unit's climb is judged against the top its
    // hex stores.
    count += check_all_unit_locations(w);
    if (count != 0 && mode >= PROGRAM_MODE_MAP_EDITOR && mode <= PROGRAM_MODE_DEPLOYMENT) {
        notify(RefreshMapView{MAP_FILTER_ALL});
        if (game_settings().debug_flag)
            decisions().show_message_box("NOTIFICATION",
                                         format_text("Corrected location|ambiguities:|%d unit(s).", count).c_str(),
                                         "Continue", "", "", "");
    }
    return count;
}
