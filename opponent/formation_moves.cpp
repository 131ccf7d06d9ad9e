/*
 * Moves the current formation's units and plans the routes they approach by. move_formation_units
 * makes up to three passes over the unit queue in opponent_state, asking for each unit's objective
 * and carrying it out, and then calls optimise_formation_assaults. The planning functions write
 * the shared w.route, while route_planned_for and end_route_at_step let a move order check that
 * route and cut it short. The queue, local orders and unit emphasis must be set before the move
 * starts.
 */
#include "opponent/formation_moves.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "opponent/assault_planning.h"
#include "opponent/driver.h"
#include "opponent/route_probes.h"
#include "opponent/rule_hooks.h"
#include "opponent/unit_objectives.h"
#include "rules/attack_orders.h"
#include "rules/route_cache.h"
#include "rules/routes.h"
#include "rules/step_cost.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/stacks.h"
#include "world/unit_types.h"

namespace {

bool is_forward_order(int orders)
{
    return orders == LOCAL_ORDERS_PUSH_FORWARD || orders == LOCAL_ORDERS_MOVE_FORWARD ||
           orders == LOCAL_ORDERS_LUNGE_FORWARD;
}

objective_triple select_objective(World& w)
{
    const formation_move_calls& c = formation_moves_calls();
    return c.select ? c.select(w) : select_unit_objective(w);
}

int execute_objective(World& w, const objective_triple& o)
{
    const formation_move_calls& c = formation_moves_calls();
    return c.execute ? c.execute(w, o.x, o.y, o.value) : execute_unit_objective(w, o.x, o.y, o.value);
}

// One pass over the unit queue: 0 when a moved unit came into contact and another
// pass may follow. Sets `stopped` once the poll asks the move to end.
int move_units_once(World& w, bool& stopped)
{
    OpponentState& s = opponent_state();
    const int enemy = 1 - w.current_force;
    int done = 1;
    // The minimum keeps the index inside the queue array even if the count is larger.
    for (int i = 0; i < std::min(s.po_unit_queue_count, PO_UNIT_QUEUE_SIZE); ++i) {
        const int unit = s.po_unit_queue[i];
        if (!is_unit_alive(w, unit, 1) || !is_unit_active(w, unit))
            continue;
        if (opponent_rules().has_assault_order(w, unit) || opponent_rules().has_bombard_order(w, unit))
            continue;
        if (poll_computer_interrupt(w)) {
            // Nothing in this pass clears the flag, so no further pass follows once it is set.
            stopped = true;
            continue;
        }
        if (has_fixed_weapons(w, unit, 0))
            continue;
        select_unit(w, unit, 1);
        if (w.units[unit].movement_left <= 0 || !is_unit_active(w, unit))
            continue;
        // Air units keep the emphasis they already have; the others take the one
        // set_formation_orders left in opponent_state.
        if (!is_air_unit(w, unit))
            w.units[unit].emphasis = uint32_t(s.po_unit_emphasis);
        objective_triple o;
        {
            // The world stands still while a ground or naval unit seeks its objective,
            // so repeated plans are answered from the cache (air re-basing moves the unit).
            std::optional<route_cache_scope> plans;
            // The optional stays empty for air units. The inner block ends the scope before
            // execute_objective runs, because cached plans would no longer fit once a unit has
            // moved.
            if (!is_air_unit(w, unit))
                plans.emplace();
            o = select_objective(w);
        }
        // An objective on the unit's own hex means it stays put, and it then cannot ask for
        // another pass.
        if (o.x == w.units[unit].x && o.y == w.units[unit].y)
            continue;
        // execute_objective stands first so that it runs at every intelligence level. The unit's
        // hex is read after it, so contact is tested where the unit ended up, and only if it is
        // still alive.
        if (execute_objective(w, o) && w.po_intelligence >= PO_MODERATE && !is_naval_unit(w, unit) &&
            is_unit_alive(w, unit, 1) && is_adjacent_to_side(w, w.units[unit].x, w.units[unit].y, enemy))
            done = 0;
    }
    return done;
}

}  // namespace

formation_move_calls& formation_moves_calls()
{
    static formation_move_calls calls;
    return calls;
}

// Units move only when the formation index is valid and the formation is ready, but the assault
// optimisation runs in every case, also after an interrupt.
void move_formation_units(World& w)
{
    const int force = w.current_force, formation = w.current_formation;
    const bool known = force >= 0 && force < FORCE_COUNT && formation >= 0 && formation < FORMATIONS_PER_FORCE;
    if (known && w.formations[force][formation].status == FORMATION_STATUS_READY) {
        bool stopped = false;
        for (int pass = 0; pass < 3 && !stopped; ++pass) {
            int done = move_units_once(w, stopped);
            // Only the three forward orders can repeat the pass. Under Push forward a contact in
            // pass 0 leads to pass 1; under Consolidate the loop ends after pass 0 whatever
            // happened.
            if (!is_forward_order(opponent_state().po_local_orders))
                done = 1;
            if (done)
                break;
        }
    }
    optimise_formation_assaults(w);
}

// Returns 1 with target moved to the route's stop before the front, or 0 with target untouched. A
// stop short of the target counts only if the route begins at the unit.
int plan_approach(World& w, objective_triple& target)
{
    const int unit = w.current_unit;
    if (!is_unit_alive(w, unit, 1))
        return 0;
    {
        route_search_mode_scope mode(w, 3);
        plan_route(w, w.units[unit].x, w.units[unit].y, target.x, target.y, unit, 1);
    }
    const objective_triple stop = get_route_stop(w, ROUTE_STOP_BEFORE_FRONT);
    if ((stop.x == target.x && stop.y == target.y) || route_begins_at_unit(w)) {
        target.x = stop.x;
        target.y = stop.y;
        return 1;
    }
    return 0;
}

