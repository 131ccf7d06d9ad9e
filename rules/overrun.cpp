// Overrun and air landings (see the header).
#include "rules/overrun.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "rules/attack_orders.h"
#include "rules/divide.h"
#include "rules/effectiveness.h"
#include "rules/fog.h"
#include "rules/losses.h"
#include "rules/move_display.h"
#include "rules/retreat.h"
#include "rules/tally.h"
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

// Unit numbers are laid out in consecutive blocks of UNITS_PER_FORCE, one block per force, so
// integer division yields the owner.
int force_of(int unit) { return unit / UNITS_PER_FORCE; }

// Products are built in 64 bits and clamped here, so an oversized strength or loss figure stops at
// the int limit instead of wrapping to a wrong sign.
int saturate(int64_t v) { return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

std::string gunfire_sound()
{
    std::string name;
    get_sound_name(9, name);
    return name;
}

int visibility_of(const World& w, int x, int y)
{
    const hex_cell* c = cell_at(w, x, y);
    return c ? c->visibility : 0;
}

// The strength sum of the ground units of the stack; engage marks them engaged.
int64_t sum_ground(World& w, int x, int y, int kind, bool engage)
{
    int64_t sum = 0;
    for (int v : walk_hex_stack(w, x, y)) {
        if (!is_ground_unit(w, v))
            continue;
        if (engage)
            w.units[v].flags |= UNIT_FLAGS_ENGAGED;
        sum += get_unit_strength(w, v, kind, STRENGTH_CONTEXT_DEFENDING, 0);
    }
    return sum;
}

// The allowance computed afresh, the points left rescaled by percent f of it.
void rescale_movement(World& w, int unit, int64_t f)
{
    unit_record& u = w.units[unit];
    u.movement_full = get_unit_movement_allowance(w, unit, 1);
    // Division truncates: 25 percent of an allowance of 10 leaves 2 points.
    u.movement_left = saturate(int64_t(u.movement_full) * f / 100);
}

int movement_percent(const unit_record& u, int scale)
{
    // The floor of 1 keeps a unit with no allowance from dividing by zero. With 6 of 12 points
    // left, scale 100 gives 50 and scale 50 gives 25.
    return saturate(int64_t(scale) * u.movement_left / std::max(1, u.movement_full));
}

// The order matters: scattering reads the unit's own position as the landing hex, so the relink
// comes first, and it may change the status to reorganizing, so the moving status must be set
// before it.
void place_landed_unit(World& w, int unit, int x, int y, int ox, int oy)
{
    relink_unit_to_hex(w, unit, x, y);
    w.units[unit].status = UNIT_STATUS_MOVING;
    scatter_landed_unit(w, unit, ox, oy);
}

}  // namespace

