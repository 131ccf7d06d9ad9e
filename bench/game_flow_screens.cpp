// The game-flow screens over the largest sample scenario (both forces full) in an
// 1152 x 864 window: each screen opened, drawn and presented, and closed by Esc; and one
// scroll step of each list, redrawn and presented.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "bench/campaign_shell.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "screens/briefing_viewer.h"
#include "screens/combat_report.h"
#include "screens/game_flow_screens.h"
#include "screens/game_options.h"
#include "screens/new_game_screen.h"
#include "screens/news_summary.h"
#include "screens/situation_briefing.h"
#include "shell/main_window.h"
#include "shell/shell.h"
#include "world/equipment.h"
#include "world/news.h"

namespace {

struct Fixture {
    CampaignShell sample{PROGRAM_MODE_GAME};
    Shell* shell = nullptr;
    bool ok = false;

    Fixture()
    {
        if (!sample.up)
            return;
        Shell& s = *sample.shell;
        shell = &s;
        s.dirs.game_directory = bench_data_dir();
        s.menu_bar = std::make_unique<plat::MenuBar>(*s.host);
        set_mode_menu(s, "GAME_MENU");
        install_game_flow_screens();
        loop_state().nodelay_switch = 1;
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

// Each round opens the screen and leaves it by Esc; with `scroll` a scroll button at `at` is
// held for one step first.
void run_screen(benchmark::State& state, const std::function<void(Shell&)>& open, bool scroll = false,
                plat::Point at = {})
{
    Fixture& f = fixture();
    if (!bench_fixture_ready(state, f.ok))
        return;
    Shell& s = *f.shell;
    plat::HeadlessBackend& backend = f.sample.backend;
    for (auto _ : state) {
        const uint32_t now = backend.virtual_clock().peek();
        if (scroll) {
            backend.script().at(now + 1).move(at.x, at.y).press(plat::MouseButton::left);
            backend.script().at(now + 50).release(plat::MouseButton::left);
        }
        backend.script().at(now + 300).key_down(plat::key::escape).key_up(plat::key::escape);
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
        state, [](Shell& s) { show_news_summary(s); }, true, row_button(612, 412, 250));
}
void BM_LossReportScrollStep(benchmark::State& state)
{
    run_screen(
        state, [](Shell& s) { show_loss_report(s, 1, "Attack on location 120,140"); }, true, row_button(612, 412, 250));
}
void BM_ScenarioBriefingScrollStep(benchmark::State& state)
{
    run_screen(
        state, [](Shell& s) { show_scenario_briefing(s); }, true, row_button(612, 412, 287));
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
