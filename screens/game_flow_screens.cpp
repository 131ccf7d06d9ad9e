/*
 * Connects the shell to the screens shown in the course of a game by handing it callbacks, so the
 * shell reaches them through what is registered here. One call of the installer fills the decision
 * table, registers three commands and adds a single notification handler. The situation briefing
 * and the news summary can be reached both as a decision and as a command, and both ways run the
 * same function.
 */
#include "screens/game_flow_screens.h"

#include <variant>

#include "screens/briefing_viewer.h"
#include "screens/combat_report.h"
#include "screens/game_options.h"
#include "screens/new_game_screen.h"
#include "screens/news_summary.h"
#include "screens/situation_briefing.h"
#include "shell/commands.h"
#include "shell/shell_services.h"

namespace {

// True means the notification was one of the five kinds served here; false means nothing was done
// with it. The kinds that carry data are fetched by pointer, the two clearing kinds are only
// tested for.
bool serve_combat_notification(Shell& s, const Notification& n)
{
    if (const auto* m = std::get_if<AddCombatMessage>(&n))
        add_combat_message(s, m->text);
    else if (std::holds_alternative<ClearCombatMessages>(n))
        clear_combat_messages();
    else if (std::holds_alternative<ClearBattleLosses>(n))
        clear_battle_losses();
    else if (const auto* l = std::get_if<AddBattleLoss>(&n))
        add_battle_loss(l->force, l->equipment_type, l->count, l->column);
    else if (const auto* r = std::get_if<ShowFullCombatReport>(&n))
        show_full_combat_report(s, r->title);
    else
        return false;
    return true;
}

}  // namespace

void install_game_flow_screens()
{
    ScreenDecisions& d = screen_decisions();
    // A choice that yields no path is passed on as an empty string, so the decision returns a
    // plain string in either case.
    d.choose_new_game_scenario = [](Shell& s) {
        const auto path = choose_new_game_scenario(s);
        return path ? path->string() : std::string();
    };
    d.show_game_options = [](Shell& s, int rules_editable) { show_game_options(s, rules_editable); };
    d.show_situation_briefing = [](Shell& s) { show_situation_briefing(s); };
    d.show_news_summary = [](Shell& s) { show_news_summary(s); };
    d.show_end_of_scenario = [](Shell& s) { show_end_of_scenario(s); };
    d.show_full_combat_report = [](Shell& s, const std::string& title) { show_full_combat_report(s, title); };
    register_command(40068, 40068, [](Shell& s, uint32_t) { show_situation_briefing(s); });
    register_command(40069, 40069, [](Shell& s, uint32_t) { show_news_summary(s); });
    register_command(40081, 40081, [](Shell& s, uint32_t) { show_scenario_briefing(s); });
    register_notification_handler(serve_combat_notification);
}
