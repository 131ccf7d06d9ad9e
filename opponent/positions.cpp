/*
 * Finds places for the current unit to fall back to or defend. The rear search walks a line from
 * the formation's centre towards a secure objective or a supply point, and its result is either
 * returned or handed to one of two ring searches. Those plan an approach to each candidate hex and
 * score the hex where that approach ends. Planning works in shared route data, so the chosen hex
 * is planned again at the end. Polling for an interrupt can end a search early, and each function
 * then has its own fallback.
 */
#include "opponent/positions.h"

#include <algorithm>
#include <cstdlib>

#include "opponent/assault_deployment.h"
#include "opponent/driver.h"
#include "opponent/formation_moves.h"
#include "opponent/formation_queries.h"
#include "opponent/formation_queue.h"
#include "opponent/po_log.h"
#include "rules/step_cost.h"
#include "rules/supply.h"
#include "world/geometry.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/stacks.h"

namespace {

bool pruning = true;

// The most a defensive score gains from a road and a defensible hex.
constexpr int OTHER_BONUS_MAX = 2;
// The most a local retreat score can add to the ring number.
constexpr int RETREAT_BONUS_MAX = 5;

bool on_map(const World& w, int x, int y) { return cell_at(w, x, y) != nullptr; }
bool same_hex(const objective_triple& a, const objective_triple& b) { return a.x == b.x && a.y == b.y; }
int distance(const World& w, const objective_triple& a, const objective_triple& b)
{
    return get_effective_distance(w, a.x, a.y, b.x, b.y);
}

// The hex line from the centre to the reference, walked from the centre: the first
// point that is the reference or whose sector towards it is secure. The line is built
// in the shared route, which is put back as it was.
bool walk_rear_line(World& w, objective_triple centre, objective_triple reference, objective_triple& point)
{
    // The line is copied out and the old route and its owner put back before the walk begins, so
    // the security tests below do not run with a borrowed route.
    route_step saved[ROUTE_CAPACITY], line[ROUTE_CAPACITY];
    std::copy(std::begin(w.route), std::end(w.route), saved);
    const route_claim claim = w.route_owner;
    compute_hex_line(w, centre.x, centre.y, reference.x, reference.y);
    std::copy(std::begin(w.route), std::end(w.route), line);
    std::copy(std::begin(saved), std::end(saved), w.route);
    w.route_owner = claim;

    const int radius = opponent_state().po_search_radius;
    // The line ends at the first NO_LOCATION entry, or at full capacity when there is none.
    for (int i = 0; i < ROUTE_CAPACITY && line[i].x != NO_LOCATION; ++i) {
        const objective_triple p{line[i].x, line[i].y, 0};
        if (same_hex(p, reference) ||
            is_sector_secure(w, p.x, p.y, reference.x, reference.y, SECTOR_STRICT_THIRD, radius)) {
            point = p;
            return true;
        }
    }
    return false;
}

// Counts only in find_defensive_position, where it favours staying in a hex the unit has already
// prepared.
int status_bonus(uint32_t status)
{
    switch (status) {
    case UNIT_STATUS_DEFENDING: return 1;
    case UNIT_STATUS_ENTRENCHED: return 2;
    case UNIT_STATUS_FORTIFIED: return 3;
    default: return 0;
    }
}

}  // namespace

void set_position_search_pruning(bool enabled) { pruning = enabled; }

