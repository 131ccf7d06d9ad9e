// The scenario's texts on the largest sample scenario (both forces full): the text dump with
// the string dump, built and written to a file, and the briefing dialog opened and closed over
// a full briefing of 8190 characters, and with ten keys typed into it (each redrawing the
// whole wrapped text).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/campaign_shell.h"
#include "editor/briefing_texts.h"
#include "editor/scenario_dump.h"
#include "world/helpers.h"

namespace {

struct Fixture : CampaignShell {
    Fixture() : CampaignShell(PROGRAM_MODE_MAP_EDITOR)
    {
        if (!up)
            return;
        // A full briefing of paragraphs.
        std::string text;
        while (text.size() < BRIEFING_TEXT_MAX)
            text += "The river line must hold until the relief arrives from the south.\r\n";
        text.resize(BRIEFING_TEXT_MAX);
        set_briefing_text(*shell->world, BRIEFING_TEXT_SCENARIO, text);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_DumpWithStrings(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!bench_fixture_ready(state, f.up))
        return;
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string dump = format_scenario_dump(*f.shell->world, true);
        bytes = dump.size();
        benchmark::DoNotOptimize(dump.data());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_DumpWithStrings)->Unit(benchmark::kMillisecond);

void BM_DumpToFile(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!bench_fixture_ready(state, f.up))
        return;
    const std::string path = (std::filesystem::temp_directory_path() / "ashfall_bench_dump.TXT").string();
    for (auto _ : state)
        benchmark::DoNotOptimize(write_scenario_dump_file(*f.shell->world, true, path));
    std::remove(path.c_str());
}
BENCHMARK(BM_DumpToFile)->Unit(benchmark::kMillisecond);

// Opens the dialog over the full briefing, types `keys` characters, and leaves by Esc.
void open_type_close(Fixture& f, int keys)
{
    plat::Script& s = f.backend.script().at(f.backend.virtual_clock().peek() + 1);
    for (int i = 0; i < keys; ++i)
        s.after(1).key_down(plat::key::left).key_up(plat::key::left);
    s.after(1).key_down(plat::key::escape).key_up(plat::key::escape);
    edit_briefing_text_command(*f.shell, BRIEFING_TEXT_SCENARIO);
}

void BM_BriefingDialogOpenAndClose(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!bench_fixture_ready(state, f.up))
        return;
    for (auto _ : state)
        open_type_close(f, 0);
}
BENCHMARK(BM_BriefingDialogOpenAndClose)->Unit(benchmark::kMillisecond);

void BM_BriefingDialogTenKeys(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!bench_fixture_ready(state, f.up))
        return;
    for (auto _ : state)
        open_type_close(f, 10);
}
BENCHMARK(BM_BriefingDialogTenKeys)->Unit(benchmark::kMillisecond);

}  // namespace
