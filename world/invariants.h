// The world invariant checker: what every world of play holds between two rule calls
// (and after every accepted load). Linear in the tables, so tests may run it after
// every rule call. The map editor's "Clear Map" leaves units outside every stack
// until the location repair of the force or deployment editor runs.
#pragma once

#include <string>
#include <vector>

#include "world/world.h"

// Ranges a world of play keeps: the repair of a load holds files to them too.
inline constexpr int UNIT_SUPPLY_MAX = 150;  // the supply phase fills ground units up to 150
inline constexpr int PERCENT_MAX = 100;      // readiness and proficiency
// Far beyond any game (the last turn is at most 999, and Scenario Variability adds one
// turn at a time on a coin toss), small enough that turn arithmetic never overflows.
inline constexpr int TURN_LIMIT = 1000000;
inline constexpr int TRANSPORT_CAPACITY_MAX = 100000;  // the largest capacity an event sets
inline constexpr int SUPPLY_RADIUS_MAX = 100;          // hexes; the events editor enters 0..100
// Items of one equipment slot, present or authorized, that a file may carry: the
// editors enter at most 999, and dividing, recombining and replacements never go
// beyond what a slot held. (Rules keep their sums in range for any count.)
inline constexpr uint32_t EQUIPMENT_ITEMS_MAX = 999;

enum class invariant_rule {
    stack_top,       // a hex_stack_top that is neither a unit nor 4000
    bad_link,        // a next_in_hex that is neither a unit nor 4000
    shared_unit,     // a unit met twice: a cycle or two chains sharing it
    misplaced_unit,  // a linked unit whose x, y are not its hex's
    dead_linked,     // a linked unit without items, or one off the map
    long_stack,      // more than 9 units in one chain
    unstacked_unit,  // a living on-map unit in no chain
    stray_link,      // a unit in no chain whose next_in_hex is not 4000
    location,        // a location or target that is neither 999 nor a hex of the arrays
    formation_slot,  // a slot naming a unit of the other force or no unit at all
    parent,          // a parent outside the unit's own force, or another unit living on the map
    status,          // a status outside its table, or one a unit on the map cannot hold
    unit_value,      // supply, readiness or proficiency of a living unit out of range
    transport,       // a negative transport capacity or amount available
    count,           // news_count, playback_count, turns, selection, map size, supply radius or a password flag
                     // out of range
    event_state,     // an event state, trigger event or named unit or event out of range
    playback_entry,  // a recorded entry naming no unit, or with flags the recorder never writes
    weather,         // the environment, a zone's weather, a forecast or a front out of its range
};

struct invariant_finding {
    invariant_rule rule;
    const char* table;  // the table or value, e.g. "units", "hex_stack_top"
    int index;          // index in that table (a hex as x * 300 + y); -1 for single values
};

// Every finding, in table order; empty for a sound world.
std::vector<invariant_finding> check_world_invariants(const World& w);

// "units[12]: misplaced_unit" and the like, one finding per line.
std::string describe_findings(const std::vector<invariant_finding>& findings);
