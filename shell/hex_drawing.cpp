/*
 * Paints map hexes by stacking cells cut from tile sheets in a fixed order, later layers covering
 * earlier ones. draw_map_area walks the visible hexes, in one pass for flat views and two for 3D
 * views, while draw_hex repaints a single hex with its units. Small rules turn a mask of hex sides
 * or a map position into a sheet cell, which HexPainter copies to the hex's screen position.
 * Program mode and view settings are shared state read afresh while drawing, and so is the route
 * mark, which must be set before a hex is drawn for its arrow to appear.
 */
#include "shell/hex_drawing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "rules/supply.h"
#include "shell/bitmaps.h"
#include "shell/buttons.h"
#include "shell/counters.h"
#include "shell/map_view_options.h"
#include "shell/terrain_tiles.h"
#include "shell/text.h"
#include "world/calendar.h"
#include "world/geometry.h"
#include "world/hex_weather.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/services.h"
#include "world/stacks.h"
#include "world/strength.h"

// One shared set of callbacks, built on first use. Either may stay unset: without effective_supply
// the supply number is 0 and not printed, and without stacking_density no density mark is drawn.
HexDrawQueries& hex_draw_queries()
{
    static HexDrawQueries queries;
    return queries;
}

RouteMark& route_mark()
{
    static RouteMark mark;
    return mark;
}

int route_mark_at(int x, int y)
{
    const RouteMark& m = route_mark();
    return m.x == x && m.y == y ? m.step : 0;
}

namespace {

// Sides N .. NW as rows 0..5 of the border and arrowhead cells; -1 for E, W and none.
int side_row_of_direction(int compass)
{
    switch (compass) {
    case COMPASS_N: return 0;
    case COMPASS_NE: return 1;
    case COMPASS_SE: return 2;
    case COMPASS_S: return 3;
    case COMPASS_SW: return 4;
    case COMPASS_NW: return 5;
    default: return -1;
    }
}

// The same pixels as blit_masked without an outline, in one pass: a full redraw makes
// several thousand of these.
void masked_cell(plat::Surface& dc, int x, int y, int w, int h, const CompositeBitmap& pair, int src_x, int src_y)
{
    if (!pair.bitmap || !pair.mask)
        return;
    const plat::Surface& b = *pair.bitmap;
    const plat::Mono& m = *pair.mask;
    // The request is cut to the sheet first and the target shifted by the same amount, so a cell
    // that overhangs the sheet loses pixels instead of sliding.
    const plat::Rect src = plat::intersect(plat::Rect::xywh(src_x, src_y, w, h), b.bounds());
    const plat::Rect dst = plat::intersect(
        plat::intersect(plat::Rect::xywh(x + src.left - src_x, y + src.top - src_y, src.width(), src.height()),
                        dc.clip),
        dc.bounds());
    if (src.empty() || dst.empty())
        return;
    // Offset from a target pixel to its source: with src_x 62 and x 100, ox is -38 and target
    // column 100 reads sheet column 62.
    const int ox = src_x - x, oy = src_y - y;
    for (int ty = dst.top; ty < dst.bottom; ++ty) {
        const size_t s_row = size_t(ty + oy) * size_t(b.w), d_row = size_t(ty) * size_t(dc.w);
        for (int tx = dst.left; tx < dst.right; ++tx) {
            const size_t si = s_row + size_t(tx + ox);
            // A set mask bit leaves the target pixel as it was. The mask is read at the bitmap's
            // own index, so both must have the same dimensions.
            if (!m.bit[si])
                dc.px[d_row + size_t(tx)] = b.px[si];
        }
    }
}

// Short-lived helper for one hex: it only refers to the display and surface, which must outlive
// it, and sx, sy is the tile's top left corner.
struct HexPainter {
    Display& d;
    plat::Surface& dc;
    int sx, sy;

