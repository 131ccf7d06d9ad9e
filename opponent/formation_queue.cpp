/*
 * Ranks the live formations of the current force, and the live units of its current formation,
 * into two queues kept in the shared opponent state, and measures formations, hexes and units for
 * the later steps. Each queue is filled by a scan in number or slot order and then sorted on an
 * integer key, the unit queue only at the PO_STRONG level. The builders read current_force and
 * current_formation from the world, so these must be set first. A measure given a formation number
 * checks it before indexing and answers with a fixed value when it is out of range.
 */
#include "opponent/formation_queue.h"

#include <span>

#include "opponent/po_log.h"
#include "opponent/rule_hooks.h"
#include "rules/step_cost.h"
#include "rules/supply.h"
#include "world/geometry.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/ordering.h"
#include "world/ownership.h"
#include "world/stacks.h"
#include "world/strength.h"
#include "world/unit_types.h"

namespace {

bool valid_formation(int force, int formation)
{
    return force >= 0 && force < FORCE_COUNT && formation >= 0 && formation < FORMATIONS_PER_FORCE;
}

bool inside_map(const World& w, int x, int y)
{
    // The limits of the map in play are tested together with the fixed array size, because callers
    // go on to index map_hexes with a hex that passes.
    return x >= 0 && x <= w.map_max_x && y >= 0 && y <= w.map_max_y && x < MAP_SIZE && y < MAP_SIZE;
}

// Headquarters are left out, so an airborne headquarters alone does not make its formation count
// as airborne.
bool is_airborne_combat_unit(const World& w, int unit) { return is_airborne_unit(w, unit) && !is_hq_unit(w, unit); }

int combat_rating(World& w, int unit) { return get_unit_rating(w, unit, 1) + get_unit_rating(w, unit, 4); }

}  // namespace

int first_live_formation_unit(const World& w, int force, int formation)
{
    if (!valid_formation(force, formation))
        return NO_UNIT;
    for (int32_t unit : w.formations[force][formation].units)
        if (is_unit_alive(w, unit, 1))
            return unit;
    return NO_UNIT;
}

// Lower keys move earlier. With a support_scope of 0 a plain formation gets 9, an independent one
// 18, a naval one 12 and an airborne one 3.
int po_formation_key(const World& w, int force, int formation)
{
    if (!valid_formation(force, formation))
        return 0;
    const formation_record& f = w.formations[force][formation];
    int key = int(f.support_scope) + 9;
    if (f.orders == FORMATION_ORDERS_INDEPENDENT)
        key += 9;
    // The naval test shuts out the airborne one, so a formation whose first live unit is naval
    // never gets the airborne reduction.
    if (is_naval_formation(w, force, formation))
        key += 3;
    else if (has_airborne_units(w, force, formation))
        key -= 6;
    return key;
}

int compare_po_formations(const World& w, int a, int b)
{
    return po_formation_key(w, w.current_force, a) - po_formation_key(w, w.current_force, b);
}

void build_po_formation_queue(World& w)
{
    OpponentState& s = opponent_state();
    // The count is both the write index and the length of the span sorted below; entries beyond it
    // are left over from earlier builds and must not be read.
    s.po_formation_queue_count = 0;
    const int force = w.current_force;
    for (int n = 0; n < FORMATIONS_PER_FORCE; ++n)
        if (is_formation_alive(w, force, n, 1))
            s.po_formation_queue[s.po_formation_queue_count++] = n;
    sort_by_key(std::span<int32_t>(s.po_formation_queue.data(), size_t(s.po_formation_queue_count)),
                [&](int32_t n) { return po_formation_key(w, force, n); });
    write_po_log_line(w, "Optimized PO formation queue set up.");
}

