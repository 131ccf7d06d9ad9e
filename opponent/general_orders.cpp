/*
 * Turns the balance of strength between the two forces into one of five general orders, then gives
 * air units their missions and strike targets. The orders go into the shared opponent state, while
 * missions are written straight into the unit records. Air units are first reset and checked for
 * readiness, then given a role by type, and bombers may look for a hex to bombard. Bombardments
 * already ordered lower the score of a hex, so units handled later tend to choose other targets.
 * Random rolls are drawn throughout, so a change in loop or condition order changes the outcome of
 * a game.
 */
#include "opponent/general_orders.h"

#include <algorithm>

#include "opponent/po_log.h"
#include "opponent/rule_hooks.h"
#include "rules/force_strength.h"
#include "world/geometry.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/stacks.h"
#include "world/strength.h"
#include "world/unit_types.h"

// set_orders uses its orders argument as the index here, so the entries must keep the order of the
// PO_ORDERS_ values.
const char po_general_orders_log_texts[5][32] = {"PO general orders: Flee.", "PO general orders: Retreat.", "",
                                                 "PO general orders: Advance.", "PO general orders: Banzai."};
const char po_general_orders_bias_names[5][9] = {"FLEE", "RETREAT", "STAND", "ADVANCE", "BANZAI"};

namespace {

// Sets orders, emphasis and attack kind together so that they cannot disagree. A second call in
// the same turn replaces the first one's values, but both leave their lines in the log.
void set_orders(World& w, int orders, int emphasis, int kind, const char* emphasis_line)
{
    OpponentState& s = opponent_state();
    s.po_general_orders = orders;
    s.po_general_emphasis = emphasis;
    po_attack_kind(w) = kind;
    write_po_log_line(w, po_general_orders_log_texts[orders]);
    write_po_log_line(w, emphasis_line);
}

// Stricter than the filter of the readiness loop in assign_air_missions, which also resets and
// averages units that are not active.
bool is_mission_unit(const World& w, int unit)
{
    return is_unit_alive(w, unit, 1) && is_air_unit(w, unit) && is_unit_active(w, unit) &&
           opponent_rules().can_change_deployment(w, unit);
}

int fighter_strength(const World& w, int unit) { return get_unit_strength(w, unit, STRENGTH_FIGHTER, 0, 1); }

int roll_percent() { return random_in_range(1, 100); }

// Each bombardment found here takes one point off the hex in find_strike_target.
int count_bombardments_on(World& w, int force, int x, int y)
{
    int n = 0;
    for (int u = first_unit_of_force(force); u < first_unit_of_force(force) + UNITS_PER_FORCE; ++u)
        if (is_unit_alive(w, u, 0) && opponent_rules().has_bombard_order_on(w, u, x, y))
            ++n;
    return n;
}

}  // namespace

void set_general_orders(World& w)
{
    OpponentState& s = opponent_state();
    // These values stand when no ratio below matches, and then nothing is logged and the attack
    // kind keeps its former value.
    s.po_general_orders = PO_ORDERS_STAND;
    s.po_general_emphasis = LOSS_EMPHASIS_LIMIT;
    const int force = w.current_force;
    const int64_t own = sum_force_strength(w, force, 0);
    const int64_t enemy = sum_force_strength(w, 1 - force, 0);
    // The tests run from the extreme to the mild case on each side, so their order matters. With
    // an enemy strength of 100, an own strength up to 24 flees, 25 to 49 retreats, 50 to 100
    // stands, 101 to 300 advances and 301 or more gives banzai. Two forces of strength zero stand.
    if (own < enemy / 4)
        set_orders(w, PO_ORDERS_FLEE, LOSS_EMPHASIS_MINIMIZE, UNIT_STATUS_LIMITED_ATTACK,
                   "PO general emphasis: Minimize losses.");
    else if (own < enemy / 2)
        set_orders(w, PO_ORDERS_RETREAT, LOSS_EMPHASIS_LIMIT, UNIT_STATUS_LIMITED_ATTACK,
                   "PO general emphasis: Limit losses.");
    else if (own > enemy * 3)
        set_orders(w, PO_ORDERS_BANZAI, LOSS_EMPHASIS_LIMIT, UNIT_STATUS_ATTACK, "PO general emphasis: Limit losses..");
    else if (own > enemy)
        set_orders(w, PO_ORDERS_ADVANCE, LOSS_EMPHASIS_LIMIT, UNIT_STATUS_ATTACK,
                   "PO general emphasis: Limit losses..");

    // From the last turn on, a force that is not the current victor drops whatever was chosen
    // above, even flight, and attacks without regard to losses.
    if (opponent_rules().get_victory_outcome(w) != force && w.current_turn() >= w.calendar.last_turn)
        set_orders(w, PO_ORDERS_BANZAI, LOSS_EMPHASIS_IGNORE, UNIT_STATUS_ATTACK,
                   "PO general emphasis: Ignore losses.");
}

