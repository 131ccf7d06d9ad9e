/*
 * Works out the figures behind a planned attack on one hex. start_combat_plan fills a CombatPlan
 * with the neighbouring hexes, the units standing there, the distant units able to support, and
 * the battle timing. The two sum functions then add up ratings from that plan and the current
 * orders, and the text functions turn the sums into strength lines and verbal odds. The sums are
 * taken afresh on each call, so changed orders show at once, whereas the ring and support list
 * stay as they were last built. Enemy figures depend on whether the current force has spotted the
 * target.
 */
#include "screens/attack_estimates.h"

#include <algorithm>

#include "rules/assault.h"
#include "rules/attack_orders.h"
#include "world/geometry.h"
#include "world/helpers.h"
#include "world/hex_weather.h"
#include "world/oob.h"
#include "world/stacks.h"
#include "world/strength.h"
#include "world/unit_types.h"

namespace {

// The position in this table is the ring index, and ring_units uses the same index, so reordering
// it would change which direction each entry stands for.
constexpr int RING_COMPASS[6] = {COMPASS_N, COMPASS_NE, COMPASS_SE, COMPASS_S, COMPASS_SW, COMPASS_NW};

bool target_spotted(const World& w, const CombatPlan& plan)
{
    // The range checks come first so that the spotting lookup is reached only with a hex on the
    // map and a valid force.
    return is_in_range(plan.target_x, 0, w.map_max_x) && is_in_range(plan.target_y, 0, w.map_max_y) &&
           is_in_range(w.current_force, 0, FORCE_COUNT - 1) &&
           is_hex_spotted_by(w, plan.target_x, plan.target_y, w.current_force);
}

// Tells whether a unit stands next to the target. The support list leaves such units out, since
// they already appear among the ring units.
bool on_ring(const CombatPlan& plan, const unit_record& u)
{
    for (const auto& h : plan.ring)
        if (h[0] != NO_LOCATION && h[0] == u.x && h[1] == u.y)
            return true;
    return false;
}

bool within_fire_range(const World& w, int unit, const CombatPlan& plan)
{
    const unit_record& u = w.units[unit];
    return get_effective_distance(w, u.x, u.y, plan.target_x, plan.target_y) <= get_unit_fire_range(w, unit);
}

// Once all 27 slots are taken, further units are dropped without notice. build_support_list adds
// air units in its second pass, so they are the first to miss out.
void add_support(CombatPlan& plan, int unit)
{
    if (plan.support_count < PLAN_SUPPORT_SLOTS)
        plan.support[plan.support_count++] = unit;
}

}  // namespace

// The order matters: the ring is derived from the target, the ring units from the ring, and the
// support list tests against both target and ring.
void start_combat_plan(World& w, CombatPlan& plan, int unit, int x, int y)
{
    plan.target_x = x;
    plan.target_y = y;
    plan.unit = unit;
    set_planning_ring(w, plan);
    for (int e = 0; e < 6; ++e)
        fill_ring_units(w, plan, e);
    build_support_list(w, plan);
    update_attack_time_figures(w, plan);
}

// Neighbours beyond the map edge become empty entries, and a target off the map empties all six.
void set_planning_ring(const World& w, CombatPlan& plan)
{
    const bool target_on_map = is_in_range(plan.target_x, 0, w.map_max_x) && is_in_range(plan.target_y, 0, w.map_max_y);
    for (int e = 0; e < 6; ++e) {
        const hex_pos p = get_adjacent_hex(plan.target_x, plan.target_y, RING_COMPASS[e]);
        if (target_on_map && is_in_range(p.x, 0, w.map_max_x) && is_in_range(p.y, 0, w.map_max_y))
            plan.ring[e] = {p.x, p.y};
        else
            plan.ring[e] = {NO_LOCATION, NO_LOCATION};
    }
}

