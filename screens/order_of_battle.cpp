/*
 * Lists the units of the current force with their formation and location, as a ListScreen whose
 * rows and buttons depend on the program mode. In play, units come in formation order and pressing
 * a name picks the unit; otherwise they come in record order, rows take no presses and an extra
 * button switches sides. That button ends the showing with its own result, on which
 * show_order_of_battle_report changes the force and shows the same screen object again.
 */
#include "screens/order_of_battle.h"

#include <cctype>

#include "rules/turn.h"
#include "screens/unit_texts.h"
#include "shell/bitmaps.h"
#include "shell/buttons.h"
#include "shell/counters.h"
#include "shell/hit_test.h"
#include "shell/interface_bitmaps.h"
#include "shell/modal.h"
#include "shell/text.h"
#include "world/helpers.h"
#include "world/oob.h"
#include "world/services.h"

namespace {

bool in_play() { return game_settings().program_mode == PROGRAM_MODE_GAME; }

ListScreenSpec oob_spec()
{
    ListScreenSpec spec;
    // Room for every unit record of one force; build_list relies on this outside play, where it
    // ignores append_entry's answer.
    spec.capacity = UNITS_PER_FORCE;
    spec.rows = 17;
    spec.row_height = 17;
    spec.hold = {17, 50};
    spec.scrolling_rect = plat::Rect::xywh(0, -9, 592, 302);
    return spec;
}

}  // namespace

OrderOfBattleScreen::OrderOfBattleScreen(Shell& shell) : ListScreen(shell, oob_spec()) {}

std::string OrderOfBattleScreen::title() const
{
    std::string t = std::string(format_text("%s - %s", "ORDER OF BATTLE", format_forces_name(w, w.current_force).c_str()));
    for (char& c : t)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return t;
}

std::vector<ListButton> OrderOfBattleScreen::buttons() const
{
    std::vector<ListButton> b = {
        {10, ListButtonRole::scroll_up, "Click here to scroll unit list up.", "This is the unit list up scroll button."},
        {11, ListButtonRole::scroll_down, "Click here to scroll unit list down.",
         "This is the unit list down scroll button."},
        {0, ListButtonRole::exit, "Click here to exit order of battle briefing.", "This is the exit button."},
    };
    // Added last, so the three common buttons keep their indexes in both modes.
    if (!in_play())
        b.push_back({12, ListButtonRole::action, "Click here to switch sides", "This is the switch sides button."});
    return b;
}

void OrderOfBattleScreen::build_list()
{
    // Clearing comes before the range check, so a current force out of range shows an empty list,
    // not the previous one.
    clear_entries();
    const int force = w.current_force;
    if (is_in_range(force, 0, FORCE_COUNT - 1)) {
        if (in_play()) {
            // A damaged file may list a unit in many slots: the list stops when it is full.
            bool room = true;
            for (int n = 0; n < FORMATIONS_PER_FORCE && room; ++n)
                for (int slot = 0; slot < FORMATION_UNIT_SLOTS && room; ++slot) {
                    const int unit = w.formations[force][n].units[slot];
                    if (is_unit_alive(w, unit, 1))
                        room = append_entry(unit);
                }
        } else {
            for (int unit = first_unit_of_force(force); unit < first_unit_of_force(force) + UNITS_PER_FORCE; ++unit)
                if (is_unit_alive(w, unit, 0))
                    append_entry(unit);
        }
    }
    // 40 entries give 23, where the last row shows the last entry; 17 or fewer give 0 and the list
    // can not scroll.
    st.max_first_row = list_max_first_row(st.entry_count, spec.rows, spec.capacity);
}

void OrderOfBattleScreen::draw_list()
{
    if (load_panel_picture(d, "all_units", 0) && d.panel_picture)
        copy_bitmap_to_back_buffer(d, st.x + 10, st.list_y - 19, 592, 312, *d.panel_picture, 0, 0, 1);
    else
        erase_to_background(d, st.list_x, st.list_y - 17, 592, 304, 1);
    const int y = st.list_y - 14;
    draw_bold_text_centred(d, "Unit", st.list_x + 68, y, 1);
    draw_bold_text_centred(d, "Formation", st.list_x + 204, y, 1);
    draw_bold_text_centred(d, "Location", st.list_x + 340, y, 1);
    draw_bold_text_centred(d, "Unit Info", st.list_x + 500, y, 1);
    for (int r = 0; r < spec.rows; ++r)
        draw_row(st.first_row + r);
}

