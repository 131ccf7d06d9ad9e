// Combat losses.
#include "rules/losses.h"

#include <algorithm>
#include <climits>

#include "rules/attack_orders.h"
#include "rules/divide.h"
#include "rules/effectiveness.h"
#include "rules/step_cost.h"
#include "world/equipment.h"
#include "world/geometry.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/playback.h"
#include "world/services.h"
#include "world/stacks.h"
#include "world/unit_types.h"

namespace {

// The unsigned bound is tested first, so a type beyond the table is rejected before the cast to
// int could make it negative.
bool valid_type(uint32_t type) { return type < uint32_t(EQUIPMENT_TYPE_COUNT) && is_equipment_type_valid(int(type)); }

int force_of(int unit) { return unit / UNITS_PER_FORCE; }
int other_force(int unit) { return 1 - force_of(unit); }

void add_to_pool(World& w, int force, uint32_t type, int64_t n)
{
    // Pools are indexed by type only for a valid type.
    if (!valid_type(type) || n <= 0)
        return;
    // The sum is formed in 64 bits and capped at INT32_MAX, so a full pool stays full instead of
    // wrapping to a negative number.
    int32_t& on_hand = w.replacements[force][type].on_hand;
    on_hand = int32_t(std::min<int64_t>(int64_t(on_hand) + n, INT32_MAX));
}

void post_unit_line(const World& w, int unit, const char* what)
{
    notify(AddCombatMessage{format_text("%s %s.", get_unit_full_name(w, unit).c_str(), what).c_str()});
}

// The playback entry, the "evaporates" line and status 18 of a unit that has gone;
// then it leaves its hex, so that no dead unit hides the units below it.
void evaporate_unit(World& w, int unit)
{
    unit_record& u = w.units[unit];
    if (const hex_cell* c = cell_at(w, u.x, u.y)) {
        const int vis = c->visibility & 0x0f;
        record_playback_event(w, PLAYBACK_EVAPORATE, uint32_t(unit), vis, u.x, u.y, vis, u.x, u.y, 99,
                              uint32_t(u.next_in_hex));
    }
    post_unit_line(w, unit, "evaporates");
    // Only the status changes here. The callers unlink the unit afterwards, eliminate_unit
    // directly and apply_combat_losses through unlink_dead.
    u.status = UNIT_STATUS_ELIMINATED;
}

void unlink_dead(World& w, int unit)
{
    if (!is_unit_alive(w, unit, 0))
        remove_unit_from_hex(w, unit);
}

bool is_ship_or_aircraft(uint32_t flags) { return flags & (EQUIPMENT_FLAGS_SHIP | EQUIPMENT_FLAGS_AIRCRAFT); }

// The per-item chance of a slot of the given flags.
int item_chance(uint32_t flags, int L, int kind, bool exposed, bool chemicals)
{
    const bool armored = flags & EQUIPMENT_FLAG_ARMORED;
    if (flags & EQUIPMENT_FLAGS_AIRCRAFT) {
        // For aircraft the kind of fire decides alone, without the reductions for inactive or
        // armored items. High anti-air fire at L = 80 gives 80 against a high aircraft and 8
        // against others. Bombardment falls under the default and gives 0.
        switch (kind) {
        case FIRE_KIND_AIR_COMBAT: return L;
        case FIRE_KIND_LOW_ANTI_AIR: return (flags & EQUIPMENT_FLAG_AIRCRAFT_LOW) ? L : 0;
        case FIRE_KIND_HIGH_ANTI_AIR: return (flags & EQUIPMENT_FLAG_AIRCRAFT_HIGH) ? L : L / 10;
        default: return 0;
        }
    }
    int c = L;
    // An inactive item of a unit that is not exposed is hit at a tenth of the chance, except by
    // bombardment: L = 80 gives c = 8, and L below 10 gives 0.
    if (!(flags & EQUIPMENT_FLAG_ACTIVE) && kind != FIRE_KIND_BOMBARDMENT && !exposed)
        c = L / 10;
    // The armored cases against anti-personnel fire and bombardment start again from L, not c, so
    // the tenth for inactive items is not applied on top. At L = 100 they give 5 and 10, or 20 for
    // bombardment with chemicals.
    switch (kind) {
    case FIRE_KIND_ANTI_ARMOR: return armored ? c : 0;
    case FIRE_KIND_ANTI_PERSONNEL: return armored ? L / 20 : c;
    case FIRE_KIND_BOMBARDMENT: return armored ? (chemicals ? L / 5 : L / 10) : c;
    default: return c;
    }
}

bool any_items(const unit_record& u)
{
    for (const equipment_slot& s : u.equipment)
        if (s.count)
            return true;
    return false;
}

}  // namespace

