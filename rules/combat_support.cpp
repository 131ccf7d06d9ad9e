// Combat support and the air campaign.
#include "rules/combat_support.h"

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

#include "rules/attack_orders.h"
#include "rules/command.h"
#include "rules/fog.h"
#include "rules/losses.h"
#include "rules/supply.h"
#include "world/calendar.h"
#include "world/geometry.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/services.h"
#include "world/stacks.h"
#include "world/strength.h"
#include "world/unit_types.h"

namespace {

// Adds up the fire that guns, headquarters and aircraft bring to a battle, lets aircraft and
// anti-air fire wear units down, and spreads interdiction over enemy land. The sums walk a force's
// unit slots or the stack in the battle hex. Many are more than reads: they can make proficiency
// known, spend supply, post messages, draw random numbers and cause losses, so the number and
// order of calls change the outcome. Aircraft joining a battle pass through resolve_air_defence,
// which itself calls the battle strength sums. run_air_campaign needs no battle and works on the
// whole map.
int force_of(int unit) { return unit / UNITS_PER_FORCE; }
bool is_force(int side) { return side == 0 || side == 1; }

// Totals are kept in 64 bits and clamped here, so an oversized one stops at the int limit instead
// of wrapping to a negative strength.
int saturate(int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

bool has_attack_status(const unit_record& u)
{
    return u.status == UNIT_STATUS_ATTACK || u.status == UNIT_STATUS_LIMITED_ATTACK ||
           u.status == UNIT_STATUS_ATOMIC_ATTACK;
}

bool aims_at(const unit_record& u, int x, int y) { return u.target_x == x && u.target_y == y; }

// Copies the battle's hex to x and y and answers whether it lies on the map. For a battle number
// out of range x and y stay unset, so callers must test the answer first.
bool battle_hex(const World& w, int battle, int& x, int& y)
{
    if (!is_in_range(battle, 0, BATTLE_COUNT - 1))
        return false;
    x = w.battles[battle].x;
    y = w.battles[battle].y;
    return cell_at(w, x, y) != nullptr;
}

void post_unit_line(const World& w, int unit, const char* what)
{
    notify(AddCombatMessage{format_text("%s %s.", get_unit_full_name(w, unit).c_str(), what).c_str()});
}

void post_force_line(const World& w, int force, const char* what)
{
    notify(AddCombatMessage{format_text("%s %s.", format_forces_name(w, force).c_str(), what).c_str()});
}

// The floor is 1, not 0: a unit with supply 3 that pays 5 is left with 1.
void spend_supply(unit_record& u, int n) { u.supply = clamp_int(u.supply - n, 1, 100); }

// Weather context 5, 6 or 7 of an air unit toward a hex.
int air_context(const World& w, int unit, int x, int y) { return 5 + get_precipitation_toward(w, unit, x, y); }

int air_to_air_strength(const World& w, int unit, int x, int y)
{
    return get_unit_strength(w, unit, STRENGTH_HIGH_AA, air_context(w, unit, x, y), 1);
}

bool is_ground_firer(const World& w, int unit, int x, int y)
{
    return is_bombarding_unit(w, unit) || is_hq_unit(w, unit) || can_coastal_artillery_fire_at(w, unit, x, y);
}

// Gains get rarer as proficiency grows: at 60 only rolls of 61 to 100 add a point, and at 100 no
// roll does.
void learning_roll(unit_record& u)
{
    if (u.proficiency < random_in_range(1, 100))
        u.proficiency = std::min(u.proficiency + 1, 100);
}

// Calls f for each slot of the force in rising order, in use or not, so the callbacks must sort
// out dead units themselves. A return inside a callback only moves on to the next slot.
template <class F>
void for_each_unit_of(int side, F&& f)
{
    const int first = first_unit_of_force(side);
    for (int v = first; v < first + UNITS_PER_FORCE; ++v)
        f(v);
}

}  // namespace

// Coordination 0 is the value that lets a unit help. In defence one such unit in the hex's stack
// is enough; in attack it must be a living unit of the supporter's own force with an attack or
// limited attack order on the hex. Atomic attacks do not count, and an unknown mode gives 0.
int can_support_battle(const World& w, int unit, int mode, int x, int y)
{
    if (!is_unit_alive(w, unit, 0))
        return 0;
    if (mode == SUPPORT_UNCONDITIONAL)
        return 1;
    if (mode == SUPPORT_DEFENCE) {
        for (int v : walk_hex_stack(w, x, y))
            if (get_command_coordination(w, v, unit) == 0)
                return 1;
        return 0;
    }
    if (mode == SUPPORT_ATTACK) {
        const int first = first_unit_of_force(force_of(unit));
        for (int v = first; v < first + UNITS_PER_FORCE; ++v) {
            const unit_record& u = w.units[v];
            if (is_unit_alive(w, v, 1) && (u.status == UNIT_STATUS_ATTACK || u.status == UNIT_STATUS_LIMITED_ATTACK) &&
                aims_at(u, x, y) && get_command_coordination(w, v, unit) == 0)
                return 1;
        }
    }
    return 0;
}

namespace {

// Whether a unit in use of each type fires in ground support at one hex: the
// answer of is_ground_firer depends on nothing else of the unit, and a unit not
// in use never fires. Learnt from the first unit in use of each type.
struct ground_firer_types {
    // -1 marks a type not learnt yet, 0 one that cannot fire and 1 one that can. The answers hold
    // for a single hex, so each sum starts with a fresh table.
    std::array<int8_t, UNIT_TYPE_COUNT> fires;
    ground_firer_types() { fires.fill(-1); }

