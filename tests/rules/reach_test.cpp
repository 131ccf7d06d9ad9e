/*
 * Checks the flood fill that marks the hexes in reach of a start, first against a reference
 * version on random maps and then rule by rule on small hand-made ones. The fills and the
 * unreachable queries share the `scratch` field of the map hexes, so it is cleared or rebuilt
 * between runs, and one fill's marks are copied out before the next fill replaces them. A leftover
 * mark on the start hex would turn a fill into a no-op.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "rules/reach.h"
#include "rules_fixture.h"
#include "world/geometry.h"
#include "world/invariants.h"

namespace {

constexpr int GROUND = 1;

class ReachTest : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        // Both limits are inclusive, so the map is 20 by 20; the loops to 19 and the `rng() % 20`
        // draws rely on it.
        w.map_max_x = w.map_max_y = 19;
        item = find_type([](uint32_t f) { return (f & EQUIPMENT_FLAG_ACTIVE) && !(f & EQUIPMENT_FLAGS_AIRCRAFT); });
        ASSERT_GE(item, 0);
        for (weather_zone& z : w.weather_zones)
            z.temperature = 5;
    }
    void paint(int x, int y, int kind) { at(x, y).set_terrain(kind, HEXSIDE_ALL | TERRAIN_WHOLE_HEX); }
    void unit(int u, int x, int y)
    {
        add_unit(u, GROUND, {{item, 5}}, x, y);
        w.units[u].parent = u;
    }
    // Copies the marks column by column so that two fills can be compared as whole vectors. With
    // 20 rows to a column, a mismatch at index 45 is hex (2, 5).
    std::vector<uint8_t> marks() const
    {
        std::vector<uint8_t> m;
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y)
                m.push_back(w.map_hexes[hex_index(x, y)].scratch);
        return m;
    }
    int item = -1;
};

}  // namespace

TEST_F(ReachTest, BreadthFirstFillMarksWhatTheSweepsMark)
{
    std::mt19937 rng(11);
    static const int kinds[] = {TERRAIN_DEEP_WATER, TERRAIN_DUNES, TERRAIN_ALPINE,   TERRAIN_URBAN,
                                TERRAIN_RAIL,       TERRAIN_ROAD,  TERRAIN_CROPLAND, TERRAIN_FOREST};
    for (int round = 0; round < 40; ++round) {
        reset_scenario(w);
        w.map_max_x = w.map_max_y = 19;
        for (int x = 0; x <= 19; ++x)
            for (int y = 0; y <= 19; ++y) {
                if (rng() % 3 == 0)
                    paint(x, y, kinds[rng() % 8]);
                if (rng() % 2)
                    at(x, y).conditions |= HEX_OWNER_FORCE2;
                at(x, y).extra_distance = uint8_t(rng() % 3 == 0 ? rng() % 3 : 0);
            }
        for (int k = 0; k < 12; ++k) {
            // Even k gives 0, 2, ... 10 and odd k gives 2001, 2003, ... 2011, so the two forces
            // get up to six units each; one whose hex is already taken is left out.
            int u = (k % 2) * 2000 + k;
            int x = int(rng() % 20), y = int(rng() % 20);
            if (w.hex_stack_top[hex_index(x, y)] == MAX_UNITS)
                unit(u, x, y);
        }
        int sx = int(rng() % 20), sy = int(rng() % 20), force = int(rng() % 2);
        // Marks of earlier fills stay and pass the fill on, even apart from the start.
        std::vector<hex_pos> earlier;
        for (int k = int(rng() % 4); k > 0; --k)
            earlier.push_back({int(rng() % 20), int(rng() % 20)});
        // Both versions must begin from the same marks, and a run changes them, so they are
        // rebuilt before each one. The start is skipped because a marked start makes no fill.
        auto mark_earlier = [&] {
            clear_reach_marks(w);
            for (hex_pos p : earlier)
                if (p.x != sx || p.y != sy)
                    at(p.x, p.y).scratch = 1;
        };
        for (int mode : {0, 3, 4, 5, 6})
            for (int radius = 0; radius <= 5; ++radius) {
                mark_earlier();
                flood_fill_reach_reference(w, sx, sy, force, mode, radius);
                std::vector<uint8_t> reference = marks();
                mark_earlier();
                flood_fill_reach(w, sx, sy, force, mode, radius);
                ASSERT_EQ(marks(), reference) << "round " << round << " mode " << mode << " radius " << radius;
                EXPECT_EQ(w.map_hexes[hex_index(sx, sy)].scratch, 1);
            }
        for (int k = 0; k < 10; ++k) {
            const int x1 = int(rng() % 20), y1 = int(rng() % 20);
            mark_earlier();
            const int reference = is_hex_unreachable_reference(w, sx, sy, x1, y1);
            mark_earlier();
            ASSERT_EQ(is_hex_unreachable(w, sx, sy, x1, y1), reference) << sx << "," << sy << " -> " << x1 << "," << y1;
            // The query has to wipe the earlier marks as well as its own.
            ASSERT_TRUE(are_reach_marks_clear(w));
        }
        clear_reach_marks(w);
        EXPECT_EQ(describe_findings(check_world_invariants(w)), "");
    }
}

TEST_F(ReachTest, FillRules)
{
    // Force 0 from (2, 2) over open land; an enemy at (6, 2), an own unit beside it at (5, 2).
    unit(2000, 6, 2);
    unit(1, 5, 2);
    paint(2, 2, TERRAIN_DEEP_WATER);  // the start is marked whatever it is
    flood_fill_reach(w, 2, 2, 0, REACH_MODE_ANY_LAND, 0);
    EXPECT_EQ(at(2, 2).scratch, 1);
    EXPECT_EQ(at(6, 2).scratch, 0);    // enemy held
    EXPECT_EQ(at(6, 1).scratch, 0);    // empty, next to the enemy
    EXPECT_EQ(at(5, 4).scratch, 1);    // own unit next to the enemy
    EXPECT_EQ(at(19, 19).scratch, 1);  // radius 0: the whole map
    // The start is still marked from the first fill, so without this clearing the second would do
    // nothing.
    clear_reach_marks(w);
    flood_fill_reach(w, 2, 2, 0, REACH_MODE_OVERLAND, 0);
    EXPECT_EQ(at(6, 2).scratch, 1);
    // An already-marked start makes no fill.
    clear_reach_marks(w);
    at(2, 2).scratch = 1;
    flood_fill_reach(w, 2, 2, 0, REACH_MODE_OVERLAND, 0);
    EXPECT_EQ(at(2, 3).scratch, 0);
    // Radius + 1 stays unmarked.
    clear_reach_marks(w);
    flood_fill_reach(w, 10, 10, 0, REACH_MODE_OVERLAND, 2);
    EXPECT_EQ(at(10, 12).scratch, 1);
    EXPECT_EQ(at(10, 13).scratch, 0);
    clear_reach_marks(w);
}

TEST_F(ReachTest, UnreachableLeavesNoMarks)
{
    for (int y = 0; y <= 19; ++y)
        paint(10, y, TERRAIN_DEEP_WATER);
    // The water fills column 10 from the first row to the last, so there is no way round it and
    // the answer is 1.
    EXPECT_EQ(is_hex_unreachable(w, 2, 2, 15, 2), 1);
    EXPECT_TRUE(are_reach_marks_clear(w));
    EXPECT_EQ(is_hex_unreachable(w, 2, 2, 8, 12), 0);
    // A start off the map yields 0, the same answer as a reachable hex.
    EXPECT_EQ(is_hex_unreachable(w, -1, 2, 15, 2), 0);
    EXPECT_TRUE(are_reach_marks_clear(w));
}
