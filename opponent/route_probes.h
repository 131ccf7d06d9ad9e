// Reading back the route the last planner left in the shared list: where the
// current unit should stop, whether the route starts at the unit, and the
// approach step towards an objective. Nothing here moves a unit; only
// approach_objective plans (through can_reach_hex and plan_route).
#pragma once

#include "opponent/state.h"
#include "world/world.h"

enum : int {
    ROUTE_STOP_LAST_PASSABLE = 0,  // the last passable step before an enemy or impassable one
    ROUTE_STOP_TOUCHING_ENEMY = 1,
    ROUTE_STOP_HELD_BY_ENEMY = 2,
    ROUTE_STOP_BEFORE_FRONT = 3,
};

objective_triple get_route_stop(const World& w, int mode);
// The same of a route table other than the shared one.
objective_triple get_route_stop(const World& w, const route_step* route, int mode);
int route_begins_at_unit(const World& w);
int approach_objective(World& w, objective_triple& target);
// Next to an enemy unit, held by the enemy, or not owned by the current force.
int is_front_hex(const World& w, int x, int y);