    // False for a unit that is_ground_firer refuses.
    bool may_fire(const World& w, int unit, int x, int y)
    {
        const int t = get_unit_type(w, unit);
        // A type outside the table cannot be an index, so such a unit gets the direct test each
        // time.
        if (t < 0 || t >= UNIT_TYPE_COUNT)
            return is_ground_firer(w, unit, x, y);
        int8_t& f = fires[std::size_t(t)];
        if (f < 0) {
            const bool fire = is_ground_firer(w, unit, x, y);
            // A refusal is stored only from a unit in use. An empty slot of some type also answers
            // no, and storing that would shut out real guns of the same type in later slots.
            if (fire || is_unit_defined(w, unit))
                f = fire ? 1 : 0;
            return fire;
        }
        return f != 0;
    }
};

// The support fire of one side; `filter` passes over the units that cannot fire
// before the type tests, with the same units, sums and draws.
int ground_support_fire(World& w, int side, int x, int y, int mode, int round, bool filter)
{
    if (!is_force(side))
        return 0;
    // From this round number on the call is a check: fire is summed but no supply is spent.
    const bool check = round >= SUPPORT_CHECK_ROUND;
    int64_t sum = 0;
    ground_firer_types types;
    for_each_unit_of(side, [&](int v) {
        if (filter && !types.may_fire(w, v, x, y))
            return;
        // The filter answers for the type only, so the unit itself is still tested here. The
        // filter can save work but cannot let a unit in.
        if (!is_ground_firer(w, v, x, y) || !is_unit_alive(w, v, 1))
            return;
        unit_record& u = w.units[v];
        if (u.status == UNIT_STATUS_SEA_TRANSPORT)
            return;
        const bool in_hex = u.x == x && u.y == y;
        if (in_hex && get_passive_item_share(w, x, y) >= 90)
            return;
        const int d = get_effective_distance(w, x, y, u.x, u.y);
        if (d > get_unit_fire_range(w, v) || !can_support_battle(w, v, mode, x, y))
            return;
        // Also in a check: it may make the supporter's proficiency known.
        reveal_unit_proficiency(w, v);
        if (round == 0) {
            // A unit that targets the hex itself gets neither the move-done mark nor the support
            // message, but its fire is still added below.
            if (mode == SUPPORT_ATTACK && !aims_at(u, x, y)) {
                u.flags |= UNIT_FLAG_MOVE_DONE;
                post_unit_line(w, v, "supports the attack");
            } else if (mode == SUPPORT_DEFENCE && !in_hex) {
                post_unit_line(w, v, "supports the defense");
            }
        }
        // Strength is read before the supply is paid, so this round's cost cannot lower this
        // round's fire.
        sum += get_unit_strength(w, v, STRENGTH_BOMBARD, mode == SUPPORT_ATTACK ? 0 : 1, d);
        if (!check)
            spend_supply(u, 5);
    });
    return saturate(sum);
}

}  // namespace

int get_ground_support_fire(World& w, int side, int x, int y, int mode, int round)
{
    return ground_support_fire(w, side, x, y, mode, round, true);
}

// Runs the same sum with the type filter off, giving a result to compare with
// get_ground_support_fire.
int get_ground_support_fire_reference(World& w, int side, int x, int y, int mode, int round)
{
    return ground_support_fire(w, side, x, y, mode, round, false);
}

// Range alone admits a fortified air unit; unlike ground support, command coordination is not
// asked.
int get_air_support_fire(World& w, int side, int battle, int mode, int round)
{
    int bx, by;
    if (!is_force(side) || !battle_hex(w, battle, bx, by))
        return 0;
    const bool check = round >= SUPPORT_CHECK_ROUND;
    bool posted = false;
    int64_t sum = 0;
    for_each_unit_of(side, [&](int v) {
        if (w.units[v].status != UNIT_STATUS_FORTIFIED || !is_air_unit(w, v) || !is_unit_alive(w, v, 1))
            return;
        const int d = get_effective_distance(w, w.units[v].x, w.units[v].y, bx, by);
        if (d > get_unit_fire_range(w, v))
            return;
        reveal_unit_proficiency(w, v);  // also in a check
        if (round == 0) {
            if (mode == SUPPORT_ATTACK) {
                w.units[v].flags |= UNIT_FLAG_MOVE_DONE;
                post_unit_line(w, v, "supports the attack");
                posted = true;
            } else if (mode == SUPPORT_DEFENCE) {
                post_unit_line(w, v, "supports the defense");
                posted = true;
            }
        }
        // Runs before the strength is read, so the support counted is what remains after losses.
        // The mode doubles as the attacking argument: value 1 brings the defenders' anti-air fire,
        // other values the attackers'.
        if (!check)
            resolve_air_defence(w, v, battle, mode);
        sum += get_unit_strength(w, v, STRENGTH_BOMBARD, air_context(w, v, bx, by), d);
        if (!check) {
            unit_record& u = w.units[v];
            spend_supply(u, 5);
            u.readiness = clamp_int(u.readiness - 5, 33, 100);
        }
    });
    // Reported once after the loop, however many aircraft gave support; posted is set only in
    // round 0.
    if (posted)
        report_air_escorts(w, battle, side, 0);
    return saturate(sum);
}

// Bombers with an attack order go first and face air defence, then ground firers add their share.
// The ground pass asks only for the target hex, not for an attack status. Round 0 ends the
// movement of each unit that takes part.
int get_bombardment_fire(World& w, int battle, int side, int round)
{
    int bx, by;
    if (!is_force(side) || !battle_hex(w, battle, bx, by))
        return 0;
    int64_t sum = 0;
    bool posted = false;
    // Over deep water the bombers' weather context moves from 5, 6 or 7 to 8, 9 or 10.
    const int water = is_hex_deep_water(w, bx, by) ? 3 : 0;
    for_each_unit_of(side, [&](int v) {
        if (!is_unit_alive(w, v, 1) || !can_air_unit_bomb(w, v) || !has_attack_status(w.units[v]) ||
            !aims_at(w.units[v], bx, by))
            return;
        if (round == 0) {
            reveal_unit_proficiency(w, v);
            w.units[v].flags |= UNIT_FLAG_MOVE_DONE;
            w.units[v].movement_left = 0;
            post_unit_line(w, v, "bombards the target");
            posted = true;
        }
        // Also in the check: the bombers meet the air defence.
        resolve_air_defence(w, v, battle, 1);
        const unit_record& u = w.units[v];
        sum += get_unit_strength(w, v, STRENGTH_BOMBARD, air_context(w, v, bx, by) + water,
                                 get_effective_distance(w, u.x, u.y, bx, by));
        if (round < BOMBARDMENT_CHECK_ROUND)
            spend_supply(w.units[v], 10);
    });
    if (posted)
        report_air_escorts(w, battle, side, 1);
    for_each_unit_of(side, [&](int v) {
        if (!is_unit_alive(w, v, 1) || !is_ground_firer(w, v, bx, by) || !aims_at(w.units[v], bx, by))
            return;
        unit_record& u = w.units[v];
        if (round == 0) {
            reveal_unit_proficiency(w, v);
            u.flags |= UNIT_FLAG_MOVE_DONE;
            u.movement_left = 0;
            post_unit_line(w, v, "bombards the target");
        }
        int64_t s = get_unit_strength(w, v, STRENGTH_BOMBARD, 0, get_effective_distance(w, u.x, u.y, bx, by));
        // Firing from a hex that overlooks the target adds half, rounded down: 41 becomes 61.
        if (overlooks_adjacent_hex(w, u.x, u.y, bx, by))
            s = s * 3 / 2;
        sum += s;
        if (round < BOMBARDMENT_CHECK_ROUND)
            spend_supply(u, 10);
    });
    return saturate(sum);
}

// Counts the neighbouring hexes that hold attackers, not the units: three units in two hexes give
// 2. The result is at least 1, even without a valid battle hex, because resolve_air_defence
// divides by it.
int count_attack_directions(const World& w, int battle)
{
    int bx, by;
    if (!battle_hex(w, battle, bx, by))
        return 1;
    const int attacker = 1 - get_hex_owner(w, bx, by);
    const auto neighbours = get_hex_neighbours(bx, by);
    bool taken[6] = {};
    for_each_unit_of(attacker, [&](int v) {
        const unit_record& u = w.units[v];
        if (!has_attack_status(u) || !aims_at(u, bx, by) || !is_unit_alive(w, v, 1))
            return;
        for (int i = 0; i < 6; ++i)
            if (neighbours[i] == hex_pos{u.x, u.y})
                taken[i] = true;
    });
    return std::max(1, int(std::count(taken, taken + 6, true)));
}

int can_air_unit_engage_at(const World& w, int unit, int x, int y)
{
    if (!is_unit_alive(w, unit, 1))
        return 0;
    const unit_record& u = w.units[unit];
    // Without a location the range test falls away, and only the anti-air strength and the
    // entrenched status count.
    if (x == NO_LOCATION)
        return has_air_unit_aa_strength(w, unit) && u.status == UNIT_STATUS_ENTRENCHED;
    if (has_air_unit_aa_strength(w, unit) && u.status == UNIT_STATUS_ENTRENCHED &&
        get_effective_distance(w, u.x, u.y, x, y) <= get_unit_fire_range(w, unit))
        return 1;
    // Once the force's air shock reaches the threshold, fighters based in the hex itself may
    // engage whatever their status.
    return is_fighter_air_unit(w, unit) && w.air_shock[force_of(unit)] >= AIR_SHOCK_HOME_DEFENCE && u.x == x &&
           u.y == y;
}

int get_air_engagement_strength(World& w, int unit, int x, int y)
{
    reveal_unit_proficiency(w, unit);
    return air_to_air_strength(w, unit, x, y);
}

int sum_air_engagement_strength(World& w, int side, int x, int y)
{
    if (!is_force(side))
        return 0;
    int64_t sum = 0;
    for_each_unit_of(side, [&](int v) {
        if (can_air_unit_engage_at(w, v, x, y))
            sum += get_air_engagement_strength(w, v, x, y);
    });
    return saturate(sum);
}

// Both sides' fire is worked out before any loss is applied, so neither gains from striking first.
// The loops ask again who can engage, so a unit destroyed meanwhile drops out.
void resolve_air_engagement(World& w, int unit, int x, int y)
{
    if (!is_unit_alive(w, unit, 0))
        return;
    const int side = force_of(unit);
    reveal_unit_proficiency(w, unit);
    const bool qualifies = can_air_unit_engage_at(w, unit, x, y);
    int64_t own = sum_air_engagement_strength(w, side, x, y);
    // A unit that cannot engage here still defends itself, with a quarter of its air-to-air
    // strength.
    if (!qualifies)
        own += air_to_air_strength(w, unit, x, y) / 4;
    const int64_t enemy = sum_air_engagement_strength(w, 1 - side, x, y);
    // The added 1 avoids a division by zero. With own 300 and enemy 100, the own side takes 5000 /
    // 301 = 16 and the enemy 15000 / 101 = 148.
    const int on_own = saturate(enemy * 50 / (own + 1));
    const int on_enemy = saturate(own * 50 / (enemy + 1));
    for_each_unit_of(side, [&](int v) {
        if (can_air_unit_engage_at(w, v, x, y))
            apply_combat_losses(w, v, on_own, FIRE_KIND_AIR_COMBAT, 1);
    });
    for_each_unit_of(1 - side, [&](int v) {
        if (can_air_unit_engage_at(w, v, x, y))
            apply_combat_losses(w, v, on_enemy, FIRE_KIND_AIR_COMBAT, 1);
    });
    // A qualifying unit was already hit in the loop over its side; only one outside that loop
    // takes its losses here.
    if (!qualifies)
        apply_combat_losses(w, unit, on_own, FIRE_KIND_AIR_COMBAT, 1);
}

// Air combat comes first, then low and high anti-air fire. The attack sum used in the second
// branch calls back here for attacking aircraft with attacking set to 1; that branch reads the
// defence sum, which skips aircraft, so the recursion ends there.
void resolve_air_defence(World& w, int unit, int battle, int attacking)
{
    int bx, by;
    if (!battle_hex(w, battle, bx, by))
        return;
    resolve_air_engagement(w, unit, bx, by);
    // Taken after the air combat and used for both anti-air shots. The 1 keeps the divisor above
    // zero: anti-air strength 200 against defence 40 gives 1000 / 41 = 24.
    const int64_t G = int64_t(get_unit_strength(w, unit, STRENGTH_DEFENSE, 0, 0)) + 1;
    if (attacking == 1) {
        apply_combat_losses(w, unit, saturate(get_battle_defence_strength(w, battle, 3, 0, 0) * int64_t(5) / G),
                            FIRE_KIND_LOW_ANTI_AIR, 1);
        apply_combat_losses(w, unit, saturate(get_battle_defence_strength(w, battle, 2, 0, 0) * int64_t(5) / G),
                            FIRE_KIND_HIGH_ANTI_AIR, 1);
    } else {
        // The attackers' anti-air fire is divided among their directions: with 200 against 40 and
        // two directions it is 1000 / 82 = 12.
        const int64_t dirs = count_attack_directions(w, battle);
        apply_combat_losses(w, unit, saturate(get_battle_attack_strength(w, battle, 3, 0, 0) * int64_t(5) / (dirs * G)),
                            FIRE_KIND_LOW_ANTI_AIR, 1);
        apply_combat_losses(w, unit, saturate(get_battle_attack_strength(w, battle, 2, 0, 0) * int64_t(5) / (dirs * G)),
                            FIRE_KIND_HIGH_ANTI_AIR, 1);
    }
}

void report_air_escorts(World& w, int battle, int side, int)
{
    int bx, by;
    if (!is_force(side) || !battle_hex(w, battle, bx, by))
        return;
    for_each_unit_of(side, [&](int v) {
        if (can_air_unit_engage_at(w, v, bx, by))
            post_unit_line(w, v, "escorts");
    });
    for_each_unit_of(1 - side, [&](int v) {
        if (can_air_unit_engage_at(w, v, bx, by))
            post_unit_line(w, v, "intercepts");
    });
}

namespace {

// The side's air units alive on the map on an air mission: Air Superiority adds its
// high-altitude anti-air strength, the two other missions a quarter of it. `counted` sees
// each unit before its strength is read.
template <class Counted>
int sum_air_superiority(const World& w, int side, Counted&& counted)
{
    if (!is_force(side))
        return 0;
    int64_t sum = 0;
    for_each_unit_of(side, [&](int v) {
        if (!is_unit_alive(w, v, 1) || !is_air_unit(w, v))
            return;
        const uint32_t s = w.units[v].status;
        if (s != UNIT_STATUS_ENTRENCHED && s != UNIT_STATUS_DEFENDING && s != UNIT_STATUS_FORTIFIED)
            return;
        counted(v);
        const int a = get_unit_strength(w, v, STRENGTH_HIGH_AA, 5 + get_precipitation_toward(w, v, 999, 999), 1);
        sum += s == UNIT_STATUS_ENTRENCHED ? a : a / 4;
    });
    return saturate(sum);
}

}  // namespace

int get_air_superiority_strength(World& w, int side)
{
    return sum_air_superiority(w, side, [&](int v) { reveal_unit_proficiency(w, v); });
}

// Gives the same sum as get_air_superiority_strength on a const world, without making proficiency
// known.
int peek_air_superiority_strength(const World& w, int side)
{
    return sum_air_superiority(w, side, [](int) {});
}

// Works in two passes because each hex's share depends on how many hexes qualify: the first weighs
// and counts them, the second hands out the levels. whole_map only widens the search; the range
// test still applies, so hexes and draws stay the same.
void interdict_hexes(World& w, int unit, bool whole_map)
{
    if (!is_unit_alive(w, unit, 1))
        return;
    const unit_record& u = w.units[unit];
    const int enemy = 1 - force_of(unit);
    const int R = get_unit_fire_range(w, unit);
    const int64_t K = km_per_hex_squared(w);
    // Effective distance is at least the column and the row difference, so every hex
    // within R lies in the box.
    int x0 = 0, x1 = w.map_max_x, y0 = 0, y1 = w.map_max_y;
    if (!whole_map) {
        x0 = std::max(0, u.x - R);
        x1 = std::min(w.map_max_x, u.x + R);
        y0 = std::max(0, u.y - R);
        y1 = std::min(w.map_max_y, u.y + R);
    }
    if (x1 < x0 || y1 < y0)
        return;
    const int rows = y1 - y0 + 1;
    // One weight per hex of the box, column after column; -1 marks a hex that is not enemy land in
    // range.
    std::vector<int> weight(std::size_t(x1 - x0 + 1) * std::size_t(rows), -1);
    int64_t n = 0;
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y) {
            if (!is_hex_land(w, x, y) || get_hex_owner(w, x, y) != enemy ||
                get_effective_distance(w, u.x, u.y, x, y) > R)
                continue;
            weight[std::size_t(x - x0) * std::size_t(rows) + std::size_t(y - y0)] =
                get_unit_strength(w, unit, STRENGTH_BOMBARD, air_context(w, unit, x, y), 1);
            ++n;
        }
    if (n == 0)
        return;
    const int64_t nk = n * K;
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y) {
            const int wt = weight[std::size_t(x - x0) * std::size_t(rows) + std::size_t(y - y0)];
            // Skipped before the roll, so a hex without weight uses up no random draw.
            if (wt <= 0)
                continue;
            // The fraction lost in the division becomes a chance of one more level. With weight 60
            // and nk 5000, 12000 / 5000 gives 2, and the rest of 2000 gives about a 40 percent
            // chance of 3.
            int64_t a = int64_t(wt) * 200 / nk;
            const int64_t rest = int64_t(wt) * 200 % nk;
            if (random_in_range(0, saturate(nk)) < rest)
                ++a;
            hex_cell& c = w.map_hexes[hex_index(x, y)];
            c.interdiction = uint8_t(std::clamp<int64_t>(c.interdiction + a, 0, INTERDICTION_MAX));
        }
}

