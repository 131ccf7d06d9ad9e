// How often each rule ran, for tools only (autoplay's summary, the long runs): a table
// that nothing in the game reads and that is kept only while a tool has set one.
#pragma once

#include <atomic>
#include <cstdint>

enum class rule_kind : int {
    battle,        // an assault fought
    bombardment,   // a bombardment fired
    overrun,       // a hex cleared by an overrun
    air_strike,    // an interdiction strike on a mover
    interception,  // an air transport intercepted
    air_landing,   // an air-transported unit landed
    sea_landing,   // a sea-transported unit landed
    embark_rail,
    embark_air,
    embark_sea,
    reinforcement,   // a reinforcement arrived
    replacement,     // an item replaced
    reconstruction,  // an eliminated unit rebuilt
    event,           // an event fired
    count
};

struct rule_tally {
    std::atomic<int64_t> n[int(rule_kind::count)] = {};
};

// The table counts go into; null (the default) counts nothing.
void set_rule_tally(rule_tally* tally);
void count_rule(rule_kind kind);
const char* rule_kind_name(rule_kind kind);
