// Periodic timers whose ticks run on a thread of their own, and a manual service whose
// ticks run when a test says the time has come.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/clock.h"

namespace plat {

enum class TickResult { go_on, stop };
using TickFunction = std::function<TickResult()>;

// One running timer. A tick may return stop, which ends the ticking; the object itself is
// freed only by its owner, never from its own thread.
class PeriodicTimer {
public:
    virtual ~PeriodicTimer() = default;
    // No tick starts after this returns, and a tick under way has finished.
    // Never called from inside a tick of this timer.
    virtual void stop() = 0;
    virtual bool active() const = 0;
};

class TimerService {
public:
    virtual ~TimerService() = default;
    // The resolution is a hint; null when no timer could be started.
    virtual std::unique_ptr<PeriodicTimer> start_timer(uint32_t period_ms, uint32_t resolution_ms,
                                                       TickFunction tick) = 0;
};

// Each timer ticks on a thread of its own, on the steady clock.
class ThreadTimerService final : public TimerService {
public:
    std::unique_ptr<PeriodicTimer> start_timer(uint32_t period_ms, uint32_t resolution_ms, TickFunction tick) override;
};

// Ticks run inside run_due, on the caller's thread, at the times of the given clock.
class ManualTimerService final : public TimerService {
public:
    explicit ManualTimerService(Clock& clock) : clock_(clock) {}
    ~ManualTimerService() override;
    std::unique_ptr<PeriodicTimer> start_timer(uint32_t period_ms, uint32_t resolution_ms, TickFunction tick) override;
    // Runs every tick that is due at the clock's current time.
    void run_due();
    size_t active_count() const;

private:
    class Timer;
    friend class Timer;
    void remove(Timer* t);

    Clock& clock_;
    mutable std::mutex m_;
    std::vector<Timer*> timers_;
};

}  // namespace plat
