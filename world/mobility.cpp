/*
 * Turns a unit's equipment, supply and readiness, together with the turn length and hex scale,
 * into movement points. get_unit_mobility rates the equipment, and get_unit_movement_allowance
 * scales that rating, or a fixed one for other movement classes, to the turn and the hex. The
 * recovery rate and the allowance share the same two conversion tables. Nothing here changes the
 * world, and the order of the integer divisions affects the results.
 */
#include "world/mobility.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "world/calendar.h"
#include "world/equipment.h"
#include "world/helpers.h"
#include "world/oob.h"
#include "world/services.h"
#include "world/unit_types.h"

namespace {

// A per-turn amount converted by the hex scale. Scales outside 0..6 give 0 or,
// as the range conversion does, r / 50.
int64_t convert_by_scale(int64_t r, int scale, bool zero_outside)
{
    // Division truncates, so short turns on large hexes can reach 0: 40 at scale 6 gives 40 / 50 =
    // 0. Scale 0 multiplies first to keep precision: 2 * 40 / 5 = 16.
    switch (scale) {
    case 0: return 2 * r / 5;
    case 1: return r / 5;
    case 2: return r / 10;
    case 3: return r / 15;
    case 4: return r / 20;
    case 5: return r / 25;
    case 6: return r / 50;
    default: return zero_outside ? 0 : r / 50;
    }
}

int64_t turn_base(int turn_length)
{
    switch (turn_length) {
    case TURN_LENGTH_HALF_DAY: return 40;
    case TURN_LENGTH_FULL_DAY: return 80;
    case TURN_LENGTH_HALF_WEEK: return 280;
    case TURN_LENGTH_FULL_WEEK: return 560;
    default: return 0;
    }
}

// Damps the allowance as k, the converted turn length, grows. The table serves k 1..12 through
// index k - 1, so k = 4 gives 2.5; a k of 0 falls through to 1.0.
float scale_factor(int64_t k)
{
    static const float short_hexes[12] = {8.0f, 4.0f, 3.0f, 2.5f, 2.0f, 1.7f, 1.6f, 1.5f, 1.4f, 1.3f, 1.2f, 1.1f};
    if (k > 200)
        return 0.22f;
    if (k > 100)
        return 0.36f;
    if (k > 50)
        return 0.66f;
    if (k >= 31)
        return 0.9f;
    if (k >= 13)
        return 1.0f;
    if (k >= 1)
        return short_hexes[k - 1];
    return 1.0f;
}

}  // namespace

int get_unit_mobility(const World& w, int unit)
{
    if (!is_unit_alive(w, unit, 0) || has_fixed_weapons(w, unit, 1))
        return 0;
    int64_t total = 0, motor_transport = 0, horse_transport = 0, needs = 0, slow = 0, mounted = 0;
    int64_t slow_motor = 0, fast_motor = 0, motor = 0;
    // The type is checked before it indexes equipment_types. An item that is not transport counts
    // in the first class that matches, so the order of the tests matters. One that matches none
    // still adds to the total and lowers the average.
    for (const equipment_slot& s : w.units[unit].equipment) {
        if (s.count == 0 || s.type >= uint32_t(EQUIPMENT_TYPE_COUNT))
            continue;
        const int64_t n = s.count;
        const uint32_t f = equipment_types[s.type].flags;
        total += n;
        if (f & EQUIPMENT_FLAG_TRANSPORT) {
            if (f & EQUIPMENT_FLAGS_MOTORIZED)
                motor_transport += n;
            if (f & EQUIPMENT_FLAG_MOUNTED)
                horse_transport += n;
        } else if (f & (EQUIPMENT_FLAG_NEEDS_TRANSPORT | EQUIPMENT_FLAG_FIXED)) {
            needs += n;
        } else if (f & EQUIPMENT_FLAG_SLOW) {
            slow += n;
        } else if (f & EQUIPMENT_FLAG_MOUNTED) {
            mounted += n;
        } else if (f & EQUIPMENT_FLAG_MOTORIZED_SLOW) {
            slow_motor += n;
        } else if (f & EQUIPMENT_FLAG_MOTORIZED_FAST) {
            fast_motor += n;
        } else if (f & EQUIPMENT_FLAG_MOTORIZED) {
            motor += n;
        }
    }
    const int64_t transports = motor_transport + horse_transport;
    int64_t spare = 0, rest = 0;
    // Transports first serve the items that cannot move alone. With 10 such items and 4 motor
    // transports, rest is 14 - 4 = 10 and the rating 2 * 4 * 280 / 10 = 224.
    if (transports > needs) {
        spare = transports - needs;  // the carried items leave the average
        rest = total - needs;
    } else {
        rest = total - transports;
    }
    int64_t walking = 0, divisor = 0;
    // Spare transports then pick up slow items. With 10 slow items and 4 motor transports, 6 walk,
    // the divisor is 14 - 4 = 10 and the rating (6 + 8) * 280 / 10 = 392.
    if (spare > slow) {
        divisor = rest - slow;  // the spare transports carry every slow item
    } else {
        walking = slow - spare;
        divisor = rest - spare;
    }
    // A unit without items has a sum and a divisor of 0; the minimum of 1 makes its rating 0
    // instead of dividing by zero.
    divisor = std::max<int64_t>(divisor, 1);
    const int64_t rating = ((mounted + horse_transport) * 400 + (walking + 2 * (motor + motor_transport)) * 280 +
                            fast_motor * 660 + slow_motor * 350) /
                           divisor;
    return int(std::clamp<int64_t>(rating, 0, 660));
}

