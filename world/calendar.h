// Calendar, environment and the weather state of one hex.
#pragma once

#include "world/helpers.h"
#include "world/world.h"

extern const uint32_t month_half_days[12];
extern const char month_names[12][17];
extern const char half_day_names[2][3];
extern const char turn_length_names[4][17];

void set_calendar_defaults(World& w);
int get_half_days_per_turn(const World& w);
// Gregorian leap years: every fourth, but not the whole centuries other than every fourth.
int is_leap_year(long long year);
// Days of a month 0..11 in a year (0 for any other month).
int get_days_in_month(int month, long long year);
// The year of the scenario's start (the stored start year counts from 1901).
long long get_start_year(const World& w);
// Half-days from the start year's first day to the start; the date texts count from there.
int get_start_half_day(const World& w);
int is_pm_turn(const World& w, int turn);
text132 get_turn_date_text(const World& w, int turn, int long_form);

double km_per_hex(const World& w);
double hexes_to_km(const World& w, int n);
// The integer part of the square of the kilometres per hex: 6 at 2.5 km, 2500 at 50 km.
int km_per_hex_squared(const World& w);
int get_observation_range(const World& w, int x, int y);
int get_stacking_limit(const World& w);
void recompute_weather_zones(World& w, int apply);
void reset_environment(World& w);

int get_hex_precipitation(const World& w, int x, int y);
int get_precipitation_toward(const World& w, int unit, int x, int y);
int get_hex_temperature_class(const World& w, int x, int y);
int get_hex_ground_state(const World& w, int x, int y);
int is_hex_muddy(const World& w, int x, int y);
int is_hex_snowy(const World& w, int x, int y);