    void cell(int tile_id, TileCell c) const
    {
        const int tw = d.hex_tile_width, th = d.hex_tile_height;
        masked_cell(dc, sx, sy, tw, th, get_terrain_tile(d, tile_id), c.column * tw, c.row * th);
    }
    void area(int tile_id, int value, int x, int y) const
    {
        // Value 0 means the layer is absent. Without this test the cell rule would clamp 0 to 1
        // and paint a side that is not there.
        if (value)
            cell(tile_id, get_area_tile_cell(value, x, y));
    }
    void hexside(int tile_id, int value) const
    {
        if (value)
            cell(tile_id, get_hexside_tile_cell(value));
    }
    void centred_text(int style, const std::string& text) const
    {
        // Characters count as 8 by 8 pixels, so "Obj 3" is taken as 40 pixels wide.
        draw_font_text(d, dc, style, text, sx + (d.hex_tile_width - 8 * int(text.size())) / 2,
                       sy + (d.hex_tile_height - 8) / 2);
    }
};

// Each force has two visibility bits, 1 and 4 for force 0, 2 and 8 for force 1; either one is
// enough.
bool seen_by(const hex_cell& c, int force) { return (c.visibility & (force == 0 ? 5 : 10)) != 0; }

bool in_game_or_playback()
{
    const int m = game_settings().program_mode;
    return m == PROGRAM_MODE_GAME || m == PROGRAM_MODE_PLAYBACK;
}

bool is_water_cell(const hex_cell& c) { return c.terrain(10) || c.terrain(11); }

// Integer division: colours 0 to 3 give row 0 and 4 to 7 give row 1.
int colour_row_of_force(const World& w, int force) { return w.microview_colour[force] / 4; }

void draw_supply_sources(const HexPainter& p, const World& w, int x, int y)
{
    const bool a = is_supply_point(w, x, y, 0), b = is_supply_point(w, x, y, 1);
    // Row 2 is the shared cell for a hex that is a supply point of both forces.
    if (a || b)
        p.cell(TILE_SUPPLY, {0, a && b ? 2 : colour_row_of_force(w, a ? 0 : 1)});
}

void draw_weather_mark(const HexPainter& p, const World& w, int x, int y)
{
    const int precipitation = get_hex_precipitation(w, x, y);
    if (precipitation != 1 && precipitation != 2)
        return;
    // Two groups of three rows, starting at 0 for precipitation 2 and at 3 for precipitation 1.
    // Within a group come wet ground at temperature class 0, wet ground at other classes, then
    // ground not wet. Precipitation 1 on wet ground at class 1 gives row 4.
    int row = precipitation == 2 ? 0 : 3;
    if (cell_at(w, x, y)->conditions & HEX_WET_GROUND)
        row += get_hex_temperature_class(w, x, y) == 0 ? 0 : 1;
    else
        row += 2;
    p.cell(TILE_MISC, {2, row});
}

void draw_route_mark(const HexPainter& p, const World& w, int x, int y)
{
    const int k = route_mark_at(x, y);
    // Step 0 is both "no mark" and the route's starting hex, so the start gets no arrow. The range
    // check also guards the index into the route.
    if (k < 1 || k >= ROUTE_CAPACITY)
        return;
    p.cell(TILE_ROUTE_ARROWS, get_route_arrow_cell(w, k));
    // Costs of 254 and above are not printed; the arrow rule likewise ends the route before a step
    // with such a cost.
    if (w.route[k].cost < 254)
        p.centred_text(TEXT_NORMAL, std::to_string(w.route[k].cost));
}

// Contents are hidden only from the viewing force, in game or playback. computer_player 3 or a
// finished game reveals everything.
bool hides_hex_contents(const World& w, const hex_cell& c, int f)
{
    return !seen_by(c, f) && in_game_or_playback() && w.computer_player != 3 && !w.game_over;
}

// Paints one hex from the ground up. The order of the blocks is the stacking order, so moving one
// changes what covers what. With units false the caller must draw the unit layer itself
// afterwards.
void draw_hex_layers(Display& d, World& w, plat::Surface& dc, int x, int y, int sx, int sy, bool units)
{
    const HexPainter p{d, dc, sx, sy};
    const hex_cell* cp = cell_at(w, x, y);
    // A cell can exist in storage and still lie beyond the map's current limits, so both are
    // tested; such a hex gets one filler cell and nothing else.
    if (!cp || x > w.map_max_x || y > w.map_max_y) {
        p.cell(TILE_MISC, {1, 1});
        return;
    }
    const hex_cell& c = *cp;
    const int f = get_viewing_force(w);
    const int mode = game_settings().program_mode;
    const int view = view_settings().map_view_mode;
    const bool large_rich = !is_small_view(view) && d.rich_content_enabled;
    const bool environment = w.game_options[OPTION_ENVIRONMENT] != 0;
    const bool playable = (c.flags & HEX_NON_PLAYABLE) == 0;
    const ViewSettings& v = view_settings();

    // The base ground is skipped when one of terrains 1 to 11 fills the hex with mask 63.
    bool covered = false;
    for (int k = 1; k <= 11; ++k)
        covered |= c.terrain(k) == 63;
    if (!covered)
        p.cell(TILE_MISC, get_area_tile_cell(63, x, y));
    // 10 and 11 are left out on purpose of order: they are painted further down, over the frozen,
    // mud and snow layers.
    for (int k : {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13})
        p.area(k, c.terrain(k), x, y);

    // Frozen, mud and snow can all apply to one hex, and snow ends on top. Large views with rich
    // content use cells blended with the neighbours; the others use one fixed cell for each.
    if (environment) {
        if (c.conditions & HEX_FROZEN) {
            if (large_rich)
                p.cell(TILE_FROZEN, get_overlay_blend_cell(w, 8, x, y));
            else
                p.cell(TILE_MISC, {2, 7});
        }
        if (c.flags & HEX_MUDDY) {
            if (large_rich)
                p.cell(TILE_MUD, get_overlay_blend_cell(w, 32, x, y));
            else
                p.cell(TILE_MISC, {0, 6});
        }
        if (c.flags & HEX_SNOWY) {
            if (large_rich)
                p.cell(TILE_SNOW, get_overlay_blend_cell(w, 64, x, y));
            else
                p.cell(TILE_MISC, {0, 7});
        }
    }

    // Terrain numbers do not give the paint order: 26 to 29 lie beneath 14 to 17.
    for (int k = 26; k <= 29; ++k)
        p.area(k, c.terrain(k), x, y);
    for (int k = 14; k <= 17; ++k)
        p.area(k, c.terrain(k), x, y);
    p.area(18, c.terrain(18), x, y);
    p.hexside(19, c.terrain(19));
    p.hexside(20, c.terrain(20));

    // Bit k selects row k, so border_sides 5 paints rows 0 and 2. Column 2 holds these borders;
    // possession edges use columns 0 and 1 of the same sheet.
    for (int k = 0; k < 6; ++k)
        if (c.border_sides & (1 << k))
            p.cell(TILE_BORDERS, {2, k});

    // Terrain 30 takes the place of the entrenchment mark and shows even in a hidden hex.
    // Entrenchment gives away contents, so it obeys the hiding rule: below 34 nothing, 34 to 66
    // row 6, from 67 row 7.
    if (c.terrain(30)) {
        p.hexside(30, c.terrain(30));
    } else if (!hides_hex_contents(w, c, f)) {
        if (c.entrenchment >= 67)
            p.cell(TILE_MISC, {3, 7});
        else if (c.entrenchment >= 34)
            p.cell(TILE_MISC, {3, 6});
    }

    for (int k = 21; k <= 25; ++k)
        p.hexside(k, c.terrain(k));

    const bool muddy = (c.flags & HEX_MUDDY) != 0;
    if (c.terrain(10)) {
        p.area(10, c.terrain(10), x, y);
        // Terrain 10 has just covered any earlier frozen cell, so temperature levels 0 and 1 lay
        // that fixed cell over it again.
        if (environment && playable && !muddy && get_hex_temperature_level(w, x, y) < 2)
            p.cell(TILE_MISC, {2, 7});
    }
    if (c.shore[0]) {
        p.area(TILE_SHALLOW_SHORE, c.shore[0], x, y);
        if (get_hex_temperature_level(w, x, y) == 0 && !muddy)
            p.cell(TILE_MISC, {2, 7});
    }
    p.area(11, c.terrain(11), x, y);
    p.area(TILE_DEEP_SHORE, c.shore[1], x, y);

    const bool any_road = c.terrain(31) || c.terrain(32) || c.terrain(33);
    const bool crossing = c.terrain(22) || c.terrain(23) || c.terrain(24) || c.terrain(25);
    // A destroyed bridge removes layers 31 to 34 together, but only in a playable hex with both a
    // road (31 to 33) and a crossing (22 to 25). Layer 34 by itself does not count as a road and
    // stays visible.
    if (!(playable && any_road && crossing && (c.flags & HEX_BRIDGE_DESTROYED)))
        for (int k = 31; k <= 34; ++k)
            p.hexside(k, c.terrain(k));

    if (c.flags & HEX_PEAK)
        p.cell(TILE_MISC, {0, 3});
    if (c.flags & HEX_CONTAMINATED)
        p.cell(TILE_MISC, {0, 4});
    if (c.flags & HEX_NON_PLAYABLE)
        p.cell(TILE_MISC, {0, 5});
    // View value 2 postpones a mark to draw_hex_units, which paints it above the units. Anchorages
    // and airfields are painted here for any other value; objectives, place names and movement
    // paths need exactly 1.
    if ((c.flags & HEX_ANCHORAGE) && v.ports_view != 2)
        p.cell(TILE_MISC, {0, 1});
    if ((c.flags & HEX_AIRFIELD) && v.airfields_view != 2)
        p.cell(TILE_MISC, {0, 2});

    if (v.grid_view == 1 && playable)
        p.cell(TILE_GRID, {0, 0});
    if (c.extra_distance)
        p.cell(TILE_MISC, {1, 2});

    if (mode != PROGRAM_MODE_MAP_EDITOR) {
        // Playback skips possession and objectives but still reaches the selection test below; the
        // map editor skips all three.
        if (mode != PROGRAM_MODE_PLAYBACK && playable && !is_water_cell(c)) {
            if (v.possession_view == 1) {
                const int owner = get_hex_owner(w, x, y);
                draw_flag(d, dc, w.forces[owner == 1 ? 1 : 0].flag, sx + (d.hex_tile_width - 13) / 2,
                          sy + (v.hex_row_pitch - 7) / 2, 1);
            } else if (v.possession_view == 2) {
                draw_possession_borders(d, w, dc, x, y, sx, sy);
            }
            if (v.objectives_view == 1)
                draw_objective_marker(d, w, dc, x, y, sx, sy);
        }
        // During game or playback an unseen selected hex gets no frame until the game is over.
        if (x == w.selected_hex[0] && y == w.selected_hex[1] &&
            (!in_game_or_playback() || w.game_over || seen_by(c, f)))
            p.cell(TILE_SELECTION, {0, 0});
    }

    if (mode == PROGRAM_MODE_GAME) {
        if (v.supply_view == 2) {
            const bool a = is_hex_supplied(w, x, y, 0), b = is_hex_supplied(w, x, y, 1);
            // The supply picture covers only land owned by the viewing force, though the colour
            // row also tells whether the other force is supplied there.
            if (playable && is_hex_land(w, x, y) && get_hex_owner(w, x, y) == f && (a || b)) {
                p.cell(TILE_SUPPLY, {0, a && b ? 2 : colour_row_of_force(w, a ? 0 : 1)});
                int band = 0;
                // supply_reach holds two bits for each band, one per force: band 3 of force 1 is
                // bit 5. The search stops at the lowest band set, which gives the highest value; 0
                // means no band.
                for (int b = 1; b <= 4 && !band; ++b)
                    if (c.supply_reach & (1 << (2 * (b - 1) + f)))
                        band = b;
                const int full =
                    hex_draw_queries().effective_supply ? hex_draw_queries().effective_supply(w, f, c.interdiction) : 0;
                // With full at 50, bands 1 to 4 give 50, 37, 25 and 12, all rounded down.
                int value = band == 1   ? full
                            : band == 2 ? full * 3 / 4
                            : band == 3 ? full / 2
                            : band == 4 ? full / 4
                                        : 0;
                // Difficult ground cuts only the two outer bands: 25 in band 3 becomes 16. Bands 1
                // and 2 keep their value.
                if ((band == 3 || band == 4) &&
                    (c.terrain(8) || c.terrain(9) || c.terrain(6) || is_hex_muddy(w, x, y) || is_hex_snowy(w, x, y)))
                    value = value * 2 / 3;
                if (value)
                    p.centred_text(TEXT_BOLD, std::to_string(value));
            }
        } else if (v.supply_view == 1) {
            draw_supply_sources(p, w, x, y);
        }
    } else if (mode == PROGRAM_MODE_DEPLOYMENT) {
        // Force 0 comes last, so its cell lies on top when both forces share a reentry hex.
        for (int force : {1, 0})
            if (w.reentry_point[force][0] == x && w.reentry_point[force][1] == y)
                p.cell(TILE_MISC, {4, colour_row_of_force(w, force)});
        draw_supply_sources(p, w, x, y);
    }

    if (v.place_names_view == 1)
        draw_place_names_in_box(d, w, dc, sx, sy);
    if (v.movement_paths_view == 1)
        draw_route_mark(p, w, x, y);
    if (units)
        draw_hex_units(d, w, dc, x, y, sx, sy);
}

}  // namespace

