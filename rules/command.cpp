/*
 * Rates how closely two units' commands work together, and runs the turn-start step that sets
 * formation orders and status and then brings disordered units back. Coordination is read from the
 * two formations and their support scopes. In the turn step a formation's orders decide between
 * reserve and a command check, while a unit recovers by its own effectiveness. Both passes write
 * into the world and draw random numbers, so their order is part of the result.
 */
#include "rules/command.h"

#include <algorithm>

#include "rules/effectiveness.h"
#include "rules/supply.h"
#include "world/helpers.h"
#include "world/oob.h"
#include "world/strength.h"
#include "world/unit_types.h"

namespace {

// Sees the pair from one formation's scope. Icons fall into blocks of 128 for an army and 640 for
// a group: icons 100 and 130 differ in army but share group 0, so internal scope gives 2, army 1
// and force 0.
int scope_view(uint32_t scope, uint32_t icon_a, uint32_t icon_b)
{
    const bool same_army = icon_a / 128 == icon_b / 128;
    const bool same_group = icon_a / 640 == icon_b / 640;
    switch (scope) {
    case SUPPORT_SCOPE_INTERNAL: return same_army ? 1 : 2;
    case SUPPORT_SCOPE_ARMY: return same_army ? 0 : same_group ? 1 : 2;
    case SUPPORT_SCOPE_FORCE: return same_group ? 0 : 1;
    case SUPPORT_SCOPE_FREE: return 0;
    default: return 2;
    }
}

}  // namespace

int get_command_coordination(const World& w, int a, int b)
{
    if (!is_unit_alive(w, a, 0) || !is_unit_alive(w, b, 0))
        return 2;
    return get_command_coordination_in(w, a, b, get_unit_formation(w, a), get_unit_formation(w, b));
}

void collect_unit_formations(const World& w, unit_formations& out)
{
    for (int16_t& f : out.of)
        f = int16_t(NO_FORMATION);
    // Formations are written from the highest number down, so a unit listed twice ends with the
    // lowest. The range check skips slots of the other force and keeps the index inside the array.
    for (int force = 0; force < FORCE_COUNT; ++force)
        for (int n = FORMATIONS_PER_FORCE - 1; n >= 0; --n)
            for (int32_t slot : w.formations[force][n].units)
                if (slot >= force * UNITS_PER_FORCE && slot < (force + 1) * UNITS_PER_FORCE)
                    out.of[slot] = int16_t(n);
}

int get_command_coordination_in(const World& w, int a, int b, int fa, int fb)
{
    if (!is_unit_alive(w, a, 0) || !is_unit_alive(w, b, 0))
        return 2;
    // Units of two forces share no command.
    if (a / UNITS_PER_FORCE != b / UNITS_PER_FORCE)
        return 2;
    fa = fa >= 0 && fa < FORMATIONS_PER_FORCE ? fa : NO_FORMATION;
    fb = fb >= 0 && fb < FORMATIONS_PER_FORCE ? fb : NO_FORMATION;
    if (fa != NO_FORMATION && fa == fb)
        return 0;
    // A unit outside every formation has no scope.
    const int force = a / UNITS_PER_FORCE;
    const uint32_t ia = w.units[a].icon, ib = w.units[b].icon;
    const int va = fa == NO_FORMATION ? 2 : scope_view(w.formations[force][fa].support_scope, ia, ib);
    const int vb = fb == NO_FORMATION ? 2 : scope_view(w.formations[force][fb].support_scope, ia, ib);
    // The wider scope wins; a unit without a formation has view 2, so its partner's scope decides
    // alone.
    return std::min(va, vb);
}

