// The install paths read from the registry file, the directories of music, effects and
// pictures found by one probe file each, and the launcher's install and play offers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/registry.h"

struct InstallDirs {
    int32_t install_paths_found = 0;
    std::string game_directory;   // no trailing separator
    std::string cd_directory;     // ends in a separator
    std::string music_directory;  // each of these ends in a separator
    std::string effects_directory;
    std::string graphics_directory;
};

// Ends in exactly one '/' ("" stays "").
std::string with_separator(std::string dir);

// The directory holding `probe` under game_directory/sub, else cd_directory/sub. Names are
// found in any letter case; the directory returned is the one found on disk.
std::string probe_directory(const InstallDirs& dirs, const std::string& sub, const std::string& probe);
void set_sound_directories(InstallDirs& dirs);
void set_graphics_directory(InstallDirs& dirs);

// The system message box of the launcher and start-up errors (title "Gravenholt").
using SystemBox = std::function<int(const std::string& text, plat::BoxButtons, plat::BoxIcon)>;

inline constexpr const char* registry_error_text =
    "Harnox.exe could not find needed registry information.\nYou may need to reinstall the game.\n";

// Reads both paths. Outside launcher mode 1 when found (install_paths_found 1), else the
// registry error and 0. In launcher mode the install or the play offer, then 0.
int read_install_paths(InstallDirs& dirs, const plat::Registry& registry, int autorun, const SystemBox& box,
                       plat::Processes& processes);
