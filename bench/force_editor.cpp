// The force editor on the largest sample scenario (both forces full) in a 1152 x 864 window:
// the whole screen and the panels of each list mode drawn, the hover texts, and each command
// with its undo snapshot (a delete that moves 2000 records and renumbers every reference, an
// equipment count, a pasted equipment, a rename, the formation sort) and the selection steps
// and force switch with their redraws; the unit, membership and formation clipboard commands,
// the bulk modify commands over a whole force, and a picker opened and closed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>

#include "bench/campaign_shell.h"
#include "editor/force_commands.h"
#include "editor/force_editor.h"
#include "editor/force_modify.h"
#include "editor/force_pickers.h"
#include "editor/unit_commands.h"
#include "platform/keys.h"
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
        // Room at each force's end for an insertion of a whole formation.
        for (int force = 0; force < FORCE_COUNT; ++force)
            for (int u = first_unit_of_force(force + 1) - FORMATION_UNIT_SLOTS; u < first_unit_of_force(force + 1); ++u)
                init_unit(*s.world, u, 0);
        purge_formation_slots(*s.world);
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

void BM_DuplicateUnit(benchmark::State& state)
{
    if (!ready(state))
        return;
    for (auto _ : state) {
        duplicate_unit(world(), 0);
        restore(state);
    }
}
BENCHMARK(BM_DuplicateUnit)->Unit(benchmark::kMillisecond);

// A cut of the force's first unit, then its paste back (two commands).
void BM_CutThenPasteUnit(benchmark::State& state)
{
    if (!ready(state))
        return;
    ForceEditorState& st = force_editor_state();
    for (auto _ : state) {
        cut_unit(world(), st, 0);
        paste_unit(world(), st, 0);
    }
    restore();
}
BENCHMARK(BM_CutThenPasteUnit)->Unit(benchmark::kMillisecond);

void BM_CopyFormation(benchmark::State& state)
{
    if (!ready(state))
        return;
    ForceEditorState& st = force_editor_state();
    world().current_force = 0;
    for (auto _ : state) {
        copy_formation(world(), st, 0);
        restore(state);
    }
}
BENCHMARK(BM_CopyFormation)->Unit(benchmark::kMillisecond);

// The first formation cut, then pasted into the other force (two commands).
void BM_CutThenPasteFormation(benchmark::State& state)
{
    if (!ready(state))
        return;
    ForceEditorState& st = force_editor_state();
    for (auto _ : state) {
        world().current_force = 0;
        cut_formation(world(), st, 0);
        world().current_force = 1;
        paste_formation(world(), st, NO_FORMATION, 2000);
        restore(state);
    }
}
BENCHMARK(BM_CutThenPasteFormation)->Unit(benchmark::kMillisecond);

// Over all 2000 records of a force: 0 a unit value, 1 equipment levels set, 2 randomised,
// 3 a rename, 4 a recolouring, 5 a picked size for the records not in use.
void BM_BulkModify(benchmark::State& state)
{
    if (!ready(state))
        return;
    World& w = world();
    w.current_force = 0;
    int n = 0;
    for (auto _ : state) {
        ++n;
        switch (state.range(0)) {
        case 0: adjust_unit_values(w, BulkScope::force, BulkValue::proficiency, BulkOperation::randomize, 10); break;
        case 1: adjust_unit_equipment(w, BulkScope::force, BulkOperation::set, 50 + n % 50); break;
        case 2: randomize_unit_equipment(w, BulkScope::force, 10); break;
        case 3: rename_units_of_scope(w, BulkScope::force, n % 2 ? "a" : "e", n % 2 ? "e" : "a"); break;
        case 4: recolor_unit_icons(w, BulkScope::force, int(w.units[0].icon / 128), n % 2 ? 7 : 8); break;
        default: set_unit_size(w, 0, n % 9); break;
        }
    }
    restore();
}
BENCHMARK(BM_BulkModify)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// A picker opened, drawn and presented, then closed by Esc: 0 flags, 1 sizes, 2 the unit's
// 128 counters, 3 colour sets.
void BM_OpenPicker(benchmark::State& state)
{
    if (!ready(state))
        return;
    Shell& s = shell();
    plat::HeadlessBackend& backend = fixture().campaign.backend;
    for (auto _ : state) {
        backend.script().at(backend.virtual_clock().peek()).key_down(plat::key::escape).key_up(plat::key::escape);
        switch (state.range(0)) {
        case 0: benchmark::DoNotOptimize(pick_force_flag(s)); break;
        case 1: benchmark::DoNotOptimize(pick_unit_size(s)); break;
        case 2: benchmark::DoNotOptimize(pick_unit_icon(s, 0)); break;
        default: benchmark::DoNotOptimize(pick_icon_colour_set(s, "Set Unit Colors")); break;
        }
    }
}
BENCHMARK(BM_OpenPicker)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
