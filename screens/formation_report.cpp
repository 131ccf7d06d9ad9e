/*
 * Shows one formation as a modal list of its units and, during deployment, lets the player change
 * its orders, emphasis and activation turn. FormationReport fills in the steps of ListScreen: the
 * constructor sizes the box, build_list collects the unit ids, and the drawing, hover and press
 * methods work from the shared state st. The three deployment buttons get their places from the
 * same rectangle methods in drawing, hover and press, so they stay aligned. Stepping to another
 * formation closes the box with pending_formation set, and show_formation_report opens a new
 * report for it.
 */
#include "screens/formation_report.h"

#include <algorithm>

#include "rules/deployment.h"
#include "rules/divide.h"
#include "screens/report_edits.h"
#include "screens/unit_rows.h"
#include "screens/unit_texts.h"
#include "shell/buttons.h"
#include "shell/hit_test.h"
#include "shell/message_box.h"
#include "shell/modal.h"
#include "shell/present.h"
#include "shell/text.h"
#include "world/helpers.h"
#include "world/oob.h"
#include "world/stacks.h"

namespace {

constexpr int ROWS = 16;
constexpr int ROW_HEIGHT = 17;

// Not the opposite of deploying: entry locations are offered whenever the game is not in play, the
// orders buttons only while deploying.
bool in_play() { return game_settings().program_mode == PROGRAM_MODE_GAME; }
bool deploying() { return game_settings().program_mode == PROGRAM_MODE_DEPLOYMENT; }

// Guards the indexing of w.formations; both ranges are inclusive, hence the - 1.
bool is_formation(int force, int formation)
{
    return is_in_range(force, 0, FORCE_COUNT - 1) && is_in_range(formation, 0, FORMATIONS_PER_FORCE - 1);
}

ListScreenSpec formation_spec()
{
    ListScreenSpec spec;
    spec.capacity = FORMATION_UNIT_SLOTS;
    spec.rows = ROWS;
    spec.row_height = ROW_HEIGHT;
    spec.row_width = 588;
    spec.hold = {ROWS, 5};
    spec.list_offset = {12, 60};
    spec.buttons_dx = 4;
    spec.buttons_bottom = 69;
    spec.scroll_help_always = true;
    spec.show_flag = false;
    return spec;
}

// A value beyond the name table shows as "?" instead of reading past its end.
const char* emphasis_name(uint32_t e) { return e < 3 ? loss_emphasis_names[e] : "?"; }

}  // namespace

std::string get_formation_support_scope_text(const World& w, int force, int formation)
{
    if (!is_formation(force, formation))
        return {};
    const uint32_t scope = w.formations[force][formation].support_scope;
    return std::string(format_text("%s - %s", "Support Scope", scope < 4 ? support_scope_names[scope] : "?"));
}

std::string get_formation_characteristics_text(const World& w, int force, int formation)
{
    if (!is_formation(force, formation))
        return {};
    const formation_record& f = w.formations[force][formation];
    return std::string(
        format_text("%s - %s:%d%%, %s:%d%%", "Characteristics", "proficiency", f.proficiency, "supply", f.supply));
}

std::string formation_member_status_text(const World& w, int unit)
{
    std::string status = get_unit_status_text(w, unit);
    if (status.empty())
        return "?";
    if (w.units[unit].status != UNIT_STATUS_DIVIDED)
        return status;
    std::string t = status + "-" + std::string(list_sub_unit_names(w, unit));
    // 49 characters and three dots make 52, so a 60-character text is cut to 52 while one of
    // exactly 52 stays whole.
    if (t.size() > 52)
        t = t.substr(0, 49) + "...";
    return t;
}

FormationReport::FormationReport(Shell& shell, int force, int formation)
        : ListScreen(shell, formation_spec()), force_(force), formation_(formation)
{
    // Each visible member adds 17 to a fixed 140: 5 members give a height of 225, and 16 or more
    // give 412, beyond which the list scrolls.
    spec.box.h = std::clamp(member_count(), 0, ROWS) * ROW_HEIGHT + 140;
    // The scroll moves the whole box's rows; the box is presented.
    spec.scrolling_rect = plat::Rect::xywh(-spec.list_offset.x, -spec.list_offset.y, spec.box.w, spec.box.h);
}

int FormationReport::member_count() const { return count_filled_formation_slots(w, force_, formation_); }

std::string FormationReport::title() const
{
    return std::string(format_text("%s %s", "FORMATION REPORT -", get_formation_label(w, force_, formation_).c_str()));
}

