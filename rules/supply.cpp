/*
 * Keeps each force's table of supply points, turns it into band bits on the map hexes, and uses
 * those bits to feed units and adjust their readiness once a turn. compute_supply_reach must run
 * before unit flags are set, because supply_force copies the hex's supplied bit into
 * UNIT_FLAG_SUPPLIED and then works out gains from the same bands. recover_readiness reads that
 * flag and the unit's supply as they stand, so its result depends on the last supply phase. The
 * fills share one scratch byte per hex, which has to be clear before a new fill is collected.
 */
#include "rules/supply.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "rules/command.h"
#include "rules/reach.h"
#include "rules/transport.h"
#include "world/calendar.h"
#include "world/equipment.h"
#include "world/geometry.h"
#include "world/helpers.h"
#include "world/invariants.h"
#include "world/map.h"
#include "world/mobility.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/services.h"
#include "world/stacks.h"
#include "world/strength.h"
#include "world/unit_types.h"

namespace {

bool valid_force(int force) { return force == 0 || force == 1; }

// Distances from 1998 up come from hexes off the map and are never taken.
constexpr int FAR_DISTANCE = 1998;

}  // namespace

int is_supply_point(const World& w, int x, int y, int force)
{
    if (!valid_force(force) || !cell_at(w, x, y))
        return 0;
    // Outside game mode a match in the table is enough. In the game the force must also own the
    // hex, so a captured point stops counting while its slot stays filled.
    for (const supply_point& p : w.supply_points[force])
        if (p.x == x && p.y == y)
            return game_settings().program_mode != PROGRAM_MODE_GAME || get_hex_owner(w, x, y) == force;
    return 0;
}

int find_nearest_supply_point(const World& w, int x, int y, int force)
{
    if (!valid_force(force))
        return NO_SUPPLY_POINT;
    // Starting at the far limit makes the strict comparison reject every distance of 1998 or more,
    // so a table with only unreachable points still gives NO_SUPPLY_POINT.
    int best = NO_SUPPLY_POINT, best_distance = FAR_DISTANCE;
    for (int s = 0; s < SUPPLY_POINTS_PER_FORCE; ++s) {
        const supply_point& p = w.supply_points[force][s];
        // The map test skips unused slots, whose x is NO_LOCATION, before their owner is asked
        // for.
        if (!cell_at(w, p.x, p.y) || get_hex_owner(w, p.x, p.y) != force)
            continue;
        const int d = get_effective_distance(w, x, y, p.x, p.y);
        if (d < best_distance) {
            best = s;
            best_distance = d;
        }
    }
    return best;
}

int find_free_supply_point(const World& w, int force)
{
    if (!valid_force(force))
        return NO_SUPPLY_POINT;
    // Only x tells whether a slot is free; y may still hold an old value after toggle_supply_point
    // has removed a point.
    for (int s = 0; s < SUPPLY_POINTS_PER_FORCE; ++s)
        if (w.supply_points[force][s].x == NO_LOCATION)
            return s;
    return NO_SUPPLY_POINT;
}

void clear_supply_point(World& w, int force, int slot)
{
    if (valid_force(force) && slot >= 0 && slot < SUPPLY_POINTS_PER_FORCE)
        w.supply_points[force][slot] = {NO_LOCATION, NO_LOCATION, 0};
}

int toggle_supply_point(World& w, int x, int y, int force)
{
    if (!valid_force(force))
        return 1;
    if (is_supply_point(w, x, y, force)) {
        // The loop does not stop at the first match, so duplicates of the point go in one toggle.
        for (supply_point& p : w.supply_points[force])
            if (p.x == x && p.y == y)
                p.x = NO_LOCATION;
    } else if (const int s = find_free_supply_point(w, force); s != NO_SUPPLY_POINT) {
        w.supply_points[force][s].x = x;
        w.supply_points[force][s].y = y;
    }
    // Both notices go out even when the table was full and nothing was added.
    notify(RedrawHex{x, y, 0, 0});
    notify(RefreshStatusLines{});
    return 1;
}

int is_hex_supplied(const World& w, int x, int y, int force)
{
    // A hex that is not land answers 0 whatever its bit says; units on water get their supplied
    // flag from supply_force instead.
    if (!valid_force(force) || !is_hex_land(w, x, y))
        return 0;
    return (w.map_hexes[hex_index(x, y)].visibility & (force == 0 ? HEX_SUPPLIED_F1 : HEX_SUPPLIED_F2)) != 0;
}

