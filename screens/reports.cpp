/*
 * Binds keys, a menu command and a shell hook to the unit report, group composition and order of
 * battle screens. The handlers look up the current unit or the mouse position when they run, not
 * when they are installed.
 */
#include "screens/reports.h"

#include <optional>

#include "screens/group_composition.h"
#include "screens/order_of_battle.h"
#include "screens/unit_report.h"
#include "shell/commands.h"
#include "shell/map_view.h"
#include "shell/modes.h"
#include "shell/shell.h"
#include "shell/shell_services.h"
#include "shell/status_lines.h"
#include "world/oob.h"

namespace {

constexpr uint32_t ORDER_OF_BATTLE_COMMAND = 40203;

// Shared by the key and the menu command, so both refresh the status lines afterwards.
void order_of_battle_command(Shell& s)
{
    show_order_of_battle_report(s);
    update_status_lines(s, std::nullopt, 1);
}

}  // namespace

void show_group_composition_for_key(Shell& s)
{
    int x = 0, y = 0;
    get_hex_under_mouse(*s.display, x, y);
    // Without a hex to show, nothing opens.
    if (const std::optional<Hex> h = group_composition_hex(*s.world, Hex{x, y}))
        show_group_composition(s, h->x, h->y);
}

void install_report_screens()
{
    register_key(KeyAction::unit_report, [](Shell& s, uint16_t) {
        // The 0 also accepts a live unit that is off the map.
        if (is_unit_alive(*s.world, s.world->current_unit, 0))
            show_unit_report(s, s.world->current_unit, 1);
    });
    register_key(KeyAction::group_composition, [](Shell& s, uint16_t) { show_group_composition_for_key(s); });
    register_key(KeyAction::order_of_battle_report, [](Shell& s, uint16_t) { order_of_battle_command(s); });
    register_command(ORDER_OF_BATTLE_COMMAND, ORDER_OF_BATTLE_COMMAND,
                     [](Shell& s, uint32_t) { order_of_battle_command(s); });
    screen_decisions().show_unit_report = [](Shell& s, int unit) { show_unit_report(s, unit, 1); };
}
