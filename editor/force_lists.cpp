/*
 * Runs the list side of the force editor, which shows the weapons, a force's units or a
 * formation's units according to the state's list_mode. Each draw, click or help request builds a
 * fresh list object that takes its scroll position from the shared editor state, so whatever moves
 * a list must store the new top there before the object goes. Clicks are tried against the buttons
 * first and then the cells, and the first hit ends the search. Edits go through the command
 * functions, with the panels or status lines redrawn afterwards where needed. The help functions
 * repeat the hit tests of the click functions, so the two sets must change together.
 */
#include "editor/force_lists.h"

#include <algorithm>

#include "editor/force_commands.h"
#include "editor/force_editor_menu.h"
#include "editor/force_pickers.h"
#include "editor/unit_edit_panel.h"
#include "screens/unit_report.h"
#include "screens/weapon_system_info.h"
#include "shell/bitmaps.h"
#include "shell/buttons.h"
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

// Force rows hold two of these cells side by side, the unit's name and then its formation. The
// fixed text offsets further down follow from this width: 68 is the middle of the first cell, 204
// (136 + 68) the middle of the second.
constexpr int ROW_CELL_WIDTH = 136;
constexpr int ROW_CELL_HEIGHT = 17;
constexpr plat::Point LIST_OFFSET{14, 24};  // the first row from the list panel's corner
constexpr int BUTTONS_ABOVE_BOTTOM = 37;    // the button row's top above the panel's bottom

// The order here is the order on screen, and the index is what button_under_mouse and
// press_list_button work with. The length is passed separately as the count in the WeaponList
// constructor, so a new entry needs both changed.
constexpr PanelButton weapon_buttons[6] = {
    {10, PanelAction::scroll_up, "Left click to scroll to previous weapon. Right click for previous page."},
    {11, PanelAction::scroll_down, "Left click to scroll to next weapon. Right click for next page."},
    {14, PanelAction::show_force, "Click here to display current force."},
    {85, PanelAction::show_formation, "Click here to display current formation."},
    {12, PanelAction::switch_forces, "Click here to switch forces."},
    {0, PanelAction::exit, "Click here to exit the force editor."},
};
// Entry 0 must stay the force data button. Its icon of -1 is not drawn from the table: draw_panel
// puts the flag in its place, flag_rect gives its area, and both the row drawing and the click
// loop start at entry 1.
constexpr PanelButton force_buttons[7] = {
    {-1, PanelAction::force_data, "Click here to change the force flag, proficiency, or supply level."},
    {10, PanelAction::scroll_up, "Left click to scroll to previous unit. Right click for previous page."},
    {11, PanelAction::scroll_down, "Left click to scroll to next unit. Right click for next page."},
    {13, PanelAction::show_weapons, "Click here to display weapons."},
    {85, PanelAction::show_formation, "Click here to display current formation."},
    {12, PanelAction::switch_forces, "Click here to switch forces."},
    {0, PanelAction::exit, "Click here to exit the force editor."},
};
// The proficiency and supply buttons' help names the formation's value.
constexpr PanelButton formation_buttons[7] = {
    {93, PanelAction::previous_formation, "Click here to go to previous formation."},
    {92, PanelAction::next_formation, "Click here to go to next formation."},
    {14, PanelAction::show_force, "Click here to display current force."},
    {13, PanelAction::show_weapons, "Click here to display weapons."},
    {15, PanelAction::formation_proficiency, ""},
    {17, PanelAction::formation_supply, ""},
    {0, PanelAction::exit, "Click here to exit the force editor."},
};
// Beside the member rows: the upper one scrolls up, the lower one down.
constexpr const char* formation_scroll_help[2] = {"Click here to scroll formation unit list up.",
                                                  "Click here to scroll formation unit list down."};

// Gathers what differs between the three lists; the offsets of the list and of the button row are
// common to all. The empty value is the entry that stands for no item: -1 for weapons, NO_UNIT for
// units.
ListScreenSpec list_spec(int capacity, int empty, int rows, int row_height, int row_width, int dx, plat::Rect area)
{
    ListScreenSpec spec;
    spec.capacity = capacity;
    spec.empty_entry = empty;
    spec.rows = rows;
    spec.row_height = row_height;
    spec.row_width = row_width;
    spec.hold = {rows, 5};
    spec.list_offset = LIST_OFFSET;
    spec.buttons_dx = dx;
    spec.buttons_bottom = BUTTONS_ABOVE_BOTTOM;
    spec.scrolling_rect = area;
    spec.show_flag = false;
    return spec;
}

ForceEditorState& state() { return force_editor_state(); }
// World index of the current force's first unit. Rows of the force list count from it, while
// list_top holds world indices, so it is added or subtracted whenever one is turned into the
// other.
int force_first(const World& w) { return first_unit_of_force(w.current_force); }

// The range goes to the prompt with the initial value, so the limits come from the same ValueRange
// helpers that the callers name.
int ask_number(const std::string& title, const std::string& prompt, int initial, ValueRange r)
{
    return decisions().prompt_for_number(title, prompt, initial, r.low, r.high);
}

std::string ask_name(const std::string& title, const std::string& prompt, std::string_view current)
{
    return decisions().prompt_for_text(title, prompt, std::string(current), EDITOR_NAME_LENGTH);
}

