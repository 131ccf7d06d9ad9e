#include "rules/fog.h"

#include <algorithm>
#include <vector>

#include "rules/step_cost.h"
#include "world/calendar.h"
#include "world/geometry.h"
#include "world/hex_journal.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/stacks.h"
#include "world/strength.h"
#include "world/unit_types.h"

namespace {

constexpr uint8_t VIEW_BITS = HEX_UNITS_SEEN_F1 | HEX_UNITS_SEEN_F2 | HEX_IN_VIEW_F1 | HEX_IN_VIEW_F2;

uint8_t seen_bit(int force) { return force == 0 ? HEX_UNITS_SEEN_F1 : HEX_UNITS_SEEN_F2; }
uint8_t view_bit(int force) { return force == 0 ? HEX_IN_VIEW_F1 : HEX_IN_VIEW_F2; }

bool has_live_top(const World& w, int x, int y) { return is_unit_alive(w, get_hex_top_unit(w, x, y), 1); }

template <typename F>
void for_each_hex(const World& w, F f)
{
    for (int x = 0; x <= w.map_max_x && x < MAP_SIZE; ++x)
        for (int y = 0; y <= w.map_max_y && y < MAP_SIZE; ++y)
            f(x, y);
}

// The last column and row of the map in use.
int last_x(const World& w) { return std::min(w.map_max_x, MAP_SIZE - 1); }
int last_y(const World& w) { return std::min(w.map_max_y, MAP_SIZE - 1); }

// The map's terrain predicates answered from the cell of an in-bounds hex, as
// world/map answers them (nothing on a non-playable hex), without a bounds test
// and a call per question.
struct cell_terrain {
    const hex_cell& c;
    const bool playable;

    explicit cell_terrain(const hex_cell& cell) : c(cell), playable(!(cell.flags & HEX_NON_PLAYABLE)) {}
    bool has(int kind) const { return playable && c.terrain(kind) != 0; }
    bool flag(uint8_t f) const { return playable && (c.flags & f) != 0; }
    bool land() const { return playable && !c.terrain(TERRAIN_SHALLOW_WATER) && !c.terrain(TERRAIN_DEEP_WATER); }
    bool urban() const { return has(TERRAIN_URBAN) || has(TERRAIN_URBAN_RUIN); }
    bool dense_urban() const { return has(TERRAIN_DENSE_URBAN) || has(TERRAIN_DENSE_URBAN_RUIN); }
    bool forest() const { return has(TERRAIN_EVERGREEN_FOREST) || has(TERRAIN_FOREST) || has(TERRAIN_JUNGLE); }
    // Hills, badlands or mountains.
    bool rough() const { return has(TERRAIN_HILLS) || has(TERRAIN_BADLANDS) || has(TERRAIN_MOUNTAINS); }
    // Either road, unless it crosses a river or canal whose bridge is destroyed.
    bool any_road_usable() const
    {
        if (!has(TERRAIN_ROAD) && !has(TERRAIN_IMPROVED_ROAD))
            return false;
        for (int k = TERRAIN_RIVER; k <= TERRAIN_MAJOR_CANAL; ++k)
            if (c.terrain(k))
                return !(c.flags & HEX_BRIDGE_DESTROYED);
        return true;
    }
    int precipitation(const World& w) const
    {
        if (!w.game_options[OPTION_ENVIRONMENT])
            return 0;
        return (c.conditions & HEX_HEAVY_PRECIPITATION) ? 2 : (c.conditions & HEX_LIGHT_PRECIPITATION) ? 1 : 0;
    }
};

// The top unit of an in-bounds hex when it is alive on the map, else NO_UNIT.
int live_top_at(const World& w, int index)
{
    const int t = w.hex_stack_top[index];
    return t >= 0 && t < MAX_UNITS && is_unit_alive(w, t, 1) ? t : NO_UNIT;
}

// What the hex-control step reads of the stacks, which it never changes: per
// hex of the map in use, whether its top is alive on the map, and which forces
// hold the top of a neighbour (bit 1 force 0, bit 2 force 1), gathered by one
// pass that hands each occupied hex's force to its neighbours.
struct stack_tables {
    std::vector<uint8_t> live_top, sides;

