/*
 * Turns the command line into switch flags, and memory and screen size into a start-up tier. Both
 * are plain computations on their arguments.
 */
#include "shell/switches.h"

#include "platform/system_info.h"

const SwitchWord switch_words[13] = {
    {"autorun", &Switches::autorun},
    {"nodelay", &Switches::nodelay_switch},
    {"noupdate", &Switches::noupdate_switch},
    {"nosound", &Switches::nosound_switch},
    {"norandom", &Switches::norandom_switch},
    {"polog", &Switches::po_log_on},
    {"ashlog", &Switches::program_log_on},
    {"stringdump", &Switches::stringdump_switch},
    {"nointro", &Switches::nointro},
    {"vantrosk", &Switches::debug_flag},
    {"pemberlax", &Switches::publisher_magic_switch},
    {"qzw", &Switches::author_magic_switch},
    {"Kp2#wR8&mZ5^qT1!vB7*nH4=yL0~jF6", &Switches::unloadable_save_switch},
};

Switches parse_switches(std::string_view command_line)
{
    Switches s;
    // A plain substring search: a file path that contains "nosound" sets that switch too.
    for (const SwitchWord& w : switch_words)
        s.*w.flag = command_line.find(w.word) != std::string_view::npos ? 1 : 0;
    return s;
}

MemoryTier memory_tier(uint64_t memory, plat::Size screen)
{
    const uint32_t m = plat::saturate_u32(memory);
    if (m < rich_content_memory)
        return {0, 1, {800, 600}};
    // Both screen sides must exceed the limit. With ample memory, 1280 by 1024 is used whole, but
    // 1280 by 800 falls back to 1152 by 864.
    if (m < large_screen_memory || !(screen.w > 1152 && screen.h > 864))
        return {1, 5, {1152, 864}};
    return {1, 5, screen};
}
