/*
 * Draws text in fixed eight-pixel steps from the two bitmap fonts and keeps the two status lines
 * current. Text reaches the pixels through draw_font_text; draw_text adds the present step for the
 * back buffer, and the variants on top of it pick a style or work out a centred x.
 * draw_status_line cuts its text to the open dialog box or the status panel, repaints the band
 * behind it and presents that band. While loop_state().computer_moving is set, the draw_ wrappers
 * for the message and help lines do nothing, but the show_ wrappers still draw.
 */
#include "shell/text.h"

#include "shell/bitmaps.h"
#include "shell/buttons.h"
#include "shell/present.h"
#include "world/services.h"

namespace {

constexpr int glyph_columns = 35;
// One more than the glyph size, so a one-pixel line separates the cells; the + 1 in glyph_origin
// steps over the line before the first cell.
constexpr int cell_pitch = 9;
constexpr int glyph_size = 8;
constexpr int pen_advance = 8;
constexpr uint32_t maximum_contrast_fill = 0x181818;

int text_length(const std::string& text)
{
    // Texts end at their first NUL, as the callers' byte strings do.
    const size_t n = text.find('\0');
    return int(n == std::string::npos ? text.size() : n);
}

void present_text(Display& d, const std::string& text, int x, int y, int defer)
{
    const int n = text_length(text);
    // The rectangle is the text plus a one-pixel margin: five characters give 5 * 8 + 2 = 42 by
    // 10. An empty text presents nothing.
    if (n > 0)
        present_unless_deferred(d, defer, x - 1, y - 1, pen_advance * n + 2, 10);
}

}  // namespace

plat::Point glyph_origin(unsigned char c)
{
    // Code 65 lies in column 30 of row 1, which gives x = 30 * 9 + 1 = 271 and y = 10.
    return {(c % glyph_columns) * cell_pitch + 1, (c / glyph_columns) * cell_pitch + 1};
}

void draw_font_text(Display& d, plat::Surface& target, int style, const std::string& text, int x, int y)
{
    bool highlight = false;
    // Highlight styles 2 and 3 map to fonts 0 and 1 even with interface style 0, where only the
    // bar is dropped.
    if (style == TEXT_NORMAL_HIGHLIGHT || style == TEXT_BOLD_HIGHLIGHT) {
        highlight = d.interface_style != 0;
        style -= 2;
    }
    if (d.hooks.text_drawn)
        d.hooks.text_drawn(text);
    const int n = text_length(text);
    const CompositeBitmap& font = style == TEXT_BOLD ? d.bold_font : d.normal_font;
    for (int i = 0; i < n; ++i) {
        const int pen = x + pen_advance * i;
        if (highlight) {
            // The bar comes from glyphs 3, 4 and 5 of the bold font, whatever font the text has.
            // The first position is tested first, so a single character gets piece 3 alone.
            const unsigned char piece = i == 0 ? 3 : i == n - 1 ? 5 : 4;
            const plat::Point p = glyph_origin(piece);
            blit_masked(target, pen, y, glyph_size, glyph_size, d.bold_font, p.x, p.y, true);
        }
        // The cast keeps codes above 127 from turning negative where char is signed, which would
        // put the glyph origin outside the sheet.
        const plat::Point g = glyph_origin(static_cast<unsigned char>(text[size_t(i)]));
        blit_masked(target, pen, y, glyph_size, glyph_size, font, g.x, g.y, true);
    }
}

void draw_text(Display& d, int style, const std::string& text, int x, int y, int defer)
{
    draw_font_text(d, d.back_buffer, style, text, x, y);
    present_text(d, text, x, y, defer);
}

void draw_normal_text(Display& d, const std::string& text, int x, int y, int defer)
{
    draw_text(d, TEXT_NORMAL, text, x, y, defer);
}

void draw_bold_text(Display& d, const std::string& text, int x, int y, int defer)
{
    draw_text(d, TEXT_BOLD, text, x, y, defer);
}

void draw_highlighted_text(Display& d, const std::string& text, int x, int y, int defer)
{
    draw_text(d, TEXT_BOLD_HIGHLIGHT, text, x, y, defer);
}

void draw_text_centred(Display& d, int style, const std::string& text, int centre_x, int y, int defer)
{
    // Half of the eight-pixel advance per character: ten characters centred on 100 start at 60.
    draw_text(d, style, text, centre_x - 4 * text_length(text), y, defer);
}