int po_unit_key(const World& w, int unit)
{
    const uint32_t status = w.units[unit].status;
    const bool transported = status == UNIT_STATUS_AIR_TRANSPORT || status == UNIT_STATUS_SEA_TRANSPORT;
    const bool support = is_support_unit(w, unit) != 0;
    // Transport flips the order: on the ground a support unit has key 0 and the others 1, in
    // transport the support unit has 1 and the others 0.
    return transported ? (support ? 1 : 0) : (support ? 0 : 1);
}

int compare_po_units(const World& w, int a, int b) { return po_unit_key(w, a) - po_unit_key(w, b); }

void build_po_unit_queue(World& w)
{
    OpponentState& s = opponent_state();
    s.po_unit_queue_count = 0;
    const int force = w.current_force, formation = w.current_formation;
    // The count is already zero here, so an invalid current formation leaves an empty queue rather
    // than that of the previous formation.
    if (!valid_formation(force, formation))
        return;
    for (int32_t unit : w.formations[force][formation].units)
        if (is_unit_alive(w, unit, 1))
            s.po_unit_queue[s.po_unit_queue_count++] = unit;
    if (w.po_intelligence == PO_STRONG)
        sort_by_key(std::span<int32_t>(s.po_unit_queue.data(), size_t(s.po_unit_queue_count)),
                    [&](int32_t unit) { return po_unit_key(w, unit); });
    write_po_log_line(w, po_format("Type sorted PO unit queue set up for %s.",
                                   std::string(field_text(w.formations[force][formation].name)).c_str()));
}

// Averages the positions of the live units, weighted by rating 1, and returns the total weight as
// the third value. A weight of 0 there means that no centre was found, since {0, 0} alone could be
// taken for a hex.
objective_triple get_formation_centre(World& w, int force, int formation)
{
    if (!valid_formation(force, formation))
        return {0, 0, 0};
    int64_t sx = 0, sy = 0, weight = 0;
    for (int32_t unit : w.formations[force][formation].units) {
        if (!is_unit_alive(w, unit, 1))
            continue;
        // The added 1 lets a unit rated 0 still pull on the centre. Units at x 10 with rating 0
        // and at x 20 with rating 3 weigh 1 and 4, giving (10 + 80) / 5 = 18.
        const int wt = get_unit_rating(w, unit, 1) + 1;
        weight += wt;
        sx += int64_t(wt) * w.units[unit].x;
        sy += int64_t(wt) * w.units[unit].y;
    }
    if (weight <= 0)
        return {0, 0, 0};
    return {int32_t(sx / weight), int32_t(sy / weight), int32_t(weight)};
}

// Sums ratings 1 and 4 over the matching units of the stack, whichever force they belong to; a
// caller that wants one side must check the hex owner itself.
int get_hex_stack_rating(World& w, int x, int y, int kind)
{
    if (!is_unit_alive(w, get_hex_top_unit(w, x, y), 0))
        return 0;
    int sum = 0;
    for (int unit : walk_hex_stack(w, x, y)) {
        const bool match = kind == 0 ? is_ground_unit(w, unit) != 0 : kind == 1 ? is_naval_unit(w, unit) != 0 : true;
        if (match)
            sum += combat_rating(w, unit);
    }
    return sum;
}

// Uses the plain hex distance when both hexes carry the same extra_distance value, and the
// effective distance otherwise. Coordinates off the map never reach the array lookup.
int get_po_distance(const World& w, int x1, int y1, int x2, int y2)
{
    if (inside_map(w, x1, y1) && inside_map(w, x2, y2) &&
        w.map_hexes[hex_index(x1, y1)].extra_distance == w.map_hexes[hex_index(x2, y2)].extra_distance)
        return get_hex_distance(x1, y1, x2, y2);
    return get_effective_distance(w, x1, y1, x2, y2);
}

