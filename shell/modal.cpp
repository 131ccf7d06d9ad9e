/*
 * Runs the nested message loops that hold the program while a screen or box is open, and keeps the
 * pixels a box covers. A loop ends when a screen_marker is taken off the queue, when
 * modal_loop_active drops to 0, or when check_modal_exit meets a message the screens below must
 * still see. The flag also decides whether restore_backdrop may draw, so it must be 1 before a
 * loop starts. The display holds a single backdrop, which stacked boxes share through
 * BackdropKeeper.
 */
#include "shell/modal.h"

#include <algorithm>

#include "platform/keys.h"
#include "shell/bitmaps.h"
#include "shell/buttons.h"
#include "shell/hit_test.h"
#include "shell/present.h"
#include "shell/text.h"
#include "world/services.h"

int is_modal_loop_active(const Shell& s) { return s.modal_loop_active; }

void begin_modal_loop(Shell& s)
{
    plat::Msg m;
    // A marker left over from an earlier screen would end the new one at once, because
    // run_screen_loop looks for one before its first pass.
    while (s.backend.queue().peek(m, screen_marker, screen_marker, true)) {
    }
    s.modal_loop_active = 1;
}

// Judges a message by its id alone and never touches the queue; run_screen_loop passes it a
// message it has peeked but not removed.
int check_modal_exit(Shell& s, const plat::Msg& m)
{
    switch (m.id) {
    case plat::msg::command:
    case plat::msg::destroy:
    case plat::msg::quit: return 1;
    // The cleared flag lets run_screen_loop tell a resize from the other three endings, and stops
    // restore_backdrop from drawing pixels saved before the resize.
    case plat::msg::size: s.modal_loop_active = 0; return 1;
    default: return 0;
    }
}

namespace {

// Takes at most one marker, wherever it stands in the queue, so two queued markers can end two
// nested screens.
bool take_marker(Shell& s)
{
    plat::Msg m;
    return s.backend.queue().peek(m, screen_marker, screen_marker, true);
}

}  // namespace

ScreenEnd run_screen_loop(Shell& s, const std::function<void(const plat::Msg&)>& handle, const ScreenLoopExtras& extras)
{
    plat::MessageQueue& q = s.backend.queue();
    if (take_marker(s))
        return ScreenEnd::closed;
    for (;;) {
        plat::Msg m;
        // Only a look: the message stays queued until its kind is known, since one that ends the
        // screen must remain for the loop below.
        const bool got = q.peek(m, 0, 0, false);
        // Both ends of the range count: with 100 and 110 as limits, commands 100 and 110 go to the
        // handler while 111 ends the screen. A first command of 0 switches the range off.
        const auto own = [&](const plat::Msg& c) {
            const uint32_t id = plat::low_word(c.wparam);
            return c.id == plat::msg::command && extras.first_own_command != 0 && id >= extras.first_own_command &&
                   id <= extras.last_own_command;
        };
        // This test has to come before check_modal_exit, which would end the screen on any
        // command.
        if (got && own(m)) {
            q.peek(m, 0, 0, true);
            handle(m);
        } else if (got) {
            if (check_modal_exit(s, m))
                return s.modal_loop_active ? ScreenEnd::outside : ScreenEnd::resized;
            q.peek(m, 0, 0, true);
            switch (m.id) {
            case plat::msg::mouse_move:
                s.display->mouse_position = plat::unpack_point(m.lparam);
                handle(m);
                break;
            case plat::msg::left_button_down:
            case plat::msg::right_button_down:
                s.display->mouse_position = plat::unpack_point(m.lparam);
                handle(m);
                break;
            case plat::msg::key_down: q.translate(m); break;
            case plat::msg::character: handle(m); break;
            default:
                // Mouse messages not handled above are dropped here, so they never reach dispatch
                // and the window behind the screen.
                if (m.id >= plat::msg::first_mouse && m.id <= plat::msg::last_mouse)
                    break;
                if (m.id == screen_marker) {  // taken off: this screen ends
                    return ScreenEnd::closed;
                }
                q.translate(m);
                q.dispatch(m);
                break;
            }
        }
        // A resize or a close while the screen is open: it ends without restoring anything.
        if (!s.modal_loop_active)
            return ScreenEnd::resized;
        // A handler that called close_screen has its marker picked up here, so the tick does not
        // run for a screen already closed.
        if (take_marker(s))
            return ScreenEnd::closed;
        uint32_t sleep_ms = 50;
        if (extras.tick)
            sleep_ms = extras.tick().value_or(50);
        // The tick may have closed the screen too; looking again avoids a needless sleep.
        if (take_marker(s))
            return ScreenEnd::closed;
        // Sleeps only after a pass that found the queue empty, so a burst of messages is worked
        // off without delay. A tick that answers 0 keeps the loop running without any sleep.
        if (!got && sleep_ms > 0)
            s.backend.wait(sleep_ms);
    }
}

