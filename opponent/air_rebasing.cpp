#include "opponent/air_rebasing.h"

// Stand-ins until the rules land: every unit keeps its hex.

int rate_air_base(World& w, int unit, int x, int y)
{
    (void)w;
    (void)unit;
    (void)x;
    (void)y;
    return 0;
}

void rebase_air_unit_forward(World& w, int unit)
{
    (void)w;
    (void)unit;
}

objective_triple rebase_air_unit(World& w) { return own_hex_objective(w, w.current_unit); }
