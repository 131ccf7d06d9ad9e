// Press-and-hold scrolling of the map: while a keypad key is held or the mouse rests on an
// edge strip the view steps after 200 ms, then 150 ms, then every 100 ms. The loop pumps the
// queue and sleeps between rounds; WM_USER, left queued, marks its end.
#pragma once

#include "shell/shell.h"

inline constexpr int map_scroll_mouse = 8;

// Direction 0..7 for a held key (its keypad digit), 8 for the mouse over an edge strip.
void run_map_scroll_loop(Shell& s, int direction);
// The edge strip under the mouse with the view's limits, 8 for none.
int mouse_scroll_direction(Shell& s);
