// Where the current unit should go by rail: whether a unit on the map should
// start a rail move (modes 0 strict, 1 looser) and where a unit already on the
// rails should go (mode 2). x 999 means no rail objective.
#pragma once

#include "opponent/state.h"
#include "world/world.h"

enum : int {
    RAIL_OBJECTIVE_STRICT = 0,
    RAIL_OBJECTIVE_LOOSE = 1,
    RAIL_OBJECTIVE_IN_TRANSPORT = 2,
};

objective_triple find_rail_objective(World& w, int mode);
