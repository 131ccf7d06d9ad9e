// The world invariant checker on a full order of battle (4000 units in stacks of 9)
// with a full playback record: the cost of running it after a rule call.
#include <benchmark/benchmark.h>

#include <memory>

#include "world/invariants.h"
#include "world/reset.h"
#include "world/world.h"

namespace {

std::unique_ptr<World> full_world()
{
    auto w = make_world();
    reset_scenario(*w);
    for (int u = 0; u < MAX_UNITS; ++u) {
        unit_record& r = w->units[u];
        r.equipment[0] = {1, 10, 10};
        int slot = u % UNITS_PER_FORCE / 9;
        int x = (u / UNITS_PER_FORCE) * 150 + slot % 150, y = slot / 150 * 2;
        r.x = x;
        r.y = y;
        r.status = UNIT_STATUS_MOBILE;
        int16_t& top = w->hex_stack_top[hex_index(x, y)];
        r.next_in_hex = top;
        top = int16_t(u);
    }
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
