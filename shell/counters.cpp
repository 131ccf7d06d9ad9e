/*
 * Turns a unit's record into its picture: a large or small counter, a report label, a status dot
 * or a 3d base and figure. Small query functions first reduce the record to a level, bar, symbol
 * type or picture slot; the drawing functions then turn that number into a cell of a sheet held in
 * Display and blit it. Marks are laid over the symbol, so the order of blits matters. Some
 * functions draw on the surface they are given, while the presented counter, the dot and the label
 * use the back buffer and can defer presenting.
 */
#include "shell/counters.h"

#include <string>

#include "shell/bitmaps.h"
#include "shell/hex_drawing.h"
#include "shell/present.h"
#include "shell/text.h"
#include "shell/unit_icons.h"
#include "world/calendar.h"
#include "world/equipment.h"
#include "world/geometry.h"
#include "world/mobility.h"
#include "world/oob.h"
#include "world/services.h"
#include "world/strength.h"
#include "world/unit_types.h"

namespace {

// Band number in the numbers sheet for colour sets 0..54, several of which share a band. Higher
// sets need no entry, since their band number is the set number itself.
constexpr int digit_rows[55] = {8,  8,  8,  9,  6,  13, 13, 13, 14, 10, 0,  3,  3,  0,  0,  15, 15, 19, 19,
                                18, 22, 20, 21, 20, 23, 29, 25, 29, 25, 29, 30, 32, 30, 32, 30, 37, 35, 35,
                                39, 37, 40, 44, 40, 42, 42, 45, 49, 45, 47, 49, 53, 53, 53, 54, 50};

bool valid_unit(int unit) { return unit >= 0 && unit < MAX_UNITS; }

// An opaque piece of the numbers sheet.
void numbers_piece(Display& d, plat::Surface& dc, int x, int y, int w, int h, int sx, int sy)
{
    if (d.numbers_sheet)
        plat::blit(dc, x, y, w, h, *d.numbers_sheet, sx, sy, plat::Rop::copy);
}

// Draws the digits without a sign, 6 pixels each, starting 3 pixels left of the centre per digit.
// For example, 12 centred on 8 starts at 2 and cuts its cells at 6 and 12 plus the offset.
void draw_number(Display& d, plat::Surface& dc, int value, int centre_x, int y, int row, int offset)
{
    const std::string text = std::to_string(value < 0 ? -value : value);
    int x = centre_x - 3 * int(text.size());
    for (char c : text) {
        numbers_piece(d, dc, x, y, 6, 6, 6 * (c - '0') + offset, row);
        x += 6;
    }
}

bool has_attack_orders(const World& w, int unit)
{
    if (!is_unit_alive(w, unit, 1))
        return false;
    const uint32_t s = w.units[unit].status;
    return s == UNIT_STATUS_ATTACK || s == UNIT_STATUS_LIMITED_ATTACK || s == UNIT_STATUS_ATOMIC_ATTACK;
}

// Null when the unit's side or formation number is outside the table, so callers must test the
// result.
const formation_record* formation_of(const World& w, int unit)
{
    const int side = get_unit_side(unit);
    const int n = get_unit_formation(w, unit);
    if (side < 0 || side > 1 || n < 0 || n >= FORMATIONS_PER_FORCE)
        return nullptr;
    return &w.formations[side][n];
}

}  // namespace

// Averages readiness, supply and the equipment percentage, counting valid equipment types only.
// With 12 items of 16 authorized (75), readiness 80 and supply 70, the mean is 75, which gives
// level 3.
int get_unit_condition_level(const World& w, int unit)
{
    if (!valid_unit(unit))
        return 0;
    const unit_record& u = w.units[unit];
    int64_t on_hand = 0, authorized = 0;
    for (const equipment_slot& s : u.equipment)
        if (is_equipment_type_valid(int(s.type))) {
            on_hand += s.count;
            authorized += s.authorized;
        }
    // Nothing on hand gives the lowest level, however high readiness and supply are.
    if (on_hand == 0)
        return 0;
    // Items on hand with nothing authorized count as 0 percent, which also avoids dividing by
    // zero.
    const int64_t p = authorized > 0 ? 100 * on_hand / authorized : 0;
    const int64_t v = (int64_t(u.readiness) + u.supply + p) / 3;
    return v > 85 ? 4 : v > 70 ? 3 : v > 55 ? 2 : v > 40 ? 1 : 0;
}