int64_t isqrt64(int64_t v)
{
    if (v <= 0)
        return 0;
    // The floating-point root is only a first estimate, because a double cannot hold every 64-bit
    // value exactly. The two loops move it down or up to the true floor. They compare r with v / r
    // because r * r could overflow. For v = 99 the estimate 9 stays, since 10 is more than 99 / 10
    // = 9.
    int64_t r = int64_t(__builtin_sqrt(double(v)));
    while (r > 0 && r > v / r)
        --r;
    while ((r + 1) <= v / (r + 1))
        ++r;
    return r;
}

void eliminate_unit(World& w, int unit, int keep_items)
{
    // A second call for a dead unit does nothing, so its items cannot reach the pool twice.
    if (!is_unit_alive(w, unit, 0))
        return;
    unit_record& u = w.units[unit];
    if (is_ground_unit(w, unit) && !(u.flags & UNIT_FLAG_SUPPLIED))
        keep_items = 1;
    // The playback entry reads the unit's hex and its next_in_hex link, so it is recorded while
    // the unit is still in the stack.
    evaporate_unit(w, unit);
    const int force = force_of(unit);
    for (equipment_slot& s : u.equipment) {
        if (s.count == 0)
            continue;
        if (valid_type(s.type))
            notify(AddBattleLoss{force, int(s.type), int(s.count), BATTLE_LOSS_LOST});
        if (!keep_items)
            add_to_pool(w, force, s.type, s.count);
        s.count = 0;
    }
    remove_unit_from_hex(w, unit);
}

int is_unit_exposed(const World& w, int unit)
{
    if (!is_unit_alive(w, unit, 1) || is_air_unit(w, unit))
        return 0;
    const unit_record& u = w.units[unit];
    // A density below 10 exposes the unit by itself, whatever its engagements.
    if (get_stacking_density(w, u.x, u.y, NO_UNIT, 0) < 10)
        return 1;
    // Engaged across two hexsides that are neither equal nor adjacent.
    static constexpr uint32_t opposite[6][2] = {
        {UNIT_FLAG_ENGAGED_N, UNIT_FLAG_ENGAGED_SE | UNIT_FLAG_ENGAGED_S | UNIT_FLAG_ENGAGED_SW},
        {UNIT_FLAG_ENGAGED_NE, UNIT_FLAG_ENGAGED_S | UNIT_FLAG_ENGAGED_SW | UNIT_FLAG_ENGAGED_NW},
        {UNIT_FLAG_ENGAGED_SE, UNIT_FLAG_ENGAGED_NW | UNIT_FLAG_ENGAGED_N | UNIT_FLAG_ENGAGED_SW},
        {UNIT_FLAG_ENGAGED_S, UNIT_FLAG_ENGAGED_N | UNIT_FLAG_ENGAGED_NE | UNIT_FLAG_ENGAGED_NW},
        {UNIT_FLAG_ENGAGED_SW, UNIT_FLAG_ENGAGED_NE | UNIT_FLAG_ENGAGED_N | UNIT_FLAG_ENGAGED_SE},
        {UNIT_FLAG_ENGAGED_NW, UNIT_FLAG_ENGAGED_SE | UNIT_FLAG_ENGAGED_NE | UNIT_FLAG_ENGAGED_S},
    };
    // Engaged N and S matches the first row and gives 1. Engaged N and NE matches no row, because
    // neighbouring hexsides are not paired.
    for (const auto& pair : opposite)
        if ((u.flags & pair[0]) && (u.flags & pair[1]))
            return 1;
    return 0;
}

