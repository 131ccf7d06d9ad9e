/*
 * Works out a hex's weather zone, temperature and visibility to a force. Rows fall into three
 * zones; in game mode the row is first shifted by up to three, so zone borders look ragged. The
 * zone's temperature is then adjusted for terrain and turned into condition bits.
 */
#include "world/hex_weather.h"

#include "world/helpers.h"
#include "world/map.h"
#include "world/services.h"

namespace {

// A fixed jitter of -3..+3 rows for a hex on a turn.
int query_row_jitter(int x, int y, int turn)
{
    // Hashing the hex and turn gives the same shift on each query within a turn and uses no game
    // draw.
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(turn) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return int(h % 7u) - 3;
}

}  // namespace

int get_weather_zone_of_row(const World& w, int row)
{
    const int b[4] = {0, w.environment.zone_first_row[0], w.environment.zone_first_row[1], NO_LOCATION};
    // Zones are half-open bands: with first rows 10 and 20, row 12 is in zone 1 and row 20 in zone
    // 2. A row outside them all counts as zone 0.
    for (int k = 0; k < 3; ++k)
        if (row >= b[k] && row < b[k + 1])
            return k;
    return 0;
}

int get_weather_zone_row(const World& w, int zone, int last)
{
    const int b[4] = {0, w.environment.zone_first_row[0], w.environment.zone_first_row[1], NO_LOCATION};
    if (zone < 0 || zone > 2 || (last != 0 && last != 1))
        return -1;
    // With first rows 10 and 20, zone 1 answers 10 for its first row and 19 for its last. Zone 2
    // ends at NO_LOCATION - 1, not at the map's edge.
    return b[zone + last] - last;
}

int get_hex_weather_zone(const World& w, int x, int y)
{
    if (game_settings().program_mode != PROGRAM_MODE_GAME)
        return get_weather_zone_of_row(w, y);
    int row = clamp_int(y + query_row_jitter(x, y, w.calendar.current_turn), 0, w.map_max_y);
    return get_weather_zone_of_row(w, row);
}

int draw_hex_weather_zone(const World& w, int /*x*/, int y)
{
    if (game_settings().program_mode != PROGRAM_MODE_GAME)
        return get_weather_zone_of_row(w, y);
    // Unlike get_hex_weather_zone, this advances the game's generator, so repeated calls may
    // differ.
    int row = clamp_int(y + random_in_range(0, 6) - 3, 0, w.map_max_y);
    return get_weather_zone_of_row(w, row);
}

int get_hex_temperature_level_in_zone(const World& w, int x, int y, int zone)
{
    int t = w.weather_zones[clamp_int(zone, 0, 2)].temperature;
    // Water and coast pull the level towards 5: 7 becomes 6 and 3 becomes 4. Deep water also stops
    // at 3 from below, so 1 gives 3. Mountains cool the result afterwards.
    if (is_hex_water(w, x, y) || is_hex_coastal(w, x, y)) {
        if (t >= 6) {
            t -= 1;
        } else if (t <= 4) {
            t += 1;
            if (is_hex_deep_water(w, x, y) && t < 3)
                t = 3;
        }
    }
    if (is_hex_mountains(w, x, y) && t > 0)
        t -= 1;
    return clamp_int(t, 0, 7);
}

int get_temperature_level_bits(int level)
{
    if (level <= 2)
        return HEX_FROZEN;
    if (level <= 4)
        return HEX_COLD;
    if (level == 5)
        return 0;
    if (level == 6)
        return HEX_WARM;
    return HEX_HOT;
}

int get_hex_temperature_level(const World& w, int x, int y)
{
    return get_hex_temperature_level_in_zone(w, x, y, get_hex_weather_zone(w, x, y));
}

int get_hex_temperature_bits(const World& w, int x, int y)
{
    return get_temperature_level_bits(get_hex_temperature_level(w, x, y));
}

int is_hex_observed_by(const World& w, int x, int y, int force)
{
    const hex_cell* c = cell_at(w, x, y);
    // Outside a running game, or off the map, the answer is yes; the null check must precede the
    // reads below.
    if (game_settings().program_mode != PROGRAM_MODE_GAME || w.game_over || !c)
        return 1;
    if (force == 0)
        return (c->visibility & (HEX_UNITS_SEEN_F1 | HEX_IN_VIEW_F1)) != 0;
    if (force == 1)
        return (c->visibility & (HEX_UNITS_SEEN_F2 | HEX_IN_VIEW_F2)) != 0;
    return 0;
}

int is_hex_spotted_by(const World& w, int x, int y, int force)
{
    const hex_cell* c = cell_at(w, x, y);
    if (game_settings().program_mode != PROGRAM_MODE_GAME || w.game_over || !w.game_options[OPTION_FOG_OF_WAR] || !c)
        return 1;
    if (force == 0)
        return (c->visibility & HEX_UNITS_SEEN_F1) != 0;
    if (force == 1)
        return (c->visibility & HEX_UNITS_SEEN_F2) != 0;
    return 0;
}

void decay_hex_entrenchment(World& w, int x, int y)
{
    // Rounding down lets small values reach zero: 3, 2, 1, 0.
    if (hex_cell* c = cell_at(w, x, y))
        c->entrenchment = uint8_t(c->entrenchment * 3 / 4);
}
