/*
 * Adds up a unit's equipment slots into a strength figure for a chosen kind and context, then
 * scales it by terrain, shock and the unit's condition. The ratings, the air role tests, the
 * engineering roll and the map-wide maximum all rest on that one calculation. Ratings divide by
 * the scale stored in the world, which is worked out from the strongest live unit when it is
 * missing and then kept until it is updated again. A separate part turns unit icons toward enemy
 * land: it finds the nearest distance first, weighs the hexes there, and writes a single facing
 * bit. Ties and the engineering roll consume random numbers, so the order of visits affects
 * results.
 */
#include "world/strength.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "world/calendar.h"
#include "world/equipment.h"
#include "world/geometry.h"
#include "world/hex_weather.h"
#include "world/map.h"
#include "world/oob.h"
#include "world/ownership.h"
#include "world/services.h"
#include "world/stacks.h"
#include "world/unit_types.h"

// Rows 0 to 4 follow strength_kind, but row 5 is the attack text while kind 5 is bombard, so a
// kind cannot index the table beyond 4. The longest text has 24 characters and fills its row
// together with the terminator.
const char strength_names[6][25] = {
    "Anti Armor Strength", "Anti Personnel Strength", "Anti Air Strength (High)",
    "Anti Air Strength",   "Defense Strength",        "Attack Strength",
};

namespace {

// Takes 128 bits so that callers can multiply first and clamp last: 5000000000 comes back as
// 2147483647 instead of wrapping.
int saturate(__int128 v)
{
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int(v);
}

// Multipliers in tenths, so 10 changes nothing and 15 means one and a half times. `a` scales
// anti-armour and `p` anti-personnel values; `dm`, `ds` and `dt` scale the defence of motorized,
// slow and transport-needing items.
struct multipliers {
    int64_t a = 10, p = 10, dm = 10, ds = 10, dt = 10;
};

// Terrain and deployment of a defending unit.
multipliers defending_multipliers(const World& w, const unit_record& u)
{
    // Bonuses do not add up. Below the anti-armour chain, each later test overwrites with a larger
    // value, so the strongest match wins and the tests must stay in rising order. An entrenched
    // unit in forest gets a, p and dm 15, ds 30 (forest alone gives 20) and dt 20.
    multipliers m;
    const int x = u.x, y = u.y;
    const uint32_t st = u.status;
    const bool s3 = st == UNIT_STATUS_DEFENDING, s4 = st == UNIT_STATUS_ENTRENCHED, s5 = st == UNIT_STATUS_FORTIFIED;
    const bool fortified = has_hex_fortified_line(w, x, y), dense = is_hex_dense_urban(w, x, y),
               urban = is_hex_urban(w, x, y), bocage = is_hex_bocage(w, x, y), marsh = is_hex_marsh(w, x, y),
               forest = is_hex_forest(w, x, y), hills = is_hex_hills(w, x, y), wadi = has_hex_wadi(w, x, y),
               dunes = is_hex_dunes(w, x, y), badlands = is_hex_badlands(w, x, y);
    // This chain runs the other way, from the largest value down, and stops at the first match; a
    // fortified line therefore hides dense urban terrain.
    if (fortified)
        m.a = 50;
    else if (dense)
        m.a = 30;
    else if (urban || bocage || marsh)
        m.a = 20;
    else if (s3 || s4 || s5)
        m.a = 15;

    if (s3 || s4 || bocage)
        m.p = 15;
    if (fortified || s5)
        m.p = 30;

    if (s4 || dense)
        m.dm = 15;
    if (s5 || fortified)
        m.dm = 30;

    if (s3 || forest || hills || wadi)
        m.ds = 20;
    if (s4 || urban || dunes || bocage)
        m.ds = 30;
    if (dense || badlands)
        m.ds = 40;
    if (s5 || fortified)
        m.ds = 80;

    if (s3 || forest || hills || urban || wadi || bocage)
        m.dt = 15;
    if (s4 || dense || dunes)
        m.dt = 20;
    if (badlands)
        m.dt = 30;
    if (s5 || fortified)
        m.dt = 60;
    return m;
}

bool on_open_water(const World& w, int x, int y)
{
    // Two frost tests apply: one for rivers and canals, another for shallow water, super rivers
    // and major canals. Deep water counts as open whatever the frost.
    if ((has_hex_river(w, x, y) || has_hex_canal(w, x, y)) && !is_hex_river_or_canal_frozen(w, x, y))
        return true;
    if (is_hex_deep_water(w, x, y))
        return true;
    return (is_hex_shallow_water(w, x, y) || has_hex_super_river(w, x, y) || has_hex_major_canal(w, x, y)) &&
           !is_hex_wide_water_frozen(w, x, y);
}

bool is_aircraft(uint32_t f) { return f & EQUIPMENT_FLAGS_AIRCRAFT; }

}  // namespace

