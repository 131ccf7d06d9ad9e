/*
 * Draws and runs the combat planning dialog: the target hex in the middle, six neighbouring hexes
 * around it, a support list, time boxes and strength estimates. The Dialog object keeps the plan,
 * the box origin and the icon view; its press handler changes orders through click_plan_unit and
 * then rebuilds and redraws what depends on them. Drawing, hovering and clicking share the same
 * origin functions, so a moved element must be moved there. Ring units and the support list have
 * to be filled before they are drawn or hit-tested.
 */
#include "screens/combat_planning_dialog.h"

#include <algorithm>

#include "rules/assault.h"
#include "rules/attack_orders.h"
#include "rules/combat_support.h"
#include "rules/command.h"
#include "screens/combat_planning.h"
#include "shell/bitmaps.h"
#include "shell/buttons.h"
#include "shell/counters.h"
#include "shell/hex_drawing.h"
#include "shell/hit_test.h"
#include "shell/map_view.h"
#include "shell/modal.h"
#include "shell/present.h"
#include "shell/shell_services.h"
#include "shell/text.h"
#include "shell/unit_panel.h"
#include "world/helpers.h"
#include "world/hex_weather.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/services.h"
#include "world/stacks.h"
#include "world/unit_types.h"

namespace {

// Indexed like plan.ring, clockwise from the hex above the target: 0 top, 1 upper right, 2 lower
// right, 3 bottom, 4 lower left, 5 upper left. Changing the order would put units on the wrong
// side of the target.
constexpr plat::Point RING_ORIGINS[6] = {{172, 20}, {332, 65}, {332, 175}, {172, 220}, {12, 175}, {12, 65}};
constexpr int HEX_PICTURE_W = 160, HEX_PICTURE_H = 110;
constexpr int COUNTER = 31;
constexpr int TARGET_W = 57, TARGET_H = 50;
constexpr uint32_t WHITE = 0xFFFFFF;

plat::Point add(plat::Point a, int x, int y) { return {a.x + x, a.y + y}; }

bool in_rect(plat::Point m, plat::Point at, int w, int h) { return plat::Rect::xywh(at.x, at.y, w, h).contains(m); }

std::string fmt2(const char* f, const std::string& a, const std::string& b)
{
    return std::string(format_text(f, a.c_str(), b.c_str()));
}

bool on_map(const World& w, int x, int y) { return cell_at(w, x, y) != nullptr; }

// The range test comes before the spotting query, so a current force outside 0 to FORCE_COUNT - 1
// answers false and is never passed on as a force.
bool plan_target_spotted(const World& w, const CombatPlan& plan)
{
    return on_map(w, plan.target_x, plan.target_y) && is_in_range(w.current_force, 0, FORCE_COUNT - 1) &&
           is_hex_spotted_by(w, plan.target_x, plan.target_y, w.current_force);
}

// Observed is the condition for showing a ring hex's units at all; whether enemy units there are
// also named depends on the separate spotted test. An entry without a location answers false.
bool ring_observed(const World& w, const CombatPlan& plan, int entry)
{
    const auto& h = plan.ring[size_t(entry)];
    return h[0] != NO_LOCATION && is_in_range(w.current_force, 0, FORCE_COUNT - 1) &&
           is_hex_observed_by(w, h[0], h[1], w.current_force);
}

// True only for an order on this plan's target; a unit attacking another hex answers false.
bool aims_at_target(const World& w, const CombatPlan& plan, int unit)
{
    const unit_record& u = w.units[unit];
    return has_attack_orders(w, unit) && u.target_x == plan.target_x && u.target_y == plan.target_y;
}

bool can_attack_target(World& w, const CombatPlan& plan, int unit)
{
    return can_assault_hex(w, unit, plan.target_x, plan.target_y) ||
           can_bombard_hex(w, unit, plan.target_x, plan.target_y);
}

std::string full_name(const World& w, int unit) { return std::string(get_unit_full_name(w, unit)); }

// The dialog while it is open.
struct Dialog {
    Shell& s;
    CombatPlan plan;
    plat::Point o;
    // The message and help lines last drawn by hover, kept so that a line is redrawn only when its
    // text changes.
    std::string shown_message, shown_help;
    // False until the first hover, which forces both lines to be drawn whatever the stored texts
    // are.
    bool shown = false;
    int icon_view = 1;  // 1 strengths, 2 movement allowances; the icon button steps it

