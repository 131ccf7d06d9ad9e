/*
 * Moves whole tables between the world and the editors' map, order-of-battle and unit files. An
 * opener picks a path, checks the header, reads into staging storage and touches its target only
 * after the last read has succeeded. Damaged values are repaired on the way: in the world itself
 * for maps and orders of battle, in a scratch world for a single unit. Each saver writes the same
 * sequence of fields that its opener reads, so the two must change together. A cancelled dialog
 * returns 0 and leaves the world as it was.
 */
#include "world/map_files.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "world/blocks.h"
#include "world/file_io.h"
#include "world/geometry.h"
#include "world/loader.h"
#include "world/oob.h"
#include "world/oob_check.h"
#include "world/scenario_file.h"
#include "world/services.h"
#include "world/stacks.h"
#include "world/versions.h"

// The savers stamp MAP_FILE_VERSION on tables written in their present memory layout, so it has to
// move together with VERSION_CURRENT. Raising one alone stops the build.
static_assert(MAP_FILE_VERSION == VERSION_CURRENT);

namespace {

// Each command family keeps the name of its last file.
file_name_text map_file_name, oob_file_name, unit_file_name;

// An empty result means no file was chosen, and every caller then returns 0. The name is
// remembered as soon as a path comes back, before the file is opened, so a failed load or save
// still replaces it.
std::string choose_file(bool save, file_name_text& remembered, std::string_view proposed, const char* filter_name,
                        const char* pattern, const char* title)
{
    const FileDialogRequest r = scenarios_folder_request(filter_name, pattern, title, proposed);
    std::string path = save ? decisions().choose_save_file(r) : decisions().choose_open_file(r);
    if (!path.empty())
        remembered.assign(file_name_of(path));
    return path;
}

// Integers are stored as four raw bytes in the machine's own byte order, without conversion. A
// short read counts as failure.
bool read_i32(std::FILE* f, int32_t& v) { return read_exact_bytes(f, &v, sizeof v) == 1; }
bool write_i32(std::FILE* f, int32_t v) { return std::fwrite(&v, 1, sizeof v, f) == sizeof v; }

// T is deduced as the array type, so sizeof covers the whole table; a pointer argument would
// measure only the pointer. The block must unpack to exactly that size, which makes the size of
// each record part of the file format.
template <class T>
bool read_block(World& w, std::FILE* f, T& table)
{
    return read_compressed_block(f, &table, uint32_t(sizeof table), w.undo_available) == sizeof table;
}

template <class T>
bool write_block(World& w, std::FILE* f, const T& table)
{
    return write_compressed_block(f, &table, uint32_t(sizeof table), w.undo_available) != 0;
}

// The dimensions must equal those of the same arrays in World, because the final copy takes its
// byte count from the World side.
struct map_tables {
    hex_cell map_hexes[MAP_CELLS];
    place_name place_names[PLACE_NAME_COUNT];
};

struct oob_tables {
    unit_record units[MAX_UNITS];
    formation_record formations[FORCE_COUNT][FORMATIONS_PER_FORCE];
    force_record forces[FORCE_COUNT];
    replacement_entry replacements[FORCE_COUNT][EQUIPMENT_TYPE_COUNT];
};

}  // namespace

