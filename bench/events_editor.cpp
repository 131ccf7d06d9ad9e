// The events editor on the largest sample scenario (both forces full) with a full event
// list: opening and closing the box (its whole drawing), and each list and field command
// (sort, copy, a field entry, arming), each with its undo snapshot and the renumbering
// walk over every unit.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <random>

#include "bench/campaign_shell.h"
#include "editor/event_fields.h"
#include "editor/event_list.h"
#include "editor/events_editor.h"
#include "world/headless_services.h"

namespace {

struct Fixture : CampaignShell {
    std::array<event_record, EVENT_COUNT> events{};
    bool ok = false;

    Fixture() : CampaignShell(PROGRAM_MODE_MAP_EDITOR)
    {
        if (!up)
            return;
        Shell& s = *shell;
        // Every event but the last defined, some waiting on others, some naming others,
        // and a reinforcement entering by event in every tenth unit.
        World& world = *s.world;
        std::mt19937 rng(5);
        const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        for (int n = 0; n < EVENT_COUNT - 1; ++n) {
            event_record& e = world.events[n];
            reset_event(world, n);
            e.trigger = pick(1, 13);
            do
                e.effect = pick(1, 48);
            while (!is_effect_allowed(world, n, e.effect));
            e.turn = pick(0, 40);
            e.trigger_event = pick(0, EVENT_COUNT - 1);
            if (e.effect >= EVENT_EFFECT_ACTIVATE_EVENT && e.effect <= EVENT_EFFECT_ENABLE_EVENT)
                e.value = pick(0, EVENT_COUNT - 1);
            e.state = EVENT_STATE_ARMED;
        }
        reset_event(world, EVENT_COUNT - 1);
        for (int u = 0; u < MAX_UNITS; u += 10) {
            world.units[u].status = UNIT_STATUS_ENTRY_EVENT;
            world.units[u].entry_turn = pick(0, EVENT_COUNT - 1);
        }
        std::copy(std::begin(world.events), std::end(world.events), events.begin());
        ok = true;
    }
    World& w() { return *shell->world; }
    void restore_events() { std::copy(events.begin(), events.end(), w().events); }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

bool ready(benchmark::State& state) { return bench_fixture_ready(state, fixture().ok); }

void BM_OpenAndCloseTheBox(benchmark::State& state)
{
    if (!ready(state))
        return;
    Fixture& f = fixture();
    for (auto _ : state) {
        f.backend.script().at(f.backend.virtual_clock().peek() + 1).text("\x1b");
        show_events_editor(*f.shell);
    }
}
BENCHMARK(BM_OpenAndCloseTheBox)->Unit(benchmark::kMillisecond);

void BM_SortEvents(benchmark::State& state)
{
    if (!ready(state))
        return;
    Fixture& f = fixture();
    int by_effect = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sort_events(f.w(), by_effect));
        by_effect = 1 - by_effect;
    }
    f.restore_events();
}
BENCHMARK(BM_SortEvents)->Unit(benchmark::kMillisecond);

void BM_CopyEvent(benchmark::State& state)
{
    if (!ready(state))
        return;
    Fixture& f = fixture();
    for (auto _ : state) {
        f.restore_events();  // room for the copy again (90,000 bytes)
        benchmark::DoNotOptimize(copy_event(f.w(), 3));
    }
    f.restore_events();
}
BENCHMARK(BM_CopyEvent)->Unit(benchmark::kMillisecond);

void BM_FieldEntry(benchmark::State& state)
{
    if (!ready(state))
        return;
    Fixture& f = fixture();
    int entry = 10;
    for (auto _ : state) {
        benchmark::DoNotOptimize(set_event_field_entry(f.w(), 0, EVENT_FIELD_PROBABILITY, entry));
        entry = entry == 10 ? 20 : 10;
    }
    f.restore_events();
}
BENCHMARK(BM_FieldEntry)->Unit(benchmark::kMillisecond);

void BM_ArmEvents(benchmark::State& state)
{
    if (!ready(state))
        return;
    Fixture& f = fixture();
    for (auto _ : state) {
        f.w().events[0].state = EVENT_STATE_UNARMED;
        benchmark::DoNotOptimize(arm_events(f.w()));
    }
}
BENCHMARK(BM_ArmEvents)->Unit(benchmark::kMillisecond);

}  // namespace
