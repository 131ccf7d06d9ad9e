/*
 * Tests a scenario for gaps a designer may have left and turns the answers into a bit mask.
 * check_scenario_completeness runs the single tests, which only read the world, and gives each its
 * own bit; that bit number is also the index of the message in completeness_messages. The verdict
 * and the message list are then built from the mask alone. update_complete_flag is the one
 * function here that writes: it reduces the mask to the header's flag and then packs the
 * objectives.
 */
#include "world/completeness.h"

#include "world/events.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/ownership.h"

// The position is the bit number, so the order must match the set() calls in
// check_scenario_completeness. A text's "(critical)" or "(optional)" is only wording;
// COMPLETENESS_CRITICAL_MASK decides, with bits 6 to 15 and 24 to 26.
const char completeness_messages[COMPLETENESS_FINDING_COUNT][132] = {
    "Use Edit Environment to define the environment. (optional)",
    "Use Edit Calendar to define the calendar. (optional)",
    "Use Edit Forces to customize force 1 settings. (optional)",
    "Use Edit Forces to customize force 2 settings. (optional)",
    "Use Edit Forces to customize force 1 formations. (optional)",
    "Use Edit Forces to customize force 2 formations. (optional)",
    "Use Edit Forces to define force 1 units. (critical)",
    "Use Edit Forces to define force 2 units. (critical)",
    "Use Edit Forces to assign all force 1 units. (critical)",
    "Use Edit Forces to assign all force 2 units. (critical)",
    "Use Edit Deployment to deploy all force 1 units. (critical)",
    "Use Edit Deployment to deploy all force 2 units. (critical)",
    "Use Edit Deployment place force 1 supplies. (critical)",
    "Use Edit Deployment place force 2 supplies. (critical)",
    "Use Edit Deployment to set all force 1 formation objectives. (critical)",
    "Use Edit Deployment to set all force 2 formation objectives. (critical)",
    "Use Edit Replacements to set force 1 replacements. (optional)",
    "Use Edit Replacements to set force 2 replacements. (optional)",
    "Use Edit Events to define events. (optional)",
    "Use Edit Map to create a map. (optional)",
    "Use Edit Map Boundaries to set map boundaries. (optional)",
    "Use Edit Map to set place names. (optional)",
    "Use Edit Description to define a description. (optional)",
    "Use Edit Deployment to set territorial ownership. (optional)",
    "There is a problem with at least one event.",
    "Use Edit Deployment to check force 1 reinforcements. (critical)",
    "Use Edit Deployment to check force 2 reinforcements. (critical)",
};

const char* get_completeness_verdict(uint32_t mask)
{
    // One critical bit outweighs any number of optional ones: 0x41 (bits 0 and 6) gives the
    // caution, 0x1 the milder note.
    if (mask & COMPLETENESS_CRITICAL_MASK)
        return "Caution: This scenario is not fully defined.";
    return mask ? "This scenario is valid, but may need additional work." : "This scenario is valid.";
}

std::vector<std::string> list_completeness_findings(uint32_t mask)
{
    std::vector<std::string> lines;
    for (int b = 0; b < COMPLETENESS_FINDING_COUNT; ++b)
        if (mask & (1u << b))
            lines.emplace_back(completeness_messages[b]);
    return lines;
}

namespace {

// Forces are 0 and 1 here, though the messages call them 1 and 2. The tests check this before they
// index a per-force array.
bool is_force(int force) { return force == 0 || force == 1; }

// The first live unit of the force for which `pred` holds, or false.
template <class Pred>
bool any_live_unit(const World& w, int force, Pred pred)
{
    if (!is_force(force))
        return false;
    // A force's units fill one contiguous range of slots, which ends where the next force's range
    // begins.
    for (int u = first_unit_of_force(force); u < first_unit_of_force(force + 1); ++u)
        if (is_unit_alive(w, u, 0) && pred(w.units[u], u))
            return true;
    return false;
}

}  // namespace