int is_force_computer_controlled(const World& w, int force)
{
    if (game_settings().program_mode != PROGRAM_MODE_GAME)
        return 0;
    // Has to come before the comparison below, because COMPUTER_BOTH stands for both forces and
    // not for a force number.
    if (w.computer_player == COMPUTER_BOTH)
        return 1;
    return force == w.computer_player;
}

// Works in three steps: settle kind and context, sum the equipment slots, then scale the sum. A
// min_range of 1 or less turns the range filter off. A dead unit gives 0.
int get_unit_strength(const World& w, int unit, int kind, int context, int min_range)
{
    if (!is_unit_alive(w, unit, 0))
        return 0;
    const unit_record& u = w.units[unit];
    const int force = unit / UNITS_PER_FORCE;
    if (kind < 0 || kind > STRENGTH_ATTACK)
        kind = STRENGTH_ATTACK;
    const bool raw = context == STRENGTH_CONTEXT_RAW;
    multipliers m;
    if (!raw) {
        // Off the map there is no hex to read terrain from, so every context but raw falls back to
        // plain.
        if (!is_on_map(w, u.x, u.y))
            context = STRENGTH_CONTEXT_PLAIN;
        if (context >= STRENGTH_CONTEXT_AIR && context <= STRENGTH_CONTEXT_NAVAL_HEAVY && !is_air_unit(w, unit))
            context = STRENGTH_CONTEXT_PLAIN;
        if (context == STRENGTH_CONTEXT_DEFENDING) {
            m = defending_multipliers(w, u);
        } else if (context == STRENGTH_CONTEXT_FROM_WATER) {
            if (on_open_water(w, u.x, u.y))
                m.a = m.p = m.dm = m.ds = 7;
            // Besides anti-armour, only anti-personnel is counted from water: a request for
            // defence or bombard strength is answered with the anti-personnel figure, even when
            // the hex itself is not open water.
            if (kind != STRENGTH_ANTI_ARMOR)
                kind = STRENGTH_ANTI_PERSONNEL;
        }
    }
    bool anti_ship = false;
    if (context >= STRENGTH_CONTEXT_NAVAL && context <= STRENGTH_CONTEXT_NAVAL_HEAVY) {
        // The naval contexts lie exactly three above their air counterparts (8 to 5, 9 to 6, 10 to
        // 7), so the air rules below serve both. Renumbering the enum would break this; anti_ship
        // remembers the difference.
        context -= 3;
        anti_ship = true;
    }
    const bool air_context = context >= STRENGTH_CONTEXT_AIR && context <= STRENGTH_CONTEXT_AIR_HEAVY;
    const bool pm_turn = air_context && is_pm_turn(w, w.calendar.current_turn);
    const bool chemicals = w.chemicals_allowed[force] != 0;
    // Covers kinds 0 to 5, fighter and attack. Recon, engineering, rail repair, river crossing and
    // bridging ignore min_range.
    const bool range_filtered = kind <= STRENGTH_BOMBARD || kind == STRENGTH_FIGHTER || kind == STRENGTH_ATTACK;

    // Item counts are 32-bit and values per item up to 10^5: the sum needs 64 bits.
    int64_t sum = 0;
    for (const equipment_slot& s : u.equipment) {
        // Must precede the table lookup, since the slot's type is used directly as an index.
        if (!is_equipment_type_valid(int(s.type)))
            continue;
        const equipment_type& e = equipment_types[s.type];
        const uint32_t f = e.flags;
        const int64_t n = s.count;
        // Percentage of the value that counts in an air context; -1 means no scaling at all. An
        // item without the night flag on a heavy mission in a PM turn gets 33 / 3 = 11 percent.
        int64_t eff = -1;
        if (air_context) {
            const bool night = f & EQUIPMENT_FLAG_NIGHT;
            eff = context == STRENGTH_CONTEXT_AIR         ? 100
                  : context == STRENGTH_CONTEXT_AIR_LIGHT ? (night ? 100 : 66)
                                                          : (night ? 66 : 33);
            if (pm_turn && !night)
                eff /= 3;
        }
        auto with_eff = [eff](int64_t v) { return eff < 0 ? v : v * eff / 100; };
        // Ten points per item, whatever its kind or range. The later scaling still applies: with
        // shock, readiness, proficiency and supply all at 100, five items give 50.
        if (context == STRENGTH_CONTEXT_ITEM_COUNT) {
            sum += n * 10;
            continue;
        }
        if (range_filtered && min_range > 1 && get_equipment_range_hexes(w, int(s.type)) < min_range)
            continue;
        int64_t v = 0;
        switch (kind) {
        case STRENGTH_ANTI_ARMOR: v = with_eff(e.anti_armor * n * m.a / 10); break;
        case STRENGTH_ANTI_PERSONNEL:
            v = e.anti_personnel * n;
            if (!raw) {
                // Adds one and a half times the value on top, so chemicals turn 100 into 250. Raw
                // strength leaves out both this and the terrain multiplier.
                if (chemicals && (f & EQUIPMENT_FLAG_RANGE))
                    v = v + v * 15 / 10;
                v = with_eff(v * m.p / 10);
            }
            break;
        case STRENGTH_HIGH_AA:
        case STRENGTH_FIGHTER:
            if (kind == STRENGTH_FIGHTER && !(f & EQUIPMENT_FLAG_ACTIVE))
                break;
            // Aircraft count toward both high and low anti-air. Other items count toward one only,
            // decided by the high anti-air flag.
            v = with_eff(is_aircraft(f) || (f & EQUIPMENT_FLAG_HIGH_AA) ? e.anti_air * n : 0);
            break;
        case STRENGTH_LOW_AA: v = with_eff((f & EQUIPMENT_FLAG_HIGH_AA) && !is_aircraft(f) ? 0 : e.anti_air * n); break;
        case STRENGTH_DEFENSE:
            v = e.defense * n;
            // The first matching flag decides, so a motorized item that is also slow uses `dm`
            // only. A defending aircraft with none of these flags gets a flat 30 per item in place
            // of its own defence value.
            if (f & EQUIPMENT_FLAGS_MOTORIZED)
                v = v * m.dm / 10;
            else if (f & EQUIPMENT_FLAG_SLOW)
                v = v * m.ds / 10;
            else if (f & EQUIPMENT_FLAG_NEEDS_TRANSPORT)
                v = v * m.dt / 10;
            else if (context == STRENGTH_CONTEXT_DEFENDING && is_aircraft(f))
                v = n * 30;
            break;
        case STRENGTH_BOMBARD:
            if (!(f & EQUIPMENT_FLAG_RANGE))
                break;
            v = e.anti_personnel * n;
            // Against ships, anti-shipping items keep their value, or get 10 per item when it is
            // zero; high aircraft keep a tenth and the rest a third. A value of 30 becomes 30, 3
            // or 10. Chemicals play no part here.
            if (anti_ship) {
                if (f & EQUIPMENT_FLAG_ANTI_SHIPPING)
                    v = v != 0 ? v : n * 10;
                else if (f & EQUIPMENT_FLAG_AIRCRAFT_HIGH)
                    v = v / 10;
                else
                    v = v / 3;
            } else if (chemicals) {
                v = v + v * 15 / 10;
            }
            v = with_eff(v);
            break;
        case STRENGTH_RECON:
            // Active items without the recon flag still add a little. The motorized ones count
            // half, rounded down per slot, so a single one adds nothing.
            if (f & EQUIPMENT_FLAG_RECON)
                v = f & EQUIPMENT_FLAGS_MOTORIZED ? n * 18 : n * 9;
            else if (f & EQUIPMENT_FLAG_ACTIVE)
                v = f & EQUIPMENT_FLAGS_MOTORIZED ? n / 2 : n;
            break;
        case STRENGTH_ENGINEERING: v = f & EQUIPMENT_FLAG_ENGINEER ? n * 18 : 0; break;
        case STRENGTH_RAIL_REPAIR: v = f & EQUIPMENT_FLAG_RAIL_REPAIR ? n * 18 : 0; break;
        case STRENGTH_RIVER_CROSSING:
            // The parts add up: an item that is both engineer and bridging counts 27.
            if (f & EQUIPMENT_FLAG_ENGINEER)
                v += n * 9;
            if (f & EQUIPMENT_FLAG_BRIDGING)
                v += n * 18;
            if ((f & EQUIPMENT_FLAG_TRANSPORT) && (f & EQUIPMENT_FLAG_AMPHIBIOUS))
                v += n * 9;
            break;
        case STRENGTH_BRIDGING: v = f & EQUIPMENT_FLAG_BRIDGING ? n * 18 : 0; break;
        default:
            // Attack is the plain sum of both values, with no terrain multiplier and no air
            // percentage. With chemicals the anti-personnel part of ranged items counts one and a
            // half times.
            v = e.anti_armor * n;
            v += chemicals && (f & EQUIPMENT_FLAG_RANGE) ? e.anti_personnel * n * 15 / 10 : e.anti_personnel * n;
            break;
        }
        sum += v;
    }

    // These kinds are divided by the hex size in kilometres, so a sum of 180 on 10 km hexes gives
    // 18. A handicap of 5 first raises a computer force's sum to 15 tenths.
    if (kind == STRENGTH_RECON || kind == STRENGTH_ENGINEERING || kind == STRENGTH_RAIL_REPAIR ||
        kind == STRENGTH_RIVER_CROSSING || kind == STRENGTH_BRIDGING) {
        if (kind == STRENGTH_RECON && is_special_forces_unit(w, unit))
            sum *= 2;
        // The handicap is read raw from saved games: scale in 128 bits.
        __int128 scaled = sum;
        if (is_force_computer_controlled(w, force))
            scaled = (__int128(w.po_handicap) + 10) * sum / 10;
        const double per_km = double(static_cast<float>(scaled)) / hexes_to_km(w, 1);
        // Converting a double beyond the 64-bit range to an integer is undefined, so the limits
        // are tested before the cast.
        sum = per_km >= 9.0e18 ? int64_t(9.0e18) : per_km <= -9.0e18 ? int64_t(-9.0e18) : int64_t(per_km);
    }
    // Raw strength leaves here, before rail transport, shock and condition can lower it.
    if (raw)
        return saturate(sum);
    if (u.status == UNIT_STATUS_RAIL_TRANSPORT)
        sum /= 4;
    const int64_t shock = is_air_unit(w, unit) ? get_force_air_shock(w, force) : get_force_shock(w, force);
    // Proficiency counts double, so a perfect unit has 400 and the divisor 40000 is neutral at
    // shock 100. With readiness 80, proficiency 70 and supply 50 the condition is 270, and a sum
    // of 200 becomes 135.
    const int64_t condition = int64_t(u.readiness) + 2 * int64_t(u.proficiency) + int64_t(u.supply);
    return saturate(__int128(shock) * condition * sum / 40000);
}