// Lays values 1 to 64 out in columns of eight: 37 gives column 4, row 4, and 0x40 gives column 7,
// row 7. Zero or less is taken as 1, so callers must test for an absent layer first.
TileCell get_hexside_tile_cell(int value)
{
    const int v = std::clamp(value, 1, 0x40);
    return {(v - 1) / 8, (v - 1) % 8};
}

TileCell get_area_tile_cell(int value, int x, int y)
{
    if (value == 63) {
        // The low two bits of x and y repeat the variants every four hexes: (5, 2) gives n = 1 + 8
        // = 9, thus column 9, row 1. Columns 8 and 9 lie beyond the block used by the hexside
        // rule.
        const int n = (x & 3) + 4 * (y & 3);
        return {8 + n / 8, n % 8};
    }
    return get_hexside_tile_cell(value);
}

// Builds a mask of the sides across which the same condition continues, so that neighbouring
// overlays join. The kind doubles as the flag bit for mud and snow; only 8 is looked up in the
// conditions.
TileCell get_overlay_blend_cell(const World& w, int kind, int x, int y)
{
    const auto shares = [&](const hex_cell& c) {
        return kind == 8 ? (c.conditions & HEX_FROZEN) != 0 : (c.flags & kind) != 0;
    };
    // 0x40 stands for a hex with no matching neighbour.
    int mask = 0x40;
    for (const hex_pos& n : get_hex_neighbours(x, y)) {
        const hex_cell* c = cell_at(w, n.x, n.y);
        const bool off = !c || n.x > w.map_max_x || n.y > w.map_max_y;
        // Off-map neighbours count as matching, so the overlay runs on to the map's edge.
        if (off || shares(*c))
            mask |= get_hexside_of_direction(get_hex_direction(n.x, n.y, x, y));
    }
    // Once a side is set the lone-hex bit must go, or the cell rule would clamp the sum to 0x40.
    // Sides 1 and 4 leave 5, which is column 0, row 4; all six give 63 and a variant by position.
    if (mask != 0x40)
        mask &= ~0x40;
    return get_area_tile_cell(mask, x, y);
}

