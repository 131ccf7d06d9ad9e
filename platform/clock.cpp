/*
 * Takes real time from the system clocks and virtual time from atomic counters, where the calendar
 * seconds follow the tick count.
 */
#include "platform/clock.h"

#include <ctime>

namespace plat {

uint32_t RealClock::ticks_ms()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
    return uint32_t(ms);
}

int64_t RealClock::unix_seconds() { return int64_t(std::time(nullptr)); }

void RealClock::sleep_ms(uint32_t ms)
{
    timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    // An interrupted nanosleep leaves the remaining time in ts, so the next round sleeps only for
    // the rest.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

uint32_t VirtualClock::ticks_ms() { return now_.fetch_add(step_.load()); }

int64_t VirtualClock::unix_seconds() { return unix_base_.load() + int64_t(now_.load() / 1000u); }

}  // namespace plat
