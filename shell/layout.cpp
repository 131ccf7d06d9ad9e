/*
 * Turns the client size into the rectangles of the screen and turns mouse and keypad input into
 * map scroll directions. compute_screen_layout places everything relative to one origin, and
 * scroll_direction_at tests the mouse against the result. Directions run clockwise from 0 at the
 * top to 7, and limit_scroll_direction bends or cancels them at the map's edges.
 */
#include "shell/layout.h"

#include <algorithm>

ScreenLayout compute_screen_layout(plat::Size client, plat::Size back_buffer, const HexMetrics& metrics)
{
    ScreenLayout l;
    l.client_size = {std::clamp(client.w, 0, back_buffer.w), std::clamp(client.h, 0, back_buffer.h)};
    const int lw = l.client_size.w, lh = l.client_size.h;
    // A client larger than the back buffer gets the layout centred: 1280 x 1024 over 1152 x 864
    // gives the origin (64, 80).
    l.origin = {std::clamp((client.w - lw) / 2, 0, 9999), std::clamp((client.h - lh) / 2, 0, 9999)};
    const int ox = l.origin.x, oy = l.origin.y;
    l.map_panel = plat::Rect::xywh(ox + 8, oy + 8, lw - 176, lh - 48);
    l.map_area = plat::Rect::xywh(ox + 22, oy + 22, lw - 204, lh - 76);
    l.status_panel = plat::Rect::xywh(ox + 8, oy + lh - 40, lw - 16, 32);
    l.right_column = plat::Rect::xywh(ox + lw - 168, oy + 8, 160, lh - 8);
    l.unit_panel = plat::Rect::xywh(ox + lw - 168, oy + 8, 160, 110);
    l.microview = plat::Rect::xywh(ox + lw - 168, oy + lh - 200, 160, 160);
    l.microview_cells_origin = {ox + lw - 154, oy + lh - 186};
    l.control_panel_bottom = oy + lh - 242;
    l.turn_banner = plat::Rect::xywh(ox + lw - 168, oy + lh - 240, 160, 38);
    l.scroll_frame = plat::Rect::xywh(ox, oy, lw - 168, lh);

    // The added 1 makes up for the rounding down, so three cells span the whole frame. For 800 x
    // 600, a is 632 / 3 + 1 = 211 and b is 201.
    const int a = (lw - 168) / 3 + 1, b = lh / 3 + 1;
    // Cells clockwise from the top middle: (column, row) of the 3 x 3 grid.
    static constexpr int cells[8][2] = {{1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}, {0, 0}};
    for (int i = 0; i < 8; ++i) {
        const int x = ox + cells[i][0] * a, y = oy + cells[i][1] * b;
        l.strips[size_t(i)] = Box{x, y, x + a, y + b};
    }
    // Counts whole cells that fit: at 800 x 600 with steps of 40 and 44, 596 / 40 gives 14 columns
    // and 524 / 44 gives 11 rows. A step of 0 gives 0 instead of a division by zero.
    l.view_columns = metrics.column_step > 0 ? (lw - 204) / metrics.column_step : 0;
    l.view_rows = metrics.row_step > 0 ? (lh - 76) / metrics.row_step : 0;
    l.hex_tile_overhang = metrics.tile_width - metrics.column_step;
    return l;
}

int scroll_direction_at(const ScreenLayout& l, plat::Point mouse)
{
    const plat::Rect& m = l.map_area;
    // The strips reach far into the map, so this test comes first and leaves just the rim to
    // scroll. At 800 x 600 the point (10, 300) lies left of the map area and falls in strip 6.
    if (Box{m.left, m.top, m.right - 1, m.bottom - 1}.contains(mouse))
        return COMPASS_NONE;
    const plat::Rect& f = l.scroll_frame;
    if (!Box{f.left, f.top, f.right, f.bottom}.contains(mouse))
        return COMPASS_NONE;
    int direction = 0;
    for (int i = 0; i < 8; ++i)
        if (l.strips[size_t(i)].contains(mouse))
            direction = i;
    return direction;
}

int keypad_direction(int digit)
{
    switch (digit) {
    case 1: return 5;
    case 2: return 4;
    case 3: return 3;
    case 4: return 6;
    case 6: return 2;
    case 7: return 7;
    case 8: return 0;
    case 9: return 1;
    default: return COMPASS_NONE;
    }
}

int limit_scroll_direction(int d, const ScrollLimits& s)
{
    // The last position that shows no column beyond the map. With map_max_x 99 and 14 columns it
    // is 86, so past_right starts at 87.
    const int right = s.map_max_x - s.view_columns + 1;
    const int bottom = s.map_max_y - s.view_rows + 1;
    const bool past_top = s.view_y<-1, past_bottom = s.view_y> bottom;
    const bool past_left = s.view_x<-1, past_right = s.view_x> right;
    if (past_top) {
        // Straight movement off the edge stops, while a diagonal keeps its sideways part: past the
        // top, 1 becomes 2. If that side is passed too, nothing is left.
        if (d == 0)
            d = COMPASS_NONE;
        else if (d == 1)
            d = past_right ? COMPASS_NONE : 2;
        else if (d == 7)
            d = past_left ? COMPASS_NONE : 6;
    }
    if (past_bottom) {
        if (d == 4)
            d = COMPASS_NONE;
        else if (d == 3)
            d = past_right ? COMPASS_NONE : 2;
        else if (d == 5)
            d = past_left ? COMPASS_NONE : 6;
    }
    if (past_left) {
        if (d == 6)
            d = COMPASS_NONE;
        else if (d == 7)
            d = past_top ? COMPASS_NONE : 0;
        else if (d == 5)
            d = past_bottom ? COMPASS_NONE : 4;
    }
    if (past_right) {
        if (d == 2)
            d = COMPASS_NONE;
        else if (d == 1)
            d = past_top ? COMPASS_NONE : 0;
        else if (d == 3)
            d = past_bottom ? COMPASS_NONE : 4;
    }
    return d;
}
