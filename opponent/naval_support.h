// The objective of a naval unit of the computer opponent: a ground unit at sea
// it can join, or a station within its range band of the first formation
// objective that is not secure.
#pragma once

#include "opponent/state.h"
#include "world/world.h"

objective_triple find_naval_support_objective(World& w);
// The plain reading: every deep-water or anchorage station of the band is tested
// for reach. The fast search tests reach only where the score could still win;
// both give the same objective, draws and final route.
objective_triple find_naval_support_objective_reference(World& w);
