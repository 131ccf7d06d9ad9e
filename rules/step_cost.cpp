/*
 * Prices one step of a unit between two adjacent hexes from terrain, ground state, roads, rails,
 * escarpments, stacked vehicles and enemy presence. get_step_cost goes through price_step with a
 * step_mover made for that call, while step_pricer goes through price_both, which yields the
 * prices with and without the enemy rules and keeps per-hex readings in a step_hex_cache. Both
 * paths follow the same order: mover and adjacency tests, entry into the target, base cost, road
 * or else terrain, enemy surcharges, first-step cap. A rule changed in one path has to be changed
 * in the other. Cached readings hold for one epoch, during which world and mover must not change.
 */
#include "rules/step_cost.h"

#include <algorithm>
#include <cstdint>

#include "rules/dig_in.h"
#include "world/calendar.h"
#include "world/equipment.h"
#include "world/geometry.h"
#include "world/helpers.h"
#include "world/map.h"
#include "world/mobility.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/stacks.h"
#include "world/strength.h"
#include "world/unit_types.h"

namespace {

constexpr uint32_t VEHICLE_FLAGS = EQUIPMENT_FLAGS_MOTORIZED | EQUIPMENT_FLAG_TRANSPORT;

// Sums the item counts of the slots whose type has at least one of the VEHICLE_FLAGS bits; the
// test is an "any of" mask, so a type with several of the flags still counts once.
int64_t count_vehicles(const World& w, int unit)
{
    int64_t v = 0;
    for (const equipment_slot& s : w.units[unit].equipment)
        if (equipment_flags(s.type) & VEHICLE_FLAGS)
            v += s.count;
    return v;
}

// The classes that dunes and badlands refuse outright and that pay more on steep ground, hills and
// unfrozen marsh.
bool is_motor_class(int c) { return c == MOVEMENT_CLASS_PART_MOTORIZED || c == MOVEMENT_CLASS_MOTORIZED; }

// 0 or 1; 2 for an empty hex, which matches no force.
int top_force(const World& w, int x, int y)
{
    int top = get_hex_top_unit(w, x, y);
    return top >= 0 && top < MAX_UNITS ? top / UNITS_PER_FORCE : 2;
}
bool is_force_index(int force) { return force == 0 || force == 1; }

// Clamp to 1..hi (hi wins when below 1).
int64_t clamp_surcharge(int64_t v, int64_t hi)
{
    // The floor comes before the ceiling, so a mover with an allowance of 0 is charged 0 and not
    // 1, while a surcharge rounded down to 0 still costs 1 when the allowance permits it.
    if (v < 1)
        v = 1;
    return v > hi ? hi : v;
}

// The congestion from the vehicles of a stack and of the mover.
int congestion_of(int64_t stack_vehicles, int stack_loaded, int64_t mover_vehicles, int64_t limit)
{
    const int64_t vehicles = stack_vehicles + mover_vehicles;
    const int loaded = stack_loaded + (mover_vehicles > 0);
    // One loaded unit alone never congests a hex, however many vehicles it has; the mover counts
    // as one of the two when it brings vehicles.
    if (loaded < 2 || vehicles <= limit)
        return 1;
    // Rounds to the nearest multiple of the limit. With a limit of 100, 149 vehicles give 199 /
    // 100 = 1, 150 give 200 / 100 = 2, and 250 give 300 / 100 = 3, which is also the ceiling.
    int64_t g = (vehicles + limit / 2) / limit;
    return g > 3 ? 3 : int(g);
}

// The step's two readings of its source hex come in as flags: whether it
// crosses a major escarpment (either hex having one) and an escarpment.
int terrain_cost_into(const World& w, int x1, int y1, bool major_crossed, bool crossed, step_mover& mv, int c, int b,
                      bool& final)
{
    // When `final` is set, the caller returns the result as it stands, with no enemy surcharge and
    // no first-step cap. Otherwise the result is a land price still open to both.
    final = false;
    const int unit = mv.unit;
    const bool mtn = mv.is_mtn();
    const bool amphibious = mv.is_amphibious();
    // An anchorage counts as water here even if the hex is neither deep nor shallow, so it skips
    // the land refusals below and is judged by the water branches.
    const bool water = is_hex_deep_water(w, x1, y1) || is_hex_shallow_water(w, x1, y1) || has_hex_anchorage(w, x1, y1);
    const bool sea_class = c == MOVEMENT_CLASS_NAVAL || c == MOVEMENT_CLASS_SEA_TRANSPORT;
    const int force = get_unit_side(unit);

    auto refuse = [&] {
        final = true;
        return ROUTE_IMPASSABLE;
    };
    if (!water) {
        if (sea_class || is_hex_alpine(w, x1, y1) || (is_hex_flooded_marsh(w, x1, y1) && !amphibious))
            return refuse();
        if (major_crossed && !mtn)
            return refuse();
        // A wide river or canal needs a bridging strength of 10 from hex and mover together: 6 in
        // the hex and 3 from the mover make 9 and are refused. Below 10, a mover with engineering
        // strength still passes if has_hex_bridge holds with argument 1. Amphibious units and
        // frozen water skip the test.
        if ((has_hex_super_river(w, x1, y1) || has_hex_major_canal(w, x1, y1)) && !amphibious &&
            !is_hex_wide_water_frozen(w, x1, y1)) {
            const int64_t bridging =
                int64_t(get_hex_crossing_strength(w, x1, y1, STRENGTH_BRIDGING)) + mv.bridging_strength();
            if (bridging < 10 && !(mv.engineering_strength() > 0 && has_hex_bridge(w, x1, y1, 1)))
                return refuse();
        }
    } else if (is_hex_wide_water_frozen(w, x1, y1) && is_hex_shallow_water(w, x1, y1)) {
        // Frozen shallow water: priced as land.
    } else if (sea_class) {
        // Every outcome of this branch is final: a sea class pays 1 or is refused, and never
        // reaches the land terrain or ground-state prices.
        final = true;
        if (is_hex_deep_water(w, x1, y1))
            return 1;
        if (has_hex_anchorage(w, x1, y1)) {
            // An anchorage of the mover's own force, or any anchorage under the landing flag,
            // costs 1. Elsewhere a sea transport may enter only from next door, and the naval
            // class not at all.
            if (get_hex_owner(w, x1, y1) == force || mv.landing)
                return 1;
            // Tested against the unit's present hex, not the step's source.
            const unit_record& u = w.units[unit];
            if (is_hex_adjacent(u.x, u.y, x1, y1))
                return c == MOVEMENT_CLASS_NAVAL ? ROUTE_IMPASSABLE : 1;
            return ROUTE_IMPASSABLE;
        }
        return ROUTE_IMPASSABLE;
    } else if (!is_hex_road_usable(w, x1, y1) && !is_hex_improved_road_usable(w, x1, y1) &&
               !has_hex_anchorage(w, x1, y1)) {
        // Other movers enter unfrozen water only over a usable road or improved road or at an
        // anchorage; the hex is then priced by the terrain chain below.
        return refuse();
    }

    // Terrain of the target and of the crossed side.
    const bool motor = is_motor_class(c);
    // Mountains in the target and an escarpment on the crossed side count as the same obstacle,
    // and having both adds nothing further.
    const bool steep = is_hex_mountains(w, x1, y1) || crossed;
    int cost;
    // The first matching terrain sets the price, so the order of these tests is part of the rules.
    // A mountain unit skips the first steep test and is priced by marsh or forest before the later
    // steep test: in wooded mountains it pays b + 2 for the forest, on bare mountains b + 1.
    if (is_hex_dunes(w, x1, y1) || is_hex_badlands(w, x1, y1)) {
        if (motor)
            return refuse();
        // The only multiplied price in the chain, so congestion weighs heavily here: a foot unit
        // with b = 2 pays 6, while a mountain unit pays 4.
        cost = mtn ? b + 2 : 3 * b;
    } else if (steep && !mtn) {
        cost = motor ? b + 3 : b + 2;
    } else if (is_hex_marsh(w, x1, y1)) {
        // Marsh in temperature class 0 costs b + 1 for every class; otherwise motor classes pay b
        // + 3 and the rest b + 2.
        cost = get_hex_temperature_class(w, x1, y1) == 0 ? b + 1 : motor ? b + 3 : b + 2;
    } else if (is_hex_flooded_marsh(w, x1, y1) && amphibious) {
        cost = b + 2;
    } else if (is_hex_forest(w, x1, y1)) {
        cost = b + 2;
    } else if ((is_hex_hills(w, x1, y1) || has_hex_wadi(w, x1, y1)) && !mtn) {
        cost = motor ? b + 2 : b + 1;
    } else if (is_hex_bocage(w, x1, y1) || is_hex_sand(w, x1, y1) || is_hex_dense_urban(w, x1, y1)) {
        cost = b + 1;
    } else if (steep) {
        cost = b + 1;
    } else if (is_hex_light_woods(w, x1, y1)) {
        cost = b + 1;
    } else {
        cost = b;
    }

    // Ground state (mud and snow only with the Environment rule; the predicates test it).
    if (c == MOVEMENT_CLASS_FOOT) {
        if (is_hex_muddy(w, x1, y1))
            cost += 2;
        else if (is_hex_snowy(w, x1, y1))
            cost += mv.is_ski() ? 1 : 2;
        else if (is_hex_rocky(w, x1, y1))
            cost += 1;
    } else {
        if (is_hex_muddy(w, x1, y1))
            cost += 3;
        else if (is_hex_snowy(w, x1, y1))
            cost += mv.is_ski() ? 1 : 3;
        else if (is_hex_rocky(w, x1, y1))
            cost += 2;
    }

    if ((has_hex_river(w, x1, y1) || has_hex_canal(w, x1, y1)) && !amphibious &&
        !is_hex_river_or_canal_frozen(w, x1, y1)) {
        // Crossing strength of hex and mover are added before the thresholds apply: 8 + 5 = 13
        // costs 1 extra point, 10 or less costs 2, and above 20 the river is free. The sum is
        // widened to 64 bits so that it can't overflow.
        const int64_t s =
            int64_t(get_hex_crossing_strength(w, x1, y1, STRENGTH_RIVER_CROSSING)) + mv.river_crossing_strength();
        if (s <= 10)
            cost += 2;
        else if (s <= 20)
            cost += 1;
    }
    return cost;
}

bool crosses_major(const World& w, int x0, int y0, int x1, int y1)
{
    // The per-hex tests come first so that the hexside lookup is skipped when neither hex has a
    // major escarpment.
    return (has_hex_major_escarpment(w, x0, y0) || has_hex_major_escarpment(w, x1, y1)) &&
           crosses_hexside_feature(w, x0, y0, x1, y1, TERRAIN_MAJOR_ESCARPMENT);
}

// Rules 11..14 for a step that is not on a road: the price, or 255 / a final
// water price returned as `final`.
int terrain_cost(const World& w, int x0, int y0, int x1, int y1, step_mover& mv, int c, int b, bool& final)
{
    // The source hex is reduced to two flags here; terrain_cost_into never sees its coordinates,
    // which lets step_hex_cache::terrain store a result per target and flag pair.
    return terrain_cost_into(w, x1, y1, crosses_major(w, x0, y0, x1, y1), crosses_escarpment(w, x0, y0, x1, y1) != 0,
                             mv, c, b, final);
}

void stack_vehicles(const World& w, int x, int y, int64_t& vehicles, int& loaded)
{
    vehicles = 0;
    loaded = 0;
    for (int u : walk_hex_stack(w, x, y)) {
        int64_t n = count_vehicles(w, u);
        vehicles += n;
        // Counts units that have at least one vehicle, not vehicles; congestion_of needs this
        // number to tell one loaded unit from several.
        loaded += n > 0;
    }
}

}  // namespace

