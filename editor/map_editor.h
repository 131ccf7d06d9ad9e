// The map editor mode: its own state (the draw mode, the last two hexes clicked), the side
// panel with the current tile, the terrain palette, the microview and its four buttons, the
// palette hit test and scrolling, the clicks on the map and the panel, the hover texts, and
// the installation of the editor's hooks and menu commands in the shell.
#pragma once

#include <string>

#include "editor/tile_painting.h"
#include "shell/shell.h"

struct MapEditorState {
    int draw_mode = DRAW_POINT;
    hex_pos click_hex{0, 0};
    hex_pos previous_click_hex{0, 0};  // where a drawn line starts
};
MapEditorState& map_editor_state();

// The start screen's editor button: a new map, tile and palette from the start.
void start_map_editor(Shell& s);
// Every entry into the mode: the point draw mode.
void enter_map_editor(Shell& s);

enum : int { EDITOR_BUTTON_UNDO = 0, EDITOR_BUTTON_BACK = 1, EDITOR_BUTTON_FORWARD = 2, EDITOR_BUTTON_MODE = 3 };
// (L, B): the right-hand column's left, 92 pixels below its top: the row of the four buttons.
plat::Point map_editor_panel_origin(const Shell& s);
plat::Rect map_editor_button_rect(const Shell& s, int button);
// The standard icon of a draw mode (29 for any other value) and its message.
int draw_mode_icon(int mode);
std::string draw_mode_message(int mode);

void draw_map_editor_panel(Shell& s);
void draw_draw_mode_button(Shell& s, int defer);

// The palette position under the mouse, 45 when none; with select the tile is chosen and the
// current-terrain panel redrawn.
int pick_palette_tile(Shell& s, int select);
// One step back (-1) or forward (+1): 3 positions, or a page on a right click.
void scroll_tile_palette(Shell& s, int direction);
// The next draw mode (11 wraps to 5).
void cycle_draw_mode(Shell& s);
// Moves click_hex into previous_click_hex and stores the hex under the mouse.
hex_pos track_mouse_hex(Shell& s);

// A click that missed the microview: the palette, the map, then the buttons.
void click_map_editor(Shell& s, int button);
// The draw mode at an on-map hex: the popup's on a right click, else the editor's.
void apply_map_draw_mode(Shell& s, int x, int y);

void get_map_editor_panel_help(Shell& s, std::string& help, std::string& message, plat::CursorId& cursor);
// What a click on the map does in the current draw mode.
std::string get_map_editor_map_help();

// The editor's hooks in the shell and its menu commands; the program and its tests call it.
void install_map_editor();
