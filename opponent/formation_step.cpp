/*
 * Runs one formation's step: it fixes the local orders, embarks units by air, sea and rail as
 * those orders allow, divides or recombines units, then builds the unit queue and hands over to
 * the move loop. The steps share state through the world's current formation and the opponent
 * state's local orders, so their order matters. The orders, searches and move loop are reached
 * through a replaceable table of hooks, while the embarking and dividing calls are made directly.
 * The walks over the formation's slots tolerate changes to the slots during the pass.
 */
#include "opponent/formation_step.h"

#include "opponent/air_transport.h"
#include "opponent/driver.h"
#include "opponent/formation_moves.h"
#include "opponent/formation_orders.h"
#include "opponent/formation_queue.h"
#include "opponent/po_log.h"
#include "opponent/rail_objective.h"
#include "opponent/seaborne.h"
#include "rules/divide.h"
#include "rules/step_cost.h"
#include "rules/transport.h"
#include "world/mobility.h"
#include "world/oob.h"
#include "world/stacks.h"
#include "world/unit_types.h"

namespace {

FormationStepHooks default_step_hooks()
{
    // The entries must follow the field order of FormationStepHooks. Several fields have the same
    // function type, so swapping the air and sea searches would still compile.
    return {[](World& w) { set_formation_orders(w); }, find_air_transport_objective, find_seaborne_objective,
            find_rail_objective, move_formation_units};
}

bool inside_map(const World& w, int x, int y)
{
    return x >= 0 && x <= w.map_max_x && y >= 0 && y <= w.map_max_y && x < MAP_SIZE && y < MAP_SIZE;
}

// A search can answer "nowhere" with a hex off the map or with the unit's own hex; both count as
// no objective.
bool is_objective_away(const World& w, int unit, const objective_triple& o)
{
    const unit_record& u = w.units[unit];
    return inside_map(w, o.x, o.y) && (o.x != u.x || o.y != u.y);
}

// Calls f for each unit of the current formation alive on the map, in slot order. The
// slot is read afresh at every step: dividing and recombining change the slots.
template <class F>
void for_each_formation_unit(World& w, F f)
{
    const int force = w.current_force, formation = w.current_formation;
    if (force < 0 || force >= FORCE_COUNT || formation < 0 || formation >= FORMATIONS_PER_FORCE)
        return;
    // A unit that f puts into a later slot is visited in this same pass; one put into an earlier
    // slot is not.
    for (int slot = 0; slot < FORMATION_UNIT_SLOTS; ++slot) {
        const int unit = w.formations[force][formation].units[slot];
        if (is_unit_alive(w, unit, 1))
            f(unit);
    }
}

// Two passes: the units that are not support units, then the support units, when
// second_pass (asked after the first pass) says so.
template <class Second, class F>
void for_each_formation_unit_in_passes(World& w, Second second_pass, F f)
{
    for_each_formation_unit(w, [&](int unit) {
        if (!is_support_unit(w, unit))
            f(unit);
    });
    if (second_pass())
        for_each_formation_unit(w, [&](int unit) {
            if (is_support_unit(w, unit))
                f(unit);
        });
}

void embark_formation_by_air(World& w)
{
    // Support units get their turn only if the formation still has live airborne combat units
    // after the first pass.
    for_each_formation_unit_in_passes(
        w, [&] { return has_airborne_units(w, w.current_force, w.current_formation) != 0; },
        [&](int unit) {
            // The embarkation test comes first because the objective test runs a whole search on a
            // temporarily altered unit.
            if (can_embark_on_air(w, unit) && has_air_transport_objective(w, unit))
                embark_on_air(w, unit);
        });
}

void divide_special_forces(World& w)
{
    const int enemy = 1 - w.current_force;
    for_each_formation_unit(w, [&](int unit) {
        const unit_record& u = w.units[unit];
        // Units next to the enemy stay whole.
        if (is_special_forces_unit(w, unit) && can_divide_unit(w, unit) && !is_adjacent_to_side(w, u.x, u.y, enemy))
            divide_unit(w, unit, 1, 0);
    });
}

void divide_or_integrate_units(World& w, int local_orders)
{
    if (local_orders == LOCAL_ORDERS_EXPAND) {
        for_each_formation_unit(w, [&](int unit) {
            if (can_divide_unit(w, unit))
                divide_unit(w, unit, 1, 0);
        });
        return;
    }
    for_each_formation_unit(w, [&](int unit) {
        // Special forces are passed over, since divide_special_forces may have split them earlier
        // in the same step and recombining would undo that.
        if (is_special_forces_unit(w, unit) || !can_recombine_unit(w, unit))
            return;
        // The log names the unit returned, which need not be the one the walk was visiting.
        const int whole = divide_or_recombine_unit(w, unit, 1);
        write_po_log_line(w, po_format("Integrating unit %s.", po_unit_name(w, whole).c_str()));
    });
}

}  // namespace