bool step_mover::is_mtn()
{
    // As in the accessors below, -1 marks a fact not yet read. The first call stores the answer
    // and later calls return it, so a step_mover must not outlive a change to its unit.
    if (mtn < 0)
        mtn = is_mountain_unit(w, unit) != 0;
    return mtn;
}
bool step_mover::is_amphibious()
{
    if (amphibious < 0)
        amphibious = is_amphibious_unit(w, unit) != 0;
    return amphibious;
}
bool step_mover::is_ski()
{
    if (ski < 0)
        ski = is_ski_unit(w, unit) != 0;
    return ski;
}
int step_mover::bridging_strength()
{
    if (bridging < 0)
        bridging = get_unit_strength(w, unit, STRENGTH_BRIDGING, 0, 0);
    return bridging;
}
int step_mover::engineering_strength()
{
    if (engineering < 0)
        engineering = get_unit_strength(w, unit, STRENGTH_ENGINEERING, 0, 0);
    return engineering;
}
int step_mover::river_crossing_strength()
{
    if (river_crossing < 0)
        river_crossing = get_unit_strength(w, unit, STRENGTH_RIVER_CROSSING, 0, 1);
    return river_crossing;
}
int64_t step_mover::allowance_at_turn_start()
{
    if (turn_allowance < 0)
        turn_allowance = get_unit_movement_allowance(w, unit, 3);
    return turn_allowance;
}
int step_mover::shock_advantage(int force)
{
    // A separate flag marks this value as read, because -1 isn't reserved as "unread" here. The
    // force isn't remembered: the first call fixes the answer, so every call on one mover must
    // pass the same force.
    if (!has_shock) {
        shock = get_shock_advantage(w, force);
        has_shock = true;
    }
    return shock;
}
int64_t step_mover::stacking_limit()
{
    if (limit < 0)
        limit = get_stacking_limit(w);
    return limit;
}
int64_t step_mover::own_vehicles()
{
    // This asks is_unit_alive with argument 1, while the constructor asks with 0, so a mover can
    // be alive for pricing and still bring no vehicles.
    if (vehicles < 0)
        vehicles = is_unit_alive(w, unit, 1) ? count_vehicles(w, unit) : 0;
    return vehicles;
}
int step_mover::carried_air_units()
{
    if (carried < 0)
        carried = count_carrier_air_units(w, w.units[unit].x, w.units[unit].y, 0);
    return carried;
}

