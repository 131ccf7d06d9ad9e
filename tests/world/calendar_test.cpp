/*
 * Checks the calendar, weather-zone and hex-weather queries, which compute their answers from
 * fields of the shared world. Each test starts from default calendar values on a 300 by 300 map,
 * then edits fields directly and calls the query again. Scale, climate and the environment option
 * persist between steps inside one test, so the order of the assignments matters. Out-of-range
 * settings are tried as well, and the queries must answer with clamped or neutral values.
 */
#include <gtest/gtest.h>

#include "world/calendar.h"
#include "world/oob.h"
#include "world_fixture.h"

class CalendarTest : public WorldTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first; the calendar defaults and the map limits are then laid over
        // the world it prepared.
        WorldTest::SetUp();
        set_calendar_defaults(w);
        // These are the highest valid coordinates, not sizes: 299 means 300 columns and rows.
        w.map_max_x = w.map_max_y = 299;
    }
};

TEST_F(CalendarTest, DateTexts)
{
    // The last argument picks the long form (1) or the numeric form (0). Turns count from 0 and
    // last a week by default, so turn 18 is 126 days on: 122 days reach January 1st and four more
    // give the 5th.
    EXPECT_EQ(get_turn_date_text(w, 0, 1), "September 1st, 1939");
    EXPECT_EQ(get_turn_date_text(w, 1, 1), "September 8th, 1939");
    EXPECT_EQ(get_turn_date_text(w, 18, 1), "January 5th, 1940");
    EXPECT_EQ(get_turn_date_text(w, 0, 0), "9/1/1939");

    // With half-day turns the text also names the half, and turn 1 is still the starting date.
    w.calendar.turn_length = TURN_LENGTH_HALF_DAY;
    EXPECT_EQ(get_turn_date_text(w, 0, 0), "AM 9/1/1939");
    EXPECT_EQ(get_turn_date_text(w, 1, 1), "PM, September 1st, 1939");

    // Half-week turns from February 27th AM: 7 half-days later is March 2nd.
    w.calendar.turn_length = TURN_LENGTH_HALF_WEEK;
    // Day and month are stored from 0, so 26 and 1 mean February 27th. Seven half-days are three
    // and a half days, and this turn length prints no AM or PM.
    w.calendar.start_day = 26;
    w.calendar.start_month = 1;
    EXPECT_EQ(get_turn_date_text(w, 1, 1), "March 2nd, 1939");

    // Single-digit years keep their leading zero: 1901..1909, not 191..199.
    set_calendar_defaults(w);
    // The stored year counts from 1901, so 0 is 1901, 8 is 1909 and 99 is 2000.
    for (int stored = 0; stored <= 8; ++stored) {
        w.calendar.start_year = stored;
        EXPECT_EQ(get_turn_date_text(w, 0, 0), "9/1/190" + std::to_string(stored + 1));
    }
    // Years from 2000 on print four digits.
    set_calendar_defaults(w);
    w.calendar.start_year = 99;
    EXPECT_EQ(get_turn_date_text(w, 0, 1), "September 1st, 2000");
    // Damaged values stay inside the tables.
    w.calendar.start_month = 20;
    w.calendar.turn_length = 7;
    EXPECT_EQ(get_half_days_per_turn(w), 1);
    EXPECT_EQ(get_turn_date_text(w, 0, 1), "December 1st, 2000");
    w.calendar.start_month = -5;
    EXPECT_EQ(get_turn_date_text(w, -3, 0), "1/1/2000");
}

TEST_F(CalendarTest, LeapDaysAreCounted)
{
    // Weekly from September 1st, 1939: 26 weeks on is March 1st across the leap day.
    EXPECT_EQ(get_turn_date_text(w, 26, 1), "March 1st, 1940");
    // 7000 days: nineteen years with five leap days take 6940 and end on September 1st, 1958, and
    // the remaining 60 reach October 31st.
    EXPECT_EQ(get_turn_date_text(w, 1000, 0), "10/31/1958");
    struct Case {
        int year, month, day, turn;  // stored year index, 0-based month and day; daily turns
        const char* text;
    };
    // Covers entering, starting on and leaving February 29th, plus the century rule: 2000 is a
    // leap year and 2100 is not.
    const Case cases[] = {
        {39, 1, 27, 1, "2/29/1940"}, {39, 1, 28, 0, "2/29/1940"}, {39, 1, 28, 1, "3/1/1940"},
        {38, 1, 27, 1, "3/1/1939"},  {99, 1, 28, 0, "2/29/2000"}, {199, 1, 27, 1, "3/1/2100"},
        {39, 11, 30, 1, "1/1/1941"}, {39, 2, 0, 0, "3/1/1940"},   {3, 1, 28, 0, "2/29/1904"},
    };
    w.calendar.turn_length = TURN_LENGTH_FULL_DAY;
    for (const Case& c : cases) {
        w.calendar.start_year = c.year;
        w.calendar.start_month = c.month;
        w.calendar.start_day = c.day;
        EXPECT_EQ(get_turn_date_text(w, c.turn, 0), c.text) << c.year << " " << c.month << " " << c.day;
    }
    EXPECT_EQ(get_days_in_month(1, 1940), 29);
    EXPECT_EQ(get_days_in_month(1, 1900), 28);
    EXPECT_EQ(get_days_in_month(3, 1940), 30);
    // Months are numbered from 0, so 12 is out of range and has no days.
    EXPECT_EQ(get_days_in_month(12, 1940), 0);
}

