/*
 * Changes the extent of the map in use and keeps the rest of the scenario in step with it. The
 * limits are the last valid column and row, so 20 columns means a limit of 19. A change at the top
 * or left moves the hexes, the stacks and the stored locations; one at the right or bottom only
 * moves a limit. After either, the view is placed again and check_map_contents clears or reports
 * what now lies outside, filling a report that the menu commands turn into notices. The order is
 * fixed: new size first, checks after, since the checks compare with the new limits.
 */
#include "editor/map_boundaries.h"

#include <vector>

#include "world/calendar.h"
#include "world/geometry.h"
#include "world/helpers.h"
#include "world/oob.h"
#include "world/painting.h"
#include "world/services.h"
#include "world/stacks.h"

namespace {

// The limits themselves are inside. Callers test for NO_LOCATION first, so that an unset record is
// not taken for one off the map.
bool outside(const World& w, int x, int y) { return x < 0 || y < 0 || x > w.map_max_x || y > w.map_max_y; }

void move(int32_t& x, int32_t& y, int dx, int dy)
{
    // An unset location must stay exactly NO_LOCATION; shifted, it would look like a real
    // position.
    if (x == NO_LOCATION)
        return;
    x += dx;
    y += dy;
}

// Every located record, each pair visited once.
template <class Visit>
void for_each_location(World& w, Visit visit)
{
    for (place_name& p : w.place_names)
        visit(p.x, p.y);
    // Slots without a living unit are skipped; a unit's position and its target move separately,
    // as either may be unset.
    for (int u = 0; u < MAX_UNITS; ++u)
        if (is_unit_alive(w, u, 0)) {
            visit(w.units[u].x, w.units[u].y);
            visit(w.units[u].target_x, w.units[u].target_y);
        }
    for (auto& force : w.formations)
        for (formation_record& f : force)
            for (formation_objective& o : f.objectives)
                visit(o.x, o.y);
    for (auto& force : w.supply_points)
        for (supply_point& p : force)
            visit(p.x, p.y);
    for (event_record& e : w.events)
        visit(e.x, e.y);
    for (auto& r : w.reentry_point)
        visit(r[0], r[1]);
}

// The view centred on the map, inside its scroll range, and the weather zones split again.
void after_resize(World& w)
{
    ViewSettings& v = view_settings();
    // A map smaller than the view gives a negative start here, which the clamp raises to 0.
    v.view_origin[0] = clamp_int((w.map_max_x - v.visible_columns) / 2, 0, v.scroll_limit_x);
    v.view_origin[1] = clamp_int((w.map_max_y - v.visible_rows) / 2, 0, v.scroll_limit_y);
    recompute_weather_zones(w, 1);
}

void notice(const char* text) { decisions().show_message_box("Notice", text, "Continue", "", "", ""); }

}  // namespace

void shift_map(World& w, int dx, int dy)
{
    // The lower bound 19 keeps at least 20 columns. With a limit of 99, a dx of 5 gives 104 and a
    // dx of -90 gives 19.
    const int max_x = clamp_int(w.map_max_x + dx, 19, MAP_SIZE - 1);
    const int max_y = clamp_int(w.map_max_y + dy, 19, MAP_SIZE - 1);
    // The move goes through fresh arrays because source and target overlap; in place, cells would
    // be overwritten before they were read. Cells that nothing moves into keep these defaults: an
    // empty hex with no stack.
    std::vector<hex_cell> hexes(MAP_CELLS, hex_cell{});
    std::vector<int16_t> tops(MAP_CELLS, int16_t(NO_UNIT));
    for (int x = 0; x < MAP_SIZE; ++x)
        for (int y = 0; y < MAP_SIZE; ++y) {
            const int tx = x + dx, ty = y + dy;
            // Tested against the new limits, so clipped cells are dropped here. With dy = -5, old
            // row 5 becomes row 0 and rows 0 to 4 are lost.
            if (tx < 0 || ty < 0 || tx > max_x || ty > max_y)
                continue;
            hexes[hex_index(tx, ty)] = w.map_hexes[hex_index(x, y)];
            tops[hex_index(tx, ty)] = w.hex_stack_top[hex_index(x, y)];
        }
    std::copy(hexes.begin(), hexes.end(), w.map_hexes);
    std::copy(tops.begin(), tops.end(), w.hex_stack_top);
    // Records take the same step as the hexes but are not cut off: one from a clipped row now lies
    // outside the map, and check_map_contents has to deal with it afterwards.
    for_each_location(w, [&](int32_t& x, int32_t& y) { move(x, y, dx, dy); });
    set_map_size(w, max_x, max_y);
}

