// How far a unit moves: the speed of its equipment, the turn's recovery rate
// and the movement allowance.
#pragma once

#include "world/world.h"

// 0..660: the item-weighted speed of the unit's equipment.
int get_unit_mobility(const World& w, int unit);
// 40, 80, 280 or 560 by turn length, converted by the hex scale; with clamp in 1..50.
int get_turn_recovery(const World& w, int clamp);
// Mode 2: movement left; mode 3: the full allowance; otherwise computed.
// Outside the game every mode computes.
int get_unit_movement_allowance(const World& w, int unit, int mode);
