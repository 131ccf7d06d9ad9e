/*
 * Works out the help text, the message and the cursor for wherever the mouse rests on the map
 * screen. The regions are tested in a fixed order, scroll edges, right-hand column, status panel,
 * then map, and the first that matches decides. On the map in game mode a helper adds what the
 * mouse buttons would do there and may draw the current unit's route. The two share the route_kept
 * flag: while it stays false the shown route is erased before the texts go back, so a line does
 * not linger over a hex that gives no reason for it.
 */
#include "shell/map_help.h"

#include <cstdio>

#include "rules/attack_orders.h"
#include "rules/move_display.h"
#include "rules/movement.h"
#include "rules/routes.h"
#include "shell/control_panel.h"
#include "shell/map_view.h"
#include "shell/shell_services.h"
#include "shell/unit_panel.h"
#include "world/hex_weather.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/services.h"
#include "world/stacks.h"
#include "world/strength.h"
#include "world/unit_types.h"

namespace {

// Cuts the result at 299 characters. The arguments go straight to snprintf, so their types must
// match the format: a std::string needs c_str().
std::string fmt(const char* f, auto... a)
{
    char buf[300];
    std::snprintf(buf, sizeof buf, f, a...);
    return buf;
}

// Indexed by compass direction, 0 for north and on clockwise.
const char* const scroll_help[8] = {"Scroll north.", "Scroll northeast.", "Scroll east.", "Scroll southeast.",
                                    "Scroll south.", "Scroll southwest.", "Scroll west.", "Scroll northwest."};

// The right and bottom edges are outside: with left 10 and width 5, x from 10 to 14 is inside.
bool inside(const plat::Rect& r, plat::Point p)
{
    return p.x >= r.left && p.x < r.left + r.width() && p.y >= r.top && p.y < r.top + r.height();
}

void game_map_help(Shell& s, int x, int y, StatusTexts& t, bool& route_kept)
{
    World& w = *s.world;
    const int top = get_hex_top_unit(w, x, y);
    if (top >= 0 && top < MAX_UNITS && can_select_unit(w, top)) {
        t.help = "Left click to select unit.";
        t.cursor = plat::CursorId::finger;
    } else if (can_rotate_hex_stack(w, x, y)) {
        t.help = "Left click to change group order.";
        t.cursor = plat::CursorId::finger;
    }
    const int u = w.current_unit;
    if (u < 0 || u >= MAX_UNITS || !is_on_map(w, x, y))
        return;
    const unit_record& r = w.units[u];
    // A standing order comes before any new one: the text names the order's own target wherever
    // the mouse is, and the crosshair appears just over that target. The early return leaves the
    // message at its location text.
    if (has_bombard_order(w, u) || has_assault_order(w, u)) {
        const bool bombard = has_bombard_order(w, u) != 0;
        t.help = fmt("%s%s (%d,%d).", t.help.c_str(),
                     bombard ? " Right click to cancel bombardment" : " Right click for attack options.",
                     int(r.target_x), int(r.target_y));
        if (bombard ? has_bombard_order_on(w, u, x, y) : has_assault_order_on(w, u, x, y))
            t.cursor = plat::CursorId::crosshair;
        return;
    }
    const int paths = view_settings().movement_paths_view;
    // Assault is tried before bombardment, so a hex open to both offers the assault. The message
    // replaces the location text and ends in a comma because the caller appends the terrain, as in
    // "Objective 12,7: attack strength 30+10,marsh,(spotted)."
    if (can_assault_hex(w, u, x, y)) {
        t.message = fmt("%s %d,%d: %s %d+%d,", "Objective", x, y, "attack strength", get_unit_rating(w, u, 0),
                        get_unit_rating(w, u, 1));
        t.help += " Right click to order assault.";
        route_kept = true;
        show_planned_route(w, r.x, r.y, x, y, u, 1, paths);
        t.cursor = plat::CursorId::crosshair;
    } else if (can_bombard_hex(w, u, x, y)) {
        t.message = fmt("%s %d,%d: %s %d,", "Target", x, y, "attack strength", get_unit_rating(w, u, 5));
        t.help += " Right click to order bombardment.";
        route_kept = true;
        show_planned_route(w, r.x, r.y, x, y, u, 1, paths);
        t.cursor = plat::CursorId::crosshair;
    } else if (is_unit_active(w, u) && can_reach_hex(w, u, x, y)) {
        route_kept = true;
        t.help += " Right click to order movement.";
        t.message = fmt("%s %d,%d: %s %d,", "Destination", x, y, "move cost", get_route_cost(w, u, 0));
        show_planned_route(w, r.x, r.y, x, y, u, 0, paths);
        t.cursor = plat::CursorId::circles;
    } else if (is_unit_active(w, u) && r.x == x && r.y == y) {
        t.help += " Right click for unit options.";
        t.cursor = plat::CursorId::finger;
    }
}

}  // namespace

