// Reading scenario, saved-game and PBEM files, the older formats and the repair of
// everything a file may hold that would index a table out of bounds.
#pragma once

#include <cstdio>
#include <string>

#include "world/runs.h"
#include "world/world.h"

// The older force record (before version 38).
struct old_force_record {
    char name[20];
    int32_t proficiency;
    int32_t supply;
    int32_t flag;
};
static_assert(sizeof(old_force_record) == 32);

// Copies two older force records into the force table: names into `name` and
// `alt_name` (at most 16 characters), proficiency, supply and flag.
void convert_old_forces(World& w, const old_force_record (&old)[2]);

// 0 = the file must not or cannot be loaded; 1 plain, 2 publisher, 3 author magic.
int probe_scenario_file(const std::string& path);
// The file to load: the open dialog (or the new-game selection for kind 2); empty
// when cancelled.
std::string choose_scenario_file(int kind);
// Reads the header into w.header; its version when the magic is known, else 0 (and
// then the header is reset and the title taken from the file name).
int read_scenario_header(World& w, std::FILE* file);
int load_old_scenario_blocks(World& w, std::FILE* file, int version);
void convert_old_events(World& w);
void fix_rail_bytes(World& w);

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
// One box that says what a repair pass changed; nothing when it changed nothing.
void report_load_repairs(const load_repairs& r);

// The loader: dialog, probe, read into a second world, commit on success.
int load_scenario_file(World& w, int kind);
// The same for a given path, without the dialog.
int load_scenario_path(World& w, const std::string& path, int kind);
