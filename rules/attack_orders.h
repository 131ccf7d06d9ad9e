// Attack orders: whether a unit may assault an adjacent hex or bombard one in range,
// what a standing order is, the handlers that turn a menu choice into orders, the
// stacking density that combat reads and the first-combat proficiency roll.
#pragma once

#include "world/world.h"

// Choice codes of the orders popup.
enum attack_choice : int {
    ATTACK_CHOICE_SINGLE = 0,
    ATTACK_CHOICE_GROUP = 1,
    ATTACK_CHOICE_ALL = 2,
    ATTACK_CHOICE_ABORT = 4,
    ATTACK_CHOICE_PLAN = 5,
    ATTACK_CHOICE_ATOMIC = 6,
    // 10 x (emphasis + 1) + k: k 0..2 as above, 3..5 the same as limited attacks.
    ATTACK_CHOICE_WITH_EMPHASIS = 10,
};

// Modes of the orders popup.
enum : int {
    ORDER_POPUP_ASSAULT = 0,
    ORDER_POPUP_CHANGE_ASSAULT = 1,
    ORDER_POPUP_BOMBARD = 2,
    ORDER_POPUP_CANCEL_BOMBARD = 3,
};

int has_attack_orders(const World& w, int unit);
// Any unit of `current_force` alive on the map with an attack status.
int side_has_attack_orders(const World& w);

// The attack predicates. On success both write the unit's one-step attack route
// into `w.route` (claimed as route_writer::attack), so a caller that reads the
// route after them reads that attack route.
int can_assault_hex(World& w, int unit, int x, int y);
int can_bombard_hex(World& w, int unit, int x, int y);
// Whether a standing order is an assault or a bombardment; both run
// can_assault_hex on the unit's target and so may leave its attack route.
int has_assault_order(World& w, int unit);
int has_assault_order_on(World& w, int unit, int x, int y);
int has_bombard_order(World& w, int unit);
int has_bombard_order_on(World& w, int unit, int x, int y);

// Step 0 the unit's hex, step 1 the target at cost 254, then the end mark; for a
// unit alive on or off the map.
void set_attack_route(World& w, int unit, int x, int y);

// Writing and clearing the order of one unit alive on the map.
void set_attack_order(World& w, int unit, int x, int y, int kind);
void cancel_attack_order(World& w, int unit);

// The player's handlers (the popup is asked only for a force a player commands).
void order_assault(World& w, int unit, int x, int y);
void order_bombardment(World& w, int unit, int x, int y);
void apply_attack_choice(World& w, int unit, int x, int y, int code);
void revise_attack_orders(World& w, int unit, int x, int y, int code);
void open_attack_order_menu(World& w, int unit);

// Percent of the stacking limit in active items, with `unit` added (4000: none);
// clamped to low..100 for a single contributor, low..99999 otherwise.
int get_stacking_density(const World& w, int x, int y, int unit, int low);
// The largest range in hexes of a firing unit's valid equipment; 0 for other units.
int get_unit_fire_range(const World& w, int unit);
// The first-combat proficiency roll: one 0..50 draw, once per unit.
void reveal_unit_proficiency(World& w, int unit);
