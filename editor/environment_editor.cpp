/*
 * Changes the scenario's environment values and the weather of its three zones, and runs the box
 * that shows them. The two cycle functions do the changing through run_editor_command and need no
 * box; the text functions turn stored numbers into names, and the rectangle functions fix the
 * layout from the box's corner. EnvironmentEditor joins these while the box is open, and uses the
 * same rectangles for drawing, hovering and clicking, so that a button acts where it is seen. A
 * click changes the world first and then redraws whatever depends on the changed value.
 */
#include "editor/environment_editor.h"

#include "rules/weather.h"
#include "screens/list_screen.h"
#include "shell/buttons.h"
#include "shell/hit_test.h"
#include "shell/modal.h"
#include "shell/present.h"
#include "shell/status_lines.h"
#include "shell/text.h"
#include "world/calendar.h"
#include "world/helpers.h"
#include "world/hex_weather.h"
#include "world/services.h"

namespace {

// ROW_W is the clickable width of a row and also the offset at which its value is drawn, so
// changing it moves both.
constexpr int ROW_W = 136, ROW_H = 17, BUTTON = 25, ZONE_PANEL_H = 79;

// Both tables are indexed by the ENVIRONMENT_ROW_ constants and must keep their order.
const char* const ROW_LABELS[ENVIRONMENT_ROW_COUNT] = {"Map Scale", "Climate Area", "Precipitation", "Temperature"};
const char* const ROW_HELP[ENVIRONMENT_ROW_COUNT] = {
    "Click here to set scenario hex scale.", "Click here to set scenario climate area.",
    "Click here to set scenario precipitation.", "Click here to set scenario starting temperature."};
const char* const ZONE_LABELS[ZONE_ROW_COUNT] = {"Precipitation", "Temperature", "Visibility"};
const char* const ZONE_HELP[ZONE_ROW_COUNT] = {"Click here to change zone precipitation.",
                                               "Click here to change zone temperature.",
                                               "Click here to change zone visibility."};

// The value of a table of n names, "?" outside it.
template <int N>
std::string name_of(const char* const (&names)[N], int value)
{
    return is_in_range(value, 0, N - 1) ? names[value] : "?";
}

// One step of a cycle over 0..count - 1; a damaged value starts again at 0.
void cycle(int32_t& v, int count) { v = is_in_range(v, 0, count - 2) ? v + 1 : 0; }

// Gives the field itself so that cycle can change it in place. An unknown row gives null, which
// the caller does not test: cycle_environment_value has to check the row first.
int32_t* environment_field(World& w, int row)
{
    environment_block& e = w.environment;
    switch (row) {
    case ENVIRONMENT_ROW_HEX_SCALE: return &e.hex_scale;
    case ENVIRONMENT_ROW_CLIMATE: return &e.climate;
    case ENVIRONMENT_ROW_PRECIPITATION: return &e.precipitation;
    case ENVIRONMENT_ROW_TEMPERATURE: return &e.start_temperature;
    default: return nullptr;
    }
}

// How many values each row has, in row order, so the highest is one less. With 7, cycle steps 0 to
// 5 up by one, while 6 and damaged values such as -1 or 9 go to 0.
constexpr int ENVIRONMENT_VALUES[ENVIRONMENT_ROW_COUNT] = {7, 3, 5, 8};
constexpr int ZONE_VALUES[ZONE_ROW_COUNT] = {5, 8, 3};

int32_t* zone_field(World& w, int zone, int row)
{
    if (!is_in_range(zone, 0, 2))
        return nullptr;
    weather_zone& z = w.weather_zones[zone];
    switch (row) {
    case ZONE_ROW_PRECIPITATION: return &z.precipitation;
    case ZONE_ROW_TEMPERATURE: return &z.temperature;
    case ZONE_ROW_SKY: return &z.sky;
    default: return nullptr;
    }
}

// A zone counts as used when its first row lies on the map; on a small map the later zones can
// begin below the last row.
bool is_zone_used(const World& w, int zone) { return get_weather_zone_row(w, zone, 0) <= w.map_max_y; }

}  // namespace

EditResult cycle_environment_value(World& w, int row)
{
    return run_editor_command(
        w,
        [row](const World&) {
            // Guards both the null pointer from environment_field and the index into
            // ENVIRONMENT_VALUES in the change below.
            return is_in_range(row, 0, ENVIRONMENT_ROW_COUNT - 1) ? edit_allowed() : edit_refused();
        },
        [row](World& v) {
            cycle(*environment_field(v, row), ENVIRONMENT_VALUES[row]);
            // Follows every scenario change, because the zones are derived from these values. It
            // also resets their weather, so values set by hand for single zones do not survive it.
            recompute_weather_zones(v, 1);
        });
}

EditResult cycle_zone_weather(World& w, int zone, int row)
{
    return run_editor_command(
        w,
        [zone, row](const World&) {
            return is_in_range(zone, 0, 2) && is_in_range(row, 0, ZONE_ROW_COUNT - 1) ? edit_allowed() : edit_refused();
        },
        [zone, row](World& v) { cycle(*zone_field(v, zone, row), ZONE_VALUES[row]); });
}