// Does not leave the loop itself: the handler returns first, then the loop finds the marker. Call
// it once per screen, as a second marker would stay queued and could end the screen below.
void close_screen(Shell& s)
{
    restore_backdrop(s);
    present_back_buffer(*s.display);
    s.backend.queue().post(screen_marker);
}

ScreenEnd run_box_loop(Shell& s, const std::function<void()>& hover, const std::function<bool(int right)>& press)
{
    return run_screen_loop(s, [&](const plat::Msg& m) {
        switch (m.id) {
        case plat::msg::mouse_move: hover(); break;
        case plat::msg::left_button_down:
        case plat::msg::right_button_down:
            // Set before the call so that code reached from the press callback can read the button
            // from the shell as well as from its argument.
            s.right_button_pressed = m.id == plat::msg::right_button_down ? 1 : 0;
            if (!press(s.right_button_pressed))
                s.backend.input().beep();
            break;
        case plat::msg::character:
            if (m.wparam == plat::key::enter || m.wparam == plat::key::escape)
                close_screen(s);
            break;
        default: break;
        }
    });
}

// Restores only for an outside ending: close_screen has done it for a box that closed itself, and
// after a resize the saved pixels no longer apply.
void finish_box(Shell& s, ScreenEnd end)
{
    if (end == ScreenEnd::outside) {
        restore_backdrop(s);
        present_back_buffer(*s.display);
    }
    if (end != ScreenEnd::resized)
        show_help_line(*s.display, "", 1);
}

void save_backdrop(Shell& s, int x, int y)
{
    Display& d = *s.display;
    // The surface always has the full maximum size, so it is allocated once and reused for later
    // boxes whatever their size.
    if (!d.backdrop_bitmap || d.backdrop_bitmap->w < backdrop_max_width || d.backdrop_bitmap->h < backdrop_max_height)
        d.backdrop_bitmap = std::make_unique<plat::Surface>(backdrop_max_width, backdrop_max_height, 0);
    d.backdrop_origin = {x, y};
    plat::blit(*d.backdrop_bitmap, 0, 0, backdrop_max_width, backdrop_max_height, d.back_buffer, x, y, plat::Rop::copy);
}

void restore_backdrop(Shell& s)
{
    Display& d = *s.display;
    if (!s.modal_loop_active || !d.backdrop_bitmap)
        return;
    // Limits the copy to what the back buffer still has right of and below the origin: origin x
    // 300 in a buffer 800 wide gives min(640, 500) = 500 columns. An origin past the edge gives
    // zero or less, and nothing is drawn.
    const int w = std::min(d.backdrop_bitmap->w, d.back_buffer.w - d.backdrop_origin.x);
    const int h = std::min(d.backdrop_bitmap->h, d.back_buffer.h - d.backdrop_origin.y);
    if (w > 0 && h > 0)
        plat::blit(d.back_buffer, d.backdrop_origin.x, d.backdrop_origin.y, w, h, *d.backdrop_bitmap, 0, 0,
                   plat::Rop::copy);
}

