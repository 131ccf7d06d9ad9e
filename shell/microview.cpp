/*
 * Paints the map as 2 by 2 pixel cells into a 160 by 160 panel of the back buffer, lays a black
 * frame over the part the main view shows, and turns mouse and arrow keys into centring and
 * scrolling. The layout step fixes the cell counts, the first hex shown and the pixel origin in
 * one shared state, and drawing, hit tests and scrolling then read these, so a layout has to come
 * before them. The frame keeps a copy of the pixels beneath it. Code that changes cells therefore
 * erases the frame first, paints, and draws the frame last. Most drawing stays in the back buffer
 * until a caller presents it.
 */
#include "shell/microview.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

#include "shell/bitmaps.h"
#include "shell/buttons.h"
#include "shell/hex_drawing.h"
#include "shell/map_view.h"
#include "shell/present.h"
#include "shell/text.h"
#include "shell/view_centring.h"
#include "world/calendar.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/services.h"

// One state for the whole program, built on the first call, so references to it or to its panel
// stay valid between calls.
MicroviewState& microview_state()
{
    static MicroviewState state;
    return state;
}

namespace {

// Sheets in the order the interface bitmaps hold them.
enum : int {
    MICRO_H_URBAN = 0,
    MICRO_HILLS = 1,
    MICRO_L_URBAN = 2,
    MICRO_MARSH = 3,
    MICRO_MISC = 4,
    MICRO_MOUNTAIN = 5,
    MICRO_SANDY = 6,
    MICRO_WATER = 7,
};

// Kinds without a sheet of their own fall to the miscellaneous sheet, so the result can index the
// sheets whatever the kind.
int sheet_of_kind(int kind)
{
    switch (kind) {
    case TERRAIN_ARID:
    case TERRAIN_SAND: return MICRO_SANDY;
    case TERRAIN_BADLANDS:
    case TERRAIN_MOUNTAINS:
    case TERRAIN_ALPINE: return MICRO_MOUNTAIN;
    case TERRAIN_HILLS: return MICRO_HILLS;
    case TERRAIN_MARSH:
    case TERRAIN_FLOODED_MARSH: return MICRO_MARSH;
    case TERRAIN_SHALLOW_WATER:
    case TERRAIN_DEEP_WATER: return MICRO_WATER;
    case TERRAIN_URBAN:
    case TERRAIN_URBAN_RUIN: return MICRO_L_URBAN;
    case TERRAIN_DENSE_URBAN:
    case TERRAIN_DENSE_URBAN_RUIN: return MICRO_H_URBAN;
    default: return MICRO_MISC;
    }
}

// Bundles the target and its top-left pixel so that the layers of one cell are laid over each
// other at the same spot. It holds references and must not outlive the surface.
struct CellPainter {
    Display& d;
    plat::Surface& dc;
    int sx, sy;
    // Column and row count 2 by 2 tiles in the sheet, so column 2, row 1 starts at source pixel
    // (4, 2).
    void cell(int sheet, int column, int row) const
    {
        blit_masked(dc, sx, sy, 2, 2, d.microtile_sheets[size_t(sheet)], 2 * column, 2 * row, false);
    }
    // A terrain value of 0 means the kind is absent. Other values number the tiles from 1, eight
    // down a column: value 10 gives column 1, row 1, and value 63 gives column 7, row 6.
    void kind(const hex_cell& c, int k) const
    {
        const int v = c.terrain(k);
        if (v)
            cell(sheet_of_kind(k), (v - 1) / 8, (v - 1) % 8);
    }
};

// The plain rectangle of the cells, without the one-pixel shift between neighbouring columns.
plat::Rect cells_rect()
{
    const MicroviewState& m = microview_state();
    return plat::Rect::xywh(m.cells_origin[0], m.cells_origin[1], 2 * m.columns, 2 * m.rows);
}

// The cells area the view rectangle may cover: one row more above and below.
plat::Rect frame_clip()
{
    // The extra pixel rows are needed because cells may start at -1 when the first column is odd,
    // and may end one pixel lower when it is even.
    const MicroviewState& m = microview_state();
    return plat::Rect::xywh(m.cells_origin[0], m.cells_origin[1] - 1, 2 * m.columns, 2 * m.rows + 2);
}

// The main view's extent in microview pixels, two per hex, relative to the first hex shown. It may
// reach outside the cells, so users clip it.
plat::Rect view_rectangle()
{
    const MicroviewState& m = microview_state();
    const ViewSettings& v = view_settings();
    // Multiplying before dividing keeps half cells: 100 pixels at a pitch of 40 give 200 / 40 + 2
    // = 7, where dividing first would give 6. A pitch of zero, before the view is set up, must not
    // divide and yields the bare 2.
    const int w = v.hex_column_pitch > 0 ? v.map_area_rect[2] * 2 / v.hex_column_pitch + 2 : 2;
    const int h = v.hex_row_pitch > 0 ? v.map_area_rect[3] * 2 / v.hex_row_pitch + 2 : 2;
    return plat::Rect::xywh(m.cells_origin[0] + 2 * (v.view_origin[0] - m.origin[0]),
                            m.cells_origin[1] + 2 * (v.view_origin[1] - m.origin[1]), w, h);
}

// Directions are compass eighths: 0 north, 2 east, 4 south, 6 west. Anything else, including the 8
// that means none, is refused.
bool can_scroll(const World& w, int direction)
{
    const MicroviewState& m = microview_state();
    switch (direction) {
    case 0: return m.origin[1] > 0;
    case 2: return m.origin[0] < w.map_max_x - m.columns;
    case 4: return m.origin[1] < w.map_max_y - m.rows;
    case 6: return m.origin[0] > 0;
    default: return false;
    }
}

// Bounds are inclusive and are cut to the shown cells, so callers may ask for more rows or columns
// than fit.
void draw_cells(Display& d, const World& w, int first_x, int last_x, int first_y, int last_y)
{
    const MicroviewState& m = microview_state();
    for (int x = std::max(first_x, m.origin[0]); x <= std::min(last_x, m.origin[0] + m.columns - 1); ++x)
        for (int y = std::max(first_y, m.origin[1]); y <= std::min(last_y, m.origin[1] + m.rows - 1); ++y) {
            const plat::Point p = microview_cell_position(x, y);
            draw_microview_cell(d, w, d.back_buffer, x, y, p.x, p.y);
        }
}

// The value 8 of mouse scrolling also lands on the left key here, which does no harm because the
// scroll loop does not look at the key in that mode.
uint16_t key_of_direction(int direction)
{
    switch (direction) {
    case 0: return plat::key::up;
    case 2: return plat::key::right;
    case 4: return plat::key::down;
    default: return plat::key::left;
    }
}

}  // namespace

