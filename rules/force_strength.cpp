/*
 * Adds up one force's anti-personnel strength over its block of unit slots, in 64 bits until the
 * final clamp.
 */
#include "rules/force_strength.h"

#include <algorithm>
#include <cstdint>

#include "world/oob.h"
#include "world/strength.h"

int sum_force_strength(const World& w, int force, int context)
{
    if (force != 0 && force != 1)
        return 0;
    const int on_map = context == STRENGTH_CONTEXT_RAW ? 0 : 1;
    int64_t sum = 0;
    // Each unit is rounded before adding: 99 gives 0, 100 gives 1.
    for (int u = first_unit_of_force(force); u < first_unit_of_force(force) + UNITS_PER_FORCE; ++u)
        if (is_unit_alive(w, u, on_map))
            sum += (int64_t(get_unit_strength(w, u, STRENGTH_ANTI_PERSONNEL, context, 1)) + 100) / 200;
    return int(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}
