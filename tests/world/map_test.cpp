/*
 * Checks the world's hex queries and the few calls that change a hex: breaking and mending bridges
 * and rail, and building a location's text. Tests write terrain masks, flags and weather straight
 * into the world's cells, call the function under test, then compare its result and the sounds
 * recorded in svc. Sound, freezing and redraw rules also depend on global state such as program
 * mode, game options and the current force, so a test sets these before the call. Recorded sounds
 * add up within a test until svc.clear(), so later counts include earlier calls.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "world/hex_weather.h"
#include "world/map.h"
#include "world/services.h"
#include "world_fixture.h"

namespace {

class MapTest : public WorldTest {
protected:
    // The base SetUp comes first and the bounds are narrowed after it. With 29 as the largest
    // coordinate, 0 to 29 are on the map and 30 is the first row or column outside it, which
    // several tests rely on.
    void SetUp() override
    {
        WorldTest::SetUp();
        w.map_max_x = 29;
        w.map_max_y = 29;
    }
    // Returns a reference into the world's own array, so a change made through it is seen by the
    // next query. It does no bounds check itself.
    hex_cell& at(int x, int y) { return w.map_hexes[hex_index(x, y)]; }
    // Sets each byte of the cell, so its flags and terrain masks read as set. This is deliberately
    // no valid hex: a query that fails to reject it is likely to answer 1.
    void fill_garbage(int x, int y) { std::memset(&at(x, y), 0xFF, sizeof(hex_cell)); }
};

using Predicate = int (*)(const World&, int, int);

// These wrappers fix the last argument so that queries with four parameters fit the
// three-parameter Predicate type and can sit in the same table.
int road_refugees_side0(const World& w, int x, int y) { return has_hex_road_refugees(w, x, y, 0); }
int road_refugees_side1(const World& w, int x, int y) { return has_hex_road_refugees(w, x, y, 1); }
int bridge_intact(const World& w, int x, int y) { return has_hex_bridge(w, x, y, 0); }
int bridge_destroyed(const World& w, int x, int y) { return has_hex_bridge(w, x, y, 1); }

// The name travels with the pointer because a failed expectation could not otherwise tell which
// query gave the wrong answer.
struct Named {
    const char* name;
    Predicate fn;
};

// A new hex query with this signature belongs here too, so that it gets the bounds and
// non-playable checks. Queries with a side or state argument appear once per value, through their
// wrappers.
const Named all_predicates[] = {
    {"is_hex_playable", is_hex_playable},
    {"is_hex_shallow_water", is_hex_shallow_water},
    {"is_hex_deep_water", is_hex_deep_water},
    {"is_hex_water", is_hex_water},
    {"is_hex_land", is_hex_land},
    {"is_hex_arid", is_hex_arid},
    {"is_hex_sand", is_hex_sand},
    {"is_hex_dunes", is_hex_dunes},
    {"is_hex_badlands", is_hex_badlands},
    {"is_hex_hills", is_hex_hills},
    {"is_hex_mountains", is_hex_mountains},
    {"is_hex_alpine", is_hex_alpine},
    {"is_hex_marsh", is_hex_marsh},
    {"is_hex_flooded_marsh", is_hex_flooded_marsh},
    {"is_hex_cropland", is_hex_cropland},
    {"is_hex_bocage", is_hex_bocage},
    {"is_hex_urban", is_hex_urban},
    {"is_hex_dense_urban", is_hex_dense_urban},
    {"is_hex_rocky", is_hex_rocky},
    {"has_hex_escarpment", has_hex_escarpment},
    {"has_hex_major_escarpment", has_hex_major_escarpment},
    {"has_hex_wadi", has_hex_wadi},
    {"has_hex_river", has_hex_river},
    {"has_hex_super_river", has_hex_super_river},
    {"has_hex_canal", has_hex_canal},
    {"has_hex_major_canal", has_hex_major_canal},
    {"has_hex_river_or_canal", has_hex_river_or_canal},
    {"is_hex_forest", is_hex_forest},
    {"is_hex_light_woods", is_hex_light_woods},
    {"has_hex_fortified_line", has_hex_fortified_line},
    {"has_hex_rail", has_hex_rail},
    {"is_hex_open", is_hex_open},
    {"has_hex_anchorage", has_hex_anchorage},
    {"has_hex_airfield", has_hex_airfield},
    {"has_hex_peak", has_hex_peak},
    {"is_map_edge_hex", is_map_edge_hex},
    {"is_hex_coastal", is_hex_coastal},
    {"is_hex_road_usable", is_hex_road_usable},
    {"is_hex_improved_road_usable", is_hex_improved_road_usable},
    {"is_hex_any_road_usable", is_hex_any_road_usable},
    {"has_hex_road_refugees 0", road_refugees_side0},
    {"has_hex_road_refugees 1", road_refugees_side1},
    {"has_hex_bridge 0", bridge_intact},
    {"has_hex_bridge 1", bridge_destroyed},
    {"is_hex_river_or_canal_frozen", is_hex_river_or_canal_frozen},
    {"is_hex_wide_water_frozen", is_hex_wide_water_frozen},
    {"can_land_units_enter_hex", can_land_units_enter_hex},
    {"is_navigable_water_hex", is_navigable_water_hex},
    {"is_river_or_shallow_water_hex", is_river_or_shallow_water_hex},
};

}  // namespace

TEST_F(MapTest, EveryPredicateIsZeroOffTheMapAndOnNonPlayableHexes)
{
    // The frozen-water queries answer 0 whenever this option is off, so it must be on for their
    // zeros here to prove anything.
    w.game_options[OPTION_ENVIRONMENT] = 1;
    game_settings().program_mode = PROGRAM_MODE_GAME;
    // The cells just beyond the bounds hold garbage a missed bounds test would read.
    for (int i = 0; i <= 30; ++i) {
        // Column 30 and row 30 are filled, with the corner (30, 30) included. They lie outside the
        // bounds of 29 but still inside the array, so a wrong comparison such as x <= 30 would
        // read set bits instead of crashing.
        fill_garbage(30, i);
        fill_garbage(i, 30);
    }
    fill_garbage(5, 5);  // every byte set, non-playable included
    // Only (5, 5) is on the map; it must be refused for its non-playable flag. The others are
    // refused by position: negative, one past the edge, or far out on one or both axes.
    const std::pair<int, int> places[] = {{-1, 0}, {0, -1},   {30, 0},  {0, 30}, {999, 999},
                                          {5, 5},  {-999, 7}, {300, 0}, {0, 300}};
    for (const Named& p : all_predicates)
        for (auto [x, y] : places)
            EXPECT_EQ(p.fn(w, x, y), 0) << p.name << " at " << x << "," << y;

    // A corrupt bound never lets a read escape the array.
    w.map_max_x = 100000;
    // With both bounds at 100000, (300, 300) passes a test against the map size alone, so the
    // zeros below require a second limit that does not come from the world's data.
    w.map_max_y = 100000;
    for (const Named& p : all_predicates)
        EXPECT_EQ(p.fn(w, 300, 300), 0) << p.name;
}

TEST_F(MapTest, TerrainSemantics)
{
    // The kinds are laid together on one hex, and fn must then return expected. An empty list
    // leaves a default cell.
    struct Case {
        std::vector<int> kinds;
        Predicate fn;
        int expected;
        const char* what;
    };
    const Case cases[] = {
        {{TERRAIN_HILLS, TERRAIN_FOREST, TERRAIN_ROAD}, is_hex_open, 0, "hills forest road not open"},
        {{TERRAIN_ARID, TERRAIN_FORTIFIED, TERRAIN_RAIL}, is_hex_open, 1, "arid fortified rail open"},
        {{TERRAIN_IMPROVED_ROAD, TERRAIN_BROKEN_RAIL}, is_hex_open, 1, "roads open"},
        {{TERRAIN_JUNGLE}, is_hex_open, 0, "jungle not open"},
        {{}, is_hex_open, 1, "empty hex open"},
        {{TERRAIN_URBAN_RUIN}, is_hex_urban, 1, "urban ruin is urban"},
        {{TERRAIN_DENSE_URBAN_RUIN}, is_hex_dense_urban, 1, "dense ruin is dense urban"},
        {{TERRAIN_DENSE_URBAN}, is_hex_urban, 0, "dense urban is not urban"},
        {{TERRAIN_LIGHT_WOODS}, is_hex_forest, 0, "light woods not forest"},
        {{TERRAIN_JUNGLE}, is_hex_forest, 1, "jungle is forest"},
        {{TERRAIN_EVERGREEN_FOREST}, is_hex_forest, 1, "evergreen is forest"},
        {{TERRAIN_BROKEN_RAIL}, has_hex_rail, 0, "broken rail not rail"},
        {{TERRAIN_WADI}, has_hex_river_or_canal, 0, "wadi not river"},
        {{TERRAIN_MAJOR_CANAL}, has_hex_river_or_canal, 1, "suez is a canal"},
        {{TERRAIN_SHALLOW_WATER}, is_hex_land, 0, "shallow not land"},
        {{TERRAIN_DEEP_WATER}, is_hex_water, 1, "deep is water"},
        {{TERRAIN_MARSH}, is_hex_land, 1, "marsh is land"},
    };
    for (const Case& c : cases) {
        // Starts each case from a blank cell. Without this the hills and forest of the first row
        // would remain, and the second row, which expects open ground, would fail.
        at(3, 3) = hex_cell{};
        for (int k : c.kinds)
            at(3, 3).set_terrain(k, TERRAIN_WHOLE_HEX);
        EXPECT_EQ(c.fn(w, 3, 3), c.expected) << c.what;
    }
}

TEST_F(MapTest, RoadsBridgesAndRefugees)
{
    hex_cell& c = at(4, 4);
    // The masks share no bit: 0x09 is 1 + 8 and 0x12 is 2 + 16. The bridge is still found below,
    // so road and river need only be in the same hex, not on the same bits.
    c.set_terrain(TERRAIN_ROAD, 0x09);
    c.set_terrain(TERRAIN_RIVER, 0x12);
    c.flags = HEX_BRIDGE_DESTROYED;
    EXPECT_EQ(is_hex_road_usable(w, 4, 4), 0);
    // The last argument selects the state asked about: 1 for a destroyed bridge, 0 for a standing
    // one. Another value such as 2 matches neither and gives 0.
    EXPECT_EQ(has_hex_bridge(w, 4, 4, 1), 1);
    EXPECT_EQ(has_hex_bridge(w, 4, 4, 0), 0);
    EXPECT_EQ(has_hex_bridge(w, 4, 4, 2), 0);
    EXPECT_EQ(can_land_units_enter_hex(w, 4, 4), 1);  // the river itself does not stop land units

    // A wadi is no river: the road stays usable and there is no bridge to blow.
    c.set_terrain(TERRAIN_RIVER, 0);
    c.set_terrain(TERRAIN_WADI, 0x12);
    c.flags = 0;
    EXPECT_EQ(is_hex_road_usable(w, 4, 4), 1);
    EXPECT_EQ(has_hex_bridge(w, 4, 4, 0), 0);
    // With no bridge in the hex the call must leave the flags at 0 and make no sound, rather than
    // mark a bridge that was not there.
    destroy_hex_bridge(w, 4, 4);
    EXPECT_EQ(c.flags, 0);
    EXPECT_EQ(svc.count<PlaySound>(), 0);

    // Refugees: side 0 is hampered by either bit, side 1 only by force 2's.
    c.visibility = HEX_REFUGEES_F2;
    EXPECT_EQ(has_hex_road_refugees(w, 4, 4, 0), 1);
    EXPECT_EQ(has_hex_road_refugees(w, 4, 4, 1), 1);
    // Plain assignment replaces the other force's bit, so each group of checks sees one bit alone.
    c.visibility = HEX_REFUGEES_F1;
    EXPECT_EQ(has_hex_road_refugees(w, 4, 4, 0), 1);
    EXPECT_EQ(has_hex_road_refugees(w, 4, 4, 1), 0);
    EXPECT_EQ(has_hex_road_refugees(w, 4, 4, 2), 0);
    // The refugee bit stays set while the road kind changes, so the 0 below comes from the missing
    // plain road.
    c.set_terrain(TERRAIN_ROAD, 0);
    c.set_terrain(TERRAIN_IMPROVED_ROAD, 0x40);
    EXPECT_EQ(has_hex_road_refugees(w, 4, 4, 0), 0);  // only the plain road counts
    EXPECT_EQ(is_hex_any_road_usable(w, 4, 4), 1);
}

TEST_F(MapTest, BridgeDestroyAndRepairSounds)
{
    hex_cell& c = at(6, 6);
    // Rail over a canal makes a bridge just as a road over a river does.
    c.set_terrain(TERRAIN_RAIL, 0x09);
    c.set_terrain(TERRAIN_CANAL, 0x12);
    destroy_hex_bridge(w, 6, 6);
    EXPECT_EQ(c.flags, HEX_BRIDGE_DESTROYED);
    destroy_hex_bridge(w, 6, 6);  // already down: silent
    // Two calls but one explosion: only the call that changed the flag is heard.
    EXPECT_EQ(svc.count(PlaySound{"explosion1", 0}), 1);
    // The last argument turns the repair sound on or off. The flag is cleared either way, as the
    // second repair shows with 1.
    repair_hex_bridge(w, 6, 6, 0);
    EXPECT_EQ(c.flags, 0);
    EXPECT_FALSE(svc.saw(PlaySound{"railrd repair", 0}));
    destroy_hex_bridge(w, 6, 6);
    repair_hex_bridge(w, 6, 6, 1);
    EXPECT_EQ(svc.count(PlaySound{"railrd repair", 0}), 1);

    // In play the computer's own force makes no sound; the change still happens.
    game_settings().program_mode = PROGRAM_MODE_GAME;
    // Force indexes start at 0, so current_force 1 is the second force, here the computer's.
    // Setting it to 0 further down gives the turn to the other force, and the repair is heard
    // again.
    w.computer_player = COMPUTER_FORCE2;
    w.current_force = 1;
    svc.clear();
    destroy_hex_bridge(w, 6, 6);
    EXPECT_EQ(c.flags, HEX_BRIDGE_DESTROYED);
    EXPECT_EQ(svc.count<PlaySound>(), 0);
    w.current_force = 0;
    repair_hex_bridge(w, 6, 6, 1);
    EXPECT_TRUE(svc.saw(PlaySound{"railrd repair", 0}));
}

TEST_F(MapTest, MapEdgeRows)
{
    // With the bounds at 29, row 1 counts as edge but row 0 does not: (5, 1) gives 1 and (5, 0)
    // gives 0. Column 0 still makes (0, 0) an edge, and (28, 28), one step inside the far corner,
    // is none.
    const struct {
        int x, y, edge;
    } cases[] = {{5, 0, 0}, {5, 1, 1}, {0, 0, 1}, {5, 29, 1}, {29, 7, 1}, {5, 2, 0}, {28, 28, 0}};
    for (auto c : cases)
        EXPECT_EQ(is_map_edge_hex(w, c.x, c.y), c.edge) << c.x << "," << c.y;
}

TEST_F(MapTest, RepairRail)
{
    hex_cell& c = at(8, 8);
    c.set_terrain(TERRAIN_BROKEN_RAIL, 0x12);
    c.flags = HEX_BRIDGE_DESTROYED;
    // The whole broken mask moves over to the rail mask, 0x12 here, and the broken one becomes 0.
    repair_hex_rail(w, 8, 8, 1);
    EXPECT_EQ(c.terrain(TERRAIN_RAIL), 0x12);
    EXPECT_EQ(c.terrain(TERRAIN_BROKEN_RAIL), 0);
    EXPECT_EQ(c.flags, HEX_BRIDGE_DESTROYED);  // no river: no bridge to repair
    EXPECT_EQ(svc.count(PlaySound{"railrd repair", 0}), 1);

    // With a river the bridge comes back too; without sound nothing is heard.
    c.set_terrain(TERRAIN_RAIL, 0);
    // The rail mask was emptied just before. Had 0x12 stayed, merging in 0x09 would give 0x1B and
    // the exact comparison below would fail.
    c.set_terrain(TERRAIN_BROKEN_RAIL, 0x09);
    c.set_terrain(TERRAIN_RIVER, 0x40);
    repair_hex_rail(w, 8, 8, 0);
    EXPECT_EQ(c.terrain(TERRAIN_RAIL), 0x09);
    EXPECT_EQ(c.flags, 0);
    // Still the one sound from the first repair, since this call passed 0.
    EXPECT_EQ(svc.count<PlaySound>(), 1);

    // Nothing to repair: unchanged and silent.
    repair_hex_rail(w, 8, 8, 1);
    repair_hex_rail(w, 999, 8, 1);
    EXPECT_EQ(svc.count<PlaySound>(), 1);

    game_settings().program_mode = PROGRAM_MODE_GAME;
    // With both forces run by the computer, the repair is silent whichever force is current, so
    // current_force need not be set.
    w.computer_player = COMPUTER_BOTH;
    c.set_terrain(TERRAIN_BROKEN_RAIL, 0x09);
    repair_hex_rail(w, 8, 8, 1);
    EXPECT_EQ(c.terrain(TERRAIN_BROKEN_RAIL), 0);
    EXPECT_EQ(svc.count<PlaySound>(), 1);
}

TEST_F(MapTest, FrozenWaterNeedsTheEnvironmentOptionAndDrawsNothing)
{
    at(2, 2).set_terrain(TERRAIN_RIVER, 0x40);
    at(3, 3).set_terrain(TERRAIN_SHALLOW_WATER, 0x3F);
    at(4, 4).set_terrain(TERRAIN_SUPER_RIVER, 0x40);
    // Sets the low eight condition bits on the three hexes, so the differing answers below come
    // from the option, the temperature and the kind of water.
    at(2, 2).conditions = at(3, 3).conditions = at(4, 4).conditions = 0xFF;
    // No row of this map reaches 999, so the test's hexes fall in zone 0, the one whose
    // temperature is set.
    w.environment.zone_first_row[0] = w.environment.zone_first_row[1] = 999;
    w.weather_zones[0].temperature = TEMPERATURE_FROZEN3;
    for (int mode : {PROGRAM_MODE_GAME, PROGRAM_MODE_MAP_EDITOR}) {
        game_settings().program_mode = mode;
        // Taken before the queries so the check at the end of the pass can show that the random
        // generator did not advance. A query that drew would change later random results merely by
        // being asked.
        uint64_t draws = runtime_random().draws;
        w.game_options[OPTION_ENVIRONMENT] = 0;
        EXPECT_EQ(is_hex_river_or_canal_frozen(w, 2, 2), 0);
        EXPECT_EQ(is_hex_wide_water_frozen(w, 3, 3), 0);
        EXPECT_EQ(is_hex_wide_water_frozen(w, 4, 4), 0);
        w.game_options[OPTION_ENVIRONMENT] = 1;
        EXPECT_EQ(is_hex_river_or_canal_frozen(w, 2, 2), 1);
        // Shallow water warms by one step (0 -> 1): still frozen.
        EXPECT_EQ(is_hex_wide_water_frozen(w, 3, 3), 1);
        EXPECT_EQ(is_hex_wide_water_frozen(w, 4, 4), 1);
        EXPECT_EQ(can_land_units_enter_hex(w, 3, 3), 1);
        EXPECT_EQ(runtime_random().draws, draws) << "queries must not draw, mode " << mode;
    }
    // Level 1 freezes rivers and shallow water but not the super river.
    w.weather_zones[0].temperature = TEMPERATURE_FROZEN2;
    // The loop left the option on, so the zeros from here on are due to temperature.
    EXPECT_EQ(is_hex_river_or_canal_frozen(w, 2, 2), 1);
    EXPECT_EQ(is_hex_wide_water_frozen(w, 4, 4), 0);
    EXPECT_EQ(is_hex_wide_water_frozen(w, 3, 3), 0);  // shallow: 1 + 1 = 2
    EXPECT_EQ(can_land_units_enter_hex(w, 3, 3), 0);
    w.weather_zones[0].temperature = TEMPERATURE_FROZEN1;
    EXPECT_EQ(is_hex_river_or_canal_frozen(w, 2, 2), 0);
}

TEST_F(MapTest, LandUnitsEnterHex)
{
    struct Case {
        std::vector<int> kinds;
        int expected;
    };
    // The plain river does not bar land units, while the super river and major canal do. A road of
    // either kind lifts the bar, even over deep water.
    const Case cases[] = {
        {{}, 1},
        {{TERRAIN_ALPINE}, 0},
        {{TERRAIN_FLOODED_MARSH}, 0},
        {{TERRAIN_SHALLOW_WATER}, 0},
        {{TERRAIN_DEEP_WATER}, 0},
        {{TERRAIN_SUPER_RIVER}, 0},
        {{TERRAIN_MAJOR_CANAL}, 0},
        {{TERRAIN_MOUNTAINS, TERRAIN_RIVER}, 1},
        {{TERRAIN_SUPER_RIVER, TERRAIN_ROAD}, 1},
        {{TERRAIN_DEEP_WATER, TERRAIN_IMPROVED_ROAD}, 1},
    };
    for (const Case& c : cases) {
        at(3, 3) = hex_cell{};
        for (int k : c.kinds)
            at(3, 3).set_terrain(k, TERRAIN_WHOLE_HEX);
        EXPECT_EQ(can_land_units_enter_hex(w, 3, 3), c.expected) << c.kinds.size();
    }
    // The road over a super river needs its bridge.
    at(3, 3).set_terrain(TERRAIN_SUPER_RIVER, TERRAIN_WHOLE_HEX);
    at(3, 3).set_terrain(TERRAIN_ROAD, TERRAIN_WHOLE_HEX);
    // The cell still holds the last row's deep water and improved road, which alone gave 1. The
    // flag turns that into 0, so neither road carries units across once the bridge is down.
    at(3, 3).flags = HEX_BRIDGE_DESTROYED;
    EXPECT_EQ(can_land_units_enter_hex(w, 3, 3), 0);
}

TEST_F(MapTest, LocationText)
{
    // Moves existing names off the map first, so only the entries set below can match a queried
    // hex.
    for (place_name& p : w.place_names)
        p.x = NO_LOCATION;
    // Three entries share (7, 9). The empty one at index 1 is passed over, and index 3 wins over
    // index 5, so the lowest index with a text is used.
    w.place_names[3] = {7, 9, "Neustadt"};
    w.place_names[1] = {7, 9, ""};
    w.place_names[5] = {7, 9, "Altdorf"};
    w.place_names[6] = {12, 12, "Field"};
    std::memset(w.place_names[7].name, 'Z', sizeof w.place_names[7].name);  // no terminator
    w.place_names[7].x = 13;
    w.place_names[7].y = 13;

    EXPECT_EQ(get_location_text(w, 7, 9), "7,9");  // no urban terrain
    at(7, 9).set_terrain(TERRAIN_URBAN_RUIN, 0x40);
    EXPECT_EQ(get_location_text(w, 7, 9), "7,9 (Neustadt)");
    // A non-playable hex keeps its coordinates in the text but loses the name, even though the
    // urban terrain is still there.
    at(7, 9).flags = HEX_NON_PLAYABLE;
    EXPECT_EQ(get_location_text(w, 7, 9), "7,9");
    EXPECT_EQ(get_location_text(w, 12, 12), "12,12");
    at(13, 13).set_terrain(TERRAIN_DENSE_URBAN, 0x40);
    // The name fills its 28 bytes with no terminator, so the text must stop at the field's size
    // and not run into the data behind it.
    EXPECT_EQ(get_location_text(w, 13, 13), "13,13 (" + std::string(28, 'Z') + ")");
    EXPECT_EQ(get_location_text(w, 30, 0), "");
    EXPECT_EQ(get_location_text(w, -1, 0), "");
}

TEST_F(MapTest, CoastalNeedsPlayableDeepWaterNextDoor)
{
    // In column 9 the hex touches rows 10 and 11 but not row 12, and column 8 is two steps away.
    // The expectations below follow this staggered layout.
    at(10, 10).set_terrain(TERRAIN_DEEP_WATER, 0x3F);
    EXPECT_EQ(is_hex_coastal(w, 9, 10), 1);  // its south-east side
    EXPECT_EQ(is_hex_coastal(w, 9, 11), 1);  // its north-east side
    EXPECT_EQ(is_hex_coastal(w, 9, 12), 0);
    EXPECT_EQ(is_hex_coastal(w, 8, 10), 0);
    EXPECT_EQ(is_hex_coastal(w, 10, 10), 0);  // deep water itself
    EXPECT_EQ(is_hex_coastal(w, 10, 11), 1);
    at(10, 10).flags = HEX_NON_PLAYABLE;
    EXPECT_EQ(is_hex_coastal(w, 10, 11), 0);
}
