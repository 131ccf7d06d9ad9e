// The report screens on the largest sample scenario (both forces full) in an 800 x 600
// window: opening the order of battle in play and in the editors, redrawing its list one
// page on, and opening the unit report, the group composition and the weapon panel.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/campaign_sample.h"
#include "platform/headless.h"
#include "platform/process.h"
#include "screens/group_composition.h"
#include "screens/order_of_battle.h"
#include "screens/unit_report.h"
#include "screens/weapon_system_info.h"
#include "shell/interface_bitmaps.h"
#include "shell/main_window.h"
#include "shell/shell.h"
#include "shell/terrain_tiles.h"
#include "shell/unit_icons.h"
#include "world/oob.h"
#include "world/stacks.h"

namespace {

struct Fixture {
    plat::HeadlessBackend backend{{800, 600}, 20};
    plat::RecordingProcesses processes;
    std::unique_ptr<Shell> shell;
    int unit = NO_UNIT;
    bool ok = false;

    Fixture()
    {
        backend.set_display_info({800, 600, 32});
        std::unique_ptr<World> w = load_grand_campaign();
        if (!w)
            return;
        shell = std::make_unique<Shell>(backend, processes);
        Shell& s = *shell;
        s.world = std::move(w);
        s.display->graphics_directory = bench_data_dir() + "/graphics/";
        if (load_interface_bitmaps(*s.display) != 1)
            return;
        relayout_window(s, 1);
        load_unit_icon_sets(*s.display, *s.world, 1);
        load_terrain_tiles(*s.display, *s.world);
        s.display_up = 1;
        // The current force's unit in the fullest hex.
        World& world = *s.world;
        int most = 0;
        for (int u = 0; u < UNITS_PER_FORCE; ++u)
            if (is_unit_alive(world, u, 1)) {
                const int n = count_hex_stack(world, world.units[u].x, world.units[u].y, 0);
                if (n > most) {
                    most = n;
                    unit = u;
                }
            }
        if (unit == NO_UNIT)
            return;
        select_unit(world, unit, 0);
        game_settings().program_mode = PROGRAM_MODE_GAME;
        paint_screen(s);
        ok = true;
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

bool ready(benchmark::State& state)
{
    if (!fixture().ok)
        state.SkipWithError("the sample scenario or the generated pictures could not be read");
    return fixture().ok;
}

void BM_OrderOfBattleOpen(benchmark::State& state)
{
    if (!ready(state))
        return;
    Fixture& f = fixture();
    game_settings().program_mode = int(state.range(0));
    int listed = 0;
    for (auto _ : state) {
        OrderOfBattleScreen screen(*f.shell);
        screen.open();
        screen.close_box();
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
        screen.st.first_row = (screen.st.first_row + 17) % (screen.st.max_first_row + 1);
        screen.refresh(false);
    }
}
BENCHMARK(BM_OrderOfBattleNextPage)->Unit(benchmark::kMillisecond);

void BM_UnitReportOpen(benchmark::State& state)
{
    if (!ready(state))
        return;
    Fixture& f = fixture();
    for (auto _ : state) {
        UnitReport report(*f.shell, f.unit);
        report.draw(0);
        loop_state().dialog_open = 0;
    }
}
BENCHMARK(BM_UnitReportOpen)->Unit(benchmark::kMillisecond);

void BM_GroupCompositionOpen(benchmark::State& state)
{
    if (!ready(state))
        return;
    Fixture& f = fixture();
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
    const int type = int(f.shell->world->units[f.unit].equipment[0].type);
    for (auto _ : state)
        benchmark::DoNotOptimize(draw_weapon_system_info(*f.shell, type));
}
BENCHMARK(BM_WeaponPanelOpen)->Unit(benchmark::kMillisecond);

}  // namespace
