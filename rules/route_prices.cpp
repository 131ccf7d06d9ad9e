/*
 * Keeps tables of step prices between route plans and drops from them what a change in the world
 * can have altered. route_prices_for_plan is the way in: it first brings the tables up to date,
 * then picks the one whose signature fits the unit. Inside a route_price_scope, changes come from
 * a hex journal and from comparing units and stack tops with a private copy; elsewhere the tables
 * are dropped unless the route cache reports that the last plan's prices still hold. Tables and
 * copies live in one static state without locks, so calls that change them belong to the planning
 * thread.
 */
#include "rules/route_prices.h"

#include <algorithm>
#include <cstring>

#include "rules/route_cache.h"
#include "rules/routes.h"
#include "rules/work_pool.h"
#include "world/geometry.h"
#include "world/hex_journal.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/ownership.h"

namespace {

// More signatures than this in one move share the tables, least recently used first.
constexpr std::size_t MOST_TABLES = 8;

// Lives as long as the program. The world and the journal are set only while a scope is open; the
// tables and the two copies stay allocated between scopes.
struct price_state {
    bool reuse = true;
    bool audit = false;
    int depth = 0;
    const World* world = nullptr;  // the scope's world
    std::unique_ptr<hex_journal_scope> journal;
    std::vector<std::unique_ptr<price_table>> tables;
    // The unit table and the stack tops as the tables last saw them.
    std::unique_ptr<unit_record[]> units;
    std::unique_ptr<int16_t[]> tops;
    // The route cache's epoch at the last full comparison; while it is unchanged, only the
    // planning unit's record and the journalled hexes need looking at.
    uint64_t cache_epoch = 0;
    uint64_t generation = 1;
    uint64_t clock = 0;
    // The last signature made, for the unit's next plans.
    bool signed_ = false;
    const World* signed_world = nullptr;
    int signed_unit = -1, signed_class = 0, signed_recon = 0, signed_landing = 0;
    unit_record signed_record{};
    price_signature signature;
    std::vector<int> changed_units;
    // A count, not a flag, so pins may overlap. While it is above zero, table_for adds tables
    // rather than reusing one.
    int pinned = 0;
    bool compare_after_pin = false;
    std::vector<std::string> findings;
    route_price_counts counts;
};

price_state& state()
{
    static price_state s;
    return s;
}

// Raising a table's epoch makes every word in it unknown without touching the cells. The epoch is
// one byte: after 255 it wraps to 0, which is also the epoch of a cleared cell, so the cells are
// zeroed and counting restarts at 1. Otherwise very old words would seem current again.
void forget_everything()
{
    price_state& s = state();
    for (auto& t : s.tables)
        if (++t->epoch == 0) {
            std::memset(t->cells.get(), 0, sizeof(price_cell) * MAP_CELLS);
            t->epoch = 1;
        }
    ++s.generation;
    ++s.counts.forgotten;
}

// Every reading of a step that a change at hex i can alter: a step's price
// reads its target, the side it crosses and the zones of control of both ends
// (the stacks next to them), so the steps leaving any hex within two of i.
void forget_near(int i)
{
    price_state& s = state();
    const int x = i / MAP_SIZE, y = i % MAP_SIZE;
    for (int cx = std::max(0, x - 2); cx <= std::min(MAP_SIZE - 1, x + 2); ++cx)
        for (int cy = std::max(0, y - 2); cy <= std::min(MAP_SIZE - 1, y + 2); ++cy) {
            // The loops cover a square of 5 by 5; away from the map's edge 19 of its 25 hexes lie
            // within two.
            if (get_hex_distance(x, y, cx, cy) > 2)
                continue;
            // A zeroed word carries epoch 0, which no table in use has, so it reads as unknown.
            // The generation is left to the callers, who raise it once for a whole batch of
            // changes.
            for (auto& t : s.tables)
                std::memset(&t->cells[std::size_t(hex_index(cx, cy))], 0, sizeof(price_cell));
        }
    ++s.counts.changed;
}

// A unit off the map has no hexes around it to forget; the test also keeps the index within the
// cells.
void forget_near_unit(const unit_record& u)
{
    if (u.x >= 0 && u.x < MAP_SIZE && u.y >= 0 && u.y < MAP_SIZE)
        forget_near(hex_index(u.x, u.y));
}

void copy_world(const World& w)
{
    price_state& s = state();
    if (!s.units) {
        s.units = std::make_unique<unit_record[]>(MAX_UNITS);
        s.tops = std::make_unique<int16_t[]>(MAP_CELLS);
    }
    std::memcpy(s.units.get(), w.units, sizeof w.units);
    std::memcpy(s.tops.get(), w.hex_stack_top, sizeof w.hex_stack_top);
}

// True when anything was forgotten.
bool take_journal(const World& w)
{
    hex_changes changes = take_hex_changes(w);
    if (changes.whole_map) {
        // The copy is taken afresh along with the forgetting, so the comparisons that follow find
        // no differences and do not repeat the work.
        forget_everything();
        copy_world(w);
        return true;
    }
    for (int32_t i : changes.hexes)
        forget_near(i);
    return !changes.hexes.empty();
}

// Forgets around the old place and the new one, since a unit that moved alters the prices at both.
// The old place is known only from the copy, so it must be used before the copy is overwritten.
bool compare_unit(const World& w, int u)
{
    price_state& s = state();
    unit_record& kept = s.units[std::size_t(u)];
    if (std::memcmp(&kept, &w.units[u], sizeof kept) == 0)
        return false;
    forget_near_unit(kept);
    forget_near_unit(w.units[u]);
    kept = w.units[u];
    return true;
}

// The units whose records differ from the copy, in order: blocks of them
// compared at once, on the planner's threads when there are several.
void find_changed_units(const World& w, std::vector<int>& out)
{
    const price_state& s = state();
    constexpr int BLOCK = 32;
    constexpr int BLOCKS = (MAX_UNITS + BLOCK - 1) / BLOCK;
    auto scan = [&](int b0, int b1, std::vector<int>& found) {
        for (int b = b0; b < b1; ++b) {
            const int u0 = b * BLOCK, n = std::min(BLOCK, MAX_UNITS - u0);
            if (std::memcmp(&s.units[std::size_t(u0)], &w.units[u0], sizeof(unit_record) * std::size_t(n)) == 0)
                continue;
            for (int u = u0; u < u0 + n; ++u)
                if (std::memcmp(&s.units[std::size_t(u)], &w.units[u], sizeof(unit_record)) != 0)
                    found.push_back(u);
        }
    };
    out.clear();
    const int parts = std::min(work_threads(), 8);
    if (parts <= 1) {
        scan(0, BLOCKS, out);
        return;
    }
    // Each part fills its own list, so the threads share no container. Joined in the order of the
    // parts, the lists give the units in ascending order, just as a single scan would.
    std::vector<std::vector<int>> found(static_cast<std::size_t>(parts));
    // The end of one part is computed exactly as the start of the next, so rounding in the
    // division leaves no gap or overlap.
    work_batch batch(parts, [&](int i) { scan(BLOCKS * i / parts, BLOCKS * (i + 1) / parts, found[std::size_t(i)]); });
    batch.wait_all();
    for (const std::vector<int>& f : found)
        out.insert(out.end(), f.begin(), f.end());
}

// The full check: journal, then stack tops, then units. The journal goes first because a change of
// the whole map renews both copies.
void compare_world(const World& w)
{
    price_state& s = state();
    ++s.counts.comparisons;
    bool changed = take_journal(w);
    constexpr int BLOCK = 64;
    for (int b = 0; b < MAP_CELLS; b += BLOCK) {
        const int n = std::min(BLOCK, MAP_CELLS - b);
        if (std::memcmp(&s.tops[std::size_t(b)], &w.hex_stack_top[b], sizeof(int16_t) * std::size_t(n)) == 0)
            continue;
        for (int i = b; i < b + n; ++i)
            if (s.tops[std::size_t(i)] != w.hex_stack_top[i]) {
                forget_near(i);
                s.tops[std::size_t(i)] = w.hex_stack_top[i];
                changed = true;
            }
    }
    find_changed_units(w, s.changed_units);
    // The compound assignment always calls compare_unit, even when a change is already known; it
    // must run for each unit to forget its hexes and renew its copy.
    for (int u : s.changed_units)
        changed |= compare_unit(w, u);
    if (changed)
        ++s.generation;
    check_unit_formation_index(w);
}

// Remembers one signature, and makes it again when the unit, an argument or any byte of the unit's
// record differs. The reference points into the shared state and its contents change with the next
// signature made.
const price_signature& signature_of(const World& w, int unit, int cls, int recon, int landing)
{
    price_state& s = state();
    if (!s.signed_ || s.signed_world != &w || s.signed_unit != unit || s.signed_class != cls ||
        s.signed_recon != recon || s.signed_landing != landing ||
        std::memcmp(&s.signed_record, &w.units[unit], sizeof s.signed_record) != 0) {
        s.signature = get_price_signature(w, unit, cls, recon, landing);
        s.signed_ = true;
        s.signed_world = &w;
        s.signed_unit = unit;
        s.signed_class = cls;
        s.signed_recon = recon;
        s.signed_landing = landing;
        s.signed_record = w.units[unit];
    }
    return s.signature;
}

// Finds the table by signature, or adds one, or takes over the least recently used. The returned
// reference survives later additions, because the list holds pointers and the tables themselves do
// not move.
price_table& table_for(const price_signature& sig)
{
    price_state& s = state();
    ++s.clock;
    for (auto& t : s.tables)
        if (t->signature == sig) {
            t->used = s.clock;
            return *t;
        }
    price_table* t = nullptr;
    // Tables in use by plans made ahead are never given another signature.
    if (s.tables.size() < MOST_TABLES || s.pinned > 0) {
        auto made = std::make_unique<price_table>();
        // The cells start zeroed, so with the table's first epoch of 1 nothing in them counts as
        // known.
        made->cells = std::make_unique<price_cell[]>(MAP_CELLS);
        t = made.get();
        s.tables.push_back(std::move(made));
    } else {
        t = std::min_element(s.tables.begin(), s.tables.end(), [](const auto& a, const auto& b) {
                return a->used < b->used;
            })->get();
        // The new epoch hides the prices of the former signature; without it they would be read as
        // prices of the new one.
        if (++t->epoch == 0) {
            std::memset(t->cells.get(), 0, sizeof(price_cell) * MAP_CELLS);
            t->epoch = 1;
        }
    }
    t->signature = sig;
    t->used = s.clock;
    ++s.generation;
    ++s.counts.signatures;
    return *t;
}

void audit(const World& w, const price_table& t, int unit, int cls, int recon, int landing)
{
    // get_step_cost is not handed the landing flag, so the check is made only when the plan's flag
    // agrees with the world's.
    price_state& s = state();
    if (landing != w.landing_route_flag)
        return;
    const unit_record& u = w.units[unit];
    for (int x = 0; x <= w.map_max_x && x < MAP_SIZE; ++x)
        for (int y = 0; y <= w.map_max_y && y < MAP_SIZE; ++y) {
            // The mover's own steps are priced for it alone, never from the table.
            if (x == u.x && y == u.y)
                continue;
            const price_cell& c = t.cells[std::size_t(hex_index(x, y))];
            if ((c.facts >> 8) == t.epoch) {
                const uint8_t kept = uint8_t(c.facts);
                // Adjacency is read again only if the kept facts include it; otherwise its bits
                // would show up as a false difference.
                const uint8_t now = read_hex_facts(w, x, y, kept & FACT_ADJACENCY_KNOWN);
                if (kept != now && s.findings.size() < 20)
                    s.findings.push_back("hex " + std::to_string(x) + "," + std::to_string(y) + ": facts kept " +
                                         std::to_string(kept) + ", now " + std::to_string(now));
            }
            hex_pos n[6];
            const int count = get_hex_neighbours_on_map(w, x, y, n);
            for (int i = 0; i < count; ++i) {
                const int dx = n[i].x - x;
                // Columns are staggered, so the upper neighbour in a side column is at y - 1 for
                // odd x and at y for even x. From 3,5 low is 4: neighbour 2,4 gets slot 0, and 4,5
                // gets 4 + 1 = 5.
                const int low = (x & 1) ? y - 1 : y;
                const int slot = dx == 0 ? (n[i].y == y - 1 ? 2 : 3) : (dx < 0 ? 0 : 4) + (n[i].y == low ? 0 : 1);
                const uint32_t v = c.steps[slot];
                if ((v >> 24) != t.epoch)
                    continue;
                auto step = [&] {
                    return "unit " + std::to_string(unit) + " step " + std::to_string(x) + "," + std::to_string(y) +
                           " -> " + std::to_string(n[i].x) + "," + std::to_string(n[i].y);
                };
                // The price without enemy rules is in the lowest byte, the one with them in the
                // next. The second is compared only when its bit says it was filled in.
                for (int check = 0; check < ((v >> 16 & STEP_ENEMY_PRICED) ? 2 : 1); ++check) {
                    const int kept = int(v >> (8 * check) & 0xff);
                    const int plain = get_step_cost(w, x, y, n[i].x, n[i].y, unit, check, cls, recon);
                    if (kept != plain && s.findings.size() < 20)
                        s.findings.push_back(step() + " enemy " + std::to_string(check) + ": kept " +
                                             std::to_string(kept) + ", the rules say " + std::to_string(plain));
                }
                // The mask 0x1f keeps the five facts up to FACT_ROAD_TERRAIN and drops the
                // enemy-priced bit, to match a reading made without adjacency.
                const uint8_t facts = uint8_t(v >> 16 & 0x1f), now = read_hex_facts(w, n[i].x, n[i].y, false);
                if (facts != now && s.findings.size() < 20)
                    s.findings.push_back(step() + ": the neighbour's facts kept " + std::to_string(facts) + ", now " +
                                         std::to_string(now));
            }
        }
}

}  // namespace

