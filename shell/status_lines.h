// The two status lines and the cursor by program mode, recomputed after every mouse move and
// redrawn only when a text changed, the map scroll direction, and the wait cursor.
#pragma once

#include <optional>
#include <string>

#include "shell/shell.h"

struct StatusTexts {
    std::string help;
    std::string message;
    plat::CursorId cursor = plat::CursorId::null_pointer;
};

// With an override the texts are empty and the cursor is the override.
void update_status_lines(Shell& s, std::optional<plat::CursorId> cursor_override, int force);
void refresh_status_lines(Shell& s);
// Source 0: the mouse; 1..9: a keypad digit. A compass direction 0..7, or 8.
int get_scroll_direction(Shell& s, int source);
// A screen in its own loop: its help line (redrawn only when it changed) and the cursor.
void show_screen_help(Shell& s, const std::string& help, plat::CursorId cursor);
// Does not nest: the first off restores the cursor.
void set_busy_cursor(Shell& s, int on);
