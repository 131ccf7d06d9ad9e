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

// The force of a hex's top unit; 2 for an empty hex.
inline int top_force_at(const World& w, int i)
{
    const int t = w.hex_stack_top[i];
    return t >= 0 && t < MAX_UNITS ? t / UNITS_PER_FORCE : 2;
}

// Per-fill tables, kept between fills: two grids over the fill's rectangle
// grown by one hex with a border round it (the force of each top unit, and the
// state of each hex), and the queue.
constexpr std::size_t GRID_CELLS = std::size_t(MAP_SIZE + 2) * (MAP_SIZE + 2);
struct fill_tables {
    std::vector<uint8_t> top = std::vector<uint8_t>(GRID_CELLS);
    std::vector<uint8_t> grid = std::vector<uint8_t>(GRID_CELLS);
    std::vector<int32_t> queue = std::vector<int32_t>(GRID_CELLS);
};

enum : uint8_t { HEX_OPEN, HEX_MARKED, HEX_CLOSED, HEX_NEWLY_MARKED };

fill_tables& tables()
{
    static thread_local fill_tables t;
    return t;
}

// The breadth-first fill in play. The conditions of a mark are static
// (passable, offered, next to a mark), so the sweeps end with every offered
// passable hex joined to a mark through such hexes: the start and the marks
// of earlier fills are the seeds. With `own_marks` the scratch bytes are
// neither read nor written and only the start seeds. Stops early (answering
// true) once the hex `stop` is marked; -1 never stops.
bool breadth_first_fill(World& w, int x, int y, int force, int mode, int radius, bool own_marks, int stop)
{
    fill_tables& t = tables();
    const rect r = fill_rect(w, x, y, radius);
    const int max_x = std::min(w.map_max_x, MAP_SIZE - 1), max_y = std::min(w.map_max_y, MAP_SIZE - 1);
    const rect e{std::max(r.x0 - 1, 0), std::max(r.y0 - 1, 0), std::min(r.x1 + 1, max_x), std::min(r.y1 + 1, max_y)};
    // Column c, row k of a grid is the hex (e.x0 + c - 1, e.y0 + k - 1). The
    // border stands for hexes off the map or outside the grown rectangle, which
    // no hex of the fill's rectangle has for a neighbour: no step needs a
    // bounds test.
    const int rows = e.y1 - e.y0 + 3, cols = e.x1 - e.x0 + 3;
    const auto cells = std::ptrdiff_t(rows) * cols;
    auto cell = [&](int hx, int hy) { return (hx - e.x0 + 1) * rows + (hy - e.y0 + 1); };
    std::fill(t.top.begin(), t.top.begin() + cells, uint8_t(2));
    std::fill(t.grid.begin(), t.grid.begin() + cells, uint8_t(HEX_CLOSED));
    for (int hx = e.x0; hx <= e.x1; ++hx)
        for (int hy = e.y0; hy <= e.y1; ++hy)
            t.top[std::size_t(cell(hx, hy))] = uint8_t(top_force_at(w, hex_index(hx, hy)));
    // Steps NW, SW, N, S, NE, SE from an even (0) and an odd (1) map column.
    const int steps[2][6] = {{-rows, -rows + 1, -1, 1, rows, rows + 1}, {-rows - 1, -rows, -1, 1, rows - 1, rows}};
    const int enemy = 1 - force;
    // Queue entries carry the parity of their map column in the low bit.
    std::size_t head = 0, tail = 0;
    const int start = hex_index(x, y);
    for (int hx = e.x0; hx <= e.x1; ++hx)
        for (int hy = e.y0; hy <= e.y1; ++hy) {
            const int i = cell(hx, hy);
            uint8_t& st = t.grid[std::size_t(i)];
            if (own_marks ? hex_index(hx, hy) == start : w.map_hexes[hex_index(hx, hy)].scratch != 0) {
                st = HEX_MARKED;
                t.queue[tail++] = i << 1 | (hx & 1);
                continue;
            }
            if (hx < r.x0 || hx > r.x1 || hy < r.y0 || hy > r.y1 || !offered(w, r, x, y, hx, hy, radius) ||
                is_hex_blocked_for_reach(w, hx, hy, mode, force))
                continue;
            const int f = t.top[std::size_t(i)];
            bool open = f == force || mode == REACH_MODE_OVERLAND;
            if (!open && f != enemy) {
                open = true;
                for (int d : steps[hx & 1])
                    open &= t.top[std::size_t(i + d)] != enemy;
            }
            if (open)
                st = HEX_OPEN;
        }
    if (start == stop)
        return true;
    const int goal = stop < 0 ? -1 : cell(stop / MAP_SIZE, stop % MAP_SIZE);
    bool stopped = false;
    while (head < tail && !stopped) {
        const int h = t.queue[head] >> 1, odd = t.queue[head] & 1;
        ++head;
        for (int k = 0; k < 6; ++k) {
            const int i = h + steps[odd][k];
            if (t.grid[std::size_t(i)] != HEX_OPEN)
                continue;
            t.grid[std::size_t(i)] = HEX_NEWLY_MARKED;
            // Steps 2 and 3 stay in the column; the others change its parity.
            t.queue[tail++] = i << 1 | (k == 2 || k == 3 ? odd : odd ^ 1);
            stopped |= i == goal;
        }
    }
    if (!own_marks)
        for (int hx = r.x0; hx <= r.x1; ++hx)
            for (int hy = r.y0; hy <= r.y1; ++hy)
                if (t.grid[std::size_t(cell(hx, hy))] == HEX_NEWLY_MARKED)
                    w.map_hexes[hex_index(hx, hy)].scratch = 1;
    return stopped;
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
    // Each test is read only when the mode asks for it (the owner, the cheaper,
    // first): every one is a pure reading of the map.
    auto enter = [&] { return can_land_units_enter_hex(w, x, y) != 0; };
    auto owned = [&] { return get_hex_owner(w, x, y) == force; };
    switch (mode) {
    case REACH_MODE_ALL: return 0;
    case REACH_MODE_ANY_LAND:
    case REACH_MODE_OVERLAND:
        if (!enter())
            return 1;
        return (is_hex_badlands(w, x, y) || is_hex_dunes(w, x, y)) && !any_road(w, x, y);
    case REACH_MODE_ROADS:
        if (!owned() || !enter())
            return 1;
        return !((is_hex_road_usable(w, x, y) && !is_hex_muddy(w, x, y)) || is_hex_improved_road_usable(w, x, y) ||
                 is_town(w, x, y) || has_hex_rail(w, x, y) || has_hex_airfield(w, x, y) || has_hex_anchorage(w, x, y));
    case REACH_MODE_GOOD_GROUND:
        if (!owned() || !enter())
            return 1;
        return !(any_road(w, x, y) || is_town(w, x, y) || has_hex_rail(w, x, y) || has_hex_airfield(w, x, y) ||
                 is_hex_wide_water_frozen(w, x, y) || has_hex_anchorage(w, x, y) || is_hex_cropland(w, x, y) ||
                 is_hex_open(w, x, y));
    case REACH_MODE_RAIL: return !(owned() && has_hex_rail(w, x, y));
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
    if (!mark_reachable_hex(w, x, y, force, REACH_MODE_ALL))
        return;
    breadth_first_fill(w, x, y, force, mode, radius, false, -1);
}

int is_hex_unreachable_reference(World& w, int x0, int y0, int x1, int y1)
{
    clear_reach_marks(w);
    if (!cell_at(w, x0, y0) || !cell_at(w, x1, y1))
        return 0;
    // The overland mode neither tests owners nor stops at units: any force fills alike.
    flood_fill_reach_reference(w, x0, y0, 0, REACH_MODE_OVERLAND, 0);
    int answer = !is_marked(w, x1, y1);
    clear_reach_marks(w);
    assert(are_reach_marks_clear(w));
    return answer;
}

int is_hex_unreachable(World& w, int x0, int y0, int x1, int y1)
{
    clear_reach_marks(w);
    if (!cell_at(w, x0, y0) || !cell_at(w, x1, y1))
        return 0;
    // The marks of this fill are thrown away, so it keeps them to itself and
    // stops once the goal is reached; the scratch bytes end clear as the
    // reference leaves them.
    // Outside play the fill marks every hex of the map.
    if (game_settings().program_mode != PROGRAM_MODE_GAME)
        return 0;
    const int answer = !breadth_first_fill(w, x0, y0, 0, REACH_MODE_OVERLAND, 0, true, hex_index(x1, y1));
    assert(are_reach_marks_clear(w));
    return answer;
}
