// The report screens on the largest sample scenario (both forces full) in the benchmarks'
// window: opening the order of battle in play and in the editors, redrawing its list one
// page on, and opening the unit report, the group composition and the weapon panel.
#include <benchmark/benchmark.h>

#include "bench/screen_fixture.h"
#include "screens/group_composition.h"
#include "screens/order_of_battle.h"
#include "screens/unit_report.h"
#include "screens/weapon_system_info.h"

namespace {

using screen_bench::Fixture;
using screen_bench::fixture;
using screen_bench::ready;

void BM_OrderOfBattleOpen(benchmark::State& state)
{
    if (!ready(state))
        return;
    Fixture& f = fixture();
    // Must be set before the screen is constructed and opened, since the argument chooses between
    // play and deployment. It goes back to game mode after the loop for the benchmarks that share
    // the fixture.
    game_settings().program_mode = int(state.range(0));
    int listed = 0;
    for (auto _ : state) {
        OrderOfBattleScreen screen(*f.shell);
        screen.open();
        screen.close_box();
        // Taken from the screen's state before the object goes out of scope at the end of the
        // pass.
        listed = screen.st.entry_count;
    }
    game_settings().program_mode = PROGRAM_MODE_GAME;
    state.counters["listed"] = listed;
}
BENCHMARK(BM_OrderOfBattleOpen)->Arg(PROGRAM_MODE_GAME)->Arg(PROGRAM_MODE_DEPLOYMENT)->Unit(benchmark::kMillisecond);

void BM_OrderOfBattleNextPage(benchmark::State& state)
{
    if (!ready(state))
        return;
    Fixture& f = fixture();
    OrderOfBattleScreen screen(*f.shell);
    screen.open();
    screen.close_box();
    for (auto _ : state) {
        // Moves on 17 rows and wraps. With max_first_row 50 the first rows are 17, 34, then 51 %
        // 51 = 0. The + 1 also keeps the divisor above zero when max_first_row is 0.
        screen.st.first_row = (screen.st.first_row + 17) % (screen.st.max_first_row + 1);
        screen.refresh(false);
    }
}
BENCHMARK(BM_OrderOfBattleNextPage)->Unit(benchmark::kMillisecond);

void BM_UnitReportOpen(benchmark::State& state)
{
    // Needed before f.unit is used as an index: the fixture is ready only once it has found a live
    // unit, and otherwise the field stays NO_UNIT.
    if (!ready(state))
        return;
    Fixture& f = fixture();
    for (auto _ : state) {
        UnitReport report(*f.shell, f.unit);
        report.draw(0);
        // The report is drawn without a close call, so the flag is cleared by hand to keep it from
        // carrying over into the next pass or the next benchmark.
        loop_state().dialog_open = 0;
    }
}
BENCHMARK(BM_UnitReportOpen)->Unit(benchmark::kMillisecond);

void BM_GroupCompositionOpen(benchmark::State& state)
{
    if (!ready(state))
        return;
    Fixture& f = fixture();
    // The fixture chose this unit for having the largest stack in its hex, so its position gives
    // the longest group to show.
    const unit_record& u = f.shell->world->units[f.unit];
    for (auto _ : state) {
        GroupComposition screen(*f.shell, u.x, u.y);
        screen.open();
    }
}
BENCHMARK(BM_GroupCompositionOpen)->Unit(benchmark::kMillisecond);

void BM_WeaponPanelOpen(benchmark::State& state)
{
    if (!ready(state))
        return;
    Fixture& f = fixture();
    // Looked up once outside the loop, so only the drawing is timed. The type comes from the
    // unit's first equipment slot.
    const int type = int(f.shell->world->units[f.unit].equipment[0].type);
    for (auto _ : state)
        benchmark::DoNotOptimize(draw_weapon_system_info(*f.shell, type));
}
BENCHMARK(BM_WeaponPanelOpen)->Unit(benchmark::kMillisecond);

}  // namespace
