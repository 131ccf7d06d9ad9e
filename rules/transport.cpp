/*
 * Decides which units may board trains, aircraft or ships, moves them in and out of transport, and
 * handles attempts to repair bridges and rail. Each force has one pool of capacity per means,
 * counted in equipment items: boarding takes the unit's item count out and
 * release_transport_capacity puts it back. The pool is found from the unit's status, so capacity
 * must be released before the status changes. The embark functions do not repeat the boarding
 * rules; the can_embark tests or list_transport_options have to be asked first.
 */
#include "rules/transport.h"

#include <algorithm>
#include <cstdint>

#include "rules/movement.h"
#include "rules/step_cost.h"
#include "rules/tally.h"
#include "world/equipment.h"
#include "world/helpers.h"
#include "world/map.h"
#include "world/mobility.h"
#include "world/oob.h"
#include "world/stacks.h"
#include "world/strength.h"
#include "world/unit_types.h"

const char transport_option_names[5][17] = {"", "Disembark", "Board Train", "Board Aircraft", "Board Ships"};

namespace {

int force_of(int unit) { return unit / UNITS_PER_FORCE; }

bool in_status(const World& w, int unit, uint32_t status)
{
    return is_unit_alive(w, unit, 0) && w.units[unit].status == status;
}

bool is_embarked_status(uint32_t s)
{
    return s == UNIT_STATUS_RAIL_TRANSPORT || s == UNIT_STATUS_AIR_TRANSPORT || s == UNIT_STATUS_SEA_TRANSPORT;
}

// Alive on the map and able to act on its own.
bool is_fit(const World& w, int unit)
{
    if (!is_unit_alive(w, unit, 1))
        return false;
    const uint32_t s = w.units[unit].status;
    return s != UNIT_STATUS_ROUTED && s != UNIT_STATUS_REORGANIZING && s != UNIT_STATUS_ELIMINATED &&
           s != UNIT_STATUS_DIVIDED;
}

// A unit that retreated this turn may still board.
bool has_not_acted(const World& w, int unit)
{
    const unit_record& u = w.units[unit];
    return !(u.flags & UNIT_FLAG_ACTED) || u.status == UNIT_STATUS_RETREATED;
}

bool is_ground_type_unit(const World& w, int unit)
{
    const int t = get_unit_type(w, unit);
    return t >= 0 && !(t >= 40 && t <= 48) && !(t >= 65 && t <= 77);
}

// Returns a pointer into the world, so callers change the force's pool in place. Any status but
// the three transport ones gives null.
transport_capacity* means_of(World& w, int unit, uint32_t status)
{
    const int f = force_of(unit);
    switch (status) {
    case UNIT_STATUS_RAIL_TRANSPORT: return &w.rail_transport[f];
    case UNIT_STATUS_AIR_TRANSPORT: return &w.air_transport[f];
    case UNIT_STATUS_SEA_TRANSPORT: return &w.sea_transport[f];
    default: return nullptr;
    }
}

// Rail and sea boarding share every test but the hex's facility and the means.
bool can_board_ground(const World& w, int unit, bool facility, const transport_capacity& means)
{
    // The whole unit must fit, and a unit with exactly as many items as the capacity left still
    // does.
    return !w.game_over && is_unit_defined(w, unit) && is_ground_type_unit(w, unit) && is_fit(w, unit) &&
           has_not_acted(w, unit) && is_unit_formation_ready(w, unit) && facility &&
           !is_embarked_status(w.units[unit].status) && get_unit_item_count(w, unit) <= means.available;
}

// The movement points rescaled to the allowance of the unit's new status.
void rescale_to_new_allowance(World& w, int unit)
{
    unit_record& u = w.units[unit];
    // The share left is kept as a whole percentage: 6 of 12 points is 50, which becomes 20 of a
    // new allowance of 40. A unit with no previous allowance counts as 100 percent.
    const int64_t p = u.movement_full >= 1 ? int64_t(u.movement_left) * 100 / u.movement_full : 100;
    u.movement_full = get_unit_movement_allowance(w, unit, 1);
    u.movement_left = int(int64_t(u.movement_full) * p / 100);
}

void embark(World& w, int unit, uint32_t status)
{
    if (!is_unit_alive(w, unit, 1))
        return;
    // The status goes first because the new allowance is worked out from it.
    w.units[unit].status = status;
    rescale_to_new_allowance(w, unit);
    // The status must be one of the three transport ones, otherwise there is no pool to take from.
    means_of(w, unit, status)->available -= get_unit_item_count(w, unit);
}

// Checks and rolls one repair attempt. It does not touch the map: a result of 1 with test off
// tells the caller that the repair succeeded.
int try_repair(World& w, int unit, int test, bool damaged, int strength_kind)
{
    if (w.game_over || !is_fit(w, unit) || !damaged || w.units[unit].movement_left <= 0)
        return 0;
    const int strength = get_unit_strength(w, unit, strength_kind, 0, 0);
    if (strength <= 0)
        return 0;
    // A query stops here, before anything is spent or a random number is drawn.
    if (test)
        return 1;
    // The attempt costs all remaining movement and marks the unit as acted, even if the roll then
    // fails.
    w.units[unit].movement_left = 0;
    w.units[unit].flags |= UNIT_FLAG_ACTED;
    // Strength 30 succeeds on draws of 1 to 29. Above 100 it cannot fail.
    return strength > random_in_range(1, 100);
}

}  // namespace

