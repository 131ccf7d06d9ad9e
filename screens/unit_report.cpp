/*
 * Shows a modal report on one unit and carries out the orders given from it: deployment, loss
 * emphasis, transport, dividing, recombining and, outside play, veteran status. show_unit_report
 * draws a UnitReport, runs its loop and acts on the result, which ends the report, opens another
 * for the world's current unit or goes on to the formation report. Drawing fixes the box origin,
 * the button count and the transport list, and hovering and pressing hit-test against these same
 * values, so draw must come before run. Presses change the World directly and redraw just the
 * parts affected, while a change of unit closes the box and builds a new one.
 */
#include "screens/unit_report.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "rules/attack_orders.h"
#include "rules/deployment.h"
#include "rules/dig_in.h"
#include "rules/divide.h"
#include "screens/unit_texts.h"
#include "screens/weapon_system_info.h"
#include "shell/buttons.h"
#include "shell/hit_test.h"
#include "shell/modal.h"
#include "shell/present.h"
#include "shell/text.h"
#include "world/equipment.h"
#include "world/helpers.h"
#include "world/oob.h"
#include "world/services.h"
#include "world/stacks.h"
#include "world/strength.h"
#include "world/unit_types.h"

namespace {

// Pixels relative to the box. The right-hand panels are 234 wide about x 459, so they run from 459
// - 117 = 342 to 576.
constexpr int STRENGTHS_TOP = 70, STRENGTHS_HEIGHT = 80, PANEL_WIDTH = 234, PANEL_CENTRE = 459;
// Rating kinds listed under Special Abilities as percentages, each only when it is not zero.
constexpr int SPECIAL_RATINGS[] = {6, 7, 8, 10, 11};

struct RowButton {
    int icon;
    const char* help;
    const char* message;
};
// The index is the button's place in the row, and drawing, hover texts and presses all rely on it:
// 3 and 4 scroll the equipment, the others go to press_row_button. The eighth button is not here
// because its icon and texts depend on the program mode.
constexpr RowButton ROW_BUTTONS[7] = {
    {91, "Click here to examine the previous unit.", "This is the previous unit button."},
    {90, "Click here to examine the next unit.", "This is the next unit button."},
    {95, "Click here to examine the next grouped unit.", "This is the next in group button."},
    {10, "Click here to scroll to previous equipment.", "This is the previous equipment button."},
    {11, "Click here to scroll to next equipment.", "This is the next equipment button."},
    {0, "Click here to exit the unit report.", "This is the exit button."},
    {85, "Click here to display current formation.", "This is the formation display button."},
};

bool in_play() { return game_settings().program_mode == PROGRAM_MODE_GAME; }

// Statuses that grey the deployment button whatever can_change_deployment answers.
bool is_unchangeable_status(uint32_t s)
{
    return s == UNIT_STATUS_ROUTED || s == UNIT_STATUS_REORGANIZING || s == UNIT_STATUS_ELIMINATED ||
           s == UNIT_STATUS_DIVIDED;
}

// Guards the three-name table: an emphasis of 3 or more shows as "?".
const char* emphasis_name(const unit_record& u)
{
    return u.emphasis < 3 ? loss_emphasis_names[u.emphasis] : "?";
}

// Its next-in-hex unit when alive, else the top of its hex.
int get_next_grouped_unit(const World& w, int unit)
{
    // A unit that is not alive answers itself, which the caller takes as no move. The last unit of
    // a stack has no living next one and so wraps round to the top, letting repeated presses go
    // through the whole hex.
    if (!is_unit_alive(w, unit, 1))
        return unit;
    const unit_record& u = w.units[unit];
    if (is_unit_alive(w, u.next_in_hex, 1))
        return u.next_in_hex;
    return get_hex_top_unit(w, u.x, u.y);
}

// Fills the three lines under the title, in the order they are drawn: condition, capabilities,
// characteristics.
void lines_of(World& w, int unit, std::string out[3])
{
    out[0] = get_unit_condition_text(w, unit);
    out[1] = get_unit_capabilities_text(w, unit);
    out[2] = std::string(format_unit_characteristics(w, unit));
}

}  // namespace

