// Bitmap files and the shared palette, colour-key masks, composite pairs, the two
// transparent blits, backdrop copies, the dialog rectangle and the out-of-resources path.
#pragma once

#include <cstdint>
#include <string>

#include "shell/display.h"

inline constexpr uint32_t colour_key = plat::rgb_white;

// Path of the bitmap named `name`: graphics directory, name, ".bmp".
std::string bitmap_path(const Display& d, const std::string& name);
int bitmap_file_exists(const Display& d, const std::string& name);
// Null when the file is missing or refused (the log line says why); may replace the palette.
Bitmap load_bitmap(Display& d, const std::string& name);
// 2^bpp entries for up to 8 bits per pixel, entries the file lacked black; none above.
std::optional<LogicalPalette> create_bitmap_palette(const plat::Dib& dib);
void realize_screen_palette(Display& d);

// Returns the mask (1 where the pixel is `key`) and blackens those pixels.
plat::Mono make_colour_key_mask(plat::Surface& bitmap, uint32_t key);
CompositeBitmap load_composite_bitmap(Display& d, const std::string& name);
CompositeBitmap load_half_size_composite_bitmap(Display& d, const std::string& name);
int delete_composite_bitmap(Display& d, CompositeBitmap& pair);

// Both blits clip the source to the sheet: a region outside it draws nothing.
void blit_masked(plat::Surface& dc, int x, int y, int w, int h, const CompositeBitmap& pair, int src_x, int src_y,
                 bool outline);
void blit_transparent(plat::Surface& dc, int x, int y, int w, int h, const plat::Surface* bitmap, int src_x, int src_y,
                      uint32_t key);

inline constexpr int backdrop_width = 612;
inline constexpr int backdrop_height = 412;
Bitmap copy_backdrop(const Display& d);
void restore_backdrop_copy(Display& d, Bitmap copy, int x, int y);

void get_dialog_rect(const Display& d, int& x, int& y, int& w, int& h);
void set_dialog_rect(Display& d, int x, int y, int w, int h);

// Where a graphics object could not be created (the number shown in the fatal box).
enum : int {
    RESOURCE_MASK_CONTEXT = 1,
    RESOURCE_MASK_SELECT = 2,
    RESOURCE_SECOND_CONTEXT = 3,
    RESOURCE_MASK_BITMAP = 4,
    RESOURCE_MASK_SELECT_MASK = 5,
    RESOURCE_THIRD_CONTEXT = 6,
    RESOURCE_SECOND_MASK = 7,
    RESOURCE_FILE_BITMAP = 8,
    RESOURCE_STRIP_COLOUR = 9,
    RESOURCE_STRIP_MASK = 10,
    RESOURCE_STRIP_EMPTY = 11,
    RESOURCE_SCALED_BITMAP = 12,
};

// The text of the fatal box for a step and its detail.
std::string out_of_resources_text(int step, const std::string& detail);
// Shows the box, offers the save, frees every bitmap and ends the process. A second entry
// (from inside its own save offer) ends the process at once.
[[noreturn]] void fail_out_of_resources(Display& d, int step, const std::string& detail);
