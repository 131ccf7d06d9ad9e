/*
 * Brings waiting units onto the map. A turn's processing first turns fired event releases into
 * turn releases, then offers each force's due units, in index order, to the arrival step. That
 * step picks a search rule and radius from the unit's kind and entry hex, scans outward for the
 * first hex that passes, and links the unit into that hex's stack. Each arrival changes stacks and
 * ownership before the next unit searches, so index order can decide who gets which hex. A unit
 * that finds no hex is left unchanged and stays due.
 */
#include "rules/reinforcements.h"

#include <algorithm>
#include <cstdlib>

#include "rules/fog.h"
#include "rules/supply.h"
#include "rules/tally.h"
#include "world/events.h"
#include "world/geometry.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/stacks.h"
#include "world/strength.h"
#include "world/unit_types.h"

namespace {

// What a candidate hex must be beyond playable and placeable.
enum class entry_rule { map_edge, own_territory, entry_hex_only, water_edge, water, anywhere };

// The radius counts columns and rows from the entry hex, not hex steps: 0 tests the entry hex
// alone, and a negative radius makes may_search refuse the unit.
struct arrival_search {
    entry_rule rule;
    int radius;
};

arrival_search search_for(const World& w, int unit)
{
    const unit_record& u = w.units[unit];
    const bool edge = is_map_edge_hex(w, u.target_x, u.target_y);
    // From an entry hex on the map, a square of this half-width covers the whole map: with maxima
    // 99 and 59, even a search from (0, 0) gets to column 99.
    const int far = std::max(w.map_max_x, w.map_max_y);
    if (is_ground_unit(w, unit)) {
        // The edge test comes first, so a reconstituted unit with an edge entry hex searches edge
        // hexes within 3, not its own territory within 9.
        if (edge)
            return {entry_rule::map_edge, 3};
        if (u.flags & UNIT_FLAG_RECONSTITUTED)
            return {entry_rule::own_territory, 9};
        return {entry_rule::entry_hex_only, 0};
    }
    if (is_naval_unit(w, unit))
        return {edge ? entry_rule::water_edge : entry_rule::water, far};
    if (is_air_unit(w, unit))
        return {get_unit_class(w, unit) == MOVEMENT_CLASS_CARRIER_AIR ? entry_rule::water : entry_rule::anywhere, far};
    // A unit of no kind the table names has nowhere to arrive.
    return {entry_rule::entry_hex_only, -1};
}

bool takes(const World& w, int unit, const arrival_search& s, int x, int y, int ring)
{
    if (!is_hex_playable(w, x, y))
        return false;
    const int force = unit / UNITS_PER_FORCE;
    switch (s.rule) {
    case entry_rule::map_edge:
        if (!is_map_edge_hex(w, x, y))
            return false;
        break;
    case entry_rule::own_territory:
        if (get_hex_owner(w, x, y) != force || w.map_hexes[hex_index(x, y)].extra_distance != 0)
            return false;
        // The entry hex itself (ring 0) is exempt from the supply test. The rule only tightens as
        // the ring grows, so a hex refused once stays refused, which the ring-only scan relies on.
        if (ring > 0 && !is_hex_supplied(w, x, y, force))
            return false;
        break;
    case entry_rule::entry_hex_only: break;
    case entry_rule::water_edge:
        if (!is_hex_water(w, x, y) || !is_map_edge_hex(w, x, y))
            return false;
        break;
    case entry_rule::water:
        if (!is_hex_water(w, x, y))
            return false;
        break;
    case entry_rule::anywhere: break;
    }
    return can_place_unit_at(w, x, y, unit);
}

// Due and placeable at all: alive, off the map, its entry hex on the map, and a
// plain ground unit only while its force owns the entry hex.
bool may_search(const World& w, int unit, const arrival_search& s)
{
    if (!is_unit_alive(w, unit, 0) || is_unit_alive(w, unit, 1))
        return false;
    const unit_record& u = w.units[unit];
    if (!cell_at(w, u.target_x, u.target_y) || s.radius < 0)
        return false;
    return s.rule != entry_rule::entry_hex_only || get_hex_owner(w, u.target_x, u.target_y) == unit / UNITS_PER_FORCE;
}

}  // namespace

