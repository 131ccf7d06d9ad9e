// The largest sample scenario ("Grand Campaign", 300 x 300, both forces full) as a
// new game, for the benchmarks of the rules that plan and see over the whole map.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "world/headless_services.h"
#include "world/loader.h"
#include "world/services.h"
#include "world/world.h"

inline std::string bench_data_dir()
{
    if (const char* d = std::getenv("ASHFALL_DATA_DIR"))
        return d;
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return "data";
    std::string p(exe, std::size_t(n));
    return p.substr(0, p.find_last_of('/')) + "/../data";
}

// Loaded in play with Fog of War and the Environment rule on, both forces played
// by people; null when the sample cannot be read.
inline std::unique_ptr<World> load_grand_campaign()
{
    static HeadlessServices quiet(false);
    quiet.recording = false;
    install_services(&quiet);
    game_settings().program_mode = PROGRAM_MODE_GAME;
    auto w = make_world();
    if (!load_scenario_path(*w, bench_data_dir() + "/Scenarios/Grand Campaign.SCE", SCENARIO_KIND_NEW_GAME))
        return nullptr;
    game_settings().program_mode = PROGRAM_MODE_GAME;
    w->game_options[OPTION_FOG_OF_WAR] = 1;
    w->game_options[OPTION_ENVIRONMENT] = 1;
    w->computer_player = COMPUTER_NEITHER;
    return w;
}
