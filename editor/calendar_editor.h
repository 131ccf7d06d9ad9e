// The "Set Calendar" box: six rows (turn length, start half-day, start day, month and year,
// last turn) and an exit button; a click on a row changes it at once through the editor's
// door. Years are shown and entered with four digits, and a start day never passes the end
// of its month (29 February only in leap years).
#pragma once

#include <string>

#include "world/edit_door.h"
#include "platform/geometry.h"
#include "shell/shell.h"

inline constexpr int CALENDAR_EDITOR_WIDTH = 160;
inline constexpr int CALENDAR_EDITOR_HEIGHT = 170;
inline constexpr int FIRST_START_YEAR = 1901;
inline constexpr int LAST_START_YEAR = 1955;
inline constexpr int MAX_LAST_TURN = 1000;

enum : int {
    CALENDAR_ROW_TURN_LENGTH = 0,
    CALENDAR_ROW_START_HALF = 1,
    CALENDAR_ROW_START_DAY = 2,
    CALENDAR_ROW_START_MONTH = 3,
    CALENDAR_ROW_START_YEAR = 4,
    CALENDAR_ROW_LAST_TURN = 5,
    CALENDAR_ROW_COUNT = 6,
};

// A row's text; "?" stands for a damaged value.
std::string get_calendar_row_text(const World& w, int row);
// The status lines over a row.
struct CalendarRowLines {
    std::string help, message;
};
CalendarRowLines get_calendar_row_lines(const World& w, int row);

// The commands, each refused without a word when it would change nothing.
EditResult cycle_turn_length(World& w);  // 3 wraps to 0
EditResult cycle_start_half(World& w);   // PM wraps to AM
// The start date as shown (day 1..31, month 1..12, year 1901..1955), each clamped to its
// range and the day to the length of the month in that year.
EditResult set_calendar_start(World& w, int day, int month, int year);
EditResult set_last_turn(World& w, int last_turn);  // 1..1000 as shown
// A row's action: the two cycles, or a prompt whose entry goes to its command.
void change_calendar_row(World& w, int row);

plat::Point calendar_editor_origin(plat::Size client);
plat::Rect calendar_row_rect(plat::Point box, int row);
plat::Rect calendar_exit_rect(plat::Point box);

// Opens, runs and closes the box (menu command 40030).
void show_calendar_editor(Shell& s);