void draw_normal_text_centred(Display& d, const std::string& text, int centre_x, int y, int defer)
{
    draw_text_centred(d, TEXT_NORMAL, text, centre_x, y, defer);
}

void draw_bold_text_centred(Display& d, const std::string& text, int centre_x, int y, int defer)
{
    draw_text_centred(d, TEXT_BOLD, text, centre_x, y, defer);
}

void draw_highlighted_text_centred(Display& d, const std::string& text, int centre_x, int y, int defer)
{
    draw_text_centred(d, TEXT_BOLD_HIGHLIGHT, text, centre_x, y, defer);
}

void draw_status_line(Display& d, const std::string& text, int defer, int line_offset)
{
    std::string line = text.substr(0, std::min(size_t(text_length(text)), status_text_limit));
    int n = int(line.size());

    int max = 0, y = 0, band_left = 0, band_width = 0, area_left = 0, area_width = 0;
    if (loop_state().dialog_open) {
        max = (d.dialog_rect[2] - 24) / 8;
        y = d.dialog_rect[1] + d.dialog_rect[3] - 36 + line_offset;
        band_left = d.dialog_rect[0] + 12;
        band_width = 588;
        area_left = d.dialog_rect[0];
        area_width = d.dialog_rect[2];
    } else {
        const plat::Rect& p = d.status_panel_rect;
        max = (p.width() - 16) / 8;
        y = p.top + line_offset;
        band_left = p.left + 8;
        band_width = p.width() - 16;
        area_left = p.left;
        area_width = p.width();
    }
    // With room for 20 characters, a text of 25 becomes 16 characters and three dots, so n is 19.
    if (n > max) {
        if (max >= 4) {
            line = line.substr(0, size_t(max - 4)) + "...";
            n = max - 1;
        } else {
            // Too narrow for the ellipsis: as many characters as there is room for.
            n = std::max(max, 0);
            // An area narrower than its margins gives a negative max; n is already raised to 0, so
            // the cast to size_t can't wrap.
            line.resize(size_t(n));
        }
    }

    // Line offsets 7 and 17 give bands of ten rows that touch without overlapping, so repainting
    // one line leaves the other intact.
    const plat::Rect band = plat::Rect::xywh(band_left, y - 1, band_width, 10);
    if (d.interface_style == 2)
        plat::fill_rect(d.back_buffer, band, maximum_contrast_fill);
    else
        copy_background_texture(d, band);
    // n is the length after the cut, so a shortened text is centred by what is really drawn.
    draw_font_text(d, d.back_buffer, TEXT_NORMAL, line, area_left + (area_width - 8 * n) / 2, y);
    present_unless_deferred(d, defer, band.left, band.top, band.width(), band.height());
}

void draw_message_line(Display& d, const std::string& text, int defer)
{
    if (!loop_state().computer_moving)
        draw_status_line(d, text, defer, status_line_1);
}

void draw_help_line(Display& d, const std::string& text, int defer)
{
    if (!loop_state().computer_moving)
        draw_status_line(d, text, defer, status_line_2);
}

void show_message_line(Display& d, const std::string& text, int defer)
{
    draw_status_line(d, text, defer, status_line_1);
}

void show_help_line(Display& d, const std::string& text, int defer) { draw_status_line(d, text, defer, status_line_2); }

void draw_status_lines(Display& d, const std::string& message, const std::string& help)
{
    if (loop_state().computer_moving)
        return;
    draw_status_line(d, message, 0, status_line_1);
    draw_status_line(d, help, 0, status_line_2);
}

void clear_status_lines(Display& d, int defer)
{
    // An empty text still repaints its band, and that is what erases the old line.
    draw_status_line(d, "", defer, status_line_1);
    draw_status_line(d, "", defer, status_line_2);
}

// The blank message line goes to the status panel only if dialog_open is already cleared when this
// runs; otherwise draw_status_line still aims at the dialog box.
void restore_screen_after_dialog(Display& d)
{
    if (d.backend)
        d.backend->input().release_cursor_clip();
    present_back_buffer(d);
    if (!loop_state().computer_moving)
        draw_status_line(d, "", 0, status_line_1);
}
