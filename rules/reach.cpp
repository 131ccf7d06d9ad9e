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

// Whether the units let a passable hex be marked: an own stack (or any in the
// overland mode) always; an enemy stack never; an empty hex unless an enemy stack
// stands next to it. `top` is a padded grid of top forces, `steps` the six steps
// from the hex's column parity.
inline bool units_let_mark(const uint8_t* top, std::ptrdiff_t i, const int* steps, int force, int mode)
{
    const int f = top[i], enemy = 1 - force;
    if (f == force || mode == REACH_MODE_OVERLAND)
        return true;
    if (f == enemy)
        return false;
    for (int k = 0; k < 6; ++k)
        if (top[i + steps[k]] == enemy)
            return false;
    return true;
}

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
            if (units_let_mark(t.top.data(), i, steps[hx & 1], force, mode))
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

// ---------------------------------------------------------------------------
// The fills of a supply stage, from every source at once
// ---------------------------------------------------------------------------
namespace {

// Grids over the whole map in use with a border round it: column c, row k is the
// hex (c - 1, k - 1).
struct stage_tables {
    std::vector<uint8_t> top, open, extra, in_reach;
    std::vector<int32_t> label, queue, seen;
    std::vector<int16_t> nearest;  // min over sources of distance + the source's extra distance
    std::vector<int32_t> counts;   // prefix sums of the undecided hexes
    int32_t stamp = 0;
};

stage_tables& stage_grids()
{
    static thread_local stage_tables t;
    return t;
}

}  // namespace

