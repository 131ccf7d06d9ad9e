/*
 * Runs a callback periodically, either on a thread per timer or inside a call to run_due. The
 * threaded kind sleeps on a condition variable until the next tick or a stop request, and stopping
 * it joins the thread. The manual kind lists plain pointers to its timers under a mutex, and
 * run_due compares their due times with the clock.
 */
#include "platform/timer.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <system_error>
#include <thread>

namespace plat {
namespace {

class ThreadTimer final : public PeriodicTimer {
public:
    ThreadTimer(uint32_t period_ms, TickFunction tick)
            : period_(std::max<uint32_t>(period_ms, 1)), tick_(std::move(tick))
    {
        // Started in the body, once the other members are initialised, because run uses them at
        // once.
        thread_ = std::thread([this] { run(); });
    }
    ~ThreadTimer() override { stop(); }

    void stop() override
    {
        assert(std::this_thread::get_id() != thread_.get_id());
        {
            // Set under the mutex so that the flag can't change between run's check and its wait,
            // which would lose the wake-up.
            std::lock_guard<std::mutex> l(m_);
            stop_requested_ = true;
        }
        cv_.notify_all();
        // A thread whose tick returned stop has ended but still needs joining; a second stop finds
        // nothing to join.
        if (thread_.joinable())
            thread_.join();
        active_.store(false);
    }

    bool active() const override { return active_.load(); }

private:
    void run()
    {
        using clock = std::chrono::steady_clock;
        const auto period = std::chrono::milliseconds(period_);
        auto next = clock::now() + period;
        for (;;) {
            {
                std::unique_lock<std::mutex> l(m_);
                if (cv_.wait_until(l, next, [this] { return stop_requested_; }))
                    break;
            }
            if (tick_() == TickResult::stop)
                break;
            next += period;
            const auto now = clock::now();
            // With a period of 10 and a tick due at 100 that ends at 135, next goes from 110 to
            // 135: one tick follows at once, then the next is due at 145.
            if (next < now)
                next = now;  // late ticks are not made up
        }
        active_.store(false);
    }

    const uint32_t period_;
    TickFunction tick_;
    std::mutex m_;
    std::condition_variable cv_;
    bool stop_requested_ = false;
    std::atomic<bool> active_{true};
    std::thread thread_;
};

}  // namespace

std::unique_ptr<PeriodicTimer> ThreadTimerService::start_timer(uint32_t period_ms, uint32_t, TickFunction tick)
{
    try {
        return std::make_unique<ThreadTimer>(period_ms, std::move(tick));
    } catch (const std::system_error&) {
        return nullptr;
    }
}

class ManualTimerService::Timer final : public PeriodicTimer {
public:
    Timer(ManualTimerService& owner, uint32_t period, uint32_t due, TickFunction tick)
            : owner_(&owner), period_(std::max<uint32_t>(period, 1)), due_(due), tick_(std::move(tick))
    {
    }
    ~Timer() override { stop(); }

    void stop() override
    {
        active_ = false;
        if (owner_)
            owner_->remove(this);
        owner_ = nullptr;
    }
    bool active() const override { return active_; }

    ManualTimerService* owner_;
    const uint32_t period_;
    uint32_t due_;
    TickFunction tick_;
    bool active_ = true;
};

// Timers may outlive the service: with owner_ cleared, their stop no longer calls into it.
ManualTimerService::~ManualTimerService()
{
    std::lock_guard<std::mutex> l(m_);
    for (Timer* t : timers_)
        t->owner_ = nullptr;
}

std::unique_ptr<PeriodicTimer> ManualTimerService::start_timer(uint32_t period_ms, uint32_t, TickFunction tick)
{
    const uint32_t now = clock_.ticks_ms();
    auto t = std::make_unique<Timer>(*this, period_ms, now + std::max<uint32_t>(period_ms, 1), std::move(tick));
    std::lock_guard<std::mutex> l(m_);
    timers_.push_back(t.get());
    return t;
}

void ManualTimerService::remove(Timer* t)
{
    std::lock_guard<std::mutex> l(m_);
    timers_.erase(std::remove(timers_.begin(), timers_.end(), t), timers_.end());
}

size_t ManualTimerService::active_count() const
{
    std::lock_guard<std::mutex> l(m_);
    return timers_.size();
}

void ManualTimerService::run_due()
{
    const uint32_t now = clock_.ticks_ms();
    std::vector<Timer*> due;
    {
        std::lock_guard<std::mutex> l(m_);
        // A copy, because ticks run without the lock and may change the list; a timer started by a
        // tick waits for the next run_due.
        due = timers_;
    }
    for (Timer* t : due) {
        for (;;) {
            {
                // A tick may have stopped this timer or another one.
                std::lock_guard<std::mutex> l(m_);
                if (std::find(timers_.begin(), timers_.end(), t) == timers_.end())
                    break;
            }
            // The signed difference survives the clock's wrap-around: due 5 and now 0xFFFFFFFE
            // give -7, not yet due. With period 10, due 10 and now 35, the ticks for 10, 20 and 30
            // run and due_ ends at 40.
            if (int32_t(now - t->due_) < 0)
                break;
            t->due_ += t->period_;
            if (t->tick_() == TickResult::stop) {
                t->active_ = false;
                remove(t);
                break;
            }
        }
    }
}

}  // namespace plat
