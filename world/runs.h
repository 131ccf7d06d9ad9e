// The three raw runs of scalars in scenario, saved-game and PBEM files. Each run is a
// list of (address, width) items written back to back with no length field; the
// items a run holds depend on the file's version.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "world/world.h"

struct raw_item {
    void* data;
    std::size_t size;
};
using raw_items = std::vector<raw_item>;

inline constexpr std::size_t RUN_A_BYTES = 232;
inline constexpr std::size_t RUN_B_BYTES = 92;       // version 45
inline constexpr std::size_t RUN_C_HEAD_BYTES = 32;  // selection scalars and aircraft_lost
inline constexpr std::size_t RUN_C_TAIL_BYTES = 44;  // after the playback record (40 before version 36)

raw_items run_a_items(World& w);
// Run B as a file of `version` stores it (items a version lacks are left out).
raw_items run_b_items(World& w, int version);
raw_items run_c_head_items(World& w);
raw_items run_c_tail_items(World& w, int version);

std::size_t raw_items_size(const raw_items& items);
// The items concatenated, as they stand in a file.
std::vector<uint8_t> raw_items_bytes(const raw_items& items);

// 1 when every item was written in full.
int write_raw_items(std::FILE* file, const raw_items& items);
// Reads the items in order; an item that does not read in full is left as it was and
// ends the run. 1 when every item was read.
int read_raw_items(std::FILE* file, const raw_items& items);

// Values of the run-B items an older file lacks.
void set_default_rail_and_shock(World& w);
void set_default_supply_radius(World& w);
void set_default_air_shock(World& w);
void clear_cease_fire(World& w);

// Run B of a file of `version`: microview colours and icon tints, then victory points
// (37+, else 0), then shock, rail repair, rail damage and reentry points (40+, else the
// defaults). When all that was read: supply radius (42+), air shock (44+) and cease
// fire (45+), each defaulted when the version lacks it. 1 when nothing failed.
int read_run_b(std::FILE* file, World& w, int version);
// Run C's raw tail: start strengths, display scale, game options (5 before version 36,
// then active disengagement is turned on) and the opponent settings.
int read_run_c_tail(std::FILE* file, World& w, int version);