int is_microview_shown()
{
    const int mode = game_settings().program_mode;
    if (mode == PROGRAM_MODE_PLAYBACK)
        return 0;
    // In the editors the panel shares the screen with the terrain palette and gives way when they
    // would overlap. With a palette at 100 and 300 high, the panel must start at 400 or lower down
    // the screen.
    if (mode == PROGRAM_MODE_MAP_EDITOR || mode == PROGRAM_MODE_FORCE_EDITOR) {
        const MicroviewState& m = microview_state();
        return m.panel.top >= m.palette_top + m.palette_height ? 1 : 0;
    }
    return 1;
}

void compute_microview_layout(const World& w)
{
    MicroviewState& m = microview_state();
    // Two margins of 14 leave 132 pixels, room for 66 cells each way.
    const int fit = (160 - 2 * microview_margin) / 2;
    // The last column and row of the map are never shown.
    m.columns = std::min(fit, w.map_max_x);
    m.rows = std::min(fit, w.map_max_y);
    // A map that shrank, or a smaller one just loaded, may leave the old origin past its end, so
    // it is pulled back here. A map that fits whole gets origin 0.
    m.origin[0] = clamp_int(m.origin[0], 0, std::max(0, w.map_max_x - m.columns));
    m.origin[1] = clamp_int(m.origin[1], 0, std::max(0, w.map_max_y - m.rows));
    const int px = m.panel.left, py = m.panel.top;
    // Centres the cells in the panel: 66 columns start at 14, the margin itself, and 20 columns
    // start at (160 - 40) / 2 = 60.
    m.cells_origin[0] = clamp_int(px + (160 - 2 * m.columns) / 2, px + microview_margin, px + 80);
    m.cells_origin[1] = clamp_int(py + (160 - 2 * m.rows) / 2, py + microview_margin, py + 80);
}

