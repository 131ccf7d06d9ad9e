// Hex ownership and the per-turn marks, objective values, the formations'
// objective lists with their deployment-editor actions, and reentry points.
#pragma once

#include <cstdint>
#include <vector>

#include "world/world.h"

// Ownership and marks; 0 for a hex off the map.
int get_hex_owner(const World& w, int x, int y);
int set_hex_owner(World& w, int x, int y, int force);
// The editor's change of owner: only the owner bit, never the capture rule (entrenchment,
// rail damage, marks). 1 when the owner changed; 0 for a hex off the map or a bad force.
int assign_hex_owner(World& w, int x, int y, int force);
// Toggle Ownership of deployment: a hex whose top unit is alive on the map goes to that
// unit's force, any other hex changes owner; the hex is redrawn when it changed.
// 1 when the owner changed.
int toggle_hex_ownership_at(World& w, int x, int y);
int is_hex_captured_this_turn(const World& w, int x, int y);
int has_force_attacked_hex(const World& w, int x, int y, int force);
int mark_hex_attacked_by(World& w, int x, int y, int force);

// Objective lookups
int get_hex_objective_value(const World& w, int x, int y);
// Highest slot 0..38 of the formation holding the hex; 39 when none.
int find_formation_objective_slot(const World& w, int x, int y, int force, int n);
// The first formation holding the hex; slot 39 (force and n untouched) when none.
void find_objective_holder(const World& w, int x, int y, int& force, int& n, int& slot);
int is_objective_hex(const World& w, int x, int y);
// Every hex inside the arrays that some formation holds as an objective, by hex_index: the
// whole map's answers of find_objective_holder in one pass over the objective lists.
std::vector<bool> find_objective_hexes(const World& w);

// Automatic ownership: every land hex goes to the force of its live top unit, otherwise to
// the force whose live stack tops are nearest by effective distance within R = 3/2 of the
// larger map bound (a tie, or no unit within R, gives the first force). Water keeps its owner.
// The plain reading, one hex at a time by the ring search (2 for a hex that keeps its owner):
int get_auto_owner(const World& w, int x, int y);
// The same for the whole map at once, from one distance field per force; indexed by
// hex_index, 2 where the owner is kept.
std::vector<uint8_t> compute_auto_ownership(const World& w);
// Gives every land hex its automatic owner (owner bits only); answers the hexes changed.
int apply_auto_ownership(World& w);

// Objective lists
// The lowest free objective slot of the formation; 39 when all are used (or no formation).
int find_free_objective_slot(const World& w, int force, int n);
int has_free_objective_slot(const World& w, int force, int n, int ignored);
int has_objective_gap(const World& w, int force, int n);
void insert_objective_slot(World& w, int force, int n, int slot);
void compact_objectives(World& w, int force, int n);
void compact_all_objectives(World& w);
void schedule_unplaced_units_at(World& w, int force, int n, int x, int y);

// Deployment editor actions
int place_objective_at(World& w, int x, int y, int force, int n);
// 1 remove, 2 insert, 3 sequence, 4 abort, 0 dismissed.
int show_objective_menu(const World& w, int force, int n, int ignored);
int edit_objective_value_at(World& w, int x, int y);
int toggle_reentry_point(World& w, int x, int y);
