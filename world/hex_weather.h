// The hex queries the map needs from the weather and fog of war: temperature
// level and bits with the zone lookup, observation and spotting, and the
// entrenchment cut on a change of owner.
#pragma once

#include "world/world.h"

// Weather zone (0..2) of a row, without jitter.
int get_weather_zone_of_row(const World& w, int row);
// The zone's first row (last 0), or the row before the next zone's first row (last 1); the
// zone list ends at 999, so zone 2's last row is 998. -1 outside the zones.
int get_weather_zone_row(const World& w, int zone, int last);

// Zone of a hex for queries. In play the row is jittered by -3..+3, the jitter
// being a fixed function of the hex and the turn, so queries draw nothing.
int get_hex_weather_zone(const World& w, int x, int y);

// Zone of a hex for the per-turn weather step: in play the jitter is drawn
// from the random generator (one draw), elsewhere the row itself is used.
int draw_hex_weather_zone(const World& w, int x, int y);

// Temperature level 0..7 of a hex that lies in the given zone.
int get_hex_temperature_level_in_zone(const World& w, int x, int y, int zone);
// The temperature bit of a level: 8, 16, 0, 32 or 64.
int get_temperature_level_bits(int level);

// This turn's temperature of a hex (level 0..7, bits 8, 16, 0, 32 or 64).
int get_hex_temperature_level(const World& w, int x, int y);
int get_hex_temperature_bits(const World& w, int x, int y);

// Fog of war queries.
int is_hex_observed_by(const World& w, int x, int y, int force);
int is_hex_spotted_by(const World& w, int x, int y, int force);

// Entrenchment falls to three quarters.
void decay_hex_entrenchment(World& w, int x, int y);
