// Retreat, reserves and advance: the retreat of a unit and of a defending stack, the
// relocation of air units and the clearing of a hex about to be lost, the reserves
// that march into battles, and the advance of attackers into a conquered hex.
#pragma once

#include "world/world.h"

// step 1: a retreat step (1 when the unit moved); step 0: the unit is only put into
// the retreat hex (result 0).
int retreat_unit(World& w, int unit, int step);
// To the nearest hex where the air unit may use an airfield; forced spends its turn.
void relocate_air_unit(World& w, int unit, int forced);
// The hex an air unit would relocate to within reach R, scanning ring by ring;
// whole_squares scans each square in full, with the same answer. 0 when none.
int find_air_relocation_hex(const World& w, int unit, int reach, int& x, int& y, bool whole_squares = false);
void clear_air_and_naval_units(World& w, int x, int y);
// 1 when a unit of the stack retreated. attack_kind 11 (a limited attack) spares
// the units left behind.
int retreat_defenders(World& w, int x, int y, int attack_kind);
// Reserves of `side` take the nearest battle they qualify for (battles from the
// last). The distance is tested before the route is planned; reference plans every
// route first, with the same targets and statuses. Either leaves `w.route` to its
// last planning, which nobody reads afterwards.
void ready_reserves(World& w, int side, int battle_count, bool reference = false);
void commit_reserves(World& w, int battle, int side);
int advance_after_combat(World& w, int battle, int side);
