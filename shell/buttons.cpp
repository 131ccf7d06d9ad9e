/*
 * Draws buttons, flags, panels and backgrounds by copying cells from sheets held in the Display.
 * Nearly all of it goes to the back buffer first, and the touched rectangle is then passed to
 * present_unless_deferred, so a caller can defer several pieces and present them together. Pressed
 * and released looks are the exception: they go straight onto the window, and the back buffer
 * still holds the button at rest. A missing sheet or texture leaves the pixels as they were.
 * Interface style 2 replaces the background texture with one solid colour.
 */
#include "shell/buttons.h"

#include "shell/bitmaps.h"
#include "shell/present.h"
#include "shell/text.h"
#include "world/helpers.h"
#include "world/oob.h"
#include "world/world.h"

namespace {

void sheet_to_back_buffer(Display& d, const Bitmap& sheet, int x, int y, int w, int h, plat::Point src)
{
    blit_transparent(d.back_buffer, x, y, w, h, sheet.get(), src.x, src.y, colour_key);
}

// The looks lie in the sheet's top row, one and two button widths from the left, after the plain
// face: for a 25-pixel button the pressed look is at 25 and the released one at 50. The presented
// rectangle is cut to the window, and nothing is presented if no part of it is visible.
void edges_on_window(Display& d, const Bitmap& sheet, int x, int y, int w, int h, int src_x)
{
    if (!d.backend)
        return;
    plat::Window& win = d.backend->window();
    blit_transparent(win.front(), x, y, w, h, sheet.get(), src_x, 0, colour_key);
    const plat::Rect r = plat::intersect(plat::Rect::xywh(x, y, w, h), win.front().bounds());
    if (sheet && !r.empty())
        win.present(&r, 1);
}

void frame_piece(Display& d, int sx, int sy, int w, int h, int x, int y)
{
    if (d.frame_sheet)
        plat::blit(d.back_buffer, x, y, w, h, *d.frame_sheet, sx, sy, plat::Rop::copy);
}

// Gives 0 to m - 1 even for a negative a, where % alone would give a negative result: -10 with m
// 64 becomes 54.
int floor_mod(int a, int m) { return ((a % m) + m) % m; }

void text_on_button(Display& d, int left, const std::string& text, int y, int bold)
{
    // Counts up to the first NUL; when there is none, find gives the largest size_t and the
    // string's size wins. Here left is the middle of the button, and 4 pixels per character to
    // each side assume characters 8 wide: "Exit" starts 16 before it.
    const int n = int(std::min(text.size(), text.find('\0')));
    if (n > 0)
        draw_font_text(d, d.back_buffer, bold == 1 ? TEXT_BOLD : TEXT_NORMAL, text, left - 4 * n, y + 4);
}

}  // namespace

// Icons run down columns of ten, and the + 1 skips the top row with the plain, pressed and
// released faces. Icon 23 is at (50, 100).
plat::Point standard_icon_origin(int icon) { return {25 * (icon / 10), 25 * (icon % 10 + 1)}; }
plat::Point wide_icon_origin(int icon) { return {55 * (icon / 10), 19 * (icon % 10 + 1)}; }
plat::Point text_face_origin(int face) { return {136 * (face / 3), 17 * (face % 3 + 1)}; }
// Counts across the columns first, whereas text_face_origin counts down them: face 5 is at (528,
// 34) here and at (136, 51) there.
plat::Point double_text_face_origin(int face) { return {264 * (face % 3), 17 * (face / 3 + 1)}; }

// Columns of 24 flags. The cells are larger than the part draw_flag copies: 30 x 20 for a flag of
// 25 x 15, and 15 x 10 for a small one of 13 x 7. Flag 50 is at (60, 40), or (30, 20) when small.
plat::Point flag_origin(int flag, bool small)
{
    return small ? plat::Point{15 * (flag / 24), 10 * (flag % 24)} : plat::Point{30 * (flag / 24), 20 * (flag % 24)};
}

void draw_standard_button(Display& d, int x, int y, int icon, int framed, int defer)
{
    // The frame takes 4 pixels on each side of the 25 x 25 face and presents itself under the same
    // defer, so the call at the end covers the face alone.
    if (framed)
        draw_panel(d, x - 4, y - 4, 33, 33, PANEL_SUNK, defer);
    sheet_to_back_buffer(d, d.standard_button_sheet, x, y, 25, 25, standard_icon_origin(icon));
    present_unless_deferred(d, defer, x, y, 25, 25);
}

void draw_blank_button(Display& d, int x, int y, int framed, int defer)
{
    if (framed)
        draw_panel(d, x - 4, y - 4, 33, 33, PANEL_SUNK, defer);
    sheet_to_back_buffer(d, d.standard_button_sheet, x, y, 25, 25, {0, 0});
    present_unless_deferred(d, defer, x, y, 25, 25);
}