// A coordination of 0 is the full one, the same value the headquarters searches below ask for.
int is_same_command(const World& w, int a, int b) { return get_command_coordination(w, a, b) == 0; }

int has_command_hq_in_hex(const World& w, int unit, int x, int y)
{
    if (!is_unit_alive(w, unit, 1))
        return 0;
    for (int v : walk_hex_stack(w, x, y))
        if (is_hq_unit(w, v) && get_command_coordination(w, v, unit) == 0)
            return 1;
    return 0;
}

int is_next_to_command_hq(const World& w, int unit)
{
    if (!is_unit_alive(w, unit, 1))
        return 0;
    const unit_record& u = w.units[unit];
    if (has_command_hq_in_hex(w, unit, u.x, u.y))
        return 1;
    for (hex_pos n : get_hex_neighbours(u.x, u.y))
        if (has_command_hq_in_hex(w, unit, n.x, n.y))
            return 1;
    return 0;
}

void find_nearest_command_hq(const World& w, int unit, int& x, int& y)
{
    // Set before any test, so a dead or off-map unit and a force without a matching headquarters
    // both leave NO_LOCATION in the two outputs.
    x = y = NO_LOCATION;
    if (!is_unit_alive(w, unit, 1))
        return;
    const unit_record& u = w.units[unit];
    const int first = first_unit_of_force(unit / UNITS_PER_FORCE);
    int best_distance = FAR_DISTANCE;
    for (int v = first; v < first + UNITS_PER_FORCE; ++v) {
        if (!is_unit_alive(w, v, 1) || !is_hq_unit(w, v) || get_command_coordination(w, v, unit) != 0)
            continue;
        const int d = get_effective_distance(w, u.x, u.y, w.units[v].x, w.units[v].y);
        // Strictly less keeps the first headquarters found at a given distance, and the scan runs
        // upwards by unit index.
        if (d < best_distance) {
            best_distance = d;
            x = w.units[v].x;
            y = w.units[v].y;
        }
    }
}

// ---------------------------------------------------------------------------
// Supply arithmetic
// ---------------------------------------------------------------------------
int get_transport_supply_bonus(const World& w, int force)
{
    if (!valid_force(force))
        return 0;
    // The first operand is widened so that the whole sum is made in 64 bits.
    int64_t t = int64_t(w.rail_transport[force].available) + w.air_transport[force].available +
                w.sea_transport[force].available;
    int64_t n = 0;
    const bool human = !is_force_computer_controlled(w, force);
    const int first = first_unit_of_force(force);
    for (int u = first; u < first + UNITS_PER_FORCE; ++u) {
        if (!is_unit_alive(w, u, 1))
            continue;
        const unit_record& r = w.units[u];
        const bool reserve = r.status == UNIT_STATUS_TACTICAL_RESERVE || r.status == UNIT_STATUS_LOCAL_RESERVE;
        // Units that have acted lend no transport, and neither do a human player's reserves. A
        // computer-controlled force still counts its reserves.
        const bool carries = !(r.flags & UNIT_FLAG_ACTED) && !(human && reserve);
        for (const equipment_slot& s : r.equipment) {
            if (!is_equipment_type_valid(int(s.type)))
                continue;
            // Every valid item enters the divisor, whether or not its unit may carry, so idle
            // units lower the bonus.
            n += s.count;
            if (carries && (equipment_types[s.type].flags & EQUIPMENT_FLAG_TRANSPORT))
                t += s.count;
        }
    }
    // With 100 capacity left, 140 transport items and 1200 items in all, t is 240 and the bonus is
    // 240 * 15 / 1200 = 3. A force without items gets 0 instead of a division by zero.
    return n == 0 ? 0 : int(t * 15 / n);
}

namespace {

// Takes the bonus as an argument because finding it scans all the force's units, and supply_force
// needs this value once per unit. With shock 100, interdiction 10, bonus 5 and force supply 25 the
// result is (100 - 20) * (5 + 25) / 100 = 24. A loss larger than the shock makes the product
// negative, and the clamp turns that into 0.
int effective_supply_with(const World& w, int force, int interdiction, int bonus)
{
    const int64_t v = (int64_t(get_force_shock(w, force)) - get_interdiction_supply_loss(interdiction)) *
                      (int64_t(bonus) + (valid_force(force) ? w.forces[force].supply : 0)) / 100;
    return int(std::clamp<int64_t>(v, 0, 100));
}

}  // namespace

