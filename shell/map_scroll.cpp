/*
 * Scrolls the map in steps while a keypad key stays down or the mouse stays on an edge strip. One
 * entry point runs either the key loop or the mouse loop inside the caller's message handling, and
 * the loop watches the queue itself while a small timer spaces the steps. Both loops look for
 * WM_USER without removing it, so the mark that ends one loop also stops a new one from starting
 * until it has been taken from the queue.
 */
#include "shell/map_scroll.h"

#include "shell/layout.h"
#include "shell/map_view.h"
#include "shell/present.h"
#include "shell/status_lines.h"
#include "world/services.h"

namespace {

constexpr uint32_t round_sleep_ms = 5;
// The keypad digit of compass directions N .. NW.
constexpr int direction_digits[8] = {8, 9, 6, 3, 2, 1, 4, 7};

bool in_range(uint32_t id, uint32_t lo, uint32_t hi) { return id >= lo && id <= hi; }

struct Pacer {
    plat::Clock& clock;
    uint32_t start;
    uint32_t interval = 200;
    explicit Pacer(plat::Clock& c) : clock(c), start(c.ticks_ms()) {}
    bool due() const { return plat::ticks_between(start, clock.ticks_ms()) >= interval; }
    // The wait restarts after the drawing, so a slow redraw does not bring the next step closer.
    void stepped()
    {
        if (interval > 100)
            interval -= 50;
        start = clock.ticks_ms();
    }
};

void step(Shell& s, int direction)
{
    scroll_map_view(*s.display, *s.world, direction);
    present_back_buffer(*s.display);
}

void key_loop(Shell& s, int direction)
{
    plat::MessageQueue& q = s.backend.queue();
    plat::Input& in = s.backend.input();
    Pacer pace(s.backend.clock());
    const int digit = direction_digits[direction];
    bool ended = false, nc_move = false;
    plat::Msg m;
    while (!ended && !q.peek(m, plat::msg::user, plat::msg::user, false)) {
        // Either the digit row or the keypad keeps the scroll going.
        if (!in.key_down(uint16_t(plat::key::digit0 + digit)) && !in.key_down(uint16_t(plat::key::numpad0 + digit)))
            break;
        if (q.peek(m, 0, 0, false)) {
            // Key messages, such as the repeats of the held key, are swallowed; anything else
            // stays queued for the normal handler and ends the loop.
            if (in_range(m.id, plat::msg::first_key, plat::msg::last_key)) {
                q.peek(m, m.id, m.id, true);
            } else {
                nc_move = m.id == plat::msg::nc_mouse_move;
                ended = true;
            }
        }
        if (!s.backend.window().is_active() || nc_move)
            ended = true;
        const int d = get_scroll_direction(s, digit);
        if (d == COMPASS_NONE)
            break;
        if (pace.due()) {
            step(s, d);
            pace.stepped();
        }
        if (!ended)
            s.backend.clock().sleep_ms(round_sleep_ms);
    }
    q.post(plat::msg::user);
}

// Dispatches other messages as it runs, so handlers are entered from here. To stop, it posts
// WM_USER and lets the loop condition find it.
void mouse_loop(Shell& s)
{
    plat::MessageQueue& q = s.backend.queue();
    Display& d = *s.display;
    Pacer pace(s.backend.clock());
    bool nc_move = false;
    plat::Msg m;
    while (!q.peek(m, plat::msg::user, plat::msg::user, false)) {
        if (q.peek(m, 0, 0, false)) {
            if (m.id == plat::msg::quit) {
                // The quit message is left in the queue for the outer loop to find.
                q.post(plat::msg::user);
            } else if (m.id == plat::msg::mouse_move) {
                q.peek(m, m.id, m.id, true);
                // The move is not dispatched, so the position must be stored here or the strip
                // test would use an old one.
                d.mouse_position = plat::unpack_point(m.lparam);
                if (mouse_scroll_direction(s) == COMPASS_NONE)
                    q.post(plat::msg::user);
            } else {
                q.peek(m, m.id, m.id, true);
                nc_move = nc_move || m.id == plat::msg::nc_mouse_move;
                q.translate(m);
                q.dispatch(m);
            }
            continue;
        }
        if (!s.backend.window().is_active() || loop_state().dialog_open || nc_move) {
            q.post(plat::msg::user);
            continue;
        }
        const int dir = mouse_scroll_direction(s);
        if (dir == COMPASS_NONE) {
            set_cursor(s, plat::CursorId::null_pointer);
            q.post(plat::msg::user);
            continue;
        }
        if (pace.due()) {
            const plat::CursorId c = plat::CursorId(int(plat::CursorId::north) + dir);
            if (s.current_cursor != c)
                set_cursor(s, c);
            step(s, dir);
            pace.stepped();
        }
        s.backend.clock().sleep_ms(round_sleep_ms);
    }
}

}  // namespace

int mouse_scroll_direction(Shell& s)
{
    const ViewSettings& v = view_settings();
    return limit_scroll_direction(scroll_direction_at(s.layout, s.display->mouse_position),
                                  {v.view_origin[0], v.view_origin[1], s.world->map_max_x, s.world->map_max_y,
                                   s.layout.view_columns, s.layout.view_rows});
}

void run_map_scroll_loop(Shell& s, int direction)
{
    plat::Msg m;
    if (s.backend.queue().peek(m, plat::msg::user, plat::msg::user, false))
        return;
    static bool running = false;  // the mouse loop dispatches; never nest
    if (running)
        return;
    running = true;
    // Whatever lies outside 0 to 7 starts the mouse loop, not just 8.
    if (direction >= 0 && direction < 8)
        key_loop(s, direction);
    else
        mouse_loop(s);
    running = false;
}
