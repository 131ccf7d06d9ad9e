// Hex geometry and painting on a full 300 x 300 map.
#include <benchmark/benchmark.h>

#include <random>

#include "world/geometry.h"
#include "world/painting.h"
#include "world/world.h"

namespace {

// Times hex distance, line and tile-painting calls at coordinates from 0 to 299. Distances sweep a
// fixed grid; the other two draw random coordinates from fixed seeds inside the timed loop, so
// their cost is counted too.
void BM_HexDistance(benchmark::State& state)
{
    int sum = 0;
    for (auto _ : state) {
        for (int x = 0; x < 300; x += 7)
            for (int y = 0; y < 300; y += 7)
                sum += get_hex_distance(150, 151, x, y);
        benchmark::DoNotOptimize(sum);
    }
    // Steps of 7 run from 0 to 294, which is 294 / 7 + 1 = 43 values per axis, or 1849 distances
    // per iteration.
    state.SetItemsProcessed(state.iterations() * 43 * 43);
}
BENCHMARK(BM_HexDistance);

void BM_HexLine(benchmark::State& state)
{
    auto w = make_world();
    w->map_max_x = w->map_max_y = 299;
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> c(0, 299);
    for (auto _ : state) {
        compute_hex_line(*w, c(rng), c(rng), c(rng), c(rng));
        benchmark::DoNotOptimize(w->route[1].x);
    }
}
BENCHMARK(BM_HexLine);

void BM_PaintTile(benchmark::State& state)
{
    auto w = make_world();
    w->map_max_x = w->map_max_y = 299;
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> c(0, 299), tile(0, 44);
    for (auto _ : state)
        paint_hex_tile(*w, c(rng), c(rng), tile(rng));
}
BENCHMARK(BM_PaintTile);

}  // namespace
