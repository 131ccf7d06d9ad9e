// Air strikes and reaction fire: the quiet front, the escape rolls, the
// interdiction odds, the screens of terrain, and the indexed fire sums against
// the all-unit reading on random fixtures.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "combat_fixture.h"
#include "rules/air_strikes.h"
#include "rules/combat_hooks.h"
#include "rules/fog.h"
#include "rules/move_hooks.h"
#include "world/draw_trace.h"
#include "world/map.h"
#include "world/mobility.h"
#include "world/world_hash.h"

namespace {

// A recon vehicle: reaction needs eyes.
int recon_type()
{
    // Takes the first valid type with the recon flag that is neither aircraft, ship nor fixed; the
    // result depends on the loaded equipment table.
    for (int t = 0; t < EQUIPMENT_TYPE_COUNT; ++t)
        if (is_equipment_type_valid(t) && (equipment_types[t].flags & EQUIPMENT_FLAG_RECON) &&
            !(equipment_types[t].flags & (EQUIPMENT_FLAGS_AIRCRAFT | EQUIPMENT_FLAGS_SHIP | EQUIPMENT_FLAG_FIXED)))
            return t;
    // No such type exists; the callers assert on this before they use it as an index.
    return -1;
}

// Sets up a mover of the first force at (5, 5) beside an enemy at (6, 5), both with recon
// vehicles, and lets each test vary the conditions under which the mover steps away.
class ReactionTest : public CombatTest {
protected:
    // The second force's units start at UNITS_PER_FORCE, so these are the first unit of each
    // force.
    int mover = 0, enemy = UNITS_PER_FORCE, recon = -1;
    void SetUp() override
    {
        // The base class has to prepare the world before options and units are set in it.
        CombatTest::SetUp();
        recon = recon_type();
        ASSERT_GE(recon, 0);
        w.game_options[OPTION_ACTIVE_DISENGAGEMENT] = 1;
        w.game_options[OPTION_DETAILED_COMBAT_REPORTS] = 0;
        add(mover, INFANTRY, {{soft, 10}, {recon, 20}}, 5, 5);
        add(enemy, INFANTRY, {{soft, 10}, {recon, 20}}, 6, 5);
        w.units[enemy].status = UNIT_STATUS_DEFENDING;
        w.units[mover].status = UNIT_STATUS_MOVING;
    }
    // By default an ordinary move from (5, 5) to (4, 5), away from the enemy; kind 0 makes it a
    // retreat. A result of 1 means the step is made.
    int react(int kind = 1, int x1 = 4, int y1 = 5)
    {
        return reaction_fire(w, mover, MOVEMENT_CLASS_FOOT, kind, 5, 5, x1, y1, 2, 5);
    }
};

TEST_F(ReactionTest, AQuietFrontNeverStopsAMoveAndDrawsNothing)
{
    struct row {
        const char* what;
        std::function<void(World&)> set;
    } rows[] = {
        {"cease fire", [](World& w) { w.cease_fire = 1; }},
        {"disengagement off", [](World& w) { w.game_options[OPTION_ACTIVE_DISENGAGEMENT] = 0; }},
        {"advanced", [](World& w) { w.units[0].status = UNIT_STATUS_ADVANCED; }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Builds the fixture again for each row, so that one row's setting doesn't keep the front
        // quiet for the next.
        SetUp();
        r.set(w);
        ScriptedDraws none;
        EXPECT_EQ(react(), 1);
        // The mover isn't even marked, unlike in the next test, where the flag is set although
        // nothing is drawn.
        EXPECT_FALSE(w.units[mover].flags & UNIT_FLAG_UNDER_REACTION_FIRE);
        // A naval or air class is never engaged either.
        EXPECT_EQ(reaction_fire(w, mover, MOVEMENT_CLASS_NAVAL, 1, 5, 5, 4, 5, 2, 5), 1);
        expect_invariants();
    }
}

TEST_F(ReactionTest, LeavingAnOwnStackOutOfContactDrawsNoReaction)
{
    // A second unit stays behind in the hex, so the mover isn't leaving it empty.
    add(1, INFANTRY, {{soft, 10}}, 5, 5);
    ScriptedDraws none;
    // (3, 5) has no enemy next to it.
    EXPECT_EQ(react(1, 4, 5), 1);
    EXPECT_TRUE(w.units[mover].flags & UNIT_FLAG_UNDER_REACTION_FIRE);
    expect_invariants();
}

TEST_F(ReactionTest, LeavingAloneDrawsTheEscapeRolls)
{
    // r bounds the first roll, the enemy's chance to notice, and s the second, the mover's screen.
    // The mover slips away when the second roll is higher.
    const int r = sum_adjacent_recon_strength(w, 5, 5, 1);
    const int s = get_reaction_screen_value(w, 5, 5, 0);
    ASSERT_GT(r, 0);
    ASSERT_GT(s, 0);
    {
        // Unnoticed: r2 > r1.
        ScriptedDraws d;
        // r1 = 0 and r2 = 1: the screen's roll is higher, so no third draw follows.
        d.then(0, r, 0).then(0, s, 1);
        EXPECT_EQ(react(), 1);
    }
    // Noticed; a mover faster than the enemy around it draws r3 and outruns it on 1.
    w.units[mover].movement_full = 20;
    w.units[enemy].movement_full = 5;
    // Guards the fixture: without the higher allowance the third roll below would not be drawn.
    ASSERT_GT(get_unit_movement_allowance(w, mover, 3), get_adjacent_mean_allowance(w, 5, 5, 1));
    {
        ScriptedDraws d;
        // r1 = r and r2 = 0, so the mover is noticed, and 1 on the 0..1 roll lets it outrun the
        // enemy.
        d.then(0, r, r).then(0, s, 0).then(0, 1, 1);
        EXPECT_EQ(react(), 1);
    }
    // A slower one draws no r3 (random 0..0): the engagement comes next.
    w.units[enemy].movement_full = 40;
    std::vector<std::pair<int, int>> ranges;
    // Records the range of each draw. The first returns r and the rest their lower bound, so r2 is
    // 0 and the mover is noticed.
    runtime_random().script = [&](int lo, int hi, const draw_site&) {
        ranges.emplace_back(lo, hi);
        return ranges.size() == 1 ? r : lo;
    };
    react();
    ASSERT_GE(ranges.size(), 3u);
    EXPECT_EQ(ranges[1], std::make_pair(0, s));
    // A third range of 0..1 would be the outrunning roll, which a slower mover must not get.
    EXPECT_NE(ranges[2], std::make_pair(0, 1));
    // The script refers to local variables and the generator is shared, so it is removed before
    // they go out of scope.
    runtime_random().script = nullptr;
    expect_invariants();
}

// A retreat is never stopped: a retreating unit that the fire leaves alive and
// Retreated ends Routed, and its step is made.
TEST_F(ReactionTest, ARetreatingUnitThatSurvivesEndsRoutedAndStillSteps)
{
    w.units[mover].status = UNIT_STATUS_RETREATED;
    w.units[enemy].movement_full = 40;  // no outrunning
    const int s = get_reaction_screen_value(w, 5, 5, 0);
    // Noticed (r2 = 0); every other draw takes the top of its range, which costs no items.
    runtime_random().script = [s](int lo, int hi, const draw_site&) { return lo == 0 && hi == s ? 0 : hi; };
    EXPECT_EQ(react(0), 1);
    runtime_random().script = nullptr;
    EXPECT_TRUE(is_unit_alive(w, mover, 1));
    EXPECT_EQ(w.units[mover].status, uint32_t(UNIT_STATUS_ROUTED));
    EXPECT_TRUE(w.units[mover].flags & UNIT_FLAG_ACTED);
    expect_invariants();
}

// The factors count halves: forest triples the recon strength, cropland gives one and a half
// times, and a bare hex leaves it as it is.
TEST_F(ReactionTest, TheTerrainScreensTheDeparture)
{
    struct row {
        int terrain, factor;
    } rows[] = {{TERRAIN_FOREST, 6}, {TERRAIN_BOCAGE, 5}, {TERRAIN_MOUNTAINS, 4}, {TERRAIN_CROPLAND, 3}, {0, 2}};
    const int v = sum_hex_recon_strength(w, 5, 5, 0);
    ASSERT_GT(v, 0);
    for (const row& r : rows) {
        SCOPED_TRACE(r.terrain);
        const uint8_t conditions = at(5, 5).conditions;
        // Clears the terrain of the row before, while the hex's conditions are carried over.
        at(5, 5) = hex_cell{};
        at(5, 5).conditions = conditions;
        if (r.terrain)
            at(5, 5).set_terrain(r.terrain, TERRAIN_WHOLE_HEX);
        // Multiplied before halving, so an odd strength rounds down at the end: bocage with 7
        // gives 35 / 2 = 17.
        EXPECT_EQ(get_reaction_screen_value(w, 5, 5, 0), r.factor * v / 2);
    }
    // The enemy's hex is not the mover's to screen.
    EXPECT_EQ(get_reaction_screen_value(w, 6, 5, 0), 0);
}

TEST_F(ReactionTest, AHexIsHeldByAnotherUnitOnlyWithOneBesidesTheMover)
{
    EXPECT_EQ(is_hex_held_by_other(w, 5, 5, 0, mover), 0);
    // Unit 7 isn't in the hex, so here the mover itself is the other unit. It counts when asked
    // with 3, but not with 1, the second force.
    EXPECT_EQ(is_hex_held_by_other(w, 5, 5, 3, 7), 1);
    EXPECT_EQ(is_hex_held_by_other(w, 5, 5, 1, 7), 0);
    add(1, INFANTRY, {{soft, 1}}, 5, 5);
    EXPECT_EQ(is_hex_held_by_other(w, 5, 5, 0, mover), 1);
    EXPECT_EQ(is_hex_held_by_other(w, 9, 9, 3, mover), 0);
}

// Interdiction 40 without a road: 10 percent for a ground mover, 20 for a train.
TEST_F(ReactionTest, InterdictionOddsHalveOffTheRailsAndOffTheRoads)
{
    w.computer_player = COMPUTER_FORCE1;  // no "AIR STRIKE!" box
    at(5, 5).interdiction = 40;
    struct row {
        int cls, roll;
        bool strike;
    } rows[] = {{MOVEMENT_CLASS_FOOT, 10, true},
                {MOVEMENT_CLASS_FOOT, 11, false},
                {MOVEMENT_CLASS_RAIL, 20, true},
                {MOVEMENT_CLASS_RAIL, 21, false}};
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "class " << r.cls << " roll " << r.roll);
        // Drops the sounds of the row before, or an earlier strike would be seen again.
        svc.clear();
        ScriptedDraws d;
        d.then(1, 100, r.roll);
        // The result is 1 whether or not the strike comes, so the sound is what tells the two
        // apart. The roll has to be at or below the odds: 10 strikes at 10 percent, 11 doesn't.
        EXPECT_EQ(roll_air_interdiction(w, mover, r.cls, 1, 5, 5), 1);
        EXPECT_EQ(svc.saw(PlaySound{"airplanes2", 0}), r.strike);
        expect_invariants();
    }
    // A retreat (kind 0) is never interdicted.
    ScriptedDraws none;
    EXPECT_EQ(roll_air_interdiction(w, mover, MOVEMENT_CLASS_FOOT, 0, 5, 5), 1);
}

