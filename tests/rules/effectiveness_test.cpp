/*
 * Checks how effective a unit is and how it digs in. Readiness, proficiency and shock give the
 * effectiveness, the computer handicap turns that into a chance, and a draw from 1 to 100 is held
 * against it. Digging in draws twice, first against the help of engineers and existing
 * entrenchment and then against the unit's own effectiveness, and afterwards raises the hex's
 * entrenchment. The tests script these draws and work out the expected values from the stacking
 * limit, which must therefore be read before any of them. The rest covers the sums over a hex's
 * stack, damaged stacks included.
 */
#include <gtest/gtest.h>

#include <vector>

#include "rules/dig_in.h"
#include "rules/effectiveness.h"
#include "rules_fixture.h"
#include "world/calendar.h"
#include "world/hex_weather.h"
#include "world/strength.h"

namespace {

constexpr int GROUND = 1;  // a ground counter type
constexpr int AIR = 40;    // an air counter type

// Looks equipment up by its flags instead of by fixed numbers, so the tests do not depend on the
// order of the equipment table. Both kinds of shock start at 100, which leaves effectiveness to
// readiness and proficiency alone.
class EffectivenessTest : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        // An active item that is no engineer, an engineer, and an aircraft.
        active = find_type([](uint32_t f) {
            return (f & EQUIPMENT_FLAG_ACTIVE) && !(f & (EQUIPMENT_FLAG_ENGINEER | EQUIPMENT_FLAGS_AIRCRAFT));
        });
        engineer =
            find_type([](uint32_t f) { return (f & EQUIPMENT_FLAG_ENGINEER) && !(f & EQUIPMENT_FLAGS_AIRCRAFT); });
        bridging =
            find_type([](uint32_t f) { return (f & EQUIPMENT_FLAG_BRIDGING) && !(f & EQUIPMENT_FLAG_ENGINEER); });
        aircraft = find_type([](uint32_t f) { return (f & EQUIPMENT_FLAGS_AIRCRAFT) != 0; });
        // The indexes start at -1, so a type the table lacks stops the test here, before it is
        // used in a unit.
        ASSERT_GE(active, 0);
        ASSERT_GE(engineer, 0);
        ASSERT_GE(bridging, 0);
        ASSERT_GE(aircraft, 0);
        for (int f = 0; f < 2; ++f)
            w.shock[f] = w.air_shock[f] = 100;
        // The divisor in the entrenchment sums: expected values are written as items x 25 / limit
        // for digging and items x 50 / limit for the stack.
        limit = get_stacking_limit(w);
    }

    // Calling it again with the same number rebuilds the unit, which the loops below use to start
    // each round afresh.
    int ground(int unit, int x = 3, int y = 3, uint32_t items = 10)
    {
        return add_unit(unit, GROUND, {{active, items}}, x, y);
    }
    void set_condition(int unit, int readiness, int proficiency)
    {
        w.units[unit].readiness = readiness;
        w.units[unit].proficiency = proficiency;
    }

    int active = -1, engineer = -1, bridging = -1, aircraft = -1, limit = 0;
};

}  // namespace