plat::Point microview_cell_position(int x, int y)
{
    const MicroviewState& m = microview_state();
    const int mx = m.origin[0], my = m.origin[1];
    // Even columns sit one pixel lower to imitate the hex stagger. From origin (0, 0), hex (3, 5)
    // lies at +6, +10 and hex (4, 5) at +8, +11. An odd first column lifts the whole pattern by
    // one pixel. Scroll steps of two keep that parity, which lets already painted cells be moved
    // as a block.
    return {m.cells_origin[0] + 2 * (x - mx), m.cells_origin[1] + 2 * (y - my) + ((x & 1) == 0 ? 1 : 0) - (mx & 1)};
}

bool is_hex_in_microview(int x, int y)
{
    const MicroviewState& m = microview_state();
    return x >= m.origin[0] && x < m.origin[0] + m.columns && y >= m.origin[1] && y < m.origin[1] + m.rows;
}

// Repaints the panel from the layout upwards but presents nothing; refresh_microview does both.
void draw_microview(Display& d, World& w)
{
    if (!is_microview_shown())
        return;
    compute_microview_layout(w);
    MicroviewState& m = microview_state();
    const int px = m.panel.left, py = m.panel.top;
    draw_panel(d, px, py, 160, 160, PANEL_SUNK, 1);
    const int cx = m.cells_origin[0], cy = m.cells_origin[1];
    draw_panel(d, cx - 4, cy - 4, 2 * m.columns + 8, 2 * m.rows + 8, PANEL_SUNK, 1);
    // Both arrowheads of an axis appear when either direction is open, so an arrowhead does not
    // promise that its own side can still scroll.
    if (can_scroll(w, 2) || can_scroll(w, 6)) {
        blit_masked(d.back_buffer, px + 142, py + 75, 10, 10, d.arrowheads_sheet, 0, 20, false);
        blit_masked(d.back_buffer, px + 8, py + 75, 10, 10, d.arrowheads_sheet, 0, 60, false);
    }
    if (can_scroll(w, 0) || can_scroll(w, 4)) {
        blit_masked(d.back_buffer, px + 75, py + 6, 10, 10, d.arrowheads_sheet, 0, 0, false);
        blit_masked(d.back_buffer, px + 75, py + 142, 10, 10, d.arrowheads_sheet, 0, 40, false);
    }
    // The cells were redrawn: the old save-under is stale.
    m.view_rectangle_shown = false;
    draw_microview_hexes(d, w);
    draw_view_rectangle(d, w);
}

void refresh_microview(Display& d, World& w)
{
    if (!is_microview_shown())
        return;
    draw_microview(d, w);
    const plat::Rect& p = microview_state().panel;
    present_rect(d, p.left, p.top, 160, 160);
}

void draw_microview_hexes(Display& d, World& w)
{
    const MicroviewState& m = microview_state();
    draw_cells(d, w, m.origin[0], m.origin[0] + m.columns - 1, m.origin[1], m.origin[1] + m.rows - 1);
    // Numbers come after the cells, which would otherwise paint over them.
    draw_track_point_numbers(d, w);
}

