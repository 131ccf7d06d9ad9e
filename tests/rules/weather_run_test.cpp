/*
 * Runs the complete weather step for several turns on a small mixed map and pins the results bit
 * for bit. The fixture builds one fixed world and seeds the random generator, so a run depends
 * only on the rules and the order of their draws. The tests step the calendar, call update_weather
 * and then compare a hash per turn with stored values, check that the queries leave the random
 * stream alone, or check that the draw trace points at the first differing draw. The turns of a
 * run share one random stream, so an added or moved draw can change everything after it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "rules/dig_in.h"
#include "rules/step_cost.h"
#include "rules/weather.h"
#include "rules_fixture.h"
#include "world/calendar.h"
#include "world/draw_trace.h"
#include "world/hex_weather.h"
#include "world/map.h"
#include "world/world_hash.h"

namespace {

// A 12 x 12 playable corner of the smallest map, in three weather zones of four
// rows, cold in the north, with arid, mountain, water, marsh, sand and river hexes
// and two more non-playable ones.
class WeatherRunTest : public RulesTest {
protected:
    static constexpr int SIDE = 12;

    void SetUp() override
    {
        RulesTest::SetUp();
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y)
                if (x >= SIDE || y >= SIDE)
                    at(x, y).flags |= HEX_NON_PLAYABLE;
        // The last pair holds the first rows of zones 1 and 2, so zone 0 is rows 0 to 3, zone 1
        // rows 4 to 7 and zone 2 starts at row 8.
        w.environment = {4, CLIMATE_NORTHERN, PRECIPITATION_MODERATE, TEMPERATURE_FROZEN1, {4, 8}};
        recompute_weather_zones(w, 0);
        const int temps[3] = {TEMPERATURE_FROZEN1, TEMPERATURE_COLD, TEMPERATURE_TEMPERATE};
        for (int k = 0; k < 3; ++k) {
            // Written after recompute_weather_zones so that these values stand, whatever the
            // recompute stored for the zones.
            w.weather_zones[k] = {PRECIPITATION_MODERATE, temps[k], SKY_FAIR};
            w.next_fronts[k] = w.current_fronts[k] = {8, FRONT_STEADY};
        }
        for (int y = 0; y < 12; ++y) {
            at(2, y).set_terrain(TERRAIN_ARID, TERRAIN_WHOLE_HEX);
            at(5, y).set_terrain(TERRAIN_RIVER, HEXSIDE_N | HEXSIDE_S);
            at(10, y).set_terrain(TERRAIN_DEEP_WATER, HEXSIDE_ALL);
        }
        // Rows 0, 3, 6 and 9 put each of these terrains into all three zones; the sand lies one
        // row lower, at 1, 4, 7 and 10.
        for (int y = 0; y < 12; y += 3) {
            at(7, y).set_terrain(TERRAIN_MOUNTAINS, TERRAIN_WHOLE_HEX);
            at(8, y).set_terrain(TERRAIN_MARSH, TERRAIN_WHOLE_HEX);
            at(9, y).set_terrain(TERRAIN_SHALLOW_WATER, HEXSIDE_ALL);
            at(3, y + 1).set_terrain(TERRAIN_SAND, TERRAIN_WHOLE_HEX);
        }
        at(0, 11).flags |= HEX_NON_PLAYABLE;
        at(11, 0).flags |= HEX_NON_PLAYABLE;
        // One muddy hex in zone 1 and one snowy hex in zone 0 give the first turn old ground
        // states to carry on or change.
        at(4, 4).flags |= HEX_MUDDY;
        at(4, 0).flags |= HEX_SNOWY;
        // Seeded last, so that no draw made while building the world can shift the sequence the
        // tests see.
        seed_runtime_random(20261219);
    }

    // The event requests of the run: a cooling front, storms, a warming front.
    void events_of_turn(int turn)
    {
        // The requests are made before the turn's update_weather, which can therefore act on them
        // in the same turn.
        if (turn == 2)
            start_cool_front(w);
        expect_invariants();
        if (turn == 5)
            start_storms(w);
        expect_invariants();
        if (turn == 7)
            start_warm_front(w);
        expect_invariants();
    }

    uint64_t weather_hash() const
    {
        // Each call takes the previous hash as its start value, so the order of hexes and arrays
        // is part of the result.
        uint64_t h = 0;
        for (int x = 0; x < SIDE; ++x)
            for (int y = 0; y < SIDE; ++y) {
                const hex_cell& c = w.map_hexes[hex_index(x, y)];
                // Only the mud and snow flags go in, so terrain or playability flags do not affect
                // the hash. The whole conditions byte counts.
                const uint8_t bits[2] = {c.conditions, uint8_t(c.flags & (HEX_MUDDY | HEX_SNOWY))};
                h = hash_bytes(bits, 2, h);
            }
        // The arrays are hashed as raw bytes. A change to the types or order of their fields
        // changes the golden values even when the rules stay the same.
        h = hash_bytes(w.weather_zones, sizeof w.weather_zones, h);
        h = hash_bytes(w.precipitation_forecast, sizeof w.precipitation_forecast, h);
        h = hash_bytes(w.next_fronts, sizeof w.next_fronts, h);
        return hash_bytes(w.current_fronts, sizeof w.current_fronts, h);
    }

    // Every query the map drawing, the step cost and the frozen-water tests read.
    std::vector<int> query_all()
    {
        std::vector<int> out;
        // The loops start at -1 and end one past the last column and row, so each query is also
        // asked about hexes just off the map.
        for (int x = -1; x <= w.map_max_x + 1; ++x)
            for (int y = -1; y <= w.map_max_y + 1; ++y) {
                out.push_back(get_hex_temperature_level(w, x, y));
                out.push_back(get_hex_temperature_bits(w, x, y));
                out.push_back(get_hex_weather_zone(w, x, y));
                out.push_back(is_hex_river_or_canal_frozen(w, x, y));
                out.push_back(is_hex_wide_water_frozen(w, x, y));
                out.push_back(get_hex_precipitation(w, x, y));
                out.push_back(get_hex_temperature_class(w, x, y));
                out.push_back(get_hex_ground_state(w, x, y));
                out.push_back(is_hex_muddy(w, x, y));
                out.push_back(is_hex_snowy(w, x, y));
                out.push_back(get_observation_range(w, x, y));
                out.push_back(get_hex_entrenchment(w, x, y));
                out.push_back(get_hex_crossing_strength(w, x, y, 10));
                out.push_back(get_hex_engineering_strength(w, x, y));
                out.push_back(get_road_congestion(w, x, y, NO_UNIT));
                out.push_back(can_land_units_enter_hex(w, x, y));
            }
        return out;
    }
};

}  // namespace

TEST_F(WeatherRunTest, TenTurnGoldenRun)
{
    // Turn by turn: the hash of every hex's weather bits, the zones and the fronts.
    const uint64_t golden[10] = {
        0xb62f42824082aa00, 0x84dc35b505f9a1b5, 0xa0155542abffbba3, 0xc94f29235603007e, 0x6b8be25bde5487c0,
        0x9e13b0f03cf047cf, 0x36f9f5ae90f5e4a9, 0xa13ba400d64fe080, 0x3367076978f8299f, 0x9526445ed8bbab0a,
    };
    // Counted over the whole map after each turn's update. They guard against a run whose hashes
    // match although some ground state never occurs.
    int seen_frozen = 0, seen_snowy = 0, seen_muddy = 0, seen_wet = 0, seen_heavy = 0, seen_light = 0;
    for (int turn = 0; turn < 10; ++turn) {
        w.calendar.current_turn = turn;
        events_of_turn(turn);
        update_weather(w);
        expect_invariants();
        const uint64_t h = weather_hash();
        // A mismatch prints the hash that was computed. Later turns build on the same world and
        // random stream, so the first failing turn is the one to look at.
        EXPECT_EQ(h, golden[turn]) << "turn " << turn << ": 0x" << std::hex << h;
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y) {
                const hex_cell& c = at(x, y);
                seen_frozen += (c.conditions & HEX_FROZEN) != 0;
                seen_snowy += (c.flags & HEX_SNOWY) != 0;
                seen_muddy += (c.flags & HEX_MUDDY) != 0;
                seen_wet += (c.conditions & HEX_WET_GROUND) != 0;
                seen_heavy += (c.conditions & HEX_HEAVY_PRECIPITATION) != 0;
                seen_light += (c.conditions & HEX_LIGHT_PRECIPITATION) != 0;
            }
    }
    // The run reaches every ground state it pins.
    EXPECT_GT(seen_frozen, 0);
    EXPECT_GT(seen_snowy, 0);
    EXPECT_GT(seen_muddy, 0);
    EXPECT_GT(seen_wet, 0);
    EXPECT_GT(seen_heavy, 0);
    EXPECT_GT(seen_light, 0);
}

TEST_F(WeatherRunTest, QueriesDrawNothingAndAnswerAlikeAllTurn)
{
    // The equipment type is found by its engineer flag rather than by a fixed number, so the test
    // does not depend on the order of the equipment table.
    add_unit(1, 1, {{find_type([](uint32_t f) { return (f & EQUIPMENT_FLAG_ENGINEER) != 0; }), 50}}, 5, 5);
    for (int turn = 0; turn < 4; ++turn) {
        w.calendar.current_turn = turn;
        events_of_turn(turn);
        update_weather(w);
        expect_invariants();
        // The draw counter is taken after the update and compared after two full rounds of
        // queries. A query that drew would make later weather depend on how often the map is read.
        const uint64_t draws = runtime_random().draws;
        const std::vector<int> first = query_all();
        EXPECT_EQ(query_all(), first) << turn;
        EXPECT_EQ(runtime_random().draws, draws) << turn;
    }
    // The frozen tests see ice somewhere in this cold run, so they were exercised.
    bool ice = false;
    for (int x = 0; x <= w.map_max_x; ++x)
        for (int y = 0; y <= w.map_max_y; ++y)
            ice = ice || is_hex_river_or_canal_frozen(w, x, y) || is_hex_wide_water_frozen(w, x, y);
    EXPECT_TRUE(ice);
}

TEST_F(WeatherRunTest, TraceNamesTheFirstDrawWhereTwoRunsPart)
{
    // Two turns from the fixture's world and seed, with one more arid hex or not.
    std::unique_ptr<World> start = make_world();
    *start = w;
    auto run = [&](bool arid_hex, uint64_t& hash) {
        // World and seed are both restored, so runs differ only by the optional arid hex. The
        // recorder is created after that and sees just the draws of the two turns.
        w = *start;
        seed_runtime_random(20261219);
        if (arid_hex)
            at(6, 3).set_terrain(TERRAIN_ARID, TERRAIN_WHOLE_HEX);
        draw_trace_recorder trace;
        for (int turn = 0; turn < 2; ++turn) {
            w.calendar.current_turn = turn;
            update_weather(w);
            expect_invariants();
        }
        hash = weather_hash();
        return trace.draws();
    };
    uint64_t ha = 0, hb = 0, hc = 0;
    const std::vector<random_draw> a = run(false, ha);
    const std::vector<random_draw> b = run(false, hb);
    // Two empty traces would also compare as equal, so the length is checked before the comparison
    // means anything.
    ASSERT_GT(a.size(), 1000u);
    EXPECT_EQ(describe_first_trace_difference(a, b), "");
    EXPECT_EQ(ha, hb);

    // The runs part at a draw of the arid hex's rolls, and the trace names the rule.
    const std::vector<random_draw> c = run(true, hc);
    const std::string diff = describe_first_trace_difference(a, c);
    // Here the sky is not fair on turn 0: the first arid draw is the first to differ.
    EXPECT_NE(diff.find("roll_hex_precipitation"), std::string::npos) << diff;
    EXPECT_NE(diff.find("rules/weather.cpp:"), std::string::npos) << diff;
    // An arid hex makes an extra draw from 1..3 before the precipitation roll from 1..200, so the
    // differing draw must show the range 1..3.
    EXPECT_NE(diff.find("1..3 = "), std::string::npos) << diff;
}
