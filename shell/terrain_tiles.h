// The terrain tile set of the map view mode: the metrics of the four modes, which sheets a
// set holds and when each is loaded, and the lookup of a sheet by tile id.
#pragma once

#include "shell/display.h"
#include "world/world.h"

enum : int { VIEW_LARGE_2D = 0, VIEW_SMALL_2D = 1, VIEW_LARGE_3D = 2, VIEW_SMALL_3D = 3 };

struct ViewMetrics {
    int tile_width, tile_height, column_step, row_step;
};

// Any value other than 1, 2 and 3 is mode 0.
int normalise_view_mode(int mode);
ViewMetrics view_metrics_of(int mode);
inline bool is_3d_view(int mode) { return mode == VIEW_LARGE_3D || mode == VIEW_SMALL_3D; }
inline bool is_small_view(int mode) { return mode == VIEW_SMALL_2D || mode == VIEW_SMALL_3D; }

// Tile ids beyond the terrain kinds 1..34.
enum : int {
    TILE_MISC = 0,
    TILE_SHALLOW_SHORE = 35,
    TILE_DEEP_SHORE = 36,
    TILE_GRID = 66,
    TILE_ROUTE_ARROWS = 67,
    TILE_SELECTION = 68,
    TILE_FORMATION_HIGHLIGHT = 69,
    TILE_SUPPLY = 70,
    TILE_BORDERS = 71,
    TILE_SNOW = 72,
    TILE_MUD = 73,
    TILE_FROZEN = 74,
};

// The file name of a sheet for a tile id in a view mode ("tiles_hills", "s_supply"); empty
// for an id without a sheet of its own.
std::string terrain_sheet_name(int tile_id, int mode);

// Stores the normalised mode in view_settings(), the metrics of that mode, the whole hexes
// that fit the map area, and with reload 1 replaces the tile set.
void set_view_metrics(Display& d, const World& w, int mode, int reload);
void load_terrain_tiles(Display& d, const World& w);
int delete_terrain_tiles(Display& d);
int is_terrain_on_map(const World& w, int terrain);
// The sheet of a tile id; an empty pair when that sheet is not loaded.
const CompositeBitmap& get_terrain_tile(const Display& d, int tile_id);
