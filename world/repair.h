// The repair pass of every load: whatever a file holds that would index a table out of
// bounds or break a stack becomes valid or its sentinel, and one box says what changed.
#pragma once

#include "world/world.h"

// What the repair pass of a load changed.
struct load_repairs {
    int links = 0;    // stack tops, stack and parent links, formation slots
    int entries = 0;  // coordinates, types and codes that named nothing
    int counts = 0;   // counts and calendar values out of their range
    int texts = 0;    // texts without their terminator
    int total() const { return links + entries + counts + texts; }
};
// Makes every index the world holds valid or its sentinel and terminates every text;
// the selection and the session too when `game_state` (a saved or PBEM game).
load_repairs sanitize_loaded_world(World& w, bool game_state);

// The unit, formation and force tables alone (an order-of-battle file).
load_repairs sanitize_order_of_battle(World& w);
// A hex with rail has no broken rail.
void fix_rail_bytes(World& w);
// One box that says what a repair pass changed; nothing when it changed nothing.
void report_load_repairs(const load_repairs& r);
