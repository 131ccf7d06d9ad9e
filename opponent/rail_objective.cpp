#include "opponent/rail_objective.h"

// Stand-ins until the rules land: every unit keeps its hex.

objective_triple find_rail_objective(World& w, int mode)
{
    (void)mode;
    return own_hex_objective(w, w.current_unit);
}
