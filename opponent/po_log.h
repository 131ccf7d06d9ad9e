// The computer opponent's log "po_log.txt" in the game directory: opened at the
// start of every computer move and closed at its end, written only with the
// "polog" switch. Each line carries the milliseconds since the previous one.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "world/world.h"

std::filesystem::path po_log_path();  // absolute, in the game directory
void open_po_log(World& w);
void close_po_log(World& w);
void write_po_log_line(World& w, std::string_view text);
// A log line formatted like printf (lines are shorter than 256 characters).
std::string po_format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// A unit's name as the log shows it.
std::string po_unit_name(const World& w, int unit);