// Ties at one distance go to the lowest x, then the lowest y. With radius 3 this makes up to 1 + 9
// + 25 + 49 = 84 tests, against 49 for the ring scan. On failure x and y keep their values.
int find_reinforcement_hex_reference(const World& w, int unit, int& x, int& y)
{
    if (unit < 0 || unit >= MAX_UNITS)
        return 0;
    const arrival_search s = search_for(w, unit);
    if (!may_search(w, unit, s))
        return 0;
    const int ex = w.units[unit].target_x, ey = w.units[unit].target_y;
    for (int d = 0; d <= s.radius; ++d)
        for (int hx = ex - d; hx <= ex + d; ++hx)
            for (int hy = ey - d; hy <= ey + d; ++hy)
                if (takes(w, unit, s, hx, hy, d)) {
                    x = hx;
                    y = hy;
                    return 1;
                }
    return 0;
}

// Nothing changes during one search, so a hex that failed at a smaller distance
// fails again: only the ring at distance d is new.
int find_reinforcement_hex(const World& w, int unit, int& x, int& y)
{
    if (unit < 0 || unit >= MAX_UNITS)
        return 0;
    const arrival_search s = search_for(w, unit);
    if (!may_search(w, unit, s))
        return 0;
    const int ex = w.units[unit].target_x, ey = w.units[unit].target_y;
    auto found = [&](int hx, int hy, int d) {
        if (!takes(w, unit, s, hx, hy, d))
            return false;
        x = hx;
        y = hy;
        return true;
    };
    for (int d = 0; d <= s.radius; ++d)
        for (int hx = ex - d; hx <= ex + d; ++hx) {
            // The two outer columns are walked in full and the inner ones only at their ends: at
            // distance 2 that is 5 + 3 * 2 + 5 = 16 hexes.
            if (hx == ex - d || hx == ex + d) {
                for (int hy = ey - d; hy <= ey + d; ++hy)
                    if (found(hx, hy, d))
                        return 1;
            } else if (found(hx, ey - d, d) || found(hx, ey + d, d)) {
                return 1;
            }
        }
    return 0;
}

int arrive_reinforcement(World& w, int force, int unit)
{
    if (force != unit / UNITS_PER_FORCE)
        return 0;
    int x = 0, y = 0;
    if (!find_reinforcement_hex(w, unit, x, y))
        return 0;
    w.reinforcements_arrived[force] = 1;
    count_rule(rule_kind::reinforcement);
    unit_record& u = w.units[unit];
    // The old top must be saved as the link before the next line overwrites it, or the units
    // already in the hex would drop out of the stack.
    u.next_in_hex = w.hex_stack_top[hex_index(x, y)];
    w.hex_stack_top[hex_index(x, y)] = int16_t(unit);
    u.x = x;
    u.y = y;
    set_hex_owner(w, x, y, force);
    spot_around_hex(w, x, y, force, 0);
    u.status = UNIT_STATUS_MOBILE;
    u.entry_turn = NO_LOCATION;
    u.target_x = NO_LOCATION;
    u.flags |= UNIT_FLAG_ARRIVED | UNIT_FLAG_SUPPLIED | UNIT_FLAG_ACTED;
    set_unit_facing(w, unit, COMPASS_NONE, 1);
    return 1;
}

void process_reinforcements(World& w)
{
    for (int unit = 0; unit < MAX_UNITS; ++unit) {
        unit_record& u = w.units[unit];
        // While a unit waits on an event, entry_turn holds an event index, so it is checked before
        // it indexes the events.
        if (is_unit_alive(w, unit, 0) && u.status == UNIT_STATUS_ENTRY_EVENT && is_event_defined(w, u.entry_turn) &&
            w.events[u.entry_turn].state == EVENT_STATE_FIRED) {
            u.status = UNIT_STATUS_ENTRY_TURN;
            // From here the field holds a turn number; the current turn makes the unit due in the
            // loop below, within the same call.
            u.entry_turn = w.current_turn();
        }
    }
    for (int force = 0; force < FORCE_COUNT; ++force) {
        w.reinforcements_arrived[force] = 0;
        const int first = first_unit_of_force(force);
        for (int unit = first; unit < first + UNITS_PER_FORCE; ++unit) {
            const unit_record& u = w.units[unit];
            // Overdue units count too: one due on turn 4 that found no hex is tried again on turn
            // 5.
            if (is_unit_alive(w, unit, 0) && u.status == UNIT_STATUS_ENTRY_TURN && u.entry_turn <= w.current_turn())
                arrive_reinforcement(w, force, unit);
        }
    }
}
