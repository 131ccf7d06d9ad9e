/*
 * Rolls the weather of a game turn in two layers: first the zones, then the hexes. update_weather
 * sets each zone's sky, precipitation and temperature and moves the fronts, then rebuilds the
 * weather bits of each playable hex from them, so the two steps can't be swapped. Events reach the
 * next step through storms_pending and next_fronts. Between steps, fire and traffic can turn wet,
 * unfrozen ground to mud. The rolls share one generator, so adding, dropping or reordering a draw
 * changes the results that follow.
 */
#include "rules/weather.h"

#include <cstdlib>

#include "rules/step_cost.h"
#include "world/calendar.h"
#include "world/geometry.h"
#include "world/hex_journal.h"
#include "world/hex_weather.h"
#include "world/map.h"

namespace {

constexpr uint8_t PRECIPITATION_BITS = HEX_HEAVY_PRECIPITATION | HEX_LIGHT_PRECIPITATION;

// B: the first row of each zone, then 999.
struct zone_bounds {
    int b[4];
};
zone_bounds get_zone_bounds(const World& w)
{
    return {{0, w.environment.zone_first_row[0], w.environment.zone_first_row[1], NO_LOCATION}};
}

// The sky and precipitation a zone gets from a roll v against the climate's
// precipitation e; below e the sky clears only when `clear_below`.
void roll_zone_sky(weather_zone& z, int v, int e, bool clear_below)
{
    // e runs from 0 (wettest) to 4 (driest), so a larger e makes overcast rarer. With e = 2, a v
    // of 3 or 4 gives overcast, 2 hazy and 0 or 1 fair.
    if (v > e) {
        z.sky = SKY_OVERCAST;
        z.precipitation = random_in_range(0, 4);
    } else if (v == e) {
        z.sky = SKY_HAZY;
        z.precipitation = random_in_range(2, 4);
    } else if (clear_below) {
        z.sky = SKY_FAIR;
        z.precipitation = random_in_range(3, 4);
    }
}

bool is_hex_never_muddy(const World& w, int x, int y)
{
    return is_hex_sand(w, x, y) || is_hex_water(w, x, y) || is_hex_dunes(w, x, y);
}

// The common test of both mud rules: the hex could turn muddy now.
hex_cell* mud_candidate(World& w, int x, int y)
{
    hex_cell* c = cell_at(w, x, y);
    if (!c || w.game_options[OPTION_ENVIRONMENT] == 0 || is_hex_never_muddy(w, x, y))
        return nullptr;
    // A hex that is muddy already is refused too, so the callers make no draw and no journal entry
    // for it.
    if ((c->conditions & HEX_FROZEN) || !(c->conditions & HEX_WET_GROUND) || (c->flags & HEX_MUDDY))
        return nullptr;
    return c;
}

void clear_warming_fronts(World& w)
{
    for (weather_front& f : w.next_fronts)
        if (f.trend == FRONT_WARMING)
            f = {COMPASS_NONE, FRONT_STEADY};
}

}  // namespace

int get_last_weather_zone(const World& w)
{
    const zone_bounds z = get_zone_bounds(w);
    int last = 0;
    // With zones starting at rows 0, 30 and 60 and map_max_y 50, the answer is 1.
    for (int k = 1; k < 3; ++k)
        if (z.b[k] <= w.map_max_y)
            last = k;
    return last;
}