FormationStepHooks& formation_step_hooks()
{
    static FormationStepHooks hooks = default_step_hooks();
    return hooks;
}

void reset_formation_step_hooks() { formation_step_hooks() = default_step_hooks(); }

// The current formation is set before anything else because every step below reads it from the
// world. It stays set even when the interrupt check ends the step early.
void move_po_formation(World& w, int formation)
{
    w.current_formation = formation;
    if (poll_computer_interrupt(w))
        return;
    formation_step_hooks().set_formation_orders(w);
    // Read only after the orders hook has run, since that hook is what settles the local orders
    // for this formation.
    const int orders = opponent_state().po_local_orders;
    const bool forward = orders == LOCAL_ORDERS_PUSH_FORWARD || orders == LOCAL_ORDERS_MOVE_FORWARD ||
                         orders == LOCAL_ORDERS_LUNGE_FORWARD;
    // Air transport comes before sea and rail: the sea pass skips units already carried by air,
    // and the rail pass skips those carried by air or sea. Under move forward orders only sea and
    // rail are tried, under bug out only sea.
    if (orders == LOCAL_ORDERS_PUSH_FORWARD || orders == LOCAL_ORDERS_LUNGE_FORWARD) {
        embark_formation_by_air(w);
        if (w.po_intelligence == PO_STRONG)
            divide_special_forces(w);
    }
    if (forward || orders == LOCAL_ORDERS_BUG_OUT)
        embark_formation_by_sea(w);
    if (forward)
        embark_formation_by_rail(w);
    divide_or_integrate_units(w, orders);
    // The queue holds unit numbers, so it is built after the division and recombination that
    // change the slots.
    build_po_unit_queue(w);
    formation_step_hooks().move_formation_units(w);
}

int has_air_transport_objective(World& w, int unit)
{
    if (!is_unit_alive(w, unit, 1))
        return 0;
    // The probe sees the unit as carried by air with full points; the record is put
    // back whole, whatever the search changed in it.
    const unit_record saved = w.units[unit];
    unit_record& u = w.units[unit];
    u.status = UNIT_STATUS_AIR_TRANSPORT;
    // The status is set first so that the allowance is worked out for a unit in air transport.
    u.movement_left = u.movement_full = get_unit_movement_allowance(w, unit, 1);
    const objective_triple o = formation_step_hooks().find_air_transport_objective(w, unit);
    // Restored before the comparison below, which therefore uses the unit's real position. Only
    // this unit's record is put back; other changes a search makes to the world remain.
    w.units[unit] = saved;
    return is_objective_away(w, unit, o) ? 1 : 0;
}

void embark_formation_by_sea(World& w)
{
    const int enemy = 1 - w.current_force;
    for_each_formation_unit_in_passes(
        w, [] { return true; },
        [&](int unit) {
            const unit_record& u = w.units[unit];
            // A unit with an enemy within 3 hexes stays ashore. The objective search stands last
            // so that it runs only for units that could embark.
            if (find_nearest_unit_distance(w, u.x, u.y, enemy, 4, 0) > 3 && u.status != UNIT_STATUS_AIR_TRANSPORT &&
                can_embark_on_sea(w, unit) &&
                is_objective_away(w, unit, formation_step_hooks().find_seaborne_objective(w, unit)))
                embark_on_sea(w, unit);
        });
}

void embark_formation_by_rail(World& w)
{
    const int enemy = 1 - w.current_force, radius = opponent_state().po_search_radius;
    for_each_formation_unit(w, [&](int unit) {
        const unit_record& u = w.units[unit];
        // Looking one hex beyond the radius is enough to tell the cases apart: with a radius of 5
        // an enemy at 5 keeps the unit off the train, one at 6 does not.
        if (find_nearest_unit_distance(w, u.x, u.y, enemy, radius + 1, 1) <= radius ||
            u.status == UNIT_STATUS_AIR_TRANSPORT || u.status == UNIT_STATUS_SEA_TRANSPORT ||
            !can_embark_on_rail(w, unit))
            return;
        // The rail search works on current_unit, not on an argument. The value is not restored, so
        // after the pass it names the last unit tried.
        w.current_unit = unit;
        const objective_triple o = formation_step_hooks().find_rail_objective(w, (u.flags & UNIT_FLAG_ARRIVED) ? 0 : 1);
        // Unlike the sea search, an answer equal to the unit's own hex is accepted here; only a
        // hex off the map refuses the train.
        if (inside_map(w, o.x, o.y))
            embark_on_rail(w, unit);
    });
}
