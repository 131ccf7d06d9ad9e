/*
 * Draws panels, buttons, flags and text into the back buffer and checks where each pixel came
 * from. The sheets are mostly coordinate sheets, whose pixels encode their own position, so
 * source_of() can turn a drawn pixel back into the sheet cell it was copied from. Solid-colour
 * sheets take over where transparency or text matters. The recorded presents show which area was
 * sent to the window, and the last argument of most drawing calls, when 1, holds that step back.
 */
#include <gtest/gtest.h>

#include "shell/buttons.h"
#include "shell/present.h"
#include "toolkit_fixture.h"
#include "world/oob.h"
#include "world/world.h"

using namespace toolkit_test;

namespace {

// Fills the back buffer before each test, so a pixel still of this colour was not drawn on.
constexpr uint32_t ground = 0xFFFFFF;

struct Buttons : ToolkitFixture {
    Buttons()
    {
        // The frame sheet holds the raised frame from row 0 and the sunk one from row 55, with
        // 4-pixel corners at columns 0 and 94.
        d().frame_sheet = std::make_unique<plat::Surface>(coordinate_sheet(98, 110));
        d().background_texture = std::make_unique<plat::Surface>(plat::Surface(64, 48, 0x336699));
        plat::fill_rect(d().back_buffer, d().back_buffer.bounds(), ground);
    }
    plat::Point src_at(int x, int y) { return source_of(d().back_buffer.at(x, y)); }
};

TEST_F(Buttons, PanelTilesItsFrame)
{
    // The top edge covers x 14 to 205, 192 pixels, as 90 + 90 + 12, and each piece starts again at
    // sheet column 4. The sides cover 52 rows as 46 + 6, so the second piece starts at y 24 + 46 =
    // 70.
    draw_panel(d(), 10, 20, 200, 60, PANEL_RAISED_FRAME, 0);
    // Top edge: pieces of 90, 90 and 12 starting at x + 4, x + 94 and x + 184.
    EXPECT_EQ(src_at(14, 20), (plat::Point{4, 0}));
    EXPECT_EQ(src_at(103, 20), (plat::Point{93, 0}));
    EXPECT_EQ(src_at(104, 20), (plat::Point{4, 0}));
    EXPECT_EQ(src_at(194, 21), (plat::Point{4, 1}));
    EXPECT_EQ(src_at(205, 23), (plat::Point{15, 3}));
    EXPECT_EQ(src_at(206, 20), (plat::Point{94, 0}));  // top-right corner
    EXPECT_EQ(src_at(14, 76), (plat::Point{4, 51}));   // bottom edge
    EXPECT_EQ(src_at(10, 24), (plat::Point{0, 4}));    // left edge, first piece
    EXPECT_EQ(src_at(10, 70), (plat::Point{0, 4}));    // second piece of 6 rows
    // The last pixel of the panel is the last of the lower right corner: column 94 + 3 and row 51
    // + 3.
    EXPECT_EQ(src_at(209, 79), (plat::Point{97, 54}));
    EXPECT_EQ(d().back_buffer.at(100, 50), ground);  // frame only
    ASSERT_EQ(presents().size(), 1u);
    EXPECT_EQ(presents()[0].rect, plat::Rect::xywh(10, 20, 200, 60));
}

TEST_F(Buttons, PanelStylesAndSizes)
{
    draw_panel(d(), 0, 0, 8, 8, PANEL_SUNK, 1);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // At 8 x 8 the four corners fill the whole panel and no room is left for edges. Pixel
            // (7, 7) comes from column 94 + 3 = 97 and row 55 + 54 = 109, the sheet's last pixel.
            const plat::Point corner{x < 4 ? x : 94 + x - 4, 55 + (y < 4 ? y : 51 + y - 4)};
            EXPECT_EQ(src_at(x, y), corner) << x << "," << y;
        }
    EXPECT_EQ(d().back_buffer.at(8, 8), ground);
    EXPECT_TRUE(presents().empty());