objective_triple find_rear_position(World& w, int formation, int mode)
{
    const int force = w.current_force;
    if (force < 0 || force >= FORCE_COUNT || formation < 0 || formation >= FORMATIONS_PER_FORCE)
        return NO_OBJECTIVE;
    const formation_record f = w.formations[force][formation];
    if (!on_map(w, f.objectives[1].x, f.objectives[1].y))
        return NO_OBJECTIVE;
    // REAR_POINT concerns the formation alone, so it works without a living current unit.
    if (mode != REAR_POINT && !is_unit_alive(w, w.current_unit, 1))
        return NO_OBJECTIVE;

    const objective_triple centre = get_formation_centre(w, force, formation);
    objective_triple reference = centre;
    objective_triple point = NO_OBJECTIVE;
    const int k = find_last_secure_objective(w);
    // With no secure objective, or one at the centre itself, point stays empty and the supply
    // points are tried next.
    if (k < NO_OBJECTIVE_INDEX) {
        reference = {f.objectives[k].x, f.objectives[k].y, f.objectives[k].value};
        if (!same_hex(reference, centre))
            walk_rear_line(w, centre, reference, point);
    }
    if (poll_computer_interrupt(w))
        return point;

    // Takes the first supply point on the map that the force owns and whose line gives a point. If
    // all fail, reference keeps the last one tried and still serves as the rear direction below.
    if (point.x == NO_LOCATION)
        for (const supply_point& s : w.supply_points[force]) {
            if (s.x == NO_LOCATION || !on_map(w, s.x, s.y) || get_hex_owner(w, s.x, s.y) != force)
                continue;
            reference = {s.x, s.y, 0};
            if (!same_hex(reference, centre) && walk_rear_line(w, centre, reference, point))
                break;
        }
    if (poll_computer_interrupt(w))
        return point;

    // The first objective stands in for a missing point. REAR_POINT is left out so that
    // has_rear_position can still report that there is none.
    if (mode != REAR_POINT && point.x == NO_LOCATION)
        point = {f.objectives[0].x, f.objectives[0].y, f.objectives[0].value};
    switch (mode) {
    case REAR_POINT: return point;
    case REAR_DEFENSIVE: return find_defensive_position(w, point, reference);
    default: {
        const unit_record& u = w.units[w.current_unit];
        // A unit with a secure way to the rear looks one hex around itself, otherwise two.
        const int radius = is_sector_secure(w, u.x, u.y, reference.x, reference.y, SECTOR_TOLERANT_THIRD, 1) ? 1 : 2;
        return find_local_retreat_position(w, radius, reference);
    }
    }
}

int has_rear_position(World& w)
{
    const objective_triple p = find_rear_position(w, w.current_formation, REAR_POINT);
    return on_map(w, p.x, p.y) ? 1 : 0;
}

objective_triple find_defensive_position(World& w, objective_triple point, objective_triple rear)
{
    const int unit = w.current_unit;
    if (!is_unit_alive(w, unit, 1))
        return point;
    const objective_triple own = own_hex_objective(w, unit);
    // The rear reflected through the point: with the point at 10,10 and the rear at 14,10 it is
    // 6,10. Hexes nearer to it than to the rear lie on the forward side and are skipped below;
    // equal distances stay in.
    const objective_triple mirror{2 * point.x - rear.x, 2 * point.y - rear.y, 0};
    const int ring_limit = reserve_radius(w);
    const std::string name = po_unit_name(w, unit);
    write_po_log_line(w, po_format("PO unit %s defensive assembly point is:%d,%d (rear is:%d,%d).", name.c_str(),
                                   point.x, point.y, rear.x, rear.y));

    const int enemy = 1 - w.current_force;
    const int enemy_limit = 2 * opponent_state().po_search_radius;
    const bool point_is_rear = same_hex(point, rear);
    const int point_depth = distance(w, point, rear);
    const int own_bonus = status_bonus(w.units[unit].status);
    // The most h can score whatever its approach point a: the distance from a to h
    // plus 3 k is at least h's own depth difference c (triangle inequality), and when
    // a is the unit's hex that distance is the distance f from the unit too.
    auto defensive_bound = [&](const objective_triple& h, int f) {
        const int c = point_is_rear ? 0 : std::abs(distance(w, h, rear) - point_depth);
        // River and stacking penalties are left out because they only lower a score. Any new bonus
        // in the scan must be added here, or pruning could drop the winner. With f 4, c 2 and an
        // own bonus of 3 the bound is 2990 - 4 + 2 - 1 = 2987.
        return 2990 - f + OTHER_BONUS_MAX + std::max(-c, own_bonus - std::max(f, c));
    };
    scored_best best;
    // The callback returns true to go on to the next hex and false to stop the scan, which makes
    // finished false.
    const bool finished = scan_rings(w, point.x, point.y, ring_limit, [&](int i, int j, int) {
        const objective_triple h{i, j, 0};
        if (!is_hex_land(w, i, j) || distance(w, h, rear) > distance(w, h, mirror))
            return true;
        if (poll_computer_interrupt(w))
            return false;
        const int from_unit = distance(w, own, h);
        // Strictly below, so a hex that could still tie is scored and offered as in the full
        // search.
        if (pruning && best.found() && defensive_bound(h, from_unit) < best.score)
            return true;
        objective_triple a = h;
        if (!plan_safe_approach(w, a))
            return true;
        int score = 2990 - from_unit - distance(w, a, h);
        // Away from the rear, k is how far the approach point strays from the point's own distance
        // to the rear, which holds units on a line across that direction. At the rear itself, k is
        // the distance to the nearest enemy, so hexes closer to the enemy score better. With the
        // unit 4 hexes away, an approach 1 short and a depth of 7 against 5, the score is 2990 - 4
        // - 1 - 6 = 2979 before the bonuses.
        const int k = point_is_rear ? find_nearest_unit_distance(w, a.x, a.y, enemy, enemy_limit, 1)
                                    : std::abs(distance(w, a, rear) - point_depth);
        score -= 3 * k;
        if (is_hex_road_usable(w, a.x, a.y) || is_hex_improved_road_usable(w, a.x, a.y))
            score += 1;
        if (is_defensible_hex(w, a.x, a.y))
            score += 1;
        if (has_hex_river_or_canal(w, a.x, a.y))
            score -= 1;
        // The unit itself does not make its own hex occupied.
        const bool at_own = same_hex(a, own);
        // The penalty is large enough to put an occupied hex behind nearly any free one in the
        // rings, without ruling it out.
        if (count_hex_stack(w, a.x, a.y, 3) > (at_own ? 1 : 0))
            score -= 100 + ring_limit;
        if (at_own)
            score += own_bonus;
        best.offer(h, score, own);
        return true;
    });
    // An interrupted scan gives back the assembly point even if some hex had already scored.
    if (!finished || !best.found())
        return point;
    objective_triple result = best.hex;
    // Other hexes may have been planned since the best one was scored. Planning again also moves
    // the result to the approach point that earned the score.
    plan_safe_approach(w, result);
    write_po_log_line(
        w, po_format("PO unit %s defensive position location is set to:%d,%d.", name.c_str(), result.x, result.y));
    return result;
}

