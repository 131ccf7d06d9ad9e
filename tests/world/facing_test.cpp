/*
 * Checks how a unit is turned toward the nearest enemy land. Direction codes 0 to 7 set a facing
 * outright, while code 8 searches outward from the unit and settles ties by random draws.
 * reference_facing is a plain version of that search: on random maps, and from the same seed, both
 * the single-unit call and the all-units pass must leave the same flags as it does, and the
 * all-units pass must use the same number of draws.
 */
#include <gtest/gtest.h>

#include <vector>

#include "world/geometry.h"
#include "world/hex_weather.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/strength.h"
#include "world_fixture.h"

namespace {

class FacingTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        game_settings().program_mode = PROGRAM_MODE_GAME;
        w.map_max_x = w.map_max_y = 39;
        // Stack tops and the units' own links form one structure, so both are emptied together; a
        // leftover top would chain a newly placed unit to an old one.
        for (int16_t& t : w.hex_stack_top)
            t = NO_UNIT;
        for (unit_record& u : w.units) {
            u.next_in_hex = NO_UNIT;
            u.x = u.y = NO_LOCATION;
        }
    }
    // Gives the unit equipment so that it counts as alive, then pushes it on top of the hex's
    // stack, the former top becoming its next. The unit must not already stand on the map, since
    // its old stack is not unlinked.
    void place(int unit, int x, int y)
    {
        unit_record& u = w.units[unit];
        u.equipment[0] = {7, 3, 3};
        u.x = x;
        u.y = y;
        u.next_in_hex = w.hex_stack_top[hex_index(x, y)];
        w.hex_stack_top[hex_index(x, y)] = int16_t(unit);
    }
    void enemy_land(int x, int y) { w.map_hexes[hex_index(x, y)].conditions |= HEX_OWNER_FORCE2; }
    uint32_t facing(int unit) const { return w.units[unit].flags & UNIT_FLAGS_FACING; }
};

// The ring search as written: ring by ring, the whole square of each ring.
void reference_facing(World& w, int unit, int whole_map)
{
    unit_record& u = w.units[unit];
    if (!is_unit_alive(w, unit, 1))
        return;
    // Units 0 to 1999 are force 0 and 2000 to 3999 force 1, so unit 2005 has enemy 0.
    const int enemy = 1 - unit / 2000;
    const int radius = whole_map ? std::max(w.map_max_y, w.map_max_x) : 6;
    for (int d = 1; d <= radius; ++d) {
        int best = 0, bx = -1, by = -1;
        for (int x = u.x - d; x <= u.x + d; ++x)
            for (int y = u.y - d; y <= u.y + d; ++y) {
                // A hex competes only in the ring equal to its effective distance; the square also
                // holds hexes at other distances, which are skipped here.
                if (!is_hex_land(w, x, y) || get_hex_owner(w, x, y) != enemy ||
                    get_effective_distance(w, u.x, u.y, x, y) != d)
                    continue;
                int weight = 2;
                // An unobserved hex weighs a flat 2, as much as one seen to hold a single enemy
                // unit. A seen empty hex weighs 1, five units make 6, and the count stops at 9.
                // The whole-map search counts units everywhere, observed or not.
                if (is_hex_observed_by(w, x, y, 1 - enemy) || whole_map) {
                    int n = 0, t = w.hex_stack_top[hex_index(x, y)];
                    if (is_unit_alive(w, t, 0) && t / 2000 == enemy)
                        while (n < 9 && is_unit_alive(w, t, 0)) {
                            ++n;
                            t = w.units[t].next_in_hex;
                        }
                    weight = n + 1;
                }
                // The first candidate beats 0 without a draw, and a draw is made only on an exact
                // tie. The scan order, x outside and y inside, therefore decides which hex each
                // draw belongs to.
                if (weight > best || (weight == best && random_in_range(1, 100) <= 50)) {
                    best = weight;
                    bx = x;
                    by = y;
                }
            }
        if (bx >= 0) {
            // Returning at the first ring with a candidate makes a near hex win over a heavier one
            // farther out.
            set_unit_facing(w, unit, get_hex_direction(bx, by, u.x, u.y), 0);
            return;
        }
    }
}

TEST_F(FacingTest, DirectionCodes)
{
    place(0, 10, 10);
    // Codes 6 and 7 give the same facing as code 2.
    const uint32_t expected[] = {UNIT_FLAG_FACING_N, UNIT_FLAG_FACING_NE, UNIT_FLAG_FACING_NW, UNIT_FLAG_FACING_SE,
                                 UNIT_FLAG_FACING_S, UNIT_FLAG_FACING_SW, UNIT_FLAG_FACING_NW, UNIT_FLAG_FACING_NW};
    // All facing bits start set, so the old ones must be cleared and not just added to, while the
    // veteran bit has to survive.
    w.units[0].flags = UNIT_FLAG_VETERAN | UNIT_FLAGS_FACING;
    for (int d = 0; d < 8; ++d) {
        set_unit_facing(w, 0, d, 0);
        EXPECT_EQ(facing(0), expected[d]) << d;
        EXPECT_TRUE(w.units[0].flags & UNIT_FLAG_VETERAN);
    }
    w.units[1].equipment[0] = {7, 3, 3};  // off the map: nothing changes
    set_unit_facing(w, 1, 0, 0);
    EXPECT_EQ(facing(1), 0u);
}

