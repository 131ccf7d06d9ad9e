#include "opponent/formation_moves.h"

// Stand-ins until the rules land: every unit keeps its hex.

void move_formation_units(World& w) { (void)w; }

int plan_safe_approach(World& w, objective_triple& target)
{
    (void)w;
    (void)target;
    return 0;
}

int plan_approach(World& w, objective_triple& target)
{
    (void)w;
    (void)target;
    return 0;
}

int is_defensible_hex(World& w, int x, int y)
{
    (void)w;
    (void)x;
    (void)y;
    return 0;
}

int is_crowded_or_river_hex(World& w, int x, int y)
{
    (void)w;
    (void)x;
    (void)y;
    return 0;
}
