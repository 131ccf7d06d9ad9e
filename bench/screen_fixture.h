// The largest sample scenario (both forces full) shown in an 800 x 600 window on the headless
// backend, with the generated pictures, unit icons and terrain loaded, for the benchmarks of
// the screens; the current force's unit in the fullest hex is current.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>

#include "bench/campaign_sample.h"
#include "platform/headless.h"
#include "platform/process.h"
#include "shell/interface_bitmaps.h"
#include "shell/main_window.h"
#include "shell/shell.h"
#include "shell/terrain_tiles.h"
#include "shell/unit_icons.h"
#include "world/oob.h"
#include "world/stacks.h"

namespace screen_bench {

struct Fixture {
    plat::HeadlessBackend backend{{800, 600}, 20};
    plat::RecordingProcesses processes;
    std::unique_ptr<Shell> shell;
    int unit = NO_UNIT;
    bool ok = false;

    Fixture()
    {
        backend.set_display_info({800, 600, 32});
        std::unique_ptr<World> w = load_grand_campaign();
        if (!w)
            return;
        shell = std::make_unique<Shell>(backend, processes);
        Shell& s = *shell;
        s.world = std::move(w);
        s.display->graphics_directory = bench_data_dir() + "/graphics/";
        if (load_interface_bitmaps(*s.display) != 1)
            return;
        relayout_window(s, 1);
        load_unit_icon_sets(*s.display, *s.world, 1);
        load_terrain_tiles(*s.display, *s.world);
        s.display_up = 1;
        // The current force's unit in the fullest hex.
        World& world = *s.world;
        int most = 0;
        for (int u = 0; u < UNITS_PER_FORCE; ++u)
            if (is_unit_alive(world, u, 1)) {
                const int n = count_hex_stack(world, world.units[u].x, world.units[u].y, 0);
                if (n > most) {
                    most = n;
                    unit = u;
                }
            }
        if (unit == NO_UNIT)
            return;
        select_unit(world, unit, 0);
        game_settings().program_mode = PROGRAM_MODE_GAME;
        paint_screen(s);
        ok = true;
    }
};

inline Fixture& fixture()
{
    static Fixture f;
    return f;
}

inline bool ready(benchmark::State& state)
{
    if (!fixture().ok)
        state.SkipWithError("the sample scenario or the generated pictures could not be read");
    return fixture().ok;
}

}  // namespace screen_bench
