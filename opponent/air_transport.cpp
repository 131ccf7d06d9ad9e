/*
 * Chooses where a unit carried by air should land. While an objective is still unowned, the land
 * hexes in rings round it are scored and the best reachable one wins; otherwise the last owned
 * objective is taken if it has an airfield and lies far enough behind. A reach test leaves a
 * planned route behind, and route_stop_of reads the answer from it, so no other probe may come
 * between the two. Equal scores are settled by random draws, which makes the order of the tests
 * part of the result.
 */
#include "opponent/air_transport.h"

#include "opponent/air_rebasing.h"
#include "opponent/formation_queries.h"
#include "opponent/route_probes.h"
#include "opponent/rule_hooks.h"
#include "world/geometry.h"
#include "world/helpers.h"
#include "world/hex_weather.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/stacks.h"
#include "world/unit_types.h"

namespace {

// The landing score of a land hex of ring d (base b = R + 15 - d).
int landing_score(const World& w, int unit, int formation, int x, int y, int base)
{
    const int force = unit / UNITS_PER_FORCE;
    int score;
    // The cases run in order, so an unobserved hex scores the same whatever stands on it. With
    // base 18, unobserved gives 22, observed and empty 23, and a support unit joining its own
    // formation 28.
    const int top = get_hex_top_unit(w, x, y);
    if (!is_hex_observed_by(w, x, y, force))
        score = base + 4;
    else if (top < 0 || top >= MAX_UNITS)
        score = base + 5;
    else if (get_hex_owner(w, x, y) != w.current_force)
        score = base;
    else if (!is_support_unit(w, unit))
        score = base + 3;
    else if (top / UNITS_PER_FORCE == force && get_unit_formation(w, top) == formation)
        score = base + 10;
    else
        score = base + 6;
    // One deduction at most: a hex with both forest and marsh loses 2, not 4. As the base is at
    // least 15, no score falls below 13.
    if (is_hex_forest(w, x, y) || is_hex_dense_urban(w, x, y) || is_hex_marsh(w, x, y) || is_hex_dunes(w, x, y) ||
        is_hex_badlands(w, x, y) || is_hex_mountains(w, x, y) || is_hex_bocage(w, x, y))
        score -= 2;
    else if (is_hex_urban(w, x, y))
        score -= 1;
    return score;
}

// Every way out without a suitable landing returns the unit's own hex, so the unit stays where it
// is.
objective_triple find_landing(World& w, int unit, bool reference)
{
    if (!is_unit_alive(w, unit, 1))
        return own_hex_objective(w, unit);
    const int force = unit / UNITS_PER_FORCE;
    const int formation = get_unit_formation(w, unit);
    const unit_record& u = w.units[unit];
    auto reach = [&](int x, int y) { return opponent_rules().can_reach_hex(w, unit, x, y) != 0; };

    const int t = find_first_unowned_objective(w, w.current_formation);
    if (t < NO_OBJECTIVE_INDEX) {
        const formation_objective* o = formation_objective_at(w, force, formation, t);
        if (!o)
            return own_hex_objective(w, unit);
        const int radius = reserve_radius(w);
        int best = 0;
        hex_pos landing{NO_LOCATION, NO_LOCATION};
        // While nothing is found every land hex is tested for reach, so a search
        // that finds nothing leaves the route of the same last test as the plain reading.
        for (const hex_pos& h : collect_ring_hexes(w, o->x, o->y, 0, radius)) {
            if (!is_hex_land(w, h.x, h.y))
                continue;
            // The objective's hex has the highest base, but the bonuses can outweigh distance.
            // With radius 4, a support unit prefers its own formation at the rim (15 + 10 = 25) to
            // the observed, empty objective (19 + 5 = 24).
            const int base = radius + 15 - get_effective_distance(w, o->x, o->y, h.x, h.y);
            const int score = landing_score(w, unit, formation, h.x, h.y, base);
            // Below the best a hex can neither win nor tie: its reach is not asked.
            if ((!reference && score < best) || !reach(h.x, h.y))
                continue;
            // The first reachable hex always beats 0 and needs no draw. A draw happens only on a
            // tie, and later ties are favoured: of three equal hexes the last wins half the time.
            if (score > best || (score == best && random_in_range(1, 100) <= 50)) {
                best = score;
                landing = h;
            }
        }
        if (landing.x == NO_LOCATION)
            return own_hex_objective(w, unit);
        // Asked again because the last hex tested in the loop need not be the winner, and the
        // route must lead to the winner.
        if (reach(landing.x, landing.y))
            return route_stop_of(w, unit);
        return {landing.x, landing.y, 0};
    }

    const int k = find_last_owned_objective(w);
    // The last slot has no successor to compare with.
    if (k >= FORMATION_OBJECTIVES - 1)
        return own_hex_objective(w, unit);
    const formation_objective* o = formation_objective_at(w, force, formation, k);
    const formation_objective* n = formation_objective_at(w, force, formation, k + 1);
    if (!o || !n)
        return own_hex_objective(w, unit);
    auto distance = [&](int x, int y) { return get_effective_distance(w, u.x, u.y, x, y); };
    // With 8 hexes to the next objective and 12 to the owned one the unit stays; with 12 and 8 it
    // goes on to the airfield test, unless the owned one is within 5. A next objective off land
    // never holds the unit back.
    if (is_hex_land(w, n->x, n->y) && (distance(n->x, n->y) <= distance(o->x, o->y) || distance(o->x, o->y) <= 5))
        return own_hex_objective(w, unit);
    if (!reach(o->x, o->y) || !has_hex_airfield(w, o->x, o->y))
        return own_hex_objective(w, unit);
    return route_stop_of(w, unit);
}

}  // namespace

objective_triple route_stop_of(World& w, int unit)
{
    const int current = w.current_unit;
    // get_route_stop takes no unit, so the current one is swapped for the call and then restored
    // for the caller.
    w.current_unit = unit;
    const objective_triple stop = get_route_stop(w, ROUTE_STOP_LAST_PASSABLE);
    w.current_unit = current;
    return stop;
}

objective_triple find_air_transport_objective(World& w, int unit) { return find_landing(w, unit, false); }

objective_triple find_air_transport_objective_reference(World& w, int unit) { return find_landing(w, unit, true); }