// The interception's odds divide two sums that each roll proficiencies: the enemy's
// fighters roll first, then the transport's own, then the 1..100.
TEST_F(ReactionTest, AnInterceptionRollsTheEnemysFightersFirst)
{
    const int own = 1, theirs = UNITS_PER_FORCE + 1;
    add(own, AIR, {{fighter, 4}}, 8, 8);
    add(theirs, AIR, {{fighter, 4}}, 9, 8);
    for (int u : {own, theirs}) {
        w.units[u].status = UNIT_STATUS_ENTRENCHED;  // air superiority
        // A proficiency of 50 gives the 0..50 range that the script expects from both fighter
        // units.
        w.units[u].proficiency = 50;
        w.units[u].flags &= ~uint32_t(UNIT_FLAG_VETERAN);
    }
    // The script holds no proficiency roll for the mover, just those of the two fighter units.
    w.units[mover].flags |= UNIT_FLAG_VETERAN;
    {
        ScriptedDraws d;
        d.then(0, 50, 0).then(0, 50, 50).then(1, 100, 100);
        intercept_air_transport(w, mover, 8, 8, false);
    }
    // The values show who rolled first: the 0 leaves the enemy at 25 and the 50 takes the mover's
    // side to 75. In the other order they would be swapped.
    EXPECT_EQ(w.units[theirs].proficiency, 25);
    EXPECT_EQ(w.units[own].proficiency, 75);
}