// The hex must be on the map, as its index is used unchecked. A stack top outside the unit table
// counts as no unit, and sets neither force's bit.
uint8_t read_hex_facts(const World& w, int x, int y, bool adjacency)
{
    auto top_facts = [&](int hx, int hy) -> uint8_t {
        const int top = w.hex_stack_top[hex_index(hx, hy)];
        if (top < 0 || top >= MAX_UNITS)
            return 0;
        return top < UNITS_PER_FORCE ? FACT_TOP_FORCE1 : FACT_TOP_FORCE2;
    };
    uint8_t bits = top_facts(x, y);
    const hex_cell& c = w.map_hexes[hex_index(x, y)];
    if (c.conditions & HEX_OWNER_FORCE2)
        bits |= FACT_OWNER_FORCE2;
    if (is_hex_any_road_usable(w, x, y))
        bits |= FACT_ROAD_USABLE;
    if (c.terrain(TERRAIN_ROAD) || c.terrain(TERRAIN_IMPROVED_ROAD))
        bits |= FACT_ROAD_TERRAIN;
    if (adjacency) {
        // Set even if no neighbour holds a unit, so that "none next to it" can be told from "not
        // yet read".
        bits |= FACT_ADJACENCY_KNOWN;
        hex_pos n[6];
        const int count = get_hex_neighbours_on_map(w, x, y, n);
        for (int i = 0; i < count; ++i) {
            const uint8_t top = top_facts(n[i].x, n[i].y);
            bits |= top == FACT_TOP_FORCE1 ? FACT_NEXT_TO_FORCE1 : top == FACT_TOP_FORCE2 ? FACT_NEXT_TO_FORCE2 : 0;
        }
    }
    return bits;
}

