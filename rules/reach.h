// Reachability: the flood fill that marks, in each hex's scratch byte, the hexes a
// force reaches from a start hex under one passability mode.
#pragma once

#include <cstdint>
#include <vector>

#include "world/geometry.h"
#include "world/world.h"

enum reach_mode : int {
    REACH_MODE_ANY_LAND = 0,
    REACH_MODE_ALL = 2,
    REACH_MODE_ROADS = 3,
    REACH_MODE_GOOD_GROUND = 4,
    REACH_MODE_RAIL = 5,
    REACH_MODE_OVERLAND = 6,
};

void clear_reach_marks(World& w);
// 1 when every hex of the map in use has a clear scratch byte.
bool are_reach_marks_clear(const World& w);
int is_next_to_marked_hex(const World& w, int x, int y);
int is_hex_blocked_for_reach(const World& w, int x, int y, int mode, int force);
int mark_reachable_hex(World& w, int x, int y, int force, int mode);
// Marks what (x, y) reaches; earlier marks stay. Radius 0 is the whole map.
void flood_fill_reach(World& w, int x, int y, int force, int mode, int radius);
// The fill as the sweeps until nothing changes: the same marks as flood_fill_reach.
void flood_fill_reach_reference(World& w, int x, int y, int force, int mode, int radius);
// In play: sets `reached` (one flag per hex index) on the union of the fills
// flood_fill_reach (source, force, mode, radius) makes from each source on clear
// marks (radius 0: the whole map); the scratch bytes stay as they were. One pass over
// the map for all sources; a source's own fill only where that pass leaves a hex
// undecided.
void fill_reach_from_each(World& w, const std::vector<hex_pos>& sources, int force, int mode, int radius,
                          std::vector<uint8_t>& reached);
// 1 when (x1, y1) cannot be reached overland from (x0, y0); 0 for a hex off the
// map. Leaves no marks.
int is_hex_unreachable(World& w, int x0, int y0, int x1, int y1);
// The same answer as the plain reading: clear, sweep the whole map, look, clear.
int is_hex_unreachable_reference(World& w, int x0, int y0, int x1, int y1);