int is_in_rail_transport(const World& w, int unit) { return in_status(w, unit, UNIT_STATUS_RAIL_TRANSPORT); }
int is_in_air_transport(const World& w, int unit) { return in_status(w, unit, UNIT_STATUS_AIR_TRANSPORT); }
int is_in_sea_transport(const World& w, int unit) { return in_status(w, unit, UNIT_STATUS_SEA_TRANSPORT); }

int get_unit_item_count(const World& w, int unit)
{
    if (!is_unit_alive(w, unit, 0))
        return 0;
    int64_t n = 0;
    // The unsigned type is capped before it becomes an int, so a huge value cannot turn negative
    // on the way to the validity test.
    for (const equipment_slot& s : w.units[unit].equipment)
        if (is_equipment_type_valid(int(std::min<uint32_t>(s.type, EQUIPMENT_TYPE_COUNT))))
            n += s.count;
    return int(std::min<int64_t>(n, INT32_MAX));
}

int can_embark_on_rail(const World& w, int unit)
{
    // The index is checked here because the record and its hex are read before can_board_ground
    // makes its own tests.
    if (unit < 0 || unit >= MAX_UNITS)
        return 0;
    const unit_record& u = w.units[unit];
    return can_board_ground(w, unit, has_hex_rail(w, u.x, u.y), w.rail_transport[force_of(unit)]);
}

int can_embark_on_sea(const World& w, int unit)
{
    if (unit < 0 || unit >= MAX_UNITS)
        return 0;
    const unit_record& u = w.units[unit];
    return can_board_ground(w, unit, has_hex_anchorage(w, u.x, u.y), w.sea_transport[force_of(unit)]);
}

int can_embark_on_air(const World& w, int unit)
{
    if (w.game_over || !is_airborne_unit(w, unit) || !is_fit(w, unit) || !has_not_acted(w, unit) ||
        !is_unit_formation_ready(w, unit))
        return 0;
    const unit_record& u = w.units[unit];
    const int f = force_of(unit);
    if (!has_hex_airfield(w, u.x, u.y) || is_embarked_status(u.status) ||
        get_unit_item_count(w, unit) > w.air_transport[f].available)
        return 0;
    const hex_stack_units stack = walk_hex_stack(w, u.x, u.y);
    bool friend_here = false;
    // The first unit's force is taken as that of the whole stack.
    if (stack.count > 0 && force_of(stack.units[0]) == f)
        friend_here = std::any_of(stack.begin(), stack.end(), [&](int v) { return v != unit; });
    // Next to the enemy a unit may board only if another friendly unit shares its hex.
    return friend_here || !is_adjacent_to_side(w, u.x, u.y, 1 - f);
}

void embark_on_rail(World& w, int unit)
{
    count_rule(rule_kind::embark_rail);
    embark(w, unit, UNIT_STATUS_RAIL_TRANSPORT);
}
void embark_on_air(World& w, int unit)
{
    count_rule(rule_kind::embark_air);
    embark(w, unit, UNIT_STATUS_AIR_TRANSPORT);
}
void embark_on_sea(World& w, int unit)
{
    count_rule(rule_kind::embark_sea);
    embark(w, unit, UNIT_STATUS_SEA_TRANSPORT);
}

int can_disembark_unit(const World& w, int unit)
{
    return is_unit_alive(w, unit, 0) && is_embarked_status(w.units[unit].status) &&
           !(w.units[unit].flags & UNIT_FLAG_ACTED);
}

