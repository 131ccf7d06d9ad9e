/*
 * Rates airfields for an air unit by the enemy-topped hexes within its fire range, moves the unit
 * forward to the best one, and pulls it back when its base is insecure. rebase_air_unit works on
 * w.current_unit: the forward move comes first, then the security test on whatever hex the unit
 * stands on by then. Candidate fields come from a ring list sorted by distance, which settles
 * equal ratings. The fast and the reference variant share all the code except the way that list is
 * built.
 */
#include "opponent/air_rebasing.h"

#include <algorithm>

#include "opponent/formation_queries.h"
#include "opponent/po_log.h"
#include "opponent/rule_hooks.h"
#include "rules/movement.h"
#include "rules/retreat.h"
#include "rules/step_cost.h"
#include "world/map.h"
#include "world/mobility.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/services.h"
#include "world/stacks.h"
#include "world/unit_types.h"

namespace {

// A remote hex skips the sector checks in rate_air_base and rebase_air_unit. A position without a
// cell counts as not remote.
bool is_remote_hex(const World& w, int x, int y)
{
    const hex_cell* c = cell_at(w, x, y);
    return c && c->extra_distance != 0;
}

// The map's square of half-width r round (x, y), clipped to the map in use.
struct square {
    int x0, y0, x1, y1;
};
// Both corners are inclusive. With x = 3 and r = 5 on a wide map the columns run 0..8.
square clipped_square(const World& w, int x, int y, int r)
{
    const int max_x = std::min(w.map_max_x, MAP_SIZE - 1), max_y = std::min(w.map_max_y, MAP_SIZE - 1);
    return {std::max(x - r, 0), std::max(y - r, 0), std::min(x + r, max_x), std::min(y + r, max_y)};
}

// Leaves the unit untouched unless some field in movement range rates at least 1.
void rebase_forward(World& w, int unit, bool reference)
{
    if (!is_unit_alive(w, unit, 1) || !is_air_unit(w, unit))
        return;
    const int m = get_unit_movement_allowance(w, unit, 2);
    if (m < 1)
        return;
    unit_record& u = w.units[unit];
    const int ox = u.x, oy = u.y;
    // The rings start at distance 1, so the unit's present hex is no candidate.
    const std::vector<hex_pos> rings =
        reference ? collect_ring_hexes_reference(w, ox, oy, 1, m) : collect_ring_hexes(w, ox, oy, 1, m);
    int best = 0;
    hex_pos to{NO_LOCATION, NO_LOCATION};
    for (const hex_pos& h : rings) {
        if (!is_hex_playable(w, h.x, h.y) || !can_air_unit_use_airfield(w, h.x, h.y, 1, unit))
            continue;
        const int rating = rate_air_base(w, unit, h.x, h.y);
        // Strictly greater: on equal ratings the earlier hex in the list stays, which is the
        // nearer one. A field rated 3 at distance 2 holds against another 3 at distance 4, but
        // loses to a 5 at distance 6.
        if (rating > best) {
            best = rating;
            to = h;
        }
    }
    if (best == 0)
        return;
    move_unit_to_hex(w, unit, to.x, to.y);
    u.status = UNIT_STATUS_MOVING;
    // Measured from the coordinates saved before the move, as u follows the unit to its new hex.
    // The cost is at most m, the outermost ring searched.
    u.movement_left -= get_effective_distance(w, ox, oy, to.x, to.y);
    u.flags |= UNIT_FLAG_ACTED;
    notify(RedrawHex{ox, oy, 0, 0});
    notify(RedrawHex{to.x, to.y, 0, 0});
    // A unit arrived on top of the new hex: a 3d view refreshes its unit layer.
    notify(StackOrderChanged{to.x, to.y});
}

}  // namespace

// A counting sort by distance: one pass collects the hexes and counts each ring, running sums turn
// the counts into start positions, and a last pass places the hexes.
std::vector<hex_pos> collect_ring_hexes(const World& w, int x, int y, int lo, int hi)
{
    std::vector<hex_pos> out;
    // Tested before lo is raised to 0; afterwards lo <= hi holds and the count array has at least
    // two slots.
    if (!cell_at(w, x, y) || hi < lo || hi < 0)
        return out;
    lo = std::max(lo, 0);
    // The effective distance is never below the column or the row difference, so
    // every hex of ring d lies in the block of half-width d.
    const square s = clipped_square(w, x, y, hi);
    // Ring d is counted one slot late, at d - lo + 1, so that after the summing slot d - lo holds
    // the start of ring d. For lo = 1 and rings of 6, 12 and 18 hexes, {0, 6, 12, 18} becomes {0,
    // 6, 18, 36}: ring 2 starts at index 6.
    std::vector<int> count(std::size_t(hi - lo + 2), 0);
    std::vector<std::pair<hex_pos, int>> found;
    for (int hx = s.x0; hx <= s.x1; ++hx)
        for (int hy = s.y0; hy <= s.y1; ++hy) {
            const int d = get_effective_distance(w, x, y, hx, hy);
            if (d < lo || d > hi)
                continue;
            found.push_back({{hx, hy}, d});
            ++count[std::size_t(d - lo + 1)];
        }
    for (std::size_t i = 1; i < count.size(); ++i)
        count[i] += count[i - 1];
    out.resize(found.size());
    // Stable by distance: the block order stays within each ring.
    for (const auto& [h, d] : found)
        out[std::size_t(count[std::size_t(d - lo)]++)] = h;
    return out;
}

