// The local orders of the formation about to move: standing orders, the bias from the
// strengths around it, rear and sector security, and its units' loss emphasis.
#pragma once

#include <functional>

#include "opponent/state.h"
#include "world/world.h"

// "Bug out" .. "Do nothing", indexed by local orders - 10.
extern const char po_local_orders_names[10][16];
// "Minimize losses", "Limit losses", "Ignore losses".
extern const char po_emphasis_names[3][17];
const char* po_local_orders_name(int local_orders);

// The bias 0..4 from the general orders and both local strengths.
int get_local_orders_bias(int general_orders, int own, int enemy);
// The local orders of a ready formation from its standing orders and its bias.
int get_local_orders(int standing_orders, int bias);

// How the security of the other formations is tested: only when its answer can change
// the local orders (Bug out, Pull back), or for every formation move as the plain reading
// does. Both give the same orders; the test writes and draws nothing.
enum class other_sectors_scan { when_needed, always };

void set_formation_orders(World& w);
void set_formation_orders(World& w, other_sectors_scan scan);

// The rear point search the orders call, through a table so that tests can script it;
// it starts as find_rear_position.
struct FormationOrdersHooks {
    std::function<objective_triple(World&, int formation, int mode)> find_rear_position;
};
FormationOrdersHooks& formation_orders_hooks();
void reset_formation_orders_hooks();