// Tries to clear the adjacent hex and returns 1 on success, without moving the unit in; that is
// left to the caller. The opening checks refuse without changing anything. An airborne attempt
// first exchanges fire, then both kinds pass a strength test and finally the defenders' own roll.
int try_overrun(World& w, int unit, int x, int y, int mode)
{
    const int m = mode == OVERRUN_AIRBORNE ? 12 : 1;
    if (!is_unit_alive(w, unit, 1) || !cell_at(w, x, y) || is_hex_deep_water(w, x, y))
        return 0;
    unit_record& u = w.units[unit];
    // Adjacency is measured from where the unit still stands, for airborne attacks too, so a
    // landing unit must not be relinked before this call.
    if (!is_hex_adjacent(u.x, u.y, x, y) || is_naval_unit(w, unit) || is_air_unit(w, unit))
        return 0;
    const int top = get_hex_top_unit(w, x, y);
    // A failed attempt flags the top unit, which blocks further overruns of this hex for as long
    // as a flagged unit tops the stack.
    if (!is_unit_alive(w, top, 1) || (w.units[top].flags & UNIT_FLAG_OVERRUN_FAILED))
        return 0;
    const int force = force_of(unit);
    if (mode == OVERRUN_AIRBORNE) {
        u.flags |= UNIT_FLAGS_ENGAGED;
        int64_t d = 0;
        for (int v : walk_hex_stack(w, x, y))
            if (is_ground_unit(w, v)) {
                w.units[v].flags |= UNIT_FLAGS_ENGAGED;
                d += get_unit_strength(w, v, STRENGTH_ANTI_PERSONNEL, STRENGTH_CONTEXT_DEFENDING, 0);
            }
        // The defenders' fire strength was summed before any shot, so their losses from the
        // attacker's fire do not weaken the reply. If it is zero, neither side fires.
        if (d > 0) {
            const int g = saturate(sum_ground(w, x, y, STRENGTH_DEFENSE, false));
            fire_on_hex(w, x, y, saturate(20 * int64_t(get_unit_strength(w, unit, STRENGTH_ANTI_PERSONNEL, 2, 1))),
                        FIRE_KIND_ANTI_PERSONNEL, g);
            // The added 1 prevents division by zero. Defenders summing 30 against an own defence
            // of 59 give 20 * 30 * 100 / 60 = 1000.
            const int64_t own = get_unit_strength(w, unit, STRENGTH_DEFENSE, STRENGTH_CONTEXT_DEFENDING, 0) + 1;
            apply_combat_losses(w, unit, saturate(20 * d * 100 / own), FIRE_KIND_ANTI_PERSONNEL, 0);
        }
        // An attacker killed by the return fire takes nothing.
        if (!is_unit_alive(w, unit, 1))
            return 0;
    }
    // Strength is read after the exchange of fire, so an airborne attacker counts with what it has
    // left.
    int64_t a = int64_t(get_unit_strength(w, unit, 12, 2, 1)) * m;
    if (is_force_computer_controlled(w, force))
        a += a / 4;
    const int64_t g = sum_ground(w, x, y, STRENGTH_DEFENSE, mode == OVERRUN_AIRBORNE);
    // Luck scales the attack to between 70 and 130 percent: 120 becomes 84 to 156.
    const int64_t s = random_in_range(7, 13) * a / 10;
    // This replaces the airborne mode as well. A passive stack skips the strength test below but
    // still gets its roll to stand.
    if (get_passive_item_share(w, x, y) > 90)
        mode = OVERRUN_PASSIVE;
    // The attack must exceed three times the defence: against 40, a result of 120 fails and 121
    // goes on.
    if (s <= 3 * g && mode != OVERRUN_PASSIVE) {
        w.units[top].flags |= UNIT_FLAG_OVERRUN_FAILED;
        return 0;
    }
    mark_hex_attacked_by(w, x, y, force);
    if (!resolve_overrun_defenders(w, x, y, mode)) {
        w.units[top].flags |= UNIT_FLAG_OVERRUN_FAILED;
        return 0;
    }
    revise_attack_orders(w, unit, x, y, 2);
    count_rule(rule_kind::overrun);
    return 1;
}

// Decides whether the defenders stand or give way; 1 means the hex ended up empty. The chance to
// stand is the average effectiveness, weighted by emphasis.
int resolve_overrun_defenders(World& w, int x, int y, int mode)
{
    int64_t e = 0;
    int n = 0;
    for (int v : walk_hex_stack(w, x, y)) {
        // Two units with effectiveness 60 and 40 and emphasis 0 and 1 give 60 + 80 = 140, an
        // average of 70. Air and naval units count too, as they are cleared afterwards.
        e += int64_t(get_unit_effectiveness(w, v)) * (int64_t(w.units[v].emphasis) + 1);
        ++n;
    }
    // Fire on the move may have emptied the stack already: the hex is clear.
    if (n == 0)
        return 1;
    int64_t c = e / n;
    clear_air_and_naval_units(w, x, y);
    if (walk_hex_stack(w, x, y).count == 0)
        return 1;
    if (mode == OVERRUN_AIRBORNE || mode == OVERRUN_PASSIVE)
        c /= 3;
    // The comparison is strict, so a value of 70 stands on rolls 1 to 69. Cut to a third it is 23,
    // which stands on 1 to 22.
    if (random_in_range(1, 100) < c)
        return 0;
    notify(AnimateExplosion{x, y, gunfire_sound()});
    clear_air_and_naval_units(w, x, y);
    for (int v : walk_hex_stack(w, x, y))
        w.units[v].status = UNIT_STATUS_RETREATED;
    retreat_defenders(w, x, y, UNIT_STATUS_ATTACK);
    // Success is judged by the stack itself: if a defender is still there after the retreat, the
    // overrun fails despite the won roll.
    return walk_hex_stack(w, x, y).count == 0;
}

