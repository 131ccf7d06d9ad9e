// The world invariant checker on a full order of battle (4000 units in stacks of 9)
// with a full playback record: the cost of running it after a rule call.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/full_world.h"
#include "world/invariants.h"
#include "world/reset.h"
#include "world/world.h"

namespace {

std::unique_ptr<World> full_world()
{
    auto w = make_full_order_of_battle();
    w->playback_count = PLAYBACK_MAX_EVENTS;
    for (playback_entry& e : w->playback_record)
        e.unit = e.other_unit = NO_UNIT;
    return w;
}

void check_full_world(benchmark::State& state)
{
    auto w = full_world();
    for (auto _ : state)
        benchmark::DoNotOptimize(check_world_invariants(*w).size());
}
BENCHMARK(check_full_world)->Unit(benchmark::kMicrosecond);

}  // namespace
