// The largest sample scenario in a shell on the headless backend at 1152 x 864 with the
// generated pictures, for the benchmarks of screens and editors.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>

#include "bench/campaign_sample.h"
#include "platform/headless.h"
#include "platform/process.h"
#include "shell/interface_bitmaps.h"
#include "shell/main_window.h"
#include "shell/shell.h"

struct CampaignShell {
    plat::HeadlessBackend backend{{1152, 864}, 20};
    plat::RecordingProcesses processes;
    std::unique_ptr<Shell> shell;
    bool up = false;  // the sample and the pictures were read

    explicit CampaignShell(int program_mode)
    {
        auto w = load_grand_campaign();
        if (!w)
            return;
        game_settings().program_mode = program_mode;
        backend.set_display_info({1152, 864, 32});
        backend.set_idle_pump_limit(1000000000);
        backend.virtual_clock().set_auto_step(0);
        shell = std::make_unique<Shell>(backend, processes);
        Shell& s = *shell;
        s.world = std::move(w);
        s.system_box = [](const std::string&, plat::BoxButtons, plat::BoxIcon) { return plat::box_result::ok; };
        s.display->graphics_directory = bench_data_dir() + "/graphics/";
        if (load_interface_bitmaps(*s.display) != 1)
            return;
        relayout_window(s, 1);
        s.host = std::make_unique<plat::WidgetHost>(backend);
        s.display_up = 1;
        backend.queue().set_window_proc([&s](const plat::Msg& m) { return main_window_proc(s, m); });
        up = true;
    }
};

// False, with the benchmark skipped, when the fixture could not be set up.
inline bool bench_fixture_ready(benchmark::State& state, bool ok)
{
    if (!ok)
        state.SkipWithError("the generated pictures or the sample scenario could not be read");
    return ok;
}
