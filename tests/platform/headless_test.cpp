#include <gtest/gtest.h>

#include "platform/headless.h"

namespace plat {
namespace {

TEST(VirtualClock, AdvancesOnEveryReadAndWraps)
{
    VirtualClock c;
    c.set_origin(0xFFFFFFFEu);
    EXPECT_EQ(c.ticks_ms(), 0xFFFFFFFEu);
    EXPECT_EQ(c.ticks_ms(), 0xFFFFFFFFu);
    EXPECT_EQ(c.ticks_ms(), 0u);
    // The unsigned difference stays right across the wrap: 0x10 up to the wrap and 0x10 after it
    // make 0x20.
    EXPECT_EQ(ticks_between(0xFFFFFFF0u, 0x10u), 0x20u);
    c.set_auto_step(0);
    c.sleep_ms(250);
    // The three reads above left the clock at 1, so 250 more give 251; with a step of 0, reading
    // no longer moves it.
    EXPECT_EQ(c.ticks_ms(), 251u);
    EXPECT_EQ(c.ticks_ms(), 251u);
}

TEST(Headless, ScriptedInputArrivesAtItsTimeAndUpdatesAsyncState)
{
    HeadlessBackend b;
    b.script().at(100).move(40, 50).press(MouseButton::left).at(300).release(MouseButton::left).key_down(38);
    Input& in = b.input();
    EXPECT_FALSE(in.button_down(MouseButton::left));
    // A busy wait on the button: reading the state pumps and the clock moves on every read.
    int spins = 0;
    while (!in.button_down(MouseButton::left))
        ++spins;
    EXPECT_GT(spins, 10);
    EXPECT_EQ(in.cursor_pos_client(), (Point{40, 50}));
    while (in.button_down(MouseButton::left)) {
    }
    EXPECT_GE(b.virtual_clock().peek(), 300u);
    EXPECT_TRUE(in.key_down(38));
    // The events stayed queued for later.
    EXPECT_EQ(b.queue().pending_input(), 4u);
}

TEST(Headless, BlockingGetJumpsToTheNextEvent)
{
    HeadlessBackend b;
    b.script().at(5000).key_down(65);
    Msg m;
    ASSERT_TRUE(b.queue().get(m));
    EXPECT_EQ(m.id, msg::key_down);
    EXPECT_GE(m.time, 5000u);
    // The wait goes straight to the event's time, with only a little overshoot from reading the
    // clock.
    EXPECT_LT(b.virtual_clock().peek(), 5100u);
}

TEST(Headless, WaitingWithNothingLeftFailsInsteadOfHanging)
{
    HeadlessBackend b;
    Msg m;
    EXPECT_THROW(b.queue().get(m), HeadlessStall);
    // A loop that only polls does not block, so it is stopped by a count of idle pumps instead of
    // by an empty script.
    b.set_idle_pump_limit(1000);
    EXPECT_THROW(
        {
            while (!b.input().button_down(MouseButton::left)) {
            }
        },
        HeadlessStall);
}

TEST(Headless, ResizeQueuesSizeAndInvalidatesWithinLimits)
{
    HeadlessBackend b({632, 434});
    b.front().at(0, 0) = 0xABCDEF;
    b.set_client_limits({632, 434}, {800, 608});
    // The width of 1000 is cut to the limit of 800; the height of 500 lies between 434 and 608 and
    // stays.
    b.script().at(10).resize(1000, 500);
    Msg m;
    ASSERT_TRUE(b.queue().get(m));
    EXPECT_EQ(m.id, msg::size);
    EXPECT_EQ(unpack_point(m.lparam), (Point{800, 500}));
    EXPECT_EQ(b.window().client_size(), (Size{800, 500}));
    EXPECT_EQ(b.front().w, 800);
    // The old picture is kept in the resized surface, though the whole client area is marked for
    // repainting.
    EXPECT_EQ(b.front().at(0, 0), 0xABCDEFu);
    EXPECT_EQ(b.queue().update_rect(), Rect::xywh(0, 0, 800, 500));
}

TEST(Headless, PresentsAreLoggedClippedAndInjectedFactsReported)
{
    HeadlessBackend b({100, 80});
    const Rect rs[] = {Rect::xywh(90, 70, 20, 20), Rect::xywh(200, 0, 5, 5), Rect::xywh(0, 0, 10, 10)};
    b.window().present(rs, 3);
    // The first rectangle is cut to the 10 by 10 pixels inside the window. The second lies wholly
    // outside and is dropped without using up a sequence number, so the third gets 1.
    ASSERT_EQ(b.presents().size(), 2u);
    EXPECT_EQ(b.presents()[0].rect, Rect::xywh(90, 70, 10, 10));
    EXPECT_EQ(b.presents()[1].sequence, 1u);
    b.set_display_info({800, 600, 8});
    b.set_physical_memory(uint64_t(1) << 33);
    EXPECT_EQ(b.display_info().bits_per_pixel, 8);
    EXPECT_EQ(b.physical_memory(), uint64_t(1) << 33);
    b.set_screen_origin({10, 20});
    EXPECT_EQ(b.window().client_to_screen({1, 2}), (Point{11, 22}));
    EXPECT_EQ(b.window().screen_to_client({11, 22}), (Point{1, 2}));
}

TEST(Headless, FocusCloseAndRecorders)
{
    HeadlessBackend b;
    b.script().at(1).focus(false).close();
    Msg m;
    ASSERT_TRUE(b.queue().get(m));
    // The loss of focus is applied to the window's state but gives no message here, so the first
    // one read is the close.
    EXPECT_EQ(m.id, msg::close);
    EXPECT_FALSE(b.window().is_active());
    b.input().set_cursor(CursorId::finger);
    b.input().warp_cursor({3, 4});
    b.input().beep();
    EXPECT_EQ(b.cursor_history(), std::vector<CursorId>{CursorId::finger});
    EXPECT_EQ(b.input().cursor_pos_client(), (Point{3, 4}));
    EXPECT_EQ(b.beeps(), 1);
}

}  // namespace
}  // namespace plat
