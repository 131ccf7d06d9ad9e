/*
 * Shows a modal grid of picture buttons and answers the index of the one clicked. The four pickers
 * each hand run_button_box a title, a size, a cell layout and a drawing function, and it does the
 * opening, hovering, clicking and closing. The dialog rectangle is shared state: it is saved
 * before the box opens, swapped back briefly for hover texts and restored at the end.
 */
#include "editor/force_pickers.h"

#include <functional>

#include "editor/force_modify.h"
#include "shell/bitmaps.h"
#include "shell/buttons.h"
#include "shell/counters.h"
#include "shell/hit_test.h"
#include "shell/modal.h"
#include "shell/present.h"
#include "shell/text.h"
#include "world/helpers.h"
#include "world/unit_types.h"

std::optional<int> run_button_box(Shell& s, const ButtonBox& p)
{
    Display& d = *s.display;
    // The press that opened the box must be over first, or it could count as a click on a cell.
    wait_for_mouse_release(d);
    int saved[4];
    get_dialog_rect(d, saved[0], saved[1], saved[2], saved[3]);
    BackdropKeeper keep(s);
    // This comes before the box opens, while the dialog rectangle is still that of the box below,
    // whose status area takes the text.
    show_help_line(d, p.help, 0);
    int x = 0, y = 0, w = p.size.w, h = p.size.h;
    open_dialog_box(s, p.title, x, y, w, h, 0, 0, p.warp_cursor ? 1 : 0, 1);
    // Cells are laid out from the box's corner; adding x and y as they stand after opening gives
    // the screen position. Drawing, hovering and clicking all use it, so they agree.
    const auto cell_at = [&](int i) {
        const plat::Rect c = p.cell(i);
        return plat::Rect::xywh(x + c.left, y + c.top, c.width(), c.height());
    };
    for (int i = 0; i < p.count; ++i) {
        const plat::Rect c = cell_at(i);
        p.draw(d, i, c.left, c.top);
    }
    present_back_buffer(d);
    const auto put_back = [&] {
        restore_backdrop(s);
        set_dialog_rect(d, saved[0], saved[1], saved[2], saved[3]);
    };
    std::optional<int> choice;
    begin_modal_loop(s);
    const ScreenEnd end = run_box_loop(
        s,
        [&] {
            if (!p.hover)
                return;
            for (int i = 0; i < p.count; ++i)
                if (cell_at(i).contains(d.mouse_position)) {
                    // The texts go to the force editor's status area.
                    int box[4];
                    get_dialog_rect(d, box[0], box[1], box[2], box[3]);
                    set_dialog_rect(d, saved[0], saved[1], saved[2], saved[3]);
                    p.hover(d, i);
                    set_dialog_rect(d, box[0], box[1], box[2], box[3]);
                    return;
                }
        },
        [&](int right) {
            // A right click is taken as handled and chooses nothing.
            if (right)
                return true;
            for (int i = 0; i < p.count; ++i) {
                const plat::Rect c = cell_at(i);
                // A press that doesn't count for this cell goes on to the next; when none takes
                // it, the click is reported as not handled.
                if (!track_button_press(d, c.left, c.top, c.width(), c.height(), 1))
                    continue;
                choice = i;
                put_back();
                close_screen(s);
                return true;
            }
            return false;
        });
    // A closed box also puts back and presents the picture underneath. Any other end restores just
    // the rectangle.
    if (end == ScreenEnd::closed) {
        put_back();
        present_back_buffer(d);
    } else {
        set_dialog_rect(d, saved[0], saved[1], saved[2], saved[3]);
    }
    finish_box(s, end);
    // Only a click answers: a box ended from outside chose nothing.
    return end == ScreenEnd::closed ? choice : std::nullopt;
}

namespace {

// The button pictures lie in two runs: sets 0..54 use 30..84 and sets 55..109 use 160..214.
int colour_set_icon(int k) { return k < 55 ? 30 + k : 105 + k; }

}  // namespace

plat::Rect flag_cell(int flag)
{
    // Eight flags to a row, centred with a margin of 8. Flag 10 is column 2, row 1, at (74, 42).
    return plat::Rect::xywh((FLAG_PICKER.w - 264) / 2 + 33 * (flag % 8), 19 + 23 * (flag / 8), 33, 23);
}

plat::Rect size_cell(int size)
{
    return plat::Rect::xywh((SIZE_PICKER.w - 75) / 2 + 25 * (size % 3), 19 + 25 * (size / 3), 25, 25);
}

plat::Rect icon_cell(int type)
{
    // Types run down the columns, eight to each: type 10 is column 1, row 2, at (39, 81).
    return plat::Rect::xywh((ICON_PICKER.w - 496) / 2 + 31 * (type / 8), 19 + 31 * (type % 8), 31, 31);
}

plat::Rect colour_cell(int k)
{
    // Sets also run downwards, five to a column: set 7 is column 1, row 2, at (33, 69).
    return plat::Rect::xywh((COLOUR_PICKER.w - 550) / 2 + 25 * (k / 5), 19 + 25 * (k % 5), 25, 25);
}

std::optional<int> pick_force_flag(Shell& s)
{
    // The flag is drawn 4 pixels inside its cell, but the whole cell takes the click. The empty
    // last entry means no hover texts.
    return run_button_box(s, {"Force Flags", "Click on a button to set the force flag.", FLAG_PICKER, flag_count, flag_cell,
                          [](Display& d, int i, int x, int y) { draw_flag_button(d, i, x + 4, y + 4, 1, 1); }, {}});
}

std::optional<int> pick_unit_size(Shell& s)
{
    return run_button_box(s, {"Unit Size", "Click on a button to set the unit size symbol.", SIZE_PICKER, UNIT_SIZE_COUNT,
                          size_cell,
                          [](Display& d, int i, int x, int y) { draw_standard_button(d, x, y, 20 + i, 0, 1); }, {}});
}

std::optional<int> pick_unit_icon(Shell& s, int unit)
{
    World& w = *s.world;
    // The drawing function indexes the units with this number, so it is tested before the box
    // opens.
    if (!is_in_range(unit, 0, MAX_UNITS - 1))
        return std::nullopt;
    return run_button_box(s, {"Unit Icon", "Click on a button to set the unit type symbol.", ICON_PICKER, UNIT_TYPE_COUNT,
                          icon_cell,
                          [&w, unit](Display& d, int t, int x, int y) {
                              // The unit's own counter with each type; its icon is put back.
                              uint32_t& icon = w.units[unit].icon;
                              // This writes to the live record, outside any command, so the old
                              // value must return before the function ends. Dividing the kept icon
                              // by 128 retains the unit's colour set in every cell.
                              const uint32_t kept = icon;
                              icon = kept / 128 * 128 + uint32_t(t);
                              draw_unit_counter_presented(d, w, unit, x, y, 1, 1);
                              icon = kept;
                          },
                          [](Display& d, int t) {
                              show_help_line(d, "Click here to select a unit icon.", 0);
                              show_message_line(d, "Typical use for this icon: " + std::string(get_unit_type_name(t)),
                                                0);
                          }});
}

std::optional<int> pick_icon_colour_set(Shell& s, const std::string& title)
{
    // The answer is the colour set's index, not the number of the picture drawn for it.
    return run_button_box(s, {title, "Click on a button to set the unit icon colors.", COLOUR_PICKER, COLOUR_SET_COUNT,
                          colour_cell,
                          [](Display& d, int k, int x, int y) { draw_standard_button(d, x, y, colour_set_icon(k), 0, 1); },
                          {}});
}
