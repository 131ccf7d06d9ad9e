/*
 * Shows the units of one hex in a grid of nine cells and lets the player act on those of the own
 * stack. The slots are filled from the hex's stack and then serve drawing, hover and presses
 * alike, so they are collected again after each action that may have changed the stack. What is
 * visible has two levels: an observed hex shows its counters, and a spotted one also their details
 * and names. The outermost showing brings the map and the unit panel up to date when it closes.
 */
#include "screens/group_composition.h"

#include <algorithm>

#include "rules/command.h"
#include "screens/unit_orders_popup.h"
#include "shell/bitmaps.h"
#include "shell/buttons.h"
#include "shell/counters.h"
#include "shell/hit_test.h"
#include "shell/map_view.h"
#include "shell/modal.h"
#include "shell/present.h"
#include "shell/text.h"
#include "shell/unit_panel.h"
#include "world/geometry.h"
#include "world/helpers.h"
#include "world/hex_weather.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/services.h"
#include "world/stacks.h"

namespace {

// Side of the square that reacts to the mouse in a cell. Cells are 48 by 33 pixels apart, so
// neighbouring squares do not overlap and the coordination mark beside a counter lies outside its
// square.
constexpr int COUNTER = 31;

// Screens of this kind open inside each other through the orders popup; only the outermost
// redraws the map and the unit panel when it closes.
int open_screens = 0;

}  // namespace

// The box is centred in the client area here so that positions can be asked for before it opens;
// open() then replaces the origin with the one the dialog was given.
GroupComposition::GroupComposition(Shell& s, int hx, int hy)
        : x(hx), y(hy), s_(s), w_(*s.world), d_(*s.display),
          o_{(d_.client_size.w - GROUP_BOX_WIDTH) / 2, (d_.client_size.h - GROUP_BOX_HEIGHT) / 2}
{
    units.fill(NO_UNIT);
}

// Cells run left to right, then down, three to a row. Slot 4 is column 1, row 1, which is 56 right
// and 40 below the panel's corner.
plat::Point GroupComposition::cell_origin(int k) const
{
    const plat::Point p = panel_origin();
    return {p.x + 8 + 48 * (k % 3), p.y + 7 + 33 * (k / 3)};
}

// Live units are packed from slot 0. The walk ends at the first unit that is not alive on the map,
// so units linked after it are not listed.
void GroupComposition::collect_units()
{
    units.fill(NO_UNIT);
    if (!is_on_map(w_, x, y) || !is_unit_alive(w_, get_hex_top_unit(w_, x, y), 1))
        return;
    int k = 0;
    for (const int unit : walk_hex_stack(w_, x, y)) {
        if (k >= GROUP_SLOTS || !is_unit_alive(w_, unit, 1))
            break;
        units[size_t(k++)] = unit;
    }
}

// Ownership is judged by the top unit as it is now, not by the collected slots. The side is asked
// only of a live unit.
bool GroupComposition::own_stack() const
{
    const int top = get_hex_top_unit(w_, x, y);
    return is_on_map(w_, x, y) && is_unit_alive(w_, top, 1) && get_unit_side(top) == w_.current_force;
}

// The force is checked against the valid range before it is used to ask about the hex.
bool GroupComposition::observed() const
{
    return is_on_map(w_, x, y) && is_in_range(w_.current_force, 0, FORCE_COUNT - 1) &&
           is_hex_observed_by(w_, x, y, w_.current_force);
}

bool GroupComposition::spotted() const
{
    return is_on_map(w_, x, y) && is_in_range(w_.current_force, 0, FORCE_COUNT - 1) &&
           is_hex_spotted_by(w_, x, y, w_.current_force);
}

// The hex picture is drawn even for an unobserved hex; only the counters depend on observation.
// Own units are drawn with details in any case, others only when the hex is spotted.
void GroupComposition::draw_panel_contents()
{
    const plat::Point p = panel_origin();
    draw_panel(d_, p.x, p.y, 160, 110, PANEL_SUNK, 1);
    if (!draw_hex_picture_base(d_, w_, x, y, p.x + 4, p.y + 4))
        draw_hex_picture_features(d_, w_, x, y, p.x + 4, p.y + 4);
    if (!observed())
        return;
    const int top = get_hex_top_unit(w_, x, y);
    const bool details = spotted();
    for (int k = 0; k < GROUP_SLOTS; ++k) {
        const int unit = units[size_t(k)];
        if (!is_unit_alive(w_, unit, 1))
            continue;
        const plat::Point c = cell_origin(k);
        if (get_unit_side(unit) == w_.current_force) {
            draw_unit_counter(d_, w_, d_.back_buffer, unit, c.x, c.y, 1, 0);
            // The coordination with the stack's top unit picks one of three marks placed one above
            // the other in the sheet, each 24 high: a value of 1 starts at 24. The clamp keeps the
            // copy within those three.
            const int mark = std::clamp(get_command_coordination(w_, unit, top), 0, 2);
            blit_masked(d_.back_buffer, c.x + 33, c.y + 2, 14, 24, d_.combat_view_sheet, 0, 24 * mark, false);
        } else {
            draw_unit_counter(d_, w_, d_.back_buffer, unit, c.x, c.y, details ? 1 : 0, 0);
        }
    }
}