    // A frame style leaves the inside alone, while the plain raised style fills it with the
    // background texture.
    draw_panel(d(), 100, 100, 50, 40, PANEL_SUNK_FRAME, 1);
    EXPECT_EQ(d().back_buffer.at(125, 120), ground);
    EXPECT_EQ(src_at(100, 100), (plat::Point{0, 55}));
    draw_panel(d(), 200, 100, 50, 40, PANEL_RAISED, 1);
    EXPECT_EQ(d().back_buffer.at(225, 120), 0x336699u);
    d().interface_style = 2;
    draw_panel(d(), 300, 100, 50, 40, PANEL_RAISED, 1);
    // Style 2 replaces the texture with a flat dark fill but keeps the frame from the sheet. The
    // fill spans the inside of the 4-pixel frame, from (304, 104) to (345, 135).
    EXPECT_EQ(d().back_buffer.at(304, 104), 0x181818u);
    EXPECT_EQ(d().back_buffer.at(345, 135), 0x181818u);
    EXPECT_EQ(src_at(300, 100), (plat::Point{0, 0}));
}

TEST_F(Buttons, FrameBarIsTheSunkGroove)
{
    // The bar is the sunk frame's bottom edge, rows 106 to 109, directly above its top edge, rows
    // 55 to 58, which makes 8 rows in all. Across, 92 pixels between the corners split into 90 +
    // 2, so x 104 starts again at sheet column 4.
    draw_frame_bar(d(), 10, 10, 100, 0);
    EXPECT_EQ(src_at(10, 10), (plat::Point{0, 106}));
    EXPECT_EQ(src_at(10, 14), (plat::Point{0, 55}));
    EXPECT_EQ(src_at(14, 10), (plat::Point{4, 106}));
    EXPECT_EQ(src_at(104, 17), (plat::Point{4, 58}));
    EXPECT_EQ(src_at(106, 17), (plat::Point{94, 58}));
    EXPECT_EQ(presents().back().rect, plat::Rect::xywh(10, 10, 100, 8));
}

TEST_F(Buttons, CellsOfEverySheet)
{
    // Cells are 25 pixels square, so icon 86 sits in column 8, row 7.
    EXPECT_EQ(standard_icon_origin(86), (plat::Point{200, 175}));
    EXPECT_EQ(text_face_origin(4), (plat::Point{136, 34}));
    EXPECT_EQ(double_text_face_origin(4), (plat::Point{264, 34}));
    EXPECT_EQ(wide_icon_origin(23), (plat::Point{110, 76}));
    // Flags run down the columns, 24 to a column, in steps of 30 x 20 pixels. Flag 30 is column 1,
    // row 6, hence (30, 120); the small sheet has half the steps, hence (15, 60).
    EXPECT_EQ(flag_origin(30, false), (plat::Point{30, 120}));
    EXPECT_EQ(flag_origin(30, true), (plat::Point{15, 60}));

    d().standard_button_sheet = std::make_unique<plat::Surface>(coordinate_sheet(250, 275));
    d().wide_button_sheet = std::make_unique<plat::Surface>(coordinate_sheet(550, 209));
    d().text_button_sheet = std::make_unique<plat::Surface>(coordinate_sheet(408, 68));
    d().double_text_button_sheet = std::make_unique<plat::Surface>(coordinate_sheet(792, 68));
    d().flag_sheet = std::make_unique<plat::Surface>(coordinate_sheet(85, 475));
    d().small_flag_sheet = std::make_unique<plat::Surface>(coordinate_sheet(43, 237));
    draw_standard_button(d(), 50, 50, 86, 0, 1);
    EXPECT_EQ(src_at(50, 50), (plat::Point{200, 175}));
    EXPECT_EQ(src_at(74, 74), (plat::Point{224, 199}));
    draw_text_button(d(), 100, 100, 4, "", 0, 1);
    EXPECT_EQ(src_at(100, 100), (plat::Point{136, 34}));
    draw_double_wide_text_button(d(), 100, 200, 4, "", 0, 1);
    // This is the far corner of a 264 x 17 face: 100 + 263 and 200 + 16 on screen, 264 + 263 and
    // 34 + 16 in the sheet.
    EXPECT_EQ(src_at(363, 216), (plat::Point{527, 50}));
    draw_wide_button(d(), 300, 50, 23, 1);
    EXPECT_EQ(src_at(300, 50), (plat::Point{110, 76}));
    draw_flag_button(d(), 30, 400, 50, 0, 0);
    EXPECT_EQ(src_at(400, 50), (plat::Point{30, 120}));
    EXPECT_EQ(presents().back().rect, plat::Rect::xywh(400, 50, 25, 15));
    const size_t before = presents().size();
    const plat::Surface kept = d().back_buffer;
    // The sheet has 3 columns of 24, so 0 to 71 are the valid flags. An index on either side must
    // leave the buffer unchanged and present nothing.
    draw_flag_button(d(), 72, 400, 100, 1, 0);
    draw_flag_button(d(), -1, 400, 100, 1, 0);
    EXPECT_EQ(presents().size(), before);
    EXPECT_TRUE(d().back_buffer.px == kept.px);
    plat::Surface memory(20, 20, 0);
    // draw_flag() can target a surface other than the back buffer. Small flag 71 is column 2, row
    // 23: (2 x 15, 23 x 10) = (30, 230).
    draw_flag(d(), memory, 71, 2, 3, 1);
    EXPECT_EQ(source_of(memory.at(2, 3)), (plat::Point{30, 230}));
    EXPECT_EQ(source_of(memory.at(14, 9)), (plat::Point{42, 236}));
    // Out-of-sheet icons draw nothing rather than reading outside.
    const plat::Surface kept2 = d().back_buffer;
    draw_standard_button(d(), 500, 300, 500, 0, 1);
    EXPECT_TRUE(d().back_buffer.px == kept2.px);
}

