/*
 * Picks the hex the current unit should head for and then carries that choice out. The selection
 * sends air, naval, transported and ground units to different searches, and ground units on to a
 * search by local orders. The searches and the execution work together through two pieces of
 * shared state: the route table, which may already hold the way to the objective, and the assault
 * hex in the opponent state. Selection must therefore run just before execution, for the same
 * current unit. Units can die during either step, so life is checked again after the calls that
 * may cost it.
 */
#include "opponent/unit_objectives.h"

#include "opponent/air_rebasing.h"
#include "opponent/air_transport.h"
#include "opponent/consolidation.h"
#include "opponent/driver.h"
#include "opponent/formation_moves.h"
#include "opponent/formation_queue.h"
#include "opponent/forward_objectives.h"
#include "opponent/naval_support.h"
#include "opponent/po_log.h"
#include "opponent/positions.h"
#include "opponent/reserve_locations.h"
#include "opponent/route_probes.h"
#include "opponent/rule_hooks.h"
#include "opponent/seaborne.h"
#include "rules/attack_orders.h"
#include "rules/dig_in.h"
#include "rules/movement.h"
#include "rules/overrun.h"
#include "rules/routes.h"
#include "rules/step_cost.h"
#include "rules/transport.h"
#include "world/geometry.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/services.h"
#include "world/stacks.h"
#include "world/strength.h"
#include "world/unit_types.h"

namespace {

// Compares the position only, so the triple's third member plays no part.
bool same_hex(const objective_triple& o, int x, int y) { return o.x == x && o.y == y; }

// The step of the shared route that is (x, y), when the route was planned for the
// unit and begins at it, or is the unit's one-step attack route onto (x, y); 0 otherwise.
int route_step_of(const World& w, int unit, int x, int y)
{
    // A route that starts elsewhere is stale for this unit, whatever hexes it contains.
    if (!route_begins_at_unit(w))
        return 0;
    const route_claim& claim = get_route_claim(w);
    // Step 0 is the unit's own hex, so the target of a one-step attack route is step 1.
    if (claim.writer == route_writer::attack && claim.unit == unit && w.route[1].x == x && w.route[1].y == y)
        return 1;
    return route_planned_for(w, unit, x, y);
}

// Leaves in the shared route the unit's way to (x, y), ending there: the route the
// objective search left when it leads there, else a new plan. False when there is none.
bool route_to_objective(World& w, int unit, int x, int y)
{
    // Reusing the route of the objective search saves a second plan and keeps the way that search
    // chose.
    int step = route_step_of(w, unit, x, y);
    if (step == 0 && cell_at(w, x, y)) {
        // Planned as a player's move order is (a landing route for a unit at sea).
        opponent_rules().can_reach_hex(w, unit, x, y);
        // The answer of can_reach_hex is ignored: it is called for the route it leaves behind, so
        // the step has to be looked up again. If the hex is still not on the route, the caller
        // gives no move order.
        step = route_step_of(w, unit, x, y);
    }
    if (step == 0)
        return false;
    // Cuts off whatever lies beyond the objective, so that a longer search route does not carry
    // the unit past it.
    end_route_at_step(w, step);
    return true;
}

// The move order of the current unit, alone, towards (x, y).
void move_towards(World& w, int unit, int x, int y)
{
    // order_move is handed no unit, only the target. The unit is therefore brought to the top of
    // its stack first, unless it is there already.
    const unit_record& u = w.units[unit];
    if (get_hex_top_unit(w, u.x, u.y) != unit)
        bring_unit_to_stack_top(w, unit, 0);
    order_move(w, x, y);
}

}  // namespace

