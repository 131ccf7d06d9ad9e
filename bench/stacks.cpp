// The location repair of the editors' status-line update on a full order of
// battle (4000 units in stacks of up to 9), against one check per unit.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "bench/full_world.h"
#include "world/reset.h"
#include "world/services.h"
#include "world/stacks.h"
#include "world/world.h"

namespace {

std::unique_ptr<World> full_world()
{
    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    return make_full_order_of_battle();
}

void repair_full_order_of_battle(benchmark::State& state)
{
    auto w = full_world();
    for (auto _ : state)
        benchmark::DoNotOptimize(repair_unit_locations(*w));
}
BENCHMARK(repair_full_order_of_battle)->Unit(benchmark::kMicrosecond);

void check_each_unit_location(benchmark::State& state)
{
    auto w = full_world();
    for (auto _ : state) {
        int n = 0;
        for (int u = 0; u < MAX_UNITS; ++u)
            n += check_unit_location(*w, u);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(check_each_unit_location)->Unit(benchmark::kMillisecond);

}  // namespace
