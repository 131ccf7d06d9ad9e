// The "SITUATION BRIEFING" box: the calendar, the force, special weapons, the theater and
// the victory account of the force whose turn it is, with the verdict in words.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "shell/shell.h"

// The words for a victory level (the rules' get_victory_level), -3 and below to 3 and above.
const char* get_victory_verdict(int64_t level);
// The balance seen from the force: force 2's score less force 1's for force 2, negated for 1.
int get_victory_balance_of(const World& w, int force);
std::string get_victory_level_text(const World& w, int force);

inline constexpr int SITUATION_LINE_COUNT = 20;
// The lines of the five panels, in order (the headings apart).
std::array<std::string, SITUATION_LINE_COUNT> get_situation_lines(const World& w);

void show_situation_briefing(Shell& s);
