/*
 * Loads the pictures of the interface into the slots of the Display and frees them again.
 * load_interface_bitmaps first picks the background texture and the back-buffer size from the
 * screen width, then brings the frame in line with the interface style and fills the remaining
 * sheets. The terrain tables give both the load loops and the lookup functions their file names.
 * The panel picture is loaded on its own, on request, and is kept until another name is asked for.
 * delete_all_bitmaps empties these slots and also calls the clean-up of the terrain tiles and unit
 * icons.
 */
#include "shell/interface_bitmaps.h"

#include "shell/bitmaps.h"
#include "shell/terrain_tiles.h"
#include "shell/unit_icons.h"

namespace {

// The position is the terrain id. An empty entry has no picture: the load loop skips it and its
// slot stays empty.
constexpr const char* background_names[terrain_background_count] = {
    "bk_open",  "bk_arid",          "bk_sandy",         "bk_sandy_rough",
    "",         "bk_hills",         "bk_mountains",     "bk_mountains_impassable",
    "bk_marsh", "bk_marsh_flooded", "bk_water_shallow", "bk_water_deep"};

// Entry i belongs to terrain id terrain_overlay_first + i. A name listed twice is loaded twice, so
// each terrain has its own composite picture and the slots can be deleted one by one.
constexpr const char* overlay_names[terrain_overlay_count] = {"bk_cultivated",
                                                              "bk_cultivated",
                                                              "bk_urban_light",
                                                              "bk_urban_heavy",
                                                              "bk_urban_light_ruin",
                                                              "bk_urban_heavy_ruin",
                                                              "",
                                                              "",
                                                              "",
                                                              "",
                                                              "bk_river",
                                                              "bk_river",
                                                              "",
                                                              "",
                                                              "bk_forest",
                                                              "bk_forest",
                                                              "bk_forest",
                                                              "bk_forest",
                                                              "",
                                                              "bk_road",
                                                              "bk_road_improved",
                                                              "bk_railroad"};

constexpr const char* microtile_names[microtile_sheet_count] = {
    "microtiles_h_urban", "microtiles_hills",    "microtiles_l_urban", "microtiles_marsh",
    "microtiles_misc",    "microtiles_mountain", "microtiles_sandy",   "microtiles_water"};

}  // namespace

const char* terrain_background_name(int terrain)
{
    return terrain >= 0 && terrain < terrain_background_count ? background_names[terrain] : "";
}

const char* terrain_overlay_name(int terrain)
{
    const int i = terrain - terrain_overlay_first;
    return i >= 0 && i < terrain_overlay_count ? overlay_names[i] : "";
}

int scale_background_texture(Display& d, int w, int h)
{
    // Both sides must exceed 1152 x 864. A 1920 x 1080 screen passes, while 1280 x 800 fails on
    // its height and keeps the texture as loaded.
    if (w < 1153 || h < 865 || !d.background_texture)
        return 0;
    std::unique_ptr<plat::Surface> scaled;
    try {
        scaled = std::make_unique<plat::Surface>(w, h, 0);
    } catch (const std::bad_alloc&) {
        fail_out_of_resources(d, RESOURCE_SCALED_BITMAP, "");
    }
    // The old texture is the source of the stretch, so it may be replaced only after the copy is
    // finished.
    plat::stretch_nearest(*scaled, scaled->bounds(), *d.background_texture, d.background_texture->bounds());
    d.background_texture = std::move(scaled);
    return 1;
}

void fit_back_buffer_to_screen(Display& d, int w, int h)
{
    // The fixed size is set first and stands unless the texture was really stretched, so the back
    // buffer does not outgrow its background. The memory test comes before the call, so a machine
    // below the minimum skips the stretching altogether.
    d.back_buffer_size = {1152, 864};
    if (d.backend && d.backend->physical_memory() >= stretch_memory_minimum && scale_background_texture(d, w, h))
        d.back_buffer_size = {w, h};
}

// frame_contrast remembers the style the frame was last matched to. Going to style 2 loads the
// black frame and leaving it loads the brown one. A change between 0 and 1 loads nothing, since
// both use the brown frame, and is just recorded.
void sync_frame_to_interface_style(Display& d)
{
    if (d.frame_contrast == d.interface_style)
        return;
    if (d.interface_style == 2) {
        d.frame_sheet = load_bitmap(d, "blackframe256");
    } else if (d.frame_contrast >= 2) {
        d.frame_sheet = load_bitmap(d, "brownframe256");
    }
    d.frame_contrast = d.interface_style;
}

