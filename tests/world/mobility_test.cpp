/*
 * Checks how a unit's equipment, supply, readiness and surroundings turn into mobility, turn
 * recovery and a movement allowance. Tests rebuild one unit from a short equipment list, set turn
 * length and hex scale in the world, then compare whole-number results against tables. The
 * calendar and scale act on the allowance, so they must be set before it is asked for. Program
 * mode matters as well, because some allowance modes read stored values only during play.
 */
#include <gtest/gtest.h>

#include "world/mobility.h"
#include "world/services.h"
#include "world/unit_types.h"
#include "world_fixture.h"

namespace {

enum : uint32_t { RIFLE = 7, TRUCK = 204, CAVALRY = 2, HORSE = 201, HOWITZER = 104, FIXED_GUN = 127, DESTROYER = 432 };

class MobilityTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        game_settings().program_mode = PROGRAM_MODE_GAME;
        w.map_max_x = w.map_max_y = 50;
        w.game_options[OPTION_ENVIRONMENT] = 1;
    }
    // Rebuilds record 100 from empty, so slots from an earlier case cannot remain, and returns
    // that index. Each pair is a type and a number, used for both the present and the authorized
    // count. Supply and readiness go back to 100, so a test that wants other values must set them
    // after this call. The stored movement values, 7 and 9, differ from the computed ones and so
    // show which source was used.
    int unit_with(std::initializer_list<std::pair<uint32_t, uint32_t>> items, uint32_t type = 10)
    {
        unit_record& u = w.units[100];
        u = {};
        int s = 0;
        for (auto [t, n] : items)
            u.equipment[s++] = {t, n, n};
        u.icon = type;
        u.x = u.y = 4;
        u.supply = u.readiness = 100;
        u.proficiency = 50;
        u.movement_left = 7;
        u.movement_full = 9;
        return 100;
    }
};

TEST_F(MobilityTest, MobilityTable)
{
    struct Case {
        const char* what;
        // An initializer_list only refers to its elements. They live as long as the named cases
        // array, so a row must not be copied somewhere that outlives it. In the table, ten squads
        // with five trucks give (1400 + 2800) / 10 = 420, and a count of 0 gives 0 rather than a
        // division by zero.
        std::initializer_list<std::pair<uint32_t, uint32_t>> items;
        int mobility;
    } const cases[] = {
        {"rifle squads", {{RIFLE, 9}}, 280},
        {"more trucks than squads", {{RIFLE, 5}, {TRUCK, 10}}, 560},
        {"fewer trucks than squads", {{RIFLE, 10}, {TRUCK, 5}}, (5 * 280 + 10 * 280) / 10},
        {"mounted", {{CAVALRY, 6}}, 400},
        {"guns and horse teams", {{HOWITZER, 4}, {HORSE, 4}}, 400 * 4 / 4},
        {"guns, too few trucks", {{HOWITZER, 4}, {TRUCK, 2}}, 2 * 2 * 280 / 4},
        {"guns without transport", {{HOWITZER, 4}}, 0},
        {"fixed only", {{FIXED_GUN, 3}}, 0},
        {"tanks, slow motor", {{272, 4}}, 350},
        {"jeeps, fast motor", {{203, 4}}, 660},
        {"dead", {{RIFLE, 0}}, 0},
    };
    for (const Case& c : cases) {
        unit_with(c.items);
        EXPECT_EQ(get_unit_mobility(w, 100), c.mobility) << c.what;
    }
}

TEST_F(MobilityTest, TurnRecoveryEveryLengthAndScale)
{
    // Rows are turn lengths and columns are hex scales. Mode 0 returns these values as they are,
    // while mode 1 holds them between 1 and 50: 224 becomes 50 and 0 becomes 1.
    const int expected[4][8] = {
        {16, 8, 4, 2, 2, 1, 0, 0},
        {32, 16, 8, 5, 4, 3, 1, 1},
        {112, 56, 28, 18, 14, 11, 5, 5},
        {224, 112, 56, 37, 28, 22, 11, 11},
    };
    for (int length = 0; length < 4; ++length)
        for (int scale = 0; scale < 8; ++scale) {
            w.calendar.turn_length = length;
            w.environment.hex_scale = scale;
            const int e = expected[length][scale];
            EXPECT_EQ(get_turn_recovery(w, 0), e) << length << "/" << scale;
            EXPECT_EQ(get_turn_recovery(w, 1), e < 1 ? 1 : e > 50 ? 50 : e) << length << "/" << scale;
        }
    // A turn length outside the table yields 0, which mode 1 lifts to 1.
    w.calendar.turn_length = 9;
    EXPECT_EQ(get_turn_recovery(w, 0), 0);
    EXPECT_EQ(get_turn_recovery(w, 1), 1);
}