void draw_wide_button(Display& d, int x, int y, int icon, int defer)
{
    sheet_to_back_buffer(d, d.wide_button_sheet, x, y, 55, 19, wide_icon_origin(icon));
    present_unless_deferred(d, defer, x, y, 55, 19);
}

void draw_text_button(Display& d, int x, int y, int face, const std::string& text, int bold, int defer)
{
    sheet_to_back_buffer(d, d.text_button_sheet, x, y, 136, 17, text_face_origin(face));
    text_on_button(d, x + 68, text, y, bold);
    present_unless_deferred(d, defer, x, y, 136, 17);
}

void draw_double_wide_text_button(Display& d, int x, int y, int face, const std::string& text, int bold, int defer)
{
    sheet_to_back_buffer(d, d.double_text_button_sheet, x, y, 264, 17, double_text_face_origin(face));
    text_on_button(d, x + 132, text, y, bold);
    present_unless_deferred(d, defer, x, y, 264, 17);
}

void draw_unit_name_button(Display& d, const World& w, int x, int y, int unit, int bold, int defer)
{
    // Checked first, because unit is used as an index into the unit records just below.
    if (!is_unit_defined(w, unit))
        return;
    const text132 name = display_unit_name(field_text(w.units[unit].name));
    draw_text_button(d, x, y, 0, std::string(name), bold, defer);
}

void draw_button_pressed(Display& d, int x, int y) { edges_on_window(d, d.standard_button_sheet, x, y, 25, 25, 25); }
void draw_button_released(Display& d, int x, int y) { edges_on_window(d, d.standard_button_sheet, x, y, 25, 25, 50); }
void draw_wide_button_pressed(Display& d, int x, int y) { edges_on_window(d, d.wide_button_sheet, x, y, 55, 19, 55); }
void draw_wide_button_released(Display& d, int x, int y) { edges_on_window(d, d.wide_button_sheet, x, y, 55, 19, 110); }
void draw_text_button_pressed(Display& d, int x, int y) { edges_on_window(d, d.text_button_sheet, x, y, 136, 17, 136); }
void draw_text_button_released(Display& d, int x, int y)
{
    edges_on_window(d, d.text_button_sheet, x, y, 136, 17, 272);
}
void draw_double_wide_button_pressed(Display& d, int x, int y)
{
    edges_on_window(d, d.double_text_button_sheet, x, y, 264, 17, 264);
}
void draw_double_wide_button_released(Display& d, int x, int y)
{
    edges_on_window(d, d.double_text_button_sheet, x, y, 264, 17, 528);
}

void draw_flag(Display& d, plat::Surface& dc, int flag, int x, int y, int small)
{
    const Bitmap& sheet = small ? d.small_flag_sheet : d.flag_sheet;
    if (!sheet || flag < 0)
        return;
    const plat::Point src = flag_origin(flag, small != 0);
    if (small)
        plat::blit(dc, x, y, 13, 7, *sheet, src.x, src.y, plat::Rop::copy);
    else
        plat::blit(dc, x, y, 25, 15, *sheet, src.x, src.y, plat::Rop::copy);
}

void draw_flag_button(Display& d, int flag, int x, int y, int framed, int defer)
{
    if (flag < 0 || flag >= flag_count)
        return;
    // The panel is always deferred here, so that frame and flag reach the window in a single
    // present of the whole 33 x 23 area.
    if (framed)
        draw_panel(d, x - 4, y - 4, 33, 23, PANEL_SUNK, 1);
    draw_flag(d, d.back_buffer, flag, x, y, 0);
    if (framed)
        present_unless_deferred(d, defer, x - 4, y - 4, 33, 23);
    else
        present_unless_deferred(d, defer, x, y, 25, 15);
}

