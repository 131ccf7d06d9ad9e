/*
 * Draws the hex map into the back buffer and converts between hexes and screen pixels. Full
 * redraws, the strips uncovered by scrolling and the search for the hex under the mouse walk the
 * same grid, laid out from the view origin and pitches in the shared view settings; a change of
 * origin must therefore come before the drawing that relies on it. Drawing and presenting are
 * separate steps, so several changes can reach the screen together. The animations draw over the
 * map and then repaint it from the world. The rest puts a hex's terrain into words and draws the
 * editor's terrain palette.
 */
#include "shell/map_view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "shell/bitmaps.h"
#include "shell/buttons.h"
#include "shell/counters.h"
#include "shell/hex_drawing.h"
#include "shell/microview.h"
#include "shell/present.h"
#include "shell/terrain_tiles.h"
#include "shell/text.h"
#include "world/calendar.h"
#include "world/geometry.h"
#include "world/hex_weather.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/services.h"
#include "world/sound_names.h"

namespace {

plat::Rect map_area()
{
    // The four numbers are left, top, width and height, not right and bottom.
    const int* a = view_settings().map_area_rect;
    return plat::Rect::xywh(a[0], a[1], a[2], a[3]);
}

bool on_map(const World& w, int x, int y) { return cell_at(w, x, y) != nullptr; }

bool has_stack(const World& w, int x, int y)
{
    // Indexes the array without a check, so the callers test the cell first.
    const int top = w.hex_stack_top[hex_index(x, y)];
    return top >= 0 && top < MAX_UNITS;
}

// Filters for units, force and objectives turn down positions off the map. A filter without a case
// of its own accepts them too, so a full redraw also passes such positions to draw_hex.
bool matches_filter(const World& w, int filter, int x, int y)
{
    const hex_cell* c = cell_at(w, x, y);
    switch (filter) {
    case MAP_FILTER_UNITS:
    case MAP_FILTER_UNIT_LAYER: return c && has_stack(w, x, y);
    case MAP_FILTER_CURRENT_FORCE:
        return c && has_stack(w, x, y) && get_unit_side(w.hex_stack_top[hex_index(x, y)]) == w.current_force;
    case MAP_FILTER_AIRFIELDS: return has_hex_airfield(w, x, y) != 0;
    case MAP_FILTER_ANCHORAGES: return has_hex_anchorage(w, x, y) != 0;
    case MAP_FILTER_OBJECTIVES: return c && c->objective_value != 0;
    default: return true;
    }
}

// Every hex position the map area may show, column by column, top to bottom.
template <class F>
void for_each_view_position(F&& f)
{
    const ViewSettings& v = view_settings();
    const int ox = v.view_origin[0], oy = v.view_origin[1];
    // The spare columns and rows cover hexes cut by the edges: a width of 640 at a pitch of 40
    // gives 17, and the inclusive loop then visits 18 columns. Callers drop what is not visible.
    const int columns = v.map_area_rect[2] / v.hex_column_pitch + 1;
    const int rows = v.map_area_rect[3] / v.hex_row_pitch + 2;
    for (int i = 0; i <= columns; ++i)
        for (int j = 0; j <= rows; ++j) {
            const int x = ox + i;
            // Staggered columns: from origin (5, 10) column 6 starts at row 9, column 7 at row 10
            // again.
            const int y = oy + j - (((i & 1) && (ox & 1)) ? 1 : 0);
            int sx = 0, sy = 0;
            get_hex_screen_position(x, y, sx, sy);
            f(x, y, sx, sy);
        }
}

void draw_unit_layer(Display& d, World& w, plat::Surface& dc)
{
    for_each_view_position([&](int x, int y, int sx, int sy) {
        if (is_hex_position_visible(sx, sy) && matches_filter(w, MAP_FILTER_UNIT_LAYER, x, y))
            draw_hex_units(d, w, dc, x, y, sx, sy);
    });
}

bool in_3d_view() { return is_3d_view(view_settings().map_view_mode); }

// Changes the back buffer and leaves presenting to the caller. The clip keeps a hex cut by the
// edge from painting over the panels.
void draw_one_hex(Display& d, World& w, int x, int y)
{
    int sx = 0, sy = 0;
    get_hex_screen_position(x, y, sx, sy);
    plat::ClipScope clip(d.back_buffer, map_area());
    draw_hex(d, w, d.back_buffer, x, y, sx, sy);
}

void present_hex_tile(Display& d, int x, int y)
{
    int sx = 0, sy = 0;
    get_hex_screen_position(x, y, sx, sy);
    present_rect(d, sx, sy, d.hex_tile_width, d.hex_tile_height);
}

// Waits until `ms` have passed since `start` on the backend's clock: the input is pumped
// (nothing is dispatched) and the thread sleeps between looks.
void wait_since(Display& d, uint32_t start, uint32_t ms)
{
    // Without a backend there is no clock, so the frames follow one another at once.
    if (!d.backend)
        return;
    plat::Clock& clock = d.backend->clock();
    while (clock.ticks_ms() - start < ms) {
        d.backend->pump();
        clock.sleep_ms(2);
    }
}

// Joins parts with a comma and no space, as in "marsh,road". The buffer must start out empty,
// since its first character decides whether a comma is due.
void append(char (&text)[132], const char* part)
{
    if (text[0])
        append_text_bounded(text, ",");
    append_text_bounded(text, part);
}

void append_format(char (&text)[132], const char* fmt, const char* word, int value)
{
    char part[132];
    std::snprintf(part, sizeof part, fmt, word, value);
    append(text, part);
}

const char* name_of(int kind) { return terrain_names[kind]; }

}  // namespace

