/*
 * Checks terrain painting on a small map. One paint_hex_tile call sets a hex's terrain byte or
 * flag, clears kinds that cannot share the hex, and refreshes the side masks of the neighbours.
 * Some tests build on their own earlier paints, so the order of calls matters; others write raw
 * bytes through at() to set up a state first. Masks come in two senses: roads, rails and waterways
 * list the sides that connect, while escarpments and shores list the sides that do not.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "world/geometry.h"
#include "world/map.h"
#include "world/painting.h"
#include "world_fixture.h"

namespace {

// The bounds are set after the base set-up so that they hold for each test. Both maxima are
// inclusive: 19 gives 20 columns and rows, and 20 is the first position off the map.
class PaintingTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        w.map_max_x = 19;
        w.map_max_y = 19;
    }
    // Returns a reference into the map array, so a test can write a byte without the neighbour
    // updates and exclusions of painting. It checks no map bounds; row and column 20 are read
    // through it on purpose.
    hex_cell& at(int x, int y) { return w.map_hexes[hex_index(x, y)]; }
    int byte(int x, int y, int kind) { return at(x, y).terrain(kind); }
};

// A byte is 0 for nothing, a mask of sides, or the whole-hex mark for a feature with no side to
// list.
bool is_valid_mask(int v) { return v == 0 || v == TERRAIN_WHOLE_HEX || (v >= 1 && v <= HEXSIDE_ALL); }

}  // namespace

TEST_F(PaintingTest, RoadsConnectToEquivalentsAndOffTheMap)
{
    // A road with nothing to join gets the whole-hex mark, since 0 would mean no road. The next
    // paint must turn that mark into S in (6,6) too, although only (6,7) is painted.
    paint_hex_tile(w, 6, 6, TERRAIN_ROAD);
    EXPECT_EQ(byte(6, 6, TERRAIN_ROAD), TERRAIN_WHOLE_HEX);
    paint_hex_tile(w, 6, 7, TERRAIN_ROAD);
    EXPECT_EQ(byte(6, 6, TERRAIN_ROAD), HEXSIDE_S);
    EXPECT_EQ(byte(6, 7, TERRAIN_ROAD), HEXSIDE_N);

    // Odd column 7: (7,7) touches (6,6) on its north-west and (6,7) on its south-west.
    paint_hex_tile(w, 7, 7, TERRAIN_IMPROVED_ROAD);
    EXPECT_EQ(byte(6, 6, TERRAIN_ROAD), HEXSIDE_S | HEXSIDE_SE);
    EXPECT_EQ(byte(6, 7, TERRAIN_ROAD), HEXSIDE_N | HEXSIDE_NE);
    EXPECT_EQ(byte(7, 7, TERRAIN_IMPROVED_ROAD), HEXSIDE_NW | HEXSIDE_SW);
    // A hex holds only one road kind.
    paint_hex_tile(w, 7, 7, TERRAIN_ROAD);
    EXPECT_EQ(byte(7, 7, TERRAIN_IMPROVED_ROAD), 0);
    EXPECT_EQ(byte(7, 7, TERRAIN_ROAD), HEXSIDE_NW | HEXSIDE_SW);

    // Different kinds join here, river with canal and rail with broken rail, but each mask is
    // stored under the hex's own kind.
    paint_hex_tile(w, 10, 10, TERRAIN_RIVER);
    paint_hex_tile(w, 10, 11, TERRAIN_CANAL);
    EXPECT_EQ(byte(10, 10, TERRAIN_RIVER), HEXSIDE_S);
    EXPECT_EQ(byte(10, 11, TERRAIN_CANAL), HEXSIDE_N);
    paint_hex_tile(w, 12, 10, TERRAIN_RAIL);
    paint_hex_tile(w, 12, 11, TERRAIN_BROKEN_RAIL);
    EXPECT_EQ(byte(12, 10, TERRAIN_RAIL), HEXSIDE_S);
    EXPECT_EQ(byte(12, 11, TERRAIN_BROKEN_RAIL), HEXSIDE_N);

    // Column 0 (even): the two western sides lead off the map.
    paint_hex_tile(w, 0, 5, TERRAIN_ROAD);
    EXPECT_EQ(byte(0, 5, TERRAIN_ROAD), HEXSIDE_NW | HEXSIDE_SW);
    // Water does not run off the map: a corner hex is surrounded by nothing.
    paint_hex_tile(w, 1, 0, TERRAIN_DEEP_WATER);
    // (1,0) is the north-east neighbour of (0,0), so that one side drops out. N, NW and SW lead
    // off the map and stay set, as sides facing land do.
    EXPECT_EQ(at(0, 0).shore[1], HEXSIDE_ALL & ~HEXSIDE_NE);
}

TEST_F(PaintingTest, EscarpmentsListTheSidesThatFaceOut)
{
    paint_hex_tile(w, 8, 8, TERRAIN_ESCARPMENT);
    EXPECT_EQ(byte(8, 8, TERRAIN_ESCARPMENT), HEXSIDE_ALL);
    // Either escarpment kind closes the shared side for the other, so N leaves one mask and S
    // leaves the other.
    paint_hex_tile(w, 8, 7, TERRAIN_MAJOR_ESCARPMENT);
    EXPECT_EQ(byte(8, 8, TERRAIN_ESCARPMENT), HEXSIDE_ALL & ~HEXSIDE_N);
    EXPECT_EQ(byte(8, 7, TERRAIN_MAJOR_ESCARPMENT), HEXSIDE_ALL & ~HEXSIDE_S);

    // Surrounded by escarpment it vanishes; a fortified line keeps 0x40.
    for (hex_pos n : get_hex_neighbours(3, 3))
        at(n.x, n.y).set_terrain(TERRAIN_ESCARPMENT, HEXSIDE_ALL);
    // No side faces out, which leaves 0, the same value as no escarpment at all. The fortified hex
    // below must stay present in the same position, hence its whole-hex mark.
    paint_hex_tile(w, 3, 3, TERRAIN_ESCARPMENT);
    EXPECT_EQ(byte(3, 3, TERRAIN_ESCARPMENT), 0);
    for (hex_pos n : get_hex_neighbours(14, 14))
        at(n.x, n.y).set_terrain(TERRAIN_FORTIFIED, HEXSIDE_ALL);
    paint_hex_tile(w, 14, 14, TERRAIN_FORTIFIED);
    EXPECT_EQ(byte(14, 14, TERRAIN_FORTIFIED), TERRAIN_WHOLE_HEX);
}

TEST_F(PaintingTest, ShoreBytes)
{
    // shore[0] belongs to shallow water and shore[1] to deep. Each holds the sides without that
    // water: (5,4) lies north of (5,5), so N is missing. A 0 means that no neighbour holds it.
    paint_hex_tile(w, 5, 4, TERRAIN_SHALLOW_WATER);
    EXPECT_EQ(at(5, 5).shore[0], HEXSIDE_ALL & ~HEXSIDE_N);
    EXPECT_EQ(at(5, 5).shore[1], 0);
    EXPECT_EQ(at(5, 4).shore[0], 0);
    EXPECT_EQ(byte(5, 4, TERRAIN_SHALLOW_WATER), HEXSIDE_ALL);
    EXPECT_EQ(is_hex_fully_covered(w, 5, 4), 1);

    for (hex_pos n : get_hex_neighbours(10, 10))
        paint_hex_tile(w, n.x, n.y, TERRAIN_DEEP_WATER);
    // With deep water on all six sides there is no side left to list. The whole-hex mark keeps
    // this apart from 0, which would mean no deep water nearby.
    EXPECT_EQ(at(10, 10).shore[1], TERRAIN_WHOLE_HEX);
    paint_hex_tile(w, 10, 10, TERRAIN_DEEP_WATER);
    EXPECT_EQ(at(10, 10).shore[0], 0);
    EXPECT_EQ(at(10, 10).shore[1], 0);

    // Turning the shallow water deep also updates the neighbours' shallow shores.
    paint_hex_tile(w, 5, 4, TERRAIN_DEEP_WATER);
    EXPECT_EQ(at(5, 5).shore[0], 0);
    EXPECT_EQ(at(5, 5).shore[1], HEXSIDE_ALL & ~HEXSIDE_N);
    // Painting deep water gives a shallow-water neighbour a deep-water shore byte.
    paint_hex_tile(w, 15, 10, TERRAIN_SHALLOW_WATER);
    paint_hex_tile(w, 15, 11, TERRAIN_DEEP_WATER);
    EXPECT_EQ(at(15, 10).shore[1], HEXSIDE_ALL & ~HEXSIDE_S);
    EXPECT_EQ(at(15, 10).shore[0], 0);
    // Land over water clears the neighbour's shore again.
    paint_hex_tile(w, 5, 4, TERRAIN_HILLS);
    // (5,4) was the one deep neighbour of (5,5), so the byte falls back to 0 and not to a mask of
    // all six sides.
    EXPECT_EQ(at(5, 5).shore[1], 0);
    EXPECT_EQ(byte(5, 4, TERRAIN_DEEP_WATER), 0);
}

TEST_F(PaintingTest, ExclusionTable)
{
    // kept may name a kind that before does not: the one the tile itself paints, such as 1 for
    // TERRAIN_ARID. A row thus checks both clearing and painting.
    struct Case {
        int tile;
        std::vector<int> before;  // kinds present before
        std::vector<int> gone;
        std::vector<int> kept;
    };
    // Similar tiles differ in detail, so no row can be derived from another: wadi clears kind 10
    // but river leaves it, and sand clears 26 but forest leaves it.
    const Case cases[] = {
        {TERRAIN_ARID, {10, 11, 5}, {10, 11}, {1, 5}},
        {TERRAIN_SAND, {10, 26, 29, 5}, {10, 26, 29}, {2, 5}},
        {TERRAIN_MOUNTAINS, {12, 13, 27, 11, 18}, {12, 13, 27, 11}, {6, 18}},
        {TERRAIN_MARSH, {1, 3, 5, 9, 12, 13, 18, 19, 20, 26, 28, 6}, {1, 3, 5, 9, 12, 13, 18, 19, 20, 26, 28}, {8, 6}},
        {TERRAIN_DEEP_WATER, {10, 5}, {10}, {11, 5}},
        {TERRAIN_CROPLAND, {6, 7, 8, 9, 10, 11, 5}, {6, 7, 8, 9, 10, 11}, {12, 5}},
        {TERRAIN_URBAN, {7, 10, 11, 6}, {7, 10, 11}, {14, 6}},
        {TERRAIN_ROCKY, {8, 9, 10, 11, 5}, {8, 9, 10, 11}, {18, 5}},
        {TERRAIN_ESCARPMENT, {20, 10}, {20, 10}, {19}},
        {TERRAIN_MAJOR_ESCARPMENT, {19, 11}, {19, 11}, {20}},
        {TERRAIN_WADI, {22, 25, 10}, {22, 25, 10}, {21}},
        {TERRAIN_RIVER, {21, 23, 24, 25, 10}, {21, 23, 24, 25}, {22, 10}},
        {TERRAIN_FOREST,
         {2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 18, 26, 5},
         {2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 18},
         {26, 27, 5}},
        {TERRAIN_FORTIFIED, {10, 11}, {10, 11}, {30}},
        {TERRAIN_RAIL, {34}, {34}, {33}},
        {TERRAIN_BROKEN_RAIL, {33}, {33}, {34}},
        {TILE_OPEN,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 18, 19, 20, 31},
         {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 18, 19, 20},
         {4, 12, 31}},
        {37, {5, 4}, {5}, {4}},  // an unknown tile paints open
    };
    for (const Case& c : cases) {
        at(9, 9) = hex_cell{};
        at(9, 9).interdiction = 40;
        // Written directly, because painting these kinds one by one would already apply the
        // exclusions among them.
        for (int k : c.before)
            at(9, 9).set_terrain(k, TERRAIN_WHOLE_HEX);
        paint_hex_tile(w, 9, 9, c.tile);
        for (int k : c.gone)
            EXPECT_EQ(byte(9, 9, k), 0) << "tile " << c.tile << " kind " << k;
        // Non-zero is enough here, as the exact mask depends on the neighbours.
        for (int k : c.kept)
            EXPECT_NE(byte(9, 9, k), 0) << "tile " << c.tile << " kind " << k;
        bool clears_byte0 = c.tile == TILE_OPEN || c.tile == 37 || (c.tile >= 21 && c.tile <= 25);
        EXPECT_EQ(at(9, 9).interdiction, clears_byte0 ? 0 : 40) << "tile " << c.tile;
    }
}

TEST_F(PaintingTest, FlagTiles)
{
    // Water clears anchorage, airfield, peak and non-playable; contamination stays.
    at(4, 4).flags = 0xFF;
    paint_hex_tile(w, 4, 4, TERRAIN_SHALLOW_WATER);
    // 0xFF less 0xE8 is 0x17: four bits cleared, one for each flag named above.
    EXPECT_EQ(at(4, 4).flags, 0xE8);

    at(4, 4).flags = 0;
    for (int tile : {TILE_AIRFIELD, TILE_PEAK, TILE_CONTAMINATED, TILE_MUDDY, TILE_SNOWY, TILE_ANCHORAGE})
        paint_hex_tile(w, 4, 4, tile);
    EXPECT_EQ(at(4, 4).flags, 0);  // nothing on water

    // (4,4) to the north is water, but shallow, which does not allow an anchorage. The five tiles
    // after it add their flags to the byte without replacing earlier ones.
    paint_hex_tile(w, 4, 5, TILE_ANCHORAGE);  // no deep water next door
    paint_hex_tile(w, 4, 5, TILE_AIRFIELD);
    paint_hex_tile(w, 4, 5, TILE_PEAK);
    paint_hex_tile(w, 4, 5, TILE_CONTAMINATED);
    paint_hex_tile(w, 4, 5, TILE_MUDDY);
    paint_hex_tile(w, 4, 5, TILE_SNOWY);
    EXPECT_EQ(at(4, 5).flags, HEX_AIRFIELD | HEX_PEAK | HEX_CONTAMINATED | HEX_MUDDY | HEX_SNOWY);

    paint_hex_tile(w, 8, 8, TERRAIN_DEEP_WATER);
    paint_hex_tile(w, 8, 9, TILE_ANCHORAGE);
    EXPECT_EQ(at(8, 9).flags, HEX_ANCHORAGE);

    // Muddy: not on edges, dunes or marshes; snowy: not on edges or dunes, but on marsh.
    paint_hex_tile(w, 0, 6, TILE_MUDDY);
    // Row 1 counts as an edge too, although row 0 lies beyond it.
    paint_hex_tile(w, 6, 1, TILE_SNOWY);
    EXPECT_EQ(at(0, 6).flags, 0);
    EXPECT_EQ(at(6, 1).flags, 0);
    paint_hex_tile(w, 12, 12, TERRAIN_DUNES);
    paint_hex_tile(w, 12, 12, TILE_MUDDY);
    paint_hex_tile(w, 12, 12, TILE_SNOWY);
    EXPECT_EQ(at(12, 12).flags, 0);
    paint_hex_tile(w, 13, 13, TERRAIN_FLOODED_MARSH);
    paint_hex_tile(w, 13, 13, TILE_MUDDY);
    paint_hex_tile(w, 13, 13, TILE_SNOWY);
    EXPECT_EQ(at(13, 13).flags, HEX_SNOWY);

    paint_hex_tile(w, 15, 15, TILE_NON_PLAYABLE);
    EXPECT_EQ(at(15, 15).flags, HEX_NON_PLAYABLE);
}

TEST_F(PaintingTest, EveryTileAtTheCornersStaysInBoundsWithValidMasks)
{
    const hex_pos places[] = {{0, 0}, {19, 0}, {0, 19}, {19, 19}, {10, 10}};
    // The range includes numbers that are no known tile, such as 37, which must also leave valid
    // masks.
    for (int tile = 0; tile <= 44; ++tile)
        for (hex_pos p : places)
            paint_hex_tile(w, p.x, p.y, tile);
    for (int tile = 0; tile <= 44; ++tile) {
        paint_hex_tile(w, -1, 0, tile);
        paint_hex_tile(w, 20, 20, tile);
        paint_hex_tile(w, 999, 999, tile);
    }
    // Goes one column and one row past the map, to catch neighbour updates that spill over.
    for (int x = 0; x <= 20; ++x)
        for (int y = 0; y <= 20; ++y) {
            const hex_cell& c = at(x, y);
            for (int k = 1; k <= 34; ++k)
                ASSERT_TRUE(is_valid_mask(c.terrain(k))) << x << "," << y << " kind " << k;
            ASSERT_TRUE(is_valid_mask(c.shore[0]) && is_valid_mask(c.shore[1]));
        }
    // Nothing beyond the bounds was written.
    for (int i = 0; i <= 20; ++i) {
        EXPECT_EQ(at(20, i).terrain(TERRAIN_ROAD), 0);
        EXPECT_EQ(at(i, 20).shore[1], 0);
    }
}

TEST_F(PaintingTest, RandomPaintKeepsMasksConsistent)
{
    // The fixed seed lets a failing step be repeated with the same build.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> coord(0, 19), tile(0, 44);
    for (int step = 1; step <= 4000; ++step) {
        paint_hex_tile(w, coord(rng), coord(rng), tile(rng));
        // Compares after each hundredth paint, 40 times in all. Painting refreshes masks locally,
        // so a neighbour it forgot shows up as a difference from the mask computed afresh.
        if (step % 100)
            continue;
        for (int x = 0; x <= 19; ++x)
            for (int y = 0; y <= 19; ++y) {
                const hex_cell& c = at(x, y);
                for (int k = 1; k <= 34; ++k) {
                    // Water bytes stay whole; an escarpment walled in by escarpment vanishes.
                    if (k == 10 || k == 11 || k == 19 || k == 20 || !c.terrain(k))
                        continue;
                    ASSERT_EQ(c.terrain(k), compute_feature_mask(w, x, y, k))
                        << "step " << step << " at " << x << "," << y << " kind " << k;
                }
                // Only dry hexes are compared: deep water has both shore bytes 0, and shallow
                // water takes a deep shore but no shallow one.
                if (!c.terrain(10) && !c.terrain(11)) {
                    ASSERT_EQ(c.shore[0], compute_feature_mask(w, x, y, 10)) << step << " " << x << "," << y;
                    ASSERT_EQ(c.shore[1], compute_feature_mask(w, x, y, 11)) << step << " " << x << "," << y;
                }
            }
    }
}

TEST_F(PaintingTest, ConnectedKindAndCoverQueries)
{
    int k = -1;
    EXPECT_EQ(get_connected_kind(w, 3, 3, TERRAIN_WADI, k), 0);
    at(3, 3).set_terrain(TERRAIN_CANAL, 0x40);
    at(3, 3).set_terrain(TERRAIN_MAJOR_CANAL, 0x40);
    EXPECT_EQ(get_connected_kind(w, 3, 3, TERRAIN_WADI, k), 1);
    EXPECT_EQ(k, TERRAIN_MAJOR_CANAL);  // wadi tries 22, 23, 25, then 24
    EXPECT_EQ(get_connected_kind(w, 3, 3, TERRAIN_CANAL, k), 1);
    EXPECT_EQ(k, TERRAIN_CANAL);
    // A kind outside the connecting groups does not fall back to the canals in this hex.
    EXPECT_EQ(get_connected_kind(w, 3, 3, TERRAIN_HILLS, k), 0);
    EXPECT_EQ(get_connected_kind(w, -1, 3, TERRAIN_CANAL, k), 0);
    EXPECT_EQ(get_connected_kind(w, 999, 999, TERRAIN_CANAL, k), 0);

    // Canals are neither base terrain nor cover, so a hex with two of them still counts as bare.
    EXPECT_EQ(has_no_base_terrain(w, 3, 3), 1);
    EXPECT_EQ(is_hex_fully_covered(w, 3, 3), 0);
    at(3, 3).set_terrain(TERRAIN_MARSH, HEXSIDE_ALL);
    EXPECT_EQ(has_no_base_terrain(w, 3, 3), 0);
    EXPECT_EQ(is_hex_fully_covered(w, 3, 3), 1);
    // Off the map both queries answer 0, so a 0 from has_no_base_terrain does not prove that
    // terrain is there.
    EXPECT_EQ(has_no_base_terrain(w, 20, 3), 0);
    EXPECT_EQ(is_hex_fully_covered(w, 999, 3), 0);
}

TEST_F(PaintingTest, PlacementTests)
{
    using Test = int (*)(const World&, int, int);
    // The five numbers follow the order of tests[] and expected[] below; a new placement test must
    // be added to all three in the same position.
    struct Case {
        std::vector<int> kinds;
        int dry_no_river, free, free_but_mountains, dry_no_road, dry_no_rail;
    };
    // The rows fix the fine distinctions: a canal is no river, broken rail is no rail, rocky
    // ground and hills are no cover, and mountains are excused by one test while alpine is not.
    const Case cases[] = {
        {{}, 1, 1, 1, 1, 1},
        {{TERRAIN_SHALLOW_WATER}, 0, 0, 0, 0, 0},  // water counts as cover
        {{TERRAIN_RIVER}, 0, 1, 1, 1, 1},
        {{TERRAIN_CANAL}, 1, 1, 1, 1, 1},
        {{TERRAIN_MOUNTAINS}, 1, 0, 1, 1, 1},
        {{TERRAIN_ALPINE}, 1, 0, 0, 1, 1},
        {{TERRAIN_DENSE_URBAN_RUIN}, 1, 0, 0, 1, 1},
        {{TERRAIN_JUNGLE}, 1, 0, 0, 1, 1},
        {{TERRAIN_ROCKY, TERRAIN_HILLS}, 1, 1, 1, 1, 1},
        {{TERRAIN_IMPROVED_ROAD}, 1, 1, 1, 0, 1},
        {{TERRAIN_RAIL}, 1, 1, 1, 1, 0},
        {{TERRAIN_BROKEN_RAIL}, 1, 1, 1, 1, 1},
    };
    const Test tests[] = {is_dry_hex_without_river, is_hex_free_of_cover, is_hex_free_of_cover_except_mountains,
                          is_dry_hex_without_road, is_dry_hex_without_rail};
    for (const Case& c : cases) {
        at(2, 2) = hex_cell{};
        for (int k : c.kinds)
            at(2, 2).set_terrain(k, TERRAIN_WHOLE_HEX);
        const int expected[] = {c.dry_no_river, c.free, c.free_but_mountains, c.dry_no_road, c.dry_no_rail};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(tests[i](w, 2, 2), expected[i])
                << "test " << i << " first kind " << (c.kinds.empty() ? 0 : c.kinds[0]);
    }
    for (Test t : tests) {
        EXPECT_EQ(t(w, -1, 2), 0);
        EXPECT_EQ(t(w, 2, 20), 0);
        EXPECT_EQ(t(w, 999, 999), 0);
    }
}

TEST_F(PaintingTest, ClearMap)
{
    // (100,100) lies beyond a maximum of 40, so clearing must cover the whole array and not just
    // the current map before the maxima return to 299.
    w.map_max_x = 40;
    at(100, 100).flags = 7;
    w.hex_stack_top[5] = 17;
    w.place_names[799] = {3, 4, "Town"};
    clear_map(w);
    EXPECT_EQ(w.map_max_x, 299);
    EXPECT_EQ(w.map_max_y, 299);
    EXPECT_EQ(at(100, 100).flags, 0);
    for (int16_t t : w.hex_stack_top)
        ASSERT_EQ(t, NO_UNIT);
    for (const place_name& p : w.place_names) {
        ASSERT_EQ(p.x, NO_LOCATION);
        ASSERT_EQ(p.name[0], 0);
    }
}