// Counts up to the first empty slot, so equipment lying beyond a gap is not counted. A unit number
// out of range gives 0.
int count_report_equipment_slots(const World& w, int unit)
{
    if (!is_in_range(unit, 0, MAX_UNITS - 1))
        return 0;
    for (int i = 0; i < EQUIPMENT_SLOTS; ++i)
        if (w.units[unit].equipment[i].type == 0)
            return i;
    return EQUIPMENT_SLOTS;
}

// The highest first row that still fills the list; 0 when everything fits, so the list then cannot
// scroll.
int max_equipment_scroll(const World& w, int unit)
{
    return std::max(0, count_report_equipment_slots(w, unit) - UNIT_REPORT_ROWS);
}

// Decides both the greyed look of the deployment button and whether a press on it acts, so the two
// cannot disagree.
int can_press_unit_status_button(const World& w, int unit)
{
    return is_unit_alive(w, unit, 1) && !is_unchangeable_status(w.units[unit].status) &&
           can_change_deployment(w, unit);
}

// In play the eighth button exists only when this holds; see layout.
int can_divide_or_recombine_from_report(const World& w, int unit)
{
    return can_recombine_unit(w, unit) || can_divide_unit(w, unit);
}

// One opener shared by the whole program, empty until someone assigns it through this reference.
// show_unit_report tests it before calling.
FormationReportOpener& formation_report_opener()
{
    static FormationReportOpener opener;
    return opener;
}

// Dereferences the shell's world and display, so both must be set; show_unit_report checks them
// first.
UnitReport::UnitReport(Shell& s, int u) : unit(u), s_(s), w_(*s.world), d_(*s.display) {}

// Centres the row in the box with a step of 37 pixels a button: eight buttons take 296 pixels,
// seven take 259. It needs o_ and buttons_, so the whole row shifts when the eighth button is
// absent.
plat::Point UnitReport::button_origin(int i) const
{
    return {o_.x + (UNIT_REPORT_WIDTH - 37 * buttons_) / 2 + 37 * i, o_.y + 344};
}

// Chooses the eighth button. In play it divides or recombines and is left out when neither is
// possible; otherwise it toggles veteran status and is always there. The count is not worked out
// again while this box is open.
void UnitReport::layout()
{
    if (in_play()) {
        buttons_ = can_divide_or_recombine_from_report(w_, unit) ? 8 : 7;
        eighth_icon_ = 18;
    } else {
        buttons_ = 8;
        eighth_icon_ = 15;
    }
    o_ = {(d_.client_size.w - UNIT_REPORT_WIDTH) / 2, (d_.client_size.h - UNIT_REPORT_HEIGHT) / 2};
}

// Draws the whole box into the back buffer and presents it once at the end. The order matters in
// places: the strength panels set the top of the transport panel, which is drawn after them.
void UnitReport::draw(int warp_cursor)
{
    layout();
    equipment_scroll = 0;
    // Kept so that run can put back the earlier value, which may already be 1 when the report
    // opens over another dialog.
    was_open_ = loop_state().dialog_open;
    loop_state().dialog_open = 1;
    int x = 0, y = 0, w = UNIT_REPORT_WIDTH, h = UNIT_REPORT_HEIGHT;
    const std::string title = std::string(format_text("%s %s", "UNIT REPORT -", get_unit_full_name(w_, unit).c_str()));
    open_dialog_box(s_, title, x, y, w, h, 31, 0, warp_cursor, 1);
    // From here on the origin is the one held in x and y after opening the box, replacing the one
    // from layout. Later redraws and hit tests all start from it.
    o_ = {x, y};

    draw_panel(d_, x + 6, y + 337, 144, 38, PANEL_SUNK, 1);
    draw_panel(d_, x + 462, y + 337, 144, 38, PANEL_SUNK, 1);
    draw_bold_text_centred(d_, is_air_unit(w_, unit) ? "Mission" : "Deployment", x + 78, y + 344, 1);
    draw_bold_text_centred(d_, "Orders Emphasis", x + 534, y + 344, 1);
    draw_status_button(1);
    draw_emphasis_button(1);
    draw_frame_bar(d_, x + 6, y + 52, 600, 1);
    for (int i = 0; i < buttons_; ++i) {
        const plat::Point p = button_origin(i);
        draw_standard_button(d_, p.x, p.y, i < 7 ? ROW_BUTTONS[i].icon : eighth_icon_, 1, 1);
    }
    draw_equipment_list(0);
    draw_lines();
    draw_strength_panels();
    draw_transport_options(1);
    clear_status_lines(d_, 1);
    status.forget();
    present_back_buffer(d_);
}