bool is_hex_position_visible(int sx, int sy)
{
    const ViewSettings& v = view_settings();
    const int* a = v.map_area_rect;
    // The position is the tile's top-left corner, and partly covered tiles count: with the area's
    // top at 0 and a row pitch of 48, sy = -24 is visible and -25 is not.
    return sx >= a[0] - v.hex_tile_overlap && sx <= a[0] + a[2] - 1 && sy >= a[1] - v.hex_row_pitch / 2 &&
           sy <= a[1] + a[3] - 1;
}

void draw_map_hexes(Display& d, World& w, int filter)
{
    plat::Surface& dc = d.back_buffer;
    plat::ClipScope clip(dc, map_area());
    if (filter == MAP_FILTER_UNIT_LAYER) {
        draw_unit_layer(d, w, dc);
        return;
    }
    const ObjectiveHexesForPass objectives(w);
    for_each_view_position([&](int x, int y, int sx, int sy) {
        if (is_hex_position_visible(sx, sy) && matches_filter(w, filter, x, y))
            draw_hex(d, w, dc, x, y, sx, sy);
    });
    // 3d figures reach into the hexes drawn after them.
    if (in_3d_view())
        draw_unit_layer(d, w, dc);
}

void refresh_map_view(Display& d, World& w, int filter)
{
    draw_map_hexes(d, w, filter);
    const plat::Rect a = map_area();
    present_rect(d, a.left, a.top, a.width(), a.height());
}