MapCheckReport check_map_contents(World& w)
{
    MapCheckReport r;
    for (int u = 0; u < MAX_UNITS; ++u) {
        const unit_record& v = w.units[u];
        if (is_unit_alive(w, u, 0) && v.x != NO_LOCATION && outside(w, v.x, v.y)) {
            take_unit_off_map(w, u, 0);
            r.units_undeployed = true;
        }
    }
    // A second pass, so that targets are judged as they stand after units were taken off the map
    // above.
    for (int u = 0; u < MAX_UNITS; ++u) {
        unit_record& v = w.units[u];
        if (is_unit_alive(w, u, 0) && v.target_x != NO_LOCATION && outside(w, v.target_x, v.target_y)) {
            v.target_x = NO_LOCATION;
            v.status = UNIT_STATUS_NOT_DEPLOYED;
            r.units_undeployed = true;
        }
    }
    for (auto& force : w.formations)
        for (formation_record& f : force)
            for (formation_objective& o : f.objectives)
                if (o.x != NO_LOCATION && outside(w, o.x, o.y)) {
                    // Clearing x is enough to unset a location; y is left as it was.
                    o.x = NO_LOCATION;
                    r.objectives_removed = true;
                }
    for (place_name& p : w.place_names)
        if (p.x != NO_LOCATION && outside(w, p.x, p.y)) {
            p.x = NO_LOCATION;
            // The text goes too, so the slot is wholly blank for the next name.
            std::memset(p.name, 0, sizeof p.name);
            r.place_names_removed = true;
        }
    for (auto& force : w.supply_points)
        for (supply_point& p : force)
            if (p.x != NO_LOCATION && outside(w, p.x, p.y)) {
                p.x = NO_LOCATION;
                r.supply_points_removed = true;
            }
    // A re-entry point is checked like a supply point; it has no notice of its own.
    for (auto& p : w.reentry_point)
        if (p[0] != NO_LOCATION && outside(w, p[0], p[1]))
            p[0] = p[1] = NO_LOCATION;
    for (const event_record& e : w.events)
        if (e.x != NO_LOCATION && outside(w, e.x, e.y))
            r.events_outside = true;
    return r;
}

void show_map_check_notices(const MapCheckReport& r)
{
    if (r.units_undeployed)
        notice("Off map|units have|been undeployed.");
    if (r.objectives_removed)
        notice("Off map|objectives have|been removed.");
    if (r.place_names_removed)
        notice("Off map|place names have|been removed.");
    if (r.supply_points_removed)
        notice("Off map supply|points have|been removed.");
    if (r.events_outside)
        notice("Please review|the event list.");
}

int margin_limit(const World& w, int side, int clip)
{
    const int extent = side == MARGIN_TOP || side == MARGIN_BOTTOM ? w.map_max_y : w.map_max_x;
    // Clipping may go down to a limit of 19, inserting up to the full array. With a limit of 150,
    // that is 131 to clip or 149 to insert; at the left side, 130 or 148.
    const int m = clip ? extent - 19 : MAP_SIZE - 1 - extent;
    return side == MARGIN_LEFT ? m / 2 * 2 : m;
}

EditResult change_map_margin(World& w, int side, int clip, int n, MapCheckReport& report)
{
    // An even step keeps each column's parity. Rounding comes before the check, so 7 becomes 6,
    // while 1 becomes 0 and is refused.
    if (side == MARGIN_LEFT)
        n = n / 2 * 2;
    return run_editor_command(
        w,
        [&](const World& v) {
            return side >= 0 && side <= 3 && n >= 1 && n <= margin_limit(v, side, clip) ? edit_allowed()
                                                                                        : edit_refused();
        },
        [&](World& v) {
            // One signed step serves both directions. Top and left shift the contents by it; right
            // and bottom only move the limit and leave every hex where it is.
            const int d = clip ? -n : n;
            switch (side) {
            case MARGIN_TOP: shift_map(v, 0, d); break;
            case MARGIN_RIGHT: set_map_size(v, v.map_max_x + d, v.map_max_y); break;
            case MARGIN_BOTTOM: set_map_size(v, v.map_max_x, v.map_max_y + d); break;
            // Only the left side can arrive here, since the check has refused sides outside 0 to
            // 3.
            default: shift_map(v, d, 0); break;
            }
            after_resize(v);
            const ViewSettings& view = view_settings();
            // Derived from the view origin, so this must follow after_resize, which sets it.
            v.selected_hex[0] = view.view_origin[0] / 2;
            v.selected_hex[1] = view.view_origin[1] / 2;
            report = check_map_contents(v);
        });
}

