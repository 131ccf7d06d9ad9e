// One weapon-system entry seen two ways: the equipment row of every equipment list (icon
// button, counts and name), and the information panel that describes the entry in full
// sentences and can open over another dialog box.
#pragma once

#include <string>
#include <vector>

#include "shell/shell.h"
#include "world/equipment.h"

inline constexpr int EQUIPMENT_ROW_WIDTH = 55;
inline constexpr int EQUIPMENT_ROW_HEIGHT = 19;
// A count of 9999 shows the name without counts (lists of what is available).
inline constexpr int EQUIPMENT_ROW_NAME_ONLY = 9999;

// "have/need name" (or the name alone), cut to 26 characters; a header's name; "" for an
// id outside 0..690.
std::string equipment_row_text(int equipment, int have, int need);
// The row with its top-left at (x, y) into the back buffer: the 55 x 19 button with the
// entry's list icon and the text beside it, or a header's name centred. Nothing for an id
// outside 0..690. Presents nothing.
void draw_equipment_row(Display& d, int x, int y, int equipment, int have, int need);

struct WeaponSystemInfo {
    std::string title;               // the entry's name
    std::vector<std::string> lines;  // from the origin down, each centred
    int height = 0;                  // 141 and 9 for each flag with a sentence
};
inline constexpr int WEAPON_SYSTEM_INFO_WIDTH = 464;
// The panel's text for an entry; range_hexes is the range at the scenario's hex scale.
WeaponSystemInfo describe_weapon_system(const equipment_type& t, int range_hexes);

// The panel of a valid entry drawn and presented, the dialog rectangle of a box below kept;
// answers where its exit button is.
plat::Point draw_weapon_system_info(Shell& s, int equipment);
// The panel for a valid entry, until Enter, Esc or its exit button; nothing for a header or
// an id outside 0..690. The dialog rectangle of a box below is kept.
void show_weapon_system_info(Shell& s, int equipment);
