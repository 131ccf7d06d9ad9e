/*
 * Checks the software drawing routines pixel by pixel on tiny surfaces: raster operations,
 * clipping, overlapping copies, one-bit masks, colour keys, scaling and fills. Pixels are 24-bit
 * colours in 32-bit words, and expected values are exact because nothing blends. Drawing is
 * limited by the destination's clip as well as by the bounds of the source.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/surface.h"

namespace plat {
namespace {

// Builds a surface one row high whose width is the number of pixels, so px and w agree after the
// swap.
Surface row_of(std::vector<uint32_t> px)
{
    Surface s(int(px.size()), 1);
    s.px = std::move(px);
    return s;
}

TEST(Blit, RasterOperationsCombineDestinationAndSource)
{
    struct Case {
        Rop rop;
        // For example, AA0FAA and 0F00F0 give 0A00A0 with and_, AF0FFA with or_. not_copy must
        // leave the unused top byte zero: F0FF0F, not FFF0FF0F.
        uint32_t want;
    } cases[] = {{Rop::copy, 0x0F00F0}, {Rop::and_, 0x0A00A0}, {Rop::or_, 0xAF0FFA}, {Rop::not_copy, 0xF0FF0F}};
    for (const Case& c : cases) {
        Surface d = row_of({0xAA0FAA});
        blit(d, 0, 0, 1, 1, row_of({0x0F00F0}), 0, 0, c.rop);
        EXPECT_EQ(d.at(0, 0), c.want) << int(c.rop);
    }
}

TEST(Blit, ClipsToDestinationClipAndSourceBounds)
{
    // With the source starting at -1, its pixel (0, 0) lands on (1, 1) and the sheet covers 1 to 3
    // on both axes. The clip then cuts that to 1 to 2.
    Surface d(4, 4, 0x111111);
    d.clip = Rect::xywh(1, 1, 2, 2);
    const Surface s(3, 3, 0x222222);
    // Source rectangle runs off the sheet to the left and top; destination partly outside clip.
    blit(d, 0, 0, 4, 4, s, -1, -1, Rop::copy);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 2;
            EXPECT_EQ(d.at(x, y), inside ? 0x222222u : 0x111111u) << x << "," << y;
        }
    }
    // Entirely outside the sheet: nothing is drawn.
    d.clip = d.bounds();
    blit(d, 0, 0, 2, 2, s, 50, 50, Rop::copy);
    EXPECT_EQ(d.at(0, 0), 0x111111u);
}

TEST(Blit, OverlappingCopyInOneSurfaceScrollsCorrectly)
{
    // Copies one step down and right, then one step up and left. Whichever way the routine walks,
    // one of the two would overwrite source pixels before reading them unless it picks the
    // direction to suit.
    for (int dir : {1, -1}) {
        Surface s(5, 5);
        for (int i = 0; i < 25; ++i)
            s.px[size_t(i)] = uint32_t(i);
        const Surface before = s;
        const int d0 = dir > 0 ? 1 : 0, s0 = dir > 0 ? 0 : 1;
        blit(s, d0, d0, 4, 4, s, s0, s0, Rop::copy);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(s.at(d0 + x, d0 + y), before.at(s0 + x, s0 + y));
        }
        // Horizontal-only overlap within rows.
        Surface r = row_of({1, 2, 3, 4, 5});
        blit(r, 1, 0, 4, 1, r, 0, 0, Rop::copy);
        // A plain copy from left to right would smear the first pixel over the row: 1, 1, 1, 1, 1.
        EXPECT_EQ(r.px, (std::vector<uint32_t>{1, 1, 2, 3, 4}));
    }
}

// The colour-key mask as composites build it: mask 1 where white; key pixels of the picture black.
TEST(Blit, ColourToMonoAndBackMakeTheCompositeMask)
{
    // 0xFFFFFE is one step from white and must count as picture, since the key is compared
    // exactly.
    Surface pic = row_of({0xFFFFFF, 0x123456, 0xFFFFFE, 0xFFFFFF});
    Mono mask(4, 1);
    blit(mask, 0, 0, 4, 1, pic, 0, 0, rgb_white);
    EXPECT_EQ(mask.bit, (std::vector<uint8_t>{1, 0, 0, 1}));

    Mono inverse(4, 1);
    blit(inverse, 0, 0, 4, 1, mask, 0, 0, Rop::not_copy);
    // The inverse is 0, 1, 1, 0, so the key pixels turn black and the later OR leaves the
    // destination unchanged there.
    blit(pic, 0, 0, 4, 1, inverse, 0, 0, Rop::and_);
    EXPECT_EQ(pic.px, (std::vector<uint32_t>{0, 0x123456, 0xFFFFFE, 0}));

    // Drawing the pair: AND the mask, OR the picture.
    Surface dest = row_of({0x808080, 0x808080, 0x808080, 0x808080});
    blit(dest, 0, 0, 4, 1, mask, 0, 0, Rop::and_);
    blit(dest, 0, 0, 4, 1, pic, 0, 0, Rop::or_);
    EXPECT_EQ(dest.px, (std::vector<uint32_t>{0x808080, 0x123456, 0xFFFFFE, 0x808080}));
}

TEST(Blit, MonoToColourUsesTextAndBackgroundColours)
{
    Mono m(2, 1);
    m.bit = {1, 0};
    Surface d(2, 1, 0x00FF00);
    // A set bit takes the last colour, the background, and a clear bit takes the text colour
    // before it. The mask tests rely on the defaults acting as white and black.
    blit(d, 0, 0, 2, 1, m, 0, 0, Rop::copy, 0x0000FF, 0xFF0000);
    EXPECT_EQ(d.px, (std::vector<uint32_t>{0xFF0000, 0x0000FF}));
}

TEST(Blit, KeyedBlitLeavesKeyPixels)
{
    Surface d = row_of({1, 2, 3});
    blit_keyed(d, 0, 0, 3, 1, row_of({0xFFFFFF, 0x000000, 0x444444}), 0, 0, 0xFFFFFF);
    EXPECT_EQ(d.px, (std::vector<uint32_t>{1, 0, 0x444444}));
    // With black as the key, white is drawn like any other colour. The middle pixel keeps the 0
    // left by the first call.
    blit_keyed(d, 0, 0, 3, 1, row_of({0x555555, 0x000000, 0xFFFFFF}), 0, 0, 0x000000);
    EXPECT_EQ(d.px, (std::vector<uint32_t>{0x555555, 0, 0xFFFFFF}));
}

TEST(Stretch, HalfSizeDropsRowsAndColumns)
{
    Surface s(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            s.at(x, y) = uint32_t(y * 10 + x);
    // The sizes round down to 2 by 1. Columns 0 * 5 / 2 = 0 and 1 * 5 / 2 = 2 are taken from row
    // 0, which gives the values 0 and 2.
    Surface d(5 / 2, 3 / 2);
    stretch_nearest(d, d.bounds(), s, s.bounds());
    // Source column = x * 5 / 2, row = y * 3 / 1: no blending, pixels are taken whole.
    EXPECT_EQ(d.px, (std::vector<uint32_t>{0, 2}));
    Surface up(4, 2);
    stretch_nearest(up, up.bounds(), row_of({7, 9}), Rect::xywh(0, 0, 2, 1));
    EXPECT_EQ(up.px, (std::vector<uint32_t>{7, 7, 9, 9, 7, 7, 9, 9}));
}

TEST(Fill, FillsFramesAndClipScopesRestore)
{
    Surface d(4, 4);
    {
        ClipScope clip(d, Rect::xywh(0, 0, 4, 2));
        // The rectangle is far larger than the surface, so only the clip keeps rows 2 and 3
        // untouched.
        fill_rect(d, Rect::xywh(-5, -5, 50, 50), 0x181818);
    }
    EXPECT_EQ(d.clip, d.bounds());
    EXPECT_EQ(d.at(3, 1), 0x181818u);
    EXPECT_EQ(d.at(0, 2), 0u);
    Surface f(4, 4);
    frame_rect(f, f.bounds(), 0xFFFFFF);
    int white = 0;
    for (uint32_t p : f.px)
        white += p == 0xFFFFFF;
    // A frame one pixel thick on 4 by 4 covers 16 - 4 = 12 pixels.
    EXPECT_EQ(white, 12);
    EXPECT_EQ(f.at(1, 1), 0u);
}

TEST(SurfaceShape, NegativeSizesMakeEmptySurfacesThatDrawNothing)
{
    Surface s(-3, 5);
    EXPECT_EQ(s.w, 0);
    EXPECT_TRUE(s.px.empty());
    Surface d(2, 2, 9);
    blit(d, 0, 0, 2, 2, s, 0, 0, Rop::copy);
    fill_rect(s, Rect::xywh(0, 0, 3, 3), 1);
    EXPECT_EQ(d.at(1, 1), 9u);
    // Growing the width adds zero pixels on the right, and the second row is dropped; the kept
    // pixels stay at their coordinates.
    resize_keep(d, 3, 1);
    EXPECT_EQ(d.px, (std::vector<uint32_t>{9, 9, 0}));
}

}  // namespace
}  // namespace plat