// The picture is built in layers with masked blits, so the order of the steps decides what stays
// visible: ground, terrain, rivers and water, roads and rail, marks, units, then weather. The
// target may be the back buffer or a separate tile, hence the explicit position.
void draw_microview_cell(Display& d, const World& w, plat::Surface& dc, int x, int y, int sx, int sy)
{
    const CellPainter p{d, dc, sx, sy};
    const hex_cell* cp = cell_at(w, x, y);
    // A place off the map gets the same picture as a non-playable hex.
    if (!cp) {
        p.cell(MICRO_MISC, 0, 7);
        return;
    }
    const hex_cell& c = *cp;
    // The base tile is left out when one of the kinds 1 to 11 has the value 63, which this code
    // takes as filling the cell.
    bool covered = false;
    for (int k = 1; k <= 11; ++k)
        covered |= c.terrain(k) == 63;
    if (!covered)
        p.cell(MICRO_MISC, 0, 0);
    for (int k = 1; k <= 9; ++k)
        p.kind(c, k);
    if (c.terrain(TERRAIN_CROPLAND) || c.terrain(TERRAIN_BOCAGE))
        p.cell(MICRO_MISC, 0, 5);
    // All kinds in this range share one picture, so the first one found settles it.
    for (int k = TERRAIN_EVERGREEN_FOREST; k <= TERRAIN_JUNGLE; ++k)
        if (c.terrain(k)) {
            p.cell(MICRO_MISC, 0, 5);
            break;
        }
    // The first kind present in enum order wins and later ones in the range are not drawn.
    for (int k = TERRAIN_URBAN; k <= TERRAIN_DENSE_URBAN_RUIN; ++k)
        if (c.terrain(k)) {
            p.kind(c, k);
            break;
        }
    if (c.terrain(TERRAIN_RIVER))
        p.cell(MICRO_MISC, 0, 1);
    // Shallow water takes precedence; deep water is drawn in its absence.
    if (c.terrain(TERRAIN_SHALLOW_WATER))
        p.kind(c, TERRAIN_SHALLOW_WATER);
    else if (c.terrain(TERRAIN_DEEP_WATER))
        p.kind(c, TERRAIN_DEEP_WATER);
    if (c.terrain(TERRAIN_ROAD))
        p.cell(MICRO_MISC, 0, 2);
    if (c.terrain(TERRAIN_IMPROVED_ROAD))
        p.cell(MICRO_MISC, 0, 3);
    if (c.terrain(TERRAIN_RAIL))
        p.cell(MICRO_MISC, 0, 4);
    if (c.flags & (HEX_ANCHORAGE | HEX_AIRFIELD | HEX_PEAK | HEX_CONTAMINATED))
        p.cell(MICRO_MISC, 0, 6);
    if (c.flags & HEX_NON_PLAYABLE)
        p.cell(MICRO_MISC, 0, 7);
    // The unit on top of the stack stands for the whole stack. An index outside the unit table
    // draws no mark.
    const int top = w.hex_stack_top[hex_index(x, y)];
    if (is_unit_visibility_on() && top >= 0 && top < MAX_UNITS && is_unit_alive(w, top, 1)) {
        // Force 0 reads the F1 bits and any other viewing force the F2 bits; either being seen or
        // being in view is enough.
        const int f = get_viewing_force(w);
        const bool seen =
            (c.visibility & (f == 0 ? HEX_UNITS_SEEN_F1 | HEX_IN_VIEW_F1 : HEX_UNITS_SEEN_F2 | HEX_IN_VIEW_F2)) != 0;
        // Sight limits the marks during a running game. In other modes, and once the game is over,
        // units show regardless of it.
        if (game_settings().program_mode != PROGRAM_MODE_GAME || w.game_over || seen) {
            const int side = get_unit_side(top);
            // The force's colour number picks the row in column 1 of the miscellaneous sheet; a
            // side outside the forces takes row 0.
            p.cell(MICRO_MISC, 1, side < FORCE_COUNT ? w.microview_colour[side] : 0);
        }
    }
    if (view_settings().weather_view == 2) {
        const int precipitation = get_hex_precipitation(w, x, y);
        if (precipitation == 1)
            p.cell(MICRO_MISC, 2, 0);
        else if (precipitation == 2)
            p.cell(MICRO_MISC, 2, 1);
    }
}

namespace {

// What a cell's picture depends on with the unit marks off: the hex's bytes and, in the
// weather view, its precipitation.
struct CellLook {
    // Raw bytes are compared, so a byte with no effect on the picture can cost an extra painting
    // but cannot give a hex the wrong tile.
    uint8_t bytes[sizeof(hex_cell) + sizeof(int32_t)];
    bool operator==(const CellLook& o) const { return std::memcmp(bytes, o.bytes, sizeof bytes) == 0; }
};

struct CellLookHash {
    size_t operator()(const CellLook& k) const
    {
        // Takes eight bytes a round. The last block may be shorter, and its missing bytes stay
        // zero because v is cleared each round.
        uint64_t h = 0x9E3779B97F4A7C15u;
        const uint8_t* p = k.bytes;
        for (size_t i = 0; i < sizeof k.bytes; i += 8) {
            uint64_t v = 0;
            std::memcpy(&v, p + i, std::min<size_t>(8, sizeof k.bytes - i));
            h = (h ^ v) * 0xFF51AFD7ED558CCDu;
            // Multiplication carries changes upwards only, so the high half is folded back into
            // the low bits, which the result keeps even where size_t is 32 bits.
            h ^= h >> 32;
        }
        return size_t(h);
    }
};

}  // namespace

