/*
 * Sends single draw commands to a test world and reads back the hex bytes, flags, redraw report
 * and undo state they leave. The tests go through one helper that builds the request, and set
 * hexes directly where a command needs something to react to. Fill regions are also compared with
 * a slow reference search that shares the painter's fence rule but not its way of walking the map.
 * Since a command depends on what the hex and its neighbours hold, the order of draws within a
 * test matters.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "editor/tile_painting.h"
#include "editor_fixture.h"
#include "world/painting.h"
#include "world/undo.h"

namespace {

class TilePaintingTest : public EditorWorldTest {
protected:
    // The default side is a real single hexside because a request with side 0 is refused, even for
    // a point. The origin matters to the line tests, which pass their own.
    DrawResult draw(int mode, int tile, int x, int y, int side = HEXSIDE_N, hex_pos from = {0, 0})
    {
        // The request is filled by position, so this order must match the order of its fields.
        return draw_on_map(w, {mode, tile, x, y, side, from.x, from.y});
    }
};

// One row per rule of the painter: a point on an isolated hex with what it held before.
TEST_F(TilePaintingTest, ThePainterTableOnAnIsolatedHex)
{
    struct Kind {
        int kind;
        uint8_t mask;
    };
    // One painter rule. A mask of 0 in the after list means that the terrain must be gone; a kind
    // left out of the list is not checked, while the flags are compared as a whole.
    struct Case {
        const char* rule;
        int tile;
        std::vector<Kind> before;
        uint8_t flags_before;
        std::vector<Kind> after;  // the bytes that must hold these values
        uint8_t flags_after;
    };
    const uint8_t whole = TERRAIN_WHOLE_HEX, all = HEXSIDE_ALL;
    // No row has its own tile in the before list, so each point paints afresh instead of toggling
    // a side.
    const Case cases[] = {
        {"deep water clears the airfield, keeps mud",
         TERRAIN_DEEP_WATER,
         {{TERRAIN_HILLS, whole}},
         HEX_AIRFIELD | HEX_MUDDY | HEX_PEAK | HEX_CONTAMINATED,
         {{TERRAIN_DEEP_WATER, all}, {TERRAIN_HILLS, whole}},
         HEX_MUDDY | HEX_CONTAMINATED},
        {"shallow water replaces deep",
         TERRAIN_SHALLOW_WATER,
         {{TERRAIN_DEEP_WATER, all}},
         HEX_ANCHORAGE,
         {{TERRAIN_SHALLOW_WATER, all}, {TERRAIN_DEEP_WATER, 0}},
         0},
        {"a river replaces a canal",
         TERRAIN_RIVER,
         {{TERRAIN_CANAL, whole}},
         0,
         {{TERRAIN_RIVER, whole}, {TERRAIN_CANAL, 0}},
         0},
        {"a wadi replaces a river",
         TERRAIN_WADI,
         {{TERRAIN_RIVER, whole}},
         0,
         {{TERRAIN_WADI, whole}, {TERRAIN_RIVER, 0}},
         0},
        {"a road keeps rail",
         TERRAIN_ROAD,
         {{TERRAIN_RAIL, whole}},
         0,
         {{TERRAIN_ROAD, whole}, {TERRAIN_RAIL, whole}},
         0},
        {"an improved road removes the road",
         TERRAIN_IMPROVED_ROAD,
         {{TERRAIN_ROAD, whole}},
         0,
         {{TERRAIN_IMPROVED_ROAD, whole}, {TERRAIN_ROAD, 0}},
         0},
        {"rail replaces broken rail",
         TERRAIN_RAIL,
         {{TERRAIN_BROKEN_RAIL, whole}},
         0,
         {{TERRAIN_RAIL, whole}, {TERRAIN_BROKEN_RAIL, 0}},
         0},
        {"marsh removes hills and forest",
         TERRAIN_MARSH,
         {{TERRAIN_HILLS, whole}, {TERRAIN_FOREST, whole}},
         0,
         {{TERRAIN_MARSH, whole}, {TERRAIN_HILLS, 0}, {TERRAIN_FOREST, 0}},
         0},
        {"sand removes forest",
         TERRAIN_SAND,
         {{TERRAIN_JUNGLE, whole}},
         0,
         {{TERRAIN_SAND, whole}, {TERRAIN_JUNGLE, 0}},
         0},
        {"mountains remove cropland",
         TERRAIN_MOUNTAINS,
         {{TERRAIN_CROPLAND, whole}},
         0,
         {{TERRAIN_MOUNTAINS, whole}, {TERRAIN_CROPLAND, 0}},
         0},
        {"a forest keeps another forest",
         TERRAIN_FOREST,
         {{TERRAIN_LIGHT_WOODS, whole}, {TERRAIN_ROCKY, whole}},
         0,
         {{TERRAIN_FOREST, whole}, {TERRAIN_LIGHT_WOODS, whole}, {TERRAIN_ROCKY, 0}},
         0},
        {"urban keeps other urban",
         TERRAIN_URBAN,
         {{TERRAIN_DENSE_URBAN, whole}, {TERRAIN_ALPINE, whole}},
         0,
         {{TERRAIN_URBAN, whole}, {TERRAIN_DENSE_URBAN, whole}, {TERRAIN_ALPINE, 0}},
         0},
        {"rocky removes marsh",
         TERRAIN_ROCKY,
         {{TERRAIN_FLOODED_MARSH, whole}},
         0,
         {{TERRAIN_ROCKY, whole}, {TERRAIN_FLOODED_MARSH, 0}},
         0},
        {"a fortified line holds every side", TERRAIN_FORTIFIED, {}, 0, {{TERRAIN_FORTIFIED, all}}, 0},
        {"an airfield on water does nothing",
         TILE_AIRFIELD,
         {{TERRAIN_SHALLOW_WATER, all}},
         0,
         {{TERRAIN_SHALLOW_WATER, all}},
         0},
        {"a feature never clears a flag", TILE_PEAK, {}, HEX_MUDDY, {}, HEX_MUDDY | HEX_PEAK},
        {"non playable", TILE_NON_PLAYABLE, {}, 0, {}, HEX_NON_PLAYABLE},
        {"anchorage needs a coast", TILE_ANCHORAGE, {}, 0, {}, 0},
        {"open clears the base terrain",
         TILE_OPEN,
         {{TERRAIN_HILLS, whole}, {TERRAIN_ROAD, whole}},
         0,
         {{TERRAIN_HILLS, 0}, {TERRAIN_ROAD, whole}},
         0},
        {"35 paints open", 35, {{TERRAIN_DUNES, whole}}, 0, {{TERRAIN_DUNES, 0}}, 0},
        {"37 paints open", 37, {{TERRAIN_ARID, whole}}, 0, {{TERRAIN_ARID, 0}}, 0},
        {"45 paints open", 45, {{TERRAIN_SAND, whole}}, 0, {{TERRAIN_SAND, 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // The last row left its terrain and flags behind. Clearing the map keeps the hex isolated,
        // so no neighbour can turn a whole-hex mask into sides.
        reset_scenario(w);
        // The size is given as the highest coordinate, not as a count: 29 makes columns and rows 0
        // to 29.
        set_map_size(w, 29, 29);
        hex_cell& h = at(10, 10);
        for (const Kind& k : c.before)
            h.set_terrain(k.kind, k.mask);
        h.flags = c.flags_before;
        h.interdiction = 3;
        // Values other than zero, so that a painter which cleared these bytes would be noticed
        // below.
        h.entrenchment = 40;
        h.border_sides = HEXSIDE_S;
        // Applied means that the command was accepted, not that the hex changed: the airfield on
        // water and the anchorage without a coast expect true here and an unchanged hex below.
        ASSERT_TRUE(draw(DRAW_POINT, c.tile, 10, 10).edit.applied);
        for (const Kind& k : c.after)
            EXPECT_EQ(h.terrain(k.kind), k.mask) << "kind " << k.kind;
        EXPECT_EQ(h.flags, c.flags_after);
        // The painter never touches what is not terrain.
        EXPECT_EQ(h.entrenchment, 40);
        EXPECT_EQ(h.border_sides, HEXSIDE_S);
    }
    // An anchorage on a coast.
    at(12, 12).set_terrain(TERRAIN_DEEP_WATER, HEXSIDE_ALL);
    // Still the map of the last row, where only (10, 10) was used. The coast is asserted first, so
    // that a missing anchorage points at the painter and not at the setup.
    ASSERT_TRUE(is_hex_coastal(w, 12, 13));
    draw(DRAW_POINT, TILE_ANCHORAGE, 12, 13);
    EXPECT_EQ(at(12, 13).flags, HEX_ANCHORAGE);
}

// Follows one hex through repeated clicks, because what a point does depends on whether the hex
// already holds the tile and on which sides.
TEST_F(TilePaintingTest, PointTogglesSidesAndRepaintsWhereTheRuleSays)
{
    // Cropland alone: whole; then the side under the mouse; another side; the first again.
    draw(DRAW_POINT, TERRAIN_CROPLAND, 10, 10, HEXSIDE_S);
    EXPECT_EQ(at(10, 10).terrain(TERRAIN_CROPLAND), TERRAIN_WHOLE_HEX);
    draw(DRAW_POINT, TERRAIN_CROPLAND, 10, 10, HEXSIDE_S);
    // The second click does not take S away from a whole hex: it replaces the whole-hex mask with
    // S alone. From then on each click flips one side, so S, then NE, then S again leaves NE.
    EXPECT_EQ(at(10, 10).terrain(TERRAIN_CROPLAND), HEXSIDE_S);
    draw(DRAW_POINT, TERRAIN_CROPLAND, 10, 10, HEXSIDE_NE);
    EXPECT_EQ(at(10, 10).terrain(TERRAIN_CROPLAND), HEXSIDE_S | HEXSIDE_NE);
    draw(DRAW_POINT, TERRAIN_CROPLAND, 10, 10, HEXSIDE_S);
    EXPECT_EQ(at(10, 10).terrain(TERRAIN_CROPLAND), HEXSIDE_NE);
    // Next to cropland the masks turn the new hex into the sides facing it at once.
    draw(DRAW_POINT, TERRAIN_CROPLAND, 5, 5, HEXSIDE_N);
    draw(DRAW_POINT, TERRAIN_CROPLAND, 5, 6, HEXSIDE_N);
    EXPECT_EQ(at(5, 6).terrain(TERRAIN_CROPLAND), HEXSIDE_N);
    // (5, 5) was whole until its southern neighbour was painted; the new link narrows it to the
    // side they share.
    EXPECT_EQ(at(5, 5).terrain(TERRAIN_CROPLAND), HEXSIDE_S);

    // Escarpment on an empty hex: only the side, with no mask update of the neighbour.
    at(20, 9).set_terrain(TERRAIN_ESCARPMENT, HEXSIDE_ALL);
    draw(DRAW_POINT, TERRAIN_ESCARPMENT, 20, 10, HEXSIDE_SW);
    EXPECT_EQ(at(20, 10).terrain(TERRAIN_ESCARPMENT), HEXSIDE_SW);
    // The northern neighbour keeps its S side although escarpment now lies below it. A line drawn
    // through both hexes would have removed the facing sides.
    EXPECT_EQ(at(20, 9).terrain(TERRAIN_ESCARPMENT), HEXSIDE_ALL);
    draw(DRAW_POINT, TERRAIN_MAJOR_ESCARPMENT, 20, 10, HEXSIDE_N);
    EXPECT_EQ(at(20, 10).terrain(TERRAIN_MAJOR_ESCARPMENT), HEXSIDE_N);

    // Open and water always repaint.
    at(15, 15).set_terrain(TERRAIN_SHALLOW_WATER, HEXSIDE_NE);
    draw(DRAW_POINT, TERRAIN_SHALLOW_WATER, 15, 15, HEXSIDE_NE);
    // The clicked NE side was already set, so a toggle would have left 0; all sides show that the
    // hex was painted again.
    EXPECT_EQ(at(15, 15).terrain(TERRAIN_SHALLOW_WATER), HEXSIDE_ALL);
    at(16, 15).set_terrain(TERRAIN_DEEP_WATER, HEXSIDE_S);
    draw(DRAW_POINT, TERRAIN_DEEP_WATER, 16, 15, HEXSIDE_S);
    EXPECT_EQ(at(16, 15).terrain(TERRAIN_DEEP_WATER), HEXSIDE_ALL);
    at(17, 15).set_terrain(TERRAIN_HILLS, TERRAIN_WHOLE_HEX);
    draw(DRAW_POINT, TILE_OPEN, 17, 15, HEXSIDE_S);
    draw(DRAW_POINT, TILE_OPEN, 17, 15, HEXSIDE_S);
    // The second click on open ground must not bring the hills back, as a toggle would.
    EXPECT_EQ(at(17, 15).terrain(TERRAIN_HILLS), 0);
    // The redraw covers the 3 x 3 block on the map.
    const DrawResult corner = draw(DRAW_POINT, TERRAIN_ROAD, 0, 0);
    // At the corner (0, 0) the block loses its row and column at -1, which leaves 2 x 2 hexes.
    EXPECT_EQ(corner.redraw.size(), 4u);
}

TEST_F(TilePaintingTest, BlobLineAndFillRefreshTheMasksOfWhatTheyPaint)
{
    // A blob of road: the centre joins its six neighbours, each neighbour faces the centre.
    draw(DRAW_BLOB, TERRAIN_ROAD, 10, 10);
    EXPECT_EQ(at(10, 10).terrain(TERRAIN_ROAD), HEXSIDE_ALL);
    // A ring hex also touches two other ring hexes, so just the bit facing the centre is tested,
    // not the whole mask.
    EXPECT_TRUE(at(10, 9).terrain(TERRAIN_ROAD) & HEXSIDE_S);
    EXPECT_TRUE(at(10, 11).terrain(TERRAIN_ROAD) & HEXSIDE_N);
    EXPECT_EQ(at(10, 8).terrain(TERRAIN_ROAD), 0);
    // Escarpment drawn by a line: all sides, then the sides facing escarpment go.
    draw(DRAW_LINE, TERRAIN_ESCARPMENT, 20, 21, HEXSIDE_N, {20, 20});
    EXPECT_EQ(at(20, 20).terrain(TERRAIN_ESCARPMENT), HEXSIDE_ALL & ~HEXSIDE_S);
    EXPECT_EQ(at(20, 21).terrain(TERRAIN_ESCARPMENT), HEXSIDE_ALL & ~HEXSIDE_N);

    // A river line down a column: every inner hex runs north-south.
    const DrawResult line = draw(DRAW_LINE, TERRAIN_RIVER, 5, 12, HEXSIDE_N, {5, 2});
    ASSERT_TRUE(line.edit.applied);
    // The ends have one river neighbour each and so one side: S at the top, N at the bottom. The
    // hexes between, y 3 to 11, have both.
    EXPECT_EQ(at(5, 2).terrain(TERRAIN_RIVER), HEXSIDE_S);
    for (int y = 3; y < 12; ++y)
        EXPECT_EQ(at(5, y).terrain(TERRAIN_RIVER), HEXSIDE_N | HEXSIDE_S) << y;
    EXPECT_EQ(at(5, 12).terrain(TERRAIN_RIVER), HEXSIDE_N);
    EXPECT_FALSE(line.whole_map);
    // A diagonal line is a contiguous chain.
    draw(DRAW_LINE, TERRAIN_RAIL, 25, 20, HEXSIDE_N, {14, 3});
    int count = 0;
    for (int x = 0; x <= 29; ++x)
        for (int y = 0; y <= 29; ++y)
            if (at(x, y).terrain(TERRAIN_RAIL)) {
                ++count;
                int links = 0;
                // The bounds are tested before the lookup, because a hex on the map's edge has
                // neighbours with coordinates outside it.
                for (const hex_pos n : get_hex_neighbours(x, y))
                    links += n.x >= 0 && n.y >= 0 && n.x <= 29 && n.y <= 29 && at(n.x, n.y).terrain(TERRAIN_RAIL) != 0;
                EXPECT_GE(links, 1) << x << "," << y;
            }
    // A line over a distance of d has d + 1 hexes, both ends included. More would mean hexes
    // painted beside the line, fewer a gap.
    EXPECT_EQ(count, get_hex_distance(14, 3, 25, 20) + 1);

    // A fill of forest up to a wall of forest: the region joins up, the wall joins it.
    reset_scenario(w);
    set_map_size(w, 29, 29);
    // The wall runs the full height of the map, so the fill cannot get round it to the eastern
    // side.
    for (int y = 0; y <= 29; ++y)
        at(15, y).set_terrain(TERRAIN_FOREST, TERRAIN_WHOLE_HEX);
    const DrawResult fill = draw(DRAW_FILL, TERRAIN_FOREST, 3, 3);
    EXPECT_TRUE(fill.whole_map);
    EXPECT_EQ(at(3, 3).terrain(TERRAIN_FOREST), HEXSIDE_ALL);
    EXPECT_EQ(at(14, 8).terrain(TERRAIN_FOREST), HEXSIDE_ALL);
    // The wall hex links N and S to the wall itself and NW and SW to the filled region. NE and SE
    // stay clear because nothing was painted to the east.
    EXPECT_EQ(at(15, 8).terrain(TERRAIN_FOREST), HEXSIDE_N | HEXSIDE_S | HEXSIDE_NW | HEXSIDE_SW);
    EXPECT_EQ(at(16, 8).terrain(TERRAIN_FOREST), 0);
}

// The region as the plain reading has it: sweeps forward and backward until nothing changes.
std::vector<uint8_t> sweep_region(const World& w, int x, int y, int tile)
{
    std::vector<uint8_t> m(MAP_CELLS, 0);
    // A start off the map gives an empty region, not an error.
    if (!cell_at(w, x, y))
        return m;
    // The start is marked without asking whether it is a fence, so a region can spread out from a
    // hex that already has the tile.
    m[hex_index(x, y)] = 1;
    const auto visit = [&](int cx, int cy) {
        const hex_cell* c = cell_at(w, cx, cy);
        // The null test must come first, as the fence test dereferences the cell. A hex already
        // marked returns false, so that a pass reports a change only for a new mark.
        if (!c || m[hex_index(cx, cy)] || is_fill_fence(*c, tile))
            return false;
        // The 3 x 3 block holds nine cells but a hex has six neighbours; the distance test drops
        // the centre and the two that do not touch. The map test comes before the index is formed,
        // which keeps negative coordinates out of it.
        for (int nx = cx - 1; nx <= cx + 1; ++nx)
            for (int ny = cy - 1; ny <= cy + 1; ++ny)
                if (cell_at(w, nx, ny) && get_hex_distance(cx, cy, nx, ny) == 1 && m[hex_index(nx, ny)]) {
                    m[hex_index(cx, cy)] = 1;
                    return true;
                }
        return false;
    };
    // Each further pass needs at least one new mark and marks are never removed, so the loop ends.
    for (bool changed = true; changed;) {
        changed = false;
        for (int cx = 0; cx < MAP_SIZE; ++cx)
            for (int cy = 0; cy < MAP_SIZE; ++cy)
                changed |= visit(cx, cy);
        // Going backward carries marks toward low coordinates within one pass. The forward sweep
        // alone would reach the same region, but in more passes.
        for (int cx = MAP_SIZE - 1; cx >= 0; --cx)
            for (int cy = MAP_SIZE - 1; cy >= 0; --cy)
                changed |= visit(cx, cy);
    }
    return m;
}

TEST_F(TilePaintingTest, TheFillRegionIsTheSweepsRegionOnRandomMaps)
{
    // The fixed seed gives the same maps on every run, so a failing round can be repeated.
    std::mt19937 rng(41);
    set_map_size(w, 19, 19);
    const int tiles[] = {TERRAIN_FOREST, TERRAIN_ESCARPMENT, TERRAIN_RIVER, TILE_OPEN, TILE_MUDDY, TILE_AIRFIELD};
    for (int round = 0; round < 60; ++round) {
        const int tile = tiles[round % 6];
        // The map ends at 19, but cells up to 24 are filled too: the region has to stop at the
        // bound, not at whatever lies beyond it.
        for (int x = 0; x < 25; ++x)
            for (int y = 0; y < 25; ++y) {
                hex_cell& c = at(x, y);
                c = hex_cell{};
                // Out of 100: 12 whole-hex masks, 10 single sides, 8 flags, 4 interdiction, 6
                // hills, and about 60 hexes left empty for the region to spread through.
                const unsigned r = rng() % 100;
                // Whole-hex fences, single-side fences, fences of other kinds and flags.
                if (r < 12)
                    c.set_terrain(tile, TERRAIN_WHOLE_HEX);
                else if (r < 22)
                    c.set_terrain(tile, uint8_t(1u << (rng() % 6)));
                else if (r < 30)
                    c.flags = uint8_t(1u << (rng() % 7));
                else if (r < 34)
                    c.interdiction = 1;
                else if (r < 40)
                    c.set_terrain(TERRAIN_HILLS, TERRAIN_WHOLE_HEX);
            }
        // The start is on the map but may itself be a fence, which covers the unconditional first
        // mark.
        const int sx = int(rng() % 20), sy = int(rng() % 20);
        EXPECT_EQ(mark_fill_region(w, sx, sy, tile), sweep_region(w, sx, sy, tile)) << round;
    }
    // Never past the map bound, nothing off the map, nothing for an id no palette shows.
    for (int x = 0; x < 25; ++x)
        for (int y = 0; y < 25; ++y)
            at(x, y) = hex_cell{};
    const std::vector<uint8_t> all = mark_fill_region(w, 0, 0, TERRAIN_FOREST);
    int marked = 0;
    for (uint8_t m : all)
        marked += m;
    EXPECT_EQ(marked, 20 * 20);
    EXPECT_EQ(all[hex_index(20, 0)], 0);
    // The first two starts lie just off either edge. (3, 3) is on the map, so there the empty
    // result must come from the id 36.
    for (const auto& [x, y, tile] : std::vector<std::tuple<int, int, int>>{{20, 0, 27}, {-1, 0, 27}, {3, 3, 36}})
        for (uint8_t m : mark_fill_region(w, x, y, tile))
            ASSERT_EQ(m, 0);
}

TEST_F(TilePaintingTest, AFillLeavesAStartHexThatHasTheTerrainAndFencedHexesAlone)
{
    // Cropland would go if forest were painted there: the start and the fenced hex keep it.
    at(5, 5).set_terrain(TERRAIN_FOREST, HEXSIDE_S | HEXSIDE_N);
    at(5, 5).set_terrain(TERRAIN_CROPLAND, TERRAIN_WHOLE_HEX);
    // Forest on one side of (9, 9) is a fence as well.
    at(9, 9).set_terrain(TERRAIN_FOREST, HEXSIDE_NE);
    at(9, 9).set_terrain(TERRAIN_CROPLAND, TERRAIN_WHOLE_HEX);
    at(9, 10).set_terrain(TERRAIN_CROPLAND, TERRAIN_WHOLE_HEX);
    draw(DRAW_FILL, TERRAIN_FOREST, 5, 5);
    EXPECT_EQ(at(5, 5).terrain(TERRAIN_CROPLAND), TERRAIN_WHOLE_HEX);
    EXPECT_EQ(at(9, 9).terrain(TERRAIN_CROPLAND), TERRAIN_WHOLE_HEX);
    EXPECT_EQ(at(9, 10).terrain(TERRAIN_CROPLAND), 0);  // painted
    // The fill still spreads from the start hex, although the start itself was left unpainted.
    EXPECT_NE(at(5, 6).terrain(TERRAIN_FOREST), 0);
    // A feature fill: the start hex that has the flag keeps every byte.
    reset_scenario(w);
    set_map_size(w, 29, 29);
    at(3, 3).flags = HEX_SNOWY;
    at(3, 3).set_terrain(TERRAIN_HILLS, HEXSIDE_N);
    // Copied before the fill, so that the byte comparison covers the whole cell and not just its
    // flags.
    const hex_cell start = at(3, 3);
    draw(DRAW_FILL, TILE_SNOWY, 3, 3);
    EXPECT_EQ(std::memcmp(&at(3, 3), &start, sizeof start), 0);
    EXPECT_EQ(at(4, 4).flags, HEX_SNOWY);
    // With a feature tile the feature flag fences.
    reset_scenario(w);
    set_map_size(w, 29, 29);
    for (int y = 0; y <= 29; ++y)
        at(7, y).flags = HEX_MUDDY;
    draw(DRAW_FILL, TILE_MUDDY, 2, 2);
    EXPECT_EQ(at(6, 10).flags, HEX_MUDDY);
    // The muddy column at x = 7 held the fill back: x = 6 was reached, x = 8 was not.
    EXPECT_EQ(at(8, 10).flags, 0);
}

TEST_F(TilePaintingTest, LinesLongerThanTheRouteTableAreRefusedAndLinesFromNoHexPaintNothing)
{
    set_map_size(w, 299, 299);
    const DrawResult r = draw(DRAW_LINE, TERRAIN_ROAD, 299, 299, HEXSIDE_N, {0, 0});
    EXPECT_FALSE(r.edit.applied);
    EXPECT_EQ(r.edit.refusal.title, "Line Too Long");
    // The refusal comes before the snapshot, so a line that is too long does not use up the
    // player's undo step.
    EXPECT_EQ(w.undo_available, 0);
    EXPECT_EQ(w.unsaved_changes, 0);
    // The longest line that fits is drawn whole.
    const int d = get_hex_distance(0, 0, 299, 200);
    // Guards the example itself: if the limit shrank, this endpoint would no longer test a line
    // that fits.
    ASSERT_LE(d, HEX_LINE_MAX_DISTANCE);
    ASSERT_TRUE(draw(DRAW_LINE, TERRAIN_ROAD, 299, 200, HEXSIDE_N, {0, 0}).edit.applied);
    int count = 0;
    for (const hex_cell& c : w.map_hexes)
        count += c.terrain(TERRAIN_ROAD) != 0;
    EXPECT_EQ(count, d + 1);
    // A line from no hex: nothing painted, nothing marked.
    const int unsaved = w.unsaved_changes;
    // The long line above took a snapshot and marked the scenario. Clearing the one and
    // remembering the other makes a stray change by the next command visible.
    w.undo_available = 0;
    EXPECT_FALSE(draw(DRAW_LINE, TERRAIN_RAIL, 5, 5, HEXSIDE_N, {300, 300}).edit.applied);
    EXPECT_EQ(w.undo_available, 0);
    EXPECT_EQ(w.unsaved_changes, unsaved);
    // The end hex is valid, yet it must not be painted when the line has no valid beginning.
    EXPECT_EQ(at(5, 5).terrain(TERRAIN_RAIL), 0);
}

TEST_F(TilePaintingTest, TheEraserAndTheBorderSides)
{
    hex_cell& h = at(4, 4);
    h.interdiction = 9;
    h.set_terrain(TERRAIN_FOREST, HEXSIDE_N);
    h.set_terrain(TERRAIN_RIVER, TERRAIN_WHOLE_HEX);
    h.flags = HEX_MUDDY | HEX_AIRFIELD;
    draw(DRAW_ERASE, TERRAIN_FOREST, 4, 4);
    draw(DRAW_ERASE, TILE_MUDDY, 4, 4);
    draw(DRAW_ERASE, TILE_OPEN, 4, 4);
    draw(DRAW_ERASE, 36, 4, 4);  // no tile: nothing
    EXPECT_EQ(h.terrain(TERRAIN_FOREST), 0);
    // The river and the airfield were never named by an erase command, so they show that the
    // eraser for open ground does not empty the hex.
    EXPECT_EQ(h.terrain(TERRAIN_RIVER), TERRAIN_WHOLE_HEX);
    EXPECT_EQ(h.flags, HEX_AIRFIELD);
    EXPECT_EQ(h.interdiction, 0);
    // A border side is set when clear and cleared when set; no other side moves.
    draw(DRAW_BORDER, 0, 4, 4, HEXSIDE_SE);
    draw(DRAW_BORDER, 0, 4, 4, HEXSIDE_N);
    EXPECT_EQ(h.border_sides, HEXSIDE_SE | HEXSIDE_N);
    draw(DRAW_BORDER, 0, 4, 4, HEXSIDE_SE);
    EXPECT_EQ(h.border_sides, HEXSIDE_N);
    // A side that is no single hexside is refused.
    EXPECT_FALSE(draw(DRAW_BORDER, 0, 4, 4, HEXSIDE_N | HEXSIDE_S).edit.applied);
    // Side 0 is refused for a point as well, just as two sides at once are for a border.
    EXPECT_FALSE(draw(DRAW_POINT, 0, 4, 4, 0).edit.applied);
}

TEST_F(TilePaintingTest, OnlyAnAppliedCommandTakesTheSnapshotAndMarksTheScenario)
{
    EXPECT_EQ(w.unsaved_changes, 0);
    EXPECT_FALSE(draw(DRAW_POINT, TERRAIN_ROAD, 30, 5).edit.applied);  // off the map
    EXPECT_FALSE(draw(DRAW_PLACE_NAME, TERRAIN_ROAD, 5, 5).edit.applied);
    EXPECT_FALSE(draw(12, TERRAIN_ROAD, 5, 5).edit.applied);
    // A refused command must leave the undo state alone, or the user would lose the step that
    // could still be taken back.
    EXPECT_EQ(w.undo_available, 0);
    EXPECT_EQ(w.unsaved_changes, 0);
    draw(DRAW_POINT, TERRAIN_ROAD, 5, 5);
    draw(DRAW_POINT, TERRAIN_FOREST, 6, 6);
    EXPECT_EQ(w.undo_available, 1);
    EXPECT_EQ(w.unsaved_changes, 1);
    // Undo takes back the last step only; the scenario stays changed.
    undo_last_action(w, 0);
    EXPECT_EQ(at(6, 6).terrain(TERRAIN_FOREST), 0);
    // The second draw replaced the snapshot of the first, so one undo returns to the state with
    // the road already painted.
    EXPECT_EQ(at(5, 5).terrain(TERRAIN_ROAD), TERRAIN_WHOLE_HEX);
    EXPECT_EQ(w.unsaved_changes, 1);
}

}  // namespace
