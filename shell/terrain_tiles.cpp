/*
 * Keeps one tile sheet per slot for the current map view mode and finds the sheet for a tile id.
 * Setting the mode fixes the hex measures first; a reload then walks the sheet table, skips what
 * the map or the content level does not call for, and fills the slots. The replaced set stays in
 * the display as a spare, so going back to the previous mode can reuse its pictures. Loading and
 * lookup must agree on the slot numbers and on the rich content flag.
 */
#include "shell/terrain_tiles.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "shell/bitmaps.h"
#include "world/map.h"
#include "world/services.h"

namespace {

// Indexed by the normalised view mode, in the same order as the two prefix tables below.
constexpr ViewMetrics metrics[4] = {{51, 44, 40, 44}, {27, 24, 21, 24}, {101, 42, 78, 42}, {51, 22, 41, 22}};

// Slots: tile ids 0..34 hold their own sheet; then the weather sheets and the features.
enum : int {
    SLOT_SNOW = 35,
    SLOT_MUD,
    SLOT_FROZEN,
    SLOT_SUPPLY,
    SLOT_BORDERS,
    SLOT_SELECTION,
    SLOT_FORMATION_HIGHLIGHT,
    SLOT_GRID,
    SLOT_ROUTE_ARROWS,
};
// The slots index the display's arrays, so a new slot needs a larger terrain_tile_slot_count as
// well.
static_assert(SLOT_ROUTE_ARROWS + 1 == terrain_tile_slot_count);

// The condition under which a sheet is loaded; should_load holds the test for each.
enum class Load { always, terrain, marsh, rich, weather };

// A null base marks a feature sheet, whose name feature_name builds from the slot.
struct SheetRow {
    int slot;
    const char* base;
    Load when;
};

// In load order.
constexpr SheetRow sheets[] = {
    {0, "misc", Load::always},
    {5, "hills", Load::terrain},
    {10, "s_water", Load::terrain},
    {15, "h_urban", Load::always},
    {26, "c_forest", Load::terrain},
    {27, "d_forest", Load::terrain},
    {28, "m_forest", Load::terrain},
    {29, "t_forest", Load::terrain},
    {11, "d_water", Load::terrain},
    {22, "river", Load::terrain},
    {9, "floodedmarsh", Load::marsh},
    {8, "marsh", Load::marsh},
    {6, "mountainous", Load::terrain},
    {7, "impassable", Load::terrain},
    {32, "improvedroad", Load::always},
    {31, "road", Load::always},
    {12, "l_cultivated", Load::terrain},
    {13, "h_cultivated", Load::terrain},
    {14, "l_urban", Load::always},
    {16, "rl_urban", Load::rich},
    {17, "rh_urban", Load::rich},
    {33, "railroad", Load::always},
    {34, "damaged_railroad", Load::always},
    {2, "sandy", Load::terrain},
    {23, "major_river", Load::terrain},
    {19, "escarpment", Load::terrain},
    {30, "fortifiedline", Load::terrain},
    {20, "major_escarpment", Load::terrain},
    {4, "badlands", Load::terrain},
    {21, "dry_river", Load::terrain},
    {24, "canal", Load::terrain},
    {25, "major_canal", Load::terrain},
    {3, "r_sandy", Load::terrain},
    {1, "arid", Load::terrain},
    {18, "rocky", Load::terrain},
    {SLOT_SNOW, "snow", Load::weather},
    {SLOT_MUD, "mud", Load::weather},
    {SLOT_FROZEN, "frozen", Load::weather},
    {SLOT_SUPPLY, nullptr, Load::always},
    {SLOT_BORDERS, nullptr, Load::always},
    {SLOT_SELECTION, nullptr, Load::always},
    {SLOT_FORMATION_HIGHLIGHT, nullptr, Load::always},
    {SLOT_GRID, nullptr, Load::always},
    {SLOT_ROUTE_ARROWS, nullptr, Load::always},
};

// Indexed without a range check, so the mode must already be 0 to 3.
const char* const prefixes[4] = {"tiles_", "s_tiles_", "d3_tiles_", "s_d3_tiles_"};
const char* const feature_prefixes[4] = {"", "s_", "d3_", "s_d3_"};

std::string feature_name(int slot, int mode)
{
    switch (slot) {
    case SLOT_SUPPLY: return is_small_view(mode) ? "s_supply" : "supply";
    case SLOT_BORDERS: return std::string(feature_prefixes[mode]) + "borders";
    case SLOT_SELECTION: return std::string(feature_prefixes[mode]) + "brass_cursor";
    case SLOT_FORMATION_HIGHLIGHT: return std::string(feature_prefixes[mode]) + "steel_cursor";
    case SLOT_GRID: return std::string(feature_prefixes[mode]) + "hexoutline";
    case SLOT_ROUTE_ARROWS: return std::string(feature_prefixes[mode]) + "movement_arrows";
    default: return {};
    }
}

std::string sheet_file(const SheetRow& row, int mode)
{
    if (!row.base)
        return feature_name(row.slot, mode);
    std::string base = row.base;
    // Two sheets have other base names in this one mode; the mode's prefix still goes in front.
    if (mode == VIEW_SMALL_3D && row.slot == 6)
        base = "mountains3d";
    if (mode == VIEW_SMALL_3D && row.slot == 7)
        base = "impassable3d";
    return prefixes[mode] + base;
}

int slot_of_tile(int tile_id, int rich)
{
    // Sheets 16 and 17 are loaded only with rich content, so without it these ids borrow 14 and
    // 15, which are always loaded.
    if (tile_id == 16 && !rich)
        return 14;
    if (tile_id == 17 && !rich)
        return 15;
    if (tile_id >= 1 && tile_id <= 34)
        return tile_id;
    switch (tile_id) {
    case TILE_SHALLOW_SHORE: return 10;
    case TILE_DEEP_SHORE: return 11;
    case TILE_GRID: return SLOT_GRID;
    case TILE_ROUTE_ARROWS: return SLOT_ROUTE_ARROWS;
    case TILE_SELECTION: return SLOT_SELECTION;
    case TILE_FORMATION_HIGHLIGHT: return SLOT_FORMATION_HIGHLIGHT;
    case TILE_SUPPLY: return SLOT_SUPPLY;
    case TILE_BORDERS: return SLOT_BORDERS;
    case TILE_SNOW: return SLOT_SNOW;
    case TILE_MUD: return SLOT_MUD;
    case TILE_FROZEN: return SLOT_FROZEN;
    // Unknown ids, like id 0, end at the "misc" sheet.
    default: return 0;
    }
}

bool should_load(const Display& d, const World& w, const SheetRow& row, int mode)
{
    switch (row.when) {
    case Load::always: return true;
    case Load::terrain: return is_terrain_on_map(w, row.slot) != 0;
    // Either marsh terrain on the map brings in both marsh sheets.
    case Load::marsh: return is_terrain_on_map(w, 9) || is_terrain_on_map(w, 8);
    case Load::rich: return d.rich_content_enabled != 0;
    case Load::weather: return d.rich_content_enabled != 0 && !is_small_view(mode);
    }
    return false;
}

}  // namespace

