// The unit information panel at the top of the right-hand column: the unit's figure, names,
// condition gauge, values and action icons, the stack of its hex, its hover texts and clicks.
#pragma once

#include <string>

#include "shell/shell.h"

inline constexpr int unit_panel_width = 160;
inline constexpr int unit_panel_height = 110;
inline constexpr int unit_panel_stack_limit = 9;

// The shown stack of a unit's hex from the top, at most nine live units, with their counters'
// top-left corners. Empty for a unit not alive on the map.
struct UnitPanelStack {
    int units[unit_panel_stack_limit] = {};
    plat::Point positions[unit_panel_stack_limit] = {};
    int count = 0;
    plat::Point first{};  // (bx, by)
};
// Broken stack links end the program through the fatal service.
UnitPanelStack build_unit_panel_stack(Shell& s, int unit);

// "%d+%d", "%d R:%d", defence and movement texts of value rows 1..3.
std::string unit_panel_value_text(World& w, int unit, int row);
// The action icon cell (x, y) of a right-column row, or (-1, -1) when no action is possible.
plat::Point unit_panel_action_icon(World& w, int unit, int row);

void draw_unit_panel(Shell& s, int unit);
void draw_current_unit_panel(Shell& s);
// For the current unit, presented.
void refresh_unit_panel(Shell& s);
// Draws and presents the panel for the unit.
void show_unit_panel(Shell& s, int unit);
// Shows the unit unless it is shown already, presented.
void refresh_unit_panel_for(Shell& s, int unit);
void draw_unit_panel_stack(Shell& s, int unit);

// The 152 x 102 picture of the hex's terrain at (sx, sy): the ground and its lines, 1 when the
// hex is all water (then no features follow); the features (towns, forests) in front.
int draw_hex_picture_base(Display& d, const World& w, int x, int y, int sx, int sy);
void draw_hex_picture_features(Display& d, const World& w, int x, int y, int sx, int sy);

// Writes only while the mouse is over the panel.
void get_unit_panel_help(Shell& s, std::string& help, std::string& message);
void click_unit_panel(Shell& s);
