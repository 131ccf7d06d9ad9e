// The whole-map reachability fill on the largest sample scenario: the
// breadth-first fill and, for comparison, the sweeps it replaces.
#include <benchmark/benchmark.h>

#include "campaign_sample.h"
#include "rules/reach.h"

namespace {

template <void (*Fill)(World&, int, int, int, int, int)>
void whole_map_fill(benchmark::State& state)
{
    auto w = load_grand_campaign();
    if (!w) {
        state.SkipWithError("the sample scenario could not be read");
        return;
    }
    const int mode = int(state.range(0));
    for (auto _ : state) {
        clear_reach_marks(*w);
        Fill(*w, 30, 30, 0, mode, 0);
    }
    clear_reach_marks(*w);
}

void BM_WholeMapReachFill(benchmark::State& state) { whole_map_fill<flood_fill_reach>(state); }
void BM_WholeMapReachSweep(benchmark::State& state) { whole_map_fill<flood_fill_reach_reference>(state); }
// Argument: the reach mode (0 any land, 4 good ground, 6 overland).
BENCHMARK(BM_WholeMapReachFill)->Arg(0)->Arg(4)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeMapReachSweep)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_IsHexUnreachable(benchmark::State& state)
{
    auto w = load_grand_campaign();
    if (!w) {
        state.SkipWithError("the sample scenario could not be read");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(is_hex_unreachable(*w, 30, 30, 250, 250));
}
BENCHMARK(BM_IsHexUnreachable)->Unit(benchmark::kMillisecond);

}  // namespace
