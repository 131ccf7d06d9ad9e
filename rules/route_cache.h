// Plans remembered while the world stands still. Inside an open
// route_cache_scope, plan_route answers a repeated plan (same world, unit record,
// start, goal, enemy check, route weighting and landing flag) with the route and
// claim it left the first time, and the step prices of one unit's plans are shared.
// Whoever opens a scope calls forget_cached_routes() after any change to the world
// other than the planning unit's own record, the route table and those two flags.
#pragma once

#include <cstdint>

#include "world/world.h"

class route_cache_scope {
public:
    route_cache_scope();
    ~route_cache_scope();
    route_cache_scope(const route_cache_scope&) = delete;
    route_cache_scope& operator=(const route_cache_scope&) = delete;
};

void forget_cached_routes();
// Off gives the plain reading: every plan made afresh, no prices shared.
void set_route_cache(bool enabled);

struct route_cache_counts {
    int64_t plans = 0;        // plans asked for inside a scope
    int64_t hits = 0;         // answered from the cache
    int64_t walks = 0;        // walks asked for inside a scope
    int64_t walk_hits = 0;    // walks answered from the cache
    int64_t most_kept = 0;    // the most plans and walks one scope kept
    int64_t made_ahead = 0;   // plans made ahead (rules/routes.h routes_ahead)
    int64_t taken_ahead = 0;  // of those, asked for
};
route_cache_counts& route_cache_stats();

// One plan or walk as the cache keys it: a plan is kind 0, a walk of search
// mode m kind m + 1. The weighting and the landing flag are the plan's own.
struct route_request {
    int kind, x0, y0, x1, y1, unit, check_enemy, search_mode, landing;
};
inline constexpr int ROUTE_KIND_PLAN = 0;

// True when the request was found: its route is written into `table` as the
// planner wrote it, its claim into `owner` and a walk's answer into `result`.
bool find_cached_route(const World& w, const route_request& r, route_step* table, route_claim& owner, int& result);
// The same question without an answer (and not counted).
bool is_route_cached(const World& w, const route_request& r);
// Around a fresh plan made into `table`: begin marks the table to learn which
// entries the plan writes (false when the plan is not to be kept); store keeps
// the plan and puts the entries it did not write back as they were.
bool begin_cached_route(const World& w, int unit, route_step* table);
void store_cached_route(const World& w, const route_request& r, route_step* table, const route_claim& owner);
// A plan made elsewhere into a table marked by mark_route_unwritten: kept as
// store_cached_route would keep it; the table is left as it is.
void mark_route_unwritten(route_step* table);
void keep_marked_route(const World& w, const route_request& r, const route_step* table, const route_claim& owner);
// The same, and the plan written into `table` and `table_owner` as if found here.
void take_marked_route(const World& w, const route_request& r, const route_step* marked, const route_claim& owner,
                       route_step* table, route_claim& table_owner);
// Whether a walk of this unit may be learnt, and the walk learnt (`reached` its answer).
bool can_learn_walk(const World& w, int unit);
void store_cached_walk(const World& w, const route_request& r, const route_step* table, const route_claim& owner,
                       int reached);
// For the step prices: true when the prices of the previous plan still hold for
// this one (a scope open, nothing forgotten, the same world, unit record and
// landing flag). Each call makes this plan the previous one.
bool route_prices_still_hold(const World& w, int unit, int landing);
// Changes whenever a scope opens or closes at the outermost level and whenever
// the cache forgets: between two equal values the world stood still (but for
// the planning unit's own record).
uint64_t route_cache_epoch();
bool is_route_cache_scope_open();
