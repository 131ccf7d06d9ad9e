// The millisecond tick counter and calendar time: the real clock and the virtual clock
// that tests drive.
#pragma once

#include <atomic>
#include <cstdint>

namespace plat {

// Millisecond tick counter (wraps at 2^32), calendar seconds and sleeping. Thread-safe.
class Clock {
public:
    virtual ~Clock() = default;
    virtual uint32_t ticks_ms() = 0;
    virtual int64_t unix_seconds() = 0;
    virtual void sleep_ms(uint32_t ms) = 0;
};

class RealClock final : public Clock {
public:
    uint32_t ticks_ms() override;
    int64_t unix_seconds() override;
    void sleep_ms(uint32_t ms) override;
};

// Test clock: every read of the tick count advances it by the auto step, so that busy waits end.
class VirtualClock final : public Clock {
public:
    uint32_t ticks_ms() override;
    int64_t unix_seconds() override;
    void sleep_ms(uint32_t ms) override { advance(ms); }

    void advance(uint32_t ms) { now_.fetch_add(ms); }
    void set_auto_step(uint32_t ms_per_read) { step_.store(ms_per_read); }
    void set_origin(uint32_t ticks) { now_.store(ticks); }
    void set_unix_seconds(int64_t s) { unix_base_.store(s); }
    // The current tick count without advancing it.
    uint32_t peek() const { return now_.load(); }

private:
    std::atomic<uint32_t> now_{0};
    std::atomic<uint32_t> step_{1};
    std::atomic<int64_t> unix_base_{946684800};  // 2000-01-01
};

// Milliseconds from `earlier` to `later` on the wrapping counter.
constexpr uint32_t ticks_between(uint32_t earlier, uint32_t later) { return later - earlier; }

}  // namespace plat
