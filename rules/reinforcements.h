// Reinforcement arrival: units released by their turn or by a fired event come on
// the map at or near their entry hex, by rules that depend on what kind of unit
// each is; a unit that finds no place waits for the next turn processing.
#pragma once

#include "world/world.h"

// The turn-processing step: event releases, then each force's due units in index order.
void process_reinforcements(World& w);
// Places one due unit; 1 when it arrived.
int arrive_reinforcement(World& w, int force, int unit);
// The hex the unit would arrive at, searched ring by ring from its entry hex; 0 when
// none. The reference scans the whole square at every distance; the ring-only scan
// tests each hex once, in the same order, and finds the same hex.
int find_reinforcement_hex(const World& w, int unit, int& x, int& y);
int find_reinforcement_hex_reference(const World& w, int unit, int& x, int& y);
