// The order in which the computer opponent moves its formations and, inside a
// formation, gives its units their objectives; and the small measures of
// formations, hexes and units that its later steps share.
#pragma once

#include "opponent/state.h"
#include "world/world.h"

// Queues. The keys are the sort keys; ties keep formation and slot order.
int po_formation_key(const World& w, int force, int formation);
int compare_po_formations(const World& w, int a, int b);  // formations of the current force
void build_po_formation_queue(World& w);
// Outside transport support units first; in air or sea transport the others first.
int po_unit_key(const World& w, int unit);
int compare_po_units(const World& w, int a, int b);
void build_po_unit_queue(World& w);  // the current formation

// The first unit of the formation alive on the map, in slot order; NO_UNIT when none.
int first_live_formation_unit(const World& w, int force, int formation);

// Measures
objective_triple get_formation_centre(World& w, int force, int formation);
int get_hex_stack_rating(World& w, int x, int y, int kind);  // kind 0 ground, 1 naval, 2 all
int get_po_distance(const World& w, int x1, int y1, int x2, int y2);
int get_local_strength(World& w, int force, int x, int y, int kind);
int find_last_objective_index(const World& w);  // the current formation
int find_last_objective_index(const World& w, int force, int formation);
int is_formation_away_from_last_objective(const World& w);
int is_naval_formation(const World& w, int force, int formation);
int has_airborne_units(const World& w, int force, int formation);
int is_formation_at_sea(const World& w, int force, int formation);
int is_cut_off_airborne_formation(const World& w, int force, int formation);
int is_hex_enemy_owned(const World& w, int x, int y);
int is_hex_friendly_owned(const World& w, int x, int y);
int is_unit_tardy_for_assault(const World& w, int unit);
objective_triple find_rail_repair_hex(World& w, int unit);
