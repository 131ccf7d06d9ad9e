/*
 * Stores groups of World members back to back in a file, each group described by a table of
 * address getters, sizes, first versions and default setters. write_run and read_run walk the same
 * table from front to back, so its order is the file layout. For a reader of memory instead of a
 * file, stored_items resolves a table against one World and one version, and raw_items_size and
 * raw_items_bytes turn that list into a length and a flat copy. Values are moved as raw bytes,
 * with no conversion.
 */
#include "world/runs.h"

#include <cstring>
#include <type_traits>
#include <utility>

#include "world/versions.h"

namespace {

void clear_victory_points(World& w) { w.victory_points[0] = w.victory_points[1] = 0; }

void set_default_shock(World& w) { w.shock[0] = w.shock[1] = 100; }
void set_default_rail_repair(World& w) { w.rail_repair[0] = w.rail_repair[1] = 1; }
void set_default_rail_damage(World& w) { w.rail_damage[0] = w.rail_damage[1] = 100; }

// The spare word of each point is left as it was.
void clear_reentry_points(World& w)
{
    for (auto& point : w.reentry_point) {
        point[0] = NO_LOCATION;
        point[1] = NO_LOCATION;
    }
}

void turn_on_active_disengagement(World& w) { w.game_options[OPTION_ACTIVE_DISENGAGEMENT] = 1; }

// A member of the world stored whole; `since` 0 for an item every version stores.
template <auto Member>
constexpr run_item stored(int since = 0, void (*set_default)(World&) = nullptr)
{
    using field = std::remove_reference_t<decltype(std::declval<World&>().*Member)>;
    // The lambda captures nothing, since Member is a template argument, so it converts to a plain
    // function pointer and the tables can be built at compile time without a World.
    return {[](World& w) -> void* { return &(w.*Member); }, sizeof(field), since, set_default};
}

constexpr run_item run_a_table[] = {
    stored<&World::map_max_x>(),
    stored<&World::map_max_y>(),
    stored<&World::weather_zones>(),
    stored<&World::next_fronts>(),
    stored<&World::current_fronts>(),
    stored<&World::chemicals_used>(),
    stored<&World::nuclear_used>(),
    stored<&World::chemicals_allowed>(),
    stored<&World::nuclear_attacks>(),
    stored<&World::theater_recon>(),
    stored<&World::guerrillas>(),
    stored<&World::rail_transport>(),
    stored<&World::air_transport>(),
    stored<&World::sea_transport>(),
    stored<&World::game_over>(),
    stored<&World::reinforcements_arrived>(),
    stored<&World::theater_interdiction>(),
    stored<&World::precipitation_forecast>(),
    stored<&World::news_count>(),
};

// Four items share VERSION_RAIL_AND_SHOCK, so a file holds all four or none of them.
constexpr run_item run_b_table[] = {
    stored<&World::microview_colour>(),
    stored<&World::icon_tint>(),
    stored<&World::victory_points>(VERSION_VICTORY_POINTS, clear_victory_points),
    stored<&World::shock>(VERSION_RAIL_AND_SHOCK, set_default_shock),
    stored<&World::rail_repair>(VERSION_RAIL_AND_SHOCK, set_default_rail_repair),
    stored<&World::rail_damage>(VERSION_RAIL_AND_SHOCK, set_default_rail_damage),
    stored<&World::reentry_point>(VERSION_RAIL_AND_SHOCK, clear_reentry_points),
    stored<&World::supply_radius>(VERSION_SUPPLY_RADIUS, set_default_supply_radius),
    stored<&World::air_shock>(VERSION_AIR_SHOCK, set_default_air_shock),
    stored<&World::cease_fire>(VERSION_CEASE_FIRE, clear_cease_fire),
};

constexpr run_item run_c_head_table[] = {
    stored<&World::current_unit>(),          stored<&World::current_formation>(), stored<&World::current_force>(),
    stored<&World::first_force_this_turn>(), stored<&World::panel_unit>(),        stored<&World::computer_player>(),
    stored<&World::aircraft_lost>(),
};

static_assert(OPTION_ACTIVE_DISENGAGEMENT == 5 && GAME_OPTION_COUNT == 6, "the sixth option came last");

// game_options is stored as two items because its last element has a version of its own. The first
// takes options 0 to 4, 5 * 4 = 20 bytes; the second takes option 5. A file older than
// VERSION_SIXTH_GAME_OPTION supplies only the 20 bytes, and option 5 is turned on.
constexpr run_item run_c_tail_table[] = {
    stored<&World::start_strength>(),
    stored<&World::strength_display_scale>(),
    {[](World& w) -> void* { return w.game_options; }, 5 * sizeof(int32_t), 0, nullptr},
    {[](World& w) -> void* { return &w.game_options[OPTION_ACTIVE_DISENGAGEMENT]; }, sizeof(int32_t),
     VERSION_SIXTH_GAME_OPTION, turn_on_active_disengagement},
    stored<&World::po_intelligence>(),
    stored<&World::po_handicap>(),
};

constexpr std::size_t run_bytes(run_table run)
{
    std::size_t n = 0;
    for (const run_item& i : run)
        n += i.size;
    return n;
}

// A changed member type or an added item that alters a run's length stops the build here. Only the
// sum is compared: swapping two items passes, yet it changes the layout.
static_assert(run_bytes(run_a_table) == RUN_A_BYTES);
static_assert(run_bytes(run_b_table) == RUN_B_BYTES);
static_assert(run_bytes(run_c_head_table) == RUN_C_HEAD_BYTES);
static_assert(run_bytes(run_c_tail_table) == RUN_C_TAIL_BYTES);

// Every item is a scalar or a small array; reading through this buffer leaves an item
// that does not read in full as it was.
constexpr std::size_t LARGEST_ITEM = 64;

// read_run reads i.size bytes into a buffer of LARGEST_ITEM with no check of its own, so this
// compile-time test is what keeps it in bounds.
constexpr bool items_fit(run_table run)
{
    for (const run_item& i : run)
        if (i.size > LARGEST_ITEM)
            return false;
    return true;
}
static_assert(items_fit(run_a_table) && items_fit(run_b_table) && items_fit(run_c_head_table) &&
              items_fit(run_c_tail_table));

}  // namespace

