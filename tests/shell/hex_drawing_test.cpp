/*
 * Tests how a map hex is drawn by painting made-up tile and counter sheets, drawing one hex onto a
 * white surface and reading single pixels back. HexDrawing gives each terrain layer its own colour
 * and starting column, so one pixel row tells the drawing order. HexUnits builds on it with sheets
 * whose pixels decode to their own position, so a drawn pixel tells which counter it came from.
 * White means that nothing was drawn. The sheets must be written before load_terrain_tiles runs,
 * and the view mode, world and settings must be set before the draw they are meant to affect.
 */
#include <gtest/gtest.h>

#include <map>

#include "map_drawing_fixture.h"
#include "shell/counters.h"
#include "shell/hex_drawing.h"
#include "shell/unit_icons.h"
#include "world/geometry.h"
#include "world/ownership.h"
#include "world/stacks.h"

using toolkit_test::coordinate_sheet;
using toolkit_test::pair_of;
using toolkit_test::source_of;

namespace {

class HexDrawing : public MapDrawTest {
protected:
    // Sheets in which chosen cells paint layer i's colour on the cell's columns i and beyond:
    // after a hex is drawn, column k shows the last layer drawn among layers 0..k, so
    // column k shows layer k exactly when the layers came in order.
    struct Layer {
        int tile;
        TileCell cell;
    };
    // Colours are distinct and stay clear of white, which stands for an unpainted pixel: layer 3
    // is 0x130303 and layer 25 is 0x291919.
    static uint32_t layer_colour(int i) { return 0x100000u + uint32_t(i) * 0x010101u; }
    void install_layers(const std::vector<Layer>& layers)
    {
        std::map<std::string, plat::Surface> sheets;
        for (size_t i = 0; i < layers.size(); ++i) {
            const Layer& l = layers[i];
            // Layers may share a tile, as tile 0 does five times in LayersComeInOrder. try_emplace
            // keeps the sheet already begun, so a later layer adds its cell instead of wiping the
            // earlier ones. A sheet holds 10 columns of 51 pixels and 8 rows of 44.
            auto [it, fresh] = sheets.try_emplace(terrain_sheet_name(l.tile, 0), 510, 352, 0xFFFFFF);
            for (int y = 0; y < 44; ++y)
                for (int x = int(i); x < 51; ++x)
                    it->second.at(l.cell.column * 51 + x, l.cell.row * 44 + y) = layer_colour(int(i));
        }
        // Written only once every layer is painted, because a sheet can collect cells from several
        // layers; the tiles are then loaded from the finished sheets.
        for (auto& [name, s] : sheets)
            write_sheet(name, s);
        load_terrain_tiles(d(), w);
    }
    // Draws the hex at the surface's origin and turns pixel row 22, half way down, back into layer
    // numbers by inverting layer_colour: 0x130303 less 0x100000, divided by 0x010101, is 3. A
    // column left white gives -1.
    std::vector<int> layer_row(int x, int y)
    {
        plat::Surface dc(51, 44, 0xFFFFFF);
        draw_hex(d(), w, dc, x, y, 0, 0);
        std::vector<int> seen;
        for (int k = 0; k < 51; ++k) {
            const uint32_t c = dc.at(k, 22);
            seen.push_back(c == 0xFFFFFF ? -1 : int((c - 0x100000u) / 0x010101u));
        }
        return seen;
    }
};

TEST_F(HexDrawing, CellRules)
{
    // With all six sides set (63) the cell depends on the hex position and lies in column 8 or 9.
    // The other values tried here, at or above 0x40 or a partial mask such as 5, land in the same
    // cells as the hexside rule.
    EXPECT_EQ(get_area_tile_cell(63, 0, 0), (TileCell{8, 0}));
    EXPECT_EQ(get_area_tile_cell(63, 3, 1), (TileCell{8, 7}));
    EXPECT_EQ(get_area_tile_cell(63, 1, 2), (TileCell{9, 1}));  // n = 9
    EXPECT_EQ(get_area_tile_cell(63, 7, 7), (TileCell{9, 7}));
    EXPECT_EQ(get_area_tile_cell(0x40, 2, 2), (TileCell{7, 7}));
    EXPECT_EQ(get_area_tile_cell(5, 2, 2), (TileCell{0, 4}));
    // A side mask m uses column (m - 1) / 8 and row (m - 1) % 8, so 63 gives 62, which is column
    // 7, row 6. Values above 64 are held at the last cell, {7, 7}.
    EXPECT_EQ(get_hexside_tile_cell(63), (TileCell{7, 6}));
    EXPECT_EQ(get_hexside_tile_cell(1), (TileCell{0, 0}));
    // Bytes from a file above the whole-hex value read no cell beyond column 7.
    EXPECT_EQ(get_hexside_tile_cell(200), (TileCell{7, 7}));
    EXPECT_EQ(get_area_tile_cell(255, 1, 1), (TileCell{7, 7}));

    // An isolated frozen hex; one with frozen neighbours all round; one at the edge.
    at(5, 5).conditions |= HEX_FROZEN;
    EXPECT_EQ(get_overlay_blend_cell(w, 8, 5, 5), (TileCell{7, 7}));
    for (const hex_pos& n : get_hex_neighbours(5, 5))
        at(n.x, n.y).conditions |= HEX_FROZEN;
    EXPECT_EQ(get_overlay_blend_cell(w, 8, 5, 5), get_area_tile_cell(63, 5, 5));
    // An odd column at the top: N, NE and NW lie off the map.
    EXPECT_EQ(get_overlay_blend_cell(w, 32, 11, 0), get_hexside_tile_cell(1 | 2 | 32));

    // A route (2,2) -> (2,3) -> (3,3): a bend, then the arrowhead pointing back.
    w.route[0] = {2, 2, 0};
    w.route[1] = {2, 3, 3};
    w.route[2] = {3, 3, 6};
    // The 999 entry ends the route, which makes step 2 the last one and gives it an arrowhead
    // rather than a bend.
    w.route[3] = {999, 999, 0};
    EXPECT_EQ(get_route_arrow_cell(w, 1), get_hexside_tile_cell(1 | 2));  // N back, NE on
    // Arrowheads sit in column 3 with the row numbering the side that points back: N is row 0 and
    // SW is row 4. Row 6 serves when no side leads back to the step before.
    EXPECT_EQ(get_route_arrow_cell(w, 2), (TileCell{3, 4}));              // back toward SW
    w.route[1] = {9, 9, 3};
    EXPECT_EQ(get_route_arrow_cell(w, 2), (TileCell{3, 6}));  // the step before is not adjacent
}

TEST_F(HexDrawing, ScreenPositionsByModeAndParity)
{
    struct Row {
        int mode, ox, x, y, sx, sy;
    };
    // In mode 0, columns are 40 pixels apart and an odd column sits 22 pixels higher: with origin
    // 0, column 0 is at (-11, -22) and column 1 at (29, -44). An odd origin column lifts
    // everything by another 22, so column 1 then lands at (-11, -66) and column 2 at (29, -44).
    const Row rows[] = {
        {0, 0, 0, 0, -11, -22}, {0, 0, 1, 0, 29, -44}, {0, 1, 1, 0, -11, -66}, {0, 1, 2, 0, 29, -44},
        {1, 0, 2, 1, 36, 12},   {1, 1, 2, 1, 15, 0},   {2, 0, 1, 2, 55, 42},   {3, 1, 3, 2, 72, 11},
    };
    for (const Row& r : rows) {
        set_view_metrics(d(), w, r.mode, 0);
        view_settings().view_origin[0] = r.ox;
        view_settings().view_origin[1] = 0;
        int sx = 0, sy = 0;
        hex_screen_position(r.x, r.y, sx, sy);
        EXPECT_EQ(sx, r.sx) << r.mode << " " << r.ox << " " << r.x << "," << r.y;
        EXPECT_EQ(sy, r.sy) << r.mode << " " << r.ox << " " << r.x << "," << r.y;
    }
}

TEST_F(HexDrawing, LayersComeInOrder)
{
    // The masks run from 1 to 13, with the two shores taking 10 and 12, so that every feature
    // reads a cell of its own. By the (m - 1) rule, mask 11 reads {1, 2}. Borders are offset by
    // two columns, so side mask 1 reads {2, 0}.
    hex_cell& c = at(6, 6);
    c.set_terrain(5, 1);
    c.set_terrain(12, 2);
    c.conditions |= HEX_FROZEN;
    c.flags |= HEX_MUDDY | HEX_SNOWY | HEX_PEAK | HEX_ANCHORAGE | HEX_AIRFIELD;
    c.set_terrain(27, 3);
    c.set_terrain(14, 4);
    c.set_terrain(18, 5);
    c.set_terrain(19, 6);
    c.border_sides = 1;
    c.set_terrain(30, 7);
    c.set_terrain(22, 8);
    c.set_terrain(10, 9);
    c.shore[0] = 10;
    c.set_terrain(11, 11);
    c.shore[1] = 12;
    c.set_terrain(31, 13);
    c.extra_distance = 2;
    c.visibility = HEX_IN_VIEW_F1 | HEX_UNITS_SEEN_F1;
    route_mark() = {6, 6, 1};
    w.route[0] = {6, 5, 0};
    w.route[1] = {6, 6, 254};
    w.route[2] = {999, 999, 0};
    w.selected_hex[0] = w.selected_hex[1] = 6;
    w.supply_points[0][0] = {6, 6, 0};
    set_hex_owner(w, 6, 6, 0);
    view_settings().grid_view = 1;
    view_settings().supply_view = 1;
    view_settings().movement_paths_view = 1;
    // The list order is the expected drawing order, bottom first. A new layer in draw_hex needs an
    // entry at its place here, which also shifts the starting column of everything after it.
    const std::vector<Layer> layers = {
        {0, get_area_tile_cell(63, 6, 6)},
        {5, {0, 0}},
        {12, {0, 1}},
        {TILE_FROZEN, {7, 7}},
        {TILE_MUD, {7, 7}},
        {TILE_SNOW, {7, 7}},
        {27, {0, 2}},
        {14, {0, 3}},
        {18, {0, 4}},
        {19, {0, 5}},
        {TILE_BORDERS, {2, 0}},
        {30, {0, 6}},
        {22, {0, 7}},
        {10, {1, 0}},
        {TILE_SHALLOW_SHORE, {1, 1}},
        {11, {1, 2}},
        {TILE_DEEP_SHORE, {1, 3}},
        {31, {1, 4}},
        {0, {0, 3}},
        {0, {0, 1}},
        {0, {0, 2}},
        {TILE_GRID, {0, 0}},
        {0, {1, 2}},
        {TILE_SELECTION, {0, 0}},
        {TILE_SUPPLY, {0, 0}},
        {TILE_ROUTE_ARROWS, {3, 0}},
    };
    install_layers(layers);
    std::vector<int> want;
    // Column k should show layer k up to the last layer, 25; from there on the top layer fills the
    // rest of the row.
    for (int i = 0; i < 51; ++i)
        want.push_back(std::min(i, int(layers.size()) - 1));
    EXPECT_EQ(layer_row(6, 6), want);

    // A destroyed bridge takes the road out and keeps the river.
    c.flags |= HEX_BRIDGE_DESTROYED;
    std::vector<int> without_road = want;
    // The road, tile 31, is layer 17. Without it, column 17 falls back to layer 16, the deep
    // shore, while columns 18 and beyond are covered by later layers and do not change.
    without_road[17] = 16;
    EXPECT_EQ(layer_row(6, 6), without_road);
    // The mark is not part of w, so it is put back to its default here by hand.
    route_mark() = {};
}

TEST_F(HexDrawing, PossessionNeverOnWaterInTheEditorOrInPlayback)
{
    plat::Surface flags(85, 475, 0x224466);
    // Both sheets get the same single colour, so the check holds whichever sheet, and whichever
    // flag on it, the drawing picks.
    d().small_flag_sheet = std::make_unique<plat::Surface>(flags);
    d().flag_sheet = std::make_unique<plat::Surface>(flags);
    view_settings().possession_view = 1;
    const auto drawn = [&](int x, int y) {
        plat::Surface dc(51, 44, 0xFFFFFF);
        draw_hex(d(), w, dc, x, y, 0, 0);
        return dc.at(25, 21) == 0x224466;
    };
    EXPECT_TRUE(drawn(4, 4));
    at(4, 4).set_terrain(10, 63);
    EXPECT_FALSE(drawn(4, 4));
    // Shows that this hex does carry a flag in the default mode, so the two later failures to draw
    // one come from the program mode alone.
    EXPECT_TRUE(drawn(5, 5));
    game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;
    EXPECT_FALSE(drawn(5, 5));
    game_settings().program_mode = PROGRAM_MODE_PLAYBACK;
    EXPECT_FALSE(drawn(5, 5));
}

class HexUnits : public HexDrawing {
protected:
    void SetUp() override
    {
        HexDrawing::SetUp();
        // 496 by 248 is 16 columns and 8 rows of 31-pixel counters. Every set gets the same sheet,
        // so the colour set in use does not affect the result.
        for (int k = 0; k < colour_set_count; ++k)
            d().large_icon_sets[size_t(k)] = pair_of(coordinate_sheet(496, 248));
        d().small_icon_sets[0] = pair_of(coordinate_sheet(272, 128));
        // Column 4 of the misc sheets (the stack marks) and the overstacking marks of column 1:
        // one colour per row.
        for (int mode : {0, 2}) {
            const ViewMetrics m = view_metrics_of(mode);
            plat::Surface misc(10 * m.tile_width, 8 * m.tile_height, 0xFFFFFF);
            for (int r = 0; r < 8; ++r) {
                plat::fill_rect(misc, plat::Rect::xywh(4 * m.tile_width, r * m.tile_height, m.tile_width, 4),
                                0x300000u + uint32_t(r));
                plat::fill_rect(misc, plat::Rect::xywh(1 * m.tile_width, r * m.tile_height, 4, 4),
                                0x310000u + uint32_t(r));
            }
            write_sheet(terrain_sheet_name(0, mode), misc);
        }
        // Loaded again because the misc sheets were rewritten just above.
        load_terrain_tiles(d(), w);
    }
    // Counter types 20.. in stack order from the top.
    void stack(int n, int x, int y)
    {
        // Added from the deepest up, since a new unit goes on top of its hex: unit 200 with type
        // 20 ends on top, and unit 200 + n - 1 at the bottom.
        for (int i = n - 1; i >= 0; --i)
            add_unit(200 + i, 20 + i, {{find_type([](uint32_t) { return true; }), 5}}, x, y);
    }
    // Where the counter of type t shows its bottom-right pixel, or (-1, -1).
    static plat::Point bottom_right_of(const plat::Surface& dc, int t, int size = 31)
    {
        // Type 20 is column 4, row 1 of the sheet, so its last pixel is (154, 61). The
        // bottom-right corner is searched for because counters higher in the stack lie up and to
        // the left, leaving that corner of the lower ones uncovered.
        const plat::Point want{31 * (t % 16) + size - 1, 31 * (t / 16) + size - 1};
        for (int y = 0; y < dc.h; ++y)
            for (int x = 0; x < dc.w; ++x)
                if (dc.at(x, y) != 0xFFFFFF && source_of(dc.at(x, y)) == want)
                    return {x, y};
        return {-1, -1};
    }
    // Calls draw_hex_units directly, so no terrain is painted and white still means that no
    // counter, mark or highlight reached the pixel.
    plat::Surface units_of(int x, int y)
    {
        plat::Surface dc(101, 60, 0xFFFFFF);
        draw_hex_units(d(), w, dc, x, y, 0, 0);
        return dc;
    }
};

TEST_F(HexUnits, LargeStacksShowFiveCountersTopUpLeft)
{
    stack(7, 3, 3);
    at(3, 3).visibility = HEX_UNITS_SEEN_F1 | HEX_IN_VIEW_F1;
    const plat::Surface dc = units_of(3, 3);
    // Five counters, a 1-pixel step; the bottom one at (10 + 1 + 1 + 30, 6 + 1 + 1 + 30).
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(bottom_right_of(dc, 20 + i), (plat::Point{42 - (4 - i), 38 - (4 - i)})) << i;
    EXPECT_EQ(bottom_right_of(dc, 25), (plat::Point{-1, -1}));
    EXPECT_EQ(bottom_right_of(dc, 26), (plat::Point{-1, -1}));

    // The hex is emptied first, or the two new units would join the seven already there. A stack
    // of two is spread by 4 pixels instead of 1: the lower corner is at (43, 39) and the upper at
    // (39, 35).
    clear_hex(3, 3);
    stack(2, 3, 3);
    const plat::Surface two = units_of(3, 3);
    EXPECT_EQ(bottom_right_of(two, 21), (plat::Point{43, 39}));
    EXPECT_EQ(bottom_right_of(two, 20), (plat::Point{39, 35}));
}

TEST_F(HexUnits, FogHidesAnEnemyStackButNotTheTerrain)
{
    stack(1, 8, 8);
    const int enemy = add_unit(2200, 30, {{find_type([](uint32_t) { return true; }), 5}}, 9, 9);
    (void)enemy;
    at(9, 9).visibility = 0;
    plat::Surface dc(51, 44, 0xFFFFFF);
    draw_hex(d(), w, dc, 9, 9, 0, 0);
    EXPECT_EQ(bottom_right_of(dc, 30), (plat::Point{-1, -1}));
    w.game_options[OPTION_FOG_OF_WAR] = 0;
    // Not seen, so the counters stay hidden in play; seen, they show.
    at(9, 9).visibility = HEX_UNITS_SEEN_F1;
    // Each case draws on a fresh surface, so a counter left from an earlier draw cannot satisfy
    // the check.
    plat::Surface seen(51, 44, 0xFFFFFF);
    draw_hex(d(), w, seen, 9, 9, 0, 0);
    EXPECT_NE(bottom_right_of(seen, 30), (plat::Point{-1, -1}));
    w.game_options[OPTION_FOG_OF_WAR] = 1;
    at(9, 9).visibility = 0;
    // Once the game is over the stack shows even with zero visibility, the value that hid it in
    // the first draw.
    w.game_over = 1;
    plat::Surface over(51, 44, 0xFFFFFF);
    draw_hex(d(), w, over, 9, 9, 0, 0);
    EXPECT_NE(bottom_right_of(over, 30), (plat::Point{-1, -1}));
}

TEST_F(HexUnits, ThreeDShowsTheTopFigureAndTheStackMark)
{
    set_view_metrics(d(), w, 2, 1);
    stack(4, 3, 3);
    at(3, 3).visibility = HEX_UNITS_SEEN_F1 | HEX_IN_VIEW_F1;
    d().icon_strips[0] = pair_of(coordinate_sheet(648, 100));
    // Every entry is the same, so the frame does not depend on which one the drawing looks up.
    for (auto& e : d().icon_frame_table[0])
        e = {10, 0, 10};
    const plat::Surface dc = units_of(3, 3);
    EXPECT_EQ(dc.at(0, 0), 0x300002u);  // the misc stack mark of four units, (4, 2)
    // The figure at the centre lifted by 8; the misc stack mark of four units (4, 2) elsewhere.
    const uint32_t figure = dc.at(50, 13);
    EXPECT_NE(figure, 0xFFFFFFu);
    // The figure's top lands on row 21 - 8 - 5 = 8, so surface row 13 must come from row 5 of the
    // strip.
    EXPECT_EQ(source_of(figure).y, 13 - (21 - 8 - 5));
}

TEST_F(HexUnits, FormationHighlightAndOverstacking)
{
    plat::Surface steel(51, 44, 0x223344);
    write_sheet("steel_cursor", steel);
    load_terrain_tiles(d(), w);
    stack(3, 4, 4);
    at(4, 4).visibility = HEX_UNITS_SEEN_F1;
    // Matching only the bottom unit proves that the highlight looks through the whole stack and
    // not just at the top counter.
    w.formations[0][7].units[0] = 202;  // the bottom unit
    w.current_formation = 7;
    EXPECT_EQ(units_of(4, 4).at(0, 22), 0x223344u);
    // Selecting the hex suppresses the formation highlight. The selection is then cleared with
    // 999, so that the next check fails to highlight only because formation 8 has no unit here.
    w.selected_hex[0] = w.selected_hex[1] = 4;
    EXPECT_EQ(units_of(4, 4).at(0, 22), 0xFFFFFFu);
    w.selected_hex[0] = 999;
    w.current_formation = 8;
    EXPECT_EQ(units_of(4, 4).at(0, 22), 0xFFFFFFu);

    // Overstacking rows 3..6 by density, through the rules' query.
    int density = 0;
    // density is captured by reference, so the loop below changes the answer without setting the
    // query again.
    hex_draw_queries().stacking_density = [&](World&, int, int, int unit, int low) {
        EXPECT_EQ(unit, NO_UNIT);
        EXPECT_EQ(low, 100);
        return density;
    };
    // Pairs of density and mark row, with -1 for no mark. They pin two exact borders: 100 is still
    // allowed while 101 is marked, and 399 gives row 5 while 400 gives row 6, which also serves
    // everything higher tried here.
    const int rows[][2] = {{100, -1}, {101, 3}, {250, 4}, {399, 5}, {400, 6}, {900, 6}};
    for (const auto& r : rows) {
        density = r[0];
        EXPECT_EQ(units_of(4, 4).at(0, 0), r[1] < 0 ? 0xFFFFFFu : 0x310000u + uint32_t(r[1])) << r[0];
    }
}

TEST_F(HexUnits, BrokenStackLinksNeverHangTheRedraw)
{
    damaged_on_purpose = true;
    stack(3, 4, 4);
    // The links now run 200, 201, 202 and back to 200, so a walk that waits for an end marker
    // would not stop. The walk must count each unit once, giving 3, and the top counter must still
    // be drawn.
    w.units[202].next_in_hex = 200;  // a cycle
    w.current_formation = 7;         // no unit matches: the highlight walk runs to its end
    at(4, 4).visibility = HEX_UNITS_SEEN_F1;
    const plat::Surface dc = units_of(4, 4);
    EXPECT_NE(bottom_right_of(dc, 20), (plat::Point{-1, -1}));
    EXPECT_EQ(walk_hex_stack(w, 4, 4).count, 3);
}

}  // namespace
