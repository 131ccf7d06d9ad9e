/*
 * Converts between a centre hex and the view origin, the hex at the top left of the map area, and
 * applies two kinds of hex damage. The column and row counts come from the shared view settings,
 * so the origin depends on the current hex pitch and map area. Centring sets the origin first,
 * then draws the map and presents it. The damage functions change the cell first and then report
 * it by place name where the hex has one.
 */
#include "shell/view_centring.h"

#include <cstring>
#include <string>

#include "shell/map_view.h"
#include "shell/microview.h"
#include "shell/present.h"
#include "world/map.h"
#include "world/news.h"
#include "world/services.h"

namespace {

// Handles one axis. With count 20 and max_index 99 the origin stays within -1 to 80: centre 5
// gives -5, raised to -1, and centre 95 gives 85, lowered to 80, which shows columns 80 to 99.
int origin_for(int centre, int count, int max_index)
{
    // m passes 1 only when the view is larger than the map; the spare space is then split between
    // both sides. Count 30 and max_index 20 give m = 5 and an origin of -5 for any centre.
    const int m = (count - max_index) / 2;
    if (m > 1)
        return clamp_int(centre - count / 2, -m, max_index - count + m);
    return clamp_int(centre - count / 2, -1, max_index - count + 1);
}

// The name of the first named label standing on the hex; empty when none.
std::string place_name_on_hex(const World& w, int x, int y)
{
    // Labels with empty text are skipped, so a later named label on the same hex can still be
    // found. strnlen bounds the read when a name fills its whole array.
    for (const place_name& label : w.place_names)
        if (label.x == x && label.y == y && label.name[0])
            return std::string(label.name, strnlen(label.name, sizeof label.name));
    return {};
}

void report(World& w, const std::string& text)
{
    notify(AddCombatMessage{text});
    add_news_line(w, text.c_str());
}

}  // namespace

int view_column_count()
{
    // Integer division drops a partly visible column, so 640 pixels at a pitch of 50 count as 12.
    // A pitch of zero gives 0 instead of a division by zero.
    const ViewSettings& v = view_settings();
    return v.hex_column_pitch > 0 ? v.map_area_rect[2] / v.hex_column_pitch : 0;
}

int view_row_count()
{
    const ViewSettings& v = view_settings();
    return v.hex_row_pitch > 0 ? v.map_area_rect[3] / v.hex_row_pitch : 0;
}

void get_view_centre_hex(int& x, int& y)
{
    // Adds back the half count that origin_for subtracts, so it returns the hex given to
    // set_view_centre unless the origin was clamped.
    const ViewSettings& v = view_settings();
    x = v.view_origin[0] + view_column_count() / 2;
    y = v.view_origin[1] + view_row_count() / 2;
}

void set_view_centre(const World& w, int x, int y)
{
    ViewSettings& v = view_settings();
    v.view_origin[0] = origin_for(x, view_column_count(), w.map_max_x);
    v.view_origin[1] = origin_for(y, view_row_count(), w.map_max_y);
}

void centre_view_on_hex(Display& d, World& w, int x, int y)
{
    if (!cell_at(w, x, y))
        return;
    // Without a backend only the cursor changes are skipped; the origin, drawing and presenting
    // still happen.
    if (d.backend)
        d.backend->input().set_cursor(plat::CursorId::wait);
    set_view_centre(w, x, y);
    draw_map_hexes(d, w, MAP_FILTER_ALL);
    update_view_rectangle(d, w, 0);
    present_back_buffer(d);
    if (d.backend)
        d.backend->input().set_cursor(plat::CursorId::null_pointer);
}

int is_unit_visibility_on() { return view_settings().unit_visibility_view != 0 ? 1 : 0; }

void ruin_urban_hex(World& w, int x, int y)
{
    hex_cell* c = cell_at(w, x, y);
    if (!c)
        return;
    bool ruined = false;
    for (const auto& [from, to] :
         {std::pair{TERRAIN_DENSE_URBAN, TERRAIN_DENSE_URBAN_RUIN}, std::pair{TERRAIN_URBAN, TERRAIN_URBAN_RUIN}}) {
        // The value must be copied to the ruin terrain before the source is cleared. Both pairs
        // are tried, so a hex with both kinds of urban terrain changes both but is reported once.
        if (!c->terrain(from))
            continue;
        c->set_terrain(to, c->terrain(from));
        c->set_terrain(from, 0);
        ruined = true;
    }
    if (!ruined)
        return;
    const std::string name = place_name_on_hex(w, x, y);
    if (!name.empty())
        report(w, name + " has been reduced to ruins.");
    else
        report(w, std::string("Location ") + get_location_text(w, x, y).c_str() +
                      ": Urban area has been reduced to ruins.");
}

void contaminate_hex(World& w, int x, int y)
{
    hex_cell* c = cell_at(w, x, y);
    if (!c)
        return;
    // The flag is or-ed in, so the cell's other flags survive.
    c->flags |= HEX_CONTAMINATED;
    const std::string name = place_name_on_hex(w, x, y);
    report(w, name.empty() ? std::string("Location has been contaminated.") : name + " has been contaminated.");
}
