// The scenario as readable text: its completeness findings, header texts, calendar,
// environment, events, valued objectives, supply points and, per force, its units,
// formations, replacements and deployment; then, with the "stringdump" switch, the list of
// every free text between "$$$" markers for translators. The dump only reads the world.
//
// The file is 8-bit text in the scenario's own code page (437), every line ended by a single
// LF, no NUL; only the briefing and outcome texts are copied as stored, with their CR LF line
// ends. Every value read from the tables is bounded first: a name looked up by a code outside
// its table, a unit index that names no unit, and a text that is unterminated or holds a
// control character print "?".
#pragma once

#include <string>

#include "shell/shell.h"
#include "world/world.h"

// Appends the sections to `out`.
void write_scenario_dump(World& w, bool with_string_dump, std::string& out);
void write_unit_dump(World& w, int unit, std::string& out);
void write_formation_dump(World& w, int force, int formation, std::string& out);
void write_replacements_dump(const World& w, int force, std::string& out);
void write_string_dump(const World& w, std::string& out);
// The temperature line of the events section for the running front offset.
std::string format_front_temperatures_line(const World& w, int offset);

// The whole dump as text.
std::string format_scenario_dump(World& w, bool with_string_dump);
// Writes the dump to `path` through the atomic save; 1 when the file was replaced.
int write_scenario_dump_file(World& w, bool with_string_dump, const std::string& path);

// "Dump Scenario As...": the save dialog (the sanitised title plus ".TXT" in the scenarios
// folder, with the overwrite warning), then the file; a cancelled dialog and a file that
// cannot be written are told on the message line.
void dump_scenario_command(Shell& s);
// Command 40028 in the map editor and in deployment, whose menus offer it.
void install_scenario_dump();
