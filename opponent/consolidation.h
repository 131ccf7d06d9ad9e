// Consolidation, mop-up and local security objectives of the current unit.
#pragma once

#include "opponent/state.h"
#include "world/world.h"

objective_triple find_consolidation_objective(World& w, int orders);
// The rating-weighted centre of the formation the unit follows (value: the
// weight); without a unit of it on the map, the centre of the unit's own
// formation, else the unit's own hex with weight 0.
objective_triple consolidation_centre(World& w, int formation);
