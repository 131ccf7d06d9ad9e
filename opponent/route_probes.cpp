/*
 * Walks a planned route step by step to find where the current unit should stop, and tests whether
 * the shared route really starts at that unit. approach_objective combines the two: it keeps a
 * usable route left in w.route and plans a new one otherwise, so its result depends on which
 * planner ran last.
 */
#include "opponent/route_probes.h"

#include "opponent/rule_hooks.h"
#include "rules/routes.h"
#include "rules/step_cost.h"
#include "world/oob.h"
#include "world/ownership.h"

namespace {

bool step_on_map(const World& w, const route_step& s)
{
    return s.x >= 0 && s.x <= w.map_max_x && s.y >= 0 && s.y <= w.map_max_y && s.x < MAP_SIZE && s.y < MAP_SIZE;
}

// Side columns are shifted by half a hex according to the parity of a.x: from 4,7 the neighbours
// in column 5 are rows 7 and 8, from 5,7 those in column 6 are rows 6 and 7.
bool is_parity_neighbour(const route_step& a, const route_step& b)
{
    if (a.x == b.x)
        return b.y == a.y + 1 || b.y == a.y - 1;
    if (b.x != a.x + 1 && b.x != a.x - 1)
        return false;
    return b.y == a.y || b.y == (a.x % 2 == 0 ? a.y + 1 : a.y - 1);
}

}  // namespace

int is_front_hex(const World& w, int x, int y)
{
    const int enemy = 1 - w.current_force;
    return is_adjacent_to_side(w, x, y, enemy) || is_hex_held_by(w, x, y, enemy) ||
                   get_hex_owner(w, x, y) != w.current_force
               ? 1
               : 0;
}

objective_triple get_route_stop(const World& w, int mode) { return get_route_stop(w, w.route, mode); }

objective_triple get_route_stop(const World& w, const route_step* route, int mode)
{
    if (w.current_unit < 0 || w.current_unit >= MAX_UNITS)
        return NO_OBJECTIVE;
    const unit_record& u = w.units[w.current_unit];
    // Starting from the unit's own hex means a route blocked at its first step answers "stay
    // here".
    objective_triple stop{u.x, u.y, 0};
    const int enemy = 1 - w.current_force;
    for (int i = 1; i < ROUTE_MAX_STEPS && step_on_map(w, route[i]); ++i) {
        const route_step& s = route[i];
        if (s.cost >= ROUTE_ENEMY_HEX)
            break;
        if (mode == ROUTE_STOP_BEFORE_FRONT) {
            // Front hexes held by the current force are passed through; the first one it does not
            // hold ends the walk one step earlier.
            if (is_front_hex(w, s.x, s.y) && !is_hex_held_by(w, s.x, s.y, w.current_force)) {
                stop = {route[i - 1].x, route[i - 1].y, 0};
                break;
            }
            stop = {s.x, s.y, 0};
            continue;
        }
        // Stored before the tests below, so these modes stop on the matching hex itself, not short
        // of it.
        stop = {s.x, s.y, 0};
        if (mode == ROUTE_STOP_TOUCHING_ENEMY && is_adjacent_to_side(w, s.x, s.y, enemy))
            break;
        if (mode == ROUTE_STOP_HELD_BY_ENEMY && is_hex_held_by(w, s.x, s.y, enemy))
            break;
    }
    return stop;
}

// Guards against a route left by another unit or search: step 0 must be the unit's hex and step 1
// a passable neighbour. A route with no second step fails too.
int route_begins_at_unit(const World& w)
{
    const int unit = w.current_unit;
    if (!is_unit_alive(w, unit, 1))
        return 0;
    const route_step& s0 = w.route[0];
    const route_step& s1 = w.route[1];
    if (s0.x != w.units[unit].x || s0.y != w.units[unit].y)
        return 0;
    if (s1.cost >= ROUTE_IMPASSABLE || !step_on_map(w, s1))
        return 0;
    return is_parity_neighbour(s0, s1) ? 1 : 0;
}

// On success the target may be pulled back to a hex along the route, with its value set to 0; on
// failure it is unchanged.
int approach_objective(World& w, objective_triple& target)
{
    const int unit = w.current_unit;
    if (unit < 0 || unit >= MAX_UNITS)
        return 0;
    if (opponent_rules().can_reach_hex(w, unit, target.x, target.y))
        return 1;
    // can_reach_hex may have left a partial route, which is still worth following to its last
    // passable step.
    if (get_route_stop(w, ROUTE_STOP_LAST_PASSABLE) == objective_triple{target.x, target.y, 0} ||
        route_begins_at_unit(w)) {
        target = get_route_stop(w, ROUTE_STOP_LAST_PASSABLE);
        return 1;
    }
    const unit_record& u = w.units[unit];
    plan_route(w, u.x, u.y, target.x, target.y, unit, 0);
    if (!route_begins_at_unit(w))
        return 0;
    target = get_route_stop(w, ROUTE_STOP_HELD_BY_ENEMY);
    return 1;
}
