/*
 * Checks the strength figures of units against hand-worked numbers. Each test fills units of the
 * fixture's world, then changes status, terrain, turn, shock or handicap and asks for a kind of
 * strength in a context. Both are bare numbers: kind 0 is anti-armour, 1 anti-personnel, 4
 * defence, 5 bombardment, 6 recon, 7 engineering and 12 attack; context 0 is plain, 1 defending, 2
 * from water, and 4 leaves out proficiency and readiness. Later tests cover what builds on these
 * figures: air predicates, engineering roll, ratings and shock. Settings carry over from step to
 * step within a test, so the order of its lines matters.
 */
#include <gtest/gtest.h>

#include <limits>

#include "world/equipment.h"
#include "world/services.h"
#include "world/strength.h"
#include "world_fixture.h"

namespace {

// Row numbers in equipment_types. The expected sums rest on those rows: a rifle squad counts 5
// against armour, 5 against personnel and 10 for defence.
enum : uint32_t {
    RIFLE = 7,
    ENGINEER = 16,
    HOWITZER = 104,
    TRUCK = 204,
    JEEP = 203,
    LVT = 212,
    BATTLESHIP = 436,
    DESTROYER = 432,
    FOKKER = 443,
    B29 = 649,
    SWORDFISH = 624,
    DP88 = 38,
    AA20 = 24,
    BRIDGING = 18,
    RAIL_CREW = 17,
    P61 = 685,
};

// Starts each test from neutral shock and no computer player, so that only what the test sets can
// scale a result.
class StrengthTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // Outside game mode shock counts as 100 and the computer player's handicap is ignored, so
        // the tests of both need this mode.
        game_settings().program_mode = PROGRAM_MODE_GAME;
        w.map_max_x = w.map_max_y = 50;
        w.shock[0] = w.shock[1] = 100;
        w.air_shock[0] = w.air_shock[1] = 100;
        w.computer_player = COMPUTER_NEITHER;
        w.environment.hex_scale = 2;
        w.strength_display_scale = 1;
    }
    // A unit whose force factor is exactly 1 (readiness, proficiency and supply 100).
    int unit_with(int unit, std::initializer_list<std::pair<uint32_t, uint32_t>> items, uint32_t type = 10)
    {
        unit_record& u = w.units[unit];
        // Wipes what an earlier use of this unit number left, so status and other fields must be
        // set after this call.
        u = {};
        int s = 0;
        for (auto [t, n] : items)
            u.equipment[s++] = {t, n, n};
        u.icon = type;
        u.x = u.y = 6;
        // The force factor is (2 x proficiency + readiness + supply) / 400, here 400 / 400.
        u.readiness = u.supply = u.proficiency = 100;
        return unit;
    }
    hex_cell& hex() { return w.map_hexes[hex_index(6, 6)]; }
};

// Nine squads at 5 make 45. Proficiency 33 gives the weighted sum 2 x 33 + 100 + 100 = 266, and
// with shock 100 the result 29.9 is cut to 29.
TEST_F(StrengthTest, WorkedRifleUnit)
{
    unit_with(0, {{RIFLE, 9}});
    w.units[0].proficiency = 33;
    EXPECT_EQ(get_unit_strength(w, 0, 1, 0, 0), 100 * 266 * 45 / 40000);  // 29
    EXPECT_EQ(get_unit_strength(w, 0, 1, 0, 0), 29);
    EXPECT_EQ(get_unit_strength(w, 0, 1, 4, 0), 45);
    // Fortified status triples the anti-personnel 45 to 135 and raises the defence of 90 eightfold
    // to 720, but context 4 stays at 45.
    w.units[0].status = UNIT_STATUS_FORTIFIED;
    EXPECT_EQ(get_unit_strength(w, 0, 1, 1, 0), 266 * 135 / 400);  // P 30
    EXPECT_EQ(get_unit_strength(w, 0, 4, 1, 0), 266 * 720 / 400);  // DS 80
    EXPECT_EQ(get_unit_strength(w, 0, 1, 4, 0), 45);
    // The weighted sum drops to 66 + 3 + 100 = 169, which context 4 does not show.
    w.units[0].readiness = 3;
    EXPECT_EQ(get_unit_strength(w, 0, 1, 4, 0), 45);
    EXPECT_EQ(get_unit_strength(w, 0, 12, 4, 0), 90);
    EXPECT_EQ(get_unit_strength(w, 0, 99, 4, 0), 90);  // any other kind is attack
    EXPECT_EQ(get_unit_strength(w, 0, -3, 4, 0), 90);
    EXPECT_EQ(get_unit_strength(w, 0, 3, 3, 0), 90 * 169 / 400);  // ten per item
    EXPECT_EQ(get_unit_strength(w, 1, 1, 0, 0), 0);
    EXPECT_EQ(get_unit_strength(w, 4000, 1, 0, 0), 0);
    // Off the map every context is plain.
    w.units[0].x = 999;
    EXPECT_EQ(get_unit_strength(w, 0, 1, 1, 0), 169 * 45 / 400);
}

