#include "rules/supply.h"

#include "rules/command.h"
#include "world/geometry.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/services.h"
#include "world/stacks.h"
#include "world/unit_types.h"

namespace {

bool valid_force(int force) { return force == 0 || force == 1; }

// Distances from 1998 up come from hexes off the map and are never taken.
constexpr int FAR_DISTANCE = 1998;

}  // namespace

int is_supply_point(const World& w, int x, int y, int force)
{
    if (!valid_force(force) || x == NO_LOCATION)
        return 0;
    for (const supply_point& p : w.supply_points[force])
        if (p.x == x && p.y == y)
            return game_settings().program_mode != PROGRAM_MODE_GAME || get_hex_owner(w, x, y) == force;
    return 0;
}

int find_nearest_supply_point(const World& w, int x, int y, int force)
{
    if (!valid_force(force))
        return NO_SUPPLY_POINT;
    int best = NO_SUPPLY_POINT, best_distance = FAR_DISTANCE;
    for (int s = 0; s < SUPPLY_POINTS_PER_FORCE; ++s) {
        const supply_point& p = w.supply_points[force][s];
        if (!cell_at(w, p.x, p.y) || get_hex_owner(w, p.x, p.y) != force)
            continue;
        const int d = get_effective_distance(w, x, y, p.x, p.y);
        if (d < best_distance) {
            best = s;
            best_distance = d;
        }
    }
    return best;
}

int is_hex_supplied(const World& w, int x, int y, int force)
{
    if (!valid_force(force) || !is_hex_land(w, x, y))
        return 0;
    return (w.map_hexes[hex_index(x, y)].visibility & (force == 0 ? HEX_SUPPLIED_F1 : HEX_SUPPLIED_F2)) != 0;
}

int is_same_command(const World& w, int a, int b) { return get_command_coordination(w, a, b) == 0; }

int has_command_hq_in_hex(const World& w, int unit, int x, int y)
{
    if (!is_unit_alive(w, unit, 1))
        return 0;
    for (int v : walk_hex_stack(w, x, y))
        if (is_hq_unit(w, v) && get_command_coordination(w, v, unit) == 0)
            return 1;
    return 0;
}

int is_next_to_command_hq(const World& w, int unit)
{
    if (!is_unit_alive(w, unit, 1))
        return 0;
    const unit_record& u = w.units[unit];
    if (has_command_hq_in_hex(w, unit, u.x, u.y))
        return 1;
    for (hex_pos n : get_hex_neighbours(u.x, u.y))
        if (has_command_hq_in_hex(w, unit, n.x, n.y))
            return 1;
    return 0;
}

void find_nearest_command_hq(const World& w, int unit, int& x, int& y)
{
    x = y = NO_LOCATION;
    if (!is_unit_alive(w, unit, 1))
        return;
    const unit_record& u = w.units[unit];
    const int first = first_unit_of_force(unit / UNITS_PER_FORCE);
    int best_distance = FAR_DISTANCE;
    for (int v = first; v < first + UNITS_PER_FORCE; ++v) {
        if (!is_unit_alive(w, v, 1) || !is_hq_unit(w, v) || get_command_coordination(w, v, unit) != 0)
            continue;
        const int d = get_effective_distance(w, u.x, u.y, w.units[v].x, w.units[v].y);
        if (d < best_distance) {
            best_distance = d;
            x = w.units[v].x;
            y = w.units[v].y;
        }
    }
}
