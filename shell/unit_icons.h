// Unit icon sets (one large and one small sheet per colour set), which of them are loaded,
// and the per-force strips of 3d pictures with their frame table.
#pragma once

#include <string>

#include "shell/display.h"
#include "world/world.h"

inline constexpr int strip_width = 648;
inline constexpr int hq_picture_slot = 211;
inline constexpr int fallback_colour_set = 24;

// Colour set of an icon word (icon / 128).
inline int colour_set_of_icon(uint32_t icon) { return int(icon / 128); }
// "units_1_gray_3", "s_units_1_012_0"; empty outside 0..109.
std::string icon_set_file_name(int colour_set, bool small);
// The file of a 3d picture slot for a tint ("i99201o"); empty for a slot outside 0..211.
std::string picture_file_name(int slot, int tint);
int strip_height(const Display& d);

void load_unit_icon_sets(Display& d, const World& w, int all);
int delete_unit_icon_sets(Display& d);
int is_colour_set_used(const World& w, int colour_set);
// The sets of a unit's colour set; those of colour set 24 for a colour set outside 0..109.
const CompositeBitmap& get_small_icon_set(const Display& d, const World& w, int unit);
const CompositeBitmap& get_large_icon_set(const Display& d, const World& w, int unit);

// The strip of a force; fills the force's part of the frame table. A slot whose picture and
// fallback both fail stays absent (y = strip height, nothing drawn).
CompositeBitmap build_3d_icon_strip(Display& d, const World& w, int force);
void rebuild_3d_icon_resources(Display& d, const World& w);
int delete_3d_icon_resources(Display& d);