// Moves the pixels that stay valid, shifts the origin, then draws the hexes along the uncovered
// edges. The direction is not checked against the map's limits, and the map area is left for the
// caller to present.
void scroll_map_view(Display& d, World& w, int direction)
{
    if (direction < COMPASS_N || direction > COMPASS_NW)
        return;
    ViewSettings& v = view_settings();
    const plat::Rect a = map_area();
    const int cs = v.hex_column_pitch, rs = v.hex_row_pitch;
    // North and south move one row, east and west two columns, diagonals one column and half a
    // row. Two columns keep the stagger, so no vertical shift is needed.
    const int dx[8] = {0, cs, 2 * cs, cs, 0, -cs, -2 * cs, -cs};
    const int dy[8] = {rs, rs / 2, 0, -(rs / 2), -rs, -(rs / 2), 0, rs / 2};
    // The picture moves by (-dx, dy); the whole map area moves, so no seam of old pixels stays.
    const int mx = -dx[direction], my = dy[direction];
    const int w_copy = a.width() - std::abs(mx), h_copy = a.height() - std::abs(my);
    // With pitches 40 and 48, northeast gives mx = -40 and my = 24: the pixels from (left + 40,
    // top) go to (left, top + 24). A move as large as the area copies nothing, and the strips
    // below then cover the whole area.
    if (w_copy > 0 && h_copy > 0)
        scroll_back_buffer(d, a.left + std::max(0, -mx), a.top + std::max(0, -my), a.left + std::max(0, mx),
                           a.top + std::max(0, my), w_copy, h_copy);

    // Must change before the strips are drawn, because the hex walk starts from it.
    int& ox = v.view_origin[0];
    int& oy = v.view_origin[1];
    switch (direction) {
    case COMPASS_N: oy -= 1; break;
    case COMPASS_NE:
        ox += 1;
        if (ox & 1)
            oy -= 1;
        break;
    case COMPASS_E: ox += 2; break;
    case COMPASS_SE:
        ox += 1;
        if (!(ox & 1))
            oy += 1;
        break;
    case COMPASS_S: oy += 1; break;
    case COMPASS_SW:
        ox -= 1;
        if (!(ox & 1))
            oy += 1;
        break;
    case COMPASS_W: ox -= 2; break;
    case COMPASS_NW:
        ox -= 1;
        if (ox & 1)
            oy -= 1;
        break;
    }

    // The uncovered strips: a horizontal band and a vertical band of the map area.
    plat::Rect band_h{}, band_v{};
    // The northeast example gets a band 24 high along the top and one 40 wide along the right.
    // Their shared corner is drawn twice.
    if (my > 0)
        band_h = plat::Rect::xywh(a.left, a.top, a.width(), std::min(my, a.height()));
    else if (my < 0)
        band_h = plat::Rect::xywh(a.left, std::max(a.top, a.bottom + my), a.width(), std::min(-my, a.height()));
    if (mx > 0)
        band_v = plat::Rect::xywh(a.left, a.top, std::min(mx, a.width()), a.height());
    else if (mx < 0)
        band_v = plat::Rect::xywh(std::max(a.left, a.right + mx), a.top, std::min(-mx, a.width()), a.height());

    plat::Surface& dc = d.back_buffer;
    const int tw = d.hex_tile_width, th = d.hex_tile_height;
    // Each hex whose tile meets a strip is drawn in the full redraw's order, clipped to that
    // strip: inside the strips the pixels come out as a full redraw makes them.
    for (const plat::Rect& band : {band_h, band_v}) {
        if (band.empty())
            continue;
        plat::ClipScope clip(dc, band);
        for_each_view_position([&](int x, int y, int sx, int sy) {
            if (!is_hex_position_visible(sx, sy))
                return;
            if (plat::intersect(plat::Rect::xywh(sx, sy, tw + 1, th), band).empty())
                return;
            draw_hex(d, w, dc, x, y, sx, sy);
        });
    }
    // Figures can cross a strip's edge, so the units are redrawn over the whole area.
    if (in_3d_view()) {
        plat::ClipScope clip(dc, a);
        draw_unit_layer(d, w, dc);
    }
    update_view_rectangle(d, w, 0);
}

void redraw_hex(Display& d, World& w, int x, int y, int defer, int redraw_3d_units)
{
    if (loop_state().noupdate_switch || !on_map(w, x, y))
        return;
    int sx = 0, sy = 0;
    get_hex_screen_position(x, y, sx, sy);
    if (is_hex_position_visible(sx, sy)) {
        draw_one_hex(d, w, x, y);
        if (redraw_3d_units && in_3d_view())
            draw_map_hexes(d, w, MAP_FILTER_UNIT_LAYER);
        if (!defer)
            present_rect(d, sx, sy, d.hex_tile_width, d.hex_tile_height);
    }
    // Done for hexes outside the view too, so the microview keeps up with changes the main map
    // does not show.
    redraw_microview_hex(d, w, x, y, defer);
}

void redraw_hex_and_neighbours(Display& d, World& w, int x, int y, int defer)
{
    if (on_map(w, x, y))
        redraw_hex(d, w, x, y, defer, 0);
    for (const hex_pos& n : get_hex_neighbours(x, y))
        if (on_map(w, n.x, n.y))
            redraw_hex(d, w, n.x, n.y, defer, 0);
}

int is_hex_on_screen(const Display& d, int x, int y, int fully)
{
    int sx = 0, sy = 0;
    get_hex_screen_position(x, y, sx, sy);
    if (!fully)
        return is_hex_position_visible(sx, sy) ? 1 : 0;
    const int* a = view_settings().map_area_rect;
    return sx >= a[0] && sx <= a[0] + a[2] - d.hex_tile_width && sy >= a[1] && sy <= a[1] + a[3] - d.hex_tile_height
               ? 1
               : 0;
}

