// Start-up and shutdown: the switches, the settings of the run, the program log, the
// display with its movies, the sound, the message loop, and the hand-over to the companion
// program at exit.
#pragma once

#include <string>

#include "platform/registry.h"
#include "shell/movie.h"
#include "shell/shell.h"

// 0 when the program must end at once (no install paths, or launcher mode).
int apply_startup_settings(Shell& s, const plat::Registry& registry);
// 0 when start-up must stop (too few colours, no interface pictures).
int init_display(Shell& s, plat::ShowCmd show, int no_intro);
// The intro player's argument vector for a client area of this size.
std::vector<std::string> intro_player_argv(Shell& s, plat::Size client);
void init_program_sound(Shell& s);
// The message loop until the quit message; its exit code.
int run_message_loop(Shell& s);
// Sound, display, log, then the companion program unless the intro option says not to.
void shutdown_program(Shell& s);

// The whole program: switches from the command line, settings, display, sound, loop,
// shutdown. Installs the shell's services for its length. Returns the exit code.
int run_program(Shell& s, const std::string& command_line, const plat::Registry& registry,
                plat::ShowCmd show = plat::ShowCmd::normal);