void fill_ring_units(const World& w, CombatPlan& plan, int entry)
{
    if (!is_in_range(entry, 0, 5))
        return;
    auto& slots = plan.ring_units[entry];
    // Clearing comes before the test for a missing hex, so an empty ring entry never keeps units
    // from an earlier target.
    slots.fill(NO_UNIT);
    const auto& h = plan.ring[entry];
    if (h[0] == NO_LOCATION)
        return;
    int i = 0;
    for (int u : walk_hex_stack(w, h[0], h[1]))
        slots[i++] = u;
}

void update_attack_time_figures(const World& w, CombatPlan& plan)
{
    plan.attack_time_used = get_attack_time_used(w, NO_LOCATION, NO_LOCATION, plan.target_x, plan.target_y);
    // The start time is held within tenths 1 to 10 of the turn, whatever the rules report.
    plan.battle_start_time = std::clamp(get_battle_start_time(w, plan.target_x, plan.target_y), 1, 10);
}

// A unit that is dead or has no attack orders answers 0. Otherwise a difference in either
// coordinate is enough to count as elsewhere.
int has_attack_order_elsewhere(const World& w, int unit, int x, int y)
{
    if (!is_unit_alive(w, unit, 1) || !has_attack_orders(w, unit))
        return 0;
    const unit_record& u = w.units[unit];
    return u.target_x != x || u.target_y != y;
}

// Rebuilds the list in two passes over the current force: first bombarding units, headquarters and
// coastal artillery that can reach the target, then air units. Units out of range or already
// ordered against another hex are left out of both.
void build_support_list(World& w, CombatPlan& plan)
{
    plan.support.fill(NO_UNIT);
    plan.support_count = 0;
    if (!is_in_range(w.current_force, 0, FORCE_COUNT - 1))
        return;
    const int first = first_unit_of_force(w.current_force);
    const int last = first + UNITS_PER_FORCE;
    for (int unit = first; unit < last; ++unit) {
        if (!is_unit_alive(w, unit, 1))
            continue;
        if (!is_bombarding_unit(w, unit) && !is_hq_unit(w, unit) &&
            !can_coastal_artillery_fire_at(w, unit, plan.target_x, plan.target_y))
            continue;
        if (!within_fire_range(w, unit, plan) || has_attack_order_elsewhere(w, unit, plan.target_x, plan.target_y) ||
            on_ring(plan, w.units[unit]))
            continue;
        add_support(plan, unit);
    }
    for (int unit = first; unit < last; ++unit) {
        if (!is_unit_alive(w, unit, 1) || !is_air_unit(w, unit))
            continue;
        const bool attacking = has_attack_orders(w, unit) != 0;
        // An air unit qualifies through its fortified status or through attack orders; with any
        // other status and no orders it is passed over.
        if (w.units[unit].status != UNIT_STATUS_FORTIFIED && !attacking)
            continue;
        if ((attacking && has_attack_order_elsewhere(w, unit, plan.target_x, plan.target_y)) ||
            !within_fire_range(w, unit, plan))
            continue;
        add_support(plan, unit);
    }
}

// Only ring units with an assault order on this very target count, and those on a limited attack
// count half, rounded down: a rating of 7 adds 3. Support is added for the anti-personnel kind
// alone, whatever with_support says for other kinds.
int sum_attacker_rating(World& w, const CombatPlan& plan, int with_support, int kind)
{
    int sum = 0;
    for (const auto& slots : plan.ring_units)
        for (int unit : slots) {
            if (!is_unit_alive(w, unit, 1) || !has_assault_order_on(w, unit, plan.target_x, plan.target_y))
                continue;
            const int r = get_unit_rating(w, unit, kind);
            sum += w.units[unit].status == UNIT_STATUS_LIMITED_ATTACK ? r / 2 : r;
        }
    if (with_support && kind == STRENGTH_ANTI_PERSONNEL)
        for (int i = 0; i < plan.support_count && i < PLAN_SUPPORT_SLOTS; ++i) {
            const int unit = plan.support[i];
            if (!is_unit_alive(w, unit, 1))
                continue;
            const int r = get_unit_rating(w, unit, STRENGTH_ANTI_PERSONNEL);
            // A supporter with a bombard order on the target counts in full; one that is merely
            // available counts half, so a rating of 9 adds 9 or 4.
            sum += has_bombard_order_on(w, unit, plan.target_x, plan.target_y) ? r : r / 2;
        }
    return sum;
}

