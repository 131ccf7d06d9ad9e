/*
 * Lists the equipment types held by the current force beside their figures from the replacement
 * table. The program mode, asked through in_play, splits the behaviour: in play build_list counts
 * systems on the map into in_theater_ and the cells are read-only, while elsewhere it refreshes
 * the assigned totals in the world and four columns become buttons. A press on such a button asks
 * for a number, hands it to set_replacement_value and redraws the row. The command at the end
 * changes the rates of the whole table first and then opens the same screen.
 */
#include "screens/replacements_screen.h"

#include "screens/report_edits.h"
#include "screens/weapon_system_info.h"
#include "shell/buttons.h"
#include "shell/hit_test.h"
#include "shell/interface_bitmaps.h"
#include "shell/message_box.h"
#include "shell/modal.h"
#include "shell/present.h"
#include "shell/text.h"
#include "world/calendar.h"
#include "world/helpers.h"
#include "world/oob.h"

namespace {

// The column number ties these captions to PROMPTS, value_cell, value_text and the column passed
// to set_replacement_value, so a change of order has to be made in all of them.
constexpr int COLUMNS = 5;
constexpr const char* CAPTIONS[COLUMNS] = {"On Hand", "Rate", "Begin", "End", "Assigned"};

bool in_play() { return game_settings().program_mode == PROGRAM_MODE_GAME; }

std::string type_name(int type) { return std::string(field_text(equipment_types[type].name)); }

ListScreenSpec replacements_spec()
{
    ListScreenSpec spec;
    spec.capacity = EQUIPMENT_TYPE_COUNT;
    // One past the last type index, because 0 is a real type and would make an empty row look like
    // an entry.
    spec.empty_entry = EQUIPMENT_TYPE_COUNT;
    spec.rows = 15;
    spec.row_height = 19;
    spec.row_width = 576;
    spec.hold = {15, 5};
    spec.list_offset = {16, 42};
    // Starts one 19-pixel line above the rows to take in the headings and ends at -19 + 304 = 285,
    // the bottom of 15 rows of 19 pixels.
    spec.scrolling_rect = plat::Rect::xywh(0, -19, 576, 304);
    return spec;
}

// Adds the systems of the force's units (on the map or anywhere) into `out`.
template <class Add>
void for_each_held_system(const World& w, int force, int on_map_only, Add&& add)
{
    if (!is_in_range(force, 0, FORCE_COUNT - 1))
        return;
    for (int unit = first_unit_of_force(force); unit < first_unit_of_force(force) + UNITS_PER_FORCE; ++unit) {
        if (!is_unit_alive(w, unit, on_map_only))
            continue;
        // The type is compared as unsigned before it becomes an int, so a huge value can't turn
        // into a negative index. `add` runs once per slot, so it may get the same type many times
        // and has to accumulate.
        for (const equipment_slot& e : w.units[unit].equipment)
            if (e.type < uint32_t(EQUIPMENT_TYPE_COUNT) && is_equipment_type_valid(int(e.type)))
                add(int(e.type), e.count);
    }
}

struct ColumnPrompt {
    const char* help;
    const char* prompt;
};
// Covers columns 0 to 3; the fifth, "Assigned", is computed and can't be edited.
constexpr ColumnPrompt PROMPTS[4] = {
    {"Click here to change the number of \"on hand\" systems.", "Please enter the number of \"on hand\" systems."},
    {"Click here to change the replacement rate for the system.", "Please enter a replacement rate."},
    {"Click here to change the start turn for the replacement.", "Please enter a start turn for the replacement."},
    {"Click here to change the final turn for the replacement.", "Please enter a final turn for the replacement."},
};

}  // namespace

std::array<int, EQUIPMENT_TYPE_COUNT> count_systems_in_theater(const World& w, int force)
{
    std::array<int, EQUIPMENT_TYPE_COUNT> counts{};
    for_each_held_system(w, force, 1, [&](int type, uint32_t n) {
        // Adds in 64 bits and stops at INT32_MAX instead of wrapping: 2147483000 plus 1000 gives
        // 2147483647.
        counts[size_t(type)] = int(std::min<int64_t>(int64_t(counts[size_t(type)]) + n, INT32_MAX));
    });
    return counts;
}

ReplacementsScreen::ReplacementsScreen(Shell& shell) : ListScreen(shell, replacements_spec()) {}

