// The supported-formation choice of an Independent formation on the largest sample:
// a new computer move (every candidate's objective path built), and further
// formations of the same move (the paths kept, the similarities recomputed).
#include <benchmark/benchmark.h>

#include "bench/campaign_sample.h"
#include "opponent/state.h"
#include "opponent/supported_formation.h"
#include "world/oob.h"

namespace {

void BM_ChooseSupportedFormation(benchmark::State& state)
{
    auto w = load_grand_campaign();
    if (!w) {
        state.SkipWithError("the Grand Campaign sample cannot be read");
        return;
    }
    const bool same_move = state.range(0) != 0;
    w->current_force = 0;
    int chooser[2] = {NO_FORMATION, NO_FORMATION};
    for (int f = 0, n = 0; f < FORMATIONS_PER_FORCE && n < 2; ++f)
        if (is_formation_alive(*w, 0, f, 1)) {
            w->formations[0][f].orders = FORMATION_ORDERS_INDEPENDENT;
            chooser[n++] = f;
        }
    w->current_unit = w->formations[0][chooser[0]].units[0];
    reset_supported_formation_cache();
    int i = 0;
    for (auto _ : state) {
        if (!same_move)
            ++opponent_state().po_move_serial;
        w->current_formation = chooser[i++ % 2];
        benchmark::DoNotOptimize(choose_supported_formation(*w));
    }
    reset_supported_formation_cache();
}
BENCHMARK(BM_ChooseSupportedFormation)->Arg(0)->Arg(1)->ArgNames({"same_move"})->Unit(benchmark::kMillisecond);

}  // namespace
