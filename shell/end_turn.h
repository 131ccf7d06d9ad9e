// The question before a turn ends and the end-turn command of the button and the menu.
#pragma once

#include "shell/shell.h"

// 1 when the turn may end; outside game mode or after the game is over 1 without asking.
// An answer of "No", or a box ended from outside, is 0.
int confirm_end_turn(Shell& s);
// The End Turn button and menu command: refused while the computer moves; asks in game
// mode, then ends the player's turn. Held menu commands come back through the frame.
void end_turn_command(Shell& s);