    Display& d() { return *s.display; }
    World& w() { return *s.world; }

    // Draws nothing for an unobserved hex. Own counters get the full flag, while enemy counters
    // get it only if the hex is also spotted; the order frame and the coordination mark are for
    // own units alone.
    void draw_ring_units(int entry)
    {
        if (!ring_observed(w(), plan, entry))
            return;
        const auto& h = plan.ring[size_t(entry)];
        const bool hex_spotted = is_hex_spotted_by(w(), h[0], h[1], w().current_force);
        for (int n = 0; n < PLAN_RING_SLOTS; ++n) {
            const int unit = plan.ring_units[size_t(entry)][size_t(n)];
            if (!is_unit_alive(w(), unit, 1))
                continue;
            const plat::Point p = planning_ring_counter_origin(o, entry, n);
            const bool own = get_unit_side(unit) == w().current_force;
            draw_unit_counter(d(), w(), d().back_buffer, unit, p.x, p.y, own || hex_spotted ? 1 : 0, 0);
            if (!own)
                continue;
            // The 33 by 33 frame starts one pixel up and left of the 31 by 31 counter, so it
            // borders it on all sides.
            if (can_attack_target(w(), plan, unit) && has_assault_order_on(w(), unit, plan.target_x, plan.target_y))
                blit_masked(d().back_buffer, p.x - 1, p.y - 1, 33, 33, d().combat_view_sheet, 14, 0, false);
            // The coordination with the plan's unit, held to 0 to 2, picks one of three marks
            // stacked 24 pixels apart: 2 is taken from y 48. The hover text clamps the same value
            // the same way, so mark and words agree.
            const int c = std::clamp(get_command_coordination(w(), unit, plan.unit), 0, 2);
            blit_masked(d().back_buffer, p.x + 33, p.y + 2, 14, 24, d().combat_view_sheet, 0, 24 * c, false);
        }
    }

    void draw_ring_hex(int entry)
    {
        const PlanningViewGuard views(icon_view);
        // Fills the slots that the drawing below, the hover and the clicks read. It runs before
        // the test for a missing location, so an entry without a hex is refreshed too.
        fill_ring_units(w(), plan, entry);
        const auto& h = plan.ring[size_t(entry)];
        if (h[0] == NO_LOCATION)
            return;
        const plat::Point p = planning_ring_hex_origin(o, entry);
        draw_panel(d(), p.x, p.y, HEX_PICTURE_W, HEX_PICTURE_H, PANEL_SUNK, 1);
        if (!draw_hex_picture_base(d(), w(), h[0], h[1], p.x + 4, p.y + 4))
            draw_hex_picture_features(d(), w(), h[0], h[1], p.x + 4, p.y + 4);
        draw_ring_units(entry);
    }

    void draw_support_list()
    {
        const PlanningViewGuard views(icon_view);
        const plat::Point p = add(o, 496, 20);
        draw_panel(d(), p.x, p.y, 100, 310, PANEL_SUNK, 1);
        draw_bold_text_centred(d(), "Support", p.x + 50, p.y + 8, 1);
        // The second bound keeps the index inside the slots even if the count is larger.
        for (int n = 0; n < plan.support_count && n < PLAN_SUPPORT_SLOTS; ++n) {
            const int unit = plan.support[size_t(n)];
            if (!is_unit_alive(w(), unit, 1))
                continue;
            const plat::Point c = planning_support_counter_origin(o, n);
            draw_unit_counter(d(), w(), d().back_buffer, unit, c.x, c.y, 1, 0);
        }
    }