// Adds up the stacks on hexes owned by the force within the opponent's search radius. Ownership of
// the hex decides, so nothing standing on a hex of another owner is counted.
int get_local_strength(World& w, int force, int x, int y, int kind)
{
    const int r = opponent_state().po_search_radius;
    int sum = 0;
    for (int hx = x - r; hx <= x + r; ++hx)
        for (int hy = y - r; hy <= y + r; ++hy) {
            // The loops cover a square, which may run over the map edge, and this test trims it to
            // the radius. With a radius of 2 there are 25 candidates, and those farther than 2
            // drop out.
            if (!is_hex_playable(w, hx, hy) || get_po_distance(w, x, y, hx, hy) > r)
                continue;
            if (get_hex_owner(w, hx, hy) == force)
                sum += get_hex_stack_rating(w, hx, hy, kind);
        }
    return sum;
}

int find_last_objective_index(const World& w, int force, int formation)
{
    if (!valid_formation(force, formation))
        return NO_OBJECTIVE_INDEX;
    const formation_record& f = w.formations[force][formation];
    // An objective off the map counts as an unused slot. Searching from the end finds the last
    // used one even when there are unused slots before it.
    for (int k = FORMATION_OBJECTIVES - 1; k >= 0; --k)
        if (inside_map(w, f.objectives[k].x, f.objectives[k].y))
            return k;
    return NO_OBJECTIVE_INDEX;
}

int find_last_objective_index(const World& w)
{
    return find_last_objective_index(w, w.current_force, w.current_formation);
}

// Answers 1 when there is no objective, when an enemy is near the last one, or when a live unit is
// more than 3 away from it. One straggler is enough.
int is_formation_away_from_last_objective(const World& w)
{
    const int force = w.current_force, formation = w.current_formation;
    const int k = find_last_objective_index(w);
    // An invalid current formation also ends here, which keeps the indexing below within the
    // array.
    if (k == NO_OBJECTIVE_INDEX)
        return 1;
    const formation_objective& last = w.formations[force][formation].objectives[k];
    if (find_nearest_unit_distance(w, last.x, last.y, 1 - force, 4, 1) < 4)
        return 1;
    for (int32_t unit : w.formations[force][formation].units)
        if (is_unit_alive(w, unit, 1) &&
            get_effective_distance(w, w.units[unit].x, w.units[unit].y, last.x, last.y) > 3)
            return 1;
    return 0;
}

// The first live unit in slot order speaks for the whole formation; a mixed formation is judged by
// that unit alone, and one without live units is not naval.
int is_naval_formation(const World& w, int force, int formation)
{
    const int unit = first_live_formation_unit(w, force, formation);
    return unit != NO_UNIT && is_naval_unit(w, unit) ? 1 : 0;
}

int has_airborne_units(const World& w, int force, int formation)
{
    if (!valid_formation(force, formation))
        return 0;
    for (int32_t unit : w.formations[force][formation].units)
        if (is_unit_alive(w, unit, 1) && is_airborne_combat_unit(w, unit))
            return 1;
    return 0;
}

int is_formation_at_sea(const World& w, int force, int formation)
{
    const int unit = first_live_formation_unit(w, force, formation);
    return unit != NO_UNIT && is_hex_water(w, w.units[unit].x, w.units[unit].y) ? 1 : 0;
}

// Answers 1 when at least half of the live units are airborne and at least half are out of supply.
// The two halves need not be the same units.
int is_cut_off_airborne_formation(const World& w, int force, int formation)
{
    if (!valid_formation(force, formation) || w.formations[force][formation].emphasis == LOSS_EMPHASIS_IGNORE)
        return 0;
    int n = 0, airborne = 0, unsupplied = 0;
    for (int32_t unit : w.formations[force][formation].units) {
        if (!is_unit_alive(w, unit, 1))
            continue;
        ++n;
        airborne += is_airborne_combat_unit(w, unit);
        unsupplied += !is_hex_supplied(w, w.units[unit].x, w.units[unit].y, force);
    }
    // Testing n first prevents a division by zero. The shares are in whole tenths: 1 of 3 gives 3
    // and fails, 2 of 4 gives 5 and passes.
    return n > 0 && airborne * 10 / n >= 5 && unsupplied * 10 / n >= 5 ? 1 : 0;
}

