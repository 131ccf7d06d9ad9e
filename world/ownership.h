// Hex ownership and the per-turn marks, objective values, the formations'
// objective lists with their deployment-editor actions, and reentry points.
#pragma once

#include "world/world.h"

// Ownership and marks; 0 for a hex off the map.
int get_hex_owner(const World& w, int x, int y);
int set_hex_owner(World& w, int x, int y, int force);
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

// Objective lists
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
