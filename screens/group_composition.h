// The group composition: every unit of one hex stack on the unit panel's hex picture. In
// the player's own stack a left click makes a unit current and a right click opens its
// orders popup, from which this screen can open again for a stack.
#pragma once

#include <array>
#include <string>

#include "screens/list_screen.h"
#include "shell/shell.h"

inline constexpr int GROUP_BOX_WIDTH = 208;
inline constexpr int GROUP_BOX_HEIGHT = 200;
inline constexpr int GROUP_SLOTS = 9;

// One showing for the stack of (x, y).
class GroupComposition {
public:
    GroupComposition(Shell& s, int x, int y);

    void open();
    // The loop until Enter, Esc, the exit button or something from outside ends it.
    void run();
    // The top unit and those linked after it, alive on the map, at most nine; empty off the map.
    void collect_units();
    StatusTexts hover_texts() const;
    void update_hover();
    // One press under the mouse (the button from `right_button_pressed`); false beeps.
    bool press();

    // Where the box opens (known before it does).
    plat::Point origin() const { return o_; }
    plat::Point panel_origin() const { return {o_.x + 24, o_.y + 29}; }
    plat::Point cell_origin(int k) const;
    plat::Point exit_origin() const { return {o_.x + 91, o_.y + 163}; }
    // The slot whose live unit is under the mouse, or -1; only where the hex shows its units.
    int slot_under_mouse() const;

    int x, y;
    std::array<int, GROUP_SLOTS> units{};
    StatusMemory status;

private:
    bool own_stack() const;
    bool observed() const;
    bool spotted() const;
    void draw_panel_contents();
    void redraw_after_change();

    Shell& s_;
    World& w_;
    Display& d_;
    plat::Point o_{};
    std::string location_line_;
};

// Opens, runs and closes the screen for the hex (any hex; off the map only its location
// line and the exit button show); afterwards the unit panel, the selected hex and the
// current force's hexes follow the current unit.
void show_group_composition(Shell& s, int x, int y);