void fill_reach_from_each(World& w, const std::vector<hex_pos>& sources, int force, int mode, int radius,
                          std::vector<uint8_t>& reached)
{
    const int max_x = std::min(w.map_max_x, MAP_SIZE - 1), max_y = std::min(w.map_max_y, MAP_SIZE - 1);
    const int rows = max_y + 3, cols = max_x + 3;
    const std::size_t cells = std::size_t(rows) * std::size_t(cols);
    // No effective distance on the map exceeds this: a larger radius offers the same.
    radius = std::min(radius, max_x + max_y + 2 * 255 + 1);
    const bool whole_map = radius <= 0;
    stage_tables& t = stage_grids();
    for (auto* v : {&t.top, &t.open, &t.extra, &t.in_reach})
        v->assign(cells, 0);
    t.label.assign(cells, -1);
    t.queue.resize(cells);
    t.nearest.assign(cells, INT16_MAX);
    auto cell = [rows](int hx, int hy) { return std::ptrdiff_t(hx + 1) * rows + (hy + 1); };
    auto hex_of = [rows](std::ptrdiff_t i, int& hx, int& hy) {
        hx = int(i / rows) - 1;
        hy = int(i % rows) - 1;
    };
    const int steps[2][6] = {{-rows, -rows + 1, -1, 1, rows, rows + 1}, {-rows - 1, -rows, -1, 1, rows - 1, rows}};
    std::fill(t.top.begin(), t.top.end(), uint8_t(2));
    for (int hx = 0; hx <= max_x; ++hx)
        for (int hy = 0; hy <= max_y; ++hy) {
            t.top[std::size_t(cell(hx, hy))] = uint8_t(top_force_at(w, hex_index(hx, hy)));
            t.extra[std::size_t(cell(hx, hy))] = w.map_hexes[hex_index(hx, hy)].extra_distance;
        }
    // A hex a fill may mark, from whichever start: passable, and the units let it.
    for (int hx = 0; hx <= max_x; ++hx)
        for (int hy = 0; hy <= max_y; ++hy) {
            const std::ptrdiff_t i = cell(hx, hy);
            t.open[std::size_t(i)] = !is_hex_blocked_for_reach(w, hx, hy, mode, force) &&
                                     units_let_mark(t.top.data(), i, steps[hx & 1], force, mode);
        }
    // The fill from source k offers a hex within its radius: distance plus both
    // hexes' extra distances.
    auto offered_by = [&](int k, int hx, int hy, std::ptrdiff_t i) {
        const hex_pos s = sources[std::size_t(k)];
        return whole_map ||
               get_hex_distance(s.x, s.y, hx, hy) + t.extra[std::size_t(cell(s.x, s.y))] + t.extra[std::size_t(i)] <=
                   radius;
    };

    // 1. Each hex takes the first source that reaches it through hexes its own fill
    // offers: every such hex lies in that source's fill.
    std::size_t head = 0, tail = 0;
    for (int k = 0; k < int(sources.size()); ++k) {
        const std::ptrdiff_t i = cell(sources[std::size_t(k)].x, sources[std::size_t(k)].y);
        t.label[std::size_t(i)] = k;
        t.queue[tail++] = int32_t(i);
    }
    while (head < tail) {
        const std::ptrdiff_t v = t.queue[head++];
        const int k = t.label[std::size_t(v)];
        int vx, vy;
        hex_of(v, vx, vy);
        for (int d : steps[vx & 1]) {
            const std::ptrdiff_t u = v + d;
            if (t.label[std::size_t(u)] >= 0 || !t.open[std::size_t(u)])
                continue;
            int ux, uy;
            hex_of(u, ux, uy);
            if (!offered_by(k, ux, uy, u))
                continue;
            t.label[std::size_t(u)] = k;
            t.queue[tail++] = int32_t(u);
        }
    }

    // Over the whole map step 1 is the union: every hex joined to a source is.
    if (whole_map) {
        for (int hx = 0; hx <= max_x; ++hx)
            for (int hy = 0; hy <= max_y; ++hy)
                if (t.label[std::size_t(cell(hx, hy))] >= 0)
                    reached[std::size_t(hex_index(hx, hy))] = 1;
        return;
    }

    // 2. Every fill stays within some source's radius: the hexes joined to those of
    // step 1 through passable hexes that some fill offers hold the rest of the union.
    // `nearest` is the distance transform of the sources on the map's lattice (a hex
    // distance is a shortest step count on it).
    {
        std::vector<std::vector<int32_t>> buckets(std::size_t(radius) + 1);
        for (int k = 0; k < int(sources.size()); ++k) {
            const std::ptrdiff_t i = cell(sources[std::size_t(k)].x, sources[std::size_t(k)].y);
            const int e = t.extra[std::size_t(i)];
            if (e <= radius && e < t.nearest[std::size_t(i)]) {
                t.nearest[std::size_t(i)] = int16_t(e);
                buckets[std::size_t(e)].push_back(int32_t(i));
            }
        }
        for (int dist = 0; dist <= radius; ++dist)
            for (std::size_t n = 0; n < buckets[std::size_t(dist)].size(); ++n) {
                const std::ptrdiff_t v = buckets[std::size_t(dist)][n];
                if (t.nearest[std::size_t(v)] != dist || dist == radius)
                    continue;
                int vx, vy;
                hex_of(v, vx, vy);
                for (int d : steps[vx & 1]) {
                    const std::ptrdiff_t u = v + d;
                    int ux, uy;
                    hex_of(u, ux, uy);
                    if (ux < 0 || ux > max_x || uy < 0 || uy > max_y || t.nearest[std::size_t(u)] <= dist + 1)
                        continue;
                    t.nearest[std::size_t(u)] = int16_t(dist + 1);
                    buckets[std::size_t(dist) + 1].push_back(int32_t(u));
                }
            }
    }
    std::vector<int32_t> undecided;
    head = tail = 0;
    for (std::size_t i = 0; i < cells; ++i)
        if (t.label[i] >= 0)
            t.queue[tail++] = int32_t(i);
    while (head < tail) {
        const std::ptrdiff_t v = t.queue[head++];
        int vx, vy;
        hex_of(v, vx, vy);
        for (int d : steps[vx & 1]) {
            const std::ptrdiff_t u = v + d;
            if (t.label[std::size_t(u)] != -1 || !t.open[std::size_t(u)] ||
                t.nearest[std::size_t(u)] + t.extra[std::size_t(u)] > radius)
                continue;
            t.label[std::size_t(u)] = -2;  // undecided
            t.queue[tail++] = int32_t(u);
            undecided.push_back(int32_t(u));
        }
    }
    for (int hx = 0; hx <= max_x; ++hx)
        for (int hy = 0; hy <= max_y; ++hy)
            if (t.label[std::size_t(cell(hx, hy))] >= 0)
                reached[std::size_t(hex_index(hx, hy))] = 1;
    if (undecided.empty())
        return;

    // 3. The undecided hexes: the fill of every source whose radius takes one in
    // (a rectangle of the prefix sums finds them), made on its own.
    t.counts.assign(cells, 0);
    for (int32_t i : undecided)
        t.counts[std::size_t(i)] = 1;
    auto at = [&](int hx, int hy) -> int32_t& { return t.counts[std::size_t(cell(hx, hy))]; };
    for (int hx = 0; hx <= max_x; ++hx)
        for (int hy = 0; hy <= max_y; ++hy)
            at(hx, hy) += (hx > 0 ? at(hx - 1, hy) : 0) + (hy > 0 ? at(hx, hy - 1) : 0) -
                          (hx > 0 && hy > 0 ? at(hx - 1, hy - 1) : 0);
    auto count_in = [&](int x0, int y0, int x1, int y1) {
        x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, max_x), y1 = std::min(y1, max_y);
        if (x1 < x0 || y1 < y0)
            return 0;
        return at(x1, y1) - (x0 > 0 ? at(x0 - 1, y1) : 0) - (y0 > 0 ? at(x1, y0 - 1) : 0) +
               (x0 > 0 && y0 > 0 ? at(x0 - 1, y0 - 1) : 0);
    };
    if (t.seen.size() != cells) {
        t.seen.assign(cells, 0);
        t.stamp = 0;
    }
    for (int k = 0; k < int(sources.size()); ++k) {
        const hex_pos s = sources[std::size_t(k)];
        const int reach = radius - t.extra[std::size_t(cell(s.x, s.y))];
        if (reach < 1 || count_in(s.x - reach, s.y - reach, s.x + reach, s.y + reach) == 0)
            continue;
        if (++t.stamp == INT32_MAX) {
            std::fill(t.seen.begin(), t.seen.end(), 0);
            t.stamp = 1;
        }
        head = tail = 0;
        const std::ptrdiff_t start = cell(s.x, s.y);
        t.seen[std::size_t(start)] = t.stamp;
        t.queue[tail++] = int32_t(start);
        while (head < tail) {
            const std::ptrdiff_t v = t.queue[head++];
            int vx, vy;
            hex_of(v, vx, vy);
            reached[std::size_t(hex_index(vx, vy))] = 1;
            for (int d : steps[vx & 1]) {
                const std::ptrdiff_t u = v + d;
                if (t.seen[std::size_t(u)] == t.stamp || !t.open[std::size_t(u)])
                    continue;
                int ux, uy;
                hex_of(u, ux, uy);
                if (!offered_by(k, ux, uy, u))
                    continue;
                t.seen[std::size_t(u)] = t.stamp;
                t.queue[tail++] = int32_t(u);
            }
        }
    }
}