TEST_F(ReactionTest, APlayersUnitStruckFromTheAirIsToldSo)
{
    // The answer has to be ready before the strike, which opens the box while it runs.
    svc.answer_box(1, "AIR STRIKE!");
    air_interdiction_strike(w, mover, 5, 5, MOVEMENT_CLASS_FOOT);
    ASSERT_EQ(svc.boxes.size(), 1u);
    EXPECT_EQ(svc.boxes[0].substr(0, 11), "AIR STRIKE!");
    expect_invariants();
}

// ---------------------------------------------------------------------------
// The indexed sums against the all-unit reading
// ---------------------------------------------------------------------------

class ReactionIndexTest : public CombatTest {
protected:
    // Units of both forces at random around (10, 10), with random statuses; some
    // aircraft on each mission.
    void scatter_units(std::mt19937& rng)
    {
        const int recon = recon_type();
        ASSERT_GE(recon, 0);
        // Fifteen entries, matching the 0..14 range of pick; a change to the list needs a change
        // there.
        const int statuses[] = {3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 19, 20, 21, 26};
        std::uniform_int_distribution<int> coord(6, 14), count(1, 12), pick(0, 14), kind(0, 9);
        for (int i = 0; i < 60; ++i) {
            // Even i go to the first force and odd i to the second. Every third unit is moved up
            // by 1500, so both low and high slots are used: i = 2 gives unit 1, i = 6 gives 1503.
            // Within a force i / 2 differs for each i, so no slot is filled twice.
            const int unit = (i % 2) * UNITS_PER_FORCE + i / 2 + (i % 3 == 0 ? 1500 : 0);
            const int x = coord(rng), y = coord(rng);
            // Of ten values, 0 is a bomber unit, 1 a fighter unit, 2 to 4 infantry and 5 to 9
            // armor.
            const int k = kind(rng);
            if (k < 2) {
                add(unit, AIR, {{k ? fighter : bomber, uint32_t(count(rng))}}, x, y);
                w.units[unit].status = uint32_t(3 + pick(rng) % 3);
            } else {
                // The braces are evaluated from left to right, so a seed gives the same counts
                // each time. The armored count can be 0.
                add(unit, k < 5 ? INFANTRY : ARMOR,
                    {{soft, uint32_t(count(rng))}, {armored, uint32_t(count(rng) % 4)}, {recon, uint32_t(count(rng))}},
                    x, y);
                w.units[unit].status = uint32_t(statuses[pick(rng)]);
            }
            // Runs from 10 to 80 in steps of 5.
            w.units[unit].proficiency = 10 + pick(rng) * 5;
            w.units[unit].flags &= ~uint32_t(UNIT_FLAG_VETERAN);
            w.units[unit].movement_full = 20;
            w.units[unit].movement_left = 10;
        }
    }
};

