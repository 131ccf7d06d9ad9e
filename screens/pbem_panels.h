// PBEM hand-over: the turn-end sequence with its save and its four panels, and the password
// steps (choosing one, proving one's own after a load, typing the opponent's to end the
// scenario by agreement). Passwords are typed into masked entries and stored only as digests.
#pragma once

#include <string>

#include "shell/shell.h"

inline constexpr int PBEM_PANEL_WIDTH = 384;
inline constexpr int PBEM_PANEL_HEIGHT = 346;
inline constexpr int PBEM_PASSWORD_TRIES = 3;
inline constexpr int PBEM_SAVE_ATTEMPTS = 4;

// Title and first text line of the panel of a kind (0..3).
std::string pbem_panel_title(int kind);
std::string pbem_panel_first_line(int kind);

// Draws the panel of the kind (its backdrop saved) and presents it; answers its origin.
plat::Point open_pbem_panel(Shell& s, int kind);

// 1 when a panel ran (game mode, the game not over, a PBEM game), else 0.
int end_pbem_turn(Shell& s, int kind);
// The turn-end sequence: the world's part, the save (offered again; a recovery file in
// "Saves" when the player gives up), the panel and what follows it.
void run_pbem_panel(Shell& s, int kind);
// Saves the PBEM file for the opponent. 1 when a file for the opponent exists afterwards.
int save_pbem_turn(Shell& s);

// After a load: nonzero to go on with the file, 0 to abandon it.
int ask_pbem_passwords(Shell& s, int load_kind);
// 1 when the force's password was entered (or the game is no PBEM file), 0 after three
// wrong answers or a cancel.
int ask_own_pbem_password(Shell& s, int force);
// 1 when a new password was accepted (and stored), 0 when cancelled.
int choose_new_pbem_password(Shell& s, int force);
// 1 when the scenario may end, 0 when not.
int confirm_opponent_pbem_password(Shell& s);

// Serves the seam's PBEM decisions and the playback of the opponent's turn.
void install_pbem_screens();
