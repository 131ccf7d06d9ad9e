// One row of an equipment list: the type's list icon on a wide button cell with its counts
// and name, or a category header's name alone.
#pragma once

#include "shell/display.h"

// Draws into the back buffer; nothing for an id outside the table. `have` 9999 shows the
// name without counts.
void draw_equipment_row(Display& d, int x, int y, int equipment, int have, int need);
