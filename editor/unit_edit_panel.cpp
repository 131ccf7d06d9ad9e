/*
 * Shows one unit in the force editor and turns clicks on its parts into edits. Drawing, clicks and
 * help take their rectangles from the same UnitPanelLayout, so what is drawn is also what reacts.
 * A click is tried against the parts in turn; the first one pressed runs its command or picker and
 * the handler returns 1, or 0 when nothing was hit. The equipment list's scroll position lives in
 * the shared force editor state, and drawing the list clamps it for the unit shown.
 */
#include "editor/unit_edit_panel.h"

#include "editor/force_commands.h"
#include "editor/force_editor_menu.h"
#include "editor/force_modify.h"
#include "screens/list_screen.h"
#include "screens/weapon_system_info.h"
#include "shell/buttons.h"
#include "shell/counters.h"
#include "shell/hit_test.h"
#include "shell/modal.h"
#include "shell/present.h"
#include "shell/text.h"
#include "world/equipment.h"
#include "world/helpers.h"
#include "world/mobility.h"
#include "world/oob.h"
#include "world/services.h"
#include "world/strength.h"

namespace {

// The list area is 247 high, which gives 13 rows of 19; a change here has to fit that height.
constexpr int EQUIPMENT_ROWS = 13;

// The position in this table is also the place on screen and the index button_under_mouse returns.
// scroll_equipment_list relies on the two arrows being entries 2 and 3.
constexpr PanelButton unit_buttons[7] = {
    {91, PanelAction::previous_unit, "Click here to go to previous unit."},
    {90, PanelAction::next_unit, "Click here to go to next unit."},
    {10, PanelAction::equipment_up, "Click here to scroll to previous equipment."},
    {11, PanelAction::equipment_down, "Click here to scroll to next equipment."},
    {17, PanelAction::unit_data, "Click here to set unit proficiency, readiness, or supply."},
    {18, PanelAction::duplicate_unit, "Click here to copy the current unit."},
    {19, PanelAction::delete_unit, "Click here to delete the current unit."},
};

// The panel's parts from the frame's corner.
struct UnitPanelLayout {
    plat::Point o;
    // A step of 37 leaves 12 between buttons 25 wide: button 3 starts at o.x + 141.
    plat::Point button(int i) const { return {o.x + 30 + 37 * i, o.y + 343}; }
    plat::Rect name() const { return plat::Rect::xywh(o.x + 91, o.y + 22, 136, 17); }
    plat::Rect size() const { return plat::Rect::xywh(o.x + 30, o.y + 46, 25, 25); }
    plat::Rect colours() const { return plat::Rect::xywh(o.x + 67, o.y + 46, 25, 25); }
    plat::Rect counter() const { return plat::Rect::xywh(o.x + 262, o.y + 46, 31, 31); }
    plat::Rect equipment_area() const { return plat::Rect::xywh(o.x + 26, o.y + 82, 270, 247); }
    plat::Rect equipment_row(int r) const
    {
        return plat::Rect::xywh(o.x + 26, o.y + 82 + EQUIPMENT_ROW_HEIGHT * r, EQUIPMENT_ROW_WIDTH,
                                EQUIPMENT_ROW_HEIGHT);
    }
};

UnitPanelLayout layout_of(const Shell& s) { return {force_editor_origin(s)}; }

bool is_unit_index(int unit) { return is_in_range(unit, 0, MAX_UNITS - 1); }
bool hit(const Display& d, const plat::Rect& r) { return is_mouse_in_rect(d, r.left, r.top, r.width(), r.height()); }
// Unlike hit, which only compares the mouse position, this follows an actual press and so belongs
// in click handling, not in help.
bool press(Display& d, const plat::Rect& r, int feedback)
{
    return track_button_press(d, r.left, r.top, r.width(), r.height(), feedback) != 0;
}

std::string unit_name(const World& w, int unit)
{
    return std::string(display_unit_name(field_text(w.units[unit].name)));
}

// The slot of an equipment row when it holds a valid system; -1 otherwise.
int slot_of_row(const World& w, int unit, int row)
{
    // Row 12 of a list scrolled to 4 is slot 16. The unit and slot bounds are tested before the
    // equipment is read, so rows past the last slot give -1 instead of reading beyond the array.
    const int slot = force_editor_state().equipment_list_top + row;
    if (!is_unit_index(unit) || slot >= EQUIPMENT_SLOTS || !is_equipment_type_valid(int(w.units[unit].equipment[slot].type)))
        return -1;
    return slot;
}

// A button whose picture would be read from outside its table shows "?".
void draw_indexed_button(Display& d, plat::Rect r, int icon, bool known)
{
    if (known) {
        draw_standard_button(d, r.left, r.top, icon, 1, 1);
        return;
    }
    draw_blank_button(d, r.left, r.top, 1, 1);
    draw_normal_text_centred(d, "?", r.left + 12, r.top + 9, 1);
}

void unit_data_box(Shell& s)
{
    // The answer is passed on unconverted as the field number, so the order of the buttons must
    // match the UNIT_VALUE constants. An answer outside their range, as for Cancel, is dropped by
    // prompt_unit_value.
    const int answer = decisions().show_message_box("Unit Data", "Which item|do you wish|to modify?", "Readiness",
                                                    "Supply Level", "Proficiency", "Cancel");
    prompt_unit_value(s, s.world->current_unit, answer);
}

// A picker of the unit's look, then the panel again.
void pick(Shell& s, void (*picker)(Shell&, int))
{
    picker(s, s.world->current_unit);
    redraw_unit_panel(s, s.world->current_unit);
}

void edit_row(Shell& s, int unit, int slot)
{
    World& w = *s.world;
    const equipment_slot& e = w.units[unit].equipment[slot];
    // A press on a row counts for either mouse button; the right one only shows information and
    // changes nothing.
    if (s.right_button_pressed) {
        show_weapon_system_info(s, int(e.type));
        return;
    }
    const std::string title = std::string(field_text(equipment_types[e.type].name)) + " : how many?";
    const int count = decisions().prompt_for_number(title, "Please enter a number using the keyboard.", int(e.count),
                                                    0, EQUIPMENT_COUNT_MAX);
    show_command_result(s, set_equipment_count(w, unit, slot, count));
}

}  // namespace

