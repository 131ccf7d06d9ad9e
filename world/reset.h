// The new-scenario reset: every world table to the state of an empty 300 x 300
// scenario. The replacement and supply-point resets it runs are here too.
#pragma once

#include "world/pbem_password.h"
#include "world/world.h"

inline constexpr const char* PRODUCT_TITLE = "Gravenholt, Ashfall";

void reset_scenario(World& w);
// Both forces' 691 entries: nothing on hand, no rate, begin turn 0, end turn 999.
void reset_replacement_table(World& w);
// Every supply point of both forces unused (999, 999, 0).
void clear_supply_points(World& w);
