/*
 * Checks the weather rules one at a time, mostly by scripting the random draws. A script entry
 * then(lo, hi, value) names the range of the next draw and the value it yields, so a test pins the
 * order and ranges of the draws as well as the result. The tests go from the zones (sky, forecast,
 * storms, fronts) down to single hexes (precipitation, wet ground, mud and snow) and end with the
 * texts. They change the shared world w in place, so later steps of a test start from what earlier
 * steps left behind.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "rules/weather.h"
#include "rules_fixture.h"
#include "world/calendar.h"
#include "world/geometry.h"
#include "world/hex_weather.h"

namespace {

class WeatherTest : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        // With no first row for zones 1 and 2 the whole map is one zone, which keeps the scripts
        // short.
        w.environment.zone_first_row[0] = w.environment.zone_first_row[1] = NO_LOCATION;
        // Turn 0 keeps the stored sky and precipitation, so the tests start on turn 1, where both
        // are worked out anew.
        w.calendar.current_turn = 1;
        for (weather_zone& z : w.weather_zones)
            z = {PRECIPITATION_MODERATE, TEMPERATURE_TEMPERATE, SKY_FAIR};
        for (int k = 0; k < 3; ++k)
            w.next_fronts[k] = w.current_fronts[k] = {COMPASS_NONE, FRONT_STEADY};
    }
    void three_zones()
    {
        // The map grows to 30 rows so that the zones cover rows 0 to 9, 10 to 19 and 20 to 29.
        w.map_max_y = 29;
        w.environment.zone_first_row[0] = 10;
        w.environment.zone_first_row[1] = 20;
    }
    void only_hex_00_playable()
    {
        // The other hexes are skipped by the hex update, so a script needs entries for hex (0, 0)
        // alone.
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y)
                at(x, y).flags = x == 0 && y == 0 ? 0 : HEX_NON_PLAYABLE;
    }
    int temperature(int k) const { return w.weather_zones[k].temperature; }
    std::vector<int> temperatures() const { return {temperature(0), temperature(1), temperature(2)}; }
};

// Lets the tests compare direction and trend together. The checks wrap the comparison in a second
// pair of parentheses because the comma inside the braces would otherwise split the macro's
// arguments.
bool operator==(const weather_front& a, const weather_front& b)
{
    return a.direction == b.direction && a.trend == b.trend;
}

}  // namespace

TEST_F(WeatherTest, ZoneSkyFromTheForecast)
{
    // Turn 1, one zone, E = 2: the forecast decides when the first roll is not 3.
    w.environment.precipitation = PRECIPITATION_LIGHT;
    // A forecast above E gives an overcast sky, one equal to E a hazy sky and one below E a fair
    // sky. The sky then sets the lowest value of the precipitation draw: 0, 2 or 3.
    struct Case {
        int forecast, sky, lo;  // lo: the precipitation draw is lo..4
    } cases[] = {{4, SKY_OVERCAST, 0}, {3, SKY_OVERCAST, 0}, {2, SKY_HAZY, 2}, {0, SKY_FAIR, 3}};
    for (const Case& c : cases) {
        w.precipitation_forecast[0] = c.forecast;
        {
            ScriptedDraws d;
            // The draws in order: whether to use the forecast, the new forecast, the
            // precipitation, and the second roll. The second roll of 0 is below E = 2 and changes
            // nothing.
            d.then(1, 3, 2).then(0, 4, 1).then(c.lo, 4, 4).then(0, 4, 0);
            update_zone_weather(w);
            expect_invariants();
        }
        EXPECT_EQ(w.weather_zones[0].sky, c.sky) << c.forecast;
        EXPECT_EQ(w.weather_zones[0].precipitation, 4);
        // The old forecast decides this turn's sky, and the newly drawn 1 is stored for the next
        // turn.
        EXPECT_EQ(w.precipitation_forecast[0], 1);
    }
    // A 3 on the first roll draws p itself; then the second roll at E makes it hazy.
    {
        ScriptedDraws d;
        // p = 0 is below E, so the sky starts fair and precipitation is drawn from 3..4. The
        // second roll of 2 equals E, which makes the sky hazy and draws precipitation again from
        // 2..4, giving 2.
        d.then(1, 3, 3).then(0, 4, 0).then(0, 4, 2).then(3, 4, 3).then(0, 4, 2).then(2, 4, 2);
        update_zone_weather(w);
        expect_invariants();
    }
    EXPECT_EQ(w.weather_zones[0].sky, SKY_HAZY);
    EXPECT_EQ(w.weather_zones[0].precipitation, 2);
    EXPECT_EQ(w.precipitation_forecast[0], 2);
}

TEST_F(WeatherTest, NoPrecipitationClimateIsNeverOvercast)
{
    // Overcast needs a roll above E. Rolls end at 4 and E is at the top of the scale here, so the
    // best a zone can reach is hazy.
    three_zones();
    w.environment.precipitation = PRECIPITATION_NONE;
    bool hazy = false;
    // 299 turns of three zones give 897 skies to look at.
    for (int turn = 1; turn < 300; ++turn) {
        w.calendar.current_turn = turn;
        update_zone_weather(w);
        expect_invariants();
        for (const weather_zone& z : w.weather_zones) {
            ASSERT_NE(z.sky, SKY_OVERCAST) << turn;
            hazy = hazy || z.sky == SKY_HAZY;
        }
    }
    // Without this check a sky that stayed fair throughout would pass as well.
    EXPECT_TRUE(hazy);
}

TEST_F(WeatherTest, Storms)
{
    // In a storm the second roll counts as 0 without being drawn. With E = 0 it equals E and turns
    // the sky hazy; with E = 2 it is below E and the storm's overcast sky stays.
    for (int e : {0, 2}) {
        w.environment.precipitation = e;
        start_storms(w);
        expect_invariants();
        {
            ScriptedDraws d;
            d.then(0, 2, 1).then(0, 4, 3);  // storm precipitation and forecast; the second roll is 0
            if (e == 0)
                d.then(2, 4, 3);  // at E: hazy
            update_zone_weather(w);
            expect_invariants();
        }
        EXPECT_EQ(w.weather_zones[0].sky, e == 0 ? SKY_HAZY : SKY_OVERCAST) << e;
        EXPECT_EQ(w.weather_zones[0].precipitation, e == 0 ? 3 : 1) << e;
        EXPECT_EQ(w.precipitation_forecast[0], 3);
        EXPECT_EQ(w.storms_pending, 1);  // only the whole weather step clears it
        // Cleared by hand so that the next pass starts without a pending request.
        w.storms_pending = 0;
    }
    // The weather step clears the request.
    start_storms(w);
    expect_invariants();
    update_weather(w);
    expect_invariants();
    EXPECT_EQ(w.storms_pending, 0);
}

TEST_F(WeatherTest, FirstTurnKeepsTheStoredWeather)
{
    w.calendar.current_turn = 0;
    w.environment.precipitation = PRECIPITATION_MODERATE;
    w.weather_zones[0] = {PRECIPITATION_LIGHT, TEMPERATURE_COOL, SKY_HAZY};
    w.precipitation_forecast[0] = 4;
    w.current_fronts[0] = {COMPASS_S, FRONT_COOLING};
    w.next_fronts[0] = {COMPASS_NONE, FRONT_WARMING};
    {
        ScriptedDraws d;
        // The three draws still happen on turn 0, but no precipitation draw follows, because the
        // stored precipitation and sky are kept.
        d.then(1, 3, 1).then(0, 4, 3).then(0, 4, 0);  // p from the seeded forecast; q below E
        update_zone_weather(w);
        expect_invariants();
    }
    EXPECT_EQ(w.weather_zones[0].precipitation, PRECIPITATION_LIGHT);
    EXPECT_EQ(w.weather_zones[0].sky, SKY_HAZY);
    // The front in next_fronts acts on turn 0 too: the stored temperature rises one level, from
    // cool to temperate, and the front is used up.
    EXPECT_EQ(w.weather_zones[0].temperature, TEMPERATURE_TEMPERATE);  // the warming front acts
    EXPECT_EQ(w.precipitation_forecast[0], 3);
    EXPECT_TRUE((w.current_fronts[0] == weather_front{COMPASS_S, FRONT_STEADY}));  // only the trend
    EXPECT_TRUE((w.next_fronts[0] == weather_front{COMPASS_NONE, FRONT_STEADY}));
}

TEST_F(WeatherTest, FrontsMoveOneZonePerTurn)
{
    three_zones();
    start_cool_front(w);  // northern: from zone 0 southward
    // Temperatures per zone after each update. All start at 5; the front lowers one zone by one
    // level and moves on, and after the third update it has left the map.
    const std::vector<std::vector<int>> cooled = {{4, 5, 5}, {4, 4, 5}, {4, 4, 4}, {4, 4, 4}};
    for (int turn = 0; turn < 4; ++turn) {
        update_zone_weather(w);
        expect_invariants();
        EXPECT_EQ(temperatures(), cooled[turn]) << turn;
        // The current front marks just the zone it acted on this turn, so on the fourth update
        // each zone is steady again.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(w.current_fronts[k].trend, k == turn ? FRONT_COOLING : FRONT_STEADY) << turn << " " << k;
    }
    // Northern warm front: from the last zone northward.
    start_warm_front(w);
    expect_invariants();
    // The warm front starts from the 4, 4, 4 left by the cold one and raises the zones in the
    // order 2, 1, 0.
    const std::vector<std::vector<int>> warmed = {{4, 4, 5}, {4, 5, 5}, {5, 5, 5}, {5, 5, 5}};
    for (int turn = 0; turn < 4; ++turn) {
        update_zone_weather(w);
        expect_invariants();
        EXPECT_EQ(temperatures(), warmed[turn]) << turn;
    }
    // Southern: cooling from the last zone, warming from zone 0.
    w.environment.climate = CLIMATE_SOUTHERN;
    // The southern climate mirrors the northern one: cold enters at the last zone and heads north,
    // warmth enters at zone 0 and heads south.
    start_cool_front(w);
    expect_invariants();
    EXPECT_TRUE((w.next_fronts[2] == weather_front{COMPASS_N, FRONT_COOLING}));
    start_warm_front(w);
    expect_invariants();
    EXPECT_TRUE((w.next_fronts[0] == weather_front{COMPASS_S, FRONT_WARMING}));

    // Equatorial, one zone: the front acts for one turn.
    w.environment.climate = CLIMATE_EQUATORIAL;
    w.map_max_y = 19;
    w.environment.zone_first_row[0] = w.environment.zone_first_row[1] = NO_LOCATION;
    // Removes the two southern fronts requested above, which were never moved by an update.
    for (weather_front& f : w.next_fronts)
        f = {COMPASS_NONE, FRONT_STEADY};
    start_cool_front(w);
    expect_invariants();
    EXPECT_TRUE((w.next_fronts[0] == weather_front{COMPASS_N, FRONT_COOLING}));
    const int t = temperature(0);
    update_zone_weather(w);
    expect_invariants();
    // The second update must leave the temperature alone, so the total change over both is a
    // single level.
    update_zone_weather(w);
    expect_invariants();
    EXPECT_EQ(temperature(0), t - 1);
}

TEST_F(WeatherTest, StartingAFrontClearsOnlyWarmingFronts)
{
    three_zones();
    // Zones 0 and 2 hold warming fronts and zone 1 a cooling one. The request clears both warming
    // fronts, then puts its own into zone 0, so zone 2 ends up steady.
    w.next_fronts[0] = {COMPASS_S, FRONT_WARMING};
    w.next_fronts[1] = {COMPASS_N, FRONT_COOLING};
    w.next_fronts[2] = {COMPASS_N, FRONT_WARMING};
    start_cool_front(w);
    expect_invariants();
    EXPECT_TRUE((w.next_fronts[0] == weather_front{COMPASS_S, FRONT_COOLING}));
    EXPECT_TRUE((w.next_fronts[1] == weather_front{COMPASS_N, FRONT_COOLING}));
    EXPECT_TRUE((w.next_fronts[2] == weather_front{COMPASS_NONE, FRONT_STEADY}));
    // A southern warm front overwrites whatever zone 0 held.
    w.environment.climate = CLIMATE_SOUTHERN;
    start_warm_front(w);
    expect_invariants();
    EXPECT_TRUE((w.next_fronts[0] == weather_front{COMPASS_S, FRONT_WARMING}));
    // The warm front does not clear the cooling front waiting in zone 1.
    EXPECT_TRUE((w.next_fronts[1] == weather_front{COMPASS_N, FRONT_COOLING}));
}

TEST_F(WeatherTest, FrontsMeetingInAZoneAndZonesOutOfUse)
{
    three_zones();
    // Both fronts move towards zone 1 in the same update. Zones are handled in rising order, so
    // the copy from zone 2 overwrites the one from zone 0.
    w.next_fronts[0] = {COMPASS_S, FRONT_COOLING};
    w.next_fronts[2] = {COMPASS_N, FRONT_WARMING};
    update_zone_weather(w);
    expect_invariants();
    EXPECT_TRUE((w.next_fronts[1] == weather_front{COMPASS_N, FRONT_WARMING}));  // the later copy stays
    EXPECT_TRUE((w.next_fronts[0] == weather_front{COMPASS_NONE, FRONT_STEADY}));
    EXPECT_TRUE((w.current_fronts[0] == weather_front{COMPASS_S, FRONT_COOLING}));
    // Zones 0 and 2 change by one level each. Zone 1 still has 5, because the front that arrived
    // there acts on the next update.
    EXPECT_EQ(temperatures(), (std::vector<int>{4, 5, 6}));

    // Two zones in use: zone 2 keeps everything it had.
    w.map_max_y = 19;
    w.environment.zone_first_row[1] = NO_LOCATION;
    // Distinct values in the unused zone make any write to it visible.
    w.weather_zones[2] = {3, 2, 1};
    w.precipitation_forecast[2] = 0;
    w.next_fronts[1] = {COMPASS_S, FRONT_COOLING};  // leaves the zones in use
    w.next_fronts[2] = {COMPASS_N, FRONT_COOLING};
    w.current_fronts[2] = {COMPASS_S, FRONT_WARMING};
    for (int turn = 0; turn < 5; ++turn)
        update_zone_weather(w);
    expect_invariants();
    EXPECT_EQ(get_last_weather_zone(w), 1);
    EXPECT_EQ(w.weather_zones[2].precipitation, 3);
    EXPECT_EQ(w.weather_zones[2].temperature, 2);
    EXPECT_EQ(w.weather_zones[2].sky, 1);
    EXPECT_EQ(w.precipitation_forecast[2], 0);
    // Had the front of zone 1 been copied south, the direction here would now be south.
    EXPECT_TRUE((w.next_fronts[2] == weather_front{COMPASS_N, FRONT_COOLING}));
    EXPECT_TRUE((w.current_fronts[2] == weather_front{COMPASS_S, FRONT_WARMING}));
    EXPECT_TRUE((w.next_fronts[0] == weather_front{COMPASS_NONE, FRONT_STEADY}));
}

TEST_F(WeatherTest, PrecipitationNearbyLooksWest)
{
    // Column 3 is odd: its western neighbours are (2, 4) and (2, 5); column 4 is
    // even: (3, 5) and (3, 6).
    struct Case {
        int x, y;
        std::vector<std::pair<int, int>> light;  // hexes with light precipitation
        std::vector<int> draws;                  // the draws it makes, in order
        int nearby;
    } cases[] = {
        {3, 5, {{2, 4}, {2, 5}}, {51, 50}, 1},
        {3, 5, {{2, 4}, {2, 5}}, {51, 51}, 0},
        {3, 5, {{2, 4}, {2, 5}}, {50}, 1},  // the first success ends the test
        {3, 5, {{2, 6}, {3, 4}, {4, 5}}, {}, 0},
        {4, 5, {{3, 5}}, {1}, 1},
        {4, 5, {{3, 6}}, {1}, 1},
        {4, 5, {{3, 4}}, {}, 0},
        {0, 5, {{0, 4}, {1, 5}}, {}, 0},  // column 0 has no western neighbours
        {3, 0, {{2, 0}}, {50}, 1},        // (2, -1) is off the map
    };
    for (const Case& c : cases) {
        // Cleared for each case, so light precipitation set by an earlier case cannot count.
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y)
                at(x, y).conditions = 0;
        for (auto [x, y] : c.light)
            at(x, y).conditions = HEX_LIGHT_PRECIPITATION;
        ScriptedDraws d;
        for (int r : c.draws)
            d.then(1, 100, r);
        EXPECT_EQ(has_precipitation_nearby(w, c.x, c.y), c.nearby) << c.x << "," << c.y;
    }
    // Heavy precipitation counts without a draw.
    at(2, 4).conditions = HEX_HEAVY_PRECIPITATION;
    EXPECT_EQ(has_precipitation_nearby(w, 3, 5), 1);

    // Light on both western neighbours halves the roll 3 times in 4.
    at(2, 4).conditions = at(2, 5).conditions = HEX_LIGHT_PRECIPITATION;
    int halved = 0;
    for (int a = 1; a <= 100; ++a)
        for (int b = 1; b <= 100; ++b) {
            int n = 0;
            // A plain function is used in place of a fixed script because the number of draws
            // varies: one when a is at most 50, two otherwise.
            runtime_random().script = [&](int, int, const draw_site&) { return n++ == 0 ? a : b; };
            halved += has_precipitation_nearby(w, 3, 5);
        }
    // Of the 10000 pairs, 5000 succeed on a, and of the remaining 5000 half succeed on b, which
    // gives 5000 + 2500.
    EXPECT_EQ(halved, 7500);
}

TEST_F(WeatherTest, PrecipitationRoll)
{
    // One zone, no fronts: the zone jitter, the roll, two front lookups.
    struct Case {
        int sky, roll, result;
    } cases[] = {
        {SKY_FAIR, 10, HEX_HEAVY_PRECIPITATION},
        {SKY_FAIR, 11, HEX_LIGHT_PRECIPITATION},
        {SKY_FAIR, 20, HEX_LIGHT_PRECIPITATION},
        {SKY_FAIR, 21, 0},
        {SKY_HAZY, 20, HEX_HEAVY_PRECIPITATION},
        {SKY_HAZY, 70, HEX_LIGHT_PRECIPITATION},
        {SKY_HAZY, 71, 0},
        {SKY_OVERCAST, 30, HEX_HEAVY_PRECIPITATION},
        {SKY_OVERCAST, 90, HEX_LIGHT_PRECIPITATION},
        {SKY_OVERCAST, 91, 0},
    };
    for (const Case& c : cases) {
        w.weather_zones[0].sky = c.sky;
        ScriptedDraws d;
        // The 3 is the middle of 0..6 and keeps each zone lookup at the hex's own row.
        d.then(0, 6, 3).then(1, 200, c.roll).then(0, 6, 3).then(0, 6, 3);
        EXPECT_EQ(roll_hex_precipitation(w, 5, 5), c.result) << c.sky << " " << c.roll;
    }

    // Arid terrain thins the sky: overcast to hazy, and on a second draw to fair.
    at(5, 5).set_terrain(TERRAIN_ARID, TERRAIN_WHOLE_HEX);
    w.weather_zones[0].sky = SKY_OVERCAST;
    // A 3 keeps the sky as it is and a lower draw thins it by one step. The same roll of 30 is
    // heavy under an overcast sky but light under a hazy one, which shows the step.
    struct Arid {
        std::vector<int> draws;
        int roll, result;
    } arid[] = {
        {{3}, 30, HEX_HEAVY_PRECIPITATION},  // no drop
        {{2, 3}, 30, HEX_LIGHT_PRECIPITATION},
        {{1, 2}, 11, HEX_LIGHT_PRECIPITATION},  // fair
    };
    for (const Arid& a : arid) {
        ScriptedDraws d;
        d.then(0, 6, 3);
        for (int r : a.draws)
            d.then(1, 3, r);
        d.then(1, 200, a.roll).then(0, 6, 3).then(0, 6, 3);
        EXPECT_EQ(roll_hex_precipitation(w, 5, 5), a.result);
    }
    // Arid under a fair sky draws nothing more.
    w.weather_zones[0].sky = SKY_FAIR;
    ScriptedDraws d;
    d.then(0, 6, 3).then(1, 200, 50).then(0, 6, 3).then(0, 6, 3);
    EXPECT_EQ(roll_hex_precipitation(w, 5, 5), 0);
}

TEST_F(WeatherTest, PrecipitationRollNearAFront)
{
    // One zone: the centre line is row 0 + 998 / 2 = 499.
    w.current_fronts[0].trend = FRONT_COOLING;
    {
        ScriptedDraws d;  // jitter, roll, z2 (cooling), z4, the centre draw 0..494
        // The distance from row 5 to row 499 is 494, and a draw of 0 from 0..494 brings the
        // front's effect. The sky becomes overcast and 180 is halved to 90, the last light value;
        // either change alone would leave the hex dry.
        d.then(0, 6, 3).then(1, 200, 180).then(0, 6, 3).then(0, 6, 3).then(0, 494, 0);
        EXPECT_EQ(roll_hex_precipitation(w, 5, 5), HEX_LIGHT_PRECIPITATION);  // 90, overcast
    }
    {
        ScriptedDraws d;
        // A draw other than 0 leaves the fair sky and the full roll of 180, so nothing falls.
        d.then(0, 6, 3).then(1, 200, 180).then(0, 6, 3).then(0, 6, 3).then(0, 494, 1);
        EXPECT_EQ(roll_hex_precipitation(w, 5, 5), 0);
    }
    // A warming front is found on the second lookup.
    w.current_fronts[0].trend = FRONT_WARMING;
    {
        ScriptedDraws d;
        // One more lookup is scripted than for the cooling front, because the first one finds no
        // cooling trend. The roll of 60 becomes 30, which is still heavy under an overcast sky.
        d.then(0, 6, 3).then(1, 200, 60).then(0, 6, 3).then(0, 6, 3).then(0, 6, 3).then(0, 494, 0);
        EXPECT_EQ(roll_hex_precipitation(w, 5, 5), HEX_HEAVY_PRECIPITATION);  // 30, overcast
    }
    // Three zones of 10 rows: zone 1's centre is row 10 + 9 / 2 = 14, where the
    // centre draw is 0..0 and draws nothing.
    three_zones();
    // With the same trend in all zones the front is found whichever zone a shifted lookup lands
    // in.
    w.current_fronts[0].trend = w.current_fronts[1].trend = w.current_fronts[2].trend = FRONT_COOLING;
    {
        ScriptedDraws d;
        // At distance 0 the front is certain to act, so the effect must show without a fifth draw.
        d.then(0, 6, 3).then(1, 200, 180).then(0, 6, 3).then(0, 6, 3);
        EXPECT_EQ(roll_hex_precipitation(w, 5, 14), HEX_LIGHT_PRECIPITATION);
    }
    {
        ScriptedDraws d;  // the jittered lookup of z4 falls in zone 0: centre 4
        // The draw of 0 shifts the lookup from row 12 into zone 0, whose centre is 0 + 9 / 2 = 4.
        // The distance is then 8, and the 3 drawn from 0..8 misses.
        d.then(0, 6, 3).then(1, 200, 180).then(0, 6, 3).then(0, 6, 0).then(0, 8, 3);
        EXPECT_EQ(roll_hex_precipitation(w, 5, 12), 0);
    }
}

TEST_F(WeatherTest, WetGround)
{
    at(5, 5).conditions = HEX_LIGHT_PRECIPITATION;
    // Lower precipitation numbers are wetter, so the chance falls from 50 to 10 percent. Each case
    // tests the last roll that succeeds and the first that fails.
    struct Case {
        int precipitation, chance;
    } cases[] = {{0, 50}, {1, 33}, {2, 25}, {3, 10}};
    for (const Case& c : cases) {
        w.weather_zones[0].precipitation = c.precipitation;
        for (int r : {c.chance, c.chance + 1}) {
            ScriptedDraws d;
            d.then(0, 6, 3).then(1, 100, r);
            EXPECT_EQ(roll_wet_ground(w, 5, 5), r == c.chance ? HEX_WET_GROUND : 0) << c.precipitation << " " << r;
        }
    }
    // No precipitation in the zone or on the hex: no roll.
    w.weather_zones[0].precipitation = PRECIPITATION_NONE;
    {
        // The zone lookup is drawn before the checks, so it uses up a random number even when no
        // roll follows.
        ScriptedDraws d;
        d.then(0, 6, 3);
        EXPECT_EQ(roll_wet_ground(w, 5, 5), 0);
    }
    w.weather_zones[0].precipitation = PRECIPITATION_HEAVY;
    at(5, 5).conditions = 0;
    {
        ScriptedDraws d;
        d.then(0, 6, 3);
        EXPECT_EQ(roll_wet_ground(w, 5, 5), 0);
    }
    // Arid ground: a 5 draws the precipitation again from p..4, anything else dries it.
    at(5, 5).conditions = HEX_HEAVY_PRECIPITATION;
    at(5, 5).set_terrain(TERRAIN_ARID, TERRAIN_WHOLE_HEX);
    {
        ScriptedDraws d;
        d.then(0, 6, 3).then(1, 5, 4);
        EXPECT_EQ(roll_wet_ground(w, 5, 5), 0);
    }
    {
        ScriptedDraws d;
        // The 5 leads to a new precipitation of 2, whose chance is 25, so the roll of 25 just
        // succeeds.
        d.then(0, 6, 3).then(1, 5, 5).then(0, 4, 2).then(1, 100, 25);
        EXPECT_EQ(roll_wet_ground(w, 5, 5), HEX_WET_GROUND);
    }
}

TEST_F(WeatherTest, GroundStatesOfOneHex)
{
    // One playable hex in column 0: no western neighbours, no fronts.
    only_hex_00_playable();
    w.weather_zones[0] = {PRECIPITATION_HEAVY, TEMPERATURE_TEMPERATE, SKY_OVERCAST};
    // 200 lies above the limits of each sky and 1 below them, so these rolls decide the outcome
    // clearly. The wet rolls do the same against the 50 percent of heavy precipitation.
    constexpr int DRY = 200, HEAVY = 1;  // precipitation rolls
    constexpr int WET = 1, NOT_WET = 100;
    struct Case {
        const char* name;
        int terrain;  // 0: open
        int temperature;
        uint8_t flags_before;
        int roll, wet_roll, mud_draw;  // mud_draw 0: none expected
        uint8_t flags_after;
    } cases[] = {
        {"frozen, wet: muddy to snowy", 0, TEMPERATURE_FROZEN1, HEX_MUDDY, HEAVY, WET, 1, HEX_SNOWY},
        {"frozen, wet: mud lost", 0, TEMPERATURE_FROZEN1, HEX_MUDDY, HEAVY, WET, 2, 0},
        {"frozen, snow stays", 0, TEMPERATURE_FROZEN3, HEX_SNOWY, DRY, 0, 0, HEX_SNOWY},
        {"thaw with precipitation", 0, TEMPERATURE_COOL, HEX_SNOWY, HEAVY, NOT_WET, 0, HEX_MUDDY},
        {"thaw without precipitation", 0, TEMPERATURE_COOL, HEX_SNOWY, DRY, 0, 0, 0},
        {"mud stays under precipitation", 0, TEMPERATURE_WARM, HEX_MUDDY, HEAVY, NOT_WET, 0, HEX_MUDDY},
        {"mud dries", 0, TEMPERATURE_WARM, HEX_MUDDY, DRY, 0, 0, 0},
        {"wet ground turns muddy", 0, TEMPERATURE_WARM, 0, HEAVY, WET, 1, HEX_MUDDY},
        {"wet ground stays firm", 0, TEMPERATURE_WARM, 0, HEAVY, WET, 3, 0},
        {"marsh never muddy by weather", TERRAIN_MARSH, TEMPERATURE_WARM, HEX_MUDDY, HEAVY, WET, 1, 0},
        {"flooded marsh", TERRAIN_FLOODED_MARSH, TEMPERATURE_WARM, 0, HEAVY, WET, 1, 0},
        {"marsh snow", TERRAIN_MARSH, TEMPERATURE_FROZEN1, 0, HEAVY, WET, 1, HEX_SNOWY},
        {"sand", TERRAIN_SAND, TEMPERATURE_FROZEN1, HEX_MUDDY | HEX_SNOWY, HEAVY, WET, 0, 0},
        {"dunes", TERRAIN_DUNES, TEMPERATURE_WARM, HEX_MUDDY, HEAVY, WET, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A reference into the map, so the values set here are what the update reads and the
        // checks below see its changes.
        hex_cell& h = at(0, 0);
        h = hex_cell{};
        if (c.terrain)
            h.set_terrain(c.terrain, TERRAIN_WHOLE_HEX);
        // The airfield flag shares the byte with mud and snow and must come through the update
        // unchanged.
        h.flags = uint8_t(c.flags_before | HEX_AIRFIELD);
        // The owner bit must survive, while the old temperature and precipitation bits have to be
        // replaced and not added to.
        h.conditions = HEX_OWNER_FORCE2 | HEX_HOT | HEX_LIGHT_PRECIPITATION;
        w.weather_zones[0].temperature = c.temperature;
        {
            ScriptedDraws d;
            d.then(0, 6, 3);                                                   // temperature zone
            d.then(0, 6, 3).then(1, 200, c.roll).then(0, 6, 3).then(0, 6, 3);  // precipitation
            d.then(0, 6, 3);                                                   // wet ground
            // Wet ground is rolled only after precipitation on the hex, so a dry case has no entry
            // for it.
            if (c.roll != DRY)
                d.then(1, 100, c.wet_roll);
            if (c.mud_draw)
                d.then(1, 3, c.mud_draw);
            update_hex_weather(w);
            expect_invariants();
        }
        EXPECT_EQ(h.flags, uint8_t(c.flags_after | HEX_AIRFIELD));
        const uint8_t temp_bit = uint8_t(get_temperature_level_bits(c.temperature));
        const uint8_t precip = c.roll == DRY ? 0 : HEX_HEAVY_PRECIPITATION;
        // The wet bit does not depend on the terrain: sand that stays free of mud and snow is
        // still marked wet.
        const uint8_t wet = c.roll != DRY && c.wet_roll == WET ? HEX_WET_GROUND : 0;
        EXPECT_EQ(h.conditions, uint8_t(HEX_OWNER_FORCE2 | temp_bit | precip | wet));
    }
}

TEST_F(WeatherTest, NonPlayableHexesKeepTheirBits)
{
    only_hex_00_playable();
    // Now no hex is playable, and even outdated mud, heat and wetness must stay as they are.
    at(0, 0).flags = HEX_NON_PLAYABLE | HEX_MUDDY;
    at(0, 0).conditions = HEX_HOT | HEX_WET_GROUND;
    update_hex_weather(w);  // no draw: the script is empty
    EXPECT_EQ(at(0, 0).flags, HEX_NON_PLAYABLE | HEX_MUDDY);
    EXPECT_EQ(at(0, 0).conditions, HEX_HOT | HEX_WET_GROUND);
}

TEST_F(WeatherTest, MudFromFireAndTraffic)
{
    // 20 km a hex: fire makes mud when 1..100 falls below firepower / 8000.
    auto ready = [&](int x, int y) {
        // The whole cell is reset, which removes terrain and mud from the case before. Wet ground
        // that is not frozen is what both mud rules require.
        at(x, y) = hex_cell{};
        at(x, y).conditions = HEX_WET_GROUND | HEX_COLD;
    };
    struct Fire {
        // 16000 / 8000 = 2, so a 1 makes mud and a 2 does not. The pair 8001 and 8000 shows that
        // the quotient is not rounded: 1 is below 1.000125 but not below 1.
        int firepower, draw, muddy;
    } fire[] = {{16000, 1, 1}, {16000, 2, 0}, {8001, 1, 1}, {8000, 1, 0}, {0, 1, 0}, {800000, 99, 1}, {800000, 100, 0}};
    for (const Fire& f : fire) {
        ready(5, 5);
        ScriptedDraws d;
        d.then(1, 100, f.draw);
        EXPECT_EQ(make_hex_muddy_by_fire(w, 5, 5, f.firepower), f.muddy) << f.firepower << " " << f.draw;
        expect_invariants();
        EXPECT_EQ((at(5, 5).flags & HEX_MUDDY) != 0, f.muddy != 0);
    }
    // At 2.5 km the divisor is 125: a fraction decides.
    w.environment.hex_scale = 0;
    ready(5, 5);
    {
        ScriptedDraws d;
        d.then(1, 100, 2);
        // A 20 km hex is 8 times as wide as a 2.5 km one and covers 64 times the area, and 125 *
        // 64 = 8000.
        EXPECT_EQ(make_hex_muddy_by_fire(w, 5, 5, 251), 1);  // 2 < 2.008
    }
    // Back to 20 km hexes for the rest of the test.
    w.environment.hex_scale = 4;

    // Traffic: 1..3 against the congestion, here 1 for an empty hex; marsh too.
    for (int terrain : {0, int(TERRAIN_MARSH)})
        for (int draw : {1, 2}) {
            ready(5, 5);
            if (terrain)
                at(5, 5).set_terrain(terrain, TERRAIN_WHOLE_HEX);
            ScriptedDraws d;
            d.then(1, 3, draw);
            // A draw up to the congestion makes mud. Unlike the weather, traffic can make marsh
            // muddy.
            EXPECT_EQ(make_hex_muddy_by_traffic(w, 5, 5, NO_UNIT), draw == 1 ? 1 : 0) << terrain;
            expect_invariants();
        }

    // Nothing happens and nothing is drawn for these hexes.
    struct Refused {
        const char* name;
        std::function<void()> set;
    } refused[] = {
        {"option off", [&] { w.game_options[OPTION_ENVIRONMENT] = 0; }},
        {"frozen", [&] { at(5, 5).conditions = HEX_WET_GROUND | HEX_FROZEN; }},
        {"dry", [&] { at(5, 5).conditions = HEX_COLD; }},
        {"muddy", [&] { at(5, 5).flags = HEX_MUDDY; }},
        {"sand", [&] { at(5, 5).set_terrain(TERRAIN_SAND, TERRAIN_WHOLE_HEX); }},
        {"dunes", [&] { at(5, 5).set_terrain(TERRAIN_DUNES, TERRAIN_WHOLE_HEX); }},
        {"water", [&] { at(5, 5).set_terrain(TERRAIN_SHALLOW_WATER, HEXSIDE_ALL); }},
    };
    // Each entry spoils one condition of an otherwise suitable hex, so each refusal has a single
    // cause.
    for (const Refused& r : refused) {
        ready(5, 5);
        r.set();
        // Read after the entry has changed the hex, since the muddy case sets the flag itself.
        const uint8_t flags = at(5, 5).flags;
        // 1000000 / 8000 = 125 is above each possible draw, so the fire would surely make mud if
        // the hex were not refused.
        EXPECT_EQ(make_hex_muddy_by_fire(w, 5, 5, 1000000), 0) << r.name;
        expect_invariants();
        EXPECT_EQ(make_hex_muddy_by_traffic(w, 5, 5, NO_UNIT), 0) << r.name;
        expect_invariants();
        EXPECT_EQ(at(5, 5).flags, flags) << r.name;
        // Resetting the hex does not bring back the game option, so it is switched on again here.
        w.game_options[OPTION_ENVIRONMENT] = 1;
    }
    EXPECT_EQ(make_hex_muddy_by_fire(w, 20, 5, 1000000), 0);
    expect_invariants();
    EXPECT_EQ(make_hex_muddy_by_traffic(w, 5, -1, NO_UNIT), 0);
    expect_invariants();
}

TEST_F(WeatherTest, EnvironmentTexts)
{
    w.environment = {4, CLIMATE_NORTHERN, PRECIPITATION_MODERATE, TEMPERATURE_TEMPERATE, {NO_LOCATION, NO_LOCATION}};
    EXPECT_EQ(format_environment_summary(w, 0, 0),
              "20 kilometers per hex, northern climate area, moderate precipitation, temperature: temperate.");
    w.environment = {0, CLIMATE_EQUATORIAL, PRECIPITATION_HEAVY, TEMPERATURE_HOT, {NO_LOCATION, NO_LOCATION}};
    // The second argument shifts precipitation and the third temperature. Heavy and hot are
    // already at the ends of their scales, so shifts of -3 and 5 change nothing.
    EXPECT_EQ(format_environment_summary(w, -3, 5),
              "2.5 kilometers per hex, equatorial climate area, heavy precipitation, temperature: hot.");
    w.environment = {6, CLIMATE_SOUTHERN, PRECIPITATION_LIGHT, TEMPERATURE_COLD, {NO_LOCATION, NO_LOCATION}};
    // Large shifts stop at the opposite ends, here no precipitation and frozen 3.
    EXPECT_EQ(format_environment_summary(w, 9, -9),
              "50 kilometers per hex, southern climate area, no precipitation, temperature: frozen 3.");

    // Needed here because the assignments above left the environment with a single zone.
    three_zones();
    w.weather_zones[0].temperature = TEMPERATURE_FROZEN1;
    w.weather_zones[1].temperature = TEMPERATURE_COOL;
    w.weather_zones[2].temperature = TEMPERATURE_HOT;
    EXPECT_EQ(format_zone_temperatures(w, 0), "Resulting climate area temperatures:frozen 1,cool,hot.");
    // The shift applies to each zone on its own: frozen 1 becomes frozen 2, cool becomes cold and
    // hot becomes warm.
    EXPECT_EQ(format_zone_temperatures(w, -1), "Resulting climate area temperatures:frozen 2,cold,warm.");
    w.environment.zone_first_row[1] = NO_LOCATION;
    // Only the two zones still in use are listed, and the shift of 9 stops at hot for both.
    EXPECT_EQ(format_zone_temperatures(w, 9), "Resulting climate area temperatures:hot,hot.");
}