// Paints each distinct look once on a small tile and copies its four pixels to every hex that
// matches. It works on the whole map and ignores the microview's origin and panel.
plat::Surface draw_microview_map_without_units(Display& d, const World& w)
{
    const int columns = std::max(w.map_max_x, 0), rows = std::max(w.map_max_y, 0);
    // The extra pixel row holds the lower edge of the even columns: 100 by 80 hexes give 200 by
    // 161 pixels.
    plat::Surface out(2 * columns, 2 * rows + 1, 0);
    ViewSettings& v = view_settings();
    const int32_t units = v.unit_visibility_view;
    // The cell painter reads this shared setting, so it is switched off for the run and put back
    // before returning.
    v.unit_visibility_view = 0;
    const bool weather = view_settings().weather_view == 2;
    std::unordered_map<CellLook, std::array<uint32_t, 4>, CellLookHash> painted;
    plat::Surface tile(2, 2, 0);
    CellLook key{}, last{};
    // Pointing into the table is sound while it grows, because unordered_map keeps its elements in
    // place when it rehashes.
    const std::array<uint32_t, 4>* look = nullptr;
    for (int x = 0; x < columns; ++x)
        for (int y = 0; y < rows; ++y) {
            const int32_t precipitation = weather ? get_hex_precipitation(w, x, y) : 0;
            std::memcpy(key.bytes, &w.map_hexes[hex_index(x, y)], sizeof(hex_cell));
            std::memcpy(key.bytes + sizeof(hex_cell), &precipitation, sizeof precipitation);
            if (!look || !(key == last)) {  // the hex below is most often alike
                auto [it, fresh] = painted.try_emplace(key);
                if (fresh) {
                    // Masked blits leave uncovered pixels alone, so without clearing, the previous
                    // look would show through.
                    std::fill(tile.px.begin(), tile.px.end(), 0u);
                    draw_microview_cell(d, w, tile, x, y, 0, 0);
                    std::copy(tile.px.begin(), tile.px.end(), it->second.begin());
                }
                look = &it->second;
                last = key;
            }
            // The same stagger as microview_cell_position with an origin of 0.
            const int sx = 2 * x, sy = 2 * y + ((x & 1) == 0 ? 1 : 0);
            out.at(sx, sy) = (*look)[0];
            out.at(sx + 1, sy) = (*look)[1];
            out.at(sx, sy + 1) = (*look)[2];
            out.at(sx + 1, sy + 1) = (*look)[3];
        }
    v.unit_visibility_view = units;
    return out;
}

void draw_track_point_numbers(Display& d, const World& w)
{
    if (game_settings().program_mode != PROGRAM_MODE_DEPLOYMENT)
        return;
    const int f = w.current_force, n = w.current_formation;
    // Either number may be out of range when no formation is chosen, and both index the formation
    // table below.
    if (f < 0 || f >= FORCE_COUNT || n < 0 || n >= FORMATIONS_PER_FORCE)
        return;
    const MicroviewState& m = microview_state();
    const int cx = m.cells_origin[0], cy = m.cells_origin[1];
    for (int k = 0; k < FORMATION_OBJECTIVES; ++k) {
        const formation_objective& o = w.formations[f][n].objectives[k];
        // Objectives off the map or outside the shown part are skipped, but the others keep their
        // own numbers: if the second is skipped, the third still reads 3.
        if (!cell_at(w, o.x, o.y) || !is_hex_in_microview(o.x, o.y))
            continue;
        const plat::Point p = microview_cell_position(o.x, o.y);
        // The text starts at least 8 pixels before the right and bottom edges, so a number near
        // them is pushed inwards.
        draw_font_text(d, d.back_buffer, TEXT_NORMAL, std::to_string(k + 1), clamp_int(p.x, cx, cx + 2 * m.columns - 8),
                       clamp_int(p.y, cy + 1, cy + 2 * m.rows - 8));
    }
}

void redraw_microview_hex(Display& d, World& w, int x, int y, int defer)
{
    if (!is_microview_shown() || !is_hex_in_microview(x, y))
        return;
    // The frame goes first, because its saved pixels show the old cell and a later erase would
    // bring that back. Drawing the frame again saves the new one.
    erase_view_rectangle(d);
    const plat::Point p = microview_cell_position(x, y);
    draw_microview_cell(d, w, d.back_buffer, x, y, p.x, p.y);
    draw_view_rectangle(d, w);
    present_unless_deferred(d, defer, p.x, p.y, 2, 2);
}

