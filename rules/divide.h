// Dividing a ground unit into two or three sub-units and recombining them: the
// tests, the sharing out and merging of equipment and values, the formation slots
// and the hex stack, and the sub-unit queries of the unit report.
#pragma once

#include "world/helpers.h"
#include "world/world.h"

int can_divide_unit(const World& w, int unit);
// Into 3, or as the player chooses in the "Divide Unit" box when ask is set. The
// caller has tested can_divide_unit. The first sub-unit, or `current_unit` when
// the player cancels.
int divide_unit(World& w, int unit, int redraw, int ask);
int can_recombine_unit(const World& w, int unit);
// The caller has tested can_recombine_unit. The parent.
int recombine_unit(World& w, int unit, int redraw);
int divide_or_recombine_unit(World& w, int unit, int redraw);
int can_divide_or_recombine_unit(const World& w, int unit);

int count_sub_units(const World& w, int parent);
int count_sub_units_in_hex(const World& w, int parent, int x, int y);
// "1st/Mountain,2nd/Mountain"; empty for a parent not in use.
text132 list_sub_unit_names(const World& w, int parent);
int get_unit_max_slot_count(const World& w, int unit);

// Formation slots; nothing for formation 400 (none) or above.
void remove_unit_from_formation(World& w, int unit, int force, int formation);
void append_unit_to_formation(World& w, int unit, int force, int formation);