void update_zone_weather(World& w)
{
    const int e = w.environment.precipitation;
    const int last = get_last_weather_zone(w);
    const bool first_turn = w.calendar.current_turn == 0;
    const bool storms = w.storms_pending != 0;
    // Moved fronts are gathered apart: written straight into next_fronts, a southbound front would
    // run from zone 0 to the last zone in one step.
    weather_front moved[3] = {{COMPASS_NONE, FRONT_STEADY}, {COMPASS_NONE, FRONT_STEADY}, {COMPASS_NONE, FRONT_STEADY}};

    // Precipitation and sky.
    for (int k = 0; k <= last; ++k) {
        weather_zone& z = w.weather_zones[k];
        int32_t& forecast = w.precipitation_forecast[k];
        if (first_turn)
            forecast = z.precipitation;
        if (storms) {
            z.sky = SKY_OVERCAST;
            z.precipitation = random_in_range(0, 2);
            forecast = random_in_range(0, 4);
            continue;
        }
        // The forecast made last turn is used two times in three and must be read before the next
        // line replaces it. A fresh value can equal it, so it holds in 2/3 + 1/15 = 11/15 of
        // cases.
        const int p = random_in_range(1, 3) == 3 ? random_in_range(0, 4) : forecast;
        forecast = random_in_range(0, 4);
        // Turn 0 makes the draws but keeps the zone's weather here; the second roll below can
        // still change it.
        if (!first_turn)
            roll_zone_sky(z, p, e, true);
    }

    // Temperature under the front in the zone, and a second sky roll.
    for (int k = 0; k <= last; ++k) {
        weather_zone& z = w.weather_zones[k];
        // Reads next_fronts because a front becomes current only at the end of this function; its
        // temperature change thus falls in the same step.
        if (w.next_fronts[k].trend == FRONT_COOLING)
            z.temperature = clamp_int(z.temperature - 1, TEMPERATURE_FROZEN3, TEMPERATURE_HOT);
        else if (w.next_fronts[k].trend == FRONT_WARMING)
            z.temperature = clamp_int(z.temperature + 1, TEMPERATURE_FROZEN3, TEMPERATURE_HOT);
        // A storm takes no draw here, and its q of 0 leaves the overcast sky alone for e above 0.
        // Otherwise a q below e keeps the first roll's result.
        const int q = storms ? 0 : random_in_range(0, 4);
        roll_zone_sky(z, q, e, false);
    }

    // Fronts move one zone; a later copy into the same zone wins.
    for (int k = 0; k <= last; ++k) {
        // Fronts leaving the first or last zone outward drop out. If zones 0 and 2 both send one
        // to zone 1, the one from zone 2 stays.
        const weather_front& f = w.next_fronts[k];
        if (f.direction == COMPASS_S && k < last)
            moved[k + 1] = f;
        else if (f.direction == COMPASS_N && k >= 1)
            moved[k - 1] = f;
    }
    for (int k = 0; k <= last; ++k) {
        if (first_turn)
            w.current_fronts[k].trend = FRONT_STEADY;
        else
            w.current_fronts[k] = w.next_fronts[k];
        w.next_fronts[k] = moved[k];
    }
}

int has_precipitation_nearby(const World& w, int x, int y)
{
    // The two neighbours in column x - 1: rows 4 and 5 for x = 3, y = 5, but rows 5 and 6 for x =
    // 4. update_hex_weather works through the columns in rising order, so playable ones already
    // hold this turn's precipitation.
    const int dy = is_odd(x) ? -1 : 0;
    for (int row : {y + dy, y + dy + 1}) {
        const hex_cell* c = cell_at(w, x - 1, row);
        if (!c)
            continue;
        if (c->conditions & HEX_HEAVY_PRECIPITATION)
            return 1;
        if ((c->conditions & HEX_LIGHT_PRECIPITATION) && random_in_range(1, 100) <= 50)
            return 1;
    }
    return 0;
}

int roll_zone_centre(const World& w, int x, int y)
{
    const zone_bounds z = get_zone_bounds(w);
    // With zones starting at rows 0, 30 and 60, zone 1 has its centre at 30 + 29 / 2 = 44. Row 44
    // draws from 0..0 and succeeds; row 47 draws from 0..3, one chance in four.
    const int centre = z.b[draw_hex_weather_zone(w, x, y)] + (z.b[1] - 1) / 2;
    return random_in_range(0, std::abs(y - centre)) == 0 ? 1 : 0;
}

int roll_hex_precipitation(const World& w, int x, int y)
{
    int sky = w.weather_zones[draw_hex_weather_zone(w, x, y)].sky;
    // Arid hexes often see a clearer sky than their zone: overcast stays so in 3 of 9 cases,
    // becomes hazy in 2 and fair in 4.
    if (is_hex_arid(w, x, y) && sky > SKY_FAIR && random_in_range(1, 3) < 3) {
        const int was = sky--;
        if (was == SKY_OVERCAST && random_in_range(1, 3) < 3)
            sky = SKY_FAIR;
    }
    int roll = random_in_range(1, 200);
    if (has_precipitation_nearby(w, x, y))
        roll /= 2;

    // A cooling front in one zone lookup, or else a warming one in another, brings
    // overcast weather near the centre line of a third.
    bool front = w.current_fronts[draw_hex_weather_zone(w, x, y)].trend == FRONT_COOLING;
    if (!front)
        front = w.current_fronts[draw_hex_weather_zone(w, x, y)].trend == FRONT_WARMING;
    if (front) {
        if (roll_zone_centre(w, x, y)) {
            roll /= 2;
            sky = SKY_OVERCAST;
        }
    }

    // An unhalved roll under an overcast sky gives heavy in 30 of 200 cases and light in 60.
    // Halved twice it is at most 50, so an overcast hex can't stay dry.
    const int heavy = sky <= SKY_FAIR ? 10 : sky == SKY_HAZY ? 20 : 30;
    const int light = sky <= SKY_FAIR ? 20 : sky == SKY_HAZY ? 70 : 90;
    if (roll <= heavy)
        return HEX_HEAVY_PRECIPITATION;
    if (roll <= light)
        return HEX_LIGHT_PRECIPITATION;
    return 0;
}

