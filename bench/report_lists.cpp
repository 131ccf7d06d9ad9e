// The report lists and small briefings on the largest sample scenario (both forces full, 300 x
// 300) in the benchmarks' window: opening each, the formation report of the fullest formation in
// play and redrawn in place in deployment, the inventory in play and in the editors, the
// timetable with every withdrawal event armed, and a page of the longest lists redrawn.
#include <benchmark/benchmark.h>

#include "bench/screen_fixture.h"
#include "screens/about_box.h"
#include "screens/air_reports.h"
#include "screens/formation_report.h"
#include "screens/reinforcement_reports.h"
#include "screens/replacements_screen.h"
#include "screens/scenario_properties.h"
#include "screens/weather_briefing.h"
#include "world/events.h"

namespace {

using screen_bench::Fixture;
using screen_bench::fixture;
using screen_bench::ready;

// The force's formation with the most filled slots.
int fullest_formation(const World& w, int force)
{
    // Starting at -1 lets a live formation with no filled slots win. The strict comparison keeps
    // the lowest number on a tie, and 0 comes back when no formation is alive.
    int best = 0, most = -1;
    for (int n = 0; n < FORMATIONS_PER_FORCE; ++n)
        if (const int c = count_filled_formation_slots(w, force, n); c > most && is_formation_alive(w, force, n, 1)) {
            most = c;
            best = n;
        }
    return best;
}

// Times a whole visit to a screen: each pass constructs it afresh from the shell and the given
// arguments, opens it and closes its box. The entry count is read from the screen's state after
// the close, and the last pass's count is reported as "listed".
template <class Screen, class... Args>
void open_list(benchmark::State& state, Args... args)
{
    if (!ready(state))
        return;
    Fixture& f = fixture();
    int listed = 0;
    for (auto _ : state) {
        Screen screen(*f.shell, args...);
        screen.open();
        screen.close_box();
        listed = screen.st.entry_count;
    }
    state.counters["listed"] = listed;
}

// For screens drawn by one function taking the shell. The function must return a value, which is
// handed to DoNotOptimize. Nothing is closed between passes, so each pass draws over the one
// before.
template <class Draw>
void open_box(benchmark::State& state, Draw draw)
{
    if (!ready(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(draw(*fixture().shell));
}

void BM_AirBriefingOpen(benchmark::State& state) { open_box(state, draw_air_briefing); }
BENCHMARK(BM_AirBriefingOpen)->Unit(benchmark::kMillisecond);

void BM_AirUnitsOpen(benchmark::State& state) { open_list<AirUnitScreen>(state); }
BENCHMARK(BM_AirUnitsOpen)->Unit(benchmark::kMillisecond);

void BM_FormationReportOpen(benchmark::State& state)
{
    // open_list makes the same check, but the shell's world is already read here to pick the
    // formation, so the check has to come first.
    if (!ready(state))
        return;
    const int formation = fullest_formation(*fixture().shell->world, 0);
    // The mode is set before the report is constructed and put back afterwards, because the
    // settings and the fixture are shared by the benchmarks that follow.
    game_settings().program_mode = int(state.range(0));
    open_list<FormationReport>(state, 0, formation);
    game_settings().program_mode = PROGRAM_MODE_GAME;
}
BENCHMARK(BM_FormationReportOpen)->Arg(PROGRAM_MODE_GAME)->Arg(PROGRAM_MODE_DEPLOYMENT)->Unit(benchmark::kMillisecond);

void BM_FormationReportRedrawInPlace(benchmark::State& state)
{
    if (!ready(state))
        return;
    Fixture& f = fixture();
    game_settings().program_mode = PROGRAM_MODE_DEPLOYMENT;
    // Constructed and opened once outside the timed loop, so that only the redraw is measured. The
    // box stays open until the loop ends.
    FormationReport report(*f.shell, 0, fullest_formation(*f.shell->world, 0));
    report.open();
    for (auto _ : state)
        report.redraw_in_place();
    report.close_box();
    game_settings().program_mode = PROGRAM_MODE_GAME;
}
BENCHMARK(BM_FormationReportRedrawInPlace)->Unit(benchmark::kMillisecond);

void BM_RecentReinforcementsOpen(benchmark::State& state) { open_list<RecentReinforcementsScreen>(state); }
BENCHMARK(BM_RecentReinforcementsOpen)->Unit(benchmark::kMillisecond);

// Every event an armed withdrawal of a unit of the force on the map.
void BM_ExpectedReinforcementsOpen(benchmark::State& state)
{
    if (!ready(state))
        return;
    World& w = *fixture().shell->world;
    // A full copy of the shared world, kept on the heap. It is copied back after the run, so that
    // later benchmarks find the scenario's own events again.
    std::unique_ptr<World> saved = make_world();
    *saved = w;
    int unit = first_unit_of_force(w.current_force);
    for (event_record& e : w.events) {
        while (unit < first_unit_of_force(w.current_force + 1) - 1 && !is_unit_alive(w, unit, 1))
            ++unit;
        // Clearing the record first leaves nothing of the scenario's event in the fields not set
        // below.
        e = {};
        e.trigger = EVENT_TRIGGER_TURN;
        e.effect = EVENT_EFFECT_WITHDRAW_UNIT;
        e.value = unit++;
        // unit has already moved on by one here. With value 10 it is 11, and the turn is 40 - 11 =
        // 29. The remainder runs from 0 to 36, so the turns lie between 4 and 40.
        e.turn = 40 - unit % 37;
        e.state = 2;
        e.probability = 100;
    }
    open_list<ExpectedReinforcementsScreen>(state);
    w = *saved;
}
BENCHMARK(BM_ExpectedReinforcementsOpen)->Unit(benchmark::kMillisecond);

void BM_InventoryOpen(benchmark::State& state)
{
    game_settings().program_mode = int(state.range(0));
    open_list<ReplacementsScreen>(state);
    game_settings().program_mode = PROGRAM_MODE_GAME;
}
BENCHMARK(BM_InventoryOpen)->Arg(PROGRAM_MODE_GAME)->Arg(PROGRAM_MODE_FORCE_EDITOR)->Unit(benchmark::kMillisecond);

void BM_InventoryNextPage(benchmark::State& state)
{
    if (!ready(state))
        return;
    ReplacementsScreen screen(*fixture().shell);
    screen.open();
    // The box is closed before timing starts. The loop needs only the screen object and the scroll
    // state that open left in it.
    screen.close_box();
    for (auto _ : state) {
        // Moves on 15 rows and wraps. With max_first_row 40 the first rows are 15, 30, then 45 %
        // 41 = 4. The + 1 makes the last position reachable and avoids a division by zero when
        // max_first_row is 0.
        screen.st.first_row = (screen.st.first_row + 15) % (screen.st.max_first_row + 1);
        screen.refresh(false);
    }
}
BENCHMARK(BM_InventoryNextPage)->Unit(benchmark::kMillisecond);

void BM_ScenarioPropertiesOpen(benchmark::State& state) { open_box(state, draw_scenario_properties); }
BENCHMARK(BM_ScenarioPropertiesOpen)->Unit(benchmark::kMillisecond);

void BM_WeatherBriefingOpen(benchmark::State& state)
{
    if (!ready(state))
        return;
    World& w = *fixture().shell->world;
    // Only the environment block is changed, so this copy is enough to restore the shared world at
    // the end.
    const environment_block saved = w.environment;
    // Boundaries at 100 and 200 split the 300 rows of the sample into three equal parts.
    w.environment.zone_first_row[0] = 100;
    w.environment.zone_first_row[1] = 200;
    open_box(state, draw_weather_briefing);
    // map_max_x is the highest column index, so a map with 299 there has 300 columns.
    state.counters["columns"] = w.map_max_x + 1;
    w.environment = saved;
}
BENCHMARK(BM_WeatherBriefingOpen)->Unit(benchmark::kMillisecond);

void BM_AboutBoxOpen(benchmark::State& state) { open_box(state, draw_about_box); }
BENCHMARK(BM_AboutBoxOpen)->Unit(benchmark::kMillisecond);

}  // namespace