void get_hex_under_mouse(const Display& d, int& x, int& y)
{
    // The pair that comes back when no visible hex is hit.
    x = y = 300;
    const int half = view_settings().hex_tile_overlap / 2;
    const plat::Point m = d.mouse_position;
    bool found = false;
    for_each_view_position([&](int hx, int hy, int sx, int sy) {
        if (found || !is_hex_position_visible(sx, sy))
            return;
        // The box is shifted left by half the overlap, so that neighbouring columns share the
        // overlapped pixels. With an overlap of 12, a tile 56 wide at sx = 100 answers to x from
        // 94 to 149. Where boxes still overlap, the first hex in walk order wins.
        const int left = sx - half;
        if (m.x >= left && m.x <= left + d.hex_tile_width - 1 && m.y >= sy && m.y <= sy + d.hex_tile_height - 1) {
            x = hx;
            y = hy;
            found = true;
        }
    });
}

void animate_explosion_at_hex(Display& d, World& w, int x, int y, const std::string& sound_name)
{
    if (!on_map(w, x, y))
        return;
    int sx = 0, sy = 0;
    get_hex_screen_position(x, y, sx, sy);
    if (!is_hex_position_visible(sx, sy))
        return;
    if (d.hooks.play_sound)
        d.hooks.play_sound(sound_name, 0);
    const int tw = d.hex_tile_width, th = d.hex_tile_height;
    for (int k = 0; k < 6; ++k) {
        const uint32_t start = d.backend ? d.backend->clock().ticks_ms() : 0;
        // Starts from a clean hex, so the masked frames do not pile up.
        draw_one_hex(d, w, x, y);
        {
            plat::ClipScope clip(d.back_buffer, map_area());
            blit_masked(d.back_buffer, sx, sy, tw, th, get_terrain_tile(d, TILE_MISC), 3 * tw, k * th, false);
        }
        present_hex_tile(d, x, y);
        // Presentation only: the frames' pace never reaches the world.
        if (!loop_state().nodelay_switch)
            wait_since(d, start, 25);
    }
    draw_one_hex(d, w, x, y);
    present_hex_tile(d, x, y);
}

