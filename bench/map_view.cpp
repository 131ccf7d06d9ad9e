// The map view of an 1152 x 864 back buffer on the largest sample scenario: a full redraw
// with filter 0 per view mode, and one scroll step (block copy and strips) per direction pair;
// and every hex of such a map area drawn on its own, terrain and units, into a surface.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench/campaign_sample.h"
#include "platform/headless.h"
#include "shell/display.h"
#include "shell/hex_drawing.h"
#include "shell/interface_bitmaps.h"
#include "shell/map_view.h"
#include "shell/microview.h"
#include "shell/terrain_tiles.h"
#include "shell/unit_icons.h"
#include "world/headless_services.h"
#include "world/loader.h"
#include "world/scenario_file.h"
#include "world/services.h"
#include "world/world.h"

namespace {

struct Fixture {
    HeadlessServices svc{false};
    plat::HeadlessBackend backend{{1152, 864}};
    std::unique_ptr<Display> display;
    std::unique_ptr<World> w = make_world();
    plat::Surface target{1152, 864, 0};
    bool ok = false;

    Fixture()
    {
        install_services(&svc);
        game_settings().program_mode = PROGRAM_MODE_GAME;
        display = make_display(backend, bench_data_dir() + "/graphics/");
        backend.set_display_info({1152, 864, 32});
        display->back_buffer_size = {1152, 864};
        create_back_buffer(*display);
        ok = load_interface_bitmaps(*display) == 1 &&
             load_scenario_path(*w, bench_data_dir() + "/Scenarios/Grand Campaign.SCE", SCENARIO_KIND_NEW_GAME);
        w->game_options[OPTION_FOG_OF_WAR] = 0;
        load_unit_icon_sets(*display, *w, 0);
        microview_state().panel = plat::Rect::xywh(1152 - 168, 864 - 200, 160, 160);
        set_microview_centre(*w, 140, 110);
        target.clip = target.bounds();
    }
    void set_mode(int mode)
    {
        ViewSettings& v = view_settings();
        v.map_area_rect[0] = v.map_area_rect[1] = 0;
        v.map_area_rect[2] = 1152;
        v.map_area_rect[3] = 864;
        set_view_metrics(*display, *w, mode, 1);
        rebuild_3d_icon_resources(*display, *w);
        // Where the forces meet on the sample.
        v.view_origin[0] = 130;
        v.view_origin[1] = 100;
        draw_map_hexes(*display, *w, MAP_FILTER_ALL);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_FullRedraw(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.ok) {
        state.SkipWithError("the generated pictures or the sample scenario could not be read");
        return;
    }
    f.set_mode(int(state.range(0)));
    for (auto _ : state) {
        draw_map_hexes(*f.display, *f.w, MAP_FILTER_ALL);
        benchmark::DoNotOptimize(f.display->back_buffer.px.data());
    }
}
BENCHMARK(BM_FullRedraw)
    ->Arg(VIEW_SMALL_2D)
    ->Arg(VIEW_LARGE_2D)
    ->Arg(VIEW_SMALL_3D)
    ->Arg(VIEW_LARGE_3D)
    ->Unit(benchmark::kMillisecond);

// Steps back and forth (N and S, NE and SW, E and W), so the view stays where the forces are.
void BM_ScrollStep(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.ok) {
        state.SkipWithError("the generated pictures or the sample scenario could not be read");
        return;
    }
    f.set_mode(int(state.range(0)));
    const int there = int(state.range(1)), back = (there + 4) % 8;
    bool forth = true;
    for (auto _ : state) {
        scroll_map_view(*f.display, *f.w, forth ? there : back);
        forth = !forth;
        benchmark::DoNotOptimize(f.display->back_buffer.px.data());
    }
}
BENCHMARK(BM_ScrollStep)
    ->ArgsProduct({{VIEW_SMALL_2D, VIEW_LARGE_2D, VIEW_SMALL_3D, VIEW_LARGE_3D}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

void BM_DrawMapArea(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.ok) {
        state.SkipWithError("the generated pictures or the sample scenario could not be read");
        return;
    }
    f.set_mode(int(state.range(0)));
    for (auto _ : state) {
        draw_map_area(*f.display, *f.w, f.target);
        benchmark::DoNotOptimize(f.target.px.data());
    }
}
BENCHMARK(BM_DrawMapArea)
    ->Arg(VIEW_SMALL_2D)
    ->Arg(VIEW_LARGE_2D)
    ->Arg(VIEW_SMALL_3D)
    ->Arg(VIEW_LARGE_3D)
    ->Unit(benchmark::kMillisecond);

}  // namespace