void disembark_unit(World& w, int unit, int release)
{
    if (!is_unit_alive(w, unit, 1))
        return;
    // Looks at the old status, so it has to come before the change to mobile below.
    if (w.units[unit].status == UNIT_STATUS_SEA_TRANSPORT)
        count_rule(rule_kind::sea_landing);
    // With release 0 the unit leaves transport but its capacity stays used.
    if (release)
        release_transport_capacity(w, unit);
    w.units[unit].status = UNIT_STATUS_MOBILE;
    rescale_to_new_allowance(w, unit);
}

void release_transport_capacity(World& w, int unit)
{
    if (unit < 0 || unit >= MAX_UNITS)
        return;
    transport_capacity* means = means_of(w, unit, w.units[unit].status);
    if (!means)
        return;
    // The count is the present one, not the one taken at boarding. The sum is held to the pool's
    // capacity: 90 left plus 20 items with a capacity of 100 gives 100. A negative capacity counts
    // as 0, which keeps the clamp's bounds in order.
    const int64_t sum = int64_t(means->available) + get_unit_item_count(w, unit);
    means->available = int32_t(std::clamp<int64_t>(sum, 0, std::max(0, means->capacity)));
}

int can_destroy_bridge(const World& w, int unit)
{
    return !w.game_over && is_fit(w, unit) && has_hex_bridge(w, w.units[unit].x, w.units[unit].y, 0);
}

int try_repair_bridge(World& w, int unit, int test)
{
    if (unit < 0 || unit >= MAX_UNITS)
        return 0;
    const unit_record& u = w.units[unit];
    // The last argument of 1 asks for a damaged bridge, where can_destroy_bridge passes 0.
    return try_repair(w, unit, test, has_hex_bridge(w, u.x, u.y, 1), STRENGTH_ENGINEERING);
}

int try_repair_rail(World& w, int unit, int test)
{
    if (unit < 0 || unit >= MAX_UNITS)
        return 0;
    // The cell pointer is null for a unit off the map, which then counts as having no broken rail
    // to mend.
    const hex_cell* c = cell_at(w, w.units[unit].x, w.units[unit].y);
    return try_repair(w, unit, test, c && c->terrain(TERRAIN_BROKEN_RAIL) != 0, STRENGTH_RAIL_REPAIR);
}

transport_option_list list_transport_options(const World& w, int unit)
{
    transport_option_list list;
    if (unit < 0 || unit >= MAX_UNITS)
        return list;
    const unit_record& u = w.units[unit];
    auto add = [&](int option) { list.options[list.count++] = option; };
    // An embarked unit can only disembark, and gets an empty list once it has acted.
    if (is_unit_alive(w, unit, 0) && is_embarked_status(u.status)) {
        if (!(u.flags & UNIT_FLAG_ACTED))
            add(TRANSPORT_OPTION_DISEMBARK);
        return list;
    }
    // The train test is spelled out here and differs from can_embark_on_rail: a unit that has
    // acted is left out even if it retreated.
    if (!w.game_over && is_ground_unit(w, unit) && is_unit_active(w, unit) && !(u.flags & UNIT_FLAG_ACTED) &&
        is_unit_formation_ready(w, unit) && has_hex_rail(w, u.x, u.y) && !is_embarked_status(u.status) &&
        get_unit_item_count(w, unit) <= w.rail_transport[force_of(unit)].available)
        add(TRANSPORT_OPTION_BOARD_TRAIN);
    if (can_embark_on_air(w, unit))
        add(TRANSPORT_OPTION_BOARD_AIRCRAFT);
    if (can_embark_on_sea(w, unit))
        add(TRANSPORT_OPTION_BOARD_SHIPS);
    return list;
}

// Carries out the choice without testing it again, so the option should come from a list made for
// the unit's present state. Unknown options do nothing, and disembarking here always gives the
// capacity back.
void apply_transport_option(World& w, int unit, int option)
{
    switch (option) {
    case TRANSPORT_OPTION_DISEMBARK: disembark_unit(w, unit, 1); break;
    case TRANSPORT_OPTION_BOARD_TRAIN: embark_on_rail(w, unit); break;
    case TRANSPORT_OPTION_BOARD_AIRCRAFT: embark_on_air(w, unit); break;
    case TRANSPORT_OPTION_BOARD_SHIPS: embark_on_sea(w, unit); break;
    default: break;
    }
}
