// The location repair of the editors' status-line update on a full order of
// battle (4000 units in stacks of up to 9), against one check per unit.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "world/reset.h"
#include "world/services.h"
#include "world/stacks.h"
#include "world/world.h"

namespace {

std::unique_ptr<World> full_world()
{
    auto w = make_world();
    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    reset_scenario(*w);
    for (int u = 0; u < MAX_UNITS; ++u) {
        unit_record& r = w->units[u];
        r.equipment[0] = {1, 10, 10};
        // 9 units a hex, the forces on opposite halves of the map.
        int slot = u % UNITS_PER_FORCE / 9;
        int x = (u / UNITS_PER_FORCE) * 150 + slot % 150, y = slot / 150 * 2;
        r.x = x;
        r.y = y;
        r.status = UNIT_STATUS_MOBILE;
        int16_t& top = w->hex_stack_top[hex_index(x, y)];
        r.next_in_hex = top;
        top = int16_t(u);
    }
    return w;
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
