/*
 * Carries out one drawing request on the map and reports which hexes need redrawing. draw_on_map
 * passes two steps to run_editor_command: check_draw, which sees a const world and accepts or
 * refuses, and a change step that picks the routine for the mode. The drawing routines rely on
 * that check and do not repeat it for the target hex. Within a stroke the tiles are painted before
 * the feature masks are updated, so no mask is worked out from a half-painted shape.
 */
#include "editor/tile_painting.h"

#include <algorithm>

#include "world/map.h"
#include "world/painting.h"

// Returns a known tile unchanged and turns anything else into TILE_OPEN. Comparing the result with
// the input therefore doubles as a validity test, which check_draw and mark_fill_region use.
int painter_tile(int tile)
{
    if ((tile >= 0 && tile <= TERRAIN_BROKEN_RAIL) || (tile >= TILE_ANCHORAGE && tile <= TILE_SNOWY))
        return tile;
    return TILE_OPEN;
}

void paint_tile(World& w, int x, int y, int tile) { apply_hex_tile(w, x, y, tile); }

// Each group of tiles is stored differently: tile 0 as the interdiction value, terrain as a byte
// per kind, and the last group as one flag bit each. For TILE_ANCHORAGE + 2 the mask is ~4, which
// clears bit 2 and keeps the others. Other tiles change nothing.
void erase_tile(World& w, int x, int y, int tile)
{
    hex_cell* c = cell_at(w, x, y);
    if (!c)
        return;
    if (tile == 0)
        c->interdiction = 0;
    else if (tile >= 1 && tile <= TERRAIN_BROKEN_RAIL)
        c->set_terrain(tile, 0);
    else if (tile >= TILE_ANCHORAGE && tile <= TILE_SNOWY)
        c->flags &= uint8_t(~(1u << (tile - TILE_ANCHORAGE)));
}

// TERRAIN_WHOLE_HEX is a marker and not a set of sides, so it is replaced by the clicked side
// alone. Otherwise the side's bit is flipped; removing the last side leaves 0, the same as no
// terrain.
uint8_t toggle_hexside(uint8_t byte, int side)
{
    if (byte == TERRAIN_WHOLE_HEX)
        return uint8_t(side);
    if (byte & side)
        return uint8_t(byte & ~side);
    return uint8_t(byte | side);
}

// A hex that already holds the tile stops the fill. The tile groups match those of erase_tile, and
// the two must change together.
int is_fill_fence(const hex_cell& c, int tile)
{
    if (tile == 0)
        return c.interdiction != 0;
    if (tile >= 1 && tile <= TERRAIN_BROKEN_RAIL)
        return c.terrain(tile) != 0;
    if (tile >= TILE_ANCHORAGE && tile <= TILE_SNOWY)
        return (c.flags >> (tile - TILE_ANCHORAGE)) & 1;
    return 0;
}

std::vector<uint8_t> mark_fill_region(const World& w, int x, int y, int tile)
{
    std::vector<uint8_t> marks(MAP_CELLS, 0);
    if (!cell_at(w, x, y) || painter_tile(tile) != tile)
        return marks;
    // Breadth first from the start hex, which is marked whatever it holds.
    std::vector<int> queue;
    queue.reserve(1024);
    marks[hex_index(x, y)] = 1;
    queue.push_back(hex_index(x, y));
    // The queue grows during the walk, so it is read by index; push_back could invalidate an
    // iterator. A hex is marked when it is queued, so it enters once and the loop ends.
    for (size_t head = 0; head < queue.size(); ++head) {
        const int cx = queue[head] / MAP_SIZE, cy = queue[head] % MAP_SIZE;
        for (const hex_pos n : get_hex_neighbours(cx, cy)) {
            const hex_cell* c = cell_at(w, n.x, n.y);
            if (!c)
                continue;
            const int i = hex_index(n.x, n.y);
            if (marks[i] || is_fill_fence(*c, tile))
                continue;
            marks[i] = 1;
            queue.push_back(i);
        }
    }
    return marks;
}

