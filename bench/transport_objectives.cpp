// The computer opponent's naval, air and seaborne objective searches on the
// maximal sample scenario, each beside its plain reading: the station and landing
// searches with and without the score bound, the seaborne search with overland
// areas and with one fill per question, the forward re-basing with bucketed rings
// and with whole-square rescans.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/campaign_sample.h"
#include "opponent/air_rebasing.h"
#include "opponent/air_transport.h"
#include "opponent/naval_support.h"
#include "opponent/rule_hooks.h"
#include "opponent/seaborne.h"
#include "opponent/state.h"
#include "rules/movement.h"
#include "world/equipment.h"
#include "world/helpers.h"
#include "world/map.h"
#include "world/mobility.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/unit_types.h"

namespace {

// The first live unit of force 0 on the map that passes the test, made current
// with its formation; NO_UNIT when none.
template <class Test>
int pick_unit(World& w, Test test)
{
    for (int u = 0; u < UNITS_PER_FORCE; ++u)
        if (is_unit_alive(w, u, 1) && test(u)) {
            w.current_force = 0;
            w.current_unit = u;
            w.current_formation = get_unit_formation(w, u);
            return u;
        }
    return NO_UNIT;
}

struct sample {
    std::unique_ptr<World> w = load_grand_campaign();
    sample()
    {
        if (w) {
            w->po_intelligence = PO_STRONG;
            opponent_state().po_search_radius = 9;
            opponent_state().po_local_orders = LOCAL_ORDERS_PUSH_FORWARD;
            opponent_state().po_general_orders = PO_ORDERS_ADVANCE;
            for (auto& force : w->formations)
                for (formation_record& f : force)
                    f.status = FORMATION_STATUS_READY;
        }
    }
};

// A sea of deep water over columns 0..35 of the sample; unit 0 of force 0 becomes a
// ship at (18, 150) (a carrier with the argument), supporting its formation's
// objective (40, 150) with an enemy unit on an enemy hex beside it. At 2.5 km per hex a carrier
// stands 40 to 80 hexes off.
int make_naval_unit(World& w, bool carrier)
{
    for (int x = 0; x <= 35; ++x)
        for (int y = 0; y <= w.map_max_y; ++y)
            w.map_hexes[hex_index(x, y)].set_terrain(TERRAIN_DEEP_WATER, TERRAIN_WHOLE_HEX);
    int type = -1;
    for (int t = 0; t < EQUIPMENT_TYPE_COUNT && type < 0; ++t)
        if (is_equipment_type_valid(t) &&
            (equipment_types[t].flags & (EQUIPMENT_FLAG_WARSHIP | EQUIPMENT_FLAG_CARRIER)) &&
            ((equipment_types[t].flags & EQUIPMENT_FLAG_CARRIER) != 0) == carrier)
            type = t;
    if (type < 0)
        return NO_UNIT;
    const int unit = 0;
    unit_record& u = w.units[unit];
    u.icon = 74;
    for (equipment_slot& e : u.equipment)
        e = {};
    u.equipment[0] = {uint32_t(type), 2, 2};
    move_unit_to_hex(w, unit, 18, 150);
    u.movement_left = 60;
    move_unit_to_hex(w, UNITS_PER_FORCE, 38, 150);
    set_hex_owner(w, 38, 150, 1);
    w.formations[0][0].objectives[0] = {40, 150, 10};
    w.environment.hex_scale = 0;
    w.current_force = 0;
    w.current_unit = unit;
    w.current_formation = 0;
    return is_naval_unit(w, unit) ? unit : NO_UNIT;
}

void BM_NavalSupport(benchmark::State& state)
{
    sample s;
    World* w = s.w.get();
    const bool plain = state.range(0) != 0, carrier = state.range(1) != 0;
    if (!w || make_naval_unit(*w, carrier) == NO_UNIT) {
        state.SkipWithError("no sample or no ship type");
        return;
    }
    opponent_rules().get_unit_fire_range = [](const World&, int) { return 12; };
    seed_runtime_random(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(plain ? find_naval_support_objective_reference(*w) : find_naval_support_objective(*w));
    reset_opponent_rule_hooks();
}
BENCHMARK(BM_NavalSupport)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->ArgNames({"plain", "carrier"})
    ->Unit(benchmark::kMillisecond);

void BM_AirTransport(benchmark::State& state)
{
    sample s;
    World* w = s.w.get();
    const int unit =
        w ? pick_unit(*w, [&](int u) { return is_ground_unit(*w, u) && get_unit_formation(*w, u) != NO_FORMATION; })
          : NO_UNIT;
    if (unit == NO_UNIT) {
        state.SkipWithError("no sample or no ground unit");
        return;
    }
    w->units[unit].status = UNIT_STATUS_AIR_TRANSPORT;
    w->units[unit].movement_left = w->units[unit].movement_full = get_unit_movement_allowance(*w, unit, 1);
    const bool plain = state.range(0) != 0;
    seed_runtime_random(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(plain ? find_air_transport_objective_reference(*w, unit)
                                       : find_air_transport_objective(*w, unit));
}
BENCHMARK(BM_AirTransport)->Arg(0)->Arg(1)->ArgNames({"plain"})->Unit(benchmark::kMillisecond);

void BM_Seaborne(benchmark::State& state)
{
    sample s;
    World* w = s.w.get();
    const int unit =
        w ? pick_unit(*w, [&](int u) { return is_ground_unit(*w, u) && get_unit_formation(*w, u) != NO_FORMATION; })
          : NO_UNIT;
    if (unit == NO_UNIT) {
        state.SkipWithError("no sample or no ground unit");
        return;
    }
    const bool plain = state.range(0) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(plain ? find_seaborne_objective_reference(*w, unit)
                                       : find_seaborne_objective(*w, unit));
}
BENCHMARK(BM_Seaborne)->Arg(0)->Arg(1)->ArgNames({"plain"})->Unit(benchmark::kMillisecond);

// Rings 1..m round the centre of the map, m the movement points of a fast air unit.
void BM_RebaseRings(benchmark::State& state)
{
    sample s;
    World* w = s.w.get();
    if (!w) {
        state.SkipWithError("no sample");
        return;
    }
    const bool plain = state.range(1) != 0;
    const int m = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(plain ? collect_ring_hexes_reference(*w, 150, 150, 1, m)
                                       : collect_ring_hexes(*w, 150, 150, 1, m));
}
BENCHMARK(BM_RebaseRings)
    ->Args({50, 0})
    ->Args({50, 1})
    ->Args({150, 0})
    ->Args({150, 1})
    ->ArgNames({"m", "plain"})
    ->Unit(benchmark::kMillisecond);

// The whole forward re-basing of unit 1 of force 0, made a bomber on an airfield at
// (100, 100) with 150 movement points, among airfields every 7 hexes, put back after
// each try.
void BM_RebaseForward(benchmark::State& state)
{
    sample s;
    World* w = s.w.get();
    int type = -1;
    for (int t = 0; t < EQUIPMENT_TYPE_COUNT && type < 0; ++t)
        if (is_equipment_type_valid(t) && (equipment_types[t].flags & EQUIPMENT_FLAGS_AIRCRAFT))
            type = t;
    if (!w || type < 0) {
        state.SkipWithError("no sample or no aircraft type");
        return;
    }
    for (int x = 2; x < MAP_SIZE; x += 7)
        for (int y = 2; y < MAP_SIZE; y += 7)
            w->map_hexes[hex_index(x, y)].flags |= HEX_AIRFIELD;
    const int unit = 1;
    unit_record& u = w->units[unit];
    u.icon = 40;
    for (equipment_slot& e : u.equipment)
        e = {};
    u.equipment[0] = {uint32_t(type), 4, 4};
    move_unit_to_hex(*w, unit, 100, 100);
    u.movement_left = 150;
    w->current_force = 0;
    w->current_unit = unit;
    opponent_rules().get_unit_fire_range = [](const World&, int) { return 40; };
    unit_record saved;
    std::memcpy(&saved, &u, sizeof saved);
    const bool plain = state.range(0) != 0;
    for (auto _ : state) {
        if (plain)
            rebase_air_unit_forward_reference(*w, unit);
        else
            rebase_air_unit_forward(*w, unit);
        state.PauseTiming();
        if (u.x != saved.x || u.y != saved.y)
            move_unit_to_hex(*w, unit, saved.x, saved.y);
        const int32_t next = u.next_in_hex;
        std::memcpy(&u, &saved, sizeof saved);
        u.next_in_hex = next;
        state.ResumeTiming();
    }
    reset_opponent_rule_hooks();
}
BENCHMARK(BM_RebaseForward)->Arg(0)->Arg(1)->ArgNames({"plain"})->Unit(benchmark::kMillisecond);

}  // namespace