// Interdiction 10 costs 20; from 25 upwards the loss stays at 50. Doubling in 64 bits keeps a
// large argument from overflowing.
int get_interdiction_supply_loss(int interdiction) { return int(std::min<int64_t>(2 * int64_t(interdiction), 50)); }

int get_effective_supply(const World& w, int force, int interdiction)
{
    return effective_supply_with(w, force, interdiction, get_transport_supply_bonus(w, force));
}

// Two points for each half-day, so a turn of 2 half-days costs 4.
int get_supply_consumption(const World& w) { return 2 * get_half_days_per_turn(w); }

void consume_unit_supply(World& w, int unit)
{
    if (!is_unit_alive(w, unit, 1))
        return;
    unit_record& u = w.units[unit];
    // Units on water use up nothing.
    if (is_hex_water(w, u.x, u.y))
        return;
    u.supply = clamp_int(u.supply - get_supply_consumption(w), 0, UNIT_SUPPLY_MAX);
}

// ---------------------------------------------------------------------------
// Supply bands
// ---------------------------------------------------------------------------
namespace {

// Both corners are inclusive, so loops over it run with <=.
struct rect {
    int x0, y0, x1, y1;
};

// A radius of 0 or less stands for the whole map, matching the meaning the fills give it.
// Otherwise the square is cut at the map edge: x 3 with radius 5 starts at column 0 and ends at
// column 8 if the map is that wide.
rect fill_rect(const World& w, int x, int y, int radius)
{
    if (radius <= 0)
        return {0, 0, w.map_max_x, w.map_max_y};
    return {std::max(x - radius, 0), std::max(y - radius, 0), std::min(x + radius, w.map_max_x),
            std::min(y + radius, w.map_max_y)};
}

// The work map W: one flag per hex.
struct work_map {
    std::vector<uint8_t> flag = std::vector<uint8_t>(MAP_CELLS);
    void clear() { std::fill(flag.begin(), flag.end(), 0); }
};

// The loops over the map also stop at the array's size, whatever extent the world record gives.
int max_x(const World& w) { return std::min(w.map_max_x, MAP_SIZE - 1); }
int max_y(const World& w) { return std::min(w.map_max_y, MAP_SIZE - 1); }

// Marks move into W and leave the scratch bytes of the rectangle clear.
void collect_marks(World& w, const rect& r, work_map& out)
{
    for (int x = r.x0; x <= r.x1; ++x)
        for (int y = r.y0; y <= r.y1; ++y) {
            uint8_t& mark = w.map_hexes[hex_index(x, y)].scratch;
            if (mark)
                out.flag[std::size_t(hex_index(x, y))] = 1;
            mark = 0;
        }
}

// The bit is only ever added, so hexes that already have it keep it. That lets a stage widen a
// band using the band itself as its source.
void set_bit_on_work(World& w, const work_map& work, uint8_t bit)
{
    for (int x = 0; x <= max_x(w); ++x)
        for (int y = 0; y <= max_y(w); ++y)
            if (work.flag[std::size_t(hex_index(x, y))])
                w.map_hexes[hex_index(x, y)].supply_reach |= bit;
}

bool point_in_play(const World& w, const supply_point& p, int force)
{
    return cell_at(w, p.x, p.y) && get_hex_owner(w, p.x, p.y) == force;
}

// One rebuild for one force, along one of three routes that are meant to give the same bits: all
// sources at once in play, one fast fill per source in the editors, and the plain reference fills.
// W is borrowed from the caller, so its memory can outlive the rebuild.
struct band_builder {
    World& w;
    int force;
    bool reference;
    work_map& work;
    std::vector<hex_pos> sources;