int get_road_congestion(const World& w, int x, int y, int unit)
{
    int64_t vehicles;
    int loaded;
    stack_vehicles(w, x, y, vehicles, loaded);
    step_mover mv(w, unit);
    return congestion_of(vehicles, loaded, mv.own_vehicles(), mv.stacking_limit());
}

int get_facing_hexside(int x1, int y1, int x0, int y0)
{
    if (!is_hex_adjacent(x1, y1, x0, y0))
        return 0;
    if (x0 == x1)
        return y0 < y1 ? HEXSIDE_N : HEXSIDE_S;
    // Odd columns sit half a hex higher than even ones, so the upper neighbour in the next column
    // is one row up from an odd column and in the same row from an even one. From (5, 5), (6, 4)
    // is NE and (6, 5) is SE; from (4, 5), (5, 5) is NE. The adjacency test above rules out other
    // offsets.
    const bool upper = is_odd(x1) ? y0 == y1 - 1 : y0 == y1;
    if (x0 == x1 + 1)
        return upper ? HEXSIDE_NE : HEXSIDE_SE;
    return upper ? HEXSIDE_NW : HEXSIDE_SW;
}

int sighting_mask(int force)
{
    if (force == 0)
        return HEX_UNITS_SEEN_F1 | HEX_IN_VIEW_F1;
    if (force == 1)
        return HEX_UNITS_SEEN_F2 | HEX_IN_VIEW_F2;
    return 0;
}

