// The landing hex of a unit of the computer opponent carried by air: near the
// first objective its formation does not own yet, or an airfield at the most
// advanced owned objective once every objective is owned.
#pragma once

#include "opponent/state.h"
#include "world/world.h"

objective_triple find_air_transport_objective(World& w, int unit);
// The plain reading: every land hex of the rings is tested for reach. The fast
// search tests reach only where the score could still win; both give the same
// objective, draws and final route.
objective_triple find_air_transport_objective_reference(World& w, int unit);

// The last passable stop of the route just planned for the unit, read as if it
// were the current unit (the probes plan for units that need not be).
objective_triple route_stop_of(World& w, int unit);
