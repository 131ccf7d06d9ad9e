/*
 * Tests the replacement step: pools grow, supplied units draw missing items from them, and
 * eliminated units are rebuilt, given a re-entry hex and scheduled to return. The base fixture
 * starts from empty pools, no re-entry points and a supplied map, so a test adds just the pools
 * and units it needs. Scripted draws pin the random outcomes through a hook in the global
 * generator, which must be cleared before the next test. A derived fixture adds one dead unit and
 * terrain helpers for the hex search. The last tests compare the fast search with the reference on
 * copies of one world, under one seed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <utility>

#include "rules/reach.h"
#include "rules/replacements.h"
#include "rules_fixture.h"
#include "world/geometry.h"
#include "world/helpers.h"
#include "world/unit_types.h"

namespace {

// Used as a unit's icon. The rebuild tests depend on this type being one that may be
// reconstructed.
constexpr int INFANTRY = 10;

// Answers each draw from a queue kept per range, and the low end of the range
// when that queue is empty; counts the draws per range.
class RangeDraws {
public:
    // The script captures this, so the object has to stay where it was built for as long as the
    // script is installed. Copying or moving it would leave the generator writing to the old
    // object.
    RangeDraws()
    {
        runtime_random().script = [this](int lo, int hi, const draw_site&) {
            ++asked[{lo, hi}];
            auto& q = queued[{lo, hi}];
            // Falling back to the low end means a test queues only the draws it cares about. On a
            // 1..100 chance roll the fallback is 1, the most favourable answer.
            if (q.empty())
                return lo;
            int v = q.front();
            q.pop_front();
            return v;
        };
    }
    // Without this the global generator would keep calling a lambda that points at a destroyed
    // object.
    ~RangeDraws() { runtime_random().script = nullptr; }
    RangeDraws& then(int lo, int hi, int value)
    {
        queued[{lo, hi}].push_back(value);
        return *this;
    }
    // The key is the exact pair of bounds, so two different rolls that share a range also share
    // one queue and are answered in the order they are asked.
    std::map<std::pair<int, int>, std::deque<int>> queued;
    // Reading a range that was never drawn inserts a zero, which is why tests can compare asked
    // with 0 directly.
    std::map<std::pair<int, int>, int> asked;
};

class ReplacementsTest : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        // The turn must not be 0, because the step does nothing on turn 0. Expected entry turns in
        // the tests are this 3 plus the delay.
        w.calendar.current_turn = 3;
        gun = find_type([](uint32_t f) { return !(f & (EQUIPMENT_FLAGS_AIRCRAFT | EQUIPMENT_FLAGS_SHIP)); });
        // The predicate reads the flags of gun, so gun has to be found first. Differing flags
        // guarantee that the two types are distinct and have separate pools.
        rifle = find_type([this](uint32_t f) {
            return !(f & (EQUIPMENT_FLAGS_AIRCRAFT | EQUIPMENT_FLAGS_SHIP)) && f != equipment_types[gun].flags;
        });
        ASSERT_GE(gun, 0);
        ASSERT_GE(rifle, 0);
        // Supply is granted to both forces on the whole 20 x 20 area, so a test that needs an
        // unsupplied hex must clear the bit itself.
        for (int x = 0; x <= 19; ++x)
            for (int y = 0; y <= 19; ++y)
                at(x, y).visibility |= HEX_SUPPLIED_F1 | HEX_SUPPLIED_F2;
        // Nothing on hand and no growth, but an open turn window of 0..999. A test that sets only
        // on_hand therefore sees a pool that changes by grants alone.
        for (auto& force : w.replacements)
            for (replacement_entry& r : force)
                r = {0, 0, 0, 999, 0};
        w.reentry_point[0][0] = w.reentry_point[0][1] = NO_LOCATION;
        w.reentry_point[1][0] = w.reentry_point[1][1] = NO_LOCATION;
    }

    // A supplied unit on the map with `count` of `authorized` items of one type.
    int short_unit(int unit, int type, uint32_t count, uint32_t authorized, int x = 4, int y = 4)
    {
        // The item goes in slot 0 with its count, and the authorized strength is raised
        // afterwards. The gap between the two is what the step tries to fill: 2 of 6 asks for 4
        // items.
        add_unit(unit, INFANTRY, {{type, count}}, x, y);
        w.units[unit].equipment[0].authorized = authorized;
        w.units[unit].flags |= UNIT_FLAG_SUPPLIED;
        return unit;
    }
    // An eliminated unit removed at (tx, ty).
    int dead_unit(int unit, int icon, int type, uint32_t authorized, int tx = 10, int ty = 10)
    {
        // The unit is off the map with no items left. The target fields hold the hex it was lost
        // in, which the re-entry search measures distance from.
        add_unit(unit, icon, {{type, 0}}, NO_LOCATION, NO_LOCATION);
        w.units[unit].equipment[0].authorized = authorized;
        w.units[unit].status = UNIT_STATUS_ELIMINATED;
        w.units[unit].target_x = tx;
        w.units[unit].target_y = ty;
        // The mark is set so that a rebuild can be seen to remove it.
        w.units[unit].flags |= UNIT_FLAG_VETERAN;
        return unit;
    }
    replacement_entry& pool(int force, int type) { return w.replacements[force][type]; }
    // A zeroed world set up again, for one row of a table.
    void fresh()
    {
        // SetUp is virtual, so in a derived fixture this also puts back what that fixture adds,
        // such as the dead unit 0 of ReentryTest. Whatever a test laid out before the call is
        // lost.
        std::memset(static_cast<void*>(&w), 0, sizeof w);
        SetUp();
    }

    int gun = -1, rifle = -1;
};

TEST_F(ReplacementsTest, TurnZeroDoesNothingAtAll)
{
    w.calendar.current_turn = 0;
    pool(0, gun) = {5, 10, 0, 999, 0};
    short_unit(0, gun, 1, 10);
    // The step must leave the random stream untouched too, so the draw counter is compared as well
    // as the world. Had the pool grown, it would hold 15 instead of 5.
    const uint64_t draws = runtime_random().draws;
    svc.clear();
    process_replacements(w);
    EXPECT_EQ(runtime_random().draws, draws);
    EXPECT_TRUE(svc.notes.empty());
    EXPECT_EQ(pool(0, gun).on_hand, 5);
    EXPECT_EQ(w.units[0].equipment[0].count, 1u);
}

TEST_F(ReplacementsTest, PoolsGrowOnlyWithinTheirTurns)
{
    struct row {
        int begin, end, turns_grown;
    } rows[] = {{0, 999, 5}, {3, 5, 3}, {6, 999, 2}, {8, 999, 0}, {0, 2, 0}};
    // The window includes both ends: with 3..5 the pool grows on turns 3, 4 and 5 and ends at 21,
    // and with 6..999 it grows on turns 6 and 7 and ends at 14. No unit is short of items, so
    // nothing is taken out in between.
    for (const row& r : rows) {
        pool(1, rifle) = {0, 7, r.begin, r.end, 0};
        for (int turn = 3; turn <= 7; ++turn) {
            w.calendar.current_turn = turn;
            process_replacements(w);
        }
        EXPECT_EQ(pool(1, rifle).on_hand, 7 * r.turns_grown) << r.begin << ".." << r.end;
    }
    // Twelve icons per force, the box and both force lines each turn.
    EXPECT_EQ(svc.count<ReplacementsIcon>(), 5 * 5 * 24);
    EXPECT_EQ(svc.count<ReplacementsBox>(), 25);
    // Icons are numbered from 0, so 11 is the last of the twelve for the second force.
    EXPECT_TRUE(svc.saw(ReplacementsIcon{1, 11}));
}

TEST_F(ReplacementsTest, FullCoverGrantsEveryItemWhileThePoolLasts)
{
    // The gun unit lacks 4 and the pool holds 100, so cover is far above 100 % and each item is
    // granted whatever the generator answers. That leaves 96.
    pool(0, gun).on_hand = 100;
    pool(0, rifle).on_hand = 3;
    short_unit(0, gun, 2, 6);
    short_unit(1, rifle, 1, 9, 5, 5);
    process_replacements(w);
    expect_invariants();
    EXPECT_EQ(w.units[0].equipment[0].count, 6u);
    EXPECT_EQ(pool(0, gun).on_hand, 96);
    // Rifles cover 3 x 100 / 8 = 37 %: with the real generator some but at most 3.
    EXPECT_LE(w.units[1].equipment[0].count, 4u);
    EXPECT_GE(pool(0, rifle).on_hand, 0);
    // Items are moved, not created: what the unit gained plus what the pool still holds must add
    // up to the 3 rifles there were at the start, however the rolls fall.
    EXPECT_EQ(int(w.units[1].equipment[0].count) - 1 + pool(0, rifle).on_hand, 3);
}

TEST_F(ReplacementsTest, NoneForAnEmptyPoolOrUnsuppliedOrOffMapUnits)
{
    pool(0, gun).on_hand = 50;
    short_unit(0, rifle, 1, 9);      // empty pool
    short_unit(1, gun, 1, 9, 5, 5);  // unsupplied
    w.units[1].flags &= ~uint32_t(UNIT_FLAG_SUPPLIED);
    short_unit(2, gun, 1, 9, NO_LOCATION, 0);  // off the map
    // Both coordinates are cleared after the unit is added, so that it is fully off the map while
    // still short of items and flagged as supplied.
    w.units[2].x = w.units[2].y = NO_LOCATION;
    RangeDraws draws;
    process_replacements(w);
    expect_invariants();
    for (int u = 0; u < 3; ++u)
        EXPECT_EQ(w.units[u].equipment[0].count, 1u) << u;
    EXPECT_EQ(pool(0, gun).on_hand, 50);
    // The units are passed over before a chance roll is made, not merely refused by one. The extra
    // parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ((draws.asked[{1, 100}]), 0);
}

TEST_F(ReplacementsTest, ComputerItemsMayBeFreeAHumanPoolAlwaysPays)
{
    // Both sides get the same pool and the same shortage of 10, so the one difference is who plays
    // them. The human pool pays 40 - 10 = 30, and the computer's stays at 40.
    w.po_intelligence = 2;
    pool(0, gun).on_hand = 40;
    pool(1, gun).on_hand = 40;
    short_unit(0, gun, 1, 11);
    short_unit(2000, gun, 1, 11, 6, 6);
    w.computer_player = COMPUTER_FORCE2;
    RangeDraws draws;  // every 1..100 answers 1: granted, and free when allowed
    process_replacements(w);
    expect_invariants();
    EXPECT_EQ(w.units[0].equipment[0].count, 11u);
    EXPECT_EQ(w.units[2000].equipment[0].count, 11u);
    EXPECT_EQ(pool(0, gun).on_hand, 30);
    EXPECT_EQ(pool(1, gun).on_hand, 40);
    // Twenty items are granted in all but 1..3 is drawn ten times, so that roll is made for one
    // side's items and not for both.
    EXPECT_EQ((draws.asked[{1, 3}]), 10);
}

TEST_F(ReplacementsTest, ManyNewItemsMayCostTheVeteranMark)
{
    // The mark is at risk when three times the new items exceed the items the unit had. Two draws
    // then decide, one in 1..new items and one in 1..old items, and the mark is lost when the
    // first is at least the second.
    struct row {
        uint32_t had, authorized;
        int got_draw, total_draw;
        bool veteran_after;
    } rows[] = {
        {10, 14, 4, 3, false},  // 4 x 3 > 10: rolled, 4 >= 3 loses it
        {10, 14, 2, 3, true},   // rolled, 2 < 3 keeps it
        {10, 13, 0, 0, true},   // 3 x 3 = 9: no roll
    };
    for (const row& r : rows) {
        short_unit(0, gun, r.had, r.authorized);
        w.units[0].flags |= UNIT_FLAG_VETERAN;
        pool(0, gun).on_hand = 100;
        RangeDraws draws;
        const int got = int(r.authorized - r.had);
        // A got_draw of 0 marks the row where no roll is expected, so nothing is queued for it.
        // The ranges come from the row: 10 of 14 gives 1..4 and then 1..10.
        if (r.got_draw)
            draws.then(1, got, r.got_draw).then(1, int(r.had), r.total_draw);
        process_replacements(w);
        EXPECT_EQ(bool(w.units[0].flags & UNIT_FLAG_VETERAN), r.veteran_after) << r.had << " + " << got;
        // The range 1..had is drawn once when the veteran roll takes place and not at all when the
        // threshold is missed.
        EXPECT_EQ((draws.asked[{1, int(r.had)}]), r.got_draw ? 1 : 0);
    }
}

TEST_F(ReplacementsTest, AHeaderOrOutOfRangeSlotTypeIsNeverAPool)
{
    int header = -1;
    // The first header entry in the table is taken, and the loop stops as soon as one is found.
    for (int t = 0; t < EQUIPMENT_TYPE_COUNT && header < 0; ++t)
        if (equipment_types[t].flags & EQUIPMENT_FLAG_HEADER)
            header = t;
    ASSERT_GE(header, 0);
    pool(0, header).on_hand = 50;
    short_unit(0, gun, 1, 5);
    // Slots are written as type, count, authorized. Both extra slots ask for 5 items, so they
    // would be filled if their type were accepted.
    w.units[0].equipment[1] = {uint32_t(header), 0, 5};
    // This type lies far beyond the equipment table. It has to be rejected before it is used as an
    // index into the pools.
    w.units[0].equipment[2] = {5000000u, 0, 5};
    process_replacements(w);
    expect_invariants();
    EXPECT_EQ(w.units[0].equipment[1].count, 0u);
    EXPECT_EQ(w.units[0].equipment[2].count, 0u);
    EXPECT_EQ(pool(0, header).on_hand, 50);
}

TEST_F(ReplacementsTest, CoverOfAHugePoolDoesNotOverflow)
{
    // Cover is the pool times 100 over the items wanted, and 2,000,000,000 x 100 does not fit in
    // 32 bits. A wrapped value could fall below 100 and refuse items.
    pool(0, gun).on_hand = 2000000000;
    short_unit(0, gun, 1, 6);
    RangeDraws draws;
    // Five items are missing and ten answers are queued, so the rolls cannot run out and fall back
    // to the favourable 1.
    for (int i = 0; i < 10; ++i)
        draws.then(1, 100, 100);  // only full cover grants on a 100
    process_replacements(w);
    EXPECT_EQ(w.units[0].equipment[0].count, 6u);
    EXPECT_EQ(pool(0, gun).on_hand, 2000000000 - 5);
}

// Reconstruction

TEST_F(ReplacementsTest, RebuildNeedsTwoThirdsOfTheFirstSlotInThePool)
{
    w.reentry_point[0][0] = 12;
    w.reentry_point[0][1] = 12;
    // Two thirds of 30 is 20, so 19 guns must fail and 20 must succeed. The dead unit and both
    // pools are laid out again for each value.
    for (int have : {19, 20}) {
        dead_unit(0, INFANTRY, gun, 30);
        // The rifle pool covers 5 of 8, less than two thirds, and the rebuild still succeeds. The
        // minimum applies to the first slot, and later slots take what there is.
        w.units[0].equipment[1] = {uint32_t(rifle), 0, 8};
        pool(0, gun).on_hand = have;
        pool(0, rifle).on_hand = 5;
        RangeDraws draws;
        const int rebuilt = try_reconstruct_unit(w, 0, 3, 0);
        expect_invariants();
        EXPECT_EQ(rebuilt, have >= 20) << have;
        if (!rebuilt)
            continue;
        const unit_record& u = w.units[0];
        EXPECT_EQ(u.equipment[0].count, 20u);
        EXPECT_EQ(u.equipment[1].count, 5u);
        EXPECT_EQ(pool(0, gun).on_hand, 0);
        EXPECT_EQ(pool(0, rifle).on_hand, 0);
        EXPECT_EQ(u.target_x, 12);
        EXPECT_EQ(u.target_y, 12);
        EXPECT_TRUE(u.flags & UNIT_FLAG_RECONSTITUTED);
        EXPECT_TRUE(u.flags & UNIT_FLAG_NOT_AIRBORNE);
        EXPECT_FALSE(u.flags & UNIT_FLAG_VETERAN);
        // Rebuilding fills the unit and picks its hex, and this separate call sets the waiting
        // status and the entry turn, 3 + 3 = 6. It belongs after a successful rebuild.
        schedule_reconstructed_unit(w, 0, 3);
        EXPECT_EQ(u.status, UNIT_STATUS_ENTRY_TURN);
        EXPECT_EQ(u.entry_turn, 6);
    }
}

TEST_F(ReplacementsTest, WithoutAReentryHexTheUnitAndPoolsStayAsTheyWere)
{
    dead_unit(0, INFANTRY, gun, 30);
    // The pool of 50 is well above the 20 guns needed, so the missing hex is the one obstacle. A
    // failed attempt must not take items or change any field of the record.
    pool(0, gun).on_hand = 50;
    // No re-entry point, no town, no supply point: no candidate.
    const unit_record before = w.units[0];
    EXPECT_EQ(try_reconstruct_unit(w, 0, 3, 0), 0);
    EXPECT_EQ(std::memcmp(&before, &w.units[0], sizeof before), 0);
    EXPECT_EQ(pool(0, gun).on_hand, 50);
}

TEST_F(ReplacementsTest, SomeUnitTypesAreNeverRebuilt)
{
    w.reentry_point[0][0] = w.reentry_point[0][1] = 12;
    // The pool is ample and the re-entry point is set, so a refusal can come only from the unit's
    // type or, in the last case, from its not being eliminated.
    pool(0, gun).on_hand = 500;
    for (int icon : {62, 79, 59}) {  // coastal artillery, fixed artillery, special forces
        dead_unit(0, icon, gun, 30);
        EXPECT_EQ(try_reconstruct_unit(w, 0, 3, 0), 0) << icon;
    }
    dead_unit(0, INFANTRY, gun, 30);
    w.units[0].status = UNIT_STATUS_MOBILE;
    EXPECT_EQ(try_reconstruct_unit(w, 0, 3, 0), 0);
    EXPECT_EQ(pool(0, gun).on_hand, 500);
}

TEST_F(ReplacementsTest, TheStepRebuildsAndSchedulesWithADelayDrawnForEveryIndex)
{
    w.calendar.turn_length = TURN_LENGTH_FULL_DAY;  // period 28
    w.reentry_point[0][0] = w.reentry_point[0][1] = 12;
    dead_unit(7, INFANTRY, gun, 9);
    pool(0, gun).on_hand = 9;
    RangeDraws draws;
    // The first draw picks the index where the walk over the 4000 units starts, and the walk wraps
    // from 3999 to 0. From 3995, five indices precede the wrap and 0..6 follow it, so unit 7 takes
    // the thirteenth delay.
    draws.then(0, 3999, 3995);
    for (int i = 0; i < 12; ++i)  // indices 3995..3999, then 0..6
        draws.then(7, 28, 7);
    draws.then(7, 28, 20);  // unit 7
    process_replacements(w);
    expect_invariants();
    // A delay is drawn even for units that are not rebuilt. If those draws were skipped, unit 7
    // would get the first queued 7 and enter on turn 10 instead of 23, and the random stream would
    // shift for whatever follows.
    EXPECT_EQ((draws.asked[{7, 28}]), 4000);
    EXPECT_EQ(w.units[7].status, UNIT_STATUS_ENTRY_TURN);
    EXPECT_EQ(w.units[7].entry_turn, 3 + 20);
    EXPECT_EQ(w.units[7].equipment[0].count, 9u);
}

// The re-entry search

class ReentryTest : public ReplacementsTest {
protected:
    // Unit 0, lost at (10, 10), is the unit that search() places. It is made again whenever
    // fresh() runs.
    void SetUp() override
    {
        ReplacementsTest::SetUp();
        dead_unit(0, INFANTRY, gun, 30);
    }
    void town(int x, int y) { at(x, y).set_terrain(TERRAIN_URBAN, TERRAIN_WHOLE_HEX); }
    void road(int x, int y) { at(x, y).set_terrain(TERRAIN_ROAD, HEXSIDE_N | HEXSIDE_S); }
    void water(int x, int y) { at(x, y).set_terrain(TERRAIN_DEEP_WATER, TERRAIN_WHOLE_HEX); }
    // Writes one fixed slot of the first force, so a second call moves the point instead of adding
    // another.
    void supply_point(int x, int y) { w.supply_points[0][0] = {x, y, 0}; }
    // The output starts at (0, 0), so a failed search is recognised by NO_LOCATION being written
    // over it.
    hex_pos search(int delay = 3)
    {
        int x = 0, y = 0;
        find_reentry_hex(w, 0, x, y, delay, 0);
        return {x, y};
    }
};

// Candidates A (10, 6) and B (10, 14) lie 4 hexes from the old hex (10, 10); A
// comes first in scan order and wins a tie without a draw deciding it.
TEST_F(ReentryTest, ScoresDecideBetweenTwoCandidates)
{
    // In most rows A and B start out equal or A would win, and one changed factor has to tip the
    // result. The setups are stored as functions because they may run only after fresh() has wiped
    // the world.
    struct row {
        const char* what;
        std::function<void()> setup;
        hex_pos winner;
    } rows[] = {
        {"re-entry point x 11 beats a town",
         [this] {
             // B is no town here, just the re-entry point, so its weight alone has to outdo the
             // town at A.
             town(10, 6);
             w.reentry_point[0][0] = 10;
             w.reentry_point[0][1] = 14;
         },
         {10, 14}},
        {"a road x 3/2",
         [this] {
             town(10, 6);
             town(10, 14);
             road(10, 14);
         },
         {10, 14}},
        {"a supply point with a road beats a town",
         [this] {
             town(10, 6);
             supply_point(10, 14);
             road(10, 14);
         },
         {10, 14}},
        {"unreachable / 4",
         [this] {
             // A keeps its town, but with deep water on all sides it cannot be reached overland.
             town(10, 6);
             town(10, 14);
             for (hex_pos n : get_hex_neighbours(10, 6))
                 water(n.x, n.y);
         },
         {10, 14}},
        {"unsupplied / 2",
         [this] {
             town(10, 6);
             town(10, 14);
             at(10, 6).visibility &= uint8_t(~HEX_SUPPLIED_F1);
         },
         {10, 14}},
        {"extra distance scores 0",
         [this] {
             town(10, 6);
             town(10, 14);
             at(10, 6).extra_distance = 1;
         },
         {10, 14}},
        {"an objective of the formation near",
         [this] {
             town(10, 6);
             town(10, 14);
             // The objective counts through the unit's own formation, so unit 0 is entered there
             // first. B is one hex from the objective and A is nine.
             w.formations[0][0].units[0] = 0;
             w.formations[0][0].objectives[0] = {10, 15, 5};
         },
         {10, 14}},
        {"an enemy next to A",
         [this] {
             town(10, 6);
             town(10, 14);
             add_unit(2000, INFANTRY, {{gun, 5}}, 10, 5);
         },
         {10, 14}},
        {"an enemy-owned hex is no candidate",
         [this] {
             town(10, 6);
             town(10, 14);
             at(10, 6).conditions |= HEX_OWNER_FORCE2;
         },
         {10, 14}},
        {"nearer the old hex",
         [this] {
             // B is moved to (10, 13), 3 hexes from the old hex against 4 for A.
             town(10, 6);
             town(10, 13);
         },
         {10, 13}},
    };
    for (const row& r : rows) {
        fresh();
        r.setup();
        RangeDraws draws;
        draws.then(1, 32766, 500);
        EXPECT_EQ(search(), r.winner) << r.what;
        // One draw is made for a single top scorer. A tie would have drawn twice, so this also
        // shows that the score decided and not the generator.
        EXPECT_EQ((draws.asked[{1, 32766}]), 1) << r.what;
        expect_invariants();
    }
}

TEST_F(ReentryTest, ATieOfTopScoresIsDrawn)
{
    town(10, 6);
    town(10, 14);
    {
        ScriptedDraws draws;
        // Both towns score the same, and each draws a number. The later one must draw strictly
        // higher to win: 9 beats 5, but 9 against 9 leaves the first in place.
        draws.then(1, 32766, 5).then(1, 32766, 9);
        EXPECT_EQ(search(), (hex_pos{10, 14}));
    }
    {
        ScriptedDraws draws;
        draws.then(1, 32766, 9).then(1, 32766, 9);
        EXPECT_EQ(search(), (hex_pos{10, 6}));
    }
}

TEST_F(ReentryTest, NavalAndAirUnits)
{
    // Naval: the deep water hex farthest from the enemy, the first on ties.
    w.units[0].icon = 73;
    ASSERT_TRUE(is_naval_unit(w, 0));
    water(2, 2);
    water(18, 18);
    water(19, 19);
    add_unit(2000, INFANTRY, {{gun, 5}}, 1, 1);
    EXPECT_EQ(search(), (hex_pos{18, 18}));

    // Air: its old hex when the force owns it, else the supply point farthest from the enemy.
    w.units[0].icon = 0;
    int air = -1;
    // The loop tries each type on the unit itself and stops at the first one accepted as air, so
    // the unit keeps that icon for the searches below.
    for (int t = 0; t < UNIT_TYPE_COUNT && air < 0; ++t) {
        w.units[0].icon = uint32_t(t);
        if (is_air_unit(w, 0))
            air = t;
    }
    ASSERT_GE(air, 0);
    EXPECT_EQ(search(), (hex_pos{10, 10}));
    // With its old hex lost and no supply point set, the air unit has nowhere to go, and the
    // search reports NO_LOCATION for both coordinates.
    at(10, 10).conditions |= HEX_OWNER_FORCE2;
    EXPECT_EQ(search(), (hex_pos{NO_LOCATION, NO_LOCATION}));
    w.supply_points[0][0] = {3, 3, 0};
    // The enemy at (1, 1) is still on the map, so the second point is the farther one.
    w.supply_points[0][1] = {15, 15, 0};
    EXPECT_EQ(search(), (hex_pos{15, 15}));
}

// The labelled areas answer as the fill does, on random maps and pairs of hexes,
// and the whole search gives the same hex, draws and world as the reference.
TEST_F(ReentryTest, LabelledAreasMatchTheOverlandFill)
{
    // The fixed seed makes each run build the same maps, so a failing round can be repeated.
    std::mt19937 gen(18);
    auto pick = [&](int n) { return int(gen() % uint32_t(n)); };
    for (int round = 0; round < 30; ++round) {
        fresh();
        w.map_max_x = 19 + pick(10);
        w.map_max_y = 19 + pick(10);
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y) {
                // One roll in 0..19 sets the hex: about a fifth is water, while badlands, towns,
                // roads and enemy ownership get a twentieth each. Supply and playability are
                // rolled separately and can combine with any of these.
                const int k = pick(20);
                if (k < 4)
                    water(x, y);
                else if (k == 4)
                    at(x, y).set_terrain(TERRAIN_BADLANDS, TERRAIN_WHOLE_HEX);
                else if (k == 5)
                    town(x, y);
                else if (k == 6)
                    road(x, y);
                else if (k == 7)
                    at(x, y).conditions |= HEX_OWNER_FORCE2;
                if (pick(6) == 0)
                    at(x, y).visibility &= uint8_t(~HEX_SUPPLIED_F1);
                if (pick(15) == 0)
                    at(x, y).flags |= HEX_NON_PLAYABLE;
            }
        // Built once the terrain is laid, then asked about many pairs.
        overland_areas areas(w);
        for (int i = 0; i < 60; ++i) {
            int x0 = pick(w.map_max_x + 1), y0 = pick(w.map_max_y + 1);
            int x1 = pick(w.map_max_x + 1), y1 = pick(w.map_max_y + 1);
            // Every tenth pair has the same start and end, a case that random picks would rarely
            // produce.
            if (i % 10 == 0)
                x1 = x0, y1 = y0;
            ASSERT_EQ(areas.is_hex_unreachable(w, x0, y0, x1, y1), is_hex_unreachable(w, x0, y0, x1, y1))
                << round << ": " << x0 << "," << y0 << " -> " << x1 << "," << y1;
        }
        for (int e = 0; e < 3; ++e)
            add_unit(2000 + e, INFANTRY, {{gun, 5}}, pick(w.map_max_x + 1), pick(w.map_max_y + 1));
        w.units[0].target_x = pick(w.map_max_x + 1);
        w.units[0].target_y = pick(w.map_max_y + 1);
        w.reentry_point[0][0] = pick(w.map_max_x + 1);
        w.reentry_point[0][1] = pick(w.map_max_y + 1);
        w.supply_points[0][0] = {pick(w.map_max_x + 1), pick(w.map_max_y + 1), 0};
        at(5, 5).scratch = 1;  // a stale mark: both leave the map's marks clear
        const int delay = 1 + pick(20), restricted = pick(2);

        // The copy is taken after the last change to the world, the stale mark included, so that
        // both searches start from identical input.
        auto copy = make_world();
        *copy = w;
        seed_runtime_random(1000 + uint32_t(round));
        int fx, fy;
        find_reentry_hex(w, 0, fx, fy, delay, restricted);
        // The position is saved before the generator is seeded again. Comparing it later catches a
        // search that finds the right hex with a different number of draws.
        const runtime_random_position after_fast = save_runtime_random();
        seed_runtime_random(1000 + uint32_t(round));
        int rx, ry;
        find_reentry_hex_reference(*copy, 0, rx, ry, delay, restricted);
        EXPECT_EQ(fx, rx) << round;
        EXPECT_EQ(fy, ry) << round;
        EXPECT_EQ(save_runtime_random(), after_fast) << round;
        EXPECT_EQ(std::memcmp(copy->map_hexes, w.map_hexes, sizeof w.map_hexes), 0) << round;
    }
}

}  // namespace

namespace {

// The whole step with the reference search gives the same world and draws.
TEST_F(ReentryTest, TheStepInReferenceModeMatches)
{
    std::mt19937 gen(107);
    auto pick = [&](int n) { return int(gen() % uint32_t(n)); };
    int rebuilt = 0;
    for (int round = 0; round < 6; ++round) {
        fresh();
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y) {
                const int k = pick(12);
                if (k < 2)
                    water(x, y);
                else if (k == 2)
                    town(x, y);
                else if (k == 3)
                    at(x, y).conditions |= HEX_OWNER_FORCE2;
            }
        // Odd numbers go to the second force, so four dead units fall to each side. They need up
        // to 22 items and share a pool of 30, so earlier rebuilds can leave too little for later
        // ones.
        for (int u = 0; u < 8; ++u) {
            const int unit = (u % 2) * UNITS_PER_FORCE + u;
            dead_unit(unit, INFANTRY, gun, uint32_t(3 + pick(20)), pick(20), pick(20));
            pool(unit / UNITS_PER_FORCE, gun).on_hand = 30;
        }
        // These units are short of 3 items each, so the ordinary refill also runs and competes for
        // the second force's pool.
        for (int e = 0; e < 4; ++e)
            short_unit(2100 + e, gun, 1, 4, pick(20), pick(20));
        auto copy = make_world();
        *copy = w;
        seed_runtime_random(300 + uint32_t(round));
        process_replacements(w);
        const runtime_random_position fast = save_runtime_random();
        World& r = *copy;
        // The mode is a global switch. It has to be turned off again before the next round, or
        // that round would compare the reference with itself.
        set_replacements_reference_mode(true);
        seed_runtime_random(300 + uint32_t(round));
        process_replacements(r);
        set_replacements_reference_mode(false);
        EXPECT_EQ(save_runtime_random(), fast) << round;
        EXPECT_EQ(std::memcmp(r.units, w.units, sizeof w.units), 0) << round;
        EXPECT_EQ(std::memcmp(r.replacements, w.replacements, sizeof w.replacements), 0) << round;
        EXPECT_EQ(std::memcmp(r.map_hexes, w.map_hexes, sizeof w.map_hexes), 0) << round;
        expect_invariants();
        // The world is new in each round, so a rebuilt unit is counted once.
        for (const unit_record& u : w.units)
            rebuilt += u.status == UNIT_STATUS_ENTRY_TURN && (u.flags & UNIT_FLAG_RECONSTITUTED);
    }
    // Guards against an empty comparison: if no unit were rebuilt, the two modes would agree
    // without the search having been tested.
    EXPECT_GT(rebuilt, 6);
}

}  // namespace
