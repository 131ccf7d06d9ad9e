// The force editor (program mode 2): its state, the framed screen drawn over the map screen
// with the unit panel on the left and the list panel on the right (the weapon systems, the
// force's units or the current formation's units), the layout every panel draws and hit-tests
// by, the selection moves, the list-mode switches, switching forces, leaving, the dispatch of
// clicks and hover texts to the panels, the keys 'A' and 'G', and its installation in the shell.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "world/edit_door.h"
#include "shell/shell.h"
#include "shell/status_lines.h"

// ---------------------------------------------------------------------------
// State (none of it is saved with the scenario)
// ---------------------------------------------------------------------------
enum : int { LIST_WEAPONS = 0, LIST_FORCE_UNITS = 1, LIST_FORMATION_UNITS = 2 };

struct ForceEditorState {
    int list_mode = LIST_WEAPONS;  // kept from one visit to the next
    int list_top = 0;              // first row: an equipment type (weapons), a unit index (force units)
    int formation_list_top = 0;    // first member slot shown, 0..16
    int equipment_list_top = 0;    // first equipment slot of the unit panel
    bool warp_pending = false;     // the first drawing after entering puts the mouse in the frame
    // What the unit, equipment and formation clipboards hold.
    unit_record unit_clipboard{};
    int unit_paste_pending = 0;
    std::vector<int> unit_clipboard_events;  // the events that named the cut unit
    equipment_slot equipment_copy_buffer[EQUIPMENT_SLOTS]{};
    int equipment_copy_valid = 0;
    int formation_clipboard = NO_FORMATION;  // the formation of a cut not yet pasted
    int formation_clipboard_force = 0;       // and its force
    unit_record formation_clipboard_units[FORMATION_UNIT_SLOTS]{};
    int formation_clipboard_count = 0;
    std::vector<std::pair<int, int>> formation_clipboard_events;  // (event, member) the cut named
};
ForceEditorState& force_editor_state();


// ---------------------------------------------------------------------------
// Layout: positions from the frame's top-left corner
// ---------------------------------------------------------------------------
inline constexpr int FORCE_EDITOR_WIDTH = 612;
inline constexpr int FORCE_EDITOR_HEIGHT = 412;

// The frame's corner, centred in the client area as the dialog box places it.
plat::Point force_editor_origin(const Shell& s);
plat::Rect force_editor_rect(const Shell& s);
plat::Rect unit_panel_rect(const Shell& s);  // (12, 20), 294 x 360
plat::Rect list_panel_rect(const Shell& s);  // (306, 20), 294 x 360

// What a button of a panel does, in the panels' tables.
enum class PanelAction {
    previous_unit,
    next_unit,
    equipment_up,
    equipment_down,
    unit_data,
    duplicate_unit,
    delete_unit,
    scroll_up,
    scroll_down,
    show_weapons,
    show_force,
    show_formation,
    switch_forces,
    exit,
    force_data,
    previous_formation,
    next_formation,
    formation_proficiency,
    formation_supply,
};
// One button of a panel's row: its icon (-1 for the force flag), what it does, and the help
// line over it (empty where the panel builds the text).
struct PanelButton {
    int icon;
    PanelAction action;
    const char* help;
};
inline bool is_scroll_action(PanelAction a)
{
    return a == PanelAction::equipment_up || a == PanelAction::equipment_down || a == PanelAction::scroll_up ||
           a == PanelAction::scroll_down;
}
// The index of the button under the mouse in a row of `count` 25 x 25 buttons 37 apart from
// `first`; -1 for none.
int button_under_mouse(const Shell& s, plat::Point first, int count);
// A unit the panels edit: an index 0..3999 whose record is its own parent (not a sub-unit).
inline bool is_own_parent(const World& w, int unit)
{
    return unit >= 0 && unit < MAX_UNITS && w.units[unit].parent == unit;
}
// After a command of a panel: its refusal's box, or both panels again when it changed the
// scenario.
void show_command_result(Shell& s, const EditResult& r);

// ---------------------------------------------------------------------------
// The screen
// ---------------------------------------------------------------------------
// "&Forces": the selection starts at force 0, formation 0, unit 0; the list mode is kept.
void enter_force_editor(Shell& s);
// The frame and both panels into the back buffer (the map screen's redraw in mode 2).
void draw_force_editor(Shell& s);
void draw_force_editor_panels(Shell& s);
// Both panels drawn and presented, the status lines refreshed.
void redraw_force_editor_panels(Shell& s);
// The list panel of the current mode, drawn and presented (with reset: the mode's list
// from its start, the force list around the current unit).
void redraw_list_panel(Shell& s, bool reset);
// 1 when a panel took the click.
int click_force_editor(Shell& s);
StatusTexts get_force_editor_help(Shell& s);

// One step through the force's records: onto a record in use, or from one onto the empty
// record behind it, never further and never out of the force.
void step_current_unit(Shell& s, int delta);
// Onto the next or previous formation only when it holds a live unit.
void step_current_formation(Shell& s, int delta);
// The list-mode buttons.
void show_list_mode(Shell& s, int mode);
// The other force, its first record and formation 0. A cut unit or formation waits in its
// clipboard to be pasted into either force.
void switch_editor_force(Shell& s);
// Back to the mode the editor was entered from (the map editor when the order of battle is
// incomplete), with the formations sorted.
void leave_force_editor(Shell& s);

// 'G': the current unit's equipment into the copy buffer; 'A': the buffer onto the current unit.
void copy_unit_equipment(Shell& s);
void paste_unit_equipment(Shell& s);

// The screen's hooks, keys and commands in the shell; the program and its tests call it.
void install_force_editor();
