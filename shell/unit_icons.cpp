/*
 * Loads the flat unit icon sheets by colour set and builds, for each of the two forces, one tall
 * strip of 3d pictures. A unit's icon word leads to its colour set and so to a sheet, while the
 * equipment in its first slot leads to a picture slot in the strip. build_3d_icon_strip writes
 * d.icon_frame_table along with the strip, so the two match only when they come from the same
 * build. The map view mode decides between full and half size and must be set before
 * rebuild_3d_icon_resources runs.
 */
#include "shell/unit_icons.h"

#include <cstdio>

#include "shell/bitmaps.h"
#include "shell/terrain_tiles.h"
#include "world/equipment.h"
#include "world/services.h"

namespace {

// Eleven names with five sets each cover colour sets 0..54; higher sets carry a number in the file
// name instead.
const char* const colour_names[11] = {"blue",  "brown",  "gray", "green",   "red",    "bluelt",
                                      "white", "yellow", "tan",  "greenlt", "greendk"};
const char tint_letters[4] = {'g', 'o', 't', 'y'};

char tint_letter(int tint) { return tint_letters[tint >= 0 && tint < 4 ? tint : 0]; }

int colour_set_or_fallback(const World& w, int unit)
{
    if (unit < 0 || unit >= MAX_UNITS)
        return fallback_colour_set;
    const int k = colour_set_of_icon(w.units[unit].icon);
    // The fallback 24 is itself within range, so the result can index the icon set arrays without
    // another check.
    return k >= 0 && k < colour_set_count ? k : fallback_colour_set;
}

CompositeBitmap load_colour_set_if_used(Display& d, const World& w, int all, int k, bool small)
{
    // Unless all is 1, a set that no unit uses comes back as an empty bitmap, which the caller
    // stores in place of a sheet.
    if (all != 1 && !is_colour_set_used(w, k))
        return {};
    return load_composite_bitmap(d, icon_set_file_name(k, small));
}

}  // namespace

std::string icon_set_file_name(int colour_set, bool small)
{
    if (colour_set < 0 || colour_set >= colour_set_count)
        return {};
    // Set 13 is colour 2, variant 3: "units_1_gray_3". Set 60 is colour 12, past the names, so it
    // becomes "units_1_013_0".
    const int c = colour_set / 5, s = colour_set % 5;
    // Seven letters, as in "greenlt", and the NUL fill the buffer exactly; a longer colour name
    // would be cut.
    char colour[8];
    if (c < 11)
        std::snprintf(colour, sizeof colour, "%s", colour_names[c]);
    else
        std::snprintf(colour, sizeof colour, "%03d", c + 1);
    return std::string(small ? "s_" : "") + "units_1_" + colour + "_" + std::to_string(s);
}

std::string picture_file_name(int slot, int tint)
{
    if (slot < 0 || slot >= picture_slot_count)
        return {};
    return std::string(equipment_3d_picture_names[slot]) + tint_letter(tint);
}

int strip_height(const Display& d) { return d.rich_content_enabled ? 1800 : 900; }

void load_unit_icon_sets(Display& d, const World& w, int all)
{
    if (all == 1) {
        // A full load is not repeated. A load of the used sets runs each time, since the units may
        // have changed colour sets since.
        if (d.all_icon_sets_loaded)
            return;
        d.all_icon_sets_loaded = 1;
    } else {
        d.all_icon_sets_loaded = 0;
    }
    // The combat view sheet stands for the whole group: if it is loaded, the old sheets are
    // released before their slots are overwritten.
    if (d.combat_view_sheet.loaded())
        delete_unit_icon_sets(d);
    d.combat_view_sheet = load_composite_bitmap(d, "combatviewstuff");
    for (int half = 0; half < 2; ++half) {
        const int first = half * 55;
        for (int k = first; k < first + 55; ++k)
            d.large_icon_sets[size_t(k)] = load_colour_set_if_used(d, w, all, k, false);
        for (int k = first; k < first + 55; ++k)
            d.small_icon_sets[size_t(k)] = load_colour_set_if_used(d, w, all, k, true);
    }
}

int delete_unit_icon_sets(Display& d)
{
    int ok = delete_composite_bitmap(d, d.combat_view_sheet);
    // The non-short-circuit &= lets the loop go on after a failed delete, so one failure shows in
    // the result but doesn't keep the other sheets loaded.
    for (auto& p : d.large_icon_sets)
        ok &= delete_composite_bitmap(d, p);
    for (auto& p : d.small_icon_sets)
        ok &= delete_composite_bitmap(d, p);
    return ok;
}

int is_colour_set_used(const World& w, int colour_set)
{
    // Scans the unit records by icon word alone, without asking whether a unit is alive or on the
    // map.
    for (const unit_record& u : w.units)
        if (colour_set_of_icon(u.icon) == colour_set)
            return 1;
    return 0;
}

const CompositeBitmap& get_small_icon_set(const Display& d, const World& w, int unit)
{
    return d.small_icon_sets[size_t(colour_set_or_fallback(w, unit))];
}

const CompositeBitmap& get_large_icon_set(const Display& d, const World& w, int unit)
{
    return d.large_icon_sets[size_t(colour_set_or_fallback(w, unit))];
}

