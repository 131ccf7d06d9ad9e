// The crossing hex an engineer is needed at.
#pragma once

#include "opponent/state.h"
#include "world/world.h"

objective_triple find_needed_ford_hex(World& w, int major);
