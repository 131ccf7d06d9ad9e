/*
 * Checks a world's tables for broken links and out-of-range values, and turns the findings into
 * text. A checker holds a const reference to the world and runs one pass per group of tables, with
 * each pass appending to a shared list, so a bad value is recorded and checking goes on. The stack
 * pass also marks the units it reaches, and the unit pass reads those marks, so it has to run
 * second. The list comes back in pass order and is empty when nothing was found; a separate
 * function prints one line per finding.
 */
#include "world/invariants.h"

#include <cstdio>
#include <utility>

#include "world/events.h"
#include "world/oob.h"
#include "world/playback.h"

namespace {

bool is_unit_index(int u) { return u >= 0 && u < MAX_UNITS; }
// Tests the full array extent, not the played area, which map_max_x and map_max_y can make
// smaller.
bool in_arrays(int x, int y) { return x >= 0 && x < MAP_SIZE && y >= 0 && y < MAP_SIZE; }
// Both ends are included, so a limit such as NO_UNIT or NO_EVENT passed as hi is itself accepted.
bool in_range(int v, int lo, int hi) { return v >= lo && v <= hi; }

// Lives for one check. `linked` has one flag per unit, filled by stacks() and read by units().
struct checker {
    const World& w;
    std::vector<invariant_finding> found;
    std::vector<uint8_t> linked = std::vector<uint8_t>(MAX_UNITS, 0);

    // The index is -1 for a value that is not an array element. The table name is kept as a
    // pointer, so it must outlive the findings; string literals do.
    void add(invariant_rule rule, const char* table, int index) { found.push_back({rule, table, index}); }

    // Every chain from its top: units of its own hex, alive on the map, each met once.
    void stacks()
    {
        // Walks the whole array rather than the played area, so a chain left outside the map's
        // edges is found too.
        for (int x = 0; x < MAP_SIZE; ++x)
            for (int y = 0; y < MAP_SIZE; ++y) {
                const int h = hex_index(x, y);
                int u = w.hex_stack_top[h];
                // An unusable top cannot be followed, so the hex is skipped. Units that hung below
                // it stay unmarked, and units() may then report them as unstacked.
                if (u != NO_UNIT && !is_unit_index(u)) {
                    add(invariant_rule::stack_top, "hex_stack_top", h);
                    continue;
                }
                int length = 0;
                while (u != NO_UNIT) {
                    // The marks persist from hex to hex, so this catches both a unit in two stacks
                    // and a chain that loops back on itself. Stopping here also guarantees the
                    // walk ends: no unit is followed twice.
                    if (linked[std::size_t(u)]) {
                        add(invariant_rule::shared_unit, "units", u);
                        break;
                    }
                    // Marked before its position is tested, so a misplaced unit is not reported as
                    // unstacked as well.
                    linked[std::size_t(u)] = 1;
                    const unit_record& r = w.units[u];
                    if (r.x != x || r.y != y)
                        add(invariant_rule::misplaced_unit, "units", u);
                    else if (!is_unit_alive(w, u, 1))
                        add(invariant_rule::dead_linked, "units", u);
                    // A chain of exactly STACK_WALK_LIMIT units passes. Testing for equality
                    // reports a longer one once, at the first unit over the limit, while the walk
                    // continues.
                    if (++length == STACK_WALK_LIMIT + 1)
                        add(invariant_rule::long_stack, "hex_stack_top", h);
                    u = r.next_in_hex;
                    if (u != NO_UNIT && !is_unit_index(u)) {
                        // `u` already holds the bad link, so the index of the unit that carries it
                        // is recovered from `r`.
                        add(invariant_rule::bad_link, "units", int(&r - w.units));
                        break;
                    }
                }
            }
    }