std::string get_environment_value_text(const World& w, int row)
{
    const environment_block& e = w.environment;
    switch (row) {
    case ENVIRONMENT_ROW_HEX_SCALE: return name_of(hex_scale_names, e.hex_scale);
    case ENVIRONMENT_ROW_CLIMATE: return name_of(climate_names, e.climate);
    case ENVIRONMENT_ROW_PRECIPITATION: return name_of(precipitation_names, e.precipitation);
    case ENVIRONMENT_ROW_TEMPERATURE: return name_of(temperature_names, e.start_temperature);
    // An unknown row gives an empty text, unlike a damaged value in a known row, which gives "?".
    default: return {};
    }
}

std::string get_zone_value_text(const World& w, int zone, int row)
{
    if (!is_in_range(zone, 0, 2))
        return {};
    const weather_zone& z = w.weather_zones[zone];
    switch (row) {
    case ZONE_ROW_PRECIPITATION: return name_of(precipitation_names, z.precipitation);
    case ZONE_ROW_TEMPERATURE: return name_of(temperature_names, z.temperature);
    case ZONE_ROW_SKY: return name_of(sky_names, z.sky);
    default: return {};
    }
}

std::string get_zone_panel_title(const World& w, int zone)
{
    // Zones count from 0 but are shown from 1, so zone 2 reads "Weather Zone 3 (not used)".
    if (!is_zone_used(w, zone))
        return format_text("%s %d (%s)", "Weather Zone", zone + 1, "not used").c_str();
    const int first = get_weather_zone_row(w, zone, 0);
    // The last row is held to the map: if a zone would end at row 55 and map_max_y is 40, the
    // title says y=40.
    const int last = clamp_int(get_weather_zone_row(w, zone, 1), 0, w.map_max_y);
    return format_text("%s %d y=%d to y=%d", "Weather Zone", zone + 1, first, last).c_str();
}

std::string get_environment_summary(const World& w) { return format_environment_summary(w, 0, 0).c_str(); }

plat::Point environment_editor_origin(plat::Size client)
{
    // Centres the box: a client area of 1024 by 768 gives (206, 178).
    return {(client.w - ENVIRONMENT_EDITOR_WIDTH) / 2, (client.h - ENVIRONMENT_EDITOR_HEIGHT) / 2};
}

plat::Rect environment_row_rect(plat::Point box, int row)
{
    // 336 is the button's 136 plus the 200 kept for its value, so the pair is centred together,
    // 138 from the box's left edge. The four rows run from 20 to 88, where the first zone panel
    // starts.
    return plat::Rect::xywh(box.x + (ENVIRONMENT_EDITOR_WIDTH - 336) / 2, box.y + 20 + ROW_H * row, ROW_W, ROW_H);
}

plat::Rect zone_panel_rect(plat::Point box, int zone)
{
    // The panels touch: they start at 88, 167 and 246, and the last ends at 325, above the exit
    // button at 344.
    return plat::Rect::xywh(box.x + 12, box.y + 88 + ZONE_PANEL_H * zone, ENVIRONMENT_EDITOR_WIDTH - 24, ZONE_PANEL_H);
}

plat::Rect zone_row_rect(plat::Point box, int zone, int row)
{
    // Rows start 20 below the top of their panel, leaving room for its title. Three rows of 17 end
    // at 71 of the panel's 79.
    return plat::Rect::xywh(box.x + 24, box.y + 108 + ZONE_PANEL_H * zone + ROW_H * row, ROW_W, ROW_H);
}

plat::Rect environment_exit_rect(plat::Point box)
{
    return plat::Rect::xywh(box.x + (ENVIRONMENT_EDITOR_WIDTH - 37) / 2, box.y + ENVIRONMENT_EDITOR_HEIGHT - 68, BUTTON,
                            BUTTON);
}

namespace {

// The box while it is open.
struct EnvironmentEditor {
    Shell& s;
    // The box's top left corner on the screen; all rectangles are computed from it.
    plat::Point o;
    StatusMemory status;

    Display& d() { return *s.display; }
    World& w() { return *s.world; }

    // With defer set nothing is presented, so that draw_all can draw everything and leave one
    // present to its caller.
    void draw_row(int row, int defer)
    {
        const plat::Rect r = environment_row_rect(o, row);
        draw_text_button(d(), r.left, r.top, 0, ROW_LABELS[row], 0, 1);
        // Clears the old value first, or a shorter name would leave the end of a longer one
        // standing.
        erase_to_background(d(), r.left + ROW_W, r.top + 4, 200, 8, 1);
        draw_normal_text(d(), get_environment_value_text(w(), row), r.left + ROW_W, r.top + 4, 1);
        if (!defer)
            present_rect(d(), r.left, r.top, ROW_W + 200, ROW_H);
    }