int load_interface_bitmaps(Display& d)
{
    // Without a backend an 800 x 600 screen is assumed, which takes the small texture and the
    // small back buffer.
    const plat::DisplayInfo screen = d.backend ? d.backend->display_info() : plat::DisplayInfo{800, 600, 32};
    if (screen.width <= 800) {
        d.back_buffer_size = {800, 600};
        d.background_texture = load_bitmap(d, "browntexture_800");
    } else {
        d.background_texture = load_bitmap(d, "browntexture_1152");
        fit_back_buffer_to_screen(d, screen.width, screen.height);
    }
    sync_frame_to_interface_style(d);

    d.standard_button_sheet = load_bitmap(d, "standardbuttons256");
    d.wide_button_sheet = load_bitmap(d, "widebuttons");
    d.text_button_sheet = load_bitmap(d, "widetextbuttons");
    d.double_text_button_sheet = load_bitmap(d, "doublewidetextbuttons");
    d.flag_sheet = load_bitmap(d, "flags");
    d.unitview_sheet = load_bitmap(d, "unitview");
    d.numbers_sheet = load_bitmap(d, "numbers");
    d.small_flag_sheet = load_bitmap(d, "s_flags");

    // Old terrain pictures are dropped before loading, so a second call starts from empty slots.
    // Composite pictures go through delete_composite_bitmap, not a plain reset.
    for (auto& b : d.terrain_background_pictures)
        b.reset();
    for (auto& p : d.terrain_overlay_pictures)
        delete_composite_bitmap(d, p);
    for (int t = 0; t < terrain_background_count; ++t)
        if (*background_names[t])
            d.terrain_background_pictures[size_t(t)] = load_bitmap(d, background_names[t]);
    for (int i = 0; i < terrain_overlay_count; ++i)
        if (*overlay_names[i])
            d.terrain_overlay_pictures[size_t(i)] = load_composite_bitmap(d, overlay_names[i]);

    d.arrowheads_sheet = load_composite_bitmap(d, "arrowheads");
    d.normal_font = load_composite_bitmap(d, "qenfont");
    d.bold_font = load_composite_bitmap(d, "qenboldfont");
    d.screws_sheet = load_composite_bitmap(d, "screws");
    for (int i = 0; i < microtile_sheet_count; ++i)
        d.microtile_sheets[size_t(i)] = load_composite_bitmap(d, microtile_names[i]);
    d.equipment_sheet = load_composite_bitmap(d, "equipment256");

    d.backdrop_bitmap = std::make_unique<plat::Surface>(backdrop_width, backdrop_height, 0);
    d.microview_work_bitmap = std::make_unique<plat::Surface>(160, 160, 0);
    // Just the texture and the frame decide the result. Another sheet that failed to load does not
    // make this return 0, so code that draws from one has to cope with an empty slot.
    return d.background_texture && d.frame_sheet ? 1 : 0;
}

int load_panel_picture(Display& d, const std::string& name, int force)
{
    // Style 2 goes without panel pictures unless forced. The slot and its recorded name are left
    // as they were.
    if (d.interface_style == 2 && !force)
        return 0;
    // The name is recorded before the load is tried, so a picture that failed is not tried again
    // while the same name is asked for; the answer is 0 at once.
    if (name == d.panel_picture_name)
        return d.panel_picture ? 1 : 0;
    // Names are scenario titles at most; keep what the slot records bounded.
    d.panel_picture_name = name.substr(0, 131);
    d.panel_picture.reset();
    d.panel_picture = load_bitmap(d, name);
    return d.panel_picture ? 1 : 0;
}

int delete_all_bitmaps(Display& d)
{
    int ok = 1;
    // The &= operator still makes the call when ok is already 0, so one failed deletion does not
    // keep the later ones from running.
    auto pair = [&](CompositeBitmap& p) { ok &= delete_composite_bitmap(d, p); };
    d.background_texture.reset();
    d.frame_sheet.reset();
    d.standard_button_sheet.reset();
    d.wide_button_sheet.reset();
    d.flag_sheet.reset();
    d.panel_picture.reset();
    // The name has to go together with the picture. If it stayed, load_panel_picture would take
    // the next request for that name as already answered and return 0 without loading.
    d.panel_picture_name.clear();
    d.unitview_sheet.reset();
    d.numbers_sheet.reset();
    d.small_flag_sheet.reset();
    for (auto& b : d.terrain_background_pictures)
        b.reset();
    for (auto& p : d.terrain_overlay_pictures)
        pair(p);
    pair(d.arrowheads_sheet);
    pair(d.normal_font);
    pair(d.bold_font);
    pair(d.screws_sheet);
    for (auto& p : d.microtile_sheets)
        pair(p);
    pair(d.equipment_sheet);
    d.backdrop_bitmap.reset();
    d.microview_work_bitmap.reset();
    d.text_button_sheet.reset();
    d.double_text_button_sheet.reset();
    ok &= delete_terrain_tiles(d);
    ok &= delete_unit_icon_sets(d);
    ok &= delete_3d_icon_resources(d);
    return ok;
}
