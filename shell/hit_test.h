// Mouse hit tests against the last mouse position, button press tracking with its pressed
// look and click, waiting for the buttons to come up, and the cursor.
#pragma once

#include "shell/display.h"

int is_mouse_in_rect(const Display& d, int x, int y, int w, int h);
// Both corners included.
int is_mouse_in_box(const Display& d, int x1, int y1, int x2, int y2);
// 1 on a hit. With feedback: the click, the pressed look, and only after both buttons are up
// the released look; where the button is released does not matter.
int track_button_press(Display& d, int x, int y, int w, int h, int feedback);
// Left first, then right. Input is pumped into the queue meanwhile and nothing is handled.
void wait_for_mouse_release(Display& d);
void hide_cursor(Display& d);
void show_cursor(Display& d);
// The client point (x, y); `mouse_position` stays as it is.
void warp_cursor(Display& d, int x, int y);
