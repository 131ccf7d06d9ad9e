/*
 * Carries out movement one hex at a time. order_move picks the movers from a stack, copies the
 * planned route and calls move_unit_step for each mover and step, while can_reach_hex plans a
 * route and tells whether the unit can pay for it. A step fixes its price, spends points and then
 * follows the air transport, sea transport or ordinary branch, before spotting, animation and
 * playback. Combat on the way runs through one shared table of hooks. A hook can kill or stop the
 * mover, so its state is tested again after such calls.
 */
#include "rules/movement.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

#include "rules/attack_orders.h"
#include "rules/fog.h"
#include "rules/move_display.h"
#include "rules/move_hooks.h"
#include "rules/routes.h"
#include "rules/step_cost.h"
#include "rules/turn.h"
#include "rules/weather.h"
#include "world/calendar.h"
#include "world/equipment.h"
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

int force_of(int unit) { return unit / UNITS_PER_FORCE; }

// Movement points recomputed for the unit's present status, keeping `percent` of
// the fraction it had.
void rescale_movement(World& w, int unit, int percent)
{
    unit_record& u = w.units[unit];
    // The old fraction must be taken before movement_full is replaced, and callers set the new
    // status first because the allowance is computed for it. With 6 of 12 points and 75 percent, f
    // is 37, and a new allowance of 20 leaves 7 points.
    const int f = percent * u.movement_left / std::max(1, u.movement_full);
    u.movement_full = get_unit_movement_allowance(w, unit, 1);
    u.movement_left = u.movement_full * f / 100;
}

// The plain landing of an air-transported unit, until the landing rules set theirs.
void default_air_landing(World& w, int unit, int x, int y)
{
    // A unit that cannot be placed keeps both its hex and its transport status.
    if (!is_unit_alive(w, unit, 1) || !can_place_unit_at(w, x, y, unit))
        return;
    w.units[unit].status = UNIT_STATUS_MOVING;
    relink_unit_to_hex(w, unit, x, y);
}

void interdiction_strike(World& w, int unit, int x, int y, int movement_class)
{
    if (move_combat_hooks().air_interdiction_strike)
        move_combat_hooks().air_interdiction_strike(w, unit, x, y, movement_class);
}

int intercept(World& w, int unit, int x, int y)
{
    if (move_combat_hooks().intercept_air_transport)
        return move_combat_hooks().intercept_air_transport(w, unit, x, y);
    return is_unit_alive(w, unit, 0);
}

int reaction(World& w, int unit, int cls, int kind, int x0, int y0, int x1, int y1, int cost, int left)
{
    if (move_combat_hooks().reaction_fire)
        return move_combat_hooks().reaction_fire(w, unit, cls, kind, x0, y0, x1, y1, cost, left);
    return 1;
}

void land_from_air(World& w, int unit, int x, int y)
{
    if (move_combat_hooks().land_air_transported_unit)
        move_combat_hooks().land_air_transported_unit(w, unit, x, y);
    else
        default_air_landing(w, unit, x, y);
}

void assault_from_sea(World& w, int unit, int x, int y)
{
    if (move_combat_hooks().order_assault)
        move_combat_hooks().order_assault(w, unit, x, y);
}

int visibility_bits(const World& w, int x, int y)
{
    const hex_cell* c = cell_at(w, x, y);
    return c ? c->visibility : 0;
}

bool is_human_force(const World& w, int force) { return !is_force_computer_controlled(w, force); }

// The force's name as a box shows it.
std::string force_name(const World& w, int force) { return std::string(field_text(w.forces[force].name)); }