// The order matters: strengths of both sides, clearing of old levels, then for each side losses,
// interdiction by the survivors and the average for the theater.
void run_air_campaign(World& w)
{
    if (w.strength_display_scale < 1)
        update_strength_scale(w);
    int AS[FORCE_COUNT];
    for (int s = 0; s < FORCE_COUNT; ++s) {
        w.aircraft_lost[s] = 0;
        // Both strengths are taken before any losses, so the side handled second is not judged
        // against an already weakened enemy.
        AS[s] = get_air_superiority_strength(w, s);
    }
    // A cease-fire still resets the aircraft losses and reads the strengths, but it leaves the hex
    // levels as they were and zeroes only the theater figures.
    if (w.cease_fire) {
        w.theater_interdiction[0] = w.theater_interdiction[1] = 0;
        return;
    }
    // interdict_hexes adds to the level already in a hex, so without this the last campaign's
    // levels would pile up.
    for (int x = 0; x <= w.map_max_x; ++x)
        for (int y = 0; y <= w.map_max_y; ++y)
            w.map_hexes[hex_index(x, y)].interdiction = 0;
    for (int s = 0; s < FORCE_COUNT; ++s) {
        const int o = 1 - s;
        // Strengths of 100 against 300 expose the weaker side to 30000 / 101 = 297 and the
        // stronger to 10000 / 301 = 33.
        const int fire = saturate(int64_t(AS[o]) * 100 / (int64_t(AS[s]) + 1));
        for_each_unit_of(s, [&](int v) {
            if (!is_unit_alive(w, v, 1) || !is_air_unit(w, v))
                return;
            const uint32_t st = w.units[v].status;
            if (st != UNIT_STATUS_DEFENDING && st != UNIT_STATUS_ENTRENCHED && st != UNIT_STATUS_FORTIFIED)
                return;
            apply_combat_losses(w, v, fire, FIRE_KIND_AIR_COMBAT, 1);
            // Asked again because the losses just applied may have destroyed the unit or changed
            // its status.
            if (is_unit_alive(w, v, 1) && w.units[v].status == UNIT_STATUS_DEFENDING)
                interdict_hexes(w, v);
        });
        // The average over the enemy land hexes that were interdicted.
        int64_t sum = 0, n = 0;
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y) {
                const int level = w.map_hexes[hex_index(x, y)].interdiction;
                // Both sides share one level per hex; the owner tells them apart, since a side
                // interdicts only enemy land.
                if (level > 0 && is_hex_land(w, x, y) && get_hex_owner(w, x, y) == o) {
                    sum += level;
                    ++n;
                }
            }
        // Adding n / 2 rounds to the nearest whole: levels 3 and 4 give (7 + 1) / 2 = 4. With no
        // interdicted hex the figure is 0.
        w.theater_interdiction[s] = n ? int(std::clamp<int64_t>((sum + n / 2) / n, 1, INTERDICTION_MAX)) : 0;
    }
}

