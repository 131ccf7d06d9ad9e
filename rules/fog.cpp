#include "rules/fog.h"

#include <algorithm>

#include "rules/step_cost.h"
#include "world/calendar.h"
#include "world/geometry.h"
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

// The force of the top unit of an on-map hex; 2 for an empty hex.
int top_force_of(const World& w, int x, int y)
{
    const int t = w.hex_stack_top[hex_index(x, y)];
    return t >= 0 && t < MAX_UNITS ? t / UNITS_PER_FORCE : 2;
}

// Which forces hold the top of a neighbouring hex: bit 1 force 0, bit 2 force 1.
int adjacent_sides(const World& w, int x, int y)
{
    const int low = (x & 1) ? y - 1 : y;
    int sides = 0;
    auto visit = [&](int nx, int ny) {
        if (nx >= 0 && ny >= 0 && nx <= w.map_max_x && ny <= w.map_max_y && nx < MAP_SIZE && ny < MAP_SIZE) {
            const int f = top_force_of(w, nx, ny);
            if (f < 2)
                sides |= 1 << f;
        }
    };
    visit(x - 1, low);
    visit(x - 1, low + 1);
    visit(x, y - 1);
    visit(x, y + 1);
    visit(x + 1, low);
    visit(x + 1, low + 1);
    return sides;
}

// The last column and row of the map in use.
int last_x(const World& w) { return std::min(w.map_max_x, MAP_SIZE - 1); }
int last_y(const World& w) { return std::min(w.map_max_y, MAP_SIZE - 1); }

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
            int d = get_hex_distance(x, y, hx, hy);
            if (d <= i)
                c->visibility |= seen_bit(force) | view_bit(force);
            if (d <= s) {
                c->visibility |= view_bit(force);
                if (overlooks_adjacent_hex(w, x, y, hx, hy))
                    c->visibility |= seen_bit(force);
            }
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
            const int d = get_hex_distance(x, y, hx, hy);
            if (d <= i)
                c.visibility |= sb | vb;
            if (d <= s) {
                c.visibility |= vb;
                if (d == 1 && overlooks_adjacent_hex(w, x, y, hx, hy))
                    c.visibility |= sb;
            }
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
// for both forces, empty hexes passed over without walking their stacks, and
// the own territory viewed in the scan of theater reconnaissance.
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
        hex_cell& c = w.map_hexes[hex_index(x, y)];
        const int owner = get_hex_owner(w, x, y);
        const bool dense = is_hex_dense_urban(w, x, y);
        if (is_hex_urban(w, x, y))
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
        const int64_t congestion = has_live_top(w, x, y) ? get_road_congestion(w, x, y, MAX_UNITS) : 1;
        const bool crowded_airfield = has_hex_airfield(w, x, y) && count_airfield_air_units(w, x, y) > 0;
        const bool open = !crowded_airfield &&
                          (is_hex_any_road_usable(w, x, y) || has_hex_anchorage(w, x, y) || has_hex_airfield(w, x, y));
        const bool cover = is_hex_hills(w, x, y) || is_hex_badlands(w, x, y) || is_hex_mountains(w, x, y) || dense ||
                           is_hex_forest(w, x, y);
        const int precipitation = get_hex_precipitation(w, x, y);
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

// The plain reading's draws and owners, with what does not change between the
// two forces of a hex (its terrain, its top, its neighbours' tops) read once.
void update_hex_control(World& w)
{
    if (w.cease_fire)
        return;
    const bool guerrillas = w.guerrillas[0] > 0 || w.guerrillas[1] > 0;
    for_each_hex(w, [&](int x, int y) {
        const hex_cell& c = w.map_hexes[hex_index(x, y)];
        if (!is_hex_land(w, x, y) || has_hex_airfield(w, x, y) || is_hex_urban(w, x, y) ||
            is_hex_dense_urban(w, x, y) || has_hex_anchorage(w, x, y) || c.extra_distance != 0)
            return;
        if (has_live_top(w, x, y))
            return;
        const int sides = adjacent_sides(w, x, y);
        if (sides == 3)
            return;
        // Taking the hex changes its owner and maybe its rail, nothing read here.
        // Without guerrillas (none or less) no chance passes a draw.
        const bool road = guerrillas && is_hex_any_road_usable(w, x, y);
        const bool rough = guerrillas && (is_hex_hills(w, x, y) || is_hex_badlands(w, x, y) ||
                                          is_hex_mountains(w, x, y) || is_hex_forest(w, x, y));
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
        if (!is_hex_control_unit(w, get_hex_top_unit(w, x, y)) && !is_hex_dense_urban(w, x, y))
            return;
        for (int tx = std::max(x - 1, 0); tx <= std::min(x + 1, last_x(w)); ++tx)
            for (int ty = std::max(y - 1, 0); ty <= std::min(y + 1, last_y(w)); ++ty) {
                // The owner is read again: a change earlier in the scan passes on.
                const int owner = get_hex_owner(w, x, y);
                if (!is_hex_land(w, tx, ty) || has_live_top(w, tx, ty) ||
                    (adjacent_sides(w, tx, ty) & (1 << (1 - owner))))
                    continue;
                set_hex_owner(w, tx, ty, owner);
            }
    });
}
