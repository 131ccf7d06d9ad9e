// Terrain feature masks (the sides on which a feature continues or faces out,
// and the shore bytes), their recomputation after painting, the paint steps of
// every map editor tile, and the placement tests.
#pragma once

#include "world/world.h"

// Map editor tile ids beyond the terrain kinds 1..34.
enum : int {
    TILE_OPEN = 0,
    TILE_ANCHORAGE = 38,
    TILE_AIRFIELD = 39,
    TILE_PEAK = 40,
    TILE_CONTAMINATED = 41,
    TILE_NON_PLAYABLE = 42,
    TILE_MUDDY = 43,
    TILE_SNOWY = 44,
};

// 1 with k = kind, or k = the first equivalent kind, held by the hex; else 0
// (also for a hex off the map).
int get_connected_kind(const World& w, int x, int y, int kind, int& k);
int compute_feature_mask(const World& w, int x, int y, int kind);
void update_hex_feature_masks(World& w, int x, int y, int kind);
int is_hex_fully_covered(const World& w, int x, int y);
int has_no_base_terrain(const World& w, int x, int y);
void clear_map(World& w);

// Paint steps: each changes only the hex itself (nothing off the map).
void paint_hex_open(World& w, int x, int y);
void paint_hex_arid(World& w, int x, int y);
void paint_hex_sand(World& w, int x, int y);
void paint_hex_dunes(World& w, int x, int y);
void paint_hex_badlands(World& w, int x, int y);
void paint_hex_hills(World& w, int x, int y);
void paint_hex_mountains(World& w, int x, int y, int kind);    // 6 or 7
void paint_hex_marsh(World& w, int x, int y, int kind);        // 8 or 9
void paint_hex_water(World& w, int x, int y, int kind);        // 10 or 11
void paint_hex_cultivation(World& w, int x, int y, int kind);  // 12 or 13
void paint_hex_urban(World& w, int x, int y, int kind);        // 14..17
void paint_hex_rocky(World& w, int x, int y);
void paint_hex_escarpment(World& w, int x, int y);
void paint_hex_major_escarpment(World& w, int x, int y);
void paint_hex_wadi(World& w, int x, int y);
void paint_hex_river(World& w, int x, int y);
void paint_hex_super_river(World& w, int x, int y);
void paint_hex_canal(World& w, int x, int y);
void paint_hex_major_canal(World& w, int x, int y);
void paint_hex_forest(World& w, int x, int y, int kind);  // 26..29
void paint_hex_fortified_line(World& w, int x, int y);
void paint_hex_road(World& w, int x, int y, int kind);  // 31 or 32
void paint_hex_rail(World& w, int x, int y);
void paint_hex_broken_rail(World& w, int x, int y);

// The tile's paint step alone: the map editor's painter table (0, 35..37 and ids
// above 44 paint open; a feature tile sets its flag where the hex allows it).
void apply_hex_tile(World& w, int x, int y, int tile);
// The tile painter: the tile's paint step, then the masks around the hex for
// the painted kind and for every kind the step removed.
void paint_hex_tile(World& w, int x, int y, int tile);

// Placement tests; 0 for a hex off the map.
int is_dry_hex_without_river(const World& w, int x, int y);
int is_hex_free_of_cover(const World& w, int x, int y);
int is_hex_free_of_cover_except_mountains(const World& w, int x, int y);
int is_dry_hex_without_road(const World& w, int x, int y);
int is_dry_hex_without_rail(const World& w, int x, int y);
