// Unit counters: the large and small 2d counters with their marks and numbers, the status
// dot, the mini icon, and the 3d base and figure.
#pragma once

#include "shell/display.h"
#include "world/world.h"

// 0..4 from readiness, supply and the share of authorized items on hand.
int get_unit_condition_level(const World& w, int unit);
// 0 no bar, 1 the first bar (routed), 2 the second (not ready).
int get_counter_bar_kind(const World& w, int unit);
// The type whose symbol the counter shows (embarked, ski and bicycle units).
int get_shown_unit_type(const World& w, int unit);
// Top row of the colour set's band in the numbers sheet (set 24's for an unknown set).
int counter_digit_row(int colour_set);
// The 3d picture slot of a unit; -1 when its first equipment type is outside the table.
int get_unit_picture_slot(const World& w, int unit);

void draw_unit_counter(Display& d, World& w, plat::Surface& dc, int unit, int x, int y, int show_details, int small);
void draw_unit_counter_presented(Display& d, World& w, int unit, int x, int y, int show_details, int defer);
void draw_unit_status_dot(Display& d, const World& w, int x, int y, int unit, int defer);
void draw_small_unit_icon(Display& d, const World& w, plat::Surface& dc, int unit, int x, int y);
// The label of the report lists, centred on centre_x: the small icon, the type name in the
// font style and, for a unit on the map, its status dot. Nothing for a record not in use.
void draw_unit_label(Display& d, const World& w, int centre_x, int y, int unit, int style, int defer);
void draw_3d_base(Display& d, const World& w, plat::Surface& dc, int unit, int centre_x, int centre_y);
void draw_3d_unit_icon(Display& d, const World& w, plat::Surface& dc, int unit, int centre_x, int centre_y,
                       int fixed_frame);
