// Where the current unit goes this pass, and the orders that take it there.
#pragma once

#include "opponent/state.h"
#include "world/world.h"

objective_triple select_unit_objective(World& w);
objective_triple select_ground_objective(World& w);
int execute_unit_objective(World& w, int x, int y, int value);
