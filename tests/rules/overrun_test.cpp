// Overruns on the move and air landings: the odds, the defenders' cohesion, the
// landing losses, the scatter and the airborne assault that evaporates.
#include <gtest/gtest.h>

#include "combat_fixture.h"
#include "rules/losses.h"
#include "rules/overrun.h"
#include "world/map.h"
#include "world/ownership.h"
#include "world/playback.h"
#include "world/stacks.h"
#include "world/strength.h"

namespace {

class OverrunTest : public CombatTest {
protected:
    // A rifle stack of the second force at (6, 5) next to the attacker at (5, 5).
    int attacker = 0, defender = UNITS_PER_FORCE;
    void SetUp() override
    {
        CombatTest::SetUp();
        add(attacker, ARMOR, {{armored, 20}, {soft, 20}}, 5, 5);
        add(defender, INFANTRY, {{soft, 3}}, 6, 5);
        w.game_options[OPTION_DETAILED_COMBAT_REPORTS] = 0;
    }
    int attack() const { return get_unit_strength(w, attacker, 12, 2, 1); }
    int defence() const { return get_unit_strength(w, defender, 4, 1, 0); }
};

TEST_F(OverrunTest, AStackThatRepelledAnOverrunIsNotTriedAgainAndDrawsNothing)
{
    w.units[defender].flags |= UNIT_FLAG_OVERRUN_FAILED;
    ScriptedDraws none;
    EXPECT_EQ(try_overrun(w, attacker, 6, 5, OVERRUN_GROUND), 0);
    expect_invariants();
    // Not adjacent, or an air attacker: no draw either.
    w.units[defender].flags = 0;
    EXPECT_EQ(try_overrun(w, attacker, 8, 5, OVERRUN_GROUND), 0);
    expect_invariants();
}

// The roll 7..13 tenths of the attack must exceed three times the defence; the
// computer adds a quarter. A roll that passes goes on to the cohesion roll, which
// is scripted to hold so that the hex stays as it was. The defence is chosen so
// that the threshold falls inside the rolls.
TEST_F(OverrunTest, TheOddsRollMustExceedThreeTimesTheDefence)
{
    uint32_t n = 1;
    for (; n < 5000 && 3 * int64_t(defence()) < attack(); ++n)
        w.units[defender].equipment[0] = {uint32_t(soft), n, n};
    ASSERT_GE(3 * int64_t(defence()), attack());
    ASSERT_LT(3 * int64_t(defence()), int64_t(attack()) * 13 / 10);
    int passing[2] = {0, 0};
    for (int computer : {0, 1}) {
        w.computer_player = computer ? COMPUTER_FORCE1 : COMPUTER_NEITHER;
        int64_t a = attack();
        if (computer)
            a += a / 4;
        for (int roll = 7; roll <= 13; ++roll) {
            SCOPED_TRACE(testing::Message() << "computer " << computer << " roll " << roll);
            w.units[defender].flags = 0;
            const bool passes = roll * a / 10 > 3 * int64_t(defence());
            passing[computer] += passes;
            ScriptedDraws d;
            d.then(7, 13, roll);
            if (passes)
                d.then(1, 100, 1);  // the defenders hold
            EXPECT_EQ(try_overrun(w, attacker, 6, 5, OVERRUN_GROUND), 0);
            EXPECT_TRUE(w.units[defender].flags & UNIT_FLAG_OVERRUN_FAILED);
            EXPECT_EQ(get_hex_top_unit(w, 6, 5), defender);
            expect_invariants();
        }
    }
    EXPECT_GT(passing[1], passing[0]);
}

// C = E / n with a triple weight for "ignore losses"; the airborne cohesion is a third.
TEST_F(OverrunTest, CohesionDecidesWhetherTheDefendersBreak)
{
    clear_hex(6, 5);
    const int a = add(UNITS_PER_FORCE + 1, INFANTRY, {{soft, 5}}, 6, 5);
    const int b = add(UNITS_PER_FORCE + 2, INFANTRY, {{soft, 5}}, 6, 5);
    const int c = add(UNITS_PER_FORCE + 3, INFANTRY, {{soft, 5}}, 6, 5);
    for (int v : {a, b})
        w.units[v].readiness = w.units[v].proficiency = 60, w.units[v].emphasis = 1;
    w.units[c].readiness = w.units[c].proficiency = 90;
    w.units[c].emphasis = 0;
    // (120 + 120 + 90) / 3 = 110: a ground overrun never breaks it.
    {
        ScriptedDraws d;
        d.then(1, 100, 100);
        EXPECT_EQ(resolve_overrun_defenders(w, 6, 5, OVERRUN_GROUND), 0);
        expect_invariants();
    }
    // 110 / 3 = 36: a roll of 35 holds, 36 breaks (the retreat draws are the real ones).
    {
        ScriptedDraws d;
        d.then(1, 100, 35);
        EXPECT_EQ(resolve_overrun_defenders(w, 6, 5, OVERRUN_AIRBORNE), 0);
        EXPECT_EQ(w.units[a].status, uint32_t(UNIT_STATUS_MOBILE));
    }
    int broke = 0;
    {
        ScriptedDraws d;
        d.then(1, 100, 36);
        runtime_random().script = [&, inner = runtime_random().script](int lo, int hi, const draw_site& s) {
            return broke++ == 0 ? inner(lo, hi, s) : lo;
        };
        resolve_overrun_defenders(w, 6, 5, OVERRUN_PASSIVE);
        runtime_random().script = nullptr;
    }
    EXPECT_GE(broke, 1);
    for (int v : {a, b, c})
        EXPECT_TRUE(!is_unit_alive(w, v, 1) || w.units[v].x != 6 || w.units[v].status == UNIT_STATUS_RETREATED) << v;
    expect_invariants();
}

TEST_F(OverrunTest, AnEmptiedStackIsAClearedHexWithoutARoll)
{
    clear_hex(6, 5);
    ScriptedDraws none;
    EXPECT_EQ(resolve_overrun_defenders(w, 6, 5, OVERRUN_AIRBORNE), 1);
    expect_invariants();
}

TEST_F(OverrunTest, AStackOfOnlyShipsIsClearedAndTheOverrunSucceeds)
{
    clear_hex(6, 5);
    make_deep_water(7, 5);
    add(UNITS_PER_FORCE + 5, NAVAL, {{ship, 1}}, 6, 5);
    // The hex of the ships must not be deep water for the overrun to be tried.
    EXPECT_EQ(resolve_overrun_defenders(w, 6, 5, OVERRUN_GROUND), 1);
    EXPECT_EQ(walk_hex_stack(w, 6, 5).count, 0);
    expect_invariants();
}

// ---------------------------------------------------------------------------
// Air landings
// ---------------------------------------------------------------------------

class LandingTest : public CombatTest {
protected:
    int para = 0;
    void SetUp() override
    {
        CombatTest::SetUp();
        para = add(0, INFANTRY, {{soft, 4}}, 9, 9);
        w.units[para].status = UNIT_STATUS_AIR_TRANSPORT;
        w.units[para].movement_full = 100;
        w.units[para].movement_left = 40;
        w.game_options[OPTION_DETAILED_COMBAT_REPORTS] = 0;
    }
    void own(int x, int y, int force)
    {
        at(x, y).conditions = uint8_t((at(x, y).conditions & ~HEX_OWNER_FORCE2) | (force == 1));
    }
};

TEST_F(LandingTest, ParatroopsInForestUnderHeavyRainLoseAQuarterOfTheirItems)
{
    at(10, 9).set_terrain(TERRAIN_FOREST, TERRAIN_WHOLE_HEX);
    at(10, 9).conditions |= HEX_HEAVY_PRECIPITATION;
    w.units[para].readiness = 60;
    ScriptedDraws d;
    d.then(1, 100, 25).then(1, 100, 26).then(1, 100, 1).then(1, 100, 100);
    apply_landing_losses(w, para, 10, 9);
    EXPECT_EQ(w.units[para].equipment[0].count, 2u);
    EXPECT_EQ(w.units[para].readiness, LANDING_READINESS_FLOOR);  // 60 - 2 x 25, not below 33
    EXPECT_TRUE(svc.saw(PlaySound{"advance", 0}));
    expect_invariants();
}

TEST_F(LandingTest, GlidersAndTerrainRowsGiveTheTableChances)
{
    struct row {
        int terrain, glider, chance;
    } rows[] = {
        {TERRAIN_MARSH, 0, 10}, {TERRAIN_MARSH, 1, 38}, {TERRAIN_URBAN, 0, 10}, {TERRAIN_URBAN, 1, 15}, {0, 0, 5},
        {TERRAIN_BOCAGE, 1, 38}};
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "terrain " << r.terrain << " glider " << r.glider);
        at(10, 9) = hex_cell{};
        if (r.terrain)
            at(10, 9).set_terrain(r.terrain, TERRAIN_WHOLE_HEX);
        add(para, r.glider ? 50 : INFANTRY, {{soft, 1}}, 9, 9);
        ScriptedDraws d;
        d.then(1, 100, r.chance);  // lost: at the chance
        apply_landing_losses(w, para, 10, 9);
        EXPECT_FALSE(is_unit_alive(w, para, 0));
        EXPECT_EQ(w.units[para].readiness, 100 - (r.glider ? 1 : 2) * r.chance);
        take_off(para);
    }
    damaged_on_purpose = true;  // the lost units stay linked for the loop
}