void UnitReport::draw_lines()
{
    std::string l[3];
    lines_of(w_, unit, l);
    for (int i = 0; i < 3; ++i)
        draw_normal_text_centred(d_, l[i], o_.x + 306, o_.y + 20 + 10 * i, 1);
}

// Erases and presents just the three text lines, which start at 20, 30 and 40 below the box top
// and so fit in the 30-pixel strip.
void UnitReport::refresh_characteristics()
{
    erase_to_background(d_, o_.x + 12, o_.y + 20, 588, 30, 1);
    draw_lines();
    present_rect(d_, o_.x + 12, o_.y + 20, 588, 30);
}

// With defer 1 the button waits for the caller's own present, as in draw; with 0 it is for a
// single button changed after a press.
void UnitReport::draw_status_button(int defer)
{
    const plat::Point p = status_button_origin();
    draw_text_button(d_, p.x, p.y, 0, get_unit_status_text(w_, unit), can_press_unit_status_button(w_, unit) ? 0 : 1,
                     defer);
}

void UnitReport::draw_emphasis_button(int defer)
{
    const plat::Point p = emphasis_button_origin();
    draw_text_button(d_, p.x, p.y, 0, emphasis_name(w_.units[unit]), 0, defer);
}

// Pass erase 1 when rows are already on screen, or the new ones would be drawn over the old.
void UnitReport::draw_equipment_list(int erase)
{
    const plat::Point first = equipment_row_origin(0);
    if (erase)
        erase_to_background(d_, first.x, first.y, 252, 266, 1);
    // Brings the scroll position back into range before it is used as a slot index.
    equipment_scroll = clamp_int(equipment_scroll, 0, max_equipment_scroll(w_, unit));
    for (int r = 0; r < UNIT_REPORT_ROWS; ++r) {
        const int slot = equipment_scroll + r;
        if (slot >= EQUIPMENT_SLOTS)
            break;
        const equipment_slot& e = w_.units[unit].equipment[slot];
        // An invalid slot leaves its row blank instead of closing the gap, so row r still means
        // slot equipment_scroll + r in hover_texts and press.
        if (!is_equipment_type_valid(int(e.type)))
            continue;
        const plat::Point p = equipment_row_origin(r);
        draw_equipment_row(d_, p.x, p.y, int(e.type), int(e.count), int(e.authorized));
    }
}

