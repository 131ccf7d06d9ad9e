/*
 * Converts between hex coordinates, distances, lines, directions and pixels, and keeps the map
 * size and selected hex. Even columns sit half a hex lower than odd ones, hence the tests of
 * column parity. A hex line goes into a route table that ends at an x of NO_LOCATION; the overload
 * without a table writes the one in the world, so each such line replaces the last.
 */
#include "world/geometry.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "world/helpers.h"
#include "world/map.h"
#include "world/services.h"

std::array<hex_pos, 6> get_hex_neighbours(int x, int y)
{
    if (x & 1)
        return {{{x - 1, y - 1}, {x - 1, y}, {x, y - 1}, {x, y + 1}, {x + 1, y - 1}, {x + 1, y}}};
    return {{{x - 1, y}, {x - 1, y + 1}, {x, y - 1}, {x, y + 1}, {x + 1, y}, {x + 1, y + 1}}};
}

// The branch away from the edges must keep the scan order of get_hex_neighbours, as it writes the
// same six hexes directly. Entries of out past the returned count are not written.
int get_hex_neighbours_on_map(const World& w, int x, int y, hex_pos (&out)[6])
{
    // Away from the map's edges every neighbour is on the map.
    if (x >= 1 && y >= 1 && x < w.map_max_x && y < w.map_max_y && x + 1 < MAP_SIZE && y + 1 < MAP_SIZE) {
        const int low = (x & 1) ? y - 1 : y;
        out[0] = {x - 1, low};
        out[1] = {x - 1, low + 1};
        out[2] = {x, y - 1};
        out[3] = {x, y + 1};
        out[4] = {x + 1, low};
        out[5] = {x + 1, low + 1};
        return 6;
    }
    int n = 0;
    for (hex_pos p : get_hex_neighbours(x, y))
        if (cell_at(w, p.x, p.y))
            out[n++] = p;
    return n;
}

hex_pos get_adjacent_hex(int x, int y, int compass)
{
    bool odd = x & 1;
    switch (compass) {
    case COMPASS_N: return {x, y - 1};
    case COMPASS_S: return {x, y + 1};
    case COMPASS_NE: return {x + 1, odd ? y - 1 : y};
    case COMPASS_SE: return {x + 1, odd ? y : y + 1};
    case COMPASS_SW: return {x - 1, odd ? y : y + 1};
    case COMPASS_NW: return {x - 1, odd ? y - 1 : y};
    default: return {NO_LOCATION, NO_LOCATION};
    }
}

int get_hexside_of_direction(int compass)
{
    switch (compass) {
    case COMPASS_NE: return HEXSIDE_NE;
    case COMPASS_SE: return HEXSIDE_SE;
    case COMPASS_S: return HEXSIDE_S;
    case COMPASS_SW: return HEXSIDE_SW;
    case COMPASS_NW: return HEXSIDE_NW;
    default: return HEXSIDE_N;
    }
}

int get_direction_of_hexside(int side)
{
    switch (side) {
    case HEXSIDE_N: return COMPASS_N;
    case HEXSIDE_NE: return COMPASS_NE;
    case HEXSIDE_SE: return COMPASS_SE;
    case HEXSIDE_S: return COMPASS_S;
    case HEXSIDE_SW: return COMPASS_SW;
    case HEXSIDE_NW: return COMPASS_NW;
    default: return COMPASS_NONE;
    }
}

// Adds the extra distance of both end hexes: 3 apart with extras of 1 and 2 gives 6. An end
// without a cell adds nothing, and the same hex gives 0 whatever its extra.
int get_effective_distance(const World& w, int x1, int y1, int x2, int y2)
{
    if (x1 == x2 && y1 == y2)
        return 0;
    int d = get_hex_distance(x1, y1, x2, y2);
    if (const hex_cell* c = cell_at(w, x1, y1))
        d += c->extra_distance;
    if (const hex_cell* c = cell_at(w, x2, y2))
        d += c->extra_distance;
    return d;
}

namespace {

// Rows per column in units of 1/500, cut to an integer: (2, 3) to (6, 5) gives -1000 / -4 = 250.
// The fixed 999 avoids dividing by zero within one column.
int line_slope(int x, int y, int bx, int by) { return x == bx ? 999 : (y - by) * 500 / (x - bx); }

}  // namespace

void compute_hex_line(World& w, int x1, int y1, int x2, int y2)
{
    compute_hex_line(w, x1, y1, x2, y2, w.route, w.route_owner);
}