// Returns the objective for the current unit, or NO_OBJECTIVE when it is dead. The unit's own hex
// is the starting value and means that it stays where it is.
objective_triple select_unit_objective(World& w)
{
    OpponentState& s = opponent_state();
    // Cleared before the first return, so that execute_unit_objective cannot assault a hex left
    // over from an earlier unit.
    s.po_assault_hex = NO_OBJECTIVE;
    const int unit = w.current_unit;
    if (!is_unit_alive(w, unit, 1))
        return NO_OBJECTIVE;
    const unit_record& u = w.units[unit];
    objective_triple objective = own_hex_objective(w, unit);
    if (is_air_unit(w, unit)) {
        // An air unit over water skips the rebasing search and keeps its own hex as objective.
        if (!is_hex_water(w, u.x, u.y))
            objective = rebase_air_unit(w);
    } else if (is_naval_unit(w, unit)) {
        objective = find_naval_support_objective(w);
    } else if (u.status == UNIT_STATUS_AIR_TRANSPORT) {
        objective = find_air_transport_objective(w, unit);
    } else if (u.status == UNIT_STATUS_SEA_TRANSPORT) {
        objective = find_seaborne_objective(w, unit);
    } else {
        objective = select_ground_objective(w);
    }
    // The position is read from the unit table again, since the search ran in between, and a unit
    // lost by now gets no log line.
    if (is_unit_alive(w, unit, 1) && same_hex(objective, w.units[unit].x, w.units[unit].y))
        write_po_log_line(w,
                          po_format("PO unit %s objective is set to current location.", po_unit_name(w, unit).c_str()));
    return objective;
}

// Turns the local orders into an objective, then makes sure it is a hex the unit can assault or
// one where its route can stop. Orders without a case of their own keep the unit in place.
objective_triple select_ground_objective(World& w)
{
    const int unit = w.current_unit;
    if (!is_unit_alive(w, unit, 1))
        return NO_OBJECTIVE;
    const int orders = opponent_state().po_local_orders;
    objective_triple objective;
    switch (orders) {
    case LOCAL_ORDERS_BUG_OUT: objective = find_rear_position(w, w.current_formation, REAR_DEFENSIVE); break;
    case LOCAL_ORDERS_PULL_BACK: objective = find_rear_position(w, w.current_formation, REAR_LOCAL_RETREAT); break;
    case LOCAL_ORDERS_CONSOLIDATE:
    case LOCAL_ORDERS_MOP_UP:
    case LOCAL_ORDERS_LOCAL_SECURITY: objective = find_consolidation_objective(w, orders); break;
    case LOCAL_ORDERS_PUSH_FORWARD:
    case LOCAL_ORDERS_MOVE_FORWARD:
    case LOCAL_ORDERS_LUNGE_FORWARD: objective = find_forward_objective(w, orders); break;
    case LOCAL_ORDERS_EXPAND: objective = find_expand_objective(w); break;
    default: objective = own_hex_objective(w, unit); break;
    }
    // After an interrupt, or when the unit is lost, the objective goes back unadjusted and no
    // further route is planned.
    if (poll_computer_interrupt(w) || !is_unit_alive(w, unit, 1))
        return objective;
    // The search's own route already ends on the objective, so planning again would gain nothing.
    if (same_hex(get_route_stop(w, ROUTE_STOP_LAST_PASSABLE), objective.x, objective.y))
        return objective;
    // An assaultable hex is kept although the route stops short of it. Any other objective is
    // pulled back to the last passable stop of a fresh route: if the objective is 12,7 and the
    // route can be followed only to 10,7, the answer is 10,7.
    if (!opponent_rules().can_assault_hex(w, unit, objective.x, objective.y)) {
        const unit_record& u = w.units[unit];
        plan_route(w, u.x, u.y, objective.x, objective.y, unit, 0);
        return get_route_stop(w, ROUTE_STOP_LAST_PASSABLE);
    }
    return objective;
}