int get_passive_item_share(const World& w, int x, int y)
{
    const int top = get_hex_top_unit(w, x, y);
    if (!is_unit_alive(w, top, 0) || !is_ground_unit(w, top))
        return 0;
    int64_t active = 0, passive = 0;
    for (int v : walk_hex_stack(w, x, y))
        for (const equipment_slot& s : w.units[v].equipment) {
            if (s.count == 0)
                continue;
            if (valid_type(s.type) && (equipment_flags(s.type) & EQUIPMENT_FLAG_ACTIVE))
                active += s.count;
            else
                passive += s.count;
        }
    if (active + passive == 0)
        return 0;
    // The share is cut to a whole percent: 10 passive and 1 active item give 90, which does not
    // pass the "> 90" test in apply_combat_losses.
    return int(passive * 100 / (passive + active));
}

// Runs in stages that feed each other: the fire and the density of the hex give the loss level L,
// each item rolls against a chance made from L, the share lost gives P, and P drives the break
// check and the readiness drop. A unit can die in the middle, so the later stages test for that
// again.
void apply_combat_losses(World& w, int unit, int fire, int kind, int in_combat)
{
    if (!is_unit_alive(w, unit, 1))
        return;
    unit_record& u = w.units[unit];
    const int force = force_of(unit);
    const int enemy = other_force(unit);

    // UNIT_FLAG_IN_BATTLE marks a unit whose strength is already in the engaged tally, so repeated
    // fire does not count it again. This stands before the test for zero fire, so a unit that
    // takes no fire is still tallied.
    if (w.resolving_assaults == 1 && !(u.flags & UNIT_FLAG_IN_BATTLE)) {
        u.flags |= UNIT_FLAG_IN_BATTLE | UNIT_FLAG_ENEMY_CONTACT;
        for (const equipment_slot& s : u.equipment)
            if (s.count && valid_type(s.type))
                notify(AddBattleLoss{force, int(s.type), int(s.count), BATTLE_LOSS_ENGAGED});
    }
    if (fire <= 0)
        return;

    GameSettings& tuning = game_settings();
    // The status before the fire is kept for the transport rules at the end, since a break
    // overwrites u.status.
    const uint32_t s0 = u.status;
    const bool exposed = is_unit_exposed(w, unit);

    // The divider is forced to 10 before every use: the hidden command that sets it
    // has no effect on losses, by design.
    tuning.ATTRITION_DIVIDER = 10;
    const int64_t density = get_stacking_density(w, u.x, u.y, unit, 100);
    const int64_t B = isqrt64(density * int64_t(fire)) / tuning.ATTRITION_DIVIDER;
    // A density of 100 and fire of 400 give a root of 200 and B = 20, so L falls between 15 and
    // 25. The lower clamp means that even the weakest positive fire leaves L at 1.
    int L = int(std::clamp<int64_t>(B - B / 4 + random_in_range(0, int(std::min<int64_t>(B / 2, INT32_MAX))), 1, 1000));

    const bool naval = is_naval_unit(w, unit);
    const bool air = is_air_unit(w, unit);
    const bool chemicals = w.chemicals_allowed[enemy] != 0;
    // The factor comes after the clamp, so L can reach 3000 for a naval unit. A chance of 100 or
    // more simply hits every item.
    if (naval)
        L *= 3;
    else if (is_ground_unit(w, unit) && chemicals)
        w.chemicals_used[enemy] = 1;

    // R is the span of the break roll. With P + A = 25 an air unit is put to the test in 25 of 200
    // cases, another unit in 25 of 50.
    const int R = air ? 200 : 50;
    // item_chance gives aircraft 0 for bombardment, so on an air unit that is not over deep water
    // the fire is counted as air combat instead.
    if (air && kind == FIRE_KIND_BOMBARDMENT && !is_hex_deep_water(w, u.x, u.y))
        kind = FIRE_KIND_AIR_COMBAT;

    int64_t authorized = 0, before = 0, lost = 0, remaining = 0;
    for (equipment_slot& s : u.equipment) {
        if (s.count == 0)
            continue;
        authorized += s.authorized;
        before += s.count;
        const uint32_t flags = valid_type(s.type) ? equipment_flags(s.type) : 0;
        const int C = item_chance(flags, L, kind, exposed, chemicals);
        // The loop lowers s.count, so the starting count is kept to give each item exactly one
        // roll.
        const uint32_t items = s.count;
        for (uint32_t i = 0; i < items; ++i) {
            if (random_in_range(1, 100) > C)
                continue;
            --s.count;
            // Half of the lost ships and aircraft return to the pool whatever the supply. Other
            // items return in a quarter of the cases, and only from a supplied unit.
            if (is_ship_or_aircraft(flags)) {
                if (random_in_range(1, 100) > 50)
                    add_to_pool(w, force, s.type, 1);
            } else if ((u.flags & UNIT_FLAG_SUPPLIED) && random_in_range(1, 100) > 75) {
                add_to_pool(w, force, s.type, 1);
            }
            if (w.resolving_assaults == 1 && valid_type(s.type))
                notify(AddBattleLoss{force, int(s.type), 1, BATTLE_LOSS_LOST});
            ++lost;
            if (flags & EQUIPMENT_FLAGS_AIRCRAFT)
                w.aircraft_lost[force] = int32_t(std::min<int64_t>(int64_t(w.aircraft_lost[force]) + 1, INT32_MAX));
        }
        remaining += s.count;
    }

    int64_t P = 0;
    // With 100 items authorized, 10 or fewer remaining destroy the unit outright. From 11 to 24 a
    // unit that is neither naval nor air is destroyed if it fails its effectiveness roll, and from
    // 25 on the unit goes to the break check.
    if (remaining * 10 <= authorized ||
        (remaining * 4 < authorized && !roll_unit_effectiveness(w, unit) && !naval && !air)) {
        eliminate_unit(w, unit, 0);
    } else {
        // P is the lost share scaled by OUCH_MULTIPLIER: with a multiplier of 100, 3 items lost of
        // 20 give 15. The heavier the fire, the more A adds: for P = 20, an L of 80 adds 30, 60
        // adds 20, 30 adds 10 and 25 nothing. Exposure adds another 10.
        P = int64_t(tuning.OUCH_MULTIPLIER) * lost / std::max<int64_t>(before, 1);
        int64_t A = 0;
        if (L > 75)
            A = 3 * P / 2;
        else if (L > 50)
            A = P;
        else if (L > 25)
            A = P / 2;
        if (exposed)
            A += P / 2;

        bool breaks = false;
        if (random_in_range(1, R) <= P + A) {
            // In combat an emphasis of 0 always breaks here, 1 breaks half the time, and 2 or more
            // goes on to the effectiveness roll. A break on this path does not set
            // UNIT_FLAG_FAILED_LOSS_CHECK.
            if (in_combat == 1 && random_in_range(0, 1) >= int(u.emphasis)) {
                breaks = true;
            } else if (roll_unit_effectiveness(w, unit)) {
                if (in_combat == 1 && get_passive_item_share(w, u.x, u.y) > 90) {
                    breaks = true;
                    u.flags |= UNIT_FLAG_FAILED_LOSS_CHECK;
                }
            } else {
                breaks = true;
                u.flags |= UNIT_FLAG_FAILED_LOSS_CHECK;
            }
        }

        if (breaks) {
            if (air) {
                // The old status is turned into a mission flag first, because the next step
                // overwrites it with Reorganizing.
                if (u.status == UNIT_STATUS_DEFENDING)
                    u.flags |= UNIT_FLAG_MISSION_INTERDICTION;
                else if (u.status == UNIT_STATUS_ENTRENCHED)
                    u.flags |= UNIT_FLAG_MISSION_AIR_SUPERIORITY;
                else if (u.status == UNIT_STATUS_FORTIFIED)
                    u.flags |= UNIT_FLAG_MISSION_COMBAT_SUPPORT;
                u.status = UNIT_STATUS_REORGANIZING;
                u.target_x = NO_LOCATION;
            } else if (naval) {
                u.status = UNIT_STATUS_RETREATED;
                u.target_x = NO_LOCATION;
            } else {
                // A unit that was already reorganizing skips the retreat and routs, and a routed
                // unit stays routed.
                if (u.status == UNIT_STATUS_REORGANIZING)
                    u.status = UNIT_STATUS_ROUTED;
                else if (u.status != UNIT_STATUS_ROUTED)
                    u.status = UNIT_STATUS_RETREATED;
                u.target_x = NO_LOCATION;
                // Bombardment never leads to this second stage. The draw must be below P, so P =
                // 20 passes on 1 to 19 and P = 1 never does. The same pair of tests, failed once
                // more, destroys the unit unless it can divide under reaction fire.
                if (kind != FIRE_KIND_BOMBARDMENT && random_in_range(1, 100) < P && !roll_unit_effectiveness(w, unit)) {
                    u.status = UNIT_STATUS_ROUTED;
                    u.readiness = clamp_int(u.readiness, tuning.MINIMUM_READINESS, 100);
                    u.emphasis = LOSS_EMPHASIS_MINIMIZE;
                    if (random_in_range(1, 100) < P && !roll_unit_effectiveness(w, unit)) {
                        u.status = UNIT_STATUS_MOVING;
                        if ((u.flags & UNIT_FLAG_UNDER_REACTION_FIRE) && can_divide_unit(w, unit)) {
                            // The reaction fire splits it.
                            u.flags &= ~uint32_t(UNIT_FLAG_UNDER_REACTION_FIRE);
                            u.status = UNIT_STATUS_ROUTED;
                        } else {
                            eliminate_unit(w, unit, 0);
                        }
                    }
                }
            }
        }

        if (is_unit_alive(w, unit, 1)) {
            // A unit at sea keeps its transport status even after a break. A unit that lost its
            // rail status has no movement left this turn.
            if (s0 == UNIT_STATUS_SEA_TRANSPORT) {
                u.status = UNIT_STATUS_SEA_TRANSPORT;
            } else if (s0 == UNIT_STATUS_RAIL_TRANSPORT && u.status != UNIT_STATUS_RAIL_TRANSPORT) {
                u.movement_left = 0;
                u.flags |= UNIT_FLAG_ACTED;
            }
        }
    }

    // Readiness 80 with P = 20 and a READINESS_DIVIDER of 100 drops by 16. The status test in the
    // other branch keeps a unit that eliminate_unit has already dealt with from evaporating twice.
    if (any_items(u)) {
        const int64_t drop = int64_t(u.readiness) * P / std::max(1, tuning.READINESS_DIVIDER);
        u.readiness = int(std::clamp<int64_t>(u.readiness - drop, tuning.MINIMUM_READINESS, 100));
    } else if (u.status != UNIT_STATUS_ELIMINATED) {
        evaporate_unit(w, unit);
    }
    unlink_dead(w, unit);
}

