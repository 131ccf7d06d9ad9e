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

// First slot with x = 999; 36 when all are used.
int find_free_supply_point(const World& w, int force);
// The slot becomes unused; nothing for a force or slot out of range.
void clear_supply_point(World& w, int force, int slot);
// The deployment editor's "Place Supply": removes the point at (x, y) from every
// slot holding it, or puts it into the first free slot (none when all are used).
int toggle_supply_point(World& w, int x, int y, int force);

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

// Supply bands in hex_cell.supply_reach: two bits per band, force 0 the even bit.
inline constexpr uint8_t supply_band_bit(int band, int force) { return uint8_t((1u << (2 * (band - 1))) << force); }

// The force's rail, air and sea capacity left plus the transport items of its
// units that may carry, x 15 per item it holds.
int get_transport_supply_bonus(const World& w, int force);
// What the enemy's interdiction takes off the supply capability, in percent (at most 50).
int get_interdiction_supply_loss(int interdiction);
int get_effective_supply(const World& w, int force, int interdiction);
int get_supply_consumption(const World& w);
void consume_unit_supply(World& w, int unit);

// Turn steps
// Rebuilds the force's four bands and in-supply bits, showing 11 progress icons.
// Each fill clears and collects only its own rectangle.
void compute_supply_reach(World& w, int force);
// The same by the straightforward reading: a whole-map clear and a sweep fill from
// every source, a whole-map collect after each. The same bits as the fast one.
void compute_supply_reach_reference(World& w, int force);
// The supply phase of turn processing: the bands of both forces, the units'
// supplied flags, the air supply of the cut-off units and every unit's gain.
void process_turn_supply(World& w);
// The gain 1..50 the supply phase gives a live on-map unit as its hex's bands and
// its supplied flag stand; air_supply is its force's air supply A. 0 for any other unit.
int get_unit_supply_gain(const World& w, int unit, int air_supply);
void recover_readiness(World& w);