// Joins the sides towards the previous and the next step. The last step has only the previous one
// and takes an arrowhead from column 3.
TileCell get_route_arrow_cell(const World& w, int step)
{
    if (step < 1 || step >= ROUTE_CAPACITY)
        return {3, 6};
    const route_step& here = w.route[step];
    const route_step& back = w.route[step - 1];
    const int back_dir = get_hex_direction(back.x, back.y, here.x, here.y);
    // The route ends at the capacity, at an x of 999 or before a step costing 254 or more; the
    // capacity test must come first, as it guards the index.
    if (step + 1 < ROUTE_CAPACITY && w.route[step + 1].x != 999 && w.route[step + 1].cost < 254) {
        const route_step& next = w.route[step + 1];
        const int mask = get_hexside_of_direction(back_dir) |
                         get_hexside_of_direction(get_hex_direction(next.x, next.y, here.x, here.y));
        // Sides 1 and 8 make 9, which is column 1, row 0. Two side bits never make 25 to 31, so a
        // through arrow cannot land on the arrowheads in column 3, rows 0 to 6.
        return get_hexside_tile_cell(mask);
    }
    const int row = side_row_of_direction(back_dir);
    // Row 6 serves when the previous step is not adjacent or its direction has no row.
    return {3, is_hex_adjacent(back.x, back.y, here.x, here.y) && row >= 0 ? row : 6};
}

