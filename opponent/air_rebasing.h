// Air bases of the computer opponent: their rating for an air unit, moving the
// unit forward to a better one or back from an insecure one, and the ring order
// in which the hexes round a centre are searched.
#pragma once

#include <vector>

#include "opponent/state.h"
#include "world/geometry.h"
#include "world/world.h"

int rate_air_base(World& w, int unit, int x, int y);
void rebase_air_unit_forward(World& w, int unit);
// The same choice made by rescanning the whole square for every ring.
void rebase_air_unit_forward_reference(World& w, int unit);
objective_triple rebase_air_unit(World& w);

// The hexes on the map at effective distance lo..hi from (x, y), nearer rings
// first; within a ring in block order (columns ascending, rows ascending). One
// pass over the square, bucketed by distance.
std::vector<hex_pos> collect_ring_hexes(const World& w, int x, int y, int lo, int hi);
// The same list, ring by ring, each ring's whole block scanned for the hexes at
// exactly its distance.
std::vector<hex_pos> collect_ring_hexes_reference(const World& w, int x, int y, int lo, int hi);
