/*
 * Draws a fixed 320 x 150 scene of panels, buttons, a frame bar, status lines and highlighted text
 * into the back buffer, presents it once, and compares the pixels that reached the window with a
 * stored bitmap. The interface sheets are loaded and the back buffer is created before the first
 * drawing call. On a mismatch the actual picture is written as a PNG beside the generated data, so
 * that the difference can be looked at.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "shell/buttons.h"
#include "shell/interface_bitmaps.h"
#include "shell/present.h"
#include "shell/text.h"
#include "test_environment.h"
#include "toolkit_fixture.h"

using namespace toolkit_test;

namespace {

// A panel drawn from the generated sheets, compared with the reviewed picture in
// tests/shell/reference. ASHFALL_WRITE_REFERENCE=1 writes a new one (and a PNG to look at).
TEST(PanelScreenshot, MatchesTheReviewedPicture)
{
    plat::HeadlessBackend backend({632, 434});
    backend.set_display_info({800, 600, 32});
    auto display = make_display(backend, data_dir() + "/graphics/");
    Display& d = *display;
    ASSERT_EQ(load_interface_bitmaps(d), 1);
    d.back_buffer_size = {632, 434};
    create_back_buffer(d);
    d.present_enabled = 1;
    loop_state() = LoopState{};

    constexpr int w = 320, h = 150;
    erase_to_background(d, 0, 0, w, h, 1);
    draw_panel(d, 0, 0, w, 110, PANEL_RAISED, 1);
    draw_standard_button(d, 16, 16, 0, 1, 1);
    draw_standard_button(d, 56, 16, 11, 1, 1);
    draw_wide_button(d, 96, 19, 2, 1);
    draw_text_button(d, 156, 20, 0, "Orders", 1, 1);
    draw_frame_bar(d, 8, 52, w - 16, 1);
    draw_double_wide_text_button(d, 16, 68, 1, "End Turn", 0, 1);
    draw_flag_button(d, 5, 288, 70, 1, 1);
    d.status_panel_rect = plat::Rect::xywh(0, 110, w, 40);
    draw_panel(d, 0, 110, w, 40, PANEL_SUNK, 1);
    draw_status_line(d, "Border Crossing: the first day of a long campaign on the river", 1, status_line_1);
    draw_status_line(d, "Click here to exit.", 1, status_line_2);
    d.interface_style = 1;
    draw_highlighted_text(d, "HQ", 297, 24, 1);
    present_rect(d, 0, 0, w, h);
    ASSERT_EQ(backend.presents().size(), 1u);
    EXPECT_EQ(backend.presents()[0].rect, plat::Rect::xywh(0, 0, w, h));

    plat::Surface shot(w, h, 0);
    // The copy is taken from the front surface, not from the back buffer, so a scene that was
    // drawn but not presented fails as well.
    plat::blit(shot, 0, 0, w, h, backend.front(), 0, 0, plat::Rop::copy);
    const std::string reference = source_dir() + "/tests/shell/reference/panel.bmp";
    if (const char* e = std::getenv("ASHFALL_WRITE_REFERENCE"); e && *e == '1') {
        write_bytes(reference, plat::encode_bmp(shot, 24));
        plat::write_png(shot, data_dir() + "/panel_reference.png");
    }
    std::string error;
    auto want = plat::load_bmp_file(reference, &error);
    ASSERT_TRUE(want) << error;
    // The sizes are compared besides the pixels, since 150 x 320 holds as many pixels as 320 x
    // 150.
    const bool same = want->w == shot.w && want->h == shot.h && want->px == shot.px;
    if (!same)
        plat::write_png(shot, data_dir() + "/panel_actual.png");
    EXPECT_TRUE(same) << "see " << data_dir() << "/panel_actual.png";
}

}  // namespace
