/*
 * Chooses a hex for a unit in reserve or on expansion, and judges whether the current force can
 * assault a hex with enough strength. Enemy-owned land within a radius of a centre is scored ring
 * by ring, first on the line across the axis from a reference point, then anywhere around the
 * centre. The best hex goes through plan_assault_move, which takes it by reference and may shift
 * it. Those planning rules are reached through a replaceable table that is also kept here.
 */
#include "opponent/reserve_locations.h"

#include <algorithm>
#include <vector>

#include "opponent/assault_deployment.h"
#include "opponent/driver.h"
#include "opponent/formation_moves.h"
#include "opponent/formation_queries.h"
#include "opponent/formation_queue.h"
#include "opponent/naval_support.h"
#include "opponent/po_log.h"
#include "opponent/positions.h"
#include "opponent/rail_objective.h"
#include "opponent/rule_hooks.h"
#include "opponent/supported_formation.h"
#include "rules/step_cost.h"
#include "world/geometry.h"
#include "world/helpers.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/stacks.h"
#include "world/strength.h"
#include "world/unit_types.h"

namespace {

// Both the first use of the table and its reset build from here, so a rule added to the struct
// must also be bound here or its first call throws.
ObjectiveSubRules own_rules()
{
    ObjectiveSubRules r;
    r.plan_safe_approach = plan_safe_approach;
    r.plan_approach = plan_approach;
    r.plan_assault_move = plan_assault_move;
    r.find_rear_position = find_rear_position;
    r.find_local_retreat_position = find_local_retreat_position;
    r.find_rail_objective = find_rail_objective;
    r.find_naval_support_objective = find_naval_support_objective;
    return r;
}

// Distance and crowding are subtracted from this start: a hex at distance 5 with both road bonuses
// scores 598 - 5 + 3 = 596.
constexpr int RESERVE_BASE_SCORE = 598;

// strong_enough sums the same two ratings for the defenders, so both totals are on one scale.
int assault_rating(World& w, int unit) { return get_unit_rating(w, unit, 4) + get_unit_rating(w, unit, 1); }

// 1 when an assault of A on a stack of defence D is strong enough (A >= 2 x D), or
// there is nothing to defend.
int strong_enough(World& w, int x, int y, int attack)
{
    const int top = get_hex_top_unit(w, x, y);
    if (!is_unit_alive(w, top, 0))
        return 1;
    int defence = 0;
    for (int unit : walk_hex_stack(w, x, y))
        defence += get_unit_rating(w, unit, 1) + get_unit_rating(w, unit, 4);
    if (defence == 0)
        return 1;
    // Integer division rounds down twice, which gives exactly the 2:1 test: 19 against 10 is 1,
    // then 0, so too weak; 20 against 10 is 2, then 1, so enough.
    return attack / defence / 2 != 0 ? 1 : 0;
}

// Ranges from 0 to 3, so a good road can make up for up to three hexes of extra distance.
int road_bonus(const World& w, int x, int y)
{
    return (is_hex_road_usable(w, x, y) ? 1 : 0) + (is_hex_improved_road_usable(w, x, y) ? 2 : 0);
}

}  // namespace

ObjectiveSubRules& objective_sub_rules()
{
    static ObjectiveSubRules rules = own_rules();
    return rules;
}

void reset_objective_sub_rules() { objective_sub_rules() = own_rules(); }

int is_assault_strong_enough_reference(World& w, int x, int y)
{
    // With no valid force the attack is 0, so the answer is 1 only when nothing defends the hex.
    if (w.current_force < 0 || w.current_force >= FORCE_COUNT)
        return strong_enough(w, x, y, 0);
    int attack = 0;
    const int first = first_unit_of_force(w.current_force);
    for (int unit = first; unit < first + UNITS_PER_FORCE; ++unit)
        if (opponent_rules().can_assault_hex(w, unit, x, y))
            attack += assault_rating(w, unit);
    return strong_enough(w, x, y, attack);
}

int is_assault_strong_enough(World& w, int x, int y)
{
    // Only a unit standing next to the hex can assault it.
    std::vector<int> near;
    hex_pos n[6];
    const int count = get_hex_neighbours_on_map(w, x, y, n);
    for (int i = 0; i < count; ++i) {
        int steps = 0;
        // The step count ends the walk even if the stack links form a loop.
        for (int unit = w.hex_stack_top[hex_index(n[i].x, n[i].y)]; unit >= 0 && unit < MAX_UNITS && steps < MAX_UNITS;
             unit = w.units[unit].next_in_hex, ++steps)
            if (get_unit_side(unit) == w.current_force)
                near.push_back(unit);
    }
    // The stacks were gathered in neighbour order. Sorting restores index order, which matters
    // because can_assault_hex may leave a route behind, and the last call decides which one stays.
    // Removing duplicates keeps a unit's rating from counting twice.
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end()), near.end());
    int attack = 0;
    for (int unit : near)
        if (opponent_rules().can_assault_hex(w, unit, x, y))
            attack += assault_rating(w, unit);
    return strong_enough(w, x, y, attack);
}

