// The map editor's drawing on the world: the painter and the eraser by tile id, the hexside
// toggle rule, the fill region, and the draw modes as editor commands (each one undoable
// step through the editor's door).
#pragma once

#include <cstdint>
#include <vector>

#include "world/edit_door.h"
#include "world/geometry.h"

enum : int {
    DRAW_POINT = 5,
    DRAW_BLOB = 6,
    DRAW_LINE = 7,
    DRAW_FILL = 8,
    DRAW_ERASE = 9,
    DRAW_PLACE_NAME = 10,
    DRAW_BORDER = 11,
};

// The hex stored for a click over no hex.
inline constexpr int NO_CLICK_HEX = 300;

// The tile the painter applies: ids that cannot be picked (35..37, below 0, above 44) paint open.
int painter_tile(int tile);
// The tile's paint step on one on-map hex (no masks).
void paint_tile(World& w, int x, int y, int tile);
// Ids 0..34 clear their byte (0: the interdiction byte), 38..44 their flag; others nothing.
void erase_tile(World& w, int x, int y, int tile);
// A whole-hex byte becomes the one side; a set side goes; another side is added.
uint8_t toggle_hexside(uint8_t byte, int side);

// 1 when the hex carries what stops a fill with the tile: its terrain byte (any side), the
// interdiction byte for open, its flag for a feature tile.
int is_fill_fence(const hex_cell& c, int tile);
// The region a fill reaches from (x, y): every on-map hex connected to it through hexes
// without the fence, and (x, y) itself whatever it holds; 1 per marked hex at hex_index. All
// zero off the map and for a tile that is neither a terrain kind, open nor a feature.
std::vector<uint8_t> mark_fill_region(const World& w, int x, int y, int tile);

struct DrawRequest {
    int mode = DRAW_POINT;  // any draw mode but DRAW_PLACE_NAME
    int tile = 0;           // editor_tile
    int x = 0, y = 0;       // the clicked hex
    int side = HEXSIDE_N;   // the hexside under the mouse: point toggles and borders
    int from_x = 0, from_y = 0;  // previous_click_hex: where a line starts
};

struct DrawResult {
    EditResult edit;
    bool whole_map = false;       // the whole view is to be redrawn
    std::vector<hex_pos> redraw;  // else these on-map hexes
};

// One draw mode at one hex as one undoable step. Refused without a word off the map, for a
// mode it does not draw, for a side that is no single hexside, and for a line from no hex on
// the map; a line longer than the route table holds is refused with a box.
DrawResult draw_on_map(World& w, const DrawRequest& r);
