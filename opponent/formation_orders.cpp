#include "opponent/formation_orders.h"

// Stand-ins until the rules land: every unit keeps its hex.

void set_formation_orders(World& w)
{
    opponent_state().po_local_orders = LOCAL_ORDERS_DO_NOTHING;
    (void)w;
}
