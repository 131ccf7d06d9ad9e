// Key, button and cursor state, and the messages each input event makes; shared by the
// backends.
#pragma once

#include <array>
#include <cstdint>

#include "platform/geometry.h"
#include "platform/keys.h"
#include "platform/queue.h"

namespace plat {

// Asynchronous key, button and cursor state, and the messages one input event makes.
// Shared by the backends: they report what happened, this keeps the state and fills the queue.
class InputState {
public:
    explicit InputState(MessageQueue& q) : q_(q) {}

    void mouse_move(Point client);
    void mouse_outside(uint64_t hit_code);  // the pointer is over no part of the client area
    void mouse_button(MouseButton b, bool down, Point client);
    void key(uint16_t vk, bool down);
    // A non-client button over the part `hit_code` at the cursor (y < 0 in the menu strip).
    void nc_mouse_button(MouseButton b, bool down, uint64_t hit_code);
    // A typed character as its Unicode code point.
    void character(char32_t c);
    void resized(Size client);
    void close_requested();
    void maximize_requested();
    void release_all();

    bool key_down(uint16_t vk) const { return vk < key::count && keys_[vk]; }
    bool button_down(MouseButton b) const { return buttons_[size_t(b)]; }
    Point cursor() const { return cursor_; }
    void set_cursor(Point p);

private:
    uint64_t mouse_flags() const;
    Msg make(uint32_t id, uint64_t wparam, int64_t lparam) const;

    MessageQueue& q_;
    std::array<bool, key::count> keys_{};
    std::array<bool, 3> buttons_{};
    Point cursor_{};
};

}  // namespace plat