int open_map_file(World& w)
{
    std::string path = choose_file(false, map_file_name, "new.map", "Map Files", "*.MAL", "Open Map");
    if (path.empty())
        return 0;
    owned_file f = open_file(path, "rb");
    if (!f)
        return 0;
    int32_t version = 0, width = 0, height = 0;
    bool header = read_i32(f.get(), version) && read_i32(f.get(), width) && read_i32(f.get(), height);
    // A header cut short gets the same message as a wrong extent, while an outdated version
    // returns 0 without a message.
    if (!header || width != MAP_FILE_EXTENT || height != MAP_FILE_EXTENT) {
        decisions().show_message_box("Map Size", "This map file|is the wrong|size.", "Continue", "", "", "");
        return 0;
    }
    if (version < VERSION_OLDEST_MAP_FILE)
        return 0;
    // Read aside; the world changes only when the whole file was read.
    auto staged = std::make_unique<map_tables>();
    // The playable limits come after both blocks, so they are the last thing read. A file cut off
    // here still leaves the world untouched.
    int32_t max_x = 0, max_y = 0;
    if (!read_block(w, f.get(), staged->map_hexes) || !read_block(w, f.get(), staged->place_names) ||
        !read_i32(f.get(), max_x) || !read_i32(f.get(), max_y))
        return 0;
    f.close();

    std::memcpy(w.map_hexes, staged->map_hexes, sizeof w.map_hexes);
    std::memcpy(w.place_names, staged->place_names, sizeof w.place_names);
    load_repairs repairs;
    for (place_name& p : w.place_names) {
        // NO_LOCATION in x alone marks an entry as unplaced. If either coordinate is outside
        // 0..MAP_SIZE-1, only x is reset; y and the name stay.
        if (p.x != NO_LOCATION && (p.x < 0 || p.x >= MAP_SIZE || p.y < 0 || p.y >= MAP_SIZE)) {
            p.x = NO_LOCATION;
            ++repairs.entries;
        }
        // A length equal to the whole field means there is no terminating zero. The last character
        // is given up for one, so that string functions stop inside the field.
        if (strnlen(p.name, sizeof p.name) == sizeof p.name) {
            p.name[sizeof p.name - 1] = 0;
            ++repairs.texts;
        }
    }
    // Must come before the objective loop below, which takes its bounds from the new map_max_x and
    // map_max_y.
    set_map_size(w, max_x, max_y);
    // The view stays inside the new scroll range.
    ViewSettings& h = view_settings();
    h.view_origin[0] = clamp_int(h.view_origin[0], 0, h.scroll_limit_x);
    h.view_origin[1] = clamp_int(h.view_origin[1], 0, h.scroll_limit_y);
    report_load_repairs(repairs);

    // Normally a new map starts empty: both forces lose their deployed units and every objective
    // value within the map limits becomes 0. With the debug flag set both are kept, so old
    // positions may not suit the new terrain, hence the message.
    if (!game_settings().debug_flag) {
        remove_all_units_of_force(w, 0, 0);
        remove_all_units_of_force(w, 1, 0);
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y)
                w.map_hexes[hex_index(x, y)].objective_value = 0;
    } else {
        decisions().show_message_box("CAUTION", "Vantrosk,|check your|deployments.", "Continue", "", "", "");
    }
    notify(RedrawScreen{});
    notify(PresentBackBuffer{});
    return 1;
}

int save_map_file(World& w)
{
    std::string path = choose_file(true, map_file_name, make_safe_file_name(field_text(w.header.title), ".MAL"),
                                   "Map Files", "*.MAL", "Save Map");
    if (path.empty())
        return 0;
    return write_file_atomically(path, [&](std::FILE* f) {
        // The && chain fixes the order of the fields and stops at the first failed write, which
        // reports 0 to write_file_atomically.
        return write_i32(f, MAP_FILE_VERSION) && write_i32(f, MAP_FILE_EXTENT) && write_i32(f, MAP_FILE_EXTENT) &&
                       write_block(w, f, w.map_hexes) && write_block(w, f, w.place_names) &&
                       write_i32(f, w.map_max_x) && write_i32(f, w.map_max_y)
                   ? 1
                   : 0;
    });
}

int open_oob_file(World& w)
{
    std::string path = choose_file(false, oob_file_name, "new.OOL", "OOB Files", "*.OOL", "Open Order of Battle");
    if (path.empty())
        return 0;
    owned_file f = open_file(path, "rb");
    if (!f)
        return 0;
    int32_t version = 0, count = 0;
    if (!read_i32(f.get(), version) || !read_i32(f.get(), count) || count != OOB_FILE_UNIT_COUNT) {
        decisions().show_message_box("OOB Size", "This OOB file|is the wrong|size.", "Continue", "", "", "");
        return 0;
    }
    auto staged = std::make_unique<oob_tables>();
    // Older files hold force records in another layout. Their conversion starts from the current
    // records instead of zeros, so the staging copy is seeded with them.
    std::memcpy(staged->forces, w.forces, sizeof w.forces);
    bool ok = read_block(w, f.get(), staged->units) && read_block(w, f.get(), staged->formations);
    if (ok && version >= VERSION_FORCE_RECORD_64) {
        ok = read_block(w, f.get(), staged->forces);
    } else if (ok) {
        old_force_record old[2] = {};
        ok = read_block(w, f.get(), old);
        if (ok) {
            // convert_old_forces works on a World. Converting in a temporary one keeps the real
            // world unchanged, since the replacements block is still unread and may fail.
            auto forces = make_world();
            std::memcpy(forces->forces, staged->forces, sizeof forces->forces);
            convert_old_forces(*forces, old);
            std::memcpy(staged->forces, forces->forces, sizeof staged->forces);
        }
    }
    // Replacements follow the force records in both layouts. The && skips this read if an earlier
    // block failed, as the file position would then be meaningless.
    ok = ok && read_block(w, f.get(), staged->replacements);
    if (!ok)
        return 0;
    f.close();

    std::memcpy(w.units, staged->units, sizeof w.units);
    std::memcpy(w.formations, staged->formations, sizeof w.formations);
    std::memcpy(w.forces, staged->forces, sizeof w.forces);
    std::memcpy(w.replacements, staged->replacements, sizeof w.replacements);
    // Repairs run straight after the copy, before the unit removal and slot purge below work on
    // the loaded records.
    load_repairs repairs = sanitize_order_of_battle(w);
    report_load_repairs(repairs);

    remove_all_units_of_force(w, 0, 0);
    remove_all_units_of_force(w, 1, 0);
    w.unsaved_changes = 1;
    // The old selection referred to the replaced tables, so it goes back to the first formation of
    // the first force.
    w.current_force = 0;
    w.current_formation = 0;
    purge_formation_slots(w);

    int mode = game_settings().program_mode;
    if (mode == PROGRAM_MODE_FORCE_EDITOR) {
        // An incomplete order of battle cannot stay in deployment mode: the switch to the forces
        // editor is posted and the redraws are skipped. The load itself succeeded, so the result
        // is still 1.
        notify(RedrawForceEditorPanels{});
    } else if (mode == PROGRAM_MODE_DEPLOYMENT && !is_order_of_battle_complete(w, 0)) {
        notify(PostCommand{COMMAND_FORCES_EDITOR});
        return 1;
    }
    notify(RedrawScreen{});
    notify(PresentBackBuffer{});
    return 1;
}

