// Supply: the table of supply points, the four supply bands each force's network
// gives the hexes, the supply phase and readiness step of turn processing, and the
// small supply and headquarters queries other rules ask.
#pragma once

#include "world/world.h"

inline constexpr int NO_SUPPLY_POINT = SUPPLY_POINTS_PER_FORCE;

// Supply points
// 1 when a slot of the force holds (x, y) and, in the game, the force owns the hex.
int is_supply_point(const World& w, int x, int y, int force);
// The slot of the force's owned point nearest by effective distance (the first on
// a tie); 36 when none.
int find_nearest_supply_point(const World& w, int x, int y, int force);

// Queries
// 1 on a land hex in the force's supply network (as the last supply phase left it).
int is_hex_supplied(const World& w, int x, int y, int force);
int is_same_command(const World& w, int a, int b);
// 1 when a live on-map unit has a Headquarters of full coordination among the
// first 9 units of the stack at (x, y).
int has_command_hq_in_hex(const World& w, int unit, int x, int y);
// has_command_hq_in_hex for the unit's own hex or one of its six neighbours.
int is_next_to_command_hq(const World& w, int unit);
// The hex of the force's nearest on-map Headquarters of full coordination (the
// lowest unit index on a tie); (999, 999) when none or the unit is off the map.
void find_nearest_command_hq(const World& w, int unit, int& x, int& y);
