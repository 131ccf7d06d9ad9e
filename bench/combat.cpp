// Interdiction of one air unit on a 300 x 300 map: the range box against the
// whole-map scan, which gives the same hexes and draws.
#include <benchmark/benchmark.h>

#include <string>

#include "rules/attack_orders.h"
#include "rules/combat_support.h"
#include "world/equipment.h"
#include "world/helpers.h"
#include "world/oob.h"
#include "world/reset.h"
#include "world/services.h"

namespace {

// Times the interdiction by one air unit, searched within its range box or over the whole map. The
// world is built by hand from a reset scenario: the second force owns the hexes from x = 150 up,
// and the unit stands just outside them. The random numbers are reseeded before each call, but the
// world is not restored, so what one call leaves there is present for the next.
struct interdiction_world {
    std::unique_ptr<World> w = make_world();
    int unit = 0;

    interdiction_world()
    {
        game_settings().program_mode = PROGRAM_MODE_GAME;
        reset_scenario(*w);
        w->map_max_x = w->map_max_y = MAP_SIZE - 1;
        w->environment.hex_scale = 2;
        for (int x = 150; x < MAP_SIZE; ++x)
            for (int y = 0; y < MAP_SIZE; ++y)
                w->map_hexes[hex_index(x, y)].conditions |= HEX_OWNER_FORCE2;
        int bomber = -1;
        // The first matching type ends the search; validity is tested before the type's other
        // fields are read.
        for (int t = 0; t < EQUIPMENT_TYPE_COUNT && bomber < 0; ++t)
            if (is_equipment_type_valid(t) && (equipment_types[t].flags & EQUIPMENT_FLAG_AIRCRAFT_LOW) &&
                (equipment_types[t].flags & EQUIPMENT_FLAG_RANGE) && equipment_types[t].anti_personnel > 0 &&
                equipment_types[t].range_km >= 100)
                bomber = t;
        init_unit(*w, unit, 0);
        unit_record& u = w->units[unit];
        u.icon = 40;
        u.equipment[0] = {uint32_t(bomber), 30, 30};
        u.x = 145;
        u.y = 150;
        u.status = UNIT_STATUS_DEFENDING;
        // The unit is placed by hand, so the stack entry must name the same hex as its
        // coordinates.
        w->hex_stack_top[hex_index(u.x, u.y)] = int16_t(unit);
    }
};

void interdict(benchmark::State& state, bool whole_map)
{
    // Built anew for each run of the function, so the two benchmarks do not see each other's
    // changes.
    interdiction_world iw;
    state.SetLabel("range " + std::to_string(get_unit_fire_range(*iw.w, iw.unit)) + " hexes");
    for (auto _ : state) {
        seed_runtime_random(1);
        interdict_hexes(*iw.w, iw.unit, whole_map);
        benchmark::DoNotOptimize(iw.w->map_hexes[hex_index(160, 150)].interdiction);
    }
}

void BM_InterdictRangeBox(benchmark::State& state) { interdict(state, false); }
void BM_InterdictWholeMap(benchmark::State& state) { interdict(state, true); }
BENCHMARK(BM_InterdictRangeBox)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InterdictWholeMap)->Unit(benchmark::kMicrosecond);

}  // namespace