int lose_excess_carrier_air_unit(World& w, int x, int y)
{
    if (!is_unit_alive(w, get_hex_top_unit(w, x, y), 1))
        return 0;
    hex_stack_units carriers;
    for (int v : walk_hex_stack(w, x, y))
        if (is_carrier_air_unit(w, v))
            carriers.units[carriers.count++] = v;
    if (carriers.count == 0)
        return 0;
    const int pick = carriers.units[random_in_range(0, carriers.count - 1)];
    // With keep_items 1 the aircraft removed here do not return to the pool.
    eliminate_unit(w, pick, 1);
    notify(RedrawHex{x, y, 0, 0});
    return 1;
}

void fire_on_hex(World& w, int x, int y, int fire, int kind, int divisor)
{
    const int top = get_hex_top_unit(w, x, y);
    if (!is_unit_alive(w, top, 1))
        return;
    const int top_force = force_of(top);
    // The 1 added to the divisor lets callers pass 0. Fire of 50 with a divisor of 4 gives 1000
    // for each unit in the stack.
    const int per = int(std::clamp<int64_t>(int64_t(fire) * 100 / (int64_t(divisor) + 1), 0, INT32_MAX));
    for (int v : walk_hex_stack(w, x, y))
        apply_combat_losses(w, v, per, kind, 1);
    // The fire may have cost the hex carrier capacity, so aircraft beyond what is left are removed
    // one by one.
    while (count_carrier_air_units(w, x, y, 0) > get_carrier_capacity(w, x, y, top_force))
        if (!lose_excess_carrier_air_unit(w, x, y))
            break;
}

