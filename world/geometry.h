// Hex geometry on the offset grid (even columns half a hex lower): neighbours,
// distances, the hex line, compass directions, screen positions, map size and
// the selection marker.
#pragma once

#include <array>
#include <vector>

#include "world/world.h"

enum : int {
    COMPASS_N = 0,
    COMPASS_NE = 1,
    COMPASS_E = 2,
    COMPASS_SE = 3,
    COMPASS_S = 4,
    COMPASS_SW = 5,
    COMPASS_W = 6,
    COMPASS_NW = 7,
    COMPASS_NONE = 8,
};

struct hex_pos {
    int x;
    int y;
    bool operator==(const hex_pos&) const = default;
};

// The six neighbours in scan order: columns x-1, x, x+1, rows ascending within
// a column. No bounds test.
std::array<hex_pos, 6> get_hex_neighbours(int x, int y);
// The neighbours inside the map bounds, in scan order; returns how many.
int get_hex_neighbours_on_map(const World& w, int x, int y, hex_pos (&out)[6]);

// The neighbour in a compass direction (0, 1, 3, 4, 5, 7); {999, 999} for any
// other code. No bounds test.
hex_pos get_adjacent_hex(int x, int y, int compass);
// Hexside bit (N 1 .. NW 32) of a compass code; N for the codes without a side.
int get_hexside_of_direction(int compass);
// Compass code of a single hexside bit; COMPASS_NONE for anything else.
int get_direction_of_hexside(int side);

// Inline: the planners ask it for every neighbour they weigh.
inline int get_hex_distance(int x1, int y1, int x2, int y2)
{
    const int dy = y1 > y2 ? y1 - y2 : y2 - y1;
    if (x1 == x2)
        return dy;
    const int dx = x1 > x2 ? x1 - x2 : x2 - x1;
    if (dx % 2 == 0)
        return dy > dx / 2 ? dx / 2 + dy : dx;
    const int h = (dx + 1) / 2;
    const bool odd = x1 & 1;
    if ((odd && y2 < y1) || (!odd && y1 < y2))
        return dy >= h ? (dx - 1) / 2 + dy : dx;
    return dy >= h ? h + dy : dx;
}
inline int is_hex_adjacent(int x1, int y1, int x2, int y2) { return get_hex_distance(x1, y1, x2, y2) == 1; }
int get_effective_distance(const World& w, int x1, int y1, int x2, int y2);

// Longest hex line that fits the route table (d + 2 entries).
inline constexpr int HEX_LINE_MAX_DISTANCE = ROUTE_CAPACITY - 2;
void compute_hex_line(World& w, int x1, int y1, int x2, int y2);
// The same into a table of ROUTE_CAPACITY entries and its claim.
void compute_hex_line(const World& w, int x1, int y1, int x2, int y2, route_step* route, route_claim& owner);
// The points of the hex line from (x1, y1) to (x2, y2), first point first (only
// the start for a line the route table cannot hold). Overwrites the shared route.
std::vector<hex_pos> get_hex_line_points(World& w, int x1, int y1, int x2, int y2);

// Compass code of (tx, ty) as seen from (fx, fy); 0 for the same hex.
int get_hex_direction(int tx, int ty, int fx, int fy);

void get_hex_screen_position(int x, int y, int& sx, int& sy);
void get_hex_screen_position_unscrolled(int x, int y, int& sx, int& sy);

void set_map_size(World& w, int max_x, int max_y);
void set_selected_hex(World& w, int x, int y, int redraw);
