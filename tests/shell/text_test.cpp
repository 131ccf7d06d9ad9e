/*
 * Checks text drawing by reading single pixels of the back buffer and by comparing whole buffers.
 * The fixture replaces the display's fonts with sheets whose glyphs each have one colour made from
 * the character code, so a single pixel tells which character was drawn and from which sheet. The
 * status line tests build the wanted buffer first, then make the real call and compare the two.
 * The recorded presents show what reached the screen: the drawing calls take a flag that is 0 to
 * present and 1 to draw only.
 */
#include <gtest/gtest.h>

#include "shell/buttons.h"
#include "shell/present.h"
#include "shell/text.h"
#include "toolkit_fixture.h"

using namespace toolkit_test;

namespace {

// Fixture fonts: the glyph of code c is a solid 8 x 8 block of colour 0x010101 * ... made from c;
// the space and code 0 are blank; the bold sheet's colours differ from the normal one's.
uint32_t glyph_colour(unsigned char c, bool bold) { return (bold ? 0x800000u : 0x000000u) | (uint32_t(c) << 4) | 1u; }

// The sheet holds 35 columns and 8 rows of 9-pixel cells. Skipped codes keep the 0xFFFFFF fill,
// and the low bit set by glyph_colour keeps drawn glyphs apart from the outline's 0.
CompositeBitmap fixture_font(bool bold)
{
    plat::Surface s(35 * 9, 8 * 9, 0xFFFFFF);
    for (int c = 1; c < 256; ++c) {
        if (c == ' ')
            continue;
        const plat::Point o = glyph_origin(uint8_t(c));
        plat::fill_rect(s, plat::Rect::xywh(o.x, o.y, 8, 8), glyph_colour(uint8_t(c), bold));
    }
    return pair_of(std::move(s));
}

struct Text : ToolkitFixture {
    Text()
    {
        d().normal_font = fixture_font(false);
        d().bold_font = fixture_font(true);
        // Each texture pixel has its own value, so background copied from the wrong place fails
        // the buffer comparisons.
        d().background_texture = std::make_unique<plat::Surface>(coordinate_sheet(700, 500));
        // White marks the pixels that no call has touched.
        plat::fill_rect(d().back_buffer, d().back_buffer.bounds(), 0xFFFFFF);
    }
};

TEST_F(Text, GlyphCellsPenAndOutline)
{
    EXPECT_EQ(glyph_origin(0), (plat::Point{1, 1}));
    EXPECT_EQ(glyph_origin(36), (plat::Point{10, 10}));
    // Code 255 is 7 * 35 + 10, so it lies in row 7, column 10; the added 1 skips the gap at the
    // cell's left and top.
    EXPECT_EQ(glyph_origin(255), (plat::Point{9 * 10 + 1, 9 * 7 + 1}));
    draw_normal_text(d(), "AB", 20, 30, 1);
    const plat::Surface& b = d().back_buffer;
    // The two glyphs cover x 20 to 35 and y 30 to 37, which puts the outline at x 19 and 36 and at
    // y 29 and 38.
    EXPECT_EQ(b.at(20, 30), glyph_colour('A', false));
    EXPECT_EQ(b.at(26, 37), glyph_colour('A', false));
    EXPECT_EQ(b.at(28, 30), glyph_colour('B', false));
    EXPECT_EQ(b.at(35, 37), glyph_colour('B', false));
    // The outline: one pixel left, above, below and right of the run; never diagonal.
    EXPECT_EQ(b.at(19, 30), 0u);
    EXPECT_EQ(b.at(20, 29), 0u);
    EXPECT_EQ(b.at(20, 38), 0u);
    EXPECT_EQ(b.at(36, 30), 0u);
    EXPECT_EQ(b.at(19, 29), 0xFFFFFFu);
    EXPECT_EQ(b.at(36, 38), 0xFFFFFFu);
    EXPECT_TRUE(presents().empty());
}

TEST_F(Text, CentredTextPresentsItsRectangle)
{
    draw_normal_text_centred(d(), "Hello", 100, 50, 0);
    ASSERT_EQ(presents().size(), 1u);
    // Five glyphs are 40 pixels wide, so centring on 100 starts them at 80; the outline adds one
    // pixel on each side, giving 79, 49 and 42 x 10.
    EXPECT_EQ(presents()[0].rect, plat::Rect::xywh(79, 49, 42, 10));
    EXPECT_EQ(d().back_buffer.at(80, 50), glyph_colour('H', false));
    EXPECT_EQ(backend.front().at(80, 50), glyph_colour('H', false));
    // Empty text presents nothing even with the flag at 0, so the count stays at 1.
    draw_text(d(), TEXT_BOLD, "", 10, 10, 0);
    draw_bold_text_centred(d(), "", 100, 10, 0);
    EXPECT_EQ(presents().size(), 1u);
    draw_bold_text(d(), "x", 10, 10, 1);
    EXPECT_EQ(presents().size(), 1u);
    EXPECT_EQ(d().back_buffer.at(10, 10), glyph_colour('x', true));
}

TEST_F(Text, HighlightBarFollowsContrast)
{
    const std::string blank = "   ";  // blank glyphs leave the bar showing
    d().interface_style = 0;
    draw_highlighted_text(d(), blank, 10, 10, 1);
    EXPECT_EQ(d().back_buffer.at(13, 13), 0xFFFFFFu);
    draw_highlighted_text(d(), "ab", 10, 30, 1);
    EXPECT_EQ(d().back_buffer.at(13, 33), glyph_colour('a', true));

    d().interface_style = 1;
    draw_highlighted_text(d(), blank, 10, 50, 1);
    // Three characters take three pieces of bar, codes 3, 4 and 5, at x 10, 18 and 26.
    EXPECT_EQ(d().back_buffer.at(13, 53), glyph_colour(3, true));
    EXPECT_EQ(d().back_buffer.at(21, 53), glyph_colour(4, true));
    EXPECT_EQ(d().back_buffer.at(29, 53), glyph_colour(5, true));
    // The bar still comes from the bold sheet here, although the letters of this style come from
    // the normal one.
    draw_text(d(), TEXT_NORMAL_HIGHLIGHT, " ", 10, 70, 1);
    EXPECT_EQ(d().back_buffer.at(13, 73), glyph_colour(3, true));
    draw_text(d(), TEXT_NORMAL_HIGHLIGHT, "q", 10, 90, 1);
    EXPECT_EQ(d().back_buffer.at(13, 93), glyph_colour('q', false));
}

// What a status line should look like: the band erased and the text drawn at `x`.
plat::Surface expected_line(Display& d, plat::Rect band, const std::string& text, int x, int y)
{
    // The line is drawn into the live buffer, then swapped with the copy: the caller gets the
    // drawn picture and the display is back as it was.
    plat::Surface saved = d.back_buffer;
    copy_background_texture(d, band);
    draw_font_text(d, d.back_buffer, TEXT_NORMAL, text, x, y);
    std::swap(saved, d.back_buffer);
    return saved;
}

TEST_F(Text, StatusLineCutsCentresAndErasesItsBand)
{
    d().status_panel_rect = plat::Rect::xywh(8, 400, 616, 32);
    const std::string eighty(80, 'm');
    const std::string cut = std::string(71, 'm') + "...";
    // Text that is too long becomes 71 letters and three dots, 592 pixels wide, so it starts at 8
    // + 12 = 20.
    const plat::Surface want = expected_line(d(), plat::Rect::xywh(16, 406, 600, 10), cut, 8 + (616 - 8 * 74) / 2, 407);
    draw_status_line(d(), eighty + "tail that is not shown", 0, status_line_1);
    EXPECT_TRUE(d().back_buffer.px == want.px);
    ASSERT_EQ(presents().size(), 1u);
    EXPECT_EQ(presents()[0].rect, plat::Rect::xywh(16, 406, 600, 10));

    // 75 characters fit uncut.
    const std::string fits(75, 'n');
    // 75 glyphs fill the 600-pixel band exactly. The wanted picture starts from the current
    // buffer, so it also holds the first line, 10 rows higher.
    const plat::Surface want_fit = expected_line(d(), plat::Rect::xywh(16, 416, 600, 10), fits, 8 + 8, 417);
    draw_status_line(d(), fits, 1, status_line_2);
    EXPECT_TRUE(d().back_buffer.px == want_fit.px);
    EXPECT_EQ(presents().size(), 1u);
}

TEST_F(Text, StatusLineInDialogsIncludingTinyOnes)
{
    loop_state().dialog_open = 1;
    set_dialog_rect(d(), 20, 30, 400, 200);
    const std::string text(60, 'w');
    // The band stays 588 wide although the dialog is only 400 wide.
    const plat::Rect band = plat::Rect::xywh(32, 30 + 200 - 36 + 7 - 1, 588, 10);
    const std::string cut = std::string(43, 'w') + "...";
    const plat::Surface want = expected_line(d(), band, cut, 20 + (400 - 8 * 46) / 2, band.top + 1);
    draw_status_line(d(), text, 0, status_line_1);
    EXPECT_TRUE(d().back_buffer.px == want.px);
    EXPECT_EQ(presents().back().rect, band);

    for (int w : {40, 24, 8, 0}) {
        set_dialog_rect(d(), 20, 30, w, 60);
        // A width of 40 leaves room for two letters and no dots; 24, 8 and 0 leave room for none.
        // The band keeps its place, so each round must also erase what the round before drew.
        const int room = std::max((w - 24) / 8, 0);
        const plat::Rect tiny = plat::Rect::xywh(32, 30 + 60 - 36 + 17 - 1, 588, 10);
        const plat::Surface want_tiny =
            expected_line(d(), tiny, std::string(size_t(room), 'z'), 20 + (w - 8 * room) / 2, tiny.top + 1);
        draw_status_line(d(), "zzzzzzzzzz", 1, status_line_2);
        EXPECT_TRUE(d().back_buffer.px == want_tiny.px) << w;
    }
}

TEST_F(Text, StatusLinesStillWhileTheComputerMoves)
{
    d().status_panel_rect = plat::Rect::xywh(8, 400, 616, 32);
    loop_state().computer_moving = 1;
    const plat::Surface before = d().back_buffer;
    draw_help_line(d(), "Click here to exit.", 0);
    draw_message_line(d(), "Moving", 0);
    draw_status_lines(d(), "a", "b");
    EXPECT_TRUE(d().back_buffer.px == before.px);
    EXPECT_TRUE(presents().empty());
    // Unlike draw_help_line, show_help_line draws even while the computer moves.
    show_help_line(d(), "Click here to exit.", 0);
    EXPECT_FALSE(d().back_buffer.px == before.px);
    EXPECT_EQ(presents().size(), 1u);
    loop_state().computer_moving = 0;
    // Each of the two lines presents its own band, which takes the count from 1 to 3.
    draw_status_lines(d(), "a", "b");
    EXPECT_EQ(presents().size(), 3u);
}

TEST_F(Text, MaximumContrastBandIsSolid)
{
    d().status_panel_rect = plat::Rect::xywh(8, 400, 616, 32);
    d().interface_style = 2;
    clear_status_lines(d(), 1);
    EXPECT_EQ(d().back_buffer.at(16, 406), 0x181818u);
    // The two 10-row bands together cover y 406 to 425 and x 16 to 615, so x 616 is still white.
    EXPECT_EQ(d().back_buffer.at(615, 425), 0x181818u);
    EXPECT_EQ(d().back_buffer.at(616, 425), 0xFFFFFFu);
}

}  // namespace