// Runs the indexed and the all-unit reading on equal worlds with equal random seeds. Equal sums
// aren't enough: the draws must match in order and the worlds must end the same, since the calls
// roll dice and can change units.
TEST_F(ReactionIndexTest, TheIndexedSumsGiveTheReferenceResultsAndDraws)
{
    w.game_options[OPTION_ACTIVE_DISENGAGEMENT] = 1;
    w.game_options[OPTION_DETAILED_COMBAT_REPORTS] = 0;
    w.computer_player = COMPUTER_BOTH;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        // Clears the map of the units left from the seed before, including those changed by its
        // fire.
        for (int v = 0; v < MAX_UNITS; ++v)
            if (w.units[v].x != NO_LOCATION)
                take_off(v);
        std::mt19937 rng(seed);
        scatter_units(rng);
        expect_invariants();
        // Copied before either run, because the first run may change w.
        auto copy = make_world();
        *copy = w;
        std::uniform_int_distribution<int> coord(7, 13);
        const int x = coord(rng), y = coord(rng);
        // The first living unit of the first force that is moving. There may be none for a seed;
        // both runs then store -1 and the other four sums are still compared.
        int mover = NO_UNIT;
        for (int v = 0; v < UNITS_PER_FORCE && mover == NO_UNIT; ++v)
            if (is_unit_alive(w, v, 1) && w.units[v].status == UNIT_STATUS_MOVING)
                mover = v;

        const auto run = [&](World& world, bool reference, std::vector<random_draw>& trace, int(&out)[5]) {
            // Seeded inside the lambda so that both runs start from the same random state; the
            // recorder starts after it and before the first sum.
            seed_runtime_random(seed);
            draw_trace_recorder rec;
            out[0] = get_adjacent_reaction_strength(world, 1, x, y, 1, reference);
            out[1] = get_adjacent_reaction_strength(world, 0, x, y, 0, reference);
            out[2] = sum_air_fire_on_hex(world, 1, x, y, NO_UNIT, AIR_MISSION_COMBAT_SUPPORT, reference);
            out[3] = sum_air_fire_on_hex(world, 0, x, y, NO_UNIT, AIR_MISSION_AIR_SUPERIORITY, reference);
            out[4] = mover == NO_UNIT ? -1
                                      : reaction_fire(world, mover, MOVEMENT_CLASS_FOOT, 1, world.units[mover].x,
                                                      world.units[mover].y, x, y, 3, 5, reference);
            trace = rec.draws();
        };
        std::vector<random_draw> fast_trace, reference_trace;
        int fast[5], reference[5];
        run(w, false, fast_trace, fast);
        run(*copy, true, reference_trace, reference);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(fast[i], reference[i]) << "sum " << i;
        EXPECT_EQ(describe_first_trace_difference(fast_trace, reference_trace), "");
        // Names the item that differs, which the hash below can't do.
        EXPECT_EQ(first_differing_saved_item(w, *copy), "");
        EXPECT_EQ(hash_world(w), hash_world(*copy));
        expect_invariants();
    }
}

}  // namespace

namespace {

TEST(CombatHooksTest, TheInstallerWiresEveryMovementHook)
{
    // The hooks are shared by the whole program, so they are cleared first to show that the
    // installer sets them, and again at the end so that later tests don't inherit them.
    reset_move_combat_hooks();
    install_combat_hooks();
    const MoveCombatHooks& h = move_combat_hooks();
    EXPECT_TRUE(h.air_interdiction_strike && h.intercept_air_transport && h.reaction_fire &&
                h.land_air_transported_unit && h.order_assault);
    reset_move_combat_hooks();
}

}  // namespace
