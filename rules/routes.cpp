#include "rules/routes.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "rules/route_cache.h"
#include "rules/route_prices.h"
#include "rules/step_cost.h"
#include "rules/work_pool.h"
#include "world/geometry.h"
#include "world/map.h"
#include "world/mobility.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/stacks.h"
#include "world/strength.h"
#include "world/unit_types.h"

namespace {

// Off gives the plain reading: every price asked of the rules, every search as written.
bool memo_enabled = true;

// Per hex, for walks toward the plan's goal in modes 1 and 2: the neighbours a
// step may take, best first (made on first use each plan).
struct alignas(16) ranking {
    uint16_t plan = 0;
    int8_t goal = -1;  // the goal's slot when the goal is a step away
    uint8_t count = 0;
    uint8_t slot[6];
    uint8_t cost[6];
};
static_assert(sizeof(ranking) == 16);

// A ranking as the walks of one plan share it across threads: whoever ranks a
// hex first writes it, the stamp word last, and a later writer writes the same.
struct ranking_slot {
    uint64_t words[2];
};

bool load_ranking(const ranking_slot& e, uint16_t stamp, ranking& out)
{
    const uint64_t first = std::atomic_ref<const uint64_t>(e.words[0]).load(std::memory_order_acquire);
    if (uint16_t(first) != stamp)
        return false;
    const uint64_t words[2] = {first, std::atomic_ref<const uint64_t>(e.words[1]).load(std::memory_order_relaxed)};
    std::memcpy(&out, words, sizeof out);
    return true;
}

void store_ranking(ranking_slot& e, const ranking& r)
{
    uint64_t words[2];
    std::memcpy(words, &r, sizeof words);
    std::atomic_ref<uint64_t>(e.words[1]).store(words[1], std::memory_order_relaxed);
    std::atomic_ref<uint64_t>(e.words[0]).store(words[0], std::memory_order_release);
}

// What a plan fixes, shared by the walks it makes on any thread.
struct plan_binding {
    const World* w = nullptr;
    int unit = 0, cls = 0, recon = 0, check_enemy = 0, search_mode = 0, landing = 0;
    // The plan's goal, which most of its walks head for.
    int goal_x = NO_LOCATION, goal_y = NO_LOCATION;
    // The mover's hex: the steps leaving it are priced for the mover alone.
    int home_x = NO_LOCATION, home_y = NO_LOCATION;
    // The kept prices (rules/route_prices.h); none in the plain reading.
    price_table* table = nullptr;
    // The rankings of the plan's walks toward its goal, by mode 1 and 2 (the
    // planning thread's tables), and their stamp.
    ranking_slot* rankings[2] = {nullptr, nullptr};
    uint16_t rank_stamp = 0;
    uint8_t epoch = 0;
    uint64_t generation = 0;
    uint64_t id = 0;
    // Whether its walks are asked of the route cache (only the planning thread does).
    bool cached = false;
    // Set when a plan made ahead is no longer wanted: its walks stop at once.
    const std::atomic<bool>* stop = nullptr;
};

std::atomic<uint64_t> plan_ids{0};

struct plan_state {
    route_step best[ROUTE_CAPACITY];
    route_step candidate[ROUTE_CAPACITY];
    int best_cost = ROUTE_NO_COST;
};

class walks_ahead;

// A walk made ahead: what it left in its route (the entries before the end
// entries that follow them) and its answer.
struct walk_answer {
    int reached = 0;
    int count = 0;
    route_step steps[ROUTE_CAPACITY];
};

// The planner: the route it writes and its claim, the work tables of a plan and
// of its walks. Each thread has one; a plan, or a walk made ahead for a plan,
// runs in the planner of the thread that runs it.
struct route_planner {
    route_step route[ROUTE_CAPACITY];
    route_claim claim{};
    plan_state state;
    const plan_binding* plan = nullptr;
    // The plan's walks made ahead on the other threads, read back in its order.
    walks_ahead* ahead = nullptr;
    std::vector<walk_answer> answers;
    // The midway waypoints of the plan's two passes.
    std::vector<hex_pos> ways[2];

    // The stamp of the walk so far, instead of a scan of the route.
    std::vector<uint32_t> visited = std::vector<uint32_t>(MAP_CELLS);
    uint32_t walk = 0;
    // The last entry naming each hex, for the loop search of one candidate.
    std::vector<int16_t> loop_last = std::vector<int16_t>(MAP_CELLS);
    std::vector<ranking_slot> rankings[2];
    uint16_t rank_stamp = 0;
    // Prices the misses with the unit's facts and each hex's stack read once.
    step_hex_cache hexes;
    std::optional<step_pricer> pricer;
    uint64_t priced_plan = 0;
    const price_table* hex_table = nullptr;
    uint64_t hex_generation = 0;
    // The step words of the steps leaving the mover's hex (epoch 1).
    uint32_t home[6] = {};
    uint64_t home_plan = 0;

