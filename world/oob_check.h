// Whether the order of battle is defined well enough to deploy, set events or
// replacements: every live unit in a formation, and a live formation per force.
#pragma once

#include "world/world.h"

// With offer_open 1 a failed test offers to open a scenario to edit instead.
int is_order_of_battle_complete(World& w, int offer_open);
