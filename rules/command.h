// Command and control: how closely two units' commands coordinate, the turn-start
// command check of every formation and the recovery of unit status and orders.
#pragma once

#include "world/world.h"

// 0 full coordination (same formation, or a scope that covers the pair), 1 or 2
// looser; 2 when either unit has no items.
int get_command_coordination(const World& w, int a, int b);