int get_road_step_cost(const World& w, int x1, int y1, int x0, int y0, int unit, int congestion, int movement_class)
{
    // A return of 0 means "not a road step", and the callers then price the step as terrain. That
    // is also the outcome when has_hex_bridge holds with argument 1, whatever roads the hex has.
    const hex_cell* c = cell_at(w, x1, y1);
    if (!c || !is_land_movement_class(movement_class) || has_hex_bridge(w, x1, y1, 1))
        return 0;
    int factor, mask;
    // A plain road hides an improved road in the same hex: only its own hexsides are tested. Mud
    // doubles the price on a plain road but not on an improved one.
    if (c->terrain(TERRAIN_ROAD)) {
        mask = c->terrain(TERRAIN_ROAD);
        factor = is_hex_muddy(w, x1, y1) || has_hex_road_refugees(w, x1, y1, get_unit_side(unit)) ? 2 : 1;
    } else if (c->terrain(TERRAIN_IMPROVED_ROAD)) {
        mask = c->terrain(TERRAIN_IMPROVED_ROAD);
        factor = has_hex_road_refugees(w, x1, y1, get_unit_side(unit)) ? 2 : 1;
    } else {
        return 0;
    }
    // The road must leave the target through the side facing the source. The price is congestion
    // times factor, without the doubled base of the motorized class: at congestion 1 it pays 1 on
    // a dry road against 2 on open ground, and at congestion 3 on a muddy road 6.
    return mask & get_facing_hexside(x1, y1, x0, y0) ? congestion * factor : 0;
}

int get_rail_step_cost(const World& w, int x1, int y1, int x0, int y0, int unit)
{
    if (!is_unit_rail_class(w, unit))
        return 0;
    const hex_cell* c = cell_at(w, x1, y1);
    if (!c || has_hex_bridge(w, x1, y1, 1) || !c->terrain(TERRAIN_RAIL))
        return ROUTE_IMPASSABLE;
    return c->terrain(TERRAIN_RAIL) & get_facing_hexside(x1, y1, x0, y0) ? 1 : ROUTE_IMPASSABLE;
}

int crosses_hexside_feature(const World& w, int x0, int y0, int x1, int y1, int feature)
{
    // A feature other than the two escarpments is reported as crossed without looking at the map.
    if (feature != TERRAIN_ESCARPMENT && feature != TERRAIN_MAJOR_ESCARPMENT)
        return 1;
    const hex_cell* a = cell_at(w, x0, y0);
    const hex_cell* b = cell_at(w, x1, y1);
    if (!a || !b)
        return 0;
    // Each hex stores the feature on its own sides, so the shared side is checked from both; a
    // mark in either hex is enough.
    return (a->terrain(feature) & get_facing_hexside(x0, y0, x1, y1)) ||
           (b->terrain(feature) & get_facing_hexside(x1, y1, x0, y0));
}

int crosses_escarpment(const World& w, int x0, int y0, int x1, int y1)
{
    if (!has_hex_escarpment(w, x0, y0) && !has_hex_escarpment(w, x1, y1))
        return 0;
    return crosses_hexside_feature(w, x0, y0, x1, y1, TERRAIN_ESCARPMENT);
}

int crosses_major_escarpment(const World& w, int x0, int y0, int x1, int y1)
{
    if (!has_hex_major_escarpment(w, x0, y0) && !has_hex_major_escarpment(w, x1, y1))
        return 0;
    return crosses_hexside_feature(w, x0, y0, x1, y1, TERRAIN_MAJOR_ESCARPMENT);
}

int is_land_movement_class(int movement_class)
{
    // A range test, which depends on the land classes being numbered without gaps between these
    // two constants.
    return movement_class >= MOVEMENT_CLASS_NEEDS_TRANSPORT && movement_class <= MOVEMENT_CLASS_MOTORIZED;
}

int is_in_zone_of_control(const World& w, int x, int y, int force, int mask)
{
    hex_pos n[6];
    int count = get_hex_neighbours_on_map(w, x, y, n);
    for (int i = 0; i < count; ++i) {
        const hex_cell* c = cell_at(w, n[i].x, n[i].y);
        int top = get_hex_top_unit(w, n[i].x, n[i].y);
        // A neighbour counts only if its top unit belongs to `force` and the hex shows at least
        // one visibility bit of `mask`. An unseen enemy stack therefore adds nothing to the price.
        if (!c || top >= MAX_UNITS || top / UNITS_PER_FORCE != force || !(c->visibility & mask))
            continue;
        // The top unit settles whose stack it is, but any ground unit in the stack is enough to
        // exert the zone. The hex (x, y) itself isn't examined.
        for (int u : walk_hex_stack(w, n[i].x, n[i].y))
            if (is_ground_unit(w, u))
                return 1;
    }
    return 0;
}

int is_adjacent_to_side(const World& w, int x, int y, int force)
{
    // Without this guard a force of 2 would match empty hexes, since top_force returns 2 for them.
    // Unlike the zone of control, this test ignores visibility.
    if (!is_force_index(force))
        return 0;
    hex_pos n[6];
    int count = get_hex_neighbours_on_map(w, x, y, n);
    for (int i = 0; i < count; ++i)
        if (top_force(w, n[i].x, n[i].y) == force)
            return 1;
    return 0;
}