int get_turn_recovery(const World& w, int clamp)
{
    const int64_t r = convert_by_scale(turn_base(w.calendar.turn_length), w.environment.hex_scale, false);
    // A full week at scale 0 gives 224, cut to 50 when clamped; a half day at scale 6 gives 0,
    // raised to 1.
    return clamp ? int(std::clamp<int64_t>(r, 1, 50)) : int(r);
}

int get_unit_movement_allowance(const World& w, int unit, int mode)
{
    if (!is_unit_alive(w, unit, 0))
        return 0;
    if (game_settings().program_mode != PROGRAM_MODE_GAME)
        mode = 0;
    const unit_record& u = w.units[unit];
    if (mode == 2)
        return u.movement_left;
    if (mode == 3)
        return u.movement_full;

    const int scale = w.environment.hex_scale;
    const int64_t k = convert_by_scale(turn_base(w.calendar.turn_length), scale, true);
    const float factor = scale_factor(k);
    // Readiness is not capped; a damaged record may hold any value.
    const long double condition =
        static_cast<long double>(int64_t(clamp_int(u.supply, 0, 100)) + int64_t(u.readiness) + 200);
    // Supply 100 and readiness 100 make 400 * 0.0025 = 1, the full factor. With both at 0 the unit
    // keeps half.
    const float s =
        static_cast<float>(condition * static_cast<long double>(factor) * static_cast<long double>(0.0025f));

    int64_t m = 0;
    switch (get_unit_class(w, unit)) {
    case MOVEMENT_CLASS_NEEDS_TRANSPORT: m = 1; break;
    case MOVEMENT_CLASS_FOOT:
    case MOVEMENT_CLASS_PART_MOTORIZED:
    case MOVEMENT_CLASS_MOTORIZED: m = get_unit_mobility(w, unit); break;
    case MOVEMENT_CLASS_NAVAL:
    case MOVEMENT_CLASS_AIR:
    case MOVEMENT_CLASS_CARRIER_AIR:
    case MOVEMENT_CLASS_RIVERINE:
    case MOVEMENT_CLASS_RAIL:
    case MOVEMENT_CLASS_AIR_TRANSPORT:
    case MOVEMENT_CLASS_SEA_TRANSPORT: m = 4200; break;
    default: return 0;
    }
    // Type 86 rates at least 340 unless it stands on a map hex of temperature class 0. The map
    // test comes first, so the temperature is not asked for a position off the map.
    if (is_unit_defined(w, unit) && get_unit_type(w, unit) == 86 &&
        !(is_on_map(w, u.x, u.y) && get_hex_temperature_class(w, u.x, u.y) == 0))
        m = std::max<int64_t>(m, 340);
    // Taken before the divisions, so a unit that can move at all keeps 1 point even when they
    // truncate to 0. A unit needing transport, with m = 1, always ends at 1.
    const int floor = m > 0 ? 1 : 0;
    switch (w.calendar.turn_length) {
    case TURN_LENGTH_HALF_DAY: m /= 14; break;
    case TURN_LENGTH_FULL_DAY: m /= 7; break;
    case TURN_LENGTH_HALF_WEEK: m /= 2; break;
    case TURN_LENGTH_FULL_WEEK: break;
    default: m = 0; break;
    }
    // Full week, scale 2, mobility 280, supply and readiness 100: d is 28, k is 56, the factor
    // 0.66, and 18.48 truncates to 18 points.
    const int64_t d = convert_by_scale(m, scale, true);
    // The exact product in double, truncated; bounded before the conversion.
    const double points = std::trunc(double(d) * double(s));
    const double top = double(std::numeric_limits<int32_t>::max());
    const int allowance = points >= top ? std::numeric_limits<int32_t>::max() : points <= 0 ? 0 : int(points);
    return std::max(floor, allowance);
}
