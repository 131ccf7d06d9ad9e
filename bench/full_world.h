// A full order of battle for benchmarks: all 4000 units alive in stacks of 9, the
// forces on opposite halves of the map.
#pragma once

#include <memory>

#include "world/reset.h"
#include "world/world.h"

inline std::unique_ptr<World> make_full_order_of_battle()
{
    auto w = make_world();
    reset_scenario(*w);
    for (int u = 0; u < MAX_UNITS; ++u) {
        unit_record& r = w->units[u];
        r.equipment[0] = {1, 10, 10};
        int slot = u % UNITS_PER_FORCE / 9;
        int x = (u / UNITS_PER_FORCE) * 150 + slot % 150, y = slot / 150 * 2;
        r.x = x;
        r.y = y;
        r.status = UNIT_STATUS_MOBILE;
        int16_t& top = w->hex_stack_top[hex_index(x, y)];
        r.next_in_hex = top;
        top = int16_t(u);
    }
    return w;
}