int get_counter_bar_kind(const World& w, int unit)
{
    if (!valid_unit(unit))
        return 2;
    const uint32_t s = w.units[unit].status;
    // Movement and transport are tested first, so such a unit has no bar whatever the state of its
    // formation.
    if (s == UNIT_STATUS_MOVING || s == UNIT_STATUS_AIR_TRANSPORT || s == UNIT_STATUS_SEA_TRANSPORT)
        return 0;
    const formation_record* f = formation_of(w, unit);
    if (f && f->status == FORMATION_STATUS_READY && is_unit_active(w, unit))
        return 0;
    return s == UNIT_STATUS_ROUTED ? 1 : 2;
}

// The low part of the icon code, modulo 128, is the symbol type. A transport status replaces it
// before the terrain and bicycle tests are reached.
int get_shown_unit_type(const World& w, int unit)
{
    if (!valid_unit(unit))
        return 0;
    const unit_record& u = w.units[unit];
    const int t = int(u.icon % 128);
    switch (u.status) {
    case UNIT_STATUS_RAIL_TRANSPORT: return 126;
    case UNIT_STATUS_AIR_TRANSPORT: return 127;
    case UNIT_STATUS_SEA_TRANSPORT: return 125;
    default: break;
    }
    // The map test must come before the snow test, which looks up the unit's hex; a unit off the
    // map keeps type 87.
    if (t == 87 && is_on_map(w, u.x, u.y) && !is_hex_snowy(w, u.x, u.y))
        return 10;
    if (t == 86 && !can_unit_use_bicycles(w, unit))
        return 10;
    return t;
}

// Bands are 7 pixels high: set 4 has band 6 and so starts at row 42, while set 60 starts at row
// 420.
int counter_digit_row(int colour_set)
{
    if (colour_set < 0 || colour_set >= colour_set_count)
        colour_set = fallback_colour_set;
    return colour_set >= 55 ? 7 * colour_set : 7 * digit_rows[colour_set];
}

int get_unit_picture_slot(const World& w, int unit)
{
    if (!valid_unit(unit))
        return -1;
    // Headquarters get their own slot before any equipment is looked at.
    if (is_hq_unit(w, unit))
        return hq_picture_slot;
    const uint32_t type = w.units[unit].equipment[0].type;
    if (type >= uint32_t(EQUIPMENT_TYPE_COUNT))
        return -1;
    // A picture number past the end is held to the last slot, so the result can index the frame
    // table.
    return int(std::min<uint32_t>(equipment_types[type].picture_3d, picture_slot_count - 1));
}