    void build(const World& w)
    {
        live_top.assign(MAP_CELLS, 0);
        sides.assign(MAP_CELLS, 0);
        const int mx = last_x(w), my = last_y(w);
        for (int x = 0; x <= mx; ++x)
            for (int y = 0; y <= my; ++y) {
                const int i = hex_index(x, y);
                const int t = w.hex_stack_top[i];
                if (t < 0 || t >= MAX_UNITS)
                    continue;
                live_top[i] = is_unit_alive(w, t, 1) != 0;
                const uint8_t side = uint8_t(1 << (t / UNITS_PER_FORCE));
                const int low = (x & 1) ? y - 1 : y;
                const int nx[6] = {x - 1, x - 1, x, x, x + 1, x + 1};
                const int ny[6] = {low, low + 1, y - 1, y + 1, low, low + 1};
                for (int k = 0; k < 6; ++k)
                    if (nx[k] >= 0 && ny[k] >= 0 && nx[k] <= mx && ny[k] <= my)
                        sides[hex_index(nx[k], ny[k])] |= side;
            }
    }
};

}  // namespace

int sum_hex_recon_strength(const World& w, int x, int y, int force)
{
    if (!cell_at(w, x, y) || get_hex_owner(w, x, y) != force)
        return 0;
    int64_t sum = 0;
    hex_stack_units s = walk_hex_stack(w, x, y);
    for (int u : s) {
        int st = w.units[u].status;
        if (st != UNIT_STATUS_RAIL_TRANSPORT && st != UNIT_STATUS_AIR_TRANSPORT && st != UNIT_STATUS_SEA_TRANSPORT)
            sum += get_unit_strength(w, u, STRENGTH_RECON, 0, 1);
    }
    if (s.count > 0 && is_force_computer_controlled(w, s.units[0] / UNITS_PER_FORCE))
        sum += sum / 2;
    return sum > INT32_MAX ? INT32_MAX : int(sum);
}

void spot_around_hex_reference(World& w, int x, int y, int force, int mode)
{
    if (!cell_at(w, x, y) || (force != 0 && force != 1) || mode < 0 || mode > 5)
        return;
    const int range = get_observation_range(w, x, y);
    const int seen[6] = {0, 1, 0, 0, 0, -1};
    const int view[6] = {range, range, range, 1, 0, 0};
    const int i = seen[mode], s = view[mode];
    const int r = i > s ? i : s;
    for (int hx = x - r; hx <= x + r; ++hx)
        for (int hy = y - r; hy <= y + r; ++hy) {
            hex_cell* c = cell_at(w, hx, hy);
            if (!c)
                continue;
            const uint8_t before = c->visibility;
            int d = get_hex_distance(x, y, hx, hy);
            if (d <= i)
                c->visibility |= seen_bit(force) | view_bit(force);
            if (d <= s) {
                c->visibility |= view_bit(force);
                if (overlooks_adjacent_hex(w, x, y, hx, hy))
                    c->visibility |= seen_bit(force);
            }
            if (c->visibility != before)
                journal_hex_change(w, hx, hy);
        }
}

// The same bits as the plain reading: the loops keep to the map, the
// observation range is read only by the modes that use it, and only a
// neighbour can be overlooked.
void spot_around_hex(World& w, int x, int y, int force, int mode)
{
    if (!cell_at(w, x, y) || (force != 0 && force != 1) || mode < 0 || mode > 5)
        return;
    const int seen[6] = {0, 1, 0, 0, 0, -1};
    const int i = seen[mode];
    const int s = mode <= 2 ? get_observation_range(w, x, y) : mode == 3 ? 1 : 0;
    const int r = i > s ? i : s;
    const uint8_t sb = seen_bit(force), vb = view_bit(force);
    for (int hx = std::max(x - r, 0); hx <= std::min(x + r, last_x(w)); ++hx)
        for (int hy = std::max(y - r, 0); hy <= std::min(y + r, last_y(w)); ++hy) {
            hex_cell& c = w.map_hexes[hex_index(hx, hy)];
            const uint8_t before = c.visibility;
            const int d = get_hex_distance(x, y, hx, hy);
            if (d <= i)
                c.visibility |= sb | vb;
            if (d <= s) {
                c.visibility |= vb;
                if (d == 1 && overlooks_adjacent_hex(w, x, y, hx, hy))
                    c.visibility |= sb;
            }
            if (c.visibility != before)
                journal_hex_change(w, hx, hy);
        }
}

