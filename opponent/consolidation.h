// Consolidation, mop-up and local security objectives of the current unit.
#pragma once

#include "opponent/state.h"
#include "world/world.h"

objective_triple find_consolidation_objective(World& w, int orders);
