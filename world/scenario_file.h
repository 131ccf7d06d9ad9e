// Scenario (.SCE), saved-game (.SAL) and PBEM (.PBL) files: one format, the header,
// the extension and session blocks, the writer, Save-As and the quick save.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "world/file_io.h"
#include "world/helpers.h"
#include "world/services.h"
#include "world/world.h"

inline constexpr const char* MAGIC_HUGE = "QEN huge scenario";
inline constexpr const char* MAGIC_HUGE_PUBLISHER = "QEN huge scenario P";
inline constexpr const char* MAGIC_HUGE_AUTHOR = "QEN huge scenario N";
inline constexpr const char* MAGIC_OLD = "QEN scenario";
inline constexpr const char* MAGIC_OLD_PUBLISHER = "QEN scenario P";
inline constexpr const char* MAGIC_OLD_AUTHOR = "QEN scenario N";

inline constexpr std::size_t FILE_NAME_CAPACITY = 260;
using file_name_text = fixed_text<FILE_NAME_CAPACITY>;

// The scenario file-name buffer: the name (without folder) of the file last chosen in
// a scenario dialog. Shared by the writer, Save-As and the loader.
file_name_text& scenario_file_name();
// Keeps the last path component of a chosen path in the buffer.
void remember_scenario_file_name(std::string_view path);

// A path below the game directory: game_directory / folder / name.
std::string game_file_path(std::string_view folder, std::string_view name);
// The last component of a path.
std::string_view file_name_of(std::string_view path);
// A file name built from free text (a title, a unit name) and a suffix: characters
// that are not allowed in file names become '_', and the text is cut so that the
// whole name fits the file-name buffer.
file_name_text make_safe_file_name(std::string_view text, std::string_view suffix);
// A file dialog opening on the scenarios folder with one filter, `pattern` of the form
// "*.EXT" whose EXT is the default extension, offering `proposed` in a save dialog.
FileDialogRequest scenarios_folder_request(const char* filter_name, const char* pattern, const char* title,
                                           std::string_view proposed);

// The fixed sentence copied into every session block.
extern const char session_fixed_text[92];

void reset_scenario_header(World& w);
void reset_scenario_extension(World& w);
void set_title_from_file_name(World& w);

// Writes the whole file for the kind to an open, empty file. 1 on success, 0 when any
// write failed (the writer stops at the first).
int write_scenario_file(World& w, std::FILE* file, int kind);

// Writes the file for the kind to `path` through an atomic_file: `path` is replaced only
// when everything was written. 1 on success.
int write_scenario_file_to(World& w, const std::string& path, int kind);

int save_scenario_file_as(World& w, int kind);
void save_game_snapshot(World& w, const char* name);
// Writes the game as a file of the kind (1 or 3) named from the title and " recovery" in
// "Saves", replacing one of that name, without dialog or message. 1 when it was written;
// `name` gets the file's name.
int save_recovery_file(World& w, int kind, std::string& name);