int max_equipment_list_top(const World& w, int unit)
{
    // One more than the counted slots goes in as the list's length, so 15 counted slots are
    // treated as 16 rows.
    return list_max_first_row(count_unit_equipment_slots(w, unit) + 1, EQUIPMENT_ROWS, EQUIPMENT_SLOTS);
}

void draw_equipment_list(Shell& s, int unit, bool erase)
{
    World& w = *s.world;
    Display& d = *s.display;
    const UnitPanelLayout l = layout_of(s);
    const plat::Rect area = l.equipment_area();
    // Needed when rows are redrawn over older ones, as in scrolling. The full panel passes false,
    // having just drawn a fresh frame.
    if (erase)
        erase_to_background(d, area.left, area.top, area.width(), area.height(), 1);
    // A reference, so the clamped value is stored: moving from a long list to a short one cannot
    // leave the view past its end. This has to precede the loop, because slot_of_row reads the
    // same value.
    int& top = force_editor_state().equipment_list_top;
    top = clamp_int(top, 0, max_equipment_list_top(w, unit));
    for (int r = 0; r < EQUIPMENT_ROWS; ++r) {
        const int slot = slot_of_row(w, unit, r);
        // An invalid slot leaves its row blank instead of closing up, so a row and its slot stay
        // in step for clicks and help.
        if (slot < 0)
            continue;
        const equipment_slot& e = w.units[unit].equipment[slot];
        const plat::Rect row = l.equipment_row(r);
        draw_equipment_row(d, row.left, row.top, int(e.type), int(e.count), int(e.authorized));
    }
}

void scroll_equipment_list(Shell& s, int direction)
{
    const int unit = s.world->current_unit;
    const UnitPanelLayout l = layout_of(s);
    const plat::Rect area = l.equipment_area();
    // The callback redraws and presents only the list area after a scroll step, not the whole
    // panel.
    press_and_hold_scroll(s, force_editor_state().equipment_list_top, 0, max_equipment_list_top(*s.world, unit),
                          direction, {EQUIPMENT_ROWS, 5}, l.button(direction < 0 ? 2 : 3), [&] {
                              draw_equipment_list(s, unit, true);
                              present_rect(*s.display, area.left, area.top, area.width(), area.height());
                          });
}

CapabilityLine unit_capability_line(World& w, int unit)
{
    // The first rating above zero wins: rail repair 0 and engineering 40 give "Engineering", 40. A
    // unit that is not alive goes straight to recon, which is shown even when it is 0.
    if (is_unit_alive(w, unit, 0)) {
        if (const int rr = get_unit_rating(w, unit, STRENGTH_RAIL_REPAIR); rr > 0)
            return {"RR Repair", rr};
        if (const int eng = get_unit_rating(w, unit, STRENGTH_ENGINEERING); eng > 0)
            return {"Engineering", eng};
    }
    return {"Recon", get_unit_rating(w, unit, STRENGTH_RECON)};
}

