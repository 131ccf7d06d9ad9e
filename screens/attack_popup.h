// The attack, bombard, cancel and move orders popup: who takes part in an order and
// with which loss emphasis, as an answer code the rules carry out.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/menu.h"
#include "world/world.h"

// Menu kinds.
enum : int {
    ORDER_MENU_ASSAULT = 0,
    ORDER_MENU_CHANGE_ATTACK = 1,
    ORDER_MENU_BOMBARD = 2,
    ORDER_MENU_CANCEL_BOMBARD = 3,
    ORDER_MENU_MOVE = 4,
    // Listed by the rules' kinds but never asked and never described: answers abort
    // without a menu, so a caller that asks gets no order.
    ORDER_MENU_COMMIT = 5,
};

int count_stack_assaulters(World& w, int unit, int x, int y);
int count_stack_bombarders(World& w, int unit, int x, int y);
int count_side_assaulters(World& w, int unit, int x, int y);
int count_stack_attack_orders(const World& w, int unit);
int count_side_orders_on_hex(const World& w, int unit, int x, int y);
// Units from `unit` down its stack able to pay the first step of `w.route`.
int count_stack_movers(const World& w, int unit);

// The popup for one order: either an answer given without a menu, or the menu.
struct OrderPopup {
    int answer = -1;  // -1: show the menu
    plat::Menu menu;
};
OrderPopup build_order_popup(World& w, int unit, int kind, int x, int y, bool dialog_open);

// The answer of a chosen menu id; 0 (no choice) and unknown ids abort.
int answer_for_order_id(uint32_t id);

// Shows the menu and answers the chosen id, 0 for none.
using OrderMenuTracker = std::function<uint32_t(const plat::Menu&)>;
int choose_order_from_popup(World& w, int unit, int kind, int x, int y, const OrderMenuTracker& track);

struct Shell;
// The popup in the window: centred on the mouse with the finger cursor; afterwards the
// cursor is restored, both buttons are up and no hit test matches until the mouse moves.
int show_order_popup(Shell& s, int unit, int kind, int x, int y);
// Serves the seam's orders popups and the combat planning dialog through the shell.
void install_order_popup();
