/*
 * Maps a program mode to its menu name and a key press to an action, and picks the unit stack that
 * some of those actions work on. key_action only classifies and changes nothing; carrying the
 * action out is the caller's part. The two stack functions read the world and check each unit
 * number and hex before using it as an index.
 */
#include "shell/modes.h"

#include "platform/keys.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/services.h"

// The mode is the index into the table, so the order of the names must follow the mode values 0 to
// 5.
const char* mode_menu_name(int mode)
{
    static const char* const names[6] = {"GAME_MENU",       "EDITOR_MENU", "OOB_MENU",
                                         "DEPLOYMENT_MENU", "ENTRY_MENU",  "VCR_MENU"};
    return mode >= 0 && mode < 6 ? names[mode] : nullptr;
}

// The first matching test decides. A key that is known but has no use in the given mode answers
// none, just like an unknown key.
KeyAction key_action(int mode, uint16_t vk)
{
    namespace key = plat::key;
    const bool game = mode == PROGRAM_MODE_GAME, deploy = mode == PROGRAM_MODE_DEPLOYMENT;
    const bool map = game || deploy || mode == PROGRAM_MODE_MAP_EDITOR;
    const bool forces = mode == PROGRAM_MODE_FORCE_EDITOR;
    if (vk == key::f1)
        return KeyAction::help;
    // Relies on the four arrow keys having consecutive codes from left to down.
    if (vk >= key::left && vk <= key::down)
        return map ? KeyAction::microview_scroll : KeyAction::none;
    // Keypad 0 is left out and falls through to none.
    if (vk >= key::numpad0 + 1 && vk <= key::numpad0 + 9)
        return map ? KeyAction::map_scroll : KeyAction::none;
    if (vk == key::add || vk == key::oem_plus)
        return game || deploy ? KeyAction::next_unit : KeyAction::none;
    if (vk == key::subtract || vk == key::oem_minus)
        return game || deploy ? KeyAction::previous_unit : KeyAction::none;
    // Codes outside the 26 letters become 0, which matches no case. Without the range test the
    // narrowing to char could turn a code such as 0x141 into 'A'.
    switch (vk >= key::letter_a && vk < key::letter_a + 26 ? char(vk) : 0) {
    case 'A':
        return game || deploy ? KeyAction::air_unit_report : forces ? KeyAction::paste_equipment : KeyAction::none;
    case 'C': return game || deploy ? KeyAction::group_composition : KeyAction::none;
    case 'E': return game ? KeyAction::end_turn : KeyAction::none;
    case 'F': return game || deploy ? KeyAction::formation_report : KeyAction::none;
    case 'G': return game || deploy ? KeyAction::cycle_stack : forces ? KeyAction::copy_equipment : KeyAction::none;
    case 'I': return map ? KeyAction::toggle_unit_visibility : KeyAction::none;
    case 'M': return map ? KeyAction::cycle_unit_icons : KeyAction::none;
    case 'O': return game ? KeyAction::order_of_battle_report : KeyAction::none;
    case 'P': return game ? KeyAction::combat_planning : KeyAction::none;
    case 'U': return game || deploy ? KeyAction::unit_report : KeyAction::none;
    case 'W': return game ? KeyAction::toggle_weather : KeyAction::none;
    case 'Z': return map || forces ? KeyAction::undo : KeyAction::none;
    default: break;
    }
    // The key after F1, that is F2, does the same as C.
    if (vk == key::f1 + 1)
        return game || deploy ? KeyAction::group_composition : KeyAction::none;
    return KeyAction::none;
}

namespace {

// MAP_SIZE is an exclusive limit and the world's own maxima are inclusive: with map_max_x 40,
// column 40 is on the map and 41 is not.
bool on_map(const World& w, Hex h)
{
    return h.x >= 0 && h.y >= 0 && h.x < MAP_SIZE && h.y < MAP_SIZE && h.x <= w.map_max_x && h.y <= w.map_max_y;
}

// Must be asked before a number is used to index the units; a negative number, for one, fails
// here.
bool unit_index(int u) { return u >= 0 && u < MAX_UNITS; }

}  // namespace

std::optional<Hex> group_composition_hex(const World& w, std::optional<Hex> under_mouse)
{
    // The map test comes first because the hex is turned into an array index on the next line. An
    // empty hex or a dead top unit does not end the search; the current unit is tried next.
    if (under_mouse && on_map(w, *under_mouse)) {
        const int top = w.hex_stack_top[hex_index(under_mouse->x, under_mouse->y)];
        if (unit_index(top) && is_unit_alive(w, top, 0))
            return under_mouse;
    }
    const int u = w.current_unit;
    if (unit_index(u) && is_unit_alive(w, u, 0)) {
        const Hex h{w.units[u].x, w.units[u].y};
        if (on_map(w, h))
            return h;
    }
    return std::nullopt;
}

int can_cycle_current_stack(const World& w)
{
    const int u = w.current_unit;
    if (!unit_index(u) || !is_unit_alive(w, u, 0))
        return 0;
    // Looks one link down the stack only: a dead unit directly below answers 0, whatever lies
    // under it.
    const int next = w.units[u].next_in_hex;
    return unit_index(next) && is_unit_alive(w, next, 0) ? 1 : 0;
}
