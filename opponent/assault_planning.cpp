#include "opponent/assault_planning.h"

// Stand-ins until the rules land: every unit keeps its hex.

void optimise_formation_assaults(World& w) { (void)w; }

void concentrate_po_assaults(World& w) { (void)w; }

void set_up_secondary_assaults(World& w) { (void)w; }

int try_new_adjacent_assault(World& w, int unit)
{
    (void)w;
    (void)unit;
    return 0;
}
