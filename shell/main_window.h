// The main window procedure: the window's messages, clicks and keys by program mode, the
// menu-command switch with its mode changes, the screen redraw by mode, the relayout, the
// configuration save at exit, and the commands held while the computer moves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "shell/shell.h"

inline constexpr uint32_t end_of_scenario_message = plat::msg::user + 1;

int64_t main_window_proc(Shell& s, const plat::Msg& m);
void run_command(Shell& s, uint32_t id);
void handle_key(Shell& s, uint16_t vk);

// Replaces the menu bar with the menu resource and draws it.
void set_mode_menu(Shell& s, const char* resource);
// The screen of the mode into the back buffer (nothing presented).
void redraw_screen(Shell& s);
// redraw_screen, then the whole client area; presenting is enabled again.
void paint_screen(Shell& s);
// present_enabled := 0; the layout from the client size; with recreate a new back buffer.
int relayout_window(Shell& s, int recreate);
// The control panel's option buttons (drawn by the control panel once it exists).
void redraw_option_buttons(Shell& s, int defer);
void set_main_window_title(Shell& s);
// The placement read back from the window, then qen.cfg; not in playback. 1 when written.
int save_configuration(Shell& s);
// The gate of the screens that need a complete order of battle: 1 when it is complete.
// Otherwise the open dialog is offered and the screen redrawn, or the refusal box with
// this title says why; 0 either way.
int order_of_battle_allows_screen(Shell& s, const char* title);
// Greys the menu bar while the computer moves; afterwards posts the commands it held.
void track_computer_move(Shell& s);

// What serves a command or a key whose screen is built later.
struct LaterEntry {
    uint32_t first, last;
    const char* served_by;
};
const std::vector<LaterEntry>& later_commands();
bool is_later_command(uint32_t id);
