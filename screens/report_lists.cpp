/*
 * Connects menu commands, two keys and two shell hooks to the screens that show reports.
 * Installing draws nothing: it stores handlers, and a handler runs later with the Shell it is
 * given. Handlers made by register_report also refresh the status lines once their screen returns,
 * while the rest leave that out.
 */
#include "screens/report_lists.h"

#include <optional>

#include "screens/about_box.h"
#include "screens/air_reports.h"
#include "screens/formation_report.h"
#include "screens/reinforcement_reports.h"
#include "screens/replacements_screen.h"
#include "screens/scenario_properties.h"
#include "screens/unit_report.h"
#include "screens/weather_briefing.h"
#include "shell/commands.h"
#include "shell/main_window.h"
#include "shell/shell.h"
#include "shell/shell_services.h"
#include "shell/status_lines.h"

namespace {

enum : uint32_t {
    ABOUT_COMMAND = 40008,
    PROPERTIES_COMMAND = 40034,
    REPLACEMENTS_COMMAND = 40041,
    WEATHER_COMMAND = 40070,
    EXPECTED_REINFORCEMENTS_COMMAND = 40071,
    AIR_BRIEFING_COMMAND = 40078,
    DEFAULT_1_PERCENT_COMMAND = 40131,
    DEFAULT_2_PERCENT_COMMAND = 40132,
    AIR_UNITS_COMMAND = 40193,
    RECENT_REINFORCEMENTS_COMMAND = 40194,
};

// A report opened by its menu command, the status lines refreshed afterwards.
template <void (*Show)(Shell&)>
void register_report(uint32_t id)
{
    // Show is a template argument, so the lambda captures nothing. The two ids are the first and
    // last of a range, here the same one.
    register_command(id, id, [](Shell& s, uint32_t) {
        Show(s);
        update_status_lines(s, std::nullopt, 1);
    });
}

void show_current_formation_report(Shell& s)
{
    // Force and formation are read when the key is pressed, so the report follows the selection of
    // that moment.
    show_formation_report(s, s.world->current_force, s.world->current_formation);
}

}  // namespace

void install_report_lists()
{
    register_command(ABOUT_COMMAND, ABOUT_COMMAND, [](Shell& s, uint32_t) { show_about_box(s); });
    register_command(PROPERTIES_COMMAND, PROPERTIES_COMMAND, [](Shell& s, uint32_t) { show_scenario_properties(s); });
    // The check runs first, and a refusal leaves the screen unopened.
    register_command(REPLACEMENTS_COMMAND, REPLACEMENTS_COMMAND, [](Shell& s, uint32_t) {
        if (order_of_battle_allows_screen(s, "No Replacements"))
            show_inventory_and_replacements(s);
    });
    // One handler serves both ids: 40131 gives 1 percent, 40132 gives 2.
    register_command(DEFAULT_1_PERCENT_COMMAND, DEFAULT_2_PERCENT_COMMAND, [](Shell& s, uint32_t id) {
        set_default_replacement_rates_command(s, id == DEFAULT_1_PERCENT_COMMAND ? 1 : 2);
    });
    register_report<show_weather_briefing>(WEATHER_COMMAND);
    register_report<show_expected_reinforcements>(EXPECTED_REINFORCEMENTS_COMMAND);
    register_report<show_air_briefing>(AIR_BRIEFING_COMMAND);
    register_report<show_air_unit_report>(AIR_UNITS_COMMAND);
    register_report<show_recent_reinforcements_report>(RECENT_REINFORCEMENTS_COMMAND);
    register_key(KeyAction::air_unit_report, [](Shell& s, uint16_t) { show_air_unit_report(s); });
    register_key(KeyAction::formation_report, [](Shell& s, uint16_t) { show_current_formation_report(s); });
    // The unit orders popup opens its formation report through this hook, and its menu item does
    // nothing while the hook is empty.
    formation_report_opener() = [](Shell& s, int force, int formation) { show_formation_report(s, force, formation); };
    screen_decisions().show_formation_report = [](Shell& s, int force, int formation) {
        show_formation_report(s, force, formation);
    };
}