    // Needs the marks from stacks(); without them every living unit on the map would be reported
    // as unstacked.
    void units()
    {
        for (int u = 0; u < MAX_UNITS; ++u) {
            const unit_record& r = w.units[u];
            const bool alive = is_unit_alive(w, u, 0);
            const bool on_map = alive && is_on_map(w, r.x, r.y);
            // A unit no chain reached must be off the map or not alive, and then its own link must
            // be empty.
            if (!linked[std::size_t(u)]) {
                if (on_map)
                    add(invariant_rule::unstacked_unit, "units", u);
                else if (r.next_in_hex != NO_UNIT)
                    add(invariant_rule::stray_link, "units", u);
            }
            // NO_LOCATION in x alone means no position, and y is then not looked at. The target
            // follows the same rule.
            if ((r.x != NO_LOCATION && !in_arrays(r.x, r.y)) ||
                (r.target_x != NO_LOCATION && !in_arrays(r.target_x, r.target_y)))
                add(invariant_rule::location, "units", u);
            // The index test comes first because the parent is then used to look up a unit. The
            // division compares forces: a unit of force 1 needs a parent from UNITS_PER_FORCE to 2
            // * UNITS_PER_FORCE - 1. A unit may be its own parent; any other parent must not be
            // alive.
            if (!is_unit_index(r.parent) || r.parent / UNITS_PER_FORCE != u / UNITS_PER_FORCE ||
                (r.parent != u && is_unit_alive(w, r.parent, 1)))
                add(invariant_rule::parent, "units", u);
            // Withdrawn and divided units leave the map; eliminated ones have no items.
            const uint32_t s = r.status;
            // The status is compared as unsigned, so a negative value becomes a huge one and fails
            // the first test.
            if (s >= uint32_t(UNIT_STATUS_COUNT) ||
                (s == UNIT_STATUS_ENTRY_EVENT && !in_range(r.entry_turn, 0, NO_EVENT)) ||
                (on_map && (s == UNIT_STATUS_WITHDRAWN || s == UNIT_STATUS_ELIMINATED || s == UNIT_STATUS_DIVIDED)))
                add(invariant_rule::status, "units", u);
            // Checked for living units only; whatever values the others still hold are ignored.
            if (alive && (!in_range(r.supply, 0, UNIT_SUPPLY_MAX) || !in_range(r.readiness, 0, PERCENT_MAX) ||
                          !in_range(r.proficiency, 0, PERCENT_MAX)))
                add(invariant_rule::unit_value, "units", u);
        }
    }

    void formations()
    {
        for (int f = 0; f < FORCE_COUNT; ++f)
            for (int n = 0; n < FORMATIONS_PER_FORCE; ++n)
                for (int32_t slot : w.formations[f][n].units)
                    if (slot != NO_UNIT &&
                        !in_range(slot, f * UNITS_PER_FORCE, f * UNITS_PER_FORCE + UNITS_PER_FORCE - 1)) {
                        // The index is flattened: formation 2 of force 1 is FORMATIONS_PER_FORCE +
                        // 2. The break leaves only the slot loop, so a formation is reported once
                        // however many slots are bad.
                        add(invariant_rule::formation_slot, "formations", f * FORMATIONS_PER_FORCE + n);
                        break;
                    }
    }

