// The "SET GAME OPTIONS" box: the six game rules (On/Off) and the computer opponent's
// intelligence and handicap. During a game with the rules locked only "Detailed Combat
// Reports" changes; the values go to the game and to the configuration.
#pragma once

#include <string>

#include "shell/shell.h"

inline constexpr int OPPONENT_INTELLIGENCE_ROW = 0;
inline constexpr int OPPONENT_HANDICAP_ROW = 1;

// The value name of an opponent row for its current setting.
std::string get_opponent_setting_name(const World& w, int row);
// Whether a rule row can change: every rule when editable or outside game mode, else only
// "Detailed Combat Reports".
bool can_change_game_option(int index, int rules_editable);
void toggle_game_option(Shell& s, int index);
void cycle_opponent_setting(Shell& s, int row);

void show_game_options(Shell& s, int rules_editable);
