/*
 * Draws the panel of one unit, with its hex picture, 3d figure, values, action icons and stack of
 * counters, and answers the mouse over it. w.panel_unit is the unit shown; it can differ from
 * w.current_unit while the mouse rests on another counter. Help and clicks rebuild the stack from
 * panel_unit, find the unit under the mouse and then a column and row, using the same offsets as
 * the drawing. unit_panel_action_icon decides what a row of the right column offers, and its sheet
 * coordinates also tell the help and run_panel_action which action that is.
 */
#include "shell/unit_panel.h"

#include <algorithm>
#include <cstdio>

#include "platform/surface.h"
#include "rules/attack_orders.h"
#include "rules/transport.h"
#include "shell/bitmaps.h"
#include "shell/buttons.h"
#include "shell/counters.h"
#include "shell/hex_drawing.h"
#include "shell/hit_test.h"
#include "shell/present.h"
#include "shell/shell_services.h"
#include "shell/status_lines.h"
#include "shell/text.h"
#include "world/equipment.h"
#include "world/helpers.h"
#include "world/hex_weather.h"
#include "world/map.h"
#include "world/mobility.h"
#include "world/oob.h"
#include "world/services.h"
#include "world/stacks.h"
#include "world/strength.h"
#include "world/unit_types.h"

namespace {

bool valid_unit(int unit) { return unit >= 0 && unit < MAX_UNITS; }

// Decides whether a unit has anything to show: without a valid item the panel stays blank, and the
// walk in build_unit_panel_stack stops there.
bool has_items_on_hand(const World& w, int unit)
{
    if (!valid_unit(unit))
        return false;
    for (const equipment_slot& e : w.units[unit].equipment)
        if (is_equipment_type_valid(int(e.type)) && e.count > 0)
            return true;
    return false;
}

// The hex picture: the background of the hex's ground, then the lines that lie on it
// (cultivation, rivers, roads, rail); the features stand in front.
bool is_feature(int kind)
{
    // Two separate runs of the terrain numbering, so a kind added inside either run becomes a
    // feature too.
    return (kind >= TERRAIN_URBAN && kind <= TERRAIN_DENSE_URBAN_RUIN) ||
           (kind >= TERRAIN_EVERGREEN_FOREST && kind <= TERRAIN_JUNGLE);
}

void draw_overlays(Display& d, const hex_cell& c, int sx, int sy, bool features)
{
    // Kinds are painted in ascending order, so a higher kind covers a lower one. The features flag
    // splits them into two passes, between which draw_unit_panel places the figure.
    for (int kind = terrain_overlay_first; kind < terrain_overlay_first + terrain_overlay_count; ++kind) {
        if (!c.terrain(kind) || is_feature(kind) != features)
            continue;
        const CompositeBitmap& pic = d.terrain_overlay_pictures[size_t(kind - terrain_overlay_first)];
        blit_masked(d.back_buffer, sx, sy, 152, 102, pic, 0, 0, false);
    }
}

plat::Point panel_origin(const Shell& s) { return {s.layout.unit_panel.left, s.layout.unit_panel.top}; }

std::string force_name(const World& w, int unit)
{
    const int f = get_unit_side(unit);
    return f < FORCE_COUNT ? std::string(field_text(w.header.force_name[f])) : std::string();
}

// Indexes the unit without a check, so callers must pass a valid one. Nothing is hidden when the
// computer plays both sides.
bool unit_shown_unknown(const World& w, int unit)
{
    const unit_record& u = w.units[unit];
    return w.computer_player != COMPUTER_BOTH && !is_hex_spotted_by(w, u.x, u.y, get_viewing_force(w));
}

bool own_unit_in_play(const World& w, int unit) { return get_unit_side(unit) == w.current_force && !w.game_over; }

// Results longer than 159 characters are cut. The arguments go through C varargs, so strings must
// be passed as c_str() and types must match the format.
std::string fmt(const char* f, auto... a)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, f, a...);
    return buf;
}

void draw_view_icon(Display& d, int x, int y, int cx, int cy)
{
    if (d.unitview_sheet)
        plat::blit(d.back_buffer, x, y, 12, 12, *d.unitview_sheet, cx, cy, plat::Rop::copy);
}

