// Step cost inputs: the road congestion of a hex's vehicles.
#pragma once

#include "world/world.h"

// 1..3: the vehicles of the hex's stack and of the mover (4000 for none), in
// multiples of the stacking limit, when at least two units carry vehicles.
int get_road_congestion(const World& w, int x, int y, int unit);
