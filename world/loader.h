// Reading scenario, saved-game and PBEM files and the older formats, into a second world
// that replaces the game in memory only when the file was read.
#pragma once

#include <cstdio>
#include <string>

#include "world/repair.h"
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
// Reads the header of the file at `path` into `out`, leaving the world alone: its
// version when the file opens and its magic is known (the texts then terminated),
// else 0.
int read_scenario_header_file(const std::string& path, scenario_header& out);
int load_old_scenario_blocks(World& w, std::FILE* file, int version);
void convert_old_events(World& w);

// The loader: dialog, probe, read into a second world, commit on success.
int load_scenario_file(World& w, int kind);
// The same for a given path, without the dialog.
int load_scenario_path(World& w, const std::string& path, int kind);
