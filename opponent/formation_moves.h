// The move loop of the current formation's units, the safe approach towards a hex,
// and the hex tests of the position rules.
#pragma once

#include "opponent/state.h"
#include "world/world.h"

void move_formation_units(World& w);
int plan_safe_approach(World& w, objective_triple& target);
int plan_approach(World& w, objective_triple& target);
int is_defensible_hex(World& w, int x, int y);
int is_crowded_or_river_hex(World& w, int x, int y);