void draw_unit_edit_panel(Shell& s, int unit)
{
    World& w = *s.world;
    Display& d = *s.display;
    const UnitPanelLayout l = layout_of(s);
    update_strength_scale(w);
    draw_dialog_frame(s, "", l.o.x + 12, l.o.y + 20, 294, 360, 0, 0, 1);
    for (int i = 0; i < 7; ++i)
        draw_standard_button(d, l.button(i).x, l.button(i).y, unit_buttons[i].icon, 1, 1);
    // Frame and buttons appear even without a valid unit; everything below reads its record.
    if (!is_unit_index(unit))
        return;
    const unit_record& u = w.units[unit];
    const plat::Rect name = l.name();
    draw_text_button(d, name.left, name.top, 0, unit_name(w, unit), 1, 1);
    draw_indexed_button(d, l.size(), 20 + u.size, is_in_range(u.size, 0, UNIT_SIZE_COUNT - 1));
    // Each colour set spans 128 icon numbers, and the button pictures lie in two runs: icon 300 is
    // set 2 and shows picture 32, while set 55 shows picture 160.
    const int set = int(u.icon / 128);
    draw_indexed_button(d, l.colours(), set < 55 ? 30 + set : 105 + set, set < COLOUR_SET_COUNT);
    draw_unit_counter_presented(d, w, unit, l.counter().left, l.counter().top, 1, 1);
    const CapabilityLine c = unit_capability_line(w, unit);
    const struct {
        std::string text;
        int y;
    } lines[4] = {
        {std::string(format_text("%s: %d", "Attack", get_unit_rating(w, unit, STRENGTH_ATTACK))), 44},
        {std::string(format_text("%s: %d", "Defend", get_unit_rating(w, unit, STRENGTH_DEFENSE))), 53},
        {std::string(format_text("%s: %d", "Movement", get_unit_movement_allowance(w, unit, 2))), 62},
        {std::string(format_text("%s: %d%%", c.name, c.value)), 71},
    };
    for (const auto& line : lines)
        draw_normal_text(d, line.text, l.o.x + 100, l.o.y + line.y, 1);
    draw_equipment_list(s, unit, false);
}

void redraw_unit_panel(Shell& s, int unit)
{
    draw_unit_edit_panel(s, unit);
    // Drawing alone does not bring the panel to the screen; the rectangle has to be presented as
    // well.
    const plat::Rect r = unit_panel_rect(s);
    present_rect(*s.display, r.left, r.top, r.width(), r.height());
}

int click_oob_unit_panel(Shell& s)
{
    World& w = *s.world;
    Display& d = *s.display;
    const UnitPanelLayout l = layout_of(s);
    const int unit = w.current_unit;
    // Size, colours, icon, name, equipment rows, copying and deleting need a unit that is its own
    // parent; stepping, scrolling and the Unit Data box do not.
    const bool own = is_own_parent(w, unit);
    for (int i = 0; i < 7; ++i) {
        const PanelAction a = unit_buttons[i].action;
        const plat::Rect r = plat::Rect::xywh(l.button(i).x, l.button(i).y, 25, 25);
        if (is_scroll_action(a)) {
            // Scroll buttons ask for no feedback from the press and play the click here, since
            // scroll_equipment_list goes on to track the held button.
            if (!press(d, r, 0))
                continue;
            play_click(s);
            // Scrolling withdraws the undo, as stepping to another unit does below.
            w.undo_available = 0;
            scroll_equipment_list(s, a == PanelAction::equipment_up ? -1 : 1);
            return 1;
        }
        if (!press(d, r, 1))
            continue;
        switch (a) {
        case PanelAction::previous_unit:
        case PanelAction::next_unit:
            w.undo_available = 0;
            step_current_unit(s, a == PanelAction::previous_unit ? -1 : 1);
            return 1;
        case PanelAction::unit_data: unit_data_box(s); break;
        case PanelAction::duplicate_unit:
            // For a unit that is not its own parent nothing is copied, but the press still counts
            // as handled.
            if (own) {
                duplicate_unit_command(s, unit);
                redraw_force_editor_panels(s);
            }
            break;
        case PanelAction::delete_unit:
            if (own)
                show_command_result(s, delete_unit(w, unit));
            break;
        default: break;
        }
        refresh_status_lines(s);
        return 1;
    }
    if (own && press(d, l.size(), 1)) {
        pick(s, pick_unit_size_command);
        return 1;
    }
    if (own && press(d, l.colours(), 1)) {
        pick(s, set_unit_colours_command);
        return 1;
    }
    // Tested before `own`, so a press on the counter is used up even when the icon may not be
    // changed.
    if (press(d, l.counter(), 1)) {
        if (own)
            pick(s, pick_unit_icon_command);
        return 1;
    }
    if (own) {
        for (int r = 0; r < EQUIPMENT_ROWS; ++r) {
            const int slot = slot_of_row(w, unit, r);
            if (slot < 0 || !press(d, l.equipment_row(r), 1))
                continue;
            edit_row(s, unit, slot);
            refresh_status_lines(s);
            return 1;
        }
    }
    // A right click on the name is left unhandled and falls through to the 0 below.
    if (own && !s.right_button_pressed && press(d, l.name(), 1)) {
        // The prompt starts from the stored name, not from the display form that the panel's name
        // button shows.
        const std::string typed = decisions().prompt_for_text("Unit Name", "Please type a new unit name",
                                                              std::string(field_text(w.units[unit].name)),
                                                              EDITOR_NAME_LENGTH);
        show_command_result(s, rename_unit(w, unit, typed));
        refresh_status_lines(s);
        return 1;
    }
    return 0;
}

