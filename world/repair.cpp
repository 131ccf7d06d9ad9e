#include "world/repair.h"

#include <cstring>
#include <vector>

#include "world/events.h"
#include "world/geometry.h"
#include "world/invariants.h"
#include "world/oob.h"
#include "world/pbem_password.h"
#include "world/playback.h"
#include "world/services.h"

namespace {

inline constexpr uint32_t COLOUR_SET_COUNT = 110;

template <std::size_t N>
void terminate(char (&text)[N], load_repairs& r)
{
    if (strnlen(text, N) == N) {
        text[N - 1] = 0;
        ++r.texts;
    }
}

void bound(int32_t& v, int lo, int hi, int32_t fallback, int& counter)
{
    if (v < lo || v > hi) {
        v = fallback;
        ++counter;
    }
}

void bound(uint32_t& v, uint32_t hi, uint32_t fallback, int& counter)
{
    if (v > hi) {
        v = fallback;
        ++counter;
    }
}

bool in_map_array(int x, int y) { return x >= 0 && x < MAP_SIZE && y >= 0 && y < MAP_SIZE; }
bool in_range_int(int v, int lo, int hi) { return v >= lo && v <= hi; }

// Far beyond what margin shifts give a site, small enough for distance arithmetic.
inline constexpr int EVENT_SITE_LIMIT = 1000000;

// A hex reference is 999 (none) or a cell of the map arrays.
void bound_hex(int32_t& x, int32_t& y, int& counter)
{
    if (x == NO_LOCATION || in_map_array(x, y))
        return;
    x = NO_LOCATION;
    y = NO_LOCATION;
    ++counter;
}

void sanitize_units(World& w, load_repairs& r)
{
    for (int u = 0; u < MAX_UNITS; ++u) {
        unit_record& unit = w.units[u];
        terminate(unit.name, r);
        for (equipment_slot& s : unit.equipment) {
            if (s.type >= uint32_t(EQUIPMENT_TYPE_COUNT)) {
                s = {0, 0, 0};
                ++r.entries;
            }
            bound(s.count, EQUIPMENT_ITEMS_MAX, EQUIPMENT_ITEMS_MAX, r.counts);
            bound(s.authorized, EQUIPMENT_ITEMS_MAX, EQUIPMENT_ITEMS_MAX, r.counts);
        }
        // icon / 128 is a colour set 0..109.
        bound(unit.icon, COLOUR_SET_COUNT * 128 - 1, uint32_t(u / UNITS_PER_FORCE * 640 + 10), r.entries);
        bound(unit.size, 0, 8, 0, r.entries);
        bound(unit.status, UNIT_STATUS_COUNT - 1, UNIT_STATUS_NOT_DEPLOYED, r.entries);
        // A reinforcement released by an event names the event, or none.
        if (unit.status == UNIT_STATUS_ENTRY_EVENT)
            bound(unit.entry_turn, 0, NO_EVENT, NO_EVENT, r.links);
        bound(unit.emphasis, LOSS_EMPHASIS_IGNORE, LOSS_EMPHASIS_LIMIT, r.entries);
        bound_hex(unit.x, unit.y, r.entries);
        bound_hex(unit.target_x, unit.target_y, r.entries);
        bound(unit.next_in_hex, 0, NO_UNIT, NO_UNIT, r.links);
        // A sub-unit's parent belongs to its own force.
        const int force_base = u / UNITS_PER_FORCE * UNITS_PER_FORCE;
        bound(unit.parent, force_base, force_base + UNITS_PER_FORCE - 1, u, r.links);
        if (is_unit_alive(w, u, 0)) {
            bound(unit.supply, 0, UNIT_SUPPLY_MAX, clamp_int(unit.supply, 0, UNIT_SUPPLY_MAX), r.counts);
            bound(unit.readiness, 0, PERCENT_MAX, clamp_int(unit.readiness, 0, PERCENT_MAX), r.counts);
            bound(unit.proficiency, 0, PERCENT_MAX, clamp_int(unit.proficiency, 0, PERCENT_MAX), r.counts);
        }
    }
}

// A sub-unit's parent is divided and off the map: a parent link that names another
// unit living on the map, which no game makes, is cut (the unit is its own parent).
void sanitize_parents(World& w, load_repairs& r)
{
    for (int u = 0; u < MAX_UNITS; ++u) {
        int32_t& parent = w.units[u].parent;
        if (parent != u && is_unit_alive(w, parent, 1)) {
            parent = u;
            ++r.links;
        }
    }
}

// A unit that may stand in a chain of the hex: alive there, and not in a status that
// takes a unit off the map.
bool may_stand_in(const World& w, int u, int x, int y)
{
    const unit_record& unit = w.units[u];
    return unit.x == x && unit.y == y && is_unit_alive(w, u, 1) && unit.status != UNIT_STATUS_WITHDRAWN &&
           unit.status != UNIT_STATUS_ELIMINATED && unit.status != UNIT_STATUS_DIVIDED;
}

// Every chain keeps, in its order, the first 9 units that may stand in its hex, each
// unit in one chain only. A living unit of the map left outside every chain goes
// back to the bottom of its hex's chain when stacking allows it (room and no enemy
// there); otherwise it leaves the map as the location repair takes it off. Units in
// no chain have no link.
void sanitize_stacks(World& w, load_repairs& r)
{
    std::vector<uint8_t> walked(MAX_UNITS, 0), kept(MAX_UNITS, 0);
    for (int x = 0; x < MAP_SIZE; ++x)
        for (int y = 0; y < MAP_SIZE; ++y) {
            int16_t& top = w.hex_stack_top[hex_index(x, y)];
            int chain[STACK_WALK_LIMIT];
            int n = 0;
            bool changed = false;
            for (int u = top; u != NO_UNIT; u = w.units[u].next_in_hex) {
                if (u < 0 || u >= MAX_UNITS || walked[std::size_t(u)]) {
                    changed = true;  // a bad link, a cycle or a unit of another chain ends it
                    break;
                }
                walked[std::size_t(u)] = 1;
                if (n < STACK_WALK_LIMIT && may_stand_in(w, u, x, y))
                    chain[n++] = u;
                else
                    changed = true;
            }
            if (!changed)
                continue;
            ++r.links;
            top = int16_t(n ? chain[0] : NO_UNIT);
            for (int i = 0; i < n; ++i)
                w.units[chain[i]].next_in_hex = i + 1 < n ? chain[i + 1] : NO_UNIT;
        }
    for (int16_t top : w.hex_stack_top)
        for (int u = top, i = 0; u != NO_UNIT && i < STACK_WALK_LIMIT; u = w.units[u].next_in_hex, ++i)
            kept[std::size_t(u)] = 1;

    for (int u = 0; u < MAX_UNITS; ++u) {
        if (kept[std::size_t(u)])
            continue;
        unit_record& unit = w.units[u];
        if (!is_unit_alive(w, u, 1)) {
            if (unit.next_in_hex != NO_UNIT) {
                unit.next_in_hex = NO_UNIT;
                ++r.links;
            }
            continue;
        }
        ++r.links;
        unit.next_in_hex = NO_UNIT;
        int16_t& top = w.hex_stack_top[hex_index(unit.x, unit.y)];
        int last = NO_UNIT, count = 0;
        for (int v = top; v != NO_UNIT; v = w.units[v].next_in_hex, ++count)
            last = v;
        bool room = count < STACK_WALK_LIMIT && (top == NO_UNIT || top / UNITS_PER_FORCE == u / UNITS_PER_FORCE);
        if (room && may_stand_in(w, u, unit.x, unit.y)) {
            if (last == NO_UNIT)
                top = int16_t(u);
            else
                w.units[last].next_in_hex = u;
            kept[std::size_t(u)] = 1;
        } else {
            unit.x = NO_LOCATION;
            unit.status = UNIT_STATUS_NOT_DEPLOYED;
        }
    }
}

void sanitize_formations(World& w, load_repairs& r)
{
    for (auto& force : w.formations)
        for (formation_record& f : force) {
            terminate(f.name, r);
            // A slot names a unit of the formation's own force, or none.
            const int base = int(&force - w.formations) * UNITS_PER_FORCE;
            for (int32_t& slot : f.units)
                if (slot != NO_UNIT)
                    bound(slot, base, base + UNITS_PER_FORCE - 1, NO_UNIT, r.links);
            bound(f.support_scope, SUPPORT_SCOPE_FREE, SUPPORT_SCOPE_INTERNAL, r.entries);
            bound(f.status, FORMATION_STATUS_IN_RESERVE, FORMATION_STATUS_NONE, r.entries);
            bound(f.orders, FORMATION_ORDERS_NONE, FORMATION_ORDERS_ATTACK, r.entries);
            bound(f.emphasis, LOSS_EMPHASIS_IGNORE, LOSS_EMPHASIS_LIMIT, r.entries);
            for (formation_objective& o : f.objectives)
                bound_hex(o.x, o.y, r.entries);
        }
    for (int f = 0; f < FORCE_COUNT; ++f) {
        terminate(w.forces[f].name, r);
        terminate(w.forces[f].alt_name, r);
        bound(w.forces[f].flag, 0, 71, 61 + f, r.entries);
    }
}

void sanitize_side_tables(World& w, load_repairs& r, bool game_state)
{
    calendar_block& c = w.calendar;
    bound(c.turn_length, TURN_LENGTH_HALF_DAY, TURN_LENGTH_FULL_WEEK, TURN_LENGTH_FULL_WEEK, r.counts);
    bound(c.start_half, 0, 1, 0, r.counts);
    bound(c.start_day, 0, 30, 0, r.counts);
    bound(c.start_month, 0, 11, 8, r.counts);
    // Scenario Variability may carry a game past turn 999.
    bound(c.current_turn, 0, TURN_LIMIT, 0, r.counts);
    bound(c.last_turn, 0, TURN_LIMIT, 999, r.counts);

    environment_block& e = w.environment;
    bound(e.hex_scale, 0, 6, 4, r.counts);
    bound(e.climate, CLIMATE_NORTHERN, CLIMATE_EQUATORIAL, CLIMATE_NORTHERN, r.counts);
    bound(e.precipitation, PRECIPITATION_HEAVY, PRECIPITATION_NONE, PRECIPITATION_MODERATE, r.counts);
    bound(e.start_temperature, TEMPERATURE_FROZEN3, TEMPERATURE_HOT, TEMPERATURE_TEMPERATE, r.counts);
    for (int32_t& row : e.zone_first_row)
        if (row != NO_LOCATION)
            bound(row, 0, MAP_SIZE - 1, NO_LOCATION, r.counts);
    for (int32_t& p : w.precipitation_forecast)
        bound(p, PRECIPITATION_HEAVY, PRECIPITATION_NONE, PRECIPITATION_MODERATE, r.counts);
    for (weather_zone& z : w.weather_zones) {
        bound(z.precipitation, PRECIPITATION_HEAVY, PRECIPITATION_NONE, PRECIPITATION_MODERATE, r.counts);
        bound(z.temperature, TEMPERATURE_FROZEN3, TEMPERATURE_HOT, TEMPERATURE_TEMPERATE, r.counts);
        bound(z.sky, SKY_FAIR, SKY_OVERCAST, SKY_FAIR, r.counts);
    }
    for (auto* fronts : {&w.next_fronts, &w.current_fronts})
        for (weather_front& f : *fronts) {
            bound(f.direction, 0, 8, 8, r.counts);
            bound(f.trend, FRONT_COOLING, FRONT_WARMING, FRONT_STEADY, r.counts);
        }

    for (int e = 0; e < EVENT_COUNT; ++e) {
        event_record& ev = w.events[e];
        bound(ev.trigger_event, 0, NO_EVENT, NO_EVENT, r.links);
        bound(ev.state, EVENT_STATE_UNARMED, EVENT_STATE_CANCELLED, EVENT_STATE_UNARMED, r.entries);
        terminate(ev.news, r);
        if (!is_event_defined(w, e))
            continue;
        // The value of these effects names a unit or an event (or none: a name the
        // editor did not find), or sets a transport capacity.
        if (ev.effect == EVENT_EFFECT_WITHDRAW_UNIT || ev.effect == EVENT_EFFECT_WITHDRAW_ARMY)
            bound(ev.value, 0, NO_UNIT, NO_UNIT, r.links);
        else if (ev.effect >= EVENT_EFFECT_ACTIVATE_EVENT && ev.effect <= EVENT_EFFECT_ENABLE_EVENT)
            bound(ev.value, 0, NO_EVENT, NO_EVENT, r.links);
        else if (ev.effect >= EVENT_EFFECT_AIR_TRANSPORT1 && ev.effect <= EVENT_EFFECT_RAIL_TRANSPORT2)
            bound(ev.value, 0, TRANSPORT_CAPACITY_MAX, clamp_int(ev.value, 0, TRANSPORT_CAPACITY_MAX), r.entries);
        else if (ev.effect == EVENT_EFFECT_SUPPLY_RADIUS1 || ev.effect == EVENT_EFFECT_SUPPLY_RADIUS2)
            bound(ev.value, 0, SUPPLY_RADIUS_MAX, clamp_int(ev.value, 0, SUPPLY_RADIUS_MAX), r.entries);
        // The site of the place triggers and the refugee effects is a hex.
        bool sited = ev.trigger == EVENT_TRIGGER_FORCE1_OCCUPIES || ev.trigger == EVENT_TRIGGER_FORCE2_OCCUPIES ||
                     ev.trigger == EVENT_TRIGGER_FORCE1_ATTACKS || ev.trigger == EVENT_TRIGGER_FORCE2_ATTACKS ||
                     ev.effect == EVENT_EFFECT_REFUGEES1 || ev.effect == EVENT_EFFECT_REFUGEES2;
        // A margin clip of the map editor moves sites past the map and leaves them
        // there ("Please review the event list"): only a site far beyond any shift
        // is damage.
        if (sited && (!in_range_int(ev.x, -EVENT_SITE_LIMIT, EVENT_SITE_LIMIT) ||
                      !in_range_int(ev.y, -EVENT_SITE_LIMIT, EVENT_SITE_LIMIT))) {
            ev.x = 0;
            ev.y = 0;
            ++r.entries;
        }
    }
    for (auto& force : w.supply_points)
        for (supply_point& p : force)
            bound_hex(p.x, p.y, r.entries);
    for (place_name& p : w.place_names) {
        if (p.x != NO_LOCATION && !in_map_array(p.x, p.y)) {
            p.x = NO_LOCATION;
            ++r.entries;
        }
        terminate(p.name, r);
    }
    for (news_line& n : w.news_lines)
        terminate(n.text, r);
    bound(w.news_count, 0, NEWS_LINE_COUNT, 0, r.counts);
    bound(w.playback_count, 0, PLAYBACK_MAX_EVENTS, 0, r.counts);
    for (int i = 0; i <= w.playback_count; ++i) {
        playback_entry& e = w.playback_record[i];
        bound(e.unit, NO_UNIT, NO_UNIT, r.links);
        bound(e.other_unit, NO_UNIT, NO_UNIT, r.links);
        r.entries += normalize_playback_entry(e);
    }
    for (int f = 0; f < FORCE_COUNT; ++f) {
        bound_hex(w.reentry_point[f][0], w.reentry_point[f][1], r.entries);
        bound(w.icon_tint[f], 0, 3, f, r.entries);  // gray, olive, tan, yellow
        bound(w.supply_radius[f], 0, SUPPLY_RADIUS_MAX, clamp_int(w.supply_radius[f], 0, SUPPLY_RADIUS_MAX), r.counts);
        for (transport_capacity* t : {&w.rail_transport[f], &w.air_transport[f], &w.sea_transport[f]}) {
            bound(t->capacity, 0, TRANSPORT_CAPACITY_MAX, clamp_int(t->capacity, 0, TRANSPORT_CAPACITY_MAX), r.counts);
            bound(t->available, 0, TRANSPORT_CAPACITY_MAX, clamp_int(t->available, 0, TRANSPORT_CAPACITY_MAX),
                  r.counts);
        }
    }

    scenario_header& h = w.header;
    terminate(h.magic, r);
    terminate(h.title, r);
    terminate(h.briefing, r);
    for (auto& t : h.outcome_text)
        terminate(t, r);
    for (auto& n : h.force_name)
        terminate(n, r);
    bound(h.first_force, 0, 1, 0, r.counts);
    if (!game_state)
        return;
    bound(w.current_unit, 0, MAX_UNITS - 1, 0, r.counts);
    bound(w.panel_unit, 0, NO_UNIT, NO_UNIT, r.counts);
    bound(w.current_formation, 0, NO_FORMATION, NO_FORMATION, r.counts);
    bound(w.current_force, 0, 1, 0, r.counts);
    bound(w.first_force_this_turn, 0, 1, 0, r.counts);
    bound(w.computer_player, COMPUTER_FORCE1, COMPUTER_BOTH, COMPUTER_NEITHER, r.counts);
    // The opponent settings name entries of the options screen.
    bound(w.po_intelligence, 0, 2, 1, r.counts);
    bound(w.po_handicap, 0, 4, 2, r.counts);

    session_block& s = w.session;
    bound(s.play_mode, PLAY_MODE_COMPUTER_FORCE1, PLAY_MODE_PBEM, PLAY_MODE_HOTSEAT, r.counts);
    bound(s.pbem_phase, 0, 3, 0, r.counts);
    for (auto& p : s.pbem_password)
        r.texts += terminate_pbem_password(p);
    // Read as a truth value: any other value than 0 means chosen.
    for (int32_t& chosen : s.password_chosen)
        bound(chosen, 0, 1, chosen != 0, r.counts);
}

}  // namespace