// Symbols sit 16 to a row in the icon sheets, so type 35 is column 3, row 2: at (93, 62) in a
// large sheet and (51, 32) in a small one.
void draw_unit_counter(Display& d, World& w, plat::Surface& dc, int unit, int x, int y, int show_details, int small)
{
    if (!valid_unit(unit))
        return;
    const unit_record& u = w.units[unit];
    const int t = get_shown_unit_type(w, unit);
    const int f = get_viewing_force(w);
    const int side = get_unit_side(unit);
    // Once the game is over, both sides' counters show the details otherwise kept for the viewing
    // force.
    const bool own = side == f || w.game_over;
    const int mode = game_settings().program_mode;

    if (small) {
        blit_masked(dc, x, y, 17, 16, get_small_icon_set(d, w, unit), 17 * (t % 16), 16 * (t / 16), false);
        if (mode == PROGRAM_MODE_GAME && own) {
            const int m = get_counter_bar_kind(w, unit);
            if (m == 1)
                numbers_piece(d, dc, x + 2, y + 13, 13, 2, 10, 781);
            else if (m == 2)
                numbers_piece(d, dc, x + 2, y + 13, 13, 2, 35, 781);
        }
        return;
    }

    const int k = colour_set_of_icon(u.icon);
    const int r = counter_digit_row(k);
    blit_masked(dc, x, y, 31, 31, get_large_icon_set(d, w, unit), 31 * (t % 16), 31 * (t / 16), false);
    const bool ground = is_ground_unit(w, unit) != 0;
    // A size outside 0..8 would cut into the marks beside the size marks.
    if (ground && u.size >= 0 && u.size <= 8)
        numbers_piece(d, dc, x + 6, y + 3, 19, 5, 60 + 19 * u.size, r + 1);
    if (!show_details || !view_settings().unit_visibility_view)
        return;

    // Reserve postures and air unit marks appear only on own counters, while the defending,
    // entrenched and fortified marks appear for either side.
    int posture = -1;
    if (ground) {
        switch (u.status) {
        case UNIT_STATUS_DEFENDING: posture = 244; break;
        case UNIT_STATUS_ENTRENCHED: posture = 247; break;
        case UNIT_STATUS_FORTIFIED: posture = 250; break;
        case UNIT_STATUS_TACTICAL_RESERVE: posture = own ? 241 : -1; break;
        case UNIT_STATUS_LOCAL_RESERVE: posture = own ? 238 : -1; break;
        default: break;
        }
    } else if (is_air_unit(w, unit) && own) {
        posture = u.status == 3 ? 253 : u.status == 4 ? 256 : u.status == 5 ? 259 : -1;
    }
    if (posture >= 0)
        numbers_piece(d, dc, x + 26, y + 13, 3, 5, posture, r + 1);

    int digit_row = r, digit_offset = 0;
    if (own || mode != PROGRAM_MODE_GAME) {
        const int level = get_unit_condition_level(w, unit);
        numbers_piece(d, dc, x + 24, y + 3, 5, 5, (level + 2) * 5, 770);
        // Emphasis 0..2 gives one to three marks, stacked 4 pixels apart and centred on y + 15:
        // three start at y + 9, y + 13 and y + 17. Larger values give none.
        const int n = u.emphasis <= 2 ? int(u.emphasis) + 1 : 0;
        for (int i = 0; i < n; ++i)
            numbers_piece(d, dc, x + 2, y + 15 - 2 * n + 4 * i, 4, 4, 232, r + 2);
        int bar = 0;
        if (mode == PROGRAM_MODE_GAME) {
            bar = get_counter_bar_kind(w, unit);
        } else if (mode == PROGRAM_MODE_DEPLOYMENT) {
            // In deployment the bar reflects the formation's orders instead of the unit's status;
            // a unit without a formation gets none.
            const formation_record* fr = formation_of(w, unit);
            const uint32_t o = fr ? fr->orders : FORMATION_ORDERS_NONE;
            if (o == FORMATION_ORDERS_STATIC || o == FORMATION_ORDERS_WAIT || o == FORMATION_ORDERS_HOLD ||
                o == FORMATION_ORDERS_DELAY || o == FORMATION_ORDERS_FIXED)
                bar = 1;
        }
        if (bar) {
            // The bar covers the strip where the numbers go, so it must be drawn before them. The
            // digits then come from row 796, where the second bar's set starts 60 pixels along,
            // after ten digits of 6 pixels.
            numbers_piece(d, dc, x + 3, y + 23, 25, 6, bar == 1 ? 10 : 35, 775);
            digit_row = 796;
            digit_offset = bar == 2 ? 60 : 0;
        }
    }

    const int icon_view = view_settings().unit_icon_view;
    if (icon_view == 1) {
        draw_number(d, dc, get_unit_rating(w, unit, 1), x + 8, y + 23, digit_row, digit_offset);
        draw_number(d, dc, get_unit_rating(w, unit, 4), x + 23, y + 23, digit_row, digit_offset);
    } else if (icon_view == 2) {
        draw_number(d, dc, get_unit_movement_allowance(w, unit, 2), x + 16, y + 23, digit_row, digit_offset);
    }

    // Tests the side itself, not the wider ownership flag, so the end of the game does not reveal
    // the other force's attack arrows.
    if (side == f && has_attack_orders(w, unit)) {
        const int dir = get_hex_direction(u.target_x, u.target_y, u.x, u.y);
        // The starting values, top left with cell 70, serve every direction without a case below.
        int px = x + 1, py = y + 1, cell = 70;
        switch (dir) {
        case COMPASS_N: px = x + 10, cell = 0; break;
        case COMPASS_NE: px = x + 20, cell = 10; break;
        case COMPASS_SE: px = x + 20, py = y + 20, cell = 30; break;
        case COMPASS_S: px = x + 10, py = y + 20, cell = 40; break;
        case COMPASS_SW: py = y + 20, cell = 50; break;
        default: break;
        }
        blit_masked(dc, px, py, 10, 10, d.arrowheads_sheet, 0, cell, false);
    }
}

