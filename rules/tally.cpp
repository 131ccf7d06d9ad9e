/*
 * Adds one to a slot of a caller-owned atomic table for each rule reported while such a table is
 * set, and gives the slots printable names.
 */
#include "rules/tally.h"

namespace {

std::atomic<rule_tally*> current{nullptr};

}  // namespace

void set_rule_tally(rule_tally* tally) { current.store(tally); }

void count_rule(rule_kind kind)
{
    if (rule_tally* t = current.load(std::memory_order_relaxed))
        t->n[int(kind)].fetch_add(1, std::memory_order_relaxed);
}

const char* rule_kind_name(rule_kind kind)
{
    static const char* const names[] = {
        "battles",        "bombardments", "overruns",        "air_strikes", "interceptions",
        "air_landings",   "sea_landings", "embark_rail",     "embark_air",  "embark_sea",
        "reinforcements", "replacements", "reconstructions", "events",
    };
    // Names are found by position; this checks only their number, not their order.
    static_assert(sizeof names / sizeof *names == int(rule_kind::count));
    const int k = int(kind);
    return k >= 0 && k < int(rule_kind::count) ? names[k] : "?";
}
