/*
 * Turns turn numbers into dates and derives sight, stacking and weather from the settings in
 * World. Dates are counted in half days: the start becomes an offset from 1 January, the turn adds
 * its length, and the sum is walked down through years and months. Limits that depend on scale go
 * through km_per_hex. The hex weather queries read bits of the cell and answer with neutral values
 * when the environment rule is off or there is no cell.
 */
#include "world/calendar.h"

#include <algorithm>

#include "world/map.h"
#include "world/oob.h"

// February has its 28 days here; get_days_in_month adds the leap day.
const uint32_t month_half_days[12] = {62, 56, 62, 60, 62, 60, 62, 62, 60, 62, 60, 62};
const char month_names[12][17] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
const char half_day_names[2][3] = {"AM", "PM"};
const char turn_length_names[4][17] = {"Half day turns", "Full day turns", "Half week turns", "Full week turns"};

namespace {

constexpr int HALF_DAYS_PER_YEAR = 730;

bool environment_on(const World& w) { return w.game_options[OPTION_ENVIRONMENT] != 0; }

}  // namespace

// ---------------------------------------------------------------------------
// Calendar
// ---------------------------------------------------------------------------
void set_calendar_defaults(World& w) { w.calendar = {3, 0, 0, 8, 38, 0, 11}; }

int get_half_days_per_turn(const World& w)
{
    switch (w.calendar.turn_length) {
    case TURN_LENGTH_FULL_DAY: return 2;
    case TURN_LENGTH_HALF_WEEK: return 7;
    case TURN_LENGTH_FULL_WEEK: return 14;
    default: return 1;
    }
}

