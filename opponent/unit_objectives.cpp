#include "opponent/unit_objectives.h"

// Stand-ins until the rules land: every unit keeps its hex.

objective_triple select_unit_objective(World& w) { return own_hex_objective(w, w.current_unit); }

objective_triple select_ground_objective(World& w) { return own_hex_objective(w, w.current_unit); }

int execute_unit_objective(World& w, int x, int y, int value)
{
    (void)w;
    (void)x;
    (void)y;
    (void)value;
    return 0;
}
