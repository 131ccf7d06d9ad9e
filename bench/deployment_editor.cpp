// Deployment mode and the calendar and environment editors on the largest sample scenario
// (300 x 300, both forces full): each command one whole step through the editor's door
// (check, undo snapshot, change), the deployment screen redrawn in an 1152 x 864 window, the
// help over a hex, and the two boxes opened and closed. Automatic ownership and removing all
// units work on the whole map; the plain ring-search reading of automatic ownership is timed
// beside the one the command uses.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/campaign_shell.h"
#include "editor/calendar_editor.h"
#include "editor/deployment_mode.h"
#include "editor/environment_editor.h"
#include "screens/attack_popup.h"
#include "screens/unit_orders_popup.h"
#include "shell/map_view.h"
#include "shell/terrain_tiles.h"
#include "shell/unit_icons.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/stacks.h"

namespace {

struct Fixture : CampaignShell {
    std::unique_ptr<World> original = make_world();
    int unit = NO_UNIT;  // a unit on the map, its hex, and a free land hex next to none
    hex_pos at{0, 0}, free{0, 0};

    Fixture() : CampaignShell(PROGRAM_MODE_DEPLOYMENT)
    {
        if (!up)
            return;
        Shell& s = *shell;
        game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
        *original = *s.world;
        for (int u = 0; u < MAX_UNITS && unit == NO_UNIT; ++u)
            if (is_unit_alive(w(), u, 1) && get_hex_top_unit(w(), w().units[u].x, w().units[u].y) == u)
                unit = u;
        if (unit != NO_UNIT)
            at = {w().units[unit].x, w().units[unit].y};
        for (int x = 100; x < 200 && free.x == 0; ++x)
            for (int y = 100; y < 200 && free.x == 0; ++y)
                if (get_hex_top_unit(w(), x, y) == NO_UNIT && unit != NO_UNIT && can_place_unit_at(w(), x, y, unit))
                    free = {x, y};
        install_order_popup();
        install_deployment_editor();
    }
    World& w() { return *shell->world; }
    bool ok() const { return up && unit != NO_UNIT && free.x != 0; }
    void restore() { *shell->world = *original; }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

bool ready(benchmark::State& state) { return bench_fixture_ready(state, fixture().ok()); }

// Runs `command` once per iteration on a fresh copy of the sample.
template <class Command>
void run(benchmark::State& state, Command command)
{
    if (!ready(state))
        return;
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.restore();
        state.ResumeTiming();
        command(f.w());
    }
    f.restore();
}

void BM_AutomaticOwnership(benchmark::State& state)
{
    run(state, [](World& w) { benchmark::DoNotOptimize(auto_ownership(w)); });
}
BENCHMARK(BM_AutomaticOwnership)->Unit(benchmark::kMillisecond);

// The ring search per hex, as the plain reading has it (no door, nothing changed).
void BM_AutomaticOwnershipPlainReading(benchmark::State& state)
{
    if (!ready(state))
        return;
    const World& w = fixture().w();
    for (auto _ : state) {
        int second = 0;
        for (int x = 0; x <= w.map_max_x; ++x)
            for (int y = 0; y <= w.map_max_y; ++y)
                second += get_auto_owner(w, x, y) == 1;
        benchmark::DoNotOptimize(second);
    }
}
BENCHMARK(BM_AutomaticOwnershipPlainReading)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RemoveAllUnitsOfBothForces(benchmark::State& state)
{
    run(state, [](World& w) { benchmark::DoNotOptimize(remove_all_units(w, 3)); });
}
BENCHMARK(BM_RemoveAllUnitsOfBothForces)->Unit(benchmark::kMillisecond);

void BM_RemoveAUnitByRightClick(benchmark::State& state)
{
    run(state, [](World& w) {
        deployment_mode() = DEPLOY_REMOVE_UNIT;
        const hex_pos h = fixture().at;
        benchmark::DoNotOptimize(handle_map_hex_click(w, h.x, h.y, 1, {}));
    });
    deployment_mode() = DEPLOY_PLACE_UNIT;
}
BENCHMARK(BM_RemoveAUnitByRightClick)->Unit(benchmark::kMillisecond);

// The unit placed and the next one off the map searched for.
void BM_PlaceAUnitByRightClick(benchmark::State& state)
{
    if (!ready(state))
        return;
    Fixture& f = fixture();
    deployment_mode() = DEPLOY_PLACE_UNIT;
    for (auto _ : state) {
        state.PauseTiming();
        f.restore();
        take_unit_off_map(f.w(), f.unit, 1);
        f.w().current_unit = f.unit;
        state.ResumeTiming();
        benchmark::DoNotOptimize(handle_map_hex_click(f.w(), f.free.x, f.free.y, 1, {}));
    }
    f.restore();
}
BENCHMARK(BM_PlaceAUnitByRightClick)->Unit(benchmark::kMillisecond);

void BM_ToggleOwnershipByRightClick(benchmark::State& state)
{
    run(state, [](World& w) {
        deployment_mode() = DEPLOY_TOGGLE_OWNERSHIP;
        benchmark::DoNotOptimize(handle_map_hex_click(w, 150, 150, 1, {}));
    });
    deployment_mode() = DEPLOY_PLACE_UNIT;
}
BENCHMARK(BM_ToggleOwnershipByRightClick)->Unit(benchmark::kMillisecond);

void BM_CalendarStartDate(benchmark::State& state)
{
    run(state, [](World& w) { benchmark::DoNotOptimize(set_calendar_start(w, 29, 2, 1940)); });
}
BENCHMARK(BM_CalendarStartDate)->Unit(benchmark::kMillisecond);

// The scale changed: the zones split again over the map's rows.
void BM_EnvironmentHexScale(benchmark::State& state)
{
    run(state, [](World& w) { benchmark::DoNotOptimize(cycle_environment_value(w, ENVIRONMENT_ROW_HEX_SCALE)); });
}
BENCHMARK(BM_EnvironmentHexScale)->Unit(benchmark::kMillisecond);

void BM_DeploymentHelpOverAHex(benchmark::State& state)
{
    if (!ready(state))
        return;
    Fixture& f = fixture();
    int action = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(get_deployment_map_help(f.w(), action, f.free.x, f.free.y));
        action = (action + 1) % DEPLOY_MODE_COUNT;
    }
}
BENCHMARK(BM_DeploymentHelpOverAHex)->Unit(benchmark::kMicrosecond);

