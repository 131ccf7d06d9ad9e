// The "Scenario Properties" box: how complete the scenario in memory is, the verdict and one
// line for each finding of the completeness check.
#pragma once

#include "platform/geometry.h"
#include "shell/shell.h"

// The box drawn and presented (its backdrop saved); answers where its exit button is.
plat::Point draw_scenario_properties(Shell& s);
// Opens the box until Enter, Esc or its exit button.
void show_scenario_properties(Shell& s);
