// The status texts and the cursor while the mouse moves over the map screen: the edge strips,
// the right-hand column, the status panel and the map itself, where the planned route or
// attack line of the current unit is shown.
#pragma once

#include "shell/status_lines.h"

// Game, deployment and map editor modes.
StatusTexts get_map_screen_help(Shell& s);
