/*
 * Checks the visibility, hex control and overlook rules on small hand-built worlds, then on random
 * ones. The fixture splits a map between the two forces; a test adds units and terrain, runs
 * update_fog_of_war or update_hex_control on the shared world, and reads back the bits left in
 * each hex. Force arguments and owner values are 0 for force 1 and 1 for force 2. The closing test
 * runs the fast steps and their reference readings from equal worlds and equal seeds, and demands
 * the same hex bytes and the same random draws.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "rules/fog.h"
#include "rules_fixture.h"
#include "world/draw_trace.h"
#include "world/hex_weather.h"
#include "world/invariants.h"
#include "world/ownership.h"

namespace {

// Icon numbers for add_unit; unit() also tests for NAVAL to choose ship equipment instead of the
// ground item.
constexpr int GROUND = 1;
constexpr int NAVAL = 65;
// Force 1's bits in a hex's visibility: units seen there, and hex in view. A hex can have the
// second without the first.
constexpr uint8_t SEEN0 = HEX_UNITS_SEEN_F1, VIEW0 = HEX_IN_VIEW_F1;

class FogTest : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        // The limits are inclusive, so x and y run 0..19 and the map has 20 x 20 hexes.
        w.map_max_x = w.map_max_y = 19;
        w.game_options[OPTION_FOG_OF_WAR] = 1;
        // Recon types are left out, so a plain ground unit brings no recon equipment into a
        // sighting test.
        item = find_type([](uint32_t f) {
            return (f & EQUIPMENT_FLAG_ACTIVE) &&
                   !(f & (EQUIPMENT_FLAGS_AIRCRAFT | EQUIPMENT_FLAGS_SHIP | EQUIPMENT_FLAG_RECON));
        });
        ship = find_type([](uint32_t f) { return (f & EQUIPMENT_FLAG_WARSHIP) != 0; });
        // A fatal failure here keeps the test body from running with -1 as an equipment type.
        ASSERT_GE(item, 0);
        ASSERT_GE(ship, 0);
        // Columns 10.. belong to force 2.
        for (int x = 10; x <= 19; ++x)
            for (int y = 0; y <= 19; ++y)
                at(x, y).conditions |= HEX_OWNER_FORCE2;
    }
    void unit(int u, int x, int y, int icon = GROUND)
    {
        add_unit(u, icon, {{icon == NAVAL ? ship : item, 5}}, x, y);
        w.units[u].parent = u;
    }
    // Moves a unit that is alone in its hex: the old stack is emptied outright, so any companion
    // would drop out of the hex lists. The old hex must be cleared before x and y change, and
    // next_in_hex must take the new hex's old top before the unit replaces it.
    void move(int u, int x, int y)
    {
        w.hex_stack_top[hex_index(w.units[u].x, w.units[u].y)] = int16_t(MAX_UNITS);
        w.units[u].x = x;
        w.units[u].y = y;
        w.units[u].next_in_hex = w.hex_stack_top[hex_index(x, y)];
        w.hex_stack_top[hex_index(x, y)] = int16_t(u);
    }
    // Comparing the description with an empty string, rather than testing a flag, prints the
    // broken invariants when a test fails.
    void check() { EXPECT_EQ(describe_findings(check_world_invariants(w)), ""); }
    int item = -1, ship = -1;
};

}  // namespace

TEST_F(FogTest, FogOffShowsEverything)
{
    w.game_options[OPTION_FOG_OF_WAR] = 0;
    // With fog off the update must not consume random numbers, or every later draw in the game
    // would shift.
    uint64_t draws = runtime_random().draws;
    update_fog_of_war(w);
    EXPECT_EQ(runtime_random().draws, draws);
    for (int x = 0; x <= 19; ++x)
        for (int y = 0; y <= 19; ++y) {
            ASSERT_EQ(at(x, y).visibility & 15, 15);
            ASSERT_TRUE(is_hex_spotted_by(w, x, y, 1) && is_hex_observed_by(w, x, y, 0));
        }
}

TEST_F(FogTest, SightingsSurviveOnlyInView)
{
    unit(1, 9, 5);      // force 1 next to (10, 5)
    unit(2000, 10, 5);  // force 2, in its own land
    // Plants an earlier sighting and clears every other visibility bit, so a view bit found
    // afterwards was set by the update.
    at(10, 5).visibility = SEEN0;
    update_fog_of_war(w);
    check();
    EXPECT_EQ(at(10, 5).visibility & (SEEN0 | VIEW0), SEEN0 | VIEW0);  // still in view: kept
    EXPECT_EQ(at(12, 12).visibility & VIEW0, 0);
    EXPECT_EQ(at(3, 3).visibility & (SEEN0 | VIEW0), VIEW0);  // own land is in view
    // The update's working field has to be back at 0 when it returns.
    EXPECT_EQ(at(3, 3).scratch, 0);
    // From (3, 3) the unit no longer has (10, 5) in view, so the old sighting there must go along
    // with the view bit.
    move(1, 3, 3);
    update_fog_of_war(w);
    check();
    EXPECT_EQ(at(10, 5).visibility & (SEEN0 | VIEW0), 0);
    // Theater recon puts a road hex in view without showing its units.
    w.theater_recon[0] = 100;
    at(10, 5).set_terrain(TERRAIN_ROAD, HEXSIDE_N);
    update_fog_of_war(w);
    EXPECT_EQ(at(10, 5).visibility & (SEEN0 | VIEW0), VIEW0);
    EXPECT_FALSE(is_hex_spotted_by(w, 10, 5, 0));
    EXPECT_TRUE(is_hex_observed_by(w, 10, 5, 0));
}

TEST_F(FogTest, AShipSpotsForItsOwnForce)
{
    // The water covers the ship's hex and its surroundings, all in force 2's columns. Force 1 owns
    // nothing there, so the view bit at (13, 4) can come only from the ship.
    for (int x = 12; x <= 14; ++x)
        for (int y = 4; y <= 6; ++y)
            at(x, y).set_terrain(TERRAIN_DEEP_WATER, HEXSIDE_ALL | TERRAIN_WHOLE_HEX);
    unit(2, 13, 5, NAVAL);  // force 1 on water owned by force 2
    update_fog_of_war(w);
    EXPECT_TRUE(at(13, 4).visibility & VIEW0);
}

TEST_F(FogTest, HexControl)
{
    unit(1, 5, 5);
    // Guerrillas of force 2 take every empty land hex not next to force 1.
    w.guerrillas[1] = 100;
    hex_cell before[2] = {at(5, 6), at(3, 3)};
    // Under a cease-fire the hex must stay identical byte for byte, not just keep its owner; the
    // same call after the cease-fire hands it to force 2.
    w.cease_fire = 1;
    update_hex_control(w);
    EXPECT_EQ(get_hex_owner(w, 3, 3), 0);
    EXPECT_EQ(std::memcmp(&before[1], &at(3, 3), sizeof(hex_cell)), 0);
    w.cease_fire = 0;
    update_hex_control(w);
    check();
    EXPECT_EQ(get_hex_owner(w, 3, 3), 1);
    EXPECT_EQ(get_hex_owner(w, 5, 6), 0);  // next to the unit
    EXPECT_EQ(get_hex_owner(w, 5, 5), 0);  // held

    // A dense urban hex without units spreads its owner's control.
    reset_scenario(w);
    // The reset discards the fixture's map setup, so the size and the ownership split are laid out
    // again.
    w.map_max_x = w.map_max_y = 19;
    for (int x = 10; x <= 19; ++x)
        for (int y = 0; y <= 19; ++y)
            at(x, y).conditions |= HEX_OWNER_FORCE2;
    at(10, 8).set_terrain(TERRAIN_DENSE_URBAN, HEXSIDE_ALL | TERRAIN_WHOLE_HEX);
    // Makes (10, 8) a force 1 hex inside force 2's land. Column 9 is force 1's already, so the
    // hexes that must change hands are (10, 7), (10, 9) and (11, 7) to (11, 9); (12, 8), two
    // columns away, must not.
    at(10, 8).conditions &= uint8_t(~HEX_OWNER_FORCE2);
    update_hex_control(w);
    for (int x = 9; x <= 11; ++x)
        for (int y = 7; y <= 9; ++y)
            EXPECT_EQ(get_hex_owner(w, x, y), 0) << x << "," << y;
    EXPECT_EQ(get_hex_owner(w, 12, 8), 1);
}

TEST_F(FogTest, OverlooksAdjacentHex)
{
    at(4, 4).flags |= HEX_PEAK;
    // The south side of (6, 4) faces (6, 5). Overlooking works from the hex that carries the
    // escarpment and across that side: (6, 4) to (6, 5) gives 1, while the way back and the step
    // north to (6, 3) give 0.
    at(6, 4).set_terrain(TERRAIN_ESCARPMENT, HEXSIDE_S);
    at(8, 4).set_terrain(TERRAIN_MAJOR_ESCARPMENT, HEXSIDE_S);
    struct Case {
        int x0, y0, x1, y1, expected;
    } cases[] = {
        {4, 4, 4, 5, 1}, {4, 5, 4, 4, 0},                    // peak
        {6, 4, 6, 5, 1}, {6, 5, 6, 4, 0}, {6, 4, 6, 3, 0},   // escarpment, crossed or not
        {8, 4, 8, 5, 1}, {8, 5, 8, 4, 0},                    // major escarpment
        {4, 4, 4, 4, 0}, {4, 4, 4, 6, 0}, {4, 4, -1, 4, 0},  // same hex, not adjacent, off the map
    };
    for (const Case& c : cases)
        EXPECT_EQ(overlooks_adjacent_hex(w, c.x0, c.y0, c.x1, c.y1), c.expected)
            << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
}

namespace {

// The generator's draws without their call sites: the fast and the plain
// readings draw from different lines.
std::vector<std::array<int, 3>> draw_values(const std::vector<random_draw>& trace)
{
    std::vector<std::array<int, 3>> v;
    for (const random_draw& d : trace)
        v.push_back({d.lo, d.hi, d.value});
    return v;
}

}  // namespace

TEST_F(FogTest, FastStepsMatchThePlainReading)
{
    // A fixed seed repeats the same rounds on each run of a build. This generator is separate from
    // the game's, so building a world does not disturb the draws being compared.
    std::mt19937 rng(17);
    const int plane = find_type([](uint32_t f) { return (f & EQUIPMENT_FLAGS_AIRCRAFT) != 0; });
    const int scout =
        find_type([](uint32_t f) { return (f & EQUIPMENT_FLAG_RECON) && !(f & EQUIPMENT_FLAGS_AIRCRAFT); });
    ASSERT_GE(plane, 0);
    ASSERT_GE(scout, 0);
    static const int kinds[] = {TERRAIN_URBAN,
                                TERRAIN_DENSE_URBAN,
                                TERRAIN_HILLS,
                                TERRAIN_FOREST,
                                TERRAIN_BADLANDS,
                                TERRAIN_MOUNTAINS,
                                TERRAIN_ROAD,
                                TERRAIN_IMPROVED_ROAD,
                                TERRAIN_RAIL,
                                TERRAIN_DEEP_WATER,
                                TERRAIN_SHALLOW_WATER,
                                TERRAIN_ESCARPMENT,
                                TERRAIN_MAJOR_ESCARPMENT,
                                TERRAIN_URBAN_RUIN,
                                TERRAIN_DENSE_URBAN_RUIN,
                                TERRAIN_EVERGREEN_FOREST,
                                TERRAIN_JUNGLE,
                                TERRAIN_LIGHT_WOODS,
                                TERRAIN_RIVER,
                                TERRAIN_MAJOR_CANAL};
    constexpr int kind_count = int(std::size(kinds));
    auto plain = make_world();
    for (int round = 0; round < 30; ++round) {
        reset_scenario(w);
        w.map_max_x = int(19 + rng() % 10);
        w.map_max_y = int(19 + rng() % 10);
        w.game_options[OPTION_FOG_OF_WAR] = 1;
        w.game_options[OPTION_ENVIRONMENT] = round % 2;
        w.calendar.turn_length = TURN_LENGTH_HALF_DAY;
        w.calendar.current_turn = int(rng() % 4);
        for (int f = 0; f < 2; ++f) {
            // Some rounds without reconnaissance or guerrillas, or with less than none.
            const int none = round % 4 == 0 ? 0 : round % 4 == 1 ? -5 : 1;
            // A value of 1 in none means "draw a random level". Round 4 gives both forces 0 and
            // round 5 gives both -5, while rounds 6 and 7 draw 0..59.
            w.theater_recon[f] = none == 1 ? int(rng() % 60) : none;
            // Force 2 draws its guerrillas in every round, so even rounds with 0 or -5 for force 1
            // still have a positive range on one side.
            w.guerrillas[f] = none == 1 || f == 1 ? int(rng() % 40) : none;
            w.rail_damage[f] = int(rng() % 100);
        }
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y) {
                hex_cell& c = at(x, y);
                // Zero to two terrain kinds are laid on each hex, so combinations such as a road
                // through forest occur.
                for (int k = int(rng() % 3); k > 0; --k)
                    c.set_terrain(kinds[rng() % kind_count], uint8_t(rng() % 64) | TERRAIN_WHOLE_HEX);
                c.flags |= uint8_t((rng() % 8 == 0 ? HEX_AIRFIELD : 0) | (rng() % 6 == 0 ? HEX_PEAK : 0) |
                                   (rng() % 8 == 0 ? HEX_ANCHORAGE : 0) | (rng() % 4 == 0 ? HEX_BRIDGE_DESTROYED : 0) |
                                   (rng() % 25 == 0 ? HEX_NON_PLAYABLE : 0));
                c.conditions |=
                    uint8_t((rng() % 2 ? HEX_OWNER_FORCE2 : 0) | (rng() % 7 == 0 ? HEX_LIGHT_PRECIPITATION : 0) |
                            (rng() % 9 == 0 ? HEX_HEAVY_PRECIPITATION : 0));
                // Random leftover bits for both forces make the steps deal with old sightings as
                // well as blank hexes.
                c.visibility = uint8_t(rng() % 16);
                c.extra_distance = uint8_t(rng() % 5 == 0);
            }
        for (int k = 0; k < 40; ++k) {
            // Even k gives a unit of force 1 and odd k one of force 2; adding k keeps the numbers
            // distinct, as in 0, UNITS_PER_FORCE + 1, 2. Positions ignore terrain, so ships may
            // stand on land.
            const int u = (k % 2) * UNITS_PER_FORCE + k, x = int(rng() % (w.map_max_x + 1)),
                      y = int(rng() % (w.map_max_y + 1));
            switch (rng() % 4) {
            case 0: add_unit(u, GROUND, {{item, 5}, {scout, uint32_t(rng() % 4)}}, x, y); break;
            case 1: add_unit(u, GROUND, {{item, 5}}, x, y); break;
            case 2: add_unit(u, 40, {{plane, 3}}, x, y); break;
            default: add_unit(u, NAVAL, {{ship, 2}}, x, y); break;
            }
            w.units[u].parent = u;
        }
        // Spotting from any hex in any mode, alone.
        for (int k = 0; k < 20; ++k) {
            const int x = int(rng() % (w.map_max_x + 1)), y = int(rng() % (w.map_max_y + 1)), force = int(rng() % 2),
                      mode = int(rng() % 6);
            *plain = w;
            // Both versions start from the same copy. The world w is not restored between calls,
            // so later spotting runs on top of earlier marks.
            spot_around_hex_reference(*plain, x, y, force, mode);
            spot_around_hex(w, x, y, force, mode);
            ASSERT_EQ(std::memcmp(w.map_hexes, plain->map_hexes, sizeof w.map_hexes), 0)
                << x << "," << y << " force " << force << " mode " << mode;
        }
        *plain = w;
        for (int turn = 0; turn < 2; ++turn) {
            SCOPED_TRACE(testing::Message() << "round " << round << " turn " << turn);
            // The seed differs for each round and turn (round 3, turn 1 gives 22) and is set again
            // before the fast steps, so both runs start at the same point of the sequence.
            seed_runtime_random(uint32_t(round * 7 + turn));
            std::vector<std::array<int, 3>> reference;
            {
                draw_trace_recorder trace;
                update_fog_of_war_reference(*plain);
                update_hex_control_reference(*plain);
                // The values are copied out here because the recorder ends with this block, before
                // the second one starts.
                reference = draw_values(trace.draws());
            }
            seed_runtime_random(uint32_t(round * 7 + turn));
            draw_trace_recorder trace;
            update_fog_of_war(w);
            update_hex_control(w);
            // Comparing the draws catches a step that skips or reorders one even when the
            // resulting map happens to agree.
            ASSERT_EQ(draw_values(trace.draws()), reference);
            ASSERT_EQ(std::memcmp(w.map_hexes, plain->map_hexes, sizeof w.map_hexes), 0);
            // Both calendars advance together; the second turn then starts from the hexes the
            // first one left, which tests the steps on their own output.
            w.calendar.current_turn++;
            plain->calendar.current_turn++;
        }
    }
}
