// The assault phase: at the end of a force's turn its planned attacks are gathered
// into the battle list, ordered by priority, fought from the lowest priority up,
// every order is reset, the time they took is charged to the force's units, and a
// roll decides whether the force may go on with what is left of its turn.
#pragma once

#include "world/world.h"

// Tenths of the turn already used by the attacking force (not saved).
inline int32_t& turn_time_used(World& w) { return w.turn_time_used; }

// 1 when `current_force` may go on with its turn, 0 when its turn is over (also
// when it had no attack orders).
int resolve_all_assaults(World& w);
int get_battle_start_time(const World& w, int x, int y);
int get_attack_time_used(const World& w, int x, int y, int skip_x, int skip_y);
int get_battle_priority(World& w, int battle);
int get_battle_command_friction(const World& w, int battle);
int compare_battle_priority(const battle_entry& a, const battle_entry& b);