int get_unit_rating(World& w, int unit, int kind)
{
    if (!is_unit_alive(w, unit, 0))
        return 0;
    // A scale below 1 means it has not been worked out yet. Doing so walks all units, which is why
    // the result is stored in the world.
    if (w.strength_display_scale < 1)
        update_strength_scale(w);
    const int64_t scale = std::max(w.strength_display_scale, 1);
    const int k = clamp_int(kind, 0, 12);
    const int64_t s = get_unit_strength(w, unit, k, 0, 0);
    const int64_t floor = s > 0 ? 1 : 0;
    // Recon, engineering, rail repair, river crossing and bridging are shown unscaled. The others
    // are divided by the scale and raised by one: strength 25 at scale 10 gives 35 / 10 = 3.
    if (k == 6 || k == 7 || k == 8 || k == 10 || k == 11)
        return int(std::clamp<int64_t>(s, floor, 99));
    return int(std::clamp<int64_t>((s + scale) / scale, floor, 99));
}

// Tests the final strength, not just the equipment: a bombard sum of 3 at shock 100 and condition
// 100 rounds down to 0, and the unit cannot bomb.
int can_air_unit_bomb(const World& w, int unit)
{
    return is_air_unit(w, unit) && get_unit_strength(w, unit, STRENGTH_BOMBARD, 0, 1) != 0;
}