// Makes up to two passes, and returns the centre untouched when neither finds a hex or the player
// interrupts. A result taken from a pass has been through plan_assault_move, so it can differ from
// the hex that scored best.
objective_triple find_reserve_location(World& w, int mode, objective_triple centre, objective_triple reference)
{
    if (!has_current_formation(w))
        return centre;
    const int unit = w.current_unit;
    const int enemy = 1 - w.current_force;
    const std::string name = po_unit_name(w, unit);
    const int radius = reserve_radius(w);
    write_po_log_line(w, po_format("Seeking PO unit %s primary reserve reaction location near:%d,%d.", name.c_str(),
                                   centre.x, centre.y));

    // Reaction: enemy ground on the line through the centre across the axis.
    const int mx = 2 * centre.x - reference.x, my = 2 * centre.y - reference.y;
    const int ux = w.units[unit].x, uy = w.units[unit].y;
    scored_best best;
    bool stopped = false;
    scan_rings(w, centre.x, centre.y, radius, [&](int x, int y, int) {
        if (!is_hex_land(w, x, y) || get_hex_owner(w, x, y) != enemy ||
            get_effective_distance(w, x, y, mx, my) != get_effective_distance(w, x, y, reference.x, reference.y))
            return true;
        // Returning false ends the scan. The best hex so far is then dropped, since a partial scan
        // could favour the inner rings.
        if (poll_computer_interrupt(w)) {
            stopped = true;
            return false;
        }
        int score = RESERVE_BASE_SCORE - get_effective_distance(w, centre.x, centre.y, x, y) + road_bonus(w, x, y);
        // The branches are tried in order, so a hex next to the unit gains a point even if enemies
        // stand on it. Elsewhere an enemy stack drops to 0 once the assault on it is already
        // strong enough, which steers reserves to where strength is still short. An empty hex
        // already touching the current force also drops to 0.
        if (mode == 0) {
            if (is_hex_adjacent(ux, uy, x, y))
                score += 1;
            else if (count_hex_stack(w, x, y, enemy) > 0)
                score = is_assault_strong_enough(w, x, y) ? 0 : score + 1;
            else if (is_adjacent_to_side(w, x, y, w.current_force))
                score = 0;
        } else {
            // Each unit counted here weighs as much as three hexes of distance, which spreads
            // expanding units out.
            score -= 3 * count_hex_stack(w, x, y, 3);
        }
        best.offer({x, y, score}, score);
        return true;
    });
    if (stopped)
        return centre;
    if (best.found()) {
        objective_triple target = best.hex;
        objective_sub_rules().plan_assault_move(w, target);
        write_po_log_line(w, po_format("PO unit %s primary reserve reaction location is set to:%d,%d.", name.c_str(),
                                       target.x, target.y));
        return target;
    }
    // With both points equal, the first pass already looked at all enemy land in the radius, so a
    // second pass would cover the same ground.
    if (centre.x == reference.x && centre.y == reference.y)
        return centre;

    // Assembly: enemy ground near the centre.
    best = scored_best{};
    scan_rings(w, centre.x, centre.y, radius, [&](int x, int y, int d) {
        if (!is_hex_land(w, x, y) || get_hex_owner(w, x, y) != enemy)
            return true;
        if (poll_computer_interrupt(w)) {
            stopped = true;
            return false;
        }
        // Uses the ring distance and a lighter crowding cost of one point per unit, and takes no
        // account of the mode.
        const int score = RESERVE_BASE_SCORE - d + road_bonus(w, x, y) - count_hex_stack(w, x, y, 3);
        best.offer({x, y, score}, score);
        return true;
    });
    if (stopped || !best.found())
        return centre;
    objective_triple target = best.hex;
    objective_sub_rules().plan_assault_move(w, target);
    write_po_log_line(w, po_format("PO unit %s secondary reserve assembly location is set to:%d,%d.", name.c_str(),
                                   target.x, target.y));
    return target;
}

// Tries railroad repair first, then looks for ground around the formation centre. The repair plan
// is not made when the unit already stands on the repair hex, and if the plan fails the unit goes
// on to the ordinary search.
objective_triple find_expand_objective(World& w)
{
    if (!has_current_formation(w))
        return own_hex_or_none(w);
    const int unit = w.current_unit;
    const OpponentState& s = opponent_state();
    if (is_railroad_repair_unit(w, unit)) {
        objective_triple repair = find_rail_repair_hex(w, unit);
        if (!(repair.x == w.units[unit].x && repair.y == w.units[unit].y) &&
            objective_sub_rules().plan_safe_approach(w, repair)) {
            write_po_log_line(w, po_format("PO unit %s railroad repair objective is set to:%d,%d.",
                                           po_unit_name(w, unit).c_str(), repair.x, repair.y));
            return repair;
        }
    }
    const int k = find_last_owned_objective(w);
    if (k == NO_OBJECTIVE_INDEX)
        return s.po_formation_centre;
    // The objective before the last owned one sets the axis: with k = 3 the reference is objective
    // 2. With k = 0 it stays equal to the centre, so the search has no preferred direction.
    objective_triple reference = s.po_formation_centre;
    if (k > 0) {
        const formation_objective* o = formation_objective_at(w, w.current_force, w.current_formation, k - 1);
        reference = {o->x, o->y, o->value};
    }
    return find_reserve_location(w, 1, s.po_formation_centre, reference);
}