    // The reference run sends no progress icons.
    void icon(int step) const
    {
        if (!reference)
            notify(ProgressIcon{force, step});
    }
    // One fill from (x, y) whose marks are added to W.
    void fill_into_work(int x, int y, int mode, int radius)
    {
        if (reference) {
            // The reference clears the whole map before each fill and leaves the last fill's marks
            // behind, which is why build clears again before band 4.
            clear_reach_marks(w);
            flood_fill_reach_reference(w, x, y, force, mode, radius);
            const rect all = fill_rect(w, x, y, 0);
            for (int hx = all.x0; hx <= all.x1; ++hx)
                for (int hy = all.y0; hy <= all.y1; ++hy)
                    if (w.map_hexes[hex_index(hx, hy)].scratch)
                        work.flag[std::size_t(hex_index(hx, hy))] = 1;
            return;
        }
        // The marks are clear outside a fill, and a fill marks only its rectangle.
        flood_fill_reach(w, x, y, force, mode, radius);
        // The rectangle has to cover everything the fill can mark; a mark left outside it would
        // leak into a later collection.
        collect_marks(w, fill_rect(w, x, y, radius), work);
    }
    // The fast fills in play; the reference and the editors fill one start at a time.
    bool in_play() const { return !reference && game_settings().program_mode == PROGRAM_MODE_GAME; }
    // The whole-map fills from the force's points in play, all at once.
    void fill_from_points(int mode, std::vector<uint8_t>& into)
    {
        sources.clear();
        // Two slots may hold the same hex. The result is a union, so dropping the second copy
        // changes nothing but the work done.
        for (const supply_point& p : w.supply_points[force])
            if (point_in_play(w, p, force) &&
                std::find(sources.begin(), sources.end(), hex_pos{p.x, p.y}) == sources.end())
                sources.push_back({p.x, p.y});
        fill_reach_from_each(w, sources, force, mode, 0, into);
    }
    // A stage over every hex: a fill from each hex with `from`, `to` set on W after.
    // In play all the fills are made at once (the scratch bytes stay clear).
    void stage(uint8_t from, uint8_t to, int mode, int radius, int first_icon)
    {
        // Without this the hexes of the stage before would also receive the new bit.
        work.clear();
        if (in_play()) {
            icon(first_icon);
            // All sources are gathered before any bit is written, so when from and to are the same
            // band the newly reached hexes do not become sources in the same stage.
            sources.clear();
            for (int x = 0; x <= max_x(w); ++x)
                for (int hy = 0; hy <= max_y(w); ++hy)
                    if (w.map_hexes[hex_index(x, hy)].supply_reach & from)
                        sources.push_back({x, hy});
            fill_reach_from_each(w, sources, force, mode, radius, work.flag);
            icon(first_icon + 1);
            set_bit_on_work(w, work, to);
            return;
        }
        for (int x = 0; x <= max_x(w); ++x)
            for (int hy = 0; hy <= max_y(w); ++hy) {
                // The first icon is sent when the sweep reaches the middle column, the second when
                // it is done.
                if (x == w.map_max_x / 2 && hy == 0)
                    icon(first_icon);
                if (w.map_hexes[hex_index(x, hy)].supply_reach & from)
                    fill_into_work(x, hy, mode, radius);
            }
        icon(first_icon + 1);
        // Written only after the sweep, for the same reason: a bit set during it would turn
        // reached hexes into new sources further on.
        set_bit_on_work(w, work, to);
    }