int is_hex_held_by(const World& w, int x, int y, int force)
{
    if (!cell_at(w, x, y) || !is_force_index(force))
        return 0;
    return top_force(w, x, y) == force;
}

namespace {

// The plain reading of get_step_cost: each fact of the mover is read on its
// first use within the call.
int price_step(const World& w, step_mover& mv, int x0, int y0, int x1, int y1, int check_enemy, int movement_class,
               int recon_strength)
{
    const int unit = mv.unit;
    if (!mv.alive)
        return ROUTE_IMPASSABLE;
    const int p = mv.points_left;
    if (!is_hex_adjacent(x0, y0, x1, y1) || p <= 0 || !cell_at(w, x0, y0))
        return ROUTE_IMPASSABLE;
    const int force = get_unit_side(unit);
    const int mask = sighting_mask(force);
    // A movement class of 0 means the unit's own class.
    const int c = movement_class ? movement_class : mv.unit_class();

    // Air classes return before the playable, stacking and enemy tests: any hex on the map costs
    // 1.
    if (c == MOVEMENT_CLASS_AIR || c == MOVEMENT_CLASS_AIR_TRANSPORT)
        return cell_at(w, x1, y1) ? 1 : ROUTE_IMPASSABLE;
    if (!is_hex_playable(w, x1, y1))
        return ROUTE_IMPASSABLE;

    const int top = get_hex_top_unit(w, x1, y1);
    if (top < MAX_UNITS) {
        // An own stack must have room for one more unit. A carrier also counts the aircraft it
        // carries, since they would need places in the same stack.
        if (top / UNITS_PER_FORCE == force) {
            int carried = 0;
            if (c == MOVEMENT_CLASS_NAVAL && is_carrier_unit(w, unit))
                carried = mv.carried_air_units();
            if (count_hex_stack(w, x1, y1, force) + carried >= STACK_WALK_LIMIT)
                return ROUTE_IMPASSABLE;
        } else if (check_enemy && (w.map_hexes[hex_index(x1, y1)].visibility & mask)) {
            return c == MOVEMENT_CLASS_SEA_TRANSPORT && is_hex_deep_water(w, x1, y1) ? ROUTE_IMPASSABLE
                                                                                     : ROUTE_ENEMY_HEX;
        }
    }

    int64_t vehicles;
    int loaded;
    stack_vehicles(w, x1, y1, vehicles, loaded);
    const int g = congestion_of(vehicles, loaded, mv.own_vehicles(), mv.stacking_limit());
    int b;
    // Only the foot and motor classes feel congestion, the motorized class twice over: with g = 2
    // it starts from 4 where foot starts from 2.
    switch (c) {
    case MOVEMENT_CLASS_NEEDS_TRANSPORT:
    case MOVEMENT_CLASS_NAVAL:
    case MOVEMENT_CLASS_RIVERINE:
    case MOVEMENT_CLASS_SEA_TRANSPORT: b = 1; break;
    case MOVEMENT_CLASS_FOOT:
    case MOVEMENT_CLASS_PART_MOTORIZED: b = g; break;
    case MOVEMENT_CLASS_MOTORIZED: b = 2 * g; break;
    case MOVEMENT_CLASS_CARRIER_AIR: return 1;
    case MOVEMENT_CLASS_RAIL: return get_rail_step_cost(w, x1, y1, x0, y0, unit);
    default: return ROUTE_IMPASSABLE;
    }

    int64_t cost = get_road_step_cost(w, x1, y1, x0, y0, unit, g, c);
    if (cost == 0) {
        bool final;
        cost = terrain_cost(w, x0, y0, x1, y1, mv, c, b, final);
        if (final)
            return int(cost);
    }

    if (cost < ROUTE_ENEMY_HEX) {
        const unit_record& u = w.units[unit];
        if (check_enemy && u.status != UNIT_STATUS_ATTACK && u.status != UNIT_STATUS_LIMITED_ATTACK &&
            u.status != UNIT_STATUS_ADVANCED) {
            // Surcharges are shares of the allowance at turn start, not of the points left, so
            // they don't shrink as the unit moves.
            const int64_t a = mv.allowance_at_turn_start();
            const int enemy = 1 - force;
            const int64_t k = int64_t(recon_strength) + 100;
            auto zoc = [&](int x, int y) { return is_in_zone_of_control(w, x, y, enemy, mask) != 0; };
            if (!w.cease_fire && zoc(x0, y0)) {
                // A quarter of the allowance for leaving a zone of control, less with recon, and
                // doubled if the target is in one too. With an allowance of 20 and recon 0 it is
                // 20 * 25 / 100 = 5, doubled 10; a shock advantage of 20 makes it 180 * 10 / 200 =
                // 9. With k at 0 or below the whole allowance is taken, which also avoids dividing
                // by zero.
                int64_t z = k > 0 ? a * 25 / k : a;
                if (zoc(x1, y1))
                    z *= 2;
                z = (200 - int64_t(mv.shock_advantage(force))) * z / 200;
                cost += clamp_surcharge(z, a);
            }
            if (get_hex_owner(w, x1, y1) == enemy) {
                // A cease fire closes the enemy's territory outright.
                if (w.cease_fire)
                    return ROUTE_IMPASSABLE;
                // Entering enemy-owned ground costs a tenth of the allowance at recon 0: 20 * 10 /
                // 100 = 2. It adds to the zone surcharge, each being clamped on its own.
                cost += clamp_surcharge(k > 0 ? a * 10 / k : a, a);
            }
        }
        // A unit that isn't busy and steps out of its present hex pays at most the points it has
        // left, so its first step is affordable: with 3 points left, a price of 7 becomes 3.
        // Refusals have returned earlier and aren't softened by this.
        if (!(u.flags & UNIT_FLAGS_BUSY) && u.x == x0 && u.y == y0 && cost > p)
            cost = p;
    }
    return cost < 256 ? int(cost) : ROUTE_IMPASSABLE;
}

// Both prices of a step, without (prices[0]) and with (prices[1]) the enemy
// rules, from one reading of the terrain; each hex's stack vehicles and zone of
// control come from the cache.
void price_both(const World& w, step_mover& mv, step_hex_cache& cache, int x0, int y0, int x1, int y1,
                int movement_class, int recon_strength, bool with_enemy, int (&prices)[2])
{
    const int unit = mv.unit;
    // Both prices start as impassable, so the early returns below need no assignment of their own.
    prices[0] = prices[1] = ROUTE_IMPASSABLE;
    if (!mv.alive)
        return;
    const int p = mv.points_left;
    if (!is_hex_adjacent(x0, y0, x1, y1) || p <= 0 || !cell_at(w, x0, y0))
        return;
    const int force = get_unit_side(unit);
    const int mask = sighting_mask(force);
    const int c = movement_class ? movement_class : mv.unit_class();

    if (c == MOVEMENT_CLASS_AIR || c == MOVEMENT_CLASS_AIR_TRANSPORT) {
        prices[0] = prices[1] = cell_at(w, x1, y1) ? 1 : ROUTE_IMPASSABLE;
        return;
    }
    // What the price reads of the target alone: whether it can be entered at
    // all, a known enemy stack (which ends the pricing with the enemy rules at
    // once) and the congestion.
    const step_hex_cache::target_facts& t = cache.target(w, mv, x1, y1, c);
    if (t.closed)
        return;
    const bool enemy_known = t.enemy_known;
    // The enemy price is fixed at this point; `both` then writes only prices[0], and the
    // surcharges are skipped.
    if (enemy_known)
        prices[1] = t.enemy_price;
    auto both = [&](int v) {
        prices[0] = v;
        if (!enemy_known)
            prices[1] = v;
    };
    const int g = t.congestion;
    int b;
    switch (c) {
    case MOVEMENT_CLASS_NEEDS_TRANSPORT:
    case MOVEMENT_CLASS_NAVAL:
    case MOVEMENT_CLASS_RIVERINE:
    case MOVEMENT_CLASS_SEA_TRANSPORT: b = 1; break;
    case MOVEMENT_CLASS_FOOT:
    case MOVEMENT_CLASS_PART_MOTORIZED: b = g; break;
    case MOVEMENT_CLASS_MOTORIZED: b = 2 * g; break;
    case MOVEMENT_CLASS_CARRIER_AIR: both(1); return;
    case MOVEMENT_CLASS_RAIL: both(get_rail_step_cost(w, x1, y1, x0, y0, unit)); return;
    default: return;
    }

    int64_t cost = get_road_step_cost(w, x1, y1, x0, y0, unit, g, c);
    if (cost == 0) {
        bool final;
        cost = cache.terrain(w, x1, y1, crosses_major(w, x0, y0, x1, y1), crosses_escarpment(w, x0, y0, x1, y1) != 0,
                             mv, c, b, final);
        if (final) {
            both(int(cost));
            return;
        }
    }

    const unit_record& u = w.units[unit];
    const bool fresh_here = !(u.flags & UNIT_FLAGS_BUSY) && u.x == x0 && u.y == y0;
    // The first-step rule applies to a price that was below 254 before the
    // surcharges, whatever they added.
    auto finish = [&](int64_t v, bool capped) {
        if (capped && fresh_here && v > p)
            v = p;
        return v < 256 ? int(v) : ROUTE_IMPASSABLE;
    };
    // Taken before the surcharges are added to `cost`, which makes it the price without the enemy
    // rules.
    prices[0] = finish(cost, cost < ROUTE_ENEMY_HEX);
    if (enemy_known || !with_enemy)
        return;
    if (cost >= ROUTE_ENEMY_HEX || u.status == UNIT_STATUS_ATTACK || u.status == UNIT_STATUS_LIMITED_ATTACK ||
        u.status == UNIT_STATUS_ADVANCED) {
        // An attacking or advancing unit pays no enemy surcharge, so the two prices are the same.
        prices[1] = prices[0];
        return;
    }
    const int64_t a = mv.allowance_at_turn_start();
    const int enemy = 1 - force;
    const int64_t k = int64_t(recon_strength) + 100;
    if (!w.cease_fire && cache.zone_of_control(w, x0, y0, enemy, mask)) {
        int64_t z = k > 0 ? a * 25 / k : a;
        if (cache.zone_of_control(w, x1, y1, enemy, mask))
            z *= 2;
        z = (200 - int64_t(mv.shock_advantage(force))) * z / 200;
        cost += clamp_surcharge(z, a);
    }
    if (get_hex_owner(w, x1, y1) == enemy) {
        if (w.cease_fire) {
            prices[1] = ROUTE_IMPASSABLE;
            return;
        }
        cost += clamp_surcharge(k > 0 ? a * 10 / k : a, a);
    }
    // `cost` was below ROUTE_ENEMY_HEX before the surcharges, as tested above, so the first-step
    // cap applies even if they carried it past that value.
    prices[1] = finish(cost, true);
}

}  // namespace

