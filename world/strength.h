// Unit strength and rating, force shock and the strength display scale.
#pragma once

#include "world/helpers.h"
#include "world/world.h"

enum strength_kind : int {
    STRENGTH_ANTI_ARMOR = 0,
    STRENGTH_ANTI_PERSONNEL = 1,
    STRENGTH_HIGH_AA = 2,
    STRENGTH_LOW_AA = 3,
    STRENGTH_DEFENSE = 4,
    STRENGTH_BOMBARD = 5,
    STRENGTH_RECON = 6,
    STRENGTH_ENGINEERING = 7,
    STRENGTH_RAIL_REPAIR = 8,
    STRENGTH_FIGHTER = 9,
    STRENGTH_RIVER_CROSSING = 10,
    STRENGTH_BRIDGING = 11,
    STRENGTH_ATTACK = 12,  // also any kind outside 0..11
};

enum strength_context : int {
    STRENGTH_CONTEXT_PLAIN = 0,
    STRENGTH_CONTEXT_DEFENDING = 1,
    STRENGTH_CONTEXT_FROM_WATER = 2,
    STRENGTH_CONTEXT_ITEM_COUNT = 3,
    STRENGTH_CONTEXT_RAW = 4,
    STRENGTH_CONTEXT_AIR = 5,
    STRENGTH_CONTEXT_AIR_LIGHT = 6,
    STRENGTH_CONTEXT_AIR_HEAVY = 7,
    STRENGTH_CONTEXT_NAVAL = 8,
    STRENGTH_CONTEXT_NAVAL_LIGHT = 9,
    STRENGTH_CONTEXT_NAVAL_HEAVY = 10,
};

extern const char strength_names[6][25];

// The computer plays the force (only in the game).
int is_force_computer_controlled(const World& w, int force);

// The strength of one kind in one context, saturated to 32 bits.
int get_unit_strength(const World& w, int unit, int kind, int context, int min_range);
// 0..99, at least 1 for a unit with any strength of the kind.
int get_unit_rating(World& w, int unit, int kind);

int can_air_unit_bomb(const World& w, int unit);
int has_air_unit_aa_strength(const World& w, int unit);
int is_fighter_air_unit(const World& w, int unit);
int has_air_unit_mission_strength(const World& w, int unit);
// Draws one random number.
int passes_engineering_roll(const World& w, int unit);

// Force shock: 100 outside the game and for a force outside 0..1.
int get_force_shock(const World& w, int force);
int get_force_air_shock(const World& w, int force);
int get_shock_advantage(const World& w, int force);
int get_air_shock_advantage(const World& w, int force);
// The largest anti-armour, anti-personnel or defence strength of any live unit.
int get_max_unit_strength(const World& w);
void update_strength_scale(World& w);

// Facing of the unit's icon: a compass code, or 8 to face the nearest
// enemy-owned land (within 6 hexes, or anywhere with whole_map).
void set_unit_facing(World& w, int unit, int direction, int whole_map);
void face_all_units_to_enemy(World& w, int whole_map);