// Moves the origin without drawing; the caller has to repaint.
void set_microview_centre(const World& w, int x, int y)
{
    // The cell counts must match the current map before half of them is subtracted.
    compute_microview_layout(w);
    MicroviewState& m = microview_state();
    // With 66 columns on a map limit of 150, x = 100 gives 67, x = 10 is raised to 0 and x = 140
    // is held at 84.
    m.origin[0] = clamp_int(x - m.columns / 2, 0, std::max(0, w.map_max_x - m.columns));
    m.origin[1] = clamp_int(y - m.rows / 2, 0, std::max(0, w.map_max_y - m.rows));
    compute_microview_layout(w);
}

void get_microview_hex_under_mouse(const Display& d, int& x, int& y)
{
    // 300 is the marker for no cell, and the callers here test x alone, so a real column 300 would
    // read as none.
    x = y = 300;
    const MicroviewState& m = microview_state();
    const plat::Point mouse = d.mouse_position;
    // Searching the cells through microview_cell_position keeps hits in step with the stagger as
    // drawn. At most 66 by 66 cells are tried.
    for (int hx = m.origin[0]; hx < m.origin[0] + m.columns; ++hx)
        for (int hy = m.origin[1]; hy < m.origin[1] + m.rows; ++hy) {
            const plat::Point p = microview_cell_position(hx, hy);
            if (mouse.x >= p.x && mouse.x <= p.x + 1 && mouse.y >= p.y && mouse.y <= p.y + 1) {
                x = hx;
                y = hy;
                return;
            }
        }
}

int click_microview(Display& d, World& w)
{
    if (!is_microview_shown())
        return 0;
    int x = 300, y = 300;
    get_microview_hex_under_mouse(d, x, y);
    if (x == 300)
        return 0;
    if (cell_at(w, x, y))
        centre_view_on_hex(d, w, x, y);
    // Hitting a cell counts as handled even when there is no map hex under it and the view stays
    // put.
    return 1;
}

// Answers 8 when no scrolling is possible. Keys depend on the map edge alone, while the mouse must
// also be in a margin of the shown panel.
int get_microview_scroll_direction(const Display& d, const World& w, int source)
{
    switch (source) {
    case plat::key::left: return can_scroll(w, 6) ? 6 : 8;
    case plat::key::up: return can_scroll(w, 0) ? 0 : 8;
    case plat::key::right: return can_scroll(w, 2) ? 2 : 8;
    case plat::key::down: return can_scroll(w, 4) ? 4 : 8;
    default: break;
    }
    if (source != 0 || !is_microview_shown())
        return 8;
    const MicroviewState& m = microview_state();
    const plat::Point p = d.mouse_position;
    const plat::Rect& r = m.panel;
    if (p.x < r.left || p.x >= r.left + 160 || p.y < r.top || p.y >= r.top + 160)
        return 8;
    if (cells_rect().contains(p))
        return 8;
    // North and south are tried before east and west, so a corner scrolls vertically while it can
    // and sideways after that.
    if (p.y < r.top + microview_margin && can_scroll(w, 0))
        return 0;
    if (p.y > r.top + 146 && can_scroll(w, 4))
        return 4;
    if (p.x > r.left + 146 && can_scroll(w, 2))
        return 2;
    if (p.x < r.left + microview_margin && can_scroll(w, 6))
        return 6;
    return 8;
}

