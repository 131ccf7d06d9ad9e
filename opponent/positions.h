// Defensive, retreat and rear positions of the current unit: the rear point of a
// formation on the line from its centre towards its rear, a defensive line across
// the rear direction, and a short step back.
#pragma once

#include "opponent/state.h"
#include "world/world.h"

enum : int { REAR_LOCAL_RETREAT = 0, REAR_DEFENSIVE = 1, REAR_POINT = 2 };

objective_triple find_rear_position(World& w, int formation, int mode);
int has_rear_position(World& w);
objective_triple find_defensive_position(World& w, objective_triple point, objective_triple rear);
objective_triple find_local_retreat_position(World& w, int radius, objective_triple rear);

// The defensive and local retreat searches skip, before their approach is planned,
// hexes whose best possible score is below the best found (on by default). Off gives
// the plain reading, with the same results and draws.
void set_position_search_pruning(bool enabled);