// While the computer moves, the view stays with the other force, so its turn is not shown through
// its own eyes. With computer_player 3 the view follows the force on the move. A current_force
// other than 1 counts as 0.
int get_viewing_force(const World& w)
{
    const int f = w.current_force == 1 ? 1 : 0;
    if (is_force_computer_controlled(w, f) && w.computer_player != 3)
        return 1 - f;
    return f;
}

void hex_screen_position(int x, int y, int& screen_x, int& screen_y)
{
    get_hex_screen_position(x, y, screen_x, screen_y);
}

void draw_hex(Display& d, World& w, plat::Surface& dc, int x, int y, int screen_x, int screen_y)
{
    draw_hex_layers(d, w, dc, x, y, screen_x, screen_y, true);
}

// Paints the stack, then the marks whose view value is 2. Hiding the units skips only the stack:
// the later marks are still drawn, so the early return is kept for hexes off the map.
void draw_hex_units(Display& d, World& w, plat::Surface& dc, int x, int y, int sx, int sy)
{
    const hex_cell* cp = cell_at(w, x, y);
    if (!cp || x > w.map_max_x || y > w.map_max_y)
        return;
    const hex_cell& c = *cp;
    const HexPainter p{d, dc, sx, sy};
    const int f = get_viewing_force(w);
    const int mode = game_settings().program_mode;
    const int view = view_settings().map_view_mode;
    const ViewSettings& v = view_settings();
    const int top = w.hex_stack_top[hex_index(x, y)];

    // An unseen hex loses its units only when the fog of war option is on as well.
    const bool skip = !v.unit_visibility_view || !is_unit_defined(w, top) ||
                      (hides_hex_contents(w, c, f) && w.game_options[OPTION_FOG_OF_WAR]);
    if (!skip) {
        // Seeing units has its own bits, apart from those for seeing the hex. They matter only in
        // a running game; in other modes everything counts as seen.
        const bool seen = mode == PROGRAM_MODE_GAME && !w.game_over && w.computer_player != 3
                              ? (c.visibility & (f == 0 ? HEX_UNITS_SEEN_F1 : HEX_UNITS_SEEN_F2)) != 0
                              : true;
        // Every walk is bounded: a broken link never hangs a redraw.
        const hex_stack_units stack = walk_stack(w, top);

        // Highlights the hex when any unit in the stack belongs to the current formation. This is
        // for a human player's own live stack; the selected hex is left out.
        if ((mode == PROGRAM_MODE_GAME || mode == PROGRAM_MODE_DEPLOYMENT) &&
            !is_force_computer_controlled(w, w.current_force) && v.formation_hilight_view == 1 &&
            get_unit_side(top) == w.current_force && is_unit_alive(w, top, 1) &&
            !(x == w.selected_hex[0] && y == w.selected_hex[1])) {
            const int n = w.current_formation;
            const auto listed = [&](int u) {
                // No formation may be current, so the number is checked before it indexes the
                // list.
                if (n < 0 || n >= FORMATIONS_PER_FORCE)
                    return false;
                for (int member : w.formations[get_unit_side(top)][n].units)
                    if (member == u)
                        return true;
                return false;
            };
            // Only a unit the formation lists can be of that formation; the lookup decides.
            for (int u : stack)
                if (listed(u) && get_unit_formation(w, u) == n) {
                    p.cell(TILE_FORMATION_HIGHLIGHT, {0, 0});
                    break;
                }
        }

        if (mode != PROGRAM_MODE_PLAYBACK && seen && hex_draw_queries().stacking_density) {
            // On a route hex owned by the viewing force the density is asked for with the current
            // unit; elsewhere with no unit.
            const int u =
                route_mark_at(x, y) && get_hex_owner(w, x, y) == f && v.movement_paths_view ? w.current_unit : NO_UNIT;
            const int density = hex_draw_queries().stacking_density(w, x, y, u, 100);
            // Above 100 the row grows with each further hundred: 101 to 199 gives 3, 250 gives 4,
            // and 400 or more stays at 6.
            if (density > 100)
                p.cell(TILE_MISC, {1, std::clamp(density / 100 + 2, 3, 6)});
        }

        if (!is_3d_view(view)) {
            const bool small = view == VIEW_SMALL_2D;
            const int cw = small ? 17 : 31, ch = small ? 16 : 31, s = small ? 1 : 2;
            const int limit = mode == PROGRAM_MODE_PLAYBACK ? 1 : small ? 3 : 5;
            const int n = std::min(stack.count, limit);
            // The fewer the counters, the wider they are spread: in the large view two lie 4
            // pixels apart, three lie 2 apart, four or five 1 apart.
            const int step = n <= 1 ? 0 : n == 2 ? 2 * s : n == 3 ? s : 1;
            const int h = (step + 1) / 2;
            // The start is moved right and down because the stack climbs left and up. Three large
            // counters have step 2 and h 1, so they sit at +2, 0 and -2 from the centre.
            const int bx = sx + (d.hex_tile_width - cw) / 2 + h + s - 1;
            const int by = sy + (v.hex_row_pitch - ch) / 2 + h + s - 1;
            // Drawn from the lowest shown unit to the top one, which must come last to lie over
            // the others. Playback shows just the top unit.
            if (seen)
                for (int i = n - 1; i >= 0; --i) {
                    const int lift = (n - 1 - i) * step;
                    draw_unit_counter(d, w, dc, stack.units[i], bx - lift, by - lift, i == 0, small);
                }
        } else {
            // 3D views show only the top unit, raised by the lift, with its optional base lowered
            // by half of it.
            const int lift = view == VIEW_LARGE_3D ? 8 : 4;
            const int cx = sx + d.hex_tile_width / 2;
            if (v.unit_bases_view == 2)
                draw_3d_base(d, w, dc, top, cx, sy + d.hex_tile_height / 2 + lift / 2);
            draw_3d_unit_icon(d, w, dc, top, cx, sy + d.hex_tile_height / 2 - lift, 0);
            const int n = count_hex_stack(w, x, y, 3);
            // A stack of two takes row 0, three row 1; nine or more share row 7.
            if (n >= 2)
                p.cell(TILE_MISC, {4, std::min(n - 2, 7)});
        }
    }

    if ((c.flags & HEX_ANCHORAGE) && v.ports_view == 2)
        p.cell(TILE_MISC, {0, 1});
    if ((c.flags & HEX_AIRFIELD) && v.airfields_view == 2)
        p.cell(TILE_MISC, {0, 2});
    if (v.weather_view == 2 && mode != PROGRAM_MODE_MAP_EDITOR && mode != PROGRAM_MODE_PLAYBACK)
        draw_weather_mark(p, w, x, y);
    if (v.place_names_view == 2)
        draw_place_names_in_box(d, w, dc, sx, sy);
    if (mode == PROGRAM_MODE_DEPLOYMENT) {
        const int force = w.current_force == 1 ? 1 : 0;
        const int n = w.current_formation;
        int objective = 0;
        if (n >= 0 && n < FORMATIONS_PER_FORCE)
            for (int i = FORMATION_OBJECTIVES - 1; i >= 0 && !objective; --i) {
                const formation_objective& ob = w.formations[force][n].objectives[i];
                if (ob.x == x && ob.y == y)
                    objective = i + 1;
            }
        // The current formation's label replaces the general objective marker on this hex.
        if (objective) {
            p.centred_text(TEXT_BOLD_HIGHLIGHT, "Obj " + std::to_string(objective));
        } else if (v.objectives_view == 2) {
            draw_objective_marker(d, w, dc, x, y, sx, sy);
        }
    } else if (v.objectives_view == 2) {
        draw_objective_marker(d, w, dc, x, y, sx, sy);
    }
    if (v.movement_paths_view == 2)
        draw_route_mark(p, w, x, y);
}

