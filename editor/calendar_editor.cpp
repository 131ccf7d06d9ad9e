/*
 * Shows the scenario's calendar as a column of buttons and changes the setting whose button is
 * pressed. A click goes to change_calendar_row, which steps the turn length or half day directly
 * and asks for a number for the other rows. The setters clamp what they are given and write
 * through run_editor_command. Day, month and last turn are stored from 0 but shown and typed from
 * 1, and the year is stored as an offset from FIRST_START_YEAR. Drawing, hovering and clicking
 * share the same rectangle functions, so the picture and the hit areas agree.
 */
#include "editor/calendar_editor.h"

#include <algorithm>

#include "screens/list_screen.h"
#include "shell/buttons.h"
#include "shell/hit_test.h"
#include "shell/modal.h"
#include "shell/present.h"
#include "shell/status_lines.h"
#include "shell/text.h"
#include "world/calendar.h"
#include "world/helpers.h"
#include "world/services.h"

namespace {

constexpr int ROW_W = 136, ROW_H = 17, BUTTON = 25;

std::string text_of(const text132& t) { return std::string(t.c_str()); }

// Indexed by row number, so the order must match the CALENDAR_ROW constants.
const char* const ROW_HELP[CALENDAR_ROW_COUNT] = {
    "Click here to set a new scenario turn length.", "Click here to set a new scenario start hour.",
    "Click here to set a new scenario start day.",   "Click here to set a new scenario start month.",
    "Click here to set a new scenario start year.",  "Click here to set the last turn of the scenario.",
};

std::string turn_length_name(const World& w)
{
    // The check keeps an out-of-range stored value from indexing past the names; it shows as a
    // question mark instead.
    const int t = w.calendar.turn_length;
    return is_in_range(t, 0, 3) ? turn_length_names[t] : "?";
}

// The start as shown: day 1.., month 1..12, year 1901...
struct ShownStart {
    int day, month, year;
};
ShownStart shown_start(const World& w)
{
    return {w.calendar.start_day + 1, w.calendar.start_month + 1, int(get_start_year(w))};
}

}  // namespace

std::string get_calendar_row_text(const World& w, int row)
{
    const calendar_block& c = w.calendar;
    switch (row) {
    case CALENDAR_ROW_TURN_LENGTH: return turn_length_name(w);
    case CALENDAR_ROW_START_HALF:
        return std::string("Start hour: ") + (is_in_range(c.start_half, 0, 1) ? half_day_names[c.start_half] : "?");
    case CALENDAR_ROW_START_DAY: return text_of(format_text("%s%d", "Start day: ", c.start_day + 1));
    case CALENDAR_ROW_START_MONTH: return text_of(format_text("%s%d", "Start month: ", c.start_month + 1));
    case CALENDAR_ROW_START_YEAR: return text_of(format_text("%s%lld", "Start year: ", get_start_year(w)));
    case CALENDAR_ROW_LAST_TURN: return text_of(format_text("%s%d", "Last turn: ", c.last_turn + 1));
    default: return {};
    }
}

CalendarRowLines get_calendar_row_lines(const World& w, int row)
{
    // Guards the ROW_HELP lookup below; an unknown row gets two empty lines.
    if (!is_in_range(row, 0, CALENDAR_ROW_COUNT - 1))
        return {};
    CalendarRowLines l{ROW_HELP[row], {}};
    // The message gives context rather than repeating the button: the turn length row shows the
    // date of turn 0, the last turn row the date of that turn, and the other rows the turn length.
    if (row == CALENDAR_ROW_TURN_LENGTH)
        l.message = text_of(format_text("%s %s", "Current scenario start time:", get_turn_date_text(w, 0, 1).c_str()));
    else if (row == CALENDAR_ROW_LAST_TURN)
        l.message = text_of(format_text("%s %d %s", "Current scenario last turn:", w.calendar.last_turn + 1,
                                        get_turn_date_text(w, w.calendar.last_turn, 1).c_str()));
    else
        l.message = text_of(format_text("%s %s", "Current scenario turn length:", turn_length_name(w).c_str()));
    return l;
}

