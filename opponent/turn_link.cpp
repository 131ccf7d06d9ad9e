/*
 * Joins the computer opponent to the turn flow by putting two functions into the turn rule hooks,
 * and switches the search shortcuts of the rules and the opponent as one group.
 */
#include "opponent/turn_link.h"

#include "opponent/assault_deployment.h"
#include "opponent/assault_planning.h"
#include "opponent/driver.h"
#include "opponent/positions.h"
#include "rules/event_engine.h"
#include "rules/replacements.h"
#include "rules/route_cache.h"
#include "rules/route_prices.h"
#include "rules/routes.h"
#include "rules/turn.h"
#include "world/oob.h"

// Only a stopped move answers 0.
int play_computer_move(World& w, int first) { return run_po_move(w, first) == po_move_result::stopped ? 0 : 1; }

void connect_opponent_to_turn_flow()
{
    turn_rule_hooks().computer_move = play_computer_move;
    turn_rule_hooks().deploy_computer_units = deploy_po_units_at_turn_end;
}

void set_plain_readings(bool on)
{
    set_events_reference_mode(on);
    set_replacements_reference_mode(on);
    // From here on the setters turn a shortcut on, so they take the flag inverted.
    set_route_step_memo(!on);
    set_route_cache(!on);
    set_route_price_reuse(!on);
    set_assault_adjacency_prefilter(!on);
    set_assault_deployment_pruning(!on);
    set_position_search_pruning(!on);
    set_unit_formation_index(!on);
}
