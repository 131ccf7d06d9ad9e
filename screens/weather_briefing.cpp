/*
 * Builds a report of each weather zone's present weather, fronts and outlook, and shows it above a
 * small map. The layout and the text lines are worked out from the World alone and count the same
 * zones, so the height set aside for text agrees with the lines produced. Drawing opens the box at
 * the layout's size, puts map and text inside a clip, and adds the exit button last.
 */
#include "screens/weather_briefing.h"

#include <algorithm>

#include "rules/weather.h"
#include "screens/exit_box.h"
#include "screens/list_screen.h"
#include "shell/bitmaps.h"
#include "shell/buttons.h"
#include "shell/microview.h"
#include "shell/modal.h"
#include "shell/present.h"
#include "shell/status_lines.h"
#include "shell/text.h"
#include "world/helpers.h"
#include "world/services.h"

namespace {

constexpr int MAP_WIDTH_WITH_LABELS = 300;  // room left for "Weather zone n" beside the map
constexpr int MAP_WIDTH_ALONE = 512;
constexpr int BOX_HEIGHT_LIMIT = 480;

// The bound comes from the array's own type, so it follows the table when names are added. An
// index outside it gives "?" instead of reading past the end.
template <size_t N>
const char* name_of(const char* const (&names)[N], int v)
{
    return is_in_range(v, 0, int(N) - 1) ? names[v] : "?";
}

std::string zone_heading(int z) { return std::string(format_text("%s %d", "Weather zone", z + 1)); }

}  // namespace

WeatherBriefingLayout weather_briefing_layout(const World& w)
{
    WeatherBriefingLayout l;
    l.last_zone = get_last_weather_zone(w);
    // Each further zone adds 41 pixels, the most its lines can use: a heading and three sentences
    // at 9 each, and the gap of 5. Two zones make 158, which leaves 322 for the map.
    const int text_height = 41 * l.last_zone + 117;
    const int full_w = 2 * std::max(w.map_max_x, 0), full_h = 2 * std::max(w.map_max_y, 0);
    const int limit_w = l.last_zone > 0 ? MAP_WIDTH_WITH_LABELS : MAP_WIDTH_ALONE;
    const int limit_h = BOX_HEIGHT_LIMIT - text_height;
    l.map_w = full_w;
    l.map_h = full_h;
    // Too big: one scale for both sides, so that the map keeps its shape.
    if (full_w > limit_w || full_h > limit_h) {
        // Cross-multiplying compares the two ratios without rounding, in 64 bits so that the
        // products fit. The side that overshoots more takes its limit: 600 x 400 against 300 x 322
        // gives 193200 > 120000, so the map becomes 300 x 200.
        if (int64_t(full_w) * limit_h > int64_t(full_h) * limit_w) {
            l.map_w = limit_w;
            l.map_h = int(int64_t(full_h) * limit_w / full_w);
        } else {
            l.map_h = limit_h;
            l.map_w = int(int64_t(full_w) * limit_h / full_h);
        }
    }
    l.h = l.map_h + text_height;
    return l;
}

std::vector<WeatherBriefingLine> weather_briefing_lines(const World& w)
{
    std::vector<WeatherBriefingLine> lines;
    const int k = get_last_weather_zone(w);
    int y = 14;
    const auto add = [&](std::string text, bool bold = false) {
        // y moves before the line is stored, so the first line sits at 23, not 14.
        y += 9;
        lines.push_back({std::move(text), bold, y});
    };
    for (int z = 0; z <= k; ++z) {
        const weather_zone& zone = w.weather_zones[z];
        if (k > 0)
            add(zone_heading(z), true);
        add(std::string(format_text("%s: %s,%s,%s.", "Weather", name_of(sky_names, zone.sky),
                                    name_of(temperature_names, zone.temperature),
                                    name_of(precipitation_names, zone.precipitation))));
        if (w.current_fronts[z].trend == FRONT_COOLING)
            add("A weather front is bringing cooler weather.");
        else if (w.current_fronts[z].trend == FRONT_WARMING)
            add("A weather front is bringing warmer weather.");
        // Each zone gets one outlook sentence: a front due next turn takes the place of the
        // precipitation comparison.
        const int f = w.precipitation_forecast[z], p = zone.precipitation;
        if (w.next_fronts[z].trend == FRONT_COOLING)
            add("A weather front will bring cooler weather.");
        else if (w.next_fronts[z].trend == FRONT_WARMING)
            add("A weather front will bring warmer weather.");
        else if (f == p)
            add("Precipitation and cloud cover should remain unchanged next turn.");
        else if (f < p)
            add("Precipitation and cloud cover should clear next turn.");
        else
            add("Precipitation and cloud cover should increase next turn.");
        y += 5;
    }
    return lines;
}

