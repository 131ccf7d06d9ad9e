// The station of a naval unit supporting the land battle.
#pragma once

#include "opponent/state.h"
#include "world/world.h"

objective_triple find_naval_support_objective(World& w);
