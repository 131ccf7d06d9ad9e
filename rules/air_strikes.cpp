// Air strikes and reaction fire (see the header).
#include "rules/air_strikes.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "rules/attack_orders.h"
#include "rules/combat_support.h"
#include "rules/divide.h"
#include "rules/fog.h"
#include "rules/losses.h"
#include "rules/step_cost.h"
#include "rules/tally.h"
#include "rules/transport.h"
#include "world/calendar.h"
#include "world/geometry.h"
#include "world/helpers.h"
#include "world/map.h"
#include "world/mobility.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/playback.h"
#include "world/services.h"
#include "world/sound_names.h"
#include "world/stacks.h"
#include "world/strength.h"
#include "world/unit_types.h"

namespace {

// Unit indices are laid out in one block per force, so the quotient is the force and the enemy is
// 1 minus it.
int force_of(int unit) { return unit / UNITS_PER_FORCE; }
bool is_force(int f) { return f == 0 || f == 1; }
// Sums are kept in 64 bits and cut to the int range at the end, so a huge total sticks at the
// limit instead of wrapping round.
int saturate(int64_t v) { return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

std::string gunfire_sound()
{
    std::string name;
    get_sound_name(9, name);
    return name;
}

std::string heavy_fire_sound()
{
    std::string name;
    get_sound_name(8, name);
    return name;
}

int visibility_of(const World& w, int x, int y)
{
    // A position without a cell counts as visibility 0, so playback events can be recorded without
    // a check by the caller.
    const hex_cell* c = cell_at(w, x, y);
    return c ? c->visibility : 0;
}

bool is_human_force(const World& w, int force) { return !is_force_computer_controlled(w, force); }

void disaster_box(const World& w, int unit)
{
    // Stays silent for a computer force or when detailed combat reports are off. The names are
    // still read from the unit's record after its loss.
    const int force = force_of(unit);
    if (!is_human_force(w, force) || !w.game_options[OPTION_DETAILED_COMBAT_REPORTS])
        return;
    const std::string text = std::string(field_text(w.forces[force].name)) + "|" +
                             std::string(field_text(w.units[unit].name)) + "|has evaporated!";
    decisions().show_message_box("DISASTER!", text, "Continue", "", "", "");
}

// Strength context of an air unit by the precipitation toward its own hex; -1 adds nothing.
int air_context(const World& w, int unit)
{
    switch (get_precipitation_toward(w, unit, 999, 999)) {
    case 0: return STRENGTH_CONTEXT_AIR;
    case 1: return STRENGTH_CONTEXT_AIR_LIGHT;
    case 2: return STRENGTH_CONTEXT_AIR_HEAVY;
    default: return -1;
    }
}

bool is_reacting_status(uint32_t s)
{
    return (s >= UNIT_STATUS_DEFENDING && s <= UNIT_STATUS_LIMITED_ATTACK) || s == UNIT_STATUS_ADVANCED ||
           s == UNIT_STATUS_TACTICAL_RESERVE_READY || s == UNIT_STATUS_LOCAL_RESERVE_READY;
}

// One aircraft over the hex: its fire, and what flying the mission costs it.
int64_t air_fire_of(World& w, int v, int x, int y, int mission)
{
    reveal_unit_proficiency(w, v);
    int64_t add = 0;
    if (mission == AIR_MISSION_AIR_SUPERIORITY) {
        // The engagement comes first and may change the aircraft's status. The status is therefore
        // tested again below, and an aircraft no longer on air superiority adds no fire.
        resolve_air_engagement(w, v, x, y);
        const int c = air_context(w, v);
        if (w.units[v].status == uint32_t(AIR_MISSION_AIR_SUPERIORITY) && c >= 0)
            add = get_unit_strength(w, v, STRENGTH_HIGH_AA, c,
                                    get_effective_distance(w, x, y, w.units[v].x, w.units[v].y));
    } else {
        const int c = air_context(w, v);
        if (c >= 0)
            add = get_unit_strength(w, v, STRENGTH_BOMBARD, c,
                                    get_effective_distance(w, x, y, w.units[v].x, w.units[v].y));
    }
    unit_record& u = w.units[v];
    // The mission costs 5 supply and 5 readiness even when the weather let the aircraft add
    // nothing. The floors hold: supply 3 becomes 1, and readiness 35 becomes 33.
    u.supply = clamp_int(u.supply - 5, 1, 100);
    u.readiness = clamp_int(u.readiness - 5, 33, 100);
    return add;
}

bool flies_mission_over(const World& w, int v, int x, int y, int mission)
{
    // The status test stands first because it is the cheapest and rules out units on other
    // missions before the distance and range are worked out.
    const unit_record& u = w.units[v];
    return u.status == uint32_t(mission) && is_unit_alive(w, v, 1) && is_air_unit(w, v) &&
           get_effective_distance(w, x, y, u.x, u.y) <= get_unit_fire_range(w, v);
}

bool reacts_next_to(const World& w, int v, int x, int y)
{
    const unit_record& u = w.units[v];
    return is_unit_alive(w, v, 1) && is_reacting_status(u.status) && is_hex_adjacent(x, y, u.x, u.y);
}

int64_t reaction_of(World& w, int v, int kind)
{
    reveal_unit_proficiency(w, v);
    // Recon strength acts as a percentage on the fighting strength: 40 with a recon of 150 gives
    // 60. The product is formed in 64 bits before the division.
    return int64_t(get_unit_strength(w, v, kind, 2, 1)) * get_unit_strength(w, v, STRENGTH_RECON, 0, 1) / 100;
}

// The units of the force in the stacks (whole chains) next to (x, y), by index.
int collect_adjacent_units(const World& w, int force, int x, int y, int (&out)[6 * 64])
{
    int n = 0;
    hex_pos nb[6];
    const int count = get_hex_neighbours_on_map(w, x, y, nb);
    for (int i = 0; i < count; ++i) {
        // The guard stops a chain after 64 units. With at most six neighbours that also keeps n
        // within the 6 * 64 entries of out, even if the links form a loop.
        int guard = 0;
        for (int v = w.hex_stack_top[hex_index(nb[i].x, nb[i].y)]; v >= 0 && v < MAX_UNITS && guard < 64;
             v = w.units[v].next_in_hex, ++guard)
            if (force_of(v) == force)
                out[n++] = v;
    }
    // Stack order is arbitrary, while the full scan goes by unit index. Sorting makes the
    // proficiency reveals happen in the same order on both paths, which keeps the random draws in
    // step.
    std::sort(out, out + n);
    return n;
}

// The terrain factor of a hex against reaction.
int screen_factor(const World& w, int x, int y)
{
    // The groups are tested from the highest factor down and the first match wins, so a forest hex
    // that also has hills gives 6, not 3. A hex that matches none gives 2.
    if (is_hex_badlands(w, x, y) || is_hex_forest(w, x, y) || has_hex_super_river(w, x, y) ||
        has_hex_major_canal(w, x, y))
        return 6;
    if (is_hex_bocage(w, x, y) || is_hex_dense_urban(w, x, y) || has_hex_river(w, x, y) || has_hex_canal(w, x, y) ||
        has_hex_fortified_line(w, x, y))
        return 5;
    if (is_hex_mountains(w, x, y) || is_hex_urban(w, x, y))
        return 4;
    if (is_hex_cropland(w, x, y) || is_hex_hills(w, x, y))
        return 3;
    return 2;
}

// A train that lost its rail status stops; a sea-transported unit stays at sea.
void after_strike(World& w, int unit, int movement_class)
{
    unit_record& u = w.units[unit];
    // Applies to rail movers alone. Clearing the movement and marking the unit as acted ends its
    // turn on the rails, and a retreated status becomes mobile.
    if (movement_class == MOVEMENT_CLASS_RAIL && u.status != UNIT_STATUS_RAIL_TRANSPORT) {
        u.movement_left = 0;
        u.flags |= UNIT_FLAG_ACTED;
        if (u.status == UNIT_STATUS_RETREATED)
            u.status = UNIT_STATUS_MOBILE;
    }
}

}  // namespace

int sum_air_fire_on_hex(World& w, int force, int x, int y, int /*target*/, int mission, bool reference)
{
    // An index outside the two forces would address units beyond the blocks, so it yields no fire.
    if (!is_force(force))
        return 0;
    int64_t sum = 0;
    const int first = force * UNITS_PER_FORCE;
    for (int v = first; v < first + UNITS_PER_FORCE; ++v) {
        // The status is the mission: the cheap test first, the same units in the same order.
        if (!reference && w.units[v].status != uint32_t(mission))
            continue;
        if (flies_mission_over(w, v, x, y, mission))
            sum += air_fire_of(w, v, x, y, mission);
    }
    // The total is divided once at the end, so small contributions are not rounded away one by
    // one: three aircraft with 4 each give 12 / 5, which is 2.
    return saturate(sum / 5);
}

int get_adjacent_reaction_strength(World& w, int force, int x, int y, int kind, bool reference)
{
    if (!is_force(force))
        return 0;
    int64_t sum = 0;
    // The reference path scans the whole force; the other looks through the neighbouring stacks.
    // Both apply reacts_next_to and add in index order, so a change to one has to be matched in
    // the other.
    if (reference) {
        const int first = force * UNITS_PER_FORCE;
        for (int v = first; v < first + UNITS_PER_FORCE; ++v)
            if (reacts_next_to(w, v, x, y))
                sum += reaction_of(w, v, kind);
        return saturate(sum);
    }
    int units[6 * 64];
    const int n = collect_adjacent_units(w, force, x, y, units);
    for (int i = 0; i < n; ++i)
        if (reacts_next_to(w, units[i], x, y))
            sum += reaction_of(w, units[i], kind);
    return saturate(sum);
}

int sum_adjacent_recon_strength(const World& w, int x, int y, int force)
{
    hex_pos nb[6];
    const int count = get_hex_neighbours_on_map(w, x, y, nb);
    // The hex itself is not added; its strength enters through get_reaction_screen_value instead.
    int64_t sum = 0;
    for (int i = 0; i < count; ++i)
        sum += sum_hex_recon_strength(w, nb[i].x, nb[i].y, force);
    return saturate(sum);
}

int get_reaction_screen_value(const World& w, int x, int y, int force)
{
    const int64_t v = sum_hex_recon_strength(w, x, y, force);
    int t = screen_factor(w, x, y);
    if (is_pm_turn(w, w.current_turn()))
        ++t;
    const int g = get_hex_ground_state(w, x, y);
    if (g == 2 || g == 4)
        ++t;
    // Half the recon strength is counted per point of the factor. A forest hex (6) on a PM turn
    // (7) with a recon strength of 50 gives 7 * 50 / 2 = 175.
    return saturate(t * v / 2);
}

int get_adjacent_mean_allowance(const World& w, int x, int y, int force)
{
    hex_pos nb[6];
    const int count = get_hex_neighbours_on_map(w, x, y, nb);
    int64_t sum = 0, n = 0;
    for (int i = 0; i < count; ++i) {
        // Ownership of the hex decides whether its stack counts; the units themselves are not
        // tested for their force.
        if (get_hex_owner(w, nb[i].x, nb[i].y) != force)
            continue;
        for (int v : walk_hex_stack(w, nb[i].x, nb[i].y)) {
            sum += get_unit_movement_allowance(w, v, 3);
            ++n;
        }
    }
    // Having no units to average gives 0, which also avoids a division by zero.
    return n ? saturate(sum / n) : 0;
}

int is_hex_held_by_other(const World& w, int x, int y, int force_filter, int unit)
{
    const hex_stack_units s = walk_hex_stack(w, x, y);
    if (s.count == 0)
        return 0;
    // The first unit speaks for the whole stack, so a hex is taken to hold one force at a time. A
    // filter of 3 accepts either force, while 0 and 1 accept their own.
    const int f = force_of(s.units[0]);
    if (!(force_filter == 3 || (force_filter == 0 && f == 0) || (force_filter == 1 && f == 1)))
        return 0;
    // The unit passed in does not count as an occupant, so a mover standing alone in the hex gives
    // 0.
    for (int v : s)
        if (v != unit)
            return 1;
    return 0;
}

void air_interdiction_strike(World& w, int unit, int x, int y, int movement_class)
{
    if (!is_unit_alive(w, unit, 0))
        return;
    const int force = force_of(unit);
    // The player is told before the losses are worked out, while the unit still exists.
    if (is_human_force(w, force))
        decisions().show_message_box(
            "AIR STRIKE!", std::string("Enemy aircraft|attack|") + std::string(field_text(w.units[unit].name)),
            "Continue", "", "", "");
    count_rule(rule_kind::air_strike);
    record_playback_event(w, PLAYBACK_AIRSTRIKE, uint32_t(unit), visibility_of(w, x, y), x, y, 0, 999, 999, 9, NO_UNIT);
    notify(PlaySound{"airplanes2", 0});
    notify(AnimateExplosion{x, y, gunfire_sound()});
    // Fire is the enemy's interdiction as a percentage of the defence: 30 against a defence of 59
    // gives 3000 / 60 = 50. The added 1 keeps a defence of 0 from dividing by zero.
    const int64_t fire = int64_t(sum_air_fire_on_hex(w, 1 - force, x, y, unit, AIR_MISSION_INTERDICTION)) * 100 /
                         (int64_t(get_unit_strength(w, unit, STRENGTH_DEFENSE, 2, 1)) + 1);
    apply_combat_losses(w, unit, saturate(fire), FIRE_KIND_BOMBARDMENT, 0);
    // The losses may have destroyed the unit, so this must be settled before its status is touched
    // below.
    if (!is_unit_alive(w, unit, 0)) {
        disaster_box(w, unit);
        return;
    }
    after_strike(w, unit, movement_class);
    // The loss rules may have changed the status; a unit travelling by sea gets its transport
    // status back, as it is still on the water.
    if (movement_class == MOVEMENT_CLASS_SEA_TRANSPORT && w.units[unit].status != UNIT_STATUS_SEA_TRANSPORT)
        w.units[unit].status = UNIT_STATUS_SEA_TRANSPORT;
}

int roll_air_interdiction(World& w, int unit, int movement_class, int kind, int x, int y)
{
    // These moves return before the random draw, so they leave the random sequence untouched. The
    // result in each case is whether the unit is still alive.
    if (kind == 0 ||
        !((movement_class >= MOVEMENT_CLASS_NEEDS_TRANSPORT && movement_class <= MOVEMENT_CLASS_MOTORIZED) ||
          movement_class == MOVEMENT_CLASS_RAIL))
        return is_unit_alive(w, unit, 0);
    const hex_cell* c = cell_at(w, x, y);
    if (!c)
        return is_unit_alive(w, unit, 0);
    int level = c->interdiction;
    // Movers off the rails face half the level, and a hex without a usable road halves it again:
    // 80 becomes 40, then 20, a chance of 20 in 100. A rail mover keeps the full level in the
    // first step. Level 0 can never strike, as the roll starts at 1.
    if (movement_class != MOVEMENT_CLASS_RAIL)
        level /= 2;
    if (!is_hex_any_road_usable(w, x, y))
        level /= 2;
    if (random_in_range(1, 100) <= level)
        air_interdiction_strike(w, unit, x, y, movement_class);
    return is_unit_alive(w, unit, 0);
}

int intercept_air_transport(World& w, int unit, int x, int y, bool reference)
{
    if (w.cease_fire || !is_unit_alive(w, unit, 0))
        return is_unit_alive(w, unit, 0);
    const int force = force_of(unit), enemy = 1 - force;
    // Both sums draw (proficiency rolls): the enemy's first, in statements of their own.
    const int64_t attackers = sum_air_engagement_strength(w, enemy, x, y);
    const int64_t defenders = sum_air_engagement_strength(w, force, x, y);
    // The chance in percent falls with the escort and with precipitation. Attackers 300 against
    // defenders 99 give 3000 / 100 = 30, and a precipitation of 2 cuts that to 10.
    const int64_t p = attackers * 10 / (defenders + 1) / (get_hex_precipitation(w, x, y) + 1);
    if (random_in_range(1, 100) <= p) {
        count_rule(rule_kind::interception);
        record_playback_event(w, PLAYBACK_INTERCEPT, uint32_t(unit), visibility_of(w, x, y), x, y, 0, 999, 999, 9,
                              NO_UNIT);
        notify(PlaySound{"airplanes2", 0});
        notify(AnimateExplosion{x, y, gunfire_sound()});
        const int64_t fire =
            int64_t(sum_air_fire_on_hex(w, enemy, x, y, unit, AIR_MISSION_AIR_SUPERIORITY, reference)) * 100 /
            (int64_t(get_unit_strength(w, unit, STRENGTH_DEFENSE, 3, 1)) + 1);
        // Losses are applied only after a successful roll, so a missed interception leaves the
        // enemy aircraft without the mission's supply and readiness cost.
        apply_combat_losses(w, unit, saturate(fire), FIRE_KIND_BOMBARDMENT, 0);
    }
    return is_unit_alive(w, unit, 0);
}

int reaction_fire(World& w, int unit, int movement_class, int kind, int x0, int y0, int x1, int y1, int cost,
                  int points_left, bool reference)
{
    // Every test up to the flag below returns 1 without a draw and without changing the unit, so a
    // move that cannot draw reaction fire leaves no trace.
    if (w.cease_fire || !w.game_options[OPTION_ACTIVE_DISENGAGEMENT] || !is_unit_alive(w, unit, 0))
        return 1;
    if (!((movement_class >= 0 && movement_class <= MOVEMENT_CLASS_MOTORIZED) || movement_class == MOVEMENT_CLASS_RAIL))
        return 1;
    unit_record& u = w.units[unit];
    if (is_special_forces_unit(w, unit) || is_naval_unit(w, unit) || is_air_unit(w, unit) ||
        u.status == UNIT_STATUS_ADVANCED)
        return 1;
    const int f = force_of(unit), e = 1 - f;
    const bool retreat = kind == 0;
    // h divides the engagement and the three fires further down, so a larger value means milder
    // losses. A computer force starts from its handicap: 4 gives 3.
    int64_t h = 1;
    if (is_force_computer_controlled(w, f))
        h = w.po_handicap / 2 + 1;
    // Doubles as a signal from the loss rules. It must be set before the losses are applied,
    // because finding it cleared afterwards is read as a rout.
    u.flags |= UNIT_FLAG_UNDER_REACTION_FIRE;
    const bool joins_own = is_hex_held_by_other(w, x1, y1, f, unit);
    if (joins_own && (is_hq_unit(w, unit) || is_bombarding_unit(w, unit)))
        return 1;
    // The support test comes first, so a support unit makes no proficiency roll. A retreated unit
    // that starts at 1, passes the roll and has emphasis 0 reaches 1 + 1 + 1 + 2 = 5.
    if (retreat) {
        if (!is_support_unit(w, unit) && random_in_range(1, 100) <= u.proficiency)
            ++h;
        if (u.status == UNIT_STATUS_RETREATED) {
            ++h;
            if (u.emphasis == 1)
                h += 1;
            else if (u.emphasis == 0)
                h += 2;
        }
    }
    // Reaction is provoked by leaving a hex next to the enemy; the hex being entered does not
    // matter for this test.
    if (!is_adjacent_to_side(w, x0, y0, e))
        return 1;
    // Another friendly unit staying behind covers the move, provided the new hex is out of the
    // enemy's reach or already held by friends.
    if (is_hex_held_by_other(w, x0, y0, f, unit) && (!is_adjacent_to_side(w, x1, y1, e) || joins_own))
        return 1;
    // Escape rolls.
    const int s = get_reaction_screen_value(w, x0, y0, f);
    const int r = sum_adjacent_recon_strength(w, x0, y0, e);
    const int a = get_unit_movement_allowance(w, unit, 3);
    const int m = get_adjacent_mean_allowance(w, x0, y0, e);
    // The enemy's roll is drawn before the mover's, each in its own statement, because the order
    // fixes which random number goes to whom. The mover must roll strictly higher, so a tie does
    // not let it escape.
    const int r1 = random_in_range(0, r);
    const int r2 = random_in_range(0, s);
    if (r2 > r1)
        return 1;
    // A unit faster than the mean of its neighbours has an even chance to slip away. Otherwise the
    // range is 0 to 0 and the test cannot succeed.
    if (random_in_range(0, a > m ? 1 : 0) == 1)
        return 1;
    // Engagement.
    const int64_t d = (int64_t(get_unit_strength(w, unit, STRENGTH_RECON, 0, 1)) + 100) *
                      get_unit_strength(w, unit, STRENGTH_DEFENSE, 1, 1) / 100;
    const int64_t q = get_adjacent_reaction_strength(w, e, x0, y0, 1, reference);
    // The movement lost grows with the cost of the step but stops at three times that cost. With q
    // 12, d 60, h 1 and cost 10 it is 1200 / 60 * 10 / 10 = 20; with q 90 it would be 150 and is
    // cut to 30.
    const int64_t l = std::min(q * 100 / std::max<int64_t>(1, d * h) * cost / 10, 3 * int64_t(cost));
    // A retreat counts as 1 without a draw. Otherwise the roll runs up to the movement lost, so a
    // loss no larger than the unit's full movement always passes.
    const int held = retreat || random_in_range(0, saturate(l)) <= u.movement_full ? 1 : 0;
    if (game_settings().program_mode == PROGRAM_MODE_GAME) {
        // No more is taken than the move still has, and using that up ends the move. Outside game
        // mode the movement and the acted flag are left alone here.
        const int64_t lost = std::min<int64_t>(l, points_left);
        u.movement_left = int(std::max<int64_t>(0, u.movement_left - lost));
        if (lost >= points_left)
            u.flags |= UNIT_FLAG_MOVE_DONE;
        u.flags |= UNIT_FLAG_ACTED;
    }
    // Fire.
    notify(AnimateExplosion{x0, y0, heavy_fire_sound()});
    reveal_unit_proficiency(w, unit);
    {
        // Each sum draws: one statement each, left operand first.
        int64_t p = int64_t(sum_air_fire_on_hex(w, e, x0, y0, unit, AIR_MISSION_COMBAT_SUPPORT, reference)) * 100;
        p += get_ground_support_fire(w, e, x0, y0, SUPPORT_UNCONDITIONAL, 1);
        // The mover's own air and ground support joins its defence in the divisor, next to d. The
        // enemy's sums come first and these follow, which fixes the order of the draws.
        int64_t o = sum_air_fire_on_hex(w, f, x0, y0, unit, AIR_MISSION_COMBAT_SUPPORT, reference);
        o += get_ground_support_fire(w, f, x0, y0, SUPPORT_UNCONDITIONAL, 1);
        apply_combat_losses(w, unit, saturate(std::min<int64_t>(p / std::max<int64_t>(1, (o + d + 1) * h) * 100, 100)),
                            FIRE_KIND_BOMBARDMENT, 0);
    }
    {
        // The fires follow one after another, each applying its losses before the next strength is
        // summed. The divisor is held at 1 or more, and the result is capped at 100.
        const int64_t q0 = get_adjacent_reaction_strength(w, e, x0, y0, 0, reference);
        apply_combat_losses(w, unit,
                            saturate(std::min<int64_t>(100 * q0 / std::max<int64_t>(1, (d + 1) * h) * 200, 100)),
                            FIRE_KIND_ANTI_ARMOR, 0);
    }
    {
        const int64_t q1 = get_adjacent_reaction_strength(w, e, x0, y0, 1, reference);
        apply_combat_losses(w, unit,
                            saturate(std::min<int64_t>(100 * q1 / std::max<int64_t>(1, (d + 1) * h) * 100, 100)),
                            FIRE_KIND_ANTI_PERSONNEL, 0);
    }
    // Outcome.
    if (!(u.flags & UNIT_FLAG_UNDER_REACTION_FIRE)) {
        // The loss rules turned the destruction into a rout: split, and the split-off part is lost.
        const int sub = divide_unit(w, unit, 1, 0);
        // The division may hand back the unit itself; the test keeps the survivor from being
        // eliminated in place of the split-off part.
        if (sub != unit && is_unit_alive(w, sub, 1)) {
            eliminate_unit(w, sub, 0);
            remove_unit_from_hex(w, sub);
        }
        return 0;
    }
    if (!is_unit_alive(w, unit, 0)) {
        // A destroyed unit must not keep the flag in its record.
        u.flags &= ~uint32_t(UNIT_FLAG_UNDER_REACTION_FIRE);
        disaster_box(w, unit);
        return 0;
    }
    after_strike(w, unit, movement_class);
    // A status still showing movement means the fire did not throw the unit off its course, so the
    // roll made above decides the result.
    if (u.status == UNIT_STATUS_MOVING || u.status == UNIT_STATUS_RAIL_TRANSPORT)
        return held;
    // A retreating ground unit whose status was changed by the fire becomes routed, yet the
    // retreat itself still goes through with 1.
    if (retreat) {
        if (is_ground_unit(w, unit))
            u.status = UNIT_STATUS_ROUTED;
        return 1;
    }
    // For an ordinary move, a changed status gives 0, except that a retreated unit keeps the
    // result of its roll.
    return u.status == UNIT_STATUS_RETREATED ? held : 0;
}
