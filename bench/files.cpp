// Saving and loading the largest sample scenario as a saved game.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/campaign_sample.h"
#include "world/headless_services.h"
#include "world/loader.h"
#include "world/scenario_file.h"
#include "world/services.h"
#include "world/world.h"

namespace {

// Times writing and reading back one saved game. Both benchmarks share one fixture, which loads
// the sample into a world and saves it once to a new temporary directory. Saving then rewrites
// that file from the world, and loading reads it back into the same world, so either benchmark can
// run without the other.
struct Fixture {
    HeadlessServices svc{false};
    std::unique_ptr<World> w = make_world();
    std::string saved;
    bool ok = false;

    Fixture()
    {
        install_services(&svc);
        game_settings().program_mode = PROGRAM_MODE_GAME;
        std::string sample = bench_data_dir() + "/Scenarios/Grand Campaign.SCE";
        char tmpl[] = "/tmp/bench_files_XXXXXX";
        // mkdtemp replaces the X's in place, hence the writable array; on failure ok stays false
        // and both benchmarks skip.
        if (!mkdtemp(tmpl))
            return;
        saved = std::string(tmpl) + "/campaign.SAL";
        // The save runs only if the sample loaded, and ok needs both.
        ok = load_scenario_path(*w, sample, SCENARIO_KIND_NEW_GAME) &&
             write_scenario_file_to(*w, saved, SCENARIO_KIND_SAVED_GAME);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_SaveMaximalGame(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.ok) {
        state.SkipWithError("the sample scenario could not be read");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(write_scenario_file_to(*f.w, f.saved, SCENARIO_KIND_SAVED_GAME));
}

void BM_LoadMaximalGame(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.ok) {
        state.SkipWithError("the sample scenario could not be read");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(load_scenario_path(*f.w, f.saved, SCENARIO_KIND_SAVED_GAME));
}

}  // namespace

BENCHMARK(BM_SaveMaximalGame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMaximalGame)->Unit(benchmark::kMillisecond);
