// A scenario's long text in a scrollable box beside its picture: the briefing from the
// reports menu, and the outcome text that the end of the game selects.
#pragma once

#include <string>
#include <string_view>

#include "shell/shell.h"

void show_briefing_text(Shell& s, std::string_view text, const std::string& title);
// The scenario briefing of the game in memory, titled with the scenario.
void show_scenario_briefing(Shell& s);
// The outcome text of the victory outcome (0 force 1, 1 force 2, 2 draw; anything else the
// draw), over the map with its units redrawn.
std::string_view get_outcome_text(const World& w, int outcome);
void show_end_of_scenario(Shell& s);