int save_oob_file(World& w)
{
    std::string path = choose_file(true, oob_file_name, make_safe_file_name(field_text(w.header.title), ".OOL"),
                                   "OOB Files", "*.OOL", "Save Order of Battle");
    if (path.empty())
        return 0;
    return write_file_atomically(path, [&](std::FILE* f) {
        return write_i32(f, MAP_FILE_VERSION) && write_i32(f, OOB_FILE_UNIT_COUNT) && write_block(w, f, w.units) &&
                       write_block(w, f, w.formations) && write_block(w, f, w.forces) &&
                       write_block(w, f, w.replacements)
                   ? 1
                   : 0;
    });
}

int open_unit_file(World& w, unit_record& buffer)
{
    std::string path = choose_file(false, unit_file_name, "new.unt", "Unit Files", "*.unt", "Open Unit");
    if (path.empty())
        return 0;
    owned_file f = open_file(path, "rb");
    if (!f)
        return 0;
    int32_t version = 0;
    unit_record record;
    if (!read_i32(f.get(), version) || !read_exact_bytes(f.get(), &record, sizeof record))
        return 0;
    // The record comes from outside: bound it as a load would, as an undeployed copy
    // whose parent is the unit it will replace,
    // in an order of battle of fresh records, so that only the record's own faults count.
    auto scratch = make_world();
    for (int u = 0; u < MAX_UNITS; ++u)
        init_unit(*scratch, u, 0);
    for (int force = 0; force < FORCE_COUNT; ++force)
        for (int n = 0; n < FORMATIONS_PER_FORCE; ++n)
            init_formation(*scratch, force, n);
    // The selected unit number is used as an array index, here and as the parent, so it is first
    // brought into 0..MAX_UNITS-1.
    int destination = clamp_int(w.current_unit, 0, MAX_UNITS - 1);
    scratch->units[destination] = record;
    load_repairs repairs = sanitize_order_of_battle(*scratch);
    record = scratch->units[destination];
    // These fields are set after the repair pass, which therefore judges the record as it was
    // read. The buffer is assigned last, once nothing can fail any more.
    record.parent = destination;
    record.x = NO_LOCATION;
    record.next_in_hex = NO_UNIT;
    report_load_repairs(repairs);
    buffer = record;
    return 1;
}

int save_unit_file(World& w)
{
    int unit = clamp_int(w.current_unit, 0, MAX_UNITS - 1);
    // Works on a copy, so clearing the position, hex link and status below does not lift the real
    // unit off the map.
    unit_record copy = w.units[unit];
    std::string path = choose_file(true, unit_file_name, make_safe_file_name(field_text(copy.name), ".unt"),
                                   "Unit Files", "*.unt", "Save Unit");
    if (path.empty())
        return 0;
    copy.x = NO_LOCATION;
    copy.next_in_hex = NO_UNIT;
    copy.status = UNIT_STATUS_NOT_DEPLOYED;
    // The record is written raw, not as a compressed block, and open_unit_file reads it back the
    // same way after the version.
    return write_file_atomically(path, [&](std::FILE* f) {
        return write_i32(f, MAP_FILE_VERSION) && std::fwrite(&copy, 1, sizeof copy, f) == sizeof copy ? 1 : 0;
    });
}