std::vector<hex_pos> collect_ring_hexes_reference(const World& w, int x, int y, int lo, int hi)
{
    std::vector<hex_pos> out;
    if (!cell_at(w, x, y))
        return out;
    for (int d = std::max(lo, 0); d <= hi; ++d)
        for (int hx = x - d; hx <= x + d; ++hx)
            for (int hy = y - d; hy <= y + d; ++hy)
                if (cell_at(w, hx, hy) && get_effective_distance(w, x, y, hx, hy) == d)
                    out.push_back({hx, hy});
    return out;
}

// The result 0 covers both an unfit base and a fit one with no enemy in range; the callers treat
// the two alike.
int rate_air_base(World& w, int unit, int x, int y)
{
    if (!is_unit_alive(w, unit, 0))
        return 0;
    const int force = unit / UNITS_PER_FORCE, enemy = 1 - force;
    if (!can_air_unit_use_airfield(w, x, y, 1, unit) || get_hex_owner(w, x, y) != force)
        return 0;
    const int r = opponent_rules().get_unit_fire_range(w, unit);
    // The radius is the smaller of the search radius and half the fire range, rounded down: range
    // 9 and search radius 6 give 4.
    if (!is_remote_hex(w, x, y) &&
        !is_sector_secure(w, x, y, x, y, SECTOR_TOLERANT_THIRD, std::min(opponent_state().po_search_radius, r / 2)))
        return 0;
    if (is_adjacent_to_side(w, x, y, enemy))
        return 0;
    int rating = 0;
    const square s = clipped_square(w, x, y, r);
    for (int hx = s.x0; hx <= s.x1; ++hx)
        for (int hy = s.y0; hy <= s.y1; ++hy) {
            // Only the top unit is looked at, so a hex with three enemy units adds 1, not 3.
            const int top = get_hex_top_unit(w, hx, hy);
            if (top < 0 || top >= MAX_UNITS || top / UNITS_PER_FORCE != enemy || !is_hex_playable(w, hx, hy))
                continue;
            if (get_effective_distance(w, x, y, hx, hy) <= r)
                ++rating;
        }
    return rating;
}

void rebase_air_unit_forward(World& w, int unit) { rebase_forward(w, unit, false); }

void rebase_air_unit_forward_reference(World& w, int unit) { rebase_forward(w, unit, true); }

objective_triple rebase_air_unit(World& w)
{
    const int unit = w.current_unit;
    if (!is_unit_alive(w, unit, 1))
        return NO_OBJECTIVE;
    unit_record& u = w.units[unit];
    const int x0 = u.x, y0 = u.y;
    // A base that still rates 1 or more is kept, even if a better one is in reach.
    if (w.po_intelligence >= PO_MODERATE && rate_air_base(w, unit, u.x, u.y) == 0) {
        rebase_air_unit_forward(w, unit);
        if (u.x != x0 || u.y != y0)
            write_po_log_line(w, po_format("PO unit %s has re-based forward from %d,%d to %d,%d.",
                                           po_unit_name(w, unit).c_str(), x0, y0, u.x, u.y));
    }
    // Read again because the forward move may have changed the hex; the backward log line must
    // start from here.
    const int x1 = u.x, y1 = u.y;
    const int radius = opponent_state().po_search_radius;
    // Failing either test sends the unit back: the tolerant one over the whole search radius or
    // the strict one over radius 2.
    if (!is_remote_hex(w, x1, y1) && !(is_sector_secure(w, x1, y1, x1, y1, SECTOR_TOLERANT_THIRD, radius) &&
                                       is_sector_secure(w, x1, y1, x1, y1, SECTOR_STRICT_THIRD, 2))) {
        relocate_air_unit(w, unit, 0);
        if (u.x != x1 || u.y != y1)
            write_po_log_line(w, po_format("PO unit %s has re-based backward from %d,%d to %d,%d.",
                                           po_unit_name(w, unit).c_str(), x1, y1, u.x, u.y));
    }
    return own_hex_objective(w, unit);
}
