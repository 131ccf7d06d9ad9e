// The move loop of the current formation's units, the safe approach towards a hex,
// the hex tests of the position rules, and the check that the shared route was
// planned for the unit about to follow it.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "opponent/state.h"
#include "rules/routes.h"
#include "world/geometry.h"
#include "world/world.h"

void move_formation_units(World& w);
int plan_safe_approach(World& w, objective_triple& target);
// The plans plan_safe_approach is about to make toward each of the hexes, made
// ahead on the planner's worker threads while the result lives (rules/routes.h).
std::unique_ptr<routes_ahead> plan_safe_approaches_ahead(const World& w, const std::vector<hex_pos>& targets);
int plan_approach(World& w, objective_triple& target);
int is_defensible_hex(World& w, int x, int y);
int is_crowded_or_river_hex(World& w, int x, int y);

// The step (1 or more) of `w.route` that is (x, y), when the route was planned
// for `unit` (by the route planner or a probe, not an attack route or a hex line),
// begins at the unit's hex and passes through (x, y); 0 otherwise. A move order
// follows the shared route only when this is nonzero.
int route_planned_for(const World& w, int unit, int x, int y);
// Ends `w.route` after the given step, so a move along it stops there.
void end_route_at_step(World& w, int step);

// The two objective calls of the move loop; tests may replace them. Empty members
// (the start-up state) call select_unit_objective and execute_unit_objective.
struct formation_move_calls {
    std::function<objective_triple(World&)> select;
    std::function<int(World&, int x, int y, int value)> execute;
};
formation_move_calls& formation_moves_calls();
