// Reserve and expansion locations, and whether an assault on a hex is strong enough;
// and the table through which the ground objective rules reach the rules of other
// files (approaches, assault moves, rear positions, rail and naval objectives).
#pragma once

#include <functional>

#include "opponent/state.h"
#include "world/world.h"

// The rules the reserve, consolidation and forward objectives call outside their
// own files; tests script them. They start as the rules themselves.
struct ObjectiveSubRules {
    std::function<int(World&, objective_triple&)> plan_safe_approach;
    std::function<int(World&, objective_triple&)> plan_approach;
    std::function<int(World&, objective_triple&)> plan_assault_move;
    std::function<objective_triple(World&, int formation, int mode)> find_rear_position;
    std::function<objective_triple(World&, int radius, objective_triple rear)> find_local_retreat_position;
    std::function<objective_triple(World&, int mode)> find_rail_objective;
    std::function<objective_triple(World&)> find_naval_support_objective;
};
ObjectiveSubRules& objective_sub_rules();
void reset_objective_sub_rules();

// Mode 0 reserves of a consolidating formation, 1 expansion; the centre unchanged
// when nothing is found.
objective_triple find_reserve_location(World& w, int mode, objective_triple centre, objective_triple reference);
// Asks can_assault_hex only of the current force's units in the six neighbouring
// stacks, in index order: the sum, the answer and the route left are those of the
// reference, which asks all 2000 units.
int is_assault_strong_enough(World& w, int x, int y);
int is_assault_strong_enough_reference(World& w, int x, int y);
objective_triple find_expand_objective(World& w);
