/*
 * Tests the last recorded mouse position against rectangles and builds button presses on that.
 * track_button_press picks the button's look from the rectangle's size and, with feedback, holds
 * until both mouse buttons are up. The cursor flag in the display lets repeated hide or show calls
 * pass without reaching the backend.
 */
#include "shell/hit_test.h"

#include "shell/buttons.h"

namespace {

enum class Look { none, standard, wide, text, double_wide };

// Size is the only key: 25 by 24 matches no look, so nothing is drawn, yet the press still counts.
Look look_of(int w, int h)
{
    if (w == 25 && h == 25)
        return Look::standard;
    if (w == 55 && h == 19)
        return Look::wide;
    if (w == 136 && h == 17)
        return Look::text;
    if (w == 264 && h == 19)
        return Look::double_wide;
    return Look::none;
}

void draw_look(Display& d, Look look, int x, int y, bool pressed)
{
    switch (look) {
    case Look::standard: pressed ? draw_button_pressed(d, x, y) : draw_button_released(d, x, y); break;
    case Look::wide: pressed ? draw_wide_button_pressed(d, x, y) : draw_wide_button_released(d, x, y); break;
    case Look::text: pressed ? draw_text_button_pressed(d, x, y) : draw_text_button_released(d, x, y); break;
    case Look::double_wide:
        pressed ? draw_double_wide_button_pressed(d, x, y) : draw_double_wide_button_released(d, x, y);
        break;
    case Look::none: break;
    }
}

void wait_while_down(Display& d, plat::MouseButton b)
{
    // With no backend there is no button state to wait for, so the wait ends at once.
    if (!d.backend)
        return;
    // Pumping brings the button state up to date; the messages stay queued.
    for (;;) {
        d.backend->pump();
        if (!d.backend->input().button_down(b))
            return;
        // A short wait between polls keeps the loop from spinning.
        d.backend->wait(1);
    }
}

}  // namespace

int is_mouse_in_rect(const Display& d, int x, int y, int w, int h)
{
    const plat::Point m = d.mouse_position;
    // The last pixel is x + w - 1: x 10 with width 25 covers 10 to 34.
    return m.x >= x && m.x <= x + w - 1 && m.y >= y && m.y <= y + h - 1 ? 1 : 0;
}

int is_mouse_in_box(const Display& d, int x1, int y1, int x2, int y2)
{
    const plat::Point m = d.mouse_position;
    return m.x >= x1 && m.x <= x2 && m.y >= y1 && m.y <= y2 ? 1 : 0;
}

int track_button_press(Display& d, int x, int y, int w, int h, int feedback)
{
    if (!is_mouse_in_rect(d, x, y, w, h))
        return 0;
    if (feedback && d.hooks.play_sound)
        d.hooks.play_sound("click", 0);
    const Look look = look_of(w, h);
    draw_look(d, look, x, y, true);
    // Without feedback the pressed look stays on screen, and restoring it is left to the caller.
    if (!feedback)
        return 1;
    wait_for_mouse_release(d);
    draw_look(d, look, x, y, false);
    return 1;
}

void wait_for_mouse_release(Display& d)
{
    wait_while_down(d, plat::MouseButton::left);
    wait_while_down(d, plat::MouseButton::right);
}

void hide_cursor(Display& d)
{
    if (!d.cursor_visible)
        return;
    d.cursor_visible = 0;
    if (d.backend)
        d.backend->input().show_cursor(false);
}

void show_cursor(Display& d)
{
    if (d.cursor_visible)
        return;
    d.cursor_visible = 1;
    if (d.backend)
        d.backend->input().show_cursor(true);
}

void warp_cursor(Display& d, int x, int y)
{
    if (d.backend)
        d.backend->input().warp_cursor({x, y});
}