// The unit under the mouse: the first stack counter holding it, else the current unit.
int unit_under_mouse(Shell& s, const UnitPanelStack& st)
{
    // Counters overlap, being 31 pixels wide but only 4 apart, so the lowest index wins where
    // several lie under the mouse.
    for (int i = 0; i < st.count; ++i)
        if (is_mouse_in_rect(*s.display, st.positions[i].x, st.positions[i].y, 31, 31))
            return st.units[i];
    return s.world->current_unit;
}

std::string current_unit_message(const World& w)
{
    return fmt("%s : %s.", "Current Unit", get_unit_full_name(w, w.current_unit).c_str());
}

enum class Column { none, left, right };
// Four rows of 16 pixels start 28 below the panel's top: a mouse 40 pixels into them is in row 2.
// The row is set as soon as y fits, even if x then misses both columns, so it means something only
// with left or right.
Column column_under_mouse(const Shell& s, int& row)
{
    const plat::Point p = panel_origin(s);
    const plat::Point m = s.display->mouse_position;
    const int y0 = p.y + 28;
    if (m.y < y0 || m.y > y0 + 63)
        return Column::none;
    row = (m.y - y0) / 16;
    if (m.x >= p.x + 8 && m.x <= p.x + 8 + 35)
        return Column::left;
    if (m.x >= p.x + 140 && m.x <= p.x + 140 + 35)
        return Column::right;
    return Column::none;
}

// The 3d figure stands at px + 64 unless the widest value text would reach under it: then it
// stands just right of that text (inside the panel), so that figures and values never overlap.
int figure_centre_x(const Display& d, World& w, int unit, int px)
{
    const int slot = get_unit_picture_slot(w, unit), side = get_unit_side(unit);
    // These cases have no usable frame entry or show no values, so the figure keeps its usual
    // place.
    if (slot < 0 || side < 0 || side > 1 || unit_shown_unknown(w, unit))
        return px + 64;
    const int half = d.icon_frame_table[size_t(side)][size_t(slot)].frame_width / 2;
    size_t widest = 0;
    for (int r = 1; r <= 3; ++r)
        widest = std::max(widest, unit_panel_value_text(w, unit, r).size());
    // Eight characters such as "12 of 20" end at px + 22 + 64 = px + 86. A figure 40 wide then
    // wants its centre at px + 108, subject to the right limit below.
    const int text_right = px + 22 + 8 * int(widest);
    // std::clamp requires the lower bound not to exceed the upper, so the frame must be narrow
    // enough for px + 64 to fit in the panel.
    return std::clamp(text_right + 2 + half, px + 64, px + unit_panel_width - 4 - half);
}

}  // namespace

UnitPanelStack build_unit_panel_stack(Shell& s, int unit)
{
    World& w = *s.world;
    UnitPanelStack st;
    if (!is_unit_alive(w, unit, 1))
        return st;
    // get_stack_top bounds its walk and takes the fatal path on broken links.
    const int top = get_stack_top(w, unit);
    // The walk ends at the end of the links, at a unit without items or at the limit, so units
    // behind an empty one don't appear.
    for (int u = top; valid_unit(u) && has_items_on_hand(w, u) && st.count < unit_panel_stack_limit;
         u = w.units[u].next_in_hex) {
        // A unit met twice means the links run in a circle; stopping there keeps each unit in the
        // stack once.
        bool again = false;
        for (int i = 0; i < st.count; ++i)
            again = again || st.units[i] == u;
        if (again)
            break;
        st.units[st.count++] = u;
    }
    const plat::Point p = panel_origin(s);
    const int n = st.count;
    // The start moves left by 4 for each counter, so the last one stays at p.x + 105: with three
    // counters they stand at 97, 101 and 105. Vertically the start rises by only 2 per counter,
    // which keeps the stack centred on the same height.
    st.first = {p.x + 160 - 4 * n - 51, p.y + (4 - 4 * n) / 2 + (110 - 31) / 2 + 9};
    for (int i = 0; i < n; ++i)
        st.positions[i] = {st.first.x + 4 * i, st.first.y + 4 * i};
    return st;
}