namespace {

// The microview cells of the whole map, units hidden and ownership shown, at 2 pixels per hex
// and then brought to the layout's size at (left, top).
void draw_weather_zone_map(Display& d, World& w, const WeatherBriefingLayout& l, int left, int top)
{
    draw_panel(d, left - 4, top - 4, l.map_w + 8, l.map_h + 8, PANEL_SUNK, 1);
    const int columns = std::max(w.map_max_x, 0), rows = std::max(w.map_max_y, 0);
    // An empty map leaves just the panel; going on would divide by rows below.
    if (columns == 0 || rows == 0)
        return;
    // Ownership shown, the units hidden, for the drawing only.
    ViewSettings& v = view_settings();
    const int32_t possession = v.possession_view;
    v.possession_view = 1;
    const plat::Surface cells = draw_microview_map_without_units(d, w);
    v.possession_view = possession;
    // At full height the stretch takes all the cells and fills one screen row more than map_h. A
    // shrunk map leaves out the cells' last row and stays within map_h.
    const int extra = l.map_h == 2 * rows ? 1 : 0;
    plat::stretch_nearest(d.back_buffer, plat::Rect::xywh(left, top, l.map_w, l.map_h + extra), cells,
                          plat::Rect::xywh(0, 0, cells.w, l.map_h == 2 * rows ? cells.h : cells.h - 1));
    const int k = get_last_weather_zone(w);
    if (k == 0)
        return;
    // The marker is 10 high and starts 5 above the boundary, which centres it: row 50 of 100 on a
    // map 200 high starts at 95.
    for (const int row : w.environment.zone_first_row)
        if (row != NO_LOCATION && d.arrowheads_sheet.loaded())
            blit_masked(d.back_buffer, left + l.map_w, top + int(int64_t(row) * l.map_h / rows) - 5, 10, 10,
                        d.arrowheads_sheet, 0, 60, false);
    // Labels are spread over equal slices of the height, whatever the real boundaries are: two
    // zones on 200 pixels are labelled 46 and 146 below the map's top.
    const int s = l.map_h / (k + 1);
    for (int z = 0; z <= k; ++z)
        draw_normal_text(d, zone_heading(z), left + l.map_w + 4, top - 4 + s / 2 + s * z, 1);
}

}  // namespace

plat::Point draw_weather_briefing(Shell& s)
{
    Display& d = *s.display;
    World& w = *s.world;
    show_message_line(d, "Generating weather report...", 0);
    const WeatherBriefingLayout l = weather_briefing_layout(w);
    int x = 0, y = 0, bw = l.w, bh = l.h;
    open_dialog_box(s, "WEATHER BRIEFING", x, y, bw, bh, 0, 1, 1, 1);
    set_busy_cursor(s, 1);
    {
        const plat::ClipScope clip(d.back_buffer, plat::Rect::xywh(x, y, bw, bh));
        draw_weather_zone_map(d, w, l, x + bw / 2 - l.map_w / 2, y + bh - l.map_h - 56);
        for (const WeatherBriefingLine& line : weather_briefing_lines(w))
            draw_text_centred(d, line.bold ? TEXT_BOLD : TEXT_NORMAL, line.text, x + bw / 2, y + line.y, 1);
    }
    const plat::Point exit = finish_exit_button_box(s, {x + bw / 2 - 13, y + bh - 37}, "Showing weather briefing.");
    set_busy_cursor(s, 0);
    return exit;
}

void show_weather_briefing(Shell& s) { show_exit_button_box(s, draw_weather_briefing); }
