// The computer opponent's place in the turn flow: its move for a computer-played
// force and the turn-end deployment of its units.
#pragma once

#include "world/world.h"

// The turn flow's computer move: 1 when the force's turn is to end now, 0 when the
// player took the force over and the turn stays open.
int play_computer_move(World& w, int first);

// Sets the turn flow's computer move and turn-end deployment to the opponent's.
void connect_opponent_to_turn_flow();

// Every fast path of the rules' and the opponent's searches off (the plain
// readings: the same games, draws and logs) or on.
void set_plain_readings(bool on);
