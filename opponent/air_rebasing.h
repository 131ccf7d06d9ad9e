// Air bases: their rating for an air unit, and moving the unit to a better one.
#pragma once

#include "opponent/state.h"
#include "world/world.h"

int rate_air_base(World& w, int unit, int x, int y);
void rebase_air_unit_forward(World& w, int unit);
objective_triple rebase_air_unit(World& w);