// Row 0 has no text, as its icon alone shows the condition. The length of these texts also places
// the 3d figure, so a longer format pushes the figure to the right.
std::string unit_panel_value_text(World& w, int unit, int row)
{
    switch (row) {
    case 1: {
        const int range = get_unit_fire_range(w, unit);
        // Without a range, ratings 1 and 0 are shown as a sum such as "5+3"; with one, rating 12
        // stands before the range, as in "8 R:2".
        if (range < 1)
            return fmt("%d+%d", get_unit_rating(w, unit, 1), get_unit_rating(w, unit, 0));
        return fmt("%d R:%d", get_unit_rating(w, unit, 12), range);
    }
    case 2: return fmt("%d", get_unit_rating(w, unit, 4));
    case 3:
        return fmt("%d%s%d", get_unit_movement_allowance(w, unit, 2), " of ", get_unit_movement_allowance(w, unit, 3));
    default: return {};
    }
}

// Returns the icon's corner in the unit view sheet, or x = -1 for no action. Callers compare these
// coordinates to recognise the action, so moving an icon in the sheet means changing
// run_panel_action and get_unit_panel_help as well.
plat::Point unit_panel_action_icon(World& w, int unit, int row)
{
    const plat::Point none{-1, -1};
    switch (row) {
    case 0:
        // The first test that holds wins: rail repair, then destroying a bridge, then rebuilding
        // one. The help text runs the same tests in the same order, so it describes the icon
        // shown.
        if (try_repair_rail(w, unit, 1))
            return {48, 24};
        if (can_destroy_bridge(w, unit))
            return {48, 12};
        if (try_repair_bridge(w, unit, 1))
            return {48, 0};
        return none;
    case 1:
        if (can_embark_on_rail(w, unit))
            return {36, 0};
        // The three transport rows share {36, 36} for disembarking; the row tells them apart.
        return is_in_rail_transport(w, unit) && can_disembark_unit(w, unit) ? plat::Point{36, 36} : none;
    case 2:
        if (can_embark_on_air(w, unit))
            return {36, 12};
        return is_in_air_transport(w, unit) && can_disembark_unit(w, unit) ? plat::Point{36, 36} : none;
    case 3:
        if (can_embark_on_sea(w, unit))
            return {36, 24};
        return is_in_sea_transport(w, unit) && can_disembark_unit(w, unit) ? plat::Point{36, 36} : none;
    default: return none;
    }
}

void draw_unit_panel(Shell& s, int unit)
{
    Display& d = *s.display;
    World& w = *s.world;
    const plat::Point p = panel_origin(s);
    // Set before the early return, so panel_unit follows the request even when the panel stays
    // blank.
    w.panel_unit = unit;
    draw_panel(d, p.x, p.y, unit_panel_width, unit_panel_height, PANEL_SUNK, 1);
    // This also rejects an invalid unit number, on which the unchecked indexing below relies.
    if (!has_items_on_hand(w, unit))
        return;
    const unit_record& u = w.units[unit];
    if (d.interface_style != 2) {
        const int fx = figure_centre_x(d, w, unit, p.x);
        // The order gives depth: ground, figure, then features in front of it. A hex wholly of
        // water has no features, and an air unit is drawn a second time so that it ends up above
        // them.
        const bool water = draw_hex_picture_base(d, w, u.x, u.y, p.x + 4, p.y + 4) != 0;
        draw_3d_unit_icon(d, w, d.back_buffer, unit, fx, p.y + 45, 1);
        if (!water)
            draw_hex_picture_features(d, w, u.x, u.y, p.x + 4, p.y + 4);
        if (is_air_unit(w, unit))
            draw_3d_unit_icon(d, w, d.back_buffer, unit, fx, p.y + 45, 1);
    }
    const int cx = p.x + 80;
    // An unspotted unit shows only its force and its stack; returning here keeps values, name and
    // action icons from being drawn.
    if (unit_shown_unknown(w, unit)) {
        draw_text_centred(d, TEXT_BOLD_HIGHLIGHT, force_name(w, unit), cx, p.y + 6, 1);
        draw_text_centred(d, TEXT_BOLD_HIGHLIGHT, "Unknown unit", cx, p.y + 96, 1);
        draw_unit_panel_stack(s, unit);
        return;
    }
    const int y0 = p.y + 28;
    // The condition level picks the row in the second icon column of the sheet; the three value
    // icons below come from the first.
    draw_view_icon(d, p.x + 8, y0, 12, 12 * get_unit_condition_level(w, unit));
    for (int r = 1; r <= 3; ++r) {
        draw_view_icon(d, p.x + 8, y0 + 16 * r, 0, 12 * (r - 1));
        // The + 2 centres the 8-pixel text on the 12-pixel icon.
        draw_text(d, TEXT_BOLD_HIGHLIGHT, unit_panel_value_text(w, unit, r), p.x + 22, y0 + 16 * r + 2, 1);
    }
    if (own_unit_in_play(w, unit))
        for (int r = 0; r < 4; ++r) {
            const plat::Point icon = unit_panel_action_icon(w, unit, r);
            if (icon.x >= 0)
                draw_view_icon(d, p.x + 140, y0 + 16 * r, icon.x, icon.y);
        }
    draw_text_centred(d, TEXT_BOLD_HIGHLIGHT, force_name(w, unit), cx, p.y + 6, 1);
    const int f = get_unit_formation(w, unit);
    // A formation number at or past the limit has no record, so both the name and the status are
    // left out.
    if (f < FORMATIONS_PER_FORCE) {
        draw_text_centred(d, TEXT_BOLD_HIGHLIGHT, std::string(field_text(w.formations[get_unit_side(unit)][f].name)),
                          cx, p.y + 16, 1);
        const auto& status = screen_decisions().unit_status_text;
        // The status text appears for the current force's units, or for both sides once the game
        // is over or outside game mode. The handler may be unset.
        if (status && (get_unit_side(unit) == w.current_force || w.game_over ||
                       game_settings().program_mode != PROGRAM_MODE_GAME))
            draw_text_centred(d, TEXT_BOLD_HIGHLIGHT, status(w, unit), cx, p.y + 96, 1);
    }
    draw_text_centred(d, TEXT_BOLD_HIGHLIGHT, std::string(field_text(u.name)), cx, p.y + 26, 1);
    draw_unit_panel_stack(s, unit);
}

