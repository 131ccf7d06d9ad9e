// The local orders of the formation about to move: standing orders, the bias from the
// strengths around it, rear and sector security, and its units' loss emphasis.
#pragma once

#include "opponent/state.h"
#include "world/world.h"

void set_formation_orders(World& w);
