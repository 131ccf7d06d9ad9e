// Virtual key codes, mouse buttons and the program's cursor ids.
#pragma once

#include <cstdint>

namespace plat {

// Virtual key codes (classic numbering: digits and letters are their ASCII codes).
namespace key {
inline constexpr uint16_t back = 8;
inline constexpr uint16_t tab = 9;
inline constexpr uint16_t enter = 13;
inline constexpr uint16_t shift = 16;
inline constexpr uint16_t control = 17;
inline constexpr uint16_t alt = 18;
inline constexpr uint16_t pause = 19;
inline constexpr uint16_t caps_lock = 20;
inline constexpr uint16_t escape = 27;
inline constexpr uint16_t space = 32;
inline constexpr uint16_t page_up = 33;
inline constexpr uint16_t page_down = 34;
inline constexpr uint16_t end = 35;
inline constexpr uint16_t home = 36;
inline constexpr uint16_t left = 37;
inline constexpr uint16_t up = 38;
inline constexpr uint16_t right = 39;
inline constexpr uint16_t down = 40;
inline constexpr uint16_t insert = 45;
inline constexpr uint16_t del = 46;
inline constexpr uint16_t digit0 = 48;    // .. digit0 + 9
inline constexpr uint16_t letter_a = 65;  // .. letter_a + 25
inline constexpr uint16_t numpad0 = 96;   // .. numpad0 + 9
inline constexpr uint16_t multiply = 106;
inline constexpr uint16_t add = 107;
inline constexpr uint16_t subtract = 109;
inline constexpr uint16_t decimal = 110;
inline constexpr uint16_t divide = 111;
inline constexpr uint16_t f1 = 112;  // .. f1 + 11
inline constexpr uint16_t num_lock = 144;
inline constexpr uint16_t scroll_lock = 145;
inline constexpr uint16_t oem_semicolon = 186;
inline constexpr uint16_t oem_plus = 187;
inline constexpr uint16_t oem_comma = 188;
inline constexpr uint16_t oem_minus = 189;
inline constexpr uint16_t oem_period = 190;
inline constexpr uint16_t oem_slash = 191;
inline constexpr uint16_t oem_backquote = 192;
inline constexpr uint16_t oem_open_bracket = 219;
inline constexpr uint16_t oem_backslash = 220;
inline constexpr uint16_t oem_close_bracket = 221;
inline constexpr uint16_t oem_quote = 222;
inline constexpr int count = 256;
}  // namespace key

enum class MouseButton { left, right, middle };

enum class CursorId {
    arrow,
    wait,
    size_ns,
    size_nesw,
    size_we,
    size_nwse,
    north,
    north_east,
    east,
    south_east,
    south,
    south_west,
    west,
    north_west,
    finger,
    null_pointer,  // a visible plain pointer, not "no cursor"
    crosshair,
    circles,
    box,
};
inline constexpr int cursor_count = int(CursorId::box) + 1;

// Resource name of a program cursor ("NORTHCURSOR" ...); empty for system cursors.
const char* cursor_resource_name(CursorId id);

}  // namespace plat