int has_air_unit_aa_strength(const World& w, int unit)
{
    return is_air_unit(w, unit) && get_unit_strength(w, unit, STRENGTH_HIGH_AA, 0, 1) != 0;
}

int is_fighter_air_unit(const World& w, int unit)
{
    return is_air_unit(w, unit) && get_unit_strength(w, unit, STRENGTH_FIGHTER, 0, 1) != 0;
}

int has_air_unit_mission_strength(const World& w, int unit)
{
    return is_air_unit(w, unit) && (get_unit_strength(w, unit, STRENGTH_HIGH_AA, 0, 1) != 0 ||
                                    get_unit_strength(w, unit, STRENGTH_BOMBARD, 0, 1) != 0 ||
                                    get_unit_strength(w, unit, STRENGTH_FIGHTER, 0, 1) != 0);
}

int passes_engineering_roll(const World& w, int unit)
{
    const int s = get_unit_strength(w, unit, STRENGTH_ENGINEERING, 0, 0);
    // The comparison is strict, so strength 1 fails even on a roll of 1, and strength 50 passes on
    // 1 to 49. The number is drawn even at strength 0.
    return s > random_in_range(1, 100);
}

int get_force_shock(const World& w, int force)
{
    if (game_settings().program_mode != PROGRAM_MODE_GAME || (force != 0 && force != 1))
        return 100;
    return w.shock[force];
}

