// The assault phase on the largest sample scenario: one hundred battles at once,
// and the reaction fire on a step away from the enemy, indexed and by the
// all-unit reading.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "rules/air_strikes.h"
#include "rules/assault.h"
#include "rules/attack_orders.h"
#include "rules/move_display.h"
#include "world/geometry.h"
#include "world/headless_services.h"
#include "world/helpers.h"
#include "world/loader.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/scenario_file.h"
#include "world/services.h"
#include "world/stacks.h"
#include "world/unit_types.h"

namespace {

// Times the assault phase over one hundred prepared battles, and the reaction fire on one step of
// each attacker. Both benchmarks share one Campaign, built on first use: it loads the scenario,
// puts attackers beside enemy stacks and keeps the result in `start`. Each iteration copies
// `start` into the working world `w` and reseeds the random numbers with the clock paused, so that
// repeated runs begin from the same state. The rules under test must only be run on `w`, or later
// iterations would start from a changed position.
std::string data_dir()
{
    if (const char* d = std::getenv("ASHFALL_DATA_DIR"))
        return d;
    char exe[4096];
    // readlink writes no terminating zero, so the string below is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return "data";
    std::string p(exe, std::size_t(n));
    // An executable at /opt/bench/assault gives /opt/bench/../data, which is /opt/data.
    return p.substr(0, p.find_last_of('/')) + "/../data";
}

// The campaign with up to 100 enemy stacks each assaulted by a unit of the
// first force put next to it; `movers` lists those attackers.
struct Campaign {
    HeadlessServices svc{false};
    std::unique_ptr<World> start = make_world();
    std::unique_ptr<World> w = make_world();
    std::vector<int> movers;
    std::vector<hex_pos> away;  // a free hex beside each mover, for the reaction step
    int assaults = 0;           // attackers with a valid assault order
    bool ok = false;

