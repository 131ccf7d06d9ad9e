/*
 * Turns raw mouse, keyboard and window events into messages for the queue q_, remembering the
 * cursor and the held keys and buttons. The mouse and key handlers update that state before they
 * build a message, because make() stamps the stored cursor and the flags are read from the held
 * state.
 */
#include "platform/input_state.h"

#include "platform/messages.h"

namespace plat {

Msg InputState::make(uint32_t id, uint64_t wparam, int64_t lparam) const
{
    Msg m;
    m.id = id;
    m.wparam = wparam;
    m.lparam = lparam;
    m.pt = cursor_;
    return m;
}

uint64_t InputState::mouse_flags() const
{
    uint64_t f = 0;
    if (buttons_[size_t(MouseButton::left)])
        f |= mouse_flag::left;
    if (buttons_[size_t(MouseButton::right)])
        f |= mouse_flag::right;
    if (buttons_[size_t(MouseButton::middle)])
        f |= mouse_flag::middle;
    if (keys_[key::shift])
        f |= mouse_flag::shift;
    if (keys_[key::control])
        f |= mouse_flag::control;
    return f;
}

void InputState::set_cursor(Point p)
{
    cursor_ = p;
    q_.set_cursor_point(p);
}

void InputState::mouse_move(Point client)
{
    set_cursor(client);
    // Goes out ahead of the move and carries the hit code in the low 16 bits, with the id of the
    // message that caused it above them.
    q_.append_sent(make(msg::set_cursor, hit::client, int64_t(hit::client | (msg::mouse_move << 16))));
    q_.append_input(make(msg::mouse_move, mouse_flags(), pack_point(client)));
}

void InputState::mouse_outside(uint64_t hit_code)
{
    // No position is passed in, so the last known cursor is reported.
    q_.append_input(make(msg::nc_mouse_move, hit_code, pack_point(cursor_)));
}

void InputState::mouse_button(MouseButton b, bool down, Point client)
{
    set_cursor(client);
    // Set before mouse_flags() runs: a press includes its own button, a release does not.
    buttons_[size_t(b)] = down;
    // Both tables are indexed by MouseButton and must keep its order.
    static constexpr uint32_t downs[] = {msg::left_button_down, msg::right_button_down, msg::middle_button_down};
    static constexpr uint32_t ups[] = {msg::left_button_up, msg::right_button_up, msg::middle_button_up};
    const uint32_t id = down ? downs[size_t(b)] : ups[size_t(b)];
    q_.append_input(make(id, mouse_flags(), pack_point(client)));
}

void InputState::key(uint16_t vk, bool down)
{
    // Keeps vk within keys_; code 0 is dropped as well.
    if (vk == 0 || vk >= key::count)
        return;
    const bool was_down = keys_[vk];
    keys_[vk] = down;
    int64_t lparam = 1;
    // A second press without a release in between is marked as a repeat.
    if (down && was_down)
        lparam |= int64_t(key_repeat_bit);
    if (!down)
        lparam |= int64_t(key_repeat_bit) | (int64_t(1) << 31);
    // Reads the state after the change, so pressing shift carries its own bit and releasing it
    // does not.
    if (keys_[key::shift])
        lparam |= int64_t(key_shift_held_bit);
    if (keys_[key::control])
        lparam |= int64_t(key_control_held_bit);
    q_.append_input(make(down ? msg::key_down : msg::key_up, vk, lparam));
}

void InputState::character(char32_t c) { q_.append_input(make(msg::character, c, 1)); }

void InputState::nc_mouse_button(MouseButton b, bool down, uint64_t hit_code)
{
    buttons_[size_t(b)] = down;
    // The middle button is recorded as held or released but queues no message here.
    if (b == MouseButton::middle)
        return;
    const bool left = b == MouseButton::left;
    const uint32_t id = down ? (left ? msg::nc_left_button_down : msg::nc_right_button_down)
                             : (left ? msg::nc_left_button_up : msg::nc_right_button_up);
    q_.append_input(make(id, hit_code, pack_point(cursor_)));
}

void InputState::resized(Size client)
{
    q_.append_input(make(msg::size, 0, pack_point({client.w, client.h})));
    q_.invalidate(nullptr);
}

void InputState::close_requested() { q_.append_input(make(msg::close, 0, 0)); }

void InputState::maximize_requested() { q_.append_input(make(msg::sys_command, sys_maximize, 0)); }

// Queues no release messages; a key still physically down then counts as a first press, not a
// repeat, when it is next reported.
void InputState::release_all()
{
    keys_.fill(false);
    buttons_.fill(false);
}

}  // namespace plat