TEST_F(Buttons, FramedButtonAndWhiteIsTransparent)
{
    plat::Surface sheet(250, 275, 0x00AA00);
    sheet.at(25 * 1 + 3, 25 * 3 + 3) = 0xFFFFFF;  // icon 12
    d().standard_button_sheet = std::make_unique<plat::Surface>(std::move(sheet));
    // With the frame on, a sunk panel is drawn first, 4 pixels larger on each side: 25 + 8 = 33,
    // starting at 36. Panel and icon are presented separately, in that order.
    draw_standard_button(d(), 40, 40, 12, 1, 0);
    EXPECT_EQ(d().back_buffer.at(40, 40), 0x00AA00u);
    EXPECT_EQ(d().back_buffer.at(43, 43), 0x336699u);  // the sunk panel's fill shows through
    EXPECT_EQ(src_at(36, 36), (plat::Point{0, 55}));
    ASSERT_EQ(presents().size(), 2u);
    EXPECT_EQ(presents()[0].rect, plat::Rect::xywh(36, 36, 33, 33));
    EXPECT_EQ(presents()[1].rect, plat::Rect::xywh(40, 40, 25, 25));
}

TEST_F(Buttons, TextOnButtonsIsCentred)
{
    // A font whose every glyph is a solid block shows where the text starts.
    plat::Surface font(35 * 9, 8 * 9, 0x0000C0);
    d().normal_font = pair_of(std::move(font));
    d().bold_font = pair_of(plat::Surface(35 * 9, 8 * 9, 0xC00000));
    d().text_button_sheet = std::make_unique<plat::Surface>(plat::Surface(408, 68, 0x00AA00));
    // A glyph advances 8 pixels, so 17 letters fill the 136-pixel face exactly and the text starts
    // at its left edge. The outline then falls one pixel outside the button.
    draw_text_button(d(), 100, 100, 0, std::string(17, 'a'), 0, 0);
    EXPECT_EQ(d().back_buffer.at(100, 104), 0x0000C0u);
    EXPECT_EQ(d().back_buffer.at(99, 104), 0u);  // the outline
    EXPECT_EQ(d().back_buffer.at(98, 104), ground);
    EXPECT_EQ(d().back_buffer.at(100, 103), 0u);  // the outline above the glyphs
    // Two letters take 16 pixels and start at 100 + (136 - 16) / 2 = 160. The 1 selects the bold
    // font, and x 158 lies just beyond the outline, so the face shows there.
    draw_text_button(d(), 100, 200, 0, "ab", 1, 0);
    EXPECT_EQ(d().back_buffer.at(160, 204), 0xC00000u);
    EXPECT_EQ(d().back_buffer.at(158, 204), 0x00AA00u);
    EXPECT_EQ(presents().back().rect, plat::Rect::xywh(100, 200, 136, 17));
}

