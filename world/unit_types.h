// What a unit is: its movement class, from the equipment it holds and its
// transport status, and its unit type (the counter symbol, icon mod 128) with
// the type predicates the rules ask.
#pragma once

#include "world/helpers.h"
#include "world/world.h"

enum movement_class : int {
    MOVEMENT_CLASS_FIXED = 0,
    MOVEMENT_CLASS_NEEDS_TRANSPORT = 1,
    MOVEMENT_CLASS_FOOT = 2,
    MOVEMENT_CLASS_PART_MOTORIZED = 3,
    MOVEMENT_CLASS_MOTORIZED = 4,
    MOVEMENT_CLASS_MOTORIZED_SLOW = 5,
    MOVEMENT_CLASS_MOTORIZED_FAST = 6,
    MOVEMENT_CLASS_NAVAL = 7,
    MOVEMENT_CLASS_AIR = 8,
    MOVEMENT_CLASS_CARRIER_AIR = 9,
    MOVEMENT_CLASS_RIVERINE = 10,
    MOVEMENT_CLASS_RAIL = 11,
    MOVEMENT_CLASS_AIR_TRANSPORT = 12,
    MOVEMENT_CLASS_SEA_TRANSPORT = 13,
    MOVEMENT_CLASS_NONE = 14,
};

// The movement classes' names as the unit texts show them.
extern const char* const MOVEMENT_CLASS_NAMES[15];

inline constexpr int UNIT_TYPE_COUNT = 128;
extern const char unit_type_names[UNIT_TYPE_COUNT][19];

// The unit type 0..127, or -1 for an index outside 0..3999 or an icon word
// whose signed value is negative (a damaged file).
int get_unit_type(const World& w, int unit);

// Classes
int get_unit_class(const World& w, int unit);
int get_unit_move_group(const World& w, int unit);
int is_air_class_unit(const World& w, int unit);
int is_unit_rail_class(const World& w, int unit);
// 1 with all = 0 when any present item is fixed; with all = 1 when the unit is
// wholly fixed (or coastal or fixed artillery).
int has_fixed_weapons(const World& w, int unit, int all);

// Names and identity
text132 get_unit_type_name(int type);
text132 get_unit_type_name_of(const World& w, int unit);
int is_unit_active(const World& w, int unit);

// Type predicates
int is_hq_unit(const World& w, int unit);
int is_mountain_unit(const World& w, int unit);
int is_amphibious_unit(const World& w, int unit);
int is_ferry_engineer_unit(const World& w, int unit);
int is_railroad_repair_unit(const World& w, int unit);
int is_engineer_unit(const World& w, int unit);
int is_special_forces_unit(const World& w, int unit);
int is_glider_unit(const World& w, int unit);
int is_airborne_unit(const World& w, int unit);
int is_naval_unit(const World& w, int unit);
int is_carrier_unit(const World& w, int unit);
int is_air_unit(const World& w, int unit);
int is_carrier_air_unit(const World& w, int unit);
int is_rail_unit(const World& w, int unit);
int is_ground_unit(const World& w, int unit);
int is_ground_combat_unit(const World& w, int unit);
int is_armor_unit_type(const World& w, int unit);
int is_mobile_unit_type(const World& w, int unit);
int is_artillery_unit(const World& w, int unit);
int is_fixed_artillery_unit(const World& w, int unit);
int is_bombarding_unit(const World& w, int unit);
int is_support_unit(const World& w, int unit);
int is_ski_unit(const World& w, int unit);
int can_unit_use_bicycles(const World& w, int unit);
int can_coastal_artillery_fire_at(const World& w, int unit, int x, int y);
int has_atomic_capable_items(const World& w, int unit);

text132 get_unit_special_ability(const World& w, int unit);