// Each change of mode or force, and leaving, first drops the pending undo. Scroll actions are not
// handled here and fall to the default, which does nothing.
void run_mode_action(Shell& s, PanelAction a)
{
    s.world->undo_available = 0;
    switch (a) {
    case PanelAction::show_weapons: show_list_mode(s, LIST_WEAPONS); break;
    case PanelAction::show_force: show_list_mode(s, LIST_FORCE_UNITS); break;
    case PanelAction::show_formation: show_list_mode(s, LIST_FORMATION_UNITS); break;
    case PanelAction::switch_forces: switch_editor_force(s); break;
    case PanelAction::exit: leave_force_editor(s); break;
    default: break;
    }
}

// Indexes the equipment table without a check, so the type must already be a valid table index.
std::string system_name(int type) { return std::string(field_text(equipment_types[type].name)); }

// A button of a list's row: a scroll button (without the pressed wait) steps the list, the
// others switch the list mode or leave.
bool press_list_button(Shell& s, ForceEditorList& list, int i)
{
    Display& d = *s.display;
    const PanelButton& b = list.button(i);
    const plat::Point p = list.button_origin(i);
    const bool scrolls = is_scroll_action(b.action);
    if (!track_button_press(d, p.x, p.y, 25, 25, scrolls ? 0 : 1))
        return false;
    if (!scrolls) {
        run_mode_action(s, b.action);
        return true;
    }
    play_click(s);
    // Goes through scroll_list and not the plain scroll, so that the new top also reaches the
    // editor state and survives this list object.
    list.scroll_list(b.action == PanelAction::scroll_up ? -1 : 1);
    refresh_status_lines(s);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// The lists
// ---------------------------------------------------------------------------
ForceEditorList::ForceEditorList(Shell& s, ListScreenSpec spec, const PanelButton* table, int buttons)
        : ListScreen(s, std::move(spec)), table_(table), count_(buttons)
{
    lay_out(list_panel_rect(s));
}

// Translates the panel's table into the base screen's button records. Only scroll_up and
// scroll_down get scrolling roles; the formation table has neither, so its buttons all become
// plain actions and its members scroll through scroll_button instead.
std::vector<ListButton> ForceEditorList::buttons() const
{
    std::vector<ListButton> b;
    for (int i = 0; i < count_; ++i) {
        const PanelButton& p = table_[i];
        const ListButtonRole role = p.action == PanelAction::scroll_up     ? ListButtonRole::scroll_up
                                    : p.action == PanelAction::scroll_down ? ListButtonRole::scroll_down
                                                                           : ListButtonRole::action;
        b.push_back({p.icon, role, p.help, ""});
    }
    return b;
}

// Starts at the given entry so that the force panel can pass 1 and keep the table's icon of -1
// away from draw_standard_button.
void ForceEditorList::draw_row_buttons(int first)
{
    for (int i = first; i < count_; ++i) {
        const plat::Point p = button_origin(i);
        draw_standard_button(d, p.x, p.y, table_[i].icon, 1, 1);
    }
}

// The leading colons are needed: without them the name would find this method itself, not the free
// function that tests a row of buttons from the first one's origin.
int ForceEditorList::button_under_mouse() const { return ::button_under_mouse(s, button_origin(0), count_); }

void ForceEditorList::scroll_list(int direction)
{
    scroll(direction);
    store_top();
}

WeaponList::WeaponList(Shell& s)
        : ForceEditorList(s, list_spec(EQUIPMENT_TYPE_COUNT, -1, 15, EQUIPMENT_ROW_HEIGHT, 270, 0, {0, 0, 270, 285}),
                          weapon_buttons, 6)
{
    build_list();
    // Must follow build_list, which sets max_first_row. The clamp also copes with a list_top left
    // by the force list, which shares the field but stores unit indices in it.
    st.first_row = clamp_int(top_in_state(), 0, st.max_first_row);
}

int WeaponList::top_in_state() const { return state().list_top; }
void WeaponList::store_top() const { state().list_top = st.first_row; }

// Every equipment type gets an entry in table order, valid or not, so an entry equals its position
// and a list_top can be used directly as a type number. Rows that cannot be assigned are sorted
// out when clicked.
void WeaponList::build_list()
{
    clear_entries();
    for (int t = 0; t < EQUIPMENT_TYPE_COUNT; ++t)
        append_entry(t);
    st.max_first_row = list_max_first_row(EQUIPMENT_TYPE_COUNT, spec.rows, EQUIPMENT_TYPE_COUNT);
}

void WeaponList::draw_list()
{
    erase_to_background(d, st.list_x, st.list_y, 270, 285, 1);
    for (int r = 0; r < spec.rows; ++r) {
        const int t = entry_of_row(r);
        if (t >= 0)
            draw_equipment_row(d, st.list_x, st.list_y + spec.row_height * r, t, EQUIPMENT_ROW_NAME_ONLY,
                               EQUIPMENT_ROW_NAME_ONLY);
    }
}

void WeaponList::draw_panel()
{
    draw_dialog_frame(s, title(), st.x, st.y, st.w, st.h, 0, 0, 1);
    draw_row_buttons(0);
    draw_list();
}

ForceUnitList::ForceUnitList(Shell& s)
        : ForceEditorList(s, list_spec(UNITS_PER_FORCE, NO_UNIT, 17, ROW_CELL_HEIGHT, 2 * ROW_CELL_WIDTH, 0,
                                       {0, 0, 270, 289}),
                          force_buttons, 7)
{
    build_list();
    // Turns the world index in list_top into a row offset: a top of first unit + 30 gives row 30.
    // The upper limit is not max_first_row but the one draw_list_panel uses when it brings the
    // current unit into view; a tighter limit here would undo that positioning.
    st.first_row = clamp_int(top_in_state() - force_first(w), 0, UNITS_PER_FORCE - 8);
}

int ForceUnitList::top_in_state() const { return state().list_top; }
// The inverse of the constructor's conversion; storing the bare row would make the next list
// object subtract the force's first unit twice.
void ForceUnitList::store_top() const { state().list_top = force_first(w) + st.first_row; }

// All unit slots of the force are listed, including unused ones, so that a row offset always
// equals the unit's offset in the force. Leaving out dead units would break the conversion between
// list_top and first_row.
void ForceUnitList::build_list()
{
    clear_entries();
    const int lo = force_first(w);
    int in_list = 0;
    for (int i = 0; i < UNITS_PER_FORCE; ++i) {
        append_entry(lo + i);
        if (is_unit_alive(w, lo + i, 0))
            in_list = i + 1;
    }
    st.max_first_row = list_max_first_row(in_list, spec.rows, UNITS_PER_FORCE);
}

plat::Rect ForceUnitList::force_name_rect() const
{
    return plat::Rect::xywh(st.x + 79, st.y + 2, ROW_CELL_WIDTH, ROW_CELL_HEIGHT);
}

// The place of button 0 in the row, which this panel gives to the flag; clicks on it are tracked
// separately from the other buttons.
plat::Rect ForceUnitList::flag_rect() const
{
    const plat::Point p = button_origin(0);
    return plat::Rect::xywh(p.x, p.y, 25, 25);
}

void ForceUnitList::draw_list()
{
    erase_to_background(d, st.list_x, st.list_y, 270, 289, 1);
    for (int r = 0; r < spec.rows; ++r) {
        const int u = entry_of_row(r);
        if (u != NO_UNIT)
            draw_unit_list_row(s, st.list_x, st.list_y + spec.row_height * r, u, LIST_FORCE_UNITS);
    }
}

void ForceUnitList::draw_panel()
{
    draw_dialog_frame(s, "", st.x, st.y, st.w, st.h, 0, 0, 1);
    const plat::Rect name = force_name_rect();
    draw_text_button(d, name.left, name.top, 0, std::string(field_text(w.forces[w.current_force].name)), 1, 1);
    const plat::Point flag = button_origin(0);
    const int f = w.forces[w.current_force].flag;
    // The flag number is an index into the flag pictures, so one outside 0 .. flag_count - 1 is
    // shown as a blank button with a question mark and is never passed to draw_flag_button.
    if (is_in_range(f, 0, flag_count - 1)) {
        draw_flag_button(d, f, flag.x, flag.y + 5, 1, 1);
    } else {
        draw_blank_button(d, flag.x, flag.y, 1, 1);
        draw_normal_text_centred(d, "?", flag.x + 12, flag.y + 9, 1);
    }
    // Starts at 1 because the flag drawn above already fills place 0.
    draw_row_buttons(1);
    draw_list();
}

FormationUnitList::FormationUnitList(Shell& s)
        : ForceEditorList(s, list_spec(FORMATION_UNIT_SLOTS, NO_UNIT, 16, ROW_CELL_HEIGHT, ROW_CELL_WIDTH, 1,
                                       {0, 0, 224, 288}),
                          formation_buttons, 7)
{
    build_list();
    st.first_row = clamp_int(top_in_state(), 0, st.max_first_row);
}

// Kept apart from list_top, so scrolling through a formation's members does not disturb the
// position of the weapon or force list.
int FormationUnitList::top_in_state() const { return state().formation_list_top; }
void FormationUnitList::store_top() const { state().formation_list_top = st.first_row; }

// Guards every use of current_formation as an index. Selecting an unassigned unit sets
// current_formation to that unit's NO_FORMATION, so the panel has to work without a formation.
bool FormationUnitList::has_formation() const
{
    return is_in_range(w.current_formation, 0, FORMATIONS_PER_FORCE - 1);
}

// The buttons that change the mode or leave work without a formation, which keeps a way out of the
// empty panel. The rest step or edit the current formation and are drawn blank and ignored until
// there is one.
bool FormationUnitList::can_press(int button) const
{
    switch (table_[button].action) {
    case PanelAction::show_force:
    case PanelAction::show_weapons:
    case PanelAction::exit: return true;
    default: return has_formation();
    }
}

void FormationUnitList::build_list()
{
    clear_entries();
    // Reset before the early return, so that a panel without a formation has no rows to scroll and
    // the constructor's clamp gives 0.
    st.max_first_row = 0;
    if (!has_formation())
        return;
    const formation_record& f = w.formations[w.current_force][w.current_formation];
    // The slots are copied in order, empty ones included, so a row keeps the slot's position.
    // Drawing skips those that hold NO_UNIT.
    for (int32_t slot : f.units)
        append_entry(slot);
    st.max_first_row = list_max_first_row(get_formation_size(w, w.current_force, w.current_formation, 0), spec.rows,
                                          FORMATION_UNIT_SLOTS);
}

plat::Rect FormationUnitList::name_rect() const
{
    return plat::Rect::xywh(st.x + 14, st.y + 2, ROW_CELL_WIDTH, ROW_CELL_HEIGHT);
}

// Sits directly right of the name: 14 + 136 = 150.
plat::Rect FormationUnitList::scope_rect() const
{
    return plat::Rect::xywh(st.x + 150, st.y + 2, ROW_CELL_WIDTH, ROW_CELL_HEIGHT);
}

// Direction is -1 for the upper button and 1 for the lower. Both lie right of the rows: the list
// starts at 14 and its cleared area is 224 wide, so it ends at 238, short of 254, and redrawing
// the list does not wipe them.
plat::Point FormationUnitList::scroll_button(int direction) const
{
    return {st.x + 254, st.y + (direction < 0 ? 24 : 275)};
}

void FormationUnitList::draw_list()
{
    erase_to_background(d, st.list_x, st.list_y, 224, 288, 1);
    for (int r = 0; r < spec.rows; ++r) {
        const int u = entry_of_row(r);
        if (u != NO_UNIT)
            draw_unit_list_row(s, st.list_x, st.list_y + spec.row_height * r, u, LIST_FORMATION_UNITS);
    }
}

void FormationUnitList::draw_panel()
{
    draw_dialog_frame(s, "", st.x, st.y, st.w, st.h, 0, 0, 1);
    const plat::Rect name = name_rect(), scope = scope_rect();
    if (has_formation()) {
        const formation_record& f = w.formations[w.current_force][w.current_formation];
        draw_text_button(d, name.left, name.top, 0, std::string(display_unit_name(field_text(f.name))), 1, 1);
        // Only scopes 0 to 3 have a name; a larger value shows a question mark instead of reading
        // past the names.
        draw_text_button(d, scope.left, scope.top, 0, f.support_scope < 4 ? support_scope_names[f.support_scope] : "?",
                         1, 1);
    } else {
        draw_normal_text_centred(d, "no formation", name.left + ROW_CELL_WIDTH / 2, name.top + 4, 1);
    }
    for (int i = 0; i < count_; ++i) {
        const plat::Point p = button_origin(i);
        // The same test decides in click_formation_panel whether a press counts, so a blank button
        // is also a dead one.
        if (can_press(i))
            draw_standard_button(d, p.x, p.y, table_[i].icon, 1, 1);
        else
            draw_blank_button(d, p.x, p.y, 1, 1);
    }
    for (const int dir : {-1, 1}) {
        const plat::Point p = scroll_button(dir);
        if (has_formation())
            draw_standard_button(d, p.x, p.y, dir < 0 ? 10 : 11, 1, 1);
        else
            draw_blank_button(d, p.x, p.y, 1, 1);
    }
    draw_list();
}

// While the button is held, the callback redraws and presents only the rows and not the whole
// panel. The top is stored once, after the hold has ended; without that the next list object would
// jump back to the old position.
void FormationUnitList::scroll_members(int direction)
{
    press_and_hold_scroll(s, st.first_row, 0, st.max_first_row, direction, spec.hold, scroll_button(direction), [&] {
        draw_list();
        present_list();
    });
    store_top();
}

// ---------------------------------------------------------------------------
// Rows and texts
// ---------------------------------------------------------------------------
void draw_unit_list_row(Shell& s, int x, int y, int unit, int list_mode)
{
    World& w = *s.world;
    Display& d = *s.display;
    if (!is_unit_defined(w, unit))
        return;
    const unit_record& u = w.units[unit];
    const bool divided = u.status == UNIT_STATUS_DIVIDED;
    const bool own = is_own_parent(w, unit);
    const std::string name(display_unit_name(field_text(u.name)));
    // Only an undivided unit that is its own parent gets a button, which is drawn pressed when it
    // is the current unit. Other units show their name as text centred on 68, half the cell's 136.
    if (own && !divided)
        draw_text_button(d, x, y, 0, name, unit == w.current_unit ? 1 : 0, 1);
    else
        draw_normal_text_centred(d, name, x + 68, y + 4, 1);
    if (list_mode == LIST_FORCE_UNITS) {
        if (divided) {
            draw_normal_text_centred(d, "Divided", x + 204, y + 4, 1);
            return;
        }
        // The force comes from the unit's own index and not from current_force, since formation
        // numbers count within one force and the name must be looked up in the unit's own.
        const int force = unit / UNITS_PER_FORCE;
        const int n = get_unit_formation(w, unit);
        if (n == NO_FORMATION) {
            draw_text_button(d, x + ROW_CELL_WIDTH, y, 0, "[unassigned]", 0, 1);
            return;
        }
        const std::string formation(display_unit_name(field_text(w.formations[force][n].name)));
        if (own)
            draw_text_button(d, x + ROW_CELL_WIDTH, y, 0, formation, 0, 1);
        else
            draw_normal_text_centred(d, formation, x + 204, y + 4, 1);
        return;
    }
    if (divided) {
        draw_normal_text(d, "Divided", x + 144, y + 4, 1);
        return;
    }
    const int attack = get_unit_rating(w, unit, STRENGTH_ATTACK), defence = get_unit_rating(w, unit, STRENGTH_DEFENSE);
    const int movement = get_unit_movement_allowance(w, unit, 2);
    // Reads attack, defence, movement, so a unit with 4, 6 and 12 shows 4-6-12. The help line
    // built by unit_row_text uses another order. The text starts 8 pixels past the name cell: 136
    // + 8 = 144.
    draw_normal_text(d, std::string(format_text("%d-%d-%d", attack, defence, movement)), x + 144, y + 4, 1);
}

// Help line for a unit, empty for an unused slot. The three numbers are attack, anti-air and
// defence, with movement named separately.
std::string unit_row_text(World& w, int unit)
{
    if (!is_unit_defined(w, unit))
        return "";
    const text132 name = display_unit_name(field_text(w.units[unit].name));
    // High and low anti-air are added into one figure: 3 and 5 show as 8.
    const int anti_air = get_unit_rating(w, unit, STRENGTH_HIGH_AA) + get_unit_rating(w, unit, STRENGTH_LOW_AA);
    return std::string(format_text("%s, %s %d, %d-%d-%d.", name.c_str(), "Movement:",
                                   get_unit_movement_allowance(w, unit, 2), get_unit_rating(w, unit, STRENGTH_ATTACK),
                                   anti_air, get_unit_rating(w, unit, STRENGTH_DEFENSE)));
}

// Forces are numbered from 1 for the player, so index 0 reads "Force #1 - name." An index outside
// the forces gives an empty text.
std::string get_force_label(const World& w, int force)
{
    if (!is_in_range(force, 0, FORCE_COUNT - 1))
        return "";
    const std::string_view name = field_text(w.forces[force].name);
    // The name is a view that need not end in a null character, so its length is passed along with
    // the pointer.
    return std::string(format_text("%s%d - %.*s.", "Force #", force + 1, int(name.size()), name.data()));
}

// ---------------------------------------------------------------------------
// Prompts and the category picker
// ---------------------------------------------------------------------------
void prompt_formation_value(Shell& s, int formation, int field)
{
    World& w = *s.world;
    // Field 2 is supply and 3 is proficiency; another field, or a formation out of range, is
    // ignored before anything is indexed or asked.
    if (!is_in_range(formation, 0, FORMATIONS_PER_FORCE - 1) || (field != 2 && field != 3))
        return;
    const formation_record& f = w.formations[w.current_force][formation];
    const text132 name = display_unit_name(field_text(f.name));
    const std::string title(format_text("%s - %s", name.c_str(), field == 2 ? "supply" : "proficiency"));
    const int value = ask_number(title, "Please enter a number using the keyboard.",
                                 field == 2 ? f.supply : f.proficiency, formation_value_range(field));
    // The panel is redrawn only when the command reports success. It is redrawn without a reset,
    // so the member list keeps its position.
    if (set_formation_value(w, w.current_force, formation, field, value))
        redraw_list_panel(s, false);
}

// Collects the equipment entries flagged as headers, offers one button for each and scrolls the
// weapon list to the chosen one. The box grows with their number: five headers give a height of 28
// + 19 * 5 = 123.
void pick_system_category(Shell& s)
{
    std::vector<int> headers;
    for (int t = 0; t < EQUIPMENT_TYPE_COUNT; ++t)
        if (equipment_types[t].flags & EQUIPMENT_FLAG_HEADER)
            headers.push_back(t);
    const std::optional<int> choice = run_button_box(
        s, {"Available System Categories",
            "Click on a button to jump to a system category.",
            {263, 28 + 19 * int(headers.size())},
            int(headers.size()),
            [](int i) { return plat::Rect::xywh(8, 19 + 19 * i, EQUIPMENT_ROW_WIDTH, EQUIPMENT_ROW_HEIGHT); },
            [&headers](Display& dd, int i, int x, int y) {
                draw_wide_button(dd, x, y, 0, 1);
                draw_normal_text(dd, system_name(headers[size_t(i)]), x + 55, y + 5, 1);
            },
            {},
            false});
    // No choice means the box was left without picking, and the list stays where it was.
    if (!choice)
        return;
    // The limit keeps all 15 rows filled. A header among the last 14 entries therefore appears
    // further down the panel and not in its first row.
    state().list_top = clamp_int(headers[size_t(*choice)], 0, EQUIPMENT_TYPE_COUNT - 15);
    redraw_list_panel(s, false);
}

// ---------------------------------------------------------------------------
// The weapon panel
// ---------------------------------------------------------------------------
namespace {

// The first row holding a valid system whose cell is under the mouse; -1 for none.
int weapon_row_under_mouse(const WeaponList& list, const Display& d)
{
    for (int r = 0; r < 15; ++r) {
        const int t = list.entry_of_row(r);
        const plat::Rect row = list.row_rect(r);
        if (is_equipment_type_valid(t) &&
            is_mouse_in_rect(d, row.left, row.top, EQUIPMENT_ROW_WIDTH, EQUIPMENT_ROW_HEIGHT))
            return t;
    }
    return -1;
}

// Asks for a number and gives the current unit that many of the system. Whether the assignment is
// allowed is checked before the prompt, so that a refusal comes before the player has typed
// anything.
void assign_from_list(Shell& s, int type)
{
    World& w = *s.world;
    const int unit = w.current_unit;
    const EditResult allowed = check_equipment_assignment(w, unit, type);
    if (!allowed) {
        show_edit_refusal(allowed);
        return;
    }
    // The prompt starts with the count the unit already has of this type, or 0 if no slot holds
    // it, so the number typed is the new total and not an addition.
    int current = 0;
    for (const equipment_slot& slot : w.units[unit].equipment)
        if (slot.type == uint32_t(type))
            current = int(slot.count);
    const int count = ask_number(system_name(type) + " : how many?", "Please enter a number using the keyboard.",
                                 current, {0, EQUIPMENT_COUNT_MAX});
    show_command_result(s, assign_equipment_to_unit(w, unit, type, count));
}

// Tries the buttons, then the system rows, then the panel as a whole, and returns 1 once something
// has used the click. The order matters: the last test covers the entire panel and would swallow
// the others if it came first.
int click_weapon_panel(Shell& s)
{
    Display& d = *s.display;
    WeaponList list(s);
    for (int i = 0; i < list.button_count(); ++i)
        if (press_list_button(s, list, i))
            return 1;
    for (int r = 0; r < 15; ++r) {
        const int t = list.entry_of_row(r);
        const plat::Rect row = list.row_rect(r);
        // A row without a valid system is passed over, so a click on it falls through to the
        // category picker below.
        if (!is_equipment_type_valid(t) ||
            !track_button_press(d, row.left, row.top, EQUIPMENT_ROW_WIDTH, EQUIPMENT_ROW_HEIGHT, 1))
            continue;
        if (s.right_button_pressed)
            show_weapon_system_info(s, t);
        else
            assign_from_list(s, t);
        refresh_status_lines(s);
        return 1;
    }
    if (!list_panel_rect(s).contains(d.mouse_position))
        return 0;
    pick_system_category(s);
    return 1;
}

// Starts with the panel's general texts and lets more exact hits replace them: a button changes
// only the help, a system row both help and message.
void weapon_panel_help(Shell& s, std::string& help, std::string& message)
{
    const WeaponList list(s);
    help = "Click to select a system category.";
    message = "This is the weapon control panel.";
    if (const int b = list.button_under_mouse(); b >= 0)
        help = list.button(b).help;
    if (const int t = weapon_row_under_mouse(list, *s.display); t >= 0) {
        help = "Left click to assign, right click for information.";
        message = system_name(t) + ", " + std::string(field_text(equipment_types[t].origin)) + ".";
    }
}

// ---------------------------------------------------------------------------
// The force panel
// ---------------------------------------------------------------------------

// A row's unit that the panel acts on (in use and its own parent), or 4000.
int force_row_unit(const ForceUnitList& list, int row, const World& w)
{
    const int u = list.entry_of_row(row);
    return is_unit_defined(w, u) && is_own_parent(w, u) ? u : NO_UNIT;
}

bool can_cut_formation(const World& w, int force, int n)
{
    // The test for NO_FORMATION comes first because is_formation_undivided needs a real formation
    // number.
    return n != NO_FORMATION && is_formation_undivided(w, force, n);
}

// The answers count the buttons from 1 in the order given. Anything but 1 to 3, Cancel included,
// changes nothing.
void force_data_box(Shell& s)
{
    World& w = *s.world;
    const int force = w.current_force;
    const force_record& f = w.forces[force];
    switch (decisions().show_message_box("Force Data", "Which item|do you wish|to modify?", "Flag", "Proficiency",
                                         "Supply Level", "Cancel")) {
    case 1:
        pick_force_flag_command(s);
        // Only the flag is visible on the panel and needs a redraw here. Proficiency and supply
        // appear in the help message alone, which reads them afresh each time.
        redraw_list_panel(s, false);
        return;
    case 2: {
        const int v = ask_number("Proficiency", "Please enter a force proficiency (1-100).", f.proficiency,
                                 force_value_range(FORCE_VALUE_PROFICIENCY));
        set_force_value(w, force, FORCE_VALUE_PROFICIENCY, v);
        return;
    }
    case 3: {
        const int v = ask_number("Supply Level", "Please enter a force supply level (1-100).", f.supply,
                                 force_value_range(FORCE_VALUE_SUPPLY));
        set_force_value(w, force, FORCE_VALUE_SUPPLY, v);
        return;
    }
    default: return;
    }
}

// The cell and the mouse button choose the command. Name cell: left selects, right cuts or pastes
// the unit. Formation cell: left assigns or unassigns, right pastes or cuts a formation.
// force_panel_help describes the same choices and must be kept in line with this.
void press_force_row(Shell& s, int unit, bool formation_cell)
{
    World& w = *s.world;
    // One of the unit and formation commands, then both panels again.
    const auto run = [&s](auto command, auto... args) {
        command(s, args...);
        redraw_force_editor_panels(s);
    };
    const int n = get_unit_formation(w, unit);
    if (!formation_cell) {
        if (!s.right_button_pressed) {
            w.current_unit = unit;
            // The formation follows the selected unit and becomes NO_FORMATION for an unassigned
            // one. The equipment list goes back to its top, since the old position belonged to
            // another unit.
            w.current_formation = n;
            state().equipment_list_top = 0;
            redraw_force_editor_panels(s);
        } else {
            run(cut_or_paste_unit_command, unit);
        }
    } else if (s.right_button_pressed) {
        // A formation on the clipboard takes precedence: a right click then pastes, even where the
        // formation under the mouse could be cut. With an empty clipboard and a formation that may
        // not be cut, the right click does nothing.
        if (state().formation_clipboard != NO_FORMATION)
            run(paste_formation_of_row, n, unit);
        else if (can_cut_formation(w, w.current_force, n))
            run(cut_formation_of_row, n);
    } else if (n != NO_FORMATION) {
        run(unassign_unit_command, unit);
    } else {
        run(assign_unit_command, unit);
    }
}

int click_force_panel(Shell& s)
{
    Display& d = *s.display;
    World& w = *s.world;
    ForceUnitList list(s);
    const plat::Rect flag = list.flag_rect();
    if (track_button_press(d, flag.left, flag.top, flag.width(), flag.height(), 0)) {
        force_data_box(s);
        return 1;
    }
    // Starts at 1 because button 0 is the flag, which was tracked just above and has no case in
    // run_mode_action.
    for (int i = 1; i < list.button_count(); ++i)
        if (press_list_button(s, list, i))
            return 1;
    const plat::Rect name = list.force_name_rect();
    if (!s.right_button_pressed && track_button_press(d, name.left, name.top, name.width(), name.height(), 1)) {
        const int force = w.current_force;
        const std::string typed = ask_name("Force Name", "Please type a new force name", field_text(w.forces[force].name));
        show_command_result(s, rename_force(w, force, typed));
        refresh_status_lines(s);
        return 1;
    }
    for (int r = 0; r < 17; ++r) {
        const int u = force_row_unit(list, r, w);
        // Unused slots and units that are not their own parent do not react to clicks at all.
        if (u == NO_UNIT)
            continue;
        const plat::Rect row = list.row_rect(r);
        for (const bool formation_cell : {false, true}) {
            // The second cell starts one cell width further right, so an x of 100 in the row hits
            // the name and an x of 150 the formation.
            const int x = row.left + (formation_cell ? ROW_CELL_WIDTH : 0);
            if (!track_button_press(d, x, row.top, ROW_CELL_WIDTH, ROW_CELL_HEIGHT, 1))
                continue;
            press_force_row(s, u, formation_cell);
            refresh_status_lines(s);
            return 1;
        }
    }
    return 0;
}

// The tests run from general to particular, and each hit overwrites what an earlier one wrote.
// With the mouse over none of them, the help stays empty and the panel's own message remains.
void force_panel_help(Shell& s, std::string& help, std::string& message)
{
    World& w = *s.world;
    const Display& d = *s.display;
    const ForceUnitList list(s);
    help = "";
    message = "This is the force control panel.";
    const int b = list.button_under_mouse();
    if (b >= 0)
        help = list.button(b).help;
    if (b == 0) {
        const force_record& f = w.forces[w.current_force];
        const std::string_view name = field_text(f.name);
        message = std::string(format_text("%.*s - %s:%d, %s:%d.", int(name.size()), name.data(), "Proficiency",
                                          f.proficiency, "Supply Level", f.supply));
    }
    if (list.force_name_rect().contains(d.mouse_position)) {
        help = "Left click to change name.";
        message = get_force_label(w, w.current_force);
    }
    for (int r = 0; r < 17; ++r) {
        const int u = force_row_unit(list, r, w);
        if (u == NO_UNIT)
            continue;
        const plat::Rect row = list.row_rect(r);
        if (is_mouse_in_rect(d, row.left, row.top, ROW_CELL_WIDTH, ROW_CELL_HEIGHT)) {
            // Says paste or cut according to unit_paste_pending, since the right click on a name
            // runs one command for both.
            help = state().unit_paste_pending ? "Left click to select unit, right click to paste."
                                              : "Left click to select unit, right click to cut.";
            message = unit_row_text(w, u);
        } else if (is_mouse_in_rect(d, row.left + ROW_CELL_WIDTH, row.top, ROW_CELL_WIDTH, ROW_CELL_HEIGHT)) {
            const int n = get_unit_formation(w, u);
            if (n == NO_FORMATION)
                help = "Left click to assign unit.";
            else if (state().formation_clipboard != NO_FORMATION)
                help = "Left click to unassign unit, right click to paste formation.";
            else if (can_cut_formation(w, w.current_force, n))
                help = "Left click to unassign unit, right click to cut formation.";
            else
                help = "Left click to unassign unit. (Formation may not be cut)";
            message = std::string(get_unit_full_name(w, u));
        }
    }
}

// ---------------------------------------------------------------------------
// The formation panel
// ---------------------------------------------------------------------------

// The member row under the mouse whose slot holds a unit in use of the force; -1 for none.
int member_row_under_mouse(const FormationUnitList& list, const World& w, const Display& d)
{
    for (int r = 0; r < 16; ++r) {
        const int u = list.entry_of_row(r);
        const plat::Rect row = list.row_rect(r);
        if (is_unit_defined(w, u) && get_unit_side(u) == w.current_force &&
            is_mouse_in_rect(d, row.left, row.top, ROW_CELL_WIDTH, ROW_CELL_HEIGHT))
            return r;
    }
    return -1;
}

int click_formation_panel(Shell& s)
{
    Display& d = *s.display;
    World& w = *s.world;
    FormationUnitList list(s);
    // Read once, before any button can change the current formation. It protects the scroll
    // buttons and everything below that indexes the formation.
    const bool formation = list.has_formation();
    for (const int dir : {-1, 1}) {
        const plat::Point p = list.scroll_button(dir);
        if (!formation || !track_button_press(d, p.x, p.y, 25, 25, 0))
            continue;
        play_click(s);
        list.scroll_members(dir);
        refresh_status_lines(s);
        return 1;
    }
    for (int i = 0; i < list.button_count(); ++i) {
        const plat::Point p = list.button_origin(i);
        // can_press is asked before the press is tracked, so a blank button neither reacts nor
        // uses up the click.
        if (!list.can_press(i) || !track_button_press(d, p.x, p.y, 25, 25, 1))
            continue;
        // Unlike the scroll buttons above, each button of this row drops the pending undo,
        // including the two that only open a prompt.
        w.undo_available = 0;
        const PanelAction a = list.button(i).action;
        switch (a) {
        case PanelAction::previous_formation: step_current_formation(s, -1); break;
        case PanelAction::next_formation: step_current_formation(s, 1); break;
        case PanelAction::formation_proficiency: prompt_formation_value(s, w.current_formation, 3); break;
        case PanelAction::formation_supply: prompt_formation_value(s, w.current_formation, 2); break;
        // A mode action may replace this panel or leave the editor, so the function returns at
        // once without refreshing the status lines here.
        default: run_mode_action(s, a); return 1;
        }
        refresh_status_lines(s);
        return 1;
    }
    // From here on the current formation is used as an index, so without one the click is reported
    // as unused.
    if (!formation)
        return 0;
    const plat::Rect name = list.name_rect();
    if (track_button_press(d, name.left, name.top, name.width(), name.height(), 1)) {
        if (s.right_button_pressed) {
            // The opener may be unset; a right click on the name then opens nothing but still
            // counts as handled.
            if (formation_report_opener())
                formation_report_opener()(s, w.current_force, w.current_formation);
        } else {
            const formation_record& f = w.formations[w.current_force][w.current_formation];
            const std::string typed = ask_name("Formation Name", "Please type a new formation name", field_text(f.name));
            show_command_result(s, rename_formation(w, w.current_force, w.current_formation, typed));
        }
        refresh_status_lines(s);
        return 1;
    }
    const plat::Rect scope = list.scope_rect();
    if (track_button_press(d, scope.left, scope.top, scope.width(), scope.height(), 1)) {
        show_command_result(s, cycle_support_scope(w, w.current_force, w.current_formation));
        return 1;
    }
    const int r = member_row_under_mouse(list, w, d);
    if (r >= 0) {
        const plat::Rect row = list.row_rect(r);
        // The result is not needed, as the row under the mouse is already known; the call is made
        // for the press itself.
        track_button_press(d, row.left, row.top, ROW_CELL_WIDTH, ROW_CELL_HEIGHT, 1);
        // current_formation stays as it is, because the rows are the members of that very
        // formation.
        w.current_unit = list.entry_of_row(r);
        state().equipment_list_top = 0;
        redraw_force_editor_panels(s);
        return 1;
    }
    return 0;
}

void formation_panel_help(Shell& s, std::string& help, std::string& message)
{
    World& w = *s.world;
    const Display& d = *s.display;
    const FormationUnitList list(s);
    help = "";
    message = "This is the formation control panel.";
    const int b = list.button_under_mouse();
    // Buttons that cannot be pressed give no help. The test also protects the lookup of the
    // formation below, since the proficiency and supply buttons pass it only when there is one.
    if (b >= 0 && list.can_press(b)) {
        const PanelAction a = list.button(b).action;
        if (a == PanelAction::formation_proficiency || a == PanelAction::formation_supply) {
            const formation_record& f = w.formations[w.current_force][w.current_formation];
            const text132 name = display_unit_name(field_text(f.name));
            const bool supply = a == PanelAction::formation_supply;
            // These two buttons have empty help in the table because the text carries the present
            // value. A formation called Alpha with a supply of 80 gives "Alpha supply : 80%. Click
            // to change."
            help = std::string(format_text(" %s %s : %d%%. %s", name.c_str(), supply ? "supply" : "proficiency",
                                           supply ? f.supply : f.proficiency, "Click to change."));
        } else {
            help = list.button(b).help;
        }
    }
    if (!list.has_formation())
        return;
    for (const int dir : {-1, 1}) {
        const plat::Point p = list.scroll_button(dir);
        if (is_mouse_in_rect(d, p.x, p.y, 25, 25))
            help = formation_scroll_help[dir < 0 ? 0 : 1];
    }
    const int r = member_row_under_mouse(list, w, d);
    // Stricter than the row search, which accepts any slot in use: a unit that is not alive gets
    // no help text.
    if (r >= 0 && is_unit_alive(w, list.entry_of_row(r), 0)) {
        help = "Left click to select unit, right click for info.";
        message = unit_row_text(w, list.entry_of_row(r));
    }
    if (list.name_rect().contains(d.mouse_position))
        help = "Left click to change name.";
    if (list.scope_rect().contains(d.mouse_position))
        help = "Left click to change formation support scope.";
}

}  // namespace

// ---------------------------------------------------------------------------
// The panel of the mode
// ---------------------------------------------------------------------------
void draw_list_panel(Shell& s, bool reset)
{
    World& w = *s.world;
    ForceEditorState& st = state();
    switch (st.list_mode) {
    case LIST_WEAPONS: {
        if (reset)
            st.list_top = 0;
        WeaponList(s).draw_panel();
        return;
    }
    case LIST_FORCE_UNITS: {
        const int lo = force_first(w);
        // Puts the current unit in the middle of the 17 rows, with eight above it: offset 20 gives
        // a top of 12. Near the start of the force the top stops at the first unit. At the other
        // end at least the last eight slots stay in view.
        if (reset)
            st.list_top = clamp_int(w.current_unit - 8, lo, lo + UNITS_PER_FORCE - 8);
        ForceUnitList(s).draw_panel();
        return;
    }
    default: {
        if (reset)
            st.formation_list_top = 0;
        FormationUnitList(s).draw_panel();
        return;
    }
    }
}

// Returns 1 when the panel used the click and 0 when it hit nothing. As in the other two
// dispatchers, a mode that is neither weapons nor force units is treated as the formation list.
int click_list_panel(Shell& s)
{
    switch (state().list_mode) {
    case LIST_WEAPONS: return click_weapon_panel(s);
    case LIST_FORCE_UNITS: return click_force_panel(s);
    default: return click_formation_panel(s);
    }
}

void get_list_panel_help(Shell& s, std::string& help, std::string& message)
{
    // With the mouse elsewhere both texts are left untouched, so what the caller has already put
    // there stays.
    if (!list_panel_rect(s).contains(s.display->mouse_position))
        return;
    switch (state().list_mode) {
    case LIST_WEAPONS: weapon_panel_help(s, help, message); return;
    case LIST_FORCE_UNITS: force_panel_help(s, help, message); return;
    default: formation_panel_help(s, help, message); return;
    }
}