int get_enemy_fighter_strength(const World& w, int force)
{
    if (force < 0 || force >= FORCE_COUNT)
        return 0;
    int strength = 0;
    bool any_air = false;
    for (int u = first_unit_of_force(force); u < first_unit_of_force(force) + UNITS_PER_FORCE; ++u) {
        if (!is_unit_alive(w, u, 1) || !is_air_unit(w, u))
            continue;
        any_air = true;
        if (is_fighter_air_unit(w, u))
            strength += fighter_strength(w, u);
    }
    // The extra point tells "has air units but no fighters" from "has no air units". Fighters of
    // strength 12 give 13, bombers alone give 1, and no living air unit gives 0, so a nonzero
    // result does not prove that there are fighters.
    return strength + (any_air ? 1 : 0);
}

void assign_air_missions(World& w, int force)
{
    if (force < 0 || force >= FORCE_COUNT)
        return;
    const int first = first_unit_of_force(force), end = first + UNITS_PER_FORCE;
    const int enemy_fighters = get_enemy_fighter_strength(w, 1 - force);
    int assigned = 0;
    const bool strike_bases = w.air_shock[1 - force] < 70 && enemy_fighters != 0;

    int count = 0;
    int64_t readiness = 0;
    for (int u = first; u < end; ++u) {
        if (!is_unit_alive(w, u, 1) || !is_air_unit(w, u) || !opponent_rules().can_change_deployment(w, u))
            continue;
        // The reset comes before the readiness check, so when that check returns early these units
        // stay mobile without a mission.
        w.units[u].status = UNIT_STATUS_MOBILE;
        ++count;
        readiness += w.units[u].readiness;
    }
    // Integer division makes the limit exact: two units with 101 readiness in all average 50 and
    // stay idle, while 102 gives 51 and missions follow. No units counts as 0 and also returns.
    if ((count == 0 ? 0 : readiness / count) < 51)
        return;

    for (int u = first; u < end; ++u) {
        if (!is_mission_unit(w, u))
            continue;
        unit_record& r = w.units[u];
        if (can_air_unit_bomb(w, u)) {
            r.status = roll_percent() < 51 ? UNIT_STATUS_FORTIFIED : UNIT_STATUS_DEFENDING;
            // Each branch draws its own roll, and only when the conditions before it hold. With
            // strike_bases set, about 55 percent of bombers look for a base (50, then a tenth of
            // the rest), 22.5 percent for ships, and the others for nothing.
            if (strike_bases && roll_percent() < 51)
                strike_enemy_air_base(w, u);
            else if (enemy_fighters != 0 && roll_percent() < 11)
                strike_enemy_air_base(w, u);
            else if (roll_percent() <= 50)
                strike_enemy_naval_unit(w, u);
        } else if (is_fighter_air_unit(w, u)) {
            r.status = UNIT_STATUS_ENTRENCHED;
            assigned += fighter_strength(w, u);
        } else {
            r.status = UNIT_STATUS_FORTIFIED;
        }
    }

    for (int u = first; u < end; ++u) {
        if (!is_mission_unit(w, u))
            continue;
        unit_record& r = w.units[u];
        // Tops up air cover with fighter-capable units that got another role above, until the
        // assigned strength reaches twice the enemy figure. With an enemy figure of 13 and 20
        // assigned, a unit of strength 8 still joins and makes 28, and the next one does not.
        // Units on attack status are left alone.
        if (r.status != UNIT_STATUS_ENTRENCHED && r.status != UNIT_STATUS_ATTACK && assigned < 2 * enemy_fighters &&
            is_fighter_air_unit(w, u)) {
            r.status = UNIT_STATUS_ENTRENCHED;
            assigned += fighter_strength(w, u);
        }
        r.emphasis = r.readiness > 80   ? LOSS_EMPHASIS_IGNORE
                     : r.readiness < 61 ? LOSS_EMPHASIS_MINIMIZE
                                        : LOSS_EMPHASIS_LIMIT;
        write_po_log_line(w, po_format("PO sets %s mission to %s.", po_unit_name(w, u).c_str(),
                                       opponent_rules().get_unit_status_text(w, u).c_str()));
    }
}

