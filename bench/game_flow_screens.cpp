// The game-flow screens over the largest sample scenario (both forces full) in an
// 1152 x 864 window: each screen opened, drawn and presented, and closed by Esc; and one
// scroll step of each list, redrawn and presented.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

#include "bench/campaign_sample.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/process.h"
#include "screens/briefing_viewer.h"
#include "screens/combat_report.h"
#include "screens/game_flow_screens.h"
#include "screens/game_options.h"
#include "screens/new_game_screen.h"
#include "screens/news_summary.h"
#include "screens/situation_briefing.h"
#include "shell/interface_bitmaps.h"
#include "shell/main_window.h"
#include "shell/shell.h"
#include "shell/shell_services.h"
#include "world/equipment.h"
#include "world/news.h"

namespace {

struct Fixture {
    plat::HeadlessBackend backend{{1152, 864}, 20};
    plat::RecordingProcesses processes;
    std::unique_ptr<Shell> shell;
    std::unique_ptr<ShellServices> services;
    bool ok = false;

    Fixture()
    {
        auto w = load_grand_campaign();
        if (!w)
            return;
        backend.set_display_info({1152, 864, 32});
        backend.set_idle_pump_limit(uint64_t(1) << 40);
        shell = std::make_unique<Shell>(backend, processes);
        Shell& s = *shell;
        s.world = std::move(w);
        s.dirs.game_directory = bench_data_dir();
        s.display->graphics_directory = bench_data_dir() + "/graphics/";
        s.display->back_buffer_size = {1152, 864};
        backend.queue().set_window_proc([&s](const plat::Msg& m) { return main_window_proc(s, m); });
        if (load_interface_bitmaps(*s.display) != 1)
            return;
        relayout_window(s, 1);
        s.host = std::make_unique<plat::WidgetHost>(backend);
        s.menu_bar = std::make_unique<plat::MenuBar>(*s.host);
        set_mode_menu(s, "GAME_MENU");
        s.display_up = 1;
        services = std::make_unique<ShellServices>(s);
        install_game_flow_screens();
        loop_state().nodelay_switch = 1;
        game_settings().program_mode = PROGRAM_MODE_GAME;
        paint_screen(s);

        // Full lists: 500 news lines, 33 combat lines, every kind of equipment engaged by both.
        World& world = *s.world;
        for (int i = 0; i < NEWS_LINE_COUNT; ++i)
            add_news_line(world, ("The front moves near Grand Campaign town " + std::to_string(i) + ".").c_str());
        for (int i = 0; i < COMBAT_LOG_LINES; ++i)
            add_combat_message(s, "Attack on location 120,140: losses on both sides, wave " + std::to_string(i));
        for (int f = 0; f < FORCE_COUNT; ++f)
            for (int t = 0; t < EQUIPMENT_TYPE_COUNT; ++t)
                if (is_equipment_type_valid(t))
                    add_battle_loss(f, t, 40 + t % 17, 0);
        std::string briefing;
        while (briefing.size() < 8000)
            briefing += "Both fronts are full and the whole map is at war. ";
        set_field_text(world.header.briefing, briefing);
        ok = true;
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void run_screen(benchmark::State& state, const std::function<void(Shell&)>& open, int clicks = 0, plat::Point at = {})
{
    Fixture& f = fixture();
    if (!f.ok) {
        state.SkipWithError("the generated pictures or the sample scenario could not be read");
        return;
    }
    Shell& s = *f.shell;
    for (auto _ : state) {
        for (int i = 0; i < clicks; ++i)
            f.backend.script().after(1).move(at.x, at.y).click(plat::MouseButton::left);
        f.backend.script().after(2).key_down(plat::key::escape).key_up(plat::key::escape);
        open(s);
    }
}

// The box's top left in the 1152 x 864 window, and a button of its row at y0 + 344.
plat::Point row_button(int box_w, int box_h, int x) { return {(1152 - box_w) / 2 + x + 12, (864 - box_h) / 2 + 356}; }

void BM_OpenNewGameSelection(benchmark::State& state)
{
    run_screen(state, [](Shell& s) { choose_new_game_scenario(s); });
}
void BM_OpenGameOptions(benchmark::State& state)
{
    run_screen(state, [](Shell& s) { show_game_options(s, 0); });
}
void BM_OpenSituationBriefing(benchmark::State& state)
{
    run_screen(state, [](Shell& s) { show_situation_briefing(s); });
}
void BM_OpenNewsSummary(benchmark::State& state)
{
    run_screen(state, [](Shell& s) { show_news_summary(s); });
}
void BM_OpenScenarioBriefing(benchmark::State& state)
{
    run_screen(state, [](Shell& s) { show_scenario_briefing(s); });
}
void BM_OpenEndOfScenario(benchmark::State& state)
{
    run_screen(state, [](Shell& s) { show_end_of_scenario(s); });
}
void BM_OpenFullReport(benchmark::State& state)
{
    run_screen(state, [](Shell& s) { show_full_combat_report(s, "Attack on location 120,140"); });
}
void BM_OpenLossReport(benchmark::State& state)
{
    run_screen(state, [](Shell& s) { show_loss_report(s, 1, "Attack on location 120,140"); });
}
// Opening with one scroll step of the list (a redraw of it) before Esc.
void BM_NewsSummaryScrollStep(benchmark::State& state)
{
    run_screen(
        state, [](Shell& s) { show_news_summary(s); }, 1, row_button(612, 412, 250));
}
void BM_LossReportScrollStep(benchmark::State& state)
{
    run_screen(
        state, [](Shell& s) { show_loss_report(s, 1, "Attack on location 120,140"); }, 1, row_button(612, 412, 250));
}
void BM_ScenarioBriefingScrollStep(benchmark::State& state)
{
    run_screen(
        state, [](Shell& s) { show_scenario_briefing(s); }, 1, row_button(612, 412, 287));
}

}  // namespace

BENCHMARK(BM_OpenNewGameSelection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenGameOptions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSituationBriefing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenNewsSummary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenScenarioBriefing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenEndOfScenario)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenFullReport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenLossReport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewsSummaryScrollStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LossReportScrollStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScenarioBriefingScrollStep)->Unit(benchmark::kMillisecond);
