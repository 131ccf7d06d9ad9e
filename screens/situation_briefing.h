// The "SITUATION BRIEFING" box: the calendar, the force, special weapons, the theater and
// the victory account of the force whose turn it is, with the verdict in words.
#pragma once

#include <array>
#include <string>

#include "shell/shell.h"

// 5 x b / (H + 1), truncated toward zero: b the balance seen from the force, H all held
// objective values.
int get_victory_level(int balance, int held_values);
const char* get_victory_verdict(int level);
// The balance seen from the force: force 2's score less force 1's for force 2, negated for 1.
int get_victory_balance_of(const World& w, int force);
std::string get_victory_level_text(const World& w, int force);

inline constexpr int SITUATION_LINE_COUNT = 20;
// The lines of the five panels, in order (the headings apart).
std::array<std::string, SITUATION_LINE_COUNT> get_situation_lines(const World& w);

void show_situation_briefing(Shell& s);
