// Assault optimisation of a formation, concentration of the force's assaults and the
// secondary assaults next to them.
#pragma once

#include <cstdint>

#include "opponent/state.h"
#include "world/world.h"

// One assault target: while tallying, the summed ratings of the units assaulting
// it; after the analysis, the odds. x 999 marks a cancelled entry (value 0).
struct assault_tally {
    int32_t x = NO_LOCATION;
    int32_t y = NO_LOCATION;
    int32_t value = 0;
    bool operator==(const assault_tally&) const = default;
};

void optimise_formation_assaults(World& w);
void concentrate_po_assaults(World& w);
void set_up_secondary_assaults(World& w);
int try_new_adjacent_assault(World& w, int unit);
// Odds 5, 4, 3, 2 first, then odds of 1 or 6 and more, cancelled entries last:
// key(b) - key(a), negative when a comes first.
int compare_po_assaults(const assault_tally& a, const assault_tally& b);
// Sorts a table by compare_po_assaults; equal keys keep their table order.
void sort_po_assaults(assault_tally* entries, int count);

// The joining loops skip hexes not next to the unit before asking can_assault_hex
// (on by default); off gives the plain reading, with the same orders and draws.
void set_assault_adjacency_prefilter(bool enabled);
