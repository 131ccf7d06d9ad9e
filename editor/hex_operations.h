// The map editor's finer work on single hexes: the hexside under the mouse, place names, the
// right-click popup with its one-off operations (extra distance, entrenchment, border,
// bridges) and their prompts. Every change goes through the editor's door.
#pragma once

#include <string>
#include <vector>

#include "world/edit_door.h"
#include "platform/geometry.h"
#include "world/services.h"

// The hexside bit of hex (x, y) that the screen point lies on, from the view's metrics: the
// hex's place split into 3 columns by 2 rows, searched column by column, top first, corners
// inclusive; HEXSIDE_N outside all six.
int get_hexside_under_mouse(int x, int y, plat::Point mouse);

inline constexpr int PLACE_NAME_LENGTH = 24;  // characters typed into a name

// The first place name at the hex with a non-empty name, in table order; 800 when none.
int find_place_name_at(const World& w, int x, int y);
int is_place_name_used(const World& w, int index);
// The slot a name for the hex goes to: its own, else the first free one; 800 when all are used.
int find_place_name_slot(const World& w, int x, int y);
// The hex's name becomes `name` (empty: the label goes and its slot is free). Refused off
// the map, for a name longer than 24 characters or with control characters, when all 800
// slots are used, and when the name is already the hex's.
EditResult set_place_name(World& w, int x, int y, const std::string& name);
// The place-name prompt and the command; 1 when the name changed (the view is to be redrawn).
// With all 800 slots in use a notice says so and no prompt opens.
int edit_place_name(World& w, int x, int y);

// Extra distance 0..199 and entrenchment 0..100 (only where land units may stand); refused
// off the map, outside the range, and when the hex holds the value already.
EditResult set_hex_extra_distance(World& w, int x, int y, int value);
EditResult set_hex_entrenchment(World& w, int x, int y, int value);
// Refused unless the hex has an intact (destroy) or destroyed (repair) bridge.
EditResult destroy_bridges_command(World& w, int x, int y);
EditResult repair_bridges_command(World& w, int x, int y);
// The prompts, then the command; answers the value the hex holds afterwards.
int edit_hex_distance(World& w, int x, int y);
int edit_hex_entrenchment(World& w, int x, int y);

// Popup item ids and what the popup answers.
enum : int {
    POPUP_POINT = 1,
    POPUP_BLOB = 2,
    POPUP_LINE = 3,
    POPUP_FILL = 4,
    POPUP_ERASE = 5,
    POPUP_PLACE_NAME = 6,
    POPUP_DISTANCE = 7,
    POPUP_ENTRENCHMENT = 8,
    POPUP_DESTROY_BRIDGES = 9,
    POPUP_REPAIR_BRIDGES = 10,
    POPUP_BORDER = 11,
    POPUP_ABORT = 12,
};
std::vector<PopupMenuItem> build_map_editor_popup(const World& w, int x, int y);
// The popup at the mouse: a draw mode 5..10 to apply once at the hex, or 12 when the popup
// did its own operation (then the hex is redrawn) or nothing was chosen. `side` is the
// hexside under the mouse, for the border.
int show_map_editor_popup(World& w, int x, int y, int side);
