// The extent of the map in use: the right and bottom limits, the margins inserted or clipped
// at each edge (top and left move the whole map and everything located on it), the checks
// that take off what now lies off the map, and clearing the map. The commands change the
// scenario through the editor's door; the dialogs ask for the numbers and show the notices.
#pragma once

#include "world/edit_door.h"

enum : int { MARGIN_TOP = 0, MARGIN_RIGHT = 1, MARGIN_BOTTOM = 2, MARGIN_LEFT = 3 };

// What the checks after a change found outside the map.
struct MapCheckReport {
    bool units_undeployed = false;
    bool objectives_removed = false;
    bool place_names_removed = false;
    bool supply_points_removed = false;
    bool events_outside = false;  // events are only reported, never changed
};

// Moves the map contents and every located record by (dx, dy) and the limits with them
// (kept in 19..299); what leaves the arrays is dropped from the map.
void shift_map(World& w, int dx, int dy);
// Takes off the map what lies outside it: units (and units' targets), objectives, place
// names, supply points; events and the re-entry points are checked too.
MapCheckReport check_map_contents(World& w);
// One notice per kind of record found outside, in the order units, objectives, place names,
// supply points, events.
void show_map_check_notices(const MapCheckReport& r);

// The largest n a margin prompt offers (left margins: even).
int margin_limit(const World& w, int side, int clip);
// Insert (clip 0) or clip (clip 1) n rows or columns at the side; a left margin moves an even
// number of columns (n rounded down). Refused for n below 1 (after rounding) or above the
// limit and for a side above 3.
EditResult change_map_margin(World& w, int side, int clip, int n, MapCheckReport& report);
// The right and bottom limits (last column and row, 19..299); refused when they are the map's.
EditResult set_map_boundaries(World& w, int max_x, int max_y, MapCheckReport& report);
// Every hex open and empty, the full 300 x 300 map, no place names; every unit on the map is
// taken off it first (undeployed, its place kept as its target).
EditResult clear_map_command(World& w);

// The menu commands: their prompts and boxes, the command, its notices and the redraw.
void set_map_boundaries_command(World& w);
void change_map_margin_command(World& w, int side, int clip);
void clear_map_menu_command(World& w);
