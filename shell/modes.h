// The program modes: the menu each shows and what each key does in each mode.
#pragma once

#include <cstdint>
#include <optional>

#include "world/world.h"

// "GAME_MENU" .. "VCR_MENU"; null for a value that is no mode.
const char* mode_menu_name(int mode);

enum class KeyAction {
    none,
    help,
    microview_scroll,
    map_scroll,  // keypad digits; keypad 5 centres on the current unit instead
    air_unit_report,
    paste_equipment,
    group_composition,
    end_turn,
    formation_report,
    cycle_stack,
    copy_equipment,
    toggle_unit_visibility,
    cycle_unit_icons,
    order_of_battle_report,
    combat_planning,
    unit_report,
    toggle_weather,
    undo,
    next_unit,
    previous_unit,
};

KeyAction key_action(int mode, uint16_t vk);

struct Hex {
    int x, y;
    friend bool operator==(const Hex&, const Hex&) = default;
};
// The hex whose stack the group composition shows: the hex under the mouse when its top unit
// lives (a hex off the map is never read), else the current unit's hex; none without either.
std::optional<Hex> group_composition_hex(const World& w, std::optional<Hex> under_mouse);
// G: 1 when the unit below the current one in its hex lives.
int can_cycle_current_stack(const World& w);
