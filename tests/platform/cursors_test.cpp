/*
 * Checks the cursor pictures drawn by the program, first as plain surfaces and then as the
 * headless backend receives them. The first test compares the pictures with each other and with
 * their hot spots, and can save them side by side for viewing. The second installs them and looks
 * at what became of the white background.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "platform/bmp.h"
#include "platform/cursors.h"
#include "platform/headless.h"

namespace plat {
namespace {

TEST(Cursors, EveryProgramCursorHasItsOwnPictureWithTheHotSpotOnIt)
{
    std::set<std::vector<uint32_t>> seen;
    Surface sheet(13 * 34, 34, 0x808080);
    for (int i = int(CursorId::north); i <= int(CursorId::box); ++i) {
        const CursorId id = CursorId(i);
        const Surface s = cursor_picture(id);
        ASSERT_EQ(s.w, cursor_size);
        ASSERT_EQ(s.h, cursor_size);
        EXPECT_TRUE(seen.insert(s.px).second) << cursor_resource_name(id);
        const Point hot = cursor_hot_spot(id);
        ASSERT_TRUE(s.bounds().contains(hot));
        // The hot spot lies on the picture or right at its outline.
        bool near = false;
        // Looks at the hot spot and its eight neighbours. The bounds test comes first, since a hot
        // spot at the edge has neighbours outside the picture.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                near = near ||
                       (s.bounds().contains({hot.x + dx, hot.y + dy}) && s.at(hot.x + dx, hot.y + dy) != rgb_white);
        EXPECT_TRUE(near) << cursor_resource_name(id);
        // Each picture sits in a cell of 34 with a margin of one pixel; the third starts at x =
        // 69.
        blit(sheet, (i - int(CursorId::north)) * 34 + 1, 1, 32, 32, s, 0, 0, Rop::copy);
    }
    EXPECT_TRUE(cursor_picture(CursorId::arrow).px.empty());
    if (const char* dir = std::getenv("ASHFALL_WIDGET_SHOTS"))
        write_png(sheet, std::string(dir) + "/cursors.png");
}

TEST(Cursors, InstallGivesTheBackendPicturesWithWhiteTransparent)
{
    HeadlessBackend b;
    install_program_cursors(b.input());
    for (int i = int(CursorId::north); i <= int(CursorId::box); ++i) {
        const Surface& p = b.cursor_picture(CursorId(i));
        ASSERT_EQ(p.px.size(), size_t(cursor_size * cursor_size));
        // The top byte is zero where the backend must show nothing.
        EXPECT_EQ(p.at(0, 31) >> 24, 0u);  // a corner every picture leaves empty
    }
    EXPECT_TRUE(b.cursor_picture(CursorId::wait).px.empty());
    const Surface icon = program_icon();
    EXPECT_EQ(icon.w, 32);
    // The icon still has its plain white here, unlike the installed cursors.
    EXPECT_EQ(icon.at(0, 31), rgb_white);
    EXPECT_NE(icon.at(16, 16), rgb_white);
}

}  // namespace
}  // namespace plat