    void draw_target_hex()
    {
        const PlanningViewGuard views(icon_view);
        ViewSettings& v = view_settings();
        // Copied after the guard has set its own views, so restoring it brings back the guard's
        // values, and the guard's destructor then restores the user's. A return added between the
        // copy and the restore would leave these views switched off.
        const ViewSettings saved = v;
        v.place_names_view = 0;
        v.weather_view = 0;
        v.grid_view = 0;
        v.possession_view = 0;
        v.map_view_mode = 0;
        const plat::Point t = planning_target_origin(o);
        if (d().frame_sheet)
            blit_transparent(d().back_buffer, t.x - 4, t.y - 3, TARGET_W, TARGET_H, d().frame_sheet.get(), 0, 110,
                             WHITE);
        if (on_map(w(), plan.target_x, plan.target_y))
            draw_hex(d(), w(), d().back_buffer, plan.target_x, plan.target_y, t.x, t.y);
        v = saved;
    }

    void draw_time_boxes()
    {
        // Must come first, because the box count and the used count below are read from the plan
        // it updates.
        update_attack_time_figures(w(), plan);
        const plat::Point p = planning_time_panel_origin(o);
        erase_to_background(d(), p.x + 15, p.y + 20, 130, 12, 1);
        const int n = std::clamp(plan.battle_start_time, 0, 10);
        // Centres n boxes of 12 pixels, 13 apart, in the 160 pixel panel. With n = 5 the row is 64
        // wide and starts at 48; with n = 10 it is 129 wide and starts at 15, which is why the
        // erased strip begins at 15 and is 130 wide.
        const int x0 = p.x + (160 - (13 * n - 1)) / 2;
        for (int i = 0; i < n; ++i) {
            // The first attack_time_used boxes come from the second row of the sheet, the rest
            // from the first.
            const int sy = i < plan.attack_time_used ? 12 : 0;
            if (d().unitview_sheet)
                plat::blit(d().back_buffer, x0 + 13 * i, p.y + 20, 12, 12, *d().unitview_sheet, 60, sy,
                           plat::Rop::copy);
        }
    }

    void draw_estimate_panels()
    {
        const auto own = get_own_strength_lines(w(), plan);
        const auto enemy = get_enemy_strength_lines(w(), plan);
        const plat::Point a = add(o, 57, 342), b = add(o, 363, 342);
        draw_panel(d(), a.x, a.y, 192, 30, PANEL_SUNK, 1);
        draw_panel(d(), b.x, b.y, 192, 30, PANEL_SUNK, 1);
        for (int i = 0; i < 2; ++i) {
            draw_normal_text_centred(d(), own[size_t(i)], a.x + 96, a.y + 5 + 10 * i, 1);
            draw_normal_text_centred(d(), enemy[size_t(i)], b.x + 96, b.y + 5 + 10 * i, 1);
        }
    }

    void draw_icon_button()
    {
        const plat::Point p = planning_icon_button_origin(o);
        draw_standard_button(d(), p.x, p.y, icon_view == 2 ? 126 : 127, 1, 1);
    }

    // Everything a click can change.
    void draw_contents()
    {
        // The ring's locations are set before draw_ring_hex fills and draws each entry, and the
        // support list is built before it is drawn. The time panel likewise has to precede
        // draw_time_boxes, which erases and draws inside it.
        set_planning_ring(w(), plan);
        for (int e = 0; e < 6; ++e)
            draw_ring_hex(e);
        build_support_list(w(), plan);
        draw_support_list();
        const plat::Point t = planning_time_panel_origin(o);
        draw_panel(d(), t.x, t.y, 160, 45, PANEL_SUNK, 1);
        draw_bold_text_centred(d(), "Time Expended", t.x + 80, t.y + 8, 1);
        draw_target_hex();
        draw_icon_button();
        const plat::Point x = planning_exit_button_origin(o);
        draw_standard_button(d(), x.x, x.y, 0, 1, 1);
        draw_estimate_panels();
        draw_time_boxes();
    }

    void present() { present_rect(d(), o.x, o.y, PLANNING_DIALOG_WIDTH, PLANNING_DIALOG_HEIGHT); }