namespace {

// While it lives the hex's stack is drawn without its top unit (or without any unit); the
// stack is put back exactly as it was.
class StackHidden {
public:
    // top_ refers to the world's own stack entry, so all drawing sees the shortened stack until
    // the object goes. Changes to that entry meanwhile would be lost when the saved value is put
    // back.
    StackHidden(World& w, int x, int y, bool all) : top_(w.hex_stack_top[hex_index(x, y)]), saved_(top_)
    {
        const int u = top_;
        top_ = all || u < 0 || u >= MAX_UNITS ? int16_t(NO_UNIT) : int16_t(w.units[u].next_in_hex);
        // The end of the stack and numbers out of range both become NO_UNIT.
        if (top_ < 0 || top_ >= MAX_UNITS)
            top_ = int16_t(NO_UNIT);
    }
    ~StackHidden() { top_ = saved_; }
    StackHidden(const StackHidden&) = delete;
    StackHidden& operator=(const StackHidden&) = delete;

private:
    int16_t& top_;
    int16_t saved_;
};

plat::Rect tile_rect(const Display& d, int x, int y)
{
    int sx = 0, sy = 0;
    get_hex_screen_position(x, y, sx, sy);
    return plat::Rect::xywh(sx, sy, d.hex_tile_width, d.hex_tile_height);
}

plat::Rect united(const plat::Rect& a, const plat::Rect& b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// One frame of the moving unit with its tile's top-left at (sx, sy), as the hex's top unit is drawn.
void draw_moving_unit(Display& d, World& w, int unit, int sx, int sy)
{
    const ViewSettings& v = view_settings();
    plat::Surface& dc = d.back_buffer;
    if (!is_3d_view(v.map_view_mode)) {
        const bool small = v.map_view_mode == VIEW_SMALL_2D;
        const int cw = small ? 17 : 31, ch = small ? 16 : 31, step = small ? 0 : 1;
        draw_unit_counter(d, w, dc, unit, sx + (d.hex_tile_width - cw) / 2 + step,
                          sy + (v.hex_row_pitch - ch) / 2 + step, 1, small);
        return;
    }
    const int lift = v.map_view_mode == VIEW_LARGE_3D ? 8 : 4;
    const int cx = sx + d.hex_tile_width / 2;
    // The base goes first, so the figure stands on it. In the large view the base sits 4 pixels
    // below the tile's middle and the figure is placed 8 above that middle.
    if (v.unit_bases_view == 2)
        draw_3d_base(d, w, dc, unit, cx, sy + d.hex_tile_height / 2 + lift / 2);
    draw_3d_unit_icon(d, w, dc, unit, cx, sy + d.hex_tile_height / 2 - lift, 0);
}

}  // namespace

// Shows a move already made in the world: the unit must be on top of the destination stack for the
// slide to play. Whether or not it plays, both hexes are redrawn from the stacks and presented at
// the end.
void animate_unit_move_on_screen(Display& d, World& w, const AnimateUnitMove& m)
{
    if (loop_state().noupdate_switch || !on_map(w, m.x1, m.y1))
        return;
    ViewSettings& v = view_settings();
    const bool from_on_map = on_map(w, m.x0, m.y0);
    const bool three_d = in_3d_view();
    // Grows to take in the hexes redrawn below, so one call at the end can present them.
    plat::Rect shown = tile_rect(d, m.x1, m.y1);
    if (from_on_map)
        shown = united(shown, tile_rect(d, m.x0, m.y0));
    const int top = w.hex_stack_top[hex_index(m.x1, m.y1)];
    if (m.animate && v.unit_visibility_view == 1 && !loop_state().nodelay_switch && from_on_map && top == m.unit) {
        const int saved_hilight = v.formation_hilight_view;
        // Off while the unit slides; the final redraw comes after it is restored.
        v.formation_hilight_view = 0;
        plat::Rect work = shown;
        if (three_d)  // the figures stand taller than a tile
            work = {work.left - work.width() / 2, work.top - work.height() / 2, work.right + work.width() / 2,
                    work.bottom + work.height() / 2};
        work = plat::intersect(work, map_area());
        {
            // Hides the unit at its destination, so that the backdrop shows both hexes without it.
            const StackHidden lifted(w, m.x1, m.y1, false);
            if (three_d)
                for (const hex_pos& n : get_hex_neighbours(m.x0, m.y0))
                    if (on_map(w, n.x, n.y))
                        draw_one_hex(d, w, n.x, n.y);
            draw_one_hex(d, w, m.x0, m.y0);
            draw_one_hex(d, w, m.x1, m.y1);
        }
        // An area outside the view has no size, and the surface is kept at least one pixel.
        plat::Surface backdrop(std::max(work.width(), 1), std::max(work.height(), 1));
        plat::blit(backdrop, 0, 0, work.width(), work.height(), d.back_buffer, work.left, work.top, plat::Rop::copy);
        const plat::Rect from = tile_rect(d, m.x0, m.y0), to = tile_rect(d, m.x1, m.y1);
        // The unit stands 1 / i of the way along, so the steps lengthen: over 60 pixels it is at
        // 12, 15, 20, 30 and 60.
        for (int i = 5; i >= 1; --i) {
            const uint32_t start = d.backend ? d.backend->clock().ticks_ms() : 0;
            // Wipes out the previous frame before the next is drawn.
            plat::blit(d.back_buffer, work.left, work.top, work.width(), work.height(), backdrop, 0, 0,
                       plat::Rop::copy);
            {
                plat::ClipScope clip(d.back_buffer, work);
                draw_moving_unit(d, w, m.unit, from.left + (to.left - from.left) / i,
                                 from.top + (to.top - from.top) / i);
            }
            present_rect(d, work.left, work.top, work.width(), work.height());
            wait_since(d, start, 10);
        }
        plat::blit(d.back_buffer, work.left, work.top, work.width(), work.height(), backdrop, 0, 0, plat::Rop::copy);
        v.formation_hilight_view = saved_hilight;
        shown = united(shown, work);
    }
    // With hidden set the hex is drawn as if no unit stood there. The microview is updated
    // deferred and presented with its whole panel at the end.
    const auto redraw = [&](int x, int y, bool hidden) {
        if (!on_map(w, x, y))
            return;
        if (hidden) {
            const StackHidden none(w, x, y, true);
            draw_one_hex(d, w, x, y);
        } else {
            draw_one_hex(d, w, x, y);
        }
        redraw_microview_hex(d, w, x, y, 1);
    };
    redraw(m.x0, m.y0, m.hide_from != 0);
    redraw(m.x1, m.y1, m.hide_to != 0);
    if (m.kind != 2)
        for (const hex_pos& n : get_hex_neighbours(m.x1, m.y1))
            if (on_map(w, n.x, n.y)) {
                draw_one_hex(d, w, n.x, n.y);
                shown = united(shown, tile_rect(d, n.x, n.y));
            }
    if (three_d)
        draw_map_hexes(d, w, MAP_FILTER_UNIT_LAYER);
    shown = plat::intersect(shown, map_area());
    present_rect(d, shown.left, shown.top, shown.width(), shown.height());
    const plat::Rect& mv = microview_state().panel;
    present_rect(d, mv.left, mv.top, mv.width(), mv.height());
}

std::string get_heavy_fire_sound_name()
{
    std::string name;
    get_sound_name(8, name);
    return name;
}

void show_please_wait_box(Display& d, int framed)
{
    const int x = d.client_size.w / 2 - 128, y = (d.client_size.h - 24) / 2;
    if (framed) {
        draw_panel(d, x, y, 256, 24, PANEL_RAISED, 1);
        draw_panel(d, x + 4, y + 4, 248, 16, PANEL_SUNK, 1);
    }
    draw_text_centred(d, TEXT_NORMAL, "This may take a few seconds...", x + 128, y + 8, 1);
    present_rect(d, x, y, 256, 24);
}

// Names what the hex holds in a fixed order: terrain, roads, flags, then the extras of the mode.
// The parts share a buffer of 132 characters, ending zero included.
std::string describe_hex_terrain(const World& w, int x, int y)
{
    const hex_cell* cp = cell_at(w, x, y);
    if (!cp)
        return "Off map";
    const hex_cell& c = *cp;
    const int mode = game_settings().program_mode;
    const bool game = mode == PROGRAM_MODE_GAME;
    const bool environment = w.game_options[OPTION_ENVIRONMENT] != 0;
    const bool playable = (c.flags & HEX_NON_PLAYABLE) == 0;
    char text[132] = {};

    // Outside the game each terrain present is listed by its plain name; in the game lesser kinds
    // give way to the dominant one and frost changes the names.
    if (!game) {
        for (int k = 1; k <= 34; ++k)
            if (c.terrain(k))
                append(text, name_of(k));
    } else {
        bool water = false;
        if (playable && c.terrain(TERRAIN_DEEP_WATER)) {
            append(text, name_of(TERRAIN_DEEP_WATER));
            water = true;
        } else if (playable && c.terrain(TERRAIN_SHALLOW_WATER)) {
            // Frost counts just with the environment option on and a temperature level below 2.
            // Deep water has no frozen form.
            const bool frozen = environment && get_hex_temperature_level(w, x, y) < 2;
            append(text, frozen ? "frozen shallow water" : "shallow water");
            water = true;
        }
        // On playable water the land kinds and rivers are left out, while roads further down are
        // still named.
        if (!water) {
            int base = 0;
            // The highest kind from 1 to 9 wins: with 2 and 5 present, base is 5.
            for (int k = 1; k <= 9; ++k)
                if (c.terrain(k))
                    base = k;
            if (base == TERRAIN_MARSH)
                append(text, get_hex_temperature_class(w, x, y) == 0 ? "frozen marsh" : "marsh");
            else if (base)
                append(text, name_of(base));
            // Names one kind of a group, in order of precedence: light woods and forest together
            // give light woods.
            auto first_of = [&](std::initializer_list<int> kinds) {
                for (int k : kinds)
                    if (c.terrain(k)) {
                        append(text, name_of(k));
                        return;
                    }
            };
            first_of({TERRAIN_JUNGLE, TERRAIN_LIGHT_WOODS, TERRAIN_FOREST, TERRAIN_EVERGREEN_FOREST});
            first_of({TERRAIN_DENSE_URBAN_RUIN, TERRAIN_URBAN_RUIN, TERRAIN_DENSE_URBAN, TERRAIN_URBAN});
            first_of({TERRAIN_BOCAGE, TERRAIN_CROPLAND});
            // These do not exclude one another, so all that are present are named.
            for (int k : {TERRAIN_ROCKY, TERRAIN_ESCARPMENT, TERRAIN_MAJOR_ESCARPMENT, TERRAIN_WADI})
                if (c.terrain(k))
                    append(text, name_of(k));
            if (playable) {
                const int level = environment ? get_hex_temperature_level(w, x, y) : 2;
                const bool shallow = c.terrain(TERRAIN_SHALLOW_WATER) != 0;
                // At level 1 a river or canal reads as frozen and a super river does not; at level
                // 0 both do.
                const bool wide_frozen = environment && (level == 0 || (level < 2 && shallow));
                const bool narrow_frozen = environment && level < 2;
                const struct {
                    int kind;
                    bool frozen;
                    const char* frozen_name;
                } waters[] = {{TERRAIN_MAJOR_CANAL, wide_frozen, "frozen Suez canal"},
                              {TERRAIN_CANAL, narrow_frozen, "frozen canal"},
                              {TERRAIN_SUPER_RIVER, wide_frozen, "frozen super river"},
                              {TERRAIN_RIVER, narrow_frozen, "frozen river"}};
                for (const auto& water_kind : waters)
                    if (c.terrain(water_kind.kind))
                        append(text, water_kind.frozen ? water_kind.frozen_name : name_of(water_kind.kind));
            }
        }
        for (int k : {TERRAIN_ROAD, TERRAIN_IMPROVED_ROAD, TERRAIN_RAIL, TERRAIN_BROKEN_RAIL})
            if (c.terrain(k)) {
                append(text, name_of(k));
                if ((k == TERRAIN_ROAD || k == TERRAIN_IMPROVED_ROAD) &&
                    has_hex_road_refugees(w, x, y, w.current_force))
                    append_text_bounded(text, "(refugees)");
            }
    }
    if (!text[0])
        append_text_bounded(text, name_of(TERRAIN_OPEN));
    // Flag bits 0 to 7 match names 35 to 42.
    for (int bit = 0; bit < 8; ++bit)
        if (c.flags & (1 << bit))
            append(text, name_of(35 + bit));
    if ((c.conditions & HEX_FROZEN) && !(c.flags & HEX_SNOWY))
        append(text, "very cold");

    const bool land = is_hex_land(w, x, y) != 0;
    if (game && playable && land && c.objective_value > 0)
        append_format(text, "%s(%d)", "objective", c.objective_value);
    if (mode == PROGRAM_MODE_DEPLOYMENT) {
        bool objective = false;
        for (int f = 0; f < FORCE_COUNT && !objective; ++f)
            for (int n = 0; n < FORMATIONS_PER_FORCE && !objective; ++n)
                objective = find_formation_objective_slot(w, x, y, f, n) < FORMATION_OBJECTIVES;
        if (objective)
            append_format(text, "%s(%d)", "objective", is_hex_water(w, x, y) ? 0 : c.objective_value);
        for (int f = 0; f < FORCE_COUNT; ++f)
            if (w.reentry_point[f][0] == x && w.reentry_point[f][1] == y)
                append(text, "reentry");
    }
    const int f = w.current_force;
    // During play entrenchment shows just for hexes the current force has spotted; once the game
    // is over, or in other modes, it shows regardless.
    if (c.entrenchment > 0 && (!game || w.game_over || is_hex_spotted_by(w, x, y, f)))
        append_format(text, "%s:%d%%", "entrenchment", c.entrenchment);
    if (c.extra_distance > 0)
        append_format(text, "%s+%d", "distance", c.extra_distance);
    // Spotted is tested first, so a hex that is also observed reads as spotted.
    if (game && playable && land)
        append(text, is_hex_spotted_by(w, x, y, f)    ? "(spotted)"
                     : is_hex_observed_by(w, x, y, f) ? "(observed)"
                                                      : "(unknown)");
    return text;
}

TerrainPalette& terrain_palette()
{
    // One palette for the whole program, made at the first call; changes through the reference are
    // seen by later callers.
    static TerrainPalette palette;
    return palette;
}

std::string terrain_tile_name(int tile)
{
    if (tile >= 0 && tile <= 34)
        return terrain_names[tile];
    // The numbers 35 to 37 have no name and give an empty text; tile 38 uses name 35.
    if (tile >= 38 && tile <= 44)
        return terrain_names[tile - 3];
    return {};
}

void draw_terrain_tile_picture(Display& d, plat::Surface& dc, int tile, int x, int y)
{
    const int tw = d.hex_tile_width, th = d.hex_tile_height;
    const CompositeBitmap& misc = get_terrain_tile(d, TILE_MISC);
    if (tile == 0) {
        blit_masked(dc, x, y, tw, th, misc, 0, 0, false);
    } else if (tile >= 1 && tile <= 34) {
        if (tile >= 12)
            blit_masked(dc, x, y, tw, th, misc, 0, 0, false);
        blit_masked(dc, x, y, tw, th, get_terrain_tile(d, tile), 7 * tw, 6 * th, false);
    } else if (tile >= 38 && tile <= 44) {
        blit_masked(dc, x, y, tw, th, misc, 0, 0, false);
        blit_masked(dc, x, y, tw, th, misc, 0, (tile - 37) * th, false);
    }
}

void draw_current_terrain_panel(Display& d)
{
    const TerrainPalette& p = terrain_palette();
    const int x = p.column_left, y = p.column_top;
    draw_panel(d, x, y, 160, 76, PANEL_SUNK, 1);
    draw_text_centred(d, TEXT_BOLD, "CURRENT TERRAIN", x + 80, y + 6, 1);
    if (p.editor_tile >= 45)
        return;
    draw_terrain_tile_picture(d, d.back_buffer, p.editor_tile, x + 80 - d.hex_tile_width / 2, y + 15);
    draw_text_centred(d, TEXT_NORMAL, terrain_tile_name(p.editor_tile), x + 80, y + 61, 1);
}

void draw_terrain_palette_panel(Display& d)
{
    TerrainPalette& p = terrain_palette();
    MicroviewState& m = microview_state();
    const int rs = view_settings().hex_row_pitch;
    const int left = p.column_left + 10, top = p.column_top + 92 + 33;
    // The height for half a row, twelve full rows and the margins: 678 at a row pitch of 48. It
    // also caps the lower bounds, since std::clamp needs them no greater than the upper.
    const int upper = rs / 2 + 12 * rs + 78;
    int height = std::clamp(m.panel.top - top + 4, std::min(rs * 5 / 2, upper), upper);
    if (m.panel.top < top + height)
        height = std::clamp(p.column_bottom - top + 4, std::min(rs * 7 / 2, upper), upper);
    p.panel = plat::Rect::xywh(left, top, 144, height);
    m.palette_top = top;
    m.palette_height = height;
    // The margins of 28 pixels and the half-row stagger are taken off first: height 678 with pitch
    // and tile height 48 leaves 626, that is 13 rows, cut to 12. The inner max keeps a tile height
    // of 0 from dividing by zero.
    p.palette_rows = std::clamp((height - rs / 2 - 28) / std::max(1, d.hex_tile_height), 0, 12);
    // Centres three columns in the 144 pixels: together they are one tile and two pitches wide.
    p.origin = {left + 72 - (d.hex_tile_width + 2 * view_settings().hex_column_pitch) / 2, top + 20};
    draw_panel(d, left, top, 144, height, PANEL_SUNK, 1);
    draw_tile_palette(d);
    draw_text_centred(d, TEXT_BOLD, "TERRAIN PALETTE", left + 72, top + 7, 1);
}

void draw_tile_palette(Display& d)
{
    TerrainPalette& p = terrain_palette();
    const int cs = view_settings().hex_column_pitch, rs = view_settings().hex_row_pitch;
    const int x0 = p.origin.x, y0 = p.origin.y;
    plat::Surface& dc = d.back_buffer;
    // A first pass for the frames, so that a frame never lies over a neighbouring tile.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < p.palette_rows; ++r)
            blit_transparent(dc, x0 + c * cs - 4, y0 + r * rs + (c & 1 ? rs / 2 : 0) - 3, 57, 52, d.frame_sheet.get(),
                             0, 110, colour_key);
    for (int r = 0; r < p.palette_rows; ++r)
        for (int c = 0; c < 3; ++c) {
            const int position = p.palette_offset + 3 * r + c;
            if (position > 44)
                continue;
            // Steps over the unnamed numbers 35 to 37: position 35 is tile 38.
            const int tile = position <= 34 ? position : position + 3;
            draw_terrain_tile_picture(d, dc, tile, x0 + c * cs, y0 + r * rs + (c & 1 ? rs / 2 : 0));
            // Rows are the outer loop, so the value left here is the highest position reached;
            // with no rows the old one stays.
            p.last_palette_tile_shown = position;
        }
}
