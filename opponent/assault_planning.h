// Assault optimisation of a formation, concentration of the force's assaults and the
// secondary assaults next to them.
#pragma once

#include "opponent/state.h"
#include "world/world.h"

void optimise_formation_assaults(World& w);
void concentrate_po_assaults(World& w);
void set_up_secondary_assaults(World& w);
int try_new_adjacent_assault(World& w, int unit);