objective_triple find_strike_target(World& w, int unit, strike_kind kind, bool whole_map)
{
    objective_triple best = NO_OBJECTIVE;
    if (!is_unit_alive(w, unit, 1))
        return best;
    const int force = unit / UNITS_PER_FORCE, enemy = 1 - force;
    const int range = opponent_rules().get_unit_fire_range(w, unit);
    const unit_record& u = w.units[unit];
    int x0 = 0, x1 = w.map_max_x, y0 = 0, y1 = w.map_max_y;
    if (!whole_map) {
        // The hex distance is at least the difference of columns and of rows, and the
        // effective distance at least the hex distance.
        x0 = std::max(x0, u.x - range), x1 = std::min(x1, u.x + range);
        y0 = std::max(y0, u.y - range), y1 = std::min(y1, u.y + range);
    }
    // Starting at zero rules out hexes with a negative score. A hex at exactly zero, such as two
    // ships with two bombardments already ordered, can still win the tie roll while nothing better
    // is known.
    int best_score = 0;
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y) {
            if (!is_hex_playable(w, x, y) || get_effective_distance(w, u.x, u.y, x, y) > range)
                continue;
            // Only the top unit decides whose hex it is.
            const int top = get_hex_top_unit(w, x, y);
            if (top == NO_UNIT || top / UNITS_PER_FORCE != enemy)
                continue;
            int score;
            if (kind == strike_kind::naval_unit) {
                const int ships = count_naval_units_in_hex(w, x, y);
                if (ships <= 0)
                    continue;
                score = ships;
            } else {
                const int based = count_airfield_air_units(w, x, y), carried = count_carrier_air_units(w, x, y, 0);
                if (based <= 0 && carried <= 0)
                    continue;
                score = based + carried;
            }
            if (opponent_rules().is_hex_near_attack_event(w, x, y, force))
                continue;
            score -= count_bombardments_on(w, force, x, y);
            // A roll is drawn only on a tie, and each later tied hex replaces the current one half
            // the time. Of three equal hexes the last is therefore chosen in half the cases and
            // the first in a quarter.
            if (score > best_score || (score == best_score && random_in_range(1, 10) <= 5)) {
                best_score = score;
                best = {x, y, score};
            }
        }
    return best;
}

namespace {

void strike(World& w, int unit, strike_kind kind)
{
    if (!is_unit_alive(w, unit, 1))
        return;
    const objective_triple best = find_strike_target(w, unit, kind);
    const bool naval = kind == strike_kind::naval_unit;
    const std::string name = po_unit_name(w, unit);
    // The search checks range and score only, so the rules are asked once more before the order is
    // given. A refused target is logged in the same way as no target.
    if (best.x != NO_LOCATION && opponent_rules().can_bombard_hex(w, unit, best.x, best.y)) {
        opponent_rules().set_attack_order(w, unit, best.x, best.y, UNIT_STATUS_ATTACK);
        write_po_log_line(w, po_format(naval ? "PO unit %s to bombard enemy naval unit at %d,%d."
                                             : "PO unit %s to bombard enemy base at %d,%d.",
                                       name.c_str(), best.x, best.y));
    } else {
        write_po_log_line(w, po_format(naval ? "PO unit %s did not find enemy naval unit to strike."
                                             : "PO unit %s did not find enemy airbase to strike.",
                                       name.c_str()));
    }
}

}  // namespace

void strike_enemy_naval_unit(World& w, int unit) { strike(w, unit, strike_kind::naval_unit); }
void strike_enemy_air_base(World& w, int unit) { strike(w, unit, strike_kind::air_base); }