// Draws the strengths panel and, below it, the abilities panel, whose height follows its number of
// lines. It also sets transport_top_, so it must run before draw_transport_options.
void UnitReport::draw_strength_panels()
{
    const int cx = o_.x + PANEL_CENTRE, left = cx - PANEL_WIDTH / 2;
    int top = o_.y + STRENGTHS_TOP;
    draw_panel(d_, left, top, PANEL_WIDTH, STRENGTHS_HEIGHT, PANEL_SUNK, 1);
    draw_bold_text_centred(d_, "Strengths", cx, top + 6, 1);
    for (int kind = 0; kind <= 5; ++kind) {
        std::string line = std::string(format_text("%s:%d", STRENGTH_KIND_NAMES[kind], get_unit_rating(w_, unit, kind)));
        // The range is added to the last rating only when the unit has some strength of that kind.
        if (kind == 5 && get_unit_strength(w_, unit, 5, 0, 1) != 0)
            line = std::string(format_text("%s, %s:%d", line.c_str(), "Range", get_unit_fire_range(w_, unit)));
        draw_normal_text_centred(d_, line + ".", cx, top + 16 + 10 * kind, 1);
    }

    std::vector<std::string> lines;
    // The movement class is always listed, so there is at least one line and the height below is
    // never under 30. The clamp keeps the index within the names.
    const int movement = clamp_int(get_unit_class(w_, unit), 0, 14);
    lines.emplace_back(MOVEMENT_CLASS_NAMES[movement]);
    for (int kind : SPECIAL_RATINGS)
        if (const int r = get_unit_rating(w_, unit, kind))
            lines.emplace_back(format_text("%s:%d%%", STRENGTH_KIND_NAMES[kind], r));
    const std::string ability = std::string(get_unit_special_ability(w_, unit));
    if (!ability.empty())
        lines.push_back(ability);
    top += STRENGTHS_HEIGHT + 10;
    const int height = 30 + 10 * (int(lines.size()) - 1);
    draw_panel(d_, left, top, PANEL_WIDTH, height, PANEL_SUNK, 1);
    draw_bold_text_centred(d_, "Special Abilities", cx, top + 6, 1);
    for (size_t i = 0; i < lines.size(); ++i)
        draw_normal_text_centred(d_, lines[i], cx, top + 16 + 10 * int(i), 1);
    // With three ability lines the panel starts at 70 + 80 + 10 = 160 below the box top and is 30
    // + 20 = 50 high, so the transport panel starts at 160 + 50 + 10 = 220.
    transport_top_ = top + height + 10;
}

// Stores the list of options as well as drawing it: hover_texts and press use transport_ to tell
// which row holds which code. It must be called again after anything that changes the options.
void UnitReport::draw_transport_options(int full_redraw)
{
    transport_ = list_transport_options(w_, unit);
    const int cx = o_.x + PANEL_CENTRE;
    // 20 pixels for the title and 17 for each button: two options give 54, none gives 20.
    const int height = 20 + 17 * transport_.count;
    // While the report is open the panel keeps the height of the longest list it showed.
    transport_height_ = full_redraw ? height : std::max(height, transport_height_);
    draw_panel(d_, cx - PANEL_WIDTH / 2, transport_top_, PANEL_WIDTH, transport_height_, PANEL_SUNK, 1);
    const uint32_t st = w_.units[unit].status;
    const char* title = st == UNIT_STATUS_RAIL_TRANSPORT  ? "Rail Transport"
                        : st == UNIT_STATUS_AIR_TRANSPORT ? "Air Transport"
                                                          : "Transport Options";
    draw_bold_text_centred(d_, title, cx, transport_top_ + 6, 1);
    for (int k = 0; k < transport_.count; ++k) {
        const int code = transport_.options[k];
        const plat::Point p = transport_row_origin(k);
        draw_text_button(d_, p.x, p.y, 0, transport_option_names[clamp_int(code, 0, 4)], 0, 1);
    }
}

// The scroll helper is given equipment_scroll itself and its limits, and the callback redraws and
// presents only the list's rectangle, so the rest of the box stays as it is during the scroll.
void UnitReport::scroll_equipment(int direction)
{
    const plat::Point button = button_origin(direction < 0 ? 3 : 4);
    const plat::Point first = equipment_row_origin(0);
    press_and_hold_scroll(s_, equipment_scroll, 0, max_equipment_scroll(w_, unit), direction, HoldScroll{1, 5},
                          button, [&] {
                              draw_equipment_list(1);
                              present_rect(d_, first.x, first.y, 252, 266);
                          });
}

