// Step cost: the price in movement points of one step of one unit, the road,
// rail and escarpment tests it is built from, and the neighbourhood predicates
// (zone of control, adjacency to a force, who holds a hex).
#pragma once

#include <cstdint>
#include <vector>

#include "world/world.h"

// 1..3: the vehicles of the hex's stack and of the mover (4000 for none), in
// multiples of the stacking limit, when at least two units carry vehicles.
int get_road_congestion(const World& w, int x, int y, int unit);

// The hexside bit (N 1 .. NW 32) of (x1, y1) that faces the adjacent (x0, y0);
// 0 when the hexes are not adjacent.
int get_facing_hexside(int x1, int y1, int x0, int y0);

// The visibility bits through which a force knows what a hex holds: 5, 10, or 0.
int sighting_mask(int force);

// 0, or the price of a road step into (x1, y1); the target comes first.
int get_road_step_cost(const World& w, int x1, int y1, int x0, int y0, int unit, int congestion, int movement_class);
// 0 for a unit not of the rail class, 1 along intact rail facing the source, else 255.
int get_rail_step_cost(const World& w, int x1, int y1, int x0, int y0, int unit);

int crosses_hexside_feature(const World& w, int x0, int y0, int x1, int y1, int feature);
int crosses_escarpment(const World& w, int x0, int y0, int x1, int y1);
int crosses_major_escarpment(const World& w, int x0, int y0, int x1, int y1);
int is_land_movement_class(int movement_class);

int is_in_zone_of_control(const World& w, int x, int y, int force, int mask);
int is_adjacent_to_side(const World& w, int x, int y, int force);
int is_hex_held_by(const World& w, int x, int y, int force);

// The price of the step (x0, y0) -> (x1, y1): 1..253 points, 254 (ROUTE_ENEMY_HEX)
// an attack on a known enemy stack, 255 (ROUTE_IMPASSABLE) impossible. Class 0
// takes the unit's own class. Pure: reads the tables, writes and draws nothing.
int get_step_cost(const World& w, int x0, int y0, int x1, int y1, int unit, int check_enemy, int movement_class,
                  int recon_strength);
// The same with `landing` standing for the world's landing_route_flag.
int get_step_cost(const World& w, int x0, int y0, int x1, int y1, int unit, int check_enemy, int movement_class,
                  int recon_strength, int landing);

// What a price reads of the mover, each fact read on its first use: one call of
// get_step_cost makes its own; a step_pricer keeps one for its whole life.
struct step_mover {
    step_mover(const World& world, int u);
    // `landing` stands for the world's landing_route_flag (a plan may carry its own).
    step_mover(const World& world, int u, int landing);
    const World& w;
    const int unit;
    const int landing;
    bool alive = false;
    int points_left = 0;

    int unit_class();
    bool is_mtn();
    bool is_amphibious();
    bool is_ski();
    int bridging_strength();
    int engineering_strength();
    int river_crossing_strength();
    int64_t allowance_at_turn_start();
    int shock_advantage(int force);
    int64_t stacking_limit();
    // The mover's own vehicles when it is alive on the map, else 0.
    int64_t own_vehicles();
    int carried_air_units();

private:
    int own_class = -1;
    int8_t mtn = -1, amphibious = -1, ski = -1;
    int bridging = -1, engineering = -1, river_crossing = -1, carried = -1;
    int64_t turn_allowance = -1, vehicles = -1, limit = -1;
    int shock = 0;
    bool has_shock = false;
};

// What the price of a step reads of its mover and of the world beyond the hexes:
// two units with equal signatures pay the same for every step that does not
// leave the mover's own hex (where its points left cap the price). A sea mover's
// prices also depend on its hex, a carrier's on what it carries.
struct price_signature {
    int32_t force = 0, movement_class = 0, recon = 0, alive = 0, points_left = 0;
    int32_t mountain = 0, amphibious = 0, ski = 0, rail = 0, attacking = 0;
    int32_t bridging = 0, engineering = 0, river_crossing = 0, shock = 0, cease_fire = 0;
    int32_t carried = 0, home_x = -1, home_y = -1, landing = 0;
    int64_t turn_allowance = 0, vehicles = 0, stacking_limit = 0;
    bool operator==(const price_signature&) const = default;
};
price_signature get_price_signature(const World& w, int unit, int movement_class, int recon_strength, int landing);

// Each hex's stack vehicles and zone of control, read once per pricer (stamped,
// never cleared). The table is made on first use and kept.
struct step_hex_cache {
    void begin();
    void stack(const World& w, int x, int y, int64_t& vehicles, int& loaded);
    bool zone_of_control(const World& w, int x, int y, int force, int mask);
    // The terrain price of a step into the hex (not on a road), by whether it
    // crosses a major escarpment and an escarpment; per class and base cost.
    int terrain(const World& w, int x, int y, bool major_crossed, bool crossed, step_mover& mv, int c, int b,
                bool& final);

    // What a step's price reads of its target alone, for one movement class.
    struct target_facts {
        bool closed = false;  // not playable, or an own stack with no room
        bool enemy_known = false;
        uint8_t enemy_price = 0;
        uint8_t congestion = 1;
    };
    const target_facts& target(const World& w, step_mover& mv, int x, int y, int c);

    struct entry {
        target_facts target;
        int64_t vehicles;
        uint32_t stack_stamp, zoc_stamp, terrain_stamp, target_stamp;
        uint8_t target_class;
        int32_t loaded;
        int16_t terrain_cost[4];
        uint8_t zoc, terrain_class, terrain_base, terrain_known, terrain_final;
    };
    std::vector<entry> hexes;
    uint32_t epoch = 0;
};

// The prices of get_step_cost for one unit while the world stands still (one
// planning call): the unit's facts are read once and each hex's stack and zone
// of control once. Only one pricer may use a cache at a time.
class step_pricer {
public:
    // Not `fresh`: the cache's readings are kept from the previous pricer, which
    // priced for the same unit record in the same unchanged world.
    step_pricer(const World& w, int unit, step_hex_cache& cache, bool fresh = true);
    step_pricer(const World& w, int unit, int landing, step_hex_cache& cache, bool fresh);
    int cost(int x0, int y0, int x1, int y1, int check_enemy, int movement_class, int recon_strength);
    // Without (prices[0]) and with (prices[1]) the enemy rules, in one reading;
    // prices[1] is left unset when `with_enemy` is false.
    void costs(int x0, int y0, int x1, int y1, int movement_class, int recon_strength, bool with_enemy,
               int (&prices)[2]);

private:
    const World& w_;
    step_mover mover_;
    step_hex_cache& cache_;
};