EditResult set_map_boundaries(World& w, int max_x, int max_y, MapCheckReport& report)
{
    return run_editor_command(
        w,
        [&](const World& v) {
            // Repeats the range that the dialog asks for, shown there as 20 to 300, so other
            // callers are held to it as well.
            if (max_x < 19 || max_x > MAP_SIZE - 1 || max_y < 19 || max_y > MAP_SIZE - 1)
                return edit_refused();
            return max_x == v.map_max_x && max_y == v.map_max_y ? edit_refused() : edit_allowed();
        },
        [&](World& v) {
            set_map_size(v, max_x, max_y);
            after_resize(v);
            report = check_map_contents(v);
        });
}

EditResult clear_map_command(World& w)
{
    // No check is passed, so this command adds no condition of its own.
    return run_editor_command(w, nullptr, [](World& v) {
        // No unit may stay on a map whose stacks are gone.
        for (int u = 0; u < MAX_UNITS; ++u)
            take_unit_off_map(v, u, 1);
        clear_map(v);
        set_map_size(v, MAP_SIZE - 1, MAP_SIZE - 1);
    });
}

void set_map_boundaries_command(World& w)
{
    // Working copies: the world keeps its limits until Done, and Cancel simply drops them.
    int x = w.map_max_x, y = w.map_max_y;
    for (;;) {
        const int b = decisions().show_message_box(
            "Map Boundaries", "Which map|boundary do you|wish to change?", format_text("%s: %d", "X boundary", x + 1).c_str(),
            format_text("%s: %d", "Y boundary", y + 1).c_str(), "Done", "Cancel");
        if (b == 1 || b == 2) {
            // Binds to the chosen copy, so one prompt serves both axes. People see counts and the
            // code stores last indexes: 120 typed in is kept as 119, and shown as 120 when the box
            // opens again.
            int& limit = b == 1 ? x : y;
            limit = decisions().prompt_for_number(b == 1 ? "X boundary" : "Y boundary",
                                                  "Please enter a new boundary limit (20-300).", limit + 1, 20, 300) -
                    1;
            continue;
        }
        // Cancel, or the box was ended from outside.
        if (b != 3)
            return;
        MapCheckReport report;
        // Done with both limits unchanged is refused, and then neither notices nor a redraw
        // follow.
        if (set_map_boundaries(w, x, y, report)) {
            show_map_check_notices(report);
            notify(RedrawScreen{});
        }
        return;
    }
}

void change_map_margin_command(World& w, int side, int clip)
{
    // Must come before the table below is indexed by side.
    if (side < 0 || side > 3)
        return;
    // Indexed by clip, then side; the columns must keep the order of the MARGIN_ values.
    static const char* const titles[2][4] = {
        {"Insert Top Margin", "Insert Right Margin", "Insert Bottom Margin", "Insert Left Margin"},
        {"Clip Top Margin", "Clip Right Margin", "Clip Bottom Margin", "Clip Left Margin"}};
    const char* lead = side == MARGIN_LEFT ? (clip ? "Enter an even number of cells to clip, min 0, max "
                                                   : "Enter an even number of cells to insert, min 0, max ")
                                           : (clip ? "Enter the number of cells to clip, min 0, max "
                                                   : "Enter the number of cells to insert, min 0, max ");
    // Can be 0, for instance when inserting into a map of full size; the prompt then accepts only
    // 0, which change_map_margin refuses.
    const int limit = margin_limit(w, side, clip);
    const int n = decisions().prompt_for_number(titles[clip ? 1 : 0][side], format_text("%s %d.", lead, limit).c_str(),
                                                0, 0, limit);
    MapCheckReport report;
    if (change_map_margin(w, side, clip, n, report)) {
        show_map_check_notices(report);
        notify(RedrawScreen{});
    }
}

void clear_map_menu_command(World& w)
{
    // Sent before the work starts, so the message is out while the map is being cleared.
    notify(ShowMessageLine{"Clearing map. Please Wait", 0});
    if (clear_map_command(w)) {
        notify(RedrawScreen{});
        notify(ShowMessageLine{"Map has been cleared.", 0});
    }
}
