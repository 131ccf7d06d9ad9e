/*
 * Checks when timers tick and when they stop, on two services. ThreadTimerService ticks in real
 * time on a thread of its own, so those tests poll atomics that the callback writes;
 * ManualTimerService ticks inside run_due by a VirtualClock, so exact times can be compared.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/clock.h"
#include "platform/timer.h"

namespace plat {
namespace {

using namespace std::chrono_literals;

TEST(ThreadTimer, StopWaitsForATickUnderWayAndNoTickFollows)
{
    ThreadTimerService service;
    std::atomic<int> ticks{0};
    std::atomic<bool> inside{false};
    auto t = service.start_timer(1, 1, [&] {
        inside = true;
        // Stretches each tick so that stop() is likely to arrive during one; inside would still be
        // true below if stop() did not wait for it.
        std::this_thread::sleep_for(3ms);
        ++ticks;
        inside = false;
        return TickResult::go_on;
    });
    ASSERT_TRUE(t);
    while (ticks.load() < 3)
        std::this_thread::sleep_for(1ms);
    t->stop();
    EXPECT_FALSE(inside.load());
    EXPECT_FALSE(t->active());
    const int after = ticks.load();
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(ticks.load(), after);
}

TEST(ThreadTimer, ATickThatSaysStopEndsTheTimerAndTheOwnerFreesIt)
{
    ThreadTimerService service;
    std::atomic<int> ticks{0};
    auto t = service.start_timer(1, 1, [&] { return ++ticks == 2 ? TickResult::stop : TickResult::go_on; });
    ASSERT_TRUE(t);
    while (t->active())
        std::this_thread::sleep_for(1ms);
    // Time for several more 1 ms ticks, had the timer gone on after its second.
    std::this_thread::sleep_for(5ms);
    EXPECT_EQ(ticks.load(), 2);
    t.reset();  // joins on this thread, never on the timer's
}

TEST(ManualTimer, TicksAtTheirDueTimesUntilStoppedOrTheyEndThemselves)
{
    VirtualClock clock;
    // Keeps time still except for advance, so the recorded times are exact.
    clock.set_auto_step(0);
    ManualTimerService service(clock);
    std::vector<uint32_t> a_times, b_times;
    auto a = service.start_timer(100, 100, [&] {
        a_times.push_back(clock.peek());
        return TickResult::go_on;
    });
    auto b = service.start_timer(30, 30, [&] {
        b_times.push_back(clock.peek());
        return b_times.size() == 2 ? TickResult::stop : TickResult::go_on;
    });
    // Ends at 250: a has ticked at 100 and 200, and b ended itself at 60.
    for (int ms = 0; ms < 250; ++ms) {
        clock.advance(1);
        service.run_due();
    }
    EXPECT_EQ(a_times, (std::vector<uint32_t>{100, 200}));
    EXPECT_EQ(b_times, (std::vector<uint32_t>{30, 60}));
    EXPECT_FALSE(b->active());
    EXPECT_EQ(service.active_count(), 1u);
    a->stop();
    // Moves to 450, past the ticks that would have come at 300 and 400.
    clock.advance(200);
    service.run_due();
    EXPECT_EQ(a_times.size(), 2u);
    EXPECT_EQ(service.active_count(), 0u);
}

}  // namespace
}  // namespace plat
