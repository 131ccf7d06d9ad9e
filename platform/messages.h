// Message ids and the message record of the queue, with the packing of points and flags.
#pragma once

#include <cstdint>

#include "platform/geometry.h"

namespace plat {

// Message ids. The numbers are the classic ones, since callers use some of them as numbers.
namespace msg {
inline constexpr uint32_t none = 0x0000;
inline constexpr uint32_t destroy = 0x0002;
inline constexpr uint32_t size = 0x0005;
inline constexpr uint32_t paint = 0x000F;
inline constexpr uint32_t close = 0x0010;
inline constexpr uint32_t quit = 0x0012;
inline constexpr uint32_t set_cursor = 0x0020;
inline constexpr uint32_t get_min_max_info = 0x0024;
inline constexpr uint32_t nc_mouse_move = 0x00A0;
inline constexpr uint32_t nc_left_button_down = 0x00A1;
inline constexpr uint32_t nc_left_button_up = 0x00A2;
inline constexpr uint32_t nc_right_button_down = 0x00A4;
inline constexpr uint32_t nc_right_button_up = 0x00A5;
inline constexpr uint32_t key_down = 0x0100;
inline constexpr uint32_t key_up = 0x0101;
inline constexpr uint32_t character = 0x0102;
inline constexpr uint32_t command = 0x0111;
inline constexpr uint32_t sys_command = 0x0112;
inline constexpr uint32_t timer = 0x0113;
inline constexpr uint32_t mouse_move = 0x0200;
inline constexpr uint32_t left_button_down = 0x0201;
inline constexpr uint32_t left_button_up = 0x0202;
inline constexpr uint32_t right_button_down = 0x0204;
inline constexpr uint32_t right_button_up = 0x0205;
inline constexpr uint32_t middle_button_down = 0x0207;
inline constexpr uint32_t middle_button_up = 0x0208;
inline constexpr uint32_t enter_size_move = 0x0231;
inline constexpr uint32_t exit_size_move = 0x0232;
inline constexpr uint32_t query_new_palette = 0x030F;
inline constexpr uint32_t palette_changed = 0x0311;
inline constexpr uint32_t user = 0x0400;

inline constexpr uint32_t first_key = key_down;
inline constexpr uint32_t last_key = 0x0108;
inline constexpr uint32_t first_mouse = mouse_move;
inline constexpr uint32_t last_mouse = 0x0209;
}  // namespace msg

// Button and modifier flags carried in the wparam of mouse messages.
namespace mouse_flag {
inline constexpr uint64_t left = 0x0001;
inline constexpr uint64_t right = 0x0002;
inline constexpr uint64_t shift = 0x0004;
inline constexpr uint64_t control = 0x0008;
inline constexpr uint64_t middle = 0x0010;
}  // namespace mouse_flag

// Where a non-client mouse move happened (wparam of nc_mouse_move and set_cursor).
namespace hit {
inline constexpr uint64_t nowhere = 0;
inline constexpr uint64_t client = 1;
inline constexpr uint64_t caption = 2;
inline constexpr uint64_t menu = 5;
inline constexpr uint64_t left = 10;
inline constexpr uint64_t right = 11;
inline constexpr uint64_t top = 12;
inline constexpr uint64_t top_left = 13;
inline constexpr uint64_t top_right = 14;
inline constexpr uint64_t bottom = 15;
inline constexpr uint64_t bottom_left = 16;
inline constexpr uint64_t bottom_right = 17;
}  // namespace hit

inline constexpr uint64_t sys_maximize = 0xF030;
inline constexpr uint64_t key_repeat_bit = uint64_t(1) << 30;  // lparam of a key-down: key was already down
// Above the classic 32 bits of a key message's lparam: Shift and Ctrl as they were when the
// key went down or up (the key state a handler reads later may have moved on).
inline constexpr uint64_t key_shift_held_bit = uint64_t(1) << 32;
inline constexpr uint64_t key_control_held_bit = uint64_t(1) << 33;

struct Msg {
    uint32_t id = msg::none;
    uint64_t wparam = 0;
    int64_t lparam = 0;
    uint32_t time = 0;  // tick count when it was queued
    Point pt{};         // cursor position (client) when it was queued
};

// x in the low 16 bits, y in the next 16, both signed (mouse messages, size).
constexpr int64_t pack_point(Point p) { return int64_t((uint32_t(uint16_t(p.x))) | (uint32_t(uint16_t(p.y)) << 16)); }
constexpr Point unpack_point(int64_t lparam)
{
    return {int16_t(uint16_t(lparam & 0xFFFF)), int16_t(uint16_t((lparam >> 16) & 0xFFFF))};
}
constexpr uint32_t low_word(uint64_t v) { return uint32_t(v & 0xFFFF); }

}  // namespace plat
