#include "rules/route_cache.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "world/map.h"

namespace {

// What a cached route answers: a plan (kind 0) or one walk of search mode m (kind m + 1).
struct route_key {
    int kind, x0, y0, x1, y1, unit, mover, check_enemy, search_mode, landing;
    bool operator==(const route_key&) const = default;
};

struct route_key_hash {
    std::size_t operator()(const route_key& k) const
    {
        uint64_t h = 1469598103934665603ull;
        for (int v : {k.kind, k.x0, k.y0, k.x1, k.y1, k.unit, k.mover, k.check_enemy, k.search_mode, k.landing})
            h = (h ^ uint32_t(v)) * 1099511628211ull;
        return std::size_t(h);
    }
};

// Marks the fields no route writer writes (they write hexes, end marks and prices).
constexpr int32_t UNWRITTEN = INT32_MIN + 7;
constexpr route_step END_ENTRY{NO_LOCATION, 0, ROUTE_IMPASSABLE};

struct cached_route {
    route_claim owner;
    int result;
    // The first entries with the fields the writer wrote (x 1, y 2, cost 4); the
    // entries after them it wrote whole as end entries.
    std::vector<route_step> steps;
    std::vector<uint8_t> written;
};

// Enough for the plans and walks of one unit's objective search; past it routes are made afresh.
constexpr std::size_t MAX_CACHED_ROUTES = 1 << 13;

struct learning_frame {
    route_step before[ROUTE_CAPACITY];
};

struct route_cache {
    bool enabled = true;
    int depth = 0;
    const World* world = nullptr;
    // The planning units' records met in the scope: a key names one by its place.
    std::vector<unit_record> movers;
    std::vector<int> mover_units;
    std::unordered_map<route_key, cached_route, route_key_hash> routes;
    std::vector<learning_frame> frames;
    // The plan whose prices the step memo holds.
    bool priced = false;
    const World* priced_world = nullptr;
    int priced_unit = -1, priced_landing = 0;
    unit_record priced_mover{};
    route_cache_counts counts;
    uint64_t epoch = 0;
};

route_cache& cache()
{
    static route_cache c;
    return c;
}

bool usable(const World& w, int unit)
{
    const route_cache& c = cache();
    return c.enabled && c.depth > 0 && unit >= 0 && unit < MAX_UNITS && (c.world == nullptr || c.world == &w);
}

bool same_mover(const unit_record& a, const unit_record& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The place of the unit's record among the movers; -1 when new and not `add`.
int mover_of(const World& w, int unit, bool add)
{
    route_cache& c = cache();
    for (std::size_t i = c.movers.size(); i-- > 0;)
        if (c.mover_units[i] == unit && same_mover(c.movers[i], w.units[unit]))
            return int(i);
    if (!add)
        return -1;
    c.movers.push_back(w.units[unit]);
    c.mover_units.push_back(unit);
    return int(c.movers.size()) - 1;
}

route_key key_of(const route_request& r, int mover)
{
    return {r.kind, r.x0, r.y0, r.x1, r.y1, r.unit, mover, r.check_enemy, r.search_mode, r.landing};
}

const cached_route* lookup(const World& w, const route_request& r)
{
    if (!usable(w, r.unit))
        return nullptr;
    route_cache& c = cache();
    const int mover = mover_of(w, r.unit, false);
    if (mover < 0)
        return nullptr;
    const auto it = c.routes.find(key_of(r, mover));
    return it == c.routes.end() ? nullptr : &it->second;
}

// Keeps the table's first n entries, with what the planner wrote of each, and its owner.
void keep(const World& w, const route_request& q, const route_step* table, const route_claim& owner, int result, int n,
          const uint8_t* written)
{
    route_cache& c = cache();
    c.world = &w;
    cached_route& r = c.routes[key_of(q, mover_of(w, q.unit, true))];
    c.counts.most_kept = std::max<int64_t>(c.counts.most_kept, int64_t(c.routes.size()));
    r.owner = owner;
    r.result = result;
    r.steps.assign(table, table + n);
    r.written.assign(written, written + n);
}

// The fields of a marked table that the planner wrote, and how many entries to keep.
int written_fields(const route_step* table, uint8_t (&written)[ROUTE_CAPACITY])
{
    int n = 0;
    for (int k = 0; k < ROUTE_CAPACITY; ++k) {
        const route_step& s = table[k];
        written[k] = uint8_t((s.x != UNWRITTEN) | (s.y != UNWRITTEN) << 1 | (s.cost != UNWRITTEN) << 2);
        if (written[k] != 7 || s.x != END_ENTRY.x || s.y != END_ENTRY.y || s.cost != END_ENTRY.cost)
            n = k + 1;
    }
    return n;
}

}  // namespace

route_cache_scope::route_cache_scope()
{
    if (cache().depth++ == 0)
        ++cache().epoch;
}

route_cache_scope::~route_cache_scope()
{
    if (--cache().depth == 0)
        forget_cached_routes();
}

void forget_cached_routes()
{
    route_cache& c = cache();
    c.routes.clear();
    c.movers.clear();
    c.mover_units.clear();
    c.world = nullptr;
    c.priced = false;
    ++c.epoch;
}

void set_route_cache(bool enabled)
{
    cache().enabled = enabled;
    forget_cached_routes();
}

route_cache_counts& route_cache_stats() { return cache().counts; }

bool find_cached_route(const World& w, const route_request& r, route_step* table, route_claim& owner, int& result)
{
    if (!usable(w, r.unit))
        return false;
    route_cache& c = cache();
    ++(r.kind == ROUTE_KIND_PLAN ? c.counts.plans : c.counts.walks);
    const cached_route* found = lookup(w, r);
    if (!found)
        return false;
    const int n = int(found->steps.size());
    for (int k = 0; k < n; ++k) {
        const uint8_t f = found->written[std::size_t(k)];
        const route_step& s = found->steps[std::size_t(k)];
        if (f & 1)
            table[k].x = s.x;
        if (f & 2)
            table[k].y = s.y;
        if (f & 4)
            table[k].cost = s.cost;
    }
    for (int k = n; k < ROUTE_CAPACITY; ++k)
        table[k] = END_ENTRY;
    owner = found->owner;
    result = found->result;
    ++(r.kind == ROUTE_KIND_PLAN ? c.counts.hits : c.counts.walk_hits);
    return true;
}

bool is_route_cached(const World& w, const route_request& r) { return lookup(w, r) != nullptr; }

bool begin_cached_route(const World& w, int unit, route_step* table)
{
    route_cache& c = cache();
    if (!usable(w, unit) || c.routes.size() >= MAX_CACHED_ROUTES)
        return false;
    learning_frame& f = c.frames.emplace_back();
    std::memcpy(f.before, table, sizeof f.before);
    mark_route_unwritten(table);
    return true;
}

void store_cached_route(const World& w, const route_request& r, route_step* table, const route_claim& owner)
{
    route_cache& c = cache();
    if (c.frames.empty())
        return;
    uint8_t written[ROUTE_CAPACITY];
    const int n = written_fields(table, written);
    const learning_frame& f = c.frames.back();
    for (int k = 0; k < ROUTE_CAPACITY; ++k) {
        route_step& s = table[k];
        if (s.x == UNWRITTEN)
            s.x = f.before[k].x;
        if (s.y == UNWRITTEN)
            s.y = f.before[k].y;
        if (s.cost == UNWRITTEN)
            s.cost = f.before[k].cost;
    }
    c.frames.pop_back();
    if (usable(w, r.unit))
        keep(w, r, table, owner, 0, n, written);
}

void mark_route_unwritten(route_step* table)
{
    for (int k = 0; k < ROUTE_CAPACITY; ++k)
        table[k] = {UNWRITTEN, UNWRITTEN, UNWRITTEN};
}

void keep_marked_route(const World& w, const route_request& r, const route_step* table, const route_claim& owner)
{
    if (!usable(w, r.unit) || cache().routes.size() >= MAX_CACHED_ROUTES)
        return;
    uint8_t written[ROUTE_CAPACITY];
    const int n = written_fields(table, written);
    // What the plan did not write comes back from whatever the table held.
    route_step kept[ROUTE_CAPACITY];
    for (int k = 0; k < n; ++k)
        kept[k] = {written[k] & 1 ? table[k].x : 0, written[k] & 2 ? table[k].y : 0,
                   written[k] & 4 ? table[k].cost : 0};
    keep(w, r, kept, owner, 0, n, written);
}

void take_marked_route(const World& w, const route_request& r, const route_step* marked, const route_claim& owner,
                       route_step* table, route_claim& table_owner)
{
    uint8_t written[ROUTE_CAPACITY];
    const int n = written_fields(marked, written);
    for (int k = 0; k < n; ++k) {
        if (written[k] & 1)
            table[k].x = marked[k].x;
        if (written[k] & 2)
            table[k].y = marked[k].y;
        if (written[k] & 4)
            table[k].cost = marked[k].cost;
    }
    for (int k = n; k < ROUTE_CAPACITY; ++k)
        table[k] = END_ENTRY;
    table_owner = owner;
    ++cache().counts.hits;
    keep_marked_route(w, r, marked, owner);
}

// A walk between two hexes on the map writes the start's place and every later
// entry whole, and nothing else: it is learnt without marking the table.
bool can_learn_walk(const World& w, int unit) { return usable(w, unit) && cache().routes.size() < MAX_CACHED_ROUTES; }

void store_cached_walk(const World& w, const route_request& r, const route_step* table, const route_claim& owner,
                       int reached)
{
    if (!usable(w, r.unit) || !cell_at(w, r.x0, r.y0) || !cell_at(w, r.x1, r.y1))
        return;
    int n = ROUTE_CAPACITY;
    while (n > 1 && std::memcmp(&table[n - 1], &END_ENTRY, sizeof END_ENTRY) == 0)
        --n;
    uint8_t written[ROUTE_CAPACITY];
    std::fill(written, written + n, uint8_t(7));
    written[0] = 3;  // the start's place, not its cost
    keep(w, r, table, owner, reached, n, written);
}

bool route_prices_still_hold(const World& w, int unit, int landing)
{
    route_cache& c = cache();
    if (!usable(w, unit)) {
        c.priced = false;
        return false;
    }
    const bool hold = c.priced && c.priced_world == &w && c.priced_unit == unit && c.priced_landing == landing &&
                      same_mover(c.priced_mover, w.units[unit]);
    c.world = &w;
    c.priced = true;
    c.priced_world = &w;
    c.priced_unit = unit;
    c.priced_landing = landing;
    c.priced_mover = w.units[unit];
    return hold;
}

uint64_t route_cache_epoch() { return cache().epoch; }

bool is_route_cache_scope_open() { return cache().depth > 0; }