// Shifts the map by two hexes, four pixels, reusing the cells already painted. The caller presents
// the panel.
void scroll_microview_step(Display& d, World& w, int direction)
{
    if (!can_scroll(w, direction))
        return;
    MicroviewState& m = microview_state();
    switch (direction) {
    case 0: m.origin[1] -= 2; break;
    case 2: m.origin[0] += 2; break;
    case 4: m.origin[1] += 2; break;
    default: m.origin[0] -= 2; break;
    }
    // The frame must go before the pixels move, or its black lines would travel with the cells.
    // The saved rectangle is in screen pixels, so the changed origin does not disturb it.
    erase_view_rectangle(d);
    // The cells move by two against the direction; only the uncovered ones are drawn.
    const int cx = m.cells_origin[0], cy = m.cells_origin[1], c = m.columns, r = m.rows;
    const int mx = m.origin[0], my = m.origin[1], last_x = mx + c - 1, last_y = my + r - 1;
    switch (direction) {
    case 0:
        // Source comes first, then target. With 66 rows, 127 pixel rows starting at cy move to cy
        // + 4 and end at cy + 130.
        scroll_back_buffer(d, cx, cy, cx, cy + 4, 2 * c, 2 * (r - 2) - 1);
        // Two rows are newly uncovered; the next two and the last row are redrawn because the
        // stagger lets the moved block cut through their cells.
        draw_cells(d, w, mx, last_x, my, my + 3);
        draw_cells(d, w, mx, last_x, last_y, last_y);
        break;
    case 4:
        // The block starts one pixel down at both ends, which leaves the uneven top edge to be
        // redrawn below.
        scroll_back_buffer(d, cx, cy + 5, cx, cy + 1, 2 * c, 2 * (r - 2) - 1);
        draw_cells(d, w, mx, last_x, my, my + 1);
        draw_cells(d, w, mx, last_x, last_y - 2, last_y);
        break;
    // East and west move only the rows that hold cells in every column: moving the frame and
    // the panel pixels beside the half-row offsets left them four pixels out of place.
    case 2:
        scroll_back_buffer(d, cx + 4, cy + 1, cx, cy + 1, 2 * (c - 2), 2 * r - 2);
        draw_cells(d, w, last_x - 1, last_x, my, last_y);
        // The top and bottom rows are not moved whole, so they are painted anew across the full
        // width.
        draw_cells(d, w, mx, last_x, my, my);
        draw_cells(d, w, mx, last_x, last_y, last_y);
        break;
    default:
        scroll_back_buffer(d, cx, cy + 1, cx + 4, cy + 1, 2 * (c - 2), 2 * r - 2);
        draw_cells(d, w, mx, mx + 2, my, last_y);
        draw_cells(d, w, mx, last_x, my, my);
        draw_cells(d, w, mx, last_x, last_y, last_y);
        break;
    }
    draw_track_point_numbers(d, w);
    // Comes after the numbers so that the save-under contains them.
    draw_view_rectangle(d, w);
}

// Holds control until the scrolling ends. Direction 8 follows the mouse with no button needed;
// other directions last while their arrow key is down.
void run_microview_scroll_loop(Display& d, World& w, int direction)
{
    if (!d.backend)
        return;
    plat::Backend& b = *d.backend;
    plat::Clock& clock = b.clock();
    const bool by_mouse = direction == 8;
    const uint16_t key = key_of_direction(direction);
    // The first step waits 200 ms, the next 150, and from then on 100, so a brief touch does not
    // run away.
    uint32_t interval = 200, start = clock.ticks_ms();
    const plat::Rect& p = microview_state().panel;
    for (;;) {
        // Input is brought up to date, never dispatched, and the thread sleeps between looks.
        b.pump();
        // An inactive window ends the loop, since the key or mouse may by then belong to another
        // program.
        if (!b.window().is_active())
            break;
        int step = direction;
        if (by_mouse) {
            d.mouse_position = b.input().cursor_pos_client();
            // Chosen afresh on every pass, so gliding into another margin changes the direction
            // without restarting the timer.
            step = get_microview_scroll_direction(d, w, 0);
            if (step == 8) {
                b.input().set_cursor(plat::CursorId::null_pointer);
                break;
            }
        } else if (!b.input().key_down(key) || get_microview_scroll_direction(d, w, key) == 8) {
            break;
        }
        if (clock.ticks_ms() - start >= interval) {
            scroll_microview_step(d, w, step);
            present_rect(d, p.left, p.top, 160, 160);
            if (interval > 100)
                interval -= 50;
            // Timed from after the drawing, so a slow repaint does not eat up the next pause.
            start = clock.ticks_ms();
        }
        clock.sleep_ms(5);
    }
}

