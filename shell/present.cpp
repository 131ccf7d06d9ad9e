/*
 * Carries pixels between the back buffer and a window. Presenting goes through copy_to_window, and
 * its callers test present_enabled first, so clearing that flag holds all output back while
 * drawing goes on in the buffer. capture_screen_to_back_buffer copies the other way and sets the
 * flag again.
 */
#include "shell/present.h"

namespace {

void copy_to_window(Display& d, plat::Window& win, plat::Rect r)
{
    // Clips to the client area, the buffer and the window surface in turn, since their sizes may
    // differ. A rectangle 100 wide at x 600 in a client area of 640 shrinks to 40.
    r = plat::intersect(r, plat::Rect::xywh(0, 0, d.client_size.w, d.client_size.h));
    r = plat::intersect(r, d.back_buffer.bounds());
    r = plat::intersect(r, win.front().bounds());
    if (r.empty())
        return;
    plat::blit(win.front(), r.left, r.top, r.width(), r.height(), d.back_buffer, r.left, r.top, plat::Rop::copy);
    win.present(&r, 1);
}

}  // namespace

void present_rect(Display& d, int x, int y, int w, int h)
{
    if (d.present_enabled && d.backend)
        copy_to_window(d, d.backend->window(), plat::Rect::xywh(x, y, w, h));
}

void present_back_buffer(Display& d) { present_rect(d, 0, 0, d.client_size.w, d.client_size.h); }

void present_back_buffer_to_dc(Display& d, plat::Window& dc)
{
    // Needs no backend test, because the caller supplies the window.
    if (d.present_enabled)
        copy_to_window(d, dc, plat::Rect::xywh(0, 0, d.client_size.w, d.client_size.h));
}

void present_paint_rect(Display& d, int whole, plat::Rect paint)
{
    if (whole)
        present_back_buffer(d);
    else
        present_rect(d, paint.left, paint.top, paint.width(), paint.height());
}

void capture_screen_to_back_buffer(Display& d)
{
    if (d.backend) {
        const plat::Surface& front = d.backend->window().front();
        plat::blit(d.back_buffer, 0, 0, d.client_size.w, d.client_size.h, front, 0, 0, plat::Rop::copy);
    }
    // Set even when there is no backend and nothing was copied.
    d.present_enabled = 1;
}

// Changes the back buffer only; the caller has to present the result.
void scroll_back_buffer(Display& d, int src_x, int src_y, int dst_x, int dst_y, int w, int h)
{
    plat::blit(d.back_buffer, dst_x, dst_y, w, h, d.back_buffer, src_x, src_y, plat::Rop::copy);
}

void prepare_window_dc(Display&) {}
