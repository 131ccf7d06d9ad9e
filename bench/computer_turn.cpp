// The computer playing both forces of the maximal sample ("Grand Campaign", 300 x
// 300, full forces): the first game turn (both force moves with their assault
// phases, then turn processing), from a copy of the game as started, with each force
// move's time and the processing time as counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <sys/resource.h>

#include "bench/campaign_sample.h"
#include "opponent/state.h"
#include "opponent/turn_link.h"
#include "rules/combat_hooks.h"
#include "rules/route_cache.h"
#include "rules/route_prices.h"
#include "rules/turn.h"
#include "rules/work_pool.h"
#include "world/helpers.h"
#include "world/services.h"

namespace {

// The CPU time of every thread of the process.
double process_cpu_ms()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return (double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000.0 +
            double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1000.0);
}

struct sample {
    std::unique_ptr<World> start = load_grand_campaign();
    std::unique_ptr<World> work = make_world();
    std::string folder;

    sample()
    {
        char name[] = "/tmp/bench-computer-XXXXXX";
        if (mkdtemp(name))
            folder = name;
        game_settings().game_directory = folder;
        if (!start)
            return;
        // Started, and stopped where the first force's computer move would begin.
        start->computer_player = COMPUTER_BOTH;
        install_combat_hooks();
        connect_opponent_to_turn_flow();
        turn_rule_hooks().autosave = [](World&) {};
        turn_rule_hooks().computer_move = [](World&, int) { return 0; };
        seed_runtime_random(7);
        start_new_game(*start);
    }
    ~sample()
    {
        std::error_code ec;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ec);
    }
};

sample& the_sample()
{
    static sample s;
    return s;
}

void BM_ComputerGameTurn(benchmark::State& state)
{
    sample& s = the_sample();
    if (!s.start) {
        state.SkipWithError("the maximal sample did not load");
        return;
    }
    const auto po_level = int32_t(state.range(0));
    set_plain_readings(state.range(1) == 0);
    set_work_threads(int(state.range(2)));

    using clock = std::chrono::steady_clock;
    double move_ms[FORCE_COUNT] = {0, 0}, worst_move_ms = 0;
    int first_moves = 0;
    turn_rule_hooks().computer_move = [&](World& w, int first) {
        // The third first move opens the next game turn: stop there, as a player taking over.
        if (first && ++first_moves == 3)
            return 0;
        const auto t0 = clock::now();
        const int r = play_computer_move(w, first);
        const double ms = std::chrono::duration<double, std::milli>(clock::now() - t0).count();
        move_ms[w.current_force & 1] += ms;
        worst_move_ms = std::max(worst_move_ms, ms);
        return r;
    };
    turn_phase_times times;
    double processing_ms = 0;
    set_turn_phase_times(&times);
    for (auto _ : state) {
        state.PauseTiming();
        *s.work = *s.start;
        s.work->po_intelligence = po_level;
        reset_opponent_state();
        seed_runtime_random(7);
        first_moves = 0;
        times = {};
        game_settings().program_mode = PROGRAM_MODE_GAME;
        state.ResumeTiming();
        if (turn_rule_hooks().computer_move(*s.work, 1))
            end_player_turn(*s.work, 0);
        for (double ms : times.ms)
            processing_ms += ms;
    }
    set_turn_phase_times(nullptr);
    set_plain_readings(false);
    set_work_threads(1);
    turn_rule_hooks().computer_move = {};
    const double n = double(state.iterations());
    state.counters["ms_force1_move"] = benchmark::Counter(move_ms[0] / n);
    state.counters["ms_force2_move"] = benchmark::Counter(move_ms[1] / n);
    state.counters["ms_worst_move"] = benchmark::Counter(worst_move_ms);
    state.counters["ms_processing"] = benchmark::Counter(processing_ms / n);
}
// With every fast path (1) on the given planning threads, and in the plain reading (0).
BENCHMARK(BM_ComputerGameTurn)
    ->Args({PO_WEAK, 1, 1})
    ->Args({PO_WEAK, 1, 15})
    ->Args({PO_STRONG, 1, 1})
    ->Args({PO_STRONG, 1, 15})
    ->Args({PO_STRONG, 0, 1})
    ->ArgNames({"intelligence", "fast", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The first force's move alone, with every fast path on and `threads` planning
// threads, or in the plain reading (threads 0), with the plans asked for inside
// objective searches and answered from the cache and the step prices' counts.
void BM_ComputerForceMove(benchmark::State& state)
{
    sample& s = the_sample();
    if (!s.start) {
        state.SkipWithError("the maximal sample did not load");
        return;
    }
    const int threads = int(state.range(0));
    set_plain_readings(threads == 0);
    set_work_threads(std::max(threads, 1));
    turn_rule_hooks().computer_move = [](World&, int) { return 0; };
    route_cache_stats() = {};
    route_price_stats() = {};
    double cpu_ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        *s.work = *s.start;
        s.work->po_intelligence = PO_STRONG;
        reset_opponent_state();
        seed_runtime_random(7);
        game_settings().program_mode = PROGRAM_MODE_GAME;
        state.ResumeTiming();
        const double cpu0 = process_cpu_ms();
        play_computer_move(*s.work, 1);
        cpu_ms += process_cpu_ms() - cpu0;
    }
    set_plain_readings(false);
    set_work_threads(1);
    turn_rule_hooks().computer_move = {};
    const double n = double(state.iterations());
    state.counters["plans"] = benchmark::Counter(double(route_cache_stats().plans) / n);
    state.counters["cached"] = benchmark::Counter(double(route_cache_stats().hits) / n);
    state.counters["walks"] = benchmark::Counter(double(route_cache_stats().walks) / n);
    state.counters["cached_walks"] = benchmark::Counter(double(route_cache_stats().walk_hits) / n);
    state.counters["most_kept"] = benchmark::Counter(double(route_cache_stats().most_kept));
    state.counters["made_ahead"] = benchmark::Counter(double(route_cache_stats().made_ahead) / n);
    state.counters["taken_ahead"] = benchmark::Counter(double(route_cache_stats().taken_ahead) / n);
    state.counters["cpu_ms"] = benchmark::Counter(cpu_ms / n);
    state.counters["comparisons"] = benchmark::Counter(double(route_price_stats().comparisons) / n);
    state.counters["changed_hexes"] = benchmark::Counter(double(route_price_stats().changed) / n);
    state.counters["signatures"] = benchmark::Counter(double(route_price_stats().signatures) / n);
}
BENCHMARK(BM_ComputerForceMove)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(15)
    ->Arg(0)
    ->ArgNames({"threads"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
