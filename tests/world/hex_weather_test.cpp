/*
 * Checks how a hex gets its weather and how visibility and entrenchment are read or changed. A row
 * selects one of three weather zones, the zone supplies a temperature, and the terrain in and
 * around the hex then adjusts it to a level that maps to status bits. The program mode matters
 * throughout: it switches the jitter at zone boundaries and the fog rules, so tests set it before
 * they query.
 */
#include <gtest/gtest.h>

#include <set>

#include "world/hex_weather.h"
#include "world/map.h"
#include "world/services.h"
#include "world_fixture.h"

namespace {

class HexWeatherTest : public WorldTest {
protected:
    // The base SetUp runs first, because the map limits and zone rows set here build on the world
    // it prepares. Rows 0 to 9 fall in zone 0, 10 to 19 in zone 1 and 20 to 29 in zone 2.
    void SetUp() override
    {
        WorldTest::SetUp();
        w.map_max_x = 29;
        w.map_max_y = 29;
        w.environment.zone_first_row[0] = 10;
        w.environment.zone_first_row[1] = 20;
    }
    hex_cell& at(int x, int y) { return w.map_hexes[hex_index(x, y)]; }
};

}  // namespace

TEST_F(HexWeatherTest, ZoneOfRow)
{
    const std::pair<int, int> rows[] = {{0, 0},  {9, 0},   {10, 1},  {19, 1}, {20, 2},
                                        {29, 2}, {998, 2}, {999, 0}, {-4, 0}};
    for (auto [row, zone] : rows)
        EXPECT_EQ(get_weather_zone_of_row(w, row), zone) << row;
    w.environment.zone_first_row[0] = w.environment.zone_first_row[1] = 999;
    // A first row of 999 lies beyond the map, so with both set that way the whole map is zone 0.
    EXPECT_EQ(get_weather_zone_of_row(w, 29), 0);
    // Rows out of order in a damaged file still give a zone of the table.
    w.environment.zone_first_row[0] = 25;
    w.environment.zone_first_row[1] = -5;
    for (int row = -10; row < 40; ++row) {
        int z = get_weather_zone_of_row(w, row);
        EXPECT_TRUE(z >= 0 && z <= 2);
    }
}

TEST_F(HexWeatherTest, QueryJitterIsFixedPerTurnAndDrawsNothing)
{
    game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;
    EXPECT_EQ(get_hex_weather_zone(w, 4, 8), 0);
    EXPECT_EQ(draw_hex_weather_zone(w, 4, 8), 0);
    // Outside the game even the drawing variant takes no random number, and both return the plain
    // zone of the row.
    EXPECT_EQ(runtime_random().draws, 0u);

    game_settings().program_mode = PROGRAM_MODE_GAME;
    std::set<int> near_boundary;
    for (int turn = 0; turn < 60; ++turn) {
        w.calendar.current_turn = turn;
        int z = get_hex_weather_zone(w, 4, 8);
        EXPECT_EQ(get_hex_weather_zone(w, 4, 8), z);  // the same answer all turn
        near_boundary.insert(z);
        EXPECT_EQ(get_hex_weather_zone(w, 4, 5), 0);  // more than three rows away
        EXPECT_EQ(get_hex_weather_zone(w, 4, 15), 1);
    }
    // Row 8 is two rows short of zone 1, so the jitter carries it across on some turns and not on
    // others; 60 turns are enough to see both.
    EXPECT_EQ(near_boundary, (std::set<int>{0, 1}));
    // Queries can be repeated freely without moving the random sequence that the game itself uses.
    EXPECT_EQ(runtime_random().draws, 0u);

    // The weather step itself draws one jitter per lookup.
    for (int i = 0; i < 5; ++i)
        draw_hex_weather_zone(w, 4, 8);
    EXPECT_EQ(runtime_random().draws, 5u);
}

