/*
 * Loads bitmap files into surfaces, prepares them for transparent drawing and ends the program in
 * order when memory for them runs out. A sheet drawn often is loaded as a pair: its key pixels are
 * turned black and remembered in a mask, so that blit_masked can cut a hole with AND and fill it
 * with OR. blit_transparent does the same from a plain sheet, working out the mask at each call.
 * The Display carries the shared state: the palette, the running handle numbers, the backdrop and
 * the dialog rectangle.
 */
#include "shell/bitmaps.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/files.h"
#include "shell/interface_bitmaps.h"
#include "world/services.h"

namespace {

// Handles are running numbers from next_handle, used here to tell bitmaps apart in the log; they
// are written in hexadecimal without a prefix, so 26 reads "1a".
std::string handle_text(uint64_t h)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%" PRIx64, h);
    return buf;
}

// Colours as the screen holds them: 0x00RRGGBB.
plat::Surface surface_from_dib(const plat::Dib& dib) { return plat::dib_to_surface(dib); }

// Changes the bitmap as well as making the mask. The failure call never returns, which is why the
// catch block has no value to give back.
std::unique_ptr<plat::Mono> make_mask_or_fail(Display& d, plat::Surface& bitmap)
{
    try {
        return std::make_unique<plat::Mono>(make_colour_key_mask(bitmap, colour_key));
    } catch (const std::bad_alloc&) {
        fail_out_of_resources(d, RESOURCE_MASK_BITMAP, "");
    }
}

}  // namespace

std::string bitmap_path(const Display& d, const std::string& name) { return d.graphics_directory + name + ".bmp"; }

int bitmap_file_exists(const Display& d, const std::string& name)
{
    return plat::file_exists(bitmap_path(d, name)) ? 1 : 0;
}

std::optional<LogicalPalette> create_bitmap_palette(const plat::Dib& dib)
{
    if (dib.bpp > 8)
        return std::nullopt;
    LogicalPalette p;
    p.entries.resize(size_t(1) << dib.bpp);
    // Stops at the shorter of the two tables: a 4-bit file with 10 colours still gets 16 entries,
    // and a longer table is cut to 16.
    for (size_t i = 0; i < dib.table.size() && i < p.entries.size(); ++i)
        p.entries[i] = {dib.table[i].r, dib.table[i].g, dib.table[i].b, 0};
    return p;
}

void realize_screen_palette(Display& d)
{
    // Our surfaces hold RGB colours: realizing changes no pixel.
    if (d.screen_palette)
        ++d.palette_realizations;
}

// A file of more than 8 bits per pixel leaves the palette of an earlier one in place. last_handle
// changes on success alone, so a caller must test the result before using it.
Bitmap load_bitmap(Display& d, const std::string& name)
{
    const std::string path = bitmap_path(d, name);
    auto bytes = plat::read_file(path);
    if (!bytes) {
        write_log_line(d, "Bitmap loaded:" + path + " (0).");
        return nullptr;
    }
    plat::BmpError why = plat::BmpError::none;
    auto dib = plat::decode_bmp(*bytes, &why);
    if (!dib) {
        write_log_line(d, "Bitmap refused:" + path + " (" + plat::bmp_error_text(why) + ").");
        write_log_line(d, "Bitmap loaded:" + path + " (0).");
        return nullptr;
    }
    if (auto p = create_bitmap_palette(*dib))
        d.screen_palette = std::move(p);
    realize_screen_palette(d);
    Bitmap b;
    try {
        b = std::make_unique<plat::Surface>(surface_from_dib(*dib));
    } catch (const std::bad_alloc&) {
        fail_out_of_resources(d, RESOURCE_FILE_BITMAP, name);
    }
    d.last_handle = d.next_handle++;
    write_log_line(d, "Bitmap loaded:" + path + " (" + handle_text(d.last_handle) + ").");
    return b;
}

