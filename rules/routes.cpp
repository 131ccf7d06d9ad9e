#include "rules/routes.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <optional>
#include <vector>

#include "rules/route_cache.h"
#include "rules/step_cost.h"
#include "world/geometry.h"
#include "world/map.h"
#include "world/mobility.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/stacks.h"
#include "world/strength.h"
#include "world/unit_types.h"

namespace {

// Step costs memoised within one plan_route call: the world does not change
// while a plan is made, and the unit, class and recon strength are fixed.
struct step_memo {
    // What a walk reads of each hex, in one half cache line: per direction and
    // enemy check the price (low byte) with its epoch (high byte); the stamp of
    // the walk that visited it; the facts bits below (low byte) with their stamp.
    struct alignas(32) hex_memo {
        uint16_t prices[12];
        uint32_t visited;
        uint32_t facts;
    };
    std::vector<hex_memo> cells = std::vector<hex_memo>(MAP_CELLS);
    uint16_t epoch = 0;
    bool enabled = true;
    bool active = false;
    const World* world = nullptr;
    int unit = 0, cls = 0, recon = 0, check_enemy = 0;
    // Prices the misses with the unit's facts and each hex's stack read once.
    step_hex_cache hexes;
    std::optional<step_pricer> pricer;
    // The stamp of the walk so far in `visited`, instead of a scan.
    uint32_t walk = 0;
    // The last entry naming each hex, for the loop search of one candidate.
    std::vector<int16_t> loop_last = std::vector<int16_t>(MAP_CELLS);
    // The plan's goal, which most of its walks head for.
    int goal_x = NO_LOCATION, goal_y = NO_LOCATION;
    // Per hex, for walks toward the plan's goal in modes 1 and 2: the
    // neighbours a step may take, best first (made on first use each plan).
    struct alignas(16) ranking {
        uint16_t plan = 0;
        int8_t goal = -1;  // the goal's slot when the goal is a step away
        uint8_t count = 0;
        uint8_t slot[6];
        uint8_t cost[6];
    };
    std::vector<ranking> rankings[2];
    uint16_t plan = 0;
    // The stamp of the facts made while the prices hold (24 bits).
    uint32_t facts_stamp = 0;
};
static_assert(sizeof(step_memo::hex_memo) == 32 && sizeof(step_memo::ranking) == 16);

enum : uint8_t {
    FACT_TOP_FORCE1 = 1,  // the top unit is of the first force
    FACT_TOP_FORCE2 = 2,  // of the second
    FACT_OWNER_FORCE2 = 4,
    FACT_ROAD_USABLE = 8,
    FACT_ROAD_TERRAIN = 16,  // a road or an improved road, usable or not
    FACT_ADJACENCY_KNOWN = 32,
    FACT_NEXT_TO_FORCE1 = 64,
    FACT_NEXT_TO_FORCE2 = 128,
};

// At namespace scope: the step price's every call reads it.
step_memo the_memo;

step_memo& memo() { return the_memo; }

// Slot 0..5 of (x1, y1) in the scan order of (x0, y0)'s neighbours; -1 when not adjacent.
int neighbour_slot(int x0, int y0, int x1, int y1)
{
    const int dx = x1 - x0;
    if (dx == 0)
        return y1 == y0 - 1 ? 2 : y1 == y0 + 1 ? 3 : -1;
    if (dx != 1 && dx != -1)
        return -1;
    const int low = (x0 & 1) ? y0 - 1 : y0;
    const int base = dx < 0 ? 0 : 4;
    return y1 == low ? base : y1 == low + 1 ? base + 1 : -1;
}

// The memo's price of the step from (x0, y0) to its neighbour in `slot`, (x1, y1).
int memo_price(step_memo& m, int x0, int y0, int slot, int x1, int y1, int check_enemy)
{
    // Both prices of a step (without and with the enemy rules) are read at once.
    uint16_t* e = &m.cells[std::size_t(hex_index(x0, y0))].prices[slot * 2];
    const int check = check_enemy != 0;
    if ((e[check] >> 8) != m.epoch) {
        // A plan without the enemy rules asks for none of their prices.
        const bool with_enemy = check || m.check_enemy;
        int prices[2];
        m.pricer->costs(x0, y0, x1, y1, m.cls, m.recon, with_enemy, prices);
        e[0] = uint16_t(m.epoch << 8 | prices[0]);
        if (with_enemy)
            e[1] = uint16_t(m.epoch << 8 | prices[1]);
    }
    return e[check] & 0xff;
}

int priced(const World& w, int x0, int y0, int x1, int y1, int unit, int check_enemy, int cls, int recon)
{
    step_memo& m = memo();
    const int slot = neighbour_slot(x0, y0, x1, y1);
    if (!m.active || &w != m.world || unit != m.unit || cls != m.cls || recon != m.recon || !cell_at(w, x0, y0))
        return get_step_cost(w, x0, y0, x1, y1, unit, check_enemy, cls, recon);
    // Hexes that are not neighbours (smoothing asks for them) are never a step.
    if (slot < 0)
        return ROUTE_IMPASSABLE;
    return memo_price(m, x0, y0, slot, x1, y1, check_enemy);
}

// The neighbours on the map with their slots (see neighbour_slot).
int neighbours_with_slots(const World& w, int x, int y, hex_pos (&nb)[6], uint8_t (&slot)[6])
{
    const int count = get_hex_neighbours_on_map(w, x, y, nb);
    for (int i = 0; i < count; ++i)
        slot[i] = uint8_t(count == 6 ? i : neighbour_slot(x, y, nb[i].x, nb[i].y));
    return count;
}

uint8_t facts_of(const World& w, step_memo& m, int x, int y)
{
    const std::size_t i = std::size_t(hex_index(x, y));
    uint32_t& f = m.cells[i].facts;
    if ((f >> 8) != m.facts_stamp) {
        uint8_t b = 0;
        const int top = w.hex_stack_top[i];
        if (top >= 0 && top < MAX_UNITS)
            b |= top < UNITS_PER_FORCE ? FACT_TOP_FORCE1 : FACT_TOP_FORCE2;
        const hex_cell& c = w.map_hexes[i];
        if (c.conditions & HEX_OWNER_FORCE2)
            b |= FACT_OWNER_FORCE2;
        if (is_hex_any_road_usable(w, x, y))
            b |= FACT_ROAD_USABLE;
        if (c.terrain(TERRAIN_ROAD) || c.terrain(TERRAIN_IMPROVED_ROAD))
            b |= FACT_ROAD_TERRAIN;
        f = m.facts_stamp << 8 | b;
    }
    return uint8_t(f);
}

// is_adjacent_to_side for a force 0 or 1, from the facts.
bool next_to_force(const World& w, step_memo& m, int x, int y, int force)
{
    uint8_t b = facts_of(w, m, x, y);
    if (!(b & FACT_ADJACENCY_KNOWN)) {
        b |= FACT_ADJACENCY_KNOWN;
        hex_pos n[6];
        const int count = get_hex_neighbours_on_map(w, x, y, n);
        for (int i = 0; i < count; ++i) {
            const uint8_t top = facts_of(w, m, n[i].x, n[i].y) & (FACT_TOP_FORCE1 | FACT_TOP_FORCE2);
            b |= top == FACT_TOP_FORCE1 ? FACT_NEXT_TO_FORCE1 : top == FACT_TOP_FORCE2 ? FACT_NEXT_TO_FORCE2 : 0;
        }
        uint32_t& f = m.cells[std::size_t(hex_index(x, y))].facts;
        f = (f & ~0xffu) | b;
    }
    return b & (force == 0 ? FACT_NEXT_TO_FORCE1 : FACT_NEXT_TO_FORCE2);
}

// get_route_lookahead for the memo's own unit and class, from the memo and the facts.
int memo_lookahead(const World& w, step_memo& m, int x, int y, int goal_x, int goal_y, int distance, int road_bonus,
                   int check_enemy)
{
    int best = 99, seen = 0;
    hex_pos n[6];
    uint8_t slot[6];
    const int count = neighbours_with_slots(w, x, y, n, slot);
    for (int i = 0; i < count && seen < 2; ++i) {
        if (get_hex_distance(n[i].x, n[i].y, goal_x, goal_y) >= distance)
            continue;
        int v = 2 * memo_price(m, x, y, slot[i], n[i].x, n[i].y, check_enemy);
        if (road_bonus && (facts_of(w, m, n[i].x, n[i].y) & FACT_ROAD_TERRAIN))
            v -= 1;
        if (v < best)
            best = v;
        ++seen;
    }
    return best;
}

// Turns the memo on for one plan and off on every exit.
class plan_memo_scope {
public:
    plan_memo_scope(const World& w, int unit, int cls, int recon, int check_enemy, int goal_x, int goal_y)
    {
        step_memo& m = memo();
        // Within a cache scope the prices of the unit's previous plan may still hold.
        const bool kept =
            route_prices_still_hold(w, unit) && m.world == &w && m.unit == unit && m.cls == cls && m.recon == recon;
        if (!m.enabled) {
            // A plain plan between two plans of the unit leaves nothing to keep.
            m.world = nullptr;
            return;
        }
        if (!kept && ++m.epoch == 256) {
            for (step_memo::hex_memo& c : m.cells)
                std::fill(std::begin(c.prices), std::end(c.prices), 0);
            m.epoch = 1;
        }
        if (!kept && ++m.facts_stamp == 1u << 24) {
            for (step_memo::hex_memo& c : m.cells)
                c.facts = 0;
            m.facts_stamp = 1;
        }
        m.pricer.emplace(w, unit, m.hexes, !kept);
        if (++m.plan == 0) {
            for (std::vector<step_memo::ranking>& r : m.rankings)
                std::fill(r.begin(), r.end(), step_memo::ranking{});
            m.plan = 1;
        }
        m.goal_x = goal_x;
        m.goal_y = goal_y;
        m.world = &w;
        m.active = true;
        m.unit = unit;
        m.cls = cls;
        m.recon = recon;
        m.check_enemy = check_enemy;
    }
    ~plan_memo_scope()
    {
        memo().active = false;
        memo().pricer.reset();
    }
    plan_memo_scope(const plan_memo_scope&) = delete;
    plan_memo_scope& operator=(const plan_memo_scope&) = delete;
};

constexpr route_step END_ENTRY{NO_LOCATION, 0, ROUTE_IMPASSABLE};

bool same_hex(const route_step& a, int x, int y) { return a.x == x && a.y == y; }
bool is_end(const route_step& s) { return s.x == NO_LOCATION; }
// For a hex on the map: its top is a unit (get_hex_top_unit below MAX_UNITS).
bool holds_stack(const World& w, int x, int y)
{
    const int t = w.hex_stack_top[hex_index(x, y)];
    return t >= 0 && t < MAX_UNITS;
}

int recon_of(const World& w, int unit) { return get_unit_strength(w, unit, STRENGTH_RECON, 0, 1); }

// Entries before the end entry of a table of ROUTE_CAPACITY.
int count_entries(const route_step* r)
{
    int n = 0;
    while (n < ROUTE_CAPACITY && !is_end(r[n]))
        ++n;
    return n;
}

// Removes entry i: the later entries, the end entry included, move down one.
void remove_entry(route_step* r, int i)
{
    int n = count_entries(r);
    for (int k = i; k < n && k + 1 < ROUTE_CAPACITY; ++k)
        r[k] = r[k + 1];
    if (n < ROUTE_CAPACITY)
        r[n] = END_ENTRY;
    else
        r[ROUTE_CAPACITY - 1] = END_ENTRY;
}

struct plan_state {
    route_step best[ROUTE_CAPACITY];
    route_step candidate[ROUTE_CAPACITY];
    int best_cost = ROUTE_NO_COST;
};

// Copies the walk or candidate into the route and keeps it when cheaper.
bool take(World& w, plan_state& p, const route_step* candidate, int unit)
{
    if (candidate != w.route)
        std::memcpy(w.route, candidate, sizeof w.route);
    int t = get_route_cost(w, unit, 0);
    if (t < p.best_cost) {
        p.best_cost = t;
        std::memcpy(p.best, w.route, sizeof p.best);
        return true;
    }
    return false;
}

// Takes a candidate joined from walks as take() does, but only when it reaches
// the goal: a join cut at the route's length never arrives, and its cost, which
// lacks the steps cut off, must not beat a route that does.
bool take_join(World& w, plan_state& p, int unit, int x1, int y1)
{
    const int n = count_entries(p.candidate);
    if (n >= 2 && same_hex(p.candidate[n - 1], x1, y1))
        return take(w, p, p.candidate, unit);
    std::memcpy(w.route, p.candidate, sizeof w.route);
    get_route_cost(w, unit, 0);
    return false;
}

// Appends the walk in `w.route` to the candidate (without its first entry when
// `skip_first`), up to ROUTE_MAX_ENTRIES, and writes the end entry.
void append_walk(World& w, route_step* cand, int& n, bool skip_first)
{
    int e = count_entries(w.route);
    for (int k = skip_first ? 1 : 0; k < e && n < ROUTE_MAX_ENTRIES; ++k)
        cand[n++] = w.route[k];
    for (int k = n; k < ROUTE_CAPACITY; ++k)
        cand[k] = END_ENTRY;
}

// The last pair i < j (i >= 1) naming the same hex, in the order i ascending, j
// ascending: the highest i that repeats, with its last repeat.
bool find_last_loop(const route_step* r, int n, int& li, int& lj)
{
    li = lj = -1;
    if (!memo().enabled) {
        for (int i = 1; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                if (r[i].x == r[j].x && r[i].y == r[j].y) {
                    li = i;
                    lj = j;
                }
        return li >= 0;
    }
    // Every hex read back below is written first, so the table needs no clearing.
    step_memo& m = memo();
    for (int k = 1; k < n; ++k) {
        assert(r[k].x >= 0 && r[k].x < MAP_SIZE && r[k].y >= 0 && r[k].y < MAP_SIZE);
        m.loop_last[std::size_t(hex_index(r[k].x, r[k].y))] = int16_t(k);
    }
    for (int i = n - 1; i >= 1; --i) {
        const int last = m.loop_last[std::size_t(hex_index(r[i].x, r[i].y))];
        if (last > i) {
            li = i;
            lj = last;
            return true;
        }
    }
    return false;
}

void remove_loops(const World& w, route_step* r, int unit, int check_enemy, int cls, int recon)
{
    for (;;) {
        int n = count_entries(r);
        if (n > ROUTE_MAX_ENTRIES)
            n = ROUTE_MAX_ENTRIES;
        int li, lj;
        if (!find_last_loop(r, n, li, lj))
            return;
        int d = lj - li;
        for (int k = li + 1; k + d < ROUTE_CAPACITY; ++k)
            r[k] = r[k + d];
        for (int k = ROUTE_CAPACITY - d; k < ROUTE_CAPACITY; ++k)
            r[k] = END_ENTRY;
        r[li].cost = priced(w, r[li - 1].x, r[li - 1].y, r[li].x, r[li].y, unit, check_enemy, cls, recon);
    }
}

// The nearest hex (distance 2 or more) of the 9 x 9 box round (cx, cy) passing
// `pred`; ties go to a later hex only when nearer (tx, ty).
template <typename Pred>
bool find_detour_end(const World& w, int cx, int cy, int tx, int ty, Pred pred, hex_pos& out)
{
    bool found = false;
    int best_d = 0;
    for (int x = cx - 4; x <= cx + 4; ++x)
        for (int y = cy - 4; y <= cy + 4; ++y) {
            if (!cell_at(w, x, y) || !pred(x, y))
                continue;
            int d = get_hex_distance(cx, cy, x, y);
            if (d < 2)
                continue;
            if (!found || d < best_d ||
                (d == best_d && get_hex_distance(x, y, tx, ty) < get_hex_distance(out.x, out.y, tx, ty))) {
                found = true;
                best_d = d;
                out = {x, y};
            }
        }
    return found;
}

template <typename Pred>
void line_detour(World& w, plan_state& p, int x0, int y0, int x1, int y1, int unit, int check_enemy, int cls, int recon,
                 Pred pred)
{
    hex_pos in{}, out{};
    if (!find_detour_end(w, x0, y0, x1, y1, pred, in))
        return;
    // The exit's ties go to a hex nearer the start than the exit hex itself.
    bool found = false;
    int best_d = 0;
    for (int x = x1 - 4; x <= x1 + 4; ++x)
        for (int y = y1 - 4; y <= y1 + 4; ++y) {
            if (!cell_at(w, x, y) || !pred(x, y))
                continue;
            int d = get_hex_distance(x1, y1, x, y);
            if (d < 2)
                continue;
            if (!found || d < best_d ||
                (d == best_d && get_hex_distance(x, y, x0, y0) < get_hex_distance(out.x, out.y, x0, y0))) {
                found = true;
                best_d = d;
                out = {x, y};
            }
        }
    if (!found)
        return;
    int n = 0;
    if (!search_route(w, x0, y0, in.x, in.y, unit, 2, check_enemy))
        return;
    append_walk(w, p.candidate, n, false);
    if (!search_route(w, in.x, in.y, out.x, out.y, unit, 1, check_enemy))
        return;
    append_walk(w, p.candidate, n, true);
    if (!search_route(w, out.x, out.y, x1, y1, unit, 2, check_enemy))
        return;
    append_walk(w, p.candidate, n, true);
    remove_loops(w, p.candidate, unit, check_enemy, cls, recon);
    take_join(w, p, unit, x1, y1);
}

// Two walks through a waypoint joined into the candidate; false unless both arrive.
bool walk_through(World& w, plan_state& p, int x0, int y0, int hx, int hy, int x1, int y1, int unit, int mode,
                  int check_enemy)
{
    int n = 0;
    if (!search_route(w, x0, y0, hx, hy, unit, mode, check_enemy))
        return false;
    append_walk(w, p.candidate, n, false);
    if (!search_route(w, hx, hy, x1, y1, unit, mode, check_enemy))
        return false;
    append_walk(w, p.candidate, n, true);
    return true;
}

}  // namespace

void set_route_step_memo(bool enabled) { memo().enabled = enabled; }

void claim_route(World& w, route_writer writer, int unit, int goal_x, int goal_y)
{
    w.route_owner = {writer, unit, goal_x, goal_y};
}

void set_empty_route(World& w, int x, int y)
{
    w.route[0] = {x, y, 0};
    w.route[1] = END_ENTRY;
}

int count_route_entries(const World& w) { return count_entries(w.route); }

int get_route_lookahead(const World& w, int x, int y, int goal_x, int goal_y, int unit, int distance, int road_bonus,
                        int movement_class, int recon_strength, int check_enemy)
{
    int best = 99, seen = 0;
    hex_pos n[6];
    int count = get_hex_neighbours_on_map(w, x, y, n);
    for (int i = 0; i < count && seen < 2; ++i) {
        if (get_hex_distance(n[i].x, n[i].y, goal_x, goal_y) >= distance)
            continue;
        int v = 2 * priced(w, x, y, n[i].x, n[i].y, unit, check_enemy, movement_class, recon_strength);
        const hex_cell* c = cell_at(w, n[i].x, n[i].y);
        if (road_bonus && (c->terrain(TERRAIN_ROAD) || c->terrain(TERRAIN_IMPROVED_ROAD)))
            v -= 1;
        if (v < best)
            best = v;
        ++seen;
    }
    return best;
}

int search_route_afresh(World& w, int x0, int y0, int x1, int y1, int unit, int mode, int check_enemy)
{
    route_step* r = w.route;
    claim_route(w, route_writer::search_route, unit, x1, y1);
    // Entry 0 is written on every path, so no stale start is left behind.
    r[0].x = x0;
    r[0].y = y0;
    if (!cell_at(w, x0, y0) || !cell_at(w, x1, y1)) {
        r[1] = END_ENTRY;
        return 0;
    }
    int dist = get_hex_distance(x0, y0, x1, y1);
    for (int k = 1; k < ROUTE_CAPACITY; ++k)
        r[k] = END_ENTRY;

    const int cls = get_unit_class(w, unit);
    int road_bonus = is_land_movement_class(cls);
    if (is_unit_alive(w, unit, 0) && w.units[unit].status == UNIT_STATUS_ROUTED) {
        mode = 3;
        road_bonus = 0;
    }
    const int recon = recon_of(w, unit);
    const int force = get_unit_side(unit);
    const int enemy = 1 - force;

    step_memo& m = memo();
    if (++m.walk == 0) {
        for (step_memo::hex_memo& c : m.cells)
            c.visited = 0;
        m.walk = 1;
    }
    const uint32_t walk = m.walk;
    m.cells[std::size_t(hex_index(x0, y0))].visited = walk;
    int n = 0, hx = x0, hy = y0, reached = 0;
    // A walk toward the plan's goal in mode 1 or 2 reads each hex's ranking of
    // its neighbours, made once per plan by the scan below.
    std::vector<step_memo::ranking>* rankings = nullptr;
    if (m.active && &w == m.world && unit == m.unit && cls == m.cls && recon == m.recon &&
        check_enemy == m.check_enemy && x1 == m.goal_x && y1 == m.goal_y && (mode == 1 || mode == 2)) {
        rankings = &m.rankings[mode - 1];
        if (rankings->empty())
            rankings->resize(MAP_CELLS);
    }
    // Within a plan of this unit the scan reads the memo's prices and hex facts;
    // otherwise (and in the plain reading) it asks the rules each time.
    const bool fast =
        m.active && &w == m.world && unit == m.unit && cls == m.cls && recon == m.recon && (force == 0 || force == 1);
    for (;;) {
        if (same_hex(r[n], x1, y1))
            break;
        int best = 999, cx = 0, cy = 0, cc = 0;
        hex_pos nb[6];
        uint8_t nb_slot[6];
        int count = fast ? neighbours_with_slots(w, hx, hy, nb, nb_slot) : get_hex_neighbours_on_map(w, hx, hy, nb);
        step_memo::ranking* rank = rankings ? &(*rankings)[std::size_t(hex_index(hx, hy))] : nullptr;
        if (!rank || rank->plan != m.plan) {
            // The scan of the neighbours: the step taken is the first best of
            // those not yet visited.
            step_memo::ranking ranked;
            ranked.plan = m.plan;
            int weight[6];
            uint8_t step_cost_of[6];
            // With the memo a neighbour's look-ahead is read once per scan (the
            // distance does not change within it); the plain reading asks again.
            int look_value[6];
            bool looked[6] = {};
            auto look = [&](int k) {
                if (looked[k])
                    return look_value[k];
                const int v = fast ? memo_lookahead(w, m, nb[k].x, nb[k].y, x1, y1, dist, road_bonus, check_enemy)
                                   : get_route_lookahead(w, nb[k].x, nb[k].y, x1, y1, unit, dist, road_bonus, cls,
                                                         recon, check_enemy);
                if (m.enabled) {
                    look_value[k] = v;
                    looked[k] = true;
                }
                return v;
            };
            auto price = [&](int k, int check) {
                return fast ? memo_price(m, hx, hy, nb_slot[k], nb[k].x, nb[k].y, check)
                            : priced(w, hx, hy, nb[k].x, nb[k].y, unit, check, cls, recon);
            };
            bool chosen = false;
            int chosen_index = -1;
            for (int i = 0; i < count; ++i) {
                const int nx = nb[i].x, ny = nb[i].y;
                // The fast scan passes over the farther hexes before pricing them:
                // the goal is never farther, so the same hexes are weighed.
                int d = fast ? get_hex_distance(nx, ny, x1, y1) : 0;
                if (fast && d > dist)
                    continue;
                if (price(i, 0) == ROUTE_IMPASSABLE)
                    continue;
                if (nx == x1 && ny == y1) {
                    best = 0;
                    cx = nx;
                    cy = ny;
                    cc = price(i, check_enemy);
                    chosen = true;
                    ranked.goal = int8_t(i);
                    ranked.cost[0] = uint8_t(cc);
                    break;
                }
                if (!fast) {
                    d = get_hex_distance(nx, ny, x1, y1);
                    if (d > dist)
                        continue;
                }
                int c = price(i, check_enemy);
                const uint8_t facts = fast ? facts_of(w, m, nx, ny) : 0;
                const bool stack = fast ? (facts & (FACT_TOP_FORCE1 | FACT_TOP_FORCE2)) != 0 : holds_stack(w, nx, ny);
                auto owner = [&] { return fast ? ((facts & FACT_OWNER_FORCE2) ? 1 : 0) : get_hex_owner(w, nx, ny); };
                auto next_to_enemy = [&] {
                    return fast ? next_to_force(w, m, nx, ny, enemy) : is_adjacent_to_side(w, nx, ny, enemy) != 0;
                };
                int wt;
                if (mode == 0 && stack)
                    wt = 3 * c;
                else if (w.route_search_mode == 4 && stack)
                    wt = owner() == force ? 4 * c : 2 * c;
                else
                    wt = 2 * c;
                if (w.route_search_mode == 3) {
                    int o = owner();
                    const bool held = fast ? (facts & (force == 0 ? FACT_TOP_FORCE1 : FACT_TOP_FORCE2)) != 0
                                           : is_hex_held_by(w, nx, ny, force) != 0;
                    if (o == enemy || (o == force && next_to_enemy() && !held))
                        wt = 4 * c;
                } else if (mode == 3) {
                    wt = next_to_enemy() ? 4 * c : 2 * c;
                }
                const bool road = fast ? (facts & FACT_ROAD_USABLE) != 0 : is_hex_any_road_usable(w, nx, ny) != 0;
                if (road && road_bonus)
                    wt -= 1;
                if (d == dist && (!road || mode == 2))
                    wt += look(i);
                // Only a weight below 999 is ever taken.
                if (rank && wt < 999) {
                    weight[i] = wt;
                    step_cost_of[i] = uint8_t(c);
                    ranked.slot[ranked.count++] = uint8_t(i);
                }
                if (wt > best)
                    continue;
                if (m.cells[std::size_t(hex_index(nx, ny))].visited == walk)
                    wt = 1000;
                bool replace = wt < best;
                if (!replace && wt == best && chosen)
                    replace = look(chosen_index) < look(i);
                if (replace) {
                    best = wt;
                    cx = nx;
                    cy = ny;
                    cc = c;
                    chosen = true;
                    chosen_index = i;
                }
            }
            if (rank) {
                // The scan keeps the first of the lowest weights, a later one of
                // the same weight only for a higher look-ahead: one order, from
                // which passing over the visited hexes leaves the same choice.
                // A stable insertion sort of at most six.
                auto before = [&](uint8_t a, uint8_t b) {
                    if (weight[a] != weight[b])
                        return weight[a] < weight[b];
                    return look(a) > look(b);
                };
                for (int k = 1; ranked.goal < 0 && k < ranked.count; ++k) {
                    const uint8_t v = ranked.slot[k];
                    int j = k;
                    for (; j > 0 && before(v, ranked.slot[j - 1]); --j)
                        ranked.slot[j] = ranked.slot[j - 1];
                    ranked.slot[j] = v;
                }
                for (int k = 0; ranked.goal < 0 && k < ranked.count; ++k)
                    ranked.cost[k] = step_cost_of[ranked.slot[k]];
                *rank = ranked;
            }
        } else if (rank->goal >= 0) {
            best = 0;
            cx = nb[rank->goal].x;
            cy = nb[rank->goal].y;
            cc = rank->cost[0];
        } else {
            for (int k = 0; k < rank->count; ++k) {
                const hex_pos p = nb[rank->slot[k]];
                if (m.cells[std::size_t(hex_index(p.x, p.y))].visited != walk) {
                    best = 0;
                    cx = p.x;
                    cy = p.y;
                    cc = rank->cost[k];
                    break;
                }
            }
        }
        ++n;
        if (best == 999) {
            r[n].cost = ROUTE_IMPASSABLE;
            break;
        }
        if (n >= ROUTE_MAX_ENTRIES)
            break;
        r[n] = {cx, cy, cc};
        m.cells[std::size_t(hex_index(cx, cy))].visited = walk;
        hx = cx;
        hy = cy;
        dist = get_hex_distance(hx, hy, x1, y1);
        if (hx == x1 && hy == y1) {
            r[n + 1] = END_ENTRY;
            reached = 1;
        }
    }
    smooth_route(w, unit, check_enemy, cls);
    return reached;
}

void smooth_route(World& w, int unit, int check_enemy, int movement_class)
{
    route_step* r = w.route;
    const int recon = recon_of(w, unit);
    auto price = [&](const route_step& a, int bx, int by) {
        return priced(w, a.x, a.y, bx, by, unit, check_enemy, movement_class, recon);
    };
    if (is_end(r[1]))
        return;
    for (bool changed = true; changed;) {
        changed = false;
        if (!is_end(r[2])) {
            for (int i = 1; i + 1 < ROUTE_MAX_ENTRIES && !is_end(r[i + 1]);) {
                int p = price(r[i - 1], r[i + 1].x, r[i + 1].y);
                if (p < 99 && p <= r[i].cost + r[i + 1].cost) {
                    remove_entry(r, i);
                    r[i].cost = p;
                    changed = true;
                } else {
                    ++i;
                }
            }
        }
        if (is_end(r[1]) || is_end(r[2]) || is_end(r[3]))
            continue;
        for (int k = 0; k + 3 < ROUTE_MAX_ENTRIES && !is_end(r[k + 3]);) {
            bool joined = false;
            if (get_hex_distance(r[k].x, r[k].y, r[k + 3].x, r[k + 3].y) == 2) {
                // The last hex, in the order of the neighbours of r[k]'s neighbours,
                // next to both r[k] and r[k + 3].
                bool found = false;
                hex_pos m{};
                hex_pos n1[6];
                int c1 = get_hex_neighbours_on_map(w, r[k].x, r[k].y, n1);
                auto between = [&](const hex_pos& h) {
                    return is_hex_adjacent(h.x, h.y, r[k].x, r[k].y) &&
                           is_hex_adjacent(h.x, h.y, r[k + 3].x, r[k + 3].y);
                };
                // Searched from the end: the first found is the last.
                for (int i = c1 - 1; i >= 0 && !found; --i) {
                    hex_pos n2[6];
                    int c2 = get_hex_neighbours_on_map(w, n1[i].x, n1[i].y, n2);
                    for (int j = c2 - 1; j >= 0 && !found; --j)
                        if (between(n2[j])) {
                            m = n2[j];
                            found = true;
                        }
                }
                if (found) {
                    int p1 = price(r[k], m.x, m.y);
                    int p2 = priced(w, m.x, m.y, r[k + 3].x, r[k + 3].y, unit, check_enemy, movement_class, recon);
                    if (p1 + p2 < 99 && p1 + p2 <= r[k + 1].cost + r[k + 2].cost + r[k + 3].cost) {
                        r[k + 1] = {m.x, m.y, p1};
                        remove_entry(r, k + 2);
                        r[k + 2].cost = p2;
                        changed = joined = true;
                    }
                }
            }
            if (!joined)
                ++k;
        }
    }
}

int get_route_cost(World& w, int unit, int recompute_attacks)
{
    route_step* r = w.route;
    int recon = recompute_attacks ? recon_of(w, unit) : 0;
    int sum = 0, i = 1;
    for (; i < ROUTE_CAPACITY && !is_end(r[i]); ++i) {
        if (recompute_attacks && r[i].cost == ROUTE_ENEMY_HEX)
            r[i].cost = get_step_cost(w, r[i - 1].x, r[i - 1].y, r[i].x, r[i].y, unit, 0, 0, recon);
        sum += r[i].cost;
    }
    if (i < ROUTE_CAPACITY)
        r[i].cost = ROUTE_IMPASSABLE;
    return sum;
}

int match_detour_hex(const World& w, int x, int y, int kind)
{
    if (!cell_at(w, x, y))
        return 0;
    const bool river = has_hex_river_or_canal(w, x, y);
    if (river)
        return kind == 0 ? 1 : kind == 1 ? is_hex_any_road_usable(w, x, y) : kind == 2;
    if (is_hex_water(w, x, y))
        return kind == 0 ? 2 : kind == 1 ? 1 : kind == 2 ? is_hex_any_road_usable(w, x, y) : 0;
    if (kind != 1 || !is_hex_land(w, x, y))
        return 0;
    // Land where a neighbouring river ends: its river side points here.
    hex_pos n[6];
    int count = get_hex_neighbours_on_map(w, x, y, n);
    for (int i = 0; i < count; ++i) {
        const hex_cell* c = cell_at(w, n[i].x, n[i].y);
        int side = get_facing_hexside(n[i].x, n[i].y, x, y);
        if ((has_hex_river(w, n[i].x, n[i].y) && (c->terrain(TERRAIN_RIVER) & side)) ||
            (has_hex_super_river(w, n[i].x, n[i].y) && (c->terrain(TERRAIN_SUPER_RIVER) & side)))
            return 1;
    }
    return 0;
}

void plan_route(World& w, int x0, int y0, int x1, int y1, int unit, int check_enemy)
{
    if (find_cached_route(w, x0, y0, x1, y1, unit, check_enemy))
        return;
    const bool learn = begin_cached_route(w, unit);
    plan_route_afresh(w, x0, y0, x1, y1, unit, check_enemy);
    if (learn)
        store_cached_route(w, x0, y0, x1, y1, unit, check_enemy);
}

void plan_route_afresh(World& w, int x0, int y0, int x1, int y1, int unit, int check_enemy)
{
    static plan_state p;
    p.best_cost = ROUTE_NO_COST;
    for (int k = 0; k < ROUTE_CAPACITY; ++k)
        p.best[k] = p.candidate[k] = END_ENTRY;

    const int force = get_unit_side(unit);
    const int range = is_force_computer_controlled(w, force) ? 212 : get_unit_movement_allowance(w, unit, 2);
    set_empty_route(w, x0, y0);
    // Every exit leaves the claim of this plan.
    struct claim_on_exit {
        World& w;
        int unit, x, y;
        ~claim_on_exit() { claim_route(w, route_writer::plan_route, unit, x, y); }
    } claim{w, unit, x1, y1};

    const int dist = get_hex_distance(x0, y0, x1, y1);
    // No walk arrives at its own start: without this the midway detour would
    // plan a loop out and back.
    if (dist > range || (x0 == x1 && y0 == y1))
        return;
    const int cls = get_unit_class(w, unit);
    const int recon = recon_of(w, unit);
    plan_memo_scope memo_scope(w, unit, cls, recon, check_enemy, x1, y1);

    if (cls == MOVEMENT_CLASS_RAIL && !has_hex_rail(w, x1, y1))
        return;
    if (cls == MOVEMENT_CLASS_CARRIER_AIR || cls == MOVEMENT_CLASS_AIR || cls == MOVEMENT_CLASS_AIR_TRANSPORT) {
        if (count_hex_stack(w, x1, y1, force) >= STACK_WALK_LIMIT)
            return;
        if (cls == MOVEMENT_CLASS_CARRIER_AIR && !can_air_unit_base_at(w, x1, y1, 1, unit))
            return;
        if (cls == MOVEMENT_CLASS_AIR && !can_air_unit_use_airfield(w, x1, y1, 1, unit))
            return;
        if (cls == MOVEMENT_CLASS_AIR_TRANSPORT &&
            ((is_hq_unit(w, unit) && get_hex_owner(w, x1, y1) != force) || !can_land_units_enter_hex(w, x1, y1)))
            return;
        // A line longer than a route holds is refused.
        if (dist > ROUTE_MAX_STEPS || !cell_at(w, x0, y0))
            return;
        compute_hex_line(w, x0, y0, x1, y1);
        w.route[0] = {x0, y0, 0};
        int e = count_entries(w.route);
        for (int k = 1; k < e; ++k)
            w.route[k].cost = 1;
        if (e < ROUTE_CAPACITY)
            w.route[e].cost = ROUTE_IMPASSABLE;
        return;
    }

    bool taken = false;
    for (int mode : {1, 2})
        if (search_route(w, x0, y0, x1, y1, unit, mode, check_enemy))
            taken |= take(w, p, w.route, unit);

    const bool land = is_land_movement_class(cls);
    if (cls == MOVEMENT_CLASS_RAIL)
        line_detour(w, p, x0, y0, x1, y1, unit, check_enemy, cls, recon,
                    [&](int x, int y) { return has_hex_rail(w, x, y) != 0; });
    if (land)
        line_detour(w, p, x0, y0, x1, y1, unit, check_enemy, cls, recon,
                    [&](int x, int y) { return is_hex_any_road_usable(w, x, y) != 0; });
    taken = taken || p.best_cost < ROUTE_NO_COST;

    if (!taken && land && dist > 1 && !is_end(w.route[0]) && !is_end(w.route[1]) && !is_end(w.route[2])) {
        int b = -1;
        for (int k = 1; k + 1 < ROUTE_CAPACITY && !is_end(w.route[k + 1]); ++k)
            if (w.route[k].cost > 99) {
                b = k;
                break;
            }
        int m = b < 0 ? 0 : match_detour_hex(w, w.route[b].x, w.route[b].y, 0);
        if (m) {
            const int bx = w.route[b].x, by = w.route[b].y;
            bool found = false;
            int best_d = 0;
            hex_pos via{};
            for (int x = bx - 16; x <= bx + 16; ++x)
                for (int y = by - 16; y <= by + 16; ++y) {
                    if (!cell_at(w, x, y) || !match_detour_hex(w, x, y, m))
                        continue;
                    int d = get_hex_distance(bx, by, x, y);
                    if (!found || d < best_d) {
                        found = true;
                        best_d = d;
                        via = {x, y};
                    }
                }
            if (found && walk_through(w, p, x0, y0, via.x, via.y, x1, y1, unit, 2, check_enemy))
                take_join(w, p, unit, x1, y1);
        }
    }

    if (land || cls == MOVEMENT_CLASS_NAVAL || cls == MOVEMENT_CLASS_RAIL) {
        const int lx = x0 < x1 ? x0 : x1, hx = x0 < x1 ? x1 : x0;
        const int ly = y0 < y1 ? y0 : y1, hy = y0 < y1 ? y1 : y0;
        const int passes = cls == MOVEMENT_CLASS_NAVAL ? 1 : 2;
        bool land_taken = false;
        for (int pass = 0; pass < passes && !land_taken; ++pass) {
            const bool water = cls == MOVEMENT_CLASS_NAVAL;
            const int reach = water || pass == 1 ? range / 2 : range;
            // A waypoint as far from the start as from the goal, both within
            // reach, lies within reach / 2 of each, and so within reach / 2
            // columns and rows of each: the fast reading scans only there.
            int bx0 = lx - 1, bx1 = hx + 1, by0 = ly - 1, by1 = hy + 1;
            if (memo().enabled) {
                const int half = reach / 2;
                bx0 = std::max(bx0, hx - half);
                bx1 = std::min(bx1, lx + half);
                by0 = std::max(by0, hy - half);
                by1 = std::min(by1, ly + half);
            }
            for (int x = bx0; x <= bx1 && !land_taken; ++x)
                for (int y = by0; y <= by1 && !land_taken; ++y) {
                    if (!cell_at(w, x, y))
                        continue;
                    int ds = get_hex_distance(x0, y0, x, y), dg = get_hex_distance(x1, y1, x, y);
                    if (ds + dg > reach || ds != dg)
                        continue;
                    bool terrain = water
                                       ? is_hex_water(w, x, y) != 0
                                       : is_hex_land(w, x, y) && (is_hex_any_road_usable(w, x, y) != 0) == (pass == 0);
                    if (!terrain || !walk_through(w, p, x0, y0, x, y, x1, y1, unit, 1, check_enemy))
                        continue;
                    remove_loops(w, p.candidate, unit, check_enemy, cls, recon);
                    if (take_join(w, p, unit, x1, y1) && !water)
                        land_taken = true;
                }
        }
    }

    if (p.best_cost == ROUTE_NO_COST) {
        set_empty_route(w, x0, y0);
        return;
    }
    std::memcpy(w.route, p.best, sizeof w.route);
    smooth_route(w, unit, check_enemy, cls);
}

int search_route(World& w, int x0, int y0, int x1, int y1, int unit, int mode, int check_enemy)
{
    int reached = 0;
    if (find_cached_walk(w, x0, y0, x1, y1, unit, mode, check_enemy, reached))
        return reached;
    const bool learn = begin_cached_walk(w, unit);
    reached = search_route_afresh(w, x0, y0, x1, y1, unit, mode, check_enemy);
    if (learn)
        store_cached_walk(w, x0, y0, x1, y1, unit, mode, check_enemy, reached);
    return reached;
}
