// The installer of the movement hooks (see the header).
#include "rules/combat_hooks.h"

#include "rules/air_strikes.h"
#include "rules/attack_orders.h"
#include "rules/move_hooks.h"
#include "rules/overrun.h"

// Fills the table from move_combat_hooks() with lambdas that forward to the combat rules, so
// movement reaches them through the table alone. The lambdas capture nothing, and a repeated call
// just assigns the same entries again.
void install_combat_hooks()
{
    MoveCombatHooks& h = move_combat_hooks();
    h.air_interdiction_strike = [](World& w, int unit, int x, int y, int movement_class) {
        air_interdiction_strike(w, unit, x, y, movement_class);
    };
    // Interception and reaction fire hand a result back to movement; the other hooks return
    // nothing.
    h.intercept_air_transport = [](World& w, int unit, int x, int y) { return intercept_air_transport(w, unit, x, y); };
    h.reaction_fire = [](World& w, int unit, int movement_class, int kind, int x0, int y0, int x1, int y1, int cost,
                         int points_left) {
        return reaction_fire(w, unit, movement_class, kind, x0, y0, x1, y1, cost, points_left);
    };
    h.land_air_transported_unit = [](World& w, int unit, int x, int y) { land_air_transported_unit(w, unit, x, y); };
    h.order_assault = [](World& w, int unit, int x, int y) { order_assault(w, unit, x, y); };
}
