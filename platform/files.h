// Files and folders: case-insensitive path resolution with '\' or '/', whole-file reads,
// atomic replacement, directory search and the current directory.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Paths may use '\' or '/' and any letter case; they are resolved against the file system
// component by component, ignoring case where the exact name does not exist.
std::string to_native(std::string_view path);
std::optional<std::string> resolve_ci(std::string_view path);
// For creating a file: the folder resolved, the last name matched when it exists, else kept.
std::string resolve_for_write(std::string_view path);

// Can be opened for reading (and is not a folder).
bool file_exists(std::string_view path);
std::optional<std::vector<uint8_t>> read_file(std::string_view path);
// Writes a temporary file of a unique name beside the target, flushes it to disk and
// renames it over the target. A symbolic link is written through (it stays a link); a
// folder or a read-only target is refused; temporary files that killed writes of the
// same target left behind are removed first.
bool write_file_atomic(std::string_view path, std::span<const uint8_t> data);

// Names (without folder) of the regular files in `dir` matching the pattern, sorted.
std::vector<std::string> find_files(std::string_view dir, std::string_view pattern);
// The same with folder and pattern in one path: "Scenarios\*.SCE".
std::vector<std::string> find_files(std::string_view dir_and_pattern);

bool change_directory(std::string_view path);
std::string current_directory();

}  // namespace plat
