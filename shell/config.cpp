/*
 * Converts the settings record to and from its fixed file image and decides which stored values
 * are acceptable. Loading goes in a strict order: find and read the file, check the size, check
 * the markers, then put bad settings back to their defaults. A wrong layout rejects the whole
 * file, while a bad setting in one of the groups costs just that setting. Saving refuses a record
 * without its markers, so a record should start from default_configuration() or from a loaded
 * file.
 */
#include "shell/config.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "platform/files.h"
#include "world/file_io.h"

namespace {

// The low byte is zero so that the offset can be added: offset 8 gives 0x51454E08, while 256
// carries into the next byte and gives 0x51454F00.
constexpr int32_t marker_tag = 0x51454E00;  // "QEN" and the byte offset of the marker

struct Group {
    const char* name;
    size_t offset;
    std::initializer_list<int32_t> values;
};

// The values each setting may take; the first listed is not the default, the defaults come
// from default_configuration().
const Group groups[] = {
    {"possession_view", offsetof(ConfigRecord, possession_view), {0, 1, 2}},
    {"unit_icon_view", offsetof(ConfigRecord, unit_icon_view), {1, 2}},
    {"place_names_view", offsetof(ConfigRecord, place_names_view), {0, 1, 2}},
    {"formation_hilight_view", offsetof(ConfigRecord, formation_hilight_view), {0, 1}},
    {"grid_view", offsetof(ConfigRecord, grid_view), {0, 1}},
    {"movement_paths_view", offsetof(ConfigRecord, movement_paths_view), {0, 1, 2}},
    {"map_view_mode", offsetof(ConfigRecord, map_view_mode), {0, 1, 2, 3}},
    {"supply_view", offsetof(ConfigRecord, supply_view), {0, 1, 2}},
    {"weather_view", offsetof(ConfigRecord, weather_view), {0, 1, 2}},
    {"background_sound_mode", offsetof(ConfigRecord, background_sound_mode), {0, 1, 2, 4, 5}},
    {"sound_effects_switch", offsetof(ConfigRecord, sound_effects_switch), {3, 4}},
    {"unit_bases_view", offsetof(ConfigRecord, unit_bases_view), {1, 2}},
    {"unit_visibility_view", offsetof(ConfigRecord, unit_visibility_view), {0, 1}},
    {"intro_option", offsetof(ConfigRecord, intro_option), {0, 1}},
    {"interface_style", offsetof(ConfigRecord, interface_style), {0, 1, 2}},
};

// Returns a reference into the record, so assigning to it changes the field. Callers pass
// multiples of four below the record size.
int32_t& field_at(ConfigRecord& r, size_t offset)
{
    return *reinterpret_cast<int32_t*>(reinterpret_cast<unsigned char*>(&r) + offset);
}

int32_t field_at(const ConfigRecord& r, size_t offset)
{
    int32_t v;
    std::memcpy(&v, reinterpret_cast<const unsigned char*>(&r) + offset, 4);
    return v;
}

}  // namespace

const std::vector<size_t>& config_marker_offsets()
{
    // Must follow the layout of ConfigRecord. The jump from 24 to 72 spans the 44-byte window
    // placement at 28, and the one from 192 to 220 spans the six game options.
    static const std::vector<size_t> offsets = {0,   8,   16,  24,  72,  80,  88,  96,  104, 112, 120, 128, 136, 144,
                                                152, 160, 168, 176, 184, 192, 220, 232, 240, 248, 252, 256, 260};
    return offsets;
}

int32_t config_marker_value(size_t offset) { return marker_tag + int32_t(offset); }

ConfigRecord default_configuration()
{
    ConfigRecord r{};
    // With the markers in place the defaults pass config_markers_match and can be saved as they
    // are.
    for (size_t off : config_marker_offsets())
        field_at(r, off) = config_marker_value(off);
    r.possession_view = 2;
    r.unit_icon_view = 1;
    r.place_names_view = 1;
    r.main_window_placement = plat::Placement{};
    r.main_window_placement.length = 0;  // not set
    r.formation_hilight_view = 1;
    r.grid_view = 0;
    r.movement_paths_view = 1;
    r.reserved_view_option = 0;
    r.map_view_mode = 0;
    r.supply_view = 1;
    r.weather_view = 0;
    r.reserved_config_value = 0;
    r.background_sound_mode = 0;
    r.sound_effects_switch = 3;
    r.unit_bases_view = 2;
    r.airfields_view = 1;
    r.ports_view = 1;
    r.objectives_view = 1;
    r.unit_visibility_view = 1;
    for (int32_t& o : r.game_options)
        o = 1;
    r.po_intelligence = 1;
    r.po_handicap = 2;
    r.intro_option = 0;
    r.interface_style = 0;
    return r;
}

