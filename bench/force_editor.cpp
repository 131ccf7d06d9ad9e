// The force editor on the largest sample scenario (both forces full) in a 1152 x 864 window:
// the whole screen and the panels of each list mode drawn, the hover texts, and each command
// with its undo snapshot (a delete that moves 2000 records and renumbers every reference, an
// equipment count, a pasted equipment, a rename, the formation sort) and the selection steps
// and force switch with their redraws.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>

#include "bench/campaign_shell.h"
#include "editor/force_commands.h"
#include "editor/force_editor.h"
#include "shell/terrain_tiles.h"
#include "shell/unit_icons.h"
#include "world/oob.h"

namespace {

struct Fixture {
    CampaignShell campaign{PROGRAM_MODE_FORCE_EDITOR};
    std::unique_ptr<World> kept = make_world();
    bool ok = false;

    Fixture()
    {
        if (!campaign.up)
            return;
        Shell& s = *campaign.shell;
        load_terrain_tiles(*s.display, *s.world);
        load_unit_icon_sets(*s.display, *s.world, 1);
        s.previous_mode = PROGRAM_MODE_MAP_EDITOR;
        enter_force_editor(s);
        if (count_defined_units(*s.world, 0) < 1900)
            return;
        paint_screen(s);
        *kept = *s.world;
        ok = true;
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

bool ready(benchmark::State& state) { return bench_fixture_ready(state, fixture().ok); }

Shell& shell() { return *fixture().campaign.shell; }
World& world() { return *shell().world; }

// The sample as loaded again, untimed inside the loop.
void restore(benchmark::State& state)
{
    state.PauseTiming();
    world() = *fixture().kept;
    state.ResumeTiming();
}
void restore() { world() = *fixture().kept; }

void BM_RedrawScreen(benchmark::State& state)
{
    if (!ready(state))
        return;
    force_editor_state().list_mode = int(state.range(0));
    world().current_unit = 12;
    for (auto _ : state)
        paint_screen(shell());
}
BENCHMARK(BM_RedrawScreen)->Arg(LIST_WEAPONS)->Arg(LIST_FORCE_UNITS)->Arg(LIST_FORMATION_UNITS)->Unit(benchmark::kMillisecond);

void BM_RedrawPanels(benchmark::State& state)
{
    if (!ready(state))
        return;
    force_editor_state().list_mode = int(state.range(0));
    world().current_unit = 12;
    for (auto _ : state)
        redraw_force_editor_panels(shell());
}
BENCHMARK(BM_RedrawPanels)->Arg(LIST_WEAPONS)->Arg(LIST_FORCE_UNITS)->Arg(LIST_FORMATION_UNITS)->Unit(benchmark::kMillisecond);

void BM_HoverTexts(benchmark::State& state)
{
    if (!ready(state))
        return;
    Shell& s = shell();
    force_editor_state().list_mode = LIST_FORCE_UNITS;
    const plat::Rect list = list_panel_rect(s);
    int y = 0;
    for (auto _ : state) {
        s.display->mouse_position = {list.left + 20 + 136, list.top + 24 + (y++ % 289)};
        benchmark::DoNotOptimize(get_force_editor_help(s));
    }
}
BENCHMARK(BM_HoverTexts)->Unit(benchmark::kMicrosecond);

void BM_DeleteUnit(benchmark::State& state)
{
    if (!ready(state))
        return;
    for (auto _ : state) {
        delete_unit(world(), 0);
        restore(state);
    }
}
BENCHMARK(BM_DeleteUnit)->Unit(benchmark::kMillisecond);

void BM_EquipmentCount(benchmark::State& state)
{
    if (!ready(state))
        return;
    const int unit = 40;
    const int type = int(world().units[unit].equipment[0].type);
    int count = 1;
    for (auto _ : state)
        assign_equipment_to_unit(world(), unit, type, 1 + count++ % 50);
    restore();
}
BENCHMARK(BM_EquipmentCount)->Unit(benchmark::kMillisecond);

void BM_PasteEquipment(benchmark::State& state)
{
    if (!ready(state))
        return;
    equipment_slot a[EQUIPMENT_SLOTS], b[EQUIPMENT_SLOTS];
    std::copy(std::begin(world().units[41].equipment), std::end(world().units[41].equipment), a);
    std::copy(std::begin(world().units[42].equipment), std::end(world().units[42].equipment), b);
    int n = 0;
    for (auto _ : state)
        paste_unit_equipment(world(), 40, n++ % 2 ? a : b);
    restore();
}
BENCHMARK(BM_PasteEquipment)->Unit(benchmark::kMillisecond);

void BM_RenameUnit(benchmark::State& state)
{
    if (!ready(state))
        return;
    int n = 0;
    for (auto _ : state)
        rename_unit(world(), 40, n++ % 2 ? "First" : "Second");
    restore();
}
BENCHMARK(BM_RenameUnit)->Unit(benchmark::kMillisecond);

void BM_SortFormations(benchmark::State& state)
{
    if (!ready(state))
        return;
    std::mt19937 rng(3);
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& force : world().formations)
            std::shuffle(std::begin(force), std::end(force), rng);
        state.ResumeTiming();
        sort_formations(world());
    }
    restore();
}
BENCHMARK(BM_SortFormations)->Unit(benchmark::kMillisecond);

void BM_StepUnit(benchmark::State& state)
{
    if (!ready(state))
        return;
    world().current_unit = 100;
    int n = 0;
    for (auto _ : state)
        step_current_unit(shell(), n++ % 2 ? -1 : 1);
}
BENCHMARK(BM_StepUnit)->Unit(benchmark::kMillisecond);

void BM_SwitchForces(benchmark::State& state)
{
    if (!ready(state))
        return;
    force_editor_state().list_mode = LIST_FORCE_UNITS;
    for (auto _ : state)
        switch_editor_force(shell());
}
BENCHMARK(BM_SwitchForces)->Unit(benchmark::kMillisecond);

}  // namespace
