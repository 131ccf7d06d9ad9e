// Digging in: the dig-in step of a ground unit, the hex entrenchment it raises and
// the dug-in units keep, and the engineering sums of a hex's stack.
#pragma once

#include <functional>

#include "world/helpers.h"
#include "world/world.h"

// Redraws the characteristics lines of the unit report for the unit.
using unit_report_callback = std::function<void(const World& w, int unit)>;

// One dig-in step; forced not 0 makes the status step certain (the editors make it
// certain by themselves). `show`, when set, is called after the step. The hex
// entrenchment after the step when the status changed (or in the editors, or when
// forced), else 0.
int dig_in_unit(World& w, int unit, int forced, const unit_report_callback& show = {});

// The hex entrenchment from the hex's entrenched and fortified units; in play it
// never falls here. 0 off the map without change.
int update_hex_entrenchment(World& w, int x, int y);
// In play, a living unit's work adds to the hex entrenchment.
void dig_hex_entrenchment(World& w, int unit, int x, int y);

// River crossing (10) or bridging (11) strength of the hex's stack; 0 for any other kind.
int get_hex_crossing_strength(const World& w, int x, int y, int kind);
// Engineering strength of the hex's stack, half as much again for a computer force.
int get_hex_engineering_strength(const World& w, int x, int y);
int get_hex_entrenchment(const World& w, int x, int y);
int is_unit_dug_in(const World& w, int unit);

// "Characteristics - proficiency:P%, readiness:R%, supply:S%", the third line of
// the report's characteristics.
text132 format_unit_characteristics(const World& w, int unit);
