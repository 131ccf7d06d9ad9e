/*
 * Pins down the order and filtering of the message queue, using a headless backend whose clock the
 * tests can move and whose input they script. Posted messages come first, then input, paint and
 * timers, whatever order they were made in. Paint and quit follow their own rules: paint comes
 * back until the update region is validated, and quit waits behind posted messages. The modal loop
 * tests then combine peek, translate and dispatch as a screen does.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/queue.h"

namespace plat {
namespace {

struct QueueTest : ::testing::Test {
    HeadlessBackend b;
    MessageQueue& q = b.queue();

    // Empties the queue and returns the ids in the order of retrieval. Removing a paint message
    // does not clear the update region, so without validate the same paint would come back until
    // the limit of 50 stops the loop.
    std::vector<uint32_t> drain()
    {
        std::vector<uint32_t> ids;
        Msg m;
        while (q.peek(m, 0, 0, true)) {
            ids.push_back(m.id);
            if (m.id == msg::paint)
                q.validate();
            if (ids.size() > 50)
                break;
        }
        return ids;
    }
};

TEST_F(QueueTest, RetrievalOrderIsPostedInputPaintTimer)
{
    // The sources are set up in nearly the reverse of the expected order, so the result can't come
    // from the order of creation. The timer is already due when drain starts, 10 ticks against 5.
    q.set_timer(1, 5);
    b.virtual_clock().advance(10);
    q.invalidate(nullptr);
    b.script().at(b.virtual_clock().peek()).move(3, 4);
    q.post(msg::user);
    q.post(msg::command, 40005);
    EXPECT_EQ(drain(), (std::vector<uint32_t>{msg::user, msg::command, msg::mouse_move, msg::paint, msg::timer}));
}

TEST_F(QueueTest, PeekWithoutRemovalLeavesTheMessage)
{
    q.post(msg::user + 2);
    Msg m;
    ASSERT_TRUE(q.peek(m));
    EXPECT_EQ(m.id, msg::user + 2);
    ASSERT_TRUE(q.peek(m, 0, 0, true));
    EXPECT_EQ(m.id, msg::user + 2);
    EXPECT_FALSE(q.peek(m));
}

TEST_F(QueueTest, FiltersTakeOnlyTheirRange)
{
    b.script().at(0).move(1, 1).key_down(key::letter_a).press(MouseButton::left);
    q.post(msg::user + 1);
    q.post(msg::user);
    Msg m;
    // The filter reaches past user + 1, which was posted earlier and stays queued until the final
    // drain.
    ASSERT_TRUE(q.peek(m, msg::user, msg::user, true));
    EXPECT_EQ(m.id, msg::user);
    EXPECT_FALSE(q.peek(m, msg::user, msg::user));
    // The key is taken ahead of the mouse move scripted before it, so a filter also picks out of
    // order among input.
    ASSERT_TRUE(q.peek(m, msg::first_key, msg::last_key, true));
    EXPECT_EQ(m.id, msg::key_down);
    EXPECT_EQ(m.wparam, key::letter_a);
    ASSERT_TRUE(q.peek(m, msg::first_mouse, msg::last_mouse, true));
    EXPECT_EQ(m.id, msg::mouse_move);
    ASSERT_TRUE(q.peek(m, msg::first_mouse, msg::last_mouse, true));
    EXPECT_EQ(m.id, msg::left_button_down);
    EXPECT_EQ(unpack_point(m.lparam), (Point{1, 1}));
    EXPECT_EQ(drain(), (std::vector<uint32_t>{msg::user + 1}));
}

TEST_F(QueueTest, QuitEndsGetWithItsCodeAndOnlyAfterPostedMessages)
{
    // Quit is posted first on purpose: the user message must still overtake it.
    q.post_quit(7);
    q.post(msg::user);
    Msg m;
    EXPECT_FALSE(q.peek(m, msg::user + 1, msg::user + 2)) << "a filter that leaves out quit does not take it";
    ASSERT_TRUE(q.get(m));
    EXPECT_EQ(m.id, msg::user);
    EXPECT_FALSE(q.get(m));
    EXPECT_EQ(m.id, msg::quit);
    EXPECT_EQ(q.quit_code(), 7);
}

TEST_F(QueueTest, TranslateMakesCharactersOfControlKeysOnly)
{
    // Enter and Escape turn into characters 13 and 27 through translate. The letter key gives
    // none, its 'a' comes from the text event alone; otherwise the letter would show up twice.
    b.script().at(0).key_down(key::enter).key_down(key::letter_a).text("a").key_down(key::escape);
    std::vector<std::pair<uint32_t, uint64_t>> got;
    Msg m;
    while (q.peek(m, 0, 0, true)) {
        got.emplace_back(m.id, m.wparam);
        // Each character is expected straight after its key, ahead of the input that was already
        // scripted.
        q.translate(m);
    }
    const std::vector<std::pair<uint32_t, uint64_t>> want{{msg::key_down, key::enter},    {msg::character, 13},
                                                          {msg::key_down, key::letter_a}, {msg::character, 'a'},
                                                          {msg::key_down, key::escape},   {msg::character, 27}};
    EXPECT_EQ(got, want);
}

TEST_F(QueueTest, MouseMoveSendsSetCursorBeforeItIsRetrieved)
{
    std::vector<uint32_t> seen;
    q.set_window_proc([&](const Msg& m) {
        seen.push_back(m.id);
        return 0;
    });
    b.script().at(0).move(10, 20);
    Msg m;
    ASSERT_TRUE(q.peek(m, 0, 0, true));
    EXPECT_EQ(m.id, msg::mouse_move);
    // Nothing was dispatched here, so the window procedure was called from within peek, and the
    // mouse move itself did not go to it.
    EXPECT_EQ(seen, (std::vector<uint32_t>{msg::set_cursor}));
}

TEST_F(QueueTest, PaintStaysUntilValidatedAndCoversTheUnion)
{
    const Rect a = Rect::xywh(10, 10, 5, 5), c = Rect::xywh(30, 2, 2, 2);
    q.invalidate(&a);
    q.invalidate(&c);
    Msg m;
    ASSERT_TRUE(q.peek(m, 0, 0, true));
    EXPECT_EQ(m.id, msg::paint);
    ASSERT_TRUE(q.peek(m, 0, 0, true));
    EXPECT_EQ(m.id, msg::paint);
    const PaintInfo p = q.begin_paint();
    // The union runs from the smallest left and top to the largest right and bottom: {10, 10, 15,
    // 15} with {30, 2, 32, 4} gives {10, 2, 32, 15}.
    EXPECT_EQ(p.rect, (Rect{10, 2, 32, 15}));
    q.end_paint();
    EXPECT_FALSE(q.has_update_region());
    EXPECT_FALSE(q.peek(m));
}

TEST_F(QueueTest, DefaultProcessingValidatesPaint)
{
    q.invalidate(nullptr);
    Msg m;
    ASSERT_TRUE(q.peek(m, 0, 0, true));
    // No window procedure is set, so the default handling has to clear the region; otherwise a
    // loop would get paint again and again.
    q.dispatch(m);
    EXPECT_FALSE(q.has_update_region());
}

// A screen's loop as every modal screen runs it: peek, leave on a command, take, dispatch the rest.
int run_modal_loop(MessageQueue& q, int max_rounds)
{
    for (int i = 0; i < max_rounds; ++i) {
        Msg m;
        if (q.peek(m)) {
            if (m.id == msg::command)
                return 1;
            q.peek(m, 0, 0, true);
            q.translate(m);
            q.dispatch(m);
        }
        // Catches a user message posted while this round was dispatching. One that is already
        // first in the queue at the start of a round is dispatched like the rest.
        if (q.peek(m, msg::user, msg::user, true))
            return 0;
    }
    return -1;
}

TEST_F(QueueTest, TimersFireWhileAModalLoopDispatches)
{
    std::vector<uint32_t> fired;
    // The chain is: timer 1 posts user + 2, the window procedure answers with a new timer under
    // the same id, and that one posts the user message which ends the loop. Each callback kills
    // its timer first, so neither fires twice.
    q.set_timer(1, 2000, [&](uint32_t id) {
        fired.push_back(b.virtual_clock().peek());
        q.kill_timer(id);
        q.post(msg::user + 2);
    });
    int track_starts = 0;
    q.set_window_proc([&](const Msg& m) {
        if (m.id == msg::user + 2 && ++track_starts == 1) {
            q.set_timer(1, 500, [&](uint32_t id) {
                q.kill_timer(id);
                q.post(msg::user);
            });
        }
        return 0;
    });
    b.set_idle_pump_limit(100000);
    EXPECT_EQ(run_modal_loop(q, 100000), 0);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_GE(fired[0], 2000u);
    EXPECT_EQ(track_starts, 1);
    EXPECT_FALSE(q.has_timer(1));
}

TEST_F(QueueTest, CommandEndsTheLoopAndStaysQueued)
{
    b.script().at(50).key_down(key::letter_a);
    q.post(msg::command, 40069);
    EXPECT_EQ(run_modal_loop(q, 1000), 1);
    Msg m;
    ASSERT_TRUE(q.get(m));
    EXPECT_EQ(m.id, msg::command);
    EXPECT_EQ(low_word(m.wparam), 40069u);
}

TEST_F(QueueTest, SettingATimerAgainReplacesIt)
{
    int first = 0, second = 0;
    q.set_timer(1, 10, [&](uint32_t) { ++first; });
    q.set_timer(1, 30, [&](uint32_t id) {
        ++second;
        q.kill_timer(id);
    });
    b.virtual_clock().advance(20);
    Msg m;
    // At 20 the first timer would have been due since 10, while its replacement is due only at 30.
    EXPECT_FALSE(q.peek(m, msg::timer, msg::timer));
    ASSERT_TRUE(q.get(m));
    q.dispatch(m);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(QueueTest, TimerDueTimesSurviveTheTickWrap)
{
    // The counter starts 256 ticks before the wrap, so the timer falls due at 1000 - 256 = 744.
    // After 600 ticks it reads 344, too early; after 1100 it reads 844.
    b.virtual_clock().set_origin(0xFFFFFF00u);
    q.set_timer(3, 1000);
    b.virtual_clock().advance(600);  // the counter has wrapped
    Msg m;
    EXPECT_FALSE(q.peek(m, msg::timer, msg::timer));
    b.virtual_clock().advance(500);
    ASSERT_TRUE(q.peek(m, msg::timer, msg::timer, true));
    EXPECT_EQ(m.wparam, 3u);
}

}  // namespace
}  // namespace plat