// Paints an edge only where the neighbour belongs to another owner, so the sides inside a
// territory stay bare. It does not test the hex itself: draw_hex_layers calls it only for playable
// hexes without water.
void draw_possession_borders(Display& d, const World& w, plat::Surface& dc, int x, int y, int sx, int sy)
{
    const HexPainter p{d, dc, sx, sy};
    const int owner = get_hex_owner(w, x, y);
    const int column = w.microview_colour[owner == 1 ? 1 : 0] == 0 ? 0 : 1;
    for (const hex_pos& n : get_hex_neighbours(x, y)) {
        const hex_cell* c = cell_at(w, n.x, n.y);
        // Map edge, unplayable and water neighbours get no edge, since no possession is shown
        // there.
        if (!c || n.x > w.map_max_x || n.y > w.map_max_y || (c->flags & HEX_NON_PLAYABLE) || is_water_cell(*c))
            continue;
        if (get_hex_owner(w, n.x, n.y) == owner)
            continue;
        const int row = side_row_of_direction(get_hex_direction(n.x, n.y, x, y));
        if (row >= 0)
            p.cell(TILE_BORDERS, {column, row});
    }
}

namespace {

// Borrowed from the live ObjectiveHexesForPass; null means that each marker searches the
// formations itself.
const std::vector<bool>* objective_hexes_for_pass = nullptr;

}  // namespace

