// Air strikes and reaction fire: the enemy's aircraft striking a ground mover on
// interdiction, catching an air-transported unit, and the reaction of the enemy's
// units next to a hex that a unit leaves. The fire sums here have side effects
// (proficiency reveals, supply and readiness, air engagements): call them only
// where the rules fire, never from planning or the screens.
#pragma once

#include "world/world.h"

// Air missions are air units' statuses.
enum : int { AIR_MISSION_INTERDICTION = 3, AIR_MISSION_AIR_SUPERIORITY = 4, AIR_MISSION_COMBAT_SUPPORT = 5 };

// reference scans every unit of the force; otherwise only the units that can take
// part are visited, in the same (index) order, with the same results and draws.
int sum_air_fire_on_hex(World& w, int force, int x, int y, int target, int mission, bool reference = false);
int get_adjacent_reaction_strength(World& w, int force, int x, int y, int kind, bool reference = false);

int sum_adjacent_recon_strength(const World& w, int x, int y, int force);
int get_reaction_screen_value(const World& w, int x, int y, int force);
int get_adjacent_mean_allowance(const World& w, int x, int y, int force);
// filter 0 force 1, 1 force 2, 3 either.
int is_hex_held_by_other(const World& w, int x, int y, int force_filter, int unit);

void air_interdiction_strike(World& w, int unit, int x, int y, int movement_class);
// 1 when the unit is still alive.
int intercept_air_transport(World& w, int unit, int x, int y, bool reference = false);
int roll_air_interdiction(World& w, int unit, int movement_class, int kind, int x, int y);
// 0 when the step from (x0, y0) to (x1, y1) is stopped, else 1.
int reaction_fire(World& w, int unit, int movement_class, int kind, int x0, int y0, int x1, int y1, int cost,
                  int points_left, bool reference = false);