// The deployment screen: the map with the control panel, the action button and the
// microview.
void BM_DeploymentScreenRedraw(benchmark::State& state)
{
    if (!ready(state))
        return;
    Shell& s = *fixture().shell;
    set_view_metrics(*s.display, *s.world, 0, 1);
    load_unit_icon_sets(*s.display, *s.world, 1);
    view_settings().view_origin[0] = 130;
    view_settings().view_origin[1] = 100;
    for (auto _ : state)
        redraw_screen(s);
}
BENCHMARK(BM_DeploymentScreenRedraw)->Unit(benchmark::kMillisecond);

template <void (*Show)(Shell&)>
void open_and_close(benchmark::State& state)
{
    if (!ready(state))
        return;
    Fixture& f = fixture();
    for (auto _ : state) {
        f.backend.script().at(f.backend.virtual_clock().peek() + 1).text("\x1b");
        Show(*f.shell);
    }
}

void BM_OpenAndCloseTheCalendar(benchmark::State& state) { open_and_close<show_calendar_editor>(state); }
BENCHMARK(BM_OpenAndCloseTheCalendar)->Unit(benchmark::kMillisecond);

void BM_OpenAndCloseTheEnvironment(benchmark::State& state) { open_and_close<show_environment_editor>(state); }
BENCHMARK(BM_OpenAndCloseTheEnvironment)->Unit(benchmark::kMillisecond);

}  // namespace