EditResult cycle_turn_length(World& w)
{
    return run_editor_command(w, nullptr, [](World& v) {
        int32_t& t = v.calendar.turn_length;
        // Steps 0, 1, 2, 3 and back to 0. A stored value outside 0..2, damaged ones included, also
        // goes to 0.
        t = is_in_range(t, 0, 2) ? t + 1 : 0;
    });
}

EditResult cycle_start_half(World& w)
{
    // Anything other than 0 becomes 0, so a bad stored value is mended by one click.
    return run_editor_command(w, nullptr, [](World& v) { v.calendar.start_half = v.calendar.start_half == 0 ? 1 : 0; });
}

EditResult set_calendar_start(World& w, int day, int month, int year)
{
    // Year and month are settled first because the day's limit depends on both: day 31 with month
    // 2 in a common year becomes 28. The month passed to get_days_in_month counts from 0, hence m
    // - 1.
    const int y = clamp_int(year, FIRST_START_YEAR, LAST_START_YEAR);
    const int m = clamp_int(month, 1, 12);
    const int d = clamp_int(day, 1, get_days_in_month(m - 1, y));
    return run_editor_command(
        w,
        [&](const World& v) {
            // Compares with the clamped values, so a request that clamps back to the present date
            // is refused as no change, while a stored date out of range still gets corrected.
            const ShownStart now = shown_start(v);
            return now.day == d && now.month == m && now.year == y ? edit_refused() : edit_allowed();
        },
        [&](World& v) {
            v.calendar.start_day = d - 1;
            v.calendar.start_month = m - 1;
            v.calendar.start_year = y - FIRST_START_YEAR;
        });
}

EditResult set_last_turn(World& w, int last_turn)
{
    // Takes the turn as shown: 20 is stored as 19, and 0 or less is raised to turn 1, stored as 0.
    const int t = clamp_int(last_turn, 1, MAX_LAST_TURN) - 1;
    return run_editor_command(
        w, [t](const World& v) { return v.calendar.last_turn == t ? edit_refused() : edit_allowed(); },
        [t](World& v) { v.calendar.last_turn = t; });
}

void change_calendar_row(World& w, int row)
{
    // Taken before any prompt, so that changing one part of the date hands the other two back as
    // they were.
    const ShownStart now = shown_start(w);
    // A prompt ended from outside answers its initial value: nothing changes then.
    switch (row) {
    case CALENDAR_ROW_TURN_LENGTH: cycle_turn_length(w); return;
    case CALENDAR_ROW_START_HALF: cycle_start_half(w); return;
    case CALENDAR_ROW_START_DAY: {
        // The prompt accepts up to 31 whatever the month; set_calendar_start then lowers it, so 31
        // in April is stored as the 30th.
        const int day = decisions().prompt_for_number("Start Day", "Please enter a new start day.",
                                                      clamp_int(now.day, 1, 31), 1, 31);
        set_calendar_start(w, day, now.month, now.year);
        return;
    }
    case CALENDAR_ROW_START_MONTH: {
        const int month = decisions().prompt_for_number("Start Month", "Please enter a new start month.",
                                                        clamp_int(now.month, 1, 12), 1, 12);
        set_calendar_start(w, now.day, month, now.year);
        return;
    }
    case CALENDAR_ROW_START_YEAR: {
        const int year = decisions().prompt_for_number("Start Year", "Please enter a new start year.",
                                                       clamp_int(now.year, FIRST_START_YEAR, LAST_START_YEAR),
                                                       FIRST_START_YEAR, LAST_START_YEAR);
        set_calendar_start(w, now.day, now.month, year);
        return;
    }
    case CALENDAR_ROW_LAST_TURN: {
        // The initial value is clamped as well, so the prompt never opens outside its own limits.
        const int initial = clamp_int(w.calendar.last_turn + 1, 1, MAX_LAST_TURN);
        set_last_turn(
            w, decisions().prompt_for_number("Last turn", "Please enter a new last turn.", initial, 1, MAX_LAST_TURN));
        return;
    }
    default: return;
    }
}

