// The rules kernel on a full 300 x 300 map: the world hash after a force turn and
// the per-turn weather step.
#include <benchmark/benchmark.h>

#include "rules/weather.h"
#include "world/reset.h"
#include "world/services.h"
#include "world/world.h"
#include "world/world_hash.h"

namespace {

void BM_HashWorld(benchmark::State& state)
{
    auto w = make_world();
    reset_scenario(*w);
    uint64_t h = 0;
    for (auto _ : state) {
        // Folding each hash into h keeps the result in use. The final value has no meaning, since
        // two equal hashes cancel to 0.
        h ^= hash_world(*w);
        benchmark::DoNotOptimize(h);
    }
}
BENCHMARK(BM_HashWorld)->Unit(benchmark::kMillisecond);

void BM_WeatherStep(benchmark::State& state)
{
    auto w = make_world();
    reset_scenario(*w);
    game_settings().program_mode = PROGRAM_MODE_GAME;
    w->map_max_x = w->map_max_y = 299;
    w->calendar.current_turn = 1;
    // Makes every third column and fifth row arid: 100 x 60 = 6,000 of the 90,000 hexes.
    for (int x = 0; x < 300; x += 3)
        for (int y = 0; y < 300; y += 5)
            w->map_hexes[hex_index(x, y)].set_terrain(TERRAIN_ARID, TERRAIN_WHOLE_HEX);
    seed_runtime_random(1);
    for (auto _ : state)
        update_weather(*w);
    // Counts hexes, 90,000 per step, so the report shows hexes per second. The weather carries on
    // from pass to pass in the same world.
    state.SetItemsProcessed(state.iterations() * 300 * 300);
    game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
}
BENCHMARK(BM_WeatherStep)->Unit(benchmark::kMillisecond);

}  // namespace
