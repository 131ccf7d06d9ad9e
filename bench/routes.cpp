// Route planning, the whole-map reachability fill and the fog-of-war and
// hex-control step on a 300 x 300 map painted with rivers, roads, rail, towns,
// water, forests and mountains, each force owning half.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "rules/fog.h"
#include "rules/reach.h"
#include "rules/routes.h"
#include "world/equipment.h"
#include "world/map.h"
#include "world/painting.h"
#include "world/reset.h"
#include "world/services.h"
#include "world/world.h"

namespace {

int find_foot_type()
{
    for (int t = 0; t < EQUIPMENT_TYPE_COUNT; ++t) {
        uint32_t f = equipment_types[t].flags;
        if (is_equipment_type_valid(t) && (f & EQUIPMENT_FLAG_ACTIVE) &&
            !(f & (EQUIPMENT_FLAGS_MOTORIZED | EQUIPMENT_FLAG_TRANSPORT | EQUIPMENT_FLAGS_AIRCRAFT |
                   EQUIPMENT_FLAGS_SHIP | EQUIPMENT_FLAG_FIXED | EQUIPMENT_FLAG_NEEDS_TRANSPORT)))
            return t;
    }
    return 0;
}

void place(World& w, int unit, int type, int x, int y)
{
    unit_record& u = w.units[unit];
    u = unit_record{};
    u.icon = 1;
    u.equipment[0] = {uint32_t(type), 10, 10};
    u.status = UNIT_STATUS_MOBILE;
    u.readiness = u.proficiency = u.supply = 100;
    u.movement_left = u.movement_full = 2000;
    u.flags = UNIT_FLAG_ACTED;
    u.parent = unit;
    u.x = x;
    u.y = y;
    u.next_in_hex = w.hex_stack_top[hex_index(x, y)];
    w.hex_stack_top[hex_index(x, y)] = int16_t(unit);
}

std::unique_ptr<World> make_campaign_map()
{
    auto w = make_world();
    reset_scenario(*w);
    game_settings().program_mode = PROGRAM_MODE_GAME;
    w->map_max_x = w->map_max_y = MAP_SIZE - 1;
    w->game_options[OPTION_FOG_OF_WAR] = 1;
    w->game_options[OPTION_ENVIRONMENT] = 1;
    for (weather_zone& z : w->weather_zones)
        z.temperature = 5;
    World& m = *w;
    for (int x = 0; x < MAP_SIZE; ++x)
        for (int y = 0; y < MAP_SIZE; ++y) {
            int h = (x * 31 + y * 17 + (x * y) % 7) % 29;
            if (h < 3)
                paint_hex_forest(m, x, y, TERRAIN_FOREST);
            else if (h < 5)
                paint_hex_hills(m, x, y);
            else if (h == 5 && (x / 40) % 3 == 1)
                paint_hex_mountains(m, x, y, TERRAIN_MOUNTAINS);
            if (x >= 150)
                m.map_hexes[hex_index(x, y)].conditions |= HEX_OWNER_FORCE2;
        }
    // A lake, urban clusters, rivers with road bridges, roads and a rail line.
    for (int x = 60; x < 80; ++x)
        for (int y = 200; y < 215; ++y)
            paint_hex_water(m, x, y, TERRAIN_SHALLOW_WATER);
    for (int c = 0; c < 12; ++c) {
        int cx = 20 + c * 23, cy = 30 + (c * 47) % 240;
        for (int x = cx - 1; x <= cx + 1; ++x)
            for (int y = cy - 1; y <= cy + 1; ++y)
                paint_hex_urban(m, x, y, x == cx && y == cy ? TERRAIN_DENSE_URBAN : TERRAIN_URBAN);
    }
    for (int y = 0; y < MAP_SIZE; ++y) {
        paint_hex_river(m, 110 + (y / 20) % 3, y);
        paint_hex_river(m, 200, y);
    }
    for (int x = 0; x < MAP_SIZE; ++x)
        for (int y = 7; y < MAP_SIZE; y += 50)
            paint_hex_road(m, x, y, TERRAIN_ROAD);
    for (int y = 0; y < MAP_SIZE; ++y)
        paint_hex_road(m, 90, y, TERRAIN_IMPROVED_ROAD);
    for (int x = 0; x < MAP_SIZE; ++x)
        paint_hex_rail(m, x, 150);
    // The hexsides a road, rail or river connects, as the editor works them out after painting.
    for (int x = 0; x < MAP_SIZE; ++x)
        for (int y = 0; y < MAP_SIZE; ++y)
            for (int kind : {TERRAIN_RIVER, TERRAIN_ROAD, TERRAIN_IMPROVED_ROAD, TERRAIN_RAIL})
                update_hex_feature_masks(m, x, y, kind);
    int type = find_foot_type();
    for (int k = 0; k < 400; ++k) {
        place(m, 1 + k, type, 20 + (k % 20) * 6, 20 + (k / 20) * 13);
        place(m, 2000 + k, type, 160 + (k % 20) * 6, 20 + (k / 20) * 13);
    }
    return w;
}

void BM_PlanRoute(benchmark::State& state)
{
    auto w = make_campaign_map();
    place(*w, 0, find_foot_type(), 5, 5);
    set_route_step_memo(state.range(0) != 0);
    std::mt19937 rng(3);
    std::vector<double> us;
    for (auto _ : state) {
        us.clear();
        for (int i = 0; i < 1000; ++i) {
            int x0 = int(rng() % 150), y0 = int(rng() % 300), x1 = int(rng() % 150), y1 = int(rng() % 300);
            if (!can_land_units_enter_hex(*w, x0, y0))
                continue;
            auto t0 = std::chrono::steady_clock::now();
            plan_route(*w, x0, y0, x1, y1, 0, 0);
            auto t1 = std::chrono::steady_clock::now();
            us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
    }
    std::sort(us.begin(), us.end());
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[us.size() * 99 / 100];
    state.counters["max_us"] = us.back();
    set_route_step_memo(true);
    game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
}
// Argument: the step memo off (0) or on (1); the routes are the same.
BENCHMARK(BM_PlanRoute)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WholeMapReachFill(benchmark::State& state)
{
    auto w = make_campaign_map();
    for (auto _ : state) {
        clear_reach_marks(*w);
        flood_fill_reach(*w, 30, 30, 0, REACH_MODE_ANY_LAND, 0);
    }
    clear_reach_marks(*w);
    game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
}
BENCHMARK(BM_WholeMapReachFill)->Unit(benchmark::kMillisecond);

void BM_WholeMapReachSweep(benchmark::State& state)
{
    auto w = make_campaign_map();
    for (auto _ : state) {
        clear_reach_marks(*w);
        flood_fill_reach_reference(*w, 30, 30, 0, REACH_MODE_ANY_LAND, 0);
    }
    clear_reach_marks(*w);
    game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
}
BENCHMARK(BM_WholeMapReachSweep)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FogAndHexControl(benchmark::State& state)
{
    auto w = make_campaign_map();
    w->theater_recon[0] = w->theater_recon[1] = 20;
    w->guerrillas[0] = w->guerrillas[1] = 5;
    seed_runtime_random(1);
    for (auto _ : state) {
        update_fog_of_war(*w);
        update_hex_control(*w);
    }
    game_settings().program_mode = PROGRAM_MODE_START_SCREEN;
}
BENCHMARK(BM_FogAndHexControl)->Unit(benchmark::kMillisecond);

}  // namespace