// A nested scope only adds to the depth; the outermost one's world, journal and copies stay in
// force, even if the nested one names another world.
route_price_scope::route_price_scope(const World& w) : outermost_(state().depth == 0)
{
    price_state& s = state();
    ++s.depth;
    if (!outermost_)
        return;
    s.world = &w;
    s.journal = std::make_unique<hex_journal_scope>(w);
    copy_world(w);
    s.cache_epoch = route_cache_epoch();
    forget_everything();
}

// Once the journal is gone changes are no longer recorded, so nothing kept may outlive the
// outermost scope.
route_price_scope::~route_price_scope()
{
    price_state& s = state();
    --s.depth;
    if (!outermost_)
        return;
    s.world = nullptr;
    s.journal.reset();
    forget_everything();
}

void set_route_price_reuse(bool enabled)
{
    state().reuse = enabled;
    forget_everything();
}

void set_route_price_audit(bool enabled) { state().audit = enabled; }

// Moving the list out leaves it empty, so the limit of 20 findings starts afresh.
std::vector<std::string> take_route_price_findings() { return std::move(state().findings); }

route_price_counts& route_price_stats() { return state().counts; }

price_table& route_prices_for_plan(const World& w, int unit, int movement_class, int recon_strength, int landing)
{
    price_state& s = state();
    ++s.counts.plans;
    // Asked on every path, even where the answer goes unused, because the call also records this
    // plan as the previous one.
    const bool held = route_prices_still_hold(w, unit, landing);
    if (s.pinned > 0) {
        // Plans are being made ahead from the tables: the world stands still meanwhile
        // (the next plan after them looks at what changed as any plan does).
        s.compare_after_pin = true;
    } else if (s.reuse && s.world == &w) {
        // A changed epoch, or no open cache scope, means anything may have moved, so all is
        // compared. Otherwise the journal and the planning unit's own record suffice; they are
        // joined with a single bar so that both are always examined. Plans made under a pin leave
        // cache_epoch alone, so an epoch that changed meanwhile still leads to a full comparison
        // here.
        if (route_cache_epoch() != s.cache_epoch || !is_route_cache_scope_open()) {
            compare_world(w);
            s.cache_epoch = route_cache_epoch();
        } else if (take_journal(w) | compare_unit(w, unit)) {
            ++s.generation;
        }
        s.compare_after_pin = false;
    } else if (!held || s.compare_after_pin) {
        forget_everything();
        s.compare_after_pin = false;
    }
    // Chosen only after the forgetting above, so the table handed out holds no reading already
    // found to be out of date.
    price_table& t = table_for(signature_of(w, unit, movement_class, recon_strength, landing));
    t.unit = unit;
    if (s.audit)
        audit(w, t, unit, movement_class, recon_strength, landing);
    return t;
}

uint64_t route_price_generation() { return state().generation; }

route_prices_pin::route_prices_pin() { ++state().pinned; }

route_prices_pin::~route_prices_pin() { --state().pinned; }