TEST_F(MobilityTest, AllowanceTable)
{
    struct Case {
        const char* what;
        std::initializer_list<std::pair<uint32_t, uint32_t>> items;
        uint32_t type;
        // The expected values fit S = 0.5 + (supply + readiness) / 400, with supply held to
        // 0..100: supply 60 and readiness 100 give 0.9. Guns without transport and fixed guns both
        // have mobility 0, but the first still get an allowance of 1 and the second 0.
        int length, scale, supply, readiness, allowance;
    } const cases[] = {
        {"mobility 560, weeks, 10 km", {{RIFLE, 5}, {TRUCK, 10}}, 10, 3, 2, 100, 100, 36},
        {"mobility 560, half days, 2.5 km", {{RIFLE, 5}, {TRUCK, 10}}, 10, 0, 0, 100, 100, 16},
        {"naval, half days, 10 km", {{DESTROYER, 2}}, 65, 0, 2, 100, 100, 75},
        {"naval, half days, 2.5 km", {{DESTROYER, 2}}, 65, 0, 0, 100, 100, 120},
        {"supply 150 counts as 100", {{RIFLE, 5}, {TRUCK, 10}}, 10, 3, 2, 150, 100, 36},
        {"readiness 150 counts", {{RIFLE, 5}, {TRUCK, 10}}, 10, 3, 2, 100, 150, 41},
        {"negative supply counts as 0", {{RIFLE, 5}, {TRUCK, 10}}, 10, 3, 2, -50, 100, 27},
        {"needs transport: 1", {{HOWITZER, 4}}, 16, 3, 2, 100, 100, 1},
        {"fixed: 0", {{FIXED_GUN, 4}}, 16, 3, 2, 100, 100, 0},
        {"bicycles at least 340", {{RIFLE, 5}}, 86, 3, 2, 100, 100, 22},
        {"scale 7: nothing but the floor", {{RIFLE, 5}}, 10, 3, 7, 100, 100, 1},
        {"turn length 9: the floor", {{RIFLE, 5}}, 10, 9, 2, 100, 100, 1},
        {"huge readiness stays bounded", {{DESTROYER, 2}}, 65, 3, 0, 100, 2000000000, 1848000210},
        // S lands just below 0.9 and just above 1.1 in single precision.
        {"S = 0.9f: 120 x S truncates to 107", {{DESTROYER, 2}}, 65, 0, 0, 60, 100, 107},
        {"S = 1.1f: 120 x S truncates to 132", {{DESTROYER, 2}}, 65, 0, 0, 100, 140, 132},
    };
    for (const Case& c : cases) {
        unit_with(c.items, c.type);
        w.calendar.turn_length = c.length;
        w.environment.hex_scale = c.scale;
        // Written after unit_with, which would otherwise put both values back to 100.
        w.units[100].supply = c.supply;
        w.units[100].readiness = c.readiness;
        EXPECT_EQ(get_unit_movement_allowance(w, 100, 0), c.allowance) << c.what;
    }
}

TEST_F(MobilityTest, ModesAndBicyclesInWinter)
{
    unit_with({{RIFLE, 5}, {TRUCK, 10}});
    w.calendar.turn_length = 3;
    w.environment.hex_scale = 2;
    // Mode 2 returns the stored movement left and mode 3 the stored full value. In the force
    // editor both compute the allowance instead, giving 36 like mode 1.
    EXPECT_EQ(get_unit_movement_allowance(w, 100, 2), 7);
    EXPECT_EQ(get_unit_movement_allowance(w, 100, 3), 9);
    EXPECT_EQ(get_unit_movement_allowance(w, 100, 1), 36);
    game_settings().program_mode = PROGRAM_MODE_FORCE_EDITOR;
    EXPECT_EQ(get_unit_movement_allowance(w, 100, 2), 36);
    EXPECT_EQ(get_unit_movement_allowance(w, 100, 3), 36);
    game_settings().program_mode = PROGRAM_MODE_GAME;
    EXPECT_EQ(get_unit_movement_allowance(w, 4000, 0), 0);

    // Bicycles: 340 x 0.66 x 10 km weeks -> 22; frozen hex: rifle speed 280 -> 18.
    unit_with({{RIFLE, 5}}, 86);
    EXPECT_EQ(get_unit_movement_allowance(w, 100, 0), 22);
    w.map_hexes[hex_index(4, 4)].conditions = HEX_FROZEN;
    EXPECT_EQ(get_unit_movement_allowance(w, 100, 0), 18);
    // Off the map there is no hex to look up, so the bicycle speed applies again although (4, 4)
    // is still frozen.
    w.units[100].x = 999;
    EXPECT_EQ(get_unit_movement_allowance(w, 100, 0), 22);
}

}  // namespace