TEST_F(CalendarTest, PmTurns)
{
    w.calendar.turn_length = TURN_LENGTH_HALF_DAY;
    EXPECT_EQ(is_pm_turn(w, 3), 1);
    EXPECT_EQ(is_pm_turn(w, 4), 0);
    // Turn -1 is odd and must give 1, although -1 % 2 is -1 in C++.
    EXPECT_EQ(is_pm_turn(w, -1), 1);
    // Starting in the afternoon swaps the parity. The value 2 further down is no valid half, and
    // then no turn is PM.
    w.calendar.start_half = 1;
    EXPECT_EQ(is_pm_turn(w, 4), 1);
    EXPECT_EQ(is_pm_turn(w, 3), 0);
    w.calendar.start_half = 2;
    EXPECT_EQ(is_pm_turn(w, 4), 0);
    EXPECT_EQ(is_pm_turn(w, 3), 0);
    w.calendar.start_half = 0;
    w.calendar.turn_length = TURN_LENGTH_FULL_DAY;
    EXPECT_EQ(is_pm_turn(w, 3), 0);
}

TEST_F(CalendarTest, WeatherZones)
{
    struct Case {
        int rows, scale, climate, first, second;
    };
    // A first row of 999 marks a zone that does not exist. Height is rows times hex size: 200 rows
    // of 5 km make 1000 km and two zones. The equatorial map keeps one zone even at 6000 km.
    const Case cases[] = {
        {300, 0, CLIMATE_NORTHERN, 999, 999},  // 750 km: one zone
        {200, 1, CLIMATE_NORTHERN, 101, 999},  // 1000 km: two zones
        {300, 1, CLIMATE_NORTHERN, 101, 202},  // 1500 km: three
        {300, 4, CLIMATE_EQUATORIAL, 999, 999},
    };
    for (const Case& c : cases) {
        w.map_max_y = c.rows - 1;
        w.environment.hex_scale = c.scale;
        w.environment.climate = c.climate;
        recompute_weather_zones(w, 1);
        EXPECT_EQ(w.environment.zone_first_row[0], c.first) << c.rows << " rows, scale " << c.scale;
        EXPECT_EQ(w.environment.zone_first_row[1], c.second) << c.rows << " rows, scale " << c.scale;
    }
    w.environment.start_temperature = 6;
    w.environment.climate = CLIMATE_NORTHERN;
    recompute_weather_zones(w, 1);
    EXPECT_EQ(w.weather_zones[2].temperature, 7);
    w.environment.climate = CLIMATE_SOUTHERN;
    w.environment.start_temperature = 1;
    recompute_weather_zones(w, 1);
    EXPECT_EQ(w.weather_zones[1].temperature, 0);
    EXPECT_EQ(w.weather_zones[2].temperature, 0);

    w.environment.zone_first_row[0] = 5;
    // With 0 as the second argument the zone boundaries are left alone, so the hand-set 5
    // survives.
    recompute_weather_zones(w, 0);
    EXPECT_EQ(w.environment.zone_first_row[0], 5);

    // The reset rebuilds the zone boundaries and the next fronts but must keep the current fronts.
    w.current_fronts[1] = {4, 2};
    w.map_max_y = 299;
    reset_environment(w);
    EXPECT_EQ(w.environment.zone_first_row[0], 101);
    EXPECT_EQ(w.environment.zone_first_row[1], 202);
    EXPECT_EQ(w.next_fronts[2].direction, 8);
    EXPECT_EQ(w.next_fronts[2].trend, FRONT_STEADY);
    EXPECT_EQ(w.current_fronts[1].direction, 4);
}