// Asking for anti-armor strength is the call that charges the defenders: it rolls for learning,
// posts the messages and takes 10 supply, and a repeated call charges again.
int get_battle_defence_strength(World& w, int battle, int kind, int round, int ground_only)
{
    int bx, by;
    if (!battle_hex(w, battle, bx, by))
        return 0;
    const bool water = is_hex_deep_water(w, bx, by);
    // In later rounds only the top unit posts, so the message appears once at most, not once per
    // defender.
    const int top = get_hex_top_unit(w, bx, by);
    int64_t sum = 0;
    for (int v : walk_hex_stack(w, bx, by)) {
        if (ground_only == 1 && !is_ground_unit(w, v))
            continue;
        reveal_unit_proficiency(w, v);
        if (is_air_unit(w, v))
            continue;
        // Over deep water a ground unit counts as a bare 1 in defense strength and 0 in the other
        // kinds.
        if (is_ground_unit(w, v) && water) {
            sum += kind == STRENGTH_DEFENSE;
        } else {
            const int64_t s = get_unit_strength(w, v, kind, STRENGTH_CONTEXT_DEFENDING, 0);
            sum += s;
            // Recon adds a percentage in the opening round only: strength 200 with recon 15 brings
            // 30 more.
            if (round == 0 && (kind == STRENGTH_ANTI_ARMOR || kind == STRENGTH_ANTI_PERSONNEL))
                sum += s * get_unit_strength(w, v, STRENGTH_RECON, 0, 0) / 100;
        }
        if (kind == STRENGTH_ANTI_ARMOR) {
            unit_record& u = w.units[v];
            learning_roll(u);
            notify(RefreshUnitPanelFor{v});
            if (round == 0)
                post_unit_line(w, v, "defends");
            else if (v == top)
                post_force_line(w, force_of(v), "continue defense");
            spend_supply(u, 10);
        }
    }
    return saturate(sum);
}

