// The map view's services: redraws by filter, the one-step scroll by block copy and strips,
// single-hex redraws, the hex under the mouse, the explosion, the wait box and the terrain
// description of a hex.
#pragma once

#include <string>

#include "shell/display.h"
#include "world/services.h"
#include "world/world.h"

// Filters 5..7 beyond those in world/services.h.
enum : int { MAP_FILTER_AIRFIELDS = 5, MAP_FILTER_ANCHORAGES = 6, MAP_FILTER_OBJECTIVES = 7 };

// The hex (x, y) lies at a screen position the map area shows (at least partly).
bool is_hex_position_visible(int screen_x, int screen_y);

// Redraws the visible hexes that match the filter into the back buffer; presents nothing.
void draw_map_hexes(Display& d, World& w, int filter);
void refresh_map_view(Display& d, World& w, int filter);
// One step in compass direction 0..7; the caller presents.
void scroll_map_view(Display& d, World& w, int direction);
void redraw_hex(Display& d, World& w, int x, int y, int defer, int redraw_3d_units);
void redraw_hex_and_neighbours(Display& d, World& w, int x, int y, int defer);
int is_hex_on_screen(const Display& d, int x, int y, int fully);
// (300, 300) when the mouse is over no hex position; the hex may lie off the map.
void get_hex_under_mouse(const Display& d, int& x, int& y);
// A step the viewer sees, on a hex wholly on screen: the counter carried over in five frames
// (none with nodelay or units hidden), then both hexes redrawn (a hidden one without units) and,
// unless kind is 2, the neighbours of the new hex.
void animate_unit_move_on_screen(Display& d, World& w, const AnimateUnitMove& m);
void animate_explosion_at_hex(Display& d, World& w, int x, int y, const std::string& sound_name);
std::string get_heavy_fire_sound_name();
void show_please_wait_box(Display& d, int framed);
// At most 131 characters.
std::string describe_hex_terrain(const World& w, int x, int y);

// The map editor's two terrain panels at the top of the right-hand column: the tile chosen
// for drawing and the scrollable palette, in the current view mode's tiles.
struct TerrainPalette {
    int column_left = 0, column_top = 0, column_bottom = 0;  // the right-hand column
    int editor_tile = 0;
    int palette_offset = 0;  // a multiple of 3
    int palette_rows = 0;
    int last_palette_tile_shown = 0;
    plat::Rect panel{};    // as last laid out
    plat::Point origin{};  // top-left of the first tile
};
TerrainPalette& terrain_palette();

// "open" .. "broken rail" for 0..34, "anchorage" .. "snowy" for 38..44; empty otherwise.
std::string terrain_tile_name(int tile);
// Nothing for a tile of 35..37 or 45 and above.
void draw_terrain_tile_picture(Display& d, plat::Surface& dc, int tile, int x, int y);
void draw_current_terrain_panel(Display& d);
// Lays out the palette panel (the microview's fit follows from it) and draws it.
void draw_terrain_palette_panel(Display& d);
void draw_tile_palette(Display& d);
