// The PBEM screens on the largest sample ("Grand Campaign", 300 x 300, both forces full) in an
// 1152 x 864 window: opening the turn-end panel, opening the playback screen on a record that
// holds every unit's opening position (snapshot, rewind, map and buttons), a rewind with its
// redraw, and closing the playback (the restore and the game screen painted again).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/campaign_shell.h"
#include "screens/pbem_panels.h"
#include "screens/playback_screen.h"
#include "shell/main_window.h"
#include "shell/modal.h"
#include "shell/terrain_tiles.h"
#include "shell/unit_icons.h"
#include "world/oob.h"
#include "world/playback.h"

namespace {

struct Fixture : CampaignShell {
    playback_check check;
    bool ok = false;

    Fixture() : CampaignShell(PROGRAM_MODE_GAME)
    {
        if (!up)
            return;
        Shell& s = *shell;
        World& world = *s.world;
        load_terrain_tiles(*s.display, world);
        load_unit_icon_sets(*s.display, world, 1);
        // A record of force 1's turn: every live unit's opening position, then the end.
        world.session.play_mode = PLAY_MODE_PBEM;
        world.playback_count = 0;
        record_playback_event(world, PLAYBACK_HEADER, NO_UNIT, 0, 999, 999, 0, 999, 999, 0, NO_UNIT);
        for (int u = 0; u < MAX_UNITS; ++u)
            if (is_unit_alive(world, u, 1))
                record_playback_event(world, PLAYBACK_START_POSITION, uint32_t(u), 15, world.units[u].x,
                                      world.units[u].y, 0, 999, 999, 0, NO_UNIT);
        record_playback_event(world, PLAYBACK_START_DONE, NO_UNIT, 0, 999, 999, 0, 999, 999, 0, NO_UNIT);
        check = check_playback_record(world);
        paint_screen(s);
        ok = check.playable;
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

bool ready(benchmark::State& state) { return bench_fixture_ready(state, fixture().ok); }

void BM_OpenPbemPanel(benchmark::State& state)
{
    if (!ready(state))
        return;
    Shell& s = *fixture().shell;
    for (auto _ : state) {
        open_pbem_panel(s, int(state.range(0)));
        state.PauseTiming();
        restore_backdrop(s);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenPbemPanel)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_OpenPlaybackScreen(benchmark::State& state)
{
    if (!ready(state))
        return;
    Fixture& f = fixture();
    Shell& s = *f.shell;
    for (auto _ : state) {
        PlaybackState st;
        const PlaybackKept kept = open_playback_screen(s, st, f.check);
        state.PauseTiming();
        close_playback_screen(s, kept, false);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenPlaybackScreen)->Unit(benchmark::kMillisecond);

void BM_RewindAndRedrawPlayback(benchmark::State& state)
{
    if (!ready(state))
        return;
    Fixture& f = fixture();
    Shell& s = *f.shell;
    PlaybackState st;
    const PlaybackKept kept = open_playback_screen(s, st, f.check);
    for (auto _ : state)
        rewind_playback(s, st);
    close_playback_screen(s, kept, false);
}
BENCHMARK(BM_RewindAndRedrawPlayback)->Unit(benchmark::kMillisecond);

void BM_ClosePlaybackScreen(benchmark::State& state)
{
    if (!ready(state))
        return;
    Fixture& f = fixture();
    Shell& s = *f.shell;
    for (auto _ : state) {
        state.PauseTiming();
        PlaybackState st;
        const PlaybackKept kept = open_playback_screen(s, st, f.check);
        state.ResumeTiming();
        close_playback_screen(s, kept, false);
    }
}
BENCHMARK(BM_ClosePlaybackScreen)->Unit(benchmark::kMillisecond);

}  // namespace
