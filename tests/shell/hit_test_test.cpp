/*
 * Checks the shell's pointer tests, press tracking and cursor calls against a scripted mouse and a
 * virtual clock. The fixture supplies a button sheet whose pressed and released looks differ in
 * colour and a hook that records sounds, so one window pixel tells a test which look was presented
 * last. A tracking test scripts the buttons, sets the stored pointer position, calls the shell,
 * then reads presents, sounds and elapsed time.
 */
#include <gtest/gtest.h>

#include "shell/buttons.h"
#include "shell/hit_test.h"
#include "shell/present.h"
#include "toolkit_fixture.h"

using namespace toolkit_test;

namespace {

using plat::MouseButton;

struct Tracking : ToolkitFixture {
    Tracking()
    {
        // The pressed look of a 25-pixel button starts at x 25 and the released look at x 50; two
        // painted rows are enough because the tests sample only the button's top left pixel.
        plat::Surface sheet(250, 275, 0xFFFFFF);
        plat::fill_rect(sheet, plat::Rect::xywh(25, 0, 25, 2), 0x101010);
        plat::fill_rect(sheet, plat::Rect::xywh(50, 0, 25, 2), 0xE0E0E0);
        d().standard_button_sheet = std::make_unique<plat::Surface>(std::move(sheet));
        d().hooks.play_sound = [this](const std::string& name, int no_stop) {
            sounds.push_back(name + "/" + std::to_string(no_stop));
        };
        backend.virtual_clock().set_auto_step(0);
        backend.set_idle_pump_limit(1000);
    }
    std::vector<std::string> sounds;
};

TEST_F(Tracking, RectAndBoxEdges)
{
    struct Case {
        int mx, my, in_rect, in_box;
    };
    // The rectangle takes a size and leaves out its far edge, the box takes corners and includes
    // it: x 125 is outside 100 + 25 but still on the box's edge, and 126 is outside both.
    for (const Case c : {Case{100, 200, 1, 1}, Case{124, 224, 1, 1}, Case{125, 210, 0, 1}, Case{110, 225, 0, 1},
                         Case{126, 210, 0, 0}, Case{99, 210, 0, 0}, Case{110, 199, 0, 0}}) {
        d().mouse_position = {c.mx, c.my};
        EXPECT_EQ(is_mouse_in_rect(d(), 100, 200, 25, 25), c.in_rect) << c.mx << "," << c.my;
        EXPECT_EQ(is_mouse_in_box(d(), 100, 200, 125, 225), c.in_box) << c.mx << "," << c.my;
    }
}

TEST_F(Tracking, PressLooksWaitForBothButtons)
{
    backend.script().at(0).move(105, 205).press(MouseButton::left).press(MouseButton::right);
    backend.script().at(30).move(400, 300);  // dragged off the button
    backend.script().at(50).release(MouseButton::left);
    backend.script().at(80).release(MouseButton::right);
    backend.pump();
    d().mouse_position = {105, 205};
    present_back_buffer(d());
    // Counted after the full present, so that the difference holds only what the tracking
    // presents.
    const size_t before = presents().size();

    EXPECT_EQ(track_button_press(d(), 100, 200, 25, 25, 1), 1);
    EXPECT_EQ(sounds, (std::vector<std::string>{"click/0"}));
    // The left button is up at 50, yet the call has to go on until the right one is up at 80.
    EXPECT_GE(backend.virtual_clock().peek(), 80u);
    EXPECT_TRUE(backend.script_done());
    ASSERT_EQ(presents().size(), before + 2);  // pressed, then released
    EXPECT_EQ(presents()[before].rect, plat::Rect::xywh(100, 200, 25, 25));
    EXPECT_EQ(backend.front().at(100, 200), 0xE0E0E0u);
    EXPECT_EQ(d().back_buffer.at(100, 200), 0u);  // the back buffer keeps the button at rest
}

TEST_F(Tracking, WithoutFeedbackThePressedLookStays)
{
    backend.script().at(0).press(MouseButton::left).press(MouseButton::right);
    backend.script().at(50).release(MouseButton::left);
    backend.script().at(80).release(MouseButton::right);
    backend.pump();
    d().mouse_position = {105, 205};
    EXPECT_EQ(track_button_press(d(), 100, 200, 25, 25, 0), 1);
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(backend.front().at(100, 200), 0x101010u);
    EXPECT_LT(backend.virtual_clock().peek(), 50u);  // returned at once
    wait_for_mouse_release(d());
    EXPECT_GE(backend.virtual_clock().peek(), 80u);
    EXPECT_EQ(backend.front().at(100, 200), 0x101010u);
}

TEST_F(Tracking, MissesAndUnknownSizes)
{
    d().mouse_position = {10, 10};
    EXPECT_EQ(track_button_press(d(), 100, 200, 25, 25, 1), 0);
    EXPECT_TRUE(sounds.empty());
    d().mouse_position = {105, 205};
    // There is no look for 30 by 30: the hit still counts and clicks, but nothing is presented.
    EXPECT_EQ(track_button_press(d(), 100, 200, 30, 30, 1), 1);
    EXPECT_EQ(sounds.size(), 1u);
    EXPECT_TRUE(presents().empty());
}

TEST_F(Tracking, CursorShowHideAndWarp)
{
    hide_cursor(d());
    hide_cursor(d());
    EXPECT_EQ(d().cursor_visible, 0);
    EXPECT_FALSE(backend.cursor_visible());
    // One show undoes two hides, so visibility is a flag and not a count.
    show_cursor(d());
    EXPECT_EQ(d().cursor_visible, 1);
    EXPECT_TRUE(backend.cursor_visible());
    d().mouse_position = {1, 2};
    warp_cursor(d(), 50, 60);
    ASSERT_FALSE(backend.warps().empty());
    EXPECT_EQ(d().mouse_position, (plat::Point{1, 2}));
}

}  // namespace
