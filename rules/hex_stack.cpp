/*
 * Copies a hex's linked chain of units into a fixed array, so that callers can relink or remove
 * units while they loop over the result.
 */
#include "rules/hex_stack.h"

#include <algorithm>

#include "world/map.h"
#include "world/oob.h"

hex_stack_units walk_hex_stack(const World& w, int x, int y)
{
    hex_stack_units s;
    if (!cell_at(w, x, y))
        return s;
    for (int u = w.hex_stack_top[hex_index(x, y)]; s.count < STACK_WALK_LIMIT && is_unit_alive(w, u, 0);
         u = w.units[u].next_in_hex) {
        if (std::find(s.begin(), s.end(), u) != s.end())
            break;
        s.units[s.count++] = u;
    }
    return s;
}