int overlooks_adjacent_hex(const World& w, int x0, int y0, int x1, int y1)
{
    if (!cell_at(w, x0, y0) || !cell_at(w, x1, y1) || !is_hex_adjacent(x0, y0, x1, y1))
        return 0;
    if (has_hex_peak(w, x0, y0) && !has_hex_peak(w, x1, y1))
        return 1;
    if (!crosses_escarpment(w, x0, y0, x1, y1) && !crosses_major_escarpment(w, x0, y0, x1, y1))
        return 0;
    const bool low1 = !has_hex_escarpment(w, x1, y1) && !has_hex_major_escarpment(w, x1, y1);
    if (has_hex_escarpment(w, x0, y0) && low1)
        return 1;
    return has_hex_major_escarpment(w, x0, y0) && !has_hex_major_escarpment(w, x1, y1);
}

int roll_recon_spotting(const World& w, int unit)
{
    if (is_pm_turn(w, w.current_turn()) && random_in_range(1, 100) < 51)
        return 0;
    if (is_unit_alive(w, unit, 0) && w.units[unit].status == UNIT_STATUS_SEA_TRANSPORT)
        return 0;
    int recon = get_unit_strength(w, unit, STRENGTH_RECON, 0, 1);
    return recon >= random_in_range(1, 100);
}

namespace {

// Without Fog of War everything is in view and seen: false, nothing to rebuild.
// Otherwise the old visibility goes to the scratch byte and the view bits are cleared.
bool begin_fog_rebuild(World& w)
{
    journal_map_change(w);
    if (!w.game_options[OPTION_FOG_OF_WAR]) {
        for_each_hex(w, [&](int x, int y) { w.map_hexes[hex_index(x, y)].visibility |= VIEW_BITS; });
        return false;
    }
    for_each_hex(w, [&](int x, int y) {
        hex_cell& c = w.map_hexes[hex_index(x, y)];
        c.scratch = c.visibility;
        c.visibility &= uint8_t(~VIEW_BITS);
    });
    return true;
}

}  // namespace

void update_fog_of_war_reference(World& w)
{
    if (!begin_fog_rebuild(w))
        return;
    for_each_hex(w, [&](int x, int y) {
        int top = get_hex_top_unit(w, x, y);
        if (!is_unit_alive(w, top, 0))
            return;
        const int force = top / UNITS_PER_FORCE;
        if (is_ground_unit(w, top)) {
            int mode = sum_hex_recon_strength(w, x, y, force) >= random_in_range(1, 100) ? 1 : 0;
            spot_around_hex_reference(w, x, y, force, mode);
        } else if (is_air_unit(w, top)) {
            spot_around_hex_reference(w, x, y, force, 1);
        } else if (is_naval_unit(w, top)) {
            // A ship spots for its own force, not for whoever owns the water.
            spot_around_hex_reference(w, x, y, force, 3);
        }
    });
    for_each_hex(w, [&](int x, int y) {
        int mode = is_hex_urban(w, x, y) ? 4 : is_hex_dense_urban(w, x, y) ? 2 : 5;
        spot_around_hex_reference(w, x, y, get_hex_owner(w, x, y), mode);
    });
    const bool pm = is_pm_turn(w, w.current_turn());
    for_each_hex(w, [&](int x, int y) {
        // The same for both forces: the stack's vehicles.
        const int64_t congestion = get_road_congestion(w, x, y, MAX_UNITS);
        for (int force = 0; force < 2; ++force) {
            int64_t p = congestion * w.theater_recon[force];
            if (has_hex_airfield(w, x, y) && count_airfield_air_units(w, x, y) > 0)
                p *= 100;
            else if (is_hex_any_road_usable(w, x, y) || has_hex_anchorage(w, x, y) || has_hex_airfield(w, x, y))
                p *= 2;
            if (is_hex_hills(w, x, y) || is_hex_badlands(w, x, y) || is_hex_mountains(w, x, y) ||
                is_hex_dense_urban(w, x, y) || is_hex_forest(w, x, y))
                p /= 2;
            if (pm)
                p /= 2;
            int precipitation = get_hex_precipitation(w, x, y);
            if (precipitation == 1)
                p /= 2;
            else if (precipitation == 2)
                p /= 4;
            if (p >= random_in_range(1, 100))
                spot_around_hex_reference(w, x, y, force, 5);
        }
    });
    for_each_hex(w, [&](int x, int y) {
        hex_cell& c = w.map_hexes[hex_index(x, y)];
        for (int force = 0; force < 2; ++force)
            if ((c.visibility & view_bit(force)) && (c.scratch & seen_bit(force)))
                c.visibility |= seen_bit(force);
        c.scratch = 0;
    });
}