load_repairs sanitize_order_of_battle(World& w)
{
    load_repairs r;
    sanitize_units(w, r);
    sanitize_parents(w, r);
    sanitize_formations(w, r);
    return r;
}

void fix_rail_bytes(World& w)
{
    int max_x = clamp_int(w.map_max_x, 0, MAP_SIZE - 1);
    int max_y = clamp_int(w.map_max_y, 0, MAP_SIZE - 1);
    for (int x = 0; x <= max_x; ++x)
        for (int y = 0; y <= max_y; ++y) {
            hex_cell& c = w.map_hexes[hex_index(x, y)];
            if (c.terrain(TERRAIN_RAIL))
                c.set_terrain(TERRAIN_BROKEN_RAIL, 0);
        }
}

load_repairs sanitize_loaded_world(World& w, bool game_state)
{
    load_repairs r;
    // The stacks are judged against the map bounds as set_map_size keeps them.
    bound(w.map_max_x, 19, MAP_SIZE - 1, clamp_int(w.map_max_x, 19, MAP_SIZE - 1), r.counts);
    bound(w.map_max_y, 19, MAP_SIZE - 1, clamp_int(w.map_max_y, 19, MAP_SIZE - 1), r.counts);
    sanitize_units(w, r);
    sanitize_stacks(w, r);
    sanitize_parents(w, r);
    sanitize_formations(w, r);
    sanitize_side_tables(w, r, game_state);
    return r;
}

void report_load_repairs(const load_repairs& r)
{
    if (r.total() == 0)
        return;
    text132 text = format_text("Fixed %d links, %d entries,|%d counts and %d texts|that were not valid.", r.links,
                               r.entries, r.counts, r.texts);
    decisions().show_message_box("REPAIRED", text.c_str(), "Continue", "", "", "");
}
