// Movement execution: the one step by which a unit enters an adjacent hex in play
// (points, wear, the combat on the way, capture, spotting, the replay entry), the
// player's move order along the planned route, whether a hex can be reached this
// turn, and the small services of a move (attrition, contact marks, carriers).
#pragma once

#include <cstdint>
#include <string>

#include "world/world.h"

enum move_kind : int {
    MOVE_KIND_RETREAT = 0,
    MOVE_KIND_ORDERED = 1,
    MOVE_KIND_FOLLOW = 2,
    MOVE_KIND_ADVANCE = 3,
};

// 1 once the movement sound of the current order has played; orders clear it.
int32_t& move_sound_played();

// One step of the unit to the adjacent (x, y). reserved is not read (callers pass
// 1); arrive 1 when (x, y) is the goal, which lands air- and sea-transported units.
// 1 only when a sea landing turned into an assault, else 0. A refused step changes
// nothing.
int move_unit_step(World& w, int unit, int x, int y, int kind, int reserved, int arrive);

// The move order of `current_unit` (alone or with its stack, as the player picks)
// along the planned route to (x, y). A computer-played force moves its unit alone
// and is asked nothing.
void order_move(World& w, int x, int y);

// Plans the unit's route to (x, y) into `w.route`: 1 when it gets there this turn.
int can_reach_hex(World& w, int unit, int x, int y);

// Puts an on-map unit on top of the stack of (x, y) and marks enemy contact
// around it; no cost, no checks.
void move_unit_to_hex(World& w, int unit, int x, int y);

// The effect number (sound service) and its waveform name for a movement class.
int get_movement_sound_effect(int movement_class);
std::string get_movement_sound_name(int movement_class);

// Wear of a step that spent `points` of `points_left` (classes 1..4 in play).
// Draws 0..4, then per slot 1..100 and, below the count, 0..2.
void apply_movement_attrition(World& w, int unit, int points, int movement_class, int points_left);

// UNIT_FLAG_ENEMY_CONTACT on the first 9 units of every neighbouring stack of the force.
void mark_enemy_contact_around(World& w, int x, int y, int force);

// Before an air transport: armour and surplus transport go back to the pool.
void load_for_air_transport(World& w, int unit);
// The last step of a sea-transported unit; 1 when it became an assault order.
int land_from_sea(World& w, int unit, int x, int y);
// Up to n carrier air units of the stack at (x0, y0) follow their carrier to (x1, y1).
void move_carrier_aircraft(World& w, int n, int x0, int y0, int x1, int y1);

// Selects the next unit of `current_force` on the map; when none is left the
// scenario ends (game_over, the "End Scenario" box for a player, ScenarioEnded).
void select_next_deployed_unit(World& w);
// Selects the hex of `current_unit` when it stands on the map.
void select_current_unit_hex(World& w, int redraw);

// Whether the unit's formation is ready (status 1). A unit that belongs to no
// formation has none to wait for and counts as ready.
int is_unit_formation_ready(const World& w, int unit);
