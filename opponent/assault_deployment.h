// From which hex the current unit assaults, whether it joins an assault next to its
// objective, and spreading out to avoid crowding. Each takes the objective in and out.
#pragma once

#include "opponent/state.h"
#include "world/world.h"

int plan_assault_move(World& w, objective_triple& target);
int deploy_for_specific_assault(World& w, objective_triple& target);
int deploy_for_assault_near(World& w, objective_triple& target);
int deploy_to_avoid_concentration(World& w, objective_triple& target);
