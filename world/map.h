// Hex map cells: bounded cell access, the terrain predicates every rule asks,
// frozen water, bridges and rail, and the two map table queries of the editor.
#pragma once

#include "world/helpers.h"
#include "world/world.h"

// Display names of terrain kinds 0..34, then the feature flags 35..42.
extern const char terrain_names[43][32];

// The cell of an in-bounds hex, or nullptr: every map read goes through here.
inline const hex_cell* cell_at(const World& w, int x, int y)
{
    if (x < 0 || y < 0 || x > w.map_max_x || y > w.map_max_y || x >= MAP_SIZE || y >= MAP_SIZE)
        return nullptr;
    return &w.map_hexes[hex_index(x, y)];
}
inline hex_cell* cell_at(World& w, int x, int y)
{
    return const_cast<hex_cell*>(cell_at(static_cast<const World&>(w), x, y));
}

// The cell of a playable hex (in bounds, not flagged non-playable), or nullptr.
inline const hex_cell* playable_cell_at(const World& w, int x, int y)
{
    const hex_cell* c = cell_at(w, x, y);
    return c && !(c->flags & HEX_NON_PLAYABLE) ? c : nullptr;
}

int is_hex_playable(const World& w, int x, int y);

// Terrain predicates: 0 out of bounds or on a non-playable hex.
int is_hex_shallow_water(const World& w, int x, int y);
int is_hex_deep_water(const World& w, int x, int y);
int is_hex_water(const World& w, int x, int y);
int is_hex_land(const World& w, int x, int y);
int is_hex_arid(const World& w, int x, int y);
int is_hex_sand(const World& w, int x, int y);
int is_hex_dunes(const World& w, int x, int y);
int is_hex_badlands(const World& w, int x, int y);
int is_hex_hills(const World& w, int x, int y);
int is_hex_mountains(const World& w, int x, int y);
int is_hex_alpine(const World& w, int x, int y);
int is_hex_marsh(const World& w, int x, int y);
int is_hex_flooded_marsh(const World& w, int x, int y);
int is_hex_cropland(const World& w, int x, int y);
int is_hex_bocage(const World& w, int x, int y);
int is_hex_urban(const World& w, int x, int y);        // urban or urban ruin
int is_hex_dense_urban(const World& w, int x, int y);  // dense urban or its ruin
int is_hex_rocky(const World& w, int x, int y);
int has_hex_escarpment(const World& w, int x, int y);
int has_hex_major_escarpment(const World& w, int x, int y);
int has_hex_wadi(const World& w, int x, int y);
int has_hex_river(const World& w, int x, int y);
int has_hex_super_river(const World& w, int x, int y);
int has_hex_canal(const World& w, int x, int y);
int has_hex_major_canal(const World& w, int x, int y);
int has_hex_river_or_canal(const World& w, int x, int y);  // kinds 22..25, not a wadi
int is_hex_forest(const World& w, int x, int y);           // not light woods
int is_hex_light_woods(const World& w, int x, int y);
int has_hex_fortified_line(const World& w, int x, int y);
int has_hex_rail(const World& w, int x, int y);  // not broken rail
int is_hex_open(const World& w, int x, int y);   // none of kinds 2..29
int has_hex_anchorage(const World& w, int x, int y);
int has_hex_airfield(const World& w, int x, int y);
int has_hex_peak(const World& w, int x, int y);
int is_map_edge_hex(const World& w, int x, int y);  // columns 0 and max, rows 1 and max
int is_hex_coastal(const World& w, int x, int y);
int is_hex_road_usable(const World& w, int x, int y);
int is_hex_improved_road_usable(const World& w, int x, int y);
int is_hex_any_road_usable(const World& w, int x, int y);
int has_hex_road_refugees(const World& w, int x, int y, int side);
// destroyed 0: an intact bridge; 1: a destroyed one; anything else 0.
int has_hex_bridge(const World& w, int x, int y, int destroyed);

// Frozen water; both 0 without the Environment option.
int is_hex_river_or_canal_frozen(const World& w, int x, int y);
int is_hex_wide_water_frozen(const World& w, int x, int y);

// Bridges and rail
void destroy_hex_bridge(World& w, int x, int y);
void repair_hex_bridge(World& w, int x, int y, int sound);
void repair_hex_rail(World& w, int x, int y, int sound);

// Editor table queries
int can_land_units_enter_hex(const World& w, int x, int y);
// Playable shallow water not frozen over, or playable deep water.
int is_navigable_water_hex(const World& w, int x, int y);
// A playable hex with a river, a super river or shallow water.
int is_river_or_shallow_water_hex(const World& w, int x, int y);
text132 get_location_text(const World& w, int x, int y);
