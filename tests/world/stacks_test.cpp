/*
 * Exercises the hex stack code through a fixture world: units are given equipment, put on hexes,
 * reordered, removed and undone, and the resulting links are read back. A stack is a linked list:
 * hex_stack_top names the top unit of a hex, and next_in_hex leads down until NO_UNIT. Unit
 * numbers below 2000 belong to force 0 and those from 2000 to force 1, so tests choose a side by
 * number alone. The service recorder svc holds boxes and notifications, so tests clear it before
 * the step whose output they compare. Besides fixed cases there are two seeded random tests, one
 * checking invariants after each operation and one comparing the repair with a simpler reference.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "world/equipment.h"
#include "world/geometry.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/playback.h"
#include "world/reset.h"
#include "world/stacks.h"
#include "world/undo.h"
#include "world/unit_types.h"
#include "world_fixture.h"

namespace {

// The first valid equipment type whose flags pass the test.
int find_type(const std::function<bool(uint32_t)>& pred)
{
    // The validity test comes before the predicate, so flags of unused table entries are not
    // considered.
    for (int t = 0; t < EQUIPMENT_TYPE_COUNT; ++t)
        if (is_equipment_type_valid(t) && pred(equipment_types[t].flags))
            return t;
    // No match gives -1, which the ASSERT_GE checks in SetUp turn into a failure before a test can
    // use it as a table index.
    return -1;
}

// A type with any of these bits is not taken for foot. PlacementRules confirms through
// get_unit_class that what remains really has the foot movement class.
constexpr uint32_t NOT_FOOT = EQUIPMENT_FLAG_RIVERINE | EQUIPMENT_FLAG_CARRIER_BASED | EQUIPMENT_FLAGS_AIRCRAFT |
                              EQUIPMENT_FLAGS_SHIP | EQUIPMENT_FLAGS_MOTORIZED | EQUIPMENT_FLAG_MOTORIZED_SLOW |
                              EQUIPMENT_FLAG_NEEDS_TRANSPORT | EQUIPMENT_FLAG_FIXED | EQUIPMENT_FLAG_TRANSPORT |
                              EQUIPMENT_FLAG_RAIL_BOUND | EQUIPMENT_FLAG_HEAVY_FIXED;

// Fixture for the stack tests. It picks equipment types by their flags instead of fixed indices,
// so the tests do not depend on the order of the equipment table.
class StackTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        reset_scenario(w);
        // The maximum is inclusive: 19 gives columns and rows 0 to 19, so x = 20 is the first
        // column off the map.
        w.map_max_x = w.map_max_y = 19;
        svc.clear();
        foot = find_type([](uint32_t f) { return !(f & NOT_FOOT); });
        // Carrier-based aircraft are kept out because they form a movement class of their own,
        // with different basing rules.
        air = find_type([](uint32_t f) {
            return (f & EQUIPMENT_FLAGS_AIRCRAFT) && !(f & (EQUIPMENT_FLAG_CARRIER_BASED | EQUIPMENT_FLAG_RIVERINE));
        });
        carrier_air =
            find_type([](uint32_t f) { return (f & EQUIPMENT_FLAG_CARRIER_BASED) && !(f & EQUIPMENT_FLAG_RIVERINE); });
        carrier = find_type([](uint32_t f) {
            return (f & EQUIPMENT_FLAG_CARRIER) &&
                   !(f & (EQUIPMENT_FLAG_CARRIER_BASED | EQUIPMENT_FLAG_RIVERINE | EQUIPMENT_FLAGS_AIRCRAFT));
        });
        ASSERT_GE(foot, 0);
        ASSERT_GE(air, 0);
        ASSERT_GE(carrier_air, 0);
        ASSERT_GE(carrier, 0);
    }

    // A live unit holding `count` items of one type.
    void make(int unit, int type, uint32_t count = 10) { w.units[unit].equipment[0] = {uint32_t(type), count, count}; }
    // A failed ASSERT here only returns from this helper; the calling test is marked as failed but
    // runs on. The unit number is printed to tell which placement it was.
    void place(int unit, int x, int y) { ASSERT_EQ(place_unit_in_hex(w, x, y, unit), 1) << unit; }
    // Lists a stack from top to bottom by reading the links directly, without bounds or liveness
    // checks, so it also works for hexes outside the current map bounds.
    std::vector<int> chain(int x, int y)
    {
        std::vector<int> out;
        // A sound stack has at most nine units. The limit of 20 leaves room to show an overlong
        // chain and still ends the walk if the links form a cycle.
        for (int u = w.hex_stack_top[hex_index(x, y)]; u != NO_UNIT && out.size() < 20; u = w.units[u].next_in_hex)
            out.push_back(u);
        return out;
    }

    int foot = -1, air = -1, carrier_air = -1, carrier = -1;
};

// The rules are tried on separate hexes, so an earlier stack does not decide a later answer. Most
// checks use can_place_unit_at, which must agree with what place_unit_in_hex then does.
TEST_F(StackTest, PlacementRules)
{
    // Nine units fill a hex: a tenth is refused, one of the nine may be placed again.
    for (int u = 0; u < 10; ++u)
        make(u, foot);
    ASSERT_EQ(get_unit_class(w, 0), MOVEMENT_CLASS_FOOT);
    for (int u = 0; u < 9; ++u)
        place(u, 2, 2);
    EXPECT_EQ(count_hex_stack(w, 2, 2, 0), 9);
    EXPECT_EQ(can_place_unit_at(w, 2, 2, 9), 0);
    // Unit 4 is already one of the nine, so placing it again does not raise the count above the
    // limit.
    EXPECT_EQ(can_place_unit_at(w, 2, 2, 4), 1);
    place(4, 2, 2);
    // Placing puts a unit on top. After units 0 to 8 the order is 8 down to 0; placing 4 again
    // lifts it out and leaves the others in order.
    EXPECT_EQ(chain(2, 2), (std::vector<int>{4, 8, 7, 6, 5, 3, 2, 1, 0}));

    // The other force's stack refuses a unit, even on an airfield the unit's force owns.
    make(2000, air);
    ASSERT_EQ(get_unit_class(w, 2000), MOVEMENT_CLASS_AIR);
    make(20, foot);
    w.map_hexes[hex_index(5, 5)].flags = HEX_AIRFIELD;
    set_hex_owner(w, 5, 5, 1);
    place(20, 5, 5);
    EXPECT_EQ(can_place_unit_at(w, 5, 5, 2000), 0);

    // Shallow water: a ground unit only with a usable road, or when frozen.
    make(21, foot);
    hex_cell& water = w.map_hexes[hex_index(7, 7)];
    water.set_terrain(TERRAIN_SHALLOW_WATER, TERRAIN_WHOLE_HEX);
    EXPECT_EQ(can_place_unit_at(w, 7, 7, 21), 0);
    // Nothing clears the shallow water first, so the answer changes from 0 to 1 because of the
    // road alone.
    water.set_terrain(TERRAIN_ROAD, HEXSIDE_N | HEXSIDE_S);
    EXPECT_EQ(can_place_unit_at(w, 7, 7, 21), 1);
    // Deep water and non-playable hexes refuse ground units; off the map nothing fits.
    w.map_hexes[hex_index(8, 8)].set_terrain(TERRAIN_DEEP_WATER, TERRAIN_WHOLE_HEX);
    EXPECT_EQ(can_place_unit_at(w, 8, 8, 21), 0);
    w.map_hexes[hex_index(9, 9)].flags = HEX_NON_PLAYABLE;
    EXPECT_EQ(can_place_unit_at(w, 9, 9, 21), 0);
    EXPECT_EQ(can_place_unit_at(w, 20, 3, 21), 0);
    EXPECT_EQ(can_place_unit_at(w, 3, 3, 3999), 0);  // dead

    // Airfield of force 1 holding three air units: an outside unit is refused, one already there allowed.
    w.map_hexes[hex_index(10, 10)].flags = HEX_AIRFIELD;
    // Four units are made but only 30 to 32 are placed. Unit 33 stays off the map to act as the
    // outsider, while 31 is already among the three counted.
    for (int u = 30; u < 34; ++u)
        make(u, air);
    for (int u = 30; u < 33; ++u)
        place(u, 10, 10);
    EXPECT_EQ(count_airfield_air_units(w, 10, 10), 3);
    EXPECT_EQ(can_place_unit_at(w, 10, 10, 33), 0);
    EXPECT_EQ(can_place_unit_at(w, 10, 10, 31), 1);
    // Outside deployment the owner must be the unit's force.
    set_hex_owner(w, 11, 11, 1);
    w.map_hexes[hex_index(11, 11)].flags = HEX_AIRFIELD;
    EXPECT_EQ(can_place_unit_at(w, 11, 11, 33), 0);
    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    EXPECT_EQ(can_place_unit_at(w, 11, 11, 33), 1);
    // Deployment mode lifts the owner rule, so it is switched off again before the carrier checks.
    game_settings().program_mode = PROGRAM_MODE_START_SCREEN;

    // Carriers: two carrier items and one carrier air unit take a second, not a third.
    make(40, carrier, 2);
    ASSERT_EQ(get_unit_class(w, 40), MOVEMENT_CLASS_NAVAL);
    w.map_hexes[hex_index(12, 12)].set_terrain(TERRAIN_DEEP_WATER, TERRAIN_WHOLE_HEX);
    place(40, 12, 12);
    for (int u = 41; u < 44; ++u)
        make(u, carrier_air);
    ASSERT_EQ(get_unit_class(w, 41), MOVEMENT_CLASS_CARRIER_AIR);
    place(41, 12, 12);
    // Capacity follows the two carrier items of unit 40. With unit 41 aboard one place is left: 42
    // fits and brings the count to two, and 43 is refused.
    EXPECT_EQ(get_carrier_capacity(w, 12, 12, 0), 2);
    EXPECT_EQ(get_carrier_capacity(w, 12, 12, 1), 0);
    EXPECT_EQ(count_carrier_air_units(w, 12, 12, 1), 1);
    EXPECT_EQ(count_naval_units_in_hex(w, 12, 12), 1);
    EXPECT_EQ(can_place_unit_at(w, 12, 12, 42), 1);
    place(42, 12, 12);
    EXPECT_EQ(can_place_unit_at(w, 12, 12, 43), 0);
    // Two carrier air units stand here by now, yet none is counted, because the airfield count and
    // the carrier count are kept apart.
    EXPECT_EQ(count_airfield_air_units(w, 12, 12), 0);
    // The answer is 1 for the same unit whose placement was just refused, so this check does not
    // cover the carrier being full and cannot replace can_place_unit_at.
    EXPECT_EQ(can_air_unit_base_at(w, 12, 12, 0, 43), 1);
    EXPECT_EQ(can_air_unit_use_airfield(w, 9, 9, 0, 43), 0);  // not playable

    // A refused placement changes nothing and shows nothing; the player's
    // deployment command says so.
    svc.clear();
    EXPECT_EQ(place_unit_in_hex(w, 12, 12, 43), 0);
    EXPECT_TRUE(svc.boxes.empty());
    EXPECT_TRUE(svc.notes.empty());
    // The answer must be queued before the command, because the refusal opens a message box during
    // the call.
    svc.answer_box(1, "Deployment");
    EXPECT_EQ(deploy_unit_command(w, 12, 12, 43), 0);
    EXPECT_EQ(svc.boxes, std::vector<std::string>{"Deployment / The unit can|not deploy in|this location."});
    // An x of 999 marks a unit that is off the map; the refused command must leave it so.
    EXPECT_EQ(w.units[43].x, 999);
    make(44, foot);
    // The three air units fill this hex for aircraft only; a foot unit of the same force still
    // fits.
    EXPECT_EQ(deploy_unit_command(w, 10, 10, 44), 1);
    EXPECT_EQ(w.units[44].x, 10);
    // The count is still one, from the earlier refusal: a successful deployment shows no box.
    EXPECT_EQ(svc.boxes.size(), 1u);
}

TEST_F(StackTest, PlacingSetsOwnerStatusAndSelection)
{
    make(2003, foot);
    view_settings().possession_view = 2;
    place(2003, 6, 4);
    EXPECT_EQ(get_hex_owner(w, 6, 4), 1);
    EXPECT_EQ(w.units[2003].status, UNIT_STATUS_MOBILE);
    EXPECT_EQ(w.selected_hex[0], 6);
    EXPECT_EQ(w.selected_hex[1], 4);
    EXPECT_EQ(svc.last<UnitPlaced>(), (UnitPlaced{6, 4}));
    // The force editor leaves the marker where it was.
    game_settings().program_mode = PROGRAM_MODE_FORCE_EDITOR;
    make(2004, foot);
    svc.clear();
    place(2004, 7, 4);
    EXPECT_EQ(w.selected_hex[0], 6);
    EXPECT_TRUE(svc.notes.empty());
}

TEST_F(StackTest, CountsAndEnemyOccupation)
{
    for (int u : {2000, 2001, 2002})
        make(u, foot);
    place(2000, 3, 3);
    place(2001, 3, 3);
    place(2002, 3, 3);
    struct Case {
        int filter, count;
    };
    // The filter picks whose units count: 0 and 1 name a force and 3 takes both. The other values
    // tried match nothing and give 0 even on an occupied hex.
    for (Case c : {Case{0, 0}, Case{1, 3}, Case{3, 3}, Case{2, 0}, Case{4, 0}, Case{-1, 0}})
        EXPECT_EQ(count_hex_stack(w, 3, 3, c.filter), c.count) << c.filter;
    EXPECT_EQ(count_hex_stack(w, 4, 4, 3), 0);
    EXPECT_EQ(count_hex_stack(w, 30, 3, 3), 0);
    // The walk ends at the first dead unit.
    w.units[2001].equipment[0].count = 0;
    // The chain is 2002, 2001, 2000. With 2001 dead the walk stops after 2002, so the live unit
    // 2000 below it is not counted either.
    EXPECT_EQ(count_hex_stack(w, 3, 3, 1), 1);
    // The side asking is taken from the unit number: for unit 5 the stack is hostile, for 2005 it
    // is its own.
    EXPECT_EQ(is_hex_enemy_occupied(w, 3, 3, 5), 1);
    EXPECT_EQ(is_hex_enemy_occupied(w, 3, 3, 2005), 0);
    EXPECT_EQ(is_hex_enemy_occupied(w, 4, 4, 5), 0);
    EXPECT_EQ(get_hex_top_unit(w, 3, 3), 2002);
    EXPECT_EQ(get_hex_top_unit(w, 4, 4), NO_UNIT);
    EXPECT_EQ(get_hex_top_unit(w, -1, 4), NO_UNIT);
    // A damaged top is no unit.
    w.hex_stack_top[hex_index(5, 5)] = 31000;
    EXPECT_EQ(get_hex_top_unit(w, 5, 5), NO_UNIT);
    EXPECT_EQ(count_hex_stack(w, 5, 5, 3), 0);
    w.hex_stack_top[hex_index(5, 5)] = -1;
    EXPECT_EQ(is_hex_enemy_occupied(w, 5, 5, 2005), 0);
    // With no unit found the search returns the limit it was given, here 3. The entry of -1 one
    // hex away must not count as a unit.
    EXPECT_EQ(find_nearest_unit_distance(w, 6, 5, 0, 3, 0), 3);
    w.hex_stack_top[hex_index(5, 5)] = 5;
    // Unit 5 was given no equipment, yet it is found at distance 1: the search goes by the number
    // in the stack top and does not ask whether the unit is alive.
    EXPECT_EQ(find_nearest_unit_distance(w, 6, 5, 0, 3, 0), 1);
}

TEST_F(StackTest, RotateAndBringToTop)
{
    for (int u : {1, 2, 3})
        make(u, foot);
    place(3, 4, 4);  // C
    place(2, 4, 4);  // B
    place(1, 4, 4);  // A on top
    EXPECT_EQ(rotate_hex_stack(w, 4, 4, 1), 1);
    // Rotation moves the top unit to the bottom and keeps the rest in order: 1, 2, 3 becomes 2, 3,
    // 1.
    EXPECT_EQ(chain(4, 4), (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(svc.last<RedrawHex>(), (RedrawHex{4, 4, 0, 0}));
    bring_unit_to_stack_top(w, 3, 0);
    EXPECT_EQ(chain(4, 4), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(get_stack_top(w, 1), 3);
    EXPECT_EQ(get_unit_above(w, 1), 2);
    // The top unit has nothing above it and answers itself, so a caller cannot take the result as
    // proof of another unit.
    EXPECT_EQ(get_unit_above(w, 3), 3);

    // One unit: nothing to rotate.
    make(5, foot);
    place(5, 6, 6);
    EXPECT_EQ(rotate_hex_stack(w, 6, 6, 0), 0);
    EXPECT_EQ(chain(6, 6), (std::vector<int>{5}));
    EXPECT_EQ(can_rotate_hex_stack(w, 6, 6), 0);
    EXPECT_EQ(can_rotate_hex_stack(w, 4, 4), 1);
}

// Every on-map unit in exactly one chain, every chain ending within 9 units,
// coordinates agreeing, off-map units unlinked.
void check_stack_invariants(const World& w, int max_x, int max_y, bool whole_map)
{
    // Marks the units reached by a walk. The mark exposes a unit in two chains or in a cycle at
    // once, and the final loop uses it to find live units that no chain reaches.
    std::vector<int> seen(MAX_UNITS, 0);
    // The short form looks one column and row past the bounds, which is cheap enough for each
    // step: with a maximum of 3 it covers 0 to 4. The full form covers the whole array.
    int columns = whole_map ? MAP_SIZE : max_x + 2, rows = whole_map ? MAP_SIZE : max_y + 2;
    for (int x = 0; x < columns; ++x)
        for (int y = 0; y < rows; ++y) {
            int u = w.hex_stack_top[hex_index(x, y)];
            if (x > max_x || y > max_y) {
                ASSERT_EQ(u, NO_UNIT) << x << "," << y;
                continue;
            }
            int n = 0;
            for (; u != NO_UNIT; u = w.units[u].next_in_hex) {
                // This range check must precede the lookup in seen, which a damaged link would
                // otherwise index out of bounds.
                ASSERT_TRUE(u >= 0 && u < MAX_UNITS) << u;
                ASSERT_EQ(seen[u], 0) << "unit " << u << " reached twice";
                seen[u] = 1;
                ASSERT_EQ(w.units[u].x, x);
                ASSERT_EQ(w.units[u].y, y);
                ASSERT_LE(++n, 9) << x << "," << y;
            }
        }
    for (int u = 0; u < MAX_UNITS; ++u) {
        // With a last argument of 1 the unit must also be on the map; with 0 being alive is
        // enough. The second branch therefore sees only live units that are off the map.
        if (is_unit_alive(w, u, 1)) {
            ASSERT_EQ(seen[u], 1) << "unit " << u << " on the map but in no chain";
        } else if (is_unit_alive(w, u, 0)) {
            ASSERT_EQ(w.units[u].x, 999) << u;
            ASSERT_EQ(w.units[u].next_in_hex, NO_UNIT) << u;
        }
    }
}

TEST_F(StackTest, RandomOperationsKeepEveryChainSound)
{
    // Twenty-four units on 16 hexes meet often, which gives deep stacks to relink and hostile ones
    // to be refused by.
    const int size = 4;  // columns and rows 0..3
    w.map_max_x = w.map_max_y = size - 1;
    std::vector<int> units;
    for (int i = 0; i < 24; ++i) {
        // The first twelve units are 0 to 11 of force 0, the rest 2012 to 2023 of force 1.
        int u = i < 12 ? i : 2000 + i;
        make(u, foot);
        units.push_back(u);
    }
    // The fixed seed repeats the same sequence in each run, so the step number printed on failure
    // is enough to find the case again.
    std::mt19937 rng(12345);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    int placed = 0, refused = 0;
    for (int step = 0; step < 6000; ++step) {
        int u = units[pick(int(units.size()))];
        int x = pick(size), y = pick(size);
        // Two of the six cases place a unit, so units return to the map about as fast as the other
        // operations take them off.
        switch (pick(6)) {
        case 0:
        case 1:
            // The question and the action are held against each other both ways: a yes must lead
            // to a placement, a no to a refused command.
            if (can_place_unit_at(w, x, y, u)) {
                ASSERT_EQ(place_unit_in_hex(w, x, y, u), 1);
                ++placed;
            } else {
                svc.answer_box(1, "Deployment");
                ASSERT_EQ(deploy_unit_command(w, x, y, u), 0);
                ++refused;
            }
            break;
        case 2: remove_unit_from_hex(w, u); break;
        case 3: take_unit_off_map(w, u, pick(2)); break;
        case 4: bring_unit_to_stack_top(w, u, pick(2)); break;
        case 5: rotate_hex_stack(w, x, y, pick(2)); break;
        }
        // The whole array is swept only at steps 999, 1999 and so on, six times in all, to catch a
        // write far outside the small map without slowing each step.
        check_stack_invariants(w, size - 1, size - 1, step % 1000 == 999);
        // An ASSERT inside the checker leaves only the checker, so the loop has to stop itself
        // here.
        if (HasFatalFailure()) {
            ADD_FAILURE() << "after step " << step;
            return;
        }
    }
    // These floors keep the test meaningful: a run in which nearly all calls did nothing would
    // also keep the chains sound.
    EXPECT_GT(placed, 1000);
    EXPECT_GT(refused, 100);
}

TEST_F(StackTest, RemoveAndTakeOffMap)
{
    for (int u : {1, 2, 3})
        make(u, foot);
    place(3, 4, 4);
    place(2, 4, 4);
    place(1, 4, 4);
    // A value unlike the unit's column, so that the later 4 can only come from the removal writing
    // the old place into the target.
    w.units[2].target_x = 17;
    remove_unit_from_hex(w, 2);
    EXPECT_EQ(chain(4, 4), (std::vector<int>{1, 3}));
    EXPECT_EQ(w.units[2].x, 999);
    EXPECT_EQ(w.units[2].y, 4);  // the row stays
    EXPECT_EQ(w.units[2].target_x, 4);
    EXPECT_EQ(w.units[2].target_y, 4);
    EXPECT_EQ(w.units[2].next_in_hex, NO_UNIT);
    // Units outside the arrays are left alone.
    for (int bad_x : {999, -1, 300}) {
        w.units[2].x = bad_x;
        remove_unit_from_hex(w, 2);
        EXPECT_EQ(w.units[2].x, bad_x);
    }
    // Taken off the map from outside the arrays (a clipped margin), it keeps the old place
    // as its target and no stack is touched.
    w.units[2].x = -3;
    // A leftover link to a live unit: it must be cleared without being followed, so the stack at
    // (4, 4) stays as it is.
    w.units[2].next_in_hex = 1;
    take_unit_off_map(w, 2, 0);
    EXPECT_EQ(w.units[2].x, 999);
    EXPECT_EQ(w.units[2].target_x * 1000 + w.units[2].target_y, -3 * 1000 + 4);
    EXPECT_EQ(w.units[2].next_in_hex, NO_UNIT);
    EXPECT_EQ(chain(4, 4), (std::vector<int>{1, 3}));
    remove_unit_from_hex(w, 4000);
    remove_unit_from_hex(w, -3);

    // A unit left outside smaller map bounds after a resize still leaves its hex.
    make(6, foot);
    make(7, foot);
    place(6, 15, 15);
    place(7, 15, 15);
    // Hex (15, 15) now lies beyond the bounds but still inside the arrays. Removal has to go by
    // the arrays, or unit 6 would stay linked.
    w.map_max_x = w.map_max_y = 9;
    remove_unit_from_hex(w, 6);
    EXPECT_EQ(chain(15, 15), (std::vector<int>{7}));
    w.map_max_x = w.map_max_y = 19;

    // Outside the game the unit also becomes undeployed; in the game its status stays.
    take_unit_off_map(w, 3, 1);
    EXPECT_EQ(w.units[3].status, UNIT_STATUS_NOT_DEPLOYED);
    EXPECT_EQ(chain(4, 4), (std::vector<int>{1}));
    game_settings().program_mode = PROGRAM_MODE_GAME;
    take_unit_off_map(w, 1, 1);
    EXPECT_EQ(w.units[1].status, UNIT_STATUS_MOBILE);
    EXPECT_EQ(w.hex_stack_top[hex_index(4, 4)], NO_UNIT);
}

TEST_F(StackTest, RemoveAllUnitsOfForce)
{
    for (int u : {1, 2, 2001})
        make(u, foot);
    place(1, 2, 2);
    place(2, 3, 3);
    place(2001, 5, 5);
    w.formations[0][4].objectives[2] = {3, 4, 5};
    remove_all_units_of_force(w, 0, 0);
    // Units 0 and 1999 were never made. They are checked because this mode resets the force's
    // whole number range and not just its live units.
    for (int u : {1, 2, 0, 1999}) {
        EXPECT_EQ(w.units[u].x, 999);
        EXPECT_EQ(w.units[u].target_x, 999);
        EXPECT_EQ(w.units[u].next_in_hex, NO_UNIT);
        EXPECT_EQ(w.units[u].status, 0u);
    }
    // All at once empties every stack, the other force's too.
    EXPECT_EQ(w.hex_stack_top[hex_index(5, 5)], NO_UNIT);
    // Only the stack tops are emptied for the other force. Its unit records keep their
    // coordinates, so unit 2001 still says column 5 though no stack names it.
    EXPECT_EQ(w.units[2001].x, 5);
    EXPECT_EQ(w.formations[0][4].objectives[2].x, 999);
    // Clearing an objective changes x alone, which is what marks it as unset; y keeps its old
    // value.
    EXPECT_EQ(w.formations[0][4].objectives[2].y, 4);

    // One by one unlinks the live units and clears, and counts, the stacks still naming the
    // force; it asks nothing (the command says how many there were).
    reset_scenario(w);
    w.map_max_x = w.map_max_y = 19;
    for (int u : {2003, 2004, 5})
        make(u, foot);
    place(2003, 6, 6);
    place(2004, 6, 6);
    place(5, 8, 8);
    w.hex_stack_top[hex_index(9, 9)] = 2010;  // dead units' stale entries
    w.hex_stack_top[hex_index(9, 10)] = 2011;
    svc.clear();
    // The result counts the two stale stacks at (9, 9) and (9, 10). Units 2003 and 2004 were
    // unlinked before that and are not included.
    EXPECT_EQ(remove_all_units_of_force(w, 1, 1), 2);
    EXPECT_TRUE(svc.boxes.empty());
    EXPECT_EQ(w.hex_stack_top[hex_index(6, 6)], NO_UNIT);
    EXPECT_EQ(w.hex_stack_top[hex_index(9, 9)], NO_UNIT);
    EXPECT_EQ(w.hex_stack_top[hex_index(9, 10)], NO_UNIT);
    EXPECT_EQ(w.hex_stack_top[hex_index(8, 8)], 5);
    EXPECT_EQ(w.units[2003].x, 999);
    EXPECT_EQ(w.units[2003].target_x, 999);
    EXPECT_EQ(w.units[2003].target_y, 6);
    EXPECT_EQ(w.units[2003].status, 0u);
    EXPECT_TRUE(svc.saw(RedrawHex{6, 6, 0, 0}));
    remove_all_units_of_force(w, 2, 0);  // no such force
    EXPECT_EQ(w.units[5].x, 8);
}

// Runs fn and ends the test program when it does not return in time.
void run_with_timeout(const std::function<void()>& fn, int seconds)
{
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    // The watchdog uses m, cv and done by reference, so both ways out of this function join it
    // before they go out of scope.
    std::thread watchdog([&] {
        std::unique_lock lock(m);
        // The predicate is tested under the lock before waiting, so a function that finishes
        // before the watchdog starts waiting is not missed.
        if (!cv.wait_for(lock, std::chrono::seconds(seconds), [&] { return done; })) {
            std::fprintf(stderr, "timed out: a stack walk did not end\n");
            // A thread stuck in an endless walk cannot be interrupted from outside, so the whole
            // process ends at once, without destructors or exit handlers.
            std::_Exit(1);
        }
    });
    // FatalExit may pass through here. The thread must be joined before the exception goes on,
    // since destroying a joinable std::thread terminates the program.
    try {
        fn();
    } catch (...) {
        {
            std::lock_guard lock(m);
            done = true;
        }
        cv.notify_one();
        watchdog.join();
        throw;
    }
    {
        std::lock_guard lock(m);
        done = true;
    }
    cv.notify_one();
    watchdog.join();
}

TEST_F(StackTest, BrokenLinksTakeTheFatalPath)
{
    // The process id keeps test programs running at the same time out of each other's directory.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("stacks_fatal_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "Saves");
    game_settings().game_directory = dir.string();
    for (int u : {1, 2, 3})
        make(u, foot);
    place(1, 4, 4);
    place(2, 4, 4);
    place(3, 4, 4);  // 3 -> 2 -> 1
    // A cycle below the top that never reaches it: 1 -> 2 -> 1.
    w.units[1].next_in_hex = 2;
    w.units[3].next_in_hex = NO_UNIT;
    run_with_timeout([&] { EXPECT_THROW(get_stack_top(w, 1), FatalExit); }, 120);
    EXPECT_EQ(svc.asked.back(), "fatal_exit Parent Unit Error / Parent unit|is invalid. 1");
    // The game was kept before the end.
    EXPECT_TRUE(std::filesystem::exists(dir / "Saves" / "pu_debug.sal"));

    // No unit above at all.
    w.units[2].next_in_hex = NO_UNIT;
    w.units[1].next_in_hex = NO_UNIT;
    run_with_timeout([&] { EXPECT_THROW(get_stack_top(w, 1), FatalExit); }, 120);
    std::filesystem::remove_all(dir);

    // Units that cannot be walked answer themselves.
    EXPECT_EQ(get_stack_top(w, 4000), 4000);
    EXPECT_EQ(get_stack_top(w, 3999), 3999);
    EXPECT_EQ(get_stack_top(w, 3), 3);
}

TEST_F(StackTest, RepairUndeploysBrokenLocations)
{
    for (int u : {1, 2, 3, 4})
        make(u, foot);
    place(1, 4, 4);
    place(2, 4, 4);
    place(3, 6, 6);
    place(4, 8, 8);
    // Only the column changes, so the stack at (6, 6) still names unit 3 while the unit claims (7,
    // 6).
    w.units[3].x = 7;                            // the top of (6, 6) names a unit standing elsewhere
    w.hex_stack_top[hex_index(4, 4)] = 2;        // unit 1 still points nowhere up: 2 -> 1 stays; fine
    w.hex_stack_top[hex_index(8, 8)] = NO_UNIT;  // unit 4 is orphaned
    auto before = make_world();
    // A byte copy of the whole world lets the memcmp below show that the repair changes nothing at
    // all in game mode.
    std::memcpy(static_cast<void*>(before.get()), &w, sizeof(World));

    game_settings().program_mode = PROGRAM_MODE_GAME;
    EXPECT_EQ(repair_unit_locations(w), 0);
    EXPECT_EQ(std::memcmp(before.get(), &w, sizeof(World)), 0);

    game_settings().program_mode = PROGRAM_MODE_FORCE_EDITOR;
    game_settings().debug_flag = 1;
    svc.answer_box(1, "NOTIFICATION");
    EXPECT_EQ(repair_unit_locations(w), 2);
    // The two are unit 3, whose coordinates disagree with its stack, and unit 4, which no stack
    // reaches.
    EXPECT_EQ(svc.boxes.back(), "NOTIFICATION / Corrected location|ambiguities:|2 unit(s).");
    EXPECT_TRUE(svc.saw(RefreshMapView{MAP_FILTER_ALL}));
    for (int u : {3, 4}) {
        EXPECT_EQ(w.units[u].x, 999);
        EXPECT_EQ(w.units[u].status, 0u);
        EXPECT_EQ(w.units[u].next_in_hex, NO_UNIT);
    }
    EXPECT_EQ(w.hex_stack_top[hex_index(6, 6)], NO_UNIT);
    EXPECT_EQ(chain(4, 4), (std::vector<int>{2, 1}));
    // A second run finds nothing left to correct, so the first left a consistent state.
    EXPECT_EQ(repair_unit_locations(w), 0);
}

// The plain repair, one check_unit_location per unit.
int reference_repair(World& w)
{
    int count = 0;
    // Replacing a top by the unit below can expose another misplaced unit, so the map is swept
    // until nothing changes. This ends because an undeployed unit loses its link and can then only
    // be replaced by NO_UNIT.
    for (bool changed = true; changed;) {
        changed = false;
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y) {
                int t = w.hex_stack_top[hex_index(x, y)];
                // A dead or empty top is left alone here, as is a live one that stands where its
                // stack says.
                if (!is_unit_alive(w, t, 0) || (w.units[t].x == x && w.units[t].y == y))
                    continue;
                // The link must be read before it is cleared below, or the rest of the stack would
                // be lost.
                int n = w.units[t].next_in_hex;
                w.hex_stack_top[hex_index(x, y)] = int16_t(is_unit_alive(w, n, 0) ? n : NO_UNIT);
                w.units[t].x = 999;
                w.units[t].next_in_hex = NO_UNIT;
                w.units[t].status = 0;
                // This counts corrections and not distinct units: a misplaced unit on top of two
                // hexes adds two. The tested repair has to give the same total.
                ++count;
                changed = true;
            }
    }
    // This pass runs after the tops are settled, because it judges each unit by the chains as they
    // then stand.
    for (int u = 0; u < MAX_UNITS; ++u)
        count += check_unit_location(w, u);
    return count;
}

TEST_F(StackTest, LinearRepairMatchesUnitByUnitChecks)
{
    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    w.map_max_x = w.map_max_y = 2;
    std::mt19937 rng(99);
    auto reference = make_world();
    for (int round = 0; round < 400; ++round) {
        // Random links among 60 units on a 3 x 3 map: cycles, several units
        // naming the same one, tops that disagree, dead units in chains.
        for (int16_t& t : w.hex_stack_top)
            t = NO_UNIT;
        std::vector<int> units;
        for (int i = 0; i < 60; ++i)
            units.push_back(i % 2 ? 2000 + i : i);
        for (int u : units) {
            // About one unit in eight gets a count of 0 and so is dead while still being linked.
            make(u, foot, rng() % 8 ? 10 : 0);
            w.units[u].x = int(rng() % 4);  // 3 is off the map
            w.units[u].y = int(rng() % 3);
            // Two units in three point at a random unit, perhaps themselves or one already named
            // elsewhere, which is how cycles and merged chains arise.
            w.units[u].next_in_hex = rng() % 3 ? units[rng() % units.size()] : NO_UNIT;
            w.units[u].status = UNIT_STATUS_MOBILE;
        }
        for (int i = 0; i < 6; ++i)
            w.hex_stack_top[hex_index(int(rng() % 3), int(rng() % 3))] = int16_t(units[rng() % units.size()]);
        // The copy is taken before either repair runs, so both start from the same damaged state.
        std::memcpy(static_cast<void*>(reference.get()), &w, sizeof(World));
        int expected = reference_repair(*reference);
        ASSERT_EQ(repair_unit_locations(w), expected) << "round " << round;
        // Byte equality of units and tops is stricter than comparing the totals: both repairs must
        // undeploy the same units and leave the same links.
        ASSERT_EQ(std::memcmp(w.units, reference->units, sizeof w.units), 0) << "round " << round;
        ASSERT_EQ(std::memcmp(w.hex_stack_top, reference->hex_stack_top, sizeof w.hex_stack_top), 0);
        svc.clear();
    }
}

TEST_F(StackTest, NearestUnitRing)
{
    // The limit is also the answer when nothing is nearer, so 0, -2 and 5 all come back unchanged
    // on an empty map.
    EXPECT_EQ(find_nearest_unit_distance(w, 10, 10, 0, 0, 0), 0);
    EXPECT_EQ(find_nearest_unit_distance(w, 10, 10, 0, -2, 0), -2);
    EXPECT_EQ(find_nearest_unit_distance(w, 10, 10, 0, 5, 0), 5);
    make(7, foot);
    place(7, 13, 10);  // three columns away
    EXPECT_EQ(find_nearest_unit_distance(w, 10, 10, 0, 5, 0), 3);
    // The unit belongs to force 0, so a search for force 1 passes over it and returns the limit.
    EXPECT_EQ(find_nearest_unit_distance(w, 10, 10, 1, 5, 0), 5);
    EXPECT_EQ(find_nearest_unit_distance(w, 10, 10, 0, 2, 0), 2);
    // An extra distance on the centre hex moves the unit to the next ring.
    w.map_hexes[hex_index(10, 10)].extra_distance = 1;
    // Three columns plus the extra 1 of the centre hex make 4, still within the limit of 5.
    EXPECT_EQ(find_nearest_unit_distance(w, 10, 10, 0, 5, 0), 4);
    // Land only skips water hexes.
    w.map_hexes[hex_index(13, 10)].set_terrain(TERRAIN_DEEP_WATER, TERRAIN_WHOLE_HEX);
    EXPECT_EQ(find_nearest_unit_distance(w, 10, 10, 0, 5, 1), 5);
}

TEST_F(StackTest, SelectingAndCycling)
{
    for (int u : {1, 2, 2001})
        make(u, foot);
    // Unit 2 gets a formation and unit 1 none, so the two selections below show the current
    // formation being dropped and then set.
    w.formations[0][3].units[0] = 2;
    place(1, 4, 4);
    place(2, 4, 4);
    place(2001, 6, 6);
    game_settings().program_mode = PROGRAM_MODE_GAME;
    w.current_force = 0;
    w.current_unit = 2;
    w.computer_player = COMPUTER_NEITHER;
    EXPECT_EQ(can_select_unit(w, 1), 1);
    EXPECT_EQ(can_select_unit(w, 2001), 0);
    EXPECT_EQ(can_select_unit(w, 3), 0);

    // A click on the current unit's hex rotates the stack and selects the new top.
    svc.clear();
    EXPECT_EQ(cycle_hex_stack_at(w, 4, 4), 1);
    EXPECT_EQ(chain(4, 4), (std::vector<int>{1, 2}));
    EXPECT_EQ(w.current_unit, 1);
    EXPECT_EQ(w.current_formation, NO_FORMATION);
    // The whole sequence is compared, order included. The last placement left the marker on (6,
    // 6), so that hex is redrawn and named as the old place when the marker moves to (4, 4).
    EXPECT_EQ(svc.notes,
              (std::vector<Notification>{RedrawHex{4, 4, 0, 0}, ShowAttackRouteOf{1}, RedrawHex{6, 6, 0, 0},
                                         RedrawHex{4, 4, 0, 0}, SelectedHexMoved{6, 6, 4, 4}, RefreshUnitPanel{},
                                         UnitSelected{1, 4, 4, true, 0, 0, 0, NO_FORMATION}, StackOrderChanged{4, 4},
                                         RefreshStatusLines{}}));

    // Selecting a unit lower down brings it to the top.
    svc.clear();
    select_unit(w, 2, 1);
    EXPECT_EQ(chain(4, 4), (std::vector<int>{2, 1}));
    EXPECT_EQ(w.current_formation, 3);
    // The marker is already on (4, 4), so this time there is no SelectedHexMoved and no redraw of
    // another hex.
    EXPECT_EQ(svc.notes,
              (std::vector<Notification>{ShowAttackRouteOf{2}, RedrawHex{4, 4, 0, 0}, StackOrderChanged{4, 4},
                                         RefreshUnitPanel{}, UnitSelected{2, 4, 4, true, 0, NO_FORMATION, 0, 3}}));
    // A computer-played force is not brought into view.
    svc.clear();
    w.computer_player = COMPUTER_FORCE1;
    select_unit(w, 2, 1);
    EXPECT_EQ(svc.count<UnitSelected>(), 0);
    w.computer_player = COMPUTER_NEITHER;

    // An enemy stack that is not observed is left alone; an observed one is rotated, never selected.
    make(2002, foot);
    place(2002, 6, 6);
    // The call returns 1 even though the order stays the same; only a hex without units, as at the
    // end of this test, gives 0.
    EXPECT_EQ(cycle_hex_stack_at(w, 6, 6), 1);
    EXPECT_EQ(chain(6, 6), (std::vector<int>{2002, 2001}));
    w.map_hexes[hex_index(6, 6)].visibility = HEX_IN_VIEW_F1;
    EXPECT_EQ(cycle_hex_stack_at(w, 6, 6), 1);
    EXPECT_EQ(chain(6, 6), (std::vector<int>{2001, 2002}));
    EXPECT_EQ(w.current_unit, 2);
    EXPECT_EQ(svc.last<StackShown>(), (StackShown{2001}));
    EXPECT_EQ(cycle_hex_stack_at(w, 9, 9), 0);
}

TEST_F(StackTest, ClickOnTheCurrentUnitRedrawsItsHexOnce)
{
    // Whether or not there is a second unit to rotate to, the hex is redrawn once.
    game_settings().program_mode = PROGRAM_MODE_GAME;
    w.computer_player = COMPUTER_NEITHER;
    for (int u : {1, 2, 3})
        make(u, foot);
    place(1, 4, 4);
    place(2, 6, 6);
    place(3, 6, 6);
    struct Case {
        int x, y, current, new_top;
    };
    // At (4, 4) unit 1 stands alone and stays on top. At (6, 6) the stack is 3, 2, so the click
    // brings up 2.
    for (Case c : {Case{4, 4, 1, 1}, Case{6, 6, 3, 2}}) {
        w.current_force = 0;
        w.current_unit = c.current;
        // The marker is put on the hex beforehand and the record cleared after that, so redraws
        // caused by moving the marker are not counted.
        set_selected_hex(w, c.x, c.y, 0);
        svc.clear();
        EXPECT_EQ(cycle_hex_stack_at(w, c.x, c.y), 1);
        EXPECT_EQ(get_hex_top_unit(w, c.x, c.y), c.new_top);
        int redraws = 0;
        for (const Notification& n : svc.notes)
            if (const auto* r = std::get_if<RedrawHex>(&n))
                redraws += r->x == c.x && r->y == c.y;
        EXPECT_EQ(redraws, 1) << c.x;
    }
}

TEST_F(StackTest, UndoPutsAMovedUnitBack)
{
    w.session.play_mode = PLAY_MODE_PBEM;
    for (int u : {1, 2})
        make(u, foot);
    place(1, 4, 4);
    place(2, 4, 4);
    w.playback_count = 3;
    // The snapshot must come before the removal, since it holds the place, stack order and
    // selected hex that the undo restores.
    take_undo_snapshot(w);
    remove_unit_from_hex(w, 2);
    place(2, 9, 9);
    record_playback_event(w, PLAYBACK_MOVE, 2, 0, 4, 4, 0, 9, 9, 2, 1);
    EXPECT_EQ(w.selected_hex[0], 9);
    undo_last_action(w, 1);
    // Unit 2 returns to the top, where it was, and not merely to the right hex.
    EXPECT_EQ(chain(4, 4), (std::vector<int>{2, 1}));
    EXPECT_EQ(w.hex_stack_top[hex_index(9, 9)], NO_UNIT);
    EXPECT_EQ(w.units[2].x, 4);
    EXPECT_EQ(w.selected_hex[0], 4);
    EXPECT_EQ(get_hex_owner(w, 9, 9), 0);
    // The count was 3 at the snapshot. After the undo just one entry lies beyond it, in slot 3,
    // and that is the undo itself and not the move.
    EXPECT_EQ(w.playback_count, 4);
    EXPECT_EQ(w.playback_record[3].type, PLAYBACK_UNDO);
}

}  // namespace