void get_oob_unit_panel_help(Shell& s, std::string& help, std::string& message)
{
    World& w = *s.world;
    const Display& d = *s.display;
    // Outside the panel both strings stay untouched, so text set elsewhere survives. Inside, later
    // tests overwrite earlier ones.
    if (!unit_panel_rect(s).contains(d.mouse_position))
        return;
    const UnitPanelLayout l = layout_of(s);
    const int unit = w.current_unit;
    help = "";
    message = "This is the unit control panel.";
    const int b = button_under_mouse(s, l.button(0), 7);
    if (b >= 0)
        help = unit_buttons[b].help;
    // Button help is already set by now, so it works without a valid unit; the rest reads the
    // record.
    if (!is_unit_index(unit))
        return;
    const unit_record& u = w.units[unit];
    if (b >= 0 && unit_buttons[b].action == PanelAction::unit_data)
        message = std::string(format_text("%s - %s:%d%%, %s:%d%%, %s:%d%%", unit_name(w, unit).c_str(), "proficiency",
                                          u.proficiency, "readiness", u.readiness, "supply", u.supply));
    for (int r = 0; r < EQUIPMENT_ROWS; ++r) {
        const int slot = slot_of_row(w, unit, r);
        if (slot < 0 || !hit(d, l.equipment_row(r)))
            continue;
        const equipment_slot& e = u.equipment[slot];
        help = "Left click to change assigned number, right click for information.";
        message = std::string(format_text("%s: %d %s, %d %s.", std::string(field_text(equipment_types[e.type].name)).c_str(),
                                          int(e.count), "assigned", int(e.authorized), "authorized"));
    }
    if (hit(d, l.size()))
        help = "Click here to set the unit size.";
    if (hit(d, l.colours()))
        help = "Click here to set the unit icon colors.";
    if (hit(d, l.counter()))
        help = "Click here to set the unit icon.";
    if (hit(d, l.name())) {
        help = "Left click to change name.";
        message = std::string(get_unit_full_name(w, unit));
    }
}

void prompt_unit_value(Shell& s, int unit, int field)
{
    World& w = *s.world;
    // Also keeps names[field] inside its four entries; the field number is the index, and entry 0
    // is only a filler.
    if (!is_unit_index(unit) || !is_in_range(field, UNIT_VALUE_READINESS, UNIT_VALUE_PROFICIENCY))
        return;
    const unit_record& u = w.units[unit];
    static const char* const names[4] = {"", "readiness", "supply", "proficiency"};
    const int current = field == UNIT_VALUE_READINESS ? u.readiness : field == UNIT_VALUE_SUPPLY ? u.supply : u.proficiency;
    const ValueRange r = unit_value_range(field);
    const std::string title(format_text("%s - %s", unit_name(w, unit).c_str(), names[field]));
    const int value = decisions().prompt_for_number(title, "Please enter a number using the keyboard.", current, r.low,
                                                    r.high);
    // The panel is redrawn only when the command reports success; otherwise the picture still
    // matches the record.
    if (set_unit_value(w, unit, field, value))
        redraw_unit_panel(s, unit);
}