int config_markers_match(const ConfigRecord& r)
{
    for (size_t off : config_marker_offsets())
        if (field_at(r, off) != config_marker_value(off))
            return 0;
    return 1;
}

std::vector<uint8_t> encode_configuration(const ConfigRecord& r)
{
    std::vector<uint8_t> bytes(config_file_size);
    for (size_t off = 0; off < config_file_size; off += 4) {
        const uint32_t v = uint32_t(field_at(r, off));
        // Shifting fixes the byte order whatever the host uses: a setting of 2 is written as 02 00
        // 00 00.
        for (size_t b = 0; b < 4; ++b)
            bytes[off + b] = uint8_t(v >> (8 * b));
    }
    return bytes;
}

std::optional<ConfigRecord> decode_configuration(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() != config_file_size)
        return std::nullopt;
    ConfigRecord r{};
    for (size_t off = 0; off < config_file_size; off += 4) {
        uint32_t v = 0;
        for (size_t b = 0; b < 4; ++b)
            v |= uint32_t(bytes[off + b]) << (8 * b);
        field_at(r, off) = int32_t(v);
    }
    if (!config_markers_match(r))
        return std::nullopt;
    return r;
}

bool placement_usable(const plat::Placement& p)
{
    // The length doubles as a layout check: 44 is the space the placement takes in the record. An
    // unset placement, with length 0, therefore fails here, and validate_configuration tests for
    // it first.
    if (p.length != 44 || p.show_cmd < 1 || p.show_cmd > 3)
        return false;
    const plat::Rect& n = p.normal;
    // Edges must lie strictly between -32768 and 32768. Negative ones are accepted, since a window
    // may stand left of or above the main screen.
    constexpr int far = 1 << 15;
    return n.width() > 0 && n.height() > 0 && n.width() <= 16384 && n.height() <= 16384 && n.left > -far &&
           n.top > -far && n.right < far && n.bottom < far;
}

std::vector<std::string> validate_configuration(ConfigRecord& r)
{
    const ConfigRecord defaults = default_configuration();
    std::vector<std::string> put_back;
    for (const Group& g : groups) {
        int32_t& v = field_at(r, g.offset);
        bool ok = false;
        for (int32_t allowed : g.values)
            ok = ok || v == allowed;
        // The default is taken through the same offset, so a new row in groups needs no further
        // code here.
        if (!ok) {
            v = field_at(defaults, g.offset);
            put_back.push_back(g.name);
        }
    }
    // Length 0 means no placement was stored; that is valid and is not reported as put back.
    if (r.main_window_placement.length != 0 && !placement_usable(r.main_window_placement)) {
        r.main_window_placement = defaults.main_window_placement;
        put_back.push_back("main_window_placement");
    }
    return put_back;
}

std::optional<ConfigRecord> load_configuration_file(const std::string& game_directory,
                                                    std::vector<std::string>* defaulted)
{
    const auto path = plat::resolve_ci(game_directory + "/" + config_file_name);
    if (!path)
        return std::nullopt;
    const auto bytes = plat::read_file(*path);
    if (!bytes)
        return std::nullopt;
    auto r = decode_configuration(*bytes);
    if (!r)
        return std::nullopt;
    auto put_back = validate_configuration(*r);
    // Filled just on success; after a failed load the caller's list is unchanged.
    if (defaulted)
        *defaulted = std::move(put_back);
    return r;
}

int save_configuration_file(const std::string& game_directory, const ConfigRecord& r)
{
    // Such a file would be rejected by the next load, so the existing one is left untouched.
    if (!config_markers_match(r))
        return 0;
    const std::vector<uint8_t> bytes = encode_configuration(r);
    const std::string path = plat::resolve_for_write(game_directory + "/" + config_file_name);
    // A short write returns 0, so the writer learns that the content is incomplete.
    return write_file_atomically(
        path, [&](std::FILE* f) { return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() ? 1 : 0; });
}