int is_leap_year(long long year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int get_days_in_month(int month, long long year)
{
    if (month < 0 || month > 11)
        return 0;
    return int(month_half_days[month] / 2) + (month == 1 && is_leap_year(year) ? 1 : 0);
}

// The stored year counts from 1901, so 38 means 1939.
long long get_start_year(const World& w) { return 1901LL + w.calendar.start_year; }

int get_start_half_day(const World& w)
{
    // A damaged file may hold any month: stay inside the table.
    int month = clamp_int(w.calendar.start_month, 0, 11);
    int64_t t = 0;
    for (int m = 0; m < month; ++m)
        t += 2 * get_days_in_month(m, get_start_year(w));
    // The stored day counts from 0. The morning of 1 September in a common year is 2 * 243 = 486
    // half days.
    t += int64_t(w.calendar.start_half) + 2 * int64_t(w.calendar.start_day);
    return int(std::clamp<int64_t>(t, INT32_MIN, INT32_MAX));
}

int is_pm_turn(const World& w, int turn)
{
    if (w.calendar.turn_length != TURN_LENGTH_HALF_DAY)
        return 0;
    // Turns alternate between the halves, so a game that starts in the morning has its afternoons
    // on odd turns, and one that starts in the afternoon on even ones.
    bool odd = (turn & 1) != 0;
    if (w.calendar.start_half == 0)
        return odd;
    if (w.calendar.start_half == 1)
        return !odd;
    return 0;
}

text132 get_turn_date_text(const World& w, int turn, int long_form)
{
    if (turn < 0)
        turn = 0;
    // Widened to 64 bits before multiplying, so a large turn number cannot overflow.
    int64_t t = int64_t(get_half_days_per_turn(w)) * turn + get_start_half_day(w);
    if (t < 0)
        t = 0;
    // Whole 400-year cycles of the calendar first, then year by year, month by month.
    constexpr int64_t HALF_DAYS_PER_CYCLE = 2 * 146097;
    // Leap years repeat every 400 years, so whole cycles can be skipped from any start year, and
    // the loop below runs fewer than 400 times.
    long long year = get_start_year(w) + 400 * (t / HALF_DAYS_PER_CYCLE);
    t %= HALF_DAYS_PER_CYCLE;
    while (t >= (is_leap_year(year) ? HALF_DAYS_PER_YEAR + 2 : HALF_DAYS_PER_YEAR)) {
        t -= is_leap_year(year) ? HALF_DAYS_PER_YEAR + 2 : HALF_DAYS_PER_YEAR;
        ++year;
    }
    int m = 0;
    // Third full week turn (turn 2) from 1 September 1939: 28 + 486 = 514; taking off January to
    // August leaves 28, which is day 15, morning.
    while (m < 11 && t >= 2 * get_days_in_month(m, year)) {
        t -= 2 * get_days_in_month(m, year);
        ++m;
    }
    int day = int(t / 2 + 1);
    int half = int(t % 2);
    // The year is printed in full: "19%d" would turn 2000 into 19100.
    if (w.calendar.turn_length == TURN_LENGTH_HALF_DAY) {
        if (long_form)
            return format_text("%s, %s %s, %lld", half_day_names[half], month_names[m], format_ordinal(day).c_str(),
                               year);
        return format_text("%s %d/%d/%lld", half_day_names[half], m + 1, day, year);
    }
    if (long_form)
        return format_text("%s %s, %lld", month_names[m], format_ordinal(day).c_str(), year);
    return format_text("%d/%d/%lld", m + 1, day, year);
}

// ---------------------------------------------------------------------------
// Environment
// ---------------------------------------------------------------------------
double km_per_hex(const World& w)
{
    static const double km[] = {2.5, 5, 10, 15, 20, 25};
    int s = w.environment.hex_scale;
    return s >= 0 && s <= 5 ? km[s] : 50.0;
}

double hexes_to_km(const World& w, int n) { return n * km_per_hex(w); }

int km_per_hex_squared(const World& w)
{
    const double km = km_per_hex(w);
    // The fraction is dropped: 2.5 km gives 6.
    return int(km * km);
}

int get_observation_range(const World& w, int x, int y)
{
    if (!has_hex_peak(w, x, y))
        return 1;
    // Matters in half day games alone, since is_pm_turn answers 0 for longer turns.
    if (is_pm_turn(w, w.calendar.current_turn))
        return 1;
    double km = km_per_hex(w);
    switch (get_hex_precipitation(w, x, y)) {
    case 2: return 1;
    // At 20 km per hex light precipitation gives 1 and clear weather 2; at 2.5 km they reach 8 and
    // 16.
    case 1: return clamp_int(int(20 / km), 1, 8);
    default: return clamp_int(int(40 / km), 1, 16);
    }
}

int get_stacking_limit(const World& w)
{
    double km = km_per_hex(w);
    // Subtracting a negative number raises the limit with the hex area: 850 at 20 km, 62 at 2.5
    // km.
    return 50 - int(km * km * -2.0);
}

void recompute_weather_zones(World& w, int apply)
{
    if (!apply)
        return;
    environment_block& e = w.environment;
    // Cleared first, so boundaries that a small or equatorial map does not use hold no row.
    e.zone_first_row[0] = e.zone_first_row[1] = NO_LOCATION;
    if (e.climate != CLIMATE_EQUATORIAL) {
        int rows = w.map_max_y + 1;
        int km = int(rows * km_per_hex(w));
        // Rounds to the nearest 600 km. With 100 rows of 20 km, 2300 / 600 gives 3 zones, starting
        // at rows 0, 34 and 68.
        int zones = clamp_int((km + 300) / 600, 1, 3);
        int per_zone = rows / zones + 1;
        for (int k = 2; k <= zones; ++k)
            e.zone_first_row[k - 2] = (k - 1) * per_zone;
    }
    for (int i = 0; i < 3; ++i) {
        weather_zone& z = w.weather_zones[i];
        z.precipitation = e.precipitation;
        // Northern maps grow warmer with each zone, the other climates colder. All three zones are
        // filled even if fewer are in use.
        int t = e.climate == CLIMATE_NORTHERN ? e.start_temperature + i : e.start_temperature - i;
        z.temperature = clamp_int(t, 0, 7);
        z.sky = SKY_FAIR;
    }
}

void reset_environment(World& w)
{
    environment_block& e = w.environment;
    e.hex_scale = 4;
    e.climate = CLIMATE_NORTHERN;
    e.precipitation = PRECIPITATION_MODERATE;
    e.start_temperature = TEMPERATURE_TEMPERATE;
    e.zone_first_row[0] = e.zone_first_row[1] = NO_LOCATION;
    // Must come after the settings above, which it reads.
    recompute_weather_zones(w, 1);
    for (weather_front& f : w.next_fronts)
        f = {8, FRONT_STEADY};
}

// ---------------------------------------------------------------------------
// Weather of one hex (neutral while the environment rule is off)
// ---------------------------------------------------------------------------
int get_hex_precipitation(const World& w, int x, int y)
{
    if (!environment_on(w))
        return 0;
    const hex_cell* c = cell_at(w, x, y);
    if (!c)
        return 0;
    if (c->conditions & HEX_HEAVY_PRECIPITATION)
        return 2;
    return (c->conditions & HEX_LIGHT_PRECIPITATION) ? 1 : 0;
}

int get_precipitation_toward(const World& w, int unit, int x, int y)
{
    if (!environment_on(w) || !is_unit_alive(w, unit, 1))
        return 0;
    int p = get_hex_precipitation(w, x, y);
    const unit_record& u = w.units[unit];
    const hex_cell* own = cell_at(w, u.x, u.y);
    // Heavy precipitation over the unit's own hex worsens the target's by one class, up to 2.
    if (own && (own->conditions & HEX_HEAVY_PRECIPITATION))
        p = min_int(p + 1, 2);
    return p;
}

int get_hex_temperature_class(const World& w, int x, int y)
{
    if (!environment_on(w))
        return 2;
    const hex_cell* c = cell_at(w, x, y);
    if (!c)
        return 2;
    // The coldest bit is tested first and wins if several are set.
    if (c->conditions & HEX_FROZEN)
        return 0;
    if (c->conditions & HEX_COLD)
        return 1;
    if (c->conditions & HEX_WARM)
        return 3;
    if (c->conditions & HEX_HOT)
        return 4;
    return 2;
}

int get_hex_ground_state(const World& w, int x, int y)
{
    const hex_cell* c = cell_at(w, x, y);
    if (!c || !environment_on(w) || !(c->conditions & HEX_WET_GROUND))
        return 0;
    bool heavy = c->conditions & HEX_HEAVY_PRECIPITATION;
    // Wet ground gives 1, or 2 under heavy precipitation; frozen as well, it gives 3 or 4.
    if (c->conditions & HEX_FROZEN)
        return heavy ? 4 : 3;
    return heavy ? 2 : 1;
}

int is_hex_muddy(const World& w, int x, int y)
{
    const hex_cell* c = cell_at(w, x, y);
    return c && environment_on(w) && (c->flags & HEX_MUDDY) ? 1 : 0;
}

int is_hex_snowy(const World& w, int x, int y)
{
    const hex_cell* c = cell_at(w, x, y);
    return c && environment_on(w) && (c->flags & HEX_SNOWY) ? 1 : 0;
}
