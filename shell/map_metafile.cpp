/*
 * Draws the whole map into one bitmap and saves it as an enhanced metafile. The command asks for a
 * path, the writer has the picture drawn and wraps it in metafile records, and the result chooses
 * whether a failure box appears. The hexes go through the ordinary screen drawing, which follows
 * the shared view settings, so these are switched to the small 2d view during the drawing and put
 * back before the file is built.
 */
#include "shell/map_metafile.h"

#include <new>

#include "platform/emf_writer.h"
#include "platform/files.h"
#include "shell/hex_drawing.h"
#include "shell/terrain_tiles.h"
#include "world/scenario_file.h"
#include "world/services.h"

namespace {

constexpr int picture_column_step = 21, picture_row_step = 24, picture_margin = 10;

// The small 2d view for the lifetime of the scope, without place names.
class SmallViewScope {
public:
    SmallViewScope(Display& d, World& w)
            : d_(d), w_(w), mode_(view_settings().map_view_mode), place_names_(view_settings().place_names_view)
    {
        if (mode_ != VIEW_SMALL_2D)
            set_view_metrics(d_, w_, VIEW_SMALL_2D, 1);
        view_settings().place_names_view = 0;
    }
    // Runs on any way out of the scope, so an exception while drawing does not leave the screen's
    // view changed.
    ~SmallViewScope()
    {
        view_settings().place_names_view = place_names_;
        if (mode_ != VIEW_SMALL_2D)
            set_view_metrics(d_, w_, mode_, 1);
    }
    SmallViewScope(const SmallViewScope&) = delete;
    SmallViewScope& operator=(const SmallViewScope&) = delete;

private:
    Display& d_;
    World& w_;
    int mode_, place_names_;
};

void tell_failure(MetafileResult r)
{
    if (r == MetafileResult::no_memory)
        decisions().show_message_box("METAFILE", "The map is too|large for a|picture.", "Continue", "", "", "");
    else if (r == MetafileResult::not_written)
        decisions().show_message_box("METAFILE", "The map picture|could not be|written.", "Continue", "", "", "");
}

}  // namespace

plat::Size map_metafile_size(const World& w)
{
    // map_max_x and map_max_y are the last indices, hence the + 1: a maximum of 99 by 49 gives
    // 2120 by 1220 pixels.
    return {(w.map_max_x + 1) * picture_column_step + 2 * picture_margin,
            (w.map_max_y + 1) * picture_row_step + 2 * picture_margin};
}

plat::Point map_metafile_hex_position(int x, int y)
{
    // Even columns are set half a row lower: hex (0, 0) lies at (10, 22), hex (1, 0) at (31, 10).
    return {picture_column_step * x + picture_margin,
            picture_row_step * y + picture_margin + (x % 2 == 0 ? picture_row_step / 2 : 0)};
}

plat::Surface draw_map_picture(Display& d, World& w)
{
    const plat::Size size = map_metafile_size(w);
    plat::Surface picture;
    try {
        picture = plat::Surface(size.w, size.h, plat::rgb_white);
    } catch (const std::bad_alloc&) {
        return {};
    }
    picture.clip = picture.bounds();
    // Entered after the allocation, so running out of memory there leaves the view untouched.
    SmallViewScope scope(d, w);
    for (int x = 0; x <= w.map_max_x; ++x)
        for (int y = 0; y <= w.map_max_y; ++y) {
            const plat::Point p = map_metafile_hex_position(x, y);
            draw_hex(d, w, picture, x, y, p.x, p.y);
        }
    return picture;
}

MetafileResult write_map_metafile(Display& d, World& w, const std::string& path)
{
    const plat::Size size = map_metafile_size(w);
    std::optional<std::vector<uint8_t>> bytes;
    {
        plat::Surface picture = draw_map_picture(d, w);
        // An empty picture from a failed allocation shows up as a size mismatch.
        if (picture.w != size.w || picture.h != size.h)
            return MetafileResult::no_memory;
        plat::Size device{1024, 768};
        if (d.backend) {
            const plat::DisplayInfo info = d.backend->display_info();
            if (info.width > 0 && info.height > 0)
                device = {info.width, info.height};
        }
        // 25.4 / 96 millimetres a pixel, rounded down: 1024 by 768 gives 270 by 203.
        const plat::Size device_mm{device.w * 254 / 960, device.h * 254 / 960};
        // The frame in hundredths of a millimetre at 96 dpi, right and bottom included.
        const plat::Rect frame{0, 0, plat::pixels_to_hundredths_mm(size.w + 1),
                               plat::pixels_to_hundredths_mm(size.h + 1)};
        // The length is given because the text holds zeros: 10 + 1 + 7 + 2 = 20 characters.
        // Without it the string would end at the first zero.
        plat::EmfBuilder emf({0, 0, size.w, size.h}, frame, std::u16string(u"Gravenholt\0map.emf\0\0", 20), device,
                             device_mm);
        emf.fill_white(plat::Rect::xywh(0, 0, size.w + 1, size.h + 1));
        if (!emf.copy_bitmap(0, 0, picture))
            return MetafileResult::no_memory;
        picture = plat::Surface();
        bytes = emf.finish();
    }
    if (!bytes)
        return MetafileResult::no_memory;
    return plat::write_file_atomic(path, *bytes) ? MetafileResult::written : MetafileResult::not_written;
}

void create_map_metafile_command(Display& d, World& w)
{
    const FileDialogRequest r = scenarios_folder_request(
        "Map Dumps", "*.EMF", "Create Map Metafile", make_safe_file_name(field_text(w.header.title), ".EMF").c_str());
    const std::string path = decisions().choose_save_file(r);
    // An empty path means that no file was chosen, and nothing is drawn or reported.
    if (path.empty())
        return;
    tell_failure(write_map_metafile(d, w, path));
}