    void draw_zone_panel(int zone, int defer)
    {
        const plat::Rect p = zone_panel_rect(o, zone);
        draw_dialog_frame(s, get_zone_panel_title(w(), zone), p.left, p.top, p.width(), p.height(), 0, 0, 1);
        // An unused zone gets only its frame and title.
        if (is_zone_used(w(), zone))
            for (int r = 0; r < ZONE_ROW_COUNT; ++r) {
                const plat::Rect b = zone_row_rect(o, zone, r);
                draw_text_button(d(), b.left, b.top, 0, ZONE_LABELS[r], 0, 1);
                draw_normal_text(d(), get_zone_value_text(w(), zone, r), b.left + ROW_W, b.top + 4, 1);
            }
        if (!defer)
            present_rect(d(), p.left, p.top, p.width(), p.height());
    }

    void draw_zone_panels(int defer)
    {
        for (int z = 0; z < 3; ++z)
            draw_zone_panel(z, defer);
    }

    void draw_all()
    {
        for (int row = 0; row < ENVIRONMENT_ROW_COUNT; ++row)
            draw_row(row, 1);
        draw_zone_panels(1);
        const plat::Rect e = environment_exit_rect(o);
        draw_standard_button(d(), e.left, e.top, 0, 1, 1);
    }

    void hover()
    {
        // Stays empty when the pointer is over no button, and is still passed on, so that help
        // from an earlier position does not remain. The rectangles do not overlap, so at most one
        // test fills it.
        StatusTexts t;
        const plat::Point m = d().mouse_position;
        for (int row = 0; row < ENVIRONMENT_ROW_COUNT; ++row)
            if (environment_row_rect(o, row).contains(m))
                t = {ROW_HELP[row], get_environment_summary(w()), plat::CursorId::finger};
        for (int z = 0; z < 3; ++z)
            for (int r = 0; r < ZONE_ROW_COUNT; ++r)
                if (zone_row_rect(o, z, r).contains(m))
                    t = {ZONE_HELP[r], format_text("%s %d", "Weather Zone", z + 1).c_str(), plat::CursorId::finger};
        if (environment_exit_rect(o).contains(m))
            t = {"Click here to exit set environment.", "", plat::CursorId::finger};
        status.show(s, t);
    }

    bool pressed(const plat::Rect& r)
    {
        // The position is tested first, so a press is tracked only for the button under the
        // pointer.
        return r.contains(d().mouse_position) && track_button_press(d(), r.left, r.top, r.width(), r.height(), 1);
    }

    // True for a right click and for any button that took the press; false when a left click hit
    // none.
    bool press(int right)
    {
        if (right)
            return true;  // only the left button acts
        for (int row = 0; row < ENVIRONMENT_ROW_COUNT; ++row)
            if (pressed(environment_row_rect(o, row))) {
                cycle_environment_value(w(), row);
                // All three panels are redrawn because a scenario value can change the zones'
                // limits and their weather.
                draw_zone_panels(0);
                draw_row(row, 0);
                // The status line holds the summary of the scenario values, which has just changed
                // while the pointer stayed still.
                hover();
                return true;
            }
        // The rows of an unused zone answer too, though they are not shown.
        for (int z = 0; z < 3; ++z)
            for (int r = 0; r < ZONE_ROW_COUNT; ++r)
                if (pressed(zone_row_rect(o, z, r))) {
                    cycle_zone_weather(w(), z, r);
                    // One panel is enough here, and the status texts of a zone row do not depend
                    // on its value.
                    draw_zone_panel(z, 0);
                    return true;
                }
        if (pressed(environment_exit_rect(o))) {
            close_screen(s);
            return true;
        }
        return false;
    }
};

}  // namespace

void show_environment_editor(Shell& s)
{
    if (!s.world || !s.display)
        return;
    Display& d = *s.display;
    BackdropKeeper keep(s);
    LoopState& loop = loop_state();
    // Kept and put back at the end instead of being set to 0, so a dialog that was already open
    // still counts as open afterwards.
    const int32_t was_open = loop.dialog_open;
    loop.dialog_open = 1;
    int x = 0, y = 0, width = ENVIRONMENT_EDITOR_WIDTH, height = ENVIRONMENT_EDITOR_HEIGHT;
    open_dialog_box(s, "Set Environment", x, y, width, height, ENVIRONMENT_EDITOR_STATUS_AREA, 0, 1, 1);
    // Built only after open_dialog_box, because x and y hold the box's real corner from then on.
    EnvironmentEditor ed{s, {x, y}, {}};
    ed.draw_all();
    clear_status_lines(d, 1);
    // Shows in one step what draw_all and clear_status_lines prepared.
    present_back_buffer(d);

    begin_modal_loop(s);
    const ScreenEnd end = run_box_loop(
        s, [&] { ed.hover(); }, [&](int right) { return ed.press(right); });
    loop.dialog_open = was_open;
    finish_box(s, end);
}