int roll_wet_ground(const World& w, int x, int y)
{
    int p = w.weather_zones[draw_hex_weather_zone(w, x, y)].precipitation;
    if (is_hex_arid(w, x, y) && p < PRECIPITATION_NONE)
        p = random_in_range(1, 5) == 5 ? random_in_range(p, PRECIPITATION_NONE) : PRECIPITATION_NONE;
    const hex_cell* c = cell_at(w, x, y);
    // Needs the hex's precipitation bits of this turn, so it runs after roll_hex_precipitation.
    // The draws above happen even for a dry hex.
    if (!c || !(c->conditions & PRECIPITATION_BITS) || p >= PRECIPITATION_NONE)
        return 0;
    const int chance = p <= PRECIPITATION_HEAVY      ? 50
                       : p == PRECIPITATION_MODERATE ? 33
                       : p == PRECIPITATION_LIGHT    ? 25
                                                     : 10;
    return random_in_range(1, 100) <= chance ? HEX_WET_GROUND : 0;
}

void update_hex_weather(World& w)
{
    const int max_x = min_int(w.map_max_x, MAP_SIZE - 1);
    const int max_y = min_int(w.map_max_y, MAP_SIZE - 1);
    journal_map_change(w);
    for (int x = 0; x <= max_x; ++x)
        for (int y = 0; y <= max_y; ++y) {
            hex_cell* c = cell_at(w, x, y);
            if (!c || !is_hex_playable(w, x, y))
                continue;
            // Noted before the flags are cleared, because old mud and snow can carry over below.
            const bool was_muddy = c->flags & HEX_MUDDY;
            const bool was_snowy = c->flags & HEX_SNOWY;
            c->flags &= uint8_t(~(HEX_MUDDY | HEX_SNOWY));
            // Only the owner bit survives; the other conditions are rolled anew.
            c->conditions &= HEX_OWNER_FORCE2;
            c->conditions |= uint8_t(
                get_temperature_level_bits(get_hex_temperature_level_in_zone(w, x, y, draw_hex_weather_zone(w, x, y))));
            c->conditions |= uint8_t(roll_hex_precipitation(w, x, y));
            c->conditions |= uint8_t(roll_wet_ground(w, x, y));
            // Sand, water and dunes stop here with both flags cleared, so they hold no snow
            // either.
            if (is_hex_never_muddy(w, x, y))
                continue;

            const bool frozen = c->conditions & HEX_FROZEN;
            bool muddy = was_muddy && !frozen;
            bool snowy = was_snowy;
            if ((c->conditions & HEX_WET_GROUND) && random_in_range(1, 3) == 1) {
                if (frozen)
                    snowy = true;
                else
                    muddy = true;
            }
            // Thawed snow becomes mud, which the next test removes if nothing falls. Snow that
            // stays frozen needs no new precipitation to remain.
            if (snowy && !frozen) {
                snowy = false;
                muddy = true;
            }
            if (!(c->conditions & PRECIPITATION_BITS))
                muddy = false;
            // Snow and mud exclude each other. Marsh can be snowy but isn't marked muddy here.
            if (snowy)
                c->flags |= HEX_SNOWY;
            else if (muddy && !is_hex_marsh(w, x, y) && !is_hex_flooded_marsh(w, x, y))
                c->flags |= HEX_MUDDY;
        }
}

void update_weather(World& w)
{
    update_zone_weather(w);
    update_hex_weather(w);
    // Cleared after the zone step has read it, so a storm lasts one weather step.
    w.storms_pending = 0;
}

