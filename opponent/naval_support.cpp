/*
 * Picks where a naval unit should go to support the current formation. A unit that is not a
 * carrier first tries to join a ground unit at sea; otherwise the search takes the first formation
 * objective that is not secure and scores the water hexes around it. Whenever nothing fits, the
 * unit's own hex is returned, so callers get a place to stay rather than an empty result. Fast and
 * reference searches share one body and must draw the same random rolls.
 */
#include "opponent/naval_support.h"

#include "opponent/formation_moves.h"
#include "opponent/formation_queries.h"
#include "opponent/po_log.h"
#include "opponent/rule_hooks.h"
#include "world/calendar.h"
#include "world/geometry.h"
#include "world/helpers.h"
#include "world/hex_weather.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/stacks.h"
#include "world/unit_types.h"

namespace {

struct range_band {
    int min, max;
};

// Carriers keep between 100 and 200 km from the objective, cut down to whole hexes: at 30 km per
// hex the band is 3 to 6. Other ships may close to distance 0 and go out to their fire range.
range_band naval_range_band(const World& w, int unit)
{
    if (is_carrier_unit(w, unit)) {
        const double k = hexes_to_km(w, 1);
        return {int(100.0 / k), int(200.0 / k)};
    }
    return {0, opponent_rules().get_unit_fire_range(w, unit)};
}

// The first water hex in column order whose top unit is a ground unit of the
// force, or one the force observes; {999, 999} when none.
hex_pos find_ground_unit_at_sea(const World& w, int force)
{
    for (int x = 0; x <= w.map_max_x && x < MAP_SIZE; ++x)
        for (int y = 0; y <= w.map_max_y && y < MAP_SIZE; ++y) {
            const int top = w.hex_stack_top[hex_index(x, y)];
            if (top < 0 || top >= MAX_UNITS || !is_hex_water(w, x, y) || is_hex_any_road_usable(w, x, y) ||
                !is_ground_unit(w, top))
                continue;
            // The force's own units count without being observed; an enemy ground unit must be
            // seen.
            if (top / UNITS_PER_FORCE == force || is_hex_observed_by(w, x, y, force))
                return {x, y};
        }
    return {NO_LOCATION, NO_LOCATION};
}

objective_triple find_station(World& w, bool reference)
{
    const int unit = w.current_unit;
    if (!is_unit_alive(w, unit, 1))
        return own_hex_objective(w, unit);
    const int force = w.current_force, enemy = 1 - force;
    write_po_log_line(w, po_format("Try to find %s naval support objective.", po_unit_name(w, unit).c_str()));
    const range_band band = naval_range_band(w, unit);
    auto reach = [&](int x, int y) { return opponent_rules().can_reach_hex(w, unit, x, y) != 0; };

    // Only the first such hex is tried. If it cannot be reached, the search goes on to the
    // objectives and not to another ground unit.
    if (!is_carrier_unit(w, unit)) {
        const hex_pos convoy = find_ground_unit_at_sea(w, force);
        if (convoy.x != NO_LOCATION && reach(convoy.x, convoy.y))
            return {convoy.x, convoy.y, 0};
    }

    const formation_objective* supported = nullptr;
    // Stops at the first objective on the map that is not secure, so a lower index has priority.
    // Security is tested out to the far edge of the band.
    for (int k = 0; k < FORMATION_OBJECTIVES && !supported; ++k) {
        const formation_objective* o = formation_objective_at(w, force, w.current_formation, k);
        if (o && cell_at(w, o->x, o->y) && !is_sector_secure(w, o->x, o->y, o->x, o->y, SECTOR_STRICT_ALL, band.max))
            supported = o;
    }
    if (!supported)
        return own_hex_objective(w, unit);
    write_po_log_line(w, po_format("PO test %d", 1));

    const int ox = supported->x, oy = supported->y;
    int best = 0;
    objective_triple station = own_hex_objective(w, unit);
    // The last station whose reach the plain reading tests, and the last one
    // tested here: the route table must end as the plain reading leaves it.
    hex_pos last_plain{NO_LOCATION, NO_LOCATION}, last_tested{NO_LOCATION, NO_LOCATION};
    for (int hx = ox - band.max; hx <= ox + band.max; ++hx)
        for (int hy = oy - band.max; hy <= oy + band.max; ++hy) {
            if (!cell_at(w, hx, hy))
                continue;
            const int d = get_effective_distance(w, ox, oy, hx, hy);
            if (d < band.min || d > band.max)
                continue;
            // Nearer stations score higher, and the added 3 keeps the score above zero at the
            // outer edge. A band of 3 to 6 gives 6 points at distance 3 and 3 points at distance
            // 6.
            const int bonus = band.max - d + 3;
            const bool water = is_hex_deep_water(w, hx, hy) || has_hex_anchorage(w, hx, hy);
            auto enemy_near = [&] { return find_nearest_unit_distance(w, hx, hy, enemy, band.max + 1, 0) <= band.max; };
            int score = 0;
            if (water)
                last_plain = {hx, hy};
            if (reference) {
                if (water && reach(hx, hy) && enemy_near())
                    score = bonus;
            } else if (water && enemy_near()) {
                // Both possible scores lie below the best: no win and no draw.
                if (bonus < best)
                    continue;
                last_tested = {hx, hy};
                if (reach(hx, hy))
                    score = bonus;
            }
            // Until a usable station is found, hexes scoring 0 tie with the starting best and draw
            // a roll each. The fast search must not skip those draws.
            if (score > best || (score == best && random_in_range(1, 100) <= 50)) {
                best = score;
                station = {hx, hy, 0};
            }
        }
    // Called for the route it leaves behind; the answer is not needed.
    if (!reference && last_plain != last_tested && last_plain.x != NO_LOCATION)
        reach(last_plain.x, last_plain.y);
    write_po_log_line(w, po_format("PO test %d", 2));

    // A tie at zero may have put an unusable hex into station, so it is dropped here.
    if (best <= 0)
        return own_hex_objective(w, unit);
    plan_safe_approach(w, station);
    write_po_log_line(
        w, po_format("PO unit %s naval support objective:%d,%d.", po_unit_name(w, unit).c_str(), station.x, station.y));
    return station;
}

}  // namespace

objective_triple find_naval_support_objective(World& w) { return find_station(w, false); }

objective_triple find_naval_support_objective_reference(World& w) { return find_station(w, true); }