// Takes an index into the entries, not a row on the screen; subtracting first_row gives the row.
// With first_row at 5, entry 7 lands two row heights below the first row.
void OrderOfBattleScreen::draw_row(int entry)
{
    if (entry < 0 || entry >= st.entry_count)
        return;
    const int unit = st.entries[size_t(entry)];
    if (!is_unit_alive(w, unit, 0))
        return;
    const int y = st.list_y + spec.row_height * (entry - st.first_row);
    const int style = unit == w.current_unit ? TEXT_BOLD : TEXT_NORMAL;
    if (in_play())
        draw_unit_name_button(d, w, st.list_x, y, unit, style, 1);
    else
        draw_text_centred(d, style, std::string(display_unit_name(field_text(w.units[unit].name))), st.list_x + 68, y,
                          1);
    // A unit may have no valid formation, so the number is checked before it indexes the array.
    // The name is looked up under the unit's own side.
    const int n = get_unit_formation(w, unit);
    const std::string formation =
        is_in_range(n, 0, FORMATIONS_PER_FORCE - 1)
            ? std::string(display_unit_name(field_text(w.formations[get_unit_side(unit)][n].name)))
            : std::string("[unassigned]");
    draw_text_centred(d, style, formation, st.list_x + 204, y + 4, 1);
    draw_text_centred(d, style, get_unit_location_text(w, unit), st.list_x + 340, y + 4, 1);
    draw_unit_label(d, w, st.list_x + 500, y + 4, unit, style, 1);
}

void OrderOfBattleScreen::draw_extras()
{
    if (!in_play())
        return;
    const std::string text = std::string(format_text("%d %s", st.entry_count, "units are in theater."));
    const int n = int(text.size());
    // Midway between the right end of the centred button row and the box's right edge. With three
    // buttons in a box 612 wide, (111 + 1836) / 4 is 486, halfway from 361 to 612.
    const int c = st.x + (37 * st.button_count + 3 * st.w) / 4;
    // The panel allows 8 pixels a character and 4 on each side: a text of 24 characters gets a
    // panel 200 wide, starting 100 left of the centre.
    draw_panel(d, c - 4 * n - 4, st.buttons_y + 4, 8 * n + 8, 16, PANEL_SUNK, 1);
    draw_bold_text_centred(d, text, c, st.buttons_y + 8, 1);
}

StatusTexts OrderOfBattleScreen::opening_texts() const
{
    StatusTexts t;
    t.help = "Click here to exit all_units report.";
    return t;
}

bool OrderOfBattleScreen::row_hover(StatusTexts& t) const
{
    if (!in_play())
        return false;
    // Off the rows this passes -1 through entry_of_row, and the alive test below then decides
    // whether there is a unit to describe.
    const int unit = entry_of_row(row_under_mouse());
    if (!is_unit_alive(w, unit, 0))
        return false;
    t = unit_row_texts(unit);
    return true;
}

bool OrderOfBattleScreen::press_row()
{
    if (!in_play())
        return false;
    for (int r = 0; r < spec.rows; ++r) {
        const int unit = entry_of_row(r);
        const plat::Rect cell = row_rect(r);
        // The alive test comes first so that an empty row never starts tracking. Only the name
        // button, 136 pixels wide, takes a press; the other columns do not.
        if (!is_unit_alive(w, unit, 0) || !track_button_press(d, cell.left, cell.top, 136, 17, 1))
            continue;
        pick_unit(unit);
        return true;
    }
    return false;
}

void OrderOfBattleScreen::press_action(int /*button*/)
{
    // The button number is not needed, as switching sides is the one action button. The result is
    // set before closing because show() answers it once the loop ends.
    st.result = OOB_RESULT_SWITCH_SIDES;
    close_screen(s);
}

void show_order_of_battle_report(Shell& s)
{
    if (!s.world || !s.display)
        return;
    World& w = *s.world;
    OrderOfBattleScreen screen(s);
    // Each pass opens the screen anew, so title, buttons and entries are built for the force that
    // is current by then.
    while (screen.show() == OOB_RESULT_SWITCH_SIDES) {
        if (game_settings().program_mode == PROGRAM_MODE_DEPLOYMENT) {
            end_player_turn(w, 0);
        } else {
            // The new side's first record becomes current, alive or not.
            w.current_formation = 0;
            w.current_force = w.current_force == 0 ? 1 : 0;
            w.current_unit = first_unit_of_force(w.current_force);
        }
        // finish() looks for a unit picked since the remembered one; without this line the unit
        // made current by the switch would count as a pick.
        screen.remembered_unit = w.current_unit;
    }
}
