// The largest sample scenario in play in the benchmarks' shell, with the unit icons and the
// terrain loaded and the game screen painted; the current force's unit in the fullest hex is
// current. For the benchmarks of the report screens and lists.
#pragma once

#include "bench/campaign_shell.h"
#include "shell/terrain_tiles.h"
#include "shell/unit_icons.h"
#include "world/oob.h"
#include "world/stacks.h"

namespace screen_bench {

struct Fixture : CampaignShell {
    int unit = NO_UNIT;
    bool ok = false;

    Fixture() : CampaignShell(PROGRAM_MODE_GAME)
    {
        if (!up)
            return;
        Shell& s = *shell;
        load_unit_icon_sets(*s.display, *s.world, 1);
        load_terrain_tiles(*s.display, *s.world);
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
        paint_screen(s);
        ok = true;
    }
};

inline Fixture& fixture()
{
    static Fixture f;
    return f;
}

inline bool ready(benchmark::State& state) { return bench_fixture_ready(state, fixture().ok); }

}  // namespace screen_bench