// ---------------------------------------------------------------------------
// The command check
// ---------------------------------------------------------------------------
namespace {

// Air missions are statuses: the remembered mission flags name them.
constexpr uint32_t MISSION_INTERDICTION = 3, MISSION_AIR_SUPERIORITY = 4, MISSION_COMBAT_SUPPORT = 5;

bool valid_formation(int force, int n) { return (force == 0 || force == 1) && n >= 0 && n < FORMATIONS_PER_FORCE; }

bool member_activating(const World& w, const formation_record& f)
{
    for (int32_t m : f.units)
        if (is_unit_alive(w, m, 1) && (w.units[m].flags & UNIT_FLAGS_ACTIVATING))
            return true;
    return false;
}

// The computer's handicap on a percentage: in its favour for its own force, against
// the human's otherwise: own / 10 or other / 10.
int handicapped(const World& w, int force, int value, int64_t own, int64_t other)
{
    // With factors 12 and 8 a value of 50 becomes 60 for a computer force and 40 for a human
    // facing one. If the computer runs both forces, own applies to both.
    int64_t v = value;
    if (is_force_computer_controlled(w, force))
        v = v * own / 10;
    else if (is_force_computer_controlled(w, 1 - force))
        v = v * other / 10;
    return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

int is_formation_activated(const World& w, int force, int formation)
{
    if (!valid_formation(force, formation))
        return 0;
    const formation_record& f = w.formations[force][formation];
    if (w.current_turn() >= f.activation_turn)
        return 1;
    // Before its turn a Fixed formation isn't woken by an activating member.
    if (f.orders == FORMATION_ORDERS_FIXED)
        return 0;
    return member_activating(w, f);
}

int check_formation_command(World& w, int force, int formation)
{
    if (!valid_formation(force, formation))
        return 0;
    formation_record& f = w.formations[force][formation];
    int n = 0, failed = 0;
    int64_t e = 0;
    bool at_sea = false;
    for (int32_t m : f.units) {
        if (!is_unit_alive(w, m, 1))
            continue;
        unit_record& u = w.units[m];
        ++n;
        e += get_unit_effectiveness(w, m);
        // The mark is cleared ahead of the early returns below, so one failed loss check counts in
        // one command check at most.
        if (u.flags & UNIT_FLAG_FAILED_LOSS_CHECK) {
            ++failed;
            u.flags &= ~UNIT_FLAG_FAILED_LOSS_CHECK;
        }
        at_sea = at_sea || u.status == UNIT_STATUS_SEA_TRANSPORT;
    }
    if (at_sea)
        return 1;
    if (random_in_range(1, 100) > w.shock[force])
        return 0;
    // No live member on the map (is_formation_alive may count otherwise): no command
    // value and no failed member, so it passes without the member draw.
    if (n == 0)
        return 1;
    // Mean effectiveness 60 and proficiency 70 give 65. The handicap is neutral at 1 here; at 2
    // the 65 becomes 71 for a computer force and 58 for a human against it.
    int c = int((e / n + f.proficiency) / 2);
    c = handicapped(w, force, c, int64_t(w.po_handicap) + 9, 11 - int64_t(w.po_handicap));
    if (w.current_turn() == 0)
        return 1;
    // With 4 members of which 3 failed, a roll of 3 or 4 passes at once, and a 1 or 2 goes on to
    // the command roll.
    if (random_in_range(1, n) >= failed)
        return 1;
    return random_in_range(1, 100) <= c;
}

void update_formation_command(World& w, int force, int formation)
{
    if (!valid_formation(force, formation) || !is_formation_alive(w, force, formation, 1))
        return;
    formation_record& f = w.formations[force][formation];
    // Human formations leave these orders without regard to the activation turn. This must precede
    // the due tests, or a human Hold that is due would become Defend instead of Attack.
    if (!is_force_computer_controlled(w, force) &&
        (f.orders == FORMATION_ORDERS_WAIT || f.orders == FORMATION_ORDERS_FIXED || f.orders == FORMATION_ORDERS_HOLD))
        f.orders = FORMATION_ORDERS_ATTACK;
    const bool due = w.current_turn() >= f.activation_turn || member_activating(w, f);
    if ((f.orders == FORMATION_ORDERS_WAIT || f.orders == FORMATION_ORDERS_DELAY) && due)
        f.orders = FORMATION_ORDERS_ATTACK;
    if ((f.orders == FORMATION_ORDERS_STATIC || f.orders == FORMATION_ORDERS_HOLD) && due)
        f.orders = FORMATION_ORDERS_DEFEND;
    // A formation still waiting goes into reserve without a command check, so it draws nothing and
    // its members keep their failed-loss-check marks.
    switch (f.orders) {
    case FORMATION_ORDERS_STATIC:
    case FORMATION_ORDERS_HOLD:
    case FORMATION_ORDERS_WAIT:
    case FORMATION_ORDERS_FIXED:
    case FORMATION_ORDERS_DELAY: f.status = FORMATION_STATUS_IN_RESERVE; return;
    default: break;
    }
    f.status = check_formation_command(w, force, formation) ? FORMATION_STATUS_READY : FORMATION_STATUS_REORGANIZING;
}

void recover_unit_status(World& w, int unit)
{
    if (!is_unit_alive(w, unit, 1))
        return;
    unit_record& u = w.units[unit];
    switch (u.status) {
    case UNIT_STATUS_MOVING:
    case UNIT_STATUS_ATTACK:
    case UNIT_STATUS_LIMITED_ATTACK:
    case UNIT_STATUS_RETREATED:
    case UNIT_STATUS_ADVANCED:
    case UNIT_STATUS_TACTICAL_RESERVE_READY:
    case UNIT_STATUS_LOCAL_RESERVE_READY: u.status = UNIT_STATUS_MOBILE; break;
    // A routed unit goes on to the recovery below in the same call, so it can be Mobile again at
    // once.
    case UNIT_STATUS_ROUTED: u.status = UNIT_STATUS_REORGANIZING; break;
    default: break;
    }
    if (u.status != UNIT_STATUS_REORGANIZING)
        return;
    const int force = unit / UNITS_PER_FORCE;
    int64_t p = get_unit_effectiveness(w, unit);
    if (p < 100)
        p = handicapped(w, force, int(p), int64_t(w.po_handicap) + 10, 10 - int64_t(w.po_handicap));
    // The bonuses compound, rounded down at each step: 40 becomes 50, 62 and 77 when all three
    // apply.
    if (!(u.flags & UNIT_FLAG_ACTED))
        p += p * 25 / 100;
    if (u.flags & UNIT_FLAG_SUPPLIED)
        p += p * 25 / 100;
    if (is_next_to_command_hq(w, unit))
        p += p * 25 / 100;
    // Recovery needs a roll below p, so 77 succeeds on 1 to 76. With the option off nothing is
    // drawn and recovery is certain.
    if (w.game_options[OPTION_COMMAND_CONTROL] && p <= random_in_range(1, 100))
        return;
    u.status = UNIT_STATUS_MOBILE;
    if (!is_air_unit(w, unit))
        return;
    // The mission flags outlive the status, so a recovered air unit resumes its mission; without a
    // flag it stays Mobile.
    if (u.flags & UNIT_FLAG_MISSION_AIR_SUPERIORITY)
        u.status = MISSION_AIR_SUPERIORITY;
    else if (u.flags & UNIT_FLAG_MISSION_INTERDICTION)
        u.status = MISSION_INTERDICTION;
    else if (u.flags & UNIT_FLAG_MISSION_COMBAT_SUPPORT)
        u.status = MISSION_COMBAT_SUPPORT;
}

void check_command_and_control(World& w)
{
    for (int force = 0; force < FORCE_COUNT; ++force)
        for (int n = 0; n < FORMATIONS_PER_FORCE; ++n)
            update_formation_command(w, force, n);
    for (int unit = 0; unit < MAX_UNITS; ++unit)
        recover_unit_status(w, unit);
}