    // Band 1 is a rail fill from the points, widened along roads. Band 2 grows from band 1 and
    // band 3 from band 2, each within the force's supply radius, so the stages must run in this
    // order. Band 4 starts again from the points over any land without a radius. A hex in at least
    // one band is supplied.
    void build()
    {
        const uint8_t band[5] = {0, supply_band_bit(1, force), supply_band_bit(2, force), supply_band_bit(3, force),
                                 supply_band_bit(4, force)};
        const uint8_t all_bands = band[1] | band[2] | band[3] | band[4];
        const uint8_t supplied = force == 0 ? HEX_SUPPLIED_F1 : HEX_SUPPLIED_F2;
        icon(0);
        for (int x = 0; x <= max_x(w); ++x)
            for (int hy = 0; hy <= max_y(w); ++hy) {
                hex_cell& c = w.map_hexes[hex_index(x, hy)];
                // The two forces share these bytes, so only this force's bits are taken off and
                // the other's network survives.
                c.visibility &= uint8_t(~supplied);
                c.supply_reach &= uint8_t(~all_bands);
            }
        icon(1);
        // Marks left over from earlier use would be collected by the first fill whose rectangle
        // covers them. The reference needs no clear here, as it clears before each fill.
        if (!reference)
            clear_reach_marks(w);
        work.clear();
        if (in_play()) {
            fill_from_points(REACH_MODE_RAIL, work.flag);
        } else {
            for (const supply_point& p : w.supply_points[force])
                if (point_in_play(w, p, force))
                    fill_into_work(p.x, p.y, REACH_MODE_RAIL, 0);
        }
        icon(2);
        set_bit_on_work(w, work, band[1]);
        const int radius = w.supply_radius[force];
        // A radius below 1 must skip the stages instead of being passed on, since 0 means
        // unlimited to the fills. Band 1 then holds only the rail fill, and bands 2 and 3 stay
        // empty.
        if (radius < 1) {
            // These are the two icons of each of the three skipped stages, so the progress display
            // runs through the same steps.
            for (int step = 3; step <= 8; ++step)
                icon(step);
        } else {
            stage(band[1], band[1], REACH_MODE_ROADS, radius, 3);
            stage(band[1], band[2], REACH_MODE_GOOD_GROUND, radius, 5);
            stage(band[2], band[3], REACH_MODE_ANY_LAND, radius, 7);
        }
        clear_reach_marks(w);
        if (in_play()) {
            // The fills from the points one after the other, marks kept: the union.
            work.clear();
            fill_from_points(REACH_MODE_ANY_LAND, work.flag);
            set_bit_on_work(w, work, band[4]);
        } else {
            // These fills are not collected one by one. Their marks pile up in the scratch bytes,
            // and the sweep below reads the union.
            for (const supply_point& p : w.supply_points[force])
                if (point_in_play(w, p, force)) {
                    if (reference)
                        flood_fill_reach_reference(w, p.x, p.y, force, REACH_MODE_ANY_LAND, 0);
                    else
                        flood_fill_reach(w, p.x, p.y, force, REACH_MODE_ANY_LAND, 0);
                }
            for (int x = 0; x <= max_x(w); ++x)
                for (int hy = 0; hy <= max_y(w); ++hy) {
                    hex_cell& c = w.map_hexes[hex_index(x, hy)];
                    if (c.scratch)
                        c.supply_reach |= band[4];
                }
        }
        icon(9);
        for (int x = 0; x <= max_x(w); ++x)
            for (int hy = 0; hy <= max_y(w); ++hy) {
                hex_cell& c = w.map_hexes[hex_index(x, hy)];
                if (c.supply_reach & all_bands)
                    c.visibility |= supplied;
            }
        icon(10);
        // Leaves the scratch bytes clear for the next fill.
        clear_reach_marks(w);
    }
};

}  // namespace

void compute_supply_reach(World& w, int force)
{
    if (!valid_force(force))
        return;
    // Kept per thread so that a map-sized buffer is not allocated on each call. Old contents do no
    // harm because build clears it before use.
    static thread_local work_map work;
    band_builder{w, force, false, work, {}}.build();
}

void compute_supply_reach_reference(World& w, int force)
{
    if (!valid_force(force))
        return;
    work_map work;
    band_builder{w, force, true, work, {}}.build();
}

