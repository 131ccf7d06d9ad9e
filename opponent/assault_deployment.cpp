/*
 * Plans how the current unit moves up to an assault. plan_assault_move plans a route to the
 * target, reads a stop from it and passes that stop to one of three deploy functions, depending on
 * whether it is enemy-held, next to the enemy or neither. These try the hexes round it with
 * plan_safe_approach, keep the best and plan once more, since each trial replaces the route
 * planned before. They work on w.current_unit and change the target passed in.
 * deploy_for_specific_assault also records a hex in the shared po_assault_hex.
 */
#include "opponent/assault_deployment.h"

#include <algorithm>

#include "opponent/driver.h"
#include "opponent/formation_moves.h"
#include "opponent/po_log.h"
#include "opponent/route_probes.h"
#include "rules/attack_orders.h"
#include "rules/routes.h"
#include "rules/step_cost.h"
#include "rules/supply.h"
#include "rules/work_pool.h"
#include "world/helpers.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/stacks.h"

namespace {

// Shared by all calls and read once at the start of each deploy_for_specific_assault.
bool pruning = true;

bool same_hex(const objective_triple& a, int x, int y) { return a.x == x && a.y == y; }

std::string unit_name(const World& w) { return po_unit_name(w, w.current_unit); }

int distance_from_unit(const World& w, int x, int y)
{
    const unit_record& u = w.units[w.current_unit];
    return get_effective_distance(w, u.x, u.y, x, y);
}

// The score of (x, y) as the hex from which the current unit assaults.
int specific_assault_score(World& w, int x, int y)
{
    const int unit = w.current_unit;
    const unit_record& u = w.units[unit];
    // Nearer is better, and terrain only shifts the score by a few points. At distance 4, a
    // defensible hex with a usable road gives 598 - 4 + 1 + 1 = 596.
    int score = 598 - distance_from_unit(w, x, y);
    if (is_hex_road_usable(w, x, y))
        score += 1;
    if (is_hex_improved_road_usable(w, x, y))
        score += 2;
    if (is_defensible_hex(w, x, y))
        score += 1;
    if (has_hex_river_or_canal(w, x, y))
        score -= 1;
    if (u.x == x && u.y == y)
        score += 1;
    if (is_hex_held_by(w, x, y, w.current_force)) {
        // A stack of another command costs as much as five hexes of distance.
        if (!is_same_command(w, get_hex_top_unit(w, x, y), unit))
            score -= 5;
        score -= count_hex_stack(w, x, y, 3);
        const int density = get_stacking_density(w, x, y, unit, 0);
        // Integer division: density 124 costs nothing, 160 costs 2.
        if (density > 100)
            score -= (density - 100) / 25;
    } else if (is_hex_held_by(w, x, y, 1 - w.current_force)) {
        // Replaces the whole sum, so distance and terrain no longer count for an enemy-held hex.
        score = 0;
    }
    return score;
}

}  // namespace

void set_assault_deployment_pruning(bool enabled) { pruning = enabled; }

// A higher score replaces the held hex, a lower one is ignored, and a tie is drawn at even odds.
// The number of draws thus depends on the ties offered, and on their order.
void scored_best::offer(objective_triple candidate, int candidate_score, objective_triple keep_hex)
{
    if (candidate_score > score) {
        hex = candidate;
        score = candidate_score;
        return;
    }
    if (candidate_score < score)
        return;
    // A held hex equal to keep_hex survives the tie without using up a random number. A keep_hex
    // at NO_LOCATION switches this off.
    if (keep_hex.x != NO_LOCATION && hex.x == keep_hex.x && hex.y == keep_hex.y)
        return;
    if (random_in_range(1, 100) <= 50) {
        hex = candidate;
        score = candidate_score;
    }
}