void GroupComposition::open()
{
    int bx = 0, by = 0, bw = GROUP_BOX_WIDTH, bh = GROUP_BOX_HEIGHT;
    open_dialog_box(s_, "GROUP COMPOSITION", bx, by, bw, bh, 0, 1, 1, 1);
    o_ = {bx, by};
    if (is_on_map(w_, x, y)) {
        collect_units();
        draw_panel_contents();
    }
    const plat::Point e = exit_origin();
    draw_standard_button(d_, e.x, e.y, 0, 1, 1);
    location_line_ = std::string(
        format_text("%s %s", "Group composition in location", get_location_text(w_, x, y).c_str()));
    draw_message_line(d_, location_line_, 1);
    draw_help_line(d_, "Click here to exit.", 1);
    // Both lines have just been drawn, so they are remembered and the update_hover below redraws
    // only a text that differs.
    status.remember("Click here to exit.", location_line_);
    present_back_buffer(d_);
    update_hover();
}

// Empty slots are not hit, since each slot's unit must be alive as well as under the mouse.
int GroupComposition::slot_under_mouse() const
{
    if (!observed())
        return -1;
    for (int k = 0; k < GROUP_SLOTS; ++k) {
        const plat::Point c = cell_origin(k);
        if (is_unit_alive(w_, units[size_t(k)], 1) && is_mouse_in_rect(d_, c.x, c.y, COUNTER, COUNTER))
            return k;
    }
    return -1;
}

// With the mouse on neither the button nor a unit both texts stay empty, which clears the lines. A
// unit in an unspotted hex is not named, and the help on clicking appears only for the own stack.
StatusTexts GroupComposition::hover_texts() const
{
    StatusTexts t;
    const plat::Point e = exit_origin();
    if (is_mouse_in_rect(d_, e.x, e.y, 25, 25)) {
        // The location line the box opened with stays.
        t.message = location_line_;
        t.help = "Click here to exit.";
        t.cursor = plat::CursorId::finger;
    }
    const int k = slot_under_mouse();
    if (k >= 0) {
        t.message = spotted() ? std::string(get_unit_full_name(w_, units[size_t(k)])) : "Unknown unit";
        if (own_stack())
            t.help = "Left click to make this the current unit. Right click for options.";
        t.cursor = plat::CursorId::finger;
    }
    return t;
}

void GroupComposition::update_hover() { status.show(s_, hover_texts()); }

void GroupComposition::redraw_after_change()
{
    // The action may have ended the modal loop; then there is no box left to redraw.
    if (!s_.modal_loop_active)
        return;
    // Whatever opened meanwhile may have drawn over the box: all of it again.
    draw_dialog_frame(s_, "GROUP COMPOSITION", o_.x, o_.y, GROUP_BOX_WIDTH, GROUP_BOX_HEIGHT, 0, 1, 1);
    collect_units();
    if (is_on_map(w_, x, y))
        draw_panel_contents();
    const plat::Point e = exit_origin();
    draw_standard_button(d_, e.x, e.y, 0, 1, 1);
    present_rect(d_, o_.x, o_.y, GROUP_BOX_WIDTH, GROUP_BOX_HEIGHT);
    // Other screens may have written to the status lines meanwhile, so the remembered texts no
    // longer tell what is on them.
    status.forget();
    update_hover();
}

// The exit button answers only the left button. Units answer both, but only in the own stack;
// anything else returns false.
bool GroupComposition::press()
{
    const bool right = s_.right_button_pressed != 0;
    if (!right) {
        const plat::Point e = exit_origin();
        if (track_button_press(d_, e.x, e.y, 25, 25, 1)) {
            close_screen(s_);
            return true;
        }
    }
    if (!own_stack())
        return false;
    const int k = slot_under_mouse();
    if (k < 0)
        return false;
    const plat::Point c = cell_origin(k);
    if (!track_button_press(d_, c.x, c.y, COUNTER, COUNTER, 1))
        return false;
    const int unit = units[size_t(k)];
    if (right)
        show_unit_orders_popup(s_, unit, 0);
    else
        select_unit(w_, unit, 0);
    redraw_after_change();
    return true;
}

void GroupComposition::run()
{
    begin_modal_loop(s_);
    const ScreenEnd end = run_box_loop(
        s_, [&] { update_hover(); }, [&](int) { return press(); });
    finish_box(s_, end);
}

void show_group_composition(Shell& s, int x, int y)
{
    if (!s.world || !s.display)
        return;
    World& w = *s.world;
    ++open_screens;
    {
        // This inner block ends before the code below runs, so the backdrop and then the status
        // lines are put back, in reverse order of construction, before the panel and map are
        // refreshed.
        const StatusLinesKeeper lines(s);
        BackdropKeeper keep(s);
        GroupComposition screen(s, x, y);
        screen.open();
        screen.run();
    }
    --open_screens;
    // A showing opened from within another leaves the refresh to the outermost one. For two nested
    // showings the count is 1 after the inner closes and 0 after the outer.
    if (open_screens > 0 || !s.modal_loop_active)
        return;
    refresh_unit_panel(s);
    // Read only now, because a press in the box may have made another unit current.
    const int unit = w.current_unit;
    if (is_unit_alive(w, unit, 1))
        set_selected_hex(w, w.units[unit].x, w.units[unit].y, 0);
    refresh_map_view(*s.display, w, MAP_FILTER_CURRENT_FORCE);
}