// Counts as untouched only while all four fields hold these values; changing any one closes the
// finding.
int is_environment_default(const World& w)
{
    const environment_block& e = w.environment;
    return e.hex_scale == 4 && e.climate == 0 && e.precipitation == 1 && e.start_temperature == 5;
}

int is_calendar_default(const World& w)
{
    const calendar_block& c = w.calendar;
    return c.turn_length == 3 && c.start_half == 0 && c.start_day == 0 && c.start_month == 8 && c.start_year == 38 &&
           c.last_turn == 11;
}

// Changing either proficiency or supply from 100 is enough to close the finding.
int is_force_record_default(const World& w, int force)
{
    if (!is_force(force))
        return 0;
    return w.forces[force].proficiency == 100 && w.forces[force].supply == 100;
}

int force_has_no_formation(const World& w, int force)
{
    if (!is_force(force))
        return 0;
    for (int n = 0; n < FORMATIONS_PER_FORCE; ++n)
        if (is_formation_alive(w, force, n, 0))
            return 0;
    return 1;
}

int force_has_no_unit(const World& w, int force)
{
    // any_live_unit also answers false for a bad force number, so without the is_force test such a
    // force would be reported as having no units.
    return is_force(force) && !any_live_unit(w, force, [](const unit_record&, int) { return true; });
}

int has_unassigned_unit(const World& w, int force)
{
    if (!is_force(force))
        return 0;
    // The units some formation of the force lists, once, rather than a search per unit.
    std::vector<bool> listed(MAX_UNITS, false);
    // Slots outside 0..MAX_UNITS-1 are skipped, since they would index past the end of `listed`.
    for (const formation_record& f : w.formations[force])
        for (const int32_t slot : f.units)
            if (slot >= 0 && slot < MAX_UNITS)
                listed[size_t(slot)] = true;
    // Needs a live unit to fail, so a force without units raises bit 6 but not this finding.
    return any_live_unit(w, force, [&](const unit_record&, int u) { return !listed[size_t(u)]; });
}

int has_undeployed_unit(const World& w, int force)
{
    return any_live_unit(w, force, [](const unit_record& u, int) { return u.status == UNIT_STATUS_NOT_DEPLOYED; });
}

// One supply point on the map is enough; entries with off-map coordinates don't count.
int has_no_supply_point(const World& w, int force)
{
    if (!is_force(force))
        return 0;
    for (const supply_point& p : w.supply_points[force])
        if (is_on_map(w, p.x, p.y))
            return 0;
    return 1;
}

int has_bad_formation_objective(const World& w, int force)
{
    if (!is_force(force))
        return 0;
    // A force without formations fails here too, so besides the optional bit 4 or 5 it raises the
    // critical bit 14 or 15.
    if (force_has_no_formation(w, force))
        return 1;
    for (int n = 0; n < FORMATIONS_PER_FORCE; ++n) {
        // Only the first objective of each live formation is tested; later ones have no influence
        // on the finding.
        const formation_objective& o = w.formations[force][n].objectives[0];
        if (is_formation_alive(w, force, n, 0) && !is_on_map(w, o.x, o.y))
            return 1;
    }
    return 0;
}

int is_replacement_table_empty(const World& w, int force)
{
    if (!is_force(force))
        return 0;
    // A single nonzero field in any entry makes the table count as filled.
    for (const replacement_entry& r : w.replacements[force])
        if (r.on_hand || r.rate || r.begin_turn || r.assigned)
            return 0;
    return 1;
}

int has_no_events(const World& w)
{
    for (int n = 0; n < EVENT_COUNT; ++n)
        if (is_event_defined(w, n))
            return 0;
    return 1;
}

