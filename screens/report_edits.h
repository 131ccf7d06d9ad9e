// The scenario edits made from the report screens in the editors: a formation's orders,
// emphasis and activation turn, and the replacement pools. Each checks its inputs, then
// takes the undo snapshot, applies the change and sets the unsaved-changes mark, in that
// order; 0 when the check refused or the value is already what it would become, and nothing
// changed.
#pragma once

#include "world/world.h"

// Deployment mode only. Orders step on by one, from Fixed back to Defend (Retreat and No
// Orders also step on to Defend); emphasis steps 0, 1, 2, 0.
int cycle_formation_orders(World& w, int force, int formation);
int cycle_formation_emphasis(World& w, int force, int formation);
// The activation turn as the designer counts it (1..999, clamped), stored from 0.
int set_formation_activation_turn(World& w, int force, int formation, int entered);

enum ReplacementColumn { REPLACEMENT_ON_HAND = 0, REPLACEMENT_RATE = 1, REPLACEMENT_BEGIN = 2, REPLACEMENT_END = 3 };
// The editors only. On hand and rate take 0..99999; begin and end are entered as turns
// 1..1000 (clamped) and stored from 0, so 1000 is no end.
int set_replacement_value(World& w, int force, int type, int column, int entered);

// Assigned := the systems of each valid type held by each force's units alive anywhere.
void sum_assigned_systems(World& w);
// The designer's default rates (the editors only): assigned is summed, then for both forces
// and every type rate := assigned x percent / 100, one more when a roll of 1..100 falls
// below the remainder's share, and on hand a roll of 0..rate. Begin and end stay.
int set_default_replacement_rates(World& w, int percent);
