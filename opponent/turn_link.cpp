#include "opponent/turn_link.h"

#include "opponent/driver.h"
#include "rules/turn.h"

int play_computer_move(World& w, int first) { return run_po_move(w, first) == po_move_result::stopped ? 0 : 1; }

void connect_opponent_to_turn_flow()
{
    turn_rule_hooks().computer_move = play_computer_move;
    turn_rule_hooks().deploy_computer_units = deploy_po_units_at_turn_end;
}
