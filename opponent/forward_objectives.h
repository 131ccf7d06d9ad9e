// Push, move and lunge forward objectives of the current unit.
#pragma once

#include "opponent/state.h"
#include "world/world.h"

objective_triple find_forward_objective(World& w, int orders);