int is_map_empty(const World& w)
{
    // Scans the raw bytes of the whole hex array, including hexes beyond map_max_x and map_max_y,
    // so any nonzero byte anywhere means a map exists.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(w.map_hexes);
    for (std::size_t i = 0; i < sizeof w.map_hexes; ++i)
        if (bytes[i])
            return 0;
    return 1;
}

int is_map_size_default(const World& w) { return w.map_max_x == MAP_SIZE - 1 && w.map_max_y == MAP_SIZE - 1; }

int has_no_place_names(const World& w)
{
    for (const place_name& p : w.place_names)
        if (is_on_map(w, p.x, p.y))
            return 0;
    return 1;
}

int is_briefing_empty(const World& w) { return w.header.briefing[0] == 0; }

int has_no_force2_ground(const World& w)
{
    // The MAP_SIZE bounds keep the indexes inside the arrays even if the stored map limits are
    // larger.
    for (int x = 0; x <= w.map_max_x && x < MAP_SIZE; ++x)
        for (int y = 0; y <= w.map_max_y && y < MAP_SIZE; ++y) {
            int top = w.hex_stack_top[hex_index(x, y)];
            // A stack top that is no valid unit slot means no unit stands there. Only such hexes
            // count, so ground owned by the second force (index 1) but occupied by a unit doesn't
            // close the finding.
            bool empty = top < 0 || top >= MAX_UNITS;
            if (empty && get_hex_owner(w, x, y) == 1)
                return 0;
        }
    return 1;
}

int has_bad_reinforcement_hex(const World& w, int force)
{
    return any_live_unit(w, force, [&](const unit_record& u, int) {
        // Only units waiting to enter by turn or by event are tested, because it is their target
        // hex that must be playable.
        return (u.status == UNIT_STATUS_ENTRY_TURN || u.status == UNIT_STATUS_ENTRY_EVENT) &&
               !is_hex_playable(w, u.target_x, u.target_y);
    });
}

// Undefined events pass is_event_consistent, so an empty event list is consistent and raises only
// bit 18.
int are_events_consistent(const World& w)
{
    for (int n = 0; n < EVENT_COUNT; ++n)
        if (!is_event_consistent(w, n))
            return 0;
    return 1;
}

uint32_t check_scenario_completeness(const World& w)
{
    uint32_t mask = 0;
    // Any nonzero answer sets the bit. The last test is passed negated, because
    // are_events_consistent answers 1 when all is well.
    auto set = [&](int bit, int open) {
        if (open)
            mask |= 1u << bit;
    };
    set(0, is_environment_default(w));
    set(1, is_calendar_default(w));
    // Paired findings sit side by side, first force first: a missing supply point of force index 1
    // sets bit 12 + 1 = 13, or 0x2000. The reinforcement pair is at 25 and 26, after the findings
    // for the whole scenario.
    for (int f = 0; f < FORCE_COUNT; ++f) {
        set(2 + f, is_force_record_default(w, f));
        set(4 + f, force_has_no_formation(w, f));
        set(6 + f, force_has_no_unit(w, f));
        set(8 + f, has_unassigned_unit(w, f));
        set(10 + f, has_undeployed_unit(w, f));
        set(12 + f, has_no_supply_point(w, f));
        set(14 + f, has_bad_formation_objective(w, f));
        set(16 + f, is_replacement_table_empty(w, f));
        set(25 + f, has_bad_reinforcement_hex(w, f));
    }
    set(18, has_no_events(w));
    set(19, is_map_empty(w));
    set(20, is_map_size_default(w));
    set(21, has_no_place_names(w));
    set(22, is_briefing_empty(w));
    set(23, has_no_force2_ground(w));
    set(24, !are_events_consistent(w));
    return mask;
}

void update_complete_flag(World& w)
{
    // Optional findings don't affect the flag. It is worked out from the objectives as they stand
    // before packing.
    w.header.complete = (check_scenario_completeness(w) & COMPLETENESS_CRITICAL_MASK) ? 0 : 2;
    compact_all_objectives(w);
}
