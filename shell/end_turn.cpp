/*
 * Asks the player to confirm, then ends the turn and redraws the status lines, which must come
 * last so that they show the state after the turn has ended. The question speaks of resolving
 * attacks when the side has attack orders.
 */
#include "shell/end_turn.h"

#include "rules/attack_orders.h"
#include "rules/turn.h"
#include "shell/message_box.h"
#include "shell/status_lines.h"
#include "world/services.h"

int confirm_end_turn(Shell& s)
{
    if (game_settings().program_mode != PROGRAM_MODE_GAME || s.world->game_over)
        return 1;
    const int answer =
        side_has_attack_orders(*s.world)
            ? show_message_box(s, "ATTACK RESOLUTION", "Do you wish|to resolve|all attacks?", "Yes", "No")
            : show_message_box(s, "END YOUR TURN", "Do you wish|to end your|turn?", "Yes", "No");
    // Only "Yes" ends the turn: a box ended from outside counts as "No".
    return answer == 1 ? 1 : 0;
}

void end_turn_command(Shell& s)
{
    if (loop_state().computer_moving)
        return;
    if (!confirm_end_turn(s))
        return;
    end_player_turn(*s.world, 0);
    refresh_status_lines(s);
}
