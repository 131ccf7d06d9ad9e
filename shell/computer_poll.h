// The main window while the computer moves: the poll the opponent makes during a long
// move (queued messages handled, a click as the Computer Player question, a close left
// queued for the main loop), and the Computer Player question itself.
#pragma once

#include "opponent/driver.h"
#include "shell/shell.h"

// The Computer Player question after the mouse buttons are up: the button chosen (1..4),
// else 0.
int ask_computer_player(Shell& s, const World& w);

// One poll: takes what is queued for the main window. A left click asks the question and
// ends the poll with its answer; other mouse messages only set the finger cursor; a close,
// destroy or quit message ends the poll and stays queued; keys that would select units,
// give orders or open screens are dropped; everything else is dispatched to the main
// window (which holds its commands while the computer moves).
po_poll_reply poll_main_window(Shell& s, const World& w);

// The opponent polls this shell's window from now on; remove_computer_poll undoes it.
void install_computer_poll(Shell& s);
void remove_computer_poll();