void draw_current_unit_panel(Shell& s) { draw_unit_panel(s, s.world->current_unit); }

// Draws the current unit, not panel_unit, so a panel that was following the mouse returns to the
// current unit.
void refresh_unit_panel(Shell& s)
{
    draw_current_unit_panel(s);
    const plat::Point p = panel_origin(s);
    present_rect(*s.display, p.x, p.y, unit_panel_width, unit_panel_height);
}

void refresh_unit_panel_for(Shell& s, int unit)
{
    // Spares a redraw and present on each mouse move while the same unit stays under the mouse.
    if (s.world->panel_unit != unit)
        show_unit_panel(s, unit);
}

void show_unit_panel(Shell& s, int unit)
{
    draw_unit_panel(s, unit);
    const plat::Point p = panel_origin(s);
    present_rect(*s.display, p.x, p.y, unit_panel_width, unit_panel_height);
}

void draw_unit_panel_stack(Shell& s, int unit)
{
    Display& d = *s.display;
    World& w = *s.world;
    ViewSettings& v = view_settings();
    // The view setting is shared, so it is forced to 1 only for these counters and put back at the
    // end; a return added in between would leave it changed.
    const int saved = v.unit_visibility_view;
    v.unit_visibility_view = 1;
    // Stays 1 outside a running game, with the computer on both sides or for a dead unit;
    // otherwise it depends on whether the viewing force has spotted the hex.
    int seen = 1;
    if (game_settings().program_mode == PROGRAM_MODE_GAME && !w.game_over && w.computer_player != COMPUTER_BOTH &&
        is_unit_alive(w, unit, 1))
        seen = is_hex_spotted_by(w, w.units[unit].x, w.units[unit].y, get_viewing_force(w));
    const UnitPanelStack st = build_unit_panel_stack(s, unit);
    int own = -1;
    // Drawn from the back, so earlier counters cover later ones. The panel's own unit is held over
    // and drawn last, above the rest.
    for (int i = st.count - 1; i >= 0; --i) {
        if (st.units[i] == unit) {
            own = i;
            continue;
        }
        draw_unit_counter_presented(d, w, st.units[i], st.positions[i].x, st.positions[i].y, 0, 1);
    }
    // own stays -1 when the unit isn't in the stack, for instance because it is dead or lies past
    // the limit.
    if (own >= 0)
        draw_unit_counter_presented(d, w, unit, st.positions[own].x, st.positions[own].y, seen, 1);
    v.unit_visibility_view = saved;
}