// Returns 1 as soon as a route exists, even when no deployment refines it; target then holds the
// plain route stop. 0 means the unit is not alive or neither plan begins at it.
int plan_assault_move(World& w, objective_triple& target)
{
    const int unit = w.current_unit;
    if (!is_unit_alive(w, unit, 1))
        return 0;
    write_po_log_line(
        w, po_format("Determine PO unit %s assault move path to:%d,%d.", unit_name(w).c_str(), target.x, target.y));
    const int ux = w.units[unit].x, uy = w.units[unit].y;
    {
        // The search mode lasts only for this block, so the second plan below runs without it.
        route_search_mode_scope avoid_own(w, 4);
        plan_route(w, ux, uy, target.x, target.y, unit, 0);
    }
    int mode = ROUTE_STOP_TOUCHING_ENEMY;
    const objective_triple first = get_route_stop(w, ROUTE_STOP_TOUCHING_ENEMY);
    // The first plan stands if its stop is the target itself or its route begins at the unit.
    // Otherwise a plain plan takes over, and its stop is read in a different mode.
    if (!same_hex(first, target.x, target.y) && !route_begins_at_unit(w)) {
        plan_route(w, ux, uy, target.x, target.y, unit, 0);
        if (!route_begins_at_unit(w))
            return 0;
        mode = ROUTE_STOP_HELD_BY_ENEMY;
    }
    target = get_route_stop(w, mode);

    const int enemy = 1 - w.current_force;
    // The deploy functions may alter their argument and still fail, so they get a copy, and target
    // takes it only on success.
    objective_triple refined = target;
    if (is_hex_held_by(w, target.x, target.y, enemy)) {
        if (deploy_for_specific_assault(w, refined))
            target = refined;
    } else if (is_adjacent_to_side(w, target.x, target.y, enemy)) {
        if (deploy_for_assault_near(w, refined))
            target = refined;
    } else if (deploy_to_avoid_concentration(w, refined)) {
        target = refined;
    }
    return 1;
}

// Scores the land neighbours of the target as launching hexes, then finishes with the approach to
// the target itself, whose success is the return value.
int deploy_for_specific_assault(World& w, objective_triple& target)
{
    const int unit = w.current_unit;
    if (!is_unit_alive(w, unit, 1))
        return 0;
    OpponentState& s = opponent_state();
    const std::string name = unit_name(w);
    write_po_log_line(w,
                      po_format("Deploy PO unit %s for specific assault on %d,%d.", name.c_str(), target.x, target.y));
    const int ux = w.units[unit].x, uy = w.units[unit].y;
    // Already next to the target and not overstacked: no move is needed, and po_assault_hex takes
    // the target itself rather than a launching hex.
    if (is_hex_adjacent(ux, uy, target.x, target.y) && get_stacking_density(w, ux, uy, NO_UNIT, 0) < 101) {
        s.po_assault_hex = target;
        write_po_log_line(w, po_format("PO unit %s will assault adjacent %d,%d.", name.c_str(), target.x, target.y));
        return 1;
    }

    // A candidate below the best can neither win nor draw: skipping its plans changes
    // nothing but the log, which is why the open log turns the pruning off.
    const bool prune = pruning && !s.po_log_file;
    // Made ahead: the candidates that no earlier one can prune (none scores
    // higher before them), and the approach to the target itself.
    std::vector<hex_pos> ahead;
    // With a single thread the list stays empty and the loop below does all the planning.
    if (work_threads() > 1) {
        int highest = -1;
        for (const hex_pos& n : get_hex_neighbours(target.x, target.y)) {
            if (!is_hex_land(w, n.x, n.y))
                continue;
            const int score = specific_assault_score(w, n.x, n.y);
            // Scores 594, 596, 595, 596 put the first, second and fourth hex in the list. The
            // third is still planned in the loop if the approach to the second fails, because only
            // successful candidates raise best.score.
            if (!prune || score >= highest)
                ahead.push_back(n);
            highest = std::max(highest, score);
        }
        ahead.push_back({target.x, target.y});
    }
    const auto planned_ahead = plan_safe_approaches_ahead(w, ahead);
    scored_best best;
    for (const hex_pos& n : get_hex_neighbours(target.x, target.y)) {
        if (!is_hex_land(w, n.x, n.y))
            continue;
        if (poll_computer_interrupt(w))
            return 0;
        const int score = specific_assault_score(w, n.x, n.y);
        // Strictly below: a tie must still be planned, as it may win the draw in offer.
        if (prune && best.found() && score < best.score)
            continue;
        objective_triple h{n.x, n.y, 0};
        // plan_safe_approach can change h. An approach that ends anywhere but on the neighbour
        // itself does not count.
        if (!plan_safe_approach(w, h) || !same_hex(h, n.x, n.y))
            continue;
        write_po_log_line(w, po_format("Value for specific assault location %d,%d is %d.", n.x, n.y, score));
        best.offer(h, score);
    }
    if (!best.found()) {
        write_po_log_line(w, "Could not deploy for specific assault.");
        return 0;
    }
    // Written before the last plan, so it is set even when the approach to the target then fails
    // and 0 is returned.
    s.po_assault_hex = best.hex;
    write_po_log_line(
        w, po_format("Value for selected specific assault location %d,%d is %d.", best.hex.x, best.hex.y, best.score));
    return plan_safe_approach(w, target);
}

