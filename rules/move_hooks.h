// The combat that a step of movement calls on the way: air interdiction, the
// interception of air transport, reaction fire, air landings and the assault of a
// sea landing. The combat rules set these hooks; until they do, every hook gives
// the answer of a quiet front (nothing happens, the step goes on). An overrun is
// no hook: the attack rules resolve it and then move the attacker with a step of
// kind 3 (advance); an airborne assault happens inside the air landing.
#pragma once

#include <functional>

#include "world/world.h"

struct MoveCombatHooks {
    // After the interdiction roll of a ground or rail mover came up: the strike on
    // `unit` (movement class `movement_class`) as it leaves (x, y). The unit may be
    // killed or stopped; the step reads its state afterwards. Default: nothing.
    std::function<void(World& w, int unit, int x, int y, int movement_class)> air_interdiction_strike;

    // An air-transported unit steps into (x, y) (not under a cease fire): the
    // interception test and its losses. Must answer 1 when the unit is still alive,
    // else 0. Default: no interception, 1 for a living unit.
    std::function<int(World& w, int unit, int x, int y)> intercept_air_transport;

    // Reaction fire on a mover of class `movement_class` and move kind `kind`
    // stepping from (x0, y0) into (x1, y1) at `cost`, with `points_left` after paying.
    // Must answer 0 when the step is stopped (the unit stays in (x0, y0)), else 1.
    // Default: 1.
    std::function<int(World& w, int unit, int movement_class, int kind, int x0, int y0, int x1, int y1, int cost,
                      int points_left)>
        reaction_fire;

    // The last step of an air-transported unit: it lands in (x, y) from the hex it
    // stands in. Must leave the unit on top of the stack of (x, y), dead, or where
    // its airborne assault left it. Default: without losses or assault, on top of
    // (x, y) with status Moving and contact marks when nothing stops it there
    // (can_place_unit_at); otherwise it stays where it is.
    std::function<void(World& w, int unit, int x, int y)> land_air_transported_unit;

    // A sea-transported unit reached an enemy-held beach (x, y): its assault order.
    // The unit stays at sea; the move reports 1. Default: nothing.
    std::function<void(World& w, int unit, int x, int y)> order_assault;
};

// The hooks in use, one table for the program. An empty hook takes its default.
MoveCombatHooks& move_combat_hooks();
// Puts every hook back to its default (tests).
void reset_move_combat_hooks();
