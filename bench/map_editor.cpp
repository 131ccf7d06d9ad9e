// The map editor's commands on the largest sample scenario (300 x 300, both forces full),
// each one whole step through the editor's door (check, undo snapshot, change), and the
// editor's panel drawn with the map in an 1152 x 864 window. The world is put back between
// iterations outside the timing. Fills over the whole map, margins, boundaries, clearing and
// undo are the commands that work on the whole map.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/campaign_sample.h"
#include "editor/hex_operations.h"
#include "editor/map_boundaries.h"
#include "editor/map_editor.h"
#include "editor/tile_painting.h"
#include "platform/headless.h"
#include "platform/process.h"
#include "shell/interface_bitmaps.h"
#include "shell/main_window.h"
#include "shell/shell.h"
#include "shell/terrain_tiles.h"
#include "shell/unit_icons.h"
#include "world/painting.h"
#include "world/undo.h"

namespace {

struct Sample {
    std::unique_ptr<World> original = load_grand_campaign();
    std::unique_ptr<World> w = make_world();
    Sample()
    {
        game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;
        if (original)
            *w = *original;
    }
};

Sample& sample()
{
    static Sample s;
    return s;
}

// Runs `command` once per iteration on a fresh copy of the sample.
template <class Command>
void run(benchmark::State& state, Command command)
{
    Sample& s = sample();
    if (!s.original) {
        state.SkipWithError("the sample scenario could not be read");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        *s.w = *s.original;
        state.ResumeTiming();
        command(*s.w);
    }
}

DrawResult draw(World& w, int mode, int tile, int x, int y, int fx = 0, int fy = 0)
{
    return draw_on_map(w, {.mode = mode, .tile = tile, .x = x, .y = y, .from_x = fx, .from_y = fy});
}

void BM_Point(benchmark::State& state)
{
    run(state, [](World& w) { benchmark::DoNotOptimize(draw(w, DRAW_POINT, TERRAIN_FOREST, 150, 150)); });
}
BENCHMARK(BM_Point)->Unit(benchmark::kMillisecond);

void BM_Blob(benchmark::State& state)
{
    run(state, [](World& w) { benchmark::DoNotOptimize(draw(w, DRAW_BLOB, TERRAIN_SHALLOW_WATER, 150, 150)); });
}
BENCHMARK(BM_Blob)->Unit(benchmark::kMillisecond);

// The longest line the route table holds.
void BM_LongestLine(benchmark::State& state)
{
    run(state, [](World& w) { benchmark::DoNotOptimize(draw(w, DRAW_LINE, TERRAIN_RAIL, 299, 200, 0, 0)); });
}
BENCHMARK(BM_LongestLine)->Unit(benchmark::kMillisecond);

void BM_EraseAndBorder(benchmark::State& state)
{
    run(state, [](World& w) {
        draw(w, DRAW_ERASE, TERRAIN_ROAD, 150, 150);
        draw(w, DRAW_BORDER, 0, 150, 150);
    });
}
BENCHMARK(BM_EraseAndBorder)->Unit(benchmark::kMillisecond);

// Open fenced only by the interdiction byte: the region is the whole map.
void BM_FillWholeMapOpen(benchmark::State& state)
{
    run(state, [](World& w) { benchmark::DoNotOptimize(draw(w, DRAW_FILL, TILE_OPEN, 150, 150)); });
}
BENCHMARK(BM_FillWholeMapOpen)->Unit(benchmark::kMillisecond);

// A kind the sample lacks: every hex painted, every mask refreshed.
void BM_FillWholeMapBocage(benchmark::State& state)
{
    run(state, [](World& w) { benchmark::DoNotOptimize(draw(w, DRAW_FILL, TERRAIN_BOCAGE, 150, 150)); });
}
BENCHMARK(BM_FillWholeMapBocage)->Unit(benchmark::kMillisecond);

void BM_HexValuesAndName(benchmark::State& state)
{
    run(state, [](World& w) {
        set_hex_extra_distance(w, 150, 150, 12);
        set_hex_entrenchment(w, 151, 150, 30);
        set_place_name(w, 152, 150, "Benchmark");
    });
}
BENCHMARK(BM_HexValuesAndName)->Unit(benchmark::kMillisecond);

void BM_ClipTopMargin(benchmark::State& state)
{
    run(state, [](World& w) {
        MapCheckReport r;
        benchmark::DoNotOptimize(change_map_margin(w, MARGIN_TOP, 1, 5, r));
    });
}
BENCHMARK(BM_ClipTopMargin)->Unit(benchmark::kMillisecond);

void BM_ClipLeftMargin(benchmark::State& state)
{
    run(state, [](World& w) {
        MapCheckReport r;
        benchmark::DoNotOptimize(change_map_margin(w, MARGIN_LEFT, 1, 40, r));
    });
}
BENCHMARK(BM_ClipLeftMargin)->Unit(benchmark::kMillisecond);

void BM_SetBoundaries(benchmark::State& state)
{
    run(state, [](World& w) {
        MapCheckReport r;
        benchmark::DoNotOptimize(set_map_boundaries(w, 199, 149, r));
    });
}
BENCHMARK(BM_SetBoundaries)->Unit(benchmark::kMillisecond);

void BM_ClearMap(benchmark::State& state)
{
    run(state, [](World& w) { benchmark::DoNotOptimize(clear_map_command(w)); });
}
BENCHMARK(BM_ClearMap)->Unit(benchmark::kMillisecond);

void BM_UndoAMargin(benchmark::State& state)
{
    run(state, [](World& w) {
        MapCheckReport r;
        change_map_margin(w, MARGIN_TOP, 1, 5, r);
        undo_last_action(w, 0);
    });
}
BENCHMARK(BM_UndoAMargin)->Unit(benchmark::kMillisecond);

// The editor's screen: the map and the side panel with the palette and the microview.
void BM_EditorScreenRedraw(benchmark::State& state)
{
    Sample& sm = sample();
    if (!sm.original) {
        state.SkipWithError("the sample scenario could not be read");
        return;
    }
    plat::HeadlessBackend backend({1152, 864}, 20);
    backend.set_display_info({1152, 864, 32});
    plat::RecordingProcesses processes;
    Shell s(backend, processes);
    *s.world = *sm.original;
    Display& d = *s.display;
    d.graphics_directory = bench_data_dir() + "/graphics/";
    d.back_buffer_size = {1152, 864};
    if (load_interface_bitmaps(d) != 1) {
        state.SkipWithError("the generated pictures could not be read");
        return;
    }
    relayout_window(s, 1);
    set_view_metrics(d, *s.world, 0, 1);
    load_unit_icon_sets(d, *s.world, 1);
    view_settings().view_origin[0] = 130;
    view_settings().view_origin[1] = 100;
    install_map_editor();
    game_settings().program_mode = PROGRAM_MODE_MAP_EDITOR;
    s.display_up = 1;
    for (auto _ : state)
        redraw_screen(s);
}
BENCHMARK(BM_EditorScreenRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