int normalise_view_mode(int mode) { return mode == 1 || mode == 2 || mode == 3 ? mode : 0; }

ViewMetrics view_metrics_of(int mode) { return metrics[normalise_view_mode(mode)]; }

std::string terrain_sheet_name(int tile_id, int mode)
{
    mode = normalise_view_mode(mode);
    // Asks as if rich content were on, so that ids 16 and 17 give their own file names. Slot 0 for
    // a non-zero id means the id is unknown, and the name is empty.
    const int slot = slot_of_tile(tile_id, 1);
    if (slot == 0 && tile_id != 0)
        return {};
    for (const SheetRow& row : sheets)
        if (row.slot == slot)
            return sheet_file(row, mode);
    return {};
}

void set_view_metrics(Display& d, const World& w, int mode, int reload)
{
    const int m = normalise_view_mode(mode);
    const ViewMetrics& v = metrics[m];
    ViewSettings& h = view_settings();
    h.map_view_mode = m;
    d.hex_tile_width = v.tile_width;
    d.hex_tile_height = v.tile_height;
    h.hex_column_pitch = v.column_step;
    h.hex_row_pitch = v.row_step;
    h.hex_tile_overlap = v.tile_width - v.column_step;
    // The part of the screen layout that follows the mode: whole hexes in the map area.
    h.visible_columns = h.map_area_rect[2] / v.column_step;
    h.visible_rows = h.map_area_rect[3] / v.row_step;
    if (reload)
        load_terrain_tiles(d, w);
}

