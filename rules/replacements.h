// Replacements and reconstruction: the pools of new equipment each turn, their
// distribution to the supplied units on the map, and the rebuilding of eliminated
// units with the search for the hex where they re-enter.
#pragma once

#include <cstdint>
#include <vector>

#include "world/world.h"

// The turn-processing step; nothing at all on turn 0.
void process_replacements(World& w);

// Refills an eliminated unit from its force's pools and picks its re-entry hex:
// 1 when rebuilt; 0, with the unit and the pools untouched, otherwise.
int try_reconstruct_unit(World& w, int unit, int delay, int restricted);
// The re-entry hex of the unit, (999, 999) when no hex qualifies. Draws.
void find_reentry_hex(World& w, int unit, int& x, int& y, int delay, int restricted);
// Due on turn current + delay at its re-entry hex, when the unit has items.
void schedule_reconstructed_unit(World& w, int unit, int delay);
void mark_unit_not_airborne(World& w, int unit);

// The connected areas of the overland reach on the map in use: answers
// is_hex_unreachable in constant time with the same result (and the same clear
// scratch bytes once asked) while the terrain stays as it was when labelled.
class overland_areas {
public:
    explicit overland_areas(const World& w);
    int is_hex_unreachable(World& w, int x0, int y0, int x1, int y1);

private:
    std::vector<int32_t> label_;  // 0 = not enterable overland
    bool game_mode_;
    bool asked_ = false;
};

// The re-entry search that asks the overland fill for every candidate.
void find_reentry_hex_reference(World& w, int unit, int& x, int& y, int delay, int restricted);
// The search with areas labelled once.
void find_reentry_hex(World& w, int unit, int& x, int& y, int delay, int restricted, overland_areas& areas);

// Switches process_replacements to the reference search (for comparisons).
void set_replacements_reference_mode(bool on);
bool replacements_reference_mode();
