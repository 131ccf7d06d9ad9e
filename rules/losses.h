// Combat losses: the one operation every kind of fire ends in (items lost by
// individual rolls, destruction, breaking off, rout and readiness), fire spread over
// a hex stack or over the attackers of a battle, and the elimination of a unit.
#pragma once

#include <cstdint>

#include "world/world.h"

enum fire_kind : int {
    FIRE_KIND_ANTI_ARMOR = 0,
    FIRE_KIND_ANTI_PERSONNEL = 1,
    FIRE_KIND_HIGH_ANTI_AIR = 2,
    FIRE_KIND_LOW_ANTI_AIR = 3,
    FIRE_KIND_BOMBARDMENT = 5,
    FIRE_KIND_AIR_COMBAT = 13,
};

// Columns of the battle loss tally.
enum : int { BATTLE_LOSS_ENGAGED = 0, BATTLE_LOSS_LOST = 1 };

// Integer square root (the floor) of a non-negative 64-bit value; 0 for a negative one.
int64_t isqrt64(int64_t v);

// in_combat 1 inside a battle, the air campaign and combat support; 0 for fire on
// the move. A dead unit never stays linked in its hex.
void apply_combat_losses(World& w, int unit, int fire, int kind, int in_combat);
void fire_on_hex(World& w, int x, int y, int fire, int kind, int divisor);
// Defensive fire on the adjacent attackers of w.battles[battle]; round is not read.
void fire_on_attackers(World& w, int battle, int fire, int kind, int round, int divisor);
// Destroys the unit and unlinks it from its hex in the same step. keep_items 1 (or
// an unsupplied ground unit) sends nothing back to the pool.
void eliminate_unit(World& w, int unit, int keep_items);
// 1 when a carrier-based air unit of the hex was removed; 0 (without a draw) when
// the stack holds none.
int lose_excess_carrier_air_unit(World& w, int x, int y);

int is_unit_exposed(const World& w, int unit);
// Passive items of the first 9 units in percent of all their items; 0 unless the
// top unit is a live ground unit.
int get_passive_item_share(const World& w, int x, int y);