TEST_F(StrengthTest, DefendingMultipliers)
{
    // Rifle squads (slow), trucks (motorized) and howitzers (need transport): 10, 1 and 1 defence each.
    unit_with(0, {{RIFLE, 10}, {TRUCK, 10}, {HOWITZER, 10}});
    struct Case {
        const char* what;
        int terrain;
        uint32_t status;
        int anti_armor, anti_personnel, defense;
    } const cases[] = {
        {"open", 0, 0, 50, 270, 100 + 10 + 10},
        {"defending", 0, 3, 75, 405, 200 + 10 + 15},
        {"entrenched", 0, 4, 75, 405, 300 + 15 + 20},
        {"fortified", 0, 5, 75, 810, 800 + 30 + 60},
        {"fortified line", TERRAIN_FORTIFIED, 0, 250, 810, 800 + 30 + 60},
        {"dense urban", TERRAIN_DENSE_URBAN, 0, 150, 270, 400 + 15 + 20},
        {"urban", TERRAIN_URBAN, 3, 100, 405, 300 + 10 + 15},
        {"bocage", TERRAIN_BOCAGE, 0, 100, 405, 300 + 10 + 15},
        {"forest", TERRAIN_FOREST, 0, 50, 270, 200 + 10 + 15},
        {"badlands", TERRAIN_BADLANDS, 0, 50, 270, 400 + 10 + 30},
        {"dunes", TERRAIN_DUNES, 0, 50, 270, 300 + 10 + 20},
        {"marsh", TERRAIN_MARSH, 0, 100, 270, 100 + 10 + 10},
    };
    for (const Case& c : cases) {
        // Without this the previous row's terrain would still count.
        hex() = {};
        if (c.terrain)
            hex().set_terrain(c.terrain, TERRAIN_WHOLE_HEX);
        w.units[0].status = c.status;
        EXPECT_EQ(get_unit_strength(w, 0, 0, 1, 0), c.anti_armor) << c.what;
        EXPECT_EQ(get_unit_strength(w, 0, 1, 1, 0), c.anti_personnel) << c.what;
        EXPECT_EQ(get_unit_strength(w, 0, 4, 1, 0), c.defense) << c.what;
        // Context 0 ignores all of it.
        EXPECT_EQ(get_unit_strength(w, 0, 4, 0, 0), 120) << c.what;
    }
}

TEST_F(StrengthTest, FromWater)
{
    unit_with(0, {{RIFLE, 10}, {HOWITZER, 10}});
    EXPECT_EQ(get_unit_strength(w, 0, 1, 2, 0), 270);
    EXPECT_EQ(get_unit_strength(w, 0, 4, 2, 0), 270);  // every kind but 0 counts as kind 1
    // One river hexside is enough to cut 270 to 189 and the anti-armour 50 to 35.
    hex().set_terrain(TERRAIN_RIVER, HEXSIDE_N);
    EXPECT_EQ(get_unit_strength(w, 0, 1, 2, 0), 270 * 7 / 10);
    EXPECT_EQ(get_unit_strength(w, 0, 0, 2, 0), 50 * 7 / 10);
    hex().conditions = HEX_FROZEN;  // a frozen river carries no penalty
    w.game_options[OPTION_ENVIRONMENT] = 1;
    EXPECT_EQ(get_unit_strength(w, 0, 1, 2, 0), 270);
    hex() = {};
    // Unlike the river, deep water keeps its penalty when frozen.
    hex().set_terrain(TERRAIN_DEEP_WATER, TERRAIN_WHOLE_HEX);
    hex().conditions = HEX_FROZEN;
    EXPECT_EQ(get_unit_strength(w, 0, 1, 2, 0), 189);
}

