/*
 * Answers questions about a formation's objectives and the ground around it without changing the
 * world. Forward scans find the first objective still to be taken, and backward scans find the
 * furthest one owned or secure, with is_sector_secure judging the latter. Most of these depend on
 * the current force, the current formation and the search radius in opponent_state, so those must
 * be set before the calls.
 */
#include "opponent/formation_queries.h"

#include "opponent/formation_queue.h"
#include "opponent/state.h"
#include "world/helpers.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/unit_types.h"

namespace {

bool inside_map(const World& w, int x, int y)
{
    return x >= 0 && x <= w.map_max_x && y >= 0 && y <= w.map_max_y && x < MAP_SIZE && y < MAP_SIZE;
}

bool is_on_map_objective(const World& w, const formation_objective* o) { return o && inside_map(w, o->x, o->y); }

// Reads through the pointer unchecked, so call it only after is_on_map_objective has returned
// true, as the scans below do.
bool is_owned(const World& w, const formation_objective* o) { return get_hex_owner(w, o->x, o->y) == w.current_force; }

}  // namespace

const formation_objective* formation_objective_at(const World& w, int force, int formation, int k)
{
    if (force < 0 || force >= FORCE_COUNT || formation < 0 || formation >= FORMATIONS_PER_FORCE || k < 0 ||
        k >= FORMATION_OBJECTIVES)
        return nullptr;
    return &w.formations[force][formation].objectives[k];
}

// Takes the formation as an argument, unlike the scans below. An index outside the table gives
// null for each objective, and so NO_OBJECTIVE_INDEX.
int find_first_unowned_objective(const World& w, int formation)
{
    for (int k = 0; k < FORMATION_OBJECTIVES; ++k) {
        const formation_objective* o = formation_objective_at(w, w.current_force, formation, k);
        if (is_on_map_objective(w, o) && !is_owned(w, o))
            return k;
    }
    return NO_OBJECTIVE_INDEX;
}

int find_first_open_objective(const World& w)
{
    for (int k = 0; k < FORMATION_OBJECTIVES; ++k) {
        const formation_objective* o = formation_objective_at(w, w.current_force, w.current_formation, k);
        // Needed because the captured-hex test below reads o even when the on-map test has failed.
        if (!o)
            return NO_OBJECTIVE_INDEX;
        // Unlike find_first_unowned_objective, an objective taken this turn still counts as open
        // although it is now owned.
        if ((is_on_map_objective(w, o) && !is_owned(w, o)) || is_hex_captured_this_turn(w, o->x, o->y))
            return k;
    }
    return NO_OBJECTIVE_INDEX;
}

int find_last_owned_objective(const World& w)
{
    for (int k = FORMATION_OBJECTIVES - 1; k >= 0; --k) {
        const formation_objective* o = formation_objective_at(w, w.current_force, w.current_formation, k);
        if (is_on_map_objective(w, o) && is_owned(w, o))
            return k;
    }
    return NO_OBJECTIVE_INDEX;
}

int find_last_secure_objective(const World& w)
{
    const int radius = opponent_state().po_search_radius;
    for (int k = FORMATION_OBJECTIVES - 1; k >= 0; --k) {
        const formation_objective* o = formation_objective_at(w, w.current_force, w.current_formation, k);
        if (!is_on_map_objective(w, o) || !is_owned(w, o))
            continue;
        // The sector faces the previous objective. Objective 0 faces itself, which makes both
        // distances in is_sector_secure equal, so the whole circle is tested and not half of it.
        const formation_objective* rear =
            formation_objective_at(w, w.current_force, w.current_formation, k == 0 ? 0 : k - 1);
        if (is_sector_secure(w, o->x, o->y, rear->x, rear->y, SECTOR_STRICT_THIRD, radius))
            return k;
    }
    return NO_OBJECTIVE_INDEX;
}

int reserve_radius(const World& w)
{
    int support = 0, others = 0;
    const int force = w.current_force, formation = w.current_formation;
    if (force >= 0 && force < FORCE_COUNT && formation >= 0 && formation < FORMATIONS_PER_FORCE)
        for (int32_t unit : w.formations[force][formation].units) {
            if (!is_unit_alive(w, unit, 1))
                continue;
            if (is_support_unit(w, unit))
                ++support;
            else
                ++others;
        }
    // Support units weigh half as much as others. With 4 support and 9 other units, (4 + 18) / 4
    // gives 5; an empty formation gives 0, which is raised to 3.
    return clamp_int((support + 2 * others) / 4, 3, opponent_state().po_search_radius);
}

int is_sector_secure(const World& w, int x, int y, int toward_x, int toward_y, int mode, int radius)
{
    static constexpr int thresholds[5] = {50, 33, 0, 33, 100};
    // An unknown mode falls back to the strictest threshold, which allows no unowned land hex.
    if (mode < 0 || mode > 4)
        mode = SECTOR_STRICT_NONE;
    const int threshold = thresholds[mode];
    const bool tolerant = mode == SECTOR_TOLERANT_HALF || mode == SECTOR_TOLERANT_THIRD;
    // This is the toward point mirrored through the centre. With centre 10,10 and toward 14,10 it
    // is 6,10; a hex nearer to the mirror is in the far half and skipped, and ties are kept.
    const int mx = 2 * x - toward_x, my = 2 * y - toward_y;
    int own = 0, other = 0;
    for (int hx = x - radius; hx <= x + radius; ++hx)
        for (int hy = y - radius; hy <= y + radius; ++hy) {
            if (!is_hex_land(w, hx, hy) || get_po_distance(w, x, y, hx, hy) > radius)
                continue;
            if (get_po_distance(w, hx, hy, toward_x, toward_y) > get_po_distance(w, hx, hy, mx, my))
                continue;
            if (get_hex_owner(w, hx, hy) == w.current_force) {
                ++own;
                continue;
            }
            ++other;
            if (!tolerant && w.hex_stack_top[hex_index(hx, hy)] != NO_UNIT)
                return 0;
        }
    // Without this test an area with no land hexes would pass below, since 0 <= 0.
    if (own == 0)
        return 0;
    // The percentage is of own hexes, not of the total. At 33 with 12 own hexes, 3 others pass
    // (300 <= 396) and 4 fail (400 > 396).
    return int64_t(other) * 100 <= int64_t(threshold) * own ? 1 : 0;
}