    // Recomputes the texts from the mouse position on each call but draws only the lines that
    // differ. The first call therefore replaces the opening texts set by
    // show_combat_planning_dialog.
    void hover()
    {
        const PlanningHover h = combat_planning_hover(s, plan, o, d().mouse_position, icon_view);
        if (!shown || h.message != shown_message)
            draw_message_line(d(), h.message, 0);
        if (!shown || h.help != shown_help)
            draw_help_line(d(), h.help, 0);
        shown_message = h.message;
        shown_help = h.help;
        shown = true;
        set_cursor(s, h.cursor);
    }

    // Redraws after an order change. The hover comes last because the estimates and the unit under
    // the mouse may now read differently.
    void changed()
    {
        draw_contents();
        present();
        hover();
    }

    // The press under the mouse; false when nothing lies there.
    bool press(int right)
    {
        const plat::Point m = d().mouse_position;
        const plat::Point t = planning_target_origin(o);
        // If the stack cannot be rotated the press is not used up here and goes on to the tests
        // below.
        if (in_rect(m, t, TARGET_W, TARGET_H) && can_rotate_hex_stack(w(), plan.target_x, plan.target_y)) {
            rotate_hex_stack(w(), plan.target_x, plan.target_y, 0);
            draw_target_hex();
            // Presents just the framed hex, the same rectangle that draw_target_hex blits its
            // frame into; the hover after it can then name the new top unit.
            present_rect(d(), t.x - 4, t.y - 3, TARGET_W, TARGET_H);
            hover();
            return true;
        }
        for (int e = 0; e < 6; ++e) {
            if (!ring_observed(w(), plan, e))
                continue;
            for (int n = 0; n < PLAN_RING_SLOTS; ++n) {
                const int unit = plan.ring_units[size_t(e)][size_t(n)];
                // Only living units of the current force react; enemy counters in the ring are
                // passed over.
                if (!is_unit_alive(w(), unit, 1) || get_unit_side(unit) != w().current_force ||
                    !in_rect(m, planning_ring_counter_origin(o, e, n), COUNTER, COUNTER))
                    continue;
                // The loop is checked after the click, so nothing is redrawn once the dialog is no
                // longer running.
                if (click_plan_unit(w(), plan, unit, right, 0) == PLAN_CLICK_CHANGED && s.modal_loop_active)
                    changed();
                // Returns whether or not orders changed. The search must not go on, since
                // changed() has refilled the very slots being walked.
                return true;
            }
        }
        for (int n = 0; n < plan.support_count && n < PLAN_SUPPORT_SLOTS; ++n) {
            const int unit = plan.support[size_t(n)];
            if (!is_unit_alive(w(), unit, 1) || !in_rect(m, planning_support_counter_origin(o, n), COUNTER, COUNTER))
                continue;
            // The last argument marks a support unit, for which click_plan_unit shows no "No
            // Attack" box.
            if (click_plan_unit(w(), plan, unit, right, 1) == PLAN_CLICK_CHANGED && s.modal_loop_active)
                changed();
            return true;
        }
        const plat::Point i = planning_icon_button_origin(o);
        if (track_button_press(d(), i.x, i.y, 25, 25, 1)) {
            // Switches between views 1 and 2, then redraws only the parts whose counters depend on
            // the view and the button itself; orders, time boxes and estimates stay as they are.
            icon_view = icon_view == 2 ? 1 : 2;
            for (int e = 0; e < 6; ++e)
                draw_ring_hex(e);
            draw_support_list();
            draw_target_hex();
            draw_icon_button();
            present();
            hover();
            return true;
        }
        const plat::Point x = planning_exit_button_origin(o);
        if (track_button_press(d(), x.x, x.y, 25, 25, 1)) {
            close_screen(s);
            return true;
        }
        return false;
    }
};

// The same ring unit test the press uses, for the hover.
struct RingHit {
    // Entry -1 together with NO_UNIT means that nothing was hit.
    int entry = -1;
    int unit = NO_UNIT;
    bool mark = false;  // on the command-coordination mark
};

// Finds enemy counters as well as own ones, which the press skips, and own coordination marks. The
// mark covers 33 to 46 pixels right of the counter's origin and the next counter starts at 48, so
// the two never compete.
RingHit ring_unit_at(const World& w, const CombatPlan& plan, plat::Point o, plat::Point m)
{
    for (int e = 0; e < 6; ++e) {
        if (!ring_observed(w, plan, e))
            continue;
        for (int n = 0; n < PLAN_RING_SLOTS; ++n) {
            const int unit = plan.ring_units[size_t(e)][size_t(n)];
            if (!is_unit_alive(w, unit, 1))
                continue;
            const plat::Point p = planning_ring_counter_origin(o, e, n);
            if (in_rect(m, p, COUNTER, COUNTER))
                return {e, unit, false};
            if (get_unit_side(unit) == w.current_force && in_rect(m, add(p, 33, 2), 14, 24))
                return {e, unit, true};
        }
    }
    return {};
}

}  // namespace