CompositeBitmap build_3d_icon_strip(Display& d, const World& w, int force)
{
    const int height = strip_height(d);
    CompositeBitmap strip;
    try {
        strip.bitmap = std::make_unique<plat::Surface>(strip_width, height, 0);
    } catch (const std::bad_alloc&) {
        fail_out_of_resources(d, RESOURCE_STRIP_COLOUR, "");
    }
    try {
        // Rows no picture fills stay transparent.
        strip.mask = std::make_unique<plat::Mono>(strip_width, height, 1);
    } catch (const std::bad_alloc&) {
        fail_out_of_resources(d, RESOURCE_STRIP_MASK, "");
    }
    strip.handle = d.next_handle++;
    strip.mask_handle = d.next_handle++;
    // Anything but 1 counts as force 0, which keeps the tint, unit range and table indices valid.
    force = force == 1 ? 1 : 0;
    const int tint = w.icon_tint[force];
    const bool half = view_settings().map_view_mode == VIEW_SMALL_3D;

    bool marked[picture_slot_count] = {};
    marked[0] = marked[hq_picture_slot] = true;
    for (int u = force * UNITS_PER_FORCE; u < (force + 1) * UNITS_PER_FORCE; ++u) {
        const uint32_t type = w.units[u].equipment[0].type;
        // The comparison is unsigned, so one test rejects both negative and too large values; the
        // picture slot below is checked in the same way.
        if (type < uint32_t(EQUIPMENT_TYPE_COUNT)) {
            const uint32_t p = equipment_types[type].picture_3d;
            if (p < uint32_t(picture_slot_count))
                marked[p] = true;
        }
    }

    auto& table = d.icon_frame_table[size_t(force)];
    // An absent frame starts at the strip's height, below its last row, with zero width and
    // height.
    const IconFrame absent{0, height, 0};
    IconFrame fallback = absent;
    int y = 0;
    // Slot 0 must come first: the loop stores its frame as the fallback that later slots take when
    // the strip is full.
    for (int p = 0; p < picture_slot_count; ++p) {
        table[size_t(p)] = absent;
        if (!marked[p])
            continue;
        std::string name = picture_file_name(p, tint);
        const std::string spare = picture_file_name(0, tint);
        const auto load = [&](const std::string& n) {
            return half ? load_half_size_composite_bitmap(d, n) : load_composite_bitmap(d, n);
        };
        CompositeBitmap picture;
        if (bitmap_file_exists(d, name))
            picture = load(name);
        // A missing picture is replaced by a fresh copy of slot 0's picture, which takes up its
        // own rows in the strip.
        if (!picture.loaded() && name != spare) {
            name = spare;
            picture = load(name);
        }
        if (!picture.loaded()) {
            // Neither the picture nor the fallback: the slot stays absent.
            continue;
        }
        const int pw = picture.bitmap->w, ph = picture.bitmap->h;
        if (pw > strip_width) {
            char text[160];
            std::snprintf(text, sizeof text, "%s|bitmap dx|%d > %d.", name.c_str(), pw, strip_width);
            decisions().show_message_box("DEBUG", text, "Continue", "", "", "");
        }
        // A picture that doesn't fit borrows slot 0's rows. With y = 860 and height 900, a 48-row
        // picture would end at 908 and is left out; y stays at 860, so a lower picture may still
        // fit later.
        if (y + ph > height) {
            table[size_t(p)] = fallback;
        } else {
            plat::blit(*strip.bitmap, 0, y, pw, ph, *picture.bitmap, 0, 0, plat::Rop::copy);
            plat::blit(*strip.mask, 0, y, pw, ph, *picture.mask, 0, 0, plat::Rop::copy);
            // A picture holds six frames side by side, so one of the full 648 pixels gives frames
            // 108 wide. The mask is copied to the same rows, which lets one frame entry serve
            // both.
            table[size_t(p)] = {pw / 6, y, ph};
            y += ph;
        }
        if (p == 0)
            fallback = table[0];
        delete_composite_bitmap(d, picture);
    }
    return strip;
}

void rebuild_3d_icon_resources(Display& d, const World& w)
{
    delete_composite_bitmap(d, d.d3_base_sheet);
    // The cell size must follow the scale of the sheet, or the bases would be cut at the wrong
    // places.
    if (view_settings().map_view_mode == VIEW_SMALL_3D) {
        d.d3_base_sheet = load_half_size_composite_bitmap(d, "d3_bases");
        d.base_cell_width = 28;
        d.base_cell_height = 16;
    } else {
        d.d3_base_sheet = load_composite_bitmap(d, "d3_bases");
        d.base_cell_width = 56;
        d.base_cell_height = 32;
    }
    // Both old strips go before the first new one is built, so old and new strips are never held
    // together.
    for (auto& s : d.icon_strips)
        delete_composite_bitmap(d, s);
    for (int f = 0; f < 2; ++f) {
        d.icon_strips[size_t(f)] = build_3d_icon_strip(d, w, f);
        if (!d.icon_strips[size_t(f)].loaded())
            fail_out_of_resources(d, RESOURCE_STRIP_EMPTY, "");
    }
}

int delete_3d_icon_resources(Display& d)
{
    int ok = delete_composite_bitmap(d, d.d3_base_sheet);
    for (auto& s : d.icon_strips)
        ok &= delete_composite_bitmap(d, s);
    return ok;
}
