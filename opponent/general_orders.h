// The general orders of a computer-played force (from the balance of both forces'
// strengths) and the missions of its air units, with the strikes on enemy ships
// and air bases.
#pragma once

#include "opponent/state.h"
#include "world/world.h"

extern const char po_general_orders_log_texts[5][32];
extern const char po_general_orders_bias_names[5][9];

void set_general_orders(World& w);
int get_enemy_fighter_strength(const World& w, int force);
void assign_air_missions(World& w, int force);

enum class strike_kind { naval_unit, air_base };
// The best strike target in the unit's range (x 999 when none), drawing the tie
// rolls. The scan covers the range box; whole_map scans every hex as the plain
// reading does (same candidates, same order, same draws).
objective_triple find_strike_target(World& w, int unit, strike_kind kind, bool whole_map = false);
void strike_enemy_naval_unit(World& w, int unit);
void strike_enemy_air_base(World& w, int unit);
