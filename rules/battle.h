// Battle resolution: one entry of the battle list fought out as a bombardment, an
// atomic strike or an assault in rounds of fire, with the lists of the units taking
// part, the engaged-side marks, the report and the urban damage of heavy fighting.
// The strength sums of both sides are combat support's (rules/combat_support.h).
#pragma once

#include "world/world.h"

// side: the attacking force (`current_force`).
void resolve_battle(World& w, int battle, int side);
// fill 1 lists the units afresh and answers their items; fill 0 answers the items
// the listed units (and the defenders' split-off parts) still hold.
int collect_battle_attackers(World& w, int battle, int fill);
int collect_battle_defenders(World& w, int battle, int fill);
void mark_engaged_sides(World& w, int battle);