TEST_F(EffectivenessTest, EffectivenessTakesAirShockForGroundUnitsAndShockForAirUnits)
{
    ground(1);
    add_unit(2, AIR, {{aircraft, 4}}, 4, 4);
    // The values fit (readiness + 2 x proficiency) / 3, scaled by the shock in percent: 100 and 50
    // give 200 / 3 = 66, and a shock of 50 halves that to 33. Results stay within 10 and 100.
    struct Case {
        int unit, readiness, proficiency, shock, air_shock, expected;
    } cases[] = {
        {1, 100, 50, 50, 100, 66},                                // 100 x 200 / 300, the air shock counts
        {1, 100, 50, 100, 50, 33},    {2, 100, 50, 100, 50, 66},  // an air unit takes the shock
        {2, 100, 50, 50, 100, 33},    {1, 0, 0, 100, 100, 10},    // the floor
        {1, 100, 100, 100, 100, 100}, {1, 2000000000, 2000000000, 100, 100, 100},  // no overflow on damaged values
        {1, -50, 0, 100, 100, 10},
    };
    for (const Case& c : cases) {
        set_condition(c.unit, c.readiness, c.proficiency);
        // Both units belong to force 0, so its two entries are the ones that count.
        w.shock[0] = c.shock;
        w.air_shock[0] = c.air_shock;
        EXPECT_EQ(get_unit_effectiveness(w, c.unit), c.expected)
            << c.unit << " r" << c.readiness << " p" << c.proficiency << " s" << c.shock << " a" << c.air_shock;
    }
    // Outside the game every force has shock 100.
    game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;
    // The same 100 and 50 as in the first row. In play an air shock of 10 would bring the 66 down
    // to the floor of 10.
    set_condition(1, 100, 50);
    w.air_shock[0] = 10;
    EXPECT_EQ(get_unit_effectiveness(w, 1), 66);
    // Not alive: 0.
    EXPECT_EQ(get_unit_effectiveness(w, 5), 0);
    // -1 and MAX_UNITS are the nearest numbers outside the table at either end, so the range has
    // to be checked before a record is read.
    EXPECT_EQ(get_unit_effectiveness(w, -1), 0);
    EXPECT_EQ(get_unit_effectiveness(w, MAX_UNITS), 0);
}

TEST_F(EffectivenessTest, ChanceWithTheComputerHandicap)
{
    ground(1);                          // force 0
    ground(UNITS_PER_FORCE + 1, 5, 5);  // force 1
    set_condition(1, 100, 40);          // effectiveness 60
    set_condition(UNITS_PER_FORCE + 1, 100, 40);
    w.po_handicap = 4;
    w.computer_player = COMPUTER_FORCE1;
    // The handicap moves 60 by 24 points, up to 84 for the computer's force and down to 36 for its
    // opponent.
    EXPECT_EQ(get_unit_effectiveness_chance(w, 1), 84);
    EXPECT_EQ(get_unit_effectiveness_chance(w, UNITS_PER_FORCE + 1), 36);
    w.computer_player = COMPUTER_NEITHER;
    EXPECT_EQ(get_unit_effectiveness_chance(w, 1), 60);
    w.computer_player = COMPUTER_BOTH;
    // With both forces played by the computer, a unit gets the raise of its own side and no cut
    // for facing a computer opponent.
    EXPECT_EQ(get_unit_effectiveness_chance(w, 1), 84);
    // Effectiveness 100 is certain for everyone.
    w.computer_player = COMPUTER_FORCE1;
    // The cut that took 60 down to 36 is not applied to a full 100.
    set_condition(UNITS_PER_FORCE + 1, 100, 100);
    EXPECT_EQ(get_unit_effectiveness_chance(w, UNITS_PER_FORCE + 1), 100);
    // Outside the game no force is computer-played.
    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    EXPECT_EQ(get_unit_effectiveness_chance(w, 1), 60);
}

TEST_F(EffectivenessTest, RollDrawsOnceEvenForADeadUnit)
{
    ground(1);
    // (100 + 2 x 40) / 3 = 60. A draw equal to the chance passes, so 60 succeeds and 61 does not.
    set_condition(1, 100, 40);  // chance 60
    struct Case {
        int unit, draw, passes;
    } cases[] = {{1, 60, 1}, {1, 61, 0}, {1, 1, 1}, {7, 1, 0}, {-3, 1, 0}};
    for (const Case& c : cases) {
        // Units 7 and -3 are not alive and fail even on a 1, but the draw is still made. The
        // game's later draws thus keep their places whether or not the unit lives.
        ScriptedDraws d;
        d.then(1, 100, c.draw);
        EXPECT_EQ(roll_unit_effectiveness(w, c.unit), c.passes) << c.unit << " " << c.draw;
    }
}