// Tests the controls one by one and returns at the first under the mouse. Empty texts and the
// default cursor mean that nothing is there. The rectangles must match those in press, or the
// finger would show where a click does nothing.
StatusTexts UnitReport::hover_texts() const
{
    StatusTexts t;
    const plat::CursorId finger = plat::CursorId::finger;
    const unit_record& u = w_.units[unit];
    std::string eighth_help, eighth_message;
    bool eighth_acts = true;
    if (!in_play()) {
        eighth_help = "Click here to change unit veteran status.";
        eighth_message = "This is the veteran / untried status button.";
    } else {
        eighth_message = "This is the unit division / recombination button.";
        if (can_divide_unit(w_, unit))
            eighth_help = "Click here to divide the unit.";
        else if (can_recombine_unit(w_, unit))
            eighth_help = "Click here to recombine the unit.";
        else {
            eighth_help = "The unit may not divide or recombine at this time.";
            eighth_acts = false;
        }
    }

    const plat::Point sb = status_button_origin();
    if (is_mouse_in_rect(d_, sb.x, sb.y, 136, 17)) {
        t.help = can_press_unit_status_button(w_, unit) ? "Click here to set unit deployment or mission."
                                                        : "Deployment or mission may not be changed at this time.";
        t.message = std::string(
            format_text("%s %s.", "Current deployment or mission:", get_unit_status_text(w_, unit).c_str()));
        t.cursor = finger;
        return t;
    }
    const plat::Point eb = emphasis_button_origin();
    if (is_mouse_in_rect(d_, eb.x, eb.y, 136, 17)) {
        t.help = "Click here to set unit orders emphasis.";
        t.message = std::string(format_text("%s %s.", "Current unit orders emphasis:", emphasis_name(u)));
        t.cursor = finger;
        return t;
    }
    for (int r = 0; r < UNIT_REPORT_ROWS; ++r) {
        const int slot = equipment_scroll + r;
        const plat::Point p = equipment_row_origin(r);
        // Only the first 55 by 19 pixels of a row respond, not its full width.
        if (slot >= EQUIPMENT_SLOTS || !is_equipment_type_valid(int(u.equipment[slot].type)) ||
            !is_mouse_in_rect(d_, p.x, p.y, 55, 19))
            continue;
        t.help = "Click here for weapon system information.";
        const equipment_type& e = equipment_types[u.equipment[slot].type];
        // The length is bounded by the array, so a name that fills it without a terminator is
        // still read correctly.
        t.message = std::string(e.name, strnlen(e.name, sizeof e.name));
        t.cursor = finger;
        return t;
    }
    for (int i = 0; i < buttons_; ++i) {
        const plat::Point p = button_origin(i);
        if (!is_mouse_in_rect(d_, p.x, p.y, 25, 25))
            continue;
        t.message = i < 7 ? ROW_BUTTONS[i].message : eighth_message;
        // With no other unit of the side in the hex the button keeps its description but gets
        // neither the click hint nor the finger.
        if (i == 2 && count_hex_stack(w_, u.x, u.y, get_unit_side(unit)) <= 1)
            return t;
        if (i == 3 && equipment_scroll == 0) {
            t.help = "There is no more equipment above.";
            return t;
        }
        if (i == 4 && equipment_scroll >= max_equipment_scroll(w_, unit)) {
            t.help = "There is no more equipment below.";
            return t;
        }
        t.help = i < 7 ? ROW_BUTTONS[i].help : eighth_help;
        if (i < 7 || eighth_acts)
            t.cursor = finger;
        return t;
    }
    static const char* const transport_help[5] = {"", "Click here to disembark.",
                                                  "Click here to order your unit to board a train.",
                                                  "Click here to order your unit to board aircraft.",
                                                  "Click here to order your unit to board ships."};
    for (int k = 0; k < transport_.count; ++k) {
        const plat::Point p = transport_row_origin(k);
        const int code = transport_.options[k];
        // Codes outside 1 to 4 have no help text, and the check also keeps the index inside the
        // table.
        if (code <= 0 || code > 4 || !is_mouse_in_rect(d_, p.x, p.y, 136, 17))
            continue;
        t.help = transport_help[code];
        t.cursor = finger;
        return t;
    }
    return t;
}

void UnitReport::update_hover() { status.show(s_, hover_texts()); }

// Stores the result before closing, since run answers it once the loop has ended.
void UnitReport::close_with(int r)
{
    result = r;
    close_screen(s_);
}

