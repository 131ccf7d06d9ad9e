// The configuration file "qen.cfg" (264 bytes of little-endian i32 fields with 27 markers),
// its defaults, the groups each setting must stay in, and loading and saving it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/window.h"

struct ConfigRecord {
    int32_t marker1;
    int32_t possession_view;
    int32_t marker3;
    int32_t unit_icon_view;
    int32_t marker5;
    int32_t place_names_view;
    int32_t marker7;
    plat::Placement main_window_placement;
    int32_t marker9;
    int32_t formation_hilight_view;
    int32_t marker11;
    int32_t grid_view;
    int32_t marker13;
    int32_t movement_paths_view;
    int32_t marker15;
    int32_t reserved_view_option;
    int32_t marker17;
    int32_t map_view_mode;
    int32_t marker19;
    int32_t supply_view;
    int32_t marker21;
    int32_t weather_view;
    int32_t marker23;
    int32_t reserved_config_value;
    int32_t marker25;
    int32_t background_sound_mode;
    int32_t marker27;
    int32_t sound_effects_switch;
    int32_t marker29;
    int32_t unit_bases_view;
    int32_t marker31;
    int32_t airfields_view;
    int32_t marker33;
    int32_t ports_view;
    int32_t marker35;
    int32_t objectives_view;
    int32_t marker37;
    int32_t unit_visibility_view;
    int32_t marker39;
    int32_t game_options[6];
    int32_t marker41;
    int32_t po_intelligence;
    int32_t po_handicap;
    int32_t marker43;
    int32_t intro_option;
    int32_t marker45;
    int32_t interface_style;
    int32_t marker47;
    int32_t marker48;
    int32_t marker49;
    int32_t marker50;
};
static_assert(sizeof(ConfigRecord) == 264);

inline constexpr size_t config_file_size = 264;
inline constexpr const char* config_file_name = "qen.cfg";

// The byte offsets of the 27 markers and the value each must hold.
const std::vector<size_t>& config_marker_offsets();
int32_t config_marker_value(size_t offset);

ConfigRecord default_configuration();
// 1 when every marker holds its constant.
int config_markers_match(const ConfigRecord& r);

std::vector<uint8_t> encode_configuration(const ConfigRecord& r);
// None unless the bytes are exactly one record with all markers in place.
std::optional<ConfigRecord> decode_configuration(const std::vector<uint8_t>& bytes);

// Puts every setting outside its group back to its default; returns the names put back.
std::vector<std::string> validate_configuration(ConfigRecord& r);
// A placement the window can take: a show state of 1..3 and a normal rectangle of sane size.
bool placement_usable(const plat::Placement& p);

// Reads game_directory/qen.cfg. None when missing, short, long or foreign; out-of-group
// values of an accepted file are defaulted.
std::optional<ConfigRecord> load_configuration_file(const std::string& game_directory,
                                                    std::vector<std::string>* defaulted = nullptr);
// Writes it through a temporary file renamed over the old one; 1 on success. A record whose
// markers differ from their constants is not written.
int save_configuration_file(const std::string& game_directory, const ConfigRecord& r);