void fire_on_attackers(World& w, int battle, int fire, int kind, int, int divisor)
{
    if (!is_in_range(battle, 0, BATTLE_COUNT - 1))
        return;
    const int bx = w.battles[battle].x, by = w.battles[battle].y;
    if (!cell_at(w, bx, by))
        return;
    const int attacker = 1 - get_hex_owner(w, bx, by);
    const int64_t per = int64_t(fire) * 100 / (int64_t(divisor) + 1);
    bool check_carriers = true;
    const int first = first_unit_of_force(attacker);
    // Attackers may stand in several hexes around the battle, so the whole force is searched for
    // units whose order targets this hex.
    for (int v = first; v < first + UNITS_PER_FORCE; ++v) {
        unit_record& u = w.units[v];
        if ((u.status != UNIT_STATUS_ATTACK && u.status != UNIT_STATUS_LIMITED_ATTACK &&
             u.status != UNIT_STATUS_ATOMIC_ATTACK) ||
            u.target_x != bx || u.target_y != by || !is_unit_alive(w, v, 1) || !is_hex_adjacent(bx, by, u.x, u.y))
            continue;
        int64_t f = per;
        // The factors multiply: fire of 100 becomes 600 if both escarpment tests hold, and a
        // limited attack then halves it to 300. Bombarding units, headquarters and coastal
        // artillery able to fire are spared the escarpment factors.
        if (!is_bombarding_unit(w, v) && !is_hq_unit(w, v) &&
            !can_coastal_artillery_fire_at(w, v, NO_LOCATION, NO_LOCATION)) {
            if (crosses_major_escarpment(w, bx, by, u.x, u.y))
                f *= 3;
            if (crosses_escarpment(w, bx, by, u.x, u.y))
                f *= 2;
        }
        if (u.status == UNIT_STATUS_LIMITED_ATTACK)
            f /= 2;
        // The hex is noted before the fire, because the unit may be gone afterwards and the
        // carrier check still concerns the hex it stood in.
        const int ux = u.x, uy = u.y;
        apply_combat_losses(w, v, int(std::clamp<int64_t>(f, 0, INT32_MAX)), kind, 1);
        // For an attacker, breaking off takes the place of the retreat or rout: the status is
        // replaced at once.
        if (u.status == UNIT_STATUS_ROUTED || u.status == UNIT_STATUS_RETREATED) {
            if (u.status == UNIT_STATUS_ROUTED) {
                u.status = UNIT_STATUS_REORGANIZING;
            } else {
                u.status = UNIT_STATUS_MOVING;
                u.target_x = NO_LOCATION;
            }
            post_unit_line(w, v, "breaks off attack");
        }
        while (check_carriers && count_carrier_air_units(w, ux, uy, 0) > get_carrier_capacity(w, ux, uy, attacker))
            if (!lose_excess_carrier_air_unit(w, ux, uy))
                check_carriers = false;
    }
}
