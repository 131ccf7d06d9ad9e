// The calendar and environment editors' commands and texts on the world: the rows of a new
// scenario, prompt entries clamped, start dates around month ends and leap years, four-digit
// years, the environment's cycles with the zones split again, the zone functions of the
// weather model, and every edit undoable and marked unsaved.
#include <gtest/gtest.h>

#include <string>

#include "editor/calendar_editor.h"
#include "editor/environment_editor.h"
#include "editor_fixture.h"
#include "rules/weather.h"
#include "world/calendar.h"
#include "world/hex_weather.h"
#include "world/undo.h"

namespace {

class CalendarEditorTest : public EditorWorldTest {
protected:
    void SetUp() override
    {
        EditorWorldTest::SetUp();
        w.unsaved_changes = 0;
        w.undo_available = 0;
    }
    std::string row(int r) const { return get_calendar_row_text(w, r); }
    std::string start() const { return get_turn_date_text(w, 0, 1).c_str(); }
};

TEST_F(CalendarEditorTest, ANewScenariosRows)
{
    const char* rows[CALENDAR_ROW_COUNT] = {"Full week turns", "Start hour: AM",   "Start day: 1",
                                            "Start month: 9",  "Start year: 1939", "Last turn: 12"};
    for (int r = 0; r < CALENDAR_ROW_COUNT; ++r)
        EXPECT_EQ(row(r), rows[r]);
    EXPECT_EQ(get_calendar_row_lines(w, CALENDAR_ROW_TURN_LENGTH).message,
              "Current scenario start time: September 1st, 1939");
    EXPECT_EQ(get_calendar_row_lines(w, CALENDAR_ROW_START_DAY).message,
              "Current scenario turn length: Full week turns");
    EXPECT_EQ(get_calendar_row_lines(w, CALENDAR_ROW_LAST_TURN).message,
              "Current scenario last turn: 12 November 17th, 1939");
    EXPECT_EQ(get_calendar_row_lines(w, CALENDAR_ROW_START_YEAR).help, "Click here to set a new scenario start year.");
    // A damaged turn length or half-day shows as "?".
    w.calendar.turn_length = 9;
    w.calendar.start_half = -1;
    EXPECT_EQ(row(CALENDAR_ROW_TURN_LENGTH), "?");
    EXPECT_EQ(row(CALENDAR_ROW_START_HALF), "Start hour: ?");
}

TEST_F(CalendarEditorTest, CyclesAndPromptsThroughTheDoor)
{
    // Four clicks on the turn length come back to it; the half-day flips.
    for (const char* name : {"Half day turns", "Full day turns", "Half week turns", "Full week turns"}) {
        change_calendar_row(w, CALENDAR_ROW_TURN_LENGTH);
        EXPECT_EQ(row(CALENDAR_ROW_TURN_LENGTH), name);
    }
    EXPECT_EQ(w.unsaved_changes, 1);
    change_calendar_row(w, CALENDAR_ROW_START_HALF);
    EXPECT_EQ(row(CALENDAR_ROW_START_HALF), "Start hour: PM");
    undo_last_action(w, 0);
    EXPECT_EQ(row(CALENDAR_ROW_START_HALF), "Start hour: AM");

    // Entries outside the ranges are clamped: day 0 is day 1, a last turn of 2000 is 1000,
    // a year of 39 is 1901. The year is taken and shown in four digits.
    svc.answer_number(0);
    change_calendar_row(w, CALENDAR_ROW_START_DAY);
    EXPECT_EQ(w.calendar.start_day, 0);
    svc.answer_number(2000);
    change_calendar_row(w, CALENDAR_ROW_LAST_TURN);
    EXPECT_EQ(w.calendar.last_turn, 999);
    svc.answer_number(1905);
    change_calendar_row(w, CALENDAR_ROW_START_YEAR);
    EXPECT_EQ(w.calendar.start_year, 4);
    EXPECT_EQ(row(CALENDAR_ROW_START_YEAR), "Start year: 1905");
    EXPECT_EQ(start(), "September 1st, 1905");
    svc.answer_number(39);
    change_calendar_row(w, CALENDAR_ROW_START_YEAR);
    EXPECT_EQ(row(CALENDAR_ROW_START_YEAR), "Start year: 1901");

    // An entry that changes nothing (a prompt ended from outside answers its initial value)
    // takes no snapshot and leaves no mark.
    w.unsaved_changes = 0;
    w.undo_available = 0;
    svc.answer_number(1);
    change_calendar_row(w, CALENDAR_ROW_START_DAY);
    EXPECT_EQ(w.unsaved_changes, 0);
    EXPECT_EQ(w.undo_available, 0);
    EXPECT_FALSE(set_last_turn(w, 1000).applied);
}

TEST_F(CalendarEditorTest, AStartDayNeverPassesTheEndOfItsMonth)
{
    struct Case {
        int day, month, year;
        const char* date;  // the long date of turn 0
    };
    const Case cases[] = {
        {31, 2, 1939, "February 28th, 1939"}, {29, 2, 1939, "February 28th, 1939"},
        {29, 2, 1940, "February 29th, 1940"}, {30, 2, 1940, "February 29th, 1940"},
        {31, 4, 1941, "April 30th, 1941"},    {31, 12, 1955, "December 31st, 1955"},
        {1, 1, 1901, "January 1st, 1901"},    {31, 13, 1999, "December 31st, 1955"},
        {0, 0, 1900, "January 1st, 1901"},    {29, 2, 1904, "February 29th, 1904"},
    };
    for (const Case& c : cases) {
        set_calendar_start(w, c.day, c.month, c.year);
        EXPECT_EQ(start(), c.date) << c.day << "/" << c.month << "/" << c.year;
    }
    // Changing the month or the year keeps the day inside the new month.
    set_calendar_start(w, 31, 1, 1940);
    svc.answer_number(2);
    change_calendar_row(w, CALENDAR_ROW_START_MONTH);
    EXPECT_EQ(start(), "February 29th, 1940");
    svc.answer_number(1941);
    change_calendar_row(w, CALENDAR_ROW_START_YEAR);
    EXPECT_EQ(start(), "February 28th, 1941");
    EXPECT_EQ(row(CALENDAR_ROW_START_DAY), "Start day: 28");
}

class EnvironmentEditorTest : public EditorWorldTest {
protected:
    void SetUp() override
    {
        EditorWorldTest::SetUp();
        set_map_size(w, 99, 299);  // three zones at 20 km per hex
        reset_environment(w);
        w.unsaved_changes = 0;
        w.undo_available = 0;
    }
    int zones() const { return get_last_weather_zone(w) + 1; }
};

TEST_F(EnvironmentEditorTest, CyclesWrapAndSplitTheZonesAgain)
{
    ASSERT_EQ(zones(), 3);
    EXPECT_EQ(get_zone_panel_title(w, 1), "Weather Zone 2 y=101 to y=201");
    EXPECT_EQ(get_zone_panel_title(w, 2), "Weather Zone 3 y=202 to y=299");
    struct Case {
        int row, count;
        const char* first;
    };
    const Case cases[] = {
        {ENVIRONMENT_ROW_HEX_SCALE, 7, "2.5 kilometers per hex"},
        {ENVIRONMENT_ROW_CLIMATE, 3, "northern climate area"},
        {ENVIRONMENT_ROW_PRECIPITATION, 5, "heavy precipitation"},
        {ENVIRONMENT_ROW_TEMPERATURE, 8, "frozen 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // A whole cycle comes back; every step splits the zones again and resets their
        // weather, even the weather set by hand.
        const std::string start = get_environment_value_text(w, c.row);
        for (int i = 0; i < c.count; ++i) {
            w.weather_zones[0].sky = SKY_OVERCAST;
            ASSERT_TRUE(cycle_environment_value(w, c.row).applied);
            EXPECT_EQ(w.weather_zones[0].sky, SKY_FAIR);
        }
        EXPECT_EQ(get_environment_value_text(w, c.row), start);
        // The last value wraps to the first.
        while (get_environment_value_text(w, c.row) != c.first)
            cycle_environment_value(w, c.row);
        for (int i = 1; i < c.count; ++i)
            cycle_environment_value(w, c.row);
        EXPECT_NE(get_environment_value_text(w, c.row), c.first);
        cycle_environment_value(w, c.row);
        EXPECT_EQ(get_environment_value_text(w, c.row), c.first);
    }
    // The scale changes the zones: 2.5 km per hex gives one zone for 300 rows, 50 km three.
    w.environment.hex_scale = 6;
    cycle_environment_value(w, ENVIRONMENT_ROW_HEX_SCALE);
    EXPECT_EQ(get_environment_value_text(w, ENVIRONMENT_ROW_HEX_SCALE), "2.5 kilometers per hex");
    EXPECT_EQ(zones(), 1);
    EXPECT_EQ(get_zone_panel_title(w, 1), "Weather Zone 2 (not used)");
    // The equatorial climate has one zone whatever the scale.
    w.environment.hex_scale = 5;
    w.environment.climate = 1;
    cycle_environment_value(w, ENVIRONMENT_ROW_CLIMATE);
    EXPECT_EQ(get_environment_value_text(w, ENVIRONMENT_ROW_CLIMATE), "equatorial climate area");
    EXPECT_EQ(zones(), 1);
    EXPECT_EQ(get_zone_panel_title(w, 0), "Weather Zone 1 y=0 to y=299");
    // Damaged values show "?" and cycle to the first.
    w.environment.precipitation = 17;
    EXPECT_EQ(get_environment_value_text(w, ENVIRONMENT_ROW_PRECIPITATION), "?");
    cycle_environment_value(w, ENVIRONMENT_ROW_PRECIPITATION);
    EXPECT_EQ(get_environment_value_text(w, ENVIRONMENT_ROW_PRECIPITATION), "heavy precipitation");
    EXPECT_EQ(w.unsaved_changes, 1);
    EXPECT_FALSE(cycle_environment_value(w, 4).applied);
}

TEST_F(EnvironmentEditorTest, ZoneWeatherCyclesAndTheWeatherQueriesFollow)
{
    game_settings().program_mode = PROGRAM_MODE_GAME;
    w.game_options[OPTION_ENVIRONMENT] = 1;
    const int row = 250;  // zone 3, far from its edges
    const struct {
        int r, count;
        const char* first;
    } cases[] = {{ZONE_ROW_PRECIPITATION, 5, "heavy precipitation"},
                 {ZONE_ROW_TEMPERATURE, 8, "frozen 3"},
                 {ZONE_ROW_SKY, 3, "Fair"}};
    for (const auto& c : cases) {
        const std::string start = get_zone_value_text(w, 2, c.r);
        for (int i = 0; i < c.count; ++i)
            cycle_zone_weather(w, 2, c.r);
        EXPECT_EQ(get_zone_value_text(w, 2, c.r), start);
    }
    // The temperature of a hex comes from its zone's value: a frozen zone 3 freezes it.
    w.weather_zones[2].temperature = 7;
    cycle_zone_weather(w, 2, ZONE_ROW_TEMPERATURE);
    EXPECT_EQ(get_zone_value_text(w, 2, ZONE_ROW_TEMPERATURE), "frozen 3");
    EXPECT_EQ(get_hex_temperature_level_in_zone(w, 50, row, get_hex_weather_zone(w, 50, row)), 0);
    EXPECT_EQ(get_hex_temperature_level_in_zone(w, 50, 20, get_hex_weather_zone(w, 50, 20)),
              w.weather_zones[0].temperature);
    // A zone the map does not use still cycles its hidden values.
    set_map_size(w, 99, 19);
    recompute_weather_zones(w, 1);
    ASSERT_EQ(get_last_weather_zone(w), 0);
    const int32_t hidden = w.weather_zones[2].sky;
    EXPECT_TRUE(cycle_zone_weather(w, 2, ZONE_ROW_SKY).applied);
    EXPECT_NE(w.weather_zones[2].sky, hidden);
    EXPECT_FALSE(cycle_zone_weather(w, 3, 0).applied);
    undo_last_action(w, 0);
    EXPECT_EQ(w.weather_zones[2].sky, hidden);
}

TEST_F(EnvironmentEditorTest, TheZoneFunctionsOfTheWeatherModel)
{
    EXPECT_EQ(get_weather_zone_row(w, 0, 0), 0);
    EXPECT_EQ(get_weather_zone_row(w, 2, 1), 998);
    EXPECT_EQ(get_weather_zone_row(w, 1, 0), 101);
    EXPECT_EQ(get_weather_zone_row(w, 0, 1), 100);
    EXPECT_EQ(get_weather_zone_row(w, 3, 0), -1);
    w.environment.climate = CLIMATE_EQUATORIAL;
    recompute_weather_zones(w, 1);
    EXPECT_EQ(get_weather_zone_row(w, 2, 1), 998);
    EXPECT_EQ(get_weather_zone_row(w, 0, 1), 998);
    w.environment.climate = CLIMATE_NORTHERN;
    recompute_weather_zones(w, 1);

    // In play the zone of a row is looked up up to 3 rows away, never off the map.
    game_settings().program_mode = PROGRAM_MODE_GAME;
    for (const int y : {0, 99, 100, 101, 102, 104, 299}) {
        for (int i = 0; i < 200; ++i) {
            const int z = draw_hex_weather_zone(w, 5, y);
            bool near = false;
            for (int d = -3; d <= 3; ++d)
                near = near || get_weather_zone_of_row(w, clamp_int(y + d, 0, w.map_max_y)) == z;
            ASSERT_TRUE(near) << y;
        }
    }
    EXPECT_EQ(draw_hex_weather_zone(w, 5, 104), 1);  // farther than 3 from 101
    // On a zone's centre row the roll always succeeds; far from it, rarely.
    const int centre = (w.environment.zone_first_row[0] - 1) / 2;  // 50 in zone 1
    game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;        // no jitter
    int far_hits = 0;
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(roll_zone_centre(w, 5, centre), 1);
        far_hits += roll_zone_centre(w, 5, 0);
    }
    EXPECT_LT(far_hits, 20);
}

}  // namespace