// Answers true when a control took the press, even if the order was refused, and false when the
// press hit nothing. Each control is tracked in turn until one takes it.
bool UnitReport::press()
{
    unit_record& u = w_.units[unit];
    const plat::Point sb = status_button_origin();
    if (track_button_press(d_, sb.x, sb.y, 136, 17, 1)) {
        // The order is tried only if the button is not greyed, and the button is redrawn only if
        // the status changed and the modal loop is still active. The callback refreshes the text
        // lines at the top.
        if (can_press_unit_status_button(w_, unit) &&
            change_unit_status(w_, unit, [this](const World&, int) { refresh_characteristics(); }) &&
            s_.modal_loop_active)
            draw_status_button(0);
        return true;
    }
    const plat::Point eb = emphasis_button_origin();
    if (track_button_press(d_, eb.x, eb.y, 136, 17, 1)) {
        // Steps 0, 1, 2 and back to 0; a value above 2 also goes to 0.
        u.emphasis = u.emphasis < 2 ? u.emphasis + 1 : 0;
        draw_emphasis_button(0);
        return true;
    }
    for (int r = 0; r < UNIT_REPORT_ROWS; ++r) {
        const int slot = equipment_scroll + r;
        const plat::Point p = equipment_row_origin(r);
        if (slot >= EQUIPMENT_SLOTS || !is_equipment_type_valid(int(u.equipment[slot].type)) ||
            !track_button_press(d_, p.x, p.y, 55, 19, 1))
            continue;
        show_weapon_system_info(s_, int(u.equipment[slot].type));
        status.forget();
        // The loop may have ended while the weapon screen was open, and then nothing more is
        // shown.
        if (s_.modal_loop_active)
            update_hover();
        return true;
    }
    // The scroll buttons are kept apart from the other row buttons because they hand over to a
    // hold-to-repeat scroll instead of giving one action per press.
    for (int i : {3, 4}) {
        const plat::Point p = button_origin(i);
        if (!track_button_press(d_, p.x, p.y, 25, 25, 0))
            continue;
        play_click(s_);
        scroll_equipment(i == 3 ? -1 : 1);
        return true;
    }
    for (int k = 0; k < transport_.count; ++k) {
        const plat::Point p = transport_row_origin(k);
        const int code = transport_.options[k];
        if (code <= 0 || !track_button_press(d_, p.x, p.y, 136, 17, 1))
            continue;
        if (is_unit_alive(w_, unit, 1)) {
            apply_transport_option(w_, unit, code);
            const int cx = o_.x + PANEL_CENTRE;
            // Clears the whole right-hand column, since a new transport state can change the
            // ability lines and so move every panel below them. The panels are then drawn top to
            // bottom and presented together.
            erase_to_background(d_, cx - PANEL_WIDTH / 2, o_.y + 60, PANEL_WIDTH, 266, 1);
            draw_strength_panels();
            draw_transport_options(0);
            present_rect(d_, cx - PANEL_WIDTH / 2, o_.y + 60, PANEL_WIDTH, 266);
            // Boarding or disembarking can change the status that this button names.
            draw_status_button(0);
        }
        return true;
    }
    for (int i : {0, 1, 2, 5, 6, 7}) {
        // Skips the eighth button when layout left it out, so its empty place does not respond.
        if (i >= buttons_)
            continue;
        const plat::Point p = button_origin(i);
        if (track_button_press(d_, p.x, p.y, 25, 25, 1))
            return press_row_button(i);
    }
    return false;
}

