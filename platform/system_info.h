// Facts about the machine: local time and physical memory.
#pragma once

#include <cstdint>

namespace plat {

struct LocalTime {
    int year, month, day;  // month 1..12
    int hour, minute, second;
    int weekday;  // 0 = Sunday
};

LocalTime local_time(int64_t unix_seconds);
uint64_t total_physical_memory();
// Saturated at 0xFFFFFFFF, the 32-bit count callers compare.
constexpr uint32_t saturate_u32(uint64_t v) { return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(v); }

}  // namespace plat
