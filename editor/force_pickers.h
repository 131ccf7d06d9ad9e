// The force editor's four picker boxes: the force flag (72), a unit's size symbol (9), its unit
// type shown as the unit's own counter (128) and a colour set (110). Each is a modal box of
// picture buttons; a click on one answers it, Esc, Enter, a menu command, a close or a resize
// answer nothing. They only choose: the callers change the scenario through the door.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "shell/shell.h"

// A modal box of buttons: its title, the help line while it is up, its size, its cells (from
// the box's corner), how a cell is drawn and what the status lines (of the box below) say
// while the mouse is over one. A click on a cell answers its index; a click elsewhere beeps.
// The dialog rectangle of the box below is put back when it closes.
struct ButtonBox {
    std::string title;
    std::string help;
    plat::Size size;
    int count = 0;
    std::function<plat::Rect(int)> cell;
    std::function<void(Display&, int i, int x, int y)> draw;
    std::function<void(Display&, int i)> hover;
    bool warp_cursor = true;
};
std::optional<int> run_button_box(Shell& s, const ButtonBox& box);

std::optional<int> pick_force_flag(Shell& s);
std::optional<int> pick_unit_size(Shell& s);
// The cells show the unit's counter with each type, in its own colour set.
std::optional<int> pick_unit_icon(Shell& s, int unit);
std::optional<int> pick_icon_colour_set(Shell& s, const std::string& title);

// The cell of a choice from the box's corner (for tests and the real-window test).
plat::Rect flag_cell(int flag);
plat::Rect size_cell(int size);
plat::Rect icon_cell(int type);
plat::Rect colour_cell(int colour_set);
// Each box's size.
inline constexpr plat::Size FLAG_PICKER{280, 235}, SIZE_PICKER{91, 103}, ICON_PICKER{512, 276},
    COLOUR_PICKER{566, 153};