int plan_safe_approach(World& w, objective_triple& target)
{
    const int unit = w.current_unit;
    if (!is_unit_alive(w, unit, 1))
        return 0;
    // Bombarding and headquarters units on land or in the air first try to settle for a stop
    // before the front. If that fails they go through the same steps as other units.
    if (!is_naval_unit(w, unit) && (is_bombarding_unit(w, unit) || is_hq_unit(w, unit))) {
        objective_triple approach = target;
        if (plan_approach(w, approach)) {
            target = approach;
            return 1;
        }
    }
    route_search_mode_scope mode(w, 3);
    plan_route(w, w.units[unit].x, w.units[unit].y, target.x, target.y, unit, 1);
    // The checks below run under mode 4, although the route was planned under 3.
    // plan_safe_approaches_ahead uses the same two modes for its pair of plans, so a change here
    // must be made there too.
    w.route_search_mode = 4;
    objective_triple stop = get_route_stop(w, ROUTE_STOP_BEFORE_FRONT);
    if (stop.x == target.x && stop.y == target.y)
        return 1;
    // A hex that can be reached keeps target as it is; only after this fails is target pulled back
    // to the last passable stop.
    if (opponent_rules().can_reach_hex(w, unit, target.x, target.y))
        return 1;
    stop = get_route_stop(w, ROUTE_STOP_LAST_PASSABLE);
    if ((stop.x == target.x && stop.y == target.y) || route_begins_at_unit(w)) {
        target.x = stop.x;
        target.y = stop.y;
        return 1;
    }
    return 0;
}

std::unique_ptr<routes_ahead> plan_safe_approaches_ahead(const World& w, const std::vector<hex_pos>& targets)
{
    const int unit = w.current_unit;
    if (!is_unit_alive(w, unit, 1) || targets.empty())
        return nullptr;
    const unit_record& u = w.units[unit];
    // The plan of each approach, and the one of can_reach_hex when the approach
    // stops short of its target.
    const bool landing = u.status == UNIT_STATUS_SEA_TRANSPORT;
    std::vector<routes_ahead::ask> asks;
    // The first plan repeats the arguments and mode 3 of plan_approach and plan_safe_approach; if
    // they drift apart, the plans made ahead no longer answer the ones asked for later.
    for (const hex_pos& t : targets)
        asks.push_back({{ROUTE_KIND_PLAN, u.x, u.y, t.x, t.y, unit, 1, 3, 0},
                        {ROUTE_KIND_PLAN, u.x, u.y, t.x, t.y, unit, 1, landing ? 3 : 4, landing ? 1 : 0},
                        [&w, t](const route_step* route) {
                            // True asks for the second plan, when the first stops short of t. The
                            // lambda holds w by reference, so the world must outlive the result,
                            // and copies t because the loop variable is gone by then.
                            return get_route_stop(w, route, ROUTE_STOP_BEFORE_FRONT) != objective_triple{t.x, t.y, 0};
                        }});
    return std::make_unique<routes_ahead>(w, std::move(asks));
}

int is_defensible_hex(World& w, int x, int y)
{
    const hex_cell* c = cell_at(w, x, y);
    // A hex over 100 density is refused however good its terrain; exactly 100 still passes.
    if (!c || get_stacking_density(w, x, y, w.current_unit, 100) > 100)
        return 0;
    return has_hex_fortified_line(w, x, y) || c->entrenchment > 50 || is_hex_dense_urban(w, x, y) ||
                   is_hex_urban(w, x, y) || is_hex_forest(w, x, y) || is_hex_hills(w, x, y) || has_hex_wadi(w, x, y) ||
                   is_hex_badlands(w, x, y)
               ? 1
               : 0;
}

int is_crowded_or_river_hex(World& w, int x, int y)
{
    if (!cell_at(w, x, y))
        return 0;
    return get_stacking_density(w, x, y, w.current_unit, 100) > 100 || has_hex_river_or_canal(w, x, y) ? 1 : 0;
}

int route_planned_for(const World& w, int unit, int x, int y)
{
    const route_claim& claim = get_route_claim(w);
    if (claim.unit != unit || !is_unit_alive(w, unit, 1))
        return 0;
    if (claim.writer != route_writer::plan_route && claim.writer != route_writer::search_route &&
        claim.writer != route_writer::probe)
        return 0;
    const unit_record& u = w.units[unit];
    // The claim can still name the unit after it has moved, so the first step is compared with its
    // present hex.
    if (w.route[0].x != u.x || w.route[0].y != u.y)
        return 0;
    const int n = count_route_entries(w);
    // The search starts at 1, so 0 is free to mean no match and the unit's own starting hex is
    // never reported. If a hex occurs twice, its first step is returned.
    for (int i = 1; i < n; ++i)
        if (w.route[i].x == x && w.route[i].y == y)
            return i;
    return 0;
}

void end_route_at_step(World& w, int step)
{
    // The end mark goes in the slot after step, so that slot must exist. With entries 0 to 5 and
    // step 2, slot 3 is overwritten and steps 0 to 2 remain; a step of 6 changes nothing.
    if (step < 1 || step + 1 >= ROUTE_CAPACITY || step >= count_route_entries(w))
        return;
    w.route[step + 1] = {NO_LOCATION, 0, ROUTE_IMPASSABLE};
}
