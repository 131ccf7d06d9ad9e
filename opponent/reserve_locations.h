// Reserve and expansion locations, and whether an assault on a hex is strong enough.
#pragma once

#include "opponent/state.h"
#include "world/world.h"

objective_triple find_reserve_location(World& w, int mode, objective_triple centre, objective_triple reference);
int is_assault_strong_enough(World& w, int x, int y);
objective_triple find_expand_objective(World& w);
