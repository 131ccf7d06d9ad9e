// The re-entry search of a rebuilt ground unit on a full 300 x 300 map with a town
// every tenth hex: the overland fill per candidate against areas labelled once.
#include <benchmark/benchmark.h>

#include <memory>

#include "rules/replacements.h"
#include "world/helpers.h"
#include "world/oob.h"
#include "world/reset.h"
#include "world/services.h"
#include "world/world.h"

namespace {

// Builds a world where unit 0 is eliminated and has its target at 120, 140. Towns stand where x
// and y both end in 5, so 30 x 30 = 900 of them are possible places. The caller must put the
// program mode back.
std::unique_ptr<World> make_search_world()
{
    auto w = make_world();
    reset_scenario(*w);
    game_settings().program_mode = PROGRAM_MODE_GAME;
    w->map_max_x = w->map_max_y = 299;
    for (int x = 0; x < 300; ++x)
        for (int y = 0; y < 300; ++y) {
            hex_cell& c = w->map_hexes[hex_index(x, y)];
            c.visibility |= HEX_SUPPLIED_F1;
            if (x % 10 == 5 && y % 10 == 5)
                c.set_terrain(TERRAIN_URBAN, TERRAIN_WHOLE_HEX);
            // Water fills column 150 except at y = 0, 7, 14 and so on, which leaves gaps to cross
            // by. No town is lost, since 150 % 10 is 0.
            if (x == 150 && y % 7 != 0)
                c.set_terrain(TERRAIN_DEEP_WATER, TERRAIN_WHOLE_HEX);
        }
    unit_record& u = w->units[0];
    init_unit(*w, 0, 0);
    u.icon = 10;
    u.equipment[0] = {1, 0, 30};
    u.status = UNIT_STATUS_ELIMINATED;
    u.target_x = 120;
    u.target_y = 140;
    return w;
}

template <bool reference>
void BM_ReentrySearch(benchmark::State& state)
{
    auto w = make_search_world();
    // Seeded once per run, so both searches start from the same random sequence.
    seed_runtime_random(1);
    int x = 0, y = 0;
    for (auto _ : state) {
        if (reference)
            find_reentry_hex_reference(*w, 0, x, y, 4, 0);
        else
            find_reentry_hex(*w, 0, x, y, 4, 0);
        benchmark::DoNotOptimize(x);
    }
    game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
}
BENCHMARK_TEMPLATE(BM_ReentrySearch, true)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ReentrySearch, false)->Unit(benchmark::kMillisecond);

}  // namespace
