// Turn processing on the maximal sample ("Grand Campaign", 300 x 300, full forces):
// the whole sequence for both forces with each step's time as a counter, at the
// sample's supply radius (4) and at the largest (100), and the automatic save on
// its own.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "rules/turn.h"
#include "world/headless_services.h"
#include "world/helpers.h"
#include "world/loader.h"
#include "world/scenario_file.h"
#include "world/services.h"
#include "world/world.h"

namespace {

// The loaded sample, played to turn 1 once; every iteration starts from a copy.
struct sample {
    // Both worlds are kept for the whole run: start is only copied from once the constructor is
    // done, while work is overwritten with that copy and then played or saved.
    std::unique_ptr<World> start = make_world();
    std::unique_ptr<World> work = make_world();
    HeadlessServices services{true};
    bool ok = false;

    sample()
    {
        services.recording = false;
        install_notification_sink(&services);
        // The sink and the decisions are installed by address, so services must outlive every call
        // that may reach them; as a member of the static sample it does.
        install_decisions(&services);
        game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
        ok = load_scenario_path(*start, std::string(ASHFALL_SAMPLE_DIR) + "/Grand Campaign.SCE",
                                SCENARIO_KIND_NEW_GAME) == 1;
        game_settings().program_mode = PROGRAM_MODE_GAME;
        turn_rule_hooks().autosave = [](World&) {};
        process_turn(*start);
        start->calendar.current_turn = 1;
    }
};

// A function-local static, built on the first call, so both benchmarks share a single load.
sample& the_sample()
{
    static sample s;
    return s;
}

void BM_ProcessTurn(benchmark::State& state)
{
    sample& s = the_sample();
    if (!s.ok) {
        state.SkipWithError("the maximal sample did not load");
        return;
    }
    turn_rule_hooks().autosave = [](World&) {};
    // Registered by address, so the pointer must be cleared before this local goes out of scope.
    turn_phase_times times, sum;
    set_turn_phase_times(&times);
    int turn = 1;
    for (auto _ : state) {
        // Copying the world and seeding the random numbers stay outside the measured time.
        state.PauseTiming();
        *s.work = *s.start;
        s.work->supply_radius[0] = s.work->supply_radius[1] = int32_t(state.range(0));
        s.work->calendar.current_turn = turn;
        seed_runtime_random(uint32_t(turn));
        // Turns run 1, 2 .. 20 and wrap, since 20 % 20 + 1 = 1; ten iterations play turns 1 to 10.
        // The turn is also the seed, so both radii meet the same seeds.
        turn = turn % 20 + 1;
        state.ResumeTiming();
        process_turn(*s.work);
        for (int p = 0; p < TURN_PHASE_COUNT; ++p)
            sum.ms[std::size_t(p)] += times.ms[std::size_t(p)];
    }
    set_turn_phase_times(nullptr);
    // Each counter is a mean: 50 ms summed over 10 iterations is reported as 5.
    for (int p = 0; p < TURN_PHASE_COUNT; ++p)
        state.counters[std::string("ms_") + turn_phase_names[p]] =
            benchmark::Counter(sum.ms[std::size_t(p)] / double(state.iterations()));
}
BENCHMARK(BM_ProcessTurn)->Arg(4)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Autosave(benchmark::State& state)
{
    sample& s = the_sample();
    if (!s.ok) {
        state.SkipWithError("the maximal sample did not load");
        return;
    }
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char folder[] = "/tmp/bench-turn-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    game_settings().game_directory = folder;
    *s.work = *s.start;
    for (auto _ : state)
        save_game_snapshot(*s.work, "auto");
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_Autosave)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
