// The command-line switches (case-sensitive words anywhere in the whole command line) and
// the memory tier that fixes the content level, the effect channels and the start-up size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/geometry.h"

struct Switches {
    int32_t autorun = 0;
    int32_t nodelay_switch = 0;
    int32_t noupdate_switch = 0;
    int32_t nosound_switch = 0;
    int32_t norandom_switch = 0;
    int32_t po_log_on = 0;
    int32_t program_log_on = 0;
    int32_t stringdump_switch = 0;
    int32_t nointro = 0;
    int32_t debug_flag = 0;
    int32_t publisher_magic_switch = 0;
    int32_t author_magic_switch = 0;
    int32_t unloadable_save_switch = 0;
    friend bool operator==(const Switches&, const Switches&) = default;
};

// The word of each switch.
struct SwitchWord {
    const char* word;
    int32_t Switches::*flag;
};
extern const SwitchWord switch_words[13];

Switches parse_switches(std::string_view command_line);

inline constexpr uint32_t rich_content_memory = 0x1700000;
inline constexpr uint32_t large_screen_memory = 0x1F00000;

struct MemoryTier {
    int32_t rich_content_enabled;
    int32_t effect_channel_count;
    plat::Size back_buffer;  // the start-up size
    friend bool operator==(const MemoryTier&, const MemoryTier&) = default;
};

// `memory` is the machine's total in bytes; it is compared as a 32-bit count saturated at
// 0xFFFFFFFF, so more than 4 GiB is the top tier and never wraps into a lower one.
MemoryTier memory_tier(uint64_t memory, plat::Size screen);