// The previous, next and grouped buttons start from the world's current unit, whereas the eighth
// acts on the unit shown. To show another unit, a case sets current_unit and closes with
// UNIT_REPORT_AGAIN, which show_unit_report turns into a new box.
bool UnitReport::press_row_button(int i)
{
    const int current = w_.current_unit;
    switch (i) {
    case 0:
    case 1: {
        const int next = find_next_unit(w_, current, i == 0 ? -1 : 1, in_play() ? 1 : 0);
        // When the search comes back to the same unit or finds none alive, the report simply stays
        // open.
        if (next != current && is_unit_alive(w_, next, 0)) {
            w_.current_unit = next;
            close_with(UNIT_REPORT_AGAIN);
        }
        return true;
    }
    case 2: {
        const int next = get_next_grouped_unit(w_, current);
        if (next != current && is_unit_alive(w_, next, 1)) {
            // The next unit was found before this, because the rotation reorders the very stack
            // that get_next_grouped_unit reads.
            rotate_hex_stack(w_, w_.units[current].x, w_.units[current].y, 0);
            w_.current_unit = next;
            close_with(UNIT_REPORT_AGAIN);
        }
        return true;
    }
    case 5: close_with(UNIT_REPORT_CLOSE); return true;
    case 6: close_with(UNIT_REPORT_FORMATION); return true;
    case 7:
        if (!in_play()) {
            // Toggles the veteran flag: a unit that has it loses it, and one without it gains it.
            // The box stays open with its text lines refreshed.
            set_unit_veteran(w_, unit, (w_.units[unit].flags & UNIT_FLAG_VETERAN) ? 0 : 1);
            refresh_characteristics();
            return true;
        }
        if (can_recombine_unit(w_, unit)) {
            // Recombining answers the unit to go on with, which need not be the one shown, so the
            // box is closed and opened again for it.
            w_.current_unit = recombine_unit(w_, unit, 0);
            close_with(UNIT_REPORT_AGAIN);
        } else if (can_divide_unit(w_, unit)) {
            w_.current_unit = divide_unit(w_, unit, 0, 1);
            // Closes only if the modal loop is still active after the division.
            if (s_.modal_loop_active)
                close_with(UNIT_REPORT_AGAIN);
        }
        return true;
    default: return false;
    }
}

// Call once, after draw. The stored result counts only when the box was closed by close_with; any
// other end of the loop answers UNIT_REPORT_CLOSE, so no further report is opened.
int UnitReport::run()
{
    begin_modal_loop(s_);
    // Only the left button acts; right-button presses are dropped without a beep.
    const ScreenEnd end = run_box_loop(
        s_, [&] { update_hover(); }, [&](int right) { return right || press(); });
    // Undoes what draw set.
    loop_state().dialog_open = was_open_;
    finish_box(s_, end);
    return end == ScreenEnd::closed ? result : UNIT_REPORT_CLOSE;
}

// Each turn of the loop shows one unit, until a result other than UNIT_REPORT_AGAIN or a unit that
// is not alive ends it. Does nothing without a world or a display.
void show_unit_report(Shell& s, int unit, int warp_cursor)
{
    if (!s.world || !s.display)
        return;
    World& w = *s.world;
    int shown = unit;
    for (;;) {
        if (!is_unit_alive(w, shown, 0))
            return;
        // Noted before the report runs, because its buttons can move to a unit of another
        // formation; the redraw afterwards needs both the old and the new one.
        const int noted_formation = w.current_formation;
        int result = UNIT_REPORT_CLOSE;
        {
            // The inner block ends the report and then the backdrop keeper before the map is
            // redrawn or the next box opens.
            BackdropKeeper keep(s);
            UnitReport report(s, shown);
            report.draw(warp_cursor);
            result = report.run();
        }
        // Read again from the world, as the buttons may have replaced the unit that was shown.
        const int current = w.current_unit;
        select_unit(w, current, 1);
        redraw_formation_change(w, w.current_force, w.current_force, noted_formation, w.current_formation);
        if (is_unit_alive(w, current, 1))
            notify(RedrawHex{w.units[current].x, w.units[current].y, 0, 1});
        // The formation report gets the force and formation as they stand after the selection
        // above. Without an opener the report just ends.
        if (result == UNIT_REPORT_FORMATION) {
            if (formation_report_opener())
                formation_report_opener()(s, w.current_force, w.current_formation);
            return;
        }
        if (result != UNIT_REPORT_AGAIN)
            return;
        select_unit(w, current, 0);
        // The cursor is moved at most for the first box, so stepping through units leaves the
        // mouse over the button being pressed.
        warp_cursor = 0;
        shown = current;
    }
}
