// What the force editor's clicks and its menu "OOB_MENU" start beyond the panels' own edits:
// the unit, membership and formation clipboard commands with their questions, the pickers
// applied to the unit or the force, and the families of "Modify Current Force / Formation /
// Unit" with their confirmations and prompts. Each gathers its inputs, then calls one command
// through the door; a box or prompt ended from outside counts as Cancel.
#pragma once

#include "editor/force_modify.h"
#include "shell/shell.h"

// The panels' clicks.
void duplicate_unit_command(Shell& s, int unit);
void cut_or_paste_unit_command(Shell& s, int unit);  // a right click on a unit's name
void assign_unit_command(Shell& s, int unit);        // with "Add or Create?" when it may join the one before
void unassign_unit_command(Shell& s, int unit);
void cut_formation_of_row(Shell& s, int formation);
void paste_formation_of_row(Shell& s, int formation, int unit);
void pick_unit_size_command(Shell& s, int unit);
void set_unit_colours_command(Shell& s, int unit);
void pick_unit_icon_command(Shell& s, int unit);
void pick_force_flag_command(Shell& s);

// The menu.
void copy_formation_command(Shell& s);
void cut_formation_command(Shell& s);
void paste_formation_command(Shell& s);
void open_unit_file_command(Shell& s);
void rename_unit_command(Shell& s);
void rename_formation_command(Shell& s);
// One of the bulk items (40093 .. 40205); false for an id that is none.
bool run_bulk_modify_command(Shell& s, uint32_t id);
// "&Paste Formation" enabled or greyed.
void enable_paste_formation(Shell& s, bool enabled);

// The menu's commands in the shell's table (install_force_editor calls it).
void install_force_editor_menu();