TEST_F(LandingTest, AnOwnAirfieldLandsWithoutLossesAndTheUnitHoldsTogether)
{
    own(10, 9, 0);
    at(10, 9).flags |= HEX_AIRFIELD;
    ASSERT_TRUE(has_hex_airfield(w, 10, 9));
    ScriptedDraws d;
    d.then(1, 100, 1);  // the scatter roll: landed together
    land_air_transported_unit(w, para, 10, 9);
    EXPECT_EQ(w.units[para].equipment[0].count, 4u);
    EXPECT_EQ(get_hex_top_unit(w, 10, 9), para);
    EXPECT_EQ(w.units[para].status, uint32_t(UNIT_STATUS_MOVING));
    // The points left keep their share of the allowance computed afresh.
    EXPECT_EQ(w.units[para].movement_left, w.units[para].movement_full * 40 / 100);
    expect_invariants();
}

TEST_F(LandingTest, AScatteredUnitThatCannotDivideReorganizes)
{
    own(10, 9, 1);
    ScriptedDraws d;
    for (int i = 0; i < 4; ++i)
        d.then(1, 100, 100);  // the landing losses: nothing lost
    d.then(1, 100, 100);      // the scatter roll fails
    land_air_transported_unit(w, para, 10, 9);
    EXPECT_EQ(get_hex_owner(w, 10, 9), 0);
    EXPECT_EQ(get_hex_top_unit(w, 10, 9), para);
    EXPECT_EQ(w.units[para].status, uint32_t(UNIT_STATUS_REORGANIZING));
    expect_invariants();
}

