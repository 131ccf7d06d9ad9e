#include "opponent/positions.h"

// Stand-ins until the rules land: every unit keeps its hex.

objective_triple find_rear_position(World& w, int formation, int mode)
{
    (void)formation;
    return mode == 2 ? NO_OBJECTIVE : own_hex_objective(w, w.current_unit);
}

int has_rear_position(World& w)
{
    (void)w;
    return 0;
}

objective_triple find_defensive_position(World& w, objective_triple point, objective_triple rear)
{
    (void)w;
    (void)rear;
    return point;
}

objective_triple find_local_retreat_position(World& w, int radius, objective_triple rear)
{
    (void)radius;
    (void)rear;
    return own_hex_objective(w, w.current_unit);
}
