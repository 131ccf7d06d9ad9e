// The force editor's unit panel: the current unit's name, size, colours and counter, its
// attack, defence, movement and capability lines, its equipment list and the row of seven
// buttons, from one table; its clicks, its hover texts and the prompts for the unit's values.
#pragma once

#include <string>

#include "editor/force_editor.h"

void draw_unit_edit_panel(Shell& s, int unit);
// Drawn and presented.
void redraw_unit_panel(Shell& s, int unit);
// 1 when the panel took the click.
int click_oob_unit_panel(Shell& s);
// The panel's texts over what `help` and `message` hold, while the mouse is inside it.
void get_oob_unit_panel_help(Shell& s, std::string& help, std::string& message);

// The largest first row of the equipment list: the first empty slot (23 when all are
// filled) stands in the last of the 13 rows.
int max_equipment_list_top(const World& w, int unit);
void draw_equipment_list(Shell& s, int unit, bool erase);
// Press-and-hold on the equipment scroll buttons (a page of 13 with the right button).
void scroll_equipment_list(Shell& s, int direction);

// The fourth value line: "RR Repair" with the rail repair rating of a live unit that has
// one, else "Engineering" likewise, else "Recon".
struct CapabilityLine {
    const char* name;
    int value;
};
CapabilityLine unit_capability_line(World& w, int unit);

// Readiness (1), supply (2) or proficiency (3) of the unit, prompted and stored.
void prompt_unit_value(Shell& s, int unit, int field);