// The key pixels have to become black because the later OR must add nothing there. With a white
// key, a white pixel gives mask 1 and inverse 0, and the AND turns it to 0; other pixels meet a 1
// and stay as they are.
plat::Mono make_colour_key_mask(plat::Surface& bitmap, uint32_t key)
{
    plat::Mono mask(bitmap.w, bitmap.h, 0);
    plat::blit(mask, 0, 0, bitmap.w, bitmap.h, bitmap, 0, 0, key);
    plat::Mono inverse(bitmap.w, bitmap.h, 0);
    plat::blit(inverse, 0, 0, bitmap.w, bitmap.h, mask, 0, 0, plat::Rop::not_copy);
    // 1 (white) keeps the pixel, 0 blackens it.
    plat::blit(bitmap, 0, 0, bitmap.w, bitmap.h, inverse, 0, 0, plat::Rop::and_, plat::rgb_black, plat::rgb_white);
    return mask;
}

CompositeBitmap load_composite_bitmap(Display& d, const std::string& name)
{
    CompositeBitmap pair;
    pair.bitmap = load_bitmap(d, name);
    if (pair.bitmap) {
        // Read at once, since the next load overwrites last_handle. A failed load returns the pair
        // with neither bitmap nor mask.
        pair.handle = d.last_handle;
        pair.mask = make_mask_or_fail(d, *pair.bitmap);
        pair.mask_handle = d.next_handle++;
    }
    return pair;
}

CompositeBitmap load_half_size_composite_bitmap(Display& d, const std::string& name)
{
    CompositeBitmap pair;
    Bitmap full = load_bitmap(d, name);
    if (!full)
        return pair;
    // Odd sizes round down: a sheet 25 wide becomes 12.
    const int w = full->w / 2;
    const int h = full->h / 2;
    std::unique_ptr<plat::Surface> half;
    try {
        half = std::make_unique<plat::Surface>(w, h, 0);
    } catch (const std::bad_alloc&) {
        fail_out_of_resources(d, RESOURCE_SCALED_BITMAP, "");
    }
    plat::stretch_nearest(*half, half->bounds(), *full, full->bounds());
    pair.bitmap = std::move(half);
    // The full sheet has already used a number of its own: with next_handle at 7 it takes 7, the
    // half-size picture 8 and the mask 9. The mask is made from the scaled pixels, so the two
    // match exactly.
    pair.handle = d.next_handle++;
    pair.mask = make_mask_or_fail(d, *pair.bitmap);
    pair.mask_handle = d.next_handle++;
    return pair;
}

// The answer is 1 in either case. A second call for the same pair finds no bitmap and logs
// nothing.
int delete_composite_bitmap(Display& d, CompositeBitmap& pair)
{
    if (!pair.bitmap) {
        pair.mask.reset();
        return 1;
    }
    write_log_line(d,
                   "Delete composite bitmap (" + handle_text(pair.handle) + "," + handle_text(pair.mask_handle) + ").");
    pair.bitmap.reset();
    pair.mask.reset();
    return 1;
}

void blit_masked(plat::Surface& dc, int x, int y, int w, int h, const CompositeBitmap& pair, int src_x, int src_y,
                 bool outline)
{
    if (!pair.bitmap || !pair.mask)
        return;
    // Only the part of the region inside the sheet: outside it the mask would read as black.
    const plat::Rect src = plat::intersect(plat::Rect::xywh(src_x, src_y, w, h), pair.bitmap->bounds());
    if (src.empty())
        return;
    // The target moves by as much as the source lost at its left and top: with src_x -3 and w 10,
    // x grows by 3 and w becomes 7.
    x += src.left - src_x;
    y += src.top - src_y;
    w = src.width();
    h = src.height();
    const plat::Mono& m = *pair.mask;
    // Four copies of the mask, each shifted by one pixel, black out a rim around the shape. The
    // picture is then added unshifted, so the rim stays dark.
    if (outline) {
        static constexpr int offsets[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& o : offsets)
            plat::blit(dc, x + o[0], y + o[1], w, h, m, src.left, src.top, plat::Rop::and_);
    } else {
        plat::blit(dc, x, y, w, h, m, src.left, src.top, plat::Rop::and_);
    }
    plat::blit(dc, x, y, w, h, *pair.bitmap, src.left, src.top, plat::Rop::or_);
}