// ---------------------------------------------------------------------------
// The supply phase and the readiness step
// ---------------------------------------------------------------------------
namespace {

// Integer division drops the fraction at each use, so repeated cuts round down each time: 20
// becomes 13, then 8.
int64_t two_thirds(int64_t g) { return g * 2 / 3; }

// The same test as is_next_to_command_hq, but with the formations collected beforehand and passed
// in. It does not check the unit, which must be alive and on the map.
bool next_to_command_hq(const World& w, int unit, const unit_formations& formations)
{
    const unit_record& u = w.units[unit];
    auto in_hex = [&](int x, int y) {
        for (int v : walk_hex_stack(w, x, y))
            if (is_hq_unit(w, v) && get_command_coordination_in(w, v, unit, formations[v], formations[unit]) == 0)
                return true;
        return false;
    };
    if (in_hex(u.x, u.y))
        return true;
    for (hex_pos n : get_hex_neighbours(u.x, u.y))
        if (in_hex(n.x, n.y))
            return true;
    return false;
}

bool poor_ground(const World& w, int x, int y)
{
    return is_hex_marsh(w, x, y) || is_hex_muddy(w, x, y) || is_hex_snowy(w, x, y) || is_hex_flooded_marsh(w, x, y) ||
           is_hex_mountains(w, x, y);
}

// Gives the points one unit gains, always 1 to 50. The unit must be alive and on the map, since
// its position indexes the hexes directly. In supply the base is formation supply times effective
// supply as a percentage; out of supply it is the force's air supply. The cuts that follow each
// round down, so their order can change the result by a point.
int supply_gain(const World& w, int u, int64_t air, int bonus, const unit_formations& formations)
{
    const unit_record& r = w.units[u];
    const int f = u / UNITS_PER_FORCE;
    const uint8_t band1 = supply_band_bit(1, f), band2 = supply_band_bit(2, f), band3 = supply_band_bit(3, f);
    const hex_cell& c = w.map_hexes[hex_index(r.x, r.y)];
    const int e = effective_supply_with(w, f, c.interdiction, bonus);
    const int n = formations[u];
    // A unit without a formation has nothing to draw on, so in supply it ends at the minimum gain
    // of 1.
    const int64_t s = n == NO_FORMATION ? 0 : w.formations[f][n].supply;
    const bool ground = is_ground_unit(w, u);
    const bool in_supply = (r.flags & UNIT_FLAG_SUPPLIED) != 0;
    bool low_band = false;
    int64_t g;
    if (in_supply) {
        // Only ground units lose by distance. With s 80 and e 50, band 1 gives 40, band 2 gives
        // 30, band 3 gives 20 and anything further gives 10. A hex can carry several bands, so the
        // best one is tested first.
        if (ground && !(c.supply_reach & band1)) {
            if (c.supply_reach & band2) {
                g = s * e * 3 / 400;
            } else {
                low_band = true;
                g = (c.supply_reach & band3) ? s * e / 200 : s * e / 400;
            }
        } else {
            g = s * e / 100;
        }
        // A ground unit with no cooperating headquarters in its own or a neighbouring hex keeps
        // two thirds.
        if (ground && !next_to_command_hq(w, u, formations))
            g = two_thirds(g);
    } else {
        const int p = get_hex_precipitation(w, r.x, r.y);
        // An air supply of 30 gives 20 at precipitation 1, 15 at 2, and the full 30 otherwise.
        g = p == 1 ? two_thirds(air) : p == 2 ? air / 2 : air;
        // Airborne and special forces units take the whole air share; others get half.
        if (!is_airborne_unit(w, u) && !is_special_forces_unit(w, u))
            g /= 2;
    }
    if (ground) {
        // Bad terrain matters only to units that are cut off or supplied from beyond band 2.
        if ((!in_supply || low_band) && poor_ground(w, r.x, r.y))
            g = two_thirds(g);
        if (is_pm_turn(w, w.current_turn()))
            g = two_thirds(g);
    }
    if (r.flags & UNIT_FLAG_ACTED)
        g = two_thirds(g);
    // A handicap of 0 leaves the gain as it is; 5 turns 12 into 12 * 15 / 10 = 18.
    if (is_force_computer_controlled(w, f))
        g = g * (int64_t(w.po_handicap) + 10) / 10;
    return int(std::clamp<int64_t>(g, 1, 50));
}

void supply_force(World& w, int f, const unit_formations& formations)
{
    notify(PreparingTurnText{f, "Checking supplies: " + std::string(field_text(w.forces[f].name))});
    // Has to come first: the loop below reads the supplied bits this call writes.
    compute_supply_reach(w, f);
    const uint8_t supplied_bit = f == 0 ? HEX_SUPPLIED_F1 : HEX_SUPPLIED_F2;
    const int first = first_unit_of_force(f);
    int64_t cut_off = 0;
    for (int u = first; u < first + UNITS_PER_FORCE; ++u) {
        if (!is_unit_alive(w, u, 1))
            continue;
        unit_record& r = w.units[u];
        // Water hexes count as supplied without any band.
        if ((w.map_hexes[hex_index(r.x, r.y)].visibility & supplied_bit) || is_hex_shallow_water(w, r.x, r.y) ||
            is_hex_deep_water(w, r.x, r.y)) {
            r.flags |= UNIT_FLAG_SUPPLIED;
        } else {
            r.flags &= ~UNIT_FLAG_SUPPLIED;
            // Each unit's half is rounded down, so a unit of one item adds nothing.
            cut_off += get_unit_item_count(w, u) / 2;
        }
    }
    const int half_days = get_half_days_per_turn(w);
    int air = 0;
    // With nobody cut off there is nothing to share and no divisor. The air supply stays 0.
    if (cut_off != 0) {
        // With 60 air capacity, 2 half-days and a cut-off total of 400 the share is 60 * 104 / 400
        // = 15. It is then held to the force's own supply and to 33, whichever is lower.
        const int64_t a = int64_t(w.air_transport[f].available) * (2 * half_days + 100) / cut_off;
        air = clamp_int(int(std::clamp<int64_t>(a, 0, 100)), 0, std::min(w.forces[f].supply, 33));
    }
    // Nothing the bonus reads changes while the gains are given.
    const int bonus = get_transport_supply_bonus(w, f);
    for (int u = first; u < first + UNITS_PER_FORCE; ++u) {
        if (!is_unit_alive(w, u, 1))
            continue;
        unit_record& r = w.units[u];
        // Before the first turn the flags and bands are set but no supply is used or given.
        if (w.current_turn() < 1)
            continue;
        // Only cut-off units pay for the turn, and they pay before the gain is added. A unit worn
        // down to 0 is therefore back at 1 or more afterwards.
        if (!(r.flags & UNIT_FLAG_SUPPLIED))
            consume_unit_supply(w, u);
        const int g = supply_gain(w, u, air, bonus, formations);
        // Only a ground unit that has not acted may fill up to UNIT_SUPPLY_MAX. For the rest the
        // limit is 100, and a larger stock is cut back to it.
        r.supply = clamp_int(r.supply + g, 1,
                             (r.flags & UNIT_FLAG_ACTED) ? 100
                             : is_ground_unit(w, u)      ? UNIT_SUPPLY_MAX
                                                         : 100);
    }
}

}  // namespace