// An unspotted target sums to 0, the same as a spotted hex with no rating in it. Callers that must
// tell the two apart ask target_spotted themselves.
int sum_defender_rating(World& w, const CombatPlan& plan, int kind)
{
    if (!target_spotted(w, plan))
        return 0;
    int sum = 0;
    for (int unit : walk_hex_stack(w, plan.target_x, plan.target_y))
        sum += get_unit_rating(w, unit, kind);
    return sum;
}

std::string get_success_estimate_text(World& w, const CombatPlan& plan)
{
    // The test leaves support out, so nothing is said until at least one adjacent unit with a
    // rating has been ordered to assault. Support then counts in the odds below.
    if (sum_attacker_rating(w, plan, 0, STRENGTH_ANTI_PERSONNEL) == 0)
        return {};
    const int a = sum_attacker_rating(w, plan, 1, STRENGTH_ANTI_PERSONNEL);
    const int d = sum_defender_rating(w, plan, STRENGTH_DEFENSE);
    if (!target_spotted(w, plan) || d == 0)
        return "The probability of success is impossible to predict.";
    // Whole-number odds against the defence plus one. An attack of 40 against a defence of 9 gives
    // 40 / 10 = 4, good; an attack of 39 gives 3, only fair. Anything from 5 up is excellent.
    const int r = a / (d + 1);
    if (r <= 1)
        return "The probability of success is very poor.";
    if (r == 2)
        return "The probability of success is poor.";
    if (r == 3)
        return "The probability of success is fair.";
    if (r == 4)
        return "The probability of success is good.";
    return "The probability of success is excellent.";
}

// Sets the defence rating of the assaulting units against the enemy's anti-personnel rating,
// without support. The division is the same as for success: 30 against 9 gives 30 / 10 = 3, light
// losses.
std::string get_losses_estimate_text(World& w, const CombatPlan& plan)
{
    const int o = sum_attacker_rating(w, plan, 0, STRENGTH_DEFENSE);
    if (o == 0)
        return {};
    const int e = sum_defender_rating(w, plan, STRENGTH_ANTI_PERSONNEL);
    if (!target_spotted(w, plan) || e == 0)
        return "Our losses are impossible to predict.";
    const int q = o / (e + 1);
    switch (q) {
    case 0: return "Our losses will probably be very heavy.";
    case 1: return "Our losses will probably be heavy.";
    case 2: return "Our losses will probably be moderate.";
    case 3: return "Our losses will probably be light.";
    default: return "Our losses will probably be very light.";
    }
}

// Support raises only the first attack figure. The anti-armor sum also asks for it, but
// sum_attacker_rating adds support to anti-personnel alone.
std::array<std::string, 2> get_own_strength_lines(World& w, const CombatPlan& plan)
{
    return {std::string(format_text("%s %d+%d", "Our Attack:", sum_attacker_rating(w, plan, 1, STRENGTH_ANTI_PERSONNEL),
                                    sum_attacker_rating(w, plan, 1, STRENGTH_ANTI_ARMOR))),
            std::string(format_text("%s %d", "Our Defense:", sum_attacker_rating(w, plan, 0, STRENGTH_DEFENSE)))};
}

std::array<std::string, 2> get_enemy_strength_lines(World& w, const CombatPlan& plan)
{
    // Checked before summing, because an unspotted hex would otherwise show as a strength of 0 and
    // look undefended.
    if (!target_spotted(w, plan))
        return {std::string(format_text("%s %s", "Enemy Attack:", "Unknown")),
                std::string(format_text("%s %s", "Enemy Defense:", "Unknown"))};
    return {
        std::string(format_text("%s %d+%d ?", "Enemy Attack:", sum_defender_rating(w, plan, STRENGTH_ANTI_PERSONNEL),
                                sum_defender_rating(w, plan, STRENGTH_ANTI_ARMOR))),
        std::string(format_text("%s %d ?", "Enemy Defense:", sum_defender_rating(w, plan, STRENGTH_DEFENSE)))};
}
