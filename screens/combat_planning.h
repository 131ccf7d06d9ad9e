// The combat planning dialog's orders: opening it for a unit and an enemy hex, and
// what a click on a committed or a candidate unit does to the plan.
#pragma once

#include "screens/attack_estimates.h"
#include "world/world.h"

// Steps taken before the dialog shows: a ground unit that can overrun the hex moves
// in and no dialog opens (answers 0); an air unit goes to Combat Support; the plan is
// set up (answers 1).
int open_combat_plan(World& w, CombatPlan& plan, int unit, int x, int y);

// A unit with an attack order on the target: the left button withdraws it, the right
// button asks the change-or-cancel popup. 1 when the orders changed, 0 for a popup
// closed without a choice.
int click_committed_unit(World& w, CombatPlan& plan, int unit, int right_button);
// A unit able to assault or bombard the target: the left button commits it, the right
// button asks the attack popup. Answers as above.
int click_candidate_unit(World& w, CombatPlan& plan, int unit, int right_button);

enum : int { PLAN_CLICK_NOTHING = 0, PLAN_CLICK_CHANGED = 1, PLAN_CLICK_UNCHANGED = 2 };
// A press on an own ring unit or a support unit; PLAN_CLICK_NOTHING when the unit can
// do nothing (a ring unit then gets the "No Attack" box, a support unit nothing), and
// PLAN_CLICK_UNCHANGED when its popup was closed without a choice (nothing to redraw).
int click_plan_unit(World& w, CombatPlan& plan, int unit, int right_button, int from_support);