TEST_F(HexWeatherTest, TemperatureLevelAndBits)
{
    game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;
    at(5, 5).set_terrain(TERRAIN_SHALLOW_WATER, 0x3F);
    at(8, 5).set_terrain(TERRAIN_DEEP_WATER, 0x3F);
    at(12, 5).set_terrain(TERRAIN_MOUNTAINS, 0x40);
    at(16, 5).set_terrain(TERRAIN_DEEP_WATER, 0x3F);
    // Hex (16,5) touches (17,5), while the other test hexes lie far enough apart not to affect one
    // another.
    at(17, 5).set_terrain(TERRAIN_MOUNTAINS, 0x40);  // coastal mountains
    struct Case {
        int x, t, level;
    };
    // Shallow water moves the level one step toward 5, and deep water does the same but gives at
    // least 3. Mountains take one off, not below 0. For coastal mountains the coast acts first: 7
    // becomes 6, then 5, and 0 becomes 1, then 0.
    const Case cases[] = {
        {2, 0, 0},  {2, 7, 7},  {2, 5, 5},  {2, 99, 7}, {2, -4, 0},  // land
        {5, 0, 1},  {5, 4, 5},  {5, 5, 5},  {5, 6, 5},  {5, 7, 6},   // shallow water
        {8, 0, 3},  {8, 1, 3},  {8, 2, 3},  {8, 3, 4},  {8, 6, 5},   // deep water
        {12, 0, 0}, {12, 3, 2}, {12, 7, 6},                          // mountains
        {17, 0, 0}, {17, 4, 4}, {17, 7, 5},                          // both
    };
    for (const Case& c : cases) {
        w.weather_zones[0].temperature = c.t;
        EXPECT_EQ(get_hex_temperature_level(w, c.x, 5), c.level) << c.x << " t " << c.t;
    }
    const int bits[8] = {HEX_FROZEN, HEX_FROZEN, HEX_FROZEN, HEX_COLD, HEX_COLD, 0, HEX_WARM, HEX_HOT};
    for (int level = 0; level < 8; ++level)
        EXPECT_EQ(get_temperature_level_bits(level), bits[level]);
    w.weather_zones[2].temperature = 6;
    EXPECT_EQ(get_hex_temperature_bits(w, 2, 25), HEX_WARM);
    EXPECT_EQ(get_hex_temperature_level_in_zone(w, 2, 25, 7), 6);  // zone bounded to the table
}

TEST_F(HexWeatherTest, ObservedAndSpotted)
{
    at(3, 3).visibility = HEX_IN_VIEW_F1 | HEX_UNITS_SEEN_F2;
    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    EXPECT_EQ(is_hex_observed_by(w, 3, 3, 1), 1);
    EXPECT_EQ(is_hex_spotted_by(w, 3, 3, 0), 1);

    game_settings().program_mode = PROGRAM_MODE_GAME;
    w.game_options[OPTION_FOG_OF_WAR] = 1;
    // Side 0 counts as observing when the view bit of F1 is set, yet the same hex is not spotted
    // for side 0 below.
    EXPECT_EQ(is_hex_observed_by(w, 3, 3, 0), 1);
    EXPECT_EQ(is_hex_observed_by(w, 3, 3, 1), 1);
    EXPECT_EQ(is_hex_observed_by(w, 3, 3, 2), 0);
    EXPECT_EQ(is_hex_observed_by(w, 4, 4, 0), 0);
    EXPECT_EQ(is_hex_spotted_by(w, 3, 3, 0), 0);
    EXPECT_EQ(is_hex_spotted_by(w, 3, 3, 1), 1);
    // The units-seen bit of F2 alone does not make the hex spotted for side 2.
    EXPECT_EQ(is_hex_spotted_by(w, 3, 3, 2), 0);
    EXPECT_EQ(is_hex_observed_by(w, 30, 3, 0), 1);  // off the map
    EXPECT_EQ(is_hex_spotted_by(w, -1, 3, 0), 1);

    w.game_options[OPTION_FOG_OF_WAR] = 0;
    EXPECT_EQ(is_hex_spotted_by(w, 3, 3, 0), 1);
    EXPECT_EQ(is_hex_observed_by(w, 4, 4, 0), 0);  // observation ignores the option
    w.game_over = 1;
    EXPECT_EQ(is_hex_observed_by(w, 4, 4, 0), 1);
}

TEST_F(HexWeatherTest, EntrenchmentDecay)
{
    at(3, 3).entrenchment = 80;
    decay_hex_entrenchment(w, 3, 3);
    // The results fit three quarters rounded down: 80 gives 60, and 3 gives 2.25, stored as 2.
    EXPECT_EQ(at(3, 3).entrenchment, 60);
    at(3, 3).entrenchment = 3;
    decay_hex_entrenchment(w, 3, 3);
    EXPECT_EQ(at(3, 3).entrenchment, 2);
    at(30, 3).entrenchment = 80;
    decay_hex_entrenchment(w, 30, 3);
    // Column 30 is past map_max_x, so the cell keeps its value although the table has room for it.
    EXPECT_EQ(at(30, 3).entrenchment, 80);
}
