// The drawing toolkit's state: the backend it presents to, the back buffer, the shared
// palette, the interface bitmaps and the hooks to the log, the click sound and the fatal path.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/bmp.h"
#include "platform/surface.h"
#include "platform/window.h"

// A plain bitmap; null means not loaded.
using Bitmap = std::unique_ptr<plat::Surface>;

// A picture with its mask: key pixels of the picture are black, the mask is 1 there.
struct CompositeBitmap {
    std::unique_ptr<plat::Surface> bitmap;
    std::unique_ptr<plat::Mono> mask;
    uint64_t handle = 0, mask_handle = 0;  // numbers of the log lines
    bool loaded() const { return bitmap != nullptr; }
};

// Where a terrain sheet was read from: the path and the file's bytes as they were. `picture`
// tells the sheet read from one a caller put in the slot itself.
struct TerrainSheetSource {
    std::string path;
    std::vector<uint8_t> file;
    const plat::Surface* picture = nullptr;
};
struct KeptTerrainSheet {
    TerrainSheetSource source;
    CompositeBitmap sheet;
};

struct PaletteEntry {
    uint8_t red = 0, green = 0, blue = 0, flags = 0;
    friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

struct LogicalPalette {
    uint16_t version = 0x300;
    std::vector<PaletteEntry> entries;
};

inline constexpr int terrain_background_count = 12;
inline constexpr int terrain_overlay_first = 12;
inline constexpr int terrain_overlay_count = 22;
inline constexpr int microtile_sheet_count = 8;

// Map pictures: the terrain tile set of the view mode, the unit icon sets and the 3d strips.
inline constexpr int terrain_tile_slot_count = 44;
inline constexpr int colour_set_count = 110;
inline constexpr int picture_slot_count = 212;
struct IconFrame {
    int32_t frame_width = 0, y = 0, height = 0;
};

// What the toolkit asks of the rest of the program. Every hook may be left empty.
struct DisplayHooks {
    std::function<void(const std::string&)> write_log_line;
    std::function<void(const std::string& name, int no_stop)> play_sound;
    // The fatal path: the stop box, the save offer when there are unsaved changes, the exit.
    std::function<void(const std::string& caption, const std::string& text)> show_fatal_message;
    std::function<bool()> unsaved_changes;
    std::function<void(int kind)> save_scenario_file_as;
    // Must not return; when it does, the process ends anyway.
    std::function<void(int status)> exit_process;
    // Every text the fonts draw, as drawn (what a screen shows, for the tests).
    std::function<void(const std::string& text)> text_drawn;
};

struct Display {
    plat::Backend* backend = nullptr;
    DisplayHooks hooks;

    std::string graphics_directory;  // ends in a separator
    std::optional<LogicalPalette> screen_palette;
    int palette_realizations = 0;
    uint64_t next_handle = 1;  // handle numbers of the log lines
    uint64_t last_handle = 0;

    plat::Surface back_buffer;
    plat::Size back_buffer_size{800, 600};
    int32_t present_enabled = 0;
    plat::Size client_size{};

    int32_t interface_style = 0;  // text contrast: 0 standard, 1 highlight, 2 maximum
    plat::Point layout_origin{};
    plat::Rect status_panel_rect{};
    int32_t dialog_rect[4] = {0, 0, 0, 0};  // x, y, w, h

    // Interface bitmaps
    Bitmap background_texture;
    Bitmap frame_sheet;
    Bitmap standard_button_sheet;
    Bitmap wide_button_sheet;
    Bitmap text_button_sheet;
    Bitmap double_text_button_sheet;
    Bitmap flag_sheet;
    Bitmap unitview_sheet;
    Bitmap numbers_sheet;
    Bitmap small_flag_sheet;
    std::array<Bitmap, terrain_background_count> terrain_background_pictures;
    std::array<CompositeBitmap, terrain_overlay_count> terrain_overlay_pictures;
    CompositeBitmap arrowheads_sheet;
    CompositeBitmap normal_font;
    CompositeBitmap bold_font;
    CompositeBitmap screws_sheet;
    std::array<CompositeBitmap, microtile_sheet_count> microtile_sheets;
    CompositeBitmap equipment_sheet;
    Bitmap backdrop_bitmap;
    plat::Point backdrop_origin{};
    Bitmap microview_work_bitmap;
    Bitmap panel_picture;
    std::string panel_picture_name;
    int32_t frame_contrast = 3;  // the contrast the frame was loaded for; 3 = none yet

    // Mouse
    plat::Point mouse_position{};
    int32_t cursor_visible = 1;

    bool in_fatal_path = false;

    // Map pictures (terrain_tiles.h, unit_icons.h). The column and row steps and the
    // overhang of the view mode are in view_settings().
    int32_t rich_content_enabled = 1;
    int32_t hex_tile_width = 51;
    int32_t hex_tile_height = 44;
    std::array<CompositeBitmap, terrain_tile_slot_count> terrain_tiles;
    // The file each slot's sheet was read from, as it was then; and the sheets of the set
    // replaced last, kept while their files stay so: a switch back (the playback's small
    // view and the game's view) takes them instead of decoding and masking them again.
    std::array<TerrainSheetSource, terrain_tile_slot_count> terrain_tile_sources;
    std::vector<KeptTerrainSheet> spare_terrain_tiles;
    std::array<CompositeBitmap, colour_set_count> large_icon_sets;
    std::array<CompositeBitmap, colour_set_count> small_icon_sets;
    CompositeBitmap combat_view_sheet;
    int32_t all_icon_sets_loaded = 0;
    std::array<CompositeBitmap, 2> icon_strips;
    std::array<std::array<IconFrame, picture_slot_count>, 2> icon_frame_table{};
    CompositeBitmap d3_base_sheet;
    int32_t base_cell_width = 56;
    int32_t base_cell_height = 32;
};

std::unique_ptr<Display> make_display(plat::Backend& backend, std::string graphics_directory = {});

// Creates the back buffer at `back_buffer_size` (black) and fits the client size to it.
void create_back_buffer(Display& d);
void write_log_line(Display& d, const std::string& line);
