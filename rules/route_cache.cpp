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

route_key key_of(const World& w, int kind, int x0, int y0, int x1, int y1, int unit, int mover, int check_enemy)
{
    return {kind, x0, y0, x1, y1, unit, mover, check_enemy, w.route_search_mode, w.landing_route_flag};
}

bool find(World& w, int kind, int x0, int y0, int x1, int y1, int unit, int check_enemy, int& result)
{
    if (!usable(w, unit))
        return false;
    route_cache& c = cache();
    ++(kind == 0 ? c.counts.plans : c.counts.walks);
    const int mover = mover_of(w, unit, false);
    if (mover < 0)
        return false;
    const auto it = c.routes.find(key_of(w, kind, x0, y0, x1, y1, unit, mover, check_enemy));
    if (it == c.routes.end())
        return false;
    const cached_route& r = it->second;
    const int n = int(r.steps.size());
    for (int k = 0; k < n; ++k) {
        const uint8_t f = r.written[std::size_t(k)];
        if (f & 1)
            w.route[k].x = r.steps[std::size_t(k)].x;
        if (f & 2)
            w.route[k].y = r.steps[std::size_t(k)].y;
        if (f & 4)
            w.route[k].cost = r.steps[std::size_t(k)].cost;
    }
    for (int k = n; k < ROUTE_CAPACITY; ++k)
        w.route[k] = END_ENTRY;
    w.route_owner = r.owner;
    result = r.result;
    if (kind == 0)
        ++c.counts.hits;
    else
        ++c.counts.walk_hits;
    return true;
}

bool begin(World& w, int unit)
{
    route_cache& c = cache();
    if (!usable(w, unit) || c.routes.size() >= MAX_CACHED_ROUTES)
        return false;
    learning_frame& f = c.frames.emplace_back();
    std::memcpy(f.before, w.route, sizeof f.before);
    for (route_step& s : w.route)
        s = {UNWRITTEN, UNWRITTEN, UNWRITTEN};
    return true;
}

// Keeps the route table's first n entries, with what the planner wrote of each, and its owner.
void keep(World& w, int kind, int x0, int y0, int x1, int y1, int unit, int check_enemy, int result, int n,
          const uint8_t* written)
{
    route_cache& c = cache();
    c.world = &w;
    cached_route& r = c.routes[key_of(w, kind, x0, y0, x1, y1, unit, mover_of(w, unit, true), check_enemy)];
    c.counts.most_kept = std::max<int64_t>(c.counts.most_kept, int64_t(c.routes.size()));
    r.owner = w.route_owner;
    r.result = result;
    r.steps.assign(w.route, w.route + n);
    r.written.assign(written, written + n);
}

void store(World& w, int kind, int x0, int y0, int x1, int y1, int unit, int check_enemy, int result)
{
    route_cache& c = cache();
    if (c.frames.empty())
        return;
    learning_frame& f = c.frames.back();
    uint8_t written[ROUTE_CAPACITY];
    int n = 0;
    for (int k = 0; k < ROUTE_CAPACITY; ++k) {
        route_step& s = w.route[k];
        const route_step& old = f.before[k];
        written[k] = uint8_t((s.x != UNWRITTEN) | (s.y != UNWRITTEN) << 1 | (s.cost != UNWRITTEN) << 2);
        if (s.x == UNWRITTEN)
            s.x = old.x;
        if (s.y == UNWRITTEN)
            s.y = old.y;
        if (s.cost == UNWRITTEN)
            s.cost = old.cost;
        if (written[k] != 7 || s.x != END_ENTRY.x || s.y != END_ENTRY.y || s.cost != END_ENTRY.cost)
            n = k + 1;
    }
    c.frames.pop_back();
    if (usable(w, unit))
        keep(w, kind, x0, y0, x1, y1, unit, check_enemy, result, n, written);
}

}  // namespace

route_cache_scope::route_cache_scope() { ++cache().depth; }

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
}

void set_route_cache(bool enabled)
{
    cache().enabled = enabled;
    forget_cached_routes();
}

route_cache_counts& route_cache_stats() { return cache().counts; }

bool find_cached_route(World& w, int x0, int y0, int x1, int y1, int unit, int check_enemy)
{
    int result = 0;
    return find(w, 0, x0, y0, x1, y1, unit, check_enemy, result);
}

bool begin_cached_route(World& w, int unit) { return begin(w, unit); }

void store_cached_route(World& w, int x0, int y0, int x1, int y1, int unit, int check_enemy)
{
    store(w, 0, x0, y0, x1, y1, unit, check_enemy, 0);
}

bool find_cached_walk(World& w, int x0, int y0, int x1, int y1, int unit, int mode, int check_enemy, int& reached)
{
    return find(w, mode + 1, x0, y0, x1, y1, unit, check_enemy, reached);
}

// A walk between two hexes on the map writes the start's place and every later
// entry whole, and nothing else: it is learnt without marking the table.
bool begin_cached_walk(World& w, int unit) { return usable(w, unit) && cache().routes.size() < MAX_CACHED_ROUTES; }

void store_cached_walk(World& w, int x0, int y0, int x1, int y1, int unit, int mode, int check_enemy, int reached)
{
    if (!usable(w, unit) || !cell_at(w, x0, y0) || !cell_at(w, x1, y1))
        return;
    int n = ROUTE_CAPACITY;
    while (n > 1 && std::memcmp(&w.route[n - 1], &END_ENTRY, sizeof END_ENTRY) == 0)
        --n;
    uint8_t written[ROUTE_CAPACITY];
    std::fill(written, written + n, uint8_t(7));
    written[0] = 3;  // the start's place, not its cost
    keep(w, mode + 1, x0, y0, x1, y1, unit, check_enemy, reached, n, written);
}

bool route_prices_still_hold(const World& w, int unit)
{
    route_cache& c = cache();
    if (!usable(w, unit)) {
        c.priced = false;
        return false;
    }
    const bool hold = c.priced && c.priced_world == &w && c.priced_unit == unit &&
                      c.priced_landing == w.landing_route_flag && same_mover(c.priced_mover, w.units[unit]);
    c.world = &w;
    c.priced = true;
    c.priced_world = &w;
    c.priced_unit = unit;
    c.priced_landing = w.landing_route_flag;
    c.priced_mover = w.units[unit];
    return hold;
}