// Tries a specific assault on each enemy-held land neighbour of the target and keeps one approach
// point, which replaces target on success.
int deploy_for_assault_near(World& w, objective_triple& target)
{
    const int unit = w.current_unit;
    if (!is_unit_alive(w, unit, 1))
        return 0;
    const std::string name = unit_name(w);
    write_po_log_line(
        w, po_format("Attempt to deploy PO unit %s for assault near %d,%d.", name.c_str(), target.x, target.y));
    const int enemy = 1 - w.current_force;
    // Above every possible value, so the first success is taken. Approach points at distances 3
    // and 5 give 595 and 593, and the second is kept; on a tie the earlier one stays, without a
    // draw.
    int best = 99999;
    objective_triple kept = NO_OBJECTIVE;
    for (const hex_pos& n : get_hex_neighbours(target.x, target.y)) {
        if (!is_hex_land(w, n.x, n.y) || !is_hex_held_by(w, n.x, n.y, enemy))
            continue;
        if (poll_computer_interrupt(w))
            return 0;
        objective_triple h{n.x, n.y, 0};
        if (!deploy_for_specific_assault(w, h))
            continue;
        // The smallest value: the approach point farthest from the unit.
        const int value = 598 - distance_from_unit(w, h.x, h.y);
        if (value < best) {
            best = value;
            kept = h;
        }
    }
    if (kept.x != NO_LOCATION) {
        target = kept;
        // The route still belongs to the last neighbour tried, so the kept point is planned again.
        if (plan_safe_approach(w, target)) {
            write_po_log_line(
                w, po_format("Will deploy PO unit %s for assault near %d,%d.", name.c_str(), target.x, target.y));
            return 1;
        }
    }
    write_po_log_line(w, po_format("Unable to deploy PO unit %s for assault.", name.c_str()));
    return 0;
}

// Spreads units out: among the land hexes within 3 rings of the target it prefers those near the
// centre with few own units on them.
int deploy_to_avoid_concentration(World& w, objective_triple& target)
{
    const int unit = w.current_unit;
    if (!is_unit_alive(w, unit, 1))
        return 0;
    write_po_log_line(
        w, po_format("Deploy PO unit %s to avoid concentration near %d,%d.", unit_name(w).c_str(), target.x, target.y));
    const unit_record& u = w.units[unit];
    // Standing on the target with a stack count of 1 is already the wanted state, so nothing is
    // planned.
    if (same_hex(target, u.x, u.y) && count_hex_stack(w, u.x, u.y, 3) == 1)
        return 1;

    const int own = w.current_force, enemy = 1 - own;
    const objective_triple centre = target;
    std::vector<hex_pos> ahead;
    // No candidate is pruned here, so every land hex of the rings is planned ahead.
    if (work_threads() > 1)
        scan_rings(w, centre.x, centre.y, 3, [&](int i, int j, int) {
            if (is_hex_land(w, i, j))
                ahead.push_back({i, j});
            return true;
        });
    const auto planned_ahead = plan_safe_approaches_ahead(w, ahead);
    scored_best best;
    // Returning true goes on to the next hex, also for one that is skipped; false stops the scan,
    // and finished then tells an interrupt from a completed search.
    const bool finished = scan_rings(w, centre.x, centre.y, 3, [&](int i, int j, int) {
        if (!is_hex_land(w, i, j))
            return true;
        if (poll_computer_interrupt(w))
            return false;
        objective_triple h{i, j, 0};
        if (!plan_safe_approach(w, h))
            return true;
        // Judged at h, where the approach really ends, which may differ from (i, j). An end point
        // 2 hexes from the centre, defensible and holding a stack counted as 3, gives 598 - 2 + 1
        // - 3 = 594.
        int score = 598 - get_effective_distance(w, centre.x, centre.y, h.x, h.y);
        if (is_hex_road_usable(w, h.x, h.y) || is_hex_improved_road_usable(w, h.x, h.y) ||
            is_defensible_hex(w, h.x, h.y))
            score += 1;
        if (has_hex_river_or_canal(w, h.x, h.y))
            score -= 1;
        if (is_hex_held_by(w, h.x, h.y, own))
            score -= count_hex_stack(w, h.x, h.y, 3);
        else if (is_hex_held_by(w, h.x, h.y, enemy))
            score = 0;
        // The hex offered is the one asked for, not the end point that was scored; the final plan
        // starts again from it.
        best.offer({i, j, 0}, score);
        return true;
    });
    if (!finished || !best.found())
        return 0;
    target = best.hex;
    // Plans once more because the scan left the route of its last candidate, not of the winner.
    return plan_safe_approach(w, target);
}