    void values()
    {
        for (int f = 0; f < FORCE_COUNT; ++f)
            for (const transport_capacity* t : {&w.rail_transport[f], &w.air_transport[f], &w.sea_transport[f]})
                if (!in_range(t->capacity, 0, TRANSPORT_CAPACITY_MAX) ||
                    !in_range(t->available, 0, TRANSPORT_CAPACITY_MAX))
                    add(invariant_rule::transport, "transport", f);
        // One row per single value, with inclusive limits. A new counter needs only a new row, and
        // its name is what the finding shows in place of an index.
        struct bounded {
            const char* name;
            int value, lo, hi;
        };
        const bounded counts[] = {
            {"news_count", w.news_count, 0, NEWS_LINE_COUNT},
            {"playback_count", w.playback_count, 0, PLAYBACK_MAX_EVENTS},
            {"current_turn", w.calendar.current_turn, 0, TURN_LIMIT},
            {"last_turn", w.calendar.last_turn, 0, TURN_LIMIT},
            {"current_unit", w.current_unit, 0, MAX_UNITS - 1},
            {"current_force", w.current_force, 0, FORCE_COUNT - 1},
            {"current_formation", w.current_formation, 0, NO_FORMATION},
            {"panel_unit", w.panel_unit, 0, NO_UNIT},
            {"first_force_this_turn", w.first_force_this_turn, 0, FORCE_COUNT - 1},
            {"map_max_x", w.map_max_x, 19, MAP_SIZE - 1},
            {"map_max_y", w.map_max_y, 19, MAP_SIZE - 1},
            {"supply_radius", w.supply_radius[0], 0, SUPPLY_RADIUS_MAX},
            {"supply_radius", w.supply_radius[1], 0, SUPPLY_RADIUS_MAX},
            {"password_chosen", w.session.password_chosen[0], 0, 1},
            {"password_chosen", w.session.password_chosen[1], 0, 1},
        };
        for (const bounded& b : counts)
            if (!in_range(b.value, b.lo, b.hi))
                add(invariant_rule::count, b.name, -1);
    }

    void events()
    {
        for (int e = 0; e < EVENT_COUNT; ++e) {
            const event_record& ev = w.events[e];
            // State and trigger are checked even for undefined events, while the value is checked
            // only for defined ones, with limits that depend on the effect. The results gather in
            // one flag, so an event gives at most one finding.
            bool bad = !in_range(ev.state, EVENT_STATE_UNARMED, EVENT_STATE_CANCELLED) ||
                       !in_range(ev.trigger_event, 0, NO_EVENT);
            if (is_event_defined(w, e)) {
                if (ev.effect == EVENT_EFFECT_WITHDRAW_UNIT || ev.effect == EVENT_EFFECT_WITHDRAW_ARMY)
                    bad = bad || !in_range(ev.value, 0, NO_UNIT);
                else if (ev.effect >= EVENT_EFFECT_ACTIVATE_EVENT && ev.effect <= EVENT_EFFECT_ENABLE_EVENT)
                    bad = bad || !in_range(ev.value, 0, NO_EVENT);
                else if (ev.effect == EVENT_EFFECT_SUPPLY_RADIUS1 || ev.effect == EVENT_EFFECT_SUPPLY_RADIUS2)
                    bad = bad || !in_range(ev.value, 0, SUPPLY_RADIUS_MAX);
            }
            if (bad)
                add(invariant_rule::event_state, "events", e);
        }
    }

    // What the weather step reads and writes: every value inside its table.
    void weather()
    {
        const environment_block& e = w.environment;
        // The limits are the first and last enumerators of each scale, so this relies on their
        // numeric order; a value added outside those ends would be reported as bad.
        bool bad = !in_range(e.hex_scale, 0, 6) || !in_range(e.climate, CLIMATE_NORTHERN, CLIMATE_EQUATORIAL) ||
                   !in_range(e.precipitation, PRECIPITATION_HEAVY, PRECIPITATION_NONE) ||
                   !in_range(e.start_temperature, TEMPERATURE_FROZEN3, TEMPERATURE_HOT);
        for (int32_t row : e.zone_first_row)
            bad = bad || (row != NO_LOCATION && !in_range(row, 0, MAP_SIZE - 1));
        if (bad)
            add(invariant_rule::weather, "environment", -1);
        for (int k = 0; k < 3; ++k) {
            const weather_zone& z = w.weather_zones[k];
            if (!in_range(z.precipitation, PRECIPITATION_HEAVY, PRECIPITATION_NONE) ||
                !in_range(z.temperature, TEMPERATURE_FROZEN3, TEMPERATURE_HOT) ||
                !in_range(z.sky, SKY_FAIR, SKY_OVERCAST))
                add(invariant_rule::weather, "weather_zones", k);
            if (!in_range(w.precipitation_forecast[k], PRECIPITATION_HEAVY, PRECIPITATION_NONE))
                add(invariant_rule::weather, "precipitation_forecast", k);
            // Pairs each table's name with its entry for zone k, so that one loop tests both and
            // the finding names the right table.
            const std::pair<const char*, const weather_front*> fronts[] = {{"next_fronts", &w.next_fronts[k]},
                                                                           {"current_fronts", &w.current_fronts[k]}};
            for (auto [table, f] : fronts)
                if (!in_range(f->direction, 0, 8) || !in_range(f->trend, FRONT_COOLING, FRONT_WARMING))
                    add(invariant_rule::weather, table, k);
        }
    }

