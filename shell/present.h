// The rule by which the back buffer reaches the window: primitives present exactly the
// rectangle they drew unless deferred, and nothing while presenting is disabled.
#pragma once

#include "shell/display.h"

// Copies the w x h rectangle at (x, y) of the back buffer to the main window.
void present_rect(Display& d, int x, int y, int w, int h);
// The whole client area.
void present_back_buffer(Display& d);
void present_back_buffer_to_dc(Display& d, plat::Window& dc);
// The whole client area when `whole` is 1, else the update rectangle.
void present_paint_rect(Display& d, int whole, plat::Rect paint);
// The window's client area into the back buffer; presenting is enabled afterwards.
void capture_screen_to_back_buffer(Display& d);
// The blocks may overlap.
void scroll_back_buffer(Display& d, int src_x, int src_y, int dst_x, int dst_y, int w, int h);
void prepare_window_dc(Display& d);

// The defer convention: presents the rectangle unless deferred.
inline void present_unless_deferred(Display& d, int defer, int x, int y, int w, int h)
{
    if (!defer)
        present_rect(d, x, y, w, h);
}
