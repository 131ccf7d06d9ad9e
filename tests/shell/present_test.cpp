/*
 * Checks how pixels travel between the back buffer and the window: presenting copies a rectangle
 * forward, capturing copies the window back, and scrolling moves a block inside the back buffer.
 * The fixture fills the back buffer with a coordinate sheet and leaves the front black, so a pixel
 * copied from or to the wrong place shows up.
 */
#include <gtest/gtest.h>

#include "shell/present.h"
#include "toolkit_fixture.h"

using namespace toolkit_test;

namespace {

struct Present : ToolkitFixture {
    Present() { d().back_buffer = coordinate_sheet(632, 434); }
    // The front surface holds the back buffer exactly inside r and black elsewhere.
    void expect_front_is(plat::Rect r)
    {
        const plat::Surface& f = backend.front();
        for (int y = 0; y < f.h; ++y)
            for (int x = 0; x < f.w; ++x) {
                const uint32_t want = r.contains({x, y}) ? d().back_buffer.at(x, y) : 0u;
                if (f.at(x, y) != want) {
                    ADD_FAILURE() << "front pixel " << x << "," << y;
                    return;
                }
            }
    }
};

TEST_F(Present, PaintRectCopiesExactlyItsRectangle)
{
    present_paint_rect(d(), 0, plat::Rect{10, 20, 110, 70});
    ASSERT_EQ(presents().size(), 1u);
    EXPECT_EQ(presents()[0].rect, plat::Rect::xywh(10, 20, 100, 50));
    expect_front_is(plat::Rect::xywh(10, 20, 100, 50));
    // With the flag at 1 the rectangle passed in is not used: an empty one still presents the
    // whole 632 x 434 client.
    present_paint_rect(d(), 1, plat::Rect{});
    EXPECT_EQ(presents().back().rect, plat::Rect::xywh(0, 0, 632, 434));
}

TEST_F(Present, NothingReachesTheWindowWhileDisabled)
{
    d().present_enabled = 0;
    present_rect(d(), 0, 0, 50, 50);
    present_back_buffer(d());
    EXPECT_TRUE(presents().empty());
    expect_front_is(plat::Rect{});

    // Rectangles partly outside the client area are clipped to it.
    d().present_enabled = 1;
    // 600 + 100 is cut to 632 and 400 + 100 to 434, which leaves 32 x 34 pixels.
    present_rect(d(), 600, 400, 100, 100);
    ASSERT_EQ(presents().size(), 1u);
    EXPECT_EQ(presents()[0].rect, (plat::Rect{600, 400, 632, 434}));
}

TEST_F(Present, CaptureEnablesPresenting)
{
    d().present_enabled = 0;
    // Painted straight on the window: (7, 7) lies inside the block and (20, 20) outside, where the
    // captured black must replace the coordinate sheet.
    plat::fill_rect(backend.front(), plat::Rect::xywh(5, 5, 10, 10), 0xABCDEF);
    capture_screen_to_back_buffer(d());
    EXPECT_EQ(d().present_enabled, 1);
    EXPECT_EQ(d().back_buffer.at(7, 7), 0xABCDEFu);
    EXPECT_EQ(d().back_buffer.at(20, 20), 0u);
}

TEST_F(Present, ScrollWithOverlapEqualsCopyThroughATemporary)
{
    struct Case {
        int sx, sy, dx, dy;
    };
    // The 200 x 150 blocks overlap in all four cases, moving down-right, up-left, up and left, so
    // no single copying order suits them all.
    for (const Case c : {Case{10, 10, 30, 25}, Case{30, 25, 10, 10}, Case{0, 5, 0, 0}, Case{5, 0, 0, 0}}) {
        d().back_buffer = coordinate_sheet(632, 434);
        plat::Surface want = d().back_buffer;
        plat::Surface temp(200, 150, 0);
        plat::blit(temp, 0, 0, 200, 150, want, c.sx, c.sy, plat::Rop::copy);
        plat::blit(want, c.dx, c.dy, 200, 150, temp, 0, 0, plat::Rop::copy);
        scroll_back_buffer(d(), c.sx, c.sy, c.dx, c.dy, 200, 150);
        EXPECT_TRUE(d().back_buffer.px == want.px) << c.sx << "," << c.sy << " -> " << c.dx << "," << c.dy;
    }
}

}  // namespace