// The "FIXED UNIT" question for a player's unit; true on "Yes".
bool player_abandons_fixed_weapons(const World& w, int unit)
{
    // The computer opponent never moves units with fixed equipment.
    assert(!is_force_computer_controlled(w, force_of(unit)));
    // Where asserts are compiled out, this test still keeps the question from being put for a
    // computer force, and the answer is No.
    if (is_force_computer_controlled(w, force_of(unit)))
        return false;
    return decisions().show_message_box("FIXED UNIT", "Abandon all|fixed weapons|to move?", "Yes", "No", "", "") == 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Hooks
// ---------------------------------------------------------------------------
MoveCombatHooks& move_combat_hooks()
{
    // Built on first use, so hooks can be set even while other static objects are being
    // initialised.
    static MoveCombatHooks hooks;
    return hooks;
}

void reset_move_combat_hooks() { move_combat_hooks() = MoveCombatHooks{}; }

int32_t& move_sound_played()
{
    // Shared between order_move, which clears it before and after an order, and move_unit_step,
    // which sets it when the first step plays the sound.
    static int32_t played = 0;
    return played;
}

int is_unit_formation_ready(const World& w, int unit)
{
    if (unit < 0 || unit >= MAX_UNITS)
        return 0;
    const int n = get_unit_formation(w, unit);
    // A number past the table belongs to no formation, so there is no status to wait for and the
    // unit counts as ready.
    if (n >= FORMATIONS_PER_FORCE)
        return 1;
    return w.formations[force_of(unit)][n].status == FORMATION_STATUS_READY;
}

// ---------------------------------------------------------------------------
// Small services
// ---------------------------------------------------------------------------
int get_movement_sound_effect(int movement_class)
{
    switch (movement_class) {
    case MOVEMENT_CLASS_FOOT: return 0;
    case MOVEMENT_CLASS_PART_MOTORIZED: return 2;
    case MOVEMENT_CLASS_MOTORIZED: return 3;
    case MOVEMENT_CLASS_NAVAL:
    case MOVEMENT_CLASS_RIVERINE:
    case MOVEMENT_CLASS_SEA_TRANSPORT: return 7;
    case MOVEMENT_CLASS_AIR:
    case MOVEMENT_CLASS_CARRIER_AIR:
    case MOVEMENT_CLASS_AIR_TRANSPORT: return 5;
    case MOVEMENT_CLASS_RAIL: return 6;
    default: return 1;
    }
}

std::string get_movement_sound_name(int movement_class)
{
    std::string name = "troops_truck";
    get_sound_name(get_movement_sound_effect(movement_class), name);
    return name;
}

void mark_enemy_contact_around(World& w, int x, int y, int force)
{
    hex_pos n[6];
    const int count = get_hex_neighbours_on_map(w, x, y, n);
    // force is the side to be marked, and any value other than 0 or 1 becomes the filter -1. The
    // filter only decides whether a neighbouring hex qualifies; after that each unit walked in it
    // is flagged.
    const int filter = force == 0 ? 0 : force == 1 ? 1 : -1;
    for (int i = 0; i < count; ++i) {
        if (count_hex_stack(w, n[i].x, n[i].y, filter) <= 0)
            continue;
        for (int u : walk_hex_stack(w, n[i].x, n[i].y))
            w.units[u].flags |= UNIT_FLAG_ENEMY_CONTACT;
    }
}

void move_unit_to_hex(World& w, int unit, int x, int y)
{
    if (!is_unit_alive(w, unit, 1) || !cell_at(w, x, y))
        return;
    relink_unit_to_hex(w, unit, x, y);
}

void apply_movement_attrition(World& w, int unit, int points, int movement_class, int /*points_left*/)
{
    if (!is_unit_alive(w, unit, 0))
        return;
    unit_record& u = w.units[unit];
    const int64_t a = std::max(1, get_unit_movement_allowance(w, unit, 3));
    // 5 points on an allowance of 20 give r = 2, doubled to 4 on foot and to 8 in a PM turn. Short
    // moves that round to 0 still cost 1 point of readiness.
    int64_t r = int64_t(points) * 10 / a;
    if (movement_class == MOVEMENT_CLASS_FOOT || movement_class == MOVEMENT_CLASS_PART_MOTORIZED)
        r *= 2;
    if (is_pm_turn(w, w.current_turn()))
        r *= 2;
    const int64_t readiness = int64_t(u.readiness) - std::max<int64_t>(r, 1);
    u.readiness = clamp_int(int(std::max<int64_t>(readiness, INT32_MIN)), game_settings().MINIMUM_READINESS, 100);
    u.supply = clamp_int(int(std::max<int64_t>(int64_t(u.supply) - points, INT32_MIN)), 1, 100);

    const int64_t draw = random_in_range(0, 4);
    // q is the percentage of each slot worn out, lower for a proficient unit. A draw of 2 with 5
    // points, proficiency 50 and an allowance of 20 gives 5000 / 3000 = 1, so a slot of 200 loses
    // 2 items.
    const int64_t q = (draw + 8) * points * 100 / std::max<int64_t>(1, (int64_t(u.proficiency) + 100) * a);
    const int force = force_of(unit);
    for (equipment_slot& slot : u.equipment) {
        const int64_t count = slot.count;
        int64_t loss = q * count / 100;
        // Small slots round to no loss above, so a draw may shift the result by one either way. A
        // slot of 30 gets this draw in 29 of 100 cases.
        if (random_in_range(1, 100) < count)
            loss += random_in_range(0, 2) - 1;
        // At most half a slot is lost, so a slot with a single item keeps it and attrition never
        // empties one.
        loss = std::clamp<int64_t>(loss, 0, count / 2);
        if (loss == 0)
            continue;
        slot.count = uint32_t(count - loss);
        // Worn-out items return to the pool; a slot of no valid type has none to return to.
        if (is_equipment_type_valid(int(std::min<uint32_t>(slot.type, EQUIPMENT_TYPE_COUNT)))) {
            int32_t& on_hand = w.replacements[force][slot.type].on_hand;
            on_hand = int32_t(std::min<int64_t>(int64_t(on_hand) + loss, INT32_MAX));
        }
    }
}

void load_for_air_transport(World& w, int unit)
{
    if (!is_unit_alive(w, unit, 0))
        return;
    unit_record& u = w.units[unit];
    const int force = force_of(unit);
    auto give_back = [&](equipment_slot& slot, uint32_t n) {
        slot.count -= n;
        if (is_equipment_type_valid(int(slot.type))) {
            int32_t& on_hand = w.replacements[force][slot.type].on_hand;
            on_hand = int32_t(std::min<int64_t>(int64_t(on_hand) + n, INT32_MAX));
        }
    };
    // Counts the items that must be carried. The transport slots are later cut down to this
    // number.
    int64_t needs = 0;
    for (const equipment_slot& slot : u.equipment)
        if (slot.count && is_equipment_type_valid(int(std::min<uint32_t>(slot.type, EQUIPMENT_TYPE_COUNT))) &&
            (equipment_flags(slot.type) & EQUIPMENT_FLAG_NEEDS_TRANSPORT))
            needs += slot.count;
    for (equipment_slot& slot : u.equipment)
        if (slot.count && (equipment_flags(slot.type) & EQUIPMENT_FLAG_ARMORED))
            give_back(slot, slot.count);
    // Transport stays only as far as it is needed, slot by slot. With needs at 10 and slots of 6
    // and 8, the first is kept whole, the second keeps 4 and returns 4, and any later transport
    // slot is returned entirely.
    for (equipment_slot& slot : u.equipment) {
        if (!slot.count || !(equipment_flags(slot.type) & EQUIPMENT_FLAG_TRANSPORT))
            continue;
        if (slot.count >= needs) {
            give_back(slot, uint32_t(slot.count - needs));
            needs = 0;
        } else {
            needs -= slot.count;
        }
    }
    // A unit of armour alone has nothing left to fly: it leaves the map, its items
    // in the pool, rather than stay in its stack with no items.
    if (!is_unit_alive(w, unit, 0)) {
        remove_unit_from_hex(w, unit);
        u.status = UNIT_STATUS_ELIMINATED;
    }
}

// The kind of hex decides. On water the unit only moves on, and on friendly land it comes ashore
// with 75 percent of its movement fraction. Enemy land with a living unit on top leads to an
// assault order and the answer 1, while undefended enemy land is taken over and leaves 50 percent.
int land_from_sea(World& w, int unit, int x, int y)
{
    if (!is_unit_alive(w, unit, 1) || !cell_at(w, x, y))
        return 0;
    unit_record& u = w.units[unit];
    const int f = force_of(unit);
    if (is_hex_water(w, x, y)) {
        spot_around_hex(w, x, y, f, 4);
        relink_unit_to_hex(w, unit, x, y);
        return 0;
    }
    if (get_hex_owner(w, x, y) == f) {
        spot_around_hex(w, x, y, f, 0);
        // The status changes before rescale_movement, which works out the allowance for the status
        // it finds.
        u.status = UNIT_STATUS_MOVING;
        rescale_movement(w, unit, 75);
        relink_unit_to_hex(w, unit, x, y);
        return 0;
    }
    spot_around_hex(w, x, y, f, 5);
    // Only this case answers 1. The unit is not relinked, so it stays in its sea hex while the
    // assault is pending.
    if (is_unit_alive(w, get_hex_top_unit(w, x, y), 1)) {
        assault_from_sea(w, unit, x, y);
        return 1;
    }
    spot_around_hex(w, x, y, f, 0);
    set_hex_owner(w, x, y, f);
    relink_unit_to_hex(w, unit, x, y);
    u.status = UNIT_STATUS_MOVING;
    rescale_movement(w, unit, 50);
    return 0;
}

void move_carrier_aircraft(World& w, int n, int x0, int y0, int x1, int y1)
{
    if (!cell_at(w, x1, y1))
        return;
    // The walk is copied first, because each relink below rewrites the chain it came from.
    // Aircraft are taken from the top of the stack down until n have moved or the new hex is full.
    const hex_stack_units stack = walk_hex_stack(w, x0, y0);
    int moved = 0;
    for (int u : stack) {
        if (moved >= n)
            break;
        if (!is_unit_alive(w, u, 1) || get_unit_class(w, u) != MOVEMENT_CLASS_CARRIER_AIR)
            continue;
        // A chain never holds more than 9 units.
        if (walk_hex_stack(w, x1, y1).count >= STACK_WALK_LIMIT)
            break;
        relink_unit_to_hex(w, u, x1, y1);
        ++moved;
    }
}

void select_current_unit_hex(World& w, int redraw)
{
    const int u = w.current_unit;
    if (is_unit_alive(w, u, 1))
        set_selected_hex(w, w.units[u].x, w.units[u].y, redraw);
}

void select_next_deployed_unit(World& w)
{
    const int force = w.current_force;
    if (force != 0 && force != 1)
        return;
    int from = w.current_unit;
    // A selection from the other force cannot serve as a starting point, so the search begins at
    // the first unit of the current force.
    if (from < 0 || from >= MAX_UNITS || force_of(from) != force)
        from = first_unit_of_force(force);
    const int next = find_next_unit(w, from, 1, 1);
    if (is_unit_alive(w, next, 1) && force_of(next) == force)
        select_unit(w, next, 1);
    // If neither the old selection nor the search gave a living unit, the current force has
    // nothing left to move and the scenario ends. Only a human player gets the message.
    if (is_unit_alive(w, w.current_unit, 1))
        return;
    if (is_human_force(w, force))
        decisions().show_message_box("End Scenario", "No friendly|units are on|the map.", "Continue", "", "", "");
    end_game(w);
}

// ---------------------------------------------------------------------------
// The step
// ---------------------------------------------------------------------------
int move_unit_step(World& w, int unit, int x, int y, int kind, int /*reserved*/, int arrive)
{
    if (!is_unit_alive(w, unit, 1) || !cell_at(w, x, y))
        return 0;
    unit_record& u = w.units[unit];
    // The starting hex is kept because relinking changes u.x and u.y, while interdiction,
    // animation, the carrier's aircraft and the playback entry still need it.
    const int x0 = u.x, y0 = u.y;
    const int f = force_of(unit);

    // 1. Whether the viewer sees the step.
    int mask = sighting_mask(w.current_force);
    bool shown = true;
    if (is_force_computer_controlled(w, w.current_force)) {
        // During a computer turn the viewer is the other force, and the step is shown if that
        // force sees either hex. With both forces under the computer, 15 accepts any of the four
        // low visibility bits.
        mask = w.computer_player == COMPUTER_BOTH ? 15 : sighting_mask(1 - w.current_force);
        shown = (visibility_bits(w, x, y) & mask) || (visibility_bits(w, x0, y0) & mask);
    }

    // 2.-4. Price and points.
    const int cls = get_unit_class(w, unit);
    const int cost = get_step_cost(w, x0, y0, x, y, unit, 1, cls, get_unit_strength(w, unit, STRENGTH_RECON, 0, 1));
    const int points = u.movement_left;
    // This refusal and the ones below come before the first change to the world. The unit simply
    // stays put, and order_move recognises that by its position.
    if (cost >= ROUTE_ENEMY_HEX)
        return 0;
    if (kind == MOVE_KIND_ORDERED || kind == MOVE_KIND_FOLLOW) {
        if (points <= 0)
            return 0;
        // A unit that has not yet acted, is not engaged and has points left may take one step
        // beyond its means. With 3 points it can enter a hex of cost 5; once it has acted, it
        // cannot.
        if (cost > points && (u.flags & (UNIT_FLAG_ACTED | UNIT_FLAGS_ENGAGED | UNIT_FLAG_MOVE_DONE)))
            return 0;
    }

    // 5.-6. Bring the step on screen; one movement sound per order.
    if (shown)
        notify(BringHexOnScreen{x, y});
    if (!move_sound_played()) {
        notify(PlaySound{get_movement_sound_name(cls), 0});
        move_sound_played() = 1;
    }

    // Read while the ship is still in the hex. The drop in capacity after the step shows how many
    // aircraft have to follow.
    const int carried0 = get_carrier_capacity(w, x0, y0, f);

    // 8. Flags and facing.
    u.flags = (u.flags & ~uint32_t(UNIT_FLAGS_ENGAGED)) | UNIT_FLAG_ACTED;
    set_unit_facing(w, unit, get_hex_direction(x, y, x0, y0), 0);

    // 9. Spending.
    int spent = cost;
    if (game_settings().program_mode == PROGRAM_MODE_GAME) {
        // Limiting the price to the points in hand keeps movement_left from going below zero: cost
        // 5 with 3 points spends 3 and sets UNIT_FLAG_MOVE_DONE. In other program modes no points
        // are taken and no attrition is applied.
        spent = clamp_int(cost, 0, std::max(points, 0));
        u.movement_left -= spent;
        if (spent == points)
            u.flags |= UNIT_FLAG_MOVE_DONE;
        u.flags |= UNIT_FLAG_ACTED;
        if (cls >= MOVEMENT_CLASS_NEEDS_TRANSPORT && cls <= MOVEMENT_CLASS_MOTORIZED)
            apply_movement_attrition(w, unit, spent, cls, points);
    }
    const int left = points - spent;

    int result = 0;
    bool spotting = false;     // step 14's recon spotting
    bool carried = false;      // an air transport's step that does not land
    bool engaged = false;      // stopped by reaction fire
    bool interdicted = false;  // killed leaving (x0, y0)

    if (cls == MOVEMENT_CLASS_AIR_TRANSPORT) {
        // 10. Air transport.
        u.flags |= UNIT_FLAGS_ENGAGED;
        // The answer of intercept is not used here. The test that follows looks at the unit
        // itself.
        if (!w.cease_fire)
            intercept(w, unit, x, y);
        if (is_unit_alive(w, unit, 1) && arrive) {
            land_from_air(w, unit, x, y);
            spotting = true;
        } else {
            // The relink waits until the presentation stage, where a unit shot down on the way is
            // left out.
            carried = true;
        }
    } else if (cls == MOVEMENT_CLASS_SEA_TRANSPORT) {
        // 11. Sea transport.
        if (arrive) {
            result = land_from_sea(w, unit, x, y);
        } else {
            spot_around_hex(w, x, y, f, 4);
            relink_unit_to_hex(w, unit, x, y);
        }
        spotting = true;
    } else {
        // 12. Status, fixed weapons, air interdiction of the hex being left.
        if (!is_ground_unit(w, unit) || (u.status >= UNIT_STATUS_DEFENDING && u.status <= UNIT_STATUS_LIMITED_ATTACK))
            u.status = UNIT_STATUS_MOVING;
        // Fixed weapons are left behind when the unit moves. They do not go back to the
        // replacement pool.
        for (equipment_slot& slot : u.equipment)
            if (equipment_flags(slot.type) & EQUIPMENT_FLAG_FIXED)
                slot.count = 0;
        if (kind >= MOVE_KIND_ORDERED && kind <= MOVE_KIND_ADVANCE &&
            ((cls >= MOVEMENT_CLASS_NEEDS_TRANSPORT && cls <= MOVEMENT_CLASS_MOTORIZED) ||
             cls == MOVEMENT_CLASS_RAIL)) {
            // The value is a percent chance, halved off the rails and halved again without a
            // usable road. An interdiction of 40 gives a rail unit on a usable road 40 and another
            // unit without a road 10.
            int value = cell_at(w, x0, y0)->interdiction;
            if (cls != MOVEMENT_CLASS_RAIL)
                value /= 2;
            if (!is_hex_any_road_usable(w, x0, y0))
                value /= 2;
            if (random_in_range(1, 100) <= value) {
                interdiction_strike(w, unit, x0, y0, cls);
                // A unit killed here never enters the new hex, so reaction fire, spotting and
                // animation are all passed over.
                if (!is_unit_alive(w, unit, 0)) {
                    interdicted = true;
                    if (shown)
                        notify(RedrawHex{x0, y0, 0, 0});
                }
            }
        }
        // 13. Reaction fire, then the unit enters the hex.
        if (!interdicted) {
            // The points are already spent at this stage, so a unit stopped by reaction fire stays
            // in its old hex and does not get them back.
            if (!reaction(w, unit, cls, kind, x0, y0, x, y, cost, left)) {
                engaged = true;
                if (shown) {
                    notify(RedrawHex{x0, y0, 0, 0});
                    const bool alive = is_unit_alive(w, unit, 0);
                    // A unit split by the fire is reported as engaged even if it no longer counts
                    // as alive, but the panel is refreshed only for a living unit.
                    if (alive || u.status == UNIT_STATUS_DIVIDED) {
                        if (is_human_force(w, f) && kind >= MOVE_KIND_ORDERED && kind <= MOVE_KIND_ADVANCE) {
                            const std::string text = force_name(w, f) + "|" +
                                                     std::string(display_unit_name(field_text(u.name))) +
                                                     "|is engaged.";
                            decisions().show_message_box("ENGAGED", text, "Continue", "", "", "");
                        }
                        notify(AddCombatMessage{std::string(get_unit_full_name(w, unit)) + " is engaged."});
                        if (alive)
                            notify(RefreshUnitPanelFor{unit});
                    }
                }
            } else if (is_unit_alive(w, unit, 1)) {
                if (cls != MOVEMENT_CLASS_RAIL)
                    make_hex_muddy_by_traffic(w, x, y, unit);
                relink_unit_to_hex(w, unit, x, y);
                // Air units pass over a hex without taking it.
                if (!is_air_unit(w, unit))
                    set_hex_owner(w, x, y, f);
                spotting = true;
            }
        }
    }

    // 14. Spotting and presentation.
    if (!interdicted && !engaged && is_unit_alive(w, unit, 1)) {
        if (spotting)
            spot_around_hex(w, x, y, f, roll_recon_spotting(w, unit) ? 1 : 0);
        if (carried)
            relink_unit_to_hex(w, unit, x, y);
        // Visibility is read again after the spotting, so a hex that this step has just revealed
        // counts as seen. A result of 1 means that the unit did not come ashore.
        if (shown)
            notify(AnimateUnitMove{unit, x0, y0, x, y, kind, result == 0 ? 1 : 0, !(visibility_bits(w, x0, y0) & mask),
                                   !(visibility_bits(w, x, y) & mask)});
    }

    // 15. The carrier's aircraft follow it.
    if (cls == MOVEMENT_CLASS_NAVAL) {
        // If the old hex could carry 6 aircraft before and 2 now, up to 4 of them follow the ship.
        const int carried1 = get_carrier_capacity(w, x0, y0, f);
        if (carried1 < carried0) {
            move_carrier_aircraft(w, carried0 - carried1, x0, y0, x, y);
            if (shown)
                notify(RedrawHex{x0, y0, 0, 0});
        }
    }

    // 16. The replay entry.
    if (is_unit_alive(w, unit, 0)) {
        // Recorded last, so the entry holds the visibility after spotting and, for a completed
        // step, the unit now on top of the hex that was left.
        const int from_vis = visibility_bits(w, x0, y0) & 15, to_vis = visibility_bits(w, x, y) & 15;
        if (engaged)
            record_playback_event(w, PLAYBACK_ENGAGED, uint32_t(unit), from_vis, x0, y0, to_vis, x, y, cls, NO_UNIT);
        else
            record_playback_event(w, kind == MOVE_KIND_RETREAT ? PLAYBACK_RETREAT : PLAYBACK_MOVE, uint32_t(unit),
                                  from_vis, x0, y0, to_vis, x, y, cls, uint32_t(get_hex_top_unit(w, x0, y0)));
    }

    // 17. A unit lost on the move passes the selection on.
    if (f == w.current_force && !is_unit_alive(w, unit, 0))
        select_next_deployed_unit(w);
    return result;
}

// ---------------------------------------------------------------------------
// The order
// ---------------------------------------------------------------------------
void order_move(World& w, int x, int y)
{
    const int leader = w.current_unit;
    if (!is_unit_alive(w, leader, 1))
        return;
    const int f = force_of(leader);
    const bool computer = is_force_computer_controlled(w, f);
    // Choice 4 drops the order, 1 takes matching units of the stack along, and any other moves a
    // single unit. A computer force is not asked and gets 0.
    const int choice = computer ? 0 : decisions().choose_order_from_popup(leader, 4, x, y);
    if (choice == 4)
        return;
    if (has_fixed_weapons(w, leader, 0)) {
        // If the test with 1 holds, the order is refused without a question. Otherwise the player
        // decides whether to leave the weapons behind.
        if (has_fixed_weapons(w, leader, 1) || !player_abandons_fixed_weapons(w, leader))
            return;
    }
    erase_shown_route(w);
    int movers[STACK_WALK_LIMIT];
    std::fill(std::begin(movers), std::end(movers), NO_UNIT);
    const int sx = w.units[leader].x, sy = w.units[leader].y;
    bool air = get_unit_class(w, leader) == MOVEMENT_CLASS_AIR_TRANSPORT;

    if (x == sx && y == sy) {
        notify(RefreshMapView{MAP_FILTER_UNIT_LAYER});
        select_current_unit_hex(w, 1);
        return;
    }
    // Entry 0 is the start, so a usable route needs at least a second entry. A route without one
    // is cleared.
    if (w.route[0].x == NO_LOCATION || w.route[1].x == NO_LOCATION) {
        notify(RedrawHex{sx, sy, 0, 0});
        notify(RefreshUnitPanel{});
        w.route[0].x = NO_LOCATION;
        notify(RefreshMapView{MAP_FILTER_UNIT_LAYER});
        select_current_unit_hex(w, 1);
        return;
    }

    const hex_stack_units stack = walk_hex_stack(w, sx, sy);
    if (stack.count == 0)
        return;
    movers[0] = stack.units[0];
    if (choice == 1) {
        const int group = get_unit_move_group(w, movers[0]);
        for (int m = 1; m < stack.count; ++m) {
            const int v = stack.units[m];
            const uint32_t s = w.units[v].status;
            // Units that are attacking, inactive, in another move group or in a formation that is
            // not ready stay behind. Their places in movers keep NO_UNIT, which the loop below
            // skips.
            bool keep = is_unit_alive(w, v, 1) && get_unit_move_group(w, v) == group && is_unit_active(w, v) &&
                        s != UNIT_STATUS_ATTACK && s != UNIT_STATUS_LIMITED_ATTACK && is_unit_formation_ready(w, v);
            if (keep && has_fixed_weapons(w, v, 0))
                keep = !has_fixed_weapons(w, v, 1) && player_abandons_fixed_weapons(w, v);
            if (keep)
                movers[m] = v;
        }
    }

    route_step steps[ROUTE_MAX_ENTRIES];
    const int n = std::min(count_route_entries(w), ROUTE_MAX_ENTRIES);
    // The steps are taken from a copy, so changes to w.route during a step cannot alter the order
    // under way.
    std::copy(w.route, w.route + n, steps);
    move_sound_played() = 0;
    if (air) {
        load_for_air_transport(w, movers[0]);
        if (!is_unit_alive(w, movers[0], 0) && force_of(movers[0]) == w.current_force)
            select_next_deployed_unit(w);
    }

    bool stopped[STACK_WALK_LIMIT] = {};
    int r = 0;
    // The movers travel as a column: at time t, mover m takes step t - m. Mover 0 enters step 1 at
    // t = 1, and at t = 2 it enters step 2 while mover 1 enters step 1. The extra STACK_WALK_LIMIT
    // - 1 rounds let the last mover finish the route.
    for (int t = 1; t <= n + STACK_WALK_LIMIT - 1; ++t) {
        for (int m = 0; m < STACK_WALK_LIMIT; ++m) {
            const int s = t - m;
            const int v = movers[m];
            if (s < 1 || s >= n || stopped[m] || !is_unit_alive(w, v, 1))
                continue;
            // Compared by coordinates, so the arrival rules for air and sea transport apply at the
            // ordered hex and not merely at the last entry.
            const bool goal = steps[s].x == x && steps[s].y == y;
            r = move_unit_step(w, v, steps[s].x, steps[s].y, m == 0 ? MOVE_KIND_ORDERED : MOVE_KIND_FOLLOW, 1, goal);
            if (air) {
                if (!is_unit_alive(w, v, 0)) {
                    notify(RedrawHex{steps[s].x, steps[s].y, 0, 0});
                    notify(RedrawHex{steps[s - 1].x, steps[s - 1].y, 0, 0});
                } else if (!goal && w.units[v].status != UNIT_STATUS_AIR_TRANSPORT) {
                    // Hit on the way: back to the start, its points gone.
                    relink_unit_to_hex(w, v, sx, sy);
                    notify(RedrawHex{steps[s].x, steps[s].y, 0, 0});
                    notify(RedrawHex{sx, sy, 0, 0});
                    w.units[v].movement_left = 0;
                    w.units[v].status = UNIT_STATUS_REORGANIZING;
                    // The unit now stands at the start and not on its step, so the position test
                    // below stops it for the rest of the order.
                    air = false;
                }
            }
            // A mover that did not get onto its step stops there for good.
            if (is_unit_alive(w, v, 1) && (w.units[v].x != steps[s].x || w.units[v].y != steps[s].y))
                stopped[m] = true;
        }
    }

    move_sound_played() = 0;
    for (int v : movers)
        if (is_unit_alive(w, v, 1) && !is_naval_unit(w, v))
            set_unit_facing(w, v, COMPASS_NONE, 0);
    // Each relink puts a unit on top, so followers that arrive after the leader cover it.
    if (is_unit_alive(w, leader, 1) && get_hex_top_unit(w, w.units[leader].x, w.units[leader].y) != leader)
        bring_unit_to_stack_top(w, leader, 1);
    if (is_unit_alive(w, leader, 0))
        notify(RefreshUnitPanel{});
    // r holds the result of the last step taken. If that step ordered an assault from the sea it
    // is 1, and the route is kept.
    if (r == 0) {
        // The planned route is used up.
        w.route[0].x = NO_LOCATION;
        claim_route(w, route_writer::none, NO_UNIT, NO_LOCATION, NO_LOCATION);
    }
    notify(RefreshMapView{MAP_FILTER_UNIT_LAYER});
    select_current_unit_hex(w, 1);
}

int can_reach_hex(World& w, int unit, int x, int y)
{
    // A unit that already has attack orders, or whose formation is not ready, is turned down
    // before any route is planned.
    if (w.game_over || !is_unit_alive(w, unit, 1) || has_attack_orders(w, unit) || !is_unit_formation_ready(w, unit))
        return 0;
    const unit_record& u = w.units[unit];
    if (u.x == x && u.y == y)
        return 0;
    int total;
    if (u.status != UNIT_STATUS_SEA_TRANSPORT) {
        plan_route(w, u.x, u.y, x, y, unit, 1);
        total = get_route_cost(w, unit, 0);
    } else {
        // The flag stays set for both the planning and the costing and must be cleared before the
        // function goes on. The inner block ends the search mode as soon as the route is planned.
        w.landing_route_flag = 1;
        {
            route_search_mode_scope mode(w, 3);
            plan_route(w, u.x, u.y, x, y, unit, 1);
        }
        total = get_route_cost(w, unit, 1);
        w.landing_route_flag = 0;
    }
    const int n = count_route_entries(w);
    // Fewer than two entries means there is no step to take. The planner may also stop short, so
    // the last entry must be the goal itself and passable. The planned route remains in w.route
    // for the caller.
    if (n < 2 || total > u.movement_left)
        return 0;
    const route_step& last = w.route[n - 1];
    return last.x == x && last.y == y && last.cost < ROUTE_IMPASSABLE;
}
