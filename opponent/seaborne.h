// The objective of a unit carried by sea.
#pragma once

#include "opponent/state.h"
#include "world/world.h"

objective_triple find_seaborne_objective(World& w, int unit);