// Not the opposite of is_hex_friendly_owned: both answer 0 off the map, and here any owner value
// other than the current force counts as enemy.
int is_hex_enemy_owned(const World& w, int x, int y)
{
    return inside_map(w, x, y) && get_hex_owner(w, x, y) != w.current_force ? 1 : 0;
}

int is_hex_friendly_owned(const World& w, int x, int y)
{
    return inside_map(w, x, y) && get_hex_owner(w, x, y) == w.current_force ? 1 : 0;
}

int is_unit_tardy_for_assault(const World& w, int unit)
{
    const OpponentState& s = opponent_state();
    // The unit is tardy with less than a quarter of its full movement left. Multiplying avoids
    // rounding: of 20 points, 4 left gives 16 < 20 and is tardy, while 5 left gives 20 and is not.
    return w.po_intelligence == PO_STRONG && s.computer_first_move == 1 && s.po_general_orders >= PO_ORDERS_ADVANCE &&
                   is_unit_alive(w, unit, 0) && 4 * w.units[unit].movement_left < w.units[unit].movement_full
               ? 1
               : 0;
}

// Picks the broken rail hex with the lowest score, taking the objectives in order. When none
// qualifies it returns the unit's own hex with 999, which callers can recognise by comparing
// positions.
objective_triple find_rail_repair_hex(World& w, int unit)
{
    const unit_record& u = w.units[unit];
    objective_triple best{u.x, u.y, 999};
    const int side = unit / UNITS_PER_FORCE;
    const int formation = get_unit_formation(w, unit);
    if (!valid_formation(side, formation))
        return best;
    const uint8_t band2 = side == 0 ? 4 : 8;
    const formation_record& f = w.formations[side][formation];
    int best_score = 999;
    for (int k = 0; k < FORMATION_OBJECTIVES; ++k) {
        const formation_objective& o = f.objectives[k];
        if (!inside_map(w, o.x, o.y))
            continue;
        int limit = 0;
        const formation_objective* next = k < FORMATION_OBJECTIVES - 1 ? &f.objectives[k + 1] : nullptr;
        // The limit allows a detour of half the leg to the next objective: a leg of 10 gives 15.
        // It stays 0, meaning no limit, when there is no next objective on the map.
        if (next && inside_map(w, next->x, next->y))
            limit = get_effective_distance(w, o.x, o.y, next->x, next->y) * 3 / 2;
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y) {
                if (!is_hex_playable(w, x, y) || w.map_hexes[hex_index(x, y)].terrain(TERRAIN_BROKEN_RAIL) == 0 ||
                    get_hex_owner(w, x, y) != side || is_adjacent_to_side(w, x, y, 1 - side))
                    continue;
                int score = get_effective_distance(w, x, y, u.x, u.y);
                // A nonzero limit implies that next is set, so it can be dereferenced here. A hex
                // too far off the leg gets 999 and cannot beat the starting best score.
                if (limit != 0 &&
                    get_effective_distance(w, x, y, next->x, next->y) + get_effective_distance(w, x, y, o.x, o.y) >
                        limit)
                    score = 999;
                bool fed = false;
                for (hex_pos n : get_hex_neighbours(x, y))
                    if (has_hex_rail(w, n.x, n.y) && (w.map_hexes[hex_index(n.x, n.y)].supply_reach & band2)) {
                        fed = true;
                        break;
                    }
                // Doubling favours hexes next to rail that the side's supply_reach bit marks: a
                // fed hex at distance 12 beats an unfed one at 8, which scores 16.
                if (!fed)
                    score *= 2;
                if (score < best_score) {
                    best_score = score;
                    best = {x, y, score};
                }
            }
        // Later objectives are searched only when this one yielded nothing, so a nearer break
        // further along the formation's path does not win.
        if (best_score < 999)
            break;
    }
    return best;
}
