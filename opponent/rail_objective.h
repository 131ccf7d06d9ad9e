// Where the current unit should go by rail.
#pragma once

#include "opponent/state.h"
#include "world/world.h"

objective_triple find_rail_objective(World& w, int mode);