void draw_unit_counter_presented(Display& d, World& w, int unit, int x, int y, int show_details, int defer)
{
    draw_unit_counter(d, w, d.back_buffer, unit, x, y, show_details, 0);
    present_unless_deferred(d, defer, x, y, 31, 31);
}

void draw_unit_status_dot(Display& d, const World& w, int x, int y, int unit, int defer)
{
    if (!is_unit_alive(w, unit, 0))
        return;
    numbers_piece(d, d.back_buffer, x, y, 5, 5, (get_unit_condition_level(w, unit) + 2) * 5, 770);
    present_unless_deferred(d, defer, x, y, 5, 5);
}

void draw_small_unit_icon(Display& d, const World& w, plat::Surface& dc, int unit, int x, int y)
{
    if (!is_unit_defined(w, unit))
        return;
    const int t = int(w.units[unit].icon % 128);
    // Cuts the middle 11 by 10 pixels out of the 17 by 16 cell, leaving 3 pixels off each edge.
    // The type comes straight from the icon code, so a unit in transport keeps its own symbol
    // here.
    blit_masked(dc, x, y, 11, 10, get_small_icon_set(d, w, unit), 17 * (t % 16) + 3, 16 * (t / 16) + 3, false);
}

void draw_unit_label(Display& d, const World& w, int centre_x, int y, int unit, int style, int defer)
{
    if (!is_unit_defined(w, unit))
        return;
    const std::string type = std::string(get_unit_type_name_of(w, unit));
    const int l = int(type.size());
    // The layout allows 8 pixels a character. The icon ends 2 pixels before the text and the dot
    // starts 2 pixels after it.
    const int left = centre_x - 4 * l;
    draw_small_unit_icon(d, w, d.back_buffer, unit, left - 13, y - 1);
    present_unless_deferred(d, defer, left - 13, y - 1, 11, 10);
    draw_text(d, style, type, left, y, 1);
    present_unless_deferred(d, defer, left - 1, y - 1, 8 * l + 2, 10);
    if (is_unit_alive(w, unit, 1))
        draw_unit_status_dot(d, w, centre_x + 4 * l + 2, y + 2, unit, defer);
}

void draw_3d_base(Display& d, const World& w, plat::Surface& dc, int unit, int centre_x, int centre_y)
{
    if (!valid_unit(unit))
        return;
    const int bw = d.base_cell_width, bh = d.base_cell_height;
    // Since 640 is 5 times 128, five successive blocks of icon codes share one base: code 1300
    // takes row 2.
    const int c = int(w.units[unit].icon / 640);
    blit_masked(dc, centre_x - bw / 2, centre_y - bh / 2, bw, bh, d.d3_base_sheet, 0, c * bh, false);
}

void draw_3d_unit_icon(Display& d, const World& w, plat::Surface& dc, int unit, int centre_x, int centre_y,
                       int fixed_frame)
{
    const int p = get_unit_picture_slot(w, unit);
    const int side = get_unit_side(unit);
    // An invalid unit has slot -1 and stops here, which keeps the later read of its flags within
    // the array.
    if (p < 0 || side < 0 || side > 1)
        return;
    const IconFrame e = d.icon_frame_table[size_t(side)][size_t(p)];
    // Skips frames with no size and those that start below the loaded strip.
    if (e.height <= 0 || e.frame_width <= 0 || e.y >= strip_height(d))
        return;
    // Frames lie side by side: 0..4 for the first facing flag found, 5 when none is set. A fixed
    // frame is always 4, the southwest one.
    int f = 5;
    if (fixed_frame) {
        f = 4;
    } else {
        const uint32_t flags = w.units[unit].flags;
        static constexpr uint32_t bits[5] = {UNIT_FLAG_FACING_N, UNIT_FLAG_FACING_NE, UNIT_FLAG_FACING_SE,
                                             UNIT_FLAG_FACING_S, UNIT_FLAG_FACING_SW};
        for (int i = 0; i < 5; ++i)
            if (flags & bits[i]) {
                f = i;
                break;
            }
    }
    blit_masked(dc, centre_x - e.frame_width / 2, centre_y - e.height / 2, e.frame_width, e.height,
                d.icon_strips[size_t(side)], f * e.frame_width, e.y, false);
}