plat::Point planning_ring_hex_origin(plat::Point dialog, int entry)
{
    // An entry outside 0 to 5 is clamped to the nearest hex, so the table is never read out of
    // bounds.
    const plat::Point r = RING_ORIGINS[std::clamp(entry, 0, 5)];
    return add(dialog, r.x, r.y);
}

// Counters fill rows of three from the hex picture's corner: n = 4 is column 1, row 1, at 56, 40.
// The 48 pixel step leaves room for the coordination mark beside each 31 pixel counter.
plat::Point planning_ring_counter_origin(plat::Point dialog, int entry, int n)
{
    return add(planning_ring_hex_origin(dialog, entry), 8 + 48 * (n % 3), 7 + 33 * (n / 3));
}

// Rows of three with no gap, since the step equals the counter size: n = 4 lies at 531, 71.
plat::Point planning_support_counter_origin(plat::Point dialog, int n)
{
    return add(dialog, 500 + 31 * (n % 3), 40 + 31 * (n / 3));
}

plat::Point planning_target_origin(plat::Point dialog) { return add(dialog, 227, 153); }
plat::Point planning_icon_button_origin(plat::Point dialog) { return add(dialog, 269, 344); }
plat::Point planning_exit_button_origin(plat::Point dialog) { return add(dialog, 306, 344); }
plat::Point planning_time_panel_origin(plat::Point dialog) { return add(dialog, 332, 20); }

// Centres the dialog; a client area smaller than the dialog gives negative coordinates.
plat::Point planning_dialog_origin(plat::Size client)
{
    return {(client.w - PLANNING_DIALOG_WIDTH) / 2, (client.h - PLANNING_DIALOG_HEIGHT) / 2};
}

// The initialisers save both settings before the body overwrites them. The settings are global, so
// drawing done while a guard lives uses the dialog's views.
PlanningViewGuard::PlanningViewGuard(int icon_view)
        : bases_(view_settings().unit_bases_view), icons_(view_settings().unit_icon_view)
{
    view_settings().unit_bases_view = 1;
    view_settings().unit_icon_view = icon_view;
}

// Runs on each way out of the scope, including the early return in draw_ring_hex for an entry
// without a location.
PlanningViewGuard::~PlanningViewGuard()
{
    view_settings().unit_bases_view = bases_;
    view_settings().unit_icon_view = icons_;
}

