// The objective of a unit of the computer opponent carried by sea: a transit
// point from which its formation's target is reached overland when water cuts
// it off, or under forward orders the formation's next open objective. x 999
// means none.
#pragma once

#include "opponent/state.h"
#include "world/world.h"

objective_triple find_seaborne_objective(World& w, int unit);
// The plain reading: one overland fill for every reach question. The fast
// search labels the overland areas once per call; both give the same objective,
// draws and route.
objective_triple find_seaborne_objective_reference(World& w, int unit);
