#include "rules/reach.h"

#include <algorithm>
#include <cassert>
#include <vector>

#include "rules/step_cost.h"
#include "world/calendar.h"
#include "world/geometry.h"
#include "world/map.h"
#include "world/ownership.h"
#include "world/services.h"
#include "world/stacks.h"

namespace {

bool any_road(const World& w, int x, int y)
{
    return is_hex_road_usable(w, x, y) || is_hex_improved_road_usable(w, x, y);
}

bool is_town(const World& w, int x, int y) { return is_hex_urban(w, x, y) || is_hex_dense_urban(w, x, y); }

bool is_marked(const World& w, int x, int y)
{
    const hex_cell* c = cell_at(w, x, y);
    return c && c->scratch;
}

struct rect {
    int x0, y0, x1, y1;
};

rect fill_rect(const World& w, int x, int y, int radius)
{
    if (radius <= 0)
        return {0, 0, w.map_max_x, w.map_max_y};
    return {x - radius < 0 ? 0 : x - radius, y - radius < 0 ? 0 : y - radius,
            x + radius > w.map_max_x ? w.map_max_x : x + radius, y + radius > w.map_max_y ? w.map_max_y : y + radius};
}

bool offered(const World& w, const rect& r, int sx, int sy, int x, int y, int radius)
{
    if (x < r.x0 || x > r.x1 || y < r.y0 || y > r.y1)
        return false;
    return radius <= 0 || get_effective_distance(w, sx, sy, x, y) <= radius;
}

}  // namespace

void clear_reach_marks(World& w)
{
    for (int x = 0; x <= w.map_max_x && x < MAP_SIZE; ++x)
        for (int y = 0; y <= w.map_max_y && y < MAP_SIZE; ++y)
            w.map_hexes[hex_index(x, y)].scratch = 0;
}

bool are_reach_marks_clear(const World& w)
{
    for (int x = 0; x <= w.map_max_x && x < MAP_SIZE; ++x)
        for (int y = 0; y <= w.map_max_y && y < MAP_SIZE; ++y)
            if (w.map_hexes[hex_index(x, y)].scratch)
                return false;
    return true;
}

int is_next_to_marked_hex(const World& w, int x, int y)
{
    hex_pos n[6];
    int count = get_hex_neighbours_on_map(w, x, y, n);
    for (int i = 0; i < count; ++i)
        if (is_marked(w, n[i].x, n[i].y))
            return 1;
    return 0;
}

int is_hex_blocked_for_reach(const World& w, int x, int y, int mode, int force)
{
    const bool enter = can_land_units_enter_hex(w, x, y);
    const bool owned = get_hex_owner(w, x, y) == force;
    switch (mode) {
    case REACH_MODE_ALL: return 0;
    case REACH_MODE_ANY_LAND:
    case REACH_MODE_OVERLAND:
        if (!enter)
            return 1;
        return (is_hex_badlands(w, x, y) || is_hex_dunes(w, x, y)) && !any_road(w, x, y);
    case REACH_MODE_ROADS:
        if (!enter || !owned)
            return 1;
        return !((is_hex_road_usable(w, x, y) && !is_hex_muddy(w, x, y)) || is_hex_improved_road_usable(w, x, y) ||
                 is_town(w, x, y) || has_hex_rail(w, x, y) || has_hex_airfield(w, x, y) || has_hex_anchorage(w, x, y));
    case REACH_MODE_GOOD_GROUND:
        if (!enter || !owned)
            return 1;
        return !(any_road(w, x, y) || is_town(w, x, y) || has_hex_rail(w, x, y) || has_hex_airfield(w, x, y) ||
                 is_hex_wide_water_frozen(w, x, y) || has_hex_anchorage(w, x, y) || is_hex_cropland(w, x, y) ||
                 is_hex_open(w, x, y));
    case REACH_MODE_RAIL: return !(has_hex_rail(w, x, y) && owned);
    default: return 1;
    }
}