TEST_F(FacingTest, NearestBeatsHeavierAndRadius)
{
    place(0, 10, 10);
    w.units[0].flags = UNIT_FLAG_FACING_S;
    enemy_land(10, 18);  // 8 hexes south: beyond 6
    set_unit_facing(w, 0, 8, 0);
    EXPECT_EQ(facing(0), UNIT_FLAG_FACING_S);
    enemy_land(10, 2);                            // also 8 north, seen first in the scan
    runtime_random().source = [] { return 99; };  // a tie draws 100: the first stays
    set_unit_facing(w, 0, 8, 1);
    EXPECT_EQ(facing(0), UNIT_FLAG_FACING_N);
    runtime_random().source = [] { return 49; };  // draws 50: the later one replaces it
    set_unit_facing(w, 0, 8, 1);
    EXPECT_EQ(facing(0), UNIT_FLAG_FACING_S);
    // A nearer hex wins over a heavier one.
    for (int u = 2000; u < 2005; ++u)
        place(u, 10, 2);
    // This empty hex 3 south weighs 1 against 6 for the five units 8 north, yet wins because ring
    // 3 is searched before ring 8.
    enemy_land(10, 13);
    runtime_random().source = [] { return 99; };
    set_unit_facing(w, 0, 8, 1);
    EXPECT_EQ(facing(0), UNIT_FLAG_FACING_S);
    // Enemy-owned water does not count.
    w.map_hexes[hex_index(10, 13)].set_terrain(TERRAIN_DEEP_WATER, TERRAIN_WHOLE_HEX);
    set_unit_facing(w, 0, 8, 1);
    EXPECT_EQ(facing(0), UNIT_FLAG_FACING_N);  // 8 north with its 5 units beats 8 south
}

TEST_F(FacingTest, TiesDrawOncePerTie)
{
    place(0, 10, 10);
    enemy_land(8, 10);
    enemy_land(12, 10);
    enemy_land(10, 12);
    const auto before = runtime_random().draws;
    set_unit_facing(w, 0, 8, 0);
    // Three equal candidates at distance 2: the first is taken, the other two draw.
    EXPECT_EQ(runtime_random().draws - before, 2u);
}

TEST_F(FacingTest, MatchesTheRingSearchOnRandomMaps)
{
    seed_runtime_random(7);
    // The maps come from this separate generator, so reseeding the game's random stream between
    // runs does not change them.
    uint32_t state = 12345;
    auto next = [&state](int n) {
        state = state * 1103515245u + 12345u;
        // The upper bits are used because the low bits of such a generator repeat after short
        // periods.
        return int((state >> 16) % uint32_t(n));
    };
    auto copy = make_world();
    auto single = make_world();
    uint64_t total_draws = 0;
    for (int round = 0; round < 20; ++round) {
        // Running SetUp again takes the last round's units off the map and empties the stacks
        // before new ones are placed.
        SetUp();
        // Every fourth map is large enough for the whole-map pass to search by rings.
        const int size = round % 4 == 3 ? 100 : 40;
        w.map_max_x = w.map_max_y = size - 1;
        for (int i = 0; i < 60; ++i) {
            enemy_land(next(size), next(size));
            w.map_hexes[hex_index(next(size), next(size))].extra_distance = uint8_t(next(3));
            w.map_hexes[hex_index(next(size), next(size))].set_terrain(TERRAIN_DEEP_WATER, TERRAIN_WHOLE_HEX);
            w.map_hexes[hex_index(next(size), next(size))].visibility |= HEX_IN_VIEW_F1;
        }
        for (int u = 0; u < 12; ++u)
            place(u, next(size), next(size));
        for (int u = 2000; u < 2012; ++u)
            place(u, next(size), next(size));
        // The second pass starts from the facings the first left in w, so the copies are taken
        // anew inside the loop.
        for (int whole = 0; whole < 2; ++whole) {
            *copy = w;
            *single = w;
            // Each of the three runs gets the same seed, 7 for round 3 with whole 1, so ties fall
            // alike only if the draws come in the same order.
            seed_runtime_random(uint32_t(round * 2 + whole));
            const auto fast_start = runtime_random().draws;
            face_all_units_to_enemy(w, whole);
            const auto fast_draws = runtime_random().draws - fast_start;
            total_draws += fast_draws;
            seed_runtime_random(uint32_t(round * 2 + whole));
            const auto ref_start = runtime_random().draws;
            // Units go in ascending order, because the order decides which unit gets which draw.
            for (int u = 0; u < 4000; ++u)
                reference_facing(*copy, u, whole);
            EXPECT_EQ(runtime_random().draws - ref_start, fast_draws) << round;
            // One unit at a time takes the ring search.
            seed_runtime_random(uint32_t(round * 2 + whole));
            for (int u = 0; u < 4000; ++u)
                set_unit_facing(*single, u, 8, whole);
            for (int u = 0; u < 4000; ++u)
                ASSERT_EQ(single->units[u].flags, copy->units[u].flags) << "round " << round << " unit " << u;
            for (int u = 0; u < 4000; ++u)
                ASSERT_EQ(w.units[u].flags, copy->units[u].flags) << "round " << round << " unit " << u;
        }
    }
    EXPECT_GT(total_draws, 0u);  // the maps did hold ties
}

}  // namespace