std::vector<ListButton> ReplacementsScreen::buttons() const
{
    std::vector<ListButton> b = {
        {10, ListButtonRole::scroll_up, "Click here to scroll equipment list up.",
         "This is the equipment list up scroll button."},
        {11, ListButtonRole::scroll_down, "Click here to scroll equipment list down.",
         "This is the equipment list down scroll button."},
        {0, ListButtonRole::exit, "Click here to exit replacements.", "This is the exit button."},
    };
    // Switching sides is offered only outside play, so a player's view stays on the current force.
    if (!in_play())
        b.push_back({12, ListButtonRole::action, "Click here to switch sides.", "This is the switch sides button."});
    return b;
}

void ReplacementsScreen::build_list()
{
    clear_entries();
    // Outside play this writes the `assigned` field of both forces in the world, which value_text
    // then reads. In play the table is left alone and the counts stay in the screen.
    if (in_play())
        in_theater_ = count_systems_in_theater(w, w.current_force);
    else
        sum_assigned_systems(w);
    std::array<bool, EQUIPMENT_TYPE_COUNT> held{};
    // Units off the map count here, unlike in count_systems_in_theater, so in play a type held
    // only by units still to arrive is listed with 0 in the last column.
    for_each_held_system(w, w.current_force, 0, [&](int type, uint32_t) { held[size_t(type)] = true; });
    // Walking the flags by type lists each type once, in index order, however many units hold it.
    for (int type = 0; type < EQUIPMENT_TYPE_COUNT; ++type)
        if (held[size_t(type)])
            append_entry(type);
    st.max_first_row = list_max_first_row(st.entry_count, spec.rows, spec.capacity);
}

// Columns are 64 pixels apart and cells 55 wide, leaving a gap of 9. Column 2 of row 3 starts 256
// + 128 = 384 right of and 57 below the list's corner.
plat::Rect ReplacementsScreen::value_cell(int row, int column) const
{
    return plat::Rect::xywh(st.list_x + 256 + 64 * column, st.list_y + spec.row_height * row, 55, 19);
}

std::string ReplacementsScreen::value_text(int type, int column) const
{
    if (!is_equipment_type_valid(type) || !is_in_range(w.current_force, 0, FORCE_COUNT - 1))
        return "?";
    const replacement_entry& r = w.replacements[w.current_force][type];
    // Stored turns count from 0 and are shown one higher; the sum is 64-bit so the largest value
    // can't overflow. In play, with last_turn 20, a stored 20 reads "21" and a stored 21 reads
    // "--".
    const auto turn = [&](int t) {
        return in_play() && t > w.calendar.last_turn ? std::string("--") : std::to_string(int64_t(t) + 1);
    };
    switch (column) {
    case 0: return std::to_string(r.on_hand);
    case 1: return std::to_string(r.rate);
    case 2: return turn(r.begin_turn);
    case 3: return turn(r.end_turn);
    default: return std::to_string(in_play() ? in_theater_[size_t(type)] : r.assigned);
    }
}

void ReplacementsScreen::draw_list()
{
    if (load_panel_picture(d, "replacements", 0) && d.panel_picture)
        copy_bitmap_to_back_buffer(d, st.x + 10, st.list_y - 21, 592, 312, *d.panel_picture, 0, 0, 1);
    else
        erase_to_background(d, st.list_x, st.list_y - 19, 576, 304, 1);
    draw_bold_text(d, "Available Systems", st.list_x, st.list_y - 19, 1);
    // 283 is the first cell's left edge, 256, plus 27, the same centre draw_row uses for the
    // values.
    for (int c = 0; c < COLUMNS; ++c)
        draw_bold_text_centred(d, CAPTIONS[c], st.list_x + 283 + 64 * c, st.list_y - 19, 1);
    for (int r = 0; r < spec.rows; ++r)
        draw_row(r);
}

void ReplacementsScreen::draw_row(int row)
{
    const int type = entry_of_row(row);
    if (!is_equipment_type_valid(type))
        return;
    const int y = row_rect(row).top;
    draw_equipment_row(d, st.list_x, y, type, EQUIPMENT_ROW_NAME_ONLY, EQUIPMENT_ROW_NAME_ONLY);
    for (int c = 0; c < COLUMNS; ++c) {
        const plat::Rect cell = value_cell(row, c);
        if (!in_play() && c < 4)
            draw_wide_button(d, cell.left, cell.top, 0, 1);
        draw_normal_text_centred(d, value_text(type, c), cell.left + 27, y + 5, 1);
    }
}

