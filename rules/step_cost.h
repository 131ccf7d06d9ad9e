// Step cost: the price in movement points of one step of one unit, the road,
// rail and escarpment tests it is built from, and the neighbourhood predicates
// (zone of control, adjacency to a force, who holds a hex).
#pragma once

#include "world/world.h"

// 1..3: the vehicles of the hex's stack and of the mover (4000 for none), in
// multiples of the stacking limit, when at least two units carry vehicles.
int get_road_congestion(const World& w, int x, int y, int unit);

// The hexside bit (N 1 .. NW 32) of (x1, y1) that faces the adjacent (x0, y0);
// 0 when the hexes are not adjacent.
int get_facing_hexside(int x1, int y1, int x0, int y0);

// The visibility bits through which a force knows what a hex holds: 5, 10, or 0.
int sighting_mask(int force);

// 0, or the price of a road step into (x1, y1); the target comes first.
int get_road_step_cost(const World& w, int x1, int y1, int x0, int y0, int unit, int congestion, int movement_class);
// 0 for a unit not of the rail class, 1 along intact rail facing the source, else 255.
int get_rail_step_cost(const World& w, int x1, int y1, int x0, int y0, int unit);

int crosses_hexside_feature(const World& w, int x0, int y0, int x1, int y1, int feature);
int crosses_escarpment(const World& w, int x0, int y0, int x1, int y1);
int crosses_major_escarpment(const World& w, int x0, int y0, int x1, int y1);
int is_land_movement_class(int movement_class);

int is_in_zone_of_control(const World& w, int x, int y, int force, int mask);
int is_adjacent_to_side(const World& w, int x, int y, int force);
int is_hex_held_by(const World& w, int x, int y, int force);

// The price of the step (x0, y0) -> (x1, y1): 1..253 points, 254 (ROUTE_ENEMY_HEX)
// an attack on a known enemy stack, 255 (ROUTE_IMPASSABLE) impossible. Class 0
// takes the unit's own class. Pure: reads the tables, writes and draws nothing.
int get_step_cost(const World& w, int x0, int y0, int x1, int y1, int unit, int check_enemy, int movement_class,
                  int recon_strength);