    void bind(const plan_binding& b)
    {
        plan = &b;
        if (!b.table)
            return;
        if (priced_plan != b.id) {
            // The readings of the world hold while the table and its generation do.
            const bool fresh = hex_table != b.table || hex_generation != b.generation;
            pricer.reset();
            pricer.emplace(*b.w, b.unit, b.landing, hexes, fresh);
            hex_table = b.table;
            hex_generation = b.generation;
            priced_plan = b.id;
        }
        if (home_plan != b.id) {
            std::fill(std::begin(home), std::end(home), 0);
            home_plan = b.id;
        }
    }
};

route_planner& this_thread_planner()
{
    thread_local std::unique_ptr<route_planner> p = std::make_unique<route_planner>();
    return *p;
}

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

uint8_t facts_of(const route_planner& p, int x, int y);

// The step word (rules/route_prices.h) of the step from (x0, y0) to its
// neighbour in `slot`, (x1, y1), with the price with the enemy rules when
// `enemy` is set. A plan without the enemy rules asks for none of their prices;
// both prices of a step are read at once.
uint32_t step_word(route_planner& p, int x0, int y0, int slot, int x1, int y1, bool enemy)
{
    const plan_binding& b = *p.plan;
    const bool home = x0 == b.home_x && y0 == b.home_y;
    const uint32_t epoch = home ? 1 : b.epoch;
    uint32_t& e = home ? p.home[slot] : b.table->cells[std::size_t(hex_index(x0, y0))].steps[slot];
    uint32_t v = load_price_word(e);
    if ((v >> 24) == epoch && (!enemy || (v >> 16 & STEP_ENEMY_PRICED)))
        return v;
    const bool with_enemy = enemy || b.check_enemy;
    int prices[2] = {0, 0};
    p.pricer->costs(x0, y0, x1, y1, b.cls, b.recon, with_enemy, prices);
    const uint32_t facts = (facts_of(p, x1, y1) & 0x1fu) | (with_enemy ? STEP_ENEMY_PRICED : 0u);
    v = epoch << 24 | facts << 16 | uint32_t(with_enemy ? prices[1] : 0) << 8 | uint32_t(prices[0]);
    store_price_word(e, v);
    return v;
}

int word_price(uint32_t word, int check_enemy) { return int(check_enemy ? word >> 8 & 0xff : word & 0xff); }
uint8_t word_facts(uint32_t word) { return uint8_t(word >> 16 & 0x1f); }

// The kept price of the step from (x0, y0) to its neighbour in `slot`, (x1, y1).
int memo_price(route_planner& p, int x0, int y0, int slot, int x1, int y1, int check_enemy)
{
    return word_price(step_word(p, x0, y0, slot, x1, y1, check_enemy != 0), check_enemy);
}

int priced(route_planner& p, int x0, int y0, int x1, int y1, int check_enemy, int cls, int recon)
{
    const plan_binding& b = *p.plan;
    if (!b.table || cls != b.cls || recon != b.recon || !cell_at(*b.w, x0, y0))
        return get_step_cost(*b.w, x0, y0, x1, y1, b.unit, check_enemy, cls, recon, b.landing);
    const int slot = neighbour_slot(x0, y0, x1, y1);
    // Hexes that are not neighbours (smoothing asks for them) are never a step.
    if (slot < 0)
        return ROUTE_IMPASSABLE;
    return memo_price(p, x0, y0, slot, x1, y1, check_enemy);
}

// The neighbours on the map with their slots (see neighbour_slot).
int neighbours_with_slots(const World& w, int x, int y, hex_pos (&nb)[6], uint8_t (&slot)[6])
{
    const int count = get_hex_neighbours_on_map(w, x, y, nb);
    for (int i = 0; i < count; ++i)
        slot[i] = uint8_t(count == 6 ? i : neighbour_slot(x, y, nb[i].x, nb[i].y));
    return count;
}

uint8_t facts_of(const route_planner& p, int x, int y)
{
    const plan_binding& b = *p.plan;
    const World& w = *b.w;
    const std::size_t i = std::size_t(hex_index(x, y));
    uint16_t& f = b.table->cells[i].facts;
    const uint16_t v = load_price_word(f);
    if ((v >> 8) == b.epoch)
        return uint8_t(v);
    const uint8_t bits = read_hex_facts(w, x, y, false);
    store_price_word(f, uint16_t(b.epoch << 8 | bits));
    return bits;
}

// is_adjacent_to_side for a force 0 or 1, from the facts.
bool next_to_force(const route_planner& p, int x, int y, int force)
{
    uint8_t bits = facts_of(p, x, y);
    if (!(bits & FACT_ADJACENCY_KNOWN)) {
        bits |= FACT_ADJACENCY_KNOWN;
        hex_pos n[6];
        const int count = get_hex_neighbours_on_map(*p.plan->w, x, y, n);
        for (int i = 0; i < count; ++i) {
            const uint8_t top = facts_of(p, n[i].x, n[i].y) & (FACT_TOP_FORCE1 | FACT_TOP_FORCE2);
            bits |= top == FACT_TOP_FORCE1 ? FACT_NEXT_TO_FORCE1 : top == FACT_TOP_FORCE2 ? FACT_NEXT_TO_FORCE2 : 0;
        }
        store_price_word(p.plan->table->cells[std::size_t(hex_index(x, y))].facts, uint16_t(p.plan->epoch << 8 | bits));
    }
    return bits & (force == 0 ? FACT_NEXT_TO_FORCE1 : FACT_NEXT_TO_FORCE2);
}

// get_route_lookahead for the plan's own unit and class, from the kept prices and facts.
int memo_lookahead(route_planner& p, int x, int y, int goal_x, int goal_y, int distance, int road_bonus,
                   int check_enemy)
{
    int best = 99, seen = 0;
    hex_pos n[6];
    uint8_t slot[6];
    const int count = neighbours_with_slots(*p.plan->w, x, y, n, slot);
    for (int i = 0; i < count && seen < 2; ++i) {
        if (get_hex_distance(n[i].x, n[i].y, goal_x, goal_y) >= distance)
            continue;
        const uint32_t word = step_word(p, x, y, slot[i], n[i].x, n[i].y, check_enemy != 0);
        int v = 2 * word_price(word, check_enemy);
        if (road_bonus && (word_facts(word) & FACT_ROAD_TERRAIN))
            v -= 1;
        if (v < best)
            best = v;
        ++seen;
    }
    return best;
}

int lookahead(route_planner& p, int x, int y, int goal_x, int goal_y, int distance, int road_bonus, int cls, int recon,
              int check_enemy)
{
    const World& w = *p.plan->w;
    int best = 99, seen = 0;
    hex_pos n[6];
    int count = get_hex_neighbours_on_map(w, x, y, n);
    for (int i = 0; i < count && seen < 2; ++i) {
        if (get_hex_distance(n[i].x, n[i].y, goal_x, goal_y) >= distance)
            continue;
        int v = 2 * priced(p, x, y, n[i].x, n[i].y, check_enemy, cls, recon);
        const hex_cell* c = cell_at(w, n[i].x, n[i].y);
        if (road_bonus && (c->terrain(TERRAIN_ROAD) || c->terrain(TERRAIN_IMPROVED_ROAD)))
            v -= 1;
        if (v < best)
            best = v;
        ++seen;
    }
    return best;
}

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

void empty_route(route_step* r, int x, int y)
{
    r[0] = {x, y, 0};
    r[1] = END_ENTRY;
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

// get_route_cost on a table.
int route_cost(const World& w, route_step* r, int unit, int recompute_attacks)
{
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

void smooth(route_planner& p, route_step* r, int unit, int check_enemy, int movement_class)
{
    const World& w = *p.plan->w;
    const int recon = recon_of(w, unit);
    auto price = [&](const route_step& a, int bx, int by) {
        return priced(p, a.x, a.y, bx, by, check_enemy, movement_class, recon);
    };
    if (is_end(r[1]))
        return;
    for (bool changed = true; changed;) {
        changed = false;
        if (!is_end(r[2])) {
            for (int i = 1; i + 1 < ROUTE_MAX_ENTRIES && !is_end(r[i + 1]);) {
                int c = price(r[i - 1], r[i + 1].x, r[i + 1].y);
                if (c < 99 && c <= r[i].cost + r[i + 1].cost) {
                    remove_entry(r, i);
                    r[i].cost = c;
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
                    int p2 = priced(p, m.x, m.y, r[k + 3].x, r[k + 3].y, check_enemy, movement_class, recon);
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

// One greedy walk into `r` (search_route_afresh); its claim is the caller's.
// A walk made ahead stops early, its answer unused, once `stop` is set.
int walk(route_planner& p, route_step* r, int x0, int y0, int x1, int y1, int mode,
         const std::atomic<bool>* stop = nullptr, const std::atomic<bool>* plan_stop = nullptr)
{
    const plan_binding& b = *p.plan;
    const World& w = *b.w;
    const int unit = b.unit, check_enemy = b.check_enemy;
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

    if (++p.walk == 0) {
        std::fill(p.visited.begin(), p.visited.end(), 0);
        p.walk = 1;
    }
    const uint32_t stamp = p.walk;
    p.visited[std::size_t(hex_index(x0, y0))] = stamp;
    int n = 0, hx = x0, hy = y0, reached = 0;
    const bool kept = b.table && cls == b.cls && recon == b.recon;
    // A walk toward the plan's goal in mode 1 or 2 reads each hex's ranking of
    // its neighbours, made once per plan by the scan below.
    ranking_slot* rankings = nullptr;
    if (kept && x1 == b.goal_x && y1 == b.goal_y && (mode == 1 || mode == 2))
        rankings = b.rankings[mode - 1];
    // Within a plan the scan reads the kept prices and hex facts; otherwise (and
    // in the plain reading) it asks the rules each time.
    const bool fast = kept && (force == 0 || force == 1);
    for (;;) {
        if (same_hex(r[n], x1, y1))
            break;
        if ((n & 31) == 31 && ((stop && stop->load(std::memory_order_relaxed)) ||
                               (plan_stop && plan_stop->load(std::memory_order_relaxed))))
            return 0;
        int best = 999, cx = 0, cy = 0, cc = 0;
        hex_pos nb[6];
        uint8_t nb_slot[6];
        int count = fast ? neighbours_with_slots(w, hx, hy, nb, nb_slot) : get_hex_neighbours_on_map(w, hx, hy, nb);
        ranking_slot* ranks = rankings ? &rankings[std::size_t(hex_index(hx, hy))] : nullptr;
        ranking kept_rank;
        const ranking* rank = ranks && load_ranking(*ranks, b.rank_stamp, kept_rank) ? &kept_rank : nullptr;
        if (!rank) {
            // The scan of the neighbours: the step taken is the first best of
            // those not yet visited.
            ranking ranked;
            ranked.plan = b.rank_stamp;
            int weight[6];
            uint8_t step_cost_of[6];
            // With the memo a neighbour's look-ahead is read once per scan (the
            // distance does not change within it); the plain reading asks again.
            int look_value[6];
            bool looked[6] = {};
            auto look = [&](int k) {
                if (looked[k])
                    return look_value[k];
                const int v = fast ? memo_lookahead(p, nb[k].x, nb[k].y, x1, y1, dist, road_bonus, check_enemy)
                                   : lookahead(p, nb[k].x, nb[k].y, x1, y1, dist, road_bonus, cls, recon, check_enemy);
                if (memo_enabled) {
                    look_value[k] = v;
                    looked[k] = true;
                }
                return v;
            };
            auto price = [&](int k, int check) {
                return fast ? memo_price(p, hx, hy, nb_slot[k], nb[k].x, nb[k].y, check)
                            : priced(p, hx, hy, nb[k].x, nb[k].y, check, cls, recon);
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
                const uint8_t facts = fast ? word_facts(step_word(p, hx, hy, nb_slot[i], nx, ny, false)) : 0;
                const bool stack = fast ? (facts & (FACT_TOP_FORCE1 | FACT_TOP_FORCE2)) != 0 : holds_stack(w, nx, ny);
                auto owner = [&] { return fast ? ((facts & FACT_OWNER_FORCE2) ? 1 : 0) : get_hex_owner(w, nx, ny); };
                auto next_to_enemy = [&] {
                    return fast ? next_to_force(p, nx, ny, enemy) : is_adjacent_to_side(w, nx, ny, enemy) != 0;
                };
                int wt;
                if (mode == 0 && stack)
                    wt = 3 * c;
                else if (b.search_mode == 4 && stack)
                    wt = owner() == force ? 4 * c : 2 * c;
                else
                    wt = 2 * c;
                if (b.search_mode == 3) {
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
                if (ranks && wt < 999) {
                    weight[i] = wt;
                    step_cost_of[i] = uint8_t(c);
                    ranked.slot[ranked.count++] = uint8_t(i);
                }
                if (wt > best)
                    continue;
                if (p.visited[std::size_t(hex_index(nx, ny))] == stamp)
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
            if (ranks) {
                // The scan keeps the first of the lowest weights, a later one of
                // the same weight only for a higher look-ahead: one order, from
                // which passing over the visited hexes leaves the same choice.
                // A stable insertion sort of at most six.
                auto before = [&](uint8_t a, uint8_t c) {
                    if (weight[a] != weight[c])
                        return weight[a] < weight[c];
                    return look(a) > look(c);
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
                store_ranking(*ranks, ranked);
            }
        } else if (rank->goal >= 0) {
            best = 0;
            cx = nb[rank->goal].x;
            cy = nb[rank->goal].y;
            cc = rank->cost[0];
        } else {
            for (int k = 0; k < rank->count; ++k) {
                const hex_pos h = nb[rank->slot[k]];
                if (p.visited[std::size_t(hex_index(h.x, h.y))] != stamp) {
                    best = 0;
                    cx = h.x;
                    cy = h.y;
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
        p.visited[std::size_t(hex_index(cx, cy))] = stamp;
        hx = cx;
        hy = cy;
        dist = get_hex_distance(hx, hy, x1, y1);
        if (hx == x1 && hy == y1) {
            r[n + 1] = END_ENTRY;
            reached = 1;
        }
    }
    smooth(p, r, unit, check_enemy, cls);
    return reached;
}

// The walks a plan is about to make, made ahead on the worker threads; the plan
// reads each back where it would have made it.
class walks_ahead {
public:
    struct ask {
        int x0, y0, x1, y1, mode;
    };
    using answer = walk_answer;

    walks_ahead(const plan_binding& b, std::vector<ask> asks, std::vector<answer>& answers)
            : b_(b), asks_(std::move(asks)), answers_(answers)
    {
        if (answers_.size() < asks_.size())
            answers_.resize(asks_.size());
        batch_.emplace(int(asks_.size()), [this](int i) { make(i); });
    }
    ~walks_ahead()
    {
        stop_.store(true, std::memory_order_relaxed);
        batch_.reset();
    }
    walks_ahead(const walks_ahead&) = delete;
    walks_ahead& operator=(const walks_ahead&) = delete;

    // When the walk was asked ahead: its route and claim in the planner, as the walk leaves them.
    bool take(route_planner& p, int x0, int y0, int x1, int y1, int mode, int& reached)
    {
        for (int k = next_; k < int(asks_.size()); ++k) {
            const ask& a = asks_[std::size_t(k)];
            if (a.x0 != x0 || a.y0 != y0 || a.x1 != x1 || a.y1 != y1 || a.mode != mode)
                continue;
            batch_->wait(k);
            next_ = k + 1;
            const answer& got = answers_[std::size_t(k)];
            p.route[0].x = got.steps[0].x;
            p.route[0].y = got.steps[0].y;
            std::copy(got.steps + 1, got.steps + std::max(got.count, 1), p.route + 1);
            std::fill(p.route + std::max(got.count, 1), p.route + ROUTE_CAPACITY, END_ENTRY);
            p.claim = {route_writer::search_route, b_.unit, x1, y1};
            reached = got.reached;
            return true;
        }
        return false;
    }

private:
    void make(int i)
    {
        route_planner& p = this_thread_planner();
        const plan_binding* before = p.plan;
        p.bind(b_);
        const ask& a = asks_[std::size_t(i)];
        answer& got = answers_[std::size_t(i)];
        got.reached = walk(p, got.steps, a.x0, a.y0, a.x1, a.y1, a.mode, &stop_, b_.stop);
        int n = ROUTE_CAPACITY;
        while (n > 1 && std::memcmp(&got.steps[n - 1], &END_ENTRY, sizeof END_ENTRY) == 0)
            --n;
        got.count = n;
        p.plan = before;
    }

    const plan_binding& b_;
    std::vector<ask> asks_;
    std::vector<answer>& answers_;
    std::atomic<bool> stop_{false};
    std::optional<work_batch> batch_;
    int next_ = 0;
};

// search_route within a plan: from the walks made ahead, the route cache or afresh.
int search(route_planner& p, int x0, int y0, int x1, int y1, int mode)
{
    const plan_binding& b = *p.plan;
    if (b.stop && b.stop->load(std::memory_order_relaxed))
        return 0;
    const route_request q{mode + 1, x0, y0, x1, y1, b.unit, b.check_enemy, b.search_mode, b.landing};
    int reached = 0;
    if (b.cached && find_cached_route(*b.w, q, p.route, p.claim, reached))
        return reached;
    const bool learn = b.cached && can_learn_walk(*b.w, b.unit);
    if (!p.ahead || !p.ahead->take(p, x0, y0, x1, y1, mode, reached)) {
        p.claim = {route_writer::search_route, b.unit, x1, y1};
        reached = walk(p, p.route, x0, y0, x1, y1, mode, b.stop);
    }
    if (learn)
        store_cached_walk(*b.w, q, p.route, p.claim, reached);
    return reached;
}

// Copies the walk or candidate into the route and keeps it when cheaper.
bool take(route_planner& p, const route_step* candidate)
{
    plan_state& s = p.state;
    if (candidate != p.route)
        std::memcpy(p.route, candidate, sizeof p.route);
    int t = route_cost(*p.plan->w, p.route, p.plan->unit, 0);
    if (t < s.best_cost) {
        s.best_cost = t;
        std::memcpy(s.best, p.route, sizeof s.best);
        return true;
    }
    return false;
}

// Takes a candidate joined from walks as take() does, but only when it reaches
// the goal: a join cut at the route's length never arrives, and its cost, which
// lacks the steps cut off, must not beat a route that does.
bool take_join(route_planner& p, int x1, int y1)
{
    plan_state& s = p.state;
    const int n = count_entries(s.candidate);
    if (n >= 2 && same_hex(s.candidate[n - 1], x1, y1))
        return take(p, s.candidate);
    std::memcpy(p.route, s.candidate, sizeof p.route);
    route_cost(*p.plan->w, p.route, p.plan->unit, 0);
    return false;
}

// Appends the walk in the route to the candidate (without its first entry when
// `skip_first`), up to ROUTE_MAX_ENTRIES, and writes the end entry.
void append_walk(route_planner& p, int& n, bool skip_first)
{
    route_step* cand = p.state.candidate;
    int e = count_entries(p.route);
    for (int k = skip_first ? 1 : 0; k < e && n < ROUTE_MAX_ENTRIES; ++k)
        cand[n++] = p.route[k];
    for (int k = n; k < ROUTE_CAPACITY; ++k)
        cand[k] = END_ENTRY;
}

// The last pair i < j (i >= 1) naming the same hex, in the order i ascending, j
// ascending: the highest i that repeats, with its last repeat.
bool find_last_loop(route_planner& p, const route_step* r, int n, int& li, int& lj)
{
    li = lj = -1;
    if (!memo_enabled) {
        for (int i = 1; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                if (r[i].x == r[j].x && r[i].y == r[j].y) {
                    li = i;
                    lj = j;
                }
        return li >= 0;
    }
    // Every hex read back below is written first, so the table needs no clearing.
    for (int k = 1; k < n; ++k) {
        assert(r[k].x >= 0 && r[k].x < MAP_SIZE && r[k].y >= 0 && r[k].y < MAP_SIZE);
        p.loop_last[std::size_t(hex_index(r[k].x, r[k].y))] = int16_t(k);
    }
    for (int i = n - 1; i >= 1; --i) {
        const int last = p.loop_last[std::size_t(hex_index(r[i].x, r[i].y))];
        if (last > i) {
            li = i;
            lj = last;
            return true;
        }
    }
    return false;
}

void remove_loops(route_planner& p, route_step* r, int check_enemy, int cls, int recon)
{
    for (;;) {
        int n = count_entries(r);
        if (n > ROUTE_MAX_ENTRIES)
            n = ROUTE_MAX_ENTRIES;
        int li, lj;
        if (!find_last_loop(p, r, n, li, lj))
            return;
        int d = lj - li;
        for (int k = li + 1; k + d < ROUTE_CAPACITY; ++k)
            r[k] = r[k + d];
        for (int k = ROUTE_CAPACITY - d; k < ROUTE_CAPACITY; ++k)
            r[k] = END_ENTRY;
        r[li].cost = priced(p, r[li - 1].x, r[li - 1].y, r[li].x, r[li].y, check_enemy, cls, recon);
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

// The entry and exit hexes of a line detour: the nearest to the start and to
// the goal (the exit's ties go to a hex nearer the start).
template <typename Pred>
bool find_detour_ends(const World& w, int x0, int y0, int x1, int y1, Pred pred, hex_pos& in, hex_pos& out)
{
    return find_detour_end(w, x0, y0, x1, y1, pred, in) && find_detour_end(w, x1, y1, x0, y0, pred, out);
}

template <typename Pred>
void line_detour(route_planner& p, int x0, int y0, int x1, int y1, int check_enemy, int cls, int recon, Pred pred)
{
    hex_pos in{}, out{};
    if (!find_detour_ends(*p.plan->w, x0, y0, x1, y1, pred, in, out))
        return;
    int n = 0;
    if (!search(p, x0, y0, in.x, in.y, 2))
        return;
    append_walk(p, n, false);
    if (!search(p, in.x, in.y, out.x, out.y, 1))
        return;
    append_walk(p, n, true);
    if (!search(p, out.x, out.y, x1, y1, 2))
        return;
    append_walk(p, n, true);
    remove_loops(p, p.state.candidate, check_enemy, cls, recon);
    take_join(p, x1, y1);
}

// Two walks through a waypoint joined into the candidate; false unless both arrive.
bool walk_through(route_planner& p, int x0, int y0, int hx, int hy, int x1, int y1, int mode)
{
    int n = 0;
    if (!search(p, x0, y0, hx, hy, mode))
        return false;
    append_walk(p, n, false);
    if (!search(p, hx, hy, x1, y1, mode))
        return false;
    append_walk(p, n, true);
    return true;
}

// The box of the midway waypoints of one pass; see plan_afresh.
struct midway_pass {
    int bx0, bx1, by0, by1, reach;
    bool water;
};

midway_pass midway_box(int x0, int y0, int x1, int y1, int cls, int range, int pass)
{
    const int lx = x0 < x1 ? x0 : x1, hx = x0 < x1 ? x1 : x0;
    const int ly = y0 < y1 ? y0 : y1, hy = y0 < y1 ? y1 : y0;
    midway_pass m;
    m.water = cls == MOVEMENT_CLASS_NAVAL;
    m.reach = m.water || pass == 1 ? range / 2 : range;
    m.bx0 = lx - 1;
    m.bx1 = hx + 1;
    m.by0 = ly - 1;
    m.by1 = hy + 1;
    // A waypoint as far from the start as from the goal, both within reach, lies
    // within reach / 2 of each, and so within reach / 2 columns and rows of each:
    // the fast reading scans only there.
    if (memo_enabled) {
        const int half = m.reach / 2;
        m.bx0 = std::max(m.bx0, hx - half);
        m.bx1 = std::min(m.bx1, lx + half);
        m.by0 = std::max(m.by0, hy - half);
        m.by1 = std::min(m.by1, ly + half);
    }
    return m;
}

bool is_midway_terrain(const World& w, const midway_pass& m, int pass, int x, int y)
{
    return m.water ? is_hex_water(w, x, y) != 0
                   : is_hex_land(w, x, y) && (is_hex_any_road_usable(w, x, y) != 0) == (pass == 0);
}

bool is_midway_hex(const World& w, const midway_pass& m, int pass, int x0, int y0, int x1, int y1, int x, int y)
{
    if (!cell_at(w, x, y))
        return false;
    int ds = get_hex_distance(x0, y0, x, y), dg = get_hex_distance(x1, y1, x, y);
    if (ds + dg > m.reach || ds != dg)
        return false;
    return is_midway_terrain(w, m, pass, x, y);
}

// The midway waypoints of one pass in the box's scan order (x outer, y inner).
// The scan steps over hexes that cannot qualify: from a hex to the next in its
// column the distances to the start and to the goal change by one at most, so
// from a hex where they differ by k (or together pass the reach by k) the next
// hex that may qualify is (k + 1) / 2 further on.
void midway_hexes(const World& w, const midway_pass& m, int pass, int x0, int y0, int x1, int y1,
                  std::vector<hex_pos>& out)
{
    out.clear();
    for (int x = m.bx0; x <= m.bx1; ++x)
        for (int y = m.by0; y <= m.by1;) {
            const int ds = get_hex_distance(x0, y0, x, y), dg = get_hex_distance(x1, y1, x, y);
            const int off = std::max(ds > dg ? ds - dg : dg - ds, ds + dg - m.reach);
            if (off > 0) {
                y += (off + 1) / 2;
                continue;
            }
            if (cell_at(w, x, y) && is_midway_terrain(w, m, pass, x, y))
                out.push_back({x, y});
            ++y;
        }
}

// Whether the plan's walks are made ahead on other threads.
bool plans_ahead(const plan_binding& b) { return b.table && memo_enabled && work_threads() > 1; }

// The walks that the direct walks, the line detours and the first midway pass
// (or, for `pass` 1, the second pass) of a plan will ask for, in their order.
std::vector<walks_ahead::ask> walks_to_ask(const plan_binding& b, int x0, int y0, int x1, int y1, int pass,
                                           const std::vector<hex_pos>& ways)
{
    const World& w = *b.w;
    std::vector<walks_ahead::ask> asks;
    auto add = [&](int ax, int ay, int gx, int gy, int mode) {
        if (!cell_at(w, ax, ay) || !cell_at(w, gx, gy))
            return;
        const route_request q{mode + 1, ax, ay, gx, gy, b.unit, b.check_enemy, b.search_mode, b.landing};
        if (b.cached && is_route_cached(w, q))
            return;
        asks.push_back({ax, ay, gx, gy, mode});
    };
    const int cls = b.cls;
    if (pass == 0) {
        add(x0, y0, x1, y1, 1);
        add(x0, y0, x1, y1, 2);
        auto detour = [&](auto pred) {
            hex_pos in{}, out{};
            if (!find_detour_ends(w, x0, y0, x1, y1, pred, in, out))
                return;
            add(x0, y0, in.x, in.y, 2);
            add(in.x, in.y, out.x, out.y, 1);
            add(out.x, out.y, x1, y1, 2);
        };
        if (cls == MOVEMENT_CLASS_RAIL)
            detour([&](int x, int y) { return has_hex_rail(w, x, y) != 0; });
        if (is_land_movement_class(cls))
            detour([&](int x, int y) { return is_hex_any_road_usable(w, x, y) != 0; });
    }
    for (const hex_pos& h : ways) {
        add(x0, y0, h.x, h.y, 1);
        add(h.x, h.y, x1, y1, 1);
    }
    return asks;
}

// The planner's binding and what it read ahead, put back on every way out.
class plan_frame {
public:
    explicit plan_frame(route_planner& p) : p_(p), plan_(p.plan), ahead_(p.ahead) {}
    ~plan_frame()
    {
        p_.ahead = ahead_;
        p_.plan = plan_;
    }
    plan_frame(const plan_frame&) = delete;
    plan_frame& operator=(const plan_frame&) = delete;

private:
    route_planner& p_;
    const plan_binding* plan_;
    walks_ahead* ahead_;
};

// plan_route afresh into the planner's route and claim. `table` is given when
// the planning thread chose it beforehand (a plan made ahead).
void plan_afresh(route_planner& p, const World& w, const route_request& q, bool cached, price_table* table,
                 const std::atomic<bool>* stop = nullptr)
{
    plan_frame frame(p);
    const int x0 = q.x0, y0 = q.y0, x1 = q.x1, y1 = q.y1, unit = q.unit, check_enemy = q.check_enemy;
    plan_state& s = p.state;
    s.best_cost = ROUTE_NO_COST;
    for (int k = 0; k < ROUTE_CAPACITY; ++k)
        s.best[k] = s.candidate[k] = END_ENTRY;

    const int force = get_unit_side(unit);
    const int range = is_force_computer_controlled(w, force) ? 212 : get_unit_movement_allowance(w, unit, 2);
    empty_route(p.route, x0, y0);
    // Every exit leaves the claim of this plan.
    struct claim_on_exit {
        route_planner& p;
        int unit, x, y;
        ~claim_on_exit() { p.claim = {route_writer::plan_route, unit, x, y}; }
    } claim{p, unit, x1, y1};

    const int dist = get_hex_distance(x0, y0, x1, y1);
    // No walk arrives at its own start: without this the midway detour would
    // plan a loop out and back.
    if (dist > range || (x0 == x1 && y0 == y1))
        return;
    const int cls = get_unit_class(w, unit);
    const int recon = recon_of(w, unit);
    plan_binding b;
    b.w = &w;
    b.unit = unit;
    b.cls = cls;
    b.recon = recon;
    b.check_enemy = check_enemy;
    b.search_mode = q.search_mode;
    b.landing = q.landing;
    b.goal_x = x1;
    b.goal_y = y1;
    b.home_x = w.units[unit].x;
    b.home_y = w.units[unit].y;
    b.cached = cached;
    b.id = ++plan_ids;
    b.stop = stop;
    p.plan = &b;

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
        compute_hex_line(w, x0, y0, x1, y1, p.route, p.claim);
        p.route[0] = {x0, y0, 0};
        int e = count_entries(p.route);
        for (int k = 1; k < e; ++k)
            p.route[k].cost = 1;
        if (e < ROUTE_CAPACITY)
            p.route[e].cost = ROUTE_IMPASSABLE;
        return;
    }

    if (memo_enabled) {
        if (!table)
            table = &route_prices_for_plan(w, unit, cls, recon, q.landing);
        b.table = table;
        b.epoch = table->epoch;
        b.generation = route_price_generation();
        if (++p.rank_stamp == 0) {
            for (std::vector<ranking_slot>& r : p.rankings)
                std::fill(r.begin(), r.end(), ranking_slot{});
            p.rank_stamp = 1;
        }
        b.rank_stamp = p.rank_stamp;
        for (int m = 0; m < 2; ++m) {
            if (p.rankings[m].empty())
                p.rankings[m].resize(MAP_CELLS);
            b.rankings[m] = p.rankings[m].data();
        }
    }
    p.bind(b);

    // The midway waypoints of each pass, found once (the fast reading).
    const bool midway = is_land_movement_class(cls) || cls == MOVEMENT_CLASS_NAVAL || cls == MOVEMENT_CLASS_RAIL;
    bool listed[2] = {false, false};
    auto ways_of = [&](int pass) -> const std::vector<hex_pos>& {
        std::vector<hex_pos>& ways = p.ways[pass];
        if (!listed[pass]) {
            ways.clear();
            if (midway && (pass == 0 || cls != MOVEMENT_CLASS_NAVAL))
                midway_hexes(w, midway_box(x0, y0, x1, y1, cls, range, pass), pass, x0, y0, x1, y1, ways);
            listed[pass] = true;
        }
        return ways;
    };
    std::optional<walks_ahead> ahead;
    auto ask_ahead = [&](int pass) {
        ahead.reset();
        p.ahead = nullptr;
        if (!plans_ahead(b))
            return;
        std::vector<walks_ahead::ask> asks = walks_to_ask(b, x0, y0, x1, y1, pass, ways_of(pass));
        if (asks.size() < 2)
            return;
        ahead.emplace(b, std::move(asks), p.answers);
        p.ahead = &*ahead;
    };
    ask_ahead(0);

    bool taken = false;
    for (int mode : {1, 2})
        if (search(p, x0, y0, x1, y1, mode))
            taken |= take(p, p.route);

    const bool land = is_land_movement_class(cls);
    if (cls == MOVEMENT_CLASS_RAIL)
        line_detour(p, x0, y0, x1, y1, check_enemy, cls, recon,
                    [&](int x, int y) { return has_hex_rail(w, x, y) != 0; });
    if (land)
        line_detour(p, x0, y0, x1, y1, check_enemy, cls, recon,
                    [&](int x, int y) { return is_hex_any_road_usable(w, x, y) != 0; });
    taken = taken || s.best_cost < ROUTE_NO_COST;

    if (!taken && land && dist > 1 && !is_end(p.route[0]) && !is_end(p.route[1]) && !is_end(p.route[2])) {
        int blocked = -1;
        for (int k = 1; k + 1 < ROUTE_CAPACITY && !is_end(p.route[k + 1]); ++k)
            if (p.route[k].cost > 99) {
                blocked = k;
                break;
            }
        int m = blocked < 0 ? 0 : match_detour_hex(w, p.route[blocked].x, p.route[blocked].y, 0);
        if (m) {
            const int bx = p.route[blocked].x, by = p.route[blocked].y;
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
            if (found && walk_through(p, x0, y0, via.x, via.y, x1, y1, 2))
                take_join(p, x1, y1);
        }
    }

    if (land || cls == MOVEMENT_CLASS_NAVAL || cls == MOVEMENT_CLASS_RAIL) {
        const int passes = cls == MOVEMENT_CLASS_NAVAL ? 1 : 2;
        bool land_taken = false;
        for (int pass = 0; pass < passes && !land_taken; ++pass) {
            if (pass == 1)
                ask_ahead(1);
            const midway_pass mp = midway_box(x0, y0, x1, y1, cls, range, pass);
            auto through = [&](int x, int y) {
                if (!walk_through(p, x0, y0, x, y, x1, y1, 1))
                    return;
                remove_loops(p, s.candidate, check_enemy, cls, recon);
                if (take_join(p, x1, y1) && !mp.water)
                    land_taken = true;
            };
            if (memo_enabled) {
                for (const hex_pos& h : ways_of(pass))
                    if (!land_taken)
                        through(h.x, h.y);
            } else {
                for (int x = mp.bx0; x <= mp.bx1 && !land_taken; ++x)
                    for (int y = mp.by0; y <= mp.by1 && !land_taken; ++y)
                        if (is_midway_hex(w, mp, pass, x0, y0, x1, y1, x, y))
                            through(x, y);
            }
        }
    }
    ahead.reset();
    p.ahead = nullptr;

    if (s.best_cost == ROUTE_NO_COST) {
        empty_route(p.route, x0, y0);
        return;
    }
    std::memcpy(p.route, s.best, sizeof p.route);
    smooth(p, p.route, unit, check_enemy, cls);
}

// A binding for a walk, smoothing or look-ahead asked outside a plan: every price
// asked of the rules.
plan_binding plain_binding(const World& w, int unit, int check_enemy, bool cached)
{
    plan_binding b;
    b.w = &w;
    b.unit = unit;
    b.check_enemy = check_enemy;
    b.search_mode = w.route_search_mode;
    b.landing = w.landing_route_flag;
    b.cached = cached;
    b.id = ++plan_ids;
    return b;
}

// The world's route and claim into the planner, and back when done.
class world_route {
public:
    world_route(World& w, route_planner& p) : w_(w), p_(p)
    {
        std::memcpy(p.route, w.route, sizeof p.route);
        p.claim = w.route_owner;
    }
    ~world_route()
    {
        std::memcpy(w_.route, p_.route, sizeof w_.route);
        w_.route_owner = p_.claim;
    }
    world_route(const world_route&) = delete;
    world_route& operator=(const world_route&) = delete;

private:
    World& w_;
    route_planner& p_;
};

}  // namespace

struct routes_ahead::plans {
    const World* w = nullptr;
    struct planned {
        route_request request;
        price_table* table = nullptr;
        route_step route[ROUTE_CAPACITY];
        route_claim claim{};
        bool made = false, taken = false;
    };
    // Per ask the first plan and the one that may follow it.
    std::vector<ask> asks;
    std::vector<planned> made;
    // What the plans were made for: nothing forgotten since, the movers as they were.
    uint64_t epoch = 0;
    std::vector<std::pair<int, unit_record>> movers;
    std::atomic<bool> stop{false};
    std::optional<route_prices_pin> pin;
    std::optional<work_batch> batch;
    plans* outer = nullptr;

    void make(planned& m)
    {
        route_planner& p = this_thread_planner();
        // The planner's own route stands aside while it plans ahead.
        mark_route_unwritten(m.route);
        std::swap_ranges(m.route, m.route + ROUTE_CAPACITY, p.route);
        std::swap(m.claim, p.claim);
        plan_afresh(p, *w, m.request, false, m.table, &stop);
        std::swap_ranges(m.route, m.route + ROUTE_CAPACITY, p.route);
        std::swap(m.claim, p.claim);
        m.made = true;
    }
};

namespace {

// The plans made ahead that plan_route may take, the latest first (the planning thread's).
routes_ahead::plans* open_plans = nullptr;

bool same_request(const route_request& a, const route_request& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool take_plan_made_ahead(World& w, const route_request& q)
{
    for (routes_ahead::plans* a = open_plans; a; a = a->outer) {
        if (a->w != &w || a->epoch != route_cache_epoch())
            continue;
        const auto mover =
            std::find_if(a->movers.begin(), a->movers.end(), [&](const auto& m) { return m.first == q.unit; });
        if (mover == a->movers.end() || std::memcmp(&mover->second, &w.units[q.unit], sizeof(unit_record)) != 0)
            continue;
        for (std::size_t i = 0; i < a->made.size(); ++i) {
            routes_ahead::plans::planned& m = a->made[i];
            if (m.taken || m.table == nullptr || !same_request(m.request, q))
                continue;
            a->batch->wait(int(i / 2));
            if (!m.made)
                return false;
            m.taken = true;
            take_marked_route(w, q, m.route, m.claim, w.route, w.route_owner);
            return true;
        }
    }
    return false;
}

// Whether a plan is worth making ahead: the cache is open for it and does not hold it.
bool wanted_ahead(const World& w, const route_request& r)
{
    return r.kind == ROUTE_KIND_PLAN && r.unit >= 0 && r.unit < MAX_UNITS && can_learn_walk(w, r.unit) &&
           !is_route_cached(w, r);
}

}  // namespace

routes_ahead::routes_ahead(const World& w, std::vector<ask> asks)
{
    if (!memo_enabled || work_threads() <= 1 || asks.empty())
        return;
    auto a = std::make_unique<plans>();
    a->w = &w;
    a->asks = std::move(asks);
    a->made.resize(2 * a->asks.size());
    bool any = false;
    for (std::size_t i = 0; i < a->asks.size(); ++i)
        for (int k = 0; k < 2; ++k) {
            const route_request& r = k == 0 ? a->asks[i].first : a->asks[i].then;
            plans::planned& m = a->made[2 * i + std::size_t(k)];
            m.request = r;
            // Each plan once; the tables are the planning thread's to choose.
            bool again = false;
            for (std::size_t j = 0; j < 2 * i + std::size_t(k); ++j)
                again |= a->made[j].table && same_request(a->made[j].request, r);
            if (again || !wanted_ahead(w, r))
                continue;
            m.table = &route_prices_for_plan(w, r.unit, get_unit_class(w, r.unit), recon_of(w, r.unit), r.landing);
            if (std::none_of(a->movers.begin(), a->movers.end(), [&](const auto& k) { return k.first == r.unit; }))
                a->movers.emplace_back(r.unit, w.units[r.unit]);
            any = true;
        }
    if (!any)
        return;
    plans* made = a.get();
    a->epoch = route_cache_epoch();
    a->pin.emplace();
    a->batch.emplace(int(a->asks.size()), [made](int i) {
        plans::planned& first = made->made[2 * std::size_t(i)];
        plans::planned& then = made->made[2 * std::size_t(i) + 1];
        if (first.table)
            made->make(first);
        if (then.table &&
            (!first.made || !made->asks[std::size_t(i)].wanted || made->asks[std::size_t(i)].wanted(first.route)))
            made->make(then);
    });
    a->outer = open_plans;
    open_plans = a.get();
    plans_ = std::move(a);
}

routes_ahead::~routes_ahead()
{
    if (!plans_)
        return;
    open_plans = plans_->outer;
    plans_->stop.store(true, std::memory_order_relaxed);
    plans_->batch.reset();
    plans_->pin.reset();
    for (const plans::planned& m : plans_->made) {
        route_cache_stats().made_ahead += m.made;
        route_cache_stats().taken_ahead += m.taken;
    }
}

void set_route_step_memo(bool enabled) { memo_enabled = enabled; }

void claim_route(World& w, route_writer writer, int unit, int goal_x, int goal_y)
{
    w.route_owner = {writer, unit, goal_x, goal_y};
}

void set_empty_route(World& w, int x, int y) { empty_route(w.route, x, y); }

int count_route_entries(const World& w) { return count_entries(w.route); }

int get_route_lookahead(const World& w, int x, int y, int goal_x, int goal_y, int unit, int distance, int road_bonus,
                        int movement_class, int recon_strength, int check_enemy)
{
    route_planner& p = this_thread_planner();
    plan_frame frame(p);
    const plan_binding b = plain_binding(w, unit, check_enemy, false);
    p.plan = &b;
    return lookahead(p, x, y, goal_x, goal_y, distance, road_bonus, movement_class, recon_strength, check_enemy);
}

void smooth_route(World& w, int unit, int check_enemy, int movement_class)
{
    route_planner& p = this_thread_planner();
    plan_frame frame(p);
    const plan_binding b = plain_binding(w, unit, check_enemy, false);
    p.plan = &b;
    smooth(p, w.route, unit, check_enemy, movement_class);
}

int get_route_cost(World& w, int unit, int recompute_attacks)
{
    return route_cost(w, w.route, unit, recompute_attacks);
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
    const route_request q{ROUTE_KIND_PLAN,     x0, y0, x1, y1, unit, check_enemy, w.route_search_mode,
                          w.landing_route_flag};
    int result = 0;
    if (find_cached_route(w, q, w.route, w.route_owner, result) || take_plan_made_ahead(w, q))
        return;
    route_planner& p = this_thread_planner();
    world_route shared(w, p);
    const bool learn = begin_cached_route(w, unit, p.route);
    plan_afresh(p, w, q, true, nullptr);
    if (learn)
        store_cached_route(w, q, p.route, p.claim);
}

void plan_route_afresh(World& w, int x0, int y0, int x1, int y1, int unit, int check_enemy)
{
    const route_request q{ROUTE_KIND_PLAN,     x0, y0, x1, y1, unit, check_enemy, w.route_search_mode,
                          w.landing_route_flag};
    route_planner& p = this_thread_planner();
    world_route shared(w, p);
    plan_afresh(p, w, q, false, nullptr);
}

namespace {

// One walk into the world's route, asked of the route cache when `cached`.
int search_world_route(World& w, int x0, int y0, int x1, int y1, int unit, int mode, int check_enemy, bool cached)
{
    route_planner& p = this_thread_planner();
    world_route shared(w, p);
    plan_frame frame(p);
    const plan_binding b = plain_binding(w, unit, check_enemy, cached);
    p.plan = &b;
    p.ahead = nullptr;
    return search(p, x0, y0, x1, y1, mode);
}

}  // namespace

int search_route(World& w, int x0, int y0, int x1, int y1, int unit, int mode, int check_enemy)
{
    return search_world_route(w, x0, y0, x1, y1, unit, mode, check_enemy, true);
}

int search_route_afresh(World& w, int x0, int y0, int x1, int y1, int unit, int mode, int check_enemy)
{
    return search_world_route(w, x0, y0, x1, y1, unit, mode, check_enemy, false);
}
