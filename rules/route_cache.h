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
    int64_t plans = 0;      // plans asked for inside a scope
    int64_t hits = 0;       // answered from the cache
    int64_t walks = 0;      // walks asked for inside a scope
    int64_t walk_hits = 0;  // walks answered from the cache
    int64_t most_kept = 0;  // the most plans and walks one scope kept
};
route_cache_counts& route_cache_stats();

// For plan_route: true when the plan was found and left in `w.route` and `w.route_owner`.
bool find_cached_route(World& w, int x0, int y0, int x1, int y1, int unit, int check_enemy);
// Around a fresh plan: begin marks the table to learn which entries the plan
// writes (false when the plan is not to be kept); store keeps the plan and puts
// the entries it did not write back as they were.
bool begin_cached_route(World& w, int unit);
void store_cached_route(World& w, int x0, int y0, int x1, int y1, int unit, int check_enemy);
// The same around one walk of search_route (`reached` its answer).
bool find_cached_walk(World& w, int x0, int y0, int x1, int y1, int unit, int mode, int check_enemy, int& reached);
bool begin_cached_walk(World& w, int unit);
void store_cached_walk(World& w, int x0, int y0, int x1, int y1, int unit, int mode, int check_enemy, int reached);
// For plan_route's step memo: true when the prices of the previous plan still
// hold for this one (a scope open, nothing forgotten, the same world, unit record
// and landing flag). Each call makes this plan the previous one.
bool route_prices_still_hold(const World& w, int unit);