step_mover::step_mover(const World& world, int u) : step_mover(world, u, world.landing_route_flag) {}

step_mover::step_mover(const World& world, int u, int landing_flag) : w(world), unit(u), landing(landing_flag)
{
    alive = is_unit_alive(w, unit, 0) != 0;
    // A dead unit gets no points, and both pricing paths test `alive` before they read anything
    // else of the mover.
    points_left = alive ? get_unit_movement_allowance(w, unit, 2) : 0;
}

int step_mover::unit_class()
{
    if (own_class < 0)
        own_class = get_unit_class(w, unit);
    return own_class;
}

void step_hex_cache::stack(const World& w, int x, int y, int64_t& vehicles, int& loaded)
{
    entry& h = hexes[std::size_t(hex_index(x, y))];
    // A stamp that differs from the epoch means the entry dates from an earlier pricer and must be
    // read again. Each kind of reading has its own stamp, so one can be filled while the others
    // stay stale.
    if (h.stack_stamp != epoch) {
        int n;
        stack_vehicles(w, x, y, h.vehicles, n);
        h.loaded = n;
        h.stack_stamp = epoch;
    }
    vehicles = h.vehicles;
    loaded = h.loaded;
}

bool step_hex_cache::zone_of_control(const World& w, int x, int y, int force, int mask)
{
    entry& h = hexes[std::size_t(hex_index(x, y))];
    // The key is the hex alone: `force` and `mask` are ignored once the entry is stamped. That
    // holds as long as one epoch serves one mover, whose enemy and sighting mask are constant.
    if (h.zoc_stamp != epoch) {
        h.zoc = is_in_zone_of_control(w, x, y, force, mask) != 0;
        h.zoc_stamp = epoch;
    }
    return h.zoc != 0;
}