TEST_F(EffectivenessTest, DigInSteps)
{
    // r1 against the help of engineers and entrenchment: BEAT draws help - 1 (a
    // bonus), TIE draws the help itself (none).
    constexpr int BEAT = -1, TIE = -2;
    // The rows show the order of the steps. A mobile or reserve unit reaches Defending whatever is
    // drawn, and a bonus takes it one further, to Entrenched. A defending unit with the bonus goes
    // two further, to Fortified, even when r2 fails. Without the bonus, r2 must not exceed the
    // effectiveness for a single step.
    struct Case {
        const char* name;
        uint32_t status;
        int readiness, proficiency;  // 100/100: effectiveness 100; 0/0: 10
        bool engineers;              // a second unit with engineers in the hex
        int r1, r2;
        uint32_t after;
        bool result_set;  // the result is the hex entrenchment (else 0)
    } cases[] = {
        {"mobile, every roll fails", UNIT_STATUS_MOBILE, 0, 0, false, 100, 100, UNIT_STATUS_DEFENDING, true},
        {"reserve, every roll fails", UNIT_STATUS_LOCAL_RESERVE, 0, 0, false, 100, 100, UNIT_STATUS_DEFENDING, true},
        {"mobile with engineers", UNIT_STATUS_MOBILE, 0, 0, true, BEAT, 100, UNIT_STATUS_ENTRENCHED, true},
        {"engineers tying r1", UNIT_STATUS_MOBILE, 0, 0, true, TIE, 100, UNIT_STATUS_DEFENDING, true},
        {"defending, effectiveness 100", UNIT_STATUS_DEFENDING, 100, 100, false, 100, 100, UNIT_STATUS_ENTRENCHED,
         true},
        {"defending, effectiveness 10 fails", UNIT_STATUS_DEFENDING, 0, 0, false, 100, 11, UNIT_STATUS_DEFENDING,
         false},
        {"defending, effectiveness 10 passes", UNIT_STATUS_DEFENDING, 0, 0, false, 100, 10, UNIT_STATUS_ENTRENCHED,
         true},
        {"defending with engineers", UNIT_STATUS_DEFENDING, 0, 0, true, BEAT, 100, UNIT_STATUS_FORTIFIED, true},
        {"defending, engineers tying", UNIT_STATUS_DEFENDING, 0, 0, true, TIE, 100, UNIT_STATUS_DEFENDING, false},
        {"entrenched passes", UNIT_STATUS_ENTRENCHED, 0, 0, false, 100, 5, UNIT_STATUS_FORTIFIED, true},
        {"entrenched with engineers", UNIT_STATUS_ENTRENCHED, 0, 0, true, BEAT, 100, UNIT_STATUS_FORTIFIED, true},
        {"entrenched fails", UNIT_STATUS_ENTRENCHED, 0, 0, false, 100, 50, UNIT_STATUS_ENTRENCHED, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows without engineers must not inherit the second unit of an earlier row, whose
        // strength would add to the help.
        clear_hex(3, 3);
        if (c.engineers)
            add_unit(2, GROUND, {{engineer, 80}}, 3, 3);
        ground(1);
        w.units[1].status = c.status;
        set_condition(1, c.readiness, c.proficiency);
        at(3, 3).entrenchment = 7;
        // Worked out at run time because the engineers' strength comes from the equipment table.
        // The 7 is the entrenchment set just above, which counts as help too.
        const int help = get_hex_engineering_strength(w, 3, 3) + 7;
        // Makes sure the engineers do add something; otherwise their rows would test the same as
        // the ones without.
        ASSERT_TRUE(help > 7 || !c.engineers);
        // A tie draws the help itself, which has to lie within 1 to 100.
        ASSERT_LE(help, 100);
        // The bonus needs a draw below the help, so a tie fails. The effectiveness roll is
        // different: there an equal draw passes.
        const int r1 = c.r1 == BEAT ? help - 1 : c.r1 == TIE ? help : c.r1;
        int result;
        {
            ScriptedDraws d;
            d.then(1, 100, r1).then(1, 100, c.r2);
            result = dig_in_unit(w, 1, 0);
            expect_invariants();
        }
        EXPECT_EQ(w.units[1].status, c.after);
        EXPECT_EQ(w.units[1].movement_left, 0);  // spent, success or not
        // The unit's 10 active items dug in: the gain is at least 1.
        EXPECT_GE(at(3, 3).entrenchment, 7 + clamp_int(10 * 25 / limit, 1, 100));
        // A unit that keeps its status gets 0 back, although the hex has still gained from the
        // digging checked above. The result therefore cannot be used to tell whether the
        // entrenchment changed.
        EXPECT_EQ(result, c.result_set ? at(3, 3).entrenchment : 0);
    }
}

TEST_F(EffectivenessTest, DigInFailsNineTimesInTenAtEffectivenessTen)
{
    int passed = 0;
    // Each possible second draw is played once, so the count of passes is exact: 1 to 10 succeed.
    // The first draw of 100 and an entrenchment of 0 rule out the bonus.
    for (int r2 = 1; r2 <= 100; ++r2) {
        ground(1);
        w.units[1].status = UNIT_STATUS_DEFENDING;
        set_condition(1, 0, 0);
        at(3, 3).entrenchment = 0;
        ScriptedDraws d;
        d.then(1, 100, 100).then(1, 100, r2);
        dig_in_unit(w, 1, 0);
        expect_invariants();
        passed += w.units[1].status == UNIT_STATUS_ENTRENCHED;
        EXPECT_EQ(w.units[1].movement_left, 0);
        // The hex gains from the digging even in the 90 rounds where the unit keeps its status.
        EXPECT_GT(at(3, 3).entrenchment, 0);
        clear_hex(3, 3);
    }
    EXPECT_EQ(passed, 10);
}

TEST_F(EffectivenessTest, DigInWithoutPointsOrNotAGroundUnitDoesNothing)
{
    ground(1);
    w.units[1].status = UNIT_STATUS_DEFENDING;
    w.units[1].movement_left = 0;
    at(3, 3).entrenchment = 30;
    // Counts calls of the display callback, which must not run when nothing was done.
    int shown = 0;
    auto show = [&](const World&, int) { ++shown; };
    EXPECT_EQ(dig_in_unit(w, 1, 0, show), 0);  // no draw: the script is empty
    EXPECT_EQ(w.units[1].status, UNIT_STATUS_DEFENDING);
    EXPECT_EQ(at(3, 3).entrenchment, 30);
    EXPECT_EQ(shown, 0);

    add_unit(2, AIR, {{aircraft, 4}}, 5, 5);
    add_unit(3, GROUND, {{active, 4}}, NO_LOCATION, NO_LOCATION);
    // The counter proves that these units are turned away before any draw. That differs from
    // roll_unit_effectiveness, which draws for a dead unit as well.
    const uint64_t before = runtime_random().draws;
    for (int u : {2, 3, 9, -1, MAX_UNITS})
        EXPECT_EQ(dig_in_unit(w, u, 0, show), 0) << u;
    expect_invariants();
    EXPECT_EQ(runtime_random().draws, before);
    EXPECT_EQ(w.units[2].status, UNIT_STATUS_MOBILE);
    EXPECT_EQ(shown, 0);
}

TEST_F(EffectivenessTest, DigInForcedAndShown)
{
    ground(1);
    w.units[1].status = UNIT_STATUS_DEFENDING;
    set_condition(1, 0, 0);
    std::vector<int> shown;
    {
        ScriptedDraws d;
        d.then(1, 100, 100).then(1, 100, 100);
        // The 1 forces the step: the second draw of 100 is far above the effectiveness of 10, yet
        // the unit becomes Entrenched.
        EXPECT_GT(dig_in_unit(w, 1, 1,
                              [&](const World& world, int unit) {
                                  // Checked inside the callback, because afterwards one could not
                                  // tell whether the unit was shown before or after its status
                                  // changed.
                                  EXPECT_EQ(world.units[unit].status, UNIT_STATUS_ENTRENCHED);  // after the step
                                  shown.push_back(unit);
                              }),
                  0);
    }
    EXPECT_EQ(w.units[1].status, UNIT_STATUS_ENTRENCHED);
    EXPECT_EQ(shown, std::vector<int>{1});
    EXPECT_EQ(format_unit_characteristics(w, 1), "Characteristics - proficiency:0%, readiness:0%, supply:100%");
}

TEST_F(EffectivenessTest, DigInInTheEditorsStepsOncePerCallWithoutSpendingPoints)
{
    for (int mode : {PROGRAM_MODE_MAP_EDITOR, PROGRAM_MODE_DEPLOYMENT}) {
        game_settings().program_mode = mode;
        ground(1, 3, 3, 400);
        w.units[1].status = UNIT_STATUS_DEFENDING;
        set_condition(1, 0, 0);
        at(3, 3).entrenchment = 90;
        const uint32_t steps[] = {UNIT_STATUS_ENTRENCHED, UNIT_STATUS_FORTIFIED};
        // An entrenched unit counts its 400 items once and a fortified one twice, so the second
        // value is about double the first.
        const int expected[] = {400 * 50 / limit, 2 * 400 * 50 / limit};
        for (int i = 0; i < 2; ++i) {
            ScriptedDraws d;
            // The steps draw as in play; neither draw decides anything here.
            d.then(1, 100, 1).then(1, 100, 100);
            EXPECT_EQ(dig_in_unit(w, 1, 0), expected[i]);
            expect_invariants();
            EXPECT_EQ(w.units[1].status, steps[i]);
            // Points are left as they were, so the second call can step again; in play the first
            // would have spent them.
            EXPECT_EQ(w.units[1].movement_left, 10);
            EXPECT_EQ(at(3, 3).entrenchment, expected[i]);  // set from the stack, here lower
        }
        // Without points: no step, but the hex is still set from the stack.
        w.units[1].movement_left = 0;
        at(3, 3).entrenchment = 0;
        // The unit is Fortified by now, so the hex gets the second value although no step was
        // made.
        EXPECT_EQ(dig_in_unit(w, 1, 0), expected[1]);
        expect_invariants();
        EXPECT_EQ(w.units[1].status, UNIT_STATUS_FORTIFIED);
        clear_hex(3, 3);
    }
}

TEST_F(EffectivenessTest, HexEntrenchment)
{
    // Entrenched units count once, fortified twice, others nothing.
    add_unit(1, GROUND, {{active, 100}}, 3, 3);
    add_unit(2, GROUND, {{active, 100}, {engineer, 50}}, 3, 3);  // the engineers are active too
    add_unit(3, GROUND, {{active, 300}}, 3, 3);
    w.units[1].status = UNIT_STATUS_ENTRENCHED;
    w.units[2].status = UNIT_STATUS_FORTIFIED;
    w.units[3].status = UNIT_STATUS_DEFENDING;
    // Unit 1 counts 100 once and unit 2 counts 150 twice, its engineers included, which makes 400.
    // The 300 items of unit 3 add nothing, as it is merely defending.
    const int v = (100 + 2 * 150) * 50 / limit;
    // Above the 5 set next, so that the rise can be seen.
    ASSERT_GT(v, 5);
    at(3, 3).entrenchment = 5;
    EXPECT_EQ(update_hex_entrenchment(w, 3, 3), v);
    expect_invariants();
    at(3, 3).entrenchment = uint8_t(v + 20);
    EXPECT_EQ(update_hex_entrenchment(w, 3, 3), v + 20);  // never falls in play
    game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;
    // The editor takes the stack's value as it is, so the extra 20 that play preserved are
    // dropped.
    EXPECT_EQ(update_hex_entrenchment(w, 3, 3), v);
    expect_invariants();

    // An air unit on top: v = 0, kept in play.
    add_unit(4, AIR, {{aircraft, 4}}, 3, 3);
    game_settings().program_mode = PROGRAM_MODE_GAME;
    at(3, 3).entrenchment = 40;
    EXPECT_EQ(update_hex_entrenchment(w, 3, 3), 40);
    expect_invariants();
    game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;
    // With an aircraft on top the stack is worth 0, and the editor writes that even though dug-in
    // ground units lie beneath.
    EXPECT_EQ(update_hex_entrenchment(w, 3, 3), 0);
    expect_invariants();

    // Off the map: 0, nothing changes.
    EXPECT_EQ(update_hex_entrenchment(w, -1, 3), 0);
    expect_invariants();
    EXPECT_EQ(update_hex_entrenchment(w, 20, 3), 0);
    expect_invariants();
    EXPECT_EQ(get_hex_entrenchment(w, 3, 20), 0);

    // Two captures: 100, 75, 56.
    at(6, 6).entrenchment = 100;
    // Each capture leaves three quarters, rounded down: 75 x 3 / 4 = 56.25 becomes 56.
    decay_hex_entrenchment(w, 6, 6);
    expect_invariants();
    EXPECT_EQ(get_hex_entrenchment(w, 6, 6), 75);
    decay_hex_entrenchment(w, 6, 6);
    expect_invariants();
    EXPECT_EQ(get_hex_entrenchment(w, 6, 6), 56);
}

TEST_F(EffectivenessTest, DiggingAddsActiveItemsOnlyInPlay)
{
    // As many active items as the stacking limit, so limit x 25 / limit = 25.
    add_unit(1, GROUND, {{active, uint32_t(limit)}}, 3, 3);  // gain 25
    at(3, 3).entrenchment = 0;
    dig_hex_entrenchment(w, 1, 3, 3);
    expect_invariants();
    EXPECT_EQ(at(3, 3).entrenchment, 25);
    at(3, 3).entrenchment = 90;
    // 90 + 25 would be 115; the sum is held at 100.
    dig_hex_entrenchment(w, 1, 3, 3);
    expect_invariants();
    EXPECT_EQ(at(3, 3).entrenchment, 100);
    add_unit(2, GROUND, {{bridging, 1}}, 4, 4);  // no active item: the gain is 1
    dig_hex_entrenchment(w, 2, 4, 4);
    expect_invariants();
    EXPECT_EQ(at(4, 4).entrenchment, 1);
    // 4000000000 x 25 does not fit in 32 bits, so the product must be formed in a wider type or
    // capped before it.
    add_unit(3, GROUND, {{active, 4000000000u}}, 5, 5);  // huge counts cap at 100
    dig_hex_entrenchment(w, 3, 5, 5);
    expect_invariants();
    EXPECT_EQ(at(5, 5).entrenchment, 100);

    game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;
    // A dig in play would add at least 1 here, so an unchanged 1 shows that the editor skips it.
    dig_hex_entrenchment(w, 2, 4, 4);
    expect_invariants();
    EXPECT_EQ(at(4, 4).entrenchment, 1);
    game_settings().program_mode = PROGRAM_MODE_GAME;
    dig_hex_entrenchment(w, 9, 4, 4);  // not alive
    dig_hex_entrenchment(w, 2, 40, 4);
    expect_invariants();
    EXPECT_EQ(at(4, 4).entrenchment, 1);
}

TEST_F(EffectivenessTest, StackSums)
{
    add_unit(1, GROUND, {{engineer, 200}}, 3, 3);
    add_unit(2, GROUND, {{bridging, 100}, {engineer, 100}}, 3, 3);
    // Asks for each unit's strength at the time of the call, so it follows later changes to the
    // handicap, the equipment and the counts.
    auto strength = [&](int u, int kind) { return get_unit_strength(w, u, kind, 0, 0); };
    const int eng = strength(1, 7) + strength(2, 7);
    // Without these two checks the sums below could agree merely because both sides were 0.
    ASSERT_GT(strength(1, 7), 0);
    ASSERT_GT(strength(2, 11), 0);
    EXPECT_EQ(get_hex_engineering_strength(w, 3, 3), eng);
    EXPECT_EQ(get_hex_crossing_strength(w, 3, 3, 11), strength(2, 11));
    EXPECT_EQ(get_hex_crossing_strength(w, 3, 3, 10), strength(1, 10) + strength(2, 10));
    // Kinds 10 and 11 are the ones answered here. Kind 7 gives 0 although unit 1 was just shown to
    // have such a strength.
    for (int kind : {7, 9, 12, -1})
        EXPECT_EQ(get_hex_crossing_strength(w, 3, 3, kind), 0) << kind;
    // Half as much again when the top unit's force is computer-played.
    w.computer_player = COMPUTER_FORCE2;
    // The units belong to force 0, so a computer playing the other side changes nothing.
    EXPECT_EQ(get_hex_engineering_strength(w, 3, 3), eng);
    w.computer_player = COMPUTER_FORCE1;
    const int eng_computer = strength(1, 7) + strength(2, 7);  // the handicap scales each unit
    // The half is taken once from the finished sum, not from each unit, where rounding could give
    // another result.
    EXPECT_EQ(get_hex_engineering_strength(w, 3, 3), eng_computer + eng_computer / 2);
    w.computer_player = COMPUTER_NEITHER;

    // Damaged stacks: the walk stops at the first unit that is not alive, at a
    // unit met before, and after 9 units.
    damaged_on_purpose = true;
    // Unit 2 was added last and is on top. Emptied, it is no longer alive and ends the walk at
    // once, so the intact unit 1 below is not counted either.
    w.units[2].equipment[0].count = w.units[2].equipment[1].count = 0;
    EXPECT_EQ(get_hex_engineering_strength(w, 3, 3), 0);
    EXPECT_EQ(get_hex_crossing_strength(w, 3, 3, 10), 0);
    // Empty and off-map hexes.
    EXPECT_EQ(get_hex_engineering_strength(w, 5, 5), 0);
    EXPECT_EQ(get_hex_engineering_strength(w, -1, 0), 0);
    EXPECT_EQ(get_hex_crossing_strength(w, 0, 99, 10), 0);
    // A linked loop ends the walk.
    add_unit(5, GROUND, {{engineer, 200}}, 6, 6);
    add_unit(6, GROUND, {{engineer, 200}}, 6, 6);
    // Unit 6 on top leads to 5, and 5 now leads back to 6. Each is counted once before the walk
    // meets a unit it has seen.
    w.units[5].next_in_hex = 6;
    EXPECT_EQ(get_hex_engineering_strength(w, 6, 6), 2 * strength(5, 7));
    // Saturation instead of overflow.
    for (int u = 10; u < 20; ++u)
        add_unit(u, GROUND, {{engineer, 4000000000u}}, 7, 7);
    // More than a ninth of the largest int, so the nine units that the walk takes in are sure to
    // pass it.
    ASSERT_GT(strength(10, 7), INT32_MAX / 9);
    EXPECT_EQ(get_hex_engineering_strength(w, 7, 7), INT32_MAX);
    // Now the top unit is small, and the sum has to reach its cap through the units beneath it.
    w.units[19].equipment[0].count = 200;  // the top unit
    EXPECT_EQ(get_hex_crossing_strength(w, 7, 7, 10), INT32_MAX);
}

TEST_F(EffectivenessTest, DugIn)
{
    ground(1);
    add_unit(2, AIR, {{aircraft, 4}}, 4, 4);
    add_unit(3, GROUND, {{active, 4}}, NO_LOCATION, NO_LOCATION);
    // Status alone does not decide: the aircraft and the unit off the map are both Defending and
    // still not dug in, while an attacking ground unit fails by its status.
    struct Case {
        int unit;
        uint32_t status;
        int dug_in;
    } cases[] = {
        {1, UNIT_STATUS_DEFENDING, 1}, {1, UNIT_STATUS_ENTRENCHED, 1},   {1, UNIT_STATUS_FORTIFIED, 1},
        {1, UNIT_STATUS_MOBILE, 0},    {1, UNIT_STATUS_ATTACK, 0},       {2, UNIT_STATUS_DEFENDING, 0},
        {3, UNIT_STATUS_DEFENDING, 0}, {4000, UNIT_STATUS_DEFENDING, 0},
    };
    for (const Case& c : cases) {
        // 4000 is there to test a number outside the table, and the guard keeps the test itself
        // from writing to such a record.
        if (c.unit < MAX_UNITS)
            w.units[c.unit].status = c.status;
        EXPECT_EQ(is_unit_dug_in(w, c.unit), c.dug_in) << c.unit << " " << c.status;
    }
}