// Builds one loss percentage from terrain and rain, then applies it to every item and to
// readiness. The unit may lose all its items here, so callers must test it again afterwards.
void apply_landing_losses(World& w, int unit, int x, int y)
{
    if (!is_unit_alive(w, unit, 0))
        return;
    notify(PlaySound{"advance", 0});
    const bool glider = is_glider_unit(w, unit);
    int c;
    // The first matching branch wins, so a hex that is both forest and marsh is charged as forest.
    if (is_hex_forest(w, x, y) || is_hex_dense_urban(w, x, y) || is_hex_badlands(w, x, y) ||
        is_hex_mountains(w, x, y) || is_hex_bocage(w, x, y))
        c = glider ? 38 : 15;
    else if (is_hex_marsh(w, x, y) || is_hex_dunes(w, x, y))
        c = glider ? 38 : 10;
    else if (is_hex_urban(w, x, y))
        c = glider ? 15 : 10;
    else
        c = 5;
    const int rain = get_hex_precipitation(w, x, y);
    if (rain == 1)
        c += 5;
    else if (rain == 2)
        c += 10;
    const int k = glider ? 1 : 2;
    unit_record& u = w.units[unit];
    for (equipment_slot& s : u.equipment) {
        // The count shrinks inside the loop, so the bound is copied first; otherwise later items
        // would escape their roll.
        const uint32_t items = s.count;
        for (uint32_t i = 0; i < items; ++i)
            if (random_in_range(1, 100) <= c)
                --s.count;
    }
    // In forest with rain level 1, a glider unit risks 43 percent and loses 43 readiness; another
    // unit risks 20 percent but loses 40, as its factor is 2.
    u.readiness = clamp_int(u.readiness - k * c, LANDING_READINESS_FLOOR, 100);
}

// Brings the unit down on the hex. Owned ground costs losses only without an airfield; other
// ground always costs losses and half the remaining movement share, and an occupied hex there
// leads to an assault.
void land_air_transported_unit(World& w, int unit, int x, int y)
{
    if (!is_unit_alive(w, unit, 1) || !cell_at(w, x, y))
        return;
    unit_record& u = w.units[unit];
    // The origin is saved now because relinking changes the unit's position, while scattering
    // still needs it for the replay.
    const int ox = u.x, oy = u.y;
    const int force = force_of(unit);
    count_rule(rule_kind::air_landing);
    u.status = UNIT_STATUS_MOVING;
    if (get_hex_owner(w, x, y) == force) {
        if (!has_hex_airfield(w, x, y))
            apply_landing_losses(w, unit, x, y);
        spot_around_hex(w, x, y, force, 0);
        // The percentage is worked out before the call overwrites the allowance it is based on.
        rescale_movement(w, unit, movement_percent(u, 100));
    } else {
        apply_landing_losses(w, unit, x, y);
        rescale_movement(w, unit, movement_percent(u, 50));
        if (walk_hex_stack(w, x, y).count > 0) {
            // The assault places or removes the unit itself, so the steps below must not run for
            // it.
            airborne_assault(w, unit, x, y, ox, oy);
            return;
        }
        spot_around_hex(w, x, y, force, 0);
        set_hex_owner(w, x, y, force);
    }
    // Every item lost on landing: nothing comes down.
    if (!is_unit_alive(w, unit, 0)) {
        u.status = UNIT_STATUS_ELIMINATED;
        remove_unit_from_hex(w, unit);
        return;
    }
    place_landed_unit(w, unit, x, y, ox, oy);
}

