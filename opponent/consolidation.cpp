#include "opponent/consolidation.h"

// Stand-ins until the rules land: every unit keeps its hex.

objective_triple find_consolidation_objective(World& w, int orders)
{
    (void)orders;
    return own_hex_objective(w, w.current_unit);
}