// Carries out bombardment or move, assault, rail repair and facing, in that order. Returns 1 only
// when the unit is alive, still the current one and on a different hex than at the start; an order
// to bombard or attack alone gives 0.
int execute_unit_objective(World& w, int x, int y, int value)
{
    (void)value;
    const int unit = w.current_unit;
    if (!is_unit_alive(w, unit, 1))
        return 0;
    OpponentRuleHooks& rules = opponent_rules();
    OpponentState& s = opponent_state();
    const std::string name = po_unit_name(w, unit);
    // Kept from before the move, for the log line and for the test at the end whether the unit has
    // moved.
    const int start_x = w.units[unit].x, start_y = w.units[unit].y;

    // 1. Bombardment, else 2. the move.
    if (rules.can_bombard_hex(w, unit, x, y)) {
        // A tardy unit gets no bombardment order, and as this branch is taken it does not move
        // either.
        if (!is_unit_tardy_for_assault(w, unit)) {
            rules.set_attack_order(w, unit, x, y, UNIT_STATUS_ATTACK);
            write_po_log_line(w, po_format("PO unit %s to bombard location %d,%d.", name.c_str(), x, y));
        }
    } else if (has_fixed_weapons(w, unit, 0)) {
        // Never moved by the computer (the move loop skips such units).
    } else if (w.units[unit].status == UNIT_STATUS_AIR_TRANSPORT) {
        w.units[unit].emphasis = LOSS_EMPHASIS_IGNORE;
        if (route_to_objective(w, unit, x, y))
            move_towards(w, unit, x, y);
    } else if (route_to_objective(w, unit, x, y)) {
        write_po_log_line(
            w, po_format("PO unit %s attempts move from %d,%d to %d,%d.", name.c_str(), start_x, start_y, x, y));
        move_towards(w, unit, x, y);
        // The move itself can cost the unit, so digging in, landing and the log line depend on
        // this check.
        if (is_unit_alive(w, unit, 1)) {
            // One dig-in step, also before an assault of this pass.
            const int local = s.po_local_orders;
            if ((local == LOCAL_ORDERS_BUG_OUT || local == LOCAL_ORDERS_PULL_BACK ||
                 local == LOCAL_ORDERS_CONSOLIDATE) &&
                is_ground_unit(w, unit))
                dig_in_unit(w, unit, 0);
            const unit_record& u = w.units[unit];
            // The unit is still at sea after its move and the enemy holds the target, so it has to
            // fight its way ashore from the hex it has reached.
            if (u.status == UNIT_STATUS_SEA_TRANSPORT && is_hex_held_by(w, x, y, 1 - w.current_force)) {
                // Copied before the attack choice is applied, so that the redraw names the hex the
                // landing started from.
                const int ux = u.x, uy = u.y;
                if (is_hex_land(w, ux, uy))
                    set_hex_owner(w, ux, uy, w.current_force);
                if (rules.can_assault_hex(w, unit, x, y))
                    apply_attack_choice(w, unit, x, y, ATTACK_CHOICE_WITH_EMPHASIS * (LOSS_EMPHASIS_IGNORE + 1));
                notify(RedrawHexAndNeighbours{ux, uy, 0});
            }
            write_po_log_line(
                w, po_format("PO unit %s is now located at %d,%d.", name.c_str(), w.units[unit].x, w.units[unit].y));
        }
    }

    // 3. The assault of this pass.
    const objective_triple hex = s.po_assault_hex;
    // Tested only now because the move may have changed whether the hex can be assaulted. The hex
    // must also lie on the map before the assault rule is asked.
    if (is_unit_alive(w, unit, 1) && cell_at(w, hex.x, hex.y) && rules.can_assault_hex(w, unit, hex.x, hex.y)) {
        // A successful overrun is followed at once by an advance into the hex; otherwise an attack
        // order is set for later, unless the unit is tardy.
        if (try_overrun(w, unit, hex.x, hex.y, OVERRUN_GROUND)) {
            move_sound_played() = 0;
            move_unit_step(w, unit, hex.x, hex.y, MOVE_KIND_ADVANCE, 1, 1);
            write_po_log_line(w, po_format("PO unit %s overruns location %d,%d.", name.c_str(), hex.x, hex.y));
        } else if (is_unit_tardy_for_assault(w, unit)) {  // after the move: its points now
            write_po_log_line(
                w, po_format("PO unit %s is tardy for attack on location %d,%d.", name.c_str(), hex.x, hex.y));
        } else {
            rules.set_attack_order(w, unit, hex.x, hex.y, po_attack_kind(w));
            write_po_log_line(w, po_format("PO unit %s to attack location %d,%d.", name.c_str(), hex.x, hex.y));
        }
    }

    // 4. The unit is gone from the selection (killed on the way).
    if (w.current_unit != unit || !is_unit_alive(w, unit, 1))
        return 0;

    // 5. Rail repair on the hex it stands on.
    if (is_railroad_repair_unit(w, unit) && try_repair_rail(w, unit, 1) && try_repair_rail(w, unit, 0)) {
        const int ux = w.units[unit].x, uy = w.units[unit].y;
        repair_hex_rail(w, ux, uy, 0);
        write_po_log_line(w, po_format("PO unit %s repairs railroad at location:%d,%d.", name.c_str(), ux, uy));
    }

    // 6. Facing the nearest enemy after a move.
    if (w.units[unit].x == start_x && w.units[unit].y == start_y)
        return 0;
    // Reached only when the hex has changed; a unit that did not move keeps its facing.
    set_unit_facing(w, unit, COMPASS_NONE, 0);
    return 1;
}