TEST_F(StrengthTest, AirEffectiveness)
{
    unit_with(0, {{FOKKER, 4}}, 41);
    w.calendar.turn_length = TURN_LENGTH_HALF_DAY;
    // In a PM turn contexts 5, 6 and 7 keep 33, 22 and 11 percent, about a third of the morning's
    // 100, 66 and 33. Four fighters at 10 each make 40, so context 6 gives 8.8, cut to 8.
    w.calendar.current_turn = 1;  // PM
    EXPECT_EQ(get_unit_strength(w, 0, 9, 7, 0), 40 * 11 / 100);
    EXPECT_EQ(get_unit_strength(w, 0, 9, 6, 0), 40 * 22 / 100);
    EXPECT_EQ(get_unit_strength(w, 0, 9, 5, 0), 40 * 33 / 100);
    w.calendar.current_turn = 2;  // AM
    EXPECT_EQ(get_unit_strength(w, 0, 9, 7, 0), 40 * 33 / 100);
    EXPECT_EQ(get_unit_strength(w, 0, 9, 6, 0), 40 * 66 / 100);
    EXPECT_EQ(get_unit_strength(w, 0, 2, 5, 0), 40);
    EXPECT_EQ(get_unit_strength(w, 0, 9, 0, 0), 40);
    // Night fighters keep more.
    unit_with(1, {{P61, 4}}, 41);
    const int aa = equipment_types[P61].anti_air * 4;
    w.calendar.current_turn = 1;
    EXPECT_EQ(get_unit_strength(w, 1, 9, 7, 0), aa * 66 / 100);
    EXPECT_EQ(get_unit_strength(w, 1, 9, 6, 0), aa);
    // A ground unit asked for an air context is computed plainly.
    unit_with(2, {{RIFLE, 9}, {AA20, 3}});
    for (int ctx : {5, 6, 7, 8, 9, 10})
        EXPECT_EQ(get_unit_strength(w, 2, 3, ctx, 0), get_unit_strength(w, 2, 3, 0, 0)) << ctx;
    // High-altitude guns count for kind 2 but not kind 3; aircraft for both.
    unit_with(3, {{DP88, 2}, {AA20, 3}});
    EXPECT_EQ(get_unit_strength(w, 3, 2, 0, 0), 6);
    EXPECT_EQ(get_unit_strength(w, 3, 3, 0, 0), 6);
    EXPECT_EQ(get_unit_strength(w, 3, 9, 0, 0), 0);  // the 88s are not active
    EXPECT_EQ(get_unit_strength(w, 0, 3, 0, 0), 40);
}

TEST_F(StrengthTest, BombardmentChemicalsAndShips)
{
    // The howitzers give 22 each. The squads add nothing to bombardment but 5 + 5 each to attack,
    // hence 44 + 40.
    unit_with(0, {{HOWITZER, 2}, {RIFLE, 4}});
    EXPECT_EQ(get_unit_strength(w, 0, 5, 0, 0), 44);
    EXPECT_EQ(get_unit_strength(w, 0, 12, 0, 0), 44 + 40);
    // 44 x 2.5 = 110 and 44 x 1.5 = 66, while the squads' share does not change.
    w.chemicals_allowed[0] = 1;
    EXPECT_EQ(get_unit_strength(w, 0, 1, 0, 0), 110 + 20);  // ranged items 2.5 times
    EXPECT_EQ(get_unit_strength(w, 0, 5, 0, 0), 110);
    EXPECT_EQ(get_unit_strength(w, 0, 12, 0, 0), 66 + 40);  // attack: 1.5 times
    EXPECT_EQ(get_unit_strength(w, 0, 1, 4, 0), 64);        // raw: no chemicals
    // A B-29 against ships: a tenth; a Swordfish keeps its own; a destroyer a third.
    w.chemicals_allowed[0] = 0;
    unit_with(1, {{B29, 2}, {SWORDFISH, 3}}, 45);
    EXPECT_EQ(get_unit_strength(w, 1, 5, 8, 0), 12 + 39);
    EXPECT_EQ(get_unit_strength(w, 1, 5, 5, 0), 120 + 39);
    unit_with(2, {{DESTROYER, 3}}, 45);
    EXPECT_EQ(get_unit_strength(w, 2, 5, 8, 0), 120);
    // Minimum range filters short-range items, but not recon.
    unit_with(3, {{HOWITZER, 2}, {RIFLE, 4}, {JEEP, 2}});
    // The howitzers still count at a minimum range of 2 but not at 3; the squads are already out
    // at 2, or their 20 would show.
    EXPECT_EQ(get_unit_strength(w, 3, 1, 0, 2), 44);
    EXPECT_EQ(get_unit_strength(w, 3, 1, 0, 3), 0);
    EXPECT_EQ(get_unit_strength(w, 3, 0, 0, 2), 0);
    EXPECT_EQ(get_unit_strength(w, 3, 6, 0, 2), get_unit_strength(w, 3, 6, 0, 0));
}