void load_terrain_tiles(Display& d, const World& w)
{
    // The set leaving the slots becomes the spare one; the spare set before it is looked in
    // too, and what of it is not taken again is deleted.
    std::vector<KeptTerrainSheet> leaving, older = std::move(d.spare_terrain_tiles);
    // A moved-from vector has no guaranteed content; clearing it makes it surely empty.
    d.spare_terrain_tiles.clear();
    for (size_t i = 0; i < d.terrain_tiles.size(); ++i) {
        CompositeBitmap& slot = d.terrain_tiles[i];
        TerrainSheetSource& source = d.terrain_tile_sources[i];
        // A sheet is kept only if the slot still holds the very picture its source was recorded
        // for. One put there in another way has no matching file bytes and is deleted.
        if (slot.loaded() && slot.bitmap.get() == source.picture)
            leaving.push_back({std::move(source), std::move(slot)});
        else
            delete_composite_bitmap(d, slot);
        slot = {};
        source = {};
    }
    // Path and full file content must both match, so a picture file changed on disk is loaded
    // anew. The sheet is moved out and its entry erased, which leaves it with one owner; the
    // return must follow at once, since erasing invalidates the iterator.
    const auto take_kept = [&](const std::string& path, const std::vector<uint8_t>& file, CompositeBitmap& to) {
        for (std::vector<KeptTerrainSheet>* kept : {&leaving, &older})
            for (auto k = kept->begin(); k != kept->end(); ++k)
                if (k->source.path == path && k->source.file == file) {
                    to = std::move(k->sheet);
                    kept->erase(k);
                    return;
                }
    };

    const int mode = view_settings().map_view_mode;
    // Going from mode 0 to 1 and back: the first change leaves the mode 0 sheets as the spare set,
    // the second finds them in older and takes them back. The supply sheet, named by view size
    // alone, can pass straight from leaving between two modes of the same size.
    if (mode >= 0 && mode <= 3)
        for (const SheetRow& row : sheets) {
            if (!should_load(d, w, row, mode))
                continue;
            const std::string name = sheet_file(row, mode);
            const std::string path = bitmap_path(d, name);
            std::optional<std::vector<uint8_t>> file = plat::read_file(path);
            CompositeBitmap& slot = d.terrain_tiles[size_t(row.slot)];
            if (file)
                take_kept(path, *file, slot);
            // Also reached when the file could not be read. If a sheet loads even so, no source is
            // recorded for it, and the next reload deletes it instead of keeping it.
            if (!slot.loaded())
                slot = load_composite_bitmap(d, name);
            if (slot.loaded() && file)
                d.terrain_tile_sources[size_t(row.slot)] = {path, std::move(*file), slot.bitmap.get()};
        }
    // Sheets from the set before last that were not taken again; with this, at most one spare set
    // remains.
    for (KeptTerrainSheet& k : older)
        delete_composite_bitmap(d, k.sheet);
    d.spare_terrain_tiles = std::move(leaving);
}

int delete_terrain_tiles(Display& d)
{
    int ok = 1;
    for (CompositeBitmap& p : d.terrain_tiles)
        ok &= delete_composite_bitmap(d, p);
    // The spare sheets need deleting too. A failed deletion does not stop the others, but it shows
    // in the result.
    for (KeptTerrainSheet& k : d.spare_terrain_tiles)
        ok &= delete_composite_bitmap(d, k.sheet);
    d.spare_terrain_tiles.clear();
    d.terrain_tile_sources = {};
    return ok;
}

int is_terrain_on_map(const World& w, int terrain)
{
    const int mode = game_settings().program_mode;
    // In other modes, such as the map editor, all terrain counts as present, so its sheets load
    // whatever the map holds now.
    if (mode != PROGRAM_MODE_GAME && mode != PROGRAM_MODE_START_SCREEN)
        return 1;
    if (terrain < 1 || terrain > 34)
        return 0;
    // The map limits are inclusive. Capping them at MAP_SIZE - 1 keeps the index within the map,
    // and a negative limit means no hex is looked at.
    const int max_x = std::min(w.map_max_x, MAP_SIZE - 1), max_y = std::min(w.map_max_y, MAP_SIZE - 1);
    for (int x = 0; x <= max_x; ++x)
        for (int y = 0; y <= max_y; ++y)
            if (w.map_hexes[hex_index(x, y)].terrain(terrain))
                return 1;
    return 0;
}

const CompositeBitmap& get_terrain_tile(const Display& d, int tile_id)
{
    // The reference points into the display's slots, so the next reload changes what it shows. The
    // sheet may be unloaded if should_load skipped it, and the rich content flag must be the one
    // the set was loaded with.
    return d.terrain_tiles[size_t(slot_of_tile(tile_id, d.rich_content_enabled))];
}
