/*
 * Runs the scenario's events: tests their triggers, applies their effects and works out the
 * victory totals some triggers depend on. process_events sweeps the event table until a sweep
 * brings no change, because one event can arm, cancel or activate others. fire makes the
 * probability roll, calls apply_effect and then lets update_dependants schedule or cancel the
 * events waiting on this one. An event_pass carries the state of one such run, including the
 * weather fronts and game ends, which process_events carries out only after the sweeps.
 */
#include "rules/event_engine.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "rules/divide.h"
#include "rules/force_strength.h"
#include "rules/tally.h"
#include "rules/turn.h"
#include "rules/weather.h"
#include "world/events.h"
#include "world/geometry.h"
#include "world/helpers.h"
#include "world/hex_journal.h"
#include "world/map.h"
#include "world/news.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/services.h"
#include "world/stacks.h"
#include "world/strength.h"

namespace {

// When on, totals_for works out the victory totals at each request instead of reusing those kept
// in the pass.
bool reference_mode = false;

int32_t saturate(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

bool valid_event(int event) { return event >= 0 && event < EVENT_COUNT; }

// What one pass keeps: the tests made, the requests left for its end, the events
// being fired up the current chain and the victory totals while they hold.
struct event_pass {
    // Set once a sweep has fired the event, so it is not fired by a later sweep. An event whose
    // trigger failed stays false and is tried again.
    bool tested[EVENT_COUNT] = {};
    // Guards against activation loops: if A activates B and B activates A, the second call for A
    // returns at once.
    bool firing[EVENT_COUNT] = {};
    int cool_front = 0;
    int warm_front = 0;
    int end_victory[FORCE_COUNT] = {0, 0};
    int end_normal = 0;
    // Cleared at the start of each sweep and by effects that change victory points or withdraw
    // units, since these alter the totals.
    bool totals_valid = false;
    int64_t totals[FORCE_COUNT] = {0, 0};
};

int64_t held_objectives(const World& w, int force)
{
    int64_t sum = 0;
    for (int x = 0; x <= w.map_max_x && x < MAP_SIZE; ++x)
        for (int y = 0; y <= w.map_max_y && y < MAP_SIZE; ++y)
            if (is_hex_land(w, x, y) && get_hex_owner(w, x, y) == force)
                sum += w.map_hexes[hex_index(x, y)].objective_value;
    return sum;
}

// Shares out the value of all held objectives by strength lost. With both forces starting at 1000,
// a force now at 800 and objectives worth 100 give 200 * 100 / 2000 = 10. A force at or above its
// starting strength gives 0.
int64_t loss_points(const World& w, int force, int64_t all_held)
{
    const int enemy = 1 - force;
    const int64_t now = sum_force_strength(w, force, STRENGTH_CONTEXT_RAW);
    const int64_t start = w.start_strength[force];
    if (now >= start)
        return 0;
    const int64_t both = start + int64_t(w.start_strength[enemy]);
    if (both == 0)
        return 0;
    return (start - now) * all_held / both;
}

struct victory_totals {
    int64_t held[FORCE_COUNT];
    int64_t total[FORCE_COUNT];
};

victory_totals compute_totals(const World& w)
{
    victory_totals v;
    for (int f = 0; f < FORCE_COUNT; ++f)
        v.held[f] = held_objectives(w, f);
    const int64_t all = v.held[0] + v.held[1];
    int64_t loss[FORCE_COUNT];
    for (int f = 0; f < FORCE_COUNT; ++f)
        loss[f] = loss_points(w, f, all);
    // The losses cross over: each force is credited with the points for its enemy's losses. The
    // holdings of both forces must be known first, as they scale the loss points.
    for (int f = 0; f < FORCE_COUNT; ++f)
        v.total[f] = int64_t(w.victory_points[f]) + v.held[f] + loss[1 - f];
    return v;
}

const int64_t* totals_for(const World& w, event_pass& pass)
{
    if (reference_mode || !pass.totals_valid) {
        victory_totals v = compute_totals(w);
        pass.totals[0] = v.total[0];
        pass.totals[1] = v.total[1];
        pass.totals_valid = true;
    }
    return pass.totals;
}

// Land hexes within the radius of the centre that pass the test.
template <class Test>
bool any_land_hex_near(const World& w, int x, int y, int radius, Test test)
{
    // A radius of 0 tests the centre alone; a negative one matches nothing.
    if (radius < 0)
        return false;
    // The box is worked out in 64 bits, so a very large radius cannot overflow before it is
    // clipped to the map. The box only narrows the search; the hex distance decides.
    const int64_t r = radius;
    const int x0 = int(std::max<int64_t>(0, x - r)),
              x1 = int(std::min<int64_t>({int64_t(w.map_max_x), x + r, MAP_SIZE - 1}));
    const int y0 = int(std::max<int64_t>(0, y - r)),
              y1 = int(std::min<int64_t>({int64_t(w.map_max_y), y + r, MAP_SIZE - 1}));
    for (int hx = x0; hx <= x1; ++hx)
        for (int hy = y0; hy <= y1; ++hy)
            if (get_hex_distance(x, y, hx, hy) <= radius && is_hex_land(w, hx, hy) && test(hx, hy))
                return true;
    return false;
}

int triggered(World& w, int n, event_pass& pass)
{
    if (!valid_event(n))
        return 0;
    const event_record& e = w.events[n];
    // An event already marked as fired this turn counts as triggered without a new test.
    // process_events clears that mark before its sweeps.
    if (e.state == EVENT_STATE_FIRED_THIS_TURN)
        return 1;
    if (!is_event_defined(w, n) || (e.state != EVENT_STATE_ARMED_REPEATABLE && e.state != EVENT_STATE_ARMED))
        return 0;
    switch (e.trigger) {
    case EVENT_TRIGGER_FORCE1_OCCUPIES:
    case EVENT_TRIGGER_FORCE2_OCCUPIES:
        // The event's value is the radius here, the lead in points for the winning triggers and
        // the amount in apply_effect.
        return has_force_captured_near(w, e.trigger - EVENT_TRIGGER_FORCE1_OCCUPIES, e.x, e.y, e.value);
    // The delay is drawn anew at each test. With turn 5 and variability 3, on turn 6 a draw of 0
    // or 1 passes, and from turn 8 any draw does.
    case EVENT_TRIGGER_TURN: return int64_t(e.turn) + random_in_range(0, e.variability) <= w.current_turn();
    case EVENT_TRIGGER_FORCE1_WINNING: {
        const int64_t* t = totals_for(w, pass);
        return e.value <= t[0] - t[1];
    }
    case EVENT_TRIGGER_FORCE2_WINNING: {
        const int64_t* t = totals_for(w, pass);
        return e.value <= t[1] - t[0];
    }
    case EVENT_TRIGGER_FORCE1_USES_CHEMICAL: return w.chemicals_used[0] != 0;
    case EVENT_TRIGGER_FORCE2_USES_CHEMICAL: return w.chemicals_used[1] != 0;
    case EVENT_TRIGGER_FORCE1_USES_NUCLEAR: return w.nuclear_used[0] != 0;
    case EVENT_TRIGGER_FORCE2_USES_NUCLEAR: return w.nuclear_used[1] != 0;
    case EVENT_TRIGGER_FORCE1_ATTACKS:
    case EVENT_TRIGGER_FORCE2_ATTACKS:
        return has_force_attacked_near(w, e.trigger - EVENT_TRIGGER_FORCE1_ATTACKS, e.x, e.y, e.value);
    // Events that wait on another event end here. They can fire from a sweep only after schedule
    // has turned them into turn events.
    default: return 0;
    }
}

// Turns a waiting event into a turn event. Its turn field held a delay and becomes an absolute
// turn: a delay of 3 on turn 10 gives 13. The old trigger and delay are saved for fire to put
// back.
void schedule(World& w, int d)
{
    event_record& e = w.events[d];
    e.saved_trigger = e.trigger;
    e.saved_turn = e.turn;
    e.trigger = EVENT_TRIGGER_TURN;
    e.turn = saturate(int64_t(e.turn) + w.current_turn());
}

// Declared ahead because fire and apply_effect call each other when one event activates another.
int fire(World& w, int n, event_pass& pass);

void apply_effect(World& w, int n, event_pass& pass)
{
    event_record& e = w.events[n];
    const int v = e.value;
    // Force of the paired effects: force 1 first in each pair
    auto side = [&](int first) { return e.effect - first; };
    switch (e.effect) {
    case EVENT_EFFECT_VICTORY1:
    case EVENT_EFFECT_VICTORY2:
        w.victory_points[side(EVENT_EFFECT_VICTORY1)] =
            saturate(int64_t(w.victory_points[side(EVENT_EFFECT_VICTORY1)]) + v);
        pass.totals_valid = false;
        break;
    case EVENT_EFFECT_REFUGEES1:
    case EVENT_EFFECT_REFUGEES2: mark_refugees(w, e.effect - EVENT_EFFECT_REFUGEES1, e.x, e.y, v); break;
    // Only noted here; process_events starts the storms at its end if no front takes their place.
    case EVENT_EFFECT_STORMS: w.storms_pending = 1; break;
    case EVENT_EFFECT_COOL_FRONT: pass.cool_front = 1; break;
    case EVENT_EFFECT_WARM_FRONT: pass.warm_front = 1; break;
    case EVENT_EFFECT_END_VICTORY1:
    case EVENT_EFFECT_END_VICTORY2: pass.end_victory[e.effect - EVENT_EFFECT_END_VICTORY1] = 1; break;
    case EVENT_EFFECT_END_NORMAL: pass.end_normal = 1; break;
    case EVENT_EFFECT_WITHDRAW_UNIT:
        if (v >= 0 && v < MAX_UNITS) {
            withdraw_unit(w, v);
            pass.totals_valid = false;
        }
        break;
    case EVENT_EFFECT_CHEMICALS1:
    case EVENT_EFFECT_CHEMICALS2: w.chemicals_allowed[e.effect - EVENT_EFFECT_CHEMICALS1] = 1; break;
    case EVENT_EFFECT_NUCLEAR_OK1:
    case EVENT_EFFECT_NUCLEAR_OK2: w.nuclear_attacks[e.effect - EVENT_EFFECT_NUCLEAR_OK1][0] = v; break;
    case EVENT_EFFECT_REPLACEMENTS1:
    case EVENT_EFFECT_REPLACEMENTS2:
        // The value is a percentage of the present rate: 150 turns a rate of 20 into 30. Repeated
        // events therefore compound.
        for (replacement_entry& r : w.replacements[e.effect - EVENT_EFFECT_REPLACEMENTS1])
            r.rate = saturate(int64_t(r.rate) * v / 100);
        break;
    case EVENT_EFFECT_SUPPLY_PLUS1:
    case EVENT_EFFECT_SUPPLY_PLUS2: {
        force_record& r = w.forces[e.effect - EVENT_EFFECT_SUPPLY_PLUS1];
        r.supply = int(std::clamp<int64_t>(int64_t(r.supply) + v, 0, 100));
        break;
    }
    case EVENT_EFFECT_SUPPLY_MINUS1:
    case EVENT_EFFECT_SUPPLY_MINUS2: {
        force_record& r = w.forces[e.effect - EVENT_EFFECT_SUPPLY_MINUS1];
        r.supply = int(std::clamp<int64_t>(int64_t(r.supply) - v, 0, 100));
        break;
    }
    case EVENT_EFFECT_ACTIVATE_EVENT:
        // Fires the target at once, past its own trigger and state; its probability roll still
        // applies.
        if (valid_event(v) && is_event_defined(w, v) && is_event_active(w, n))
            fire(w, v, pass);
        break;
    case EVENT_EFFECT_CANCEL_EVENT: cancel_event(w, v); break;
    case EVENT_EFFECT_ENABLE_EVENT:
        // Arms the event whatever its state was, so one already fired or cancelled can fire again.
        // Within the same pass, one that a sweep has already fired stays out.
        if (valid_event(v) && is_event_defined(w, v))
            w.events[v].state = EVENT_STATE_ARMED;
        break;
    case EVENT_EFFECT_THEATER_RECON1:
    case EVENT_EFFECT_THEATER_RECON2: w.theater_recon[side(EVENT_EFFECT_THEATER_RECON1)] = v; break;
    case EVENT_EFFECT_GUERRILLAS1:
    case EVENT_EFFECT_GUERRILLAS2: w.guerrillas[side(EVENT_EFFECT_GUERRILLAS1)] = v; break;
    case EVENT_EFFECT_AIR_TRANSPORT1:
    case EVENT_EFFECT_AIR_TRANSPORT2: w.air_transport[side(EVENT_EFFECT_AIR_TRANSPORT1)].capacity = v; break;
    case EVENT_EFFECT_SEA_TRANSPORT1:
    case EVENT_EFFECT_SEA_TRANSPORT2: w.sea_transport[side(EVENT_EFFECT_SEA_TRANSPORT1)].capacity = v; break;
    case EVENT_EFFECT_RAIL_TRANSPORT1:
    case EVENT_EFFECT_RAIL_TRANSPORT2: w.rail_transport[side(EVENT_EFFECT_RAIL_TRANSPORT1)].capacity = v; break;
    case EVENT_EFFECT_WITHDRAW_ARMY:
        if (is_unit_defined(w, v)) {
            // Any unit of either force in the colour set goes, unit v among them.
            const uint32_t set = w.units[v].icon / 128;
            for (int u = 0; u < MAX_UNITS; ++u)
                if (w.units[u].icon / 128 == set)
                    withdraw_unit(w, u);
            pass.totals_valid = false;
        }
        break;
    case EVENT_EFFECT_SHOCK1:
    case EVENT_EFFECT_SHOCK2: w.shock[side(EVENT_EFFECT_SHOCK1)] = v; break;
    case EVENT_EFFECT_RAIL_REPAIR1:
    case EVENT_EFFECT_RAIL_REPAIR2: w.rail_repair[side(EVENT_EFFECT_RAIL_REPAIR1)] = v; break;
    case EVENT_EFFECT_RAIL_DAMAGE1:
    case EVENT_EFFECT_RAIL_DAMAGE2: w.rail_damage[side(EVENT_EFFECT_RAIL_DAMAGE1)] = v; break;
    case EVENT_EFFECT_SUPPLY_RADIUS1:
    case EVENT_EFFECT_SUPPLY_RADIUS2: w.supply_radius[side(EVENT_EFFECT_SUPPLY_RADIUS1)] = v; break;
    case EVENT_EFFECT_AIR_SHOCK1:
    case EVENT_EFFECT_AIR_SHOCK2: w.air_shock[side(EVENT_EFFECT_AIR_SHOCK1)] = v; break;
    case EVENT_EFFECT_CEASE_FIRE: w.cease_fire = 1; break;
    case EVENT_EFFECT_OPEN_FIRE: w.cease_fire = 0; break;
    default: break;
    }
}

// Brings the events waiting on event n into line with its state. If n has fired, those waiting for
// its activation are scheduled and those waiting for its cancellation are cancelled; otherwise the
// reverse. The result is 1 when at least one was scheduled, which makes process_events sweep
// again, as a delay of 0 is due at once.
int update_dependants(World& w, int n)
{
    if (!valid_event(n))
        return 0;
    int result = 0;
    for (int d = 0; d < EVENT_COUNT; ++d) {
        event_record& e = w.events[d];
        if ((e.state != EVENT_STATE_ARMED_REPEATABLE && e.state != EVENT_STATE_ARMED) || e.trigger_event != n)
            continue;
        const bool fired = w.events[n].state == EVENT_STATE_FIRED;
        if (e.trigger == EVENT_TRIGGER_EVENT_ACTIVATED) {
            if (fired)
                result |= delay_event(w, d);
            else
                cancel_event(w, d);
        }
        if (e.trigger == EVENT_TRIGGER_EVENT_CANCELLED) {
            if (fired)
                cancel_event(w, d);
            else
                result |= delay_event(w, d);
        }
    }
    return result;
}

int fire(World& w, int n, event_pass& pass)
{
    if (!valid_event(n) || pass.firing[n])
        return 0;
    pass.firing[n] = true;
    event_record& e = w.events[n];
    // Without scenario variability the roll is fixed at 50: a probability of 50 or more passes and
    // 40 is cancelled.
    const int roll = w.game_options[OPTION_SCENARIO_VARIABILITY] ? random_in_range(1, 100) : 50;
    if (is_event_defined(w, n) && e.probability < roll) {
        e.state = EVENT_STATE_CANCELLED;
    } else {
        count_rule(rule_kind::event);
        // The effect comes before the change of state, because the activating effect asks whether
        // this event is still active.
        apply_effect(w, n, pass);
        if (e.news[0]) {
            char text[sizeof e.news];
            set_field_text(text, field_text(e.news));
            add_news_line(w, text);
        }
        if (e.state != EVENT_STATE_ARMED_REPEATABLE)
            e.state = EVENT_STATE_FIRED;
        // Puts back the trigger and delay that schedule replaced, so a repeatable event waits on
        // its other event again.
        if (e.saved_trigger != 0) {
            e.trigger = e.saved_trigger;
            e.turn = e.saved_turn;
        }
    }
    // Cleared before the dependants are handled; only the chain of activations needs the guard.
    pass.firing[n] = false;
    return update_dependants(w, n);
}

}  // namespace

void set_events_reference_mode(bool on) { reference_mode = on; }
bool events_reference_mode() { return reference_mode; }

int sum_held_objective_values(const World& w, int force) { return saturate(held_objectives(w, force)); }

int get_loss_victory_points(const World& w, int force)
{
    if (force != 0 && force != 1)
        return 0;
    return saturate(loss_points(w, force, held_objectives(w, 0) + held_objectives(w, 1)));
}

// The second force's total less the first's, so a positive balance favours the second force.
int get_victory_balance(const World& w)
{
    victory_totals v = compute_totals(w);
    return saturate(v.total[1] - v.total[0]);
}

// The balance in fifths of the held values. The 1 added avoids division by zero, and the division
// cuts toward zero: with 99 held, a balance of 19 gives 0 and 20 gives 1.
int64_t get_victory_level(int64_t balance, int64_t held_values) { return 5 * balance / (held_values + 1); }

int get_victory_outcome(const World& w)
{
    victory_totals v = compute_totals(w);
    const int64_t level = get_victory_level(v.total[1] - v.total[0], v.held[0] + v.held[1]);
    // 0 means the first force wins, 1 the second and 2 a draw. A small lead that the level rounds
    // to 0 is still a draw.
    return level < 0 ? 0 : level == 0 ? 2 : 1;
}

int has_force_captured_near(const World& w, int force, int x, int y, int radius)
{
    return any_land_hex_near(w, x, y, radius, [&](int hx, int hy) {
        return get_hex_owner(w, hx, hy) == force && is_hex_captured_this_turn(w, hx, hy);
    });
}

int has_force_attacked_near(const World& w, int force, int x, int y, int radius)
{
    // A hex the force took this turn counts as attacked even without a recorded attack on it.
    return any_land_hex_near(w, x, y, radius, [&](int hx, int hy) {
        return has_force_attacked_hex(w, hx, hy, force) ||
               (get_hex_owner(w, hx, hy) == force && is_hex_captured_this_turn(w, hx, hy));
    });
}

// Asks the reverse of the attack trigger: whether this hex lies within the radius of an active
// event that waits for an attack by the force.
int is_hex_near_attack_event(const World& w, int x, int y, int force)
{
    if (force != 0 && force != 1)
        return 0;
    const int trigger = force == 0 ? EVENT_TRIGGER_FORCE1_ATTACKS : EVENT_TRIGGER_FORCE2_ATTACKS;
    for (int n = 0; n < EVENT_COUNT; ++n) {
        const event_record& e = w.events[n];
        if (is_event_active(w, n) && e.trigger == trigger && get_hex_distance(x, y, e.x, e.y) <= e.value)
            return 1;
    }
    return 0;
}

void mark_refugees(World& w, int force, int x, int y, int radius)
{
    if (force != 0 && force != 1)
        return;
    // Each force has its own bit in the hex's visibility byte, so marking one leaves the other's
    // marks alone. The marks last until process_events next clears them.
    const uint8_t bit = force == 0 ? HEX_REFUGEES_F1 : HEX_REFUGEES_F2;
    journal_map_change(w);
    for (int hx = 0; hx <= w.map_max_x && hx < MAP_SIZE; ++hx)
        for (int hy = 0; hy <= w.map_max_y && hy < MAP_SIZE; ++hy)
            if (get_effective_distance(w, x, y, hx, hy) <= radius && get_hex_owner(w, hx, hy) == force)
                w.map_hexes[hex_index(hx, hy)].visibility |= bit;
}

// Changes the state alone. Events waiting on this one react when update_event_dependants is
// called.
void cancel_event(World& w, int event)
{
    if (valid_event(event) && is_event_defined(w, event))
        w.events[event].state = EVENT_STATE_CANCELLED;
}

int delay_event(World& w, int event)
{
    if (!valid_event(event) || !is_event_defined(w, event))
        return 0;
    schedule(w, event);
    return 1;
}

// Uses a pass of its own, so the victory totals are worked out afresh when the trigger needs them.
int is_event_triggered(World& w, int event)
{
    event_pass pass;
    return triggered(w, event, pass);
}

// Fires without testing the trigger, though the probability roll still applies. The result tells
// whether a waiting event was scheduled, not whether this event took effect.
int fire_event(World& w, int event)
{
    event_pass pass;
    return fire(w, event, pass);
}

int update_event_dependants(World& w, int event) { return update_dependants(w, event); }

// The unit keeps its record under status WITHDRAWN, even if it was already dead. Its sub-units go
// with it: they leave the map, lose their equipment and formation slots, and their records become
// undeployed.
void withdraw_unit(World& w, int unit)
{
    if (unit < 0 || unit >= MAX_UNITS)
        return;
    unit_record& u = w.units[unit];
    if (is_unit_alive(w, unit, 0)) {
        take_unit_off_map(w, unit, 1);
        u.flags |= UNIT_FLAG_WITHDRAWN;
    }
    u.status = UNIT_STATUS_WITHDRAWN;
    const int force = unit / UNITS_PER_FORCE;
    const int formation = get_unit_formation(w, unit);
    for (int s = first_unit_of_force(force); s < first_unit_of_force(force) + UNITS_PER_FORCE; ++s) {
        unit_record& sub = w.units[s];
        if (s == unit || sub.parent != unit)
            continue;
        if (is_unit_alive(w, s, 0))
            take_unit_off_map(w, s, 1);
        for (equipment_slot& slot : sub.equipment)
            slot.count = slot.authorized = 0;
        // The sub-units were added to the parent's formation when it divided, so the parent's
        // formation is the one to clear.
        if (formation < FORMATIONS_PER_FORCE)
            remove_unit_from_formation(w, s, force, formation);
        sub.status = UNIT_STATUS_NOT_DEPLOYED;
    }
}

void process_events(World& w)
{
    event_pass pass;
    // Comes before the visibility bits are changed, as in mark_refugees.
    journal_map_change(w);
    // Last turn's refugee marks go before any event fires, so marks made in this pass remain.
    for (int x = 0; x <= w.map_max_x && x < MAP_SIZE; ++x)
        for (int y = 0; y <= w.map_max_y && y < MAP_SIZE; ++y)
            w.map_hexes[hex_index(x, y)].visibility &= uint8_t(~(HEX_REFUGEES_F1 | HEX_REFUGEES_F2));
    for (event_record& e : w.events)
        if (e.state == EVENT_STATE_FIRED_THIS_TURN)
            e.state = EVENT_STATE_FIRED;
    w.storms_pending = 0;

    for (bool changed = true; changed;) {
        changed = false;
        pass.totals_valid = false;
        for (int n = 0; n < EVENT_COUNT; ++n) {
            // An event already fired in this pass is skipped before its trigger is tested, so it
            // uses no random draw. As each event can be fired by the sweeps only once, the loop
            // must end.
            if (pass.tested[n] || !triggered(w, n, pass))
                continue;
            // A repeatable event asks for no further sweep by itself; it does so only when its
            // firing schedules a waiting event.
            if (w.events[n].state != EVENT_STATE_ARMED_REPEATABLE)
                changed = true;
            if (fire(w, n, pass))
                changed = true;
            pass.tested[n] = true;
        }
    }

    // When both forces are granted victory the claims cancel out: the game ends on the totals as
    // they stand, with no bonus.
    if (pass.end_victory[0] && pass.end_victory[1]) {
        pass.end_normal = 1;
        end_game(w);
        return;
    }
    for (int f = 0; f < FORCE_COUNT; ++f)
        if (pass.end_victory[f]) {
            // The bonus is the value of all held objectives plus 10. With 60 and 30 held it is
            // 100, which moves an even balance to level 5 * 100 / 91 = 5.
            w.victory_points[f] =
                saturate(int64_t(w.victory_points[f]) + held_objectives(w, 0) + held_objectives(w, 1) + 10);
            pass.end_normal = 1;
        }
    if (pass.end_normal) {
        end_game(w);
        return;
    }
    // At most one change of weather starts: a cool front goes before a warm one, and either before
    // storms. A game that has ended returns above without any.
    if (pass.cool_front)
        start_cool_front(w);
    else if (pass.warm_front)
        start_warm_front(w);
    else if (w.storms_pending)
        start_storms(w);
}
