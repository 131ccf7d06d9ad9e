/*
 * Asks the system for local calendar time and for memory size, which is 0 on failure.
 */
#include "platform/system_info.h"

#include <sys/sysinfo.h>

#include <ctime>

namespace plat {

LocalTime local_time(int64_t unix_seconds)
{
    const time_t t = time_t(unix_seconds);
    tm parts{};
    localtime_r(&t, &parts);
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
            parts.tm_min,         parts.tm_sec,     parts.tm_wday};
}

uint64_t total_physical_memory()
{
    struct sysinfo si {};
    if (sysinfo(&si) != 0)
        return 0;
    // totalram counts blocks of mem_unit bytes; a unit of 0 is taken as 1.
    return uint64_t(si.totalram) * uint64_t(si.mem_unit ? si.mem_unit : 1);
}

}  // namespace plat