TEST_F(CalendarTest, ScaleTables)
{
    const int stacking[] = {62, 100, 250, 500, 850, 1300, 5050};
    // The values fit 40 km divided by the hex size, rounded down and never below 1: 40 / 15 gives
    // 2 and 40 / 50 gives 0, raised to 1. Light precipitation halves the range with the same
    // floor.
    const int clear_sight[] = {16, 8, 4, 2, 2, 1, 1};
    const int light_sight[] = {8, 4, 2, 1, 1, 1, 1};
    const int km_squared[] = {6, 25, 100, 225, 400, 625, 2500};  // 2.5 x 2.5 = 6.25
    w.game_options[OPTION_ENVIRONMENT] = 1;
    hex_cell& c = w.map_hexes[hex_index(10, 10)];
    c.flags = HEX_PEAK;
    for (int s = 0; s <= 6; ++s) {
        w.environment.hex_scale = s;
        EXPECT_EQ(get_stacking_limit(w), stacking[s]) << s;
        EXPECT_EQ(km_per_hex_squared(w), km_squared[s]) << s;
        c.conditions = 0;
        EXPECT_EQ(get_observation_range(w, 10, 10), clear_sight[s]) << s;
        c.conditions = HEX_LIGHT_PRECIPITATION;
        EXPECT_EQ(get_observation_range(w, 10, 10), light_sight[s]) << s;
        c.conditions = HEX_HEAVY_PRECIPITATION;
        EXPECT_EQ(get_observation_range(w, 10, 10), 1) << s;
    }
    // An unknown scale is treated as 50 km per hex.
    w.environment.hex_scale = 9;
    EXPECT_EQ(hexes_to_km(w, 2), 100.0);
    c.conditions = 0;
    // The finest scale gives a peak 16 hexes, so the two results of 1 below cannot come from the
    // scale.
    w.environment.hex_scale = 0;
    EXPECT_EQ(get_observation_range(w, 11, 10), 1);  // not a peak
    c.flags |= HEX_NON_PLAYABLE;
    EXPECT_EQ(get_observation_range(w, 10, 10), 1);
}

TEST_F(CalendarTest, HexWeatherIsNeutralWithTheRuleOffOrOffTheMap)
{
    hex_cell& c = w.map_hexes[hex_index(3, 4)];
    c.conditions = HEX_HEAVY_PRECIPITATION | HEX_FROZEN | HEX_WET_GROUND;
    c.flags = HEX_MUDDY | HEX_SNOWY;
    // Neutral is 0 throughout except for the temperature class, where it is 2.
    auto neutral = [&](int x, int y) {
        EXPECT_EQ(get_hex_precipitation(w, x, y), 0);
        EXPECT_EQ(get_hex_temperature_class(w, x, y), 2);
        EXPECT_EQ(get_hex_ground_state(w, x, y), 0);
        EXPECT_EQ(is_hex_muddy(w, x, y), 0);
        EXPECT_EQ(is_hex_snowy(w, x, y), 0);
    };
    // The hex carries heavy weather already, yet it must read as neutral until the option is
    // switched on.
    neutral(3, 4);
    w.game_options[OPTION_ENVIRONMENT] = 1;
    neutral(-1, 4);
    // Row 300 is one past the last row, so this checks the edge itself.
    neutral(3, 300);
    neutral(999, 999);
    EXPECT_EQ(get_hex_precipitation(w, 3, 4), 2);
    EXPECT_EQ(get_hex_temperature_class(w, 3, 4), 0);
    EXPECT_EQ(get_hex_ground_state(w, 3, 4), 4);
    EXPECT_EQ(is_hex_muddy(w, 3, 4), 1);
    EXPECT_EQ(is_hex_snowy(w, 3, 4), 1);
    // Only the conditions change here; the muddy and snowy flags stay set, yet the ground state
    // drops from 4 to 1.
    c.conditions = HEX_WET_GROUND | HEX_WARM;
    EXPECT_EQ(get_hex_ground_state(w, 3, 4), 1);
    EXPECT_EQ(get_hex_temperature_class(w, 3, 4), 3);

    // Toward a target: the unit's own heavy weather adds one.
    reset_order_of_battle(w);
    unit_record& u = w.units[7];
    u.equipment[0] = {1, 1, 1};
    u.x = 3;
    u.y = 4;
    c.conditions = HEX_HEAVY_PRECIPITATION;
    w.map_hexes[hex_index(5, 5)].conditions = HEX_LIGHT_PRECIPITATION;
    // The target's light precipitation counts 1 and the heavy weather over the unit adds 1.
    EXPECT_EQ(get_precipitation_toward(w, 7, 5, 5), 2);
    EXPECT_EQ(get_precipitation_toward(w, 8, 5, 5), 0);  // not alive
}