    Campaign()
    {
        install_services(&svc);
        svc.recording = false;
        game_settings().program_mode = PROGRAM_MODE_GAME;
        if (!load_scenario_path(*start, data_dir() + "/Scenarios/Grand Campaign.SCE", SCENARIO_KIND_NEW_GAME))
            return;
        World& s = *start;
        s.current_force = 0;
        s.computer_player = COMPUTER_NEITHER;
        s.game_options[OPTION_DETAILED_COMBAT_REPORTS] = 0;
        s.game_options[OPTION_ACTIVE_DISENGAGEMENT] = 1;
        s.cease_fire = 0;
        int next = 0;
        for (int e = UNITS_PER_FORCE; e < MAX_UNITS && movers.size() < 100; ++e) {
            // Only the top unit of a stack passes, so a stack is taken once and no enemy hex is
            // attacked twice.
            if (!is_unit_alive(s, e, 1) || !is_ground_unit(s, e) ||
                get_hex_top_unit(s, s.units[e].x, s.units[e].y) != e)
                continue;
            const int ex = s.units[e].x, ey = s.units[e].y;
            hex_pos spot{-1, -1}, free2{-1, -1};
            for (hex_pos n : get_hex_neighbours(ex, ey))
                if (is_hex_land(s, n.x, n.y) && walk_hex_stack(s, n.x, n.y).count == 0) {
                    if (spot.x < 0)
                        spot = n;
                    else if (free2.x < 0 && !is_hex_adjacent(n.x, n.y, ex, ey))
                        free2 = n;
                }
            if (spot.x < 0)
                continue;
            // `next` never goes back, so a first-force unit attacks at most once. The spot is
            // found before this search, so an enemy without a free land hex beside it uses up no
            // attacker.
            while (next < UNITS_PER_FORCE && (!is_unit_alive(s, next, 1) || !is_ground_unit(s, next)))
                ++next;
            if (next >= UNITS_PER_FORCE)
                break;
            const int a = next++;
            relink_unit_to_hex(s, a, spot.x, spot.y);
            s.map_hexes[hex_index(ex, ey)].visibility |= HEX_IN_VIEW_F1 | HEX_UNITS_SEEN_F1;
            set_hex_owner(s, spot.x, spot.y, 0);
            unit_record& u = s.units[a];
            u.status = UNIT_STATUS_ATTACK;
            u.target_x = ex;
            u.target_y = ey;
            // A unit without a full allowance gets 20 points, and the points left follow from it:
            // 0 becomes 20 of 20, while 12 gives 12 of 12.
            u.movement_full = u.movement_full > 0 ? u.movement_full : 20;
            u.movement_left = u.movement_full;
            movers.push_back(a);
            // Stays the mover's own hex when no neighbour qualifies, so `away` gets one entry per
            // mover and both lists can be read with the same index.
            hex_pos step = spot;
            for (hex_pos n : get_hex_neighbours(spot.x, spot.y))
                if (is_hex_land(s, n.x, n.y) && !(n == hex_pos{ex, ey}) && walk_hex_stack(s, n.x, n.y).count == 0) {
                    step = n;
                    break;
                }
            away.push_back(step);
        }
        // Movers of one formation just set the same status again. A unit without a formation is
        // passed over, as NO_FORMATION is not an index.
        for (int a : movers) {
            const int f = get_unit_formation(s, a);
            if (f != NO_FORMATION)
                s.formations[0][f].status = FORMATION_STATUS_READY;
        }
        // Counted in a separate pass, once all attackers are placed and their formations are
        // ready.
        for (int a : movers)
            assaults += has_assault_order(s, a);
        // Depends on the number of pairs alone: an attacker without a valid order lowers
        // `assaults`, which the benchmark label shows, but does not clear this.
        ok = movers.size() == 100;
    }
};

Campaign& campaign()
{
    // Built on the first call, so a run filtered to other benchmarks does not load the scenario.
    static Campaign c;
    return c;
}

void BM_AssaultPhase100Battles(benchmark::State& state)
{
    Campaign& c = campaign();
    if (!c.ok) {
        state.SkipWithError("the sample scenario gave no hundred battles");
        return;
    }
    state.SetLabel(std::to_string(c.assaults) + " assaults");
    for (auto _ : state) {
        state.PauseTiming();
        *c.w = *c.start;
        seed_runtime_random(1);
        state.ResumeTiming();
        benchmark::DoNotOptimize(resolve_all_assaults(*c.w));
    }
}
BENCHMARK(BM_AssaultPhase100Battles)->Unit(benchmark::kMillisecond);

// One step of each of the hundred attackers away from its enemy, with reaction
// fire; the time is per step.
void reaction_steps(benchmark::State& state, bool reference)
{
    Campaign& c = campaign();
    if (!c.ok) {
        state.SkipWithError("the sample scenario gave no hundred battles");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        *c.w = *c.start;
        // The copied attackers still carry the attack status from the setup. It is changed in `w`
        // only, as the assault benchmark needs it in `start`.
        for (int a : c.movers)
            c.w->units[a].status = UNIT_STATUS_MOVING;
        seed_runtime_random(1);
        state.ResumeTiming();
        // The steps share one world, so a later step sees whatever the earlier ones changed.
        for (std::size_t i = 0; i < c.movers.size(); ++i) {
            const int a = c.movers[i];
            const unit_record& u = c.w->units[a];
            benchmark::DoNotOptimize(
                reaction_fire(*c.w, a, MOVEMENT_CLASS_FOOT, 1, u.x, u.y, c.away[i].x, c.away[i].y, 4, 10, reference));
        }
    }
    // One item is one step: 10 iterations with 100 movers count 1,000 items, which makes the items
    // rate steps per second.
    state.SetItemsProcessed(state.iterations() * int64_t(c.movers.size()));
}
void BM_ReactionFireStep(benchmark::State& state) { reaction_steps(state, false); }
void BM_ReactionFireStepReference(benchmark::State& state) { reaction_steps(state, true); }
BENCHMARK(BM_ReactionFireStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReactionFireStepReference)->Unit(benchmark::kMillisecond);

}  // namespace
