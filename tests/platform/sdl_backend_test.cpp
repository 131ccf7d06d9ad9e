/*
 * Feeds made-up SDL events to the real backend and checks the messages, input state and pixels
 * that come out. The window is a menu strip with the client area below it, so events and window
 * pixels are 20 lower than the client coordinates the program sees. Each test gets its own backend
 * and reads the results through drain.
 */
#include <gtest/gtest.h>

#include "platform/sdl_backend.h"

namespace plat {
namespace {

constexpr int menu = 20;

struct SdlBackendTest : ::testing::Test {
    std::unique_ptr<Backend> b;
    void SetUp() override
    {
        std::string error;
        b = create_sdl_backend({"Gravenholt, Ashfall", {632, 434}, menu}, &error);
        // A machine without a usable display skips these tests instead of failing them.
        if (!b)
            GTEST_SKIP() << "no SDL video: " << error;
        b->window().show(ShowCmd::normal);
    }
    std::vector<Msg> drain()
    {
        std::vector<Msg> out;
        Msg m;
        while (b->queue().peek(m, 0, 0, true)) {
            // Paint messages depend on when the window was shown or resized, so they are validated
            // and left out of the result.
            if (m.id == msg::paint) {
                b->queue().validate();
                continue;
            }
            out.push_back(m);
        }
        return out;
    }
};

TEST_F(SdlBackendTest, WindowHasTheClientSizeAndTitle)
{
    EXPECT_EQ(b->window().client_size(), (Size{632, 434}));
    EXPECT_EQ(b->window().front().w, 632);
    b->window().set_title("Gravenholt, Ashfall - Test");
    EXPECT_EQ(b->window().title(), "Gravenholt, Ashfall - Test");
    EXPECT_GT(b->display_info().bits_per_pixel, 8);
}

TEST_F(SdlBackendTest, MouseEventsArriveInClientCoordinates)
{
    sdl_test::push_mouse_motion(30, menu + 40);
    sdl_test::push_mouse_button(MouseButton::right, true, 30, menu + 40);
    // A y of 3 lies above the client area, so this arrives as a non-client move that names the
    // menu.
    sdl_test::push_mouse_motion(5, 3);  // over the menu strip
    const auto got = drain();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].id, msg::mouse_move);
    EXPECT_EQ(unpack_point(got[0].lparam), (Point{30, 40}));
    EXPECT_EQ(got[1].id, msg::right_button_down);
    EXPECT_EQ(got[1].wparam & mouse_flag::right, mouse_flag::right);
    EXPECT_EQ(got[2].id, msg::nc_mouse_move);
    EXPECT_EQ(got[2].wparam, hit::menu);
    // The button was never released, so the input state must still show it down after the messages
    // are gone.
    EXPECT_TRUE(b->input().button_down(MouseButton::right));
}

TEST_F(SdlBackendTest, KeysBecomeOurCodesAndTextBecomesCodePoints)
{
    ASSERT_TRUE(sdl_test::push_key("Keypad 8", true));
    ASSERT_TRUE(sdl_test::push_key("Keypad 8", true, true));
    // Num Lock gives no message: four key events and three characters make the six messages
    // expected below.
    ASSERT_TRUE(sdl_test::push_key("Numlock", true));
    ASSERT_TRUE(sdl_test::push_key("Return", true));
    // The text is UTF-8 with characters of one, two and three bytes. Each becomes one message with
    // its code point, so C3 A9 arrives as E9.
    sdl_test::push_text("a\xC3\xA9\xE2\x82\xAC");  // a, e acute, euro sign
    const auto got = drain();
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0].wparam, key::numpad0 + 8);
    EXPECT_EQ(got[0].lparam & int64_t(key_repeat_bit), 0);
    EXPECT_NE(got[1].lparam & int64_t(key_repeat_bit), 0);
    EXPECT_EQ(got[2].wparam, key::enter);
    EXPECT_EQ(got[3].id, msg::character);
    EXPECT_EQ(got[3].wparam, uint64_t('a'));
    EXPECT_EQ(got[4].wparam, 0xE9u);
    EXPECT_EQ(got[5].wparam, 0x20ACu);
    EXPECT_TRUE(b->input().key_down(key::numpad0 + 8));
}

TEST_F(SdlBackendTest, QuitAndFocusAndResize)
{
    sdl_test::push_focus(*b, false);
    sdl_test::push_resize(*b, 800, 600 + menu);
    sdl_test::push_quit();
    const auto got = drain();
    // The loss of focus gives no message here and shows only in is_active. The resize reports 620
    // - 20 = 600 as the client height, and SDL's quit arrives as close, not as msg::quit.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].id, msg::size);
    EXPECT_EQ(unpack_point(got[0].lparam), (Point{800, 600}));
    EXPECT_EQ(got[1].id, msg::close);
    EXPECT_FALSE(b->window().is_active());
    EXPECT_EQ(b->window().front().h, 600);
}

TEST_F(SdlBackendTest, PresentReachesTheWindowSurfaceBelowTheMenuStrip)
{
    Surface& f = b->window().front();
    fill_rect(f, Rect::xywh(10, 10, 4, 4), 0x3366CC);
    const Rect r = Rect::xywh(10, 10, 4, 4);
    b->window().present(&r, 1);
    // Client row 11 is window row 31. The same point without the offset lies in the strip, which
    // present must not paint over.
    EXPECT_EQ(sdl_test::window_pixel(*b, {11, 11 + menu}), 0x3366CCu);
    EXPECT_NE(sdl_test::window_pixel(*b, {11, 11}), 0x3366CCu);
}

}  // namespace
}  // namespace plat
