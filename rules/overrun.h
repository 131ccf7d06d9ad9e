// Overrun and air landings: an attack made on the move against an adjacent weak
// stack, the break of its defenders, and the last step of an air-transported unit
// with its landing losses, its scatter and the airborne assault on an enemy stack.
#pragma once

#include "world/world.h"

// Modes of try_overrun.
enum : int { OVERRUN_GROUND = 0, OVERRUN_AIRBORNE = 1, OVERRUN_PASSIVE = 2 };

// The readiness a landing never takes a unit below.
inline constexpr int LANDING_READINESS_FLOOR = 33;

// 1 when the enemy stack in the adjacent (x, y) was cleared; the attacker is not
// moved. An attacker killed by the airborne return fire fails.
int try_overrun(World& w, int unit, int x, int y, int mode);
// 1 when (x, y) is empty afterwards.
int resolve_overrun_defenders(World& w, int x, int y, int mode);

// The last step of an air-transported unit into (x, y) from the hex it stands in.
void land_air_transported_unit(World& w, int unit, int x, int y);
// (ox, oy): the hex the landing step started from.
void airborne_assault(World& w, int unit, int x, int y, int ox, int oy);
void scatter_landed_unit(World& w, int unit, int old_x, int old_y);
// One 1..100 draw per item of every slot.
void apply_landing_losses(World& w, int unit, int x, int y);
