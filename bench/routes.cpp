// Route planning on the largest sample scenario: 1,000 random land routes across
// the whole map, p50 and p99, with the step memo on and off. The two settings
// must plan the same routes; a difference fails the run (a check, not a timing).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

#include <time.h>

#include "campaign_sample.h"
#include "rules/route_cache.h"
#include "rules/route_prices.h"
#include "rules/routes.h"
#include "rules/work_pool.h"
#include "world/map.h"
#include "world/oob.h"

namespace {

struct plan_case {
    int x0, y0, x1, y1;
};

// The planning thread's own CPU time: on a busy machine the wall clock also
// counts the time the thread waited for a core.
double thread_cpu_us()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

std::vector<plan_case> random_cases(const World& w)
{
    std::mt19937 rng(3);
    std::vector<plan_case> cases;
    while (cases.size() < 1000) {
        plan_case c{int(rng() % MAP_SIZE), int(rng() % MAP_SIZE), int(rng() % MAP_SIZE), int(rng() % MAP_SIZE)};
        if (can_land_units_enter_hex(w, c.x0, c.y0) && can_land_units_enter_hex(w, c.x1, c.y1))
            cases.push_back(c);
    }
    return cases;
}

// The routes planned with the memo off, to compare the memo's routes with.
std::vector<std::vector<route_step>>& plain_routes()
{
    static std::vector<std::vector<route_step>> r;
    return r;
}

std::vector<route_step> copy_route(const World& w)
{
    int n = count_route_entries(w) + 1;
    return std::vector<route_step>(w.route, w.route + std::min(n, ROUTE_CAPACITY));
}

bool same_route(const std::vector<route_step>& a, const std::vector<route_step>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(route_step)) == 0;
}

// Arguments: the step memo off (0) or on (1); check_enemy; the first force
// played by a person (0: planning as far as its points, here the whole map) or
// by the computer (1: up to 212 hexes, as the opponent plans); the planning
// threads; the plans made as in a computer move (1: inside one price scope and
// one route cache scope, the prices kept across plans) or each on its own (0).
void BM_PlanRoute(benchmark::State& state)
{
    auto w = load_grand_campaign();
    if (!w) {
        state.SkipWithError("the sample scenario could not be read");
        return;
    }
    // A rifle battalion of the first force with points enough to cross the map.
    const int unit = first_unit_of_force(0);
    w->units[unit].movement_left = w->units[unit].movement_full = 2000;
    const bool memo = state.range(0) != 0;
    const int check_enemy = int(state.range(1));
    if (state.range(2))
        w->computer_player = COMPUTER_FORCE1;
    set_route_step_memo(memo);
    set_work_threads(int(state.range(3)));
    const std::vector<plan_case> cases = random_cases(*w);
    std::vector<double> us, cpu_us;
    std::vector<std::vector<route_step>> routes;
    for (auto _ : state) {
        us.clear();
        cpu_us.clear();
        routes.clear();
        std::optional<route_price_scope> move;
        std::optional<route_cache_scope> search;
        if (state.range(4)) {
            move.emplace(*w);
            search.emplace();
        }
        for (const plan_case& c : cases) {
            const double c0 = thread_cpu_us();
            auto t0 = std::chrono::steady_clock::now();
            plan_route(*w, c.x0, c.y0, c.x1, c.y1, unit, check_enemy);
            auto t1 = std::chrono::steady_clock::now();
            cpu_us.push_back(thread_cpu_us() - c0);
            us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            routes.push_back(copy_route(*w));
        }
    }
    set_route_step_memo(true);
    set_work_threads(1);
    std::vector<std::vector<route_step>>& plain = plain_routes();
    if (!memo) {
        plain = routes;
    } else if (!plain.empty()) {
        for (std::size_t i = 0; i < routes.size(); ++i)
            if (!same_route(routes[i], plain[i])) {
                state.SkipWithError("the memo planned another route than the plain reading");
                return;
            }
    }
    std::sort(us.begin(), us.end());
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[us.size() * 99 / 100];
    state.counters["max_us"] = us.back();
    // With several threads the workers' time is not counted here.
    std::sort(cpu_us.begin(), cpu_us.end());
    state.counters["cpu_p50_us"] = cpu_us[cpu_us.size() / 2];
    state.counters["cpu_p99_us"] = cpu_us[cpu_us.size() * 99 / 100];
    state.counters["cpu_max_us"] = cpu_us.back();
}
// The plain reading runs first so that the memo's routes are compared with it.
BENCHMARK(BM_PlanRoute)
    ->Args({0, 0, 0, 1, 0})
    ->Args({1, 0, 0, 1, 0})
    ->Args({0, 1, 0, 1, 0})
    ->Args({1, 1, 0, 1, 0})
    ->Args({0, 1, 1, 1, 0})
    ->Args({1, 1, 1, 1, 0})
    ->Args({1, 1, 1, 1, 1})
    ->Args({1, 1, 1, 15, 0})
    ->Args({1, 1, 1, 15, 1})
    ->ArgNames({"memo", "enemy", "computer", "threads", "in_move"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