void compute_hex_line(const World& w, int x1, int y1, int x2, int y2, route_step* route, route_claim& owner)
{
    // The line's writer is recorded with it.
    owner = {route_writer::hex_line, NO_UNIT, x2, y2};
    // The start, closed by NO_LOCATION, is written before the checks so that the early returns
    // below leave a readable one-point route.
    route[0].x = x1;
    route[0].y = y1;
    route[1].x = NO_LOCATION;
    if (!cell_at(w, x1, y1) || !cell_at(w, x2, y2))
        return;

    // Searching from the smaller y makes a line between different rows pass through the same hexes
    // both ways; the points are swapped back at the end.
    bool reversed = y1 > y2;
    int ax = reversed ? x2 : x1, ay = reversed ? y2 : y1;
    int bx = reversed ? x1 : x2, by = reversed ? y1 : y2;
    int d = get_hex_distance(ax, ay, bx, by);
    // A longer line would run past the route table: keep the degenerate one.
    if (d > HEX_LINE_MAX_DISTANCE)
        return;
    int s = line_slope(ax, ay, bx, by);
    int first_column = ax < bx ? 0 : -1;

    route[0].x = ax;
    route[0].y = ay;
    route[d].x = bx;
    route[d].y = by;
    route[d + 1].x = NO_LOCATION;

    int c = ax, r = ay;
    // A greedy walk: m is the distance left from (c, r), and a step must reach an adjacent hex
    // nearer than that. It scans the current column and the one on the side first_column picks.
    for (int k = 1; k <= d - 1; ++k) {
        int m = d - k + 1;
        bool found = false;
        hex_pos choice{c, r};
        bool done = false;
        for (int cx = c + first_column; cx <= c + first_column + 1 && !done; ++cx) {
            for (int ry = r - 1; ry <= r + 1 && !done; ++ry) {
                if (get_hex_distance(c, r, cx, ry) != 1)
                    continue;
                if (get_hex_distance(cx, ry, bx, by) >= m)
                    continue;
                if (!found) {
                    choice = {cx, ry};
                    found = true;
                    continue;
                }
                // Of two hexes that both get nearer, the one whose slope to the end is closer to
                // the whole line's wins; a tie keeps the first. From (2, 2) to (4, 2) the slopes
                // are 0 for (3, 2) and -500 for (3, 3) against 0, so (3, 2) stays.
                int first = std::abs(line_slope(choice.x, choice.y, bx, by) - s);
                int second = std::abs(line_slope(cx, ry, bx, by) - s);
                if (second < first)
                    choice = {cx, ry};
                done = true;
            }
        }
        route[k].x = choice.x;
        route[k].y = choice.y;
        c = choice.x;
        r = choice.y;
    }

    if (reversed) {
        for (int i = 0, j = d; i < j; ++i, --j) {
            std::swap(route[i].x, route[j].x);
            std::swap(route[i].y, route[j].y);
        }
    }
}

std::vector<hex_pos> get_hex_line_points(World& w, int x1, int y1, int x2, int y2)
{
    compute_hex_line(w, x1, y1, x2, y2);
    std::vector<hex_pos> points;
    for (int i = 0; i < ROUTE_CAPACITY && w.route[i].x != NO_LOCATION; ++i)
        points.push_back({w.route[i].x, w.route[i].y});
    return points;
}

int get_hex_direction(int tx, int ty, int fx, int fy)
{
    if (tx == fx && ty == fy)
        return COMPASS_N;
    int o = 0;
    if ((tx & 1) && !(fx & 1))
        o = -1;
    else if (!(tx & 1) && (fx & 1))
        o = 1;
    double a = std::atan2(double(o + 2 * (ty - fy)), double(2 * (fx - tx)));
    if (a < 0)
        a += 6.283185308;
    // Adds 15 degrees and divides by 60 to get a sector. From (2, 2) to (3, 2), o is -1, the angle
    // about 206.6 degrees, k is 3 and s is 1, which is NE. From 345 degrees up k is 6, which wraps
    // to SW as k 0 does.
    int k = int((a + 0.26179938783333334) * 0.9549296584266841);
    int s = 4 - k;
    if (s < 0)
        s += 6;
    static const int codes[6] = {COMPASS_N, COMPASS_NE, COMPASS_SE, COMPASS_S, COMPASS_SW, COMPASS_NW};
    return s >= 0 && s < 6 ? codes[s] : COMPASS_N;
}

namespace {

// c and r count from the view's origin, so an odd ox reverses the parity of c against the real
// column. The added row and ox_mod make up for that. With ox even and a pitch of 40, row 1 lies 20
// below the area's top in column 0 and 0 below it in column 1.
void screen_position(int c, int r, int ox, int& sx, int& sy)
{
    const ViewSettings& h = view_settings();
    int p = h.hex_row_pitch;
    if ((c & 1) && (ox & 1))
        r += 1;
    int ox_mod = ((ox % 2) + 2) % 2;
    sx = h.hex_column_pitch * c - h.hex_tile_overlap + h.map_area_rect[0];
    sy = h.map_area_rect[1] + (r - ox_mod - 1) * p + (((c + 1) % 2) * p) / 2;
}

}  // namespace

void get_hex_screen_position(int x, int y, int& sx, int& sy)
{
    const ViewSettings& h = view_settings();
    screen_position(x - h.view_origin[0], y - h.view_origin[1], h.view_origin[0], sx, sy);
}

void get_hex_screen_position_unscrolled(int x, int y, int& sx, int& sy)
{
    screen_position(x, y, view_settings().view_origin[0], sx, sy);
}

void set_map_size(World& w, int max_x, int max_y)
{
    w.map_max_x = clamp_int(max_x, 19, MAP_SIZE - 1);
    w.map_max_y = clamp_int(max_y, 19, MAP_SIZE - 1);
    // A view larger than the map has nothing to scroll.
    ViewSettings& h = view_settings();
    // Uses the clamped size, so it must follow the clamping: a last column of 30 with 12 visible
    // gives 18.
    h.scroll_limit_x = max_int(0, w.map_max_x - h.visible_columns);
    h.scroll_limit_y = max_int(0, w.map_max_y - h.visible_rows);
}

// The new hex is stored before any notification goes out, and also when redraw is 0. An end off
// the map gets no RedrawHex, but SelectedHexMoved is still sent.
void set_selected_hex(World& w, int x, int y, int redraw)
{
    int old_x = w.selected_hex[0], old_y = w.selected_hex[1];
    w.selected_hex[0] = x;
    w.selected_hex[1] = y;
    if (!redraw || (old_x == x && old_y == y))
        return;
    if (cell_at(w, old_x, old_y))
        notify(RedrawHex{old_x, old_y, 0, 0});
    if (cell_at(w, x, y))
        notify(RedrawHex{x, y, 0, 0});
    notify(SelectedHexMoved{old_x, old_y, x, y});
}