// An all-or-nothing attack: success takes the hex and places the unit, while a failed overrun
// costs the unit everything, even if the return fire left it intact.
void airborne_assault(World& w, int unit, int x, int y, int ox, int oy)
{
    if (!is_unit_alive(w, unit, 1))
        return;
    const int force = force_of(unit);
    record_playback_event(w, PLAYBACK_ATTACK, uint32_t(unit), visibility_of(w, x, y), x, y, 0, 999, 999, 0, NO_UNIT);
    mark_hex_attacked_by(w, x, y, force);
    if (try_overrun(w, unit, x, y, OVERRUN_AIRBORNE)) {
        spot_around_hex(w, x, y, force, 0);
        set_hex_owner(w, x, y, force);
        place_landed_unit(w, unit, x, y, ox, oy);
        return;
    }
    // The assault failed: the unit evaporates. One killed by the return fire was
    // destroyed and reported by the loss rules already.
    unit_record& u = w.units[unit];
    if (!is_unit_alive(w, unit, 0)) {
        u.status = UNIT_STATUS_ELIMINATED;
        remove_unit_from_hex(w, unit);
        notify(RedrawHexAndNeighbours{x, y, 0});
        return;
    }
    notify(AnimateExplosion{x, y, gunfire_sound()});
    for (equipment_slot& s : u.equipment)
        s.count = 0;
    u.status = UNIT_STATUS_ELIMINATED;
    remove_unit_from_hex(w, unit);
    notify(RedrawHexAndNeighbours{x, y, 0});
    if (!is_force_computer_controlled(w, force) && w.game_options[OPTION_DETAILED_COMBAT_REPORTS])
        decisions().show_message_box("DISASTER!",
                                     format_text("%s|%s|%s", std::string(field_text(w.forces[force].name)).c_str(),
                                                 std::string(field_text(u.name)).c_str(), "has evaporated!")
                                         .c_str(),
                                     "Continue", "", "", "");
    notify(RefreshMapView{MAP_FILTER_UNIT_LAYER});
    if (cell_at(w, x, y)) {
        // The unit has already left its origin stack, so the top unit recorded is whatever remains
        // there.
        const int vis = visibility_of(w, ox, oy);
        record_playback_event(w, PLAYBACK_EVAPORATE, uint32_t(unit), vis, ox, oy, vis, ox, oy, 99,
                              uint32_t(get_hex_top_unit(w, ox, oy)));
    }
    notify(AddCombatMessage{format_text("%s %s.", get_unit_full_name(w, unit).c_str(), "evaporates").c_str()});
}

// Rolls whether the landed unit holds together. If not, it is divided and the split-off part
// drifts to a random neighbouring hex, or the unit reorganizes when it cannot be divided.
void scatter_landed_unit(World& w, int unit, int old_x, int old_y)
{
    if (!is_unit_alive(w, unit, 1))
        return;
    unit_record& u = w.units[unit];
    const int x = u.x, y = u.y;
    // This is the chance to stay whole. One half-day at hex scale 2 gives 12; readiness 80 cuts it
    // to 9, rain level 1 to 8 and a PM turn to 7, each step rounding down.
    int64_t c = clamp_int(get_half_days_per_turn(w) * (w.environment.hex_scale + 1) * 4, 1, 100);
    c = c * u.readiness / 100;
    const int rain = get_hex_precipitation(w, x, y);
    if (rain == 1)
        c = c * 19 / 20;
    else if (rain == 2)
        c = c * 9 / 10;
    if (is_pm_turn(w, w.current_turn()))
        c = c * 9 / 10;
    if (random_in_range(1, 100) <= c)
        return;
    if (!can_divide_unit(w, unit)) {
        u.status = UNIT_STATUS_REORGANIZING;
        return;
    }
    record_playback_event(w, PLAYBACK_MOVE, uint32_t(unit), visibility_of(w, old_x, old_y), old_x, old_y,
                          visibility_of(w, x, y), x, y, 12, uint32_t(get_hex_top_unit(w, old_x, old_y)));
    const int s = divide_unit(w, unit, 0, 0);
    if (is_unit_alive(w, s, 1)) {
        const int sx = w.units[s].x, sy = w.units[s].y;
        hex_pos candidates[6];
        int count = 0;
        for (hex_pos n : get_hex_neighbours(sx, sy))
            if (cell_at(w, n.x, n.y) && can_place_unit_at(w, n.x, n.y, s))
                candidates[count++] = n;
        // With no hex to go to, the split-off part stays where it is; the test also keeps the
        // random index from running over an empty list.
        if (count > 0) {
            const hex_pos n = candidates[random_in_range(0, count - 1)];
            const int sf = force_of(s);
            spot_around_hex(w, n.x, n.y, sf, 0);
            set_hex_owner(w, n.x, n.y, sf);
            // Recorded before the relink, while the old stack still includes the departing part.
            record_playback_event(w, PLAYBACK_MOVE, uint32_t(s), visibility_of(w, sx, sy), sx, sy,
                                  visibility_of(w, n.x, n.y), n.x, n.y, 12, uint32_t(get_hex_top_unit(w, sx, sy)));
            relink_unit_to_hex(w, s, n.x, n.y);
            notify(RedrawHexAndNeighbours{n.x, n.y, 0});
        }
    }
    select_unit(w, s, 0);
    notify(RedrawHexAndNeighbours{x, y, 0});
    notify(RefreshMapView{MAP_FILTER_UNIT_LAYER});
    notify(RefreshUnitPanel{});
}
