// One move of a computer-played force, start to end, with its log, the poll by
// which a long move notices the player, the Computer Player choice, and the
// turn-end deployment of the computer's land units. The move never ends the turn
// itself: it tells its caller, the turn flow, which then ends it.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "world/world.h"

enum class po_move_result {
    not_played,  // not the game, the game over, or a force the computer does not play
    finished,    // the caller ends the force's turn (end_player_turn (0))
    stopped,     // the player took the force over: the turn stays open
};

po_move_result run_po_move(World& w, int first_move);

// What the poll tells the program while a computer move runs, and what the
// program answers: the button chosen in the Computer Player box after a click
// (0 none), or that the window is to close (the request stays queued for the main
// loop). The program repaints and answers other messages meanwhile, refuses or
// holds End Turn, Load, New Game and the editor switches, and draws nothing from
// the game's generator (a draw made inside the poll is put back).
struct po_poll_status {
    int force;
    bool move_in_progress;
};
struct po_poll_reply {
    int computer_player_choice = 0;
    bool close_requested = false;
};
using po_poll_hook = std::function<po_poll_reply(const World&, const po_poll_status&)>;
void install_po_poll(po_poll_hook hook);  // empty = nothing is ever queued

// 1 when the move must stop (also when no move runs), 0 to go on.
int poll_computer_interrupt(World& w);

// The Computer Player box: title, text and the four buttons.
struct computer_player_box_text {
    std::string title;
    std::string text;
    std::array<std::string, 4> buttons;
};
computer_player_box_text computer_player_box(const World& w);
// The menu command with the box's answer: may start a first move.
po_move_result choose_computer_player_command(World& w, int answer);
// A click during a move with the box's answer: may stop the move at its next poll.
void interrupt_computer_player(World& w, int answer);

void clear_po_assaults(World& w);
void deploy_po_units_at_turn_end(World& w);
int is_rear_area_unit(World& w, int unit);
