// The computer opponent on the full order of battle: one move of a force (general
// orders, air missions, the formation and unit queues), and the strike target scan
// over its range box against the whole-map scan.
#include <benchmark/benchmark.h>

#include "bench/full_world.h"
#include "opponent/driver.h"
#include "opponent/general_orders.h"
#include "opponent/rule_hooks.h"
#include "opponent/state.h"
#include "world/helpers.h"
#include "world/services.h"

namespace {

std::unique_ptr<World> make_opponent_world()
{
    auto w = make_full_order_of_battle();
    w->map_max_x = w->map_max_y = 299;
    for (int f = 0; f < FORCE_COUNT; ++f)
        for (int n = 0; n < UNITS_PER_FORCE / FORMATION_UNIT_SLOTS + 1; ++n)
            for (int s = 0; s < FORMATION_UNIT_SLOTS; ++s) {
                const int u = n * FORMATION_UNIT_SLOTS + s;
                w->formations[f][n].units[s] = u < UNITS_PER_FORCE ? f * UNITS_PER_FORCE + u : NO_UNIT;
            }
    w->computer_player = COMPUTER_BOTH;
    w->po_intelligence = PO_STRONG;
    w->current_force = 0;
    return w;
}

void BM_ComputerMove(benchmark::State& state)
{
    auto w = make_opponent_world();
    game_settings().program_mode = PROGRAM_MODE_GAME;
    seed_runtime_random(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(run_po_move(*w, 1));
    game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
}
BENCHMARK(BM_ComputerMove)->Unit(benchmark::kMillisecond);

void BM_StrikeTarget(benchmark::State& state)
{
    auto w = make_opponent_world();
    game_settings().program_mode = PROGRAM_MODE_GAME;
    const bool whole_map = state.range(0) != 0;
    opponent_rules().get_unit_fire_range = [](const World&, int) { return 20; };
    seed_runtime_random(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(find_strike_target(*w, 140, strike_kind::air_base, whole_map));
    reset_opponent_rule_hooks();
    game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
}
BENCHMARK(BM_StrikeTarget)->Arg(0)->Arg(1)->ArgNames({"whole_map"})->Unit(benchmark::kMicrosecond);

}  // namespace