int mark_reachable_hex(World& w, int x, int y, int force, int mode)
{
    hex_cell* c = cell_at(w, x, y);
    if (!c || c->scratch)
        return 0;
    if (game_settings().program_mode == PROGRAM_MODE_GAME && mode != REACH_MODE_ALL) {
        if (is_hex_blocked_for_reach(w, x, y, mode, force) || !is_next_to_marked_hex(w, x, y))
            return 0;
        int t = get_hex_top_unit(w, x, y) / UNITS_PER_FORCE;
        if (t != force && mode != REACH_MODE_OVERLAND) {
            if (t == 1 - force || is_adjacent_to_side(w, x, y, 1 - force))
                return 0;
        }
    }
    c->scratch = 1;
    return 1;
}

void flood_fill_reach_reference(World& w, int x, int y, int force, int mode, int radius)
{
    const rect r = fill_rect(w, x, y, radius);
    if (!mark_reachable_hex(w, x, y, force, REACH_MODE_ALL))
        return;
    for (bool changed = true; changed;) {
        changed = false;
        for (int hx = r.x0; hx <= r.x1; ++hx)
            for (int hy = r.y0; hy <= r.y1; ++hy)
                if (offered(w, r, x, y, hx, hy, radius) && mark_reachable_hex(w, hx, hy, force, mode))
                    changed = true;
        for (int hx = r.x1; hx >= r.x0; --hx)
            for (int hy = r.y1; hy >= r.y0; --hy)
                if (offered(w, r, x, y, hx, hy, radius) && mark_reachable_hex(w, hx, hy, force, mode))
                    changed = true;
    }
}

// The conditions of a mark are static (passable, within the radius, next to a
// mark), so a breadth-first fill from the start marks the same set as the sweeps.
void flood_fill_reach(World& w, int x, int y, int force, int mode, int radius)
{
    // Outside play every offered hex is marked, connected or not: sweep.
    if (game_settings().program_mode != PROGRAM_MODE_GAME || mode == REACH_MODE_ALL) {
        flood_fill_reach_reference(w, x, y, force, mode, radius);
        return;
    }
    const rect r = fill_rect(w, x, y, radius);
    if (!mark_reachable_hex(w, x, y, force, REACH_MODE_ALL))
        return;
    static thread_local std::vector<hex_pos> queue;
    // A hex refused once, while next to a mark, is refused for good: every other
    // test is static. Stamped per fill so it is asked only once.
    static thread_local std::vector<uint32_t> refused(MAP_CELLS);
    static thread_local uint32_t fill = 0;
    if (++fill == 0) {
        std::fill(refused.begin(), refused.end(), 0);
        fill = 1;
    }
    queue.clear();
    queue.push_back({x, y});
    for (std::size_t head = 0; head < queue.size(); ++head) {
        hex_pos n[6];
        int count = get_hex_neighbours_on_map(w, queue[head].x, queue[head].y, n);
        for (int i = 0; i < count; ++i) {
            uint32_t& stamp = refused[std::size_t(hex_index(n[i].x, n[i].y))];
            if (stamp == fill || !offered(w, r, x, y, n[i].x, n[i].y, radius))
                continue;
            if (mark_reachable_hex(w, n[i].x, n[i].y, force, mode))
                queue.push_back(n[i]);
            else
                stamp = fill;
        }
    }
}

int is_hex_unreachable(World& w, int x0, int y0, int x1, int y1)
{
    clear_reach_marks(w);
    if (!cell_at(w, x0, y0) || !cell_at(w, x1, y1))
        return 0;
    // The overland mode neither tests owners nor stops at units: any force fills alike.
    flood_fill_reach(w, x0, y0, 0, REACH_MODE_OVERLAND, 0);
    int answer = !is_marked(w, x1, y1);
    clear_reach_marks(w);
    assert(are_reach_marks_clear(w));
    return answer;
}