// Remembers the table in force before it, so nested passes work if they end in reverse order. The
// table is a snapshot: objectives changed during the pass do not show. Outside deployment nothing
// is published.
ObjectiveHexesForPass::ObjectiveHexesForPass(const World& w) : outer_(objective_hexes_for_pass)
{
    if (game_settings().program_mode != PROGRAM_MODE_DEPLOYMENT)
        return;
    held_ = find_objective_hexes(w);
    objective_hexes_for_pass = &held_;
}

// Must run before held_ goes away, or the shared pointer would refer to a dead table; member
// destruction comes after this body.
ObjectiveHexesForPass::~ObjectiveHexesForPass() { objective_hexes_for_pass = outer_; }

void draw_objective_marker(Display& d, const World& w, plat::Surface& dc, int x, int y, int sx, int sy)
{
    const int mode = game_settings().program_mode;
    const hex_cell* c = cell_at(w, x, y);
    if (!c || x > w.map_max_x || y > w.map_max_y)
        return;
    // In game mode an objective needs playable land and a value other than 0. Deployment asks the
    // formations instead, and other modes show none.
    if (mode == PROGRAM_MODE_GAME) {
        if ((c->flags & HEX_NON_PLAYABLE) || is_water_cell(*c) || c->objective_value == 0)
            return;
    } else if (mode == PROGRAM_MODE_DEPLOYMENT) {
        const std::vector<bool>* held = objective_hexes_for_pass;
        if (!(held ? (*held)[size_t(hex_index(x, y))] : is_objective_hex(w, x, y)))
            return;
    } else {
        return;
    }
    const int owner = get_hex_owner(w, x, y) == 1 ? 1 : 0;
    const int rs = view_settings().hex_row_pitch;
    // Small flags take 13 by 7 pixels, large ones 25 by 15; each is centred on the tile's width
    // and the row pitch.
    if (is_small_view(view_settings().map_view_mode))
        draw_flag(d, dc, w.forces[owner].flag, sx + (d.hex_tile_width - 13) / 2, sy + (rs - 7) / 2, 1);
    else
        draw_flag(d, dc, w.forces[owner].flag, sx + (d.hex_tile_width - 25) / 2, sy + (rs - 15) / 2, 0);
    // The value is written after the flag so that it stays readable on top.
    if (mode == PROGRAM_MODE_GAME)
        HexPainter{d, dc, sx, sy}.centred_text(TEXT_NORMAL, std::to_string(c->objective_value));
}

