// Rail, air and sea transport: who may board and land, the transport weight a unit
// takes from its force's capacity and gives back, the engineers' bridge and rail
// work, and the options of the unit report's transport box.
#pragma once

#include "world/world.h"

// Alive with status 21, 22 or 23 respectively.
int is_in_rail_transport(const World& w, int unit);
int is_in_air_transport(const World& w, int unit);
int is_in_sea_transport(const World& w, int unit);

// The transport weight: the items present of valid types; 0 for a unit not alive.
int get_unit_item_count(const World& w, int unit);

int can_embark_on_rail(const World& w, int unit);
int can_embark_on_sea(const World& w, int unit);
int can_embark_on_air(const World& w, int unit);
// Boarding: the caller has tested the matching can_embark_on_*.
void embark_on_rail(World& w, int unit);
void embark_on_air(World& w, int unit);
void embark_on_sea(World& w, int unit);

int can_disembark_unit(const World& w, int unit);
// release not 0 gives the unit's weight back to its force.
void disembark_unit(World& w, int unit, int release);
void release_transport_capacity(World& w, int unit);

int can_destroy_bridge(const World& w, int unit);
// With test set only whether an attempt is possible; else the attempt (one draw
// 1..100), which spends the unit's points. 1 when the caller repairs.
int try_repair_bridge(World& w, int unit, int test);
int try_repair_rail(World& w, int unit, int test);

enum transport_option : int {
    TRANSPORT_OPTION_NONE = 0,
    TRANSPORT_OPTION_DISEMBARK = 1,
    TRANSPORT_OPTION_BOARD_TRAIN = 2,
    TRANSPORT_OPTION_BOARD_AIRCRAFT = 3,
    TRANSPORT_OPTION_BOARD_SHIPS = 4,
};
extern const char transport_option_names[5][17];

struct transport_option_list {
    int options[3] = {0, 0, 0};
    int count = 0;
};
// The options of the transport box, in the box's order.
transport_option_list list_transport_options(const World& w, int unit);
// The unit report's action for an option.
void apply_transport_option(World& w, int unit, int option);