// Starts with the loss and success estimates as default texts and lets each later test overwrite
// them, so the order of the blocks is their priority. A block may replace only one of the two
// lines; the exit button, for example, keeps the loss estimate as its message.
PlanningHover combat_planning_hover(Shell& s, const CombatPlan& plan, plat::Point o, plat::Point m, int icon_view)
{
    World& w = *s.world;
    PlanningHover h;
    h.message = get_losses_estimate_text(w, plan);
    h.help = get_success_estimate_text(w, plan);
    const plat::CursorId finger = plat::CursorId::finger;

    if (in_rect(m, planning_icon_button_origin(o), 25, 25)) {
        h.message = icon_view == 2 ? "Unit icons currently show movement allowances."
                                   : "Unit icons currently show attack and defense strengths.";
        h.help = "Click here to change the unit icon display.";
        h.cursor = finger;
    }
    if (in_rect(m, planning_exit_button_origin(o), 25, 25)) {
        h.help = "Click here to exit the combat dialog.";
        h.cursor = finger;
    }
    const plat::Point t = planning_target_origin(o);
    const bool stacked = can_rotate_hex_stack(w, plan.target_x, plan.target_y) != 0;
    const bool spotted = plan_target_spotted(w, plan);
    if (in_rect(m, t, TARGET_W, TARGET_H)) {
        // The top unit is named only if the hex is spotted and the unit alive; otherwise the text
        // gives nothing away about it.
        const int top = get_hex_top_unit(w, plan.target_x, plan.target_y);
        h.message =
            fmt2("%s %s.", spotted && is_unit_alive(w, top, 1) ? full_name(w, top) : "Unknown unit", "is defending");
    } else if (in_rect(m, add(t, -40, -40), TARGET_W + 80, TARGET_H + 80) && on_map(w, plan.target_x, plan.target_y)) {
        h.message = fmt2("%s %s: ", "Location", std::string(get_location_text(w, plan.target_x, plan.target_y))) +
                    describe_hex_terrain(w, plan.target_x, plan.target_y) + ".";
    }
    if (in_rect(m, add(t, -40, -40), TARGET_W + 80, TARGET_H + 80) && stacked) {
        h.help = "Click to cycle through defending units.";
        h.cursor = finger;
    }

    // Tested after the target's 40 pixel margin, which reaches into the top and bottom ring hexes.
    // Where they overlap, for instance at y 113 to 129 in entry 0, the ring's message wins.
    const RingHit hit = ring_unit_at(w, plan, o, m);
    if (hit.unit != NO_UNIT && hit.mark) {
        static const char* const coop[3] = {"can cooperate freely in the attack",
                                            "is capable of limited cooperation in the attack",
                                            "can cooperate poorly in the attack"};
        const int c = std::clamp(get_command_coordination(w, hit.unit, plan.unit), 0, 2);
        h.message = fmt2("%s %s.", display_unit_name(field_text(w.units[hit.unit].name)).c_str(), coop[c]);
    } else if (hit.unit != NO_UNIT && get_unit_side(hit.unit) != w.current_force) {
        // Enemy units found here stand in an observed hex, but the name is given only if that hex
        // is spotted too.
        const auto& r = plan.ring[size_t(hit.entry)];
        h.message = is_hex_spotted_by(w, r[0], r[1], w.current_force)
                        ? fmt2("%s %s.", full_name(w, hit.unit), "is an enemy unit")
                        : std::string(format_text("%s.", "Unknown unit"));
        h.cursor = finger;
    } else if (hit.unit != NO_UNIT) {
        const unit_record& u = w.units[hit.unit];
        const bool on_target = aims_at_target(w, plan, hit.unit);
        const bool can = can_attack_target(w, plan, hit.unit);
        const std::string name = full_name(w, hit.unit);
        // The target is checked before the bare status, so the third case is left for units
        // attacking some other hex and can show that hex's coordinates. Such a unit may still get
        // the help text for joining this attack, because that depends on can alone.
        if (on_target && u.status == UNIT_STATUS_ATTACK)
            h.message = fmt2("%s %s.", name, "is committed to this attack");
        else if (on_target && u.status == UNIT_STATUS_LIMITED_ATTACK)
            h.message = fmt2("%s %s.", name, "will make a limited attack");
        else if (u.status == UNIT_STATUS_ATTACK || u.status == UNIT_STATUS_LIMITED_ATTACK)
            h.message = std::string(
                format_text("%s %s %d,%d.", name.c_str(), "will attack location", int(u.target_x), int(u.target_y)));
        else
            h.message = fmt2("%s %s.", name, can ? "is ready for orders" : "can not attack");
        if (on_target)
            h.help = "Left click to cancel commitment. Right click for options.";
        else if (can)
            h.help = "Left click to join this attack. Right click for options.";
        h.cursor = finger;
    } else {
        // With no unit under the mouse the hex itself is described. This needs only a location, so
        // it also works for hexes whose units are not shown.
        for (int e = 0; e < 6; ++e) {
            const auto& r = plan.ring[size_t(e)];
            if (r[0] == NO_LOCATION || !in_rect(m, planning_ring_hex_origin(o, e), HEX_PICTURE_W, HEX_PICTURE_H))
                continue;
            h.message = fmt2("%s %s: ", "Location", std::string(get_location_text(w, r[0], r[1]))) +
                        describe_hex_terrain(w, r[0], r[1]) + ".";
            break;
        }
    }

    for (int n = 0; n < plan.support_count && n < PLAN_SUPPORT_SLOTS; ++n) {
        const int unit = plan.support[size_t(n)];
        if (!is_unit_alive(w, unit, 1) || !in_rect(m, planning_support_counter_origin(o, n), COUNTER, COUNTER))
            continue;
        const unit_record& u = w.units[unit];
        const bool on_target = aims_at_target(w, plan, unit);
        const char* what = "is available";
        if (on_target && u.status == UNIT_STATUS_ATTACK)
            what = "is committed to this attack";
        else if (on_target && u.status == UNIT_STATUS_LIMITED_ATTACK)
            what = "will make a limited attack";
        else if (can_support_battle(w, unit, SUPPORT_ATTACK, plan.target_x, plan.target_y))
            what = "can support this attack";
        h.message = fmt2("%s %s.", full_name(w, unit), what);
        if (on_target)
            h.help = "Left click to cancel commitment. Right click for options.";
        else if (can_attack_target(w, plan, unit))
            h.help = "Left click to join this attack. Right click for options.";
        h.cursor = finger;
        break;
    }

    if (in_rect(m, planning_time_panel_origin(o), 160, 45)) {
        // The value counts tenths of the turn and the text appends the zero: 3 reads "At least
        // 30%". At 0 the message chosen earlier stays.
        const int start = get_battle_start_time(w, plan.target_x, plan.target_y);
        if (start != 0)
            h.message = std::string(
                format_text("%s%d%s", "At least ", start, "0% of our turn will be expended after this attack."));
        h.help = "Time expenditure is based on originally expended movement.";
    }
    return h;
}