TEST_F(StrengthTest, SpecialKindsPerKilometre)
{
    // 10 Engineer Squads, computer-played, handicap 4, 10 km hexes: 180 -> 252 -> 25.
    unit_with(0, {{ENGINEER, 10}});
    // Each squad is worth 18, and 180 over a 10 km hex makes 18 per kilometre.
    EXPECT_EQ(get_unit_strength(w, 0, 7, 0, 0), 18);
    w.computer_player = COMPUTER_FORCE1;
    // A handicap of 4 adds 40 percent: 180 x 1.4 = 252, then 25.2 per kilometre is cut to 25.
    // Context 4 does not escape it.
    w.po_handicap = 4;
    EXPECT_EQ(get_unit_strength(w, 0, 7, 4, 0), 25);
    EXPECT_EQ(get_unit_strength(w, 0, 7, 0, 0), 25);
    game_settings().program_mode = PROGRAM_MODE_FORCE_EDITOR;  // no computer player outside the game
    EXPECT_EQ(get_unit_strength(w, 0, 7, 0, 0), 18);
    game_settings().program_mode = PROGRAM_MODE_GAME;
    w.computer_player = COMPUTER_NEITHER;

    // River crossing: engineers 9, bridging 18, amphibious transport 9; recon; rail repair; bridging.
    w.environment.hex_scale = 0;  // 2.5 km
    // The truck has no share in the crossing sum of 36 or the recon sum of 40.
    unit_with(1, {{ENGINEER, 1}, {BRIDGING, 1}, {LVT, 1}, {TRUCK, 1}, {RAIL_CREW, 2}, {JEEP, 2}, {RIFLE, 3}});
    EXPECT_EQ(get_unit_strength(w, 1, 10, 0, 0), int(36 / 2.5));
    EXPECT_EQ(get_unit_strength(w, 1, 11, 0, 0), int(18 / 2.5));
    EXPECT_EQ(get_unit_strength(w, 1, 8, 0, 0), int(36 / 2.5));
    // Recon: jeeps 2 x 18; active items: engineer 1, LVT 1 / 2 = 0, rifles 3.
    EXPECT_EQ(get_unit_strength(w, 1, 6, 0, 0), int((36 + 1 + 0 + 3) / 2.5));
    w.units[1].icon = 59;  // special forces double recon
    EXPECT_EQ(get_unit_strength(w, 1, 6, 0, 0), int(80 / 2.5));
}