int get_unit_supply_gain(const World& w, int unit, int air_supply)
{
    if (!is_unit_alive(w, unit, 1))
        return 0;
    static thread_local unit_formations formations;
    // Collected again on each call, since the units may have changed formation since the last one.
    collect_unit_formations(w, formations);
    return supply_gain(w, unit, air_supply, get_transport_supply_bonus(w, unit / UNITS_PER_FORCE), formations);
}

void process_turn_supply(World& w)
{
    notify(PreparingTurnBox{});
    static thread_local unit_formations formations;
    // One collection serves both forces, as the supply phase does not move units between
    // formations.
    collect_unit_formations(w, formations);
    for (int f = 0; f < FORCE_COUNT; ++f)
        supply_force(w, f, formations);
}

void recover_readiness(World& w)
{
    if (w.current_turn() < 1)
        return;
    const int minimum = game_settings().MINIMUM_READINESS;
    for (int u = 0; u < MAX_UNITS; ++u) {
        if (!is_unit_alive(w, u, 1))
            continue;
        unit_record& r = w.units[u];
        const bool supplied = (r.flags & UNIT_FLAG_SUPPLIED) != 0;
        // The base rate is cut to two thirds for a unit that has acted and halved for one out of
        // supply, and both cuts can apply. A rate of 12 becomes 8, then 4.
        int64_t rate = get_turn_recovery(w, 1);
        if (r.flags & UNIT_FLAG_ACTED)
            rate = two_thirds(rate);
        if (!supplied)
            rate /= 2;
        // The clamp keeps an extreme handicap from overflowing the conversion to int and the
        // addition below.
        if (is_force_computer_controlled(w, u / UNITS_PER_FORCE))
            rate = std::clamp<int64_t>(rate * (int64_t(w.po_handicap) + 10) / 10, INT32_MIN / 2, INT32_MAX / 2);
        // Readiness is capped by supply, so it can fall here: 60 with a supply of 40 drops to 40.
        // The ceiling is raised to the minimum when supply is lower, which also keeps the two
        // bounds in order.
        r.readiness = clamp_int(r.readiness + int(rate), minimum, std::max(minimum, std::min(r.supply, 100)));
        if (supplied || !is_ground_unit(w, u))
            continue;
        // The percentage of equipment a cut-off ground unit loses. At minimum readiness,
        // proficiency 50 and supply 20 give 100 - 50 - 20 = 30. Above it the mean of supply and
        // readiness takes the place of supply.
        const int k = r.readiness <= minimum ? 100 - r.proficiency - r.supply
                                             : 100 - (r.supply + r.readiness) / 2 - r.proficiency;
        if (k <= 0)
            continue;
        for (equipment_slot& slot : r.equipment) {
            const int64_t n = slot.count;
            int64_t loss = n * k / 100;
            // The chance of shifting the loss by an item grows with the count and is certain above
            // 100. Small losses that round to 0 can thus still happen.
            if (random_in_range(1, 100) < n)
                loss += random_in_range(0, 2) - 1;
            // At most half of a slot goes in one turn, so a single remaining item is never lost
            // here. Ten items at 30 percent lose about 3 and no more than 5.
            slot.count = uint32_t(n - std::clamp<int64_t>(loss, 0, n / 2));
        }
    }
}