std::vector<ListButton> FormationReport::buttons() const
{
    std::vector<ListButton> b = {
        {93, ListButtonRole::action, "Click here to examine the previous formation.",
         "This is the previous formation button."},
        {92, ListButtonRole::action, "Click here to examine the next formation.", "This is the next formation button."},
        {0, ListButtonRole::exit, "Click here to exit the formation report.", "This is the exit button."},
    };
    // The scroll buttons exist only when the members outnumber the rows. They are appended last so
    // that previous and next keep indexes 0 and 1, which press_action relies on.
    if (member_count() > ROWS) {
        b.push_back({10, ListButtonRole::scroll_up, "Click here to scroll formation unit list up.",
                     "This is the unit list up scroll button."});
        b.push_back({11, ListButtonRole::scroll_down, "Click here to scroll formation unit list down.",
                     "This is the unit list down scroll button."});
    }
    return b;
}

void FormationReport::build_list()
{
    clear_entries();
    // Empty slots are skipped, so gaps in the formation's slot table do not show as gaps in the
    // list.
    if (is_formation(force_, formation_))
        for (const int32_t unit : w.formations[force_][formation_].units)
            if (unit >= 0 && unit < NO_UNIT)
                append_entry(unit);
    st.max_first_row = list_max_first_row(st.entry_count, ROWS, FORMATION_UNIT_SLOTS);
}

void FormationReport::draw_list()
{
    draw_frame_bar(d, st.x + 6, st.y + 52, st.w - 12, 1);
    draw_rows(true);  // scrolling draws here too: nothing of the rows before may show
}

void FormationReport::draw_rows(bool erase)
{
    // The rows of a short box end above its buttons.
    const int rows_height = std::min(271, st.h - 140);
    // The height shrinks with the box: 5 members leave 225 - 140 = 85, and a formation without
    // members leaves 0, so nothing is erased.
    if (erase && rows_height > 0)
        erase_to_background(d, st.list_x, st.list_y, st.w - 24, rows_height, 1);
    for (int r = 0; r < ROWS; ++r)
        draw_row(st.first_row + r);
}

void FormationReport::draw_row(int entry)
{
    if (entry < 0 || entry >= st.entry_count)
        return;
    const int unit = st.entries[size_t(entry)];
    const int y = st.list_y + ROW_HEIGHT * (entry - st.first_row);
    // A living unit gets the full row with its mission; one that is defined but not alive gets
    // just its name and status; an undefined one leaves the row blank.
    if (is_unit_alive(w, unit, 0)) {
        draw_unit_mission_row(s, st.list_x, y, unit);
    } else if (is_unit_defined(w, unit)) {
        draw_normal_text_centred(d, std::string(display_unit_name(field_text(w.units[unit].name))), st.list_x + 68,
                                 y + 4, 1);
        draw_normal_text_centred(d, formation_member_status_text(w, unit), st.list_x + 340, y + 4, 1);
    }
}

// Decides whether the activation button is drawn, explained and pressable, so those three places
// must keep asking it. The range test relies on the order of the constants from STATIC to DELAY;
// FIXED is tested on its own.
bool FormationReport::has_timed_orders() const
{
    if (!is_formation(force_, formation_))
        return false;
    const uint32_t o = w.formations[force_][formation_].orders;
    return (o >= FORMATION_ORDERS_STATIC && o <= FORMATION_ORDERS_DELAY) || o == FORMATION_ORDERS_FIXED;
}

// Centres nothing by itself: in a box 612 wide this cell starts 153 - 93 = 60 from the left edge,
// and the emphasis cell starts 459 - 43 = 416 from it.
plat::Rect FormationReport::orders_button() const
{
    return plat::Rect::xywh(st.x + st.w / 4 - 93, st.buttons_y + 11, UNIT_ROW_CELL_WIDTH, UNIT_ROW_CELL_HEIGHT);
}

plat::Rect FormationReport::emphasis_button() const
{
    return plat::Rect::xywh(st.x + 3 * st.w / 4 - 43, st.buttons_y + 11, UNIT_ROW_CELL_WIDTH, UNIT_ROW_CELL_HEIGHT);
}

// One row above the orders button, at st.buttons_y - 6. This is where the "General Orders" heading
// stands when the orders are not timed, so only one of the two may be drawn.
plat::Rect FormationReport::activate_button() const
{
    const plat::Rect o = orders_button();
    return plat::Rect::xywh(o.left, o.top - 17, o.width(), o.height());
}