void draw_panel(Display& d, int x, int y, int w, int h, int style, int defer)
{
    // The frame sheet holds two frames, one above the other, each 55 high: the raised one from row
    // 0 and the sunk one from row 55. The two _FRAME styles draw the border and leave the inside
    // untouched.
    const int b = style == PANEL_SUNK || style == PANEL_SUNK_FRAME ? 55 : 0;
    const bool filled = style == PANEL_RAISED || style == PANEL_SUNK;
    const plat::Rect inside = plat::Rect::xywh(x + 4, y + 4, w - 8, h - 8);
    if (filled && d.interface_style != 2 && !inside.empty())
        copy_background_texture(d, inside);
    // Edges are laid in pieces because the sheet's edge strips are short. A panel 200 wide has 192
    // between its corners, made of 90, 90 and 12.
    for (int xx = x + 4; xx < x + w - 4;) {
        const int piece = std::min(90, x + w - 4 - xx);
        frame_piece(d, 4, b, piece, 4, xx, y);
        frame_piece(d, 4, b + 51, piece, 4, xx, y + h - 4);
        xx += piece;
    }
    for (int yy = y + 4; yy < y + h - 4;) {
        const int piece = std::min(46, y + h - 4 - yy);
        frame_piece(d, 0, b + 4, 4, piece, x, yy);
        frame_piece(d, 94, b + 4, 4, piece, x + w - 4, yy);
        yy += piece;
    }
    frame_piece(d, 0, b, 4, 4, x, y);
    frame_piece(d, 94, b, 4, 4, x + w - 4, y);
    frame_piece(d, 0, b + 51, 4, 4, x, y + h - 4);
    frame_piece(d, 94, b + 51, 4, 4, x + w - 4, y + h - 4);
    if (filled && d.interface_style == 2 && !inside.empty())
        plat::fill_rect(d.back_buffer, inside, maximum_contrast_colour);
    present_unless_deferred(d, defer, x, y, w, h);
}

// The bar is a sunk panel's bottom edge (row 106, which is 55 + 51) directly above a sunk panel's
// top edge (row 55). It therefore looks like the seam between two stacked panels and is 8 high.
void draw_frame_bar(Display& d, int x, int y, int w, int defer)
{
    for (int xx = x + 4; xx < x + w - 4;) {
        const int piece = std::min(90, x + w - 4 - xx);
        frame_piece(d, 4, 106, piece, 4, xx, y);
        frame_piece(d, 4, 55, piece, 4, xx, y + 4);
        xx += piece;
    }
    frame_piece(d, 0, 106, 4, 4, x, y);
    frame_piece(d, 0, 55, 4, 4, x, y + 4);
    frame_piece(d, 94, 106, 4, 4, x + w - 4, y);
    frame_piece(d, 94, 55, 4, 4, x + w - 4, y + 4);
    present_unless_deferred(d, defer, x, y, w, 8);
}

void copy_background_texture(Display& d, plat::Rect r)
{
    if (!d.background_texture)
        return;
    const plat::Surface& t = *d.background_texture;
    // An empty texture would make floor_mod divide by zero.
    if (t.w <= 0 || t.h <= 0)
        return;
    r = plat::intersect(r, d.back_buffer.bounds());
    // Tiles of the texture, so that a texture smaller than the buffer never reads outside it.
    for (int yy = r.top; yy < r.bottom;) {
        const int sy = floor_mod(yy - d.layout_origin.y, t.h);
        const int th = std::min(t.h - sy, r.bottom - yy);
        for (int xx = r.left; xx < r.right;) {
            // The texture is anchored at layout_origin, not at r, so areas erased separately join
            // without a seam. With the origin at 10 and a texture 64 wide, x 0 reads from column
            // 54 and the first tile is 10 wide; the next starts at column 0.
            const int sx = floor_mod(xx - d.layout_origin.x, t.w);
            const int tw = std::min(t.w - sx, r.right - xx);
            plat::blit(d.back_buffer, xx, yy, tw, th, t, sx, sy, plat::Rop::copy);
            xx += tw;
        }
        yy += th;
    }
}

// Outside style 2 a missing texture means nothing is erased, though the rectangle is still
// presented.
void erase_to_background(Display& d, int x, int y, int w, int h, int defer)
{
    if (d.interface_style == 2)
        plat::fill_rect(d.back_buffer, plat::Rect::xywh(x, y, w, h), maximum_contrast_colour);
    else
        copy_background_texture(d, plat::Rect::xywh(x, y, w, h));
    present_unless_deferred(d, defer, x, y, w, h);
}

void fill_back_buffer_rect(Display& d, int x, int y, int w, int h, uint32_t colour, int defer)
{
    plat::fill_rect(d.back_buffer, plat::Rect::xywh(x, y, w, h), colour);
    present_unless_deferred(d, defer, x, y, w, h);
}

void frame_back_buffer_rect(Display& d, int x, int y, int w, int h, uint32_t colour, int defer)
{
    plat::frame_rect(d.back_buffer, plat::Rect::xywh(x, y, w, h), colour);
    present_unless_deferred(d, defer, x, y, w, h);
}

// Works on whatever surface the caller passes and presents nothing, unlike fill_back_buffer_rect.
void fill_dc_rect(plat::Surface& dc, int x, int y, int w, int h, uint32_t colour)
{
    plat::fill_rect(dc, plat::Rect::xywh(x, y, w, h), colour);
}