// Centres the box; a client area smaller than the box gives a negative origin.
plat::Point calendar_editor_origin(plat::Size client)
{
    return {(client.w - CALENDAR_EDITOR_WIDTH) / 2, (client.h - CALENDAR_EDITOR_HEIGHT) / 2};
}

plat::Rect calendar_row_rect(plat::Point box, int row)
{
    // Rows are stacked without gaps from 20 pixels below the top of the box: row 2 starts at 20 +
    // 17 * 2 = 54.
    return plat::Rect::xywh(box.x + (CALENDAR_EDITOR_WIDTH - ROW_W) / 2, box.y + 20 + ROW_H * row, ROW_W, ROW_H);
}

plat::Rect calendar_exit_rect(plat::Point box)
{
    // Starting 37 pixels above the bottom edge with a height of 25 leaves 12 pixels free beneath
    // the button.
    return plat::Rect::xywh(box.x + (CALENDAR_EDITOR_WIDTH - BUTTON) / 2, box.y + CALENDAR_EDITOR_HEIGHT - 37, BUTTON,
                            BUTTON);
}

void show_calendar_editor(Shell& s)
{
    if (!s.world || !s.display)
        return;
    World& w = *s.world;
    Display& d = *s.display;
    const StatusLinesKeeper lines(s);
    BackdropKeeper keep(s);
    int x = 0, y = 0, width = CALENDAR_EDITOR_WIDTH, height = CALENDAR_EDITOR_HEIGHT;
    open_dialog_box(s, "Set Calendar", x, y, width, height, 0, 1, 1, 1);
    // Read only after open_dialog_box, since x and y hold zeros until then.
    const plat::Point o{x, y};
    // The first painting passes defer 1 for each row and is shown by one present_back_buffer call;
    // the redraw after a click passes 0, as no such call follows it.
    const auto draw_row = [&](int row, int defer) {
        const plat::Rect r = calendar_row_rect(o, row);
        draw_text_button(d, r.left, r.top, 0, get_calendar_row_text(w, row), 0, defer);
    };
    for (int row = 0; row < CALENDAR_ROW_COUNT; ++row)
        draw_row(row, 1);
    const plat::Rect exit = calendar_exit_rect(o);
    draw_standard_button(d, exit.left, exit.top, 0, 1, 1);
    clear_status_lines(d, 1);
    present_back_buffer(d);

    StatusMemory status;
    // Builds the texts anew on each call, so a mouse over none of the buttons passes empty ones to
    // the status memory.
    const auto hover = [&] {
        StatusTexts t;
        for (int row = 0; row < CALENDAR_ROW_COUNT; ++row) {
            const plat::Rect r = calendar_row_rect(o, row);
            if (!r.contains(d.mouse_position))
                continue;
            const CalendarRowLines l = get_calendar_row_lines(w, row);
            t = {l.help, l.message, plat::CursorId::finger};
        }
        if (exit.contains(d.mouse_position))
            t = {"Click here to exit set calendar.", "", plat::CursorId::finger};
        status.show(s, t);
    };
    begin_modal_loop(s);
    // Answers true for a right click, a pressed row or the exit button, and false when no button
    // took the click.
    const ScreenEnd end = run_box_loop(s, hover, [&](int right) {
        if (right)
            return true;  // only the left button acts
        bool pressed = false;
        for (int row = 0; row < CALENDAR_ROW_COUNT; ++row) {
            const plat::Rect r = calendar_row_rect(o, row);
            // The mouse test comes first, so a press is tracked only on a row under the mouse.
            if (!r.contains(d.mouse_position) || !track_button_press(d, r.left, r.top, r.width(), r.height(), 1))
                continue;
            pressed = true;
            change_calendar_row(w, row);
            // A box above that a resize ended leaves nothing to draw on.
            if (!s.modal_loop_active)
                return true;
            draw_row(row, 0);
            status.forget();  // a prompt may have written the lines meanwhile
            hover();
        }
        if (exit.contains(d.mouse_position) && track_button_press(d, exit.left, exit.top, BUTTON, BUTTON, 1)) {
            // Ends the loop from inside the click handler; the box itself is finished after
            // run_box_loop returns.
            close_screen(s);
            return true;
        }
        return pressed;
    });
    finish_box(s, end);
}