// The plain reading's draws and bits, with the terrain of each hex read once
// from its cell for both forces, empty hexes passed over without walking their
// stacks, and the own territory viewed in the scan of theater reconnaissance.
void update_fog_of_war(World& w)
{
    if (!begin_fog_rebuild(w))
        return;
    for_each_hex(w, [&](int x, int y) {
        const int t = w.hex_stack_top[hex_index(x, y)];
        if (t < 0 || t >= MAX_UNITS || !is_unit_alive(w, t, 0))
            return;
        const int force = t / UNITS_PER_FORCE;
        if (is_ground_unit(w, t)) {
            int mode = sum_hex_recon_strength(w, x, y, force) >= random_in_range(1, 100) ? 1 : 0;
            spot_around_hex(w, x, y, force, mode);
        } else if (is_air_unit(w, t)) {
            spot_around_hex(w, x, y, force, 1);
        } else if (is_naval_unit(w, t)) {
            // A ship spots for its own force, not for whoever owns the water.
            spot_around_hex(w, x, y, force, 3);
        }
    });
    const bool pm = is_pm_turn(w, w.current_turn());
    const bool recon = w.theater_recon[0] > 0 || w.theater_recon[1] > 0;
    for_each_hex(w, [&](int x, int y) {
        // A force views its own territory. This only adds view bits and draws
        // nothing, so it may run in the same scan as theater reconnaissance.
        // Modes 4 and 5 reach no farther than the hex itself.
        const int index = hex_index(x, y);
        hex_cell& c = w.map_hexes[index];
        const cell_terrain hex(c);
        const int owner = c.conditions & HEX_OWNER_FORCE2;
        const bool dense = hex.dense_urban();
        if (hex.urban())
            c.visibility |= seen_bit(owner) | view_bit(owner);
        else if (dense)
            spot_around_hex(w, x, y, owner, 2);
        else
            c.visibility |= view_bit(owner);
        // Without reconnaissance (none or less) no chance passes a draw.
        if (!recon) {
            random_in_range(1, 100);
            random_in_range(1, 100);
            return;
        }
        // The same for both forces: the stack's vehicles (none in an empty hex).
        const int64_t congestion = live_top_at(w, index) != NO_UNIT ? get_road_congestion(w, x, y, MAX_UNITS) : 1;
        const bool airfield = hex.flag(HEX_AIRFIELD);
        const bool crowded_airfield = airfield && count_airfield_air_units(w, x, y) > 0;
        const bool open = !crowded_airfield && (hex.any_road_usable() || hex.flag(HEX_ANCHORAGE) || airfield);
        const bool cover = hex.rough() || dense || hex.forest();
        const int precipitation = hex.precipitation(w);
        for (int force = 0; force < 2; ++force) {
            int64_t p = congestion * w.theater_recon[force];
            if (crowded_airfield)
                p *= 100;
            else if (open)
                p *= 2;
            if (cover)
                p /= 2;
            if (pm)
                p /= 2;
            if (precipitation == 1)
                p /= 2;
            else if (precipitation == 2)
                p /= 4;
            if (p >= random_in_range(1, 100))
                c.visibility |= view_bit(force);
        }
    });
    for_each_hex(w, [&](int x, int y) {
        hex_cell& c = w.map_hexes[hex_index(x, y)];
        for (int force = 0; force < 2; ++force)
            if ((c.visibility & view_bit(force)) && (c.scratch & seen_bit(force)))
                c.visibility |= seen_bit(force);
        c.scratch = 0;
    });
}

int is_hex_control_unit(const World& w, int unit)
{
    return is_unit_alive(w, unit, 1) && is_ground_unit(w, unit) && w.units[unit].status != UNIT_STATUS_SEA_TRANSPORT &&
           is_unit_active(w, unit);
}