int step_hex_cache::terrain(const World& w, int x, int y, bool major_crossed, bool crossed, step_mover& mv, int c,
                            int b, bool& final)
{
    entry& h = hexes[std::size_t(hex_index(x, y))];
    // One class and base cost are kept per hex; a different pair drops all four stored prices. The
    // base varies with the mover's class and the hex's congestion.
    if (h.terrain_stamp != epoch || h.terrain_class != c || h.terrain_base != b) {
        h.terrain_stamp = epoch;
        h.terrain_class = uint8_t(c);
        h.terrain_base = uint8_t(b);
        h.terrain_known = 0;
    }
    // The two crossing flags form an index from 0 to 3: a major escarpment alone gives 2, recorded
    // as bit 4 in terrain_known and terrain_final.
    const int v = (major_crossed ? 2 : 0) + (crossed ? 1 : 0);
    if (!(h.terrain_known & (1 << v))) {
        bool f;
        h.terrain_cost[v] = int16_t(terrain_cost_into(w, x, y, major_crossed, crossed, mv, c, b, f));
        h.terrain_known |= uint8_t(1 << v);
        // Replaces just this variant's bit. Stale bits from an earlier fill do no harm, since
        // terrain_known makes sure each variant is written before it is read.
        h.terrain_final = uint8_t((h.terrain_final & ~(1 << v)) | (f ? 1 << v : 0));
    }
    final = (h.terrain_final >> v) & 1;
    return h.terrain_cost[v];
}

const step_hex_cache::target_facts& step_hex_cache::target(const World& w, step_mover& mv, int x, int y, int c)
{
    // A hex off the map is never playable and has no entry.
    static const target_facts off_map{true, false, 0, 1};
    // This test has to come before hex_index, as a hex off the map has no slot in the table.
    if (!cell_at(w, x, y))
        return off_map;
    entry& h = hexes[std::size_t(hex_index(x, y))];
    target_facts& t = h.target;
    // The entry is keyed by class but not by unit, although stacking room and congestion depend on
    // the mover; it can be shared only within one epoch for one unit.
    if (h.target_stamp == epoch && h.target_class == c)
        return t;
    h.target_stamp = epoch;
    h.target_class = uint8_t(c);
    // Resets to the defaults, so that a closed or enemy result doesn't inherit flags from the last
    // fill.
    t = target_facts{};
    if (!is_hex_playable(w, x, y)) {
        t.closed = true;
        return t;
    }
    const int force = get_unit_side(mv.unit);
    const int top = get_hex_top_unit(w, x, y);
    if (top < MAX_UNITS) {
        if (top / UNITS_PER_FORCE == force) {
            int carried = 0;
            if (c == MOVEMENT_CLASS_NAVAL && is_carrier_unit(w, mv.unit))
                carried = mv.carried_air_units();
            if (count_hex_stack(w, x, y, force) + carried >= STACK_WALK_LIMIT) {
                t.closed = true;
                return t;
            }
        } else if (w.map_hexes[hex_index(x, y)].visibility & sighting_mask(force)) {
            t.enemy_known = true;
            t.enemy_price = uint8_t(c == MOVEMENT_CLASS_SEA_TRANSPORT && is_hex_deep_water(w, x, y) ? ROUTE_IMPASSABLE
                                                                                                    : ROUTE_ENEMY_HEX);
        }
    }
    int64_t vehicles;
    int loaded;
    stack(w, x, y, vehicles, loaded);
    t.congestion = uint8_t(congestion_of(vehicles, loaded, mv.own_vehicles(), mv.stacking_limit()));
    return t;
}