// The attackers come from current_force, while count_attack_directions derives them from the hex
// owner, so current_force must be the side opposing that owner for the two to agree.
int get_battle_attack_strength(World& w, int battle, int kind, int round, int adjacent_only)
{
    int bx, by;
    if (!battle_hex(w, battle, bx, by) || !is_force(w.current_force))
        return 0;
    int64_t sum = 0;
    bool continued = false, air_counted = false;
    for_each_unit_of(w.current_force, [&](int v) {
        if (!has_attack_status(w.units[v]) || !aims_at(w.units[v], bx, by) || !is_unit_alive(w, v, 1))
            return;
        reveal_unit_proficiency(w, v);
        // Comes after the reveal, so an attacker left out for distance still has its proficiency
        // made known.
        if (adjacent_only == 1 && !is_hex_adjacent(bx, by, w.units[v].x, w.units[v].y))
            return;
        const int d = get_effective_distance(w, bx, by, w.units[v].x, w.units[v].y);
        const bool air = is_air_unit(w, v);
        if (air) {
            // Each call sends attacking aircraft through air defence again, whatever kind is asked
            // for, and the strength read next already reflects the losses.
            resolve_air_defence(w, v, battle, 1);
            sum += get_unit_strength(w, v, kind, air_context(w, v, bx, by), d);
        } else {
            const int64_t s = get_unit_strength(w, v, kind, STRENGTH_CONTEXT_FROM_WATER, d);
            // A limited attack halves the unit's base strength, but the recon bonus below works on
            // the full value: strength 100 with recon 20 gives 50 + 20 = 70.
            sum += w.units[v].status == UNIT_STATUS_LIMITED_ATTACK ? s / 2 : s;
            if (round == 0 && (kind == STRENGTH_ANTI_ARMOR || kind == STRENGTH_ANTI_PERSONNEL))
                sum += s * get_unit_strength(w, v, STRENGTH_RECON, 0, d) / 100;
        }
        // As in defence, only the anti-armor call trains, reports and charges the units.
        if (kind == STRENGTH_ANTI_ARMOR) {
            unit_record& u = w.units[v];
            u.flags |= UNIT_FLAG_GAVE_SUPPORT;
            learning_roll(u);
            notify(RefreshUnitPanelFor{v});
            if (round == 0) {
                post_unit_line(w, v, "attacks");
            } else if (!continued) {
                // Speaks for the whole force, so the first attacker counted posts it and continued
                // holds back the rest.
                post_force_line(w, w.current_force, "continue attack");
                continued = true;
            }
            spend_supply(u, 10);
            air_counted = air_counted || air;
            if (air_counted)
                report_air_escorts(w, battle, w.current_force, 1);
        }
    });
    return saturate(sum);
}
