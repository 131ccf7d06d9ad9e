// Map (.MAL), order-of-battle (.OOL) and unit (.unt) files of the editors.
#pragma once

#include "world/world.h"

inline constexpr int MAP_FILE_VERSION = 45;
inline constexpr int MAP_FILE_EXTENT = 299;
inline constexpr int OOB_FILE_UNIT_COUNT = 4000;
inline constexpr int COMMAND_FORCES_EDITOR = 40022;

int open_map_file(World& w);
int save_map_file(World& w);
int open_oob_file(World& w);
int save_oob_file(World& w);
// Reads a unit file into the caller's unit buffer; the buffer is untouched on failure.
int open_unit_file(World& w, unit_record& buffer);
int save_unit_file(World& w);
