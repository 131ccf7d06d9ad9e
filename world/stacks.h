// Hex stacks: a singly linked list per hex, headed by `hex_stack_top` and linked
// through `next_in_hex` (4000 ends it). Reading, counting, placing and removing
// units, reordering and selecting, air basing, and the repair of broken links.
#pragma once

#include "world/world.h"

// The stack of a hex as the rules walk it: from the top through `next_in_hex`, at
// most 9 units, up to the first that is not alive; a link back to a unit already
// walked ends it too.
struct hex_stack_units {
    int units[STACK_WALK_LIMIT];
    int count = 0;

    const int* begin() const { return units; }
    const int* end() const { return units + count; }
};
hex_stack_units walk_stack(const World& w, int top);
// Empty off the map.
hex_stack_units walk_hex_stack(const World& w, int x, int y);

// Reading stacks
int get_hex_top_unit(const World& w, int x, int y);
// Lowest alive unit inside the map bounds whose next link is `unit`; `unit` when none.
int get_unit_above(const World& w, int unit);
// The top of the stack holding `unit`. Links that never reach the hex's top are
// broken: the game is saved as "pu_debug" and the program ends through the
// fatal service; when that returns, `unit` is answered.
int get_stack_top(World& w, int unit);
// Units in the walk of the hex whose top matches the filter (0 force 1,
// 1 force 2, 3 either; anything else 0).
int count_hex_stack(const World& w, int x, int y, int filter);
int is_hex_enemy_occupied(const World& w, int x, int y, int unit);

// Air basing and carriers
int get_carrier_capacity(const World& w, int x, int y, int force);
int count_naval_units_in_hex(const World& w, int x, int y);
int count_carrier_air_units(const World& w, int x, int y, int limit);
int count_airfield_air_units(const World& w, int x, int y);
int can_air_unit_use_airfield(const World& w, int x, int y, int check, int unit);
int can_air_unit_base_at(const World& w, int x, int y, int check, int unit);

// Placing and removing
int can_place_unit_at(const World& w, int x, int y, int unit);
int place_unit_in_hex(World& w, int x, int y, int unit);  // 0, silently, when can_place_unit_at refuses
// The player's deployment: place_unit_in_hex, with the "Deployment" box on refusal.
int deploy_unit_command(World& w, int x, int y, int unit);
void remove_unit_from_hex(World& w, int unit);
void take_unit_off_map(World& w, int unit, int on_map_only);
// Deployment's Place Unit: the unit, when alive off the map, goes to the hex (as
// place_unit_in_hex allows) and the next one of its force still off the map becomes
// current. 1 when it was placed.
int place_unit_and_advance(World& w, int x, int y, int unit);
// The next live unit of the force after `unit` that is off the map becomes current (with its
// formation when it has one) and the unit panel is refreshed; none: `unit` stays current.
void select_next_undeployed_unit(World& w, int unit);
// Deployment's Remove Unit: the hex's top unit, when alive on the map, leaves it (selected
// again in deployment); the hex is redrawn. 1 when a unit was taken off.
int remove_top_unit_at(World& w, int x, int y);
// Takes every unit of the force off the map and frees the force's objectives: all at once
// (every stack of the map emptied), or one by one (unlinked, the old hexes redrawn; in
// deployment the last one taken off is selected), after which stacks still naming a unit of
// the force are cleared. Answers how many such stacks there were; asks nothing.
int remove_all_units_of_force(World& w, int force, int one_by_one);

// Reordering and selecting
void bring_unit_to_stack_top(World& w, int unit, int redraw);
int rotate_hex_stack(World& w, int x, int y, int redraw);
int can_rotate_hex_stack(const World& w, int x, int y);
void select_unit(World& w, int unit, int show);
int can_select_unit(const World& w, int unit);
int cycle_hex_stack_at(World& w, int x, int y);

// Search and repair
// The smallest ring 1..radius holding a stack top of the force at effective distance exactly
// that ring; radius when none (and radius itself below 1). With live_only a top counts only
// when it is a live unit.
int find_nearest_unit_distance(const World& w, int x, int y, int force, int radius, int land_only, int live_only = 0);
int check_unit_location(World& w, int unit);
// Only in the force editor and deployment mode; answers the units corrected.
int repair_unit_locations(World& w);