// For a cell without a map hex, help and cursor keep what the caller passed in, though message is
// still set.
bool get_microview_status_texts(const Display& d, const World& w, std::string& help, std::string& message,
                                plat::CursorId& cursor)
{
    if (!is_microview_shown())
        return false;
    const plat::Rect& r = microview_state().panel;
    const plat::Point p = d.mouse_position;
    if (p.x < r.left || p.x >= r.left + 160 || p.y < r.top || p.y >= r.top + 160)
        return false;
    int x = 300, y = 300;
    get_microview_hex_under_mouse(d, x, y);
    if (x != 300) {
        message =
            "Location " + std::to_string(x) + "," + std::to_string(y) + ", " + describe_hex_terrain(w, x, y) + ".";
        if (cell_at(w, x, y)) {
            help = "Click to center on this location.";
            cursor = plat::CursorId::box;
        }
        return true;
    }
    message.clear();
    switch (get_microview_scroll_direction(d, w, 0)) {
    case 0:
        help = "Scroll microview north.";
        cursor = plat::CursorId::north;
        break;
    case 2:
        help = "Scroll microview east.";
        cursor = plat::CursorId::east;
        break;
    case 4:
        help = "Scroll microview south.";
        cursor = plat::CursorId::south;
        break;
    case 6:
        help = "Scroll microview west.";
        cursor = plat::CursorId::west;
        break;
    default: help = "The microview can not scroll in this direction."; break;
    }
    return true;
}

// Saves what lies beneath and then frames it. A frame still on screen would be saved as part of
// the picture, so erase or repaint it first.
void draw_view_rectangle(Display& d, World& w)
{
    (void)w;
    MicroviewState& m = microview_state();
    // Only the part inside the cells area is saved and framed: on large screens in the small
    // views the whole rectangle is larger than the save-under.
    const plat::Rect clip = frame_clip();
    const plat::Rect r = view_rectangle();
    const plat::Rect saved = plat::intersect(plat::intersect(r, clip), d.back_buffer.bounds());
    // Made on first use and kept. With at most 66 cells each way the clip is 132 by 134, which
    // fits in 160 by 160.
    if (!d.microview_work_bitmap)
        d.microview_work_bitmap = std::make_unique<plat::Surface>(160, 160, 0);
    plat::Surface& work = *d.microview_work_bitmap;
    work.clip = work.bounds();
    m.saved_rect = saved;
    if (!saved.empty())
        plat::blit(work, 0, 0, saved.width(), saved.height(), d.back_buffer, saved.left, saved.top, plat::Rop::copy);
    m.view_rectangle_shown = true;
    plat::ClipScope scope(d.back_buffer, clip);
    // The full rectangle is drawn under the clip, so a side beyond the cells stays invisible
    // instead of appearing as a line along their edge.
    plat::frame_rect(d.back_buffer, r, plat::rgb_black);
}

// Puts the saved pixels back if they are still valid. The flag is cleared in any case, so a second
// call does nothing.
void erase_view_rectangle(Display& d)
{
    MicroviewState& m = microview_state();
    if (m.view_rectangle_shown && is_microview_shown() && d.microview_work_bitmap && !m.saved_rect.empty()) {
        plat::ClipScope scope(d.back_buffer, d.back_buffer.bounds());
        plat::blit(d.back_buffer, m.saved_rect.left, m.saved_rect.top, m.saved_rect.width(), m.saved_rect.height(),
                   *d.microview_work_bitmap, 0, 0, plat::Rop::copy);
    }
    m.view_rectangle_shown = false;
}

void update_view_rectangle(Display& d, World& w, int keep)
{
    if (!is_microview_shown())
        return;
    // With keep set, the pixels now in the back buffer, an old frame included, become the new
    // save-under.
    if (!keep)
        erase_view_rectangle(d);
    draw_view_rectangle(d, w);
}

void choose_microview_colours_command(Display& d, World& w)
{
    const auto name = [&](int f) {
        // The length is bounded by the array, so a name that fills it without a terminator is
        // still read correctly.
        return std::string(w.forces[f].name, strnlen(w.forces[f].name, sizeof w.forces[f].name));
    };
    const int answer =
        decisions().show_message_box("MICROVIEW ICONS", "Show which|force using|red icons?", name(0), name(1), "", "");
    // The chosen force gets colour 4 and the other 0, so the two stay distinct. Any other answer,
    // such as an aborted box, leaves the colours alone.
    if (answer == 1) {
        w.microview_colour[0] = 4;
        w.microview_colour[1] = 0;
    } else if (answer == 2) {
        w.microview_colour[0] = 0;
        w.microview_colour[1] = 4;
    } else {
        return;
    }
    const int mode = game_settings().program_mode;
    if (mode == PROGRAM_MODE_GAME || mode == PROGRAM_MODE_DEPLOYMENT)
        refresh_microview(d, w);
}
