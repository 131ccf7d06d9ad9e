// The hex journal: the hexes whose terrain, features, conditions, owner or
// visibility changed while a journal is open for a world. Whoever keeps readings
// of those hexes (the route planner's step prices) opens it and takes the
// changes before it reads again. Units and stacks are not journaled: their
// tables are compared instead.
#pragma once

#include <cstdint>
#include <vector>

#include "world/world.h"

// Notes a change of the hex at (x, y); nothing when no journal is open for `w`.
void journal_hex_change(const World& w, int x, int y);
// Notes a change that may touch any hex (a whole-map pass, the weather).
void journal_map_change(const World& w);

// Open while it lives; journals nest (the outermost one records).
class hex_journal_scope {
public:
    explicit hex_journal_scope(const World& w);
    ~hex_journal_scope();
    hex_journal_scope(const hex_journal_scope&) = delete;
    hex_journal_scope& operator=(const hex_journal_scope&) = delete;

private:
    bool outermost_;
};

bool is_hex_journal_open(const World& w);

struct hex_changes {
    bool whole_map = false;
    std::vector<int32_t> hexes;  // hex indices, in the order noted, repeats kept
    bool empty() const { return !whole_map && hexes.empty(); }
};
// The changes noted since the last call, which the journal forgets.
hex_changes take_hex_changes(const World& w);
