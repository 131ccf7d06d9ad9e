#include "opponent/reserve_locations.h"

// Stand-ins until the rules land: every unit keeps its hex.

objective_triple find_reserve_location(World& w, int mode, objective_triple centre, objective_triple reference)
{
    (void)w;
    (void)mode;
    (void)reference;
    return centre;
}

int is_assault_strong_enough(World& w, int x, int y)
{
    (void)w;
    (void)x;
    (void)y;
    return 0;
}

objective_triple find_expand_objective(World& w) { return own_hex_objective(w, w.current_unit); }
