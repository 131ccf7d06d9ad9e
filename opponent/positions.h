// Defensive, retreat and rear positions of the current unit.
#pragma once

#include "opponent/state.h"
#include "world/world.h"

objective_triple find_rear_position(World& w, int formation, int mode);
int has_rear_position(World& w);
objective_triple find_defensive_position(World& w, objective_triple point, objective_triple rear);
objective_triple find_local_retreat_position(World& w, int radius, objective_triple rear);