// constinit has the runs ready before any dynamic initialiser executes, so static objects
// elsewhere can use them.
constinit const run_table RUN_A = run_a_table;
constinit const run_table RUN_B = run_b_table;
constinit const run_table RUN_C_HEAD = run_c_head_table;
constinit const run_table RUN_C_TAIL = run_c_tail_table;

// The list points into w rather than copying it, so it must not outlive w. Items newer than
// `version` are left out and, unlike in read_run, get no default.
raw_items stored_items(World& w, run_table run, int version)
{
    raw_items items;
    for (const run_item& i : run)
        if (version >= i.since)
            items.push_back({i.address(w), i.size});
    return items;
}

std::size_t raw_items_size(const raw_items& items)
{
    std::size_t n = 0;
    for (const raw_item& i : items)
        n += i.size;
    return n;
}

std::vector<uint8_t> raw_items_bytes(const raw_items& items)
{
    std::vector<uint8_t> out;
    out.reserve(raw_items_size(items));
    for (const raw_item& i : items) {
        const auto* p = static_cast<const uint8_t*>(i.data);
        out.insert(out.end(), p, p + i.size);
    }
    return out;
}

// Takes no version: every item is written, which is the layout of the newest version. Returns 0 at
// the first short write, with the earlier items already handed to the file.
int write_run(std::FILE* file, World& w, run_table run)
{
    for (const run_item& i : run)
        if (std::fwrite(i.address(w), 1, i.size, file) != i.size)
            return 0;
    return 1;
}

// Returns 0 at the first short read. The items before it have then already been replaced or
// defaulted, while it and those after it keep their old values, so a failed read leaves w mixed.
int read_run(std::FILE* file, World& w, run_table run, int version)
{
    uint8_t buffer[LARGEST_ITEM];
    for (const run_item& i : run) {
        // An item newer than the file takes up no bytes there, so the file position must not move;
        // one without a default setter keeps what w held.
        if (version < i.since) {
            if (i.set_default)
                i.set_default(w);
            continue;
        }
        if (std::fread(buffer, 1, i.size, file) != i.size)
            return 0;
        std::memcpy(i.address(w), buffer, i.size);
    }
    return 1;
}

void set_default_rail_and_shock(World& w)
{
    set_default_shock(w);
    set_default_rail_repair(w);
    set_default_rail_damage(w);
    clear_reentry_points(w);
}

void set_default_supply_radius(World& w) { w.supply_radius[0] = w.supply_radius[1] = 4; }
void set_default_air_shock(World& w) { w.air_shock[0] = w.air_shock[1] = 100; }
void clear_cease_fire(World& w) { w.cease_fire = 0; }
