// Route planning: the greedy walk toward a goal, its look-ahead and smoothing,
// the detours of the planner, and who wrote the world's one route table.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "rules/route_cache.h"
#include "world/world.h"

// Entries a planned route may hold: the start and ROUTE_MAX_STEPS steps.
inline constexpr int ROUTE_MAX_ENTRIES = ROUTE_MAX_STEPS + 1;
// The best cost of a plan before anything is taken.
inline constexpr int ROUTE_NO_COST = 32767;

// Records who wrote `w.route` and for which goal.
void claim_route(World& w, route_writer writer, int unit, int goal_x, int goal_y);
inline const route_claim& get_route_claim(const World& w) { return w.route_owner; }

// Sets `route_search_mode` for one planning call and puts 0 back on every exit.
class route_search_mode_scope {
public:
    route_search_mode_scope(World& w, int mode) : w_(w) { w_.route_search_mode = mode; }
    ~route_search_mode_scope() { w_.route_search_mode = 0; }
    route_search_mode_scope(const route_search_mode_scope&) = delete;
    route_search_mode_scope& operator=(const route_search_mode_scope&) = delete;

private:
    World& w_;
};

// plan_route keeps step prices (rules/route_prices.h), rankings and facts (on by
// default); off gives the plain reading, with the same routes and draws.
void set_route_step_memo(bool enabled);

// Entry 0 = (x, y) cost 0, entry 1 the end.
void set_empty_route(World& w, int x, int y);
// Entries before the end entry (at most ROUTE_CAPACITY).
int count_route_entries(const World& w);

// Leaves the planned route, or an empty one, in `w.route`.
void plan_route(World& w, int x0, int y0, int x1, int y1, int unit, int check_enemy);
// The same, never answered from the route cache (rules/route_cache.h).
void plan_route_afresh(World& w, int x0, int y0, int x1, int y1, int unit, int check_enemy);
// One greedy walk (search modes 0..3), smoothed; 1 when it reached the goal.
int search_route(World& w, int x0, int y0, int x1, int y1, int unit, int mode, int check_enemy);
// The same, never answered from the route cache.
int search_route_afresh(World& w, int x0, int y0, int x1, int y1, int unit, int mode, int check_enemy);
// Sum of the step costs of `w.route`; writes 255 into the end entry.
int get_route_cost(World& w, int unit, int recompute_attacks);
int get_route_lookahead(const World& w, int x, int y, int goal_x, int goal_y, int unit, int distance, int road_bonus,
                        int movement_class, int recon_strength, int check_enemy);
void smooth_route(World& w, int unit, int check_enemy, int movement_class);
// Kind 0: 1 river or canal, 2 water, else 0. Kinds 1 and 2: a waypoint round a
// river (1) or round water (2).
int match_detour_hex(const World& w, int x, int y, int kind);
// Plans a search is about to ask for, made ahead on the worker threads
// (rules/work_pool.h) while the search goes on: plan_route takes a plan from
// here when asked for it (waiting while it is made) as it would from the route
// cache, and keeps it there. Those never asked for are dropped when this ends.
// Nothing is made ahead when one thread plans, the route cache is not open or
// the memo is off. The world stands still while it lives. Which plans are made
// ahead changes how soon they are answered, never what.
class routes_ahead {
public:
    // A plan, and one that follows it when `wanted` says so of the first's route
    // (a guess made on a worker thread: it reads the world and that table only).
    struct ask {
        route_request first;
        route_request then;
        std::function<bool(const route_step*)> wanted;
    };
    routes_ahead(const World& w, std::vector<ask> asks);
    ~routes_ahead();
    routes_ahead(const routes_ahead&) = delete;
    routes_ahead& operator=(const routes_ahead&) = delete;

    struct plans;

private:
    std::unique_ptr<plans> plans_;
};
