// Facing every unit toward the enemy at game start, over the whole map.
#include <benchmark/benchmark.h>

#include "world/helpers.h"
#include "world/strength.h"
#include "world/world.h"

namespace {

std::unique_ptr<World> make_field(int enemy_every)
{
    auto w = make_world();
    w->map_max_x = w->map_max_y = 299;
    for (int16_t& t : w->hex_stack_top)
        t = NO_UNIT;
    for (int u = 0; u < MAX_UNITS; ++u) {
        unit_record& r = w->units[u];
        r.equipment[0] = {7, 3, 3};
        r.x = (u * 37) % 300;
        r.y = (u * 91) % 300;
        r.next_in_hex = NO_UNIT;
    }
    if (enemy_every > 0)
        for (int i = 0; i < MAP_CELLS; i += enemy_every)
            w->map_hexes[i].conditions |= HEX_OWNER_FORCE2;
    return w;
}

void BM_FaceAllWholeMap(benchmark::State& state)
{
    auto w = make_field(int(state.range(0)));
    for (auto _ : state) {
        seed_runtime_random(1);
        face_all_units_to_enemy(*w, 1);
        benchmark::DoNotOptimize(w->units[0].flags);
    }
}
// 0: no enemy land at all (every unit searches the whole map); then sparse and dense enemy land.
BENCHMARK(BM_FaceAllWholeMap)->Arg(0)->Arg(4999)->Arg(7)->Unit(benchmark::kMillisecond);

}  // namespace