void get_place_name_position(const Display& d, const World& w, int index, int& screen_x, int& screen_y, int& width)
{
    // The hidden result is set first, so each early return leaves 9999 and width 0.
    screen_x = screen_y = 9999;
    width = 0;
    if (index < 0 || index >= PLACE_NAME_COUNT)
        return;
    const place_name& label = w.place_names[index];
    if (label.x == 999)
        return;
    // The length is bounded by the array, so a name that fills it without a final zero is still
    // read correctly.
    const size_t length = strnlen(label.name, sizeof label.name);
    if (length == 0)
        return;
    const ViewSettings& v = view_settings();
    const int cs = v.hex_column_pitch, rs = v.hex_row_pitch;
    const int ox = v.view_origin[0], oy = v.view_origin[1];
    const int text_width = 8 * int(length);
    // Columns a centred label may reach to either side: 10 characters are 80 pixels, and with a
    // pitch of 40 that gives 120 / 2 / 40 = 1. A label one column left of the view is therefore
    // kept.
    const int half = (text_width + cs) / 2 / cs;
    if (label.x < ox - half || label.x > ox + v.map_area_rect[2] / cs + 2 * half + 2)
        return;
    if (label.y < oy - 1 || label.y > oy + v.map_area_rect[3] / rs + 3)
        return;
    int hx = 0, hy = 0;
    get_hex_screen_position(label.x, label.y, hx, hy);
    screen_x = hx + d.hex_tile_width / 2 - text_width / 2;
    // Centres the 8-pixel text three quarters of the way down the row pitch.
    screen_y = hy + 3 * rs / 4 - 4;
    width = text_width;
}

// Paints only the parts of labels that fall on this tile. A long name is thus put together from
// several hexes, and redrawing one hex restores its own piece.
void draw_place_names_in_box(Display& d, const World& w, plat::Surface& dc, int sx, int sy)
{
    const plat::Rect tile{sx, sy, sx + d.hex_tile_width + 1, sy + d.hex_tile_height};
    const int* a = view_settings().map_area_rect;
    const plat::Rect area = plat::Rect::xywh(a[0], a[1], a[2], a[3]);
    const ViewSettings& v = view_settings();
    const int rs = v.hex_row_pitch;
    for (int i = 0; i < PLACE_NAME_COUNT; ++i) {
        if (w.place_names[i].x == 999)
            continue;
        // A label whose row lies too far above or below the tile cannot meet it, whatever its
        // column's half-row offset.
        const int row_top = a[1] + (w.place_names[i].y - v.view_origin[1] - 1) * rs + 3 * rs / 4 - 4;
        if (row_top + rs / 2 + 8 < sy || row_top - rs / 2 > sy + d.hex_tile_height)
            continue;
        int px = 0, py = 0, width = 0;
        get_place_name_position(d, w, i, px, py, width);
        if (px == 9999)
            continue;
        const plat::Rect box = plat::Rect::xywh(px, py, width, 8);
        if (plat::intersect(box, tile).empty())
            continue;
        // The clip to the tile keeps a single redraw from writing the rest of the name over
        // neighbouring hexes.
        plat::ClipScope clip(dc, plat::intersect(area, tile));
        const place_name& label = w.place_names[i];
        draw_font_text(d, dc, TEXT_BOLD_HIGHLIGHT, std::string(label.name, strnlen(label.name, sizeof label.name)), px,
                       py);
    }
}

// Two passes in 3D views put all terrain down before any unit, so a hex painted later cannot cover
// an icon that reaches into it.
void draw_map_area(Display& d, World& w, plat::Surface& dc)
{
    const ViewSettings& v = view_settings();
    const int* a = v.map_area_rect;
    plat::ClipScope clip(dc, plat::Rect::xywh(a[0], a[1], a[2], a[3]));
    const int ox = v.view_origin[0], oy = v.view_origin[1];
    // The margins cover hexes cut by the edges: a width of 400 at pitch 40 gives 11, and the
    // inclusive loop then visits 12 columns.
    const int columns = a[2] / v.hex_column_pitch + 1, rows = a[3] / v.hex_row_pitch + 2;
    const bool separate_units = is_3d_view(v.map_view_mode);
    // Must live through both passes, as either may draw objective markers.
    const ObjectiveHexesForPass objectives(w);
    for (int pass = 0; pass < (separate_units ? 2 : 1); ++pass)
        for (int i = 0; i <= columns; ++i)
            for (int j = 0; j <= rows; ++j) {
                const int x = ox + i;
                // With an odd origin column, every second column starts one row higher to allow
                // for the half-row stagger: from origin (3, 5), column 4 starts at row 4.
                const int y = oy + j - (((i & 1) && (ox & 1)) ? 1 : 0);
                int sx = 0, sy = 0;
                get_hex_screen_position(x, y, sx, sy);
                if (pass == 0)
                    draw_hex_layers(d, w, dc, x, y, sx, sy, !separate_units);
                else
                    draw_hex_units(d, w, dc, x, y, sx, sy);
            }
}