// Answers 1 once the dialog has been shown and closed, and 0 if there is no world or display or if
// open_combat_plan settled the matter without a dialog.
int show_combat_planning_dialog(Shell& s, int unit, int x, int y)
{
    if (!s.world || !s.display)
        return 0;
    World& w = *s.world;
    Display& d = *s.display;
    Dialog dlg{s, {}, {}, {}, {}, false};
    // Comes before any box or loop state is touched, so an overrun leaves nothing to undo.
    if (!open_combat_plan(w, dlg.plan, unit, x, y))
        return 0;

    BackdropKeeper keep(s);
    LoopState& loop = loop_state();
    // Kept so that closing this dialog restores the earlier value instead of clearing the flag
    // under a dialog that was already open.
    const int32_t was_open = loop.dialog_open;

    clear_status_lines(d, 0);
    loop.dialog_open = 1;
    int dx = 0, dy = 0, dw = PLANNING_DIALOG_WIDTH, dh = PLANNING_DIALOG_HEIGHT;
    const std::string title = "Plans for attack on location " + std::string(get_location_text(w, x, y));
    open_dialog_box(s, title, dx, dy, dw, dh, 31, 0, 1, 1);
    // The origin is known only after open_dialog_box, and the parts are all placed relative to it,
    // so this has to precede draw_contents.
    dlg.o = {dx, dy};
    dlg.draw_contents();
    draw_message_line(d, "Showing combat planning dialog.", 1);
    draw_help_line(d, "Click here to exit.", 1);
    // Shows the box, its contents and the status lines together, in a single step.
    present_back_buffer(d);

    begin_modal_loop(s);
    // Blocks until the box ends, calling hover and press in the meantime; press receives which
    // button was used and passes it on to click_plan_unit.
    const ScreenEnd end = run_box_loop(
        s, [&] { dlg.hover(); }, [&](int right) { return dlg.press(right); });
    loop.dialog_open = was_open;
    finish_box(s, end);
    return 1;
}

// Registers the dialog as a hook, so code that goes through screen_decisions can open it without
// depending on this screen. It must run before such a call is expected to reach the dialog.
void install_combat_planning_dialog()
{
    screen_decisions().show_combat_planning_dialog = [](Shell& s, int unit, int x, int y) {
        return show_combat_planning_dialog(s, unit, x, y);
    };
}
