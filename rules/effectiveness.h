// Unit effectiveness: the percent that command, movement and digging in read, and
// the effectiveness check of combat losses and retreat.
#pragma once

#include "world/world.h"

// 0 for a unit that is not alive; else 10..100 from readiness, proficiency and the
// force's shock (air shock for every unit but an air unit, which takes the shock).
int get_unit_effectiveness(const World& w, int unit);
// The chance of the effectiveness check, with the computer's handicap.
int get_unit_effectiveness_chance(const World& w, int unit);
// One draw 1..100 (also for a dead unit, which always fails); 1 when it passes.
int roll_unit_effectiveness(const World& w, int unit);