void update_hex_control_reference(World& w)
{
    if (w.cease_fire)
        return;
    for_each_hex(w, [&](int x, int y) {
        const hex_cell& c = w.map_hexes[hex_index(x, y)];
        if (!is_hex_land(w, x, y) || has_hex_airfield(w, x, y) || is_hex_urban(w, x, y) ||
            is_hex_dense_urban(w, x, y) || has_hex_anchorage(w, x, y) || c.extra_distance != 0)
            return;
        for (int force = 0; force < 2; ++force) {
            if (has_live_top(w, x, y) || is_adjacent_to_side(w, x, y, 1 - force))
                continue;
            int64_t p = w.guerrillas[force];
            if (is_hex_any_road_usable(w, x, y))
                p /= 2;
            if (is_hex_hills(w, x, y) || is_hex_badlands(w, x, y) || is_hex_mountains(w, x, y) ||
                is_hex_forest(w, x, y))
                p *= 2;
            if (p >= random_in_range(1, 100))
                set_hex_owner(w, x, y, force);
        }
    });
    for_each_hex(w, [&](int x, int y) {
        if (!is_hex_control_unit(w, get_hex_top_unit(w, x, y)) && !is_hex_dense_urban(w, x, y))
            return;
        for (int tx = x - 1; tx <= x + 1; ++tx)
            for (int ty = y - 1; ty <= y + 1; ++ty) {
                // The owner is read again: a change earlier in the scan passes on.
                const int owner = get_hex_owner(w, x, y);
                if (!cell_at(w, tx, ty) || !is_hex_land(w, tx, ty) || has_live_top(w, tx, ty) ||
                    is_adjacent_to_side(w, tx, ty, 1 - owner))
                    continue;
                set_hex_owner(w, tx, ty, owner);
            }
    });
}

// The plain reading's draws and owners. The terrain of each hex is read once
// from its cell for both forces; the tops of the stacks, alive or not and which
// force holds them, are gathered once for the whole step (taking a hex changes
// its owner and maybe its rail, never a stack).
void update_hex_control(World& w)
{
    if (w.cease_fire)
        return;
    static stack_tables tables;
    tables.build(w);
    const bool guerrillas = w.guerrillas[0] > 0 || w.guerrillas[1] > 0;
    for_each_hex(w, [&](int x, int y) {
        const int index = hex_index(x, y);
        const hex_cell& c = w.map_hexes[index];
        const cell_terrain hex(c);
        if (!hex.land() || hex.flag(HEX_AIRFIELD) || hex.urban() || hex.dense_urban() || hex.flag(HEX_ANCHORAGE) ||
            c.extra_distance != 0 || tables.live_top[index])
            return;
        const int sides = tables.sides[index];
        if (sides == 3)
            return;
        // Without guerrillas (none or less) no chance passes a draw.
        const bool road = guerrillas && hex.any_road_usable();
        const bool rough = guerrillas && (hex.rough() || hex.forest());
        for (int force = 0; force < 2; ++force) {
            if (sides & (1 << (1 - force)))
                continue;
            int64_t p = w.guerrillas[force];
            if (road)
                p /= 2;
            if (rough)
                p *= 2;
            if (p >= random_in_range(1, 100))
                set_hex_owner(w, x, y, force);
        }
    });
    for_each_hex(w, [&](int x, int y) {
        const int index = hex_index(x, y);
        const hex_cell& c = w.map_hexes[index];
        if (!cell_terrain(c).dense_urban()) {
            const int t = w.hex_stack_top[index];
            if (t < 0 || t >= MAX_UNITS || !is_hex_control_unit(w, t))
                return;
        }
        for (int tx = std::max(x - 1, 0); tx <= std::min(x + 1, last_x(w)); ++tx)
            for (int ty = std::max(y - 1, 0); ty <= std::min(y + 1, last_y(w)); ++ty) {
                // The owner is read again: a change earlier in the scan passes on.
                const int owner = c.conditions & HEX_OWNER_FORCE2;
                const int n = hex_index(tx, ty);
                if (!cell_terrain(w.map_hexes[n]).land() || tables.live_top[n] ||
                    (tables.sides[n] & (1 << (1 - owner))))
                    continue;
                set_hex_owner(w, tx, ty, owner);
            }
    });
}