TEST_F(StrengthTest, TrainShockAndOverflow)
{
    unit_with(0, {{RIFLE, 40}});
    EXPECT_EQ(get_unit_strength(w, 0, 1, 0, 0), 200);
    w.units[0].status = UNIT_STATUS_RAIL_TRANSPORT;
    EXPECT_EQ(get_unit_strength(w, 0, 1, 0, 0), 50);
    w.units[0].status = 0;
    w.shock[0] = 50;
    EXPECT_EQ(get_unit_strength(w, 0, 1, 0, 0), 100);
    game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;
    EXPECT_EQ(get_unit_strength(w, 0, 1, 0, 0), 200);
    game_settings().program_mode = PROGRAM_MODE_GAME;
    unit_with(1, {{B29, 4}}, 45);
    // Air units take the air shock alone: four bombers at 60 make 240, and 25 percent of that is
    // 60. The other shock is still 50, so applying both would give 30.
    w.air_shock[0] = 25;
    EXPECT_EQ(get_unit_strength(w, 1, 1, 0, 0), 60);

    // 999 Battleships: 1,198,800 past the 32-bit product, exactly.
    w.shock[0] = 100;
    unit_with(2, {{BATTLESHIP, 999}}, 73);
    // 1200 per ship, times the weighted sum 400 and shock 100, is 47,952,000,000 before the
    // division by 40000.
    EXPECT_EQ(get_unit_strength(w, 2, 1, 0, 0), 1198800);
    // Beyond 32 bits the result saturates.
    w.units[2].equipment[0].count = 4000000000u;
    EXPECT_EQ(get_unit_strength(w, 2, 1, 0, 0), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(get_unit_strength(w, 2, 1, 4, 0), std::numeric_limits<int32_t>::max());
    // This makes the weighted sum negative, so the result stops at the lower limit.
    w.units[2].readiness = -2000000000;
    EXPECT_EQ(get_unit_strength(w, 2, 1, 0, 0), std::numeric_limits<int32_t>::min());

    // A saved game's handicap scales a huge engineering sum without overflow.
    w.computer_player = COMPUTER_FORCE1;
    w.po_handicap = 200000000;
    // The item sum is 18 x 4,000,000,000 = 72 billion. Multiplied by the handicap it would pass
    // even the 64-bit range, yet the result must stop at the limit with the right sign.
    unit_with(3, {{ENGINEER, 4000000000u}});
    EXPECT_EQ(get_unit_strength(w, 3, 7, 4, 0), std::numeric_limits<int32_t>::max());
    w.po_handicap = -200000000;
    EXPECT_EQ(get_unit_strength(w, 3, 7, 4, 0), std::numeric_limits<int32_t>::min());
}

TEST_F(StrengthTest, AirPredicatesAndEngineeringRoll)
{
    unit_with(0, {{FOKKER, 4}}, 41);
    unit_with(1, {{B29, 4}}, 45);
    unit_with(2, {{RIFLE, 4}}, 10);
    unit_with(3, {{FOKKER, 4}}, 10);  // fighters in a ground type
    EXPECT_EQ(is_fighter_air_unit(w, 0), 1);
    EXPECT_EQ(can_air_unit_bomb(w, 0), 1);  // its guns strafe
    EXPECT_EQ(is_fighter_air_unit(w, 1), 0);
    EXPECT_EQ(can_air_unit_bomb(w, 1), 1);
    EXPECT_EQ(has_air_unit_aa_strength(w, 1), 1);
    EXPECT_EQ(has_air_unit_mission_strength(w, 1), 1);
    // Unit 3 shows that aircraft alone are not enough: the unit's type must be an air type as
    // well.
    for (int u : {2, 3, 4000}) {
        EXPECT_EQ(can_air_unit_bomb(w, u), 0);
        EXPECT_EQ(is_fighter_air_unit(w, u), 0);
        EXPECT_EQ(has_air_unit_aa_strength(w, u), 0);
        EXPECT_EQ(has_air_unit_mission_strength(w, u), 0);
    }
    // 10 Engineer Squads on 2.5 km hexes: 180 / 2.5 = 72.
    w.environment.hex_scale = 0;
    unit_with(4, {{ENGINEER, 10}});
    int value = 0;
    // The lambda refers to value itself, so each later assignment decides the next draw, which is
    // value plus one.
    runtime_random().source = [&value] { return value; };
    value = 70;  // draws 71: 72 beats it
    EXPECT_EQ(passes_engineering_roll(w, 4), 1);
    value = 71;  // draws 72: not exceeded
    // Both calls below must use up exactly one draw each, so the random sequence does not depend
    // on whether the unit lives.
    const uint64_t before = runtime_random().draws;
    EXPECT_EQ(passes_engineering_roll(w, 4), 0);
    EXPECT_EQ(runtime_random().draws, before + 1);
    EXPECT_EQ(passes_engineering_roll(w, 4000), 0);  // a dead unit still draws
    EXPECT_EQ(runtime_random().draws, before + 2);
}

// The scale is the largest defence of a unit divided by 30 and at least 1, because ratings are
// divided by it: 59 / 30 gives 1 and 60 / 30 gives 2.
TEST_F(StrengthTest, RatingAndScale)
{
    game_settings().program_mode = PROGRAM_MODE_FORCE_EDITOR;
    EXPECT_EQ(get_max_unit_strength(w), 0);
    update_strength_scale(w);
    EXPECT_EQ(w.strength_display_scale, 1);
    unit_with(0, {{RIFLE, 3}});  // defence 30
    update_strength_scale(w);
    EXPECT_EQ(w.strength_display_scale, 1);
    unit_with(0, {{RIFLE, 5}, {TRUCK, 9}});  // defence 59
    EXPECT_EQ(get_max_unit_strength(w), 59);
    update_strength_scale(w);
    EXPECT_EQ(w.strength_display_scale, 1);
    unit_with(0, {{RIFLE, 6}});  // 60
    w.units[0].x = 999;          // off the map still counts
    update_strength_scale(w);
    EXPECT_EQ(w.strength_display_scale, 2);

    unit_with(0, {{RIFLE, 40}, {ENGINEER, 10}});
    w.strength_display_scale = 0;  // as a file may hold: recomputed first
    // 500 / 30 = 16, so the rating is (500 + 16) / 16 = 32.
    const int scale_after = (400 + 100) / 30;
    EXPECT_EQ(get_unit_rating(w, 0, 4), (500 + scale_after) / scale_after);
    EXPECT_EQ(w.strength_display_scale, scale_after);
    w.strength_display_scale = 1;
    // The formula alone would give 501; ratings stop at 99.
    EXPECT_EQ(get_unit_rating(w, 0, 4), 99);
    EXPECT_EQ(get_unit_rating(w, 0, 7), 18);  // not divided by the scale
    w.strength_display_scale = 100;
    EXPECT_EQ(get_unit_rating(w, 0, 7), 18);
    EXPECT_EQ(get_unit_rating(w, 0, 1), (290 + 100) / 100);
    EXPECT_EQ(get_unit_rating(w, 0, 40), get_unit_rating(w, 0, 12));
    unit_with(1, {{TRUCK, 2}});
    // Adding the scale lifts a live unit without this strength to 1, while a unit that was never
    // filled rates 0.
    EXPECT_EQ(get_unit_rating(w, 1, 0), 1);  // (0 + scale) / scale
    EXPECT_EQ(get_unit_rating(w, 1, 7), 0);
    EXPECT_EQ(get_unit_rating(w, 2, 4), 0);
}

TEST_F(StrengthTest, ShockQueries)
{
    w.shock[0] = 120;
    w.shock[1] = 90;
    w.air_shock[1] = 140;
    EXPECT_EQ(get_force_shock(w, 0), 120);
    // Force numbers other than 0 and 1 get the neutral 100.
    EXPECT_EQ(get_force_shock(w, 2), 100);
    EXPECT_EQ(get_force_shock(w, -1), 100);
    EXPECT_EQ(get_shock_advantage(w, 0), 30);
    EXPECT_EQ(get_shock_advantage(w, 1), -30);
    EXPECT_EQ(get_air_shock_advantage(w, 1), 40);
    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    // With both sides read as 100 in this mode, the advantages below come to 0 whatever is stored.
    EXPECT_EQ(get_force_shock(w, 0), 100);
    EXPECT_EQ(get_force_air_shock(w, 1), 100);
    EXPECT_EQ(get_shock_advantage(w, 0), 0);
    EXPECT_EQ(get_air_shock_advantage(w, 1), 0);
    EXPECT_EQ(is_force_computer_controlled(w, 0), 0);
    game_settings().program_mode = PROGRAM_MODE_GAME;
    w.computer_player = COMPUTER_BOTH;
    EXPECT_EQ(is_force_computer_controlled(w, 0) + is_force_computer_controlled(w, 1), 2);
    // Forces are numbered from 0, so COMPUTER_FORCE2 means force 1.
    w.computer_player = COMPUTER_FORCE2;
    EXPECT_EQ(is_force_computer_controlled(w, 0), 0);
    EXPECT_EQ(is_force_computer_controlled(w, 1), 1);
}

}  // namespace
