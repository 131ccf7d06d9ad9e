// Force strength totals that the victory sums, replacements, game start and the
// computer opponent's general orders share.
#pragma once

#include "world/world.h"

// Over the force's units alive (and on the map, unless context is 4): the
// anti-personnel strength in the context, in units of 200 rounded to nearest.
// 0 for a force outside 0..1; saturated to 32 bits.
int sum_force_strength(const World& w, int force, int context);
