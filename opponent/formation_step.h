// One formation's step of a computer move: orders, embarkation and division, the move
// loop of its units.
#pragma once

#include <functional>

#include "opponent/state.h"
#include "world/world.h"

void move_po_formation(World& w, int formation);
int has_air_transport_objective(World& w, int unit);
void embark_formation_by_sea(World& w);
void embark_formation_by_rail(World& w);

// The orders, the objective searches and the move loop the step calls, through a table
// so that tests can script them; they start as the opponent's own functions.
struct FormationStepHooks {
    std::function<void(World&)> set_formation_orders;
    std::function<objective_triple(World&, int unit)> find_air_transport_objective;
    std::function<objective_triple(World&, int unit)> find_seaborne_objective;
    std::function<objective_triple(World&, int mode)> find_rail_objective;  // for current_unit
    std::function<void(World&)> move_formation_units;
};
FormationStepHooks& formation_step_hooks();
void reset_formation_step_hooks();
