#include "rules/route_cache.h"

#include <cstring>
#include <vector>

namespace {

struct cached_plan {
    int x0, y0, x1, y1, unit, check_enemy, search_mode, landing;
    unit_record mover;
    route_claim owner;
    route_step route[ROUTE_CAPACITY];
    // The fields the plan wrote (x 1, y 2, cost 4); the others keep what the table held.
    uint8_t written[ROUTE_CAPACITY];
};

// Marks the fields no plan writes (a plan writes hexes, end marks and prices).
constexpr int32_t UNWRITTEN = INT32_MIN + 7;

// Enough for the plans of one unit's objective search; past it plans are made afresh.
constexpr std::size_t MAX_CACHED_PLANS = 512;

struct route_cache {
    bool enabled = true;
    int depth = 0;
    const World* world = nullptr;
    std::vector<cached_plan> plans;
    // The plan whose prices the step memo holds.
    bool priced = false;
    const World* priced_world = nullptr;
    int priced_unit = -1, priced_landing = 0;
    unit_record priced_mover{};
    route_cache_counts counts;
    // The table as it was before the plan being learnt.
    bool learning = false;
    route_step before[ROUTE_CAPACITY];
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
    c.plans.clear();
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
    if (!usable(w, unit))
        return false;
    route_cache& c = cache();
    ++c.counts.plans;
    for (const cached_plan& p : c.plans)
        if (p.x0 == x0 && p.y0 == y0 && p.x1 == x1 && p.y1 == y1 && p.unit == unit && p.check_enemy == check_enemy &&
            p.search_mode == w.route_search_mode && p.landing == w.landing_route_flag &&
            same_mover(p.mover, w.units[unit])) {
            for (int k = 0; k < ROUTE_CAPACITY; ++k) {
                const uint8_t f = p.written[k];
                if (f & 1)
                    w.route[k].x = p.route[k].x;
                if (f & 2)
                    w.route[k].y = p.route[k].y;
                if (f & 4)
                    w.route[k].cost = p.route[k].cost;
            }
            w.route_owner = p.owner;
            ++c.counts.hits;
            return true;
        }
    return false;
}

bool begin_cached_route(World& w, int unit)
{
    route_cache& c = cache();
    c.learning = usable(w, unit) && c.plans.size() < MAX_CACHED_PLANS;
    if (c.learning) {
        std::memcpy(c.before, w.route, sizeof c.before);
        for (route_step& s : w.route)
            s = {UNWRITTEN, UNWRITTEN, UNWRITTEN};
    }
    return c.learning;
}

void store_cached_route(World& w, int x0, int y0, int x1, int y1, int unit, int check_enemy)
{
    route_cache& c = cache();
    if (!c.learning)
        return;
    c.learning = false;
    c.world = &w;
    cached_plan& p = c.plans.emplace_back();
    p.x0 = x0;
    p.y0 = y0;
    p.x1 = x1;
    p.y1 = y1;
    p.unit = unit;
    p.check_enemy = check_enemy;
    p.search_mode = w.route_search_mode;
    p.landing = w.landing_route_flag;
    p.mover = w.units[unit];
    p.owner = w.route_owner;
    static_assert(sizeof p.route == sizeof w.route);
    std::memcpy(p.route, w.route, sizeof p.route);
    for (int k = 0; k < ROUTE_CAPACITY; ++k) {
        route_step& s = w.route[k];
        const route_step& old = c.before[k];
        p.written[k] = uint8_t((s.x != UNWRITTEN) | (s.y != UNWRITTEN) << 1 | (s.cost != UNWRITTEN) << 2);
        if (s.x == UNWRITTEN)
            s.x = old.x;
        if (s.y == UNWRITTEN)
            s.y = old.y;
        if (s.cost == UNWRITTEN)
            s.cost = old.cost;
    }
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
