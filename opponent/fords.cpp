#include "opponent/fords.h"

// Stand-ins until the rules land: every unit keeps its hex.

objective_triple find_needed_ford_hex(World& w, int major)
{
    (void)major;
    return own_hex_objective(w, w.current_unit);
}