bool ReplacementsScreen::row_hover(StatusTexts& t) const
{
    const int r = row_under_mouse();
    const int type = entry_of_row(r);
    if (!is_equipment_type_valid(type))
        return false;
    const std::string name = type_name(type);
    const plat::Rect row = row_rect(r);
    t.cursor = plat::CursorId::finger;
    if (is_mouse_in_rect(d, row.left, row.top, EQUIPMENT_ROW_WIDTH, EQUIPMENT_ROW_HEIGHT)) {
        t.help = "Click here for weapon system information.";
        t.message = name;
        return true;
    }
    // In play the value cells don't react, so only the equipment name gives help.
    if (in_play())
        return false;
    const replacement_entry& e = w.replacements[w.current_force][type];
    for (int c = 0; c < COLUMNS; ++c) {
        const plat::Rect cell = value_cell(r, c);
        if (!cell.contains(d.mouse_position))
            continue;
        t.message = name;
        if (c < 4) {
            t.help = PROMPTS[c].help;
            // The turn columns add the calendar date of the stored turn to the name, as the cell
            // itself shows just a number.
            if (c >= 2)
                t.message =
                    std::string(format_text("%s - %s %s.", name.c_str(), c == 2 ? "Begins" : "Ends",
                                            get_turn_date_text(w, c == 2 ? e.begin_turn : e.end_turn, 1).c_str()));
        } else {
            t.help = "This is the number of systems currently assigned to the force.";
        }
        return true;
    }
    return false;
}

bool ReplacementsScreen::press_row()
{
    // Tries the visible rows from the top, name before cells, and stops at the first press taken.
    // Returning true reports the press as handled, even if the prompt is then cancelled.
    for (int r = 0; r < spec.rows; ++r) {
        const int type = entry_of_row(r);
        if (!is_equipment_type_valid(type))
            continue;
        const plat::Rect row = row_rect(r);
        if (track_button_press(d, row.left, row.top, EQUIPMENT_ROW_WIDTH, EQUIPMENT_ROW_HEIGHT, 1)) {
            show_weapon_system_info(s, type);
            return true;
        }
        if (in_play())
            continue;
        for (int c = 0; c < 4; ++c) {
            const plat::Rect cell = value_cell(r, c);
            if (!track_button_press(d, cell.left, cell.top, cell.width(), cell.height(), 1))
                continue;
            const replacement_entry& e = w.replacements[w.current_force][type];
            // Turns are offered counting from 1, matching the prompt's range of 1 to 1000, and
            // set_replacement_value takes the 1 off again: a stored 4 is offered as 5.
            const int initial = c == 0 ? e.on_hand : c == 1 ? e.rate : (c == 2 ? e.begin_turn : e.end_turn) + 1;
            const NumberAnswer a =
                prompt_for_number(s, std::string(format_text("%s - %s", type_name(type).c_str(), CAPTIONS[c])),
                                  PROMPTS[c].prompt, initial, c < 2 ? 0 : 1, c < 2 ? 99999 : 1000);
            // The modal loop may have ended while the prompt was open; then nothing is stored or
            // drawn.
            if (a.aborted || !s.modal_loop_active)
                return true;
            set_replacement_value(w, w.current_force, type, c, a.value);
            draw_row(r);
            present_list();
            return true;
        }
    }
    return false;
}

void ReplacementsScreen::press_action(int /*button*/)
{
    // The force changes before the refresh, and the hover comes last so that its texts fit the row
    // now under the mouse.
    w.current_force = w.current_force == 0 ? 1 : 0;
    refresh(true);
    update_hover();
}

void show_inventory_and_replacements(Shell& s)
{
    if (!s.world || !s.display)
        return;
    ReplacementsScreen screen(s);
    screen.show();
}

void set_default_replacement_rates_command(Shell& s, int percent)
{
    if (!s.world || !s.display)
        return;
    // The percent sign is in an argument, not in the format, where it would be read as a
    // conversion. For 2 the text is "Set replacements| at 2%| level?".
    const std::string text = std::string(format_text("%s%d%s", "Set replacements| at ", percent, "%| level?"));
    if (show_message_box(s, "REPLACEMENTS", text, "Yes", "No") != 1)
        return;
    // A refused change opens no screen.
    if (set_default_replacement_rates(*s.world, percent))
        show_inventory_and_replacements(s);
}