// Must be constructed before the upper box calls save_backdrop, which overwrites the one shared
// surface and its origin.
BackdropKeeper::BackdropKeeper(Shell& s) : s_(s), origin_(s.display->backdrop_origin)
{
    if (s.display->backdrop_bitmap)
        saved_ = *s.display->backdrop_bitmap;
}

BackdropKeeper::~BackdropKeeper()
{
    // A width of 0 means there was no backdrop to keep; then only the origin is put back.
    if (saved_.w > 0)
        s_.display->backdrop_bitmap = std::make_unique<plat::Surface>(std::move(saved_));
    s_.display->backdrop_origin = origin_;
}

void draw_dialog_frame(Shell& s, const std::string& title, int x, int y, int w, int h, int status_area, int button_row,
                       int defer)
{
    Display& d = *s.display;
    draw_panel(d, x, y, w, h, PANEL_RAISED, 1);
    if (status_area > 0) {
        // The lower panel ends 4 pixels above the box's bottom edge, and the gap over it is
        // status_area + 8 high. With h 300, l 32 and status_area 40, the upper panel covers rows
        // 16 to 216 and the lower one starts at 264.
        const int l = d.status_panel_rect.height() > 0 ? d.status_panel_rect.height() : 32;
        draw_panel(d, x + 6, y + h - l - 4, w - 12, l, PANEL_SUNK, 1);
        draw_panel(d, x + 6, y + 16, w - 12, h - l - status_area - 28, PANEL_SUNK, 1);
    } else {
        // A button row leaves 44 pixels free under the panel, otherwise 4: with h 200 the panel is
        // 140 or 180 high.
        draw_panel(d, x + 6, y + 16, w - 12, button_row ? h - 40 - 20 : h - 20, PANEL_SUNK, 1);
    }
    // Centres the title by counting 8 pixels a character: 10 characters in a box 200 wide start at
    // x + 60.
    draw_bold_text(d, title, x + w / 2 - 4 * int(title.size()), y + 6, 1);
    present_unless_deferred(d, defer, x, y, w, 16);
}

void open_dialog_box(Shell& s, const std::string& title, int& x, int& y, int& w, int& h, int status_area,
                     int button_row, int warp_cursor, int save_under)
{
    Display& d = *s.display;
    if (!loop_state().dialog_open && !loop_state().computer_moving)
        clear_status_lines(d, 0);
    // The inner min keeps the lower limit from passing 640, as std::clamp is undefined when its
    // limits cross. A title of 20 characters asks for at least 176; one of 100 would ask for 816
    // and gets 640.
    w = std::clamp(w, std::min(8 * int(title.size()) + 16, 640), 640);
    h = std::clamp(h, 40, 480);
    x = (d.client_size.w - w) / 2;
    y = (d.client_size.h - h) / 2;
    set_dialog_rect(d, x, y, w, h);
    // Has to come before the frame is drawn, or the saved pixels would contain the box itself.
    if (save_under)
        save_backdrop(s, x, y);
    draw_dialog_frame(s, title, x, y, w, h, status_area, button_row, save_under);
    if (warp_cursor) {
        const int l = d.status_panel_rect.height() > 0 ? d.status_panel_rect.height() : 32;
        // With a status area the target is the middle of the gap between the two panels: h 300, l
        // 32 and status_area 40 give y + 240, halfway between 216 and 264.
        const plat::Point p{x + w / 2, status_area > 0 ? y + h - status_area / 2 - l - 8 : y + h - 25};
        ::warp_cursor(d, p.x, p.y);
        d.mouse_position = p;
    }
    set_cursor(s, plat::CursorId::arrow);
}

// The back buffer is changed even when presenting is deferred or disabled, so a later present of
// the area shows the bitmap.
void copy_bitmap_to_back_buffer(Display& d, int x, int y, int w, int h, const plat::Surface& bitmap, int src_x,
                                int src_y, int defer)
{
    plat::blit(d.back_buffer, x, y, w, h, bitmap, src_x, src_y, plat::Rop::copy);
    if (!defer && d.present_enabled)
        present_rect(d, x, y, w, h);
}