void FormationReport::draw_deployment_panels()
{
    if (!deploying() || !is_formation(force_, formation_))
        return;
    const formation_record& f = w.formations[force_][formation_];
    const plat::Rect o = orders_button(), e = emphasis_button();
    draw_panel(d, o.left - 4, st.buttons_y - 10, 144, 42, PANEL_SUNK, 1);
    draw_panel(d, e.left - 4, st.buttons_y - 10, 144, 42, PANEL_SUNK, 1);
    draw_text_button(d, o.left, o.top, 0, std::string(get_formation_orders_name(w, force_, formation_)), 0, 1);
    draw_text_button(d, e.left, e.top, 0, emphasis_name(f.emphasis), 0, 1);
    if (has_timed_orders()) {
        const plat::Rect a = activate_button();
        // The turn is stored from 0 and shown from 1: a stored 4 reads "Activate 5".
        draw_text_button(d, a.left, a.top, 0, std::string(format_text("%s %d", "Activate", f.activation_turn + 1)), 0,
                         1);
    } else {
        draw_bold_text_centred(d, "General Orders", o.left + 68, st.buttons_y, 1);
    }
    draw_bold_text_centred(d, "Orders Emphasis", e.left + 68, st.buttons_y, 1);
}

void FormationReport::draw_extras()
{
    draw_deployment_panels();
    const int cx = st.x + st.w / 2;
    draw_normal_text_centred(d, get_formation_readiness_text(w, force_, formation_), cx, st.y + 20, 1);
    draw_normal_text_centred(d, get_formation_support_scope_text(w, force_, formation_), cx, st.y + 30, 1);
    draw_normal_text_centred(d, get_formation_characteristics_text(w, force_, formation_), cx, st.y + 40, 1);
}

StatusTexts FormationReport::opening_texts() const
{
    StatusTexts t;
    t.help = "Click here to exit the formation report.";
    return t;
}

void FormationReport::present_box() { present_rect(d, st.x, st.y, st.w, st.h); }

// Repaints the open box after a change of orders or emphasis, which can also swap the activation
// button for the heading. The frame is drawn first because the rest lies on top of it, and the box
// is presented once when complete. Forgetting the status before update_hover lets the lines be
// written afresh though the mouse has not moved.
void FormationReport::redraw_in_place()
{
    draw_dialog_frame(s, title(), st.x, st.y, st.w, st.h, 31, 0, 1);
    draw_list();
    const std::vector<ListButton> b = buttons();
    for (int i = 0; i < int(b.size()); ++i)
        draw_standard_button(d, button_origin(i).x, button_origin(i).y, b[size_t(i)].icon, 1, 1);
    draw_extras();
    present_box();
    status.forget();
    update_hover();
}

// Tries the deployment buttons first, then the unit, mission and entry cells of the row under the
// mouse. True means that t now holds the texts to show.
bool FormationReport::row_hover(StatusTexts& t) const
{
    if (deploying() && is_formation(force_, formation_)) {
        const formation_record& f = w.formations[force_][formation_];
        const auto over = [&](const plat::Rect& r) { return r.contains(d.mouse_position); };
        const std::string orders = std::string(format_text("%s %s (%s).", "Current formation orders (emphasis):",
                                                           get_formation_orders_name(w, force_, formation_).c_str(),
                                                           emphasis_name(f.emphasis)));
        if (over(orders_button()) || over(emphasis_button())) {
            t.help = over(orders_button()) ? "Click here to change formation orders."
                                           : "Click here to change formation orders emphasis.";
            t.message = orders;
            t.cursor = plat::CursorId::finger;
            return true;
        }
        if (has_timed_orders() && over(activate_button())) {
            t.help = "Click here to change the formation activation turn.";
            t.message =
                std::string(format_text("%s %d.", "Current formation activation turn: ", f.activation_turn + 1));
            t.cursor = plat::CursorId::finger;
            return true;
        }
    }
    const int r = row_under_mouse();
    const int unit = entry_of_row(r);
    // Rows that show just a name and status have no living unit and so offer nothing to click.
    if (!is_unit_alive(w, unit, 0))
        return false;
    const plat::Rect row = row_rect(r);
    if (is_mouse_in_rect(d, row.left, row.top, UNIT_ROW_CELL_WIDTH, UNIT_ROW_CELL_HEIGHT)) {
        t.help = "Left click to select unit, right click for info.";
        t.message = std::string(get_unit_full_name(w, unit));
        t.cursor = plat::CursorId::finger;
        return true;
    }
    if (is_mouse_in_rect(d, row.left + UNIT_ROW_MISSION_DX, row.top, UNIT_ROW_CELL_WIDTH, UNIT_ROW_CELL_HEIGHT))
        return unit_mission_cell_texts(w, unit, t);
    // The entry cell is explained only outside play and only for a unit whose entry may be edited.
    if (!in_play() && can_edit_unit_entry(w, unit) &&
        is_mouse_in_rect(d, row.left + UNIT_ROW_LOCATION_DX, row.top, UNIT_ROW_CELL_WIDTH, UNIT_ROW_CELL_HEIGHT)) {
        t.help = "Click here to change the unit entry location.";
        t.message = std::string(get_unit_full_name(w, unit));
        t.cursor = plat::CursorId::finger;
        return true;
    }
    return false;
}