objective_triple find_local_retreat_position(World& w, int radius, objective_triple rear)
{
    const int unit = w.current_unit;
    if (!is_unit_alive(w, unit, 1))
        return NO_OBJECTIVE;
    const objective_triple own = own_hex_objective(w, unit);
    const int own_depth = distance(w, own, rear);
    const int force = w.current_force;
    scored_best best;
    const bool finished = scan_rings(w, own.x, own.y, radius, [&](int i, int j, int d) {
        const objective_triple h{i, j, 0};
        // No hex farther from the rear than the unit is now can be chosen, so the step never leads
        // forward.
        if (distance(w, h, rear) > own_depth || !is_hex_land(w, i, j))
            return true;
        if (poll_computer_interrupt(w))
            return false;
        // RETREAT_BONUS_MAX must equal the number of one-point bonuses below. With a best score of
        // 7, a hex on ring 1 can reach only 6 and is skipped, while one on ring 2 can still tie.
        if (pruning && best.found() && d + RETREAT_BONUS_MAX < best.score)
            return true;
        objective_triple a = h;
        if (!plan_safe_approach(w, a))
            return true;
        // The ring number is the base, so a longer step back is preferred. A hex on ring 2 that is
        // defensible, supplied and owned scores 5.
        int score = d;
        if (is_defensible_hex(w, a.x, a.y))
            score += 1;
        if (get_hex_top_unit(w, a.x, a.y) != NO_UNIT)
            score -= 1;
        if (is_sector_secure(w, a.x, a.y, rear.x, rear.y, SECTOR_TOLERANT_THIRD, 1))
            score += 1;
        if (distance(w, a, rear) < own_depth)
            score += 1;
        if (is_hex_supplied(w, a.x, a.y, force))
            score += 1;
        if (get_hex_owner(w, a.x, a.y) == force)
            score += 1;
        best.offer(h, score, own);
        return true;
    });
    // Unlike the defensive search, an interrupted one keeps the best hex so far, without planning
    // its approach again.
    if (!finished)
        return best.found() ? best.hex : own;
    const std::string name = po_unit_name(w, unit);
    if (!best.found()) {
        write_po_log_line(
            w, po_format("PO unit %s local retreat position location is set to current position.", name.c_str()));
        return own;
    }
    objective_triple result = best.hex;
    plan_safe_approach(w, result);
    write_po_log_line(
        w, po_format("PO unit %s local retreat position location is set to:%d,%d.", name.c_str(), result.x, result.y));
    return result;
}