// Leaves both strings alone when the mouse is outside the panel, so callers keep whatever they put
// there.
void get_unit_panel_help(Shell& s, std::string& help, std::string& message)
{
    Display& d = *s.display;
    World& w = *s.world;
    const plat::Point p = panel_origin(s);
    if (!is_mouse_in_rect(d, p.x, p.y, unit_panel_width, unit_panel_height))
        return;
    const UnitPanelStack st = build_unit_panel_stack(s, w.panel_unit);
    const int under = unit_under_mouse(s, st);
    // Resting on another counter switches the panel to that unit. Once the mouse leaves the
    // counters, unit_under_mouse gives the current unit again and the panel switches back.
    if (under != w.panel_unit)
        refresh_unit_panel_for(s, under);
    if (under != w.current_unit) {
        help = "Click here to examine the grouped unit in detail.";
        message = fmt("%s : %s.", "Grouped unit", get_unit_full_name(w, under).c_str());
        return;
    }
    const int unit = under;
    if (!valid_unit(unit))
        return;
    message = current_unit_message(w);
    int row = 0;
    switch (column_under_mouse(s, row)) {
    case Column::left: {
        const unit_record& u = w.units[unit];
        // The sum is taken in 64 bits and then halved, rounding down: supply 80 and readiness 61
        // give 70%.
        if (row == 0)
            help = fmt("%s %d%%", "Combined supply and readiness:", int((int64_t(u.supply) + u.readiness) / 2));
        else if (row == 1)
            help = fmt("%s %d.", "Attack strength:", get_unit_rating(w, unit, 12));
        else if (row == 2)
            help = fmt("%s %d.", "Defense strength:", get_unit_rating(w, unit, 4));
        else {
            // The class is checked against the 15 names, so an odd class gives a plain text and
            // not a read past the table.
            const int c = get_unit_class(w, unit);
            help = fmt("%s %d (%s).", "Movement capability:", get_unit_movement_allowance(w, unit, 2),
                       c >= 0 && c < 15 ? MOVEMENT_CLASS_NAMES[c] : "Invalid Movement");
        }
        return;
    }
    case Column::right: {
        // The units of the other side get the message but no action help.
        if (get_unit_side(unit) != w.current_force)
            return;
        const int f = w.current_force;
        const char* board[3] = {"Click here to board train. Rail capacity required/available:",
                                "Click here to board aircraft. Airlift capacity required/available:",
                                "Click here to board ship. Sealift capacity required/available:"};
        const transport_capacity* cap[3] = {&w.rail_transport[f], &w.air_transport[f], &w.sea_transport[f]};
        if (row == 0) {
            if (try_repair_rail(w, unit, 1))
                help = fmt("%s%d%%", "Click here to attempt to rebuild rail in this location. Probability: ",
                           get_unit_strength(w, unit, 8, 0, 0));
            else if (can_destroy_bridge(w, unit))
                help = "Click here to destroy all bridges in this location.";
            else if (try_repair_bridge(w, unit, 1))
                help = fmt("%s%d%%", "Click here to attempt to rebuild bridges in this location. Probability: ",
                           get_unit_strength(w, unit, 7, 0, 0));
            return;
        }
        const plat::Point icon = unit_panel_action_icon(w, unit, row);
        // A row without an action returns here, leaving help as the caller set it and not falling
        // through to the general click text.
        if (icon.x < 0)
            return;
        // Rows 1..3 reach this point, so row - 1 indexes the three boarding texts and capacities.
        if (icon.x == 36 && icon.y == 36)
            help = "Click here to disembark.";
        else
            help = fmt("%s%d/%d.", board[row - 1], get_unit_item_count(w, unit), int(cap[row - 1]->available));
        return;
    }
    case Column::none: break;
    }
    help = "Left click to center on unit. Right click to examine unit in detail.";
}

namespace {

// 1 when an action of the right column ran.
int run_panel_action(Shell& s, int unit, int row)
{
    World& w = *s.world;
    // The action is looked up afresh, so the click runs what is possible now and not what was
    // drawn earlier.
    const plat::Point icon = unit_panel_action_icon(w, unit, row);
    if (icon.x < 0)
        return 0;
    const unit_record& u = w.units[unit];
    const int x = u.x, y = u.y;
    switch (row) {
    case 0:
        // Here icon.y tells the actions apart: 24 is rail repair, 12 destroys the bridge and 0
        // rebuilds it. The lookups pass 1 to the try_ calls; this real attempt passes 0, and the
        // map is changed only if it succeeds.
        if (icon.y == 24) {
            if (try_repair_rail(w, unit, 0))
                repair_hex_rail(w, x, y, 1);
        } else if (icon.y == 12) {
            destroy_hex_bridge(w, x, y);
        } else if (try_repair_bridge(w, unit, 0)) {
            repair_hex_bridge(w, x, y, 1);
        }
        break;
    case 1:
        if (icon.y == 36)
            disembark_unit(w, unit, 1);
        else
            embark_on_rail(w, unit);
        break;
    case 2:
        if (icon.y == 36)
            disembark_unit(w, unit, 1);
        else
            embark_on_air(w, unit);
        break;
    default:
        if (icon.y == 36)
            disembark_unit(w, unit, 1);
        else
            embark_on_sea(w, unit);
        break;
    }
    // A failed repair attempt also counts as run, so the caller refreshes the panel and doesn't
    // treat the click as a request to centre the view.
    return 1;
}

}  // namespace

