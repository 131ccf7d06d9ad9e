// The report screens in the window: the keys, menu commands and shell hooks that open the
// unit report, the group composition and the order of battle report.
#pragma once

struct Shell;

// The key U (current unit's report), C and F2 (the stack under the mouse), O and the menu
// command of the order of battle, and the unit panel's report.
void install_report_screens();
// The key's group composition: the hex under the mouse, else the current unit's.
void show_group_composition_for_key(Shell& s);
