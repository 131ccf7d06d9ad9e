// The assault phase (see the header).
#include "rules/assault.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <span>
#include <string>

#include "rules/battle.h"
#include "rules/combat_support.h"
#include "rules/command.h"
#include "rules/movement.h"
#include "rules/retreat.h"
#include "world/calendar.h"
#include "world/helpers.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/ordering.h"
#include "world/services.h"
#include "world/stacks.h"
#include "world/strength.h"
#include "world/unit_types.h"

namespace {

// Turns the standing attack orders of the current force into battles and charges the force for the
// time they take. resolve_all_assaults groups attackers by target hex in w.battles, sorts by
// get_battle_priority and passes each entry to resolve_battle, lowest first. The share of movement
// that attackers have spent serves as the clock, in tenths of a turn: it sets the starting value
// of turn_time_used, which the battles then push up. Afterwards orders are cleared for both
// forces, movement is capped for the attacking one, and a roll decides whether it plays on.
int saturate(int64_t v) { return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

bool has_attack_status(const unit_record& u)
{
    return u.status == UNIT_STATUS_ATTACK || u.status == UNIT_STATUS_LIMITED_ATTACK ||
           u.status == UNIT_STATUS_ATOMIC_ATTACK;
}

// The status first: most units hold no order.
bool is_attacking(const World& w, int v) { return has_attack_status(w.units[v]) && is_unit_alive(w, v, 1); }

bool aims_at(const unit_record& u, int x, int y) { return u.target_x == x && u.target_y == y; }

bool is_force(int f) { return f == 0 || f == 1; }

// A pair of units of two forces shares no command.
int pair_coordination(const World& w, int a, int b)
{
    if (a / UNITS_PER_FORCE != b / UNITS_PER_FORCE)
        return 2;
    return get_command_coordination(w, a, b);
}

}  // namespace

// The attacker that has spent the largest share of its movement sets the start. A hex off the map
// widens the scan to attackers on any target, of either force.
int get_battle_start_time(const World& w, int x, int y)
{
    const bool on_map = cell_at(w, x, y) != nullptr;
    int best = 0;
    for (int v = 0; v < MAX_UNITS; ++v) {
        const unit_record& u = w.units[v];
        if (!is_attacking(w, v) || (on_map && !aims_at(u, x, y)))
            continue;
        // With 10 full and 4 left this is 7 * 10 / 11 = 6. Adding 1 above and below gives 10 for a
        // spent unit and avoids a zero divisor for one without allowance.
        const int64_t t = (int64_t(u.movement_full) - u.movement_left + 1) * 10 / (int64_t(u.movement_full) + 1);
        best = std::max(best, saturate(t));
    }
    return best;
}

// An average over the attackers, weighted by allowance, not the latest one as in
// get_battle_start_time. The skip hex leaves out the units aimed at it.
int get_attack_time_used(const World& w, int x, int y, int skip_x, int skip_y)
{
    const bool on_map = cell_at(w, x, y) != nullptr;
    int64_t f = 0, used = 0;
    for (int v = 0; v < MAX_UNITS; ++v) {
        const unit_record& u = w.units[v];
        if (!is_attacking(w, v) || aims_at(u, skip_x, skip_y) || (on_map && !aims_at(u, x, y)))
            continue;
        f += u.movement_full;
        used += int64_t(u.movement_full) - u.movement_left;
    }
    // Units with 15 of 20 and 0 of 10 spent give 150 / 31 = 4. The added 1 makes the result 0 when
    // nobody attacks.
    return saturate(used * 10 / (f + 1));
}

int get_battle_command_friction(const World& w, int battle)
{
    if (battle < 0 || battle >= BATTLE_COUNT)
        return 0;
    const int bx = w.battles[battle].x, by = w.battles[battle].y;
    int units[MAX_UNITS];
    int n = 0;
    for (int v = 0; v < MAX_UNITS; ++v)
        if (is_attacking(w, v) && aims_at(w.units[v], bx, by))
            units[n++] = v;
    int worst = 0;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            worst = std::max(worst, pair_coordination(w, units[i], units[j]));
    return worst;
}

// The entry's x and y must be set before the call. Each call draws once at random, so repeated
// calls can differ.
int get_battle_priority(World& w, int battle)
{
    if (battle < 0 || battle >= BATTLE_COUNT)
        return 0;
    const int bx = w.battles[battle].x, by = w.battles[battle].y;
    int64_t weight = 0, full = 0, used = 0;
    for (int v = 0; v < MAX_UNITS; ++v) {
        const unit_record& u = w.units[v];
        if (!is_attacking(w, v) || !aims_at(u, bx, by))
            continue;
        weight += int64_t(u.emphasis) + 1;
        const int ga = get_hex_ground_state(w, u.x, u.y);
        const int gb = get_hex_ground_state(w, bx, by);
        if (ga == 2 || ga == 4 || gb == 2 || gb == 4)
            ++weight;
        if (has_hex_river_or_canal(w, u.x, u.y) || is_hex_muddy(w, u.x, u.y) || is_hex_muddy(w, bx, by))
            ++weight;
        full += u.movement_full;
        used += int64_t(u.movement_full) - u.movement_left;
    }
    // Two directions, weight 4, full 20 and used 10 give 5 * 31 / 21 = 7. Without friction the
    // next line adds 3 * 7 / 5 = 4 and a draw of 0 to 2, so 11 to 13.
    const int64_t u = (count_attack_directions(w, battle) + weight - 1) * (full + used + 1) / (full + 1);
    const int64_t p = u + (int64_t(get_battle_command_friction(w, battle)) + 3) * u / 5 + random_in_range(0, 2);
    return int(std::clamp<int64_t>(p, 0, 100));
}

int compare_battle_priority(const battle_entry& a, const battle_entry& b) { return b.priority - a.priority; }

int resolve_all_assaults(World& w)
{
    const int force = w.current_force;
    if (!is_force(force))
        return 0;
    w.undo_available = 0;
    const int before = get_attack_time_used(w, 999, 999, 999, 999);
    turn_time_used(w) = before;
    // Priority 0 marks a free entry, so leftovers of an earlier phase must go before the search
    // below.
    for (battle_entry& e : w.battles)
        e.priority = 0;

    // The battle list: one entry per target hex on the map, in unit index order.
    int count = 0;
    const int first = force * UNITS_PER_FORCE;
    for (int v = first; v < first + UNITS_PER_FORCE; ++v) {
        const unit_record& u = w.units[v];
        if (!is_attacking(w, v) || !cell_at(w, u.target_x, u.target_y))
            continue;
        int i = 0;
        // Stops at the first free entry or at the one that already holds this target. A target
        // that finds the list full gets no battle.
        while (i < BATTLE_COUNT && w.battles[i].priority != 0 && !aims_at(u, w.battles[i].x, w.battles[i].y))
            ++i;
        if (i == BATTLE_COUNT || w.battles[i].priority != 0)
            continue;
        w.battles[i] = {u.target_x, u.target_y, 0};
        // A listed battle never reads as a free entry.
        w.battles[i].priority = std::max(1, get_battle_priority(w, i));
        ++count;
    }
    if (count == 0)
        return 0;

    notify(FormationHighlightSuspended{1});
    notify(RefreshMapView{MAP_FILTER_UNITS});
    notify(ShowHelpLine{std::string(format_forces_name(w, force).c_str()) + " are assaulting enemy positions.", 0});
    // Free entries have priority 0 and sort behind the listed ones, which keeps the battles in the
    // first count places.
    if (count > 1)
        sort_by_key(
            std::span<battle_entry>(w.battles), [](const battle_entry& e) { return e.priority; },
            sort_direction::descending);
    ready_reserves(w, 1 - force, count);
    w.resolving_assaults = 1;
    for (int i = count - 1; i >= 0; --i)
        resolve_battle(w, i, force);
    w.resolving_assaults = 0;

    // Every order is reset.
    for (int v = 0; v < MAX_UNITS; ++v) {
        if (!is_unit_alive(w, v, 1))
            continue;
        unit_record& u = w.units[v];
        const bool air = is_air_unit(w, v);
        // A ground unit on water with neither a usable road nor ice under it goes to sea transport
        // without movement, instead of back to a land status.
        if (is_ground_unit(w, v) && is_hex_water(w, u.x, u.y) && !is_hex_any_road_usable(w, u.x, u.y) &&
            !is_hex_wide_water_frozen(w, u.x, u.y)) {
            if (u.status >= UNIT_STATUS_MOVING && u.status <= UNIT_STATUS_ROUTED) {
                u.status = UNIT_STATUS_SEA_TRANSPORT;
                u.movement_left = 0;
            }
        } else if (has_attack_status(u)) {
            u.status = air ? UNIT_STATUS_MOBILE : UNIT_STATUS_MOVING;
        } else if (u.status == UNIT_STATUS_TACTICAL_RESERVE_READY) {
            u.status = UNIT_STATUS_TACTICAL_RESERVE;
        } else if (u.status == UNIT_STATUS_LOCAL_RESERVE_READY) {
            u.status = UNIT_STATUS_LOCAL_RESERVE;
        } else if (air && (u.status == UNIT_STATUS_RETREATED || u.status == UNIT_STATUS_ROUTED)) {
            u.status = UNIT_STATUS_MOBILE;
        }
        // The column alone marks a missing target; target_y keeps its old value.
        u.target_x = NO_LOCATION;
    }

    // The time the assaults took.
    int t = turn_time_used(w);
    if (w.shock[force] > 100 && t - before > 1)
        t = saturate((int64_t(t - before) * 100 + 50) / w.shock[force]);
    if (t == before && t < 10)
        ++t;
    turn_time_used(w) = t;
    for (int v = first; v < first + UNITS_PER_FORCE; ++v) {
        if (!is_unit_alive(w, v, 1))
            continue;
        unit_record& u = w.units[v];
        // The cap hits the whole force, not just the attackers. At t 3 a unit with 20 full may
        // keep 14: 18 left drops to 14, 9 left stays 9.
        const int64_t cap = int64_t(u.movement_full) - int64_t(u.movement_full) * t / 10;
        u.movement_left = int(std::clamp<int64_t>(std::min<int64_t>(u.movement_left, cap), 0, u.movement_full));
    }
    notify(AddCombatMessage{format_text("%d %s.", count, "assaults have been resolved").c_str()});
    notify(FormationHighlightSuspended{0});
    // This exit also keeps the range of the next draw at two values or more.
    if (t >= 9)
        return 0;

    // Whether the turn goes on.
    const int n = is_force_computer_controlled(w, force) ? 12 : 10;
    // At t 4 the turn is at risk once in 6 for a player and once in 8 for the computer. A
    // proficiency roll can still save it.
    if (random_in_range(1, n - t) == 1) {
        if (!(w.forces[force].proficiency > random_in_range(1, 100))) {
            // The draw stands first, so it is made for a player too, whose turn ends whatever it
            // shows.
            if (random_in_range(1, 100) <= 80 || !is_force_computer_controlled(w, force))
                return 0;
        }
        notify(ShowHelpLine{format_text("%d %s.", (10 - t) * 10, "% of your turn remains").c_str(), 0});
    }
    notify(RefreshMapView{MAP_FILTER_UNITS});
    if (is_unit_alive(w, w.current_unit, 1))
        bring_unit_to_stack_top(w, w.current_unit, 1);
    else
        select_next_deployed_unit(w);
    return 1;
}
