// Step prices kept for the route planner. The prices of one pricing signature
// (rules/step_cost.h) are kept in one table. Outside a route_price_scope a table
// holds for one plan, or for the plans of one unit inside a route cache scope.
// Inside a route_price_scope (a computer force's move) the tables hold for the
// whole move: before a plan reads them, the readings near every hex whose units
// or stack changed (the unit table and the stack tops are compared with a copy)
// or that the hex journal names are forgotten. Tables are read and filled by the
// planner's threads at once; everything else here runs on the planning thread
// while no plan is being made.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rules/step_cost.h"
#include "world/world.h"

// One hex: per neighbour (in the slot order of the neighbour scan) a step word,
// the step's price without and with the enemy rules and the neighbour's facts
// (without those of adjacency), and the hex's own facts; each with its epoch (a
// word of another epoch is unknown).
struct price_cell {
    uint32_t steps[6];  // epoch << 24 | (facts | STEP_ENEMY_PRICED) << 16 | with enemy << 8 | without
    uint16_t facts;     // epoch << 8 | facts
    uint16_t spare[3];
};
static_assert(sizeof(price_cell) == 32);
// In a step word's facts byte: the price with the enemy rules is known.
inline constexpr uint8_t STEP_ENEMY_PRICED = 0x80;

// The walk's facts about a hex (a price_cell's `facts`).
enum : uint8_t {
    FACT_TOP_FORCE1 = 1,  // the top unit is of the first force
    FACT_TOP_FORCE2 = 2,  // of the second
    FACT_OWNER_FORCE2 = 4,
    FACT_ROAD_USABLE = 8,
    FACT_ROAD_TERRAIN = 16,  // a road or an improved road, usable or not
    FACT_ADJACENCY_KNOWN = 32,
    FACT_NEXT_TO_FORCE1 = 64,
    FACT_NEXT_TO_FORCE2 = 128,
};
// The facts of a hex on the map, with those of adjacency when asked.
uint8_t read_hex_facts(const World& w, int x, int y, bool adjacency);

struct price_table {
    price_signature signature;
    std::unique_ptr<price_cell[]> cells;
    uint8_t epoch = 1;
    uint64_t used = 0;  // when last chosen: the least recently used table is reused
    int unit = -1;      // the unit it was last chosen for
};

// Read and written by any of the planner's threads.
template <typename T>
inline T load_price_word(const T& word)
{
    return std::atomic_ref<const T>(word).load(std::memory_order_relaxed);
}
template <typename T>
inline void store_price_word(T& word, T v)
{
    std::atomic_ref<T>(word).store(v, std::memory_order_relaxed);
}

// A computer force's move: while it lives, the tables are kept across plans
// and units. Scopes nest; the outermost one counts.
class route_price_scope {
public:
    explicit route_price_scope(const World& w);
    ~route_price_scope();
    route_price_scope(const route_price_scope&) = delete;
    route_price_scope& operator=(const route_price_scope&) = delete;

private:
    bool outermost_;
};

// Off: tables never outlive a unit's plans (the reading before the scope existed).
void set_route_price_reuse(bool enabled);
// On (tests): at each plan, every price and fact its table holds is compared
// with what the rules answer now; differences are kept as findings.
void set_route_price_audit(bool enabled);
std::vector<std::string> take_route_price_findings();

struct route_price_counts {
    int64_t plans = 0;        // tables handed to plans
    int64_t comparisons = 0;  // times the unit table and stack tops were compared
    int64_t changed = 0;      // hexes whose neighbourhood was forgotten
    int64_t forgotten = 0;    // times every table was forgotten
    int64_t signatures = 0;   // tables given a new signature
};
route_price_counts& route_price_stats();

// For a plan on the planning thread, after its early answers: the table of the
// unit's prices, with whatever changed since the last plan forgotten.
price_table& route_prices_for_plan(const World& w, int unit, int movement_class, int recon_strength, int landing);
// Changes whenever anything kept in a table is forgotten or a table changes
// hands: a reading made from the world (a step_hex_cache) holds while it stays.
uint64_t route_price_generation();

// While it lives, plans made ahead on other threads read the tables: nothing
// kept is forgotten and no table changes hands (the world stands still).
class route_prices_pin {
public:
    route_prices_pin();
    ~route_prices_pin();
    route_prices_pin(const route_prices_pin&) = delete;
    route_prices_pin& operator=(const route_prices_pin&) = delete;
};
