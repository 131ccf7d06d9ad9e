// The main control panel below the unit panel: the grid of up to 28 icon buttons with the
// option buttons that show each view option's value, the plate below a full grid, the
// clicks of the game screen (map first, then buttons and unit panel) and the hover texts.
#pragma once

#include <string>

#include "shell/shell.h"

inline constexpr int control_panel_width = 160;
inline constexpr int control_panel_button_count = 28;

// The grid's top-left: the column's left edge, the unit panel's top + 116.
plat::Point control_panel_origin(const Shell& s);
// clamp((control_panel_bottom - top + 8) / 37, 2, 7).
int compute_control_panel_rows(const Shell& s);
// Rows that click and give help: 2 outside game mode, else the rows of the last draw.
int control_panel_rows_in_use(const Shell& s);
// The face of button 4r + c.
plat::Point control_panel_button_position(const Shell& s, int button);
// The standard icon an option button shows, -1 when it draws nothing.
int option_button_icon(const Shell& s, int button);

// The unit panel, the button grid, the plate, the turn banner and the microview, deferred.
void draw_control_panel(Shell& s);
// The force (or "Scenario Ended"), the turn and the date in the layout's banner, deferred.
void draw_turn_banner(Shell& s);
// Option buttons of cells (0, 2) and rows 2..4; each draws only in game mode when its row
// fits (cell (0, 2) in the modes that show the panel). Presented unless deferred.
void draw_option_button(Shell& s, int button, int defer);
void draw_control_panel_plate(Shell& s);

// The option sentence of a button's option; empty for a button without one.
std::string get_view_option_text(const Shell& s, int button);
std::string get_control_panel_button_help(Shell& s, int button);
std::string get_control_panel_button_message(Shell& s, int button);
void get_control_panel_help(Shell& s, std::string& help, std::string& message, plat::CursorId& cursor);

void run_control_panel_button(Shell& s, int button);
// A click on a map hex; 1 when it took the click. The right button goes to the screens'
// click (orders in play, the action in deployment); the left selects the hex's top unit or
// turns its stack over, and in deployment on an empty hex steps the action.
int click_map_hex(Shell& s, int x, int y, int right);
void click_map_and_panel(Shell& s, int button);
void reveal_hq_units(Shell& s);
// The previous or next unit (or formation) of the current force.
void select_next_unit(Shell& s, int step, int on_map);
void select_next_formation(Shell& s, int step, int on_map);
