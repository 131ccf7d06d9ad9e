/*
 * Checks geometry on a hex map of staggered columns, where even columns sit half a hex lower than
 * odd ones, and the scroll limits and redraw notices tied to it. Plain coordinate functions are
 * called directly; those that take the fixture's w depend on its map limits, so tests that use
 * them set the limits first. The checks build on one another: neighbour lists feed a breadth-first
 * search that confirms the distance formula, and that distance then says how long a line in
 * w.route must be.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <random>
#include <vector>

#include "world/geometry.h"
#include "world/map.h"
#include "world/services.h"
#include "world_fixture.h"

using GeometryTest = WorldTest;

TEST_F(GeometryTest, NeighboursInScanOrder)
{
    using P = hex_pos;
    auto even = get_hex_neighbours(10, 10);
    // In an even column the side neighbours lie in rows y and y + 1, in an odd one in y - 1 and y.
    // The list runs by rising x, then rising y, and that order is part of what is compared.
    std::array<P, 6> even_expected{{{9, 10}, {9, 11}, {10, 9}, {10, 11}, {11, 10}, {11, 11}}};
    EXPECT_EQ(even, even_expected);
    auto odd = get_hex_neighbours(11, 10);
    std::array<P, 6> odd_expected{{{10, 9}, {10, 10}, {11, 9}, {11, 11}, {12, 9}, {12, 10}}};
    EXPECT_EQ(odd, odd_expected);

    // Compass neighbours agree with the scan list and the hexside bits.
    for (int x : {10, 11}) {
        int sides = 0;
        for (int dir : {COMPASS_N, COMPASS_NE, COMPASS_SE, COMPASS_S, COMPASS_SW, COMPASS_NW}) {
            hex_pos p = get_adjacent_hex(x, 10, dir);
            EXPECT_EQ(get_hex_distance(x, 10, p.x, p.y), 1);
            // The target comes first and the hex looked from second, so this asks for the way from
            // (x, 10) to p and must give back dir.
            EXPECT_EQ(get_hex_direction(p.x, p.y, x, 10), dir);
            EXPECT_EQ(get_direction_of_hexside(get_hexside_of_direction(dir)), dir);
            sides |= get_hexside_of_direction(dir);
        }
        EXPECT_EQ(sides, HEXSIDE_ALL);
    }
    // No hexside faces due east in this layout, so there is no neighbour to return and NO_LOCATION
    // says so.
    EXPECT_EQ(get_adjacent_hex(5, 5, COMPASS_E).x, NO_LOCATION);

    w.map_max_x = w.map_max_y = 19;
    hex_pos out[6];
    EXPECT_EQ(get_hex_neighbours_on_map(w, 0, 0, out), 3);  // (0,-1) (1,0) (1,1) missing: -1 column and row
    EXPECT_EQ(out[0], (P{0, 1}));
    EXPECT_EQ(out[1], (P{1, 0}));
    EXPECT_EQ(out[2], (P{1, 1}));
    // Column 19 is odd, so its neighbours in column 20, (20,4) and (20,5), drop out and four of
    // six remain.
    EXPECT_EQ(get_hex_neighbours_on_map(w, 19, 5, out), 4);
}

TEST_F(GeometryTest, DistanceTable)
{
    // Each sideways step also shifts half a row. From (10,10) to (14,13), four columns cover two
    // of the three rows: 4 + 1 = 5. From (0,0) to (299,299), 299 columns cover 150 rows, since the
    // first step down from an even column already gains one: 299 + 149 = 448.
    const struct {
        int x1, y1, x2, y2, d;
    } cases[] = {
        {10, 10, 11, 10, 1}, {10, 10, 11, 11, 1}, {10, 10, 11, 9, 2}, {11, 10, 12, 9, 1},    {11, 10, 12, 11, 2},
        {10, 10, 14, 13, 5}, {10, 10, 14, 7, 5},  {3, 3, 3, 3, 0},    {0, 0, 299, 299, 448},
    };
    for (auto c : cases) {
        EXPECT_EQ(get_hex_distance(c.x1, c.y1, c.x2, c.y2), c.d) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        EXPECT_EQ(get_hex_distance(c.x2, c.y2, c.x1, c.y1), c.d);
    }
}

TEST_F(GeometryTest, DistanceMatchesBreadthFirstSearch)
{
    // BFS over a grid with wide margins, so that no shortest path is cut off.
    const int lo = -40, hi = 70, n = hi - lo + 1;
    for (int sx = 0; sx < 30; sx += 3) {
        for (int sy : {0, 7, 29}) {
            // -1 marks a hex not reached yet. The index shifts both coordinates by lo so that
            // negative ones fit: (0,0) lands at 40 * 111 + 40 = 4480.
            std::vector<int> dist(n * n, -1);
            std::deque<hex_pos> queue{{sx, sy}};
            dist[(sx - lo) * n + (sy - lo)] = 0;
            while (!queue.empty()) {
                hex_pos p = queue.front();
                queue.pop_front();
                for (hex_pos q : get_hex_neighbours(p.x, p.y)) {
                    // A hex with a distance was already reached by a path no longer than this one,
                    // so it is not queued again; this also lets the search end.
                    if (q.x < lo || q.x > hi || q.y < lo || q.y > hi || dist[(q.x - lo) * n + (q.y - lo)] >= 0)
                        continue;
                    dist[(q.x - lo) * n + (q.y - lo)] = dist[(p.x - lo) * n + (p.y - lo)] + 1;
                    queue.push_back(q);
                }
            }
            for (int x = 0; x < 30; ++x)
                for (int y = 0; y < 30; ++y) {
                    int d = get_hex_distance(sx, sy, x, y);
                    ASSERT_EQ(d, dist[(x - lo) * n + (y - lo)]) << sx << "," << sy << " -> " << x << "," << y;
                    ASSERT_EQ(d, get_hex_distance(x, y, sx, sy));
                }
        }
    }
}

TEST_F(GeometryTest, EffectiveDistance)
{
    w.map_max_x = w.map_max_y = 29;
    w.map_hexes[hex_index(5, 5)].extra_distance = 50;
    EXPECT_EQ(get_effective_distance(w, 5, 5, 5, 5), 0);
    w.map_hexes[hex_index(6, 6)].extra_distance = 3;
    w.map_hexes[hex_index(6, 7)].extra_distance = 4;
    // One step between the hexes plus the extra of both ends: 1 + 3 + 4 = 8. The same hex twice,
    // above, gives 0 in spite of its extra of 50.
    EXPECT_EQ(get_effective_distance(w, 6, 6, 6, 7), 8);
    // An end off the map adds no extra, which leaves the plain distance plus the 3 of (6,6).
    EXPECT_EQ(get_effective_distance(w, 6, 6, 999, 7), get_hex_distance(6, 6, 999, 7) + 3);
    EXPECT_EQ(get_effective_distance(w, 999, 999, 999, 999), 0);
}

TEST_F(GeometryTest, HexLineSpecCases)
{
    w.map_max_x = w.map_max_y = 29;
    compute_hex_line(w, 10, 10, 10, 14);
    for (int k = 0; k <= 4; ++k) {
        EXPECT_EQ(w.route[k].x, 10);
        EXPECT_EQ(w.route[k].y, 10 + k);
    }
    // Distance 4 fills entries 0 to 4, both ends included, and NO_LOCATION in the next one marks
    // where the route stops.
    EXPECT_EQ(w.route[5].x, NO_LOCATION);
    compute_hex_line(w, 10, 14, 10, 10);
    for (int k = 0; k <= 4; ++k)
        EXPECT_EQ(w.route[k].y, 14 - k);
    EXPECT_EQ(w.route[5].x, NO_LOCATION);

    // An end off the map leaves only the start.
    compute_hex_line(w, 3, 4, 30, 4);
    EXPECT_EQ(w.route[0].x, 3);
    EXPECT_EQ(w.route[0].y, 4);
    EXPECT_EQ(w.route[1].x, NO_LOCATION);
    compute_hex_line(w, 3, 3, 3, 3);
    EXPECT_EQ(w.route[0].x, 3);
    EXPECT_EQ(w.route[1].x, NO_LOCATION);
}

namespace {

// Checks the line that the last compute_hex_line call left in w.route. Entry d + 1 is read, so
// callers keep the distance within HEX_LINE_MAX_DISTANCE. A failed ASSERT returns from this
// function alone, so loops wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
void expect_valid_line(const World& w, int x1, int y1, int x2, int y2)
{
    int d = get_hex_distance(x1, y1, x2, y2);
    ASSERT_EQ(w.route[0].x, x1);
    ASSERT_EQ(w.route[0].y, y1);
    ASSERT_EQ(w.route[d].x, x2);
    ASSERT_EQ(w.route[d].y, y2);
    ASSERT_EQ(w.route[d + 1].x, NO_LOCATION);
    for (int k = 0; k <= d; ++k) {
        ASSERT_TRUE(cell_at(w, w.route[k].x, w.route[k].y)) << "step " << k << " off the map";
        if (k > 0) {
            ASSERT_EQ(get_hex_distance(w.route[k - 1].x, w.route[k - 1].y, w.route[k].x, w.route[k].y), 1);
        }
    }
}

}  // namespace

TEST_F(GeometryTest, HexLineEveryPairOfASmallMap)
{
    w.map_max_x = w.map_max_y = 19;
    for (int x1 = 0; x1 <= 19; ++x1)
        for (int y1 = 0; y1 <= 19; ++y1)
            for (int x2 = 0; x2 <= 19; ++x2)
                for (int y2 = 0; y2 <= 19; ++y2) {
                    compute_hex_line(w, x1, y1, x2, y2);
                    ASSERT_NO_FATAL_FAILURE(expect_valid_line(w, x1, y1, x2, y2))
                        << x1 << "," << y1 << " -> " << x2 << "," << y2;
                }
}

TEST_F(GeometryTest, HexLineRandomPairsAndTheRouteGuard)
{
    w.map_max_x = w.map_max_y = 299;
    // The fixed seed gives the same generator output on each run, so a failing pair can be
    // reproduced.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> coord(0, 299);
    for (int i = 0; i < 5000; ++i) {
        int x1 = coord(rng), y1 = coord(rng), x2 = coord(rng), y2 = coord(rng);
        if (get_hex_distance(x1, y1, x2, y2) > HEX_LINE_MAX_DISTANCE)
            continue;
        compute_hex_line(w, x1, y1, x2, y2);
        ASSERT_NO_FATAL_FAILURE(expect_valid_line(w, x1, y1, x2, y2));
    }
    // The longest line that fits fills the table exactly.
    int y2 = 0;
    // The distance stays at 299 up to row 150 and then grows by one per row, so it cannot jump
    // over the limit. The ASSERT below catches a limit under 299.
    while (get_hex_distance(0, 0, 299, y2) < HEX_LINE_MAX_DISTANCE)
        ++y2;
    ASSERT_EQ(get_hex_distance(0, 0, 299, y2), HEX_LINE_MAX_DISTANCE);
    compute_hex_line(w, 0, 0, 299, y2);
    expect_valid_line(w, 0, 0, 299, y2);
    EXPECT_EQ(w.route[ROUTE_CAPACITY - 1].x, NO_LOCATION);

    // A longer one is refused and writes nothing past the table.
    w.undo.current_unit = 0x5a5a5a5a;
    compute_hex_line(w, 0, 0, 299, 299);
    EXPECT_EQ(w.undo.current_unit, 0x5a5a5a5a);
    EXPECT_EQ(w.route[0].x, 0);
    EXPECT_EQ(w.route[0].y, 0);
    EXPECT_EQ(w.route[1].x, NO_LOCATION);
}

TEST_F(GeometryTest, Direction)
{
    // Target first, then the hex looked from. Ten columns away in the same row the answer is 1 to
    // the right but 5 to the left, so the two sides are not mirror images; a hex seen from itself
    // gives 0.
    const struct {
        int tx, ty, fx, fy, dir;
    } cases[] = {
        {10, 9, 10, 10, 0},  {11, 10, 10, 10, 1}, {11, 11, 10, 10, 3}, {10, 11, 10, 10, 4}, {9, 11, 10, 10, 5},
        {9, 10, 10, 10, 7},  {11, 9, 11, 10, 0},  {12, 9, 11, 10, 1},  {12, 10, 11, 10, 3}, {11, 11, 11, 10, 4},
        {10, 10, 11, 10, 5}, {10, 9, 11, 10, 7},  {10, 10, 10, 10, 0}, {10, 0, 10, 10, 0},  {10, 20, 10, 10, 4},
        {20, 10, 10, 10, 1}, {0, 10, 10, 10, 5},  {20, 4, 10, 10, 1},  {0, 4, 10, 10, 7},
    };
    for (auto c : cases)
        EXPECT_EQ(get_hex_direction(c.tx, c.ty, c.fx, c.fy), c.dir)
            << c.tx << "," << c.ty << " from " << c.fx << "," << c.fy;
    for (int dx = -30; dx <= 30; ++dx)
        for (int dy = -30; dy <= 30; ++dy) {
            int d = get_hex_direction(10 + dx, 40 + dy, 10, 40);
            // 2 and 6 are the gaps between the six hexside directions and must not come back for
            // any offset.
            ASSERT_TRUE(d == 0 || d == 1 || d == 3 || d == 4 || d == 5 || d == 7) << dx << "," << dy;
        }
}

TEST_F(GeometryTest, ScreenPosition)
{
    ViewSettings& h = view_settings();
    h.hex_column_pitch = 40;
    h.hex_row_pitch = 44;
    h.hex_tile_overlap = 11;
    h.map_area_rect[0] = 10;
    h.map_area_rect[1] = 20;
    // The expected x is 10 - 11 + 40 * (column - origin column): column 2 with origin 4 gives -1 -
    // 80 = -81. With origin (0,0), column 1 sits half a row pitch, 22, above column 0: -24 against
    // -2.
    const struct {
        int ox, oy, x, y, sx, sy;
    } cases[] = {
        {0, 0, 0, 0, -1, -2},  {0, 0, 1, 0, 39, -24},   {1, 0, 2, 0, 39, -24},  {1, 0, 1, 3, -1, 86},
        {4, 2, 2, 5, -81, 86}, {5, 2, 2, 5, -121, 108}, {-1, -1, 0, 0, 39, 20},
    };
    for (auto c : cases) {
        h.view_origin[0] = c.ox;
        h.view_origin[1] = c.oy;
        int sx = 0, sy = 0;
        get_hex_screen_position(c.x, c.y, sx, sy);
        EXPECT_EQ(sx, c.sx) << c.ox << "," << c.oy << " " << c.x << "," << c.y;
        EXPECT_EQ(sy, c.sy) << c.ox << "," << c.oy << " " << c.x << "," << c.y;
    }
    // Unscrolled: the hex's own column and row, with the origin's column parity still applied.
    const struct {
        int ox, oy, x, y, sx, sy;
    } unscrolled[] = {
        {0, 0, 1, 0, 39, -24}, {5, 2, 2, 5, 79, 174}, {5, 2, 3, 5, 119, 196}, {4, 7, 3, 5, 119, 196},
    };
    for (auto c : unscrolled) {
        h.view_origin[0] = c.ox;
        h.view_origin[1] = c.oy;
        int sx = 0, sy = 0;
        get_hex_screen_position_unscrolled(c.x, c.y, sx, sy);
        EXPECT_EQ(sx, c.sx) << c.ox << "," << c.oy << " " << c.x << "," << c.y;
        EXPECT_EQ(sy, c.sy) << c.ox << "," << c.oy << " " << c.x << "," << c.y;
    }
    h.view_origin[0] = 0;
    h.view_origin[1] = 0;
}

TEST_F(GeometryTest, MapSizeClampsAndScrollLimitsStayPositive)
{
    view_settings().visible_columns = 28;
    view_settings().visible_rows = 19;
    // The arguments are the highest column and row, held to 19..299. The scroll limit is the
    // result minus the visible count: 299 - 19 = 280, while 19 - 28 would be negative and becomes
    // 0.
    set_map_size(w, 5, 400);
    EXPECT_EQ(w.map_max_x, 19);
    EXPECT_EQ(w.map_max_y, 299);
    EXPECT_EQ(view_settings().scroll_limit_x, 0);  // the view is wider than the map
    EXPECT_EQ(view_settings().scroll_limit_y, 280);
    set_map_size(w, 100, -7);
    EXPECT_EQ(w.map_max_x, 100);
    EXPECT_EQ(w.map_max_y, 19);
    EXPECT_EQ(view_settings().scroll_limit_x, 72);
    EXPECT_EQ(view_settings().scroll_limit_y, 0);
}

TEST_F(GeometryTest, SelectedHexRedraws)
{
    w.map_max_x = w.map_max_y = 29;
    w.selected_hex[0] = NO_LOCATION;
    // A last argument of 0 stores the selection silently. The next call shows that it was stored,
    // as the same hex with 1 counts as unchanged.
    set_selected_hex(w, 4, 5, 0);
    EXPECT_TRUE(svc.notes.empty());
    set_selected_hex(w, 4, 5, 1);  // unchanged
    EXPECT_TRUE(svc.notes.empty());
    set_selected_hex(w, 6, 7, 1);
    // The vector comparison fixes the order too: old hex, new hex, then the move with both
    // positions.
    EXPECT_EQ(svc.notes,
              (std::vector<Notification>{RedrawHex{4, 5, 0, 0}, RedrawHex{6, 7, 0, 0}, SelectedHexMoved{4, 5, 6, 7}}));
    EXPECT_EQ(w.selected_hex[0], 6);
    EXPECT_EQ(w.selected_hex[1], 7);

    // Off the map only the hex on it is redrawn; the view mode is the shell's business.
    svc.clear();
    view_settings().map_view_mode = 2;
    set_selected_hex(w, NO_LOCATION, NO_LOCATION, 1);
    EXPECT_EQ(svc.notes,
              (std::vector<Notification>{RedrawHex{6, 7, 0, 0}, SelectedHexMoved{6, 7, NO_LOCATION, NO_LOCATION}}));
}