    void playback()
    {
        // The count is about to bound array reads, so a bad one ends the pass. values() has
        // already reported it.
        if (!in_range(w.playback_count, 0, PLAYBACK_MAX_EVENTS))
            return;
        // The entry at the count itself is included: a count of 0 still checks entry 0, and a
        // count of PLAYBACK_MAX_EVENTS reads the entry with that index, so the array must hold one
        // more than that.
        for (int i = 0; i <= w.playback_count; ++i) {
            // Works on a copy, so the normalizing call cannot change the world being checked. A
            // nonzero result from it counts as a finding.
            playback_entry e = w.playback_record[i];
            if (e.unit > uint32_t(NO_UNIT) || e.other_unit > uint32_t(NO_UNIT) || normalize_playback_entry(e) != 0)
                add(invariant_rule::playback_entry, "playback_record", i);
        }
    }
};

const char* rule_name(invariant_rule r)
{
    // There is no default case, which lets compilers warn when a new rule has no name here. The
    // "?" covers values outside the enumeration.
    switch (r) {
    case invariant_rule::stack_top: return "stack_top";
    case invariant_rule::bad_link: return "bad_link";
    case invariant_rule::shared_unit: return "shared_unit";
    case invariant_rule::misplaced_unit: return "misplaced_unit";
    case invariant_rule::dead_linked: return "dead_linked";
    case invariant_rule::long_stack: return "long_stack";
    case invariant_rule::unstacked_unit: return "unstacked_unit";
    case invariant_rule::stray_link: return "stray_link";
    case invariant_rule::location: return "location";
    case invariant_rule::formation_slot: return "formation_slot";
    case invariant_rule::parent: return "parent";
    case invariant_rule::status: return "status";
    case invariant_rule::unit_value: return "unit_value";
    case invariant_rule::transport: return "transport";
    case invariant_rule::count: return "count";
    case invariant_rule::event_state: return "event_state";
    case invariant_rule::playback_entry: return "playback_entry";
    case invariant_rule::weather: return "weather";
    }
    return "?";
}

}  // namespace

std::vector<invariant_finding> check_world_invariants(const World& w)
{
    checker c{w, {}};
    // Must come before units(), which reads the marks made here. The order of the other passes
    // decides only the order of the findings.
    c.stacks();
    c.units();
    c.formations();
    c.values();
    c.events();
    c.weather();
    c.playback();
    // A member of a local object is not moved out implicitly, so without std::move the list would
    // be copied.
    return std::move(c.found);
}

std::string describe_findings(const std::vector<invariant_finding>& findings)
{
    std::string text;
    for (const invariant_finding& f : findings) {
        // snprintf cuts a longer line to 95 characters, losing its line break. Finding stack_top
        // at index 57 gives "hex_stack_top[57]: stack_top"; a negative index drops the brackets.
        char line[96];
        if (f.index < 0)
            std::snprintf(line, sizeof line, "%s: %s\n", f.table, rule_name(f.rule));
        else
            std::snprintf(line, sizeof line, "%s[%d]: %s\n", f.table, f.index, rule_name(f.rule));
        text += line;
    }
    return text;
}
