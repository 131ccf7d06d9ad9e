// The stack of a hex as the rules walk it: from `hex_stack_top` through
// `next_in_hex`, at most 9 units, up to the first unit that is not alive.
#pragma once

#include "world/world.h"

struct hex_stack_units {
    int units[STACK_WALK_LIMIT];
    int count = 0;

    const int* begin() const { return units; }
    const int* end() const { return units + count; }
};

// Empty off the map. A link back to a unit already walked ends the walk.
hex_stack_units walk_hex_stack(const World& w, int x, int y);