void step_hex_cache::begin()
{
    if (hexes.empty())
        hexes.assign(MAP_CELLS, entry{});
    // Moving the epoch on makes every stamp stale without touching the table. When the counter
    // wraps to 0, old stamps could match again, so the entries are cleared and the count resumes
    // at 1, as 0 is the stamp of an unread entry.
    if (++epoch == 0) {
        std::fill(hexes.begin(), hexes.end(), entry{});
        epoch = 1;
    }
}

step_pricer::step_pricer(const World& w, int unit, step_hex_cache& cache, bool fresh)
        : step_pricer(w, unit, w.landing_route_flag, cache, fresh)
{
}

step_pricer::step_pricer(const World& w, int unit, int landing, step_hex_cache& cache, bool fresh)
        : w_(w), mover_(w, unit, landing), cache_(cache)
{
    // An empty table forces begin() even when the caller asks to keep earlier readings, because
    // the lookups index `hexes` directly.
    if (fresh || cache_.hexes.empty())
        cache_.begin();
}

int step_pricer::cost(int x0, int y0, int x1, int y1, int check_enemy, int movement_class, int recon_strength)
{
    int prices[2];
    // Enemy surcharges are worked out only if asked for, and the index below then picks the
    // matching price.
    price_both(w_, mover_, cache_, x0, y0, x1, y1, movement_class, recon_strength, check_enemy != 0, prices);
    return prices[check_enemy ? 1 : 0];
}

void step_pricer::costs(int x0, int y0, int x1, int y1, int movement_class, int recon_strength, bool with_enemy,
                        int (&prices)[2])
{
    price_both(w_, mover_, cache_, x0, y0, x1, y1, movement_class, recon_strength, with_enemy, prices);
}

price_signature get_price_signature(const World& w, int unit, int movement_class, int recon_strength, int landing)
{
    price_signature s;
    step_mover mv(w, unit, landing);
    s.alive = mv.alive;
    // All dead units share the default signature and compare equal, which fits their prices: every
    // step is impassable.
    if (!mv.alive)
        return s;
    const unit_record& u = w.units[unit];
    s.force = get_unit_side(unit);
    s.movement_class = movement_class ? movement_class : mv.unit_class();
    s.recon = recon_strength;
    s.points_left = mv.points_left;
    s.mountain = mv.is_mtn();
    s.amphibious = mv.is_amphibious();
    s.ski = mv.is_ski();
    s.rail = is_unit_rail_class(w, unit);
    // The same three statuses that exempt a unit from the enemy surcharges in price_step and
    // price_both.
    s.attacking =
        u.status == UNIT_STATUS_ATTACK || u.status == UNIT_STATUS_LIMITED_ATTACK || u.status == UNIT_STATUS_ADVANCED;
    s.bridging = mv.bridging_strength();
    s.engineering = mv.engineering_strength();
    s.river_crossing = mv.river_crossing_strength();
    s.shock = mv.shock_advantage(s.force);
    s.cease_fire = w.cease_fire;
    s.turn_allowance = mv.allowance_at_turn_start();
    s.vehicles = mv.own_vehicles();
    s.stacking_limit = mv.stacking_limit();
    // For other classes the position stays at -1, so land units in different hexes can have equal
    // signatures. Carried aircraft matter only to a naval carrier, where they use up stacking room
    // in the target.
    if (s.movement_class == MOVEMENT_CLASS_NAVAL || s.movement_class == MOVEMENT_CLASS_SEA_TRANSPORT) {
        // An anchorage is priced by whether it is next to the mover's hex.
        s.home_x = u.x;
        s.home_y = u.y;
        s.landing = landing != 0;
        if (s.movement_class == MOVEMENT_CLASS_NAVAL && is_carrier_unit(w, unit))
            s.carried = mv.carried_air_units();
    }
    return s;
}

int get_step_cost(const World& w, int x0, int y0, int x1, int y1, int unit, int check_enemy, int movement_class,
                  int recon_strength)
{
    step_mover mv(w, unit);
    return price_step(w, mv, x0, y0, x1, y1, check_enemy, movement_class, recon_strength);
}

int get_step_cost(const World& w, int x0, int y0, int x1, int y1, int unit, int check_enemy, int movement_class,
                  int recon_strength, int landing)
{
    step_mover mv(w, unit, landing);
    return price_step(w, mv, x0, y0, x1, y1, check_enemy, movement_class, recon_strength);
}
