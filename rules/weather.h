// The weather model: the per-turn weather step (zones, fronts, then the weather bits
// of every playable hex), mud from fire and traffic, the fronts events start, and
// the environment texts of the scenario dump. Only the weather step and the two
// mud rules draw from the game's generator.
#pragma once

#include "world/helpers.h"
#include "world/world.h"

// The weather step of turn processing (also on turn 0 when a game starts).
void update_weather(World& w);
void update_zone_weather(World& w);
void update_hex_weather(World& w);

// The highest weather zone in use (0..2).
int get_last_weather_zone(const World& w);

// The per-hex rolls of the weather step; each draws.
// 1 by a roll that is sure on the centre row of the hex's zone (as the weather step finds
// the zone, one draw in play) and rarer the farther the row lies from it.
int roll_zone_centre(const World& w, int x, int y);
int roll_hex_precipitation(const World& w, int x, int y);  // 2, 4 or 0
int roll_wet_ground(const World& w, int x, int y);         // 128 or 0
int has_precipitation_nearby(const World& w, int x, int y);

// 1 when the hex became muddy.
int make_hex_muddy_by_fire(World& w, int x, int y, int firepower);
int make_hex_muddy_by_traffic(World& w, int x, int y, int unit);

void start_storms(World& w);
void start_cool_front(World& w);
void start_warm_front(World& w);

// The environment's names: hex scales 0..6, climates 0..2, precipitation 0..4,
// temperatures 0..7 and skies 0..2.
extern const char* const hex_scale_names[7];
extern const char* const climate_names[3];
extern const char* const precipitation_names[5];
extern const char* const temperature_names[8];
extern const char* const sky_names[3];

text132 format_environment_summary(const World& w, int precipitation_offset, int temperature_offset);
text132 format_zone_temperatures(const World& w, int temperature_offset);