void blit_transparent(plat::Surface& dc, int x, int y, int w, int h, const plat::Surface* bitmap, int src_x, int src_y,
                      uint32_t key)
{
    if (!bitmap || w <= 0 || h <= 0)
        return;
    // Parts of the region outside the sheet stay the key colour and draw nothing.
    plat::Surface temp(w, h, key);
    plat::blit(temp, 0, 0, w, h, *bitmap, src_x, src_y, plat::Rop::copy);
    plat::Mono mask(w, h, 0);
    plat::blit(mask, 0, 0, w, h, temp, 0, 0, key);
    plat::blit(dc, x, y, w, h, mask, 0, 0, plat::Rop::and_);
    // Key pixels must be black before the OR. A key of 0 is black already, so the extra mask is
    // not needed.
    if (key != 0) {
        plat::Mono inverse(w, h, 0);
        plat::blit(inverse, 0, 0, w, h, mask, 0, 0, plat::Rop::not_copy);
        plat::blit(temp, 0, 0, w, h, inverse, 0, 0, plat::Rop::and_);
    }
    plat::blit(dc, x, y, w, h, temp, 0, 0, plat::Rop::or_);
}

// Answers a full-size surface even without a backdrop, in which case it stays filled with 0.
Bitmap copy_backdrop(const Display& d)
{
    auto copy = std::make_unique<plat::Surface>(backdrop_width, backdrop_height, 0);
    if (d.backdrop_bitmap)
        plat::blit(*copy, 0, 0, backdrop_width, backdrop_height, *d.backdrop_bitmap, 0, 0, plat::Rop::copy);
    return copy;
}

// Takes over the copy and frees it on return. The origin is set even when there is nothing to copy
// back.
void restore_backdrop_copy(Display& d, Bitmap copy, int x, int y)
{
    if (copy && d.backdrop_bitmap)
        plat::blit(*d.backdrop_bitmap, 0, 0, copy->w, copy->h, *copy, 0, 0, plat::Rop::copy);
    d.backdrop_origin = {x, y};
}

// The values are left, top, width and height, not right and bottom. Code that opens one box over
// another can read them here and hand them back to set_dialog_rect.
void get_dialog_rect(const Display& d, int& x, int& y, int& w, int& h)
{
    x = d.dialog_rect[0];
    y = d.dialog_rect[1];
    w = d.dialog_rect[2];
    h = d.dialog_rect[3];
}

void set_dialog_rect(Display& d, int x, int y, int w, int h)
{
    d.dialog_rect[0] = x;
    d.dialog_rect[1] = y;
    d.dialog_rect[2] = w;
    d.dialog_rect[3] = h;
}

// Step 8 with detail "flags" ends the text with "Error # 8 (flags)."
std::string out_of_resources_text(int step, const std::string& detail)
{
    std::string text =
        "There are not enough free system resources to continue the game.\n Your scenario will be saved if "
        "possible.\nError # " +
        std::to_string(step);
    if (!detail.empty())
        text += " (" + detail + ")";
    return text + ".";
}

[[noreturn]] void fail_out_of_resources(Display& d, int step, const std::string& detail)
{
    if (d.in_fatal_path) {
        if (d.hooks.exit_process)
            d.hooks.exit_process(EXIT_FAILURE);
        std::_Exit(EXIT_FAILURE);
    }
    // Set before any hook runs, because the message or the save may run out of resources too and
    // come back here.
    d.in_fatal_path = true;
    const std::string text = out_of_resources_text(step, detail);
    if (d.hooks.show_fatal_message)
        d.hooks.show_fatal_message("Gravenholt", text);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
    // The save comes before the bitmaps are freed and needs both hooks as well as unsaved changes;
    // its argument is 1 in game mode and 0 otherwise.
    if (d.hooks.unsaved_changes && d.hooks.unsaved_changes() && d.hooks.save_scenario_file_as)
        d.hooks.save_scenario_file_as(game_settings().program_mode == PROGRAM_MODE_GAME ? 1 : 0);
    delete_all_bitmaps(d);
    d.back_buffer = plat::Surface();
    d.screen_palette.reset();
    if (d.hooks.exit_process)
        d.hooks.exit_process(EXIT_FAILURE);
    // Reached when there is no exit hook or it returns, so the function keeps its promise not to
    // return. _Exit runs no destructors or exit handlers.
    std::_Exit(EXIT_FAILURE);
}