int make_hex_muddy_by_fire(World& w, int x, int y, int firepower)
{
    hex_cell* c = mud_candidate(w, x, y);
    if (!c)
        return 0;
    const double km = km_per_hex(w);
    // At 10 km per hex, firepower 20000 gives 20000 / 2000 = 10, so rolls 1 to 9 succeed. A
    // quotient of 1 or less never does.
    if (!(random_in_range(1, 100) < double(firepower) / (km * km * 20)))
        return 0;
    c->flags |= HEX_MUDDY;
    journal_hex_change(w, x, y);
    return 1;
}

int make_hex_muddy_by_traffic(World& w, int x, int y, int unit)
{
    hex_cell* c = mud_candidate(w, x, y);
    // Congestion 0 never makes mud, 1 does in a third of cases, 2 in two thirds, and 3 or more
    // surely.
    if (!c || !(random_in_range(1, 3) <= get_road_congestion(w, x, y, unit)))
        return 0;
    c->flags |= HEX_MUDDY;
    journal_hex_change(w, x, y);
    return 1;
}

void start_storms(World& w) { w.storms_pending = 1; }

void start_cool_front(World& w)
{
    clear_warming_fronts(w);
    // Cold enters from the north in a northern climate and from the south otherwise, then crosses
    // one zone per weather step. Cooling fronts already under way elsewhere stay.
    if (w.environment.climate == CLIMATE_NORTHERN)
        w.next_fronts[0] = {COMPASS_S, FRONT_COOLING};
    else
        w.next_fronts[get_last_weather_zone(w)] = {COMPASS_N, FRONT_COOLING};
}

void start_warm_front(World& w)
{
    clear_warming_fronts(w);
    if (w.environment.climate == CLIMATE_NORTHERN)
        w.next_fronts[get_last_weather_zone(w)] = {COMPASS_N, FRONT_WARMING};
    else
        w.next_fronts[0] = {COMPASS_S, FRONT_WARMING};
}

const char* const hex_scale_names[7] = {"2.5 kilometers per hex", "5 kilometers per hex",  "10 kilometers per hex",
                                        "15 kilometers per hex",  "20 kilometers per hex", "25 kilometers per hex",
                                        "50 kilometers per hex"};
const char* const climate_names[3] = {"northern climate area", "southern climate area", "equatorial climate area"};
// Ordered from wettest to driest, so a lower index means more precipitation; the comparisons in
// the rolls rely on this.
const char* const precipitation_names[5] = {"heavy precipitation", "moderate precipitation", "light precipitation",
                                            "occasional precipitation", "no precipitation"};
const char* const temperature_names[8] = {"frozen 3", "frozen 2",  "frozen 1", "cold",
                                          "cool",     "temperate", "warm",     "hot"};
const char* const sky_names[3] = {"Fair", "Hazy", "Overcast"};

text132 format_environment_summary(const World& w, int precipitation_offset, int temperature_offset)
{
    const environment_block& e = w.environment;
    // A scale outside 0..5 is shown as the last name, 50 kilometers.
    const int scale = is_in_range(e.hex_scale, 0, 5) ? e.hex_scale : 6;
    const int climate = clamp_int(e.climate, 0, 2);
    // Clamped after the offset is added: precipitation 3 with offset 2 reads as 4, "no
    // precipitation".
    const int p = clamp_int(e.precipitation + precipitation_offset, 0, 4);
    const int t = clamp_int(e.start_temperature + temperature_offset, 0, 7);
    return format_text("%s, %s, %s, temperature: %s.", hex_scale_names[scale], climate_names[climate],
                       precipitation_names[p], temperature_names[t]);
}

text132 format_zone_temperatures(const World& w, int temperature_offset)
{
    char text[132] = "Resulting climate area temperatures:";
    const zone_bounds z = get_zone_bounds(w);
    bool first = true;
    for (int k = 0; k < 3; ++k) {
        // Zones that begin below the map's last row are left out.
        if (z.b[k] > w.map_max_y)
            continue;
        if (!first)
            append_text_bounded(text, ",");
        append_text_bounded(text,
                            temperature_names[clamp_int(w.weather_zones[k].temperature + temperature_offset, 0, 7)]);
        first = false;
    }
    append_text_bounded(text, ".");
    text132 out;
    out.assign(text);
    return out;
}
