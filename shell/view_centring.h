// Centring the map view on a hex with its clamping at the map's edges, and the two hex
// damage events of atomic attacks: urban terrain ruined, a hex contaminated.
#pragma once

#include "shell/display.h"
#include "world/world.h"

// Whole columns and rows the map area shows in the current view mode.
int view_column_count();
int view_row_count();
void get_view_centre_hex(int& x, int& y);
// Sets the view origin only; nothing is redrawn.
void set_view_centre(const World& w, int x, int y);
// Off the map nothing at all happens.
void centre_view_on_hex(Display& d, World& w, int x, int y);
int is_unit_visibility_on();
void ruin_urban_hex(World& w, int x, int y);
void contaminate_hex(World& w, int x, int y);
