// The two lasting marks of an atomic attack on a hex: its urban terrain ruined,
// the hex contaminated. Each is told as a combat message and a news line.
#pragma once

#include <string>

#include "world/world.h"

// The first named label standing on the hex; empty when none.
std::string place_name_at(const World& w, int x, int y);

// Dense urban and urban become their ruins; nothing happens to a hex without them.
void ruin_urban_hex(World& w, int x, int y);
void contaminate_hex(World& w, int x, int y);