// Returns 1 for a hex wholly covered by water, which tells draw_unit_panel to leave out the
// features. A position off the map draws nothing and returns 0.
int draw_hex_picture_base(Display& d, const World& w, int x, int y, int sx, int sy)
{
    const hex_cell* c = cell_at(w, x, y);
    if (!c)
        return 0;
    int ground = TERRAIN_OPEN;
    // The last match wins, so of several grounds in a hex the highest kind that has a picture is
    // used, with open ground as the default.
    for (int kind = TERRAIN_ARID; kind <= TERRAIN_DEEP_WATER; ++kind)
        if (c->terrain(kind) && d.terrain_background_pictures[size_t(kind)])
            ground = kind;
    // Only water flagged as filling the whole hex counts; a hex with partial water keeps its
    // rivers, roads and other overlays.
    const bool full_water = (c->terrain(TERRAIN_SHALLOW_WATER) | c->terrain(TERRAIN_DEEP_WATER)) & TERRAIN_WHOLE_HEX;
    if (const auto& pic = d.terrain_background_pictures[size_t(ground)])
        plat::blit(d.back_buffer, sx, sy, 152, 102, *pic, 0, 0, plat::Rop::copy);
    else
        fill_back_buffer_rect(d, sx, sy, 152, 102, 0x808080, 1);
    if (!full_water)
        draw_overlays(d, *c, sx, sy, false);
    return full_water ? 1 : 0;
}

void draw_hex_picture_features(Display& d, const World& w, int x, int y, int sx, int sy)
{
    if (const hex_cell* c = cell_at(w, x, y))
        draw_overlays(d, *c, sx, sy, true);
}

void click_unit_panel(Shell& s)
{
    Display& d = *s.display;
    World& w = *s.world;
    const plat::Point p = panel_origin(s);
    // The press is tracked only when the mouse is inside the panel, as the second test isn't
    // evaluated otherwise.
    if (!is_mouse_in_rect(d, p.x, p.y, unit_panel_width, unit_panel_height) ||
        !track_button_press(d, p.x, p.y, unit_panel_width, unit_panel_height, 1))
        return;
    const UnitPanelStack st = build_unit_panel_stack(s, w.panel_unit);
    const int under = unit_under_mouse(s, st);
    // A click on another counter only selects that unit; its columns and actions take a further
    // click.
    if (under != w.current_unit) {
        if (!valid_unit(under))
            return;
        select_unit(w, under, 1);
        // 27 pixels in from its corner is still inside the 31-pixel first counter. st is the stack
        // as it was before the selection.
        warp_cursor(d, st.first.x + 27, st.first.y + 27);
        refresh_unit_panel(s);
        return;
    }
    if (!valid_unit(under))
        return;
    int row = 0;
    const Column c = column_under_mouse(s, row);
    const auto& show_report = screen_decisions().show_unit_report;
    if (c == Column::left) {
        if (show_report)
            show_report(s, under);
        return;
    }
    // Ownership is tested before the action can run. A row with nothing to offer returns 0, and
    // the click falls through to centring the view or opening the report.
    if (c == Column::right && own_unit_in_play(w, under) && run_panel_action(s, under, row)) {
        refresh_unit_panel(s);
        // The position is read after the action, so the hex redrawn is the one where the unit
        // stands now.
        notify(RedrawHex{w.units[under].x, w.units[under].y, 0, 1});
        refresh_status_lines(s);
        return;
    }
    if (!s.right_button_pressed)
        notify(CentreViewOnHex{w.units[under].x, w.units[under].y});
    else if (show_report)
        show_report(s, under);
}