StatusTexts get_map_screen_help(Shell& s)
{
    World& w = *s.world;
    Display& d = *s.display;
    StatusTexts t;
    t.cursor = plat::CursorId::null_pointer;
    const int mode = game_settings().program_mode;
    const plat::Point m = d.mouse_position;
    const ViewSettings& v = view_settings();
    const int direction = limit_scroll_direction(
        scroll_direction_at(s.layout, m),
        {v.view_origin[0], v.view_origin[1], w.map_max_x, w.map_max_y, s.layout.view_columns, s.layout.view_rows});
    const bool in_map = inside(s.layout.map_area, m);
    // Cleared up here because the returns for the panels skip the erase at the end.
    if (!in_map)
        erase_shown_route(w);
    if (direction >= 0 && direction < 8) {
        // Holds as long as the eight arrow cursors follow north in the order of the directions.
        t.cursor = plat::CursorId(int(plat::CursorId::north) + direction);
        t.help = scroll_help[direction];
        return t;
    }
    if (inside(s.layout.right_column, m)) {
        t.cursor = plat::CursorId::finger;
        t.message = "This is the control panel.";
        if (mode == PROGRAM_MODE_MAP_EDITOR && screen_decisions().map_editor_panel_help) {
            // Separate strings, so that a panel helper with nothing to say leaves the default
            // message standing; the cursor is passed directly and may change either way.
            std::string help, message;
            screen_decisions().map_editor_panel_help(s, help, message, t.cursor);
            if (!help.empty() || !message.empty()) {
                t.help = help;
                t.message = message;
            }
        } else if (mode == PROGRAM_MODE_GAME || mode == PROGRAM_MODE_DEPLOYMENT) {
            std::string help, message;
            get_control_panel_help(s, help, message, t.cursor);
            if (!help.empty() || !message.empty()) {
                t.help = help;
                t.message = message;
            }
        }
        return t;
    }
    if (inside(s.layout.status_panel, m)) {
        t.message = "This is the information panel.";
        return t;
    }
    if (!in_map)
        return t;
    bool route_kept = false;
    const int u = w.current_unit;
    if (u >= 0 && u < MAX_UNITS)
        route_kept = has_assault_order(w, u) || has_bombard_order(w, u);
    int x = 0, y = 0;
    get_hex_under_mouse(d, x, y);
    t.message = fmt("%s %s: ", "Location", get_location_text(w, x, y).c_str());
    if (mode == PROGRAM_MODE_MAP_EDITOR) {
        if (screen_decisions().map_editor_map_help)
            t.help = screen_decisions().map_editor_map_help(s);
        t.cursor = plat::CursorId::crosshair;
    } else if (mode == PROGRAM_MODE_GAME) {
        game_map_help(s, x, y, t, route_kept);
    } else if (mode == PROGRAM_MODE_DEPLOYMENT && screen_decisions().deployment_map_help) {
        screen_decisions().deployment_map_help(s, x, y, t.help, t.cursor);
    }
    // Comes after the mode helpers, since the game helper may replace the message whole.
    t.message += describe_hex_terrain(w, x, y) + ".";
    if (!route_kept)
        erase_shown_route(w);
    if ((mode == PROGRAM_MODE_GAME || mode == PROGRAM_MODE_DEPLOYMENT) && is_on_map(w, x, y)) {
        // A hex the current force does not observe shows the current unit instead, so the panel
        // gives away nothing about the units there.
        const int shown = is_hex_observed_by(w, x, y, w.current_force) ? get_hex_top_unit(w, x, y) : w.current_unit;
        refresh_unit_panel_for(s, shown);
    }
    return t;
}
