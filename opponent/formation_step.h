// One formation's step of a computer move: orders, embarkation and division, the move
// loop of its units.
#pragma once

#include "opponent/state.h"
#include "world/world.h"

void move_po_formation(World& w, int formation);
int has_air_transport_objective(World& w, int unit);
void embark_formation_by_sea(World& w);
void embark_formation_by_rail(World& w);
