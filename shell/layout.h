// The screen layout: the rectangles of the map panel, map area, status panel, right column
// and microview from the client size, the eight edge strips that scroll the map, and the
// map scroll direction from the mouse or a keypad digit.
#pragma once

#include <array>

#include "platform/geometry.h"
#include "world/geometry.h"  // the compass codes

// Both corners inclusive.
struct Box {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool contains(plat::Point p) const { return p.x >= x1 && p.x <= x2 && p.y >= y1 && p.y <= y2; }
    friend bool operator==(const Box&, const Box&) = default;
};

struct HexMetrics {
    int column_step = 40;
    int row_step = 44;
    int tile_width = 51;
};

struct ScreenLayout {
    plat::Size client_size;  // limited to the back buffer
    plat::Point origin;      // layout_origin
    plat::Rect map_panel;
    plat::Rect map_area;
    plat::Rect status_panel;
    plat::Rect right_column;  // 160 wide, from the top margin to the bottom of the layout
    plat::Rect unit_panel;
    plat::Rect microview;
    plat::Point microview_cells_origin;
    int control_panel_bottom = 0;
    plat::Rect turn_banner;  // between the button grid and the microview
    plat::Rect scroll_frame;
    std::array<Box, 8> strips;  // the edge cells, compass codes 0..7
    int view_columns = 0;
    int view_rows = 0;
    int hex_tile_overhang = 0;
};

// The layout for a client of `client` pixels over a back buffer of `back_buffer` pixels.
ScreenLayout compute_screen_layout(plat::Size client, plat::Size back_buffer, const HexMetrics& metrics);

struct ScrollLimits {
    int view_x = 0, view_y = 0;  // first visible column and row
    int map_max_x = 0, map_max_y = 0;
    int view_columns = 0, view_rows = 0;
};

// The edge cell under the mouse (8 inside the map area or outside the scroll frame), last
// match winning; 0 when the mouse is in the frame but in no cell.
int scroll_direction_at(const ScreenLayout& l, plat::Point mouse);
// Keypad 1..9 as a compass direction; 5 and anything else 8.
int keypad_direction(int digit);
// The direction with the edge limits applied.
int limit_scroll_direction(int direction, const ScrollLimits& s);
