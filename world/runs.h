// The three raw runs of scalars in scenario, saved-game and PBEM files. Each run is one
// table of items (where the item lives, the first version that stores it, its value in
// an older file) written back to back with no length field; the reader and the writer
// both walk that table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "world/world.h"

struct run_item {
    void* (*address)(World&);
    std::size_t size;
    int since;                    // the first version that stores the item
    void (*set_default)(World&);  // its value when the file is older; null when every version stores it
};
using run_table = std::span<const run_item>;

// Run A after the replacement block, run B after the news block; run C's head (selection
// scalars and aircraft_lost) and tail (after the playback record) in saved and PBEM games.
extern const run_table RUN_A;
extern const run_table RUN_B;
extern const run_table RUN_C_HEAD;
extern const run_table RUN_C_TAIL;

inline constexpr std::size_t RUN_A_BYTES = 232;
inline constexpr std::size_t RUN_B_BYTES = 92;
inline constexpr std::size_t RUN_C_HEAD_BYTES = 32;
inline constexpr std::size_t RUN_C_TAIL_BYTES = 44;

struct raw_item {
    void* data;
    std::size_t size;
};
using raw_items = std::vector<raw_item>;

// The items of `run` that a file of `version` stores, at their places in `w`.
raw_items stored_items(World& w, run_table run, int version);
std::size_t raw_items_size(const raw_items& items);
// The items concatenated, as they stand in a file.
std::vector<uint8_t> raw_items_bytes(const raw_items& items);

// Writes every item of the run, as the current version stores it. 1 when all were
// written in full.
int write_run(std::FILE* file, World& w, run_table run);
// Reads the run of a file of `version` in order: a stored item from the file, an item the
// version lacks set to its default. An item that does not read in full is left as it was
// and ends the run; the items after it are neither read nor defaulted. 1 when nothing failed.
int read_run(std::FILE* file, World& w, run_table run, int version);

// Values of the run-B items an older file lacks; the new-scenario reset uses them too.
void set_default_rail_and_shock(World& w);
void set_default_supply_radius(World& w);
void set_default_air_shock(World& w);
void clear_cease_fire(World& w);