namespace {

bool is_side(int side)
{
    return side == HEXSIDE_N || side == HEXSIDE_NE || side == HEXSIDE_SE || side == HEXSIDE_S || side == HEXSIDE_SW ||
           side == HEXSIDE_NW;
}

// The on-map hexes of columns x-r..x+r and rows y-r..y+r.
void add_block(const World& w, std::vector<hex_pos>& out, int x, int y, int r)
{
    // Calls for nearby hexes add the same hex several times; draw_on_map removes the duplicates.
    for (int cx = x - r; cx <= x + r; ++cx)
        for (int cy = y - r; cy <= y + r; ++cy)
            if (cell_at(w, cx, cy))
                out.push_back({cx, cy});
}

EditResult check_draw(const World& w, const DrawRequest& r)
{
    if (!cell_at(w, r.x, r.y))
        return edit_refused();
    // Point and border need a valid side because they toggle one. Fill refuses an unknown tile,
    // which would otherwise flood the region as TILE_OPEN, while erase accepts any value because
    // erase_tile ignores the ones it does not know.
    switch (r.mode) {
    case DRAW_POINT:
    case DRAW_BORDER: return is_side(r.side) ? edit_allowed() : edit_refused();
    case DRAW_LINE:
        if (!cell_at(w, r.from_x, r.from_y))
            return edit_refused();
        if (get_hex_distance(r.from_x, r.from_y, r.x, r.y) > HEX_LINE_MAX_DISTANCE)
            return edit_refused("Line Too Long", "A line can run|427 hexes at|most.");
        return edit_allowed();
    case DRAW_FILL:
        return painter_tile(r.tile) == r.tile ? edit_allowed() : edit_refused();
    case DRAW_BLOB:
    case DRAW_ERASE: return edit_allowed();
    default: return edit_refused();
    }
}

void draw_point(World& w, const DrawRequest& r, int t, DrawResult& out)
{
    hex_cell& c = *cell_at(w, r.x, r.y);
    const bool edge = t == TERRAIN_ESCARPMENT || t == TERRAIN_MAJOR_ESCARPMENT;
    // The first click with an ordinary terrain lays the tile and updates its masks; a further
    // click on a hex that has it toggles the clicked side. Open and water tiles are laid anew each
    // time, and escarpments toggle a side from the first click.
    const bool repaint = t == TILE_OPEN || t == TERRAIN_SHALLOW_WATER || t == TERRAIN_DEEP_WATER || c.terrain(t) == 0;
    if (t >= TILE_ANCHORAGE) {
        paint_tile(w, r.x, r.y, t);
    } else if (edge || !repaint) {
        c.set_terrain(t, toggle_hexside(c.terrain(t), r.side));
    } else {
        paint_tile(w, r.x, r.y, t);
        update_hex_feature_masks(w, r.x, r.y, t);
    }
    add_block(w, out.redraw, r.x, r.y, 1);
}

void draw_blob(World& w, const DrawRequest& r, int t, DrawResult& out)
{
    paint_tile(w, r.x, r.y, t);
    for (const hex_pos n : get_hex_neighbours(r.x, r.y))
        if (cell_at(w, n.x, n.y))
            paint_tile(w, n.x, n.y, t);
    // The painted hexes lie within distance 1 of the centre, and the masks are refreshed out to
    // distance 2, so the ring around the blob is brought up to date as well.
    if (t < 35)
        for (int cx = r.x - 2; cx <= r.x + 2; ++cx)
            for (int cy = r.y - 2; cy <= r.y + 2; ++cy)
                if (cell_at(w, cx, cy) && get_hex_distance(cx, cy, r.x, r.y) < 3)
                    update_hex_feature_masks(w, cx, cy, t);
    add_block(w, out.redraw, r.x, r.y, 2);
}

void draw_line(World& w, const DrawRequest& r, int t, DrawResult& out)
{
    const std::vector<hex_pos> line = get_hex_line_points(w, r.from_x, r.from_y, r.x, r.y);
    for (const hex_pos p : line)
        paint_tile(w, p.x, p.y, t);
    if (t < 35)
        for (const hex_pos p : line)
            update_hex_feature_masks(w, p.x, p.y, t);
    for (const hex_pos p : line)
        add_block(w, out.redraw, p.x, p.y, 1);
}

void draw_fill(World& w, const DrawRequest& r, int t)
{
    std::vector<uint8_t> marks = mark_fill_region(w, r.x, r.y, t);
    std::vector<hex_pos> painted;
    for (int x = 0; x <= w.map_max_x; ++x)
        for (int y = 0; y <= w.map_max_y; ++y) {
            const int i = hex_index(x, y);
            // The start hex is marked even if it already holds the tile; the second test leaves it
            // untouched.
            if (!marks[i] || is_fill_fence(w.map_hexes[i], t))
                continue;
            paint_tile(w, x, y, t);
            // Painted hexes are remembered because they now count as fences themselves, so the
            // test above could not find them again for the mask pass.
            painted.push_back({x, y});
        }
    if (t < 35)
        for (const hex_pos p : painted)
            update_hex_feature_masks(w, p.x, p.y, t);
}

}  // namespace

DrawResult draw_on_map(World& w, const DrawRequest& r)
{
    DrawResult out;
    out.edit = run_editor_command(
        w, [&](const World& v) { return check_draw(v, r); },
        [&](World& v) {
            const int t = painter_tile(r.tile);
            switch (r.mode) {
            case DRAW_POINT: draw_point(v, r, t, out); break;
            case DRAW_BLOB: draw_blob(v, r, t, out); break;
            case DRAW_LINE: draw_line(v, r, t, out); break;
            case DRAW_FILL:
                draw_fill(v, r, t);
                out.whole_map = true;
                break;
            case DRAW_ERASE:
                // Erasing takes the tile as requested; the mapped t would turn an unknown tile
                // into TILE_OPEN.
                erase_tile(v, r.x, r.y, r.tile);
                if (r.tile >= 0 && r.tile < 35)
                    update_hex_feature_masks(v, r.x, r.y, r.tile);
                add_block(v, out.redraw, r.x, r.y, 1);
                break;
            case DRAW_BORDER: {
                hex_cell& c = *cell_at(v, r.x, r.y);
                // Exclusive or flips the one side, so a second click restores the border.
                c.border_sides = uint8_t(c.border_sides ^ r.side);
                out.redraw.push_back({r.x, r.y});
                break;
            }
            default: break;
            }
        });
    // unique drops only adjacent equals, so the hexes are first sorted by map index.
    std::sort(out.redraw.begin(), out.redraw.end(),
              [](hex_pos a, hex_pos b) { return hex_index(a.x, a.y) < hex_index(b.x, b.y); });
    out.redraw.erase(std::unique(out.redraw.begin(), out.redraw.end()), out.redraw.end());
    return out;
}