int get_force_air_shock(const World& w, int force)
{
    if (game_settings().program_mode != PROGRAM_MODE_GAME || (force != 0 && force != 1))
        return 100;
    return w.air_shock[force];
}

int get_shock_advantage(const World& w, int force)
{
    if (game_settings().program_mode != PROGRAM_MODE_GAME)
        return 0;
    // The two forces get opposite values: shock 120 against 100 gives 20 and -20. For a force
    // outside 0..1 both terms are 100 and the result is 0.
    return get_force_shock(w, force) - get_force_shock(w, 1 - force);
}

int get_air_shock_advantage(const World& w, int force)
{
    if (game_settings().program_mode != PROGRAM_MODE_GAME)
        return 0;
    return get_force_air_shock(w, force) - get_force_air_shock(w, 1 - force);
}

// Computes three strengths for every live unit, on or off the map, so it is costly to call often.
int get_max_unit_strength(const World& w)
{
    int best = 0;
    for (int u = 0; u < MAX_UNITS; ++u) {
        if (!is_unit_alive(w, u, 0))
            continue;
        for (int kind : {STRENGTH_ANTI_ARMOR, STRENGTH_ANTI_PERSONNEL, STRENGTH_DEFENSE})
            best = std::max(best, get_unit_strength(w, u, kind, 0, 0));
    }
    return best;
}

void update_strength_scale(World& w)
{
    const int best = get_max_unit_strength(w);
    // Puts the strongest unit near 31 in the ratings: a maximum of 600 gives scale 20, and 620 /
    // 20 = 31.
    w.strength_display_scale = best < 31 ? 1 : best / 30;
}