// Answers whether a deployment button used the press; press_row looks at the unit rows only when
// none did.
bool FormationReport::press_deployment_buttons()
{
    if (!deploying() || !is_formation(force_, formation_))
        return false;
    const plat::Rect o = orders_button(), e = emphasis_button();
    if (track_button_press(d, o.left, o.top, o.width(), o.height(), 1)) {
        cycle_formation_orders(w, force_, formation_);
        redraw_in_place();
        return true;
    }
    if (track_button_press(d, e.left, e.top, e.width(), e.height(), 1)) {
        cycle_formation_emphasis(w, force_, formation_);
        redraw_in_place();
        return true;
    }
    const plat::Rect a = activate_button();
    // Tested by mouse position alone, as the press opens a prompt instead of changing the value
    // directly.
    if (has_timed_orders() && a.contains(d.mouse_position)) {
        const int turn = w.formations[force_][formation_].activation_turn;
        // The prompt counts turns from 1, so a stored 4 is offered as 5.
        const NumberAnswer answer =
            prompt_for_number(s, "Activation Turn", "Please enter a new activation turn (1-999).", turn + 1, 1, 999);
        // The prompt can end with this box no longer active, and then neither the turn nor the
        // screen may be touched. The button text is read back from the record, so it shows what
        // was really stored.
        if (!answer.aborted && s.modal_loop_active) {
            set_formation_activation_turn(w, force_, formation_, answer.value);
            draw_text_button(
                d, a.left, a.top, 0,
                std::string(format_text("%s %d", "Activate", w.formations[force_][formation_].activation_turn + 1)), 0,
                0);
        }
        // An aborted prompt still counts as a handled press.
        return true;
    }
    return false;
}

bool FormationReport::press_row()
{
    if (press_deployment_buttons())
        return true;
    for (int r = 0; r < ROWS; ++r) {
        const int unit = entry_of_row(r);
        const plat::Rect row = row_rect(r);
        // Each row is asked in turn whether the press was its own. The continue belongs to the for
        // loop and moves to the next row; the other results end the search.
        switch (press_unit_row(s, row.left, row.top, unit, true)) {
        case RowPress::missed: continue;
        case RowPress::picked: pick_unit(unit); return true;
        case RowPress::changed:
            // Handling the press may have ended the box, so the rows are redrawn only while its
            // loop is still active.
            if (s.modal_loop_active) {
                draw_rows(true);
                present_box();
            }
            return true;
        case RowPress::unchanged: return true;
        }
    }
    return false;
}

void FormationReport::press_action(int button)
{
    // Button 0 searches backwards and the other action button forwards, from the formation on
    // display.
    const int n = find_next_formation(w, force_, formation_, button == 0 ? -1 : 1, in_play() ? 1 : 0);
    // Getting the same formation back means there is no other to step to; the box then stays open.
    if (n == formation_ || !is_formation_alive(w, force_, n, 0))
        return;
    // Must be set for show_formation_report to find once show returns; otherwise it would take the
    // close for an ordinary exit.
    pending_formation = n;
    close_screen(s);
}

void show_formation_report(Shell& s, int force, int formation)
{
    if (!s.world || !s.display || !is_formation(force, formation))
        return;
    World& w = *s.world;
    int shown = formation, old = w.current_formation;
    for (;;) {
        // A new report is built for each formation because the box height and the scroll buttons
        // depend on its member count.
        FormationReport report(s, force, shown);
        report.remembered_formation = old;
        report.remembered_unit = NO_UNIT;  // the current unit is selected again when it closes
        report.show();
        // No step to another formation was asked for, so the player is done.
        if (report.pending_formation == NO_FORMATION)
            return;
        const int unit =
            get_first_formation_unit(w, force, report.pending_formation, in_play() ? 1 : 0, in_play() ? 2 : 3);
        select_unit(w, unit, 1);
        // old moves along with shown, so the next report remembers the formation stepped to and
        // not the one that was current at the start.
        shown = old = report.pending_formation;
    }
}
