// Command and control: how closely two units' commands coordinate, the turn-start
// command check of every formation and the recovery of unit status and orders.
#pragma once

#include "world/world.h"

// 0 full coordination (same formation, or a scope that covers the pair), 1 or 2
// looser; 2 when either unit has no items.
int get_command_coordination(const World& w, int a, int b);
// The same with the units' formations already looked up (400 for none).
int get_command_coordination_in(const World& w, int a, int b, int formation_a, int formation_b);
// Per unit index, the lowest formation of its force that lists it; 400 for none.
// Equal to get_unit_formation for every unit, in one pass over the formations.
struct unit_formations {
    int16_t of[MAX_UNITS];
    int operator[](int unit) const { return unit >= 0 && unit < MAX_UNITS ? of[unit] : NO_FORMATION; }
};
void collect_unit_formations(const World& w, unit_formations& out);

// The turn-processing step: every formation's orders and status, then every
// on-map unit's recovery, in index order.
void check_command_and_control(World& w);
// Only for a formation with a live unit on the map.
void update_formation_command(World& w, int force, int formation);
int is_formation_activated(const World& w, int force, int formation);
// 1 passes, 0 fails. Consumes the members' failed-loss-check marks. Draws: the
// shock roll unless a member is at sea; after turn 0 one 1..n against the failed
// members, then one 1..100 against the command value while still undecided.
int check_formation_command(World& w, int force, int formation);
// Draws one 1..100 for a Reorganizing unit only with the Command & Control option on.
void recover_unit_status(World& w, int unit);