namespace {

struct hex_xy {
    int x, y;
};

bool is_facing_candidate(const World& w, int x, int y, int enemy)
{
    return is_hex_land(w, x, y) && get_hex_owner(w, x, y) == enemy;
}

// The enemy-owned land hex the unit should face, or false when none lies within the radius.
// Candidates at the nearest distance are weighed in scan order (columns, then rows);
// ties are settled by a draw each. `listed`, when given, holds every candidate hex of
// the map in scan order.
bool find_facing_target(const World& w, int unit, int whole_map, const std::vector<hex_xy>* listed, int& tx, int& ty)
{
    const unit_record& u = w.units[unit];
    const int enemy = 1 - unit / UNITS_PER_FORCE;
    const int radius = whole_map ? std::max(w.map_max_x, w.map_max_y) : 6;
    // A hex at effective distance d lies within d columns and d rows of the unit: the
    // nearest ring is found first, then its candidates are visited in the order the
    // ring search visits them.
    int nearest = radius + 1;
    auto consider = [&](int x, int y) {
        if (!is_facing_candidate(w, x, y, enemy))
            return;
        const int d = get_effective_distance(w, u.x, u.y, x, y);
        // A distance of 0 would be the unit's own hex, which gives no direction to face.
        if (d >= 1 && d < nearest)
            nearest = d;
    };
    if (listed) {
        for (const hex_xy& h : *listed)
            if (std::abs(h.x - u.x) <= radius && std::abs(h.y - u.y) <= radius)
                consider(h.x, h.y);
    } else {
        // Square rings outward; no hex beyond ring r can be nearer than r.
        for (int r = 1; r <= radius && r < nearest; ++r)
            for (int x = u.x - r; x <= u.x + r; ++x) {
                // Edge columns are walked in full, inner ones only at their top and bottom hex.
                // Ring 2 visits two columns of 5 and three of 2, 16 hexes in all.
                const bool edge_column = x == u.x - r || x == u.x + r;
                for (int y = u.y - r; y <= u.y + r; y += edge_column ? 1 : 2 * r)
                    consider(x, y);
            }
    }
    if (nearest > radius)
        return false;
    int best_weight = 0;
    bool found = false;
    auto weigh = [&](int x, int y) {
        if (std::abs(x - u.x) > nearest || std::abs(y - u.y) > nearest || !is_facing_candidate(w, x, y, enemy) ||
            get_effective_distance(w, u.x, u.y, x, y) != nearest)
            return;
        // An observed hex weighs its enemy units plus one. An unobserved hex weighs 2 whatever
        // stands there, so the facing does not give away a hidden stack.
        const int weight =
            whole_map || is_hex_observed_by(w, x, y, 1 - enemy) ? count_hex_stack(w, x, y, enemy) + 1 : 2;
        // The first candidate wins without a draw. Each later tie replaces the holder half the
        // time, so three equal hexes have chances of 25, 25 and 50 percent. Visiting them in
        // another order would change both the result and the draws used.
        if (weight > best_weight || (weight == best_weight && random_in_range(1, 100) <= 50)) {
            best_weight = weight;
            tx = x;
            ty = y;
            found = true;
        }
    };
    if (listed) {
        for (const hex_xy& h : *listed)
            weigh(h.x, h.y);
    } else {
        for (int x = std::max(0, u.x - nearest); x <= std::min(w.map_max_x, u.x + nearest); ++x)
            for (int y = std::max(0, u.y - nearest); y <= std::min(w.map_max_y, u.y + nearest); ++y)
                weigh(x, y);
    }
    return found;
}

void apply_facing(World& w, int unit, int direction, int whole_map, const std::vector<hex_xy>* listed)
{
    if (!is_unit_alive(w, unit, 1))
        return;
    unit_record& u = w.units[unit];
    if (direction == 8) {
        int tx = 0, ty = 0;
        // With no target in reach the unit keeps its present facing.
        if (!find_facing_target(w, unit, whole_map, listed, tx, ty))
            return;
        direction = get_hex_direction(tx, ty, u.x, u.y);
    }
    uint32_t bit = UNIT_FLAG_FACING_NW;
    switch (direction) {
    case 0: bit = UNIT_FLAG_FACING_N; break;
    case 1: bit = UNIT_FLAG_FACING_NE; break;
    case 3: bit = UNIT_FLAG_FACING_SE; break;
    case 4: bit = UNIT_FLAG_FACING_S; break;
    case 5: bit = UNIT_FLAG_FACING_SW; break;
    default: break;
    }
    // The whole facing mask is cleared first, so that exactly one direction bit is set afterwards.
    u.flags = (u.flags & ~uint32_t(UNIT_FLAGS_FACING)) | bit;
}

}  // namespace

void set_unit_facing(World& w, int unit, int direction, int whole_map)
{
    apply_facing(w, unit, direction, whole_map, nullptr);
}

void face_all_units_to_enemy(World& w, int whole_map)
{
    // Each force's candidate hexes, listed once in scan order. Where they are many the
    // ring search finds a near one sooner than a walk of the list.
    std::vector<hex_xy> candidates[FORCE_COUNT];
    for (int x = 0; x <= w.map_max_x; ++x)
        for (int y = 0; y <= w.map_max_y; ++y)
            if (is_hex_land(w, x, y))
                candidates[get_hex_owner(w, x, y) ? 1 : 0].push_back({x, y});
    constexpr std::size_t LIST_LIMIT = 4000;
    for (int unit = 0; unit < MAX_UNITS; ++unit) {
        const std::vector<hex_xy>& listed = candidates[1 - unit / UNITS_PER_FORCE];
        // The limit affects speed only: list and ring search visit the equally near hexes in the
        // same order and pick the same target. The lists stay valid through the loop because
        // turning a unit changes neither land nor ownership.
        apply_facing(w, unit, 8, whole_map, listed.size() <= LIST_LIMIT ? &listed : nullptr);
    }
}