TEST_F(Buttons, PressedEdgesGoToTheWindowOnly)
{
    plat::Surface sheet(250, 275, 0xFFFFFF);
    plat::fill_rect(sheet, plat::Rect::xywh(25, 0, 25, 2), 0x101010);  // pressed edges
    plat::fill_rect(sheet, plat::Rect::xywh(50, 0, 25, 2), 0xE0E0E0);  // released edges
    d().standard_button_sheet = std::make_unique<plat::Surface>(std::move(sheet));
    // Window and back buffer must match before the edges are drawn; otherwise the ground colour
    // checked at (30, 42) would not be in the window.
    present_back_buffer(d());
    const plat::Surface back = d().back_buffer;
    draw_button_pressed(d(), 30, 40);
    EXPECT_EQ(backend.front().at(30, 40), 0x101010u);
    EXPECT_EQ(backend.front().at(30, 42), ground);
    // The edges bypass the back buffer, so presenting it again brings the button back without
    // them.
    EXPECT_TRUE(d().back_buffer.px == back.px);
    EXPECT_EQ(presents().back().rect, plat::Rect::xywh(30, 40, 25, 25));
    draw_button_released(d(), 30, 40);
    // The edge strip is 25 x 2, so (54, 41) is its last pixel.
    EXPECT_EQ(backend.front().at(54, 41), 0xE0E0E0u);
    EXPECT_TRUE(d().back_buffer.px == back.px);
}

TEST_F(Buttons, EraseFillsAndFrames)
{
    // Tiling is anchored at the layout origin and not at the rectangle's corner, so neighbouring
    // erased areas join up. For (75, 50) the offset is (65, 45), which wraps in the 30 x 20
    // texture to (5, 5).
    d().layout_origin = {10, 5};
    d().background_texture = std::make_unique<plat::Surface>(coordinate_sheet(30, 20));
    erase_to_background(d(), 0, 0, 100, 60, 0);
    EXPECT_EQ(src_at(10, 5), (plat::Point{0, 0}));
    EXPECT_EQ(src_at(9, 4), (plat::Point{29, 19}));  // tiled: never outside the texture
    EXPECT_EQ(src_at(75, 50), (plat::Point{5, 5}));
    EXPECT_EQ(presents().back().rect, plat::Rect::xywh(0, 0, 100, 60));
    fill_back_buffer_rect(d(), 200, 200, 10, 10, 0x123456, 1);
    frame_back_buffer_rect(d(), 300, 300, 10, 10, 0x654321, 0);
    EXPECT_EQ(d().back_buffer.at(209, 209), 0x123456u);
    EXPECT_EQ(d().back_buffer.at(309, 305), 0x654321u);
    // The frame call draws the border pixels and leaves the middle as it was.
    EXPECT_EQ(d().back_buffer.at(305, 305), ground);
    EXPECT_EQ(presents().back().rect, plat::Rect::xywh(300, 300, 10, 10));
    d().interface_style = 2;
    erase_to_background(d(), 0, 0, 10, 10, 1);
    EXPECT_EQ(d().back_buffer.at(9, 9), 0x181818u);
}

TEST_F(Buttons, UnitNameButtonOnlyForUnitsInUse)
{
    d().text_button_sheet = std::make_unique<plat::Surface>(coordinate_sheet(408, 68));
    d().normal_font = pair_of(plat::Surface(35 * 9, 8 * 9, 0x0000C0));
    auto world = make_world();
    const plat::Surface kept = d().back_buffer;
    // Unit 5 has not been set up yet, and -1 and MAX_UNITS lie just outside the valid indexes. All
    // three calls must return without drawing or presenting.
    draw_unit_name_button(d(), *world, 10, 10, 5, 0, 0);
    draw_unit_name_button(d(), *world, 10, 10, -1, 0, 0);
    draw_unit_name_button(d(), *world, 10, 10, MAX_UNITS, 0, 0);
    EXPECT_TRUE(d().back_buffer.px == kept.px);
    EXPECT_TRUE(presents().empty());
    init_unit(*world, 5, 0);
    set_field_text(world->units[5].name, "Rifles");
    world->units[5].equipment[0].authorized = 10;
    ASSERT_EQ(is_unit_defined(*world, 5), 1);
    draw_unit_name_button(d(), *world, 10, 10, 5, 0, 0);
    EXPECT_EQ(src_at(10, 10), (plat::Point{0, 17}));
    // "Rifles" is 6 x 8 = 48 pixels wide, so it starts 24 to the left of the button's middle at 10
    // + 68, four rows down.
    EXPECT_EQ(d().back_buffer.at(10 + 68 - 24, 14), 0x0000C0u);
    EXPECT_EQ(presents().back().rect, plat::Rect::xywh(10, 10, 136, 17));
}

}  // namespace
