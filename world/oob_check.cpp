/*
 * Marks the units listed by formations of their own force, returns 0 at the first live unit left
 * unmarked, and only then looks for a live formation in each force, the one test whose failure can
 * lead to loading a scenario.
 */
#include "world/oob_check.h"

#include <bitset>

#include "world/loader.h"
#include "world/oob.h"

int is_order_of_battle_complete(World& w, int offer_open)
{
    // Units named by a formation of their own force, in one pass over the lists.
    std::bitset<MAX_UNITS> in_formation;
    for (int force = 0; force < FORCE_COUNT; ++force)
        for (const formation_record& f : w.formations[force])
            for (int32_t u : f.units)
                if (get_unit_side(u) == force)
                    in_formation.set(std::size_t(u));
    for (int u = 0; u < MAX_UNITS; ++u)
        if (is_unit_alive(w, u, 0) && !in_formation.test(std::size_t(u)))
            return 0;

    bool both = true;
    for (int force = 0; force < FORCE_COUNT && both; ++force) {
        bool found = false;
        for (int n = 0; n < FORMATIONS_PER_FORCE && !found; ++n)
            found = is_formation_alive(w, force, n, 0);
        both = found;
    }
    if (both)
        return 1;
    if (!offer_open)
        return 0;
    // The result tells whether the load succeeded; the loaded order of battle is not tested here.
    return load_scenario_file(w, SCENARIO_KIND_SCENARIO) ? 1 : 0;
}
