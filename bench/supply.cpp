// The supply bands of both forces on the maximal sample ("Grand Campaign", 300 x 300)
// by supply radius: all the fills of a stage at once, and one fill per hex as the
// plain reading has it (the small radii only: at 100 it takes minutes).
#include <benchmark/benchmark.h>

#include "campaign_sample.h"
#include "rules/supply.h"

namespace {

World& sample_world()
{
    static std::unique_ptr<World> w = load_grand_campaign();
    return *w;
}

void run(benchmark::State& state, void (*bands)(World&, int))
{
    if (!load_grand_campaign()) {
        state.SkipWithError("the maximal sample did not load");
        return;
    }
    World& w = sample_world();
    w.supply_radius[0] = w.supply_radius[1] = int32_t(state.range(0));
    for (auto _ : state)
        for (int force = 0; force < 2; ++force)
            bands(w, force);
}

void BM_SupplyBands(benchmark::State& state) { run(state, compute_supply_reach); }
void BM_SupplyBandsOneFillPerHex(benchmark::State& state) { run(state, compute_supply_reach_reference); }

BENCHMARK(BM_SupplyBands)->Arg(4)->Arg(20)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SupplyBandsOneFillPerHex)->Arg(4)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
