// The microview: the whole map in 2 x 2 cells with unit marks and track points, the frame
// of the main view with its save-under, single-cell redraws, clicks, margin and key
// scrolling, its status texts and the colour choice of the unit marks.
#pragma once

#include <string>

#include "platform/keys.h"
#include "shell/display.h"
#include "world/world.h"

struct MicroviewState {
    plat::Rect panel = plat::Rect::xywh(0, 0, 160, 160);  // microview_rect, set by the screen layout
    int columns = 0, rows = 0;
    int origin[2] = {0, 0};        // first column and row shown
    int cells_origin[2] = {0, 0};  // top-left of the cells
    // The terrain palette panel as the map editor last laid it out (top, height).
    int palette_top = 0, palette_height = 0;
    bool view_rectangle_shown = false;
    plat::Rect saved_rect{};  // where the save-under came from
};
MicroviewState& microview_state();

inline constexpr int microview_margin = 14;

int is_microview_shown();
// Columns, rows and the cells origin from the map size and the panel.
void compute_microview_layout(const World& w);
// Top-left pixel of the hex's cell in the current layout.
plat::Point microview_cell_position(int x, int y);
bool is_hex_in_microview(int x, int y);

void draw_microview(Display& d, World& w);
void refresh_microview(Display& d, World& w);
void draw_microview_hexes(Display& d, World& w);
void draw_microview_cell(Display& d, const World& w, plat::Surface& dc, int x, int y, int sx, int sy);
// The cells of columns 0..map_max_x - 1 and rows 0..map_max_y - 1 into a surface of their own
// (2 x map_max_x by 2 x map_max_y + 1, even columns one pixel lower), as the microview draws
// them with the unit marks off. Hexes alike are painted once.
plat::Surface draw_microview_map_without_units(Display& d, const World& w);
void draw_track_point_numbers(Display& d, const World& w);
void redraw_microview_hex(Display& d, World& w, int x, int y, int defer);
void set_microview_centre(const World& w, int x, int y);
// (300, 300) when the mouse is over no cell.
void get_microview_hex_under_mouse(const Display& d, int& x, int& y);
int click_microview(Display& d, World& w);
// Source 0: the mouse; 37..40: the arrow keys left, up, right, down. Compass 0, 2, 4, 6 or 8.
int get_microview_scroll_direction(const Display& d, const World& w, int source);
void scroll_microview_step(Display& d, World& w, int direction);
void run_microview_scroll_loop(Display& d, World& w, int direction);
// False when the mouse is not over the shown microview; the texts are then left as they are.
bool get_microview_status_texts(const Display& d, const World& w, std::string& help, std::string& message,
                                plat::CursorId& cursor);
void draw_view_rectangle(Display& d, World& w);
void erase_view_rectangle(Display& d);
void update_view_rectangle(Display& d, World& w, int keep);
void choose_microview_colours_command(Display& d, World& w);
