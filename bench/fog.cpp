// The fog-of-war and hex-control step of a turn for both forces on the largest
// sample scenario.
#include <benchmark/benchmark.h>

#include "campaign_sample.h"
#include "rules/fog.h"
#include "world/helpers.h"

namespace {

// Times the fog-of-war update alone and followed by the hex-control update. Each benchmark loads
// its own world once and does not put it back between iterations, so later passes work on the
// state left by earlier ones.
void BM_FogAndHexControl(benchmark::State& state)
{
    auto w = load_grand_campaign();
    if (!w) {
        state.SkipWithError("the sample scenario could not be read");
        return;
    }
    w->theater_recon[0] = w->theater_recon[1] = 20;
    w->guerrillas[0] = w->guerrillas[1] = 5;
    // Seeded once before the loop, so the random sequence starts alike but is not restarted per
    // iteration.
    seed_runtime_random(1);
    for (auto _ : state) {
        update_fog_of_war(*w);
        update_hex_control(*w);
    }
}
BENCHMARK(BM_FogAndHexControl)->Unit(benchmark::kMillisecond);

void BM_FogOfWar(benchmark::State& state)
{
    auto w = load_grand_campaign();
    if (!w) {
        state.SkipWithError("the sample scenario could not be read");
        return;
    }
    w->theater_recon[0] = w->theater_recon[1] = 20;
    seed_runtime_random(1);
    for (auto _ : state)
        update_fog_of_war(*w);
}
BENCHMARK(BM_FogOfWar)->Unit(benchmark::kMillisecond);

}  // namespace
