// The order of battle: initialisers and the basic record tests every rule asks.
#pragma once

#include "world/world.h"

void init_unit(World& w, int unit, int with_icon);
void init_formation(World& w, int force, int n);
void reset_order_of_battle(World& w);

// 0 or 1 for the unit's force; 2 for an index outside 0..3999.
int get_unit_side(int unit);
// Index of the force's first unit record (2000 x force).
inline int first_unit_of_force(int force) { return force * UNITS_PER_FORCE; }

int is_unit_defined(const World& w, int unit);
int is_unit_alive(const World& w, int unit, int on_map);
int is_on_map(const World& w, int x, int y);
