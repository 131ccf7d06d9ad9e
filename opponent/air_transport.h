// The landing hex of a unit carried by air.
#pragma once

#include "opponent/state.h"
#include "world/world.h"

objective_triple find_air_transport_objective(World& w, int unit);