// A failed airborne assault destroys the unit; one killed by the return fire is
// never placed on the map either.
TEST_F(LandingTest, AFailedAirborneAssaultEvaporatesTheUnit)
{
    w.session.play_mode = PLAY_MODE_PBEM;
    const int before = w.playback_count;
    own(10, 9, 1);
    for (int i = 0; i < 3; ++i)
        add(UNITS_PER_FORCE + i, INFANTRY, {{soft, 200}, {armored, 50}}, 10, 9);
    land_air_transported_unit(w, para, 10, 9);
    EXPECT_FALSE(is_unit_alive(w, para, 0));
    EXPECT_EQ(w.units[para].status, uint32_t(UNIT_STATUS_ELIMINATED));
    EXPECT_NE(w.units[para].x, 10);
    for (const equipment_slot& s : w.units[para].equipment)
        EXPECT_EQ(s.count, 0u);
    for (int v : walk_hex_stack(w, 10, 9))
        EXPECT_NE(v, para);
    // The replay shows it evaporating at the hex of its landing step.
    bool evaporated = false;
    for (int i = before; i < w.playback_count; ++i) {
        const playback_entry& e = w.playback_record[i];
        if (e.type == PLAYBACK_EVAPORATE) {
            evaporated = true;
            EXPECT_EQ(playback_from_x(e), 9);
            EXPECT_EQ(playback_from_y(e), 9);
        }
    }
    EXPECT_TRUE(evaporated);
    expect_invariants();
}

// The return fire of an airborne assault kills the unit; the stack is more than
// 90 percent passive, which would otherwise be overrun on the odds alone.
TEST_F(LandingTest, AnAttackerKilledByTheReturnFireNeverWinsNorLands)
{
    own(10, 9, 1);
    add(UNITS_PER_FORCE, INFANTRY, {{soft, 40}, {passive, 900}}, 10, 9);
    ASSERT_GT(get_passive_item_share(w, 10, 9), 90);
    // Paratroops without fire of their own: only the return fire hits.
    int harmless = -1;
    for (int t = 0; t < EQUIPMENT_TYPE_COUNT && harmless < 0; ++t)
        if (is_equipment_type_valid(t) && equipment_types[t].anti_personnel == 0 &&
            !(equipment_types[t].flags & (EQUIPMENT_FLAGS_AIRCRAFT | EQUIPMENT_FLAGS_SHIP | EQUIPMENT_FLAG_FIXED)))
            harmless = t;
    ASSERT_GE(harmless, 0);
    w.units[para].equipment[0] = {uint32_t(harmless), 4, 4};
    ASSERT_EQ(get_unit_strength(w, para, STRENGTH_ANTI_PERSONNEL, 2, 1), 0);
    // Losses hit on the lowest roll; every other draw (landing, cohesion) takes the top.
    runtime_random().script = [](int lo, int hi, const draw_site& s) {
        return std::string_view(s.file).ends_with("rules/losses.cpp") ? lo : hi;
    };
    land_air_transported_unit(w, para, 10, 9);
    runtime_random().script = nullptr;
    EXPECT_FALSE(is_unit_alive(w, para, 0));
    EXPECT_EQ(w.units[para].status, uint32_t(UNIT_STATUS_ELIMINATED));
    for (int v : walk_hex_stack(w, 10, 9))
        EXPECT_NE(v, para);
    EXPECT_EQ(get_hex_owner(w, 10, 9), 1);
    EXPECT_EQ(get_hex_top_unit(w, 10, 9), UNITS_PER_FORCE);
    expect_invariants();
}

}  // namespace
